// objects/o_SmokeFx: a puff of smoke that a falling rotodisc ghost leaves behind: a random frame,
// mirror and whole-degree angle, fading from 0.55 at 3 per second of game time. It is drawn as the
// root draws it.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// Start = function() {
//     image_index = irandom_range(0, image_number - 1);
//     image_xscale = choose(-1, 1);
//     image_yscale = choose(-1, 1);
//     image_angle = irandom(360);
//     image_alpha = 0.55;
// };
void game::qfl_Object_o_SmokeFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_SmokeFx_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_SmokeFx_Start);
}

// function() {
//     image_index = irandom_range(0, image_number - 1);
//     image_xscale = choose(-1, 1);
//     image_yscale = choose(-1, 1);
//     image_angle = irandom(360);
//     image_alpha = 0.55;
// }
RValue* game::qfl_Script_o_SmokeFx_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_SmokeFx_Start, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(
        self, builtin::image_index,
        frame.Call(fn::irandom_range, qfl::Real(0), qfl::GetBuiltin(self, builtin::image_number) - 1));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_xscale, frame.Call(fn::choose, qfl::Real(-1), qfl::Real(1)));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_yscale, frame.Call(fn::choose, qfl::Real(-1), qfl::Real(1)));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_angle, frame.Call(fn::irandom, qfl::Real(360)));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(0.55));
    return frame.Return();
}

// Step
// image_alpha -= 3 * dt;
// image_alpha = max(0, image_alpha);
// if (image_alpha <= 0) instance_deactivate_object(id);
void game::qfl_Object_o_SmokeFx_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_SmokeFx_Step_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha,
                    qfl::GetBuiltin(self, builtin::image_alpha) - qfl::Real(3) * qfl::Global(glob::dt));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha,
                    frame.Call(fn::max, qfl::Real(0), qfl::GetBuiltin(self, builtin::image_alpha)));
    frame.Line();
    if (qfl::LessEqual(qfl::GetBuiltin(self, builtin::image_alpha), qfl::Real(0)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}
