// The tour of the game's screens timed frame by frame: the tour's key script played back as the
// engine's raw input file by the generated bundle, run headless through the game view's ticks on
// the test clock from the tour's save.dat and on its fixed date, each tick's whole frame timed on
// the wall clock. Every frame belongs to the screen the console named last as it became the top of
// the game's state stack (the transition overlays count to the screen they open, and the frames
// after a screen closes count to it until the next one opens); per screen the benchmark prints the
// 25th, 50th and 99th percentile and the worst frame in ms against the 16.7 ms budget of 60 frames
// a second, and names the three screens with the worst 99th percentile. Aim: every screen's 99th
// percentile under 0.5 of the budget on a release build.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "GameTourScript.h"
#include "Platform/ConsoleOutput.h"
#include "PlayRecording.h"
#include "Run/Run_Frame.h"
#include "host/Clock.h"

namespace
{
constexpr double kTourBudgetMs = 1000.0 / 60;
// Noon UTC of 2024-03-12, the tour's test date.
constexpr int64_t kTourDateMicros = 1710244800000000;

// The bundle started over the tour's raw input file and save.dat.
class TourBenchGame : public BenchGame
{
  public:
    TourBenchGame() : BenchGame(0)
    {
        m_script = gametour::TourWrite();
        const std::string input = m_files.File("tour.raw");
        m_written = PlayRecording_Write(input, m_script.Holds(), m_script.Frames(), m_script.Touches());
        const std::string save = host::Folders_Get(host::Folder::Save);
        std::filesystem::create_directories(save);
        std::ofstream(save + "/save.dat", std::ios::binary) << gametour::TourSaveLine();
        host::Clock_SetTestDate(kTourDateMicros);
        Quillfire_SetHostArguments({"-playback", input});
        // Every frame lasts its tick, as in the main program on the test clock, so that the rounds
        // end where the script expects them to.
        Run_SetFixedFrameTime(1'000'000 / 60);
    }
    ~TourBenchGame()
    {
        Run_SetFixedFrameTime(0);
        Quillfire_SetHostArguments({});
        host::Clock_UseRealDate();
    }
    bool Written() const { return m_written; }
    const gametour::TourScript& Script() const { return m_script; }

  private:
    TempDir m_files;
    gametour::TourScript m_script;
    bool m_written = false;
};
TourBenchGame* g_tour = nullptr;

// The frame times of the tour, in ms, by tick, and the screen on top as each tick began.
std::vector<double>& TourFrameMs()
{
    static std::vector<double> ms;
    return ms;
}
std::vector<std::string>& TourFrameScreens()
{
    static std::vector<std::string> screens;
    return screens;
}
// The state that the console last named as the top of the stack.
std::string& TourTopState()
{
    static std::string top = "(start)";
    return top;
}
void TourReadConsole(const char* text)
{
    constexpr const char* kTag = "GameState: ";
    if (std::strncmp(text, kTag, std::strlen(kTag)) != 0) return;
    std::string name = text + std::strlen(kTag);
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    if (name.rfind("Transit", 0) != 0) TourTopState() = name;
}

void BM_TourFrames(benchmark::State& state)
{
    if (!g_tour->Written()) return state.SkipWithError("the tour's input file was not written");
    const int32_t frames = g_tour->Script().Frames();
    for (auto _ : state)
    {
        TourFrameMs().clear();
        TourFrameScreens().clear();
        for (int32_t i = 0; i < frames; ++i)
        {
            // The engine's start hands the console's host output to the debug overlay's log: the
            // benchmark takes it back before every tick.
            ConsoleOutput_SetHostCallback(TourReadConsole);
            TourFrameScreens().push_back(TourTopState());
            const auto start = std::chrono::steady_clock::now();
            g_tour->Frames(1);
            TourFrameMs().push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    ConsoleOutput_SetHostCallback(nullptr);
    if (!Quillfire_IsRunning()) return state.SkipWithError("the game stopped during the tour");
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_TourFrames)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

double TourPercentile(std::vector<double> ms, double p)
{
    std::sort(ms.begin(), ms.end());
    const size_t at = static_cast<size_t>(p * static_cast<double>(ms.size() - 1) + 0.5);
    return ms[std::min(at, ms.size() - 1)];
}
} // namespace

int main(int argc, char** argv)
{
    // The audio library mixes only when asked: a mixer paced on the test clock would spin beside the
    // measured thread.
    setenv("QF_AUDIO_DEVICE", "manual", 0);
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_tour); status != 0) return status;
    const std::vector<double>& ms = TourFrameMs();
    if (ms.empty()) return 0;

    // Each screen's frames, in the order the screens first came up; a screen the tour visits more
    // than once gathers every visit.
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> byScreen;
    for (size_t i = 0; i < ms.size(); ++i)
    {
        const std::string& screen = TourFrameScreens()[i];
        if (byScreen.find(screen) == byScreen.end()) order.push_back(screen);
        byScreen[screen].push_back(ms[i]);
    }
    std::printf("\nThe tour's frames by screen, ms (budget %.1f ms; aim: p99 under 0.5 of it):\n", kTourBudgetMs);
    std::printf("  %-26s %6s %8s %8s %8s %8s %9s\n", "screen", "frames", "p25", "p50", "p99", "worst", "p99/budget");
    std::vector<std::pair<double, std::string>> worst;
    for (const std::string& name : order)
    {
        const std::vector<double>& list = byScreen[name];
        if (list.empty()) continue;
        const double p99 = TourPercentile(list, 0.99);
        std::printf("  %-26s %6zu %8.3f %8.3f %8.3f %8.3f %9.3f\n", name.c_str(), list.size(),
                    TourPercentile(list, 0.25), TourPercentile(list, 0.5), p99,
                    *std::max_element(list.begin(), list.end()), p99 / kTourBudgetMs);
        worst.emplace_back(p99, name);
    }
    std::sort(worst.rbegin(), worst.rend());
    std::printf("The three screens with the worst 99th percentile:");
    for (size_t i = 0; i < worst.size() && i < 3; ++i)
        std::printf(" %s (%.3f ms, %.2f of the budget)%s", worst[i].second.c_str(), worst[i].first,
                    worst[i].first / kTourBudgetMs, i + 1 < std::min<size_t>(3, worst.size()) ? "," : "\n");
    std::printf("All %zu frames: p50 %.3f ms, p99 %.3f ms, worst %.3f ms\n", ms.size(), TourPercentile(ms, 0.5),
                TourPercentile(ms, 0.99), *std::max_element(ms.begin(), ms.end()));
    return 0;
}
