// objects/o_BarrageRoto: the rotodisc of the barrage rounds, an o_Roto that bounces off the top of
// the field as well. Scored, it stops for a moment, turns dark and harmless and flies on with its
// old velocity (in hype mode it goes back to its pool at once); its next top bounce makes it
// dangerous again and replays its overlay. It leaves a red trail from its launch until it is first
// jumped over, and whenever it is jumped over and still dangerous.
#include "../Game.h"

namespace
{
void BarrageRotoBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}

// A red trail piece from its pool, at the disc's place and angle, owned by it.
void BarrageRotoTrail(const qfl::Frame& frame, QFLObject* self)
{
    const RValue pool = frame.Call(game::fn::ds_map_find_value, qfl::Global(game::glob::pools),
                                   game::obj::o_RotoRedTrail.Ref());
    QFLObject* trail = qfl::ToObject(frame.CallMember(pool, game::var::Spawn));
    if (trail == nullptr) return;
    qfl::Set(trail, game::var::mOwner, qfl::GetBuiltin(self, game::builtin::id));
    qfl::SetBuiltin(trail, game::builtin::x, qfl::GetBuiltin(self, game::builtin::x));
    qfl::SetBuiltin(trail, game::builtin::y, qfl::GetBuiltin(self, game::builtin::y));
    qfl::SetBuiltin(trail, game::builtin::image_angle, qfl::GetBuiltin(self, game::builtin::image_angle));
}

// clock += dt; a piece when it has reached 0.05 s, the rest carried over.
void BarrageRotoTrailClock(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& clock)
{
    qfl::Set(self, clock, qfl::Get(self, clock) + qfl::Global(game::glob::dt));
    if (!qfl::GreaterEqual(qfl::Get(self, clock), qfl::Real(0.05))) return;
    qfl::Set(self, clock, qfl::Get(self, clock) - 0.05);
    BarrageRotoTrail(frame, self);
}
} // namespace

// Create
// event_inherited();
// mFreezeDuration = 0;
// mStoreVelX = 0;
// mStoreVelY = 0;
// mFxTotalFrames = sprite_get_number(spr_barrage_overlay);
// mFxElapsed = mFxTotalFrames - 1;
// mDoTrail = false;
// mTrailElapsed = 0;
// mStoreImageIndex = image_index;
// Start = function() { ... };
// Update = function() { ... };
// ChangeToGreen = function() { ... };
// OnScored = function() { ... };
void game::qfl_Object_o_BarrageRoto_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_BarrageRoto_Create_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    qfl::Set(self, var::mFreezeDuration, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mStoreVelX, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mStoreVelY, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFxTotalFrames, frame.Call(fn::sprite_get_number, spr::spr_barrage_overlay.Ref()));
    frame.Line();
    qfl::Set(self, var::mFxElapsed, qfl::Get(self, var::mFxTotalFrames) - 1);
    frame.Line();
    qfl::Set(self, var::mDoTrail, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mTrailElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mStoreImageIndex, qfl::GetBuiltin(self, builtin::image_index));
    frame.Line();
    BarrageRotoBind(self, var::Start, qfl_Script_o_BarrageRoto_Start);
    frame.Line();
    BarrageRotoBind(self, var::Update, qfl_Script_o_BarrageRoto_Update);
    frame.Line();
    BarrageRotoBind(self, var::ChangeToGreen, qfl_Script_o_BarrageRoto_ChangeToGreen);
    frame.Line();
    BarrageRotoBind(self, var::OnScored, qfl_Script_o_BarrageRoto_OnScored);
}

// function() {
//     mJumpedOver = false;
//     image_index = 0;
//     mElapsed = 0;
//     mFreezeDuration = 0;
//     mStoreVelX = 0;
//     mStoreVelY = 0;
//     mCollideWithPlayer = true;
//     image_blend = c_white;
//     image_alpha = 1;
//     mDoTrail = true;
// }
RValue* game::qfl_Script_o_BarrageRoto_Start(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_BarrageRoto_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mJumpedOver, qfl::Bool(false));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFreezeDuration, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mStoreVelX, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mStoreVelY, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCollideWithPlayer, qfl::Bool(true));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_blend, qfl::Real(0xFFFFFF));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mDoTrail, qfl::Bool(true));
    return frame.Return();
}

