// scripts/aabb: the box tests of the collision layer. The swept test shrinks the moving box to its
// centre, grows the other by the moving box's half size and casts the step's relative displacement
// as a ray against the grown box (slab method); the response stops the box just short of the
// contact and lets it slide; the discrete test gives the overlap's depth and the way out; the
// deflection mirrors a velocity about a unit normal. The tests work on numbers, not vectors; every
// comparison is the engine's (numbers within 0.00001 are equal).
#include <utility>

#include "../Game.h"

namespace
{
// The two components of a vector.
const qfl::MemberName& AabbX = game::var::x;
const qfl::MemberName& AabbY = game::var::y;

QFLObject* AabbObject(const RValue& value)
{
    return qfl::ToObject(value);
}

// A hitbox's edge.
RValue AabbEdge(const qfl::Frame& frame, const RValue& hitbox, const qfl::MemberName& edge)
{
    return frame.CallMember(hitbox, edge);
}

// E.thisHitbox = A; E.thisVel.SetVec(A._obj.mVel); E.otherHitbox = B; E.otherVel.SetVec(B._obj.mVel);
void AabbWritePair(const qfl::Frame& frame, const RValue& a, const RValue& b, const RValue& event)
{
    QFLObject* e = AabbObject(event);
    if (e == nullptr) return;
    qfl::Set(e, game::var::thisHitbox, a);
    frame.CallMember(qfl::Get(e, game::var::thisVel), game::var::SetVec,
                     qfl::Get(qfl::Get(a, game::var::_obj), game::var::mVel));
    qfl::Set(e, game::var::otherHitbox, b);
    frame.CallMember(qfl::Get(e, game::var::otherVel), game::var::SetVec,
                     qfl::Get(qfl::Get(b, game::var::_obj), game::var::mVel));
}

// A ray against a box, as ray_aabb2 and swept_aabb test it: the ray's step (dx, dy) and the
// distances from its origin to the box's near and far corners, before they are divided by the step.
struct AabbRay
{
    RValue dx, dy;
    RValue toMinX, toMinY, toMaxX, toMaxY;
};

// The slab test of ray_aabb2 from its divisions on: false on a NaN, a miss or a box behind the ray;
// else the event's contact time and normal are written and true. An exact corner hit (the near
// times equal) gets the vertical normal by the sign of dy, rather than whatever the pooled record
// held, so that the response never lets the box into the other.
bool AabbCast(qfl::Frame& frame, const AabbRay& ray, const RValue& event)
{
    RValue nearX = ray.toMinX / ray.dx;
    RValue nearY = ray.toMinY / ray.dy;
    RValue farX = ray.toMaxX / ray.dx;
    RValue farY = ray.toMaxY / ray.dy;
    frame.Line();
    if (qfl::Truth(frame.Call(game::fn::is_nan, nearX)) || qfl::Truth(frame.Call(game::fn::is_nan, nearY)))
        return false;
    frame.Line();
    if (qfl::Truth(frame.Call(game::fn::is_nan, farX)) || qfl::Truth(frame.Call(game::fn::is_nan, farY)))
        return false;
    frame.Line();
    if (qfl::Greater(nearX, farX)) std::swap(nearX, farX);
    frame.Line();
    if (qfl::Greater(nearY, farY)) std::swap(nearY, farY);
    frame.Line();
    if (qfl::Greater(nearX, farY) || qfl::Greater(nearY, farX)) return false;
    frame.Line();
    const RValue t1 = frame.Call(game::fn::max, nearX, nearY);
    frame.Line();
    const RValue t2 = frame.Call(game::fn::min, farX, farY);
    frame.Line();
    if (qfl::Less(t2, qfl::Real(0))) return false;
    frame.Line();
    QFLObject* e = AabbObject(event);
    if (e == nullptr) return false;
    qfl::Set(e, game::var::contactTime, t1);
    frame.Line();
    const RValue normal = qfl::Get(e, game::var::contactNormal);
    if (qfl::Greater(nearX, nearY))
        frame.CallMember(normal, game::var::Set, qfl::Real(qfl::Less(ray.dx, qfl::Real(0)) ? 1 : -1), qfl::Real(0));
    else
        frame.CallMember(normal, game::var::Set, qfl::Real(0), qfl::Real(qfl::Less(ray.dy, qfl::Real(0)) ? 1 : -1));
    return true;
}
} // namespace

