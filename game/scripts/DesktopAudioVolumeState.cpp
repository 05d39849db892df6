// scripts/DesktopAudioVolumeState: the audio screen of desktop builds, a list of two meters (music
// and sound-effect volume, changed with the held "left" and "right" buttons) and "back". Every
// change of a meter is written to playMusic or playSfx at once and posted as 57 or 58, so the gains
// follow it; the save file is written when the screen closes.
#include "../Game.h"
#include "SettingsFrame.h"

namespace sf = settingsframe;

namespace
{
constexpr double kDesktopAudio_StartY = -50;
} // namespace

// function DesktopAudioVolumeState(_menuRevozor = undefined) : GameState() constructor {
//     ... (the methods below)
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor"); mOptions.vAnchor = 1;
//     mStartY = -50;
//     mMenuRevozor = _menuRevozor;
// }
RValue* game::qfl_Script_DesktopAudioVolumeState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopAudioVolumeState, self, other, result, argc, args);
    cls::DesktopAudioVolumeState.PrologueFrom(cls::GameState, self, other);
    sf::NewList(frame, self, true);
    frame.Line();
    qfl::Set(self, var::mStartY, qfl::Real(kDesktopAudio_StartY));
    qfl::Set(self, var::mMenuRevozor, frame.Arg(0));
    return frame.Return();
}

// function() { saveData.playMusic = mProgress; trigger_event(57, -4); }   (the music meter's OnValueChanged)
RValue* game::qfl_Script_DesktopAudioVolumeState_OnMusicChanged(QFLObject* self, QFLObject* other, RValue* result,
                                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopAudioVolumeState_OnMusicChanged, self, other, result, argc, args);
    frame.Line();
    qfl::Set(sf::SaveRecord(), var::playMusic, qfl::Get(self, var::mProgress));
    sf::Post(frame, evt::kMusicVolumeChanged);
    return frame.Return();
}

// function() { saveData.playSfx = mProgress; trigger_event(58, -4); }   (the sound-effect meter's OnValueChanged)
RValue* game::qfl_Script_DesktopAudioVolumeState_OnSfxChanged(QFLObject* self, QFLObject* other, RValue* result,
                                                              int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopAudioVolumeState_OnSfxChanged, self, other, result, argc, args);
    frame.Line();
    qfl::Set(sf::SaveRecord(), var::playSfx, qfl::Get(self, var::mProgress));
    sf::Post(frame, evt::kSfxVolumeChanged);
    return frame.Return();
}

// function() { trigger_event(34, -4); gameStateManager.PopState(); }   ("back")
RValue* game::qfl_Script_DesktopAudioVolumeState_OnBack(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopAudioVolumeState_OnBack, self, other, result, argc, args);
    sf::Back(frame);
    return frame.Return();
}

// static OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     var music = mOptions.AddMeterOption(get_text("music"), real(saveData.playMusic), "music");
//     music.OnValueChanged = method(music, DesktopAudioVolumeState_OnMusicChanged);
//     var sfx = mOptions.AddMeterOption(get_text("sfx"), real(saveData.playSfx), "sfx");
//     sfx.OnValueChanged = method(sfx, DesktopAudioVolumeState_OnSfxChanged);
//     mOptions.AddOption(get_text("back"), method(self, DesktopAudioVolumeState_OnBack), "back");
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEnter_40_anon_40_100_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState, self, other,
        result, argc, args);
    sf::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    QFLObject* save = sf::SaveRecord();
    sf::AddMeter(frame, self, "music", sf::Volume(frame, qfl::Get(save, var::playMusic)),
                 qfl_Script_DesktopAudioVolumeState_OnMusicChanged);
    sf::AddMeter(frame, self, "sfx", sf::Volume(frame, qfl::Get(save, var::playSfx)),
                 qfl_Script_DesktopAudioVolumeState_OnSfxChanged);
    sf::AddOption(frame, self, "back", qfl_Script_DesktopAudioVolumeState_OnBack);
    sf::UpdateList(frame, self);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     if (inputManager.CheckButtonPressed("quit") && <this screen is still the top state>) {
//         gameStateManager.PopState(); trigger_event(34, -4);
//     }
//     titleMusicManager.Update();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnUpdate_40_anon_40_200_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState, self, other,
        result, argc, args);
    sf::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    sf::UpdateList(frame, self);
    sf::MoveCursor(frame, self);
    sf::Select(frame, self);
    sf::QuitIfTop(frame, self);
    sf::UpdateTitleMusic(frame);
    return frame.Return();
}

// static OnExit = function() { saveData.SaveToFile(); }
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnExit_40_anon_40_300_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState, self, other,
        result, argc, args);
    sf::Store(frame);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnPause_40_anon_40_400_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResume_40_anon_40_500_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_600_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState, self, other,
        result, argc, args);
    sf::Forward(frame, frame.Arg(0));
    sf::ForwardTo(frame, qfl::Get(self, var::mMenuRevozor), frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() { mOptions.Draw(); }
RValue* game::qfl_Script_OnDraw_40_anon_40_700_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnDraw_40_anon_40_700_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState, self, other,
        result, argc, args);
    sf::DrawList(frame, self, false);
    return frame.Return();
}

// static OnResize = function() { mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor"); }
RValue* game::qfl_Script_OnResize_40_anon_40_800_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResize_40_anon_40_800_40_DesktopAudioVolumeState_40_DesktopAudioVolumeState, self, other,
        result, argc, args);
    sf::ReadListAnchor(frame, self);
    return frame.Return();
}

// scripts/DesktopAudioVolumeState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DesktopAudioVolumeState(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DesktopAudioVolumeState, self, other, result, argc, args);
    return frame.Return();
}
