// objects/o_SharedTweener: the persistent keeper of the tweens (object 56): its list is made with the
// instance (by TweenFire, on first use), and its Step advances every tween by the frame's capped real time.
#include "../Game.h"

// Step: TweenStep(dt2);
void game::qfl_Object_o_SharedTweener_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_SharedTweener_Step_0, self, other);
    frame.Line();
    frame.Call(qfl_Script_TweenStep, qfl::Global(glob::dt2));
}