// function ray_aabb2(origin, dir, scale, boxMin, boxMax, event) {
//     var dx = dir.x * scale;
//     var dy = dir.y * scale;
//     var nearX = (boxMin.x - origin.x) / dx;
//     var nearY = (boxMin.y - origin.y) / dy;
//     var farX = (boxMax.x - origin.x) / dx;
//     var farY = (boxMax.y - origin.y) / dy;
//     if (is_nan(nearX) || is_nan(nearY)) return false;
//     if (is_nan(farX) || is_nan(farY)) return false;
//     if (nearX > farX) { var t = nearX; nearX = farX; farX = t; }
//     if (nearY > farY) { var t = nearY; nearY = farY; farY = t; }
//     if (nearX > farY || nearY > farX) return false;
//     var t1 = max(nearX, nearY);
//     var t2 = min(farX, farY);
//     if (t2 < 0) return false;
//     event.contactTime = t1;
//     if (nearX > nearY) event.contactNormal.Set(dx < 0 ? 1 : -1, 0);
//     else event.contactNormal.Set(0, dy < 0 ? 1 : -1);
//     return true;
// }
// The ray's numbers are locals: a vector per intermediate step would only fill the vector pool,
// which every collection pass then marks.
RValue* game::qfl_Script_ray_aabb2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ray_aabb2, self, other, result, argc, args);
    const RValue& origin = frame.Arg(0);
    const RValue& dir = frame.Arg(1);
    const RValue& boxMin = frame.Arg(3);
    const RValue& boxMax = frame.Arg(4);
    frame.Line();
    const RValue dx = qfl::Get(dir, AabbX) * frame.Arg(2);
    frame.Line();
    const RValue dy = qfl::Get(dir, AabbY) * frame.Arg(2);
    const AabbRay ray{dx,
                      dy,
                      qfl::Get(boxMin, AabbX) - qfl::Get(origin, AabbX),
                      qfl::Get(boxMin, AabbY) - qfl::Get(origin, AabbY),
                      qfl::Get(boxMax, AabbX) - qfl::Get(origin, AabbX),
                      qfl::Get(boxMax, AabbY) - qfl::Get(origin, AabbY)};
    return frame.Return(qfl::Bool(AabbCast(frame, ray, frame.Arg(5))));
}

// function ray_aabb(origin, dir, scale, inst, event) {
//     var boxMin = get_vec2(inst.bbox_left, inst.bbox_top);
//     var boxMax = get_vec2(inst.bbox_right, inst.bbox_bottom);
//     return ray_aabb2(origin, dir, scale, boxMin, boxMax, event);
// }
RValue* game::qfl_Script_ray_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ray_aabb, self, other, result, argc, args);
    const RValue inst = frame.Arg(3);
    frame.Line();
    const RValue boxMin =
        frame.Call(qfl_Script_get_vec2, qfl::Get(inst, var::bbox_left), qfl::Get(inst, var::bbox_top));
    frame.Line();
    const RValue boxMax =
        frame.Call(qfl_Script_get_vec2, qfl::Get(inst, var::bbox_right), qfl::Get(inst, var::bbox_bottom));
    frame.Line();
    return frame.Return(
        frame.Call(qfl_Script_ray_aabb2, frame.Arg(0), frame.Arg(1), frame.Arg(2), boxMin, boxMax, frame.Arg(4)));
}

