// scripts/get_background_unlock_cost: the ticket price of the next background unlock: 5 more per background owned, at most 200.
#include "../Game.h"

// function get_background_unlock_cost() {
//     var list = saveData.unlockedBackgrounds;
//     var n = is_array(list) ? array_length(list) : 0;
//     return min(200, 15 + 5 * (n - 1));
// }
RValue* game::qfl_Script_get_background_unlock_cost(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_background_unlock_cost, self, other, result, argc, args);
    frame.Line();
    const RValue list = qfl::Get(qfl::Global(glob::saveData), var::unlockedBackgrounds);
    frame.Line();
    const RValue n = qfl::Truth(frame.Call(fn::is_array, list)) ? frame.Call(fn::array_length, list) : qfl::Real(0);
    frame.Line();
    return frame.Return(frame.Call(fn::min, qfl::Real(200), qfl::Real(15) + (n - 1) * 5));
}

// scripts/get_background_unlock_cost (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_get_background_unlock_cost(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_background_unlock_cost, self, other, result, argc, args);
    return frame.Return();
}
