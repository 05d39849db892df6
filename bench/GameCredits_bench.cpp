// The credits screen with 50, 200 and 1,000 lines in "credits.txt" (written into the save area,
// which the screen reads before the bundle), 600 frames each at 1/60 s: the screen's update moves
// the scroll, then its draw renders the entries into its 540 x 645 surface and that surface onto
// the screen; the batch is flushed and one pixel of the surface read back each frame, so that
// llvmpipe has drawn it. A fourth run starts 1,000 lines at the end of the scroll, where almost
// every entry lies above the box. The game is the generated bundle started in this process,
// headless on EGL's surfaceless platform. Prints the wall time of the draw per frame and its draw
// calls (batch flushes) beside the 50-line run of the same run, and their ratios (aim: 1,000 lines
// within 1.5 times 50).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "Game.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"

namespace
{
constexpr int kCreditsBenchFrames = 600;

struct CreditsBenchCase
{
    const char* name;
    int lines;
    bool atEnd;
};
constexpr CreditsBenchCase kCreditsBenchCases[] = {
    {"50", 50, false}, {"200", 200, false}, {"1000", 1000, false}, {"1000/end", 1000, true}};
constexpr int kCreditsBenchCount = sizeof(kCreditsBenchCases) / sizeof(kCreditsBenchCases[0]);

class CreditsGame : public BenchGame
{
  public:
    CreditsGame() : BenchGame(5) {}
    bool Ready() const { return Started(); }

    // A new credits screen over `lines` lines of the usual mix (a heading every eighth line, empty
    // rows before the headings), entered as the menu enters it.
    void Open(const CreditsBenchCase& c)
    {
        auto& f = *m_frame;
        const RValue file = f.Call(game::fn::file_text_open_write, qfl::Text("credits.txt"));
        for (int i = 0; i < c.lines; ++i)
        {
            const std::string line = i % 8 == 0   ? "*Section " + std::to_string(i / 8)
                                     : i % 8 == 7 ? std::string()
                                                  : "Contributor name " + std::to_string(i);
            f.Call(game::fn::file_text_write_string, file, qfl::Text(line.c_str()));
            f.Call(game::fn::file_text_writeln, file);
        }
        f.Call(game::fn::file_text_close, file);
        if (m_state != nullptr) f.CallMember(qfl::Object(m_state), game::var::OnExit);
        const RValue state = f.New(game::cls::CreditsState);
        m_state = Keep(qfl::ToObject(state));
        f.CallMember(state, game::var::OnEnter);
        if (c.atEnd) qfl::Set(m_state, game::var::mCreditsOffset, qfl::Real(-(c.lines + 1) * 12.0 + 215));
    }

    // One frame: the update (not timed), then the draw; returns the draw's seconds and sets the batch
    // flushes it took.
    double Frame(int32_t* flushes)
    {
        auto& f = *m_frame;
        host::Clock_AdvanceTestTime(16'667);
        const RValue state = qfl::Object(m_state);
        f.CallMember(state, game::var::OnUpdate, qfl::Real(1.0 / 60));
        const int32_t before = GR_Batch_GetStats().batches;
        const auto start = std::chrono::steady_clock::now();
        f.CallMember(state, game::var::OnDraw);
        GR_Batch_Flush();
        ReadPixel(qfl::Get(m_state, game::var::mCreditSurface));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        *flushes = GR_Batch_GetStats().batches - before;
        return seconds;
    }

  private:
    // surface_getpixel(surface, 270, 320), which waits for the drawing to be done.
    static void ReadPixel(const RValue& surface)
    {
        static int32_t id = -1;
        if (id < 0) Code_Function_Find("surface_getpixel", &id);
        RValue args[3] = {surface, qfl::Real(270), qfl::Real(320)};
        RValue result;
        if (id >= 0) Code_Function_Call(id, &result, g_pGlobal, g_pGlobal, 3, args);
    }

    QFLObject* m_state = nullptr;
};

CreditsGame* g_credits = nullptr;
std::vector<double> g_creditsDrawUs(kCreditsBenchCount, 0);
std::vector<double> g_creditsFlushes(kCreditsBenchCount, 0);

void BenchCreditsFrames(benchmark::State& state, int index)
{
    if (!g_credits->Ready()) return state.SkipWithError("the game did not start");
    g_credits->Open(kCreditsBenchCases[index]);
    int32_t flushes = 0;
    double seconds = 0, totalFlushes = 0;
    for (auto _ : state)
    {
        seconds += g_credits->Frame(&flushes);
        totalFlushes += flushes;
    }
    const double frames = static_cast<double>(state.iterations());
    g_creditsDrawUs[index] = seconds * 1e6 / frames;
    g_creditsFlushes[index] = totalFlushes / frames;
    state.SetItemsProcessed(state.iterations());
}

const bool kCreditsRegistered = []
{
    for (int i = 0; i < kCreditsBenchCount; ++i)
        benchmark::RegisterBenchmark((std::string("BM_Credits/") + kCreditsBenchCases[i].name).c_str(),
                                     [i](benchmark::State& state) { BenchCreditsFrames(state, i); })
            ->Iterations(kCreditsBenchFrames)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_credits); status != 0) return status;
    std::printf("\nThe credits screen's draw, %d frames at 1/60 s, beside 50 lines (aim: 1,000 lines within "
                "1.5 times 50):\n",
                kCreditsBenchFrames);
    std::printf("  %-10s %12s %7s %14s %7s\n", "lines", "draw us", "ratio", "draws/frame", "ratio");
    for (int i = 0; i < kCreditsBenchCount; ++i)
    {
        const double ratio = g_creditsDrawUs[0] > 0 ? g_creditsDrawUs[i] / g_creditsDrawUs[0] : 0;
        const double drawRatio = g_creditsFlushes[0] > 0 ? g_creditsFlushes[i] / g_creditsFlushes[0] : 0;
        std::printf("  %-10s %12.1f %7.2f %14.2f %7.2f\n", kCreditsBenchCases[i].name, g_creditsDrawUs[i],
                    ratio, g_creditsFlushes[i], drawRatio);
    }
    return 0;
}