// function swept_aabb(a, va, b, vb, dt, event) {
//     var rx = va.x - vb.x;
//     var ry = va.y - vb.y;
//     if (rx == 0 && ry == 0) return false;
//     var w = a.dim.x;
//     var h = a.dim.y;
//     var cx = a.GetLeft() + w / 2;
//     var cy = a.GetTop() + h / 2;
//     var dx = rx * dt;
//     var dy = ry * dt;
//     var nearX = (b.GetLeft() - w / 2 - cx) / dx;
//     var nearY = (b.GetTop() - h / 2 - cy) / dy;
//     var farX = (b.GetRight() + w / 2 - cx) / dx;
//     var farY = (b.GetBottom() + h / 2 - cy) / dy;
//     var hit = <the tests of ray_aabb2 from its is_nan checks on, over these six numbers and event>;
//     if (hit) {
//         event.thisHitbox = a;
//         event.thisVel.SetVec(a._obj.mVel);
//         event.otherHitbox = b;
//         event.otherVel.SetVec(b._obj.mVel);
//     }
//     return hit && event.contactTime >= 0 && event.contactTime <= 1;
// }
// The moving box shrinks to its centre and the other grows by its half size, as numbers: the
// vectors of the pool are left for what outlives a statement.
RValue* game::qfl_Script_swept_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_swept_aabb, self, other, result, argc, args);
    const RValue& a = frame.Arg(0);
    const RValue& va = frame.Arg(1);
    const RValue& b = frame.Arg(2);
    const RValue& vb = frame.Arg(3);
    const RValue& dt = frame.Arg(4);
    const RValue& event = frame.Arg(5);
    frame.Line();
    const RValue rx = qfl::Get(va, AabbX) - qfl::Get(vb, AabbX);
    frame.Line();
    const RValue ry = qfl::Get(va, AabbY) - qfl::Get(vb, AabbY);
    frame.Line();
    if (qfl::Equal(rx, qfl::Real(0)) && qfl::Equal(ry, qfl::Real(0))) return frame.Return(qfl::Bool(false));
    frame.Line();
    const RValue dim = qfl::Get(a, var::dim);
    const RValue w = qfl::Get(dim, AabbX);
    frame.Line();
    const RValue h = qfl::Get(dim, AabbY);
    frame.Line();
    const RValue cx = AabbEdge(frame, a, var::GetLeft) + w / 2.0;
    frame.Line();
    const RValue cy = AabbEdge(frame, a, var::GetTop) + h / 2.0;
    frame.Line();
    const RValue dx = rx * dt;
    frame.Line();
    const RValue dy = ry * dt;
    frame.Line();
    const RValue nearX = AabbEdge(frame, b, var::GetLeft) - w / 2.0 - cx;
    frame.Line();
    const RValue nearY = AabbEdge(frame, b, var::GetTop) - h / 2.0 - cy;
    frame.Line();
    const RValue farX = AabbEdge(frame, b, var::GetRight) + w / 2.0 - cx;
    frame.Line();
    const RValue farY = AabbEdge(frame, b, var::GetBottom) + h / 2.0 - cy;
    frame.Line();
    const bool hit = AabbCast(frame, AabbRay{dx, dy, nearX, nearY, farX, farY}, event);
    frame.Line();
    if (hit) AabbWritePair(frame, a, b, event);
    frame.Line();
    if (!hit) return frame.Return(qfl::Bool(false));
    const RValue t = qfl::Get(event, var::contactTime);
    return frame.Return(qfl::Bool(qfl::GreaterEqual(t, qfl::Real(0)) && qfl::LessEqual(t, qfl::Real(1))));
}

// function resolve_swept_aabb(a, va, b, vb, dt, event) {
//     static COLLISION_RESPONSE_EPSILON = 0.1;
//     if (!swept_aabb(a, va, b, vb, dt, event)) return false;
//     var n = event.contactNormal;
//     var t = event.contactTime;
//     var dx = n.x * abs(va.x) * (1 - t) + COLLISION_RESPONSE_EPSILON * n.x;
//     var dy = n.y * abs(va.y) * (1 - t) + COLLISION_RESPONSE_EPSILON * n.y;
//     va.Add(dx, dy);
//     return true;
// }
RValue* game::qfl_Script_resolve_swept_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_resolve_swept_aabb, self, other, result, argc, args);
    const RValue va = frame.Arg(1);
    const RValue event = frame.Arg(5);
    // The function's static, set on its first call.
    RValue eps = qfl::Real(0.1);
    if (QFLObject* statics = Code_GetStaticStruct(IdOf(code::qfl_Script_resolve_swept_aabb)))
    {
        const RValue& kept = qfl::Get(statics, var::COLLISION_RESPONSE_EPSILON);
        if (kept.Kind() == VALUE_UNDEFINED || kept.Kind() == VALUE_UNSET)
            qfl::Set(statics, var::COLLISION_RESPONSE_EPSILON, eps);
        else
            eps = kept;
    }
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_swept_aabb, frame.Arg(0), va, frame.Arg(2), frame.Arg(3), frame.Arg(4),
                               event)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    const RValue n = qfl::Get(event, var::contactNormal);
    frame.Line();
    const RValue t = qfl::Get(event, var::contactTime);
    frame.Line();
    const RValue dx = qfl::Get(n, AabbX) * frame.Call(fn::abs, qfl::Get(va, AabbX)) * (1 - t) + eps * qfl::Get(n, AabbX);
    frame.Line();
    const RValue dy = qfl::Get(n, AabbY) * frame.Call(fn::abs, qfl::Get(va, AabbY)) * (1 - t) + eps * qfl::Get(n, AabbY);
    frame.Line();
    frame.CallMember(va, var::Add, dx, dy);
    frame.Line();
    return frame.Return(qfl::Bool(true));
}

