// objects/o_PhysicsEntity: everything that moves by a velocity and collides by axis-aligned boxes.
// Create gives the entity its hitbox list (the first box from its sprite), its velocity, its
// collision targets and flags, and the bound methods of its per-frame step: detection against the
// targets' boxes, the response to contacts with static colliders (a slide, or a bounce that ends
// the step at the contact), the OnCollision callbacks and the integration of the position. Clean Up
// frees the two lists.
#include "../Game.h"
#include "../scripts/AabbBoxes.h"

namespace
{
// list[| i], a list and position read in place as the built-in reads them.
RValue PhysicsEntry(const qfl::Frame& frame, const RValue& list, const RValue& i)
{
    return qfl::ListAt(frame, game::fn::ds_list_find_value, list, i);
}

// The owner of a hitbox is a static collider.
bool PhysicsOwnerStatic(const RValue& hitbox)
{
    return qfl::Truth(qfl::Get(qfl::Get(hitbox, game::var::_obj), game::var::mStatic));
}

// A bound method of the entity, stored as its member.
void PhysicsBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}

// self.member(args...) for a member of the entity: while it is still the entity's own method of
// `function` (bound in Create), that function is called directly with the entity as self and other,
// as the method call would run it; anything else the member was replaced with is called as a method.
template <typename... A>
RValue PhysicsCallOwn(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& member,
                      CompiledScriptFunction function, const A&... args)
{
    if (!qfl::IsMethodOf(qfl::Get(self, member), function, self))
        return frame.CallMember(self, member, args...);
    RValue result;
    qfl::CallScript(function, self, self, &result, args...);
    return result;
}

// Whether the entity's own DoCollisionDetection(targets) is known to find nothing and change
// nothing, so that the step may leave it uncalled (its result is then false, or undefined with
// collisions off, both untrue): the collision flag a boolean or number in the entity's own cell,
// and while it is on, the event list a list that holds nothing and each of the targets (none when
// they are no array) a struct whose own objType names an object with no instance for `with` to
// visit. Any other form (a target of another kind, an objType read through an accessor or naming
// instances, a flag or list the call would convert or report) takes the call as before. With
// collisions on, `emptyEvents` is given the cell of the event list found empty.
bool PhysicsDetectsNothing(QFLObject* self, const RValue& targets, const RValue** emptyEvents)
{
    const RValue* enabled = qfl::OwnCell(self, game::var::mCollisionEnabled);
    if (enabled == nullptr || (enabled->Kind() != VALUE_BOOL && enabled->Kind() != VALUE_REAL)) return false;
    if (!qfl::Truth(*enabled)) return true;
    const RValue* events = qfl::OwnCell(self, game::var::_collisionEvents);
    if (events == nullptr || !qfl::ListIsEmpty(*events)) return false;
    const int32_t count = qfl::IsArray(targets) ? qfl::ArrayLength(targets) : 0;
    for (int32_t k = 0; k < count; ++k)
    {
        const RValue* target = qfl::ElementAt(targets, k);
        if (target == nullptr) return false;
        const RValue* type = qfl::OwnCell(*target, game::var::objType);
        if (type == nullptr || !qfl::WithVisitsNothing(*type)) return false;
    }
    *emptyEvents = events;
    return true;
}

// position + velocity * dt, in doubles when all three are reals, as the value operators compute it.
[[gnu::always_inline]] inline RValue PhysicsAdvance(const RValue& position, const RValue& velocity,
                                                    const RValue& dt)
{
    if (position.Kind() == VALUE_REAL && velocity.Kind() == VALUE_REAL && dt.Kind() == VALUE_REAL)
    {
        const double step = velocity.val * dt.val;
        return qfl::Real(position.val + step);
    }
    return position + velocity * dt;
}

// x += dx; y += dy (the entity's built-in position).
void PhysicsMove(QFLObject* self, const RValue& dx, const RValue& dy)
{
    qfl::SetBuiltin(self, game::builtin::x, qfl::GetBuiltin(self, game::builtin::x) + dx);
    qfl::SetBuiltin(self, game::builtin::y, qfl::GetBuiltin(self, game::builtin::y) + dy);
}

// What DoCollisionDetection keeps from one pair to the next (see there).
struct PhysicsKnownBox
{
    bool indicesRead = false; // own and theirs hold the target's hitbox indices
    RValue own, theirs;
    bool boxRead = false; // a holds the entity's hitbox at `own`, and box its edges when boxKnown
    bool boxKnown = false;
    RValue a;
    aabb::Box box;

