// scripts/DesktopVideoState: the desktop builds' video screen, pushed by the desktop settings hub.
// Its list follows the window mode when it is built, on entry and whenever the screen comes back
// on top: the window type (left out on the store's handheld), the window's default size (windowed
// only), the screen-curve effect and back. It stores the video settings file when it closes and
// draws its list only while it is the top state.
#include "SettingsFrame.h"

namespace
{
RValue VideoState_Config(qfl::Frame& frame)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::videoConfigManager), var::GetConfig);
}

// get_text("crt") + ": " + (videoConfigManager.GetConfig().IsFlagSet(2) ? "ON" : "OFF")
RValue VideoState_CrtCaption(qfl::Frame& frame)
{
    using namespace game;
    const bool on = qfl::Truth(frame.CallMember(VideoState_Config(frame), var::IsFlagSet, qfl::Real(2)));
    return frame.Call(qfl_Script_get_text, qfl::Text("crt")) + qfl::Text(": ") + qfl::Text(on ? "ON" : "OFF");
}

// The window type option is left out on the store's handheld; the store object is asked only on
// store builds, the only ones that make it.
bool VideoState_OffersWindowType(qfl::Frame& frame)
{
    using namespace game;
    if (!qfl::Truth(frame.Call(qfl_Script_is_targeting_steam))) return true;
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_Steamworks.Ref()))) return true;
    return !qfl::Truth(frame.CallMember(frame.Call(fn::instance_find, obj::o_Steamworks.Ref(), qfl::Real(0)),
                                        var::IsOnSteamDeck));
}

void VideoState_Add(qfl::Frame& frame, QFLObject* self, const RValue& caption,
                    CompiledScriptFunction callback, const char* tag)
{
    using namespace game;
    RValue action;
    qfl::MakeMethod(&action, callback, self);
    frame.CallMember(qfl::Get(self, var::mOptions), var::AddOption, caption, action, qfl::Text(tag));
}

// The list's end, common to both lists: CRT_INDEX, the "crt" option, back, then Update.
void VideoState_AddTail(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue options = qfl::Get(self, var::mOptions);
    qfl::Set(self, var::CRT_INDEX, frame.Call(fn::ds_list_size, qfl::Get(options, var::elements)));
    VideoState_Add(frame, self, VideoState_CrtCaption(frame), qfl_Script_DesktopVideoState_OnCrt, "crt");
    VideoState_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("back")),
                   qfl_Script_DesktopVideoState_OnBack, "back");
    frame.CallMember(options, var::Update);
}

// ClearOptions(); mOptions.mIndex = 0;
void VideoState_Clear(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.CallMember(self, var::ClearOptions);
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mOptions)), var::mIndex, qfl::Real(0));
}

// if (window_get_fullscreen()) InitOptionsWhileFullscreen(); else InitOptionsWhileWindowed();
void VideoState_Build(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    if (qfl::Truth(frame.Call(fn::window_get_fullscreen)))
        frame.CallMember(self, var::InitOptionsWhileFullscreen);
    else
        frame.CallMember(self, var::InitOptionsWhileWindowed);
}

} // namespace

// function DesktopVideoState(_menuRevozor = undefined) : GameState() constructor {
//     ... (the methods below)
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.vAnchor = 1;
//     mStartY = -20;
//     mMenuRevozor = _menuRevozor;
//     CRT_INDEX = -1;
// }
RValue* game::qfl_Script_DesktopVideoState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopVideoState, self, other, result, argc, args);
    cls::DesktopVideoState.PrologueFrom(cls::GameState, self, other);
    settingsframe::NewList(frame, self, true);
    frame.Line();
    qfl::Set(self, var::mStartY, qfl::Real(-20));
    frame.Line();
    qfl::Set(self, var::mMenuRevozor, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::CRT_INDEX, qfl::Real(-1));
    return frame.Return();
}

// static ClearOptions = function() {
//     mOptions.mIndex = 0;
//     mOptions._currOffsetY = 0;
//     ds_list_clear(mOptions.elements);
// }
RValue* game::qfl_Script_ClearOptions_40_anon_40_100_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ClearOptions_40_anon_40_100_40_DesktopVideoState_40_DesktopVideoState, self, other,
        result, argc, args);
    QFLObject* options = qfl::ToObject(qfl::Get(self, var::mOptions));
    frame.Line();
    qfl::Set(options, var::mIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(options, var::_currOffsetY, qfl::Real(0));
    frame.Line();
    frame.Call(fn::ds_list_clear, qfl::Get(options, var::elements));
    return frame.Return();
}

