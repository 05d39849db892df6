// The main menu and the new mode announcement card: 600 whole frames each at 1/60 s in the menu room
// (the room's background and the screen's list, indicator and touch controls, or the card's flash,
// shake, title, panel, name and description, updated and their draws submitted), beside the same
// 600 frames with an empty GameState in their place, in the menu room started again as the screens
// start it. The game is the generated bundle started in this process, headless on EGL's surfaceless
// platform (llvmpipe) and on the test clock. Prints the CPU milliseconds of the main thread per frame
// of each and the ratios (aim: each at most 2), the batches flushed per frame up to the drawing of
// the top of the stack, and the tracked allocations per frame after the first (aim: none added), with
// how many of the frames allocated and the last of them (the collector's tables grow in the first
// frames after a screen's start, as it collects what the start made).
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
// 600 frames each; MENU_BENCH_FRAMES sets fewer or more (a profiler's run).
int MenuBenchFrames()
{
    const char* text = std::getenv("MENU_BENCH_FRAMES");
    const int frames = text != nullptr ? std::atoi(text) : 0;
    return frames > 0 ? frames : 600;
}
const int kMenuBenchFrames = MenuBenchFrames();

// The batches of the frame so far, read by the probe state's drawing (drawn last, on top), and the
// frames whose drawing found more allocations than the frame before.
int64_t g_menuBenchBatches = 0, g_menuBenchProbes = 0;
int64_t g_menuBenchAllocations = 0, g_menuBenchAllocatingFrames = 0, g_menuBenchLastAllocatingFrame = 0;
// A plain GameState has no bus handler of its own: the probe hears the events and drops them.
void MenuBench_Ignore(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
}
void MenuBench_Probe(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->Clear();
    g_menuBenchBatches += GR_Batch_GetStats().batches;
    ++g_menuBenchProbes;
    const int64_t allocations = MemoryManager::AllocationCount();
    if (allocations != g_menuBenchAllocations)
    {
        ++g_menuBenchAllocatingFrames;
        g_menuBenchLastAllocatingFrame = g_menuBenchProbes;
    }
    g_menuBenchAllocations = allocations;
}

struct MenuBenchSide
{
    double msPerFrame = 0;
    double batchesPerFrame = 0;
    double allocationsPerFrame = 0;
    int64_t allocatingFrames = 0, lastAllocatingFrame = 0;
};

class MenuBenchGame : public BenchGame
{
  public:
    MenuBenchGame() : BenchGame(5)
    {
        if (!Started()) return;
        int32_t id = -1;
        if (!Code_Function_Find("bench_menu_probe", &id)) Code_Function_Add("bench_menu_probe", MenuBench_Probe, 0);
        Code_Function_Find("bench_menu_probe", &m_probe);
        if (!Code_Function_Find("bench_menu_ignore", &id)) Code_Function_Add("bench_menu_ignore", MenuBench_Ignore, 1);
        Code_Function_Find("bench_menu_ignore", &m_ignore);
        auto& f = *m_frame;
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        PopAllStates();
        f.Call(game::fn::instance_destroy, game::obj::o_SplashVideo.Ref());
        Video_Free();
        EnterRoom(game::rm::menu.index);
        // The indicator is shown: the tutorial played and a character affordable.
        QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
        qfl::Set(save, game::var::playedTutorial, qfl::Bool(true));
        qfl::Set(save, game::var::tickets, qfl::Real(1000));
    }

