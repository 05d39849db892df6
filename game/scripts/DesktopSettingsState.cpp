// scripts/DesktopSettingsState: the settings hub of desktop builds over the main menu, driven by the
// keyboard or a controller. It opens the video, audio and gameplay screens, changes the menu's
// backdrop tile and the language in place and closes. Every bus message also goes to the menu's
// mascot, which keeps it pulsing on the music's beat while the settings screens cover the menu.
#include "../Game.h"
#include "SettingsFrame.h"
#include "SettingsHub.h"

namespace sf = settingsframe;

namespace
{
constexpr double kDesktopHub_StartY = -50;

// The six tags in the order of the list; each is also the text key of its caption.
constexpr const char* kDesktopHub_Tags[] = {"video", "audio", "gameplay", "background", "language", "back"};

// The caption of an option: the background caption, or the text of its tag.
RValue DesktopHub_Caption(qfl::Frame& frame, const char* tag)
{
    using namespace game;
    if (std::string_view(tag) == "background") return settingshub::BackgroundCaption(frame);
    return frame.Call(qfl_Script_get_text, qfl::Text(tag));
}

// gameStateManager.PushState(state);
void DesktopHub_Push(qfl::Frame& frame, const RValue& state)
{
    using namespace game;
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, state);
}
} // namespace

// function DesktopSettingsState(_initialOption = 0, _menuRevozor = undefined) : GameState() constructor {
//     ... (the methods below)
//     mName = "DesktopSettingsState";
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor"); mOptions.vAnchor = 1;
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mStartY = -50;
//     mOptions.offset[1] = mStartY;
//     mInitialOption = _initialOption;
//     mMenuRevozor = _menuRevozor;
// }
RValue* game::qfl_Script_DesktopSettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopSettingsState, self, other, result, argc, args);
    cls::DesktopSettingsState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("DesktopSettingsState"));
    sf::NewList(frame, self, true);
    frame.Line();
    qfl::Set(self, var::mStartY, qfl::Real(kDesktopHub_StartY));
    sf::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    frame.Line();
    qfl::Set(self, var::mInitialOption, qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(0) : frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mMenuRevozor, frame.Arg(1));
    return frame.Return();
}

// static OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] =
//     mStartY; mOptions.AddOption(get_text("video"), method(self, DesktopSettingsState_OnVideo), "video");
//     ... (audio, gameplay, background with its caption, language, back)
//     mOptions.SetOption(mInitialOption);
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_DesktopSettingsState_40_DesktopSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEnter_40_anon_40_100_40_DesktopSettingsState_40_DesktopSettingsState, self, other,
        result, argc, args);
    sf::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    const CompiledScriptFunction callbacks[] = {
        qfl_Script_DesktopSettingsState_OnVideo,    qfl_Script_DesktopSettingsState_OnAudio,
        qfl_Script_DesktopSettingsState_OnGameplay, qfl_Script_DesktopSettingsState_OnBackground,
        qfl_Script_DesktopSettingsState_OnLanguage, qfl_Script_DesktopSettingsState_OnBack};
    for (size_t i = 0; i < std::size(kDesktopHub_Tags); ++i)
    {
        frame.Line();
        RValue callback;
        qfl::MakeMethod(&callback, callbacks[i], self);
        frame.CallMember(sf::List(self), var::AddOption, DesktopHub_Caption(frame, kDesktopHub_Tags[i]),
                         callback, qfl::Text(kDesktopHub_Tags[i]));
    }
    frame.Line();
    frame.CallMember(sf::List(self), var::SetOption, qfl::Get(self, var::mInitialOption));
    sf::UpdateList(frame, self);
    return frame.Return();
}

// function() { trigger_event(33, -4); gameStateManager.PushState(new DesktopVideoState(mMenuRevozor)); }
RValue* game::qfl_Script_DesktopSettingsState_OnVideo(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopSettingsState_OnVideo, self, other, result, argc, args);
    frame.Line();
    sf::Post(frame, evt::kConfirm);
    frame.Line();
    DesktopHub_Push(frame, frame.New(cls::DesktopVideoState, qfl::Get(self, var::mMenuRevozor)));
    return frame.Return();
}

// function() { trigger_event(33, -4); gameStateManager.PushState(new DesktopAudioVolumeState(mMenuRevozor));
// }
RValue* game::qfl_Script_DesktopSettingsState_OnAudio(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopSettingsState_OnAudio, self, other, result, argc, args);
    frame.Line();
    sf::Post(frame, evt::kConfirm);
    frame.Line();
    DesktopHub_Push(frame, frame.New(cls::DesktopAudioVolumeState, qfl::Get(self, var::mMenuRevozor)));
    return frame.Return();
}