// function() {
//     <spin and facing as o_Roto>
//     if (mJumpedOver && mCollideWithPlayer) { mElapsed += dt; if (mElapsed >= 0.05) { mElapsed -= 0.05; <red
//     trail piece> } } if (mCustomUpdate != undefined) mCustomUpdate(id); if (mVel.y < 0 && mHitboxs[|
//     0].GetTop() <= 0) {
//         mVel.y = -mVel.y;
//         trigger_event(20, { x: x, y: 0, angle: -90 });
//         if (!mCollideWithPlayer) mFxElapsed = 0;
//         mCollideWithPlayer = true;
//         image_blend = c_white;
//         image_alpha = 1;
//         mJumpedOver = false;
//     }
//     mFxElapsed = min(mFxElapsed + dt * 20, mFxTotalFrames - 1);
//     if (mDoTrail) { mTrailElapsed += dt; if (mTrailElapsed >= 0.05) { mTrailElapsed -= 0.05; <red trail
//     piece> } } if (mFreezeDuration > 0) {
//         mFreezeDuration -= dt;
//         if (mFreezeDuration <= 0) mVel.Set(mStoreVelX, mStoreVelY);
//     }
//     if (mVel.y < 0 && y + sprite_height / 2 < 0) instance_deactivate_object(id);
// }
RValue* game::qfl_Script_o_BarrageRoto_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_BarrageRoto_Update, self, other, result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    const RValue vel = qfl::Get(self, var::mVel);
    QFLObject* v = qfl::ToObject(vel);
    const RValue vx = qfl::Get(vel, var::x);
    const RValue turn = qfl::Get(self, var::mRotationSpeed) * dt;
    frame.Line();
    if (qfl::Greater(vx, qfl::Real(0)))
        qfl::SetBuiltin(self, builtin::image_angle, qfl::GetBuiltin(self, builtin::image_angle) - turn);
    else
        qfl::SetBuiltin(self, builtin::image_angle, qfl::GetBuiltin(self, builtin::image_angle) + turn);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mToFlipSprite)) && qfl::NotEqual(vx, qfl::Real(0)))
        qfl::SetBuiltin(self, builtin::image_xscale, frame.Call(fn::sign, vx));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mJumpedOver)) && qfl::Truth(qfl::Get(self, var::mCollideWithPlayer)))
        BarrageRotoTrailClock(frame, self, var::mElapsed);
    frame.Line();
    const RValue custom = qfl::Get(self, var::mCustomUpdate);
    if (!qfl::IsUndefined(custom)) frame.CallMethod(custom, qfl::GetBuiltin(self, builtin::id));
    frame.Line();
    const RValue box = frame.Call(fn::ds_list_find_value, qfl::Get(self, var::mHitboxs), qfl::Real(0));
    if (qfl::Less(qfl::Get(vel, var::y), qfl::Real(0)) &&
        qfl::LessEqual(frame.CallMember(box, var::GetTop), qfl::Real(0)))
    {
        frame.Line();
        qfl::Set(v, var::y, qfl::Real(0) - qfl::Get(vel, var::y));
        frame.Line();
        RValue payload;
        QFLObject* hit = RValue_NewStruct(&payload);
        qfl::Set(hit, var::x, qfl::GetBuiltin(self, builtin::x));
        qfl::Set(hit, var::y, qfl::Real(0));
        qfl::Set(hit, var::angle, qfl::Real(-90));
        frame.Call(qfl_Script_trigger_event, qfl::Real(20), payload);
        frame.Line();
        if (!qfl::Truth(qfl::Get(self, var::mCollideWithPlayer)))
            qfl::Set(self, var::mFxElapsed, qfl::Real(0));
        frame.Line();
        qfl::Set(self, var::mCollideWithPlayer, qfl::Bool(true));
        frame.Line();
        qfl::SetBuiltin(self, builtin::image_blend, qfl::Real(0xFFFFFF));
        frame.Line();
        qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(1));
        frame.Line();
        qfl::Set(self, var::mJumpedOver, qfl::Bool(false));
    }
    frame.Line();
    qfl::Set(self, var::mFxElapsed,
             frame.Call(fn::min, qfl::Get(self, var::mFxElapsed) + dt * 20,
                        qfl::Get(self, var::mFxTotalFrames) - 1));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mDoTrail))) BarrageRotoTrailClock(frame, self, var::mTrailElapsed);
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mFreezeDuration), qfl::Real(0)))
    {
        frame.Line();
        qfl::Set(self, var::mFreezeDuration, qfl::Get(self, var::mFreezeDuration) - dt);
        frame.Line();
        if (qfl::LessEqual(qfl::Get(self, var::mFreezeDuration), qfl::Real(0)))
            frame.CallMember(vel, var::Set, qfl::Get(self, var::mStoreVelX), qfl::Get(self, var::mStoreVelY));
    }
    frame.Line();
    if (qfl::Less(qfl::Get(vel, var::y), qfl::Real(0)) &&
        qfl::Less(qfl::GetBuiltin(self, builtin::y) + qfl::GetBuiltin(self, builtin::sprite_height) / 2.0,
                  qfl::Real(0)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
    return frame.Return();
}

// function() {
//     mStoreImageIndex = image_index;
//     image_index = 1;
//     mDoTrail = false;
// }
RValue* game::qfl_Script_o_BarrageRoto_ChangeToGreen(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_BarrageRoto_ChangeToGreen, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mStoreImageIndex, qfl::GetBuiltin(self, builtin::image_index));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mDoTrail, qfl::Bool(false));
    return frame.Return();
}

// function() {
//     image_index = mStoreImageIndex;
//     image_blend = c_black;
//     mFreezeDuration = 0.075;
//     mStoreVelX = mVel.x;
//     mStoreVelY = mVel.y;
//     mVel.Set(0, 0);
//     mCollideWithPlayer = false;
//     if (o_Player.mIsHypeMode) instance_deactivate_object(id);
// }
RValue* game::qfl_Script_o_BarrageRoto_OnScored(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_BarrageRoto_OnScored, self, other, result, argc, args);
    const RValue vel = qfl::Get(self, var::mVel);
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Get(self, var::mStoreImageIndex));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_blend, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFreezeDuration, qfl::Real(0.075));
    frame.Line();
    qfl::Set(self, var::mStoreVelX, qfl::Get(vel, var::x));
    frame.Line();
    qfl::Set(self, var::mStoreVelY, qfl::Get(vel, var::y));
    frame.Line();
    frame.CallMember(vel, var::Set, qfl::Real(0), qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCollideWithPlayer, qfl::Bool(false));
    frame.Line();
    QFLObject* player = nullptr;
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref())))
        player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    if (player != nullptr && qfl::Truth(qfl::Get(player, var::mIsHypeMode)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
    return frame.Return();
}
