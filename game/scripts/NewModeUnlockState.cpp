// scripts/NewModeUnlockState: the card that announces a newly opened game mode: a flash, a fading
// shake, the wobbling title, the mode's panel, its flickering name and its description over a
// sudden-death background. The phantom and barrage variants give it their texts, panel and confirm
// action. The card is built once, at its first room start; later room starts only make sure the
// camera object exists.
#include "../Game.h"

namespace
{
constexpr double kCardFlashColour = 14935011, kCardTitleColour = 2411485;
constexpr double kCardBuiltEvent = 49;

RValue NewModeCard_Layout(const qfl::Frame& frame, const RValue& name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, name);
}
const RValue& NewModeCard_TitleY()
{
    return qfl::Literal<"NewModeUnlockStateTitleY">();
}

// element.hAnchor = h; element.vAnchor = v; element.offset[1] = dy.
void NewModeCard_Place(const qfl::Frame& frame, const RValue& element, double h, double v, const RValue& dy)
{
    using namespace game;
    QFLObject* e = qfl::ToObject(element);
    qfl::Set(e, var::hAnchor, qfl::Real(h));
    qfl::Set(e, var::vAnchor, qfl::Real(v));
    frame.Call(fn::array_set, qfl::Get(e, var::offset), qfl::Real(1), dy);
}
} // namespace

// function NewModeUnlockState(_modeName, _modeDescription, _modePanel) : GameState() constructor {
//     static OnSelectPressed = function() {}; static OnRoomStart = ...; static OnEnter = ...;
//     static OnUpdate = ...; static OnExit = ...; static OnPause = function() {};
//     static OnResume = function() {}; static OnEvent = ...; static OnDraw = ...;
//     mUIContainer = new UIContainer(160, 160);
//     mTitle = new UITextExt(get_text("new_mode_unlock"), 0.85, 28, 160, 1, 1, true);
//     mElapsed = 0; mShakeAmt = 0.015;
//     mContainerY = uiLayoutConfigManager.GetValue("NewModeUnlockStateContainerY");
//     mModePanel = _modePanel; mNameDisplay = undefined;
//     mModeName = _modeName; mModeDescription = _modeDescription;
//     mLeftButton = undefined; mRightButton = undefined; mJumpButton = undefined; mMovementZone = undefined;
//     if (!is_targeting_desktop()) {
//         mLeftButton = new UIButton(spr_btn_left, spr_btn_left_down);
//         mRightButton = new UIButton(spr_btn_right, spr_btn_right_down);
//         mJumpButton = new UIButton(spr_btn_jump, spr_btn_jump_down);
//         mMovementZone = new MovementInputZone(0, 0, mLeftButton, mRightButton);
//     }
//     mRoomInitialized = false;
// }
RValue* game::qfl_Script_NewModeUnlockState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_NewModeUnlockState, self, other, result, argc, args);
    cls::NewModeUnlockState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mUIContainer, frame.New(cls::UIContainer, qfl::Real(160), qfl::Real(160)));
    frame.Line();
    qfl::Set(self, var::mTitle,
             frame.New(cls::UITextExt, frame.Call(qfl_Script_get_text, qfl::Text("new_mode_unlock")), qfl::Real(0.85),
                       qfl::Real(28), qfl::Real(160), qfl::Real(1), qfl::Real(1), qfl::Bool(true)));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mShakeAmt, qfl::Real(0.015));
    frame.Line();
    qfl::Set(self, var::mContainerY, NewModeCard_Layout(frame, qfl::Literal<"NewModeUnlockStateContainerY">()));
    frame.Line();
    qfl::Set(self, var::mModePanel, frame.Arg(2));
    qfl::Set(self, var::mNameDisplay, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mModeName, frame.Arg(0));
    qfl::Set(self, var::mModeDescription, frame.Arg(1));
    frame.Line();
    for (const qfl::MemberName* member : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton, &var::mMovementZone})
        qfl::Set(self, *member, qfl::Undefined());
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
    {
        frame.Line();
        qfl::Set(self, var::mLeftButton, frame.New(cls::UIButton, spr::spr_btn_left.Ref(), spr::spr_btn_left_down.Ref()));
        qfl::Set(self, var::mRightButton,
                 frame.New(cls::UIButton, spr::spr_btn_right.Ref(), spr::spr_btn_right_down.Ref()));
        qfl::Set(self, var::mJumpButton, frame.New(cls::UIButton, spr::spr_btn_jump.Ref(), spr::spr_btn_jump_down.Ref()));
        frame.Line();
        qfl::Set(self, var::mMovementZone,
                 frame.New(cls::MovementInputZone, qfl::Real(0), qfl::Real(0), qfl::Get(self, var::mLeftButton),
                           qfl::Get(self, var::mRightButton)));
    }
    frame.Line();
    qfl::Set(self, var::mRoomInitialized, qfl::Bool(false));
    return frame.Return();
}