// function() {
//     trigger_event(33, -4);
//     gameStateManager.PushState(new GamePlaySettingsState(undefined, undefined, undefined, undefined));
// }
RValue* game::qfl_Script_DesktopSettingsState_OnGameplay(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopSettingsState_OnGameplay, self, other, result, argc, args);
    frame.Line();
    sf::Post(frame, evt::kConfirm);
    frame.Line();
    DesktopHub_Push(frame, frame.New(cls::GamePlaySettingsState, qfl::Undefined(), qfl::Undefined(),
                                     qfl::Undefined(), qfl::Undefined()));
    return frame.Return();
}

// function() { <the background cycle (SettingsHub.h)> }
RValue* game::qfl_Script_DesktopSettingsState_OnBackground(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopSettingsState_OnBackground, self, other, result, argc,
                           args);
    settingshub::CycleBackground(frame);
    return frame.Return();
}

// function() { trigger_event(33, -4); textManager.SetToNextLocale(); saveData.locale = textManager.mLocale; }
RValue* game::qfl_Script_DesktopSettingsState_OnLanguage(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopSettingsState_OnLanguage, self, other, result, argc, args);
    settingshub::NextLanguage(frame);
    return frame.Return();
}

// function() { trigger_event(34, -4); gameStateManager.PopState(); }
RValue* game::qfl_Script_DesktopSettingsState_OnBack(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopSettingsState_OnBack, self, other, result, argc, args);
    sf::Back(frame);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] =
//     mStartY; mOptions.Update(); if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1); else if
//     (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1); if
//     (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption(); <the six captions rewritten
//     through GetOptionByTag> if (inputManager.CheckButtonPressed("quit") && <this hub is still the top
//     state>) {
//         gameStateManager.PopState(); trigger_event(34, -4);
//     }
//     titleMusicManager.Update();
// }
// "quit" is looked at only while the hub is the top state: "back" chosen in the same update has
// popped it already, and a screen it opened would be popped at once.
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_DesktopSettingsState_40_DesktopSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnUpdate_40_anon_40_200_40_DesktopSettingsState_40_DesktopSettingsState, self, other,
        result, argc, args);
    sf::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    sf::UpdateList(frame, self);
    sf::MoveCursor(frame, self);
    sf::Select(frame, self);
    for (const char* tag : kDesktopHub_Tags)
    {
        frame.Line();
        const RValue found = frame.CallMember(sf::List(self), var::GetOptionByTag, qfl::Text(tag));
        if (!qfl::IsUndefined(found))
            qfl::Set(qfl::ToObject(found), var::mText, DesktopHub_Caption(frame, tag));
    }
    sf::QuitIfTop(frame, self);
    sf::UpdateTitleMusic(frame);
    return frame.Return();
}

// static OnExit = function() { saveData.SaveToFile(); }
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_DesktopSettingsState_40_DesktopSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnExit_40_anon_40_300_40_DesktopSettingsState_40_DesktopSettingsState, self, other,
        result, argc, args);
    sf::Store(frame);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_DesktopSettingsState_40_DesktopSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnPause_40_anon_40_400_40_DesktopSettingsState_40_DesktopSettingsState, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_DesktopSettingsState_40_DesktopSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResume_40_anon_40_500_40_DesktopSettingsState_40_DesktopSettingsState, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_DesktopSettingsState_40_DesktopSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_600_40_DesktopSettingsState_40_DesktopSettingsState, self, other,
        result, argc, args);
    sf::Forward(frame, frame.Arg(0));
    sf::ForwardTo(frame, qfl::Get(self, var::mMenuRevozor), frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     var top = ds_list_find_value(gameStateManager.mStates, ds_list_size(gameStateManager.mStates) - 1);
//     if (top == self || instanceof(top) == "NotSignedInState") mOptions.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_700_40_DesktopSettingsState_40_DesktopSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnDraw_40_anon_40_700_40_DesktopSettingsState_40_DesktopSettingsState, self, other,
        result, argc, args);
    if (settingshub::DrawsOnTop(frame, self)) sf::DrawList(frame, self, false);
    return frame.Return();
}

// static OnResize = function() {
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnResize_40_anon_40_800_40_DesktopSettingsState_40_DesktopSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResize_40_anon_40_800_40_DesktopSettingsState_40_DesktopSettingsState, self, other,
        result, argc, args);
    sf::ReadListAnchor(frame, self);
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(sf::List(self), var::offset), qfl::Real(0),
               sf::Layout(frame, qfl::Literal<"MenuStateContainerX">()));
    sf::UpdateList(frame, self);
    return frame.Return();
}

// scripts/DesktopSettingsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DesktopSettingsState(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DesktopSettingsState, self, other, result, argc, args);
    return frame.Return();
}
