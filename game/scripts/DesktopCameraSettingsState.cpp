// scripts/DesktopCameraSettingsState: the camera shake screen of desktop builds, a list of one
// meter (camShakeAmt, written at every change) and "back", 140 apart. In the gap the platformer's
// idle figure, three times enlarged, jolts for 0.175 s on every beat of the title music by the
// amount the meter shows.
#include "../Game.h"
#include "SettingsFrame.h"

namespace sf = settingsframe;

namespace
{
// OnEnter and OnUpdate both place the list with this value, so the list does not jump between
// opening and the first update.
constexpr double kDesktopCamera_ListY = -50;
constexpr double kDesktopCamera_MeterSep = 140;
// Measured from the list's own y, so the figure moves along when the list is placed elsewhere. It
// has to stay below kDesktopCamera_MeterSep for the figure to sit between the meter and "back".
constexpr double kDesktopCamera_PreviewY = 100;
// Counted down in units of dt2, the step OnUpdate subtracts.
constexpr double kDesktopCamera_Time = 0.175;
// Scales the saved amount before the spreads apply. At camShakeAmt 1 the figure strays by at most
// 0.0065 * 180 = 1.17 sideways and 0.0065 * 320 = 2.08 up or down.
constexpr double kDesktopCamera_Strength = 0.0065;
constexpr double kDesktopCamera_SpreadX = 180;
constexpr double kDesktopCamera_SpreadY = 320;
} // namespace

// function DesktopCameraSettingsState() : GameState() constructor {
//     ... (the methods below)
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor"); mOptions.vAnchor = 1;
//     mElapsed = 0; mShakeDuration = 0; mShakeOffsetX = 0; mShakeOffsetY = 0;
// }
RValue* game::qfl_Script_DesktopCameraSettingsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopCameraSettingsState, self, other, result, argc, args);
    cls::DesktopCameraSettingsState.PrologueFrom(cls::GameState, self, other);
    // The list starts without entries; OnEnter adds the meter and "back".
    sf::NewList(frame, self, true);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    // Zero means that no jolt is running: OnUpdate leaves the offsets alone until a beat sets the
    // timer.
    qfl::Set(self, var::mShakeDuration, qfl::Real(0));
    // OnDraw adds both offsets on every draw, jolt or not, so they need a number before the first
    // beat arrives.
    qfl::Set(self, var::mShakeOffsetX, qfl::Real(0));
    qfl::Set(self, var::mShakeOffsetY, qfl::Real(0));
    return frame.Return();
}

// function() { saveData.camShakeAmt = mProgress; }   (the meter's OnValueChanged)
RValue* game::qfl_Script_DesktopCameraSettingsState_OnValueChanged(QFLObject* self, QFLObject* other,
                                                                   RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopCameraSettingsState_OnValueChanged, self, other, result, argc,
                           args);
    frame.Line();
    // self is the meter here, not the screen, which is why mProgress can be read from it directly.
    // Only the record in memory changes; OnExit writes it out. OnUpdate reads the field anew at
    // each step, so even a jolt already running takes on the new amount.
    qfl::Set(sf::SaveRecord(), var::camShakeAmt, qfl::Get(self, var::mProgress));
    return frame.Return();
}

// function() { trigger_event(34, -4); gameStateManager.PopState(); }   ("back")
RValue* game::qfl_Script_DesktopCameraSettingsState_OnBack(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopCameraSettingsState_OnBack, self, other, result, argc, args);
    // Runs from within sf::Select, so the rest of OnUpdate still executes after the screen has
    // been popped.
    sf::Back(frame);
    return frame.Return();
}

