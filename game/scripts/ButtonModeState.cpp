// scripts/ButtonModeState: the controls screen over the touch settings hub: the touch control mode,
// the button layout editor, the reset of both button layouts, haptic feedback where the device has
// it, and back. The hub's touch buttons stay live and are this menu's controls, so a mode change
// lays them out anew at once; a latch then ignores touches until every finger and key is up. The
// screen stores no save data itself: the hub does when it closes.
#include "../Game.h"
#include "SettingsFrame.h"

namespace
{
// get_text("mode") + (saveData.controls == 0 ? ": A" : ": B")
RValue ButtonMode_ModeCaption(qfl::Frame& frame)
{
    using namespace game;
    const bool a = qfl::Equal(qfl::Get(qfl::Global(glob::saveData), var::controls), qfl::Real(0));
    return frame.Call(qfl_Script_get_text, qfl::Text("mode")) + qfl::Text(a ? ": A" : ": B");
}

// string("{0}: {1}", textManager.GetText("haptics"), saveData.useHaptics ? "ON" : "OFF")
RValue ButtonMode_HapticsCaption(qfl::Frame& frame)
{
    using namespace game;
    const bool on = qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::useHaptics));
    return frame.Call(fn::string, qfl::Text("{0}: {1}"),
                      frame.CallMember(qfl::Global(glob::textManager), var::GetText, qfl::Text("haptics")),
                      qfl::Text(on ? "ON" : "OFF"));
}

// mOptions.AddOption(text, method(self, callback)[, tag]);
void ButtonMode_Add(qfl::Frame& frame, QFLObject* self, const RValue& text, CompiledScriptFunction callback,
                    const char* tag = nullptr)
{
    using namespace game;
    RValue handler;
    qfl::MakeMethod(&handler, callback, self);
    if (tag)
        frame.CallMember(qfl::Get(self, var::mOptions), var::AddOption, text, handler, qfl::Text(tag));
    else
        frame.CallMember(qfl::Get(self, var::mOptions), var::AddOption, text, handler);
}

// init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
void ButtonMode_LayOut(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Call(qfl_Script_init_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
}
} // namespace

// function ButtonModeState(_leftButton = undefined, _rightButton = undefined, _jumpButton = undefined,
//                          _movementZone = undefined) : GameState() constructor {
//     ... (the methods below)
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = 1; mOptions.vAnchor = 1; mOptions.offset[1] = -70;
//     mIgnoreInput = false;
//     mStopDrawing = false;
//     mSupportHaptics = is_haptics_supported() && !is_rendering_in_mfi_controller_mode();
// }
RValue* game::qfl_Script_ButtonModeState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonModeState, self, other, result, argc, args);
    cls::ButtonModeState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    const RValue options = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(80));
    qfl::Set(self, var::mOptions, options);
    QFLObject* list = qfl::ToObject(options);
    frame.Line();
    qfl::Set(list, var::hAnchor, qfl::Real(1));
    qfl::Set(list, var::vAnchor, qfl::Real(1));
    frame.Call(fn::array_set, qfl::Get(list, var::offset), qfl::Real(1), qfl::Real(-70));
    frame.Line();
    qfl::Set(self, var::mIgnoreInput, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mStopDrawing, qfl::Bool(false));
    frame.Line();
    const bool haptics = qfl::Truth(frame.Call(qfl_Script_is_haptics_supported)) &&
                         !qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode));
    qfl::Set(self, var::mSupportHaptics, qfl::Bool(haptics));
    return frame.Return();
}

