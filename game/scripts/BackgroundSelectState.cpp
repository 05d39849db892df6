// scripts/BackgroundSelectState: the screen on which the background of the rounds is picked, pushed
// by the customisation hub over its background select page. Left and right step through background
// 0, the unlocked backgrounds, the locked ones and the random entry, writing each step to the saved
// choice; "select" confirms an unlocked background or the random entry and the screen slides out
// and pops. The preview is placed through its panel offset and eases down to scale 0.7 while the
// screen is open; a locked background shows a plain dark panel. The shared machinery is in
// ItemSelect.h.
#include "../Game.h"
#include "ItemSelect.h"

namespace
{
using itemselect::ItemSelectKind;

const ItemSelectKind kBackgroundSelectKind{
    game::var::mBackgroundSelectArray,
    game::var::mBackgroundSelectIndex,
    game::var::mBackgroundDisplay,
    game::var::mBackgroundName,
    game::var::mBackgroundDisplayOffsetY,
    game::var::mBackgroundNameOffsetY,
    game::var::mInitialBackgroundDisplayOffsetY,
    game::var::mInitialBackgroundNameOffsetY,
    game::var::mBackgroundNumber,
    game::var::mBackgroundSelected,
    game::var::GetBgNumberString,
    game::var::IsBackgroundExcluded,
    game::var::ChangeBackground,
    &qfl::Literal<"mBackgroundDisplayOffsetY">,
    &qfl::Literal<"mBackgroundNameOffsetY">,
    game::var::gameBackgroundIndex,
    game::var::unlockedBackgrounds,
    game::qfl_Script_is_background_unlocked,
    {0},
    1,
    24,
    {-1},
    25,
    30,
    -124,
    75,
    &qfl::Literal<"BackgroundSelectStateDisplayAnimOffset">,
    &qfl::Literal<"BackgroundSelectStateNameAnimOffset">,
    &qfl::Literal<"BackgroundSelectStateSpikeTopOffset">,
    true,
};

} // namespace

// function BackgroundSelectState(_leftButton, _rightButton, _jumpButton, _movementZone, _backgroundDisplay,
//                               _backgroundName) : GameState() constructor {
//     static GetBgNumberString = ...; static OnEnter = ...; static IsBackgroundExcluded = ...;
//     static OnUpdate = ...; static ChangeBackground = ...; static OnExit = ...; static OnPause = ...;
//     static OnResume = ...; static OnEvent = ...; static OnDraw = ...; static OnResize = ...;
//     mBackgroundSelectArray = []; mBackgroundSelectIndex = 0;
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mBackgroundDisplay = _backgroundDisplay; mBackgroundName = _backgroundName;
//     mBackgroundDisplayOffsetY = mBackgroundDisplay.mPanelOffsetY;
//     mBackgroundNameOffsetY = mBackgroundName.offset[1];
//     mInitialBackgroundDisplayOffsetY = mBackgroundDisplay.mPanelOffsetY;
//     mInitialBackgroundNameOffsetY = mBackgroundName.offset[1];
//     mConfirmButton = new SelectableOptionsContainer(160, 24);
//     mConfirmButton.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor");
//     mConfirmButton.vAnchor = 1;
//     mUIContainer = -4; mBackgroundNumber = -4;
//     mTopBorderY = 30 + get_offset_y(); mBottomBorderY = -124 - get_offset_y();
//     mAnimProgress = 0; mMulAnimProgress = 1;
//     mArrows = [new CharNavigationArrow(false), new CharNavigationArrow(true)];
//     mElapsed = 0; mTriggerSave = false; mBackgroundSelected = false;
//     mRandomChkBox = new UICheckbox(spr_checkbox_off, spr_checkbox_on);
//     mKeyRepeater = new KeyRepeater(mLeftButton, mRightButton, mJumpButton, mMovementZone);
// }
RValue* game::qfl_Script_BackgroundSelectState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BackgroundSelectState, self, other, result, argc, args);
    cls::BackgroundSelectState.PrologueFrom(cls::GameState, self, other);
    itemselect::Construct(frame, self, kBackgroundSelectKind);
    return frame.Return();
}