// static OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = -50;
//     mOptions.mMeterOptionSep = 140;
//     var meter = mOptions.AddMeterOption(get_text("camera_shake"), saveData.camShakeAmt, "camera_shake");
//     meter.OnValueChanged = method(meter, DesktopCameraSettingsState_OnValueChanged);
//     mOptions.AddOption(get_text("back"), method(self, DesktopCameraSettingsState_OnBack), "back");
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEnter_40_anon_40_100_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState, self,
        other, result, argc, args);
    sf::PlaceList(frame, self, qfl::Real(kDesktopCamera_ListY), true);
    frame.Line();
    qfl::Set(qfl::ToObject(sf::List(self)), var::mMeterOptionSep, qfl::Real(kDesktopCamera_MeterSep));
    // The saved amount serves as the meter's progress without any mapping, and OnValueChanged
    // stores it back the same way. A scale added on one side needs its inverse on the other, or
    // the value would drift each time the screen is opened and the meter moved.
    sf::AddMeter(frame, self, "camera_shake", qfl::Get(sf::SaveRecord(), var::camShakeAmt),
                 qfl_Script_DesktopCameraSettingsState_OnValueChanged);
    sf::AddOption(frame, self, "back", qfl_Script_DesktopCameraSettingsState_OnBack);
    sf::UpdateList(frame, self);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = -50;
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     if (mShakeDuration > 0) {
//         mShakeDuration -= dt2;
//         if (mShakeDuration <= 0) { mShakeOffsetX = 0; mShakeOffsetY = 0; }
//         else {
//             var a = saveData.camShakeAmt * 0.0065;
//             mShakeOffsetX = a * random(1) * 180 * 2 - a * 180;
//             mShakeOffsetY = a * random(1) * 320 * 2 - a * 320;
//         }
//     }
//     mElapsed += dt2;
//     if (inputManager.CheckButtonPressed("quit") && <this screen is still the top state>) {
//         gameStateManager.PopState(); trigger_event(34, -4);
//     }
//     titleMusicManager.Update();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnUpdate_40_anon_40_200_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState, self,
        other, result, argc, args);
    // Repeated at every update so that a changed layout value moves the list while the screen is
    // open.
    sf::PlaceList(frame, self, qfl::Real(kDesktopCamera_ListY), true);
    sf::UpdateList(frame, self);
    // The cursor moves before the selection is looked at, so "down" and "select" pressed in the
    // same update act on the option just reached.
    sf::MoveCursor(frame, self);
    sf::Select(frame, self);
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mShakeDuration), qfl::Real(0)))
    {
        // The step is taken off before the test, so the update that uses up the time already shows
        // the figure at rest. With a dt2 of 0.016, ten updates jolt (0.175 falls to 0.015) and the
        // eleventh reaches -0.001 and ends it.
        qfl::Set(self, var::mShakeDuration, qfl::Get(self, var::mShakeDuration) - qfl::Global(glob::dt2));
        frame.Line();
        if (qfl::LessEqual(qfl::Get(self, var::mShakeDuration), qfl::Real(0)))
        {
            // The offsets must be cleared here: with the timer at or below zero this block is not
            // entered again, and the last random offset would otherwise stay in the drawing until
            // the next beat.
            qfl::Set(self, var::mShakeOffsetX, qfl::Real(0));
            qfl::Set(self, var::mShakeOffsetY, qfl::Real(0));
        }
        else
        {
            frame.Line();
            // An amount of 0 makes both offsets 0, so the figure stands still although the timer
            // runs. The strength does not fade with the time left; the range is the same from the
            // first step to the last.
            const RValue a = qfl::Get(sf::SaveRecord(), var::camShakeAmt) * kDesktopCamera_Strength;
            frame.Line();
            // Doubling the random part and taking off one spread centres the range on zero. With
            // an amount of 0.5, a is 0.00325 and the limit 0.585; a random value of 0.25 gives
            // 0.2925 - 0.585 = -0.2925.
            qfl::Set(self, var::mShakeOffsetX,
                     a * frame.Call(fn::random, qfl::Real(1)) * kDesktopCamera_SpreadX * 2 - a * kDesktopCamera_SpreadX);
            frame.Line();
            // A second random number keeps the axes independent; sharing one would move the figure
            // along a single diagonal.
            qfl::Set(self, var::mShakeOffsetY,
                     a * frame.Call(fn::random, qfl::Real(1)) * kDesktopCamera_SpreadY * 2 - a * kDesktopCamera_SpreadY);
        }
    }
    // This clock drives only the idle animation in OnDraw and runs on whether or not a jolt is
    // active.
    sf::AddElapsed(frame, self);
    // Has to follow sf::Select: if "back" was chosen in this update the screen is no longer on
    // top, and the check keeps "quit" from popping a second state.
    sf::QuitIfTop(frame, self);
    sf::UpdateTitleMusic(frame);
    return frame.Return();
}

