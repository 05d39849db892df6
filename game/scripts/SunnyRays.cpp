// scripts/SunnyRays: the unlock screens' sunburst: every other one of mNumSegments equal wedges
// around the centre of a mWidth x mHeight rectangle, filled in mColor and reaching the corners,
// drawn as one triangle list into the current target. The owner turns it by writing mAngle.
#include "../Game.h"

// function SunnyRays(_numSegments, _color, _width, _height) constructor {
//     mNumSegments = _numSegments;
//     mAngle = 0;
//     mColor = _color;
//     mWidth = _width;
//     mHeight = _height;
//     static Draw = ...;
// }
RValue* game::qfl_Script_SunnyRays(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SunnyRays, self, other, result, argc, args);
    cls::SunnyRays.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mNumSegments, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mAngle, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mColor, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mWidth, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mHeight, frame.Arg(3));
    return frame.Return();
}

// static Draw = function() {
//     var cx = mWidth / 2;
//     var cy = mHeight / 2;
//     var r = point_distance(0, 0, cx, cy);
//     var s = 360 / mNumSegments;
//     draw_primitive_begin(pr_trianglelist);
//     for (var i = 0; i < mNumSegments / 2; i++) {
//         var a = mAngle + 2 * i * s;
//         var b = mAngle + (2 * i + 1) * s;
//         draw_vertex_color(cx, cy, mColor, 1);
//         draw_vertex_color(cx + lengthdir_x(r, a), cy + lengthdir_y(r, a), mColor, 1);
//         draw_vertex_color(cx + lengthdir_x(r, b), cy + lengthdir_y(r, b), mColor, 1);
//     }
//     draw_primitive_end();
// }
RValue* game::qfl_Script_Draw_40_anon_40_100_40_SunnyRays_40_SunnyRays(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_100_40_SunnyRays_40_SunnyRays, self, other, result,
                           argc, args);
    frame.Line();
    const RValue cx = qfl::Get(self, var::mWidth) / 2;
    frame.Line();
    const RValue cy = qfl::Get(self, var::mHeight) / 2;
    frame.Line();
    const RValue r = frame.Call(fn::point_distance, qfl::Real(0), qfl::Real(0), cx, cy);
    frame.Line();
    const RValue s = qfl::Real(360) / qfl::Get(self, var::mNumSegments);
    frame.Line();
    frame.Call(fn::draw_primitive_begin, qfl::Real(4));
    frame.Line();
    const RValue colour = qfl::Get(self, var::mColor);
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::mNumSegments) / 2); i += 1)
    {
        frame.Line();
        const RValue a = qfl::Get(self, var::mAngle) + qfl::Real(2) * i * s;
        frame.Line();
        const RValue b = qfl::Get(self, var::mAngle) + (qfl::Real(2) * i + 1) * s;
        frame.Line();
        frame.Call(fn::draw_vertex_color, cx, cy, colour, qfl::Real(1));
        frame.Line();
        frame.Call(fn::draw_vertex_color, cx + frame.Call(fn::lengthdir_x, r, a),
                   cy + frame.Call(fn::lengthdir_y, r, a), colour, qfl::Real(1));
        frame.Line();
        frame.Call(fn::draw_vertex_color, cx + frame.Call(fn::lengthdir_x, r, b),
                   cy + frame.Call(fn::lengthdir_y, r, b), colour, qfl::Real(1));
    }
    frame.Line();
    frame.Call(fn::draw_primitive_end);
    return frame.Return();
}

// scripts/SunnyRays (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SunnyRays(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SunnyRays, self, other, result, argc, args);
    return frame.Return();
}
