// scripts/color_helpers: the two colour conversions, from a colour written 0xRRGGBB to the engine's
// 0xBBGGRR order (the red and blue bytes exchanged, so applying it twice gives the colour back), and
// from the engine's order to four channels scaled to 0..1 for shader uniforms.
#include "../Game.h"

// function qf_color(colour) {
//     var c = int64(colour);
//     return ((c & 0xFF) << 16) | (((c >> 8) & 0xFF) << 8) | ((c >> 16) & 0xFF);
// }
RValue* game::qfl_Script_qf_color(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_qf_color, self, other, result, argc, args);
    frame.Line();
    const int64_t c = RValue_ToInt64(&frame.Arg(0));
    frame.Line();
    return frame.Return(RValue::MakeInt64(((c & 0xFF) << 16) | (((c >> 8) & 0xFF) << 8) | ((c >> 16) & 0xFF)));
}

// function get_normalized_color_from_hex(colour, alpha) {
//     var c = int64(colour);
//     return [colour_get_red(c) / 255, colour_get_green(c) / 255, colour_get_blue(c) / 255, alpha];
// }
RValue* game::qfl_Script_get_normalized_color_from_hex(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_normalized_color_from_hex, self, other, result, argc, args);
    frame.Line();
    const RValue c = RValue::MakeInt64(RValue_ToInt64(&frame.Arg(0)));
    frame.Line();
    const RValue channels = frame.Call(fn::array_create, qfl::Real(4));
    frame.Call(fn::array_set, channels, qfl::Real(0), frame.Call(fn::colour_get_red, c) / 255.0);
    frame.Call(fn::array_set, channels, qfl::Real(1), frame.Call(fn::colour_get_green, c) / 255.0);
    frame.Call(fn::array_set, channels, qfl::Real(2), frame.Call(fn::colour_get_blue, c) / 255.0);
    frame.Call(fn::array_set, channels, qfl::Real(3), frame.Arg(1));
    return frame.Return(channels);
}

// scripts/color_helpers (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_color_helpers(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_color_helpers, self, other, result, argc, args);
    return frame.Return();
}