// static OnRoomStart = function() {}
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_ButtonModeState_40_ButtonModeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_ButtonModeState_40_ButtonModeState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnEnter = function() {
//     mOptions.AddOption(get_text("mode") + (saveData.controls == 0 ? ": A" : ": B"), method(self, ButtonModeState_Mode));
//     mOptions.AddOption(get_text("pos_size"), method(self, ButtonModeState_PosSize));
//     mOptions.AddOption(get_text("reset"), method(self, ButtonModeState_Reset));
//     if (mSupportHaptics)
//         mOptions.AddOption(string("{0}: {1}", textManager.GetText("haptics"), saveData.useHaptics ? "ON" : "OFF"),
//                            method(self, ButtonModeState_Haptics), "haptics");
//     mOptions.AddOption(get_text("back"), method(self, ButtonModeState_Back));
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_ButtonModeState_40_ButtonModeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_ButtonModeState_40_ButtonModeState, self, other,
                           result, argc, args);
    frame.Line();
    ButtonMode_Add(frame, self, ButtonMode_ModeCaption(frame), qfl_Script_ButtonModeState_Mode);
    frame.Line();
    ButtonMode_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("pos_size")), qfl_Script_ButtonModeState_PosSize);
    frame.Line();
    ButtonMode_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("reset")), qfl_Script_ButtonModeState_Reset);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mSupportHaptics)))
        ButtonMode_Add(frame, self, ButtonMode_HapticsCaption(frame), qfl_Script_ButtonModeState_Haptics, "haptics");
    frame.Line();
    ButtonMode_Add(frame, self, frame.Call(qfl_Script_get_text, qfl::Text("back")), qfl_Script_ButtonModeState_Back);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mOptions), var::Update);
    return frame.Return();
}

// function() {   (the "mode" option)
//     saveData.controls += 1;
//     saveData.controls = saveData.controls % 2;
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mIgnoreInput = true;
//     mLeftButton.state = int64(0); mLeftButton.isDown = false; mLeftButton.isPressed = false;
//     (the same for mRightButton and mJumpButton)
//     trigger_event(33, -4);
// }
// The new layout puts other buttons under the finger that chose the option: all three go idle and
// touches are ignored until nothing is held.
RValue* game::qfl_Script_ButtonModeState_Mode(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonModeState_Mode, self, other, result, argc, args);
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    qfl::Set(save, var::controls, qfl::Get(save, var::controls) + 1);
    frame.Line();
    qfl::Set(save, var::controls, qfl::Get(save, var::controls) % 2);
    frame.Line();
    ButtonMode_LayOut(frame, self);
    frame.Line();
    qfl::Set(self, var::mIgnoreInput, qfl::Bool(true));
    frame.Line();
    for (const qfl::MemberName* member : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton})
    {
        const RValue held = qfl::Get(self, *member);
        if (qfl::IsUndefined(held)) continue;
        QFLObject* button = qfl::ToObject(held);
        qfl::Set(button, var::state, frame.Call(fn::int64, qfl::Real(0)));
        qfl::Set(button, var::isDown, qfl::Bool(false));
        qfl::Set(button, var::isPressed, qfl::Bool(false));
    }
    frame.Line();
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() {   (the "pos_size" option)
//     gameStateManager.PushState(new ButtonConfigState(mLeftButton, mRightButton, mJumpButton, mMovementZone));
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_ButtonModeState_PosSize(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonModeState_PosSize, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::ButtonConfigState, qfl::Get(self, var::mLeftButton),
                               qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
                               qfl::Get(self, var::mMovementZone)));
    frame.Line();
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() {   (the "reset" option)
//     buttonConfigManager.Reset();
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     buttonConfigManager.SaveConfig();
//     trigger_event(33, -4);
//     adjust_button_margin(mMovementZone, mJumpButton);
// }
RValue* game::qfl_Script_ButtonModeState_Reset(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonModeState_Reset, self, other, result, argc, args);
    const RValue manager = qfl::Global(glob::buttonConfigManager);
    frame.Line();
    frame.CallMember(manager, var::Reset);
    frame.Line();
    ButtonMode_LayOut(frame, self);
    frame.Line();
    frame.CallMember(manager, var::SaveConfig);
    frame.Line();
    settingsframe::Post(frame, game::evt::kConfirm);
    frame.Line();
    frame.Call(qfl_Script_adjust_button_margin, qfl::Get(self, var::mMovementZone), qfl::Get(self, var::mJumpButton));
    return frame.Return();
}

// function() { saveData.useHaptics = !saveData.useHaptics; trigger_event(33, -4); }
RValue* game::qfl_Script_ButtonModeState_Haptics(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonModeState_Haptics, self, other, result, argc, args);
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    qfl::Set(save, var::useHaptics, qfl::Bool(!qfl::Truth(qfl::Get(save, var::useHaptics))));
    frame.Line();
    settingsframe::Post(frame, game::evt::kConfirm);
    return frame.Return();
}