// static InitOptionsWhileFullscreen = function() {
//     ClearOptions(); mOptions.mIndex = 0;
//     if (!is_targeting_steam() || !instance_find(o_Steamworks, 0).IsOnSteamDeck())
//         mOptions.AddOption(get_text("display") + ": " + get_text(window_get_borderless_fullscreen() ?
//         "borderless"
//             : "fullscreen"), method(self, DesktopVideoState_OnWindowType), "fullscreen");
//     CRT_INDEX = ds_list_size(mOptions.elements);
//     mOptions.AddOption(get_text("crt") + ": " + (videoConfigManager.GetConfig().IsFlagSet(2) ? "ON" :
//     "OFF"),
//         method(self, DesktopVideoState_OnCrt), "crt");
//     mOptions.AddOption(get_text("back"), method(self, DesktopVideoState_OnBack), "back");
//     mOptions.Update();
// }
RValue* game::qfl_Script_InitOptionsWhileFullscreen_40_anon_40_200_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_InitOptionsWhileFullscreen_40_anon_40_200_40_DesktopVideoState_40_DesktopVideoState,
        self, other, result, argc, args);
    frame.Line();
    VideoState_Clear(frame, self);
    frame.Line();
    if (VideoState_OffersWindowType(frame))
    {
        const bool borderless = qfl::Truth(frame.Call(fn::window_get_borderless_fullscreen));
        const RValue caption =
            frame.Call(qfl_Script_get_text, qfl::Text("display")) + qfl::Text(": ") +
            frame.Call(qfl_Script_get_text, qfl::Text(borderless ? "borderless" : "fullscreen"));
        VideoState_Add(frame, self, caption, qfl_Script_DesktopVideoState_OnWindowType, "fullscreen");
    }
    VideoState_AddTail(frame, self);
    return frame.Return();
}

// static InitOptionsWhileWindowed = function() {
//     ClearOptions(); mOptions.mIndex = 0;
//     if (!is_targeting_steam() || !instance_find(o_Steamworks, 0).IsOnSteamDeck())
//         mOptions.AddOption(get_text("display") + ": " + get_text("windowed"),
//             method(self, DesktopVideoState_OnWindowType), "windowed");
//     mOptions.AddOption(get_text("reset_window_size"), method(self, DesktopVideoState_OnResetWindowSize),
//         "reset_window_size");
//     CRT_INDEX = ds_list_size(mOptions.elements);
//     mOptions.AddOption(<the crt caption>, method(self, DesktopVideoState_OnCrt), "crt");
//     mOptions.AddOption(get_text("back"), method(self, DesktopVideoState_OnBack), "back");
//     mOptions.Update();
// }
RValue* game::qfl_Script_InitOptionsWhileWindowed_40_anon_40_300_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_InitOptionsWhileWindowed_40_anon_40_300_40_DesktopVideoState_40_DesktopVideoState,
        self, other, result, argc, args);
    frame.Line();
    VideoState_Clear(frame, self);
    frame.Line();
    if (VideoState_OffersWindowType(frame))
        VideoState_Add(frame, self,
                       frame.Call(qfl_Script_get_text, qfl::Text("display")) + qfl::Text(": ") +
                           frame.Call(qfl_Script_get_text, qfl::Text("windowed")),
                       qfl_Script_DesktopVideoState_OnWindowType, "windowed");
    frame.Line();
    VideoState_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("reset_window_size")),
                   qfl_Script_DesktopVideoState_OnResetWindowSize, "reset_window_size");
    VideoState_AddTail(frame, self);
    return frame.Return();
}

// function() { trigger_event(33, -4); gameStateManager.PushState(new DesktopWindowTypeState(mMenuRevozor)); }
RValue* game::qfl_Script_DesktopVideoState_OnWindowType(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopVideoState_OnWindowType, self, other, result, argc, args);
    frame.Line();
    settingsframe::Post(frame, evt::kConfirm);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::DesktopWindowTypeState, qfl::Get(self, var::mMenuRevozor)));
    return frame.Return();
}

// function() {
//     trigger_event(33, -4);
//     var config = videoConfigManager.GetConfig();
//     var on = !config.IsFlagSet(2);
//     if (on) config.SetFlag(2); else config.UnsetFlag(2);
//     with (o_PostProcessing) mShader = on ? [curveScreen] : [];
// }
RValue* game::qfl_Script_DesktopVideoState_OnCrt(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopVideoState_OnCrt, self, other, result, argc, args);
    frame.Line();
    settingsframe::Post(frame, evt::kConfirm);
    frame.Line();
    const RValue config = VideoState_Config(frame);
    const bool on = !qfl::Truth(frame.CallMember(config, var::IsFlagSet, qfl::Real(2)));
    frame.Line();
    frame.CallMember(config, on ? var::SetFlag : var::UnsetFlag, qfl::Real(2));
    frame.Line();
    for (qfl::With with(self, other, obj::o_PostProcessing.Ref()); with.Next();)
    {
        const RValue shaders = frame.Call(fn::array_create, qfl::Real(on ? 1 : 0));
        if (on) frame.Call(fn::array_set, shaders, qfl::Real(0), qfl::Get(self, var::curveScreen));
        qfl::Set(self, var::mShader, shaders);
    }
    return frame.Return();
}