// static OnSelectPressed = function() {}
RValue* game::qfl_Script_OnSelectPressed_40_anon_40_100_40_NewModeUnlockState_40_NewModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnSelectPressed_40_anon_40_100_40_NewModeUnlockState_40_NewModeUnlockState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnRoomStart = function() {
//     if (!instance_exists(o_CameraMan)) instance_create(0, 0, o_CameraMan);
//     if (mRoomInitialized) return;
//     mRoomInitialized = true;
//     lastSelectedMode = 0;
//     DoTween(self, EaseLinear, 0, 1.5, "mShakeAmt", mShakeAmt, 0);
//     camera_flash(1, 2, 14935011);
//     mUIContainer.hAnchor = 1; mUIContainer.vAnchor = 1; mUIContainer.offset[1] = mContainerY;
//     mTitle.hAnchor = 1; mTitle.vAnchor = 0;
//     mTitle.offset[1] = uiLayoutConfigManager.GetValue("NewModeUnlockStateTitleY");
//     mTitle.mColor = 2411485; mUIContainer.AddElement(mTitle);
//     var description = new UITextExt(mModeDescription, 0.4, 26, 160, 1, 1, true);
//     description.hAnchor = 1; description.vAnchor = 2; description.offset[1] = 7;
//     if (saveData.locale == 9 || saveData.locale == 10) description.offset[1] -= 4;
//     description.mOutlineOffset = 1; description.mColor = 14935011;
//     mUIContainer.AddElement(description);
//     mModePanel.hAnchor = 1; mModePanel.vAnchor = 1; mModePanel.offset[1] = -10;
//     mUIContainer.AddElement(mModePanel);
//     mNameDisplay = new NameDisplay();
//     mNameDisplay.hAnchor = 1; mNameDisplay.vAnchor = 1; mNameDisplay.offset[1] = 38;
//     mNameDisplay.mText = mModeName; mNameDisplay.mAmplitude[1] = 1; mNameDisplay.mScale = 0.825;
//     mUIContainer.AddElement(mNameDisplay);
//     mUIContainer.Update(0);
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     adjust_button_margin(mMovementZone, mJumpButton);
//     trigger_event(49, -4);
//     layer_background_change(layer_background_get_id(layer_get_id("Background")),
//                             backgrounds[max(0, saveData.backgroundIndex)].suddenDeathSprite);
// }
// A later room start (the callback's menu asks for the room the card is in) builds nothing again:
// no second set of elements, camera, event or tween.
RValue* game::qfl_Script_OnRoomStart_40_anon_40_200_40_NewModeUnlockState_40_NewModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_200_40_NewModeUnlockState_40_NewModeUnlockState,
                           self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_CameraMan.Ref())))
        frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_CameraMan.Ref());
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mRoomInitialized))) return frame.Return();
    qfl::Set(self, var::mRoomInitialized, qfl::Bool(true));
    frame.Line();
    qfl::SetGlobal(glob::lastSelectedMode, qfl::Real(0));
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseLinear, nullptr);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(1.5), qfl::Text("mShakeAmt"),
               qfl::Get(self, var::mShakeAmt), qfl::Real(0));
    frame.Line();
    frame.Call(qfl_Script_camera_flash, qfl::Real(1), qfl::Real(2), qfl::Real(kCardFlashColour));
    frame.Line();
    const RValue container = qfl::Get(self, var::mUIContainer);
    NewModeCard_Place(frame, container, 1, 1, qfl::Get(self, var::mContainerY));
    frame.Line();
    const RValue title = qfl::Get(self, var::mTitle);
    NewModeCard_Place(frame, title, 1, 0, NewModeCard_Layout(frame, NewModeCard_TitleY()));
    qfl::Set(qfl::ToObject(title), var::mColor, qfl::Real(kCardTitleColour));
    frame.CallMember(container, var::AddElement, title);
    frame.Line();
    const RValue description =
        frame.New(cls::UITextExt, qfl::Get(self, var::mModeDescription), qfl::Real(0.4), qfl::Real(26), qfl::Real(160),
                  qfl::Real(1), qfl::Real(1), qfl::Bool(true));
    const RValue locale = qfl::Get(qfl::Global(glob::saveData), var::locale);
    const bool lowered = qfl::Equal(locale, qfl::Real(9)) || qfl::Equal(locale, qfl::Real(10));
    NewModeCard_Place(frame, description, 1, 2, qfl::Real(lowered ? 3 : 7));
    qfl::Set(qfl::ToObject(description), var::mOutlineOffset, qfl::Real(1));
    qfl::Set(qfl::ToObject(description), var::mColor, qfl::Real(kCardFlashColour));
    frame.CallMember(container, var::AddElement, description);
    frame.Line();
    const RValue panel = qfl::Get(self, var::mModePanel);
    if (qfl::ToObject(panel) != nullptr)
    {
        NewModeCard_Place(frame, panel, 1, 1, qfl::Real(-10));
        frame.CallMember(container, var::AddElement, panel);
    }
    frame.Line();
    const RValue name = frame.New(cls::NameDisplay);
    qfl::Set(self, var::mNameDisplay, name);
    NewModeCard_Place(frame, name, 1, 1, qfl::Real(38));
    qfl::Set(qfl::ToObject(name), var::mText, qfl::Get(self, var::mModeName));
    frame.Call(fn::array_set, qfl::Get(name, var::mAmplitude), qfl::Real(1), qfl::Real(1));
    qfl::Set(qfl::ToObject(name), var::mScale, qfl::Real(0.825));
    frame.CallMember(container, var::AddElement, name);
    frame.Line();
    frame.CallMember(container, var::Update, qfl::Real(0));
    frame.Line();
    frame.Call(qfl_Script_init_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Call(qfl_Script_adjust_button_margin, qfl::Get(self, var::mMovementZone), qfl::Get(self, var::mJumpButton));
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(kCardBuiltEvent), qfl::Real(-4));
    frame.Line();
    const RValue record = frame.Call(fn::max, qfl::Real(0), qfl::Get(qfl::Global(glob::saveData), var::backgroundIndex));
    const RValue bg =
        frame.Call(fn::layer_background_get_id, frame.Call(fn::layer_get_id, qfl::Literal<"Background">()));
    frame.Call(fn::layer_background_change, bg,
               qfl::Get(frame.Call(fn::array_get, qfl::Global(glob::backgrounds), record), var::suddenDeathSprite));
    return frame.Return();
}

