// scripts/draw_helpers: a circular arc drawn as a chain of straight lines, and a sprite drawn with
// its position and scale multiplied by the fixed factor 3.
#include "../Game.h"

// function draw_arc(x, y, radius, start_angle, end_angle, segments) {
//     if (segments == 0) return;
//     var step = (end_angle - start_angle) / segments;
//     var angle = start_angle;
//     var px = x + lengthdir_x(radius, angle), py = y + lengthdir_y(radius, angle);
//     repeat (segments) {
//         angle += step;
//         var nx = x + lengthdir_x(radius, angle), ny = y + lengthdir_y(radius, angle);
//         draw_line(px, py, nx, ny);
//         px = nx; py = ny;
//     }
// }
RValue* game::qfl_Script_draw_arc(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_arc, self, other, result, argc, args);
    frame.Line();
    const RValue& segments = frame.Arg(5);
    if (qfl::Equal(segments, qfl::Real(0))) return frame.Return();
    frame.Line();
    const RValue step = (frame.Arg(4) - frame.Arg(3)) / segments;
    RValue angle = frame.Arg(3);
    const RValue& x = frame.Arg(0);
    const RValue& y = frame.Arg(1);
    const RValue& radius = frame.Arg(2);
    frame.Line();
    RValue px = x + frame.Call(fn::lengthdir_x, radius, angle);
    RValue py = y + frame.Call(fn::lengthdir_y, radius, angle);
    frame.Line();
    for (qfl::Repeat r(segments); r.Next();)
    {
        angle += step;
        const RValue nx = x + frame.Call(fn::lengthdir_x, radius, angle);
        const RValue ny = y + frame.Call(fn::lengthdir_y, radius, angle);
        frame.Call(fn::draw_line, px, py, nx, ny);
        px = nx;
        py = ny;
    }
    return frame.Return();
}

// function draw_sprite_special(sprite, frame, x, y, x_scale, y_scale, angle, colour, alpha) {
//     draw_sprite_ext(sprite, frame, x * 3, y * 3, x_scale * 3, y_scale * 3, angle, int64(colour), alpha);
// }
RValue* game::qfl_Script_draw_sprite_special(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_sprite_special, self, other, result, argc, args);
    frame.Line();
    constexpr double kFactor = 3;
    const RValue colour = RValue::MakeInt64(RValue_ToInt64(&frame.Arg(7)));
    frame.Call(fn::draw_sprite_ext, frame.Arg(0), frame.Arg(1), frame.Arg(2) * kFactor, frame.Arg(3) * kFactor,
               frame.Arg(4) * kFactor, frame.Arg(5) * kFactor, frame.Arg(6), colour, frame.Arg(8));
    return frame.Return();
}

// scripts/draw_helpers (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_draw_helpers(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_draw_helpers, self, other, result, argc, args);
    return frame.Return();
}
