// scripts/math_helpers: linear and cubic interpolation, the range test and picking an entry of an
// array by a fraction. The arithmetic is the engine's value arithmetic and nothing is clamped.
#include "../Game.h"

// function map_range(in_min, in_max, out_min, out_max, value) {
//     var k = (out_min - out_max) / (in_min - in_max);
//     return k * value + (out_min - in_min * k);
// }
RValue* game::qfl_Script_map_range(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_map_range, self, other, result, argc, args);
    const RValue& inMin = frame.Arg(0);
    const RValue& inMax = frame.Arg(1);
    const RValue& outMin = frame.Arg(2);
    const RValue& outMax = frame.Arg(3);
    const RValue& value = frame.Arg(4);
    frame.Line();
    RValue k = qfl::Unset();
    k = (outMin - outMax) / (inMin - inMax);
    frame.Line();
    return frame.Return(k * value + (outMin - inMin * k));
}

// function interpolate(x0, x1, x, y0, y1) {
//     return y0 * (x1 - x) / (x1 - x0) + y1 * (x - x0) / (x1 - x0);
// }
RValue* game::qfl_Script_interpolate(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_interpolate, self, other, result, argc, args);
    const RValue& x0 = frame.Arg(0);
    const RValue& x1 = frame.Arg(1);
    const RValue& x = frame.Arg(2);
    const RValue& y0 = frame.Arg(3);
    const RValue& y1 = frame.Arg(4);
    frame.Line();
    return frame.Return(y0 * (x1 - x) / (x1 - x0) + y1 * (x - x0) / (x1 - x0));
}

// function interpolate_cubic(t, p0, p1, p2, p3) {
//     var a = lerp(p0, p1, t);
//     var b = lerp(p1, p2, t);
//     var c = lerp(p2, p3, t);
//     var d = lerp(a, b, t);
//     var e = lerp(b, c, t);
//     return lerp(d, e, t);
// }
RValue* game::qfl_Script_interpolate_cubic(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_interpolate_cubic, self, other, result, argc, args);
    const RValue& t = frame.Arg(0);
    frame.Line();
    const RValue a = frame.Call(fn::lerp, frame.Arg(1), frame.Arg(2), t);
    frame.Line();
    const RValue b = frame.Call(fn::lerp, frame.Arg(2), frame.Arg(3), t);
    frame.Line();
    const RValue c = frame.Call(fn::lerp, frame.Arg(3), frame.Arg(4), t);
    frame.Line();
    const RValue d = frame.Call(fn::lerp, a, b, t);
    frame.Line();
    const RValue e = frame.Call(fn::lerp, b, c, t);
    frame.Line();
    return frame.Return(frame.Call(fn::lerp, d, e, t));
}

// function is_between(value, low, high) {
//     return value >= low && value <= high;
// }
// Values that do not compare (a struct against a number) are neither: the test is then false.
RValue* game::qfl_Script_is_between(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_between, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::GreaterEqual(frame.Arg(0), frame.Arg(1)) &&
                                  qfl::LessEqual(frame.Arg(0), frame.Arg(2))));
}

// function posterize(values, t) {
//     var n = is_array(values) ? array_length(values) : 0;
//     return values[floor(t * (n - 0.000001))];
// }
RValue* game::qfl_Script_posterize(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_posterize, self, other, result, argc, args);
    const RValue& values = frame.Arg(0);
    frame.Line();
    RValue n = qfl::Unset();
    n = qfl::Truth(frame.Call(fn::is_array, values)) ? frame.Call(fn::array_length, values) : qfl::Real(0);
    frame.Line();
    const RValue at = frame.Call(fn::floor, frame.Arg(1) * (n - 0.000001));
    return frame.Return(frame.Call(fn::array_get, values, at));
}

// scripts/math_helpers (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_math_helpers(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_math_helpers, self, other, result, argc, args);
    return frame.Return();
}
