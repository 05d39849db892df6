// objects/o_TimeCollectibleTrail: the pooled trail that flies from a collected pickup to the bar it
// fills. It keeps a short history of points, all set to its start by SetPositions, and the point it
// flies to.
#include "../Game.h"

// Create
// depth = -100;
// mTrailInterval = 0.05;
// mElapsed = mTrailInterval;
// mTrailLength = 6;
// mPosX = array_create(mTrailLength, 0);
// mPosY = array_create(mTrailLength, 0);
// mTargetX = 0;
// mTargetY = 0;
// Start = function() { mElapsed = mTrailInterval; mTargetX = 0; mTargetY = 0; };
// SetPositions = function(x0, y0, targetX, targetY) { ... };
void game::qfl_Object_o_TimeCollectibleTrail_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TimeCollectibleTrail_Create_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::depth, qfl::Real(-100));
    frame.Line();
    qfl::Set(self, var::mTrailInterval, qfl::Real(0.05));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mTrailInterval));
    frame.Line();
    qfl::Set(self, var::mTrailLength, qfl::Real(6));
    frame.Line();
    qfl::Set(self, var::mPosX, frame.Call(fn::array_create, qfl::Get(self, var::mTrailLength), qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mPosY, frame.Call(fn::array_create, qfl::Get(self, var::mTrailLength), qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mTargetX, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mTargetY, qfl::Real(0));
    frame.Line();
    RValue start;
    qfl::MakeMethod(&start, qfl_Script_o_TimeCollectibleTrail_Start, self);
    qfl::Set(self, var::Start, start);
    frame.Line();
    RValue setPositions;
    qfl::MakeMethod(&setPositions, qfl_Script_o_TimeCollectibleTrail_SetPositions, self);
    qfl::Set(self, var::SetPositions, setPositions);
}

// function() {
//     mElapsed = mTrailInterval;
//     mTargetX = 0;
//     mTargetY = 0;
// }
RValue* game::qfl_Script_o_TimeCollectibleTrail_Start(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TimeCollectibleTrail_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mTrailInterval));
    frame.Line();
    qfl::Set(self, var::mTargetX, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mTargetY, qfl::Real(0));
    return frame.Return();
}

// function(x0, y0, targetX, targetY) {
//     x = x0;
//     y = y0;
//     for (var i = 0; i < mTrailLength; i++) {
//         mPosX[i] = x0;
//         mPosY[i] = y0;
//     }
//     mTargetX = targetX;
//     mTargetY = targetY;
// }
RValue* game::qfl_Script_o_TimeCollectibleTrail_SetPositions(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_TimeCollectibleTrail_SetPositions, self, other, result, argc,
                           args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::x, frame.Arg(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::y, frame.Arg(1));
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::mTrailLength)); i += 1)
    {
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mPosX), i, frame.Arg(0));
        frame.Line();
        frame.Call(fn::array_set, qfl::Get(self, var::mPosY), i, frame.Arg(1));
    }
    frame.Line();
    qfl::Set(self, var::mTargetX, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mTargetY, frame.Arg(3));
    return frame.Return();
}
