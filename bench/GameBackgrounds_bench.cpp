// Each of the 25 backgrounds drawn by draw_background into a 140 x 190 game panel as the previews
// draw it (its base, effects, music bars, scenery and clouds), then the panel onto a target surface,
// 600 frames each with the engine clock moving 1/60 s a frame; the batch is flushed and one pixel
// of the target read back every frame, so that llvmpipe has drawn it. The game is the generated
// bundle started in this process, headless on EGL's surfaceless platform. Prints per record the
// wall time, the main thread's CPU time and the batch flushes per frame beside record 0
// ("bg_classic") of the same run, and their
// ratios (aim: every record within 3 times record 0's time; the noise cells' 266 pixel draws in one
// batch, at most one flush more than record 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchCpuTime.h"
#include "BenchGame.h"
#include "Game.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"

namespace
{
constexpr int32_t kBackgroundsBenchRoom = 20;
constexpr int kBackgroundsBenchCount = 25;
constexpr int kBackgroundsBenchFrames = 600;

content::TestAssets BenchBackgroundsAssets()
{
    content::TestAssets assets;
    assets.rooms.emplace_back(kBackgroundsBenchRoom, content::TestRoom("rm_bench_backgrounds", 256, 256));
    return assets;
}

class BackgroundsGame : public BenchGame
{
  public:
    BackgroundsGame() : BenchGame(5, BenchBackgroundsAssets())
    {
        if (!Started()) return;
        EnterRoom(kBackgroundsBenchRoom);
        auto& f = *m_frame;
        m_panel = KeepValue(
            f.New(game::cls::GamePanel, qfl::Real(0), qfl::Real(0), qfl::Real(140), qfl::Real(190)));
        m_bars = KeepValue(f.New(game::cls::BgMusicBars));
        m_clouds = KeepValue(f.New(game::cls::CloudRenderer));
        m_target = f.Call(game::fn::surface_create, qfl::Real(140), qfl::Real(190));
        m_ready = true;
    }
    bool Ready() const { return m_ready; }

    // One preview frame of background `index`; returns the batch flushes it took.
    int32_t Frame(int32_t index)
    {
        auto& f = *m_frame;
        host::Clock_AdvanceTestTime(16'667);
        const int32_t before = GR_Batch_GetStats().batches;
        f.Call(game::fn::surface_set_target, m_target);
        f.Call(game::fn::draw_clear_alpha, qfl::Real(0), qfl::Real(1));
        f.Call(game::qfl_Script_draw_background, qfl::Real(index), m_panel, m_bars, qfl::Real(0), m_clouds);
        f.Call(game::fn::surface_reset_target);
        GR_Batch_Flush();
        const int32_t flushes = GR_Batch_GetStats().batches - before;
        ReadPixel();
        return flushes;
    }

  private:
    // surface_getpixel(target, 70, 95), which waits for the drawing to be done.
    void ReadPixel()
    {
        static int32_t id = -1;
        if (id < 0) Code_Function_Find("surface_getpixel", &id);
        RValue args[3] = {m_target, qfl::Real(70), qfl::Real(95)};
        RValue result;
        if (id >= 0) Code_Function_Call(id, &result, g_pGlobal, g_pGlobal, 3, args);
    }
    RValue KeepValue(const RValue& value)
    {
        RValue copy = value;
        if (QFLObject* object = RValue_ToObject(&copy)) Keep(object);
        return value;
    }

    RValue m_panel, m_bars, m_clouds, m_target;
    bool m_ready = false;
};

BackgroundsGame* g_backgrounds = nullptr;
std::vector<int32_t> g_backgroundsFlushes(kBackgroundsBenchCount, -1);
// The main thread's CPU time per frame (the game code and the batching), in microseconds.
std::vector<double> g_backgroundsCpu(kBackgroundsBenchCount, 0);

std::string BenchBackgroundsName(int32_t index)
{
    return "BM_Background/" + std::to_string(index);
}
// The name the reporter keeps a run under.
std::string BenchBackgroundsRun(int32_t index)
{
    return BenchBackgroundsName(index) + "/iterations:" + std::to_string(kBackgroundsBenchFrames) +
           "/real_time";
}

void BenchBackgroundsFrames(benchmark::State& state, int32_t index)
{
    if (!g_backgrounds->Ready()) return state.SkipWithError("the game did not start");
    for (int i = 0; i < 10; ++i)
        g_backgrounds->Frame(index);
    int32_t flushes = 0;
    const double start = Bench_ThreadSeconds();
    for (auto _ : state)
        flushes = g_backgrounds->Frame(index);
    g_backgroundsCpu[index] = (Bench_ThreadSeconds() - start) * 1e6 / static_cast<double>(state.iterations());
    g_backgroundsFlushes[index] = flushes;
    state.SetItemsProcessed(state.iterations());
}

const bool kBackgroundsRegistered = []
{
    for (int32_t i = 0; i < kBackgroundsBenchCount; ++i)
        benchmark::RegisterBenchmark(BenchBackgroundsName(i).c_str(),
                                     [i](benchmark::State& state) { BenchBackgroundsFrames(state, i); })
            ->Iterations(kBackgroundsBenchFrames)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    return true;
}();
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_backgrounds); status != 0)
        return status;
    const double base = reporter.NsPerItem(BenchBackgroundsRun(0)) / 1000;
    const char* const keys[kBackgroundsBenchCount] = {
        "bg_classic",        "bg_cityscape",  "bg_beach",       "bg_rocky",        "bg_monogreen",
        "bg_desert",         "bg_lioncity",   "bg_monoblu",     "bg_forest",       "bg_holidays",
        "bg_starfield",      "bg_underwater", "bg_candyworld",  "bg_doggopark",    "bg_bleakwood",
        "bg_trainingground", "bg_rooftop",    "bg_gingerbread", "bg_scoringgauge", "bg_dinoplace",
        "bg_castle",         "bg_terra",      "bg_goldenfield", "bg_circus",       "bg_noiseblu"};
    std::printf(
        "\nEach background's preview frame (draw_background into a 140 x 190 panel, %d frames) beside "
        "record 0 (aim: time ratio at most 3; at most one flush more than record 0):\n",
        kBackgroundsBenchFrames);
    std::printf("  %-3s %-18s %10s %7s %10s %7s %8s %6s\n", "#", "key", "us/frame", "ratio", "cpu us",
                "ratio", "flushes", "more");
    double worst = 0, worstCpu = 0;
    for (int32_t i = 0; i < kBackgroundsBenchCount; ++i)
    {
        const double us = reporter.NsPerItem(BenchBackgroundsRun(i)) / 1000;
        const double ratio = base > 0 ? us / base : 0;
        const double cpuRatio = g_backgroundsCpu[0] > 0 ? g_backgroundsCpu[i] / g_backgroundsCpu[0] : 0;
        worst = std::max(worst, ratio);
        worstCpu = std::max(worstCpu, cpuRatio);
        std::printf("  %-3d %-18s %10.1f %7.2f %10.1f %7.2f %8d %+6d\n", i, keys[i], us, ratio,
                    g_backgroundsCpu[i], cpuRatio, g_backgroundsFlushes[i],
                    g_backgroundsFlushes[i] - g_backgroundsFlushes[0]);
    }
    std::printf("  largest ratio: wall %.2f, cpu %.2f\n", worst, worstCpu);
    return 0;
}
