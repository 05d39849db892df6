// scripts/steering: small geometry beside the collision layer: a squared distance, play-field to
// room coordinates, and steps that turn and move an instance (or a struct with x, y and
// image_angle) towards a point at a rate per second of the frame's dt. Every comparison is the
// engine's (numbers within 0.00001 are equal).
#include "../Game.h"

namespace
{
// inst.<name> = value, for an instance (its built-in variable, whether inst is the instance or
// its id) or a struct (its member).
void SteerSet(const RValue& target, const qfl::MemberName& name, const RValue& value)
{
    if (QFLObject* object = qfl::ToObject(target))
        Variable_SetValue(object, name.slot, ARRAY_INDEX_NONE, &value);
    else
        KQSetVariable(&target, name.slot, ARRAY_INDEX_NONE, &value);
}

// The turning step of rotate_to and move_to:
//     var angle = inst.image_angle;
//     var dir = point_direction(inst.x, inst.y, tx, ty);
//     var diff = angle_difference(dir, angle);
//     var maxTurn = abs(turnSpeed) * dt;
//     if (abs(diff) - maxTurn <= math_get_epsilon()) inst.image_angle = dir;
//     else inst.image_angle += maxTurn * sign(diff);
// The angle is not wrapped into [0, 360).
void SteerTurn(qfl::ScriptFrame& frame, const RValue& inst, const RValue& tx, const RValue& ty,
               const RValue& turnSpeed, const RValue& dt)
{
    using namespace game;
    frame.Line();
    const RValue angle = qfl::Get(inst, var::image_angle);
    frame.Line();
    const RValue dir = frame.Call(fn::point_direction, qfl::Get(inst, var::x), qfl::Get(inst, var::y), tx, ty);
    frame.Line();
    const RValue diff = frame.Call(fn::angle_difference, dir, angle);
    frame.Line();
    const RValue maxTurn = frame.Call(fn::abs, turnSpeed) * dt;
    frame.Line();
    if (qfl::LessEqual(frame.Call(fn::abs, diff) - maxTurn, frame.Call(fn::math_get_epsilon)))
        SteerSet(inst, var::image_angle, dir);
    else
        SteerSet(inst, var::image_angle, qfl::Get(inst, var::image_angle) + maxTurn * frame.Call(fn::sign, diff));
}

// The overshoot test of move_to and pan_to: seen from the target, the old and new positions lie
// more than 90 degrees apart, so the instance has passed it and is put on it.
//     if (dot_product(inst.x - tx, inst.y - ty, ox - tx, oy - ty) < 0) { inst.x = tx; inst.y = ty; }
void SteerSnap(qfl::ScriptFrame& frame, const RValue& inst, const RValue& tx, const RValue& ty, const RValue& ox,
               const RValue& oy)
{
    using namespace game;
    frame.Line();
    const RValue dot = frame.Call(fn::dot_product, qfl::Get(inst, var::x) - tx, qfl::Get(inst, var::y) - ty,
                                  ox - tx, oy - ty);
    if (qfl::Less(dot, qfl::Real(0)))
    {
        frame.Line();
        SteerSet(inst, var::x, tx);
        frame.Line();
        SteerSet(inst, var::y, ty);
    }
}
} // namespace

// function point_distance_sq(x1, y1, x2, y2) {
//     return (x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2);
// }
RValue* game::qfl_Script_point_distance_sq(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_point_distance_sq, self, other, result, argc, args);
    const RValue& x1 = frame.Arg(0);
    const RValue& y1 = frame.Arg(1);
    const RValue& x2 = frame.Arg(2);
    const RValue& y2 = frame.Arg(3);
    frame.Line();
    return frame.Return((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

// function to_room_space(x, y, scale) {
//     if (scale == undefined) scale = 1;
//     return [gamePanel.x + x * scale, gamePanel.y + y * scale];
// }
RValue* game::qfl_Script_to_room_space(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_to_room_space, self, other, result, argc, args);
    const RValue& x = frame.Arg(0);
    const RValue& y = frame.Arg(1);
    frame.Line();
    const RValue scale = qfl::IsUndefined(frame.Arg(2)) ? qfl::Real(1) : frame.Arg(2);
    frame.Line();
    const RValue panel = qfl::Global(glob::gamePanel);
    const RValue point = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, point, qfl::Real(0), qfl::Get(panel, var::x) + x * scale);
    frame.Call(fn::array_set, point, qfl::Real(1), qfl::Get(panel, var::y) + y * scale);
    return frame.Return(point);
}

// function point_in_dir(inst, tx, ty) {
//     inst.image_angle = point_direction(inst.x, inst.y, tx, ty);
// }
RValue* game::qfl_Script_point_in_dir(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_point_in_dir, self, other, result, argc, args);
    const RValue& inst = frame.Arg(0);
    frame.Line();
    SteerSet(inst, var::image_angle,
             frame.Call(fn::point_direction, qfl::Get(inst, var::x), qfl::Get(inst, var::y), frame.Arg(1),
                        frame.Arg(2)));
    return frame.Return();
}

