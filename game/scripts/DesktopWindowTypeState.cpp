// scripts/DesktopWindowTypeState: the desktop builds' window type screen, pushed by the video
// screen: windowed, fullscreen, borderless fullscreen (where the build offers it) and back. A
// choice switches the window at once and records it in the video settings' display flags (1
// fullscreen, 4 borderless); the video screen below stores them when it closes. The option of the
// mode in force is drawn in dimmed colours.
#include "SettingsFrame.h"

namespace
{
constexpr double kWindowTypeDefaultColor = 11255459, kWindowTypeHighlightColor = 2411485;
constexpr double kWindowTypeInForceDefaultColor = 6908272, kWindowTypeInForceHighlightColor = 4010395;

bool WindowType_Fullscreen(qfl::Frame& frame)
{
    return qfl::Truth(frame.Call(game::fn::window_get_fullscreen));
}

bool WindowType_Borderless(qfl::Frame& frame)
{
    return qfl::Truth(frame.Call(game::fn::window_get_borderless_fullscreen));
}

RValue WindowType_Config(qfl::Frame& frame)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::videoConfigManager), var::GetConfig);
}
} // namespace

// function DesktopWindowTypeState(_menuRevozor = undefined) : GameState() constructor {
//     ... (the methods below)
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.vAnchor = 1;
//     mStartY = -20;
//     mMenuRevozor = _menuRevozor;
// }
RValue* game::qfl_Script_DesktopWindowTypeState(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState, self, other, result, argc, args);
    cls::DesktopWindowTypeState.PrologueFrom(cls::GameState, self, other);
    settingsframe::NewList(frame, self, true);
    frame.Line();
    qfl::Set(self, var::mStartY, qfl::Real(-20));
    frame.Line();
    qfl::Set(self, var::mMenuRevozor, frame.Arg(0));
    return frame.Return();
}

// static OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] =
//     mStartY; mOptions.AddOption(get_text("windowed"), method(self, DesktopWindowTypeState_OnWindowed),
//     "windowed"); mOptions.AddOption(get_text("fullscreen"), method(self,
//     DesktopWindowTypeState_OnFullscreen), "fullscreen"); if (is_borderless_window_supported())
//         mOptions.AddOption(get_text("borderless"), method(self, DesktopWindowTypeState_OnBorderless),
//         "borderless");
//     mOptions.AddOption(get_text("back"), method(self, DesktopWindowTypeState_OnBack), "back");
//     var index = 0;
//     if (window_get_fullscreen()) index = window_get_borderless_fullscreen() ? 2 : 1;
//     UpdateOptionColor(index);
//     mOptions.SetOption(index);
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEnter_40_anon_40_100_40_DesktopWindowTypeState_40_DesktopWindowTypeState, self,
        other, result, argc, args);
    settingsframe::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    settingsframe::AddOption(frame, self, "windowed", qfl_Script_DesktopWindowTypeState_OnWindowed);
    settingsframe::AddOption(frame, self, "fullscreen", qfl_Script_DesktopWindowTypeState_OnFullscreen);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_borderless_window_supported)))
        settingsframe::AddOption(frame, self, "borderless", qfl_Script_DesktopWindowTypeState_OnBorderless);
    settingsframe::AddOption(frame, self, "back", qfl_Script_DesktopWindowTypeState_OnBack);
    frame.Line();
    double index = 0;
    if (WindowType_Fullscreen(frame)) index = WindowType_Borderless(frame) ? 2 : 1;
    frame.Line();
    frame.CallMember(self, var::UpdateOptionColor, qfl::Real(index));
    frame.Line();
    frame.CallMember(settingsframe::List(self), var::SetOption, qfl::Real(index));
    settingsframe::UpdateList(frame, self);
    return frame.Return();
}

