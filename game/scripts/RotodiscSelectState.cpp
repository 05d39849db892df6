// scripts/RotodiscSelectState: the screen on which the rotodisc type of the rounds is picked, pushed
// by the customisation hub over its rotodisc select page. Left and right step through rotodisc 0,
// the unlocked rotodiscs, the locked ones and the everything and random entries, writing each step
// to the saved choice; "select" confirms an unlocked rotodisc or a random entry and the screen
// slides out and pops. The shown rotodisc swells on every beat and settles back towards scale 3.
// The shared machinery is in ItemSelect.h.
#include "../Game.h"
#include "ItemSelect.h"

namespace
{
using itemselect::ItemSelectKind;

const ItemSelectKind kRotodiscSelectKind{
    game::var::mRotoSelectArray,
    game::var::mRotoSelectIndex,
    game::var::mRotoDisplay,
    game::var::mRotoName,
    game::var::mRotoDisplayOffsetY,
    game::var::mRotoNameOffsetY,
    game::var::mInitialRotoDisplayOffsetY,
    game::var::mInitialRotoNameOffsetY,
    game::var::mRotoNumber,
    game::var::mRotodiscSelected,
    game::var::GetRotoNumberString,
    game::var::IsRotodiscExcluded,
    game::var::ChangeRotodisc,
    &qfl::Literal<"mRotoDisplayOffsetY">,
    &qfl::Literal<"mRotoNameOffsetY">,
    game::var::rotodiscIndex,
    game::var::unlockedRotodiscs,
    game::qfl_Script_is_rotodisc_unlocked,
    {0},
    1,
    46,
    {-2, -1},
    47,
    50,
    -130,
    70,
    &qfl::Literal<"CharacterSelectStateAnimOffset">,
    &qfl::Literal<"CharacterSelectStateAnimOffset">,
    &qfl::Literal<"CharacterSelectStateSpikeTopOffset">,
    false,
};

} // namespace

// function RotodiscSelectState(_leftButton, _rightButton, _jumpButton, _movementZone, _rotoDisplay,
//                               _rotoName) : GameState() constructor {
//     static GetRotoNumberString = ...; static OnEnter = ...; static IsRotodiscExcluded = ...;
//     static OnUpdate = ...; static ChangeRotodisc = ...; static OnExit = ...; static OnPause = ...;
//     static OnResume = ...; static OnEvent = ...; static OnDraw = ...; static OnResize = ...;
//     mRotoSelectArray = []; mRotoSelectIndex = 0;
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mRotoDisplay = _rotoDisplay; mRotoName = _rotoName;
//     mRotoDisplayOffsetY = mRotoDisplay.offset[1]; mRotoNameOffsetY = mRotoName.offset[1];
//     mInitialRotoDisplayOffsetY = mRotoDisplay.offset[1]; mInitialRotoNameOffsetY = mRotoName.offset[1];
//     mConfirmButton = new SelectableOptionsContainer(160, 24);
//     mConfirmButton.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor");
//     mConfirmButton.vAnchor = 1;
//     mUIContainer = -4; mRotoNumber = -4;
//     mTopBorderY = 50 + get_offset_y(); mBottomBorderY = -130 - get_offset_y();
//     mAnimProgress = 0; mMulAnimProgress = 1;
//     mArrows = [new CharNavigationArrow(false), new CharNavigationArrow(true)];
//     mElapsed = 0; mTriggerSave = false; mRotodiscSelected = false;
//     mRandomChkBox = new UICheckbox(spr_checkbox_off, spr_checkbox_on);
//     mKeyRepeater = new KeyRepeater(mLeftButton, mRightButton, mJumpButton, mMovementZone);
// }
RValue* game::qfl_Script_RotodiscSelectState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotodiscSelectState, self, other, result, argc, args);
    cls::RotodiscSelectState.PrologueFrom(cls::GameState, self, other);
    itemselect::Construct(frame, self, kRotodiscSelectKind);
    return frame.Return();
}

// static GetRotoNumberString = function(_index) {
//     if (_index >= 47) _index = -1;
//     return string(_index + 1) + "/" + string(47);
// }
RValue* game::qfl_Script_GetRotoNumberString_40_anon_40_100_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetRotoNumberString_40_anon_40_100_40_RotodiscSelectState_40_RotodiscSelectState, self,
        other, result, argc, args);
    return frame.Return(itemselect::NumberString(frame, frame.Arg(0), kRotodiscSelectKind));
}

