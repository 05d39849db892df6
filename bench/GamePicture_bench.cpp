// The post-processing object's GUI-begin draw (the view's picture through 0, 1 and 4 invert passes,
// stretched to the GUI) at ports of 1920 x 1080 and 540 x 1169, beside one draw_surface_stretched
// of the same surface to the GUI in the same run, each round timed to glFinish. The game is the
// generated bundle started in this process, headless on EGL's surfaceless platform (llvmpipe).
// Wall-clock time (llvmpipe draws on threads of its own). Prints µs per draw and the ratios (aim: the empty list within 1.1 of the single stretched draw,
// and each pass adding at most one full-screen draw's cost).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchGame.h"
#include "Game.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "host/GLTable.h"

namespace
{
class PictureGame : public BenchGame
{
  public:
    PictureGame() : BenchGame(5)
    {
        if (!Started()) return;
        Frames(2);
        m_post = qfl::ToObject(m_frame->Call(game::fn::instance_find, game::obj::o_PostProcessing.Ref(), qfl::Real(0)));
    }
    bool Ready() const { return Started() && m_post != nullptr; }

    // Ports of w x h for view 0, the surfaces made anew at that size, and `passes` invert passes.
    void SetUp(double w, double h, int passes)
    {
        auto& f = *m_frame;
        f.Call(game::fn::view_set_wport, qfl::Real(0), qfl::Real(w));
        f.Call(game::fn::view_set_hport, qfl::Real(0), qfl::Real(h));
        f.CallMember(m_post, game::var::OnResize);
        const RValue list = f.Call(game::fn::array_create, qfl::Real(0));
        for (int i = 0; i < passes; ++i)
            f.Call(game::fn::array_push, list, qfl::Get(m_post, game::var::invert));
        qfl::Set(m_post, game::var::mShader, list);
    }
    void Draw() { game::qfl_Object_o_PostProcessing_Draw_74(m_post, m_post); }
    void Stretched()
    {
        m_frame->Call(game::fn::draw_surface_stretched, qfl::Get(m_post, game::var::mSurface), qfl::Real(0),
                      qfl::Real(0), m_frame->Call(game::fn::display_get_gui_width),
                      m_frame->Call(game::fn::display_get_gui_height));
    }

  private:
    QFLObject* m_post = nullptr;
};
PictureGame* g_game = nullptr;

void RunPicture(benchmark::State& state, bool single)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    g_game->SetUp(static_cast<double>(state.range(0)), static_cast<double>(state.range(1)),
                  static_cast<int>(state.range(2)));
    for (int i = 0; i < 5; ++i)
        single ? g_game->Stretched() : g_game->Draw();
    GR_Batch_Flush();
    host::g_GL.Finish();
    for (auto _ : state)
    {
        single ? g_game->Stretched() : g_game->Draw();
        GR_Batch_Flush();
        host::g_GL.Finish();
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_PostProcessing(benchmark::State& state)
{
    RunPicture(state, false);
}
void BM_SingleStretch(benchmark::State& state)
{
    RunPicture(state, true);
}
BENCHMARK(BM_PostProcessing)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 4})
    ->Args({540, 1169, 0})
    ->Args({540, 1169, 1})
    ->Args({540, 1169, 4})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_SingleStretch)->Args({1920, 1080, 0})->Args({540, 1169, 0})->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    std::printf("\nThe GUI-begin draw of post-processing against one stretched draw of the same surface "
                "(aim: empty list within 1.1, each pass at most one full-screen draw more):\n");
    for (const char* port : {"1920/1080", "540/1169"})
    {
        const double single = reporter.NsPerItem(std::string("BM_SingleStretch/") + port + "/0/real_time") / 1000;
        std::printf("  port %s: single stretched draw %.1f us\n", port, single);
        for (const int passes : {0, 1, 4})
        {
            const double us =
                reporter.NsPerItem(std::string("BM_PostProcessing/") + port + "/" + std::to_string(passes) + "/real_time") / 1000;
            std::printf("    %d passes: %.1f us, ratio %.2f, per pass above the empty list %.2f draws\n", passes,
                        us, single > 0 ? us / single : 0,
                        passes > 0 && single > 0
                            ? (us - reporter.NsPerItem(std::string("BM_PostProcessing/") + port + "/0/real_time") / 1000) /
                                  passes / single
                            : 0);
        }
    }
    return 0;
}