// function rotate_to(inst, tx, ty, turnSpeed) {
//     (the turning step)
// }
RValue* game::qfl_Script_rotate_to(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_rotate_to, self, other, result, argc, args);
    SteerTurn(frame, frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3), qfl::Global(glob::dt));
    return frame.Return();
}

// function move_to(inst, tx, ty, turnSpeed, speed) {
//     var _dt = dt;
//     if (point_distance_sq(inst.x, inst.y, tx, ty) == math_get_epsilon()) return;
//     (the turning step)
//     var ox = inst.x, oy = inst.y;
//     inst.x += lengthdir_x(speed * _dt, inst.image_angle);
//     inst.y += lengthdir_y(speed * _dt, inst.image_angle);
//     (the overshoot test)
// }
RValue* game::qfl_Script_move_to(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_move_to, self, other, result, argc, args);
    const RValue& inst = frame.Arg(0);
    const RValue& tx = frame.Arg(1);
    const RValue& ty = frame.Arg(2);
    const RValue& speed = frame.Arg(4);
    frame.Line();
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    const RValue dsq =
        frame.Call(qfl_Script_point_distance_sq, qfl::Get(inst, var::x), qfl::Get(inst, var::y), tx, ty);
    if (qfl::Equal(dsq, frame.Call(fn::math_get_epsilon))) return frame.Return();
    SteerTurn(frame, inst, tx, ty, frame.Arg(3), dt);
    frame.Line();
    const RValue ox = qfl::Get(inst, var::x);
    const RValue oy = qfl::Get(inst, var::y);
    frame.Line();
    SteerSet(inst, var::x, ox + frame.Call(fn::lengthdir_x, speed * dt, qfl::Get(inst, var::image_angle)));
    frame.Line();
    SteerSet(inst, var::y, oy + frame.Call(fn::lengthdir_y, speed * dt, qfl::Get(inst, var::image_angle)));
    SteerSnap(frame, inst, tx, ty, ox, oy);
    return frame.Return();
}

// function pan_to(inst, tx, ty, speed) {
//     var _dt = dt;
//     if (point_distance_sq(inst.x, inst.y, tx, ty) == 0) return;
//     var dir = point_direction(inst.x, inst.y, tx, ty);
//     var ox = inst.x, oy = inst.y;
//     inst.x += lengthdir_x(speed * _dt, dir);
//     inst.y += lengthdir_y(speed * _dt, dir);
//     (the overshoot test)
// }
RValue* game::qfl_Script_pan_to(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_pan_to, self, other, result, argc, args);
    const RValue& inst = frame.Arg(0);
    const RValue& tx = frame.Arg(1);
    const RValue& ty = frame.Arg(2);
    const RValue& speed = frame.Arg(3);
    frame.Line();
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    const RValue ox = qfl::Get(inst, var::x);
    const RValue oy = qfl::Get(inst, var::y);
    if (qfl::Equal(frame.Call(qfl_Script_point_distance_sq, ox, oy, tx, ty), qfl::Real(0))) return frame.Return();
    frame.Line();
    const RValue dir = frame.Call(fn::point_direction, ox, oy, tx, ty);
    frame.Line();
    SteerSet(inst, var::x, ox + frame.Call(fn::lengthdir_x, speed * dt, dir));
    frame.Line();
    SteerSet(inst, var::y, oy + frame.Call(fn::lengthdir_y, speed * dt, dir));
    SteerSnap(frame, inst, tx, ty, ox, oy);
    return frame.Return();
}

// function tween_dir_vec(current, target, rate) {
//     if (rate == undefined) rate = 0.075;
//     var delta = vec2_subtract(target, current, get_vec2());
//     delta.Scale(rate);
//     current.Set(current.x + delta.x, current.y + delta.y);
// }
// No dt: called once a frame it closes the given fraction of the remaining gap.
RValue* game::qfl_Script_tween_dir_vec(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_tween_dir_vec, self, other, result, argc, args);
    const RValue& current = frame.Arg(0);
    const RValue& target = frame.Arg(1);
    frame.Line();
    const RValue rate = qfl::IsUndefined(frame.Arg(2)) ? qfl::Real(0.075) : frame.Arg(2);
    frame.Line();
    const RValue delta = frame.Call(qfl_Script_vec2_subtract, target, current, frame.Call(qfl_Script_get_vec2));
    frame.Line();
    frame.CallMember(delta, var::Scale, rate);
    frame.Line();
    frame.CallMember(current, var::Set, qfl::Get(current, var::x) + qfl::Get(delta, var::x),
                     qfl::Get(current, var::y) + qfl::Get(delta, var::y));
    return frame.Return();
}

// scripts/steering (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_steering(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_steering, self, other, result, argc, args);
    return frame.Return();
}