// static OnEnter = function() {
//     array_push(mRotoSelectArray, 0);
//     for (var i = 1; i < 47; i++) if (is_rotodisc_unlocked(i)) array_push(mRotoSelectArray, i);
//     for (var i = 1; i < 47; i++) if (!is_rotodisc_unlocked(i)) array_push(mRotoSelectArray, i);
//     array_push(mRotoSelectArray, -2, -1);
//     var found = array_find_index(mRotoSelectArray, function(e) { return e == saveData.rotodiscIndex; });
//     mRotoSelectIndex = found == -1 ? 0 : found;
//     trigger_event(36, -4);
//     var anim = uiLayoutConfigManager.GetValue("CharacterSelectStateAnimOffset");
//     DoTween(self, EaseOutBack, 0, 0.25, "mRotoDisplayOffsetY", mInitialRotoDisplayOffsetY,
//             mInitialRotoDisplayOffsetY + anim, undefined, undefined);
//     DoTween(self, EaseOutBack, 0, 0.25, "mRotoNameOffsetY", mInitialRotoNameOffsetY,
//             mInitialRotoNameOffsetY + anim, undefined, undefined);
//     DoTween(self, EaseOutBack, 0, 0.25, "mAnimProgress", 0, 1, undefined, undefined);
//     mConfirmButton.AddOption(get_text("confirm"), method(self, RotodiscSelectState_Confirm));
//     mConfirmButton.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mConfirmButton.offset[1] = 70;
//     mConfirmButton.Update();
//     mArrows[0].hAnchor = 2; mArrows[0].vAnchor = 1; mArrows[0].offset[1] = -32;
//     mArrows[1].hAnchor = 0; mArrows[1].vAnchor = 1; mArrows[1].offset[1] = -32;
//     mUIContainer = new UIContainer(160, 200);
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor"); mUIContainer.vAnchor = 1;
//     mUIContainer.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mUIContainer.offset[1] = map_range(0, 1, -32, -16, mAnimProgress);
//     mRotoNumber = new UIText(GetRotoNumberString(mRotoSelectIndex), 0.35, 1, 1);
//     mRotoNumber.mOutlineOffset = 1; mRotoNumber.hAnchor = 1; mRotoNumber.vAnchor = 0;
//     mRotoNumber.offset[1] = -4;
//     mUIContainer.AddElement(mRotoNumber); mUIContainer.AddElement(mArrows[0]);
//     mUIContainer.AddElement(mArrows[1]); mUIContainer.Update();
//     mRandomChkBox.hAnchor = uiLayoutConfigManager.GetValue("SelectStateCheckboxHAnchor");
//     mRandomChkBox.vAnchor = 0; mRandomChkBox.offset[0] = 15;
//     mRandomChkBox.offset[1] = (get_offset_y() + 15) * mAnimProgress;
//     mRandomChkBox.SetSelected(!IsRotodiscExcluded());
//     mRandomChkBox.visible = mRotoSelectIndex != array_length(mRotoSelectArray) - 1;
//     if (mRandomChkBox.visible) mRandomChkBox.visible = is_rotodisc_unlocked(mRotoSelectArray[mRotoSelectIndex])
//         && array_length(saveData.unlockedRotodiscs) > 1;
//     mRandomChkBox.Update();
//     mRandomChkBox.OnSelect = method(self, RotodiscSelectState_ToggleRandom);
//     if (found == -1) { saveData.rotodiscIndex = mRotoSelectArray[0]; ChangeRotodisc(saveData.rotodiscIndex); }
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_RotodiscSelectState_40_RotodiscSelectState,
                           self, other, result, argc, args);
    itemselect::Enter(frame, self, kRotodiscSelectKind, qfl_Script_RotodiscSelectState_Confirm,
                      qfl_Script_RotodiscSelectState_ToggleRandom);
    return frame.Return();
}

// static IsRotodiscExcluded = function() {
//     return array_find_index(saveData.excludedRotodiscs, function(e) { return e == saveData.rotodiscIndex; }) != -1;
// }
RValue* game::qfl_Script_IsRotodiscExcluded_40_anon_40_300_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsRotodiscExcluded_40_anon_40_300_40_RotodiscSelectState_40_RotodiscSelectState, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(itemselect::ListHolds(frame, var::excludedRotodiscs,
                                                         qfl::Get(itemselect::SaveData(), var::rotodiscIndex))));
}

