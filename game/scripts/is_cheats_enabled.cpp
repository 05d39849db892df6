// scripts/is_cheats_enabled: cheats are on while an instance of the cheat object exists.
#include "../Game.h"

// function is_cheats_enabled() { return instance_exists(o_ArcadeCheats); }
RValue* game::qfl_Script_is_cheats_enabled(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_cheats_enabled, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::instance_exists, obj::o_ArcadeCheats.Ref()));
}

// scripts/is_cheats_enabled (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_cheats_enabled(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_cheats_enabled, self, other, result, argc, args);
    return frame.Return();
}
