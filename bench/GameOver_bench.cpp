// The game over screen and the pause screen over a round in the play room: 600 whole frames each at
// 1/60 s with the game over screen of a new best (its read-out, options and the 8 batches of
// confetti) over the play state, and with the pause screen over a frozen round holding 20
// rotodiscs, beside the same 600 frames of the play state alone (the same discs, the spawner off).
// The game is the generated bundle started in this process, headless on EGL's surfaceless platform
// (llvmpipe) and on the test clock. Prints the CPU milliseconds of the main thread per frame of
// each, the batches flushed per frame, and the ratios to the play frame (aim: each at most 1.5).
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "App/VideoPlayback.h"
#include "BenchCpuTime.h"
#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int kOverBenchFrames = 600;
constexpr int kOverBenchDiscs = 20;

int64_t g_overBenchBatches = 0;
void OverBench_Probe(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
    g_overBenchBatches += GR_Batch_GetStats().batches;
}
void OverBench_Ignore(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
}

struct OverBenchSide
{
    double msPerFrame = 0;
    double batchesPerFrame = 0;
    double confetti = 0;
};

class OverBenchGame : public BenchGame
{
  public:
    OverBenchGame() : BenchGame(5)
    {
        if (!Started()) return;
        int32_t id = -1;
        if (!Code_Function_Find("bench_over_probe", &id)) Code_Function_Add("bench_over_probe", OverBench_Probe, 0);
        Code_Function_Find("bench_over_probe", &m_probe);
        if (!Code_Function_Find("bench_over_ignore", &id)) Code_Function_Add("bench_over_ignore", OverBench_Ignore, 1);
        Code_Function_Find("bench_over_ignore", &m_ignore);
        auto& f = *m_frame;
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        PopAllStates();
        f.Call(game::fn::instance_destroy, game::obj::o_SplashVideo.Ref());
        Video_Free();
        QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
        qfl::Set(save, game::var::playedTutorial, qfl::Bool(true));
    }

    bool Ready() const { return Started(); }
    enum class Screen { None, GameOver, Pause };
    OverBenchSide Run(Screen which)
    {
        auto& f = *m_frame;
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        PopAllStates();
        // A new best on every run: the confetti is thrown.
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::highscore, qfl::Real(0));
        const RValue play = Keep(f.New(game::cls::GamePlayState, qfl::Real(0)));
        f.CallMember(manager, game::var::ChangeState, play);
        Frames(3); // the room start: the round is set up
        qfl::Set(qfl::ToObject(qfl::Get(play, game::var::mRotoSpawner)), game::var::mEnabled, qfl::Bool(false));
        const RValue pool = f.Call(game::fn::ds_map_find_value, qfl::Global(game::glob::pools), game::obj::o_Roto.Ref());
        for (int i = 0; i < kOverBenchDiscs; ++i)
        {
            QFLObject* disc = qfl::ToObject(f.CallMember(pool, game::var::Spawn));
            if (disc == nullptr) continue;
            qfl::SetBuiltin(disc, game::builtin::x, qfl::Real(10 + 6 * i));
            qfl::SetBuiltin(disc, game::builtin::y, qfl::Real(120));
        }
        RValue screen;
        if (which == Screen::GameOver)
            screen = f.New(game::cls::GameOverState, qfl::Real(50), qfl::Real(10), qfl::Bool(false),
                           qfl::Get(play, game::var::mLeftButton), qfl::Get(play, game::var::mRightButton),
                           qfl::Get(play, game::var::mJumpButton), qfl::Real(0));
        else if (which == Screen::Pause)
            screen = f.New(game::cls::PauseState, qfl::Real(0), qfl::Get(play, game::var::mPauseButton),
                           qfl::Get(play, game::var::mLeftButton), qfl::Get(play, game::var::mRightButton),
                           qfl::Get(play, game::var::mJumpButton), qfl::Get(play, game::var::mMovementZone),
                           qfl::Real(0));
        if (which != Screen::None) f.CallMember(manager, game::var::PushState, Keep(screen));
        const RValue probe = Keep(f.New(game::cls::GameState));
        qfl::Set(qfl::ToObject(probe), game::var::mBlocking, qfl::Bool(false));
        qfl::Set(qfl::ToObject(probe), game::var::OnDraw, qfl::Real(m_probe));
        qfl::Set(qfl::ToObject(probe), game::var::OnEvent, qfl::Real(m_ignore));
        f.CallMember(manager, game::var::PushState, probe);
        Frames(1);
        g_overBenchBatches = 0;
        const double start = Bench_ThreadSeconds();
        Frames(kOverBenchFrames);
        OverBenchSide side;
        side.msPerFrame = (Bench_ThreadSeconds() - start) * 1000 / kOverBenchFrames;
        side.batchesPerFrame = static_cast<double>(g_overBenchBatches) / kOverBenchFrames;
        if (which == Screen::GameOver)
        {
            const RValue confetti = qfl::Get(screen, game::var::mConfettiRenderer);
            if (!qfl::IsUndefined(confetti)) side.confetti = RValue_ToReal(&static_cast<const RValue&>(qfl::Get(confetti, game::var::mSpawnIndex)));
        }
        return side;
    }

  private:
    int32_t m_probe = -1, m_ignore = -1;
};
} // namespace

int main()
{
    setenv("QF_AUDIO_DEVICE", "manual", 0);
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    OverBenchSide over, pause, base;
    {
        OverBenchGame game;
        if (!game.Ready())
        {
            std::fprintf(stderr, "the game did not start\n");
            return 1;
        }
        base = game.Run(OverBenchGame::Screen::None); // warm
        over = game.Run(OverBenchGame::Screen::GameOver);
        pause = game.Run(OverBenchGame::Screen::Pause);
        base = game.Run(OverBenchGame::Screen::None);
    }
    std::printf("The game over and pause screens over a round, %d frames each at 1/60 s (aim: ratios at most 1.5):\n",
                kOverBenchFrames);
    const std::pair<const char*, const OverBenchSide*> sides[] = {
        {"game over + play ", &over}, {"pause + play     ", &pause}, {"the play frame   ", &base}};
    for (const auto& [name, side] : sides)
        std::printf("  %s %.3f ms/frame, %.1f batches/frame\n", name, side->msPerFrame, side->batchesPerFrame);
    std::printf("  confetti pieces at the end: %.0f\n", over.confetti);
    std::printf("  ratio game over/play %.2f, pause/play %.2f\n", base.msPerFrame > 0 ? over.msPerFrame / base.msPerFrame : 0,
                base.msPerFrame > 0 ? pause.msPerFrame / base.msPerFrame : 0);
    return 0;
}
