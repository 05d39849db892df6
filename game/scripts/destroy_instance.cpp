// scripts/destroy_instance: destroys the calling instance, with its Destroy event.
#include "../Game.h"

// function destroy_instance() {
//     instance_destroy(id);
// }
RValue* game::qfl_Script_destroy_instance(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_destroy_instance, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::instance_destroy, qfl::GetBuiltin(self, builtin::id));
    return frame.Return();
}

// scripts/destroy_instance (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_destroy_instance(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_destroy_instance, self, other, result, argc, args);
    return frame.Return();
}
