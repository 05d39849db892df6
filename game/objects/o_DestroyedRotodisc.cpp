// objects/o_DestroyedRotodisc: the grey ghost of a rotodisc scored in hype mode. It shows for one
// step where it was handed out, then hops up, tumbles, bounces off the side walls and falls through
// the ground line, flickering and leaving a smoke puff every 0.1 s of game time. It parks once the
// whole ghost is below the ground; its own empty animation end keeps the root's return from parking
// it after one sprite cycle.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// mGravity = 500;
// mVelX = 0;
// mVelY = 0;
// mRotationSpeed = 0;
// mFlickerElaspsed = 0;
// mFlickerState = 0;
// mFirstFrame = true;
// mElapsed = 0;
// Start = function() { ... };
void game::qfl_Object_o_DestroyedRotodisc_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DestroyedRotodisc_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mGravity, qfl::Real(500));
    frame.Line();
    qfl::Set(self, var::mVelX, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mVelY, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mRotationSpeed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFlickerElaspsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFlickerState, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFirstFrame, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_DestroyedRotodisc_Start);
}

// function() {
//     mFirstFrame = true;
//     image_speed = 1;
//     image_index = 0;
//     image_blend = 4408642; // #424543
//     mVelX = choose(-1, 1) * random_range(50, 100);
//     mVelY = -random_range(180, 220);
//     mRotationSpeed = -sign(mVelX) * random_range(800, 1000);
//     mFlickerElaspsed = 0;
// }
RValue* game::qfl_Script_o_DestroyedRotodisc_Start(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DestroyedRotodisc_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mFirstFrame, qfl::Bool(true));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_speed, qfl::Real(1));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_blend, qfl::Real(4408642));
    frame.Line();
    const RValue side = frame.Call(fn::choose, qfl::Real(-1), qfl::Real(1));
    qfl::Set(self, var::mVelX, side * frame.Call(fn::random_range, qfl::Real(50), qfl::Real(100)));
    frame.Line();
    qfl::Set(self, var::mVelY, qfl::Real(0) - frame.Call(fn::random_range, qfl::Real(180), qfl::Real(220)));
    frame.Line();
    qfl::Set(self, var::mRotationSpeed,
             qfl::Real(0) - frame.Call(fn::sign, qfl::Get(self, var::mVelX)) *
                                frame.Call(fn::random_range, qfl::Real(800), qfl::Real(1000)));
    frame.Line();
    qfl::Set(self, var::mFlickerElaspsed, qfl::Real(0));
    return frame.Return();
}

// Step
// if (mFirstFrame) { mFirstFrame = false; exit; }
// mElapsed += dt;
// if (mElapsed >= 0.1) {
//     mElapsed -= 0.1;
//     var fx = pools[? o_SmokeFx].Spawn();
//     fx.x = x; fx.y = y;
// }
// if (bbox_left <= 0) { x += -bbox_left; if (mVelX < 0) mVelX = -mVelX; }
// if (bbox_right >= 140) {
//     x -= bbox_right - 140;
//     if (mVelX > 0) { mVelX = -mVelX; mRotationSpeed = -mRotationSpeed; }
// }
// mVelY += mGravity * dt;
// x += mVelX * dt;
// y += mVelY * dt;
// image_angle += mRotationSpeed * dt;
// mFlickerElaspsed += dt;
// if (mFlickerElaspsed > 0.025) {
//     mFlickerElaspsed -= 0.025;
//     mFlickerState = (mFlickerState + 1) % 2;
// }
// image_alpha = mFlickerState == 0 ? 0.9 / 3.5 : 1.4 / 3.5;
// if (bbox_top > 190) instance_deactivate_object(id);
// A ghost whose box grows with its spin can still touch a wall after it has turned away from it;
// the velocity turns only while it moves towards that wall, so it does not jitter there.
void game::qfl_Object_o_DestroyedRotodisc_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DestroyedRotodisc_Step_0, self, other);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mFirstFrame)))
    {
        qfl::Set(self, var::mFirstFrame, qfl::Bool(false));
        return;
    }
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Real(0.1)))
    {
        frame.Line();
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - qfl::Real(0.1));
        frame.Line();
        QFLObject* smoke = effectkit::Instance(effectkit::Spawn(frame, obj::o_SmokeFx.Ref()));
        if (smoke != nullptr)
        {
            qfl::SetBuiltin(smoke, builtin::x, qfl::GetBuiltin(self, builtin::x));
            qfl::SetBuiltin(smoke, builtin::y, qfl::GetBuiltin(self, builtin::y));
        }
    }
    frame.Line();
    const RValue left = qfl::GetBuiltin(self, builtin::bbox_left);
    if (qfl::LessEqual(left, qfl::Real(0)))
    {
        qfl::SetBuiltin(self, builtin::x, qfl::GetBuiltin(self, builtin::x) - left);
        if (qfl::Less(qfl::Get(self, var::mVelX), qfl::Real(0)))
            qfl::Set(self, var::mVelX, qfl::Real(0) - qfl::Get(self, var::mVelX));
    }
    frame.Line();
    const RValue right = qfl::GetBuiltin(self, builtin::bbox_right);
    if (qfl::GreaterEqual(right, qfl::Real(140)))
    {
        qfl::SetBuiltin(self, builtin::x, qfl::GetBuiltin(self, builtin::x) - (right - 140));
        if (qfl::Greater(qfl::Get(self, var::mVelX), qfl::Real(0)))
        {
            qfl::Set(self, var::mVelX, qfl::Real(0) - qfl::Get(self, var::mVelX));
            qfl::Set(self, var::mRotationSpeed, qfl::Real(0) - qfl::Get(self, var::mRotationSpeed));
        }
    }
    frame.Line();
    qfl::Set(self, var::mVelY, qfl::Get(self, var::mVelY) + qfl::Get(self, var::mGravity) * dt);
    frame.Line();
    qfl::SetBuiltin(self, builtin::x, qfl::GetBuiltin(self, builtin::x) + qfl::Get(self, var::mVelX) * dt);
    frame.Line();
    qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(self, builtin::y) + qfl::Get(self, var::mVelY) * dt);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_angle,
                    qfl::GetBuiltin(self, builtin::image_angle) + qfl::Get(self, var::mRotationSpeed) * dt);
    frame.Line();
    qfl::Set(self, var::mFlickerElaspsed, qfl::Get(self, var::mFlickerElaspsed) + dt);
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mFlickerElaspsed), qfl::Real(0.025)))
    {
        qfl::Set(self, var::mFlickerElaspsed, qfl::Get(self, var::mFlickerElaspsed) - qfl::Real(0.025));
        qfl::Set(self, var::mFlickerState, (qfl::Get(self, var::mFlickerState) + 1) % 2);
    }
    frame.Line();
    const bool low = qfl::Equal(qfl::Get(self, var::mFlickerState), qfl::Real(0));
    qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(low ? 0.9 / 3.5 : 1.4 / 3.5));
    frame.Line();
    if (qfl::Greater(qfl::GetBuiltin(self, builtin::bbox_top), qfl::Real(190)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}

// Animation End
// (nothing: the ghost ends below the ground line, not with its sprite's cycle)
void game::qfl_Object_o_DestroyedRotodisc_Other_7(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DestroyedRotodisc_Other_7, self, other);
}