// static OnUpdate = function() {
//     mElapsed += dt2;
//     mMulAnimProgress += (1 - mMulAnimProgress) * dt2 * 5;
//     mKeyRepeater.Update();
//     mRotoDisplay.offset[1] = mRotoDisplayOffsetY; mRotoDisplay.Update(); mRotoDisplay.PostUpdate();
//     mRotoName.offset[1] = mRotoNameOffsetY;
//     mRotoName.mScale += (0.65 - mRotoName.mScale) * dt2 * 10;
//     mRotoName.mColor = make_colour_rgb(irandom_range(150, 210), irandom_range(150, 210), irandom_range(150, 210));
//     mRotoName.Update(); mRotoName.PostUpdate();
//     mRotoDisplay.mScale += 10 * dt2 * (3 - mRotoDisplay.mScale);
//     mArrows[0].offset[0] = 120 * (1 - mMulAnimProgress); mArrows[1].offset[0] = 120 * (1 - mMulAnimProgress);
//     mUIContainer.offset[1] = map_range(0, 1, -32, -16, mAnimProgress); mUIContainer.Update();
//     mConfirmButton.offset[1] = map_range(0, 1, 70, 60, mAnimProgress); mConfirmButton.Update();
//     if (inputManager.CheckButtonPressed("left") && !mRotodiscSelected) {
//         mRotoSelectIndex--; if (mRotoSelectIndex < 0) mRotoSelectIndex = array_length(mRotoSelectArray) - 1;
//         saveData.rotodiscIndex = mRotoSelectArray[mRotoSelectIndex];
//         mRandomChkBox.SetSelected(!IsRotodiscExcluded()); ChangeRotodisc(saveData.rotodiscIndex);
//     } else if (inputManager.CheckButtonPressed("right") && !mRotodiscSelected) {
//         mRotoSelectIndex = (mRotoSelectIndex + 1) % array_length(mRotoSelectArray);
//         saveData.rotodiscIndex = mRotoSelectArray[mRotoSelectIndex];
//         mRandomChkBox.SetSelected(!IsRotodiscExcluded()); ChangeRotodisc(saveData.rotodiscIndex);
//     } else if (inputManager.CheckButtonPressed("select") && mAnimProgress == 1 && mConfirmButton.visible) {
//         camera_flash(0.5, 0.5, 14935011);
//         trigger_event(37, -4);
//         mConfirmButton.SelectCurrentOption();
//         mConfirmButton.visible = false; mRotodiscSelected = true;
//     }
//     titleMusicManager.Update();
//     mRandomChkBox.visible = mRotoSelectIndex != array_length(mRotoSelectArray) - 1;
//     if (mRandomChkBox.visible) mRandomChkBox.visible = is_rotodisc_unlocked(mRotoSelectArray[mRotoSelectIndex])
//         && array_length(saveData.unlockedRotodiscs) > 1;
//     mRandomChkBox.offset[1] = (get_offset_y() + 15) * mAnimProgress; mRandomChkBox.Update();
//     if (mRandomChkBox.visible && inputManager.CheckButtonPressed("includeinrandom")) {
//         mRandomChkBox.SetSelected(!mRandomChkBox.isSelected); mRandomChkBox.OnSelect();
//     }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_400_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_400_40_RotodiscSelectState_40_RotodiscSelectState,
                           self, other, result, argc, args);
    const RValue dt = itemselect::UpdateStart(frame, self);
    frame.Line();
    const RValue display = qfl::Get(self, var::mRotoDisplay);
    itemselect::SetOffset(frame, display, 1, qfl::Get(self, var::mRotoDisplayOffsetY));
    frame.CallMember(display, var::Update);
    frame.CallMember(display, var::PostUpdate);
    frame.Line();
    itemselect::UpdateName(frame, self, kRotodiscSelectKind, dt);
    frame.Line();
    QFLObject* d = qfl::ToObject(display);
    const RValue scale = qfl::Get(d, var::mScale);
    qfl::Set(d, var::mScale, scale + dt * 10.0 * (qfl::Real(3) - scale));
    itemselect::UpdateRest(frame, self, kRotodiscSelectKind, nullptr);
    return frame.Return();
}

