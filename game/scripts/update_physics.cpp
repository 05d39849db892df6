// scripts/update_physics: the physics step of every entity, one after another in the engine's
// instance order, and a radius query over instances. An entity's step that is still the one its
// Create bound is called directly, as the method call would run it.
#include "../Game.h"

// function update_physics() {
//     with (o_PhysicsEntity) UpdatePhysics();
// }
RValue* game::qfl_Script_update_physics(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_update_physics, self, other, result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_PhysicsEntity.Ref()); with.Next();)
    {
        frame.Line();
        QFLObject* const entity = frame.Self();
        if (qfl::IsMethodOf(qfl::Get(entity, var::UpdatePhysics), qfl_Script_o_PhysicsEntity_UpdatePhysics,
                            entity))
        {
            RValue ignored;
            qfl::CallScript(qfl_Script_o_PhysicsEntity_UpdatePhysics, entity, entity, &ignored);
        }
        else
            frame.CallMember(entity, var::UpdatePhysics);
    }
    return frame.Return();
}

// function get_surrounding_instances(inst, obj, radius, list) {
//     var limit = radius * radius;
//     with (obj) {
//         if (id == inst) continue;
//         if (point_distance_sq(x, y, inst.x, inst.y) < limit) ds_list_add(list, id);
//     }
// }
RValue* game::qfl_Script_get_surrounding_instances(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_surrounding_instances, self, other, result, argc, args);
    const RValue inst = frame.Arg(0);
    const RValue list = frame.Arg(3);
    frame.Line();
    const RValue limit = frame.Arg(2) * frame.Arg(2);
    frame.Line();
    for (qfl::With with(frame, frame.Arg(1)); with.Next();)
    {
        QFLObject* const j = frame.Self();
        const RValue id = qfl::GetBuiltin(j, builtin::id);
        frame.Line();
        if (qfl::Equal(id, inst)) continue;
        frame.Line();
        const RValue distance =
            frame.Call(qfl_Script_point_distance_sq, qfl::GetBuiltin(j, builtin::x),
                       qfl::GetBuiltin(j, builtin::y), qfl::Get(inst, var::x), qfl::Get(inst, var::y));
        if (qfl::Less(distance, limit)) frame.Call(fn::ds_list_add, list, id);
    }
    return frame.Return();
}

// scripts/update_physics (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_update_physics(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_update_physics, self, other, result, argc, args);
    return frame.Return();
}
