// objects/o_OneTimeObject: a timer that only disappears once its duration has passed in gameplay
// time (dt, stopped by pause).
#include "../Game.h"

// Create
// mElapsed = 0;
// mDuration = 1;
void game::qfl_Object_o_OneTimeObject_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_OneTimeObject_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Real(1));
}

// Step
// mElapsed += dt;
// if (mElapsed < mDuration) exit;
// instance_destroy();
void game::qfl_Object_o_OneTimeObject_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_OneTimeObject_Step_0, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt));
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mElapsed), qfl::Get(self, var::mDuration))) return;
    frame.Line();
    frame.Call(fn::instance_destroy);
}
