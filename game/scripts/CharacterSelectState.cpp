// scripts/CharacterSelectState: the screen on which the character to play is picked, pushed by the
// customisation hub over its character select page. Left and right step through the fixed entries
// 0, 44 and 45, the unlocked characters, the locked ones and the everything and random entries,
// writing each step to the saved choice; "select" confirms an unlocked character or a random entry
// and the screen slides out and pops. The page keeps drawing the display and the name that this
// screen moves, recolours and relabels. The shared machinery is in ItemSelect.h.
#include "../Game.h"
#include "ItemSelect.h"

namespace
{
using itemselect::ItemSelectKind;

constexpr double kCharSelectFirstSpecial = 44;

const ItemSelectKind kCharacterSelectKind{
    game::var::mCharSelectArray,
    game::var::mCharSelectIndex,
    game::var::mCharDisplay,
    game::var::mCharName,
    game::var::mCharDisplayOffsetY,
    game::var::mCharNameOffsetY,
    game::var::mInitialCharDisplayOffsetY,
    game::var::mInitialCharNameOffsetY,
    game::var::mCharNumber,
    game::var::mCharacterSelected,
    game::var::GetCharNumberString,
    game::var::IsCharacterExcluded,
    game::var::ChangeCharacter,
    &qfl::Literal<"mCharDisplayOffsetY">,
    &qfl::Literal<"mCharNameOffsetY">,
    game::var::characterIndex,
    game::var::unlockedCharacters,
    game::qfl_Script_is_character_unlocked,
    {0, 44, 45},
    1,
    43,
    {-2, -1},
    46,
    50,
    -130,
    70,
    &qfl::Literal<"CharacterSelectStateAnimOffset">,
    &qfl::Literal<"CharacterSelectStateAnimOffset">,
    &qfl::Literal<"CharacterSelectStateSpikeTopOffset">,
    false,
};

// The special character flags of a confirmation.
// if (saveData.characterIndex >= 44) {
//     saveData.isPlayingDoriziRazaz = saveData.characterIndex == 44;
//     saveData.isPlayingDeVuziro = !saveData.isPlayingDoriziRazaz;
// } else { saveData.isPlayingDoriziRazaz = false; saveData.isPlayingDeVuziro = false; }
void CharacterSelect_SetPlayFlags(qfl::Frame& frame)
{
    using namespace game;
    frame.Line();
    QFLObject* save = itemselect::SaveData();
    const RValue index = qfl::Get(save, var::characterIndex);
    if (!qfl::Less(index, qfl::Real(kCharSelectFirstSpecial)))
    {
        qfl::Set(save, var::isPlayingDoriziRazaz, qfl::Bool(qfl::Equal(index, qfl::Real(44))));
        qfl::Set(save, var::isPlayingDeVuziro, qfl::Bool(!qfl::Truth(qfl::Get(save, var::isPlayingDoriziRazaz))));
    }
    else
    {
        qfl::Set(save, var::isPlayingDoriziRazaz, qfl::Bool(false));
        qfl::Set(save, var::isPlayingDeVuziro, qfl::Bool(false));
    }
}
} // namespace

// function CharacterSelectState(_leftButton, _rightButton, _jumpButton, _movementZone, _charDisplay,
//                               _charName) : GameState() constructor {
//     static GetCharNumberString = ...; static OnEnter = ...; static IsCharacterExcluded = ...;
//     static OnUpdate = ...; static ChangeCharacter = ...; static OnExit = ...; static OnPause = ...;
//     static OnResume = ...; static OnEvent = ...; static OnDraw = ...; static OnResize = ...;
//     mCharSelectArray = []; mCharSelectIndex = 0;
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mCharDisplay = _charDisplay; mCharName = _charName;
//     mCharDisplayOffsetY = mCharDisplay.offset[1]; mCharNameOffsetY = mCharName.offset[1];
//     mInitialCharDisplayOffsetY = mCharDisplay.offset[1]; mInitialCharNameOffsetY = mCharName.offset[1];
//     mConfirmButton = new SelectableOptionsContainer(160, 24);
//     mConfirmButton.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor");
//     mConfirmButton.vAnchor = 1;
//     mUIContainer = -4; mCharNumber = -4;
//     mTopBorderY = 50 + get_offset_y(); mBottomBorderY = -130 - get_offset_y();
//     mAnimProgress = 0; mMulAnimProgress = 1;
//     mArrows = [new CharNavigationArrow(false), new CharNavigationArrow(true)];
//     mElapsed = 0; mTriggerSave = false; mCharacterSelected = false;
//     mRandomChkBox = new UICheckbox(spr_checkbox_off, spr_checkbox_on);
//     mKeyRepeater = new KeyRepeater(mLeftButton, mRightButton, mJumpButton, mMovementZone);
// }
RValue* game::qfl_Script_CharacterSelectState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharacterSelectState, self, other, result, argc, args);
    cls::CharacterSelectState.PrologueFrom(cls::GameState, self, other);
    itemselect::Construct(frame, self, kCharacterSelectKind);
    return frame.Return();
}

