// objects/o_HitPause: one hit pause. It counts the unscaled time step and destroys itself once its
// duration has passed.
#include "../Game.h"

// Create
// mElapsed = 0;
// mDuration = 1;
void game::qfl_Object_o_HitPause_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_HitPause_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Real(1));
}

// Step
// mElapsed += dt2;
// if (mElapsed >= mDuration) instance_destroy();
void game::qfl_Object_o_HitPause_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_HitPause_Step_0, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Get(self, var::mDuration)))
        frame.Call(fn::instance_destroy);
}
