// objects/o_TitleRoto: a rotodisc of the title screen, handed out by its object pool. Its Create
// defines Start, which resets it for a new use.
#include "../Game.h"

// Create
// event_inherited();
// Start = function() {
//     image_index = 0;
// };
void game::qfl_Object_o_TitleRoto_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TitleRoto_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    RValue start;
    qfl::MakeMethod(&start, qfl_Script_o_TitleRoto_Start, self);
    qfl::Set(self, var::Start, start);
}

// function() {
//     image_index = 0;
// }
RValue* game::qfl_Script_o_TitleRoto_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TitleRoto_Start, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    return frame.Return();
}
