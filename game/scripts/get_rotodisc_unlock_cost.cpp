// scripts/get_rotodisc_unlock_cost: the ticket price of the next rotodisc unlock: 5 more per rotodisc owned, at most 200.
#include "../Game.h"

// function get_rotodisc_unlock_cost() {
//     var list = saveData.unlockedRotodiscs;
//     var n = is_array(list) ? array_length(list) : 0;
//     if (n < 8) return min(200, 15 + 5 * (n - 1));
//     return min(200, 50 + 5 * (n - 8));
// }
RValue* game::qfl_Script_get_rotodisc_unlock_cost(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_rotodisc_unlock_cost, self, other, result, argc, args);
    frame.Line();
    const RValue list = qfl::Get(qfl::Global(glob::saveData), var::unlockedRotodiscs);
    frame.Line();
    const RValue n = qfl::Truth(frame.Call(fn::is_array, list)) ? frame.Call(fn::array_length, list) : qfl::Real(0);
    frame.Line();
    if (qfl::Less(n, qfl::Real(8))) return frame.Return(frame.Call(fn::min, qfl::Real(200), qfl::Real(15) + (n - 1) * 5));
    frame.Line();
    return frame.Return(frame.Call(fn::min, qfl::Real(200), qfl::Real(50) + (n - 8) * 5));
}

// scripts/get_rotodisc_unlock_cost (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_get_rotodisc_unlock_cost(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_rotodisc_unlock_cost, self, other, result, argc, args);
    return frame.Return();
}
