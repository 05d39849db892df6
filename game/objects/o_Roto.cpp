// objects/o_Roto: the rotodisc of the classic and phantom rounds, a physics entity handed out by
// its pool. It flies straight at its launch speed, bounces off the walls and the floor (posting the
// border-hit event at each bounce), spins and faces its way of flight, leaves a trail piece every
// 0.05 s once jumped over, and goes back to its pool when scored or when it has risen out through
// the top of the field.
#include "../Game.h"

namespace
{
// A bound method of the disc, stored as its member.
void RotoBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}
} // namespace

// Create
// event_inherited();
// make_hitbox(spr_roto_hitbox, id);
// mCollisionTargets = [{ objType: o_Wall }];
// mBounce = true;
// mJumpedOver = false;
// mElapsed = 0;
// mRotationSpeed = 800;
// mToFlipSprite = true;
// image_speed = 0;
// mCustomUpdate = undefined;
// mCollideWithPlayer = true;
// Start = function() { ... };
// ChangeToGreen = function() { ... };
// Update = function() { ... };
// OnCollision = function(ev) { ... };
// OnScored = function() { ... };
void game::qfl_Object_o_Roto_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Roto_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    frame.Call(qfl_Script_make_hitbox, spr::spr_roto_hitbox.Ref(), qfl::GetBuiltin(self, builtin::id));
    frame.Line();
    RValue target;
    QFLObject* wall = RValue_NewStruct(&target);
    qfl::Set(wall, var::objType, obj::o_Wall.Ref());
    const RValue targets = frame.Call(fn::array_create, qfl::Real(1));
    frame.Call(fn::array_set, targets, qfl::Real(0), target);
    qfl::Set(self, var::mCollisionTargets, targets);
    frame.Line();
    qfl::Set(self, var::mBounce, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mJumpedOver, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mRotationSpeed, qfl::Real(800));
    frame.Line();
    qfl::Set(self, var::mToFlipSprite, qfl::Bool(true));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_speed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCustomUpdate, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mCollideWithPlayer, qfl::Bool(true));
    frame.Line();
    RotoBind(self, var::Start, qfl_Script_o_Roto_Start);
    frame.Line();
    RotoBind(self, var::ChangeToGreen, qfl_Script_o_Roto_ChangeToGreen);
    frame.Line();
    RotoBind(self, var::Update, qfl_Script_o_Roto_Update);
    frame.Line();
    RotoBind(self, var::OnCollision, qfl_Script_o_Roto_OnCollision);
    frame.Line();
    RotoBind(self, var::OnScored, qfl_Script_o_Roto_OnScored);
}

// function() {
//     mJumpedOver = false;
//     image_index = 0;
//     mElapsed = 0;
// }
RValue* game::qfl_Script_o_Roto_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Roto_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mJumpedOver, qfl::Bool(false));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    return frame.Return();
}

// function() {
//     image_index = 1;
// }
RValue* game::qfl_Script_o_Roto_ChangeToGreen(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Roto_ChangeToGreen, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(1));
    return frame.Return();
}

