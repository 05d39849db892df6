// scripts/FollowCamera: a base camera whose focus a target drags along, only as far as keeps the
// target inside a circle (the dead zone) around the focus. With no target set, or one that is gone,
// the focus stays where it is.
#include "../Game.h"
#include "EffectKit.h"

// function FollowCamera() : BaseCamera() constructor {
//     mTarget = undefined;
//     mDeadZoneRadius = 0;
//     SetTarget = function(target, radius) { ... };
//     Update = function() { ... };
//     OnDebugDraw = function() { draw_circle_color(x, y, mDeadZoneRadius, c_red, c_red, true); };
// }
RValue* game::qfl_Script_FollowCamera(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FollowCamera, self, other, result, argc, args);
    cls::FollowCamera.PrologueFrom(cls::BaseCamera, self, other);
    frame.Line();
    qfl::Set(self, var::mTarget, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mDeadZoneRadius, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::SetTarget, qfl_Script_FollowCamera_SetTarget);
    frame.Line();
    effectkit::Bind(self, var::Update, qfl_Script_FollowCamera_Update);
    frame.Line();
    effectkit::Bind(self, var::OnDebugDraw, qfl_Script_FollowCamera_OnDebugDraw);
    return frame.Return();
}

// function(target, radius) {
//     if (is_undefined(mTarget)) {
//         x = target.x;
//         y = target.y;
//     }
//     mTarget = target;
//     mDeadZoneRadius = radius;
// }
RValue* game::qfl_Script_FollowCamera_SetTarget(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FollowCamera_SetTarget, self, other, result, argc, args);
    const RValue& target = frame.Arg(0);
    frame.Line();
    if (qfl::IsUndefined(qfl::Get(self, var::mTarget)))
    {
        frame.Line();
        qfl::Set(self, var::x, qfl::GetBuiltin(qfl::ToObject(target), builtin::x));
        frame.Line();
        qfl::Set(self, var::y, qfl::GetBuiltin(qfl::ToObject(target), builtin::y));
    }
    frame.Line();
    qfl::Set(self, var::mTarget, target);
    frame.Line();
    qfl::Set(self, var::mDeadZoneRadius, frame.Arg(1));
    return frame.Return();
}

// function() {
//     if (is_undefined(mTarget) || !instance_exists(mTarget)) return;
//     var d = point_distance(x, y, mTarget.x, mTarget.y);
//     var excess = mDeadZoneRadius - d;
//     if (excess < 0) {
//         x += (mTarget.x - x) / d * -excess;
//         y += (mTarget.y - y) / d * -excess;
//     }
// }
RValue* game::qfl_Script_FollowCamera_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FollowCamera_Update, self, other, result, argc, args);
    frame.Line();
    const RValue followed = qfl::Get(self, var::mTarget);
    if (qfl::IsUndefined(followed) || !qfl::Truth(frame.Call(fn::instance_exists, followed)))
        return frame.Return();
    QFLObject* target = qfl::ToObject(followed);
    const RValue tx = qfl::GetBuiltin(target, builtin::x), ty = qfl::GetBuiltin(target, builtin::y);
    frame.Line();
    const RValue d = frame.Call(fn::point_distance, qfl::Get(self, var::x), qfl::Get(self, var::y), tx, ty);
    frame.Line();
    const RValue excess = qfl::Get(self, var::mDeadZoneRadius) - d;
    frame.Line();
    if (qfl::Less(excess, qfl::Real(0)))
    {
        frame.Line();
        qfl::Set(self, var::x,
                 qfl::Get(self, var::x) + (tx - qfl::Get(self, var::x)) / d * (qfl::Real(0) - excess));
        frame.Line();
        qfl::Set(self, var::y,
                 qfl::Get(self, var::y) + (ty - qfl::Get(self, var::y)) / d * (qfl::Real(0) - excess));
    }
    return frame.Return();
}

// function() { draw_circle_color(x, y, mDeadZoneRadius, c_red, c_red, true); }
RValue* game::qfl_Script_FollowCamera_OnDebugDraw(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FollowCamera_OnDebugDraw, self, other, result, argc, args);
    frame.Line();
    constexpr double kRed = 255;
    frame.Call(fn::draw_circle_color, qfl::Get(self, var::x), qfl::Get(self, var::y),
               qfl::Get(self, var::mDeadZoneRadius), qfl::Real(kRed), qfl::Real(kRed), qfl::Bool(true));
    return frame.Return();
}

// scripts/FollowCamera (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_FollowCamera(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_FollowCamera, self, other, result, argc, args);
    return frame.Return();
}
