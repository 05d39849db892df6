// scripts/AudioVolumeState: the audio screen of touch builds, two sliders over the settings hub.
// The music knob writes playMusic and posts 57 in every frame it is held, so the music follows the
// finger; the sound-effect knob writes playSfx and posts 58 once, when it is let go with a changed
// value. A screen closed while the sound-effect knob is still held keeps the value the knob shows.
#include "../Game.h"
#include "SettingsFrame.h"

namespace sf = settingsframe;

// function AudioVolumeState(_leftButton, _rightButton, _jumpButton) : GameState() constructor {
//     ... (the methods below)
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mElapsed = 0;
//     mMusicVolSlider = new UISlider(); mMusicVolSlider.hAnchor = 1; mMusicVolSlider.vAnchor = 1;
//     mMusicVolSlider.offset = [0, -100];
//     mSfxVolSlider = new UISlider(); mSfxVolSlider.hAnchor = 1; mSfxVolSlider.vAnchor = 1;
//     mSfxVolSlider.offset = [0, -35];
// }
RValue* game::qfl_Script_AudioVolumeState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AudioVolumeState, self, other, result, argc, args);
    cls::AudioVolumeState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mMusicVolSlider, sf::NewSlider(frame, -100));
    qfl::Set(self, var::mSfxVolSlider, sf::NewSlider(frame, -35));
    return frame.Return();
}

// static OnEnter = function() {
//     mLeftButton.visible = false; mRightButton.visible = false;
//     mMusicVolSlider.mProgress = real(saveData.playMusic); mMusicVolSlider.Update(); mMusicVolSlider.PostUpdate();
//     mSfxVolSlider.mProgress = real(saveData.playSfx); mSfxVolSlider.Update(); mSfxVolSlider.PostUpdate();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_AudioVolumeState_40_AudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_AudioVolumeState_40_AudioVolumeState, self,
                           other, result, argc, args);
    sf::ShowSideButtons(frame, self, false);
    QFLObject* save = sf::SaveRecord();
    sf::OpenSlider(frame, qfl::Get(self, var::mMusicVolSlider), sf::Volume(frame, qfl::Get(save, var::playMusic)));
    sf::OpenSlider(frame, qfl::Get(self, var::mSfxVolSlider), sf::Volume(frame, qfl::Get(save, var::playSfx)));
    return frame.Return();
}

namespace
{
// if (real(saveData.playSfx) != mSfxVolSlider.mProgress) {
//     saveData.playSfx = mSfxVolSlider.mProgress; trigger_event(58, -4);
// }
void AudioVolume_TakeSfx(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    QFLObject* save = sf::SaveRecord();
    const RValue progress = qfl::Get(qfl::Get(self, var::mSfxVolSlider), var::mProgress);
    frame.Line();
    if (!qfl::NotEqual(sf::Volume(frame, qfl::Get(save, var::playSfx)), progress)) return;
    qfl::Set(save, var::playSfx, progress);
    sf::Post(frame, evt::kSfxVolumeChanged);
}
} // namespace

// static OnUpdate = function(_dt) {
//     mMusicVolSlider.Update(); mMusicVolSlider.PostUpdate();
//     if (mMusicVolSlider.IsSliding()) { saveData.playMusic = mMusicVolSlider.mProgress; trigger_event(57, -4); }
//     mSfxVolSlider.Update(); mSfxVolSlider.PostUpdate();
//     if (!mSfxVolSlider.IsSliding() && real(saveData.playSfx) != mSfxVolSlider.mProgress) {
//         saveData.playSfx = mSfxVolSlider.mProgress; trigger_event(58, -4);
//     }
//     mJumpButton.Update(dt);
//     if (inputManager.CheckButtonPressed("select")) { trigger_event(34, -4); gameStateManager.PopState(); }
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(34, -4); }
//     mElapsed += dt2;
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_AudioVolumeState_40_AudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_AudioVolumeState_40_AudioVolumeState, self,
                           other, result, argc, args);
    const RValue music = qfl::Get(self, var::mMusicVolSlider);
    if (sf::StepSlider(frame, music))
    {
        qfl::Set(sf::SaveRecord(), var::playMusic, qfl::Get(music, var::mProgress));
        sf::Post(frame, evt::kMusicVolumeChanged);
    }
    if (!sf::StepSlider(frame, qfl::Get(self, var::mSfxVolSlider))) AudioVolume_TakeSfx(frame, self);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mJumpButton), var::Update, qfl::Global(glob::dt));
    sf::LeaveSlider(frame);
    sf::AddElapsed(frame, self);
    return frame.Return();
}

// static OnExit = function() {
//     mLeftButton.visible = true; mRightButton.visible = true;
//     if (real(saveData.playSfx) != mSfxVolSlider.mProgress) {
//         saveData.playSfx = mSfxVolSlider.mProgress; trigger_event(58, -4);
//     }
//     saveData.SaveToFile();
// }
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_AudioVolumeState_40_AudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_AudioVolumeState_40_AudioVolumeState, self,
                           other, result, argc, args);
    sf::ShowSideButtons(frame, self, true);
    // A knob still held when the screen closes (another finger on the jump button, or "quit") has
    // not handed its value over yet; the value the player sees is the one kept.
    AudioVolume_TakeSfx(frame, self);
    sf::Store(frame);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_AudioVolumeState_40_AudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_400_40_AudioVolumeState_40_AudioVolumeState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_AudioVolumeState_40_AudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_500_40_AudioVolumeState_40_AudioVolumeState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_AudioVolumeState_40_AudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_600_40_AudioVolumeState_40_AudioVolumeState, self,
                           other, result, argc, args);
    sf::Forward(frame, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     draw_outline_text_localized(mMusicVolSlider.x + 0.5 * sin(10 * mElapsed),
//         mMusicVolSlider.y - 20 + 0.5 * sin(5 * mElapsed), get_text("music"), 0.5, 0xE3E3E3, 2, 0x1A1A1A, undefined);
//     draw_outline_text_localized(mSfxVolSlider.x + 0.5 * sin(10 * mElapsed + 2),
//         mSfxVolSlider.y - 20 + 0.5 * sin(5 * mElapsed + 1), get_text("sfx"), 0.5, 0xE3E3E3, 2, 0x1A1A1A, undefined);
//     mMusicVolSlider.Draw(); mSfxVolSlider.Draw(); mJumpButton.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_700_40_AudioVolumeState_40_AudioVolumeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_700_40_AudioVolumeState_40_AudioVolumeState, self,
                           other, result, argc, args);
    sf::LabelStyle(frame);
    const RValue music = qfl::Get(self, var::mMusicVolSlider);
    const RValue sfx = qfl::Get(self, var::mSfxVolSlider);
    sf::SliderLabel(frame, self, music, "music");
    sf::SliderLabel(frame, self, sfx, "sfx", {.phaseX = 2, .phaseY = 1});
    frame.Line();
    frame.CallMember(music, var::Draw);
    frame.CallMember(sfx, var::Draw);
    frame.CallMember(qfl::Get(self, var::mJumpButton), var::Draw);
    return frame.Return();
}

// scripts/AudioVolumeState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_AudioVolumeState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_AudioVolumeState, self, other, result, argc, args);
    return frame.Return();
}