// static GetBgNumberString = function(_index) {
//     if (_index >= 25) _index = -1;
//     return string(_index + 1) + "/" + string(25);
// }
RValue* game::qfl_Script_GetBgNumberString_40_anon_40_100_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetBgNumberString_40_anon_40_100_40_BackgroundSelectState_40_BackgroundSelectState, self,
        other, result, argc, args);
    return frame.Return(itemselect::NumberString(frame, frame.Arg(0), kBackgroundSelectKind));
}

// static OnEnter = function() {
//     array_push(mBackgroundSelectArray, 0);
//     for (var i = 1; i < 25; i++) if (is_background_unlocked(i)) array_push(mBackgroundSelectArray, i);
//     for (var i = 1; i < 25; i++) if (!is_background_unlocked(i)) array_push(mBackgroundSelectArray, i);
//     array_push(mBackgroundSelectArray, -1);
//     var found = array_find_index(mBackgroundSelectArray, function(e) { return e == saveData.gameBackgroundIndex; });
//     mBackgroundSelectIndex = found == -1 ? 0 : found;
//     trigger_event(36, -4);
//     DoTween(self, EaseOutBack, 0, 0.25, "mBackgroundDisplayOffsetY", mInitialBackgroundDisplayOffsetY,
//             mInitialBackgroundDisplayOffsetY
//             + uiLayoutConfigManager.GetValue("BackgroundSelectStateDisplayAnimOffset"), undefined, undefined);
//     DoTween(self, EaseOutBack, 0, 0.25, "mBackgroundNameOffsetY", mInitialBackgroundNameOffsetY,
//             mInitialBackgroundNameOffsetY + uiLayoutConfigManager.GetValue("BackgroundSelectStateNameAnimOffset"),
//             undefined, undefined);
//     DoTween(self, EaseOutBack, 0, 0.25, "mAnimProgress", 0, 1, undefined, undefined);
//     mConfirmButton.AddOption(get_text("confirm"), method(self, BackgroundSelectState_Confirm));
//     mConfirmButton.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mConfirmButton.offset[1] = 75;
//     mConfirmButton.Update();
//     mArrows[0].hAnchor = 2; mArrows[0].vAnchor = 1; mArrows[0].offset[1] = -32;
//     mArrows[1].hAnchor = 0; mArrows[1].vAnchor = 1; mArrows[1].offset[1] = -32;
//     mUIContainer = new UIContainer(160, 200);
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor"); mUIContainer.vAnchor = 1;
//     mUIContainer.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mUIContainer.offset[1] = map_range(0, 1, -32, -16, mAnimProgress);
//     mBackgroundNumber = new UIText(GetBgNumberString(mBackgroundSelectIndex), 0.35, 1, 1);
//     mBackgroundNumber.mOutlineOffset = 1; mBackgroundNumber.hAnchor = 1; mBackgroundNumber.vAnchor = 0;
//     mBackgroundNumber.offset[1] = -4;
//     mUIContainer.AddElement(mBackgroundNumber); mUIContainer.AddElement(mArrows[0]);
//     mUIContainer.AddElement(mArrows[1]); mUIContainer.Update();
//     mRandomChkBox.hAnchor = uiLayoutConfigManager.GetValue("SelectStateCheckboxHAnchor");
//     mRandomChkBox.vAnchor = 0; mRandomChkBox.offset[0] = 15;
//     mRandomChkBox.offset[1] = (get_offset_y() + 15) * mAnimProgress;
//     mRandomChkBox.SetSelected(!IsBackgroundExcluded());
//     mRandomChkBox.visible = mBackgroundSelectIndex != array_length(mBackgroundSelectArray) - 1;
//     if (mRandomChkBox.visible) mRandomChkBox.visible = is_background_unlocked(mBackgroundSelectArray[mBackgroundSelectIndex])
//         && array_length(saveData.unlockedBackgrounds) > 1;
//     mRandomChkBox.Update();
//     mRandomChkBox.OnSelect = method(self, BackgroundSelectState_ToggleRandom);
//     if (found == -1) { saveData.gameBackgroundIndex = mBackgroundSelectArray[0]; ChangeBackground(saveData.gameBackgroundIndex); }
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_BackgroundSelectState_40_BackgroundSelectState,
                           self, other, result, argc, args);
    itemselect::Enter(frame, self, kBackgroundSelectKind, qfl_Script_BackgroundSelectState_Confirm,
                      qfl_Script_BackgroundSelectState_ToggleRandom);
    return frame.Return();
}

