// Hype mode at its busiest: ten echoes of the player through the flat-colour shader, 40 red disc
// after-images, 50 smoke puffs and the 12 orbs of the burst, one frame of their update and draw
// (then the batch flushed). Beside it the same frame with the echoes drawn as plain sprites, without
// the shader switch and its colour uniform. The game is the generated bundle started in this
// process, headless on EGL's surfaceless platform. Prints µs per frame of both, each frame timed to
// glFinish, the ratio (aim: at most 1.5), the batch flushes per frame of each (aim: at most one more
// per echo) and the GL calls of one frame of each; under callgrind (--collect-atstart=no,
// --benchmark_filter=Counts) the parts "hype-shader" and "hype-plain" hold 20 frames of each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchFrameCounts.h"
#include "BenchGame.h"
#include "Game.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "host/GLTable.h"

namespace
{
constexpr int32_t kHypeBenchRoom = 20;
constexpr int kHypeEchoes = 10;

content::TestAssets BenchHypeAssets()
{
    content::TestAssets assets;
    assets.rooms.emplace_back(kHypeBenchRoom, content::TestRoom("rm_bench_hype", 256, 256));
    return assets;
}

class HypeGame : public BenchGame
{
  public:
    HypeGame() : BenchGame(5, BenchHypeAssets())
    {
        if (!Started()) return;
        EnterRoom(kHypeBenchRoom);
        auto& f = *m_frame;
        f.Call(game::qfl_Script_init_pools, qfl::Real(2));
        m_player = qfl::ToObject(Create(70, 150, game::obj::o_Player));
        m_emitter = qfl::Get(m_player, game::var::mHyperEmitter);
        f.CallMember(m_emitter, game::var::SetActive, qfl::Bool(true));
        f.CallMember(m_emitter, game::var::SetVisible, qfl::Bool(true));
        // Fill the ring: one echo per 0.075 s of game time.
        qfl::SetGlobal(game::glob::dt, qfl::Real(0.075));
        qfl::SetGlobal(game::glob::dt2, qfl::Real(0));
        for (int i = 0; i < kHypeEchoes; ++i)
            f.CallMember(m_emitter, game::var::Update, qfl::Real(60 + i), qfl::Real(150), qfl::Real(233),
                         qfl::Real(0));
        const RValue owner = qfl::GetBuiltin(m_player, game::builtin::id);
        for (int i = 0; i < 40; ++i)
        {
            const RValue t = Spawn(game::obj::o_RotoRedTrail);
            qfl::Set(qfl::ToObject(t), game::var::mOwner, owner);
            qfl::SetBuiltin(qfl::ToObject(t), game::builtin::x, qfl::Real(3 * i));
            qfl::SetBuiltin(qfl::ToObject(t), game::builtin::y, qfl::Real(60));
            m_trails.push_back(t);
        }
        for (int i = 0; i < 50; ++i)
        {
            const RValue s = Spawn(game::obj::o_SmokeFx);
            qfl::SetBuiltin(qfl::ToObject(s), game::builtin::x, qfl::Real(2 * i));
            qfl::SetBuiltin(qfl::ToObject(s), game::builtin::y, qfl::Real(120));
            m_smoke.push_back(s);
        }
        for (int i = 0; i < 12; ++i)
        {
            const RValue o = Spawn(game::obj::o_HypeModeActivateOrb);
            qfl::Set(qfl::ToObject(o), game::var::mAngle, qfl::Real(30 * i));
            m_orbs.push_back(o);
        }
    }
    bool Ready() const { return Started() && m_player != nullptr; }

