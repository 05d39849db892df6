// scripts/CameraSettingsState: the camera shake screen of touch builds. One slider sets
// camShakeAmt while its knob is dragged; below it the platformer's idle figure, three times
// enlarged, jolts for 0.175 s on every beat of the title music by the amount the slider shows.
#include "../Game.h"
#include "SettingsFrame.h"

namespace sf = settingsframe;

namespace
{
constexpr double kCameraShake_Time = 0.175;
constexpr double kCameraShake_Strength = 0.0065;
constexpr double kCameraShake_SpreadX = 180;
constexpr double kCameraShake_SpreadY = 320;
} // namespace

// function CameraSettingsState(_leftButton, _rightButton, _jumpButton) : GameState() constructor {
//     ... (the methods below)
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mCamShakeSlider = new UISlider(); mCamShakeSlider.hAnchor = 1; mCamShakeSlider.vAnchor = 1;
//     mCamShakeSlider.offset = [0, -100];
//     mElapsed = 0; mShakeDuration = 0; mShakeOffsetX = 0; mShakeOffsetY = 0;
// }
RValue* game::qfl_Script_CameraSettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CameraSettingsState, self, other, result, argc, args);
    cls::CameraSettingsState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    qfl::Set(self, var::mCamShakeSlider, sf::NewSlider(frame, -100));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mShakeDuration, qfl::Real(0));
    qfl::Set(self, var::mShakeOffsetX, qfl::Real(0));
    qfl::Set(self, var::mShakeOffsetY, qfl::Real(0));
    return frame.Return();
}

// static OnEnter = function() {
//     mLeftButton.visible = false; mRightButton.visible = false;
//     mCamShakeSlider.mProgress = saveData.camShakeAmt;
//     mCamShakeSlider.Update(); mCamShakeSlider.PostUpdate();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_CameraSettingsState_40_CameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_CameraSettingsState_40_CameraSettingsState,
                           self, other, result, argc, args);
    sf::ShowSideButtons(frame, self, false);
    sf::OpenSlider(frame, qfl::Get(self, var::mCamShakeSlider), qfl::Get(sf::SaveRecord(), var::camShakeAmt));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mShakeDuration > 0) {
//         mShakeDuration -= dt2;
//         if (mShakeDuration <= 0) { mShakeOffsetX = 0; mShakeOffsetY = 0; }
//         else {
//             var a = 0.0065 * saveData.camShakeAmt;
//             mShakeOffsetX = 2 * 180 * a * random(1) - 180 * a;
//             mShakeOffsetY = 2 * 320 * a * random(1) - 320 * a;
//         }
//     }
//     titleMusicManager.Update();
//     mCamShakeSlider.Update(); mCamShakeSlider.PostUpdate();
//     if (mCamShakeSlider.IsSliding()) saveData.camShakeAmt = mCamShakeSlider.mProgress;
//     mJumpButton.Update();
//     if (inputManager.CheckButtonPressed("select")) { trigger_event(34, -4); gameStateManager.PopState(); }
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(34, -4); }
//     mElapsed += dt2;
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_CameraSettingsState_40_CameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_CameraSettingsState_40_CameraSettingsState,
                           self, other, result, argc, args);
    QFLObject* save = sf::SaveRecord();
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mShakeDuration), qfl::Real(0)))
    {
        qfl::Set(self, var::mShakeDuration, qfl::Get(self, var::mShakeDuration) - qfl::Global(glob::dt2));
        frame.Line();
        if (qfl::LessEqual(qfl::Get(self, var::mShakeDuration), qfl::Real(0)))
        {
            qfl::Set(self, var::mShakeOffsetX, qfl::Real(0));
            qfl::Set(self, var::mShakeOffsetY, qfl::Real(0));
        }
        else
        {
            frame.Line();
            const RValue a = qfl::Get(save, var::camShakeAmt) * kCameraShake_Strength;
            frame.Line();
            qfl::Set(self, var::mShakeOffsetX,
                     a * (2 * kCameraShake_SpreadX) * frame.Call(fn::random, qfl::Real(1)) - a * kCameraShake_SpreadX);
            frame.Line();
            qfl::Set(self, var::mShakeOffsetY,
                     a * (2 * kCameraShake_SpreadY) * frame.Call(fn::random, qfl::Real(1)) - a * kCameraShake_SpreadY);
        }
    }
    sf::UpdateTitleMusic(frame);
    const RValue slider = qfl::Get(self, var::mCamShakeSlider);
    if (sf::StepSlider(frame, slider)) qfl::Set(save, var::camShakeAmt, qfl::Get(slider, var::mProgress));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mJumpButton), var::Update);
    sf::LeaveSlider(frame);
    sf::AddElapsed(frame, self);
    return frame.Return();
}

