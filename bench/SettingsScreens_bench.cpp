// The settings screens on llvmpipe: one frame of the touch score position screen (its update, then
// its draw: three sliders, their labels and the preview) beside the preview's Draw alone (aim: at
// most 1.3); and one frame of the desktop audio screen with its music meter moving (update and draw
// of the list, 57 posted) beside one MeterOption's update and draw, recorded from one run and
// issued from C++ (aim: at most 3). The game is the generated bundle started in this process,
// headless on EGL's surfaceless platform and on the test clock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchBuiltinRecording.h"
#include "BenchGame.h"
#include "Code/Code_Function.h"
#include "Game.h"

namespace
{
BenchDrawGame* g_settings = nullptr;
RValue g_settingsScore;
RValue g_settingsPreview;
RValue g_settingsAudio;
RValue g_settingsMeter;

// "left" held for the desktop meters; nothing pressed.
void SettingsBenchHeld(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = qfl::Bool(argc > 0 && qfl::Equal(args[0], qfl::Literal<"left">()));
}
void SettingsBenchPressed(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = qfl::Bool(false);
}

// Every built-in of the table: the meter's update and draw reach the text and sprite drawing
// through several layers of game functions, and all of their built-in calls are replayed.
std::vector<const char*> SettingsAllBuiltins()
{
    std::vector<const char*> names;
    for (int32_t i = 0; i < Code_Function_Count(); ++i)
    {
        const char* name = nullptr;
        BuiltinFunction implementation = nullptr;
        Code_Function_GetEntry(i, &name, &implementation, nullptr);
        if (name != nullptr && implementation != nullptr) names.push_back(name);
    }
    return names;
}

// Update then draw of the touch score position screen.
void BM_ScorePositionFrame(benchmark::State& state)
{
    if (!g_settings->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_settings->Frame();
    for (auto _ : state)
    {
        f.CallMember(g_settingsScore, game::var::OnUpdate, qfl::Real(1));
        f.CallMember(g_settingsScore, game::var::OnDraw);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScorePositionFrame)->Unit(benchmark::kMicrosecond);

void BM_ScorePreviewDraw(benchmark::State& state)
{
    if (!g_settings->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_settings->Frame();
    for (auto _ : state)
        f.CallMember(g_settingsPreview, game::var::Draw);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScorePreviewDraw)->Unit(benchmark::kMicrosecond);

// Update then draw of the desktop audio screen with "left" held on the music meter, which is put
// back at 0.5 before each frame so that it moves (and posts 57) in every one.
void BM_DesktopAudioFrame(benchmark::State& state)
{
    if (!g_settings->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_settings->Frame();
    QFLObject* meter = qfl::ToObject(g_settingsMeter);
    for (auto _ : state)
    {
        qfl::Set(meter, game::var::mProgress, qfl::Real(0.5));
        f.CallMember(g_settingsAudio, game::var::OnUpdate, qfl::Real(1));
        f.CallMember(g_settingsAudio, game::var::OnDraw);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DesktopAudioFrame)->Unit(benchmark::kMicrosecond);

// The built-in calls of one update (PostUpdate) and Draw of the music meter, recorded once and
// issued from C++, with its progress moved by one frame in C++.
void BM_MeterCalls(benchmark::State& state)
{
    if (!g_settings->Ready()) return state.SkipWithError("the game did not start");
    std::vector<BenchBuiltinCall> calls;
    {
        BenchBuiltinRecording recording(SettingsAllBuiltins());
        g_settings->Frame().CallMember(g_settingsMeter, game::var::PostUpdate);
        g_settings->Frame().CallMember(g_settingsMeter, game::var::Draw);
        calls = recording.calls;
    }
    QFLObject* meter = qfl::ToObject(g_settingsMeter);
    double progress = 0.5;
    for (auto _ : state)
    {
        progress = progress > 0.1 ? progress - 1.0 / 60 : 0.5;
        qfl::Set(meter, game::var::mProgress, qfl::Real(progress));
        for (BenchBuiltinCall& call : calls)
        {
            RValue result;
            Code_Function_Call(call.id, &result, g_pGlobal, g_pGlobal, static_cast<int32_t>(call.args.size()),
                               call.args.data());
        }
    }
    state.counters["calls"] = static_cast<double>(calls.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeterCalls)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    int status = 0;
    {
        BenchDrawGame game;
        g_settings = &game;
        if (game.Ready())
        {
            auto& f = game.Frame();
            Code_Function_Add("bench_settings_held", SettingsBenchHeld, 1);
            Code_Function_Add("bench_settings_pressed", SettingsBenchPressed, 1);
            int32_t held = -1, pressed = -1;
            Code_Function_Find("bench_settings_held", &held);
            Code_Function_Find("bench_settings_pressed", &pressed);
            QFLObject* input = qfl::ToObject(qfl::Global(game::glob::inputManager));
            qfl::Set(input, game::var::CheckButton, qfl::Real(held));
            qfl::Set(input, game::var::CheckButtonPressed, qfl::Real(pressed));
            auto button = [&]
            {
                return game.Keep(
                    f.New(game::cls::UIButton, game::spr::spr_btn_jump.Ref(), game::spr::spr_btn_jump_down.Ref()));
            };
            g_settingsPreview = game.Keep(f.New(game::cls::BackgroundDisplay, qfl::Bool(true)));
            g_settingsScore = game.Keep(
                f.New(game::cls::ScoreDisplayConfigState, button(), button(), button(), g_settingsPreview));
            f.CallMember(g_settingsScore, game::var::OnEnter);
            g_settingsAudio = game.Keep(f.New(game::cls::DesktopAudioVolumeState));
            f.CallMember(g_settingsAudio, game::var::OnEnter);
            g_settingsMeter = f.Call(game::fn::ds_list_find_value,
                                     qfl::Get(qfl::Get(g_settingsAudio, game::var::mOptions), game::var::elements),
                                     qfl::Real(0));
        }
        if (!Bench_RunAll(argc, argv, reporter)) status = 1;
        if (game.Ready()) game.Frame().CallMember(g_settingsPreview, game::var::Cleanup);
        g_settingsScore = RValue();
        g_settingsPreview = RValue();
        g_settingsAudio = RValue();
        g_settingsMeter = RValue();
        g_settings = nullptr;
    }
    if (status != 0) return status;
    const auto ratio = [&](const char* label, const char* script, const char* peer, const char* aim) {
        const double a = reporter.NsPerItem(script), b = reporter.NsPerItem(peer);
        std::printf("%s %.1f us, beside %.1f us, ratio %.2f (aim: at most %s)\n", label, a / 1000, b / 1000,
                    b > 0 ? a / b : 0, aim);
    };
    std::printf("\n");
    ratio("ScoreDisplayConfigState frame", "BM_ScorePositionFrame", "BM_ScorePreviewDraw", "1.3");
    ratio("DesktopAudioVolumeState frame", "BM_DesktopAudioFrame", "BM_MeterCalls", "3");
    return 0;
}