    void Forget()
    {
        indicesRead = false;
        boxRead = false;
    }
};

// Deletes every event after position i of the list.
void PhysicsDropAfter(const qfl::Frame& frame, const RValue& events, const RValue& i)
{
    while (qfl::Less(i + 1, frame.Call(game::fn::ds_list_size, events)))
        frame.Call(game::fn::ds_list_delete, events, i + 1);
}
} // namespace

// Create
// event_inherited();
// mCollisionTargets = undefined;
// mStatic = false;
// mBounce = false;
// mCollisionEnabled = true;
// mHitboxs = ds_list_create();
// make_hitbox(sprite_index, id);
// mVel = new Vec2(0, 0);
// _collisionEvents = ds_list_create();
// OnCollision = function(ev) { return false; };
// UpdatePhysics = function() { ... };
// DoCollisionDetection = function(targets) { ... };
// DoCollisionResponse = function() { ... };
// SortCollisionTargets = function() { ... };
// GetClosestCollisionIndex = function(list) { ... };
void game::qfl_Object_o_PhysicsEntity_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PhysicsEntity_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mCollisionTargets, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mStatic, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mBounce, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mCollisionEnabled, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mHitboxs, frame.Call(fn::ds_list_create));
    frame.Line();
    frame.Call(qfl_Script_make_hitbox, qfl::GetBuiltin(self, builtin::sprite_index),
               qfl::GetBuiltin(self, builtin::id));
    frame.Line();
    qfl::Set(self, var::mVel, frame.New(cls::Vec2, qfl::Real(0), qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::_collisionEvents, frame.Call(fn::ds_list_create));
    frame.Line();
    PhysicsBind(self, var::OnCollision, qfl_Script_o_PhysicsEntity_OnCollision);
    frame.Line();
    PhysicsBind(self, var::UpdatePhysics, qfl_Script_o_PhysicsEntity_UpdatePhysics);
    frame.Line();
    PhysicsBind(self, var::DoCollisionDetection, qfl_Script_o_PhysicsEntity_DoCollisionDetection);
    frame.Line();
    PhysicsBind(self, var::DoCollisionResponse, qfl_Script_o_PhysicsEntity_DoCollisionResponse);
    frame.Line();
    PhysicsBind(self, var::SortCollisionTargets, qfl_Script_o_PhysicsEntity_SortCollisionTargets);
    frame.Line();
    PhysicsBind(self, var::GetClosestCollisionIndex, qfl_Script_o_PhysicsEntity_GetClosestCollisionIndex);
}

