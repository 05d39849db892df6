// scripts/CollisionEvent: the record in which a box test reports what it found, and the per-frame
// pool of them, CollisionEventPool, which the game manager rewinds at every Begin Step. A record
// handed out again keeps every member of its previous use.
#include "../Game.h"

// function CollisionEvent() constructor {
//     static GetOtherObjectIndex = function() { return otherHitbox._obj.object_index; };
//     contactTime = 0;
//     thisHitbox = noone;
//     otherHitbox = noone;
//     collisionDepth = -1;
//     contactNormal = new Vec2();
//     thisVel = new Vec2();
//     otherVel = new Vec2();
// }
RValue* game::qfl_Script_CollisionEvent(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CollisionEvent, self, other, result, argc, args);
    cls::CollisionEvent.Prologue(self);
    frame.Line();
    qfl::Set(self, var::contactTime, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::thisHitbox, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::otherHitbox, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::collisionDepth, qfl::Real(-1));
    frame.Line();
    qfl::Set(self, var::contactNormal, frame.New(cls::Vec2));
    frame.Line();
    qfl::Set(self, var::thisVel, frame.New(cls::Vec2));
    frame.Line();
    qfl::Set(self, var::otherVel, frame.New(cls::Vec2));
    return frame.Return();
}

// static GetOtherObjectIndex = function() {
//     return otherHitbox._obj.object_index;
// }
RValue* game::qfl_Script_GetOtherObjectIndex_40_anon_40_60_40_CollisionEvent_40_CollisionEvent(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetOtherObjectIndex_40_anon_40_60_40_CollisionEvent_40_CollisionEvent,
                           self, other, result, argc, args);
    frame.Line();
    const RValue owner = qfl::Get(qfl::Get(self, var::otherHitbox), var::_obj);
    return frame.Return(qfl::Get(owner, var::object_index));
}

// function get_collision_event() {
//     return CollisionEventPool.Get();
// }
RValue* game::qfl_Script_get_collision_event(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_collision_event, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.CallMember(qfl::Global(glob::CollisionEventPool), var::Get));
}

// scripts/CollisionEvent (top-level code): the file only declares its constructor; start-up makes
// CollisionEventPool.
RValue* game::qfl_GlobalScript_CollisionEvent(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CollisionEvent, self, other, result, argc, args);
    return frame.Return();
}