    // One frame at dt 0 (a hit pause keeps everything alive and in place; dt2 still grows the
    // echoes, which are set back to full strength first): update and draw; returns the flushes.
    int32_t Frame(bool shader)
    {
        auto& f = *m_frame;
        QFLObject* e = qfl::ToObject(m_emitter);
        const RValue scales = qfl::Get(e, game::var::mParticleScale);
        for (int i = 0; i < kHypeEchoes; ++i)
            f.Call(game::fn::array_set, scales, qfl::Real(i), qfl::Real(1));
        qfl::SetGlobal(game::glob::dt, qfl::Real(0));
        qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 600));
        f.CallMember(m_emitter, game::var::Update, qfl::GetBuiltin(m_player, game::builtin::x),
                     qfl::Real(150), qfl::Real(233), qfl::Real(0));
        for (const RValue& t : m_trails)
            Step(game::qfl_Object_o_RotoRedTrail_Step_0, t);
        for (const RValue& s : m_smoke)
            Step(game::qfl_Object_o_SmokeFx_Step_0, s);
        for (const RValue& o : m_orbs)
            Step(game::qfl_Object_o_HypeModeActivateOrb_Step_0, o);

        const int32_t before = GR_Batch_GetStats().batches;
        for (const RValue& t : m_trails)
        {
            QFLObject* i = qfl::ToObject(t);
            f.Call(game::qfl_Script_draw_sprite_special, qfl::GetBuiltin(i, game::builtin::sprite_index),
                   qfl::Real(0), qfl::GetBuiltin(i, game::builtin::x), qfl::GetBuiltin(i, game::builtin::y),
                   qfl::Real(1), qfl::Real(1), qfl::Real(0), qfl::Real(16777215),
                   qfl::GetBuiltin(i, game::builtin::image_alpha));
        }
        for (const RValue& s : m_smoke)
            f.CallMember(s, game::var::Draw);
        if (shader)
            f.CallMember(m_emitter, game::var::Draw, qfl::Real(1));
        else
        {
            const RValue sprites = qfl::Get(e, game::var::mParticleSpriteIndex);
            const RValue xs = qfl::Get(e, game::var::mParticlePositionX);
            for (int i = 0; i < kHypeEchoes; ++i)
                f.Call(game::qfl_Script_draw_sprite_special,
                       f.Call(game::fn::array_get, sprites, qfl::Real(i)), qfl::Real(0),
                       f.Call(game::fn::array_get, xs, qfl::Real(i)), qfl::Real(150), qfl::Real(1),
                       qfl::Real(1), qfl::Real(0), qfl::Real(16777215), qfl::Real(1));
        }
        for (const RValue& o : m_orbs)
            f.CallMember(o, game::var::Draw);
        GR_Batch_Flush();
        return GR_Batch_GetStats().batches - before;
    }
    int32_t Live()
    {
        int32_t live = 0;
        for (const std::vector<RValue>* group : {&m_trails, &m_smoke, &m_orbs})
            for (const RValue& i : *group)
                live += qfl::Truth(m_frame->Call(game::fn::instance_exists, i)) ? 1 : 0;
        return live;
    }

  private:
    static void Step(void (*step)(QFLObject*, QFLObject*), const RValue& instance)
    {
        QFLObject* self = qfl::ToObject(instance);
        QFLObject* other = self;
        step(self, other);
    }
    RValue Spawn(int32_t object)
    {
        auto& f = *m_frame;
        return f.CallMember(
            f.Call(game::fn::ds_map_find_value, qfl::Global(game::glob::pools), qfl::Real(object)),
            game::var::Spawn);
    }

    QFLObject* m_player = nullptr;
    RValue m_emitter;
    std::vector<RValue> m_trails, m_smoke, m_orbs;
};

HypeGame* g_hype = nullptr;
int32_t g_flushesShader = -1, g_flushesPlain = -1, g_liveShader = -1, g_livePlain = -1;

void RunHypeFrames(benchmark::State& state, bool shader, int32_t* flushes, int32_t* live)
{
    if (!g_hype->Ready()) return state.SkipWithError("the game did not start");
    // Each frame is timed to glFinish: llvmpipe draws a flushed batch on its own threads and does not
    // hold the caller back, so frames timed without it queue their drawing (thousands of frames,
    // drawn later in the next side's time or at the next finish) and time only their submission.
    for (int i = 0; i < 5; ++i)
        g_hype->Frame(shader);
    host::g_GL.Finish();
    for (auto _ : state)
    {
        *flushes = g_hype->Frame(shader);
        host::g_GL.Finish();
    }
    *live = g_hype->Live();
    state.SetItemsProcessed(state.iterations());
}

