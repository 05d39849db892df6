// The title screen's frame without drawing: the title state's update with 400 discs active (their
// spin and facing, the physics step moving them, no spawn tick), beside 400 instances of a test
// object stepped by a compiled step that does the same spin and move; and the title room's start,
// the pool's 1,000 creations. The game is the generated bundle started in this process, headless
// on EGL's surfaceless platform and on the test clock. Prints ms per frame and the ratio (aim: at
// most 2), and the room start in ms; under callgrind the instructions of 20 frames of each side are
// collected into dump parts of their own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "App/VideoPlayback.h"
#include "BenchFrameCounts.h"
#include "BenchGame.h"
#include "Game.h"

namespace
{
constexpr int kDiscs = 400;
constexpr int32_t kSpinnerObject = 120;
constexpr double kFrameSeconds = 1.0 / 60;

content::TestAssets TitleBenchAssets()
{
    content::TestAssets extra;
    datafile::ObjectEntry spinner;
    spinner.name = "o_BenchSpinner";
    spinner.sprite = game::spr::spr_roto_default.index;
    extra.objects.emplace_back(kSpinnerObject, spinner);
    return extra;
}

// The game on the title, its splash left behind.
class TitleGame : public BenchGame
{
  public:
    TitleGame() : BenchGame(5, TitleBenchAssets())
    {
        if (!Started()) return;
        auto& f = *m_frame;
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        const RValue states = qfl::Get(manager, game::var::mStates);
        while (RValue_ToInt32(&static_cast<const RValue&>(f.Call(game::fn::ds_list_size, states))) > 0)
            f.CallMember(manager, game::var::PopState);
        f.Call(game::fn::instance_destroy, game::obj::o_SplashVideo.Ref());
        Video_Free();
        const RValue title = f.New(game::cls::TitleState);
        m_title = Keep(qfl::ToObject(title));
        f.CallMember(manager, game::var::ChangeState, title);
        Frames(2);
    }

    bool Ready() const { return Started() && m_title != nullptr; }
    qfl::EventFrame& Frame() { return *m_frame; }
    QFLObject* Title() const { return m_title; }

  private:
    QFLObject* m_title = nullptr;
};

TitleGame* g_game = nullptr;

// The disc's step as the compiled code of a test object's Step would be: the same spin, facing
// and move by the velocity over the frame.
void TitleBench_SpinnerStep(QFLObject* self)
{
    const RValue vel = qfl::Get(self, game::var::mVel);
    const RValue vx = qfl::Get(vel, game::var::x), vy = qfl::Get(vel, game::var::y);
    const RValue dt = qfl::Global(game::glob::dt);
    const RValue turn = dt * 800;
    if (qfl::Greater(vx, qfl::Real(0)))
        qfl::SetBuiltin(self, game::builtin::image_angle, qfl::GetBuiltin(self, game::builtin::image_angle) - turn);
    else
        qfl::SetBuiltin(self, game::builtin::image_angle, qfl::GetBuiltin(self, game::builtin::image_angle) + turn);
    if (qfl::NotEqual(vx, qfl::Real(0)))
        qfl::SetBuiltin(self, game::builtin::image_xscale, qfl::Real(qfl::Greater(vx, qfl::Real(0)) ? 1 : -1));
    qfl::SetBuiltin(self, game::builtin::x, qfl::GetBuiltin(self, game::builtin::x) + vx * dt);
    qfl::SetBuiltin(self, game::builtin::y, qfl::GetBuiltin(self, game::builtin::y) + vy * dt);
}

// 400 discs from the title's pool, drifting slowly inside the view so that none leaves, with the
// frame's clock set; a frame of the game applies the activations, as it does after every spawn tick.
void TitleBench_SpawnDiscs(QFLObject* title)
{
    auto& f = g_game->Frame();
    const RValue pool = qfl::Get(title, game::var::mRotoPool);
    for (int i = 0; i < kDiscs; ++i)
    {
        QFLObject* disc = qfl::ToObject(f.CallMember(pool, game::var::Spawn));
        qfl::SetBuiltin(disc, game::builtin::x, qfl::Real(20 + i % 140));
        qfl::SetBuiltin(disc, game::builtin::y, qfl::Real(40 + i % 240));
        f.CallMember(qfl::Get(disc, game::var::mVel), game::var::Set, qfl::Real(i % 2 == 0 ? 1 : -1), qfl::Real(0));
    }
    qfl::Set(title, game::var::mElapsed, qfl::Real(0));
    g_game->Frames(1);
    qfl::SetGlobal(game::glob::dt, qfl::Real(kFrameSeconds));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(kFrameSeconds));
}

// The title's update of one frame, no spawn tick due.
void TitleBench_TitleUpdate(QFLObject* title)
{
    qfl::Set(title, game::var::mElapsed, qfl::Real(0));
    g_game->Frame().CallMember(title, game::var::OnUpdate, qfl::Real(kFrameSeconds));
}

