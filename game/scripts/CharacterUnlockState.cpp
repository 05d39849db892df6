// scripts/CharacterUnlockState: the gachapon sequence that turns tickets into a new character: the
// machine spins up and is squeezed, a capsule drops, a tap opens it on the new character's idle
// animation over the turning sun rays, a second tap turns the hub to its character select page and
// closes the screen, whose exit writes the save file. The sequence is the family's (UnlockScreen.h).
#include "UnlockScreen.h"

namespace
{
// mCharSprite = asset_get_index("s_" + get_character_asset_name(mUnlockedCharIndex) + "Idle");
void CharacterUnlock_Sprite(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    const RValue name = qfl::Text("s_") +
                        frame.Call(qfl_Script_get_character_asset_name, qfl::Get(self, var::mUnlockedCharIndex)) +
                        qfl::Text("Idle");
    qfl::Set(self, var::mCharSprite, frame.Call(fn::asset_get_index, name));
}

// var f = floor(10 * mElapsed) mod sprite_get_number(mCharSprite);
// draw_sprite_ext(mCharSprite, f, get_screen_center_x(), mCapsuleY + 34, mCharScale, mCharScale, 0, c_white, 1);
void CharacterUnlock_Reveal(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    const RValue sprite = qfl::Get(self, var::mCharSprite);
    RValue f = frame.Call(fn::floor, qfl::Get(self, var::mElapsed) * 10);
    f %= frame.Call(fn::sprite_get_number, sprite);
    frame.Line();
    const RValue scale = qfl::Get(self, var::mCharScale);
    frame.Call(fn::draw_sprite_ext, sprite, f, frame.Call(qfl_Script_get_screen_center_x),
               qfl::Get(self, var::mCapsuleY) + 34, scale, scale, qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
}

const unlockscreen::Family kCharacterUnlockFamily = {&game::var::UnlockCharacter, &game::var::mUnlockedCharIndex, 5,
                                                     CharacterUnlock_Sprite, CharacterUnlock_Reveal};
} // namespace

// function CharacterUnlockState(_gachapon, _pages, _left, _right, _jump, _zone) : GameState() constructor {
//     <the family's fields, mCharSprite = -4 among them>;
//     mUnlockedCharIndex = 0;
// }
RValue* game::qfl_Script_CharacterUnlockState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharacterUnlockState, self, other, result, argc, args);
    cls::CharacterUnlockState.PrologueFrom(cls::GameState, self, other);
    unlockscreen::Build(frame, self, true);
    frame.Line();
    qfl::Set(self, var::mUnlockedCharIndex, qfl::Real(0));
    return frame.Return();
}

// static OnEnter = function() { <the spin-up> }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_CharacterUnlockState_40_CharacterUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_CharacterUnlockState_40_CharacterUnlockState,
                           self, other, result, argc, args);
    unlockscreen::SpinUp(frame, self);
    return frame.Return();
}

// static UnlockCharacter = function() {
//     mUnlockedCharIndex = get_random_locked_character();
//     if (mUnlockedCharIndex == -1) return;
//     if (saveData.characterIndex >= 0) {
//         saveData.characterTimeStamp = date_current_datetime();
//         saveData.characterIndex = mUnlockedCharIndex;
//         saveData.isPlayingDoriziRazaz = false;
//         saveData.isPlayingDeVuziro = false;
//     }
//     saveData.tickets -= get_unlock_cost();
//     unlock_character(mUnlockedCharIndex);
// }
// With nothing locked there is nothing to pay for. The two special characters' flags go with the
// choice they stood for: left set, the start-up would bring the special character back.
RValue* game::qfl_Script_UnlockCharacter_40_anon_40_200_40_CharacterUnlockState_40_CharacterUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_UnlockCharacter_40_anon_40_200_40_CharacterUnlockState_40_CharacterUnlockState, self, other,
        result, argc, args);
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    qfl::Set(self, var::mUnlockedCharIndex, frame.Call(qfl_Script_get_random_locked_character));
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::mUnlockedCharIndex), qfl::Real(-1))) return frame.Return();
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(save, var::characterIndex), qfl::Real(0)))
    {
        frame.Line();
        qfl::Set(save, var::characterTimeStamp, frame.Call(fn::date_current_datetime));
        frame.Line();
        qfl::Set(save, var::characterIndex, qfl::Get(self, var::mUnlockedCharIndex));
        frame.Line();
        qfl::Set(save, var::isPlayingDoriziRazaz, qfl::Bool(false));
        qfl::Set(save, var::isPlayingDeVuziro, qfl::Bool(false));
    }
    frame.Line();
    qfl::Set(save, var::tickets, qfl::Get(save, var::tickets) - frame.Call(qfl_Script_get_unlock_cost));
    frame.Line();
    frame.Call(qfl_Script_unlock_character, qfl::Get(self, var::mUnlockedCharIndex));
    return frame.Return();
}

// static OnUpdate = function(_dt) { <the per-frame update> }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_CharacterUnlockState_40_CharacterUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_CharacterUnlockState_40_CharacterUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Update(frame, self, kCharacterUnlockFamily);
    return frame.Return();
}

// static OnExit = function() { <the exit> }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_CharacterUnlockState_40_CharacterUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_CharacterUnlockState_40_CharacterUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Exit(frame, self, nullptr);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_CharacterUnlockState_40_CharacterUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_CharacterUnlockState_40_CharacterUnlockState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_CharacterUnlockState_40_CharacterUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_CharacterUnlockState_40_CharacterUnlockState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) { <the event forwarding> }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_CharacterUnlockState_40_CharacterUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_CharacterUnlockState_40_CharacterUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Forward(frame, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() { <the veils, the machine, the capsule, the backdrop and the character> }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_CharacterUnlockState_40_CharacterUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_CharacterUnlockState_40_CharacterUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Draw(frame, self, kCharacterUnlockFamily);
    return frame.Return();
}

// scripts/CharacterUnlockState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_CharacterUnlockState(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CharacterUnlockState, self, other, result, argc, args);
    return frame.Return();
}
