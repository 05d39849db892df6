// objects/o_TrailFx: one after-image of a sprite trail, handed out by the trail renderer with the
// traced instance's look. It starts opaque, loses 24 alpha per second of game time, takes a new
// random colour (each channel at most 190) on its first step and every fifth after, and parks itself
// in its pool when its alpha reaches 0. The play state's trail pass draws it.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// image_alpha = 0;
// mImageBlendCount = 0;
// Start = function() {
//     mImageBlendCount = 0;
//     image_speed = 0;
//     image_alpha = 1;
// };
void game::qfl_Object_o_TrailFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TrailFx_Create_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mImageBlendCount, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_TrailFx_Start);
}

// function() {
//     mImageBlendCount = 0;
//     image_speed = 0;
//     image_alpha = 1;
// }
RValue* game::qfl_Script_o_TrailFx_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TrailFx_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mImageBlendCount, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_speed, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(1));
    return frame.Return();
}

// Step
// image_alpha -= 24 * dt;
// if (image_alpha <= 0) {
//     image_alpha = 0;
//     instance_deactivate_object(id);
// }
// if (mImageBlendCount++ % 5 == 0)
//     image_blend = make_colour_rgb(irandom(190), irandom(190), irandom(190));
void game::qfl_Object_o_TrailFx_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TrailFx_Step_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha,
                    qfl::GetBuiltin(self, builtin::image_alpha) - qfl::Real(24) * qfl::Global(glob::dt));
    frame.Line();
    if (qfl::LessEqual(qfl::GetBuiltin(self, builtin::image_alpha), qfl::Real(0)))
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(0));
        frame.Line();
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
    }
    frame.Line();
    const RValue count = qfl::Get(self, var::mImageBlendCount);
    qfl::Set(self, var::mImageBlendCount, count + 1);
    if (qfl::Equal(count % 5, qfl::Real(0)))
    {
        const RValue r = frame.Call(fn::irandom, qfl::Real(190));
        const RValue g = frame.Call(fn::irandom, qfl::Real(190));
        const RValue b = frame.Call(fn::irandom, qfl::Real(190));
        qfl::SetBuiltin(self, builtin::image_blend, frame.Call(fn::make_colour_rgb, r, g, b));
    }
}