// static OnEnter = function() { room_goto(menu); }
RValue* game::qfl_Script_OnEnter_40_anon_40_300_40_NewModeUnlockState_40_NewModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_300_40_NewModeUnlockState_40_NewModeUnlockState, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::menu.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mNameDisplay.mColor = make_colour_rgb(irandom_range(150, 210), irandom_range(150, 210), irandom_range(150, 210));
//     camera_shake(mShakeAmt, 0.1, true);
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mElapsed += dt2;
//     mTitle.offset[0] = sin(mElapsed * 11.2) * 1.125;
//     mTitle.offset[1] = uiLayoutConfigManager.GetValue("NewModeUnlockStateTitleY") + sin(mElapsed * 10) * 1;
//     mUIContainer.offset[1] = mContainerY + sin(mElapsed) * 4;
//     mUIContainer.Update();
//     if (inputManager.CheckButtonPressed("select")) OnSelectPressed();
// }
// (Before its first room start the card has no name label yet and nothing to move.)
RValue* game::qfl_Script_OnUpdate_40_anon_40_400_40_NewModeUnlockState_40_NewModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_400_40_NewModeUnlockState_40_NewModeUnlockState, self,
                           other, result, argc, args);
    frame.Line();
    const RValue name = qfl::Get(self, var::mNameDisplay);
    if (qfl::ToObject(name) == nullptr) return frame.Return();
    const RValue r = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue g = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue b = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    qfl::Set(qfl::ToObject(name), var::mColor, frame.Call(fn::make_colour_rgb, r, g, b));
    frame.Line();
    frame.Call(qfl_Script_camera_shake, qfl::Get(self, var::mShakeAmt), qfl::Real(0.1), qfl::Bool(true));
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    const RValue elapsed = qfl::Get(self, var::mElapsed);
    frame.Line();
    const RValue titleOffset = qfl::Get(qfl::Get(self, var::mTitle), var::offset);
    frame.Call(fn::array_set, titleOffset, qfl::Real(0), frame.Call(fn::sin, elapsed * 11.2) * 1.125);
    frame.Line();
    frame.Call(fn::array_set, titleOffset, qfl::Real(1),
               NewModeCard_Layout(frame, NewModeCard_TitleY()) + frame.Call(fn::sin, elapsed * 10.0));
    const RValue container = qfl::Get(self, var::mUIContainer);
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(container, var::offset), qfl::Real(1),
               qfl::Get(self, var::mContainerY) + frame.Call(fn::sin, elapsed) * 4.0);
    frame.Line();
    frame.CallMember(container, var::Update);
    frame.Line();
    if (qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Literal<"select">())))
        frame.CallMember(self, var::OnSelectPressed);
    return frame.Return();
}

