// The post-processing object's GUI-begin draw (the view's picture through 0, 1 and 4 invert passes,
// stretched to the GUI) at ports of 1920 x 1080 and 540 x 1169, beside one draw_surface_stretched
// of the same surface to the GUI in the same run, each round timed to glFinish. The game is the
// generated bundle started in this process, headless on EGL's surfaceless platform (llvmpipe).
// Wall-clock time (llvmpipe draws on threads of its own). Prints µs per draw and the ratios (aim: the empty
// list within 1.1 of the single stretched draw, and each pass adding at most one full-screen draw's cost). A
// pass draws at the port size, which is larger than the GUI the stretched draw fills, so one pass drawn alone
// is timed beside them as the full-screen draw a pass is measured against. The empty list draws with
// filtering on and blending off, which the single draw does not, so the single draw is also timed
// with those two states, to tell the chain's own cost from the filter's. Also prints the GL calls
// of each draw; under callgrind (--collect-atstart=no, --benchmark_filter=Counts) the parts
// "chain-W-H-P", "stretch-W-H", "pass-W-H" and "plain-W-H" hold 3 rounds of each. A pass is also set
// beside a plain draw at the port size (the default shader, filtering off, blending on), to tell
// what the pass's shader and states add to a full-screen draw. As the machine's load swings the
// separate runs' times, the four passes, the empty list, one pass alone and the plain draw are also
// timed in alternating rounds, and the ratios printed are the medians of the rounds' own ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchFrameCounts.h"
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
        m_post = qfl::ToObject(
            m_frame->Call(game::fn::instance_find, game::obj::o_PostProcessing.Ref(), qfl::Real(0)));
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
    // `passes` invert passes, the surfaces kept.
    void SetPasses(int passes)
    {
        auto& f = *m_frame;
        const RValue list = f.Call(game::fn::array_create, qfl::Real(0));
        for (int i = 0; i < passes; ++i)
            f.Call(game::fn::array_push, list, qfl::Get(m_post, game::var::invert));
        qfl::Set(m_post, game::var::mShader, list);
    }
    void Draw() { game::qfl_Object_o_PostProcessing_Draw_74(m_post, m_post); }
    // What one pass of the chain draws, alone: the view's surface through the invert shader onto
    // the second surface at the port size, filtering on and blending off as the chain has them.
    void OnePass()
    {
        auto& f = *m_frame;
        const RValue pass = qfl::Get(m_post, game::var::invert);
        f.Call(game::fn::gpu_set_texfilter, qfl::Bool(true));
        f.Call(game::fn::gpu_set_blendenable, qfl::Bool(false));
        f.Call(game::fn::surface_set_target, qfl::Get(m_post, game::var::mSurface2));
        f.Call(game::fn::shader_set, qfl::Get(pass, game::var::type));
        f.CallMember(pass, game::var::SetUniforms);
        f.Call(game::fn::draw_surface_stretched, qfl::Get(m_post, game::var::mSurface), qfl::Real(0),
               qfl::Real(0), qfl::GetBuiltin(m_post, game::builtin::view_wport, 0),
               qfl::GetBuiltin(m_post, game::builtin::view_hport, 0));
        f.Call(game::fn::shader_reset);
        f.Call(game::fn::surface_reset_target);
        f.Call(game::fn::gpu_set_blendenable, qfl::Bool(true));
        f.Call(game::fn::gpu_set_texfilter, qfl::Bool(false));
    }
    // A plain full-screen draw at the port size: the view's surface onto the second surface through
    // the default shader, with a draw's default states (filtering off, blending on).
    void PlainPort()
    {
        auto& f = *m_frame;
        f.Call(game::fn::surface_set_target, qfl::Get(m_post, game::var::mSurface2));
        f.Call(game::fn::draw_surface_stretched, qfl::Get(m_post, game::var::mSurface), qfl::Real(0),
               qfl::Real(0), qfl::GetBuiltin(m_post, game::builtin::view_wport, 0),
               qfl::GetBuiltin(m_post, game::builtin::view_hport, 0));
        f.Call(game::fn::surface_reset_target);
    }
    // The single draw with the states the empty list draws with: filtering on, blending off.
    void StretchedFiltered()
    {
        m_frame->Call(game::fn::gpu_set_texfilter, qfl::Bool(true));
        m_frame->Call(game::fn::gpu_set_blendenable, qfl::Bool(false));
        Stretched();
        m_frame->Call(game::fn::gpu_set_blendenable, qfl::Bool(true));
        m_frame->Call(game::fn::gpu_set_texfilter, qfl::Bool(false));
    }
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

