// objects/o_RotoRedTrail: the red after-image of a barrage rotodisc. It takes its create code and
// Start from o_RotoTrail and fades at 3 per second of game time, so it lasts 1/6 s.
#include "../Game.h"

// Step
// image_alpha -= 3 * dt;
// if (image_alpha <= 0 || !instance_exists(mOwner)) instance_deactivate_object(id);
void game::qfl_Object_o_RotoRedTrail_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_RotoRedTrail_Step_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha,
                    qfl::GetBuiltin(self, builtin::image_alpha) - qfl::Real(3) * qfl::Global(glob::dt));
    frame.Line();
    if (qfl::LessEqual(qfl::GetBuiltin(self, builtin::image_alpha), qfl::Real(0)) ||
        !qfl::Truth(frame.Call(fn::instance_exists, qfl::Get(self, var::mOwner))))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}