// function discrete_aabb(a, b, event) {
//     if (a.GetRight() < b.GetLeft()) return false;
//     if (a.GetLeft() > b.GetRight()) return false;
//     if (a.GetBottom() < b.GetTop()) return false;
//     if (a.GetTop() > b.GetBottom()) return false;
//     var l = a.GetLeft() < b.GetLeft() ? a : b;
//     var r = l == a ? b : a;
//     var t = a.GetTop() < b.GetTop() ? a : b;
//     var u = t == a ? b : a;
//     var ox = l.GetRight() - r.GetLeft();
//     var oy = t.GetBottom() - u.GetTop();
//     if (ox < 0 || oy < 0) return false;
//     if (ox < oy) {
//         event.collisionDepth = ox;
//         event.contactNormal.Set(l == a ? -1 : 1, 0);
//     } else {
//         event.collisionDepth = oy;
//         event.contactNormal.Set(0, t == a ? -1 : 1);
//     }
//     event.contactTime = 0;
//     event.thisHitbox = a;
//     event.thisVel.SetVec(a._obj.mVel);
//     event.otherHitbox = b;
//     event.otherVel.SetVec(b._obj.mVel);
//     return true;
// }
// The contact time is written too (an overlap is a contact at the start of the step), so that a
// sort of the events by time never reads a pooled record's earlier value.
RValue* game::qfl_Script_discrete_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_discrete_aabb, self, other, result, argc, args);
    const RValue a = frame.Arg(0);
    const RValue b = frame.Arg(1);
    const RValue event = frame.Arg(2);
    frame.Line();
    if (qfl::Less(AabbEdge(frame, a, var::GetRight), AabbEdge(frame, b, var::GetLeft)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    if (qfl::Greater(AabbEdge(frame, a, var::GetLeft), AabbEdge(frame, b, var::GetRight)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    if (qfl::Less(AabbEdge(frame, a, var::GetBottom), AabbEdge(frame, b, var::GetTop)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    if (qfl::Greater(AabbEdge(frame, a, var::GetTop), AabbEdge(frame, b, var::GetBottom)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    const bool aIsLeft = qfl::Less(AabbEdge(frame, a, var::GetLeft), AabbEdge(frame, b, var::GetLeft));
    const RValue& l = aIsLeft ? a : b;
    const RValue& r = aIsLeft ? b : a;
    frame.Line();
    const bool aIsTop = qfl::Less(AabbEdge(frame, a, var::GetTop), AabbEdge(frame, b, var::GetTop));
    const RValue& t = aIsTop ? a : b;
    const RValue& u = aIsTop ? b : a;
    frame.Line();
    const RValue ox = AabbEdge(frame, l, var::GetRight) - AabbEdge(frame, r, var::GetLeft);
    frame.Line();
    const RValue oy = AabbEdge(frame, t, var::GetBottom) - AabbEdge(frame, u, var::GetTop);
    frame.Line();
    if (qfl::Less(ox, qfl::Real(0)) || qfl::Less(oy, qfl::Real(0))) return frame.Return(qfl::Bool(false));
    QFLObject* e = AabbObject(event);
    if (e == nullptr) return frame.Return(qfl::Bool(false));
    frame.Line();
    if (qfl::Less(ox, oy))
    {
        qfl::Set(e, var::collisionDepth, ox);
        frame.CallMember(qfl::Get(e, var::contactNormal), var::Set, qfl::Real(aIsLeft ? -1 : 1), qfl::Real(0));
    }
    else
    {
        qfl::Set(e, var::collisionDepth, oy);
        frame.CallMember(qfl::Get(e, var::contactNormal), var::Set, qfl::Real(0), qfl::Real(aIsTop ? -1 : 1));
    }
    frame.Line();
    qfl::Set(e, var::contactTime, qfl::Real(0));
    frame.Line();
    AabbWritePair(frame, a, b, event);
    frame.Line();
    return frame.Return(qfl::Bool(true));
}

// function deflect_about_normal(v, n) {
//     var d = vec2_dot(v, n);
//     v.Add(-2 * d * n.x, -2 * d * n.y);
// }
RValue* game::qfl_Script_deflect_about_normal(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_deflect_about_normal, self, other, result, argc, args);
    const RValue v = frame.Arg(0);
    const RValue n = frame.Arg(1);
    frame.Line();
    const RValue d = frame.Call(qfl_Script_vec2_dot, v, n);
    frame.Line();
    frame.CallMember(v, var::Add, -2.0 * d * qfl::Get(n, AabbX), -2.0 * d * qfl::Get(n, AabbY));
    return frame.Return();
}

// scripts/aabb (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_aabb, self, other, result, argc, args);
    return frame.Return();
}
