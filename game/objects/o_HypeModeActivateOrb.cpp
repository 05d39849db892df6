// objects/o_HypeModeActivateOrb: one orb of the hype-mode burst. It spirals out from a point 8 units
// above the player, accelerating to 200 units while it turns at 180 degrees per second of game time,
// and parks when its progress reaches 1 (about 1.18 s). Its own empty animation end keeps the root's
// return from parking it after one sprite cycle.
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// event_inherited();
// mT = 0;
// mDistance = 0;
// mAngle = 0;
// mRotSpeed = 180;
// Start = function() { ... };
void game::qfl_Object_o_HypeModeActivateOrb_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_HypeModeActivateOrb_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mT, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDistance, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mAngle, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mRotSpeed, qfl::Real(180));
    frame.Line();
    effectkit::Bind(self, var::Start, qfl_Script_o_HypeModeActivateOrb_Start);
}

// function() {
//     image_index = 0;
//     mDistance = 0;
//     mAngle = 0;
//     mT = 0;
//     x = o_Player.x;
//     y = o_Player.y;
// }
// Without a player the orb stays where it is.
RValue* game::qfl_Script_o_HypeModeActivateOrb_Start(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_HypeModeActivateOrb_Start, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDistance, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mAngle, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mT, qfl::Real(0));
    frame.Line();
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref())))
    {
        QFLObject* player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
        qfl::SetBuiltin(self, builtin::x, qfl::GetBuiltin(player, builtin::x));
        frame.Line();
        qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(player, builtin::y));
    }
    return frame.Return();
}

// Step
// mT += dt * 0.85;
// mDistance = mT * mT * 200;
// mAngle += dt * mRotSpeed;
// x = o_Player.x + lengthdir_x(mDistance, mAngle);
// y = o_Player.y + lengthdir_y(mDistance, mAngle) - 8;
// if (mT >= 1) instance_deactivate_object(id);
// Without a player the orb parks: it has nothing to circle.
void game::qfl_Object_o_HypeModeActivateOrb_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_HypeModeActivateOrb_Step_0, self, other);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    qfl::Set(self, var::mT, qfl::Get(self, var::mT) + dt * qfl::Real(0.85));
    frame.Line();
    qfl::Set(self, var::mDistance, qfl::Get(self, var::mT) * qfl::Get(self, var::mT) * qfl::Real(200));
    frame.Line();
    qfl::Set(self, var::mAngle, qfl::Get(self, var::mAngle) + dt * qfl::Get(self, var::mRotSpeed));
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref())))
    {
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
        return;
    }
    QFLObject* player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    const RValue distance = qfl::Get(self, var::mDistance);
    const RValue angle = qfl::Get(self, var::mAngle);
    qfl::SetBuiltin(self, builtin::x,
                    qfl::GetBuiltin(player, builtin::x) + frame.Call(fn::lengthdir_x, distance, angle));
    frame.Line();
    qfl::SetBuiltin(self, builtin::y,
                    qfl::GetBuiltin(player, builtin::y) + frame.Call(fn::lengthdir_y, distance, angle) -
                        qfl::Real(8));
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mT), qfl::Real(1)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
}

// Animation End
// (nothing: the orb ends when its progress reaches 1, not with its sprite's cycle)
void game::qfl_Object_o_HypeModeActivateOrb_Other_7(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_HypeModeActivateOrb_Other_7, self, other);
}