// static GetCharNumberString = function(_index) {
//     if (_index >= 46) _index = -1;
//     return string(_index + 1) + "/" + string(46);
// }
RValue* game::qfl_Script_GetCharNumberString_40_anon_40_100_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetCharNumberString_40_anon_40_100_40_CharacterSelectState_40_CharacterSelectState, self,
        other, result, argc, args);
    return frame.Return(itemselect::NumberString(frame, frame.Arg(0), kCharacterSelectKind));
}

// static OnEnter = function() {
//     array_push(mCharSelectArray, 0, 44, 45);
//     for (var i = 3; i < 46; i++) if (is_character_unlocked(i - 2)) array_push(mCharSelectArray, i - 2);
//     for (var i = 3; i < 46; i++) if (!is_character_unlocked(i - 2)) array_push(mCharSelectArray, i - 2);
//     array_push(mCharSelectArray, -2, -1);
//     var found = array_find_index(mCharSelectArray, function(e) { return e == saveData.characterIndex; });
//     mCharSelectIndex = found == -1 ? 0 : found;
//     trigger_event(36, -4);
//     var anim = uiLayoutConfigManager.GetValue("CharacterSelectStateAnimOffset");
//     DoTween(self, EaseOutBack, 0, 0.25, "mCharDisplayOffsetY", mInitialCharDisplayOffsetY,
//             mInitialCharDisplayOffsetY + anim, undefined, undefined);
//     DoTween(self, EaseOutBack, 0, 0.25, "mCharNameOffsetY", mInitialCharNameOffsetY,
//             mInitialCharNameOffsetY + anim, undefined, undefined);
//     DoTween(self, EaseOutBack, 0, 0.25, "mAnimProgress", 0, 1, undefined, undefined);
//     mConfirmButton.AddOption(get_text("confirm"), method(self, CharacterSelectState_Confirm));
//     mConfirmButton.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mConfirmButton.offset[1] = 70;
//     mConfirmButton.Update();
//     mArrows[0].hAnchor = 2; mArrows[0].vAnchor = 1; mArrows[0].offset[1] = -32;
//     mArrows[1].hAnchor = 0; mArrows[1].vAnchor = 1; mArrows[1].offset[1] = -32;
//     mUIContainer = new UIContainer(160, 200);
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor"); mUIContainer.vAnchor = 1;
//     mUIContainer.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mUIContainer.offset[1] = map_range(0, 1, -32, -16, mAnimProgress);
//     mCharNumber = new UIText(GetCharNumberString(mCharSelectIndex), 0.35, 1, 1);
//     mCharNumber.mOutlineOffset = 1; mCharNumber.hAnchor = 1; mCharNumber.vAnchor = 0;
//     mCharNumber.offset[1] = -4;
//     mUIContainer.AddElement(mCharNumber); mUIContainer.AddElement(mArrows[0]);
//     mUIContainer.AddElement(mArrows[1]); mUIContainer.Update();
//     mRandomChkBox.hAnchor = uiLayoutConfigManager.GetValue("SelectStateCheckboxHAnchor");
//     mRandomChkBox.vAnchor = 0; mRandomChkBox.offset[0] = 15;
//     mRandomChkBox.offset[1] = (get_offset_y() + 15) * mAnimProgress;
//     mRandomChkBox.SetSelected(!IsCharacterExcluded());
//     mRandomChkBox.visible = mCharSelectIndex != array_length(mCharSelectArray) - 1;
//     if (mRandomChkBox.visible) mRandomChkBox.visible = is_character_unlocked(mCharSelectArray[mCharSelectIndex])
//         && array_length(saveData.unlockedCharacters) > 1;
//     mRandomChkBox.Update();
//     mRandomChkBox.OnSelect = method(self, CharacterSelectState_ToggleRandom);
//     if (found == -1) { saveData.characterIndex = mCharSelectArray[0]; ChangeCharacter(saveData.characterIndex); }
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_CharacterSelectState_40_CharacterSelectState,
                           self, other, result, argc, args);
    itemselect::Enter(frame, self, kCharacterSelectKind, qfl_Script_CharacterSelectState_Confirm,
                      qfl_Script_CharacterSelectState_ToggleRandom);
    return frame.Return();
}