// static ChangeRotodisc = function(_index) {
//     trigger_event(32, -4);
//     mMulAnimProgress = 0.9; mArrows[0].mElapsed = 0; mArrows[1].mElapsed = 0; mRotoName.mScale = 1;
//     mRotoNumber.mText = GetRotoNumberString(mRotoSelectIndex);
//     if (_index == -1 || _index == -2) {
//         mTriggerSave = true; mRotoDisplay.SetSprite(_index); mRotoDisplay.mColor = c_white;
//         mRotoName.mText = get_text(_index == -1 ? "random" : "everything"); mConfirmButton.visible = true;
//     } else {
//         mRotoDisplay.SetSprite(_index);
//         if (is_rotodisc_unlocked(_index)) {
//             mTriggerSave = true; mRotoDisplay.mColor = c_white;
//             mRotoName.mText = get_rotodisc_display_name(_index); mConfirmButton.visible = true;
//         } else { mRotoDisplay.mColor = 0; mRotoName.mText = "???"; mConfirmButton.visible = false; }
//     }
// }
RValue* game::qfl_Script_ChangeRotodisc_40_anon_40_500_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ChangeRotodisc_40_anon_40_500_40_RotodiscSelectState_40_RotodiscSelectState, self, other,
        result, argc, args);
    const RValue& index = frame.Arg(0);
    itemselect::ChangeStart(frame, self, kRotodiscSelectKind);
    const RValue display = qfl::Get(self, var::mRotoDisplay);
    QFLObject* d = qfl::ToObject(display);
    frame.Line();
    if (qfl::Equal(index, qfl::Real(-1)) || qfl::Equal(index, qfl::Real(-2)))
    {
        frame.Line();
        qfl::Set(self, var::mTriggerSave, qfl::Bool(true));
        frame.CallMember(display, var::SetSprite, index);
        qfl::Set(d, var::mColor, qfl::Real(itemselect::kItemSelectWhite));
        const bool random = qfl::Equal(index, qfl::Real(-1));
        itemselect::ShowNameAndConfirm(
            self, kRotodiscSelectKind,
            frame.Call(qfl_Script_get_text, random ? qfl::Literal<"random">() : qfl::Literal<"everything">()), true);
        return frame.Return();
    }
    frame.Line();
    frame.CallMember(display, var::SetSprite, index);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_rotodisc_unlocked, index)))
    {
        qfl::Set(self, var::mTriggerSave, qfl::Bool(true));
        qfl::Set(d, var::mColor, qfl::Real(itemselect::kItemSelectWhite));
        itemselect::ShowNameAndConfirm(self, kRotodiscSelectKind,
                                       frame.Call(qfl_Script_get_rotodisc_display_name, index), true);
    }
    else
    {
        frame.Line();
        qfl::Set(d, var::mColor, qfl::Real(0));
        itemselect::ShowNameAndConfirm(self, kRotodiscSelectKind, qfl::Literal<"???">(), false);
    }
    return frame.Return();
}

// function() {   (the "confirm" option's action, bound to the state)
//     DoTween(self, EaseInBack, 0, 0.25, "mAnimProgress", 1, 0, undefined, undefined);
//     DoTween(self, EaseInBack, 0, 0.25, "mRotoDisplayOffsetY", mRotoDisplayOffsetY,
//             mInitialRotoDisplayOffsetY, undefined, undefined);
//     DoTween(self, EaseInBack, 0, 0.25, "mRotoNameOffsetY", mRotoNameOffsetY, mInitialRotoNameOffsetY,
//             method(self, RotodiscSelectState_ExitTweenEnd), undefined);
// }
RValue* game::qfl_Script_RotodiscSelectState_Confirm(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotodiscSelectState_Confirm, self, other, result, argc, args);
    itemselect::ExitTweens(frame, self, kRotodiscSelectKind, qfl_Script_RotodiscSelectState_ExitTweenEnd);
    return frame.Return();
}

// function() { gameStateManager.PopState(); }   (the exit tween's end, bound to the state)
RValue* game::qfl_Script_RotodiscSelectState_ExitTweenEnd(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotodiscSelectState_ExitTweenEnd, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// function() {   (the checkbox's OnSelect, bound to the state)
//     mTriggerSave = true;
//     trigger_event(mRandomChkBox.isSelected ? 50 : 51, -4);
//     if (mRandomChkBox.isSelected) {
//         var at = array_find_index(saveData.excludedRotodiscs, function(e) { return e == saveData.rotodiscIndex; });
//         if (at != -1) array_delete(saveData.excludedRotodiscs, at, 1);
//     } else array_push(saveData.excludedRotodiscs, saveData.rotodiscIndex);
// }
// (The toggle marks the visit for the exit save: nothing else would write the changed list.)
RValue* game::qfl_Script_RotodiscSelectState_ToggleRandom(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotodiscSelectState_ToggleRandom, self, other, result, argc, args);
    itemselect::Toggle(frame, self, var::excludedRotodiscs, qfl::Get(itemselect::SaveData(), var::rotodiscIndex));
    return frame.Return();
}

