// scripts/is_character_unlocked: whether the player owns a character: the two special characters
// (44 and up) always, the others when unlockedCharacters of the save holds them.
#include "../Game.h"

#include "UnlockMarks.h"

namespace
{
// Characters from this index on are always unlocked.
constexpr int32_t kAlwaysUnlockedCharacter = 44;
} // namespace

// function is_character_unlocked(index) {
//     if (index >= 44) return true;
//     var list = saveData.unlockedCharacters;
//     var n = is_array(list) ? array_length(list) : 0;
//     for (var i = 0; i < n; i++) if (list[i] == index) return true;
//     return false;
// }
RValue* game::qfl_Script_is_character_unlocked(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_character_unlocked, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    frame.Line();
    if (qfl::GreaterEqual(index, qfl::Real(kAlwaysUnlockedCharacter))) return frame.Return(qfl::Bool(true));
    frame.Line();
    const RValue list = qfl::Get(qfl::Global(glob::saveData), var::unlockedCharacters);
    frame.Line();
    const bool isArray = qfl::IsArray(list);
    frame.Line();
    if (isArray && qfl::ArrayHolds(list, index)) return frame.Return(qfl::Bool(true));
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// is_character_unlocked of 0 .. count - 1: the list's test below 44, true from 44 on.
void unlockmarks::Characters(bool* unlocked, int32_t count)
{
    const RValue list = qfl::Get(qfl::Global(game::glob::saveData), game::var::unlockedCharacters);
    const int32_t listed = count < kAlwaysUnlockedCharacter ? count : kAlwaysUnlockedCharacter;
    qfl::ArrayHeldNumbers(qfl::IsArray(list) ? list : qfl::Undefined(), 0, listed, unlocked);
    for (int32_t i = listed; i < count; ++i)
        unlocked[i] = true;
}

// scripts/is_character_unlocked (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_character_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_character_unlocked, self, other, result, argc, args);
    return frame.Return();
}
