// scripts/Vec2: the 2-D vector record with its in-place methods, the vector functions that write
// into an `out` record (reading their inputs first, so `out` may be an input), and the per-frame
// pool Vec2EventPool, which the game manager rewinds at every Begin Step.
#include "../Game.h"

namespace
{
// A value or 0 when it is undefined (the constructor's and get_vec2's defaults).
RValue Vec2OrZero(const RValue& value)
{
    return qfl::IsUndefined(value) ? qfl::Real(0) : value;
}
} // namespace

// function Vec2(_x = 0, _y = 0) constructor {
//     x = _x;
//     y = _y;
//     static Set = function(_x, _y) { ... };
//     ... (the methods below)
// }
RValue* game::qfl_Script_Vec2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Vec2, self, other, result, argc, args);
    cls::Vec2.Prologue(self);
    frame.Line();
    qfl::Set(self, var::x, Vec2OrZero(frame.Arg(0)));
    frame.Line();
    qfl::Set(self, var::y, Vec2OrZero(frame.Arg(1)));
    return frame.Return();
}

// static Set = function(_x, _y) {
//     x = _x;
//     y = _y;
// }
// A missing argument stores undefined: no defaults here.
RValue* game::qfl_Script_Set_40_anon_40_120_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Set_40_anon_40_120_40_Vec2_40_Vec2, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::x, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::y, frame.Arg(1));
    return frame.Return();
}

// static SetVec = function(v) {
//     x = v.x;
//     y = v.y;
// }
RValue* game::qfl_Script_SetVec_40_anon_40_220_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetVec_40_anon_40_220_40_Vec2_40_Vec2, self, other, result, argc,
                           args);
    const RValue v = frame.Arg(0);
    frame.Line();
    const RValue vx = qfl::Get(v, var::x);
    qfl::Set(self, var::x, vx);
    frame.Line();
    const RValue vy = qfl::Get(v, var::y);
    qfl::Set(self, var::y, vy);
    return frame.Return();
}

// static Scale = function(s) {
//     x *= s;
//     y *= s;
// }
RValue* game::qfl_Script_Scale_40_anon_40_320_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Scale_40_anon_40_320_40_Vec2_40_Vec2, self, other, result, argc,
                           args);
    frame.Line();
    qfl::Set(self, var::x, qfl::Get(self, var::x) * frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::y, qfl::Get(self, var::y) * frame.Arg(0));
    return frame.Return();
}

// static MagnitudeSq = function() {
//     return x * x + y * y;
// }
RValue* game::qfl_Script_MagnitudeSq_40_anon_40_420_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other,
                                                                   RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MagnitudeSq_40_anon_40_420_40_Vec2_40_Vec2, self, other, result,
                           argc, args);
    frame.Line();
    const RValue& x = qfl::Get(self, var::x);
    const RValue& y = qfl::Get(self, var::y);
    return frame.Return(x * x + y * y);
}

// static Magnitude = function() {
//     return sqrt(x * x + y * y);
// }
RValue* game::qfl_Script_Magnitude_40_anon_40_520_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other,
                                                                 RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Magnitude_40_anon_40_520_40_Vec2_40_Vec2, self, other, result, argc,
                           args);
    frame.Line();
    const RValue& x = qfl::Get(self, var::x);
    const RValue& y = qfl::Get(self, var::y);
    return frame.Return(frame.Call(fn::sqrt, x * x + y * y));
}

// static Normalize = function() {
//     var m = Magnitude();
//     if (m == 0) throw "Cannot normalize zero vector";
//     x /= m;
//     y /= m;
// }
RValue* game::qfl_Script_Normalize_40_anon_40_620_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other,
                                                                 RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Normalize_40_anon_40_620_40_Vec2_40_Vec2, self, other, result, argc,
                           args);
    frame.Line();
    const RValue m = frame.CallMember(frame.Self(), var::Magnitude);
    frame.Line();
    if (qfl::Equal(m, qfl::Real(0))) qfl::Throw(qfl::Text("Cannot normalize zero vector"));
    frame.Line();
    qfl::Set(self, var::x, qfl::Get(self, var::x) / m);
    frame.Line();
    qfl::Set(self, var::y, qfl::Get(self, var::y) / m);
    return frame.Return();
}

// static NormalizeCopy = function() {
//     var v = new Vec2(x, y);
//     v.Normalize();
//     return v;
// }
RValue* game::qfl_Script_NormalizeCopy_40_anon_40_780_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other,
                                                                     RValue* result, int32_t argc,
                                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_NormalizeCopy_40_anon_40_780_40_Vec2_40_Vec2, self, other, result,
                           argc, args);
    frame.Line();
    const RValue v = frame.New(cls::Vec2, qfl::Get(self, var::x), qfl::Get(self, var::y));
    frame.Line();
    frame.CallMember(v, var::Normalize);
    frame.Line();
    return frame.Return(v);
}