// static OnExit = function() { saveData.SaveToFile(); }
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnExit_40_anon_40_300_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState, self,
        other, result, argc, args);
    // The file is written once on leaving, not at each movement of the meter.
    sf::Store(frame);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnPause_40_anon_40_400_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState, self,
        other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResume_40_anon_40_500_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState, self,
        other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (message.evt == 55) ShakeCharacter();
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_600_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState, self,
        other, result, argc, args);
    sf::Forward(frame, frame.Arg(0));
    frame.Line();
    // The beat only starts the timer; the offsets themselves are first computed in the next
    // OnUpdate.
    if (qfl::Equal(qfl::Get(frame.Arg(0), var::evt), qfl::Real(evt::kBeat))) frame.CallMember(self, var::ShakeCharacter);
    return frame.Return();
}

// static ShakeCharacter = function() { mShakeDuration = 0.175; }
RValue*
game::qfl_Script_ShakeCharacter_40_anon_40_700_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShakeCharacter_40_anon_40_700_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState,
        self, other, result, argc, args);
    frame.Line();
    // Set, not added: a beat arriving with 0.1 left restarts the jolt at 0.175 instead of
    // stretching it to 0.275.
    qfl::Set(self, var::mShakeDuration, qfl::Real(kDesktopCamera_Time));
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     mOptions.Draw();
//     draw_sprite_ext(s_DuzoredOvedezIdle, floor(mElapsed * 10) mod sprite_get_number(s_DuzoredOvedezIdle),
//         mOptions.x + mShakeOffsetX + mOptions.width * 0.5, mOptions.y + 100 + mShakeOffsetY, 3, 3, 0, c_white, 1);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnDraw_40_anon_40_800_40_DesktopCameraSettingsState_40_DesktopCameraSettingsState, self,
        other, result, argc, args);
    // Font and alignment are global drawing state, so they are set before the list draws its text.
    sf::LabelStyle(frame);
    sf::DrawList(frame, self, false);
    frame.Line();
    const RValue list = sf::List(self);
    const RValue sprite = spr::s_DuzoredOvedezIdle.Ref();
    // Ten animation frames per unit of mElapsed. Rounding down comes before the remainder, so the
    // index is whole: at 1.27, 12.7 becomes 12, and a sprite of five frames would show frame 2.
    RValue f = frame.Call(fn::floor, qfl::Get(self, var::mElapsed) * 10);
    f %= frame.Call(fn::sprite_get_number, sprite);
    // Half the list's width puts the sprite's origin on the middle of the list. The offsets are
    // added only here, so the list stays still while the figure jolts, and the scale of 3 enlarges
    // the sprite but not the jolt.
    frame.Call(fn::draw_sprite_ext, sprite, f,
               qfl::Get(list, var::x) + qfl::Get(self, var::mShakeOffsetX) + qfl::Get(list, var::width) * 0.5,
               qfl::Get(list, var::y) + kDesktopCamera_PreviewY + qfl::Get(self, var::mShakeOffsetY), qfl::Real(3),
               qfl::Real(3), qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// scripts/DesktopCameraSettingsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DesktopCameraSettingsState(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DesktopCameraSettingsState, self, other, result, argc, args);
    return frame.Return();
}