void BM_HypeFrame(benchmark::State& state)
{
    RunHypeFrames(state, true, &g_flushesShader, &g_liveShader);
}
BENCHMARK(BM_HypeFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HypeFramePlainEchoes(benchmark::State& state)
{
    RunHypeFrames(state, false, &g_flushesPlain, &g_livePlain);
}
BENCHMARK(BM_HypeFramePlainEchoes)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The two sides in alternating rounds of 20 frames, each round finished by glFinish inside its own
// time (so that llvmpipe's drawing of the round is in it), each side's figure the median of its 21
// rounds: a change in the machine's load falls on both sides alike.
constexpr int kHypeRounds = 21;
constexpr int kHypeFramesPerRound = 20;
double g_roundsShader = 0, g_roundsPlain = 0;

double HypeBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_HypeFrameRounds(benchmark::State& state)
{
    if (!g_hype->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
    {
        std::vector<double> shader, plain;
        const auto timeRound = [](bool withShader)
        {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kHypeFramesPerRound; ++i)
                g_hype->Frame(withShader);
            host::g_GL.Finish();
            const auto end = std::chrono::steady_clock::now();
            return std::chrono::duration<double, std::micro>(end - start).count() / kHypeFramesPerRound;
        };
        timeRound(true);
        timeRound(false);
        for (int round = 0; round < kHypeRounds; ++round)
        {
            shader.push_back(timeRound(true));
            plain.push_back(timeRound(false));
        }
        g_roundsShader = HypeBenchMedian(shader);
        g_roundsPlain = HypeBenchMedian(plain);
    }
}
BENCHMARK(BM_HypeFrameRounds)->Iterations(1)->Unit(benchmark::kMillisecond);

BenchGLCounts g_callsShader, g_callsPlain;

// Not timed: the GL calls of a frame of each side, and the frames callgrind counts.
void BM_HypeFrameCounts(benchmark::State& state)
{
    if (!g_hype->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
    {
        g_callsShader = Bench_CountGLCalls([] { g_hype->Frame(true); });
        g_callsPlain = Bench_CountGLCalls([] { g_hype->Frame(false); });
        Bench_CollectInstructions("hype-shader", 20, [] { g_hype->Frame(true); });
        Bench_CollectInstructions("hype-plain", 20, [] { g_hype->Frame(false); });
    }
}
BENCHMARK(BM_HypeFrameCounts)->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_hype); status != 0) return status;
    const double shaded = reporter.NsPerItem("BM_HypeFrame/real_time") / 1000;
    const double plain = reporter.NsPerItem("BM_HypeFramePlainEchoes/real_time") / 1000;
    std::printf("\nHype mode at its busiest (10 echoes, 40 red trails, 50 smoke puffs, 12 orbs), echoes "
                "through sh_FlatColor against plain sprites (aim: ratio at most 1.5, at most one flush "
                "more per echo):\n");
    std::printf(
        "  each frame to glFinish: shader %.1f us, plain %.1f us, ratio %.2f; flushes per frame %d and %d; live effects %d and "
        "%d of 102\n",
        shaded, plain, plain > 0 ? shaded / plain : 0, g_flushesShader, g_flushesPlain, g_liveShader,
        g_livePlain);
    std::printf("  alternating rounds to glFinish (medians of %d rounds of %d frames): shader %.1f us, plain %.1f "
                "us, ratio %.2f (aim: at most 1.5)\n",
                kHypeRounds, kHypeFramesPerRound, g_roundsShader, g_roundsPlain,
                g_roundsPlain > 0 ? g_roundsShader / g_roundsPlain : 0);
    std::printf("  GL calls per frame: shader %s\n", g_callsShader.Describe().c_str());
    std::printf("                      plain  %s\n", g_callsPlain.Describe().c_str());
    return 0;
}