    bool Ready() const { return Started(); }
    enum class Screen { Empty, Menu, Card };
    // 600 frames with the screen (or an empty state in its place) and a probe on top.
    MenuBenchSide Run(Screen which)
    {
        auto& f = *m_frame;
        const RValue manager = qfl::Global(game::glob::gameStateManager);
        PopAllStates();
        const RValue screen = which == Screen::Menu   ? f.New(game::cls::MenuState)
                              : which == Screen::Card ? f.New(game::cls::BarrageModeUnlockState)
                                                      : f.New(game::cls::GameState);
        f.CallMember(manager, game::var::PushState, Keep(screen));
        const RValue probe = Keep(f.New(game::cls::GameState));
        qfl::Set(qfl::ToObject(probe), game::var::mBlocking, qfl::Bool(false));
        qfl::Set(qfl::ToObject(probe), game::var::OnDraw, qfl::Real(m_probe));
        qfl::Set(qfl::ToObject(probe), game::var::OnEvent, qfl::Real(m_ignore));
        if (which == Screen::Empty)
        {
            qfl::Set(qfl::ToObject(screen), game::var::OnEvent, qfl::Real(m_ignore));
            // The screens go to the menu room as they enter, which starts it again; the empty state
            // goes there too, so it draws the room as it starts and not as the screen before it left
            // it (after the card: a background of half the draw work).
            f.Call(game::fn::room_goto, game::rm::menu.Ref());
        }
        f.CallMember(manager, game::var::PushState, probe);
        Frames(2); // the room start: what the screen keeps is made
        g_menuBenchBatches = 0;
        g_menuBenchProbes = 0;
        const int64_t allocations = MemoryManager::AllocationCount();
        g_menuBenchAllocations = allocations;
        g_menuBenchAllocatingFrames = 0;
        g_menuBenchLastAllocatingFrame = 0;
        const double start = Bench_ThreadSeconds();
        Frames(kMenuBenchFrames);
        MenuBenchSide side;
        side.msPerFrame = (Bench_ThreadSeconds() - start) * 1000 / kMenuBenchFrames;
        side.allocationsPerFrame =
            static_cast<double>(MemoryManager::AllocationCount() - allocations) / kMenuBenchFrames;
        side.batchesPerFrame = static_cast<double>(g_menuBenchBatches) / kMenuBenchFrames;
        side.allocatingFrames = g_menuBenchAllocatingFrames;
        side.lastAllocatingFrame = g_menuBenchLastAllocatingFrame;
        if (g_menuBenchProbes != kMenuBenchFrames) std::fprintf(stderr, "the probe was not drawn every frame\n");
        return side;
    }

  private:
    int32_t m_probe = -1, m_ignore = -1;
};
} // namespace

int main()
{
    // The audio library mixes only when asked: a mixer paced on the test clock would spin beside the
    // measured thread.
    setenv("QF_AUDIO_DEVICE", "manual", 0);
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    MenuBenchSide menu, card, base;
    {
        MenuBenchGame game;
        if (!game.Ready())
        {
            std::fprintf(stderr, "the game did not start\n");
            return 1;
        }
        base = game.Run(MenuBenchGame::Screen::Empty); // warm
        menu = game.Run(MenuBenchGame::Screen::Menu);
        card = game.Run(MenuBenchGame::Screen::Card);
        base = game.Run(MenuBenchGame::Screen::Empty);
    }
    std::printf("The main menu and the announcement card, %d frames each at 1/60 s (aim: ratios at most 2, no "
                "allocation per frame added):\n",
                kMenuBenchFrames);
    const std::pair<const char*, const MenuBenchSide*> sides[] = {
        {"the main menu     ", &menu}, {"the card          ", &card}, {"an empty GameState", &base}};
    for (const auto& [name, side] : sides)
        std::printf("  %s %.3f ms/frame, %.1f batches/frame, %.2f allocations/frame (in %lld frames, the last "
                    "frame %lld)\n",
                    name, side->msPerFrame, side->batchesPerFrame, side->allocationsPerFrame,
                    static_cast<long long>(side->allocatingFrames), static_cast<long long>(side->lastAllocatingFrame));
    std::printf("  ratio menu/empty %.2f, card/empty %.2f\n", base.msPerFrame > 0 ? menu.msPerFrame / base.msPerFrame : 0,
                base.msPerFrame > 0 ? card.msPerFrame / base.msPerFrame : 0);
    return 0;
}
