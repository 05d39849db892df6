// scripts/BitmapDigits: a whole number drawn with the digit sheet (frame d shows digit d), one
// unscaled sprite width per digit. A value that is negative or has a fraction is drawn as
// floor(max(v, 0)): a sign or a decimal point has no digit frame.
#include "../Game.h"

// function BitmapDigits() constructor {
//     static Draw = ...;
//     color = c_white; alpha = 1; scale = 1;
// }
RValue* game::qfl_Script_BitmapDigits(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BitmapDigits, self, other, result, argc, args);
    cls::BitmapDigits.Prologue(self);
    frame.Line();
    qfl::Set(self, var::color, qfl::Real(0xFFFFFF));
    qfl::Set(self, var::alpha, qfl::Real(1));
    qfl::Set(self, var::scale, qfl::Real(1));
    return frame.Return();
}

// static Draw = function(_value, _x, _y) {
//     var w = sprite_get_width(spr_digits);
//     var s = string(floor(max(_value, 0)));
//     var n = string_length(s);
//     for (var i = 0; i < n; i++)
//         draw_sprite_ext(spr_digits, real(string_char_at(s, i + 1)), _x + w * i, _y, scale, scale, 0, color,
//         alpha);
//     return _x + n * w;
// }
RValue* game::qfl_Script_Draw_40_anon_40_100_40_BitmapDigits_40_BitmapDigits(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_100_40_BitmapDigits_40_BitmapDigits, self, other,
                           result, argc, args);
    const RValue sheet = spr::spr_digits.Ref();
    frame.Line();
    const RValue w = frame.Call(fn::sprite_get_width, sheet);
    frame.Line();
    const RValue s =
        frame.Call(fn::string, frame.Call(fn::floor, frame.Call(fn::max, frame.Arg(0), qfl::Real(0))));
    frame.Line();
    const RValue n = frame.Call(fn::string_length, s);
    frame.Line();
    const RValue& scale = qfl::Get(self, var::scale);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        frame.Call(fn::draw_sprite_ext, sheet, frame.Call(fn::real, frame.Call(fn::string_char_at, s, i + 1)),
                   frame.Arg(1) + w * i, frame.Arg(2), scale, scale, qfl::Real(0), qfl::Get(self, var::color),
                   qfl::Get(self, var::alpha));
    frame.Line();
    return frame.Return(frame.Arg(1) + n * w);
}

// scripts/BitmapDigits (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BitmapDigits(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BitmapDigits, self, other, result, argc, args);
    return frame.Return();
}