// static Add = function(dx, dy) {
//     x += dx;
//     y += dy;
// }
RValue* game::qfl_Script_Add_40_anon_40_900_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Add_40_anon_40_900_40_Vec2_40_Vec2, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::x, qfl::Get(self, var::x) + frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::y, qfl::Get(self, var::y) + frame.Arg(1));
    return frame.Return();
}

// static IsZero = function() {
//     return x == 0 && y == 0;
// }
RValue* game::qfl_Script_IsZero_40_anon_40_1000_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IsZero_40_anon_40_1000_40_Vec2_40_Vec2, self, other, result, argc,
                           args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Equal(qfl::Get(self, var::x), qfl::Real(0)) &&
                                  qfl::Equal(qfl::Get(self, var::y), qfl::Real(0))));
}

// function vec2_dot(a, b) {
//     return a.x * b.x + a.y * b.y;
// }
RValue* game::qfl_Script_vec2_dot(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_vec2_dot, self, other, result, argc, args);
    const RValue& a = frame.Arg(0);
    const RValue& b = frame.Arg(1);
    frame.Line();
    return frame.Return(qfl::Get(a, var::x) * qfl::Get(b, var::x) + qfl::Get(a, var::y) * qfl::Get(b, var::y));
}

// function vec2_subtract(a, b, out) {
//     out.Set(a.x - b.x, a.y - b.y);
//     return out;
// }
RValue* game::qfl_Script_vec2_subtract(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_vec2_subtract, self, other, result, argc, args);
    const RValue& a = frame.Arg(0);
    const RValue& b = frame.Arg(1);
    const RValue out = frame.Arg(2);
    frame.Line();
    const RValue x = qfl::Get(a, var::x) - qfl::Get(b, var::x);
    const RValue y = qfl::Get(a, var::y) - qfl::Get(b, var::y);
    frame.CallMember(out, var::Set, x, y);
    frame.Line();
    return frame.Return(out);
}

// function vec2_add(a, b, out) {
//     out.Set(a.x + b.x, a.y + b.y);
//     return out;
// }
RValue* game::qfl_Script_vec2_add(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_vec2_add, self, other, result, argc, args);
    const RValue& a = frame.Arg(0);
    const RValue& b = frame.Arg(1);
    const RValue out = frame.Arg(2);
    frame.Line();
    const RValue x = qfl::Get(a, var::x) + qfl::Get(b, var::x);
    const RValue y = qfl::Get(a, var::y) + qfl::Get(b, var::y);
    frame.CallMember(out, var::Set, x, y);
    frame.Line();
    return frame.Return(out);
}

// function vec2_divide(a, b, out) {
//     out.Set(a.x / b.x, a.y / b.y);
//     return out;
// }
// Real division: a zero divisor gives an infinity, 0 / 0 NaN, and no error.
RValue* game::qfl_Script_vec2_divide(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_vec2_divide, self, other, result, argc, args);
    const RValue& a = frame.Arg(0);
    const RValue& b = frame.Arg(1);
    const RValue out = frame.Arg(2);
    frame.Line();
    const RValue x = qfl::Get(a, var::x) / qfl::Get(b, var::x);
    const RValue y = qfl::Get(a, var::y) / qfl::Get(b, var::y);
    frame.CallMember(out, var::Set, x, y);
    frame.Line();
    return frame.Return(out);
}

// function vec2_scale(v, s, out) {
//     out.Set(v.x * s, v.y * s);
//     return out;
// }
RValue* game::qfl_Script_vec2_scale(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_vec2_scale, self, other, result, argc, args);
    const RValue& v = frame.Arg(0);
    const RValue& s = frame.Arg(1);
    const RValue out = frame.Arg(2);
    frame.Line();
    const RValue x = qfl::Get(v, var::x) * s;
    const RValue y = qfl::Get(v, var::y) * s;
    frame.CallMember(out, var::Set, x, y);
    frame.Line();
    return frame.Return(out);
}

// function get_vec2(_x = 0, _y = 0) {
//     var v = Vec2EventPool.Get();
//     v.Set(_x, _y);
//     return v;
// }
RValue* game::qfl_Script_get_vec2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_vec2, self, other, result, argc, args);
    frame.Line();
    const RValue v = frame.CallMember(qfl::Global(glob::Vec2EventPool), var::Get);
    frame.Line();
    frame.CallMember(v, var::Set, Vec2OrZero(frame.Arg(0)), Vec2OrZero(frame.Arg(1)));
    frame.Line();
    return frame.Return(v);
}

// scripts/Vec2 (top-level code): the file only declares its functions; start-up makes
// Vec2EventPool.
RValue* game::qfl_GlobalScript_Vec2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Vec2, self, other, result, argc, args);
    return frame.Return();
}
