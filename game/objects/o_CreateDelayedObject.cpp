// objects/o_CreateDelayedObject: a timer that, once its duration has passed in gameplay time (dt,
// stopped by pause), creates an instance of mObjType at its own position, then destroys itself.
#include "../Game.h"

// Create
// mElapsed = 0;
// mDuration = 1;
// mObjType = undefined;
void game::qfl_Object_o_CreateDelayedObject_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CreateDelayedObject_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mObjType, qfl::Undefined());
}

// Begin Step
// mElapsed += dt;
// if (mElapsed < mDuration) exit;
// if (!is_undefined(mObjType)) instance_create(x, y, mObjType);
// instance_destroy();
void game::qfl_Object_o_CreateDelayedObject_Step_1(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CreateDelayedObject_Step_1, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt));
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mElapsed), qfl::Get(self, var::mDuration))) return;
    frame.Line();
    const RValue type = qfl::Get(self, var::mObjType);
    if (!qfl::IsUndefined(type))
        frame.Call(qfl_Script_instance_create, qfl::GetBuiltin(self, builtin::x),
                   qfl::GetBuiltin(self, builtin::y), type);
    frame.Line();
    frame.Call(fn::instance_destroy);
}