// static UpdateOptionColor = function(_index) {
//     for (var i = 0; i < 3; i++) {
//         var option = mOptions.elements[| i];
//         option.mDefaultColor = 11255459; option.mHighlightColor = 2411485;
//     }
//     var chosen = mOptions.elements[| _index];
//     chosen.mDefaultColor = 6908272; chosen.mHighlightColor = 4010395;
// }
RValue* game::qfl_Script_UpdateOptionColor_40_anon_40_200_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_UpdateOptionColor_40_anon_40_200_40_DesktopWindowTypeState_40_DesktopWindowTypeState,
        self, other, result, argc, args);
    const RValue elements = qfl::Get(qfl::Get(self, var::mOptions), var::elements);
    for (int32_t i = 0; i < 3; ++i)
    {
        frame.Line();
        QFLObject* option = qfl::ToObject(frame.Call(fn::ds_list_find_value, elements, qfl::Real(i)));
        qfl::Set(option, var::mDefaultColor, qfl::Real(kWindowTypeDefaultColor));
        qfl::Set(option, var::mHighlightColor, qfl::Real(kWindowTypeHighlightColor));
    }
    frame.Line();
    QFLObject* chosen = qfl::ToObject(frame.Call(fn::ds_list_find_value, elements, frame.Arg(0)));
    qfl::Set(chosen, var::mDefaultColor, qfl::Real(kWindowTypeInForceDefaultColor));
    qfl::Set(chosen, var::mHighlightColor, qfl::Real(kWindowTypeInForceHighlightColor));
    return frame.Return();
}

// function() {
//     if (window_get_fullscreen()) {
//         var wasBorderless = window_get_borderless_fullscreen();
//         var config = videoConfigManager.GetConfig();
//         config.UnsetFlag(1); config.UnsetFlag(4);
//         window_enable_borderless_fullscreen(false); window_set_fullscreen(false);
//         window_set_cursor(cr_default); videoConfigManager.InitWindow(false, wasBorderless ? 0.02 : 0.25);
//         UpdateOptionColor(0);
//     }
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_DesktopWindowTypeState_OnWindowed(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState_OnWindowed, self, other, result, argc,
                           args);
    frame.Line();
    if (WindowType_Fullscreen(frame))
    {
        frame.Line();
        const bool wasBorderless = WindowType_Borderless(frame);
        frame.Line();
        const RValue config = WindowType_Config(frame);
        frame.CallMember(config, var::UnsetFlag, qfl::Real(1));
        frame.CallMember(config, var::UnsetFlag, qfl::Real(4));
        frame.Line();
        frame.Call(fn::window_enable_borderless_fullscreen, qfl::Bool(false));
        frame.Call(fn::window_set_fullscreen, qfl::Bool(false));
        frame.Call(fn::window_set_cursor, qfl::Real(0));
        frame.Line();
        frame.CallMember(qfl::Global(glob::videoConfigManager), var::InitWindow, qfl::Bool(false),
                         qfl::Real(wasBorderless ? 0.02 : 0.25));
        frame.Line();
        frame.CallMember(self, var::UpdateOptionColor, qfl::Real(0));
    }
    frame.Line();
    settingsframe::Post(frame, evt::kConfirm);
    return frame.Return();
}

// function() {
//     if (!window_get_fullscreen() || window_get_borderless_fullscreen()) {
//         var config = videoConfigManager.GetConfig();
//         config.SetFlag(1); config.UnsetFlag(4);
//         window_enable_borderless_fullscreen(false); window_set_fullscreen(true);
//         window_set_cursor(cr_none); UpdateOptionColor(1);
//     }
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_DesktopWindowTypeState_OnFullscreen(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState_OnFullscreen, self, other, result, argc,
                           args);
    frame.Line();
    if (!WindowType_Fullscreen(frame) || WindowType_Borderless(frame))
    {
        frame.Line();
        const RValue config = WindowType_Config(frame);
        frame.CallMember(config, var::SetFlag, qfl::Real(1));
        frame.CallMember(config, var::UnsetFlag, qfl::Real(4));
        frame.Line();
        frame.Call(fn::window_enable_borderless_fullscreen, qfl::Bool(false));
        frame.Call(fn::window_set_fullscreen, qfl::Bool(true));
        frame.Call(fn::window_set_cursor, qfl::Real(-1));
        frame.Line();
        frame.CallMember(self, var::UpdateOptionColor, qfl::Real(1));
    }
    frame.Line();
    settingsframe::Post(frame, evt::kConfirm);
    return frame.Return();
}