// function(ev) {
//     return false;
// }
RValue* game::qfl_Script_o_PhysicsEntity_OnCollision(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhysicsEntity_OnCollision, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// function() {
//     var _dt = dt;
//     var resolved = false;
//     if (mCollisionTargets != undefined) {
//         if (DoCollisionDetection(mCollisionTargets)) {
//             if (DoCollisionResponse()) resolved = true;
//         }
//         var n = ds_list_size(_collisionEvents);
//         for (var i = 0; i < n; i++) {
//             if (OnCollision(_collisionEvents[| i])) resolved = true;
//         }
//     }
//     if (!resolved) {
//         x += mVel.x * _dt;
//         y += mVel.y * _dt;
//     }
//     ds_list_clear(_collisionEvents);
// }
// A detection that is still the entity's own and is known to find nothing (PhysicsDetectsNothing)
// is left uncalled: its result is untrue either way. When it also found the event list empty, no
// callback is due, and nothing runs script code until the list is cleared, through the same cell.
RValue* game::qfl_Script_o_PhysicsEntity_UpdatePhysics(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhysicsEntity_UpdatePhysics, self, other, result, argc, args);
    frame.Line();
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    bool resolved = false;
    frame.Line();
    // The targets are looked at in their cell, and copied for a call that may replace them.
    const RValue& targetsCell = qfl::Get(self, var::mCollisionTargets);
    const RValue* emptyEvents = nullptr;
    if (!qfl::IsUndefined(targetsCell))
    {
        frame.Line();
        bool detected = false;
        if (!qfl::IsMethodOf(qfl::Get(self, var::DoCollisionDetection),
                             qfl_Script_o_PhysicsEntity_DoCollisionDetection, self) ||
            !PhysicsDetectsNothing(self, targetsCell, &emptyEvents))
        {
            const RValue targets = targetsCell;
            detected = qfl::Truth(PhysicsCallOwn(frame, self, var::DoCollisionDetection,
                                                 qfl_Script_o_PhysicsEntity_DoCollisionDetection, targets));
        }
        if (detected)
        {
            frame.Line();
            if (qfl::Truth(PhysicsCallOwn(frame, self, var::DoCollisionResponse,
                                          qfl_Script_o_PhysicsEntity_DoCollisionResponse)))
                resolved = true;
        }
        frame.Line();
        if (emptyEvents == nullptr)
        {
            const RValue n = qfl::ListSize(frame, fn::ds_list_size, qfl::Get(self, var::_collisionEvents));
            frame.Line();
            for (RValue i = qfl::Real(0); qfl::Less(i, n); i = i + 1)
            {
                frame.Line();
                if (qfl::Truth(
                        frame.CallMember(self, var::OnCollision,
                                         PhysicsEntry(frame, qfl::Get(self, var::_collisionEvents), i))))
                    resolved = true;
            }
        }
    }
    frame.Line();
    if (!resolved)
    {
        // The velocity and its components are read in their cells: the position's stores run no script
        // code.
        const RValue& vel = qfl::Get(self, var::mVel);
        frame.Line();
        qfl::SetBuiltin(self, builtin::x,
                        PhysicsAdvance(qfl::GetBuiltin(self, builtin::x), qfl::View(vel, var::x), dt));
        frame.Line();
        qfl::SetBuiltin(self, builtin::y,
                        PhysicsAdvance(qfl::GetBuiltin(self, builtin::y), qfl::View(vel, var::y), dt));
    }
    frame.Line();
    qfl::ListClear(frame, fn::ds_list_clear,
                   emptyEvents != nullptr ? *emptyEvents : qfl::Get(self, var::_collisionEvents));
    return frame.Return();
}

