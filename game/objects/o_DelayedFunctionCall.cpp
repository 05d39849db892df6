// objects/o_DelayedFunctionCall: a timer that calls a function once its wait has passed, counted
// with the unscaled frame time dt2 (so pause does not stop it), then destroys itself. The object is
// persistent, so a room change does not cut the wait short: a timer made while a room change is
// pending (the start-up's, made after the first state asked for the splash room) still gets its
// Create event and acts in the next room.
#include "../Game.h"

// Create
// mElapsed = 0;
// mWaitDuration = 0.25;
// mCallback = function() {};
void game::qfl_Object_o_DelayedFunctionCall_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DelayedFunctionCall_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mWaitDuration, qfl::Real(0.25));
    frame.Line();
    RValue callback;
    qfl::MakeMethod(&callback, qfl_Script_o_DelayedFunctionCall_mCallback, self);
    qfl::Set(self, var::mCallback, callback);
}

// function() {}
RValue* game::qfl_Script_o_DelayedFunctionCall_mCallback(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DelayedFunctionCall_mCallback, self, other, result, argc, args);
    return frame.Return();
}

// Step
// mElapsed += dt2;
// if (mElapsed < mWaitDuration) exit;
// mCallback();
// instance_destroy();
void game::qfl_Object_o_DelayedFunctionCall_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DelayedFunctionCall_Step_0, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mElapsed), qfl::Get(self, var::mWaitDuration))) return;
    frame.Line();
    frame.CallMember(self, var::mCallback);
    frame.Line();
    frame.Call(fn::instance_destroy);
}
