// scripts/instance_create: the game's way of creating instances, always on the room layer
// "Instances".
#include "../Game.h"

// function instance_create(x, y, obj) {
//     return instance_create_layer(x, y, "Instances", obj);
// }
RValue* game::qfl_Script_instance_create(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_instance_create, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::instance_create_layer, frame.Arg(0), frame.Arg(1),
                                   qfl::Text("Instances"), frame.Arg(2)));
}

// scripts/instance_create (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_instance_create(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_instance_create, self, other, result, argc, args);
    return frame.Return();
}
