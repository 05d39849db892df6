// scripts/is_background_unlocked: whether the player owns a background: when unlockedBackgrounds of
// the save holds its index.
#include "../Game.h"

#include "UnlockMarks.h"

// function is_background_unlocked(index) {
//     var list = saveData.unlockedBackgrounds;
//     var n = is_array(list) ? array_length(list) : 0;
//     for (var i = 0; i < n; i++) if (list[i] == index) return true;
//     return false;
// }
RValue* game::qfl_Script_is_background_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_background_unlocked, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    frame.Line();
    const RValue list = qfl::Get(qfl::Global(glob::saveData), var::unlockedBackgrounds);
    frame.Line();
    const RValue n =
        qfl::Truth(frame.Call(fn::is_array, list)) ? frame.Call(fn::array_length, list) : qfl::Real(0);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        if (qfl::Equal(frame.Call(fn::array_get, list, i), index)) return frame.Return(qfl::Bool(true));
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// is_background_unlocked of 0 .. count - 1.
void unlockmarks::Backgrounds(bool* unlocked, int32_t count)
{
    const RValue list = qfl::Get(qfl::Global(game::glob::saveData), game::var::unlockedBackgrounds);
    qfl::ArrayHeldNumbers(qfl::IsArray(list) ? list : qfl::Undefined(), 0, count, unlocked);
}

// scripts/is_background_unlocked (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_background_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_background_unlocked, self, other, result, argc, args);
    return frame.Return();
}
