// objects/o_TimeCollectibleTrail: the pooled trail that flies from a collected pickup to the bar it
// fills. It keeps a short history of points, all set to its start by SetPositions, and the point it
// flies to. It lives in room coordinates on real time (dt2), so it keeps flying in a pause, samples
// its head every 0.05 s and parks once its oldest point has reached the target.
#include "../Game.h"

#include <cmath>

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

// Step
// var n = mTrailLength;
// if (point_distance(mPosX[n - 1], mPosY[n - 1], mTargetX, mTargetY) <= 2) {
//     instance_deactivate_object(id);
//     exit;
// }
// var vx = (mTargetX - x) * 9 * dt2;
// var vy = (mTargetY - y) * 9 * dt2;
// var d = sqrt(vx * vx + vy * vy);
// if (d > 0 && d < 1) { vx /= d; vy /= d; }
// if ((x - mTargetX) * (x + vx - mTargetX) + (y - mTargetY) * (y + vy - mTargetY) < 0) {
//     x = mTargetX;
//     y = mTargetY;
// } else if (x != mTargetX || y != mTargetY) {
//     x += vx;
//     y += vy;
// }
// if (mElapsed >= mTrailInterval) {
//     mElapsed -= mTrailInterval;
//     mPosX[0] = x;
//     mPosY[0] = y;
//     for (var i = n - 1; i >= 1; i--) {
//         mPosX[i] = mPosX[i - 1];
//         mPosY[i] = mPosY[i - 1];
//     }
// }
// mElapsed += dt2;
void game::qfl_Object_o_TimeCollectibleTrail_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TimeCollectibleTrail_Step_0, self, other);
    const RValue dt2 = qfl::Global(glob::dt2);
    const RValue n = qfl::Get(self, var::mTrailLength);
    const RValue posX = qfl::Get(self, var::mPosX);
    const RValue posY = qfl::Get(self, var::mPosY);
    const RValue tx = qfl::Get(self, var::mTargetX);
    const RValue ty = qfl::Get(self, var::mTargetY);
    frame.Line();
    const RValue last = n - 1;
    const RValue ox = frame.Call(fn::array_get, posX, last) - tx;
    const RValue oy = frame.Call(fn::array_get, posY, last) - ty;
    if (qfl::LessEqual(ox * ox + oy * oy, qfl::Real(4)))
    {
        frame.Line();
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
        return;
    }
    const RValue x = qfl::GetBuiltin(self, builtin::x);
    const RValue y = qfl::GetBuiltin(self, builtin::y);
    frame.Line();
    RValue vx = (tx - x) * qfl::Real(9) * dt2;
    frame.Line();
    RValue vy = (ty - y) * qfl::Real(9) * dt2;
    frame.Line();
    const RValue squared = vx * vx + vy * vy;
    const RValue d = qfl::Real(std::sqrt(RValue_ToReal(&squared)));
    frame.Line();
    if (qfl::Greater(d, qfl::Real(0)) && qfl::Less(d, qfl::Real(1)))
    {
        vx = vx / d;
        vy = vy / d;
    }
    frame.Line();
    if (qfl::Less((x - tx) * (x + vx - tx) + (y - ty) * (y + vy - ty), qfl::Real(0)))
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::x, tx);
        frame.Line();
        qfl::SetBuiltin(self, builtin::y, ty);
    }
    else if (qfl::NotEqual(x, tx) || qfl::NotEqual(y, ty))
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::x, x + vx);
        frame.Line();
        qfl::SetBuiltin(self, builtin::y, y + vy);
    }
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Get(self, var::mTrailInterval)))
    {
        frame.Line();
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - qfl::Get(self, var::mTrailInterval));
        frame.Line();
        frame.Call(fn::array_set, posX, qfl::Real(0), qfl::GetBuiltin(self, builtin::x));
        frame.Line();
        frame.Call(fn::array_set, posY, qfl::Real(0), qfl::GetBuiltin(self, builtin::y));
        frame.Line();
        for (RValue i = last; qfl::GreaterEqual(i, qfl::Real(1)); i += -1)
        {
            frame.Line();
            frame.Call(fn::array_set, posX, i, frame.Call(fn::array_get, posX, i - 1));
            frame.Line();
            frame.Call(fn::array_set, posY, i, frame.Call(fn::array_get, posY, i - 1));
        }
    }
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt2);
}

// Draw
// var n = mTrailLength;
// for (var i = n - 1; i >= 0; i--) {
//     var a = (n - i) / n * 0.4;
//     if (mPosX[i] != mTargetX || mPosY[i] != mTargetY)
//         draw_sprite_ext(sprite_index, 2, mPosX[i], mPosY[i], 1, 1, 0, c_white, a);
// }
void game::qfl_Object_o_TimeCollectibleTrail_Draw_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_TimeCollectibleTrail_Draw_0, self, other);
    const RValue n = qfl::Get(self, var::mTrailLength);
    const RValue posX = qfl::Get(self, var::mPosX);
    const RValue posY = qfl::Get(self, var::mPosY);
    const RValue tx = qfl::Get(self, var::mTargetX);
    const RValue ty = qfl::Get(self, var::mTargetY);
    frame.Line();
    for (RValue i = n - 1; qfl::GreaterEqual(i, qfl::Real(0)); i += -1)
    {
        frame.Line();
        const RValue alpha = (n - i) / n * qfl::Real(0.4);
        frame.Line();
        const RValue px = frame.Call(fn::array_get, posX, i);
        const RValue py = frame.Call(fn::array_get, posY, i);
        if (qfl::NotEqual(px, tx) || qfl::NotEqual(py, ty))
            frame.Call(fn::draw_sprite_ext, qfl::GetBuiltin(self, builtin::sprite_index), qfl::Real(2), px,
                       py, qfl::Real(1), qfl::Real(1), qfl::Real(0), qfl::Real(16777215), alpha);
    }
}