// function(targets) {
//     if (!mCollisionEnabled) return undefined;
//     var _dt = dt;
//     var count = is_array(targets) ? array_length(targets) : 0;
//     var ev = undefined;
//     for (var k = 0; k < count; k++) {
//         var t = targets[k];
//         with (t.objType) {
//             if (!mCollisionEnabled) continue;
//             var own = 0;
//             var theirs = 0;
//             if (variable_struct_exists(t, "hitboxIndices")) {
//                 own = t.hitboxIndices[0];
//                 theirs = t.hitboxIndices[1];
//             }
//             var b = mHitboxs[| theirs];
//             if (b._obj == other.id) continue;
//             if (ev == undefined) ev = get_collision_event();
//             var a = other.mHitboxs[| own];
//             var hit;
//             if (b._obj.mStatic) hit = discrete_aabb(a, b, ev) && ev.collisionDepth > 0;
//             else hit = discrete_aabb(a, b, ev);
//             if (!hit) {
//                 ev.collisionDepth = -1;
//                 hit = swept_aabb(a, other.mVel, b, mVel, _dt, ev);
//             }
//             if (hit) {
//                 ds_list_add(other._collisionEvents, ev);
//                 ev = undefined;
//             }
//         }
//     }
//     return ds_list_size(_collisionEvents) > 0;
// }
// A static collider that the entity already overlaps (by more than touching) is reported by the
// overlap test, at time 0 with its depth: the swept test finds only contacts ahead, so the entity
// would otherwise pass through. Touching boxes are left to the swept test, whose events carry the
// depth -1 (none), so that the response tells the two kinds apart whatever the pooled record held.
// The member test takes the constant name by its hash, as compiled code does; the targets are read
// in place (the loop runs over the array's own length), and the entity's members and id where the
// script reads them.
// A record that no test kept serves the next pair (the tests write what they report before it is
// kept), so the event pool grows by the contacts of a frame, not by the pairs tested.
// Boxes whose edges are the Hitbox class's own (aabb::ReadBox) are tested here on their numbers:
// a pair whose overlap test certainly fails at its first comparisons and whose swept test the
// numbers answer (aabb::SweptTest, which writes a contact as the test does) calls neither test;
// any other pair calls them as the script does.
RValue* game::qfl_Script_o_PhysicsEntity_DoCollisionDetection(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhysicsEntity_DoCollisionDetection, self, other, result, argc,
                           args);
    const RValue& targets = frame.Arg(0);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mCollisionEnabled))) return frame.Return(qfl::Undefined());
    frame.Line();
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    const int32_t count = qfl::IsArray(targets) ? qfl::ArrayLength(targets) : 0;
    QFLObject* const entity = self;
    // The entity's id cannot change while it lives.
    const RValue entityId = qfl::GetBuiltin(entity, builtin::id);
    frame.Line();
    RValue ev = qfl::Undefined();
    // What stays the same from one pair to the next while no code but the box tests' own reads and
    // writes runs (the edges and the lists are then unchanged; a contact that aabb::SweptTest writes
    // goes into none of the vectors the boxes were read from): the entity's box, read once, and the
    // hitbox indices of the target in hand. Any call that can run other code (a test called itself,
    // a record from the pool, an event added) forgets both.
    PhysicsKnownBox known;
    frame.Line();
    for (int32_t k = 0; k < count; ++k)
    {
        frame.Line();
        const RValue t = qfl::At(targets, k);
        known.indicesRead = false;
        frame.Line();
        for (qfl::With with(frame, qfl::Get(t, var::objType)); with.Next();)
        {
            QFLObject* const target = frame.Self();
            frame.Line();
            if (!qfl::Truth(qfl::Get(target, var::mCollisionEnabled))) continue;
            frame.Line();
            if (!known.indicesRead)
            {
                known.own = qfl::Real(0);
                known.theirs = qfl::Real(0);
                if (qfl::Truth(
                        frame.Call(fn::struct_exists_from_hash, t, qfl::Real(var::hitboxIndices.slot))))
                {
                    const RValue indices = qfl::Get(t, var::hitboxIndices);
                    frame.Line();
                    known.own = frame.Call(fn::array_get, indices, qfl::Real(0));
                    frame.Line();
                    known.theirs = frame.Call(fn::array_get, indices, qfl::Real(1));
                }
                known.indicesRead = true;
            }
            frame.Line();
            const RValue b = PhysicsEntry(frame, qfl::Get(target, var::mHitboxs), known.theirs);
            frame.Line();
            if (qfl::Equal(qfl::Get(b, var::_obj), entityId)) continue;
            frame.Line();
            if (qfl::IsUndefined(ev))
            {
                ev = frame.Call(qfl_Script_get_collision_event);
                known.Forget();
            }
            frame.Line();
            if (!known.boxRead)
            {
                known.a = PhysicsEntry(frame, qfl::Get(entity, var::mHitboxs), known.own);
                known.boxKnown = aabb::ReadBox(known.a, &known.box);
                known.boxRead = true;
            }
            const RValue& a = known.a;
            frame.Line();
            bool hit = false;
            aabb::Box boxB;
            const bool quick =
                known.boxKnown && aabb::ReadBox(b, &boxB) && aabb::DiscreteMisses(known.box, boxB);
            if (!quick)
            {
                known.Forget();
                hit = qfl::Truth(frame.Call(qfl_Script_discrete_aabb, a, b, ev));
                if (hit && PhysicsOwnerStatic(b))
                    hit = qfl::Greater(qfl::Get(ev, var::collisionDepth), qfl::Real(0));
            }
            frame.Line();
            if (!hit)
            {
                qfl::Set(qfl::ToObject(ev), var::collisionDepth, qfl::Real(-1));
                frame.Line();
                const RValue& entityVel = qfl::Get(entity, var::mVel);
                const RValue& targetVel = qfl::Get(target, var::mVel);
                aabb::Swept swept = aabb::Swept::Unknown;
                if (quick) swept = aabb::SweptTest(a, known.box, entityVel, b, boxB, targetVel, dt, ev);
                if (swept == aabb::Swept::Unknown)
                {
                    // The velocities are copied for the call, which may replace them.
                    const RValue va = entityVel, vb = targetVel;
                    known.Forget();
                    hit = qfl::Truth(frame.Call(qfl_Script_swept_aabb, a, va, b, vb, dt, ev));
                }
                else
                    hit = swept == aabb::Swept::Hit;
            }
            frame.Line();
            if (hit)
            {
                known.Forget();
                frame.Call(fn::ds_list_add, qfl::Get(entity, var::_collisionEvents), ev);
                frame.Line();
                ev = qfl::Undefined();
            }
        }
    }
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Greater(
        qfl::ListSize(frame, fn::ds_list_size, qfl::Get(entity, var::_collisionEvents)), qfl::Real(0))));
}