// function() {
//     if (!window_get_fullscreen() || !window_get_borderless_fullscreen()) {
//         var config = videoConfigManager.GetConfig();
//         config.SetFlag(1); config.SetFlag(4);
//         window_enable_borderless_fullscreen(true); window_set_fullscreen(true); window_set_cursor(cr_none);
//         UpdateOptionColor(2);
//     }
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_DesktopWindowTypeState_OnBorderless(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState_OnBorderless, self, other, result, argc,
                           args);
    frame.Line();
    if (!WindowType_Fullscreen(frame) || !WindowType_Borderless(frame))
    {
        frame.Line();
        const RValue config = WindowType_Config(frame);
        frame.CallMember(config, var::SetFlag, qfl::Real(1));
        frame.CallMember(config, var::SetFlag, qfl::Real(4));
        frame.Line();
        frame.Call(fn::window_enable_borderless_fullscreen, qfl::Bool(true));
        frame.Call(fn::window_set_fullscreen, qfl::Bool(true));
        frame.Call(fn::window_set_cursor, qfl::Real(-1));
        frame.Line();
        frame.CallMember(self, var::UpdateOptionColor, qfl::Real(2));
    }
    frame.Line();
    settingsframe::Post(frame, evt::kConfirm);
    return frame.Return();
}

// function() { gameStateManager.PopState(); trigger_event(34, -4); }
RValue* game::qfl_Script_DesktopWindowTypeState_OnBack(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState_OnBack, self, other, result, argc, args);
    frame.Line();
    settingsframe::Pop(frame);
    frame.Line();
    settingsframe::Post(frame, evt::kBack);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] =
//     mStartY; mOptions.Update(); if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1); else if
//     (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1); if
//     (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption(); if
//     (inputManager.CheckButtonPressed("quit") && <this screen is the top state>) {
//         gameStateManager.PopState();
//         trigger_event(34, -4);
//     }
//     titleMusicManager.Update();
// }
// "back" chosen with "quit" in the same update leaves this screen only: once it is no longer the top
// state, "quit" would pop the screen beneath it.
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnUpdate_40_anon_40_300_40_DesktopWindowTypeState_40_DesktopWindowTypeState, self,
        other, result, argc, args);
    settingsframe::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    settingsframe::UpdateList(frame, self);
    settingsframe::MoveCursor(frame, self);
    settingsframe::Select(frame, self);
    settingsframe::QuitIfTop(frame, self);
    settingsframe::UpdateTitleMusic(frame);
    return frame.Return();
}

// static OnExit = function() { mOptions.Cleanup(); }
// The screen stores nothing; its option list is released with it.
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnExit_40_anon_40_400_40_DesktopWindowTypeState_40_DesktopWindowTypeState, self,
        other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mOptions), var::Cleanup);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_700_40_DesktopWindowTypeState_40_DesktopWindowTypeState, self,
        other, result, argc, args);
    settingsframe::Forward(frame, frame.Arg(0));
    settingsframe::ForwardTo(frame, qfl::Get(self, var::mMenuRevozor), frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_halign(fa_center);
//     draw_set_font_localized();
//     mOptions.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnDraw_40_anon_40_800_40_DesktopWindowTypeState_40_DesktopWindowTypeState, self,
        other, result, argc, args);
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mOptions), var::Draw);
    return frame.Return();
}

// static OnResize = function() {
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnResize_40_anon_40_900_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResize_40_anon_40_900_40_DesktopWindowTypeState_40_DesktopWindowTypeState, self,
        other, result, argc, args);
    settingsframe::ReadListAnchor(frame, self);
    settingsframe::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    settingsframe::UpdateList(frame, self);
    return frame.Return();
}

// scripts/DesktopWindowTypeState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DesktopWindowTypeState(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DesktopWindowTypeState, self, other, result, argc, args);
    return frame.Return();
}
