// scripts/is_rotodisc_unlocked: whether the player owns a rotodisc type: when unlockedRotodiscs of
// the save holds it.
#include "../Game.h"

#include "UnlockMarks.h"

// function is_rotodisc_unlocked(index) {
//     var list = saveData.unlockedRotodiscs;
//     var n = is_array(list) ? array_length(list) : 0;
//     for (var i = 0; i < n; i++) if (list[i] == index) return true;
//     return false;
// }
RValue* game::qfl_Script_is_rotodisc_unlocked(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_rotodisc_unlocked, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    frame.Line();
    const RValue list = qfl::Get(qfl::Global(glob::saveData), var::unlockedRotodiscs);
    frame.Line();
    const bool isArray = qfl::IsArray(list);
    frame.Line();
    if (isArray && qfl::ArrayHolds(list, index)) return frame.Return(qfl::Bool(true));
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// is_rotodisc_unlocked of 0 .. count - 1.
void unlockmarks::Rotodiscs(bool* unlocked, int32_t count)
{
    const RValue list = qfl::Get(qfl::Global(game::glob::saveData), game::var::unlockedRotodiscs);
    qfl::ArrayHeldNumbers(qfl::IsArray(list) ? list : qfl::Undefined(), 0, count, unlocked);
}

// scripts/is_rotodisc_unlocked (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_rotodisc_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_rotodisc_unlocked, self, other, result, argc, args);
    return frame.Return();
}