// function() {
//     var _dt = dt;
//     SortCollisionTargets();
//     var n = ds_list_size(_collisionEvents);
//     for (var i = 0; i < n; i++) {
//         var ev = _collisionEvents[| i];
//         if (!ev.thisHitbox._obj.mStatic && !ev.otherHitbox._obj.mStatic) continue;
//         if (ev.otherHitbox._obj.mStatic && ev.collisionDepth > 0) {
//             var now = get_collision_event();
//             if (discrete_aabb(ev.thisHitbox, ev.otherHitbox, now) && now.collisionDepth > 0) {
//                 x += now.contactNormal.x * now.collisionDepth;
//                 y += now.contactNormal.y * now.collisionDepth;
//                 var into = vec2_dot(mVel, now.contactNormal);
//                 if (into < 0) {
//                     if (mBounce) deflect_about_normal(mVel, now.contactNormal);
//                     else mVel.Add(-into * now.contactNormal.x, -into * now.contactNormal.y);
//                 }
//                 if (mBounce) {
//                     while (i + 1 < ds_list_size(_collisionEvents)) ds_list_delete(_collisionEvents, i + 1);
//                     return true;
//                 }
//             }
//             continue;
//         }
//         if (mBounce) {
//             x += ev.thisVel.x * ev.contactTime * _dt;
//             y += ev.thisVel.y * ev.contactTime * _dt;
//             mVel.SetVec(ev.thisVel);
//             deflect_about_normal(mVel, ev.contactNormal);
//             while (i + 1 < ds_list_size(_collisionEvents)) ds_list_delete(_collisionEvents, i + 1);
//             return true;
//         }
//         resolve_swept_aabb(ev.thisHitbox, ev.thisHitbox._obj.mVel,
//                            ev.otherHitbox, ev.otherHitbox._obj.mVel, _dt, ev);
//     }
//     return false;
// }
// An entity inside a static collider (an overlap event) is measured again where the earlier
// responses have left it, in a record of its own so that the event stays as detected: while it is
// still inside, it moves out along the overlap's normal by the depth and loses the part of its
// velocity that points into the collider (a bouncing entity has that part mirrored instead and ends
// its step there).
RValue* game::qfl_Script_o_PhysicsEntity_DoCollisionResponse(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhysicsEntity_DoCollisionResponse, self, other, result, argc,
                           args);
    frame.Line();
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    frame.CallMember(self, var::SortCollisionTargets);
    frame.Line();
    const RValue events = qfl::Get(self, var::_collisionEvents);
    const RValue n = frame.Call(fn::ds_list_size, events);
    const RValue vel = qfl::Get(self, var::mVel);
    const bool bounce = qfl::Truth(qfl::Get(self, var::mBounce));
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i = i + 1)
    {
        frame.Line();
        const RValue ev = PhysicsEntry(frame, events, i);
        const RValue thisHitbox = qfl::Get(ev, var::thisHitbox);
        const RValue otherHitbox = qfl::Get(ev, var::otherHitbox);
        const bool otherStatic = PhysicsOwnerStatic(otherHitbox);
        frame.Line();
        if (!PhysicsOwnerStatic(thisHitbox) && !otherStatic) continue;
        frame.Line();
        if (otherStatic && qfl::Greater(qfl::Get(ev, var::collisionDepth), qfl::Real(0)))
        {
            frame.Line();
            const RValue now = frame.Call(qfl_Script_get_collision_event);
            frame.Line();
            if (qfl::Truth(frame.Call(qfl_Script_discrete_aabb, thisHitbox, otherHitbox, now)) &&
                qfl::Greater(qfl::Get(now, var::collisionDepth), qfl::Real(0)))
            {
                const RValue normal = qfl::Get(now, var::contactNormal);
                const RValue depth = qfl::Get(now, var::collisionDepth);
                frame.Line();
                PhysicsMove(self, qfl::Get(normal, var::x) * depth, qfl::Get(normal, var::y) * depth);
                frame.Line();
                const RValue into = frame.Call(qfl_Script_vec2_dot, vel, normal);
                frame.Line();
                if (qfl::Less(into, qfl::Real(0)))
                {
                    if (bounce)
                        frame.Call(qfl_Script_deflect_about_normal, vel, normal);
                    else
                        frame.CallMember(vel, var::Add, -1.0 * into * qfl::Get(normal, var::x),
                                         -1.0 * into * qfl::Get(normal, var::y));
                }
                frame.Line();
                if (bounce)
                {
                    PhysicsDropAfter(frame, events, i);
                    return frame.Return(qfl::Bool(true));
                }
            }
            continue;
        }
        frame.Line();
        if (bounce)
        {
            const RValue thisVel = qfl::Get(ev, var::thisVel);
            const RValue time = qfl::Get(ev, var::contactTime);
            frame.Line();
            PhysicsMove(self, qfl::Get(thisVel, var::x) * time * dt, qfl::Get(thisVel, var::y) * time * dt);
            frame.Line();
            frame.CallMember(vel, var::SetVec, thisVel);
            frame.Line();
            frame.Call(qfl_Script_deflect_about_normal, vel, qfl::Get(ev, var::contactNormal));
            frame.Line();
            PhysicsDropAfter(frame, events, i);
            frame.Line();
            return frame.Return(qfl::Bool(true));
        }
        frame.Line();
        frame.Call(qfl_Script_resolve_swept_aabb, thisHitbox,
                   qfl::Get(qfl::Get(thisHitbox, var::_obj), var::mVel), otherHitbox,
                   qfl::Get(qfl::Get(otherHitbox, var::_obj), var::mVel), dt, ev);
    }
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// function() {
//     var n = ds_list_size(_collisionEvents);
//     for (var i = 0; i < n - 1; i++) {
//         for (var j = i + 1; j < n; j++) {
//             var a = _collisionEvents[| i];
//             var b = _collisionEvents[| j];
//             if (a.contactTime > b.contactTime) {
//                 ds_list_set(_collisionEvents, i, b);
//                 ds_list_set(_collisionEvents, j, a);
//             }
//         }
//     }
// }
RValue* game::qfl_Script_o_PhysicsEntity_SortCollisionTargets(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhysicsEntity_SortCollisionTargets, self, other, result, argc,
                           args);
    const RValue events = qfl::Get(self, var::_collisionEvents);
    frame.Line();
    const RValue n = frame.Call(fn::ds_list_size, events);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, n - 1); i = i + 1)
    {
        frame.Line();
        for (RValue j = i + 1; qfl::Less(j, n); j = j + 1)
        {
            frame.Line();
            const RValue a = PhysicsEntry(frame, events, i);
            frame.Line();
            const RValue b = PhysicsEntry(frame, events, j);
            frame.Line();
            if (qfl::Greater(qfl::Get(a, var::contactTime), qfl::Get(b, var::contactTime)))
            {
                frame.Line();
                frame.Call(fn::ds_list_set, events, i, b);
                frame.Line();
                frame.Call(fn::ds_list_set, events, j, a);
            }
        }
    }
    return frame.Return();
}