// static IsBackgroundExcluded = function() {
//     return array_find_index(saveData.excludedBackgrounds, function(e) { return e == saveData.gameBackgroundIndex; }) != -1;
// }
RValue* game::qfl_Script_IsBackgroundExcluded_40_anon_40_300_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsBackgroundExcluded_40_anon_40_300_40_BackgroundSelectState_40_BackgroundSelectState, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(itemselect::ListHolds(frame, var::excludedBackgrounds,
                                                         qfl::Get(itemselect::SaveData(), var::gameBackgroundIndex))));
}

// static OnUpdate = function() {
//     mElapsed += dt2;
//     mMulAnimProgress += (1 - mMulAnimProgress) * dt2 * 5;
//     mKeyRepeater.Update();
//     mBackgroundDisplay.mScale += (0.7 - mBackgroundDisplay.mScale) * 20 * dt2;
//     mBackgroundDisplay.mPanelOffsetY = mBackgroundDisplayOffsetY;
//     mBackgroundDisplay.Update(); mBackgroundDisplay.PostUpdate();
//     mBackgroundName.offset[1] = mBackgroundNameOffsetY;
//     mBackgroundName.mScale += (0.65 - mBackgroundName.mScale) * dt2 * 10;
//     mBackgroundName.mColor = make_colour_rgb(irandom_range(150, 210), irandom_range(150, 210), irandom_range(150, 210));
//     mBackgroundName.Update(); mBackgroundName.PostUpdate();
//     mArrows[0].offset[0] = 120 * (1 - mMulAnimProgress); mArrows[1].offset[0] = 120 * (1 - mMulAnimProgress);
//     mUIContainer.offset[1] = map_range(0, 1, -32, -16, mAnimProgress); mUIContainer.Update();
//     mConfirmButton.offset[1] = map_range(0, 1, 75, 65, mAnimProgress); mConfirmButton.Update();
//     if (inputManager.CheckButtonPressed("left") && !mBackgroundSelected) {
//         mBackgroundSelectIndex--; if (mBackgroundSelectIndex < 0) mBackgroundSelectIndex = array_length(mBackgroundSelectArray) - 1;
//         saveData.gameBackgroundIndex = mBackgroundSelectArray[mBackgroundSelectIndex];
//         mRandomChkBox.SetSelected(!IsBackgroundExcluded()); ChangeBackground(saveData.gameBackgroundIndex);
//     } else if (inputManager.CheckButtonPressed("right") && !mBackgroundSelected) {
//         mBackgroundSelectIndex = (mBackgroundSelectIndex + 1) % array_length(mBackgroundSelectArray);
//         saveData.gameBackgroundIndex = mBackgroundSelectArray[mBackgroundSelectIndex];
//         mRandomChkBox.SetSelected(!IsBackgroundExcluded()); ChangeBackground(saveData.gameBackgroundIndex);
//     } else if (inputManager.CheckButtonPressed("select") && mAnimProgress == 1 && mConfirmButton.visible) {
//         camera_flash(0.5, 0.5, 14935011);
//         trigger_event(37, -4);
//         mConfirmButton.SelectCurrentOption();
//         mConfirmButton.visible = false; mBackgroundSelected = true;
//     }
//     titleMusicManager.Update();
//     mRandomChkBox.visible = mBackgroundSelectIndex != array_length(mBackgroundSelectArray) - 1;
//     if (mRandomChkBox.visible) mRandomChkBox.visible = is_background_unlocked(mBackgroundSelectArray[mBackgroundSelectIndex])
//         && array_length(saveData.unlockedBackgrounds) > 1;
//     mRandomChkBox.offset[1] = (get_offset_y() + 15) * mAnimProgress; mRandomChkBox.Update();
//     if (mRandomChkBox.visible && inputManager.CheckButtonPressed("includeinrandom")) {
//         mRandomChkBox.SetSelected(!mRandomChkBox.isSelected); mRandomChkBox.OnSelect();
//     }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_400_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_400_40_BackgroundSelectState_40_BackgroundSelectState,
                           self, other, result, argc, args);
    const RValue dt = itemselect::UpdateStart(frame, self);
    frame.Line();
    const RValue display = qfl::Get(self, var::mBackgroundDisplay);
    QFLObject* d = qfl::ToObject(display);
    const RValue scale = qfl::Get(d, var::mScale);
    qfl::Set(d, var::mScale, scale + (qfl::Real(0.7) - scale) * 20.0 * dt);
    qfl::Set(d, var::mPanelOffsetY, qfl::Get(self, var::mBackgroundDisplayOffsetY));
    frame.CallMember(display, var::Update);
    frame.CallMember(display, var::PostUpdate);
    frame.Line();
    itemselect::UpdateName(frame, self, kBackgroundSelectKind, dt);
    itemselect::UpdateRest(frame, self, kBackgroundSelectKind, nullptr);
    return frame.Return();
}