// static IsCharacterExcluded = function() {
//     var index = saveData.characterIndex;
//     if (index >= 44)
//         return array_find_index(saveData.excludedPremiumCharacters, function(e) { return e == index - 44; }) != -1;
//     return array_find_index(saveData.excludedCharacters, function(e) { return e == index; }) != -1;
// }
RValue* game::qfl_Script_IsCharacterExcluded_40_anon_40_300_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsCharacterExcluded_40_anon_40_300_40_CharacterSelectState_40_CharacterSelectState, self,
        other, result, argc, args);
    frame.Line();
    const RValue index = qfl::Get(itemselect::SaveData(), var::characterIndex);
    frame.Line();
    if (!qfl::Less(index, qfl::Real(kCharSelectFirstSpecial)))
        return frame.Return(qfl::Bool(
            itemselect::ListHolds(frame, var::excludedPremiumCharacters, index - kCharSelectFirstSpecial)));
    frame.Line();
    return frame.Return(qfl::Bool(itemselect::ListHolds(frame, var::excludedCharacters, index)));
}

// static OnUpdate = function() {
//     mElapsed += dt2;
//     mMulAnimProgress += (1 - mMulAnimProgress) * dt2 * 5;
//     mKeyRepeater.Update();
//     mCharDisplay.offset[1] = mCharDisplayOffsetY; mCharDisplay.Update(); mCharDisplay.PostUpdate();
//     mCharName.offset[1] = mCharNameOffsetY;
//     mCharName.mScale += (0.65 - mCharName.mScale) * dt2 * 10;
//     mCharName.mColor = make_colour_rgb(irandom_range(150, 210), irandom_range(150, 210), irandom_range(150, 210));
//     mCharName.Update(); mCharName.PostUpdate();
//     mArrows[0].offset[0] = 120 * (1 - mMulAnimProgress); mArrows[1].offset[0] = 120 * (1 - mMulAnimProgress);
//     mUIContainer.offset[1] = map_range(0, 1, -32, -16, mAnimProgress); mUIContainer.Update();
//     mConfirmButton.offset[1] = map_range(0, 1, 70, 60, mAnimProgress); mConfirmButton.Update();
//     if (inputManager.CheckButtonPressed("left") && !mCharacterSelected) {
//         mCharSelectIndex--; if (mCharSelectIndex < 0) mCharSelectIndex = array_length(mCharSelectArray) - 1;
//         saveData.characterIndex = mCharSelectArray[mCharSelectIndex];
//         mRandomChkBox.SetSelected(!IsCharacterExcluded()); ChangeCharacter(saveData.characterIndex);
//     } else if (inputManager.CheckButtonPressed("right") && !mCharacterSelected) {
//         mCharSelectIndex = (mCharSelectIndex + 1) % array_length(mCharSelectArray);
//         saveData.characterIndex = mCharSelectArray[mCharSelectIndex];
//         mRandomChkBox.SetSelected(!IsCharacterExcluded()); ChangeCharacter(saveData.characterIndex);
//     } else if (inputManager.CheckButtonPressed("select") && mAnimProgress == 1 && mConfirmButton.visible) {
//         if (saveData.characterIndex >= 44) {
//             saveData.isPlayingDoriziRazaz = saveData.characterIndex == 44;
//             saveData.isPlayingDeVuziro = !saveData.isPlayingDoriziRazaz;
//         } else { saveData.isPlayingDoriziRazaz = false; saveData.isPlayingDeVuziro = false; }
//         camera_flash(0.5, 0.5, 14935011);
//         trigger_event(37, -4);
//         mConfirmButton.SelectCurrentOption();
//         mConfirmButton.visible = false; mCharacterSelected = true;
//     }
//     titleMusicManager.Update();
//     mRandomChkBox.visible = mCharSelectIndex != array_length(mCharSelectArray) - 1;
//     if (mRandomChkBox.visible) mRandomChkBox.visible = is_character_unlocked(mCharSelectArray[mCharSelectIndex])
//         && array_length(saveData.unlockedCharacters) > 1;
//     mRandomChkBox.offset[1] = (get_offset_y() + 15) * mAnimProgress; mRandomChkBox.Update();
//     if (mRandomChkBox.visible && inputManager.CheckButtonPressed("includeinrandom")) {
//         mRandomChkBox.SetSelected(!mRandomChkBox.isSelected); mRandomChkBox.OnSelect();
//     }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_400_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_400_40_CharacterSelectState_40_CharacterSelectState,
                           self, other, result, argc, args);
    const RValue dt = itemselect::UpdateStart(frame, self);
    frame.Line();
    const RValue display = qfl::Get(self, var::mCharDisplay);
    itemselect::SetOffset(frame, display, 1, qfl::Get(self, var::mCharDisplayOffsetY));
    frame.CallMember(display, var::Update);
    frame.CallMember(display, var::PostUpdate);
    frame.Line();
    itemselect::UpdateName(frame, self, kCharacterSelectKind, dt);
    itemselect::UpdateRest(frame, self, kCharacterSelectKind, CharacterSelect_SetPlayFlags);
    return frame.Return();
}