// static OnExit = function() { mUIContainer.Cleanup(); mUIContainer = undefined; }
RValue* game::qfl_Script_OnExit_40_anon_40_500_40_NewModeUnlockState_40_NewModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_500_40_NewModeUnlockState_40_NewModeUnlockState, self,
                           other, result, argc, args);
    frame.Line();
    const RValue container = qfl::Get(self, var::mUIContainer);
    if (qfl::ToObject(container) != nullptr) frame.CallMember(container, var::Cleanup);
    qfl::Set(self, var::mUIContainer, qfl::Undefined());
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_600_40_NewModeUnlockState_40_NewModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_600_40_NewModeUnlockState_40_NewModeUnlockState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_700_40_NewModeUnlockState_40_NewModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_700_40_NewModeUnlockState_40_NewModeUnlockState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) { sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); }
RValue* game::qfl_Script_OnEvent_40_anon_40_800_40_NewModeUnlockState_40_NewModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_800_40_NewModeUnlockState_40_NewModeUnlockState, self,
                           other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, frame.Arg(0));
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     mUIContainer.Draw();
//     if (mJumpButton != undefined) mJumpButton.Draw();
// }
// (A card that has left the stack has given its container back.)
RValue* game::qfl_Script_OnDraw_40_anon_40_900_40_NewModeUnlockState_40_NewModeUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_900_40_NewModeUnlockState_40_NewModeUnlockState, self,
                           other, result, argc, args);
    frame.Line();
    const RValue container = qfl::Get(self, var::mUIContainer);
    if (qfl::ToObject(container) != nullptr) frame.CallMember(container, var::Draw);
    frame.Line();
    const RValue& jump = qfl::Get(self, var::mJumpButton);
    if (!qfl::IsUndefined(jump)) frame.CallMember(jump, var::Draw);
    return frame.Return();
}

// function() {   (the confirm transition's callback, bound to a card)
//     gameStateManager.PopState();
//     var menu = new MenuState();
//     gameStateManager.ChangeState(menu);
//     menu.OnRoomStart();
//     menu.mPaused = true;
//     gameStateManager.PushState(new ModeSelectionState(menu.mLeftButton, menu.mRightButton, menu.mJumpButton,
//                                                       menu.mMovementZone, menu.mMenuRevozor));
// }
RValue* game::qfl_Script_NewModeUnlockState_TransitCallback(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_NewModeUnlockState_TransitCallback, self, other, result, argc, args);
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    frame.CallMember(states, var::PopState);
    frame.Line();
    const RValue menu = frame.New(cls::MenuState);
    frame.CallMember(states, var::ChangeState, menu);
    frame.Line();
    frame.CallMember(menu, var::OnRoomStart);
    frame.Line();
    qfl::Set(qfl::ToObject(menu), var::mPaused, qfl::Bool(true));
    frame.Line();
    frame.CallMember(states, var::PushState,
                     frame.New(cls::ModeSelectionState, qfl::Get(menu, var::mLeftButton), qfl::Get(menu, var::mRightButton),
                               qfl::Get(menu, var::mJumpButton), qfl::Get(menu, var::mMovementZone),
                               qfl::Get(menu, var::mMenuRevozor)));
    return frame.Return();
}

// The confirm of a variant: the mode's bit into the save, the save written, 29, the transition.
// saveData.unlockedModes |= bit; saveData.SaveToFile(); trigger_event(29, -4);
// gameStateManager.PushState(new TransitOutState(method(self, NewModeUnlockState_TransitCallback)));
RValue* game::qfl_Script_NewModeUnlockState_Confirm(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_NewModeUnlockState_Confirm, self, other, result, argc, args);
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    const RValue bits = frame.Call(fn::int64, qfl::Get(save, var::unlockedModes));
    const RValue& bit = frame.Arg(0);
    qfl::Set(qfl::ToObject(save), var::unlockedModes, qfl::Real(static_cast<double>(RValue_ToInt64(&bits) | RValue_ToInt64(&bit))));
    frame.Line();
    frame.CallMember(save, var::SaveToFile);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(29), qfl::Real(-4));
    frame.Line();
    RValue callback;
    qfl::MakeMethod(&callback, qfl_Script_NewModeUnlockState_TransitCallback, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, frame.New(cls::TransitOutState, callback));
    return frame.Return();
}

// scripts/NewModeUnlockState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_NewModeUnlockState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_NewModeUnlockState, self, other, result, argc, args);
    return frame.Return();
}
