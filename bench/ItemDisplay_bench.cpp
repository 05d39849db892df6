// The item display elements on llvmpipe: one die Draw and one Draw of the everything choice of the
// character display, each beside the same built-in calls, recorded from one Draw, issued from C++
// in the same run (aim: at most 1.3); and one background preview Draw beside draw_background called
// directly with the same arguments (aim: at most 1.1). The game is the generated bundle started in
// this process, headless on EGL's surfaceless platform and on the test clock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchBuiltinRecording.h"
#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"

namespace
{
using ItemGame = BenchDrawGame;
ItemGame* g_items = nullptr;

using ItemCall = BenchBuiltinCall;
using ItemRecording = BenchBuiltinRecording;

const std::vector<const char*> kItemDrawBuiltins = {
    "draw_sprite_ext", "draw_sprite",  "draw_surface_ext", "shader_set",        "shader_reset",
    "surface_exists",  "surface_set_target", "surface_reset_target", "draw_clear_alpha", "sprite_get_number",
    "lengthdir_x",     "lengthdir_y",  "array_length",     "array_get"};

RValue g_itemDie;
RValue g_itemEverything;
RValue g_itemPreview;

void ItemDraw(benchmark::State& state, const RValue& element)
{
    if (!g_items->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_items->Frame();
    for (auto _ : state)
        f.CallMember(element, game::var::Draw);
    state.SetItemsProcessed(state.iterations());
}
// The built-in calls of one Draw of `element`, recorded once, issued again from C++.
void ItemDrawCalls(benchmark::State& state, const RValue& element)
{
    BenchReplayDrawCalls(state, *g_items, element, kItemDrawBuiltins, game::var::Draw);
}

void BM_DiceDraw(benchmark::State& state)
{
    ItemDraw(state, g_itemDie);
}
BENCHMARK(BM_DiceDraw)->Unit(benchmark::kMicrosecond);
void BM_DiceDrawCalls(benchmark::State& state)
{
    ItemDrawCalls(state, g_itemDie);
}
BENCHMARK(BM_DiceDrawCalls)->Unit(benchmark::kMicrosecond);
void BM_CharacterEverythingDraw(benchmark::State& state)
{
    ItemDraw(state, g_itemEverything);
}
BENCHMARK(BM_CharacterEverythingDraw)->Unit(benchmark::kMicrosecond);
void BM_CharacterEverythingDrawCalls(benchmark::State& state)
{
    ItemDrawCalls(state, g_itemEverything);
}
BENCHMARK(BM_CharacterEverythingDrawCalls)->Unit(benchmark::kMicrosecond);

void BM_BackgroundDisplayDraw(benchmark::State& state)
{
    ItemDraw(state, g_itemPreview);
}
BENCHMARK(BM_BackgroundDisplayDraw)->Unit(benchmark::kMicrosecond);
// draw_background with the arguments the preview hands it (its panel, bars, pulse, clouds, scale,
// hide flag and no score).
void BM_DrawBackgroundDirect(benchmark::State& state)
{
    if (!g_items->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_items->Frame();
    const RValue& p = g_itemPreview;
    for (auto _ : state)
        f.Call(game::qfl_Script_draw_background, qfl::Get(p, game::var::mBackgroundIndex),
               qfl::Get(p, game::var::mGamePanel), qfl::Get(p, game::var::mBgMusicBars),
               qfl::Get(p, game::var::mBgOffset), qfl::Get(p, game::var::mCloudRenderer), qfl::Get(p, game::var::mScale),
               qfl::Get(p, game::var::mHideBg), qfl::Real(-4));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawBackgroundDirect)->Unit(benchmark::kMicrosecond);

void ItemPlace(const RValue& element, double x, double y)
{
    qfl::Set(qfl::ToObject(element), game::var::x, qfl::Real(x));
    qfl::Set(qfl::ToObject(element), game::var::y, qfl::Real(y));
}
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    int status = 0;
    {
        ItemGame game;
        g_items = &game;
        if (game.Ready())
        {
            auto& f = game.Frame();
            g_itemDie = game.Keep(f.New(game::cls::Dice));
            ItemPlace(g_itemDie, 90, 160);
            qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::characterIndex, qfl::Real(-2));
            g_itemEverything = game.Keep(f.New(game::cls::CharacterDisplay));
            ItemPlace(g_itemEverything, 120, 100);
            qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::gameBackgroundIndex, qfl::Real(1));
            g_itemPreview = game.Keep(f.New(game::cls::BackgroundDisplay));
            ItemPlace(g_itemPreview, 20, 0);
        }
        if (!Bench_RunAll(argc, argv, reporter)) status = 1;
        if (game.Ready())
        {
            auto& f = game.Frame();
            f.CallMember(g_itemDie, game::var::Cleanup);
            f.CallMember(g_itemEverything, game::var::Cleanup);
            f.CallMember(g_itemPreview, game::var::Cleanup);
        }
        g_itemDie = RValue();
        g_itemEverything = RValue();
        g_itemPreview = RValue();
        g_items = nullptr;
    }
    if (status != 0) return status;
    const auto ratio = [&](const char* label, const char* script, const char* peer, const char* aim) {
        const double a = reporter.NsPerItem(script), b = reporter.NsPerItem(peer);
        std::printf("%s %.1f us, beside %.1f us, ratio %.2f (aim: at most %s)\n", label, a / 1000, b / 1000,
                    b > 0 ? a / b : 0, aim);
    };
    std::printf("\n");
    ratio("Dice.Draw", "BM_DiceDraw", "BM_DiceDrawCalls", "1.3");
    ratio("CharacterDisplay.Draw (-2)", "BM_CharacterEverythingDraw", "BM_CharacterEverythingDrawCalls", "1.3");
    ratio("BackgroundDisplay.Draw", "BM_BackgroundDisplayDraw", "BM_DrawBackgroundDirect", "1.1");
    return 0;
}