// static OnExit = function() {
//     if (mTriggerSave) { saveData.characterTimeStamp = date_current_datetime(); saveData.SaveToFile(); }
//     mRotoDisplay.offset[1] = mInitialRotoDisplayOffsetY; mRotoName.offset[1] = mInitialRotoNameOffsetY;
//     mUIContainer.Cleanup(); mConfirmButton.Cleanup();
//     mRandomChkBox = undefined;
// }
// (The containers of a visit own lists: they go with the state, or each visit would leak them.)
RValue* game::qfl_Script_OnExit_40_anon_40_600_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_600_40_RotodiscSelectState_40_RotodiscSelectState,
                           self, other, result, argc, args);
    itemselect::ExitSave(frame, self);
    frame.Line();
    itemselect::SetOffset(frame, qfl::Get(self, var::mRotoDisplay), 1, qfl::Get(self, var::mInitialRotoDisplayOffsetY));
    itemselect::SetOffset(frame, qfl::Get(self, var::mRotoName), 1, qfl::Get(self, var::mInitialRotoNameOffsetY));
    itemselect::ExitRelease(frame, self);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_700_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_700_40_RotodiscSelectState_40_RotodiscSelectState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_800_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_800_40_RotodiscSelectState_40_RotodiscSelectState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(_message) {
//     sfxManager.OnEvent(_message); titleMusicManager.OnEvent(_message);
//     if (_message.evt == 55) mRotoDisplay.OnBeat();
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_900_40_RotodiscSelectState_40_RotodiscSelectState,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    itemselect::ForwardToManagers(frame, message);
    frame.Line();
    if (qfl::Equal(qfl::Get(message, var::evt), qfl::Real(evt::kBeat)))
        frame.CallMember(qfl::Get(self, var::mRotoDisplay), var::OnBeat);
    return frame.Return();
}

// static OnDraw = function() {
//     var w = sprite_get_width(spr_spike), W = get_screen_right() - get_screen_left();
//     var n = ceil(W / w), start = (w * n - W) / 2, bob = sin(mElapsed * 5) * 2;
//     var S = uiLayoutConfigManager.GetValue("CharacterSelectStateSpikeTopOffset");
//     var a = mAnimProgress, m = mMulAnimProgress;
//     for (var i = 0; i < n; i++) {
//         var x = get_screen_left() + i * w - start;
//         draw_sprite(spr_spike, 0, x, get_screen_top() + bob + mTopBorderY * a * m + S);
//         draw_sprite_ext(spr_spike, 0, x, get_screen_bottom() - bob + mBottomBorderY * a * m, 1, -1, 0, c_white, 1);
//     }
//     draw_sprite_ext(spr_pixel, 0, get_screen_left(), get_screen_top(), W, bob + mTopBorderY * a * m + S, 0,
//                     0x1A1A1A, 1);
//     draw_sprite_ext(spr_pixel, 0, get_screen_left(), get_screen_bottom() - bob + mBottomBorderY * a * m, W,
//                     bob + a * abs(mBottomBorderY), 0, 0x1A1A1A, 1);
//     if (mRandomChkBox.visible) {
//         mRandomChkBox.Draw(); draw_set_font_localized(); draw_set_colour(14935011); draw_set_valign(fa_top);
//         var tx;
//         if (mRandomChkBox.hAnchor == 0) { draw_set_halign(fa_left); tx = mRandomChkBox.x + 14; }
//         else { draw_set_halign(fa_right); tx = mRandomChkBox.x - 14; }
//         draw_text_ext_transformed_localized(tx, mRandomChkBox.y - 8, get_text("include_in_random"), 0, 1000,
//                                             0.35, 0.35, 0);
//     }
//     mConfirmButton.Draw();
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
//     mUIContainer.Draw(); mKeyRepeater.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_1000_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_1000_40_RotodiscSelectState_40_RotodiscSelectState,
                           self, other, result, argc, args);
    itemselect::Draw(frame, self, kRotodiscSelectKind);
    return frame.Return();
}

// static OnResize = function() {
//     mConfirmButton.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor");
//     mConfirmButton.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor");
//     mUIContainer.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
// }
RValue* game::qfl_Script_OnResize_40_anon_40_1100_40_RotodiscSelectState_40_RotodiscSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_1100_40_RotodiscSelectState_40_RotodiscSelectState,
                           self, other, result, argc, args);
    itemselect::Resize(frame, self);
    return frame.Return();
}

// scripts/RotodiscSelectState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_RotodiscSelectState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_RotodiscSelectState, self, other, result, argc, args);
    return frame.Return();
}
