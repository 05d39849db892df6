// The mode selection screen over the menu: 600 whole frames at 1/60 s in the menu room (the room's
// background, the menu below and the screen's pages, panels, names, arrows and confirm option,
// updated and their draws submitted), beside the same 600 frames with the screen replaced by an
// empty GameState. The game is the generated bundle started in this process, headless on EGL's
// surfaceless platform (llvmpipe) and on the test clock. Prints the CPU milliseconds of the main
// thread per frame of both and their ratio (aim: at most 2), the batches flushed per frame up to
// the drawing of the top of the stack, and the tracked allocations per frame after the first (aim:
// none added), also for the screen's update with its drawing left out.
#include <cstdio>
#include <cstdlib>

#include "App/VideoPlayback.h"
#include "BenchCpuTime.h"
#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int kModeBenchFrames = 600;

// The batches of the frame so far, read by the probe state's drawing (drawn last, on top).
int64_t g_modeBenchBatches = 0, g_modeBenchProbes = 0;
void ModeBench_Probe(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
    g_modeBenchBatches += GR_Batch_GetStats().batches;
    ++g_modeBenchProbes;
}

void ModeBench_Noop(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
}

struct ModeBenchSide
{
    double msPerFrame = 0;
    double batchesPerFrame = 0;
    double allocationsPerFrame = 0;
};

class ModeBenchGame : public BenchGame
{
  public:
    ModeBenchGame() : BenchGame(5)
    {
        if (!Started()) return;
        int32_t id = -1;
        if (!Code_Function_Find("bench_mode_probe", &id)) Code_Function_Add("bench_mode_probe", ModeBench_Probe, 0);
        Code_Function_Find("bench_mode_probe", &m_probe);
        if (!Code_Function_Find("bench_mode_noop", &id)) Code_Function_Add("bench_mode_noop", ModeBench_Noop, 0);
        Code_Function_Find("bench_mode_noop", &m_noop);
        auto& f = *m_frame;
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        PopAllStates();
        f.Call(game::fn::instance_destroy, game::obj::o_SplashVideo.Ref());
        Video_Free();
        EnterRoom(game::rm::menu.index);
        // Phantom and barrage open: all four pages are built.
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::unlockedModes, qfl::Real(7));
    }

    bool Ready() const { return Started(); }
    // 600 frames with the screen (or an empty state in its place) over an empty menu state and a
    // probe on top; `drawn` false keeps the screen's drawing out (its update alone).
    ModeBenchSide Run(bool withScreen, bool drawn = true)
    {
        auto& f = *m_frame;
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        PopAllStates();
        f.CallMember(manager, game::var::PushState, Keep(f.New(game::cls::GameState)));
        const RValue screen = withScreen ? f.New(game::cls::ModeSelectionState) : f.New(game::cls::GameState);
        f.CallMember(manager, game::var::PushState, Keep(screen));
        if (!drawn) qfl::Set(qfl::ToObject(screen), game::var::OnDraw, qfl::Real(m_noop));
        const RValue probe = Keep(f.New(game::cls::GameState));
        qfl::Set(qfl::ToObject(probe), game::var::mBlocking, qfl::Bool(false));
        qfl::Set(qfl::ToObject(probe), game::var::OnDraw, qfl::Real(m_probe));
        f.CallMember(manager, game::var::PushState, probe);
        Frames(1); // the first frame: what the screen keeps is made
        g_modeBenchBatches = 0;
        g_modeBenchProbes = 0;
        const int64_t allocations = MemoryManager::AllocationCount();
        const double start = Bench_ThreadSeconds();
        Frames(kModeBenchFrames);
        ModeBenchSide side;
        side.msPerFrame = (Bench_ThreadSeconds() - start) * 1000 / kModeBenchFrames;
        side.allocationsPerFrame =
            static_cast<double>(MemoryManager::AllocationCount() - allocations) / kModeBenchFrames;
        side.batchesPerFrame = static_cast<double>(g_modeBenchBatches) / kModeBenchFrames;
        if (g_modeBenchProbes != kModeBenchFrames) std::fprintf(stderr, "the probe was not drawn every frame\n");
        return side;
    }

  private:
    int32_t m_probe = -1, m_noop = -1;
};
} // namespace

int main()
{
    // The audio library mixes only when asked: a mixer paced on the test clock would spin beside the
    // measured thread.
    setenv("QF_AUDIO_DEVICE", "manual", 0);
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    ModeBenchSide screen, base, updateOnly;
    {
        ModeBenchGame game;
        if (!game.Ready())
        {
            std::fprintf(stderr, "the game did not start\n");
            return 1;
        }
        base = game.Run(false); // warm
        screen = game.Run(true);
        base = game.Run(false);
        updateOnly = game.Run(true, false);
    }
    std::printf("The mode selection screen over the menu, %d frames at 1/60 s (aim: ratio at most 2, no "
                "allocation per frame added by the screen):\n",
                kModeBenchFrames);
    std::printf("  with the screen    %.3f ms/frame, %.1f batches/frame, %.2f allocations/frame\n", screen.msPerFrame,
                screen.batchesPerFrame, screen.allocationsPerFrame);
    std::printf("  an empty GameState %.3f ms/frame, %.1f batches/frame, %.2f allocations/frame\n", base.msPerFrame,
                base.batchesPerFrame, base.allocationsPerFrame);
    std::printf("  ratio %.2f\n", base.msPerFrame > 0 ? screen.msPerFrame / base.msPerFrame : 0);
    std::printf("  the screen's update alone (its drawing left out): %.3f ms/frame, %.2f allocations/frame\n",
                updateOnly.msPerFrame, updateOnly.allocationsPerFrame);
    return 0;
}
