// scripts/ArcadeCheats: cheats are on while an instance of the cheat object exists, and god mode
// is that instance's switch.
#include "../Game.h"

// function is_cheats_enabled() { return bool(instance_exists(o_ArcadeCheats)); }
RValue* game::qfl_Script_is_cheats_enabled(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_cheats_enabled, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Truth(frame.Call(fn::instance_exists, obj::o_ArcadeCheats.Ref()))));
}

// function is_god_mode_enabled() {
//     if (!instance_exists(o_ArcadeCheats)) return false;
//     return bool(o_ArcadeCheats.mGodModeEnabled);
// }
RValue* game::qfl_Script_is_god_mode_enabled(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_god_mode_enabled, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_ArcadeCheats.Ref())))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    const RValue cheats = frame.Call(fn::instance_find, obj::o_ArcadeCheats.Ref(), qfl::Real(0));
    return frame.Return(qfl::Bool(qfl::Truth(qfl::Get(cheats, var::mGodModeEnabled))));
}

// scripts/ArcadeCheats (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_ArcadeCheats(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ArcadeCheats, self, other, result, argc, args);
    return frame.Return();
}