enum class PictureDraw
{
    Chain,
    Single,
    SingleFiltered,
    OnePass,
    PlainPort
};

// One timed round: the draw, the batch flushed and GL finished.
void PictureRound(PictureDraw what)
{
    if (what == PictureDraw::Single)
        g_game->Stretched();
    else if (what == PictureDraw::SingleFiltered)
        g_game->StretchedFiltered();
    else if (what == PictureDraw::OnePass)
        g_game->OnePass();
    else if (what == PictureDraw::PlainPort)
        g_game->PlainPort();
    else
        g_game->Draw();
    GR_Batch_Flush();
    host::g_GL.Finish();
}

void RunPicture(benchmark::State& state, PictureDraw what)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    g_game->SetUp(static_cast<double>(state.range(0)), static_cast<double>(state.range(1)),
                  static_cast<int>(state.range(2)));
    for (int i = 0; i < 5; ++i)
        PictureRound(what);
    for (auto _ : state)
        PictureRound(what);
    state.SetItemsProcessed(state.iterations());
}
void BM_PostProcessing(benchmark::State& state)
{
    RunPicture(state, PictureDraw::Chain);
}
void BM_SingleStretch(benchmark::State& state)
{
    RunPicture(state, PictureDraw::Single);
}
void BM_SingleStretchFiltered(benchmark::State& state)
{
    RunPicture(state, PictureDraw::SingleFiltered);
}
void BM_OnePass(benchmark::State& state)
{
    RunPicture(state, PictureDraw::OnePass);
}
void BM_PlainPortDraw(benchmark::State& state)
{
    RunPicture(state, PictureDraw::PlainPort);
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
BENCHMARK(BM_SingleStretch)
    ->Args({1920, 1080, 0})
    ->Args({540, 1169, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_SingleStretchFiltered)
    ->Args({1920, 1080, 0})
    ->Args({540, 1169, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_OnePass)
    ->Args({1920, 1080, 0})
    ->Args({540, 1169, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_PlainPortDraw)
    ->Args({1920, 1080, 0})
    ->Args({540, 1169, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Alternating rounds, each draw of a round timed to glFinish on its own: four passes, the empty list,
// one pass alone and the plain draw at the port size, one after the other, so that a change in the
// machine's load falls on all of them alike.
constexpr int kPictureRounds = 9;
struct PictureRounds
{
    double fourPasses = 0, empty = 0, onePass = 0, plain = 0;
    // Medians of each round's own ratios: what a pass adds above the empty list, in passes drawn
    // alone, and one pass alone in plain draws at the port size.
    double perPass = 0, passOverPlain = 0;
};
std::map<std::string, PictureRounds> g_rounds;

double PictureMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_PictureRounds(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const auto timed = [](int passes, PictureDraw what)
    {
        g_game->SetPasses(passes);
        const auto start = std::chrono::steady_clock::now();
        PictureRound(what);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    };
    for (auto _ : state)
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{540, 1169}})
        {
            g_game->SetUp(w, h, 0);
            std::vector<double> four, empty, one, plain, perPass, passOverPlain;
            for (int round = -1; round < kPictureRounds; ++round)
            {
                const double f = timed(4, PictureDraw::Chain);
                const double e = timed(0, PictureDraw::Chain);
                const double o = timed(0, PictureDraw::OnePass);
                const double p = timed(0, PictureDraw::PlainPort);
                if (round < 0) continue; // the first round warms up
                four.push_back(f);
                empty.push_back(e);
                one.push_back(o);
                plain.push_back(p);
                perPass.push_back(o > 0 ? (f - e) / 4 / o : 0);
                passOverPlain.push_back(p > 0 ? o / p : 0);
            }
            g_rounds[std::to_string(w) + "/" + std::to_string(h)] =
                PictureRounds{PictureMedian(four),  PictureMedian(empty),   PictureMedian(one),
                              PictureMedian(plain), PictureMedian(perPass), PictureMedian(passOverPlain)};
        }
}
BENCHMARK(BM_PictureRounds)->Iterations(1)->Unit(benchmark::kMillisecond);

// The GL calls of one round of each draw, by its benchmark's arguments ("1920/1080/4").
std::map<std::string, BenchGLCounts> g_chainCalls, g_stretchCalls, g_passCalls, g_plainCalls;

// Not timed: the GL calls of a round of every draw, and the rounds callgrind counts.
void BM_PictureCounts(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{540, 1169}})
        {
            const std::string port = std::to_string(w) + "/" + std::to_string(h);
            const std::string part = std::to_string(w) + "-" + std::to_string(h);
            for (const int passes : {0, 1, 4})
            {
                g_game->SetUp(w, h, passes);
                g_chainCalls[port + "/" + std::to_string(passes)] =
                    Bench_CountGLCalls([] { PictureRound(PictureDraw::Chain); });
                Bench_CollectInstructions(("chain-" + part + "-" + std::to_string(passes)).c_str(), 3,
                                          [] { PictureRound(PictureDraw::Chain); });
            }
            g_stretchCalls[port] = Bench_CountGLCalls([] { PictureRound(PictureDraw::Single); });
            Bench_CollectInstructions(("stretch-" + part).c_str(), 3,
                                      [] { PictureRound(PictureDraw::Single); });
            g_passCalls[port] = Bench_CountGLCalls([] { PictureRound(PictureDraw::OnePass); });
            Bench_CollectInstructions(("pass-" + part).c_str(), 3,
                                      [] { PictureRound(PictureDraw::OnePass); });
            g_plainCalls[port] = Bench_CountGLCalls([] { PictureRound(PictureDraw::PlainPort); });
            Bench_CollectInstructions(("plain-" + part).c_str(), 3,
                                      [] { PictureRound(PictureDraw::PlainPort); });
        }
}
BENCHMARK(BM_PictureCounts)->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    std::printf("\nThe GUI-begin draw of post-processing against one stretched draw of the same surface "
                "(aim: empty list within 1.1, each pass at most one full-screen draw more):\n");
    for (const char* port : {"1920/1080", "540/1169"})
    {
        const double single =
            reporter.NsPerItem(std::string("BM_SingleStretch/") + port + "/0/real_time") / 1000;
        const double onePass = reporter.NsPerItem(std::string("BM_OnePass/") + port + "/0/real_time") / 1000;
        std::printf(
            "  port %s: single stretched draw %.1f us; one pass alone (a full-screen draw at the port size) "
            "%.1f us\n",
            port, single, onePass);
        const double filtered =
            reporter.NsPerItem(std::string("BM_SingleStretchFiltered/") + port + "/0/real_time") / 1000;
        const double empty =
            reporter.NsPerItem(std::string("BM_PostProcessing/") + port + "/0/real_time") / 1000;
        std::printf("    the single draw filtered and unblended, as the empty list draws: %.1f us; the empty "
                    "list against it %.2f\n",
                    filtered, filtered > 0 ? empty / filtered : 0);
        std::printf("    GL calls: stretched draw %s\n", g_stretchCalls[port].Describe().c_str());
        std::printf("              one pass %s\n", g_passCalls[port].Describe().c_str());
        const double plain =
            reporter.NsPerItem(std::string("BM_PlainPortDraw/") + port + "/0/real_time") / 1000;
        std::printf(
            "    a plain draw at the port size (default shader, filtering off, blending on): %.1f us; one "
            "pass alone against it %.2f\n",
            plain, plain > 0 ? onePass / plain : 0);
        std::printf("              plain draw %s\n", g_plainCalls[port].Describe().c_str());
        for (const int passes : {0, 1, 4})
        {
            const double us = reporter.NsPerItem(std::string("BM_PostProcessing/") + port + "/" +
                                                 std::to_string(passes) + "/real_time") /
                              1000;
            std::printf(
                "    %d passes: %.1f us, ratio %.2f, per pass above the empty list %.2f stretched draws, "
                "%.2f port-size draws\n",
                passes, us, single > 0 ? us / single : 0,
                passes > 0 && single > 0 ? (us - empty) / passes / single : 0,
                passes > 0 && onePass > 0 ? (us - empty) / passes / onePass : 0);
            std::printf("      GL calls: %s\n",
                        g_chainCalls[std::string(port) + "/" + std::to_string(passes)].Describe().c_str());
        }
        const PictureRounds& r = g_rounds[port];
        std::printf(
            "    alternating rounds (medians of %d): 4 passes %.1f us, empty list %.1f us, one pass alone "
            "%.1f us, plain port-size draw %.1f us; per pass above the empty list %.2f passes drawn "
            "alone (aim at most 1); one pass alone %.2f plain port-size draws\n",
            kPictureRounds, r.fourPasses, r.empty, r.onePass, r.plain, r.perPass, r.passOverPlain);
    }
    return 0;
}