// function(list) {
//     var n = ds_list_size(list);
//     if (n == 0) return noone;
//     var best = 0;
//     var bestTime = list[| 0].contactTime;
//     for (var i = 1; i < n; i++) {
//         var t = list[| i].contactTime;
//         if (t < bestTime) {
//             bestTime = t;
//             best = i;
//         }
//     }
//     return best;
// }
RValue* game::qfl_Script_o_PhysicsEntity_GetClosestCollisionIndex(QFLObject* self, QFLObject* other,
                                                                  RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhysicsEntity_GetClosestCollisionIndex, self, other, result,
                           argc, args);
    const RValue list = frame.Arg(0);
    frame.Line();
    const RValue n = frame.Call(fn::ds_list_size, list);
    frame.Line();
    if (qfl::Equal(n, qfl::Real(0))) return frame.Return(qfl::Real(-4));
    frame.Line();
    RValue best = qfl::Real(0);
    frame.Line();
    RValue bestTime = qfl::Get(PhysicsEntry(frame, list, qfl::Real(0)), var::contactTime);
    frame.Line();
    for (RValue i = qfl::Real(1); qfl::Less(i, n); i = i + 1)
    {
        frame.Line();
        const RValue t = qfl::Get(PhysicsEntry(frame, list, i), var::contactTime);
        frame.Line();
        if (qfl::Less(t, bestTime))
        {
            bestTime = t;
            best = i;
        }
    }
    frame.Line();
    return frame.Return(best);
}

// Clean Up
// ds_list_destroy(mHitboxs);
// ds_list_destroy(_collisionEvents);
void game::qfl_Object_o_PhysicsEntity_CleanUp_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PhysicsEntity_CleanUp_0, self, other);
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mHitboxs));
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::_collisionEvents));
}
