// scripts/haptics: the haptic feedback; haptics_init makes its object, which hears the bus.
#include "../Game.h"

// function haptics_init() { instance_create_depth(0, 0, 0, o_Haptics); }
RValue* game::qfl_Script_haptics_init(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_haptics_init, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::instance_create_depth, qfl::Real(0), qfl::Real(0), qfl::Real(0), obj::o_Haptics.Ref());
    return frame.Return();
}

// scripts/haptics (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_haptics(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_haptics, self, other, result, argc, args);
    return frame.Return();
}
