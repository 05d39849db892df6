// objects/o_RotoTrail: one pooled after-image of a rotodisc that the player has jumped over. The
// disc that hands it out records itself as its owner and gives it its position and angle. It fades
// from 0.5 at 4 per second of game time and parks when faded or when its disc has gone.
#include "../Game.h"

// Create
// mOwner = noone;
// Start = function() { mOwner = noone; image_alpha = 0.5; };
void game::qfl_Object_o_RotoTrail_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_RotoTrail_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mOwner, qfl::Real(-4));
    frame.Line();
    RValue start;
    qfl::MakeMethod(&start, qfl_Script_o_RotoTrail_Start, self);
    qfl::Set(self, var::Start, start);
}

// function() {
//     mOwner = noone;
//     image_alpha = 0.5;
// }
RValue* game::qfl_Script_o_RotoTrail_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_RotoTrail_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mOwner, qfl::Real(-4));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(0.5));
    return frame.Return();
}

// Step
// image_alpha -= 4 * dt;
// if (image_alpha <= 0 || !instance_exists(mOwner)) instance_deactivate_object(id);
void game::qfl_Object_o_RotoTrail_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_RotoTrail_Step_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha,
                    qfl::GetBuiltin(self, builtin::image_alpha) - qfl::Real(4) * qfl::Global(glob::dt));
    frame.Line();
    if (qfl::LessEqual(qfl::GetBuiltin(self, builtin::image_alpha), qfl::Real(0)) ||
        !qfl::Truth(frame.Call(fn::instance_exists, qfl::Get(self, var::mOwner))))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}