// static ChangeBackground = function(_index) {
//     trigger_event(32, -4);
//     mMulAnimProgress = 0.9; mArrows[0].mElapsed = 0; mArrows[1].mElapsed = 0; mBackgroundName.mScale = 1;
//     mBackgroundNumber.mText = GetBgNumberString(mBackgroundSelectIndex);
//     if (_index == -1) {
//         mTriggerSave = true; mBackgroundDisplay.SetBackground(_index); mBackgroundDisplay.mHideBg = false;
//         mBackgroundName.mText = get_text("random"); mConfirmButton.visible = true;
//     } else {
//         mBackgroundDisplay.SetBackground(_index);
//         if (is_background_unlocked(_index)) {
//             mTriggerSave = true; mBackgroundDisplay.mHideBg = false;
//             mBackgroundName.mText = get_background_display_name(_index); mConfirmButton.visible = true;
//         } else { mBackgroundDisplay.mHideBg = true; mBackgroundName.mText = "???"; mConfirmButton.visible = false; }
//     }
// }
RValue* game::qfl_Script_ChangeBackground_40_anon_40_500_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ChangeBackground_40_anon_40_500_40_BackgroundSelectState_40_BackgroundSelectState, self,
        other, result, argc, args);
    const RValue& index = frame.Arg(0);
    itemselect::ChangeStart(frame, self, kBackgroundSelectKind);
    const RValue display = qfl::Get(self, var::mBackgroundDisplay);
    QFLObject* d = qfl::ToObject(display);
    frame.Line();
    if (qfl::Equal(index, qfl::Real(-1)))
    {
        frame.Line();
        qfl::Set(self, var::mTriggerSave, qfl::Bool(true));
        frame.CallMember(display, var::SetBackground, index);
        qfl::Set(d, var::mHideBg, qfl::Bool(false));
        itemselect::ShowNameAndConfirm(self, kBackgroundSelectKind,
                                       frame.Call(qfl_Script_get_text, qfl::Literal<"random">()), true);
        return frame.Return();
    }
    frame.Line();
    frame.CallMember(display, var::SetBackground, index);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_background_unlocked, index)))
    {
        qfl::Set(self, var::mTriggerSave, qfl::Bool(true));
        qfl::Set(d, var::mHideBg, qfl::Bool(false));
        itemselect::ShowNameAndConfirm(self, kBackgroundSelectKind,
                                       frame.Call(qfl_Script_get_background_display_name, index), true);
    }
    else
    {
        frame.Line();
        qfl::Set(d, var::mHideBg, qfl::Bool(true));
        itemselect::ShowNameAndConfirm(self, kBackgroundSelectKind, qfl::Literal<"???">(), false);
    }
    return frame.Return();
}

// function() {   (the "confirm" option's action, bound to the state)
//     DoTween(self, EaseInBack, 0, 0.25, "mAnimProgress", 1, 0, undefined, undefined);
//     DoTween(self, EaseInBack, 0, 0.25, "mBackgroundDisplayOffsetY", mBackgroundDisplayOffsetY,
//             mInitialBackgroundDisplayOffsetY, undefined, undefined);
//     DoTween(self, EaseInBack, 0, 0.25, "mBackgroundNameOffsetY", mBackgroundNameOffsetY, mInitialBackgroundNameOffsetY,
//             method(self, BackgroundSelectState_ExitTweenEnd), undefined);
// }
RValue* game::qfl_Script_BackgroundSelectState_Confirm(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BackgroundSelectState_Confirm, self, other, result, argc, args);
    itemselect::ExitTweens(frame, self, kBackgroundSelectKind, qfl_Script_BackgroundSelectState_ExitTweenEnd);
    return frame.Return();
}