// static OnExit = function() {
//     mLeftButton.visible = true; mRightButton.visible = true;
//     mCamShakeSlider = undefined;
//     saveData.SaveToFile();
// }
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_CameraSettingsState_40_CameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_CameraSettingsState_40_CameraSettingsState,
                           self, other, result, argc, args);
    sf::ShowSideButtons(frame, self, true);
    frame.Line();
    qfl::Set(self, var::mCamShakeSlider, qfl::Undefined());
    sf::Store(frame);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_CameraSettingsState_40_CameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_400_40_CameraSettingsState_40_CameraSettingsState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_CameraSettingsState_40_CameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_500_40_CameraSettingsState_40_CameraSettingsState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 55) ShakeCharacter();
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_CameraSettingsState_40_CameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_600_40_CameraSettingsState_40_CameraSettingsState,
                           self, other, result, argc, args);
    sf::Forward(frame, frame.Arg(0));
    frame.Line();
    if (qfl::Equal(qfl::Get(frame.Arg(0), var::evt), qfl::Real(evt::kBeat))) frame.CallMember(self, var::ShakeCharacter);
    return frame.Return();
}

// static ShakeCharacter = function() { mShakeDuration = 0.175; }
RValue* game::qfl_Script_ShakeCharacter_40_anon_40_700_40_CameraSettingsState_40_CameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShakeCharacter_40_anon_40_700_40_CameraSettingsState_40_CameraSettingsState, self, other,
        result, argc, args);
    frame.Line();
    qfl::Set(self, var::mShakeDuration, qfl::Real(kCameraShake_Time));
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     draw_outline_text_localized(mCamShakeSlider.x + 0.5 * sin(10 * mElapsed),
//         mCamShakeSlider.y - 20 + 0.5 * sin(5 * mElapsed), get_text("camera_shake"), 0.5, 0xE3E3E3, 2,
//         0x1A1A1A, undefined);
//     mCamShakeSlider.Draw(); mJumpButton.Draw();
//     draw_sprite_ext(s_DuzoredOvedezIdle, floor(10 * mElapsed) mod sprite_get_number(s_DuzoredOvedezIdle),
//         get_screen_center_x() + mShakeOffsetX, get_screen_center_y() + 24 + mShakeOffsetY, 3, 3, 0, 0xFFFFFF, 1);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_CameraSettingsState_40_CameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_CameraSettingsState_40_CameraSettingsState,
                           self, other, result, argc, args);
    sf::LabelStyle(frame);
    const RValue slider = qfl::Get(self, var::mCamShakeSlider);
    sf::SliderLabel(frame, self, slider, "camera_shake");
    frame.Line();
    frame.CallMember(slider, var::Draw);
    frame.CallMember(qfl::Get(self, var::mJumpButton), var::Draw);
    frame.Line();
    const RValue sprite = spr::s_DuzoredOvedezIdle.Ref();
    RValue f = frame.Call(fn::floor, qfl::Get(self, var::mElapsed) * 10);
    f %= frame.Call(fn::sprite_get_number, sprite);
    frame.Call(fn::draw_sprite_ext, sprite, f,
               frame.Call(qfl_Script_get_screen_center_x) + qfl::Get(self, var::mShakeOffsetX),
               frame.Call(qfl_Script_get_screen_center_y) + 24 + qfl::Get(self, var::mShakeOffsetY), qfl::Real(3),
               qfl::Real(3), qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// scripts/CameraSettingsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_CameraSettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CameraSettingsState, self, other, result, argc, args);
    return frame.Return();
}