// function() { gameStateManager.PopState(); trigger_event(34, -4); }
RValue* game::qfl_Script_ButtonModeState_Back(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonModeState_Back, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    frame.Line();
    settingsframe::Post(frame, game::evt::kBack);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mIgnoreInput) mIgnoreInput = inputManager.CheckButton("any");
//     else update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(34, -4); }
//     ds_list_find_value(mOptions.elements, 0).mText = get_text("mode") + (saveData.controls == 0 ? ": A" : ": B");
//     if (mSupportHaptics) mOptions.GetOptionByTag("haptics").mText =
//         string("{0}: {1}", textManager.GetText("haptics"), saveData.useHaptics ? "ON" : "OFF");
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_ButtonModeState_40_ButtonModeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_ButtonModeState_40_ButtonModeState, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mIgnoreInput)))
        qfl::Set(self, var::mIgnoreInput,
                 qfl::Bool(qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButton,
                                                       qfl::Text("any")))));
    else
        frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    frame.CallMember(options, var::Update);
    frame.Line();
    if (settingsframe::Pressed(frame, qfl::Literal<"up">()))
        frame.CallMember(options, var::NextOption, qfl::Real(-1));
    else if (settingsframe::Pressed(frame, qfl::Literal<"down">()))
        frame.CallMember(options, var::NextOption, qfl::Real(1));
    frame.Line();
    if (settingsframe::Pressed(frame, qfl::Literal<"select">()))
        frame.CallMember(options, var::SelectCurrentOption);
    else if (settingsframe::Pressed(frame, qfl::Literal<"quit">()))
    {
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        settingsframe::Post(frame, game::evt::kBack);
    }
    frame.Line();
    const RValue first = frame.Call(fn::ds_list_find_value, qfl::Get(options, var::elements), qfl::Real(0));
    if (QFLObject* option = qfl::IsUndefined(first) ? nullptr : qfl::ToObject(first)) qfl::Set(option, var::mText, ButtonMode_ModeCaption(frame));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mSupportHaptics)))
    {
        const RValue haptics = frame.CallMember(options, var::GetOptionByTag, qfl::Text("haptics"));
        if (QFLObject* option = qfl::IsUndefined(haptics) ? nullptr : qfl::ToObject(haptics)) qfl::Set(option, var::mText, ButtonMode_HapticsCaption(frame));
    }
    return frame.Return();
}

// static OnExit = function() {}
// The hub stores what this screen changed when it closes.
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_ButtonModeState_40_ButtonModeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_ButtonModeState_40_ButtonModeState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnPause = function() { mStopDrawing = true; }
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_ButtonModeState_40_ButtonModeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_ButtonModeState_40_ButtonModeState, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mStopDrawing, qfl::Bool(true));
    return frame.Return();
}

// static OnResume = function() { mStopDrawing = false; }
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_ButtonModeState_40_ButtonModeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_ButtonModeState_40_ButtonModeState, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mStopDrawing, qfl::Bool(false));
    return frame.Return();
}

// static OnEvent = function(evt) { sfxManager.OnEvent(evt); titleMusicManager.OnEvent(evt); }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_ButtonModeState_40_ButtonModeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_ButtonModeState_40_ButtonModeState, self, other,
                           result, argc, args);
    const RValue& message = frame.Arg(0);
    settingsframe::Forward(frame, message);
    return frame.Return();
}

// static OnDraw = function() {
//     if (mStopDrawing) return;
//     mOptions.Draw();
//     mLeftButton.Draw(); mRightButton.Draw(); mJumpButton.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_ButtonModeState_40_ButtonModeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_ButtonModeState_40_ButtonModeState, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mStopDrawing))) return frame.Return();
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mOptions), var::Draw);
    frame.Line();
    for (const qfl::MemberName* member : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton})
    {
        const RValue button = qfl::Get(self, *member);
        if (!qfl::IsUndefined(button)) frame.CallMember(button, var::Draw);
    }
    return frame.Return();
}

// scripts/ButtonModeState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_ButtonModeState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ButtonModeState, self, other, result, argc, args);
    return frame.Return();
}
