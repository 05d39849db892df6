// scripts/GlitchPlayerImageSpawner: the phantom round's after-image of the player. Every scoring
// landing after the round's first clears the image still on screen and shows a fresh one from its
// pool.
#include "../Game.h"

// function GlitchPlayerImageSpawner() constructor {
//     static OnEvent = ...;
//     mTriggerCount = 0;
// }
RValue* game::qfl_Script_GlitchPlayerImageSpawner(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GlitchPlayerImageSpawner, self, other, result, argc, args);
    cls::GlitchPlayerImageSpawner.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mTriggerCount, qfl::Real(0));
    return frame.Return();
}

// static OnEvent = function(message) {
//     if (message.evt != 11) return;
//     if (mTriggerCount > 0) {
//         instance_deactivate_object(o_PhantomPlayerFx);
//         pools[? o_PhantomPlayerFx].Spawn();
//     }
//     mTriggerCount += 1;
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_GlitchPlayerImageSpawner_40_GlitchPlayerImageSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_100_40_GlitchPlayerImageSpawner_40_GlitchPlayerImageSpawner, self,
        other, result, argc, args);
    frame.Line();
    if (qfl::NotEqual(qfl::Get(frame.Arg(0), var::evt), qfl::Real(11))) return frame.Return();
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mTriggerCount), qfl::Real(0)))
    {
        frame.Line();
        frame.Call(fn::instance_deactivate_object, obj::o_PhantomPlayerFx.Ref());
        frame.Line();
        const RValue pool =
            frame.Call(fn::ds_map_find_value, qfl::Global(glob::pools), obj::o_PhantomPlayerFx.Ref());
        frame.CallMember(pool, var::Spawn);
    }
    frame.Line();
    qfl::Set(self, var::mTriggerCount, qfl::Get(self, var::mTriggerCount) + 1);
    return frame.Return();
}

// scripts/GlitchPlayerImageSpawner (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GlitchPlayerImageSpawner(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GlitchPlayerImageSpawner, self, other, result, argc, args);
    return frame.Return();
}
