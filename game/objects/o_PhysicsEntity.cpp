// objects/o_PhysicsEntity: the parent of the hitbox-physics objects. Its Create gives an instance
// its hitbox list with a hitbox of its own sprite, its velocity (units per second), its collision
// targets, its bounce flag, a default OnCollision and UpdatePhysics, the step that moves it by its
// velocity over the frame's dt.
#include "../Game.h"

// Create
// mHitboxs = ds_list_create();
// mCollisionTargets = [];
// mBounce = false;
// make_hitbox(sprite_index, id);
// mVel = new Vec2();
// OnCollision = function(event) {};
// UpdatePhysics = function() { ... };
void game::qfl_Object_o_PhysicsEntity_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PhysicsEntity_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mHitboxs, frame.Call(fn::ds_list_create));
    frame.Line();
    qfl::Set(self, var::mCollisionTargets, frame.Call(fn::array_create, qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mBounce, qfl::Bool(false));
    frame.Line();
    frame.Call(qfl_Script_make_hitbox, qfl::GetBuiltin(self, builtin::sprite_index), qfl::GetBuiltin(self, builtin::id));
    frame.Line();
    qfl::Set(self, var::mVel, frame.New(cls::Vec2));
    frame.Line();
    RValue onCollision;
    qfl::MakeMethod(&onCollision, qfl_Script_o_PhysicsEntity_OnCollision, self);
    qfl::Set(self, var::OnCollision, onCollision);
    frame.Line();
    RValue updatePhysics;
    qfl::MakeMethod(&updatePhysics, qfl_Script_o_PhysicsEntity_UpdatePhysics, self);
    qfl::Set(self, var::UpdatePhysics, updatePhysics);
}

// function(event) {}
RValue* game::qfl_Script_o_PhysicsEntity_OnCollision(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhysicsEntity_OnCollision, self, other, result, argc, args);
    return frame.Return();
}

// function() {
//     x += mVel.x * dt;
//     y += mVel.y * dt;
// }
RValue* game::qfl_Script_o_PhysicsEntity_UpdatePhysics(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhysicsEntity_UpdatePhysics, self, other, result, argc, args);
    const RValue vel = qfl::Get(self, var::mVel);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    qfl::SetBuiltin(self, builtin::x, qfl::GetBuiltin(self, builtin::x) + qfl::Get(vel, var::x) * dt);
    frame.Line();
    qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(self, builtin::y) + qfl::Get(vel, var::y) * dt);
    return frame.Return();
}

// Clean Up
// ds_list_destroy(mHitboxs);
void game::qfl_Object_o_PhysicsEntity_CleanUp_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PhysicsEntity_CleanUp_0, self, other);
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mHitboxs));
}
