// objects/o_Collectible: the motion of the pickups. A pickup handed out by its pool pops upwards at
// a random speed, falls under gravity, bounces off the side walls of the play field, settles on the
// floor and then bobs in place, all by the game time step.
#include "../Game.h"

namespace
{
void CollectibleBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}
} // namespace

// Create
// event_inherited();
// mGravity = 600;
// mVelX = 0;
// mVelY = 0;
// mElapsed = 0;
// mDoHoverAnim = false;
// mHoverSpeed = 12;
// Start = function() { ... };
// Update = function() { ... };
void game::qfl_Object_o_Collectible_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Collectible_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mGravity, qfl::Real(600));
    frame.Line();
    qfl::Set(self, var::mVelX, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mVelY, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDoHoverAnim, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mHoverSpeed, qfl::Real(12));
    frame.Line();
    CollectibleBind(self, var::Start, qfl_Script_o_Collectible_Start);
    frame.Line();
    CollectibleBind(self, var::Update, qfl_Script_o_Collectible_Update);
}

// function() {
//     mDoHoverAnim = false;
//     mElapsed = 0;
//     mVelX = irandom_range(-100, 100);
//     mVelY = irandom_range(-250, -200);
// }
RValue* game::qfl_Script_o_Collectible_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Collectible_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mDoHoverAnim, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mVelX, frame.Call(fn::irandom_range, qfl::Real(-100), qfl::Real(100)));
    frame.Line();
    qfl::Set(self, var::mVelY, frame.Call(fn::irandom_range, qfl::Real(-250), qfl::Real(-200)));
    return frame.Return();
}

// function() {
//     var d = dt;
//     if (!mDoHoverAnim) {
//         mVelY += d * mGravity;
//         x += mVelX * d;
//         y += mVelY * d;
//         if (x < 5 || x > 135) {
//             x = clamp(x, 5, 135);
//             mVelX = -mVelX;
//         }
//         if (y > 184) {
//             y = 184;
//             mVelY = 0;
//             mDoHoverAnim = true;
//         }
//     } else {
//         mElapsed += d;
//         y = 190 - 3 * (0.5 + 0.5 * sin(mElapsed * mHoverSpeed)) - 6;
//     }
// }
RValue* game::qfl_Script_o_Collectible_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Collectible_Update, self, other, result, argc, args);
    frame.Line();
    const RValue d = qfl::Global(glob::dt);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mDoHoverAnim)))
    {
        frame.Line();
        qfl::Set(self, var::mVelY, qfl::Get(self, var::mVelY) + d * qfl::Get(self, var::mGravity));
        frame.Line();
        qfl::SetBuiltin(self, builtin::x, qfl::GetBuiltin(self, builtin::x) + qfl::Get(self, var::mVelX) * d);
        frame.Line();
        qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(self, builtin::y) + qfl::Get(self, var::mVelY) * d);
        frame.Line();
        const RValue x = qfl::GetBuiltin(self, builtin::x);
        if (qfl::Less(x, qfl::Real(5)) || qfl::Greater(x, qfl::Real(135)))
        {
            frame.Line();
            qfl::SetBuiltin(self, builtin::x, frame.Call(fn::clamp, x, qfl::Real(5), qfl::Real(135)));
            frame.Line();
            qfl::Set(self, var::mVelX, qfl::Real(0) - qfl::Get(self, var::mVelX));
        }
        frame.Line();
        if (qfl::Greater(qfl::GetBuiltin(self, builtin::y), qfl::Real(184)))
        {
            frame.Line();
            qfl::SetBuiltin(self, builtin::y, qfl::Real(184));
            frame.Line();
            qfl::Set(self, var::mVelY, qfl::Real(0));
            frame.Line();
            qfl::Set(self, var::mDoHoverAnim, qfl::Bool(true));
        }
    }
    else
    {
        frame.Line();
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + d);
        frame.Line();
        const RValue wave =
            frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * qfl::Get(self, var::mHoverSpeed));
        qfl::SetBuiltin(self, builtin::y,
                        qfl::Real(190) - qfl::Real(3) * (qfl::Real(0.5) + qfl::Real(0.5) * wave) - 6);
    }
    return frame.Return();
}
