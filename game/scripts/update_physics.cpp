// scripts/update_physics: the physics step of every active physics entity (object 43 and its
// children), once per frame.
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
        frame.CallMember(frame.Self(), var::UpdatePhysics);
    return frame.Return();
}

// scripts/update_physics (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_update_physics(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_update_physics, self, other, result, argc, args);
    return frame.Return();
}
