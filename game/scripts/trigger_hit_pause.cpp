// scripts/trigger_hit_pause: starts a hit pause, an o_HitPause instance that lives for the pause's
// length; the game manager's begin step holds dt at 0 while one exists.
#include "../Game.h"

// function trigger_hit_pause(duration) {
//     if (is_undefined(duration)) duration = 0;
//     var inst = instance_create(0, 0, o_HitPause);
//     inst.mDuration = duration;
// }
// A call without a length pauses for the one frame whose step ends it: an undefined length never
// compares as reached, and the pause would hold the game for good.
RValue* game::qfl_Script_trigger_hit_pause(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_trigger_hit_pause, self, other, result, argc, args);
    RValue duration = frame.Arg(0);
    frame.Line();
    if (qfl::IsUndefined(duration)) duration = qfl::Real(0);
    frame.Line();
    const RValue inst =
        frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_HitPause.Ref());
    frame.Line();
    qfl::Set(qfl::ToObject(inst), var::mDuration, duration);
    return frame.Return();
}

// scripts/trigger_hit_pause (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_trigger_hit_pause(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_trigger_hit_pause, self, other, result, argc, args);
    return frame.Return();
}