// function() { trigger_event(33, -4); videoConfigManager.InitWindow(true); }
RValue* game::qfl_Script_DesktopVideoState_OnResetWindowSize(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopVideoState_OnResetWindowSize, self, other, result, argc,
                           args);
    frame.Line();
    settingsframe::Post(frame, evt::kConfirm);
    frame.Line();
    frame.CallMember(qfl::Global(glob::videoConfigManager), var::InitWindow, qfl::Bool(true));
    return frame.Return();
}

// function() { trigger_event(34, -4); gameStateManager.PopState(); }
RValue* game::qfl_Script_DesktopVideoState_OnBack(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopVideoState_OnBack, self, other, result, argc, args);
    settingsframe::Back(frame);
    return frame.Return();
}

// static OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] =
//     mStartY; if (window_get_fullscreen()) InitOptionsWhileFullscreen(); else InitOptionsWhileWindowed();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_400_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_400_40_DesktopVideoState_40_DesktopVideoState,
                           self, other, result, argc, args);
    settingsframe::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    frame.Line();
    VideoState_Build(frame, self);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] =
//     mStartY; mOptions.Update(); mOptions.elements[| CRT_INDEX].mText = <the crt caption>; if
//     (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1); else if
//     (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1); if
//     (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption(); if
//     (inputManager.CheckButtonPressed("quit") && <this screen is the top state>) {
//         gameStateManager.PopState();
//         trigger_event(34, -4);
//     }
//     titleMusicManager.Update();
// }
// "back" chosen with "quit" in the same update leaves this screen only, and a window type screen
// just pushed is not left by the "quit" of the update that opened it.
RValue* game::qfl_Script_OnUpdate_40_anon_40_500_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_500_40_DesktopVideoState_40_DesktopVideoState,
                           self, other, result, argc, args);
    settingsframe::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    settingsframe::UpdateList(frame, self);
    frame.Line();
    const RValue crt = frame.Call(fn::ds_list_find_value, qfl::Get(settingsframe::List(self), var::elements),
                                  qfl::Get(self, var::CRT_INDEX));
    if (QFLObject* option = qfl::ToObject(crt)) qfl::Set(option, var::mText, VideoState_CrtCaption(frame));
    settingsframe::MoveCursor(frame, self);
    settingsframe::Select(frame, self);
    settingsframe::QuitIfTop(frame, self);
    settingsframe::UpdateTitleMusic(frame);
    return frame.Return();
}

// static OnExit = function() { videoConfigManager.SaveConfig(); mOptions.Cleanup(); }
// The option list is released with the screen.
RValue* game::qfl_Script_OnExit_40_anon_40_600_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_600_40_DesktopVideoState_40_DesktopVideoState,
                           self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::videoConfigManager), var::SaveConfig);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mOptions), var::Cleanup);
    return frame.Return();
}

// static OnResume = function() {
//     if (window_get_fullscreen()) InitOptionsWhileFullscreen(); else InitOptionsWhileWindowed();
// }
RValue* game::qfl_Script_OnResume_40_anon_40_800_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_800_40_DesktopVideoState_40_DesktopVideoState,
                           self, other, result, argc, args);
    frame.Line();
    VideoState_Build(frame, self);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_900_40_DesktopVideoState_40_DesktopVideoState,
                           self, other, result, argc, args);
    settingsframe::Forward(frame, frame.Arg(0));
    settingsframe::ForwardTo(frame, qfl::Get(self, var::mMenuRevozor), frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     var states = gameStateManager.mStates;
//     if (ds_list_find_value(states, ds_list_size(states) - 1) == self) mOptions.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_1000_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_1000_40_DesktopVideoState_40_DesktopVideoState,
                           self, other, result, argc, args);
    frame.Line();
    if (settingsframe::IsTop(frame, self)) frame.CallMember(qfl::Get(self, var::mOptions), var::Draw);
    return frame.Return();
}

// static OnResize = function() {
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnResize_40_anon_40_1100_40_DesktopVideoState_40_DesktopVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResize_40_anon_40_1100_40_DesktopVideoState_40_DesktopVideoState, self, other,
        result, argc, args);
    settingsframe::ReadListAnchor(frame, self);
    settingsframe::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    settingsframe::UpdateList(frame, self);
    return frame.Return();
}

// scripts/DesktopVideoState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DesktopVideoState(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DesktopVideoState, self, other, result, argc, args);
    return frame.Return();
}