// The discs back in the pool; false when one left or was added meanwhile.
bool TitleBench_ParkDiscs()
{
    auto& f = g_game->Frame();
    const bool kept = RValue_ToInt32(&static_cast<const RValue&>(
                          f.Call(game::fn::instance_number, game::obj::o_TitleRoto.Ref()))) == kDiscs;
    f.Call(game::fn::instance_deactivate_object, game::obj::o_TitleRoto.Ref());
    return kept;
}

// 400 instances of the test object, each with a velocity as the discs have, and the frame's clock.
std::vector<QFLObject*> TitleBench_MakeSpinners()
{
    auto& f = g_game->Frame();
    std::vector<QFLObject*> spinners;
    for (int i = 0; i < kDiscs; ++i)
    {
        QFLObject* made = qfl::ToObject(f.Call(game::qfl_Script_instance_create, qfl::Real(20 + i % 140),
                                               qfl::Real(40 + i % 240), qfl::Real(kSpinnerObject)));
        qfl::Set(made, game::var::mVel, f.New(game::cls::Vec2, qfl::Real(i % 2 == 0 ? 1 : -1), qfl::Real(0)));
        spinners.push_back(made);
    }
    g_game->Frames(1);
    qfl::SetGlobal(game::glob::dt, qfl::Real(kFrameSeconds));
    return spinners;
}

void TitleBench_DestroySpinners()
{
    g_game->Frame().Call(game::fn::instance_destroy, qfl::Real(kSpinnerObject));
}

// The title's update with 400 discs.
void BM_TitleFrame(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    QFLObject* title = g_game->Title();
    TitleBench_SpawnDiscs(title);
    for (auto _ : state)
        TitleBench_TitleUpdate(title);
    if (!TitleBench_ParkDiscs()) state.SkipWithError("a disc left or was added");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond);

// 400 instances of the test object, each given the compiled step, as the engine's Step would.
void BM_SpinnerFrame(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const std::vector<QFLObject*> spinners = TitleBench_MakeSpinners();
    for (auto _ : state)
        for (QFLObject* instance : spinners)
            TitleBench_SpinnerStep(instance);
    TitleBench_DestroySpinners();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpinnerFrame)->Unit(benchmark::kMillisecond);

// The title room's pool: 1,000 discs created and parked.
void BM_TitleRoomStartPool(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_game->Frame();
    for (auto _ : state)
    {
        const RValue pool = f.New(game::cls::ObjectPool, game::obj::o_TitleRoto.Ref(), qfl::Real(1000));
        benchmark::DoNotOptimize(pool);
        state.PauseTiming();
        const RValue discs = qfl::Get(pool, game::var::mPool);
        for (int i = 0; i < 1000; ++i)
        {
            const RValue disc = f.Call(game::fn::array_get, discs, qfl::Real(i));
            f.Call(game::fn::instance_activate_object, disc);
            f.Call(game::fn::instance_destroy, disc);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TitleRoomStartPool)->Unit(benchmark::kMillisecond)->Iterations(10);
// Not timed: under callgrind (--collect-atstart=no, --benchmark_filter=Counts), 20 frames of each
// side collected into the dump parts "title" and "spinner", a part's Ir over 20 over 400 being the
// instructions a disc takes a frame.
void BM_TitleCounts(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    constexpr int kFrames = 20;
    for (auto _ : state)
    {
        if (!BENCH_UNDER_VALGRIND()) continue;
        QFLObject* title = g_game->Title();
        TitleBench_SpawnDiscs(title);
        Bench_CollectInstructions("title", kFrames, [title] { TitleBench_TitleUpdate(title); });
        if (!TitleBench_ParkDiscs()) state.SkipWithError("a disc left or was added");
        const std::vector<QFLObject*> spinners = TitleBench_MakeSpinners();
        Bench_CollectInstructions("spinner", kFrames,
                                  [&spinners]
                                  {
                                      for (QFLObject* instance : spinners)
                                          TitleBench_SpinnerStep(instance);
                                  });
        TitleBench_DestroySpinners();
    }
}
BENCHMARK(BM_TitleCounts)->Iterations(1)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The audio library mixes only when asked: a mixer paced on the test clock would spin beside the
    // measured thread.
    setenv("QF_AUDIO_DEVICE", "manual", 0);
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const double title = reporter.NsPerItem("BM_TitleFrame") / 1e6;
    const double spinner = reporter.NsPerItem("BM_SpinnerFrame") / 1e6;
    std::printf("\nThe title's frame with %d discs, against %d instances of a compiled spin-and-move step "
                "(aim: ratio at most 2):\n",
                kDiscs, kDiscs);
    std::printf("  title %.3f ms, compiled step %.3f ms, ratio %.2f\n", title, spinner,
                spinner > 0 ? title / spinner : 0);
    std::printf("The title room's pool of 1,000 discs: %.2f ms\n",
                reporter.NsPerItem("BM_TitleRoomStartPool/iterations:10") / 1e6);
    return 0;
}