// function() {   (the exit tween's end, bound to the state)
//     mBackgroundDisplay.mPanelOffsetY = mBackgroundDisplayOffsetY;
//     gameStateManager.PopState();
// }
RValue* game::qfl_Script_BackgroundSelectState_ExitTweenEnd(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BackgroundSelectState_ExitTweenEnd, self, other, result, argc, args);
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mBackgroundDisplay)), var::mPanelOffsetY,
             qfl::Get(self, var::mBackgroundDisplayOffsetY));
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// function() {   (the checkbox's OnSelect, bound to the state)
//     mTriggerSave = true;
//     trigger_event(mRandomChkBox.isSelected ? 50 : 51, -4);
//     if (mRandomChkBox.isSelected) {
//         var at = array_find_index(saveData.excludedBackgrounds, function(e) { return e == saveData.gameBackgroundIndex; });
//         if (at != -1) array_delete(saveData.excludedBackgrounds, at, 1);
//     } else array_push(saveData.excludedBackgrounds, saveData.gameBackgroundIndex);
// }
// (The toggle marks the visit for the exit save: nothing else would write the changed list.)
RValue* game::qfl_Script_BackgroundSelectState_ToggleRandom(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BackgroundSelectState_ToggleRandom, self, other, result, argc, args);
    itemselect::Toggle(frame, self, var::excludedBackgrounds, qfl::Get(itemselect::SaveData(), var::gameBackgroundIndex));
    return frame.Return();
}

// static OnExit = function() {
//     if (mTriggerSave) { saveData.characterTimeStamp = date_current_datetime(); saveData.SaveToFile(); }
//     mBackgroundName.offset[1] = mInitialBackgroundNameOffsetY;
//     mUIContainer.Cleanup(); mConfirmButton.Cleanup();
//     mRandomChkBox = undefined;
// }
// (The containers of a visit own lists: they go with the state, or each visit would leak them.)
RValue* game::qfl_Script_OnExit_40_anon_40_600_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_600_40_BackgroundSelectState_40_BackgroundSelectState,
                           self, other, result, argc, args);
    itemselect::ExitSave(frame, self);
    frame.Line();
    itemselect::SetOffset(frame, qfl::Get(self, var::mBackgroundName), 1, qfl::Get(self, var::mInitialBackgroundNameOffsetY));
    itemselect::ExitRelease(frame, self);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_700_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_700_40_BackgroundSelectState_40_BackgroundSelectState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_800_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_800_40_BackgroundSelectState_40_BackgroundSelectState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(_message) {
//     sfxManager.OnEvent(_message); titleMusicManager.OnEvent(_message);
//     mBackgroundDisplay.OnEvent(_message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_900_40_BackgroundSelectState_40_BackgroundSelectState,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    itemselect::ForwardToManagers(frame, message);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mBackgroundDisplay), var::OnEvent, message);
    return frame.Return();
}

// static OnDraw = function() {
//     var w = sprite_get_width(spr_spike), W = get_screen_right() - get_screen_left();
//     var n = ceil(W / w), start = (w * n - W) / 2, bob = sin(mElapsed * 5) * 2;
//     var S = uiLayoutConfigManager.GetValue("BackgroundSelectStateSpikeTopOffset");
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
RValue* game::qfl_Script_OnDraw_40_anon_40_1000_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_1000_40_BackgroundSelectState_40_BackgroundSelectState,
                           self, other, result, argc, args);
    itemselect::Draw(frame, self, kBackgroundSelectKind);
    return frame.Return();
}

// static OnResize = function() {
//     mConfirmButton.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor");
//     mConfirmButton.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor");
//     mUIContainer.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
// }
RValue* game::qfl_Script_OnResize_40_anon_40_1100_40_BackgroundSelectState_40_BackgroundSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_1100_40_BackgroundSelectState_40_BackgroundSelectState,
                           self, other, result, argc, args);
    itemselect::Resize(frame, self);
    return frame.Return();
}

// scripts/BackgroundSelectState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BackgroundSelectState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BackgroundSelectState, self, other, result, argc, args);
    return frame.Return();
}