// static ChangeCharacter = function(_index) {
//     trigger_event(32, -4);
//     mMulAnimProgress = 0.9; mArrows[0].mElapsed = 0; mArrows[1].mElapsed = 0; mCharName.mScale = 1;
//     mCharNumber.mText = GetCharNumberString(mCharSelectIndex);
//     if (_index == -1 || _index == -2) {
//         mTriggerSave = true; mCharDisplay.SetSprite(_index); mCharDisplay.mColor = c_white;
//         mCharName.mText = get_text(_index == -1 ? "random" : "everything"); mConfirmButton.visible = true;
//     } else {
//         mCharDisplay.SetSprite(_index);
//         if (is_character_unlocked(_index)) {
//             mTriggerSave = true; mCharDisplay.mColor = c_white;
//             mCharName.mText = get_character_display_name(_index); mConfirmButton.visible = true;
//         } else { mCharDisplay.mColor = 0; mCharName.mText = "???"; mConfirmButton.visible = false; }
//     }
// }
RValue* game::qfl_Script_ChangeCharacter_40_anon_40_500_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ChangeCharacter_40_anon_40_500_40_CharacterSelectState_40_CharacterSelectState, self, other,
        result, argc, args);
    const RValue& index = frame.Arg(0);
    itemselect::ChangeStart(frame, self, kCharacterSelectKind);
    const RValue display = qfl::Get(self, var::mCharDisplay);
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
            self, kCharacterSelectKind,
            frame.Call(qfl_Script_get_text, random ? qfl::Literal<"random">() : qfl::Literal<"everything">()), true);
        return frame.Return();
    }
    frame.Line();
    frame.CallMember(display, var::SetSprite, index);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_character_unlocked, index)))
    {
        qfl::Set(self, var::mTriggerSave, qfl::Bool(true));
        qfl::Set(d, var::mColor, qfl::Real(itemselect::kItemSelectWhite));
        itemselect::ShowNameAndConfirm(self, kCharacterSelectKind,
                                       frame.Call(qfl_Script_get_character_display_name, index), true);
    }
    else
    {
        frame.Line();
        qfl::Set(d, var::mColor, qfl::Real(0));
        itemselect::ShowNameAndConfirm(self, kCharacterSelectKind, qfl::Literal<"???">(), false);
    }
    return frame.Return();
}

// function() {   (the "confirm" option's action, bound to the state)
//     DoTween(self, EaseInBack, 0, 0.25, "mAnimProgress", 1, 0, undefined, undefined);
//     DoTween(self, EaseInBack, 0, 0.25, "mCharDisplayOffsetY", mCharDisplayOffsetY,
//             mInitialCharDisplayOffsetY, undefined, undefined);
//     DoTween(self, EaseInBack, 0, 0.25, "mCharNameOffsetY", mCharNameOffsetY, mInitialCharNameOffsetY,
//             method(self, CharacterSelectState_ExitTweenEnd), undefined);
// }
RValue* game::qfl_Script_CharacterSelectState_Confirm(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharacterSelectState_Confirm, self, other, result, argc, args);
    itemselect::ExitTweens(frame, self, kCharacterSelectKind, qfl_Script_CharacterSelectState_ExitTweenEnd);
    return frame.Return();
}

