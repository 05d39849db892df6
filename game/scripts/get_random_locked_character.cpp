// scripts/get_random_locked_character: the character the next unlock gives: a dated special while it is
// locked on its dates, else a random locked one; -1 when none is locked. The unit's top-level code
// builds `specialCharacterUnlocks`.
#include "../Game.h"

#include "LockedPicker.h"

namespace
{
// The dated specials in the order they are tried (-1: any day, month or year).
const lockedpicker::Special kLockedCharacterSpecials[6] = {{30, 9, 9, 8, -1}, {33, 31, 31, 10, -1}, {34, 25, 25, 12, -1}, {37, 26, 31, 8, -1}, {39, -1, -1, 12, -1}, {43, -1, -1, 5, 2025}};
} // namespace

// function get_random_locked_character() {
//     <the locked-item pick over the indices below array_length(characters) - 2, with is_character_unlocked and specialCharacterUnlocks>
// }
RValue* game::qfl_Script_get_random_locked_character(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_random_locked_character, self, other, result, argc, args);
    frame.Line();
    const RValue bound = frame.Call(fn::array_length, qfl::Global(glob::characters)) - 2;
    return frame.Return(lockedpicker::Pick(frame, bound, unlockmarks::Characters, qfl::Global(glob::specialCharacterUnlocks)));
}

// scripts/get_random_locked_character (top-level code):
// specialCharacterUnlocks = [
//     new SpecialUnlock(30, is_character_unlocked, 9, 9, 8),            (Merlion, 9 August)
//     new SpecialUnlock(33, is_character_unlocked, 31, 31, 10),         (Lebooski, 31 October)
//     new SpecialUnlock(34, is_character_unlocked, 25, 25, 12),         (Santa, 25 December)
//     new SpecialUnlock(37, is_character_unlocked, 26, 31, 8),          (GoodBoi, 26 to 31 August)
//     new SpecialUnlock(39, is_character_unlocked, undefined, undefined, 12),   (Sunny, December)
//     new SpecialUnlock(43, is_character_unlocked, undefined, undefined, 5, 2025), (FuzzBuzz, May 2025)
// ];
RValue* game::qfl_GlobalScript_get_random_locked_character(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_random_locked_character, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::specialCharacterUnlocks, lockedpicker::Specials(frame, qfl_Script_is_character_unlocked, kLockedCharacterSpecials));
    return frame.Return();
}
