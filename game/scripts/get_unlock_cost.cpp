// scripts/get_unlock_cost: the ticket price of the next character unlock: 5 more per character owned, at most 200.
#include "../Game.h"

// function get_unlock_cost() {
//     var list = saveData.unlockedCharacters;
//     var n = is_array(list) ? array_length(list) : 0;
//     if (n < 19) return min(200, 10 + 5 * (n - 1));
//     return min(200, 100 + 5 * (n - 19));
// }
RValue* game::qfl_Script_get_unlock_cost(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_unlock_cost, self, other, result, argc, args);
    frame.Line();
    const RValue list = qfl::Get(qfl::Global(glob::saveData), var::unlockedCharacters);
    frame.Line();
    const RValue n = qfl::Truth(frame.Call(fn::is_array, list)) ? frame.Call(fn::array_length, list) : qfl::Real(0);
    frame.Line();
    if (qfl::Less(n, qfl::Real(19))) return frame.Return(frame.Call(fn::min, qfl::Real(200), qfl::Real(10) + (n - 1) * 5));
    frame.Line();
    return frame.Return(frame.Call(fn::min, qfl::Real(200), qfl::Real(100) + (n - 19) * 5));
}

// scripts/get_unlock_cost (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_get_unlock_cost(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_unlock_cost, self, other, result, argc, args);
    return frame.Return();
}