// function() { gameStateManager.PopState(); }   (the exit tween's end, bound to the state)
RValue* game::qfl_Script_CharacterSelectState_ExitTweenEnd(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharacterSelectState_ExitTweenEnd, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// function() {   (the checkbox's OnSelect, bound to the state)
//     mTriggerSave = true;
//     trigger_event(mRandomChkBox.isSelected ? 50 : 51, -4);
//     var premium = saveData.characterIndex >= 44;
//     var list = premium ? saveData.excludedPremiumCharacters : saveData.excludedCharacters;
//     var value = premium ? saveData.characterIndex - 44 : saveData.characterIndex;
//     if (mRandomChkBox.isSelected) {
//         var at = array_find_index(list, function(e) { return e == value; });
//         if (at != -1) array_delete(list, at, 1);
//     } else array_push(list, value);
// }
RValue* game::qfl_Script_CharacterSelectState_ToggleRandom(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharacterSelectState_ToggleRandom, self, other, result, argc, args);
    const RValue index = qfl::Get(itemselect::SaveData(), var::characterIndex);
    if (!qfl::Less(index, qfl::Real(kCharSelectFirstSpecial)))
        itemselect::Toggle(frame, self, var::excludedPremiumCharacters, index - kCharSelectFirstSpecial);
    else
        itemselect::Toggle(frame, self, var::excludedCharacters, index);
    return frame.Return();
}

// static OnExit = function() {
//     if (mTriggerSave) { saveData.characterTimeStamp = date_current_datetime(); saveData.SaveToFile(); }
//     mCharDisplay.offset[1] = mInitialCharDisplayOffsetY; mCharName.offset[1] = mInitialCharNameOffsetY;
//     mUIContainer.Cleanup(); mConfirmButton.Cleanup();
//     mRandomChkBox = undefined;
// }
// (The containers of a visit own lists: they go with the state, or each visit would leak them.)
RValue* game::qfl_Script_OnExit_40_anon_40_600_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_600_40_CharacterSelectState_40_CharacterSelectState,
                           self, other, result, argc, args);
    itemselect::ExitSave(frame, self);
    frame.Line();
    itemselect::SetOffset(frame, qfl::Get(self, var::mCharDisplay), 1, qfl::Get(self, var::mInitialCharDisplayOffsetY));
    itemselect::SetOffset(frame, qfl::Get(self, var::mCharName), 1, qfl::Get(self, var::mInitialCharNameOffsetY));
    itemselect::ExitRelease(frame, self);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_700_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_700_40_CharacterSelectState_40_CharacterSelectState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {
//     if (saveData.characterIndex >= 44 && is_character_unlocked(saveData.characterIndex)) {
//         mCharDisplay.mColor = c_white;
//         mCharName.mText = get_character_display_name(saveData.characterIndex);
//         mConfirmButton.visible = true;
//     }
// }
RValue* game::qfl_Script_OnResume_40_anon_40_800_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_800_40_CharacterSelectState_40_CharacterSelectState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue index = qfl::Get(itemselect::SaveData(), var::characterIndex);
    if (qfl::Less(index, qfl::Real(kCharSelectFirstSpecial)) ||
        !qfl::Truth(frame.Call(qfl_Script_is_character_unlocked, index)))
        return frame.Return();
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mCharDisplay)), var::mColor, qfl::Real(itemselect::kItemSelectWhite));
    itemselect::ShowNameAndConfirm(self, kCharacterSelectKind, frame.Call(qfl_Script_get_character_display_name, index),
                                   true);
    return frame.Return();
}

// static OnEvent = function(_message) {
//     sfxManager.OnEvent(_message); titleMusicManager.OnEvent(_message);
//     if (_message.evt == 55) mCharDisplay.OnBeat();
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_900_40_CharacterSelectState_40_CharacterSelectState,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    itemselect::ForwardToManagers(frame, message);
    frame.Line();
    if (qfl::Equal(qfl::Get(message, var::evt), qfl::Real(evt::kBeat)))
        frame.CallMember(qfl::Get(self, var::mCharDisplay), var::OnBeat);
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
RValue* game::qfl_Script_OnDraw_40_anon_40_1000_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_1000_40_CharacterSelectState_40_CharacterSelectState,
                           self, other, result, argc, args);
    itemselect::Draw(frame, self, kCharacterSelectKind);
    return frame.Return();
}

// static OnResize = function() {
//     mConfirmButton.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor");
//     mConfirmButton.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("SelectStateHAnchor");
//     mUIContainer.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
// }
RValue* game::qfl_Script_OnResize_40_anon_40_1100_40_CharacterSelectState_40_CharacterSelectState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_1100_40_CharacterSelectState_40_CharacterSelectState,
                           self, other, result, argc, args);
    itemselect::Resize(frame, self);
    return frame.Return();
}

// scripts/CharacterSelectState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_CharacterSelectState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CharacterSelectState, self, other, result, argc, args);
    return frame.Return();
}