// function() {
//     if (mVel.x > 0) image_angle -= mRotationSpeed * dt;
//     else image_angle += mRotationSpeed * dt;
//     if (mToFlipSprite && mVel.x != 0) image_xscale = sign(mVel.x);
//     if (mJumpedOver) {
//         mElapsed += dt;
//         if (mElapsed >= 0.05) {
//             mElapsed -= 0.05;
//             var trail = pools[? o_RotoTrail].Spawn();
//             trail.mOwner = id;
//             trail.x = x;
//             trail.y = y;
//             trail.image_angle = image_angle;
//         }
//     }
//     if (mCustomUpdate != undefined) mCustomUpdate(id);
//     if (mVel.y < 0 && y + sprite_height / 2 < 0) instance_deactivate_object(id);
// }
RValue* game::qfl_Script_o_Roto_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Roto_Update, self, other, result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    const RValue vel = qfl::Get(self, var::mVel);
    const RValue vx = qfl::Get(vel, var::x);
    const RValue turn = qfl::Get(self, var::mRotationSpeed) * dt;
    frame.Line();
    if (qfl::Greater(vx, qfl::Real(0)))
        qfl::SetBuiltin(self, builtin::image_angle, qfl::GetBuiltin(self, builtin::image_angle) - turn);
    else
        qfl::SetBuiltin(self, builtin::image_angle, qfl::GetBuiltin(self, builtin::image_angle) + turn);
    frame.Line();
    // sign() of a real as the built-in computes it; any other value through the built-in.
    if (qfl::Truth(qfl::Get(self, var::mToFlipSprite)) && qfl::NotEqual(vx, qfl::Real(0)))
        qfl::SetBuiltin(self, builtin::image_xscale,
                        vx.Kind() == VALUE_REAL
                            ? qfl::Real(static_cast<double>((vx.val > 0.0) - (vx.val < 0.0)))
                            : frame.Call(fn::sign, vx));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mJumpedOver)))
    {
        frame.Line();
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
        frame.Line();
        if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Real(0.05)))
        {
            frame.Line();
            qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - 0.05);
            frame.Line();
            const RValue pool =
                frame.Call(fn::ds_map_find_value, qfl::Global(glob::pools), obj::o_RotoTrail.Ref());
            QFLObject* trail = qfl::ToObject(frame.CallMember(pool, var::Spawn));
            if (trail != nullptr)
            {
                frame.Line();
                qfl::Set(trail, var::mOwner, qfl::GetBuiltin(self, builtin::id));
                frame.Line();
                qfl::SetBuiltin(trail, builtin::x, qfl::GetBuiltin(self, builtin::x));
                frame.Line();
                qfl::SetBuiltin(trail, builtin::y, qfl::GetBuiltin(self, builtin::y));
                frame.Line();
                qfl::SetBuiltin(trail, builtin::image_angle, qfl::GetBuiltin(self, builtin::image_angle));
            }
        }
    }
    frame.Line();
    const RValue custom = qfl::Get(self, var::mCustomUpdate);
    if (!qfl::IsUndefined(custom)) frame.CallMethod(custom, qfl::GetBuiltin(self, builtin::id));
    frame.Line();
    if (qfl::Less(qfl::Get(vel, var::y), qfl::Real(0)) &&
        qfl::Less(qfl::GetBuiltin(self, builtin::y) + qfl::GetBuiltin(self, builtin::sprite_height) / 2.0,
                  qfl::Real(0)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
    return frame.Return();
}

// function(ev) {
//     var nx = ev.contactNormal.x;
//     if (nx == 0) trigger_event(20, { x: x, y: 190, angle: 90 });
//     else if (nx == 1) trigger_event(20, { x: 0, y: y, angle: 0 });
//     else trigger_event(20, { x: 140, y: y, angle: 180 });
//     return false;
// }
RValue* game::qfl_Script_o_Roto_OnCollision(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Roto_OnCollision, self, other, result, argc, args);
    frame.Line();
    const RValue nx = qfl::Get(qfl::Get(frame.Arg(0), var::contactNormal), var::x);
    frame.Line();
    RValue payload;
    QFLObject* hit = RValue_NewStruct(&payload);
    if (qfl::Equal(nx, qfl::Real(0)))
    {
        qfl::Set(hit, var::x, qfl::GetBuiltin(self, builtin::x));
        qfl::Set(hit, var::y, qfl::Real(190));
        qfl::Set(hit, var::angle, qfl::Real(90));
    }
    else
    {
        const bool left = qfl::Equal(nx, qfl::Real(1));
        qfl::Set(hit, var::x, qfl::Real(left ? 0 : 140));
        qfl::Set(hit, var::y, qfl::GetBuiltin(self, builtin::y));
        qfl::Set(hit, var::angle, qfl::Real(left ? 0 : 180));
    }
    frame.Call(qfl_Script_trigger_event, qfl::Real(20), payload);
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// function() {
//     instance_deactivate_object(id);
// }
RValue* game::qfl_Script_o_Roto_OnScored(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Roto_OnScored, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
    return frame.Return();
}
