// objects/o_PlatformerEntity: the side-view running and jumping body. A physics entity that
// collides with wall colliders, reads "left", "right" and "jump", applies gravity, eases its
// horizontal speed towards a target in fixed 1/60 s steps and drives its animation through a state
// machine of "IDLE", "RUN", "JUMP" and "FALL". Clean Up frees the sprite map and the machine's maps.
#include "../Game.h"

namespace
{
// A bound method of the entity, stored as its member.
void PlatformerBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    // Binding to self makes the method run on this entity even when the state machine is the
    // caller, so members such as mVel and mSprites resolve here.
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}

// mSprites[? key]
RValue PlatformerSprite(const qfl::Frame& frame, QFLObject* self, const RValue& key)
{
    // A key the map lacks gives undefined, so mSprites has to keep all six keys that Create fills
    // in; the enter methods and the Animation End event look them up by name.
    return frame.Call(game::fn::ds_map_find_value, qfl::Get(self, game::var::mSprites), key);
}

bool PlatformerShows(const qfl::Frame& frame, QFLObject* self, const RValue& key)
{
    // The shown sprite doubles as a record of what the entity was just doing, so the map's sprites
    // have to stay distinct. If "run" and "fall" held the same sprite, stopping after a run would
    // match "fall" in IdleEnter and play a landing.
    return qfl::Equal(qfl::GetBuiltin(self, game::builtin::sprite_index), PlatformerSprite(frame, self, key));
}

// inputManager.<check>(name)
bool PlatformerButton(const qfl::Frame& frame, const qfl::MemberName& check, const RValue& name)
{
    return qfl::Truth(frame.CallMember(qfl::Global(game::glob::inputManager), check, name));
}

RValue PlatformerVel(QFLObject* self)
{
    // mVel is a struct, so a write to x or y through this value changes the entity's own velocity
    // and needs no store back into mVel.
    return qfl::Get(self, game::var::mVel);
}
} // namespace

// Create
// event_inherited();
// mCollisionTargets = [{ objType: o_Wall }];
// GRAVITY = 1200;
// ACCELERATION = 0.8;
// mTargetSpeed = 0;
// mAccelerationAmt = ACCELERATION;
// mGravity = GRAVITY;
// mInAirCount = 0;
// mMovementElapsed = 0;
// mEnableControls = true;
// mHasLetGoOfJump = true;
// mMaxSpeed = 115;
// mInitialJumpVel = -175;
// mHoldJumpVel = -1150;
// mJumpElapsed = 0;
// OnJump = function() {}; OnLand = function() {}; OnRun = function() {};
// mSprites = ds_map_create();
// mSprites[? "idle"] = s_DuzoredOvedezIdle; ... (run, jump, fall, land, landrun)
// mHMove = 0;
// mFSM = new FSM(id);
// UpdateFacing = ...; IsOnGround = ...; ToJump = ...; ToFall = ...; ToRun = ...; ToIdle = ...;
// IdleEnter = ...; IdleUpdate = function() {}; IdleExit = function() {};
// RunEnter = ...; RunUpdate = ...; RunExit = function() {};
// JumpEnter = ...; JumpUpdate = ...; JumpExit = function() {};
// FallEnter = ...; FallUpdate = ...; FallExit = ...;
// BaseUpdate = ...; Update = function() { BaseUpdate(); }; OnCollision = ...;
// mFSM.AddState("IDLE", IdleEnter, IdleUpdate, IdleExit);
// mFSM.AddState("RUN", RunEnter, RunUpdate, RunExit);
// mFSM.AddState("JUMP", JumpEnter, JumpUpdate, JumpExit);
// mFSM.AddState("FALL", FallEnter, FallUpdate, FallExit);
// mFSM.AddEdge("IDLE", "JUMP", ToJump);
// mFSM.AddEdge("IDLE", "FALL", ToFall);
// mFSM.AddEdge("IDLE", "RUN", ToRun);
// mFSM.AddEdge("RUN", "JUMP", ToJump);
// mFSM.AddEdge("RUN", "FALL", ToFall);
// mFSM.AddEdge("RUN", "IDLE", ToIdle);
// mFSM.AddEdge("JUMP", "FALL", ToFall);
// mFSM.AddEdge("FALL", "RUN", ToRun);
// mFSM.AddEdge("FALL", "IDLE", ToIdle);
void game::qfl_Object_o_PlatformerEntity_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PlatformerEntity_Create_0, self, other);
    frame.Line();
    // The parent's Create goes first, so the values and methods set below win over whatever it put
    // under the same names.
    frame.Call(fn::event_inherited);
    frame.Line();
    {
        RValue wallTarget;
        QFLObject* t = RValue_NewStruct(&wallTarget);
        Struct_InitPlain(t);
        qfl::Set(t, var::objType, obj::o_Wall.Ref());
        // array_create puts the same struct in each slot it fills. That does no harm at size 1,
        // but a larger size would give several entries that share one struct; a second target
        // needs a struct of its own.
        const RValue targets = frame.Call(fn::array_create, qfl::Real(1), wallTarget);
        qfl::Set(self, var::mCollisionTargets, targets);
    }
    frame.Line();
    qfl::Set(self, var::GRAVITY, qfl::Real(1200));
    frame.Line();
    // Share of the gap to the target speed that one 1/60 s step closes. It has to stay above 0 and
    // at most 1, or the speed would never arrive or would overshoot.
    qfl::Set(self, var::ACCELERATION, qfl::Real(0.8));
    frame.Line();
    // Stays 0 until RUN or JUMP is first entered, and mMaxSpeed from then on. Stopping is done by
    // mHMove being 0, not by lowering this value.
    qfl::Set(self, var::mTargetSpeed, qfl::Real(0));
    frame.Line();
    // ACCELERATION and GRAVITY stay as base values, while the entity works with these m-prefixed
    // copies. JUMP and FALL lower mAccelerationAmt, and FallExit restores it from the base.
    qfl::Set(self, var::mAccelerationAmt, qfl::Get(self, var::ACCELERATION));
    frame.Line();
    qfl::Set(self, var::mGravity, qfl::Get(self, var::GRAVITY));
    frame.Line();
    // Counts updates since the last floor contact. Starting at 0 makes a new entity count as
    // grounded for its first updates, before any contact has been reported.
    qfl::Set(self, var::mInAirCount, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mMovementElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mEnableControls, qfl::Bool(true));
    frame.Line();
    // True from the start so that a jump button already held when the entity appears can trigger
    // the first jump.
    qfl::Set(self, var::mHasLetGoOfJump, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mMaxSpeed, qfl::Real(115));
    frame.Line();
    // Negative y is up. With gravity alone, a tapped jump stops rising after about 175 / 1200 =
    // 0.146 s.
    qfl::Set(self, var::mInitialJumpVel, qfl::Real(-175));
    frame.Line();
    // Nearly cancels gravity while jump is held: 1200 - 1150 leaves a net pull of 50. Over the
    // 0.24 s window the rise slows only from -175 to about -163, which is what makes a held jump
    // go higher than a tap. Change this together with GRAVITY, since a larger magnitude than
    // gravity would speed the rise up.
    qfl::Set(self, var::mHoldJumpVel, qfl::Real(-1150));
    frame.Line();
    qfl::Set(self, var::mJumpElapsed, qfl::Real(0));
    frame.Line();
    // The three hooks start out as a method that does nothing, so the enter methods can call them
    // without testing whether one is set. They are looked up by name at each call, so a
    // replacement put in later takes effect.
    PlatformerBind(self, var::OnJump, qfl_Script_o_PlatformerEntity_DoNothing);
    PlatformerBind(self, var::OnLand, qfl_Script_o_PlatformerEntity_DoNothing);
    PlatformerBind(self, var::OnRun, qfl_Script_o_PlatformerEntity_DoNothing);
    frame.Line();
    const RValue sprites = frame.Call(fn::ds_map_create);
    qfl::Set(self, var::mSprites, sprites);
    frame.Line();
    const std::pair<const char*, RValue> defaults[] = {
        {"idle", spr::s_DuzoredOvedezIdle.Ref()}, {"run", spr::s_DuzoredOvedezRun.Ref()},
        {"jump", spr::s_DuzoredOvedezJump.Ref()}, {"fall", spr::s_DuzoredOvedezFall.Ref()},
        {"land", spr::s_DuzoredOvedezLand.Ref()}, {"landrun", spr::s_DuzoredOvedezLandRun.Ref()},
    };
    // These are defaults: setting another sprite under the same key later changes what the states
    // show, because the map is read at each use and no sprite is cached.
    for (const auto& [key, sprite] : defaults)
        frame.Call(fn::ds_map_set, sprites, qfl::Text(key), sprite);
    frame.Line();
    qfl::Set(self, var::mHMove, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mFSM, frame.New(cls::FSM, qfl::GetBuiltin(self, builtin::id)));
    frame.Line();
    PlatformerBind(self, var::UpdateFacing, qfl_Script_o_PlatformerEntity_UpdateFacing);
    PlatformerBind(self, var::IsOnGround, qfl_Script_o_PlatformerEntity_IsOnGround);
    PlatformerBind(self, var::ToJump, qfl_Script_o_PlatformerEntity_ToJump);
    PlatformerBind(self, var::ToFall, qfl_Script_o_PlatformerEntity_ToFall);
    PlatformerBind(self, var::ToRun, qfl_Script_o_PlatformerEntity_ToRun);
    PlatformerBind(self, var::ToIdle, qfl_Script_o_PlatformerEntity_ToIdle);
    frame.Line();
    PlatformerBind(self, var::IdleEnter, qfl_Script_o_PlatformerEntity_IdleEnter);
    PlatformerBind(self, var::IdleUpdate, qfl_Script_o_PlatformerEntity_DoNothing);
    PlatformerBind(self, var::IdleExit, qfl_Script_o_PlatformerEntity_DoNothing);
    PlatformerBind(self, var::RunEnter, qfl_Script_o_PlatformerEntity_RunEnter);
    PlatformerBind(self, var::RunUpdate, qfl_Script_o_PlatformerEntity_RunUpdate);
    PlatformerBind(self, var::RunExit, qfl_Script_o_PlatformerEntity_DoNothing);
    PlatformerBind(self, var::JumpEnter, qfl_Script_o_PlatformerEntity_JumpEnter);
    PlatformerBind(self, var::JumpUpdate, qfl_Script_o_PlatformerEntity_JumpUpdate);
    PlatformerBind(self, var::JumpExit, qfl_Script_o_PlatformerEntity_DoNothing);
    PlatformerBind(self, var::FallEnter, qfl_Script_o_PlatformerEntity_FallEnter);
    // FALL shares the RUN update function, so a change to that function alters steering in the air
    // as well.
    PlatformerBind(self, var::FallUpdate, qfl_Script_o_PlatformerEntity_RunUpdate);
    PlatformerBind(self, var::FallExit, qfl_Script_o_PlatformerEntity_FallExit);
    frame.Line();
    PlatformerBind(self, var::BaseUpdate, qfl_Script_o_PlatformerEntity_BaseUpdate);
    PlatformerBind(self, var::Update, qfl_Script_o_PlatformerEntity_Update);
    PlatformerBind(self, var::OnCollision, qfl_Script_o_PlatformerEntity_OnCollision);
    const RValue fsm = qfl::Get(self, var::mFSM);
    // Each row is in the order enter, update, exit, which is the order AddState is given them in.
    // The methods must already be bound on self, because the loop below reads them from there.
    const std::pair<const char*, const qfl::MemberName*> states[][3] = {
        {{"IDLE", &var::IdleEnter}, {"", &var::IdleUpdate}, {"", &var::IdleExit}},
        {{"RUN", &var::RunEnter}, {"", &var::RunUpdate}, {"", &var::RunExit}},
        {{"JUMP", &var::JumpEnter}, {"", &var::JumpUpdate}, {"", &var::JumpExit}},
        {{"FALL", &var::FallEnter}, {"", &var::FallUpdate}, {"", &var::FallExit}},
    };
    for (const auto& state : states)
    {
        frame.Line();
        // The machine receives the method values as they are now, not the member names. Putting a
        // different method into, say, RunEnter after this point does not change the value passed
        // here.
        frame.CallMember(fsm, var::AddState, qfl::Text(state[0].first), qfl::Get(self, *state[0].second),
                         qfl::Get(self, *state[1].second), qfl::Get(self, *state[2].second));
    }
    // JUMP leads only to FALL. Just after take-off IsOnGround is still true, so an edge from JUMP
    // to IDLE or RUN could end the jump at once. FALL has no edge to JUMP, which rules out a
    // second jump in mid-air, and the landing effects depend on passing through FALL, as they look
    // for its sprite.
    const struct
    {
        const char* from;
        const char* to;
        const qfl::MemberName* condition;
    } edges[] = {
        {"IDLE", "JUMP", &var::ToJump}, {"IDLE", "FALL", &var::ToFall}, {"IDLE", "RUN", &var::ToRun},
        {"RUN", "JUMP", &var::ToJump},  {"RUN", "FALL", &var::ToFall},  {"RUN", "IDLE", &var::ToIdle},
        {"JUMP", "FALL", &var::ToFall}, {"FALL", "RUN", &var::ToRun},   {"FALL", "IDLE", &var::ToIdle},
    };
    for (const auto& edge : edges)
    {
        frame.Line();
        frame.CallMember(fsm, var::AddEdge, qfl::Text(edge.from), qfl::Text(edge.to),
                         qfl::Get(self, *edge.condition));
    }
}

// function() {}
RValue* game::qfl_Script_o_PlatformerEntity_DoNothing(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    // Shared by the event hooks and by the state steps that have no work to do, so anything added
    // here would run for all of them.
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_DoNothing, self, other, result, argc, args);
    return frame.Return();
}

// function() {
//     if (mHMove != 0) image_xscale = sign(mHMove);
// }
RValue* game::qfl_Script_o_PlatformerEntity_UpdateFacing(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_UpdateFacing, self, other, result, argc, args);
    frame.Line();
    const RValue move = qfl::Get(self, var::mHMove);
    // With no input the entity keeps its last facing. Without the test, sign(0) would set the
    // scale to 0 and the sprite would collapse to no width. The scale becomes exactly 1 or -1, so
    // any other horizontal scale is lost once the entity moves.
    if (qfl::NotEqual(move, qfl::Real(0)))
        qfl::SetBuiltin(self, builtin::image_xscale, frame.Call(fn::sign, move));
    return frame.Return();
}

// function() {
//     return mInAirCount < 3;
// }
RValue* game::qfl_Script_o_PlatformerEntity_IsOnGround(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_IsOnGround, self, other, result, argc, args);
    frame.Line();
    // Allows a short gap without floor contact. After the last contact the count is 0, 1 and 2 on
    // the next three updates, which still pass, and 3 on the fourth, which fails. This is counted
    // in updates, not seconds: about 0.05 s at 60 updates per second, half that at 120.
    return frame.Return(qfl::Bool(qfl::Less(qfl::Get(self, var::mInAirCount), qfl::Real(3))));
}

// function() {
//     return inputManager.CheckButtonPressed("jump") || (inputManager.CheckButton("jump") &&
//     mHasLetGoOfJump);
// }
RValue* game::qfl_Script_o_PlatformerEntity_ToJump(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_ToJump, self, other, result, argc, args);
    frame.Line();
    // The second half lets a press made during a fall work on landing: the release in the air sets
    // mHasLetGoOfJump, and the button is still held when IDLE or RUN is reached. Holding the
    // button from the first jump onwards leaves the flag false, so the entity does not keep
    // bouncing. The ground is not tested here; the edges that use this condition start at IDLE and
    // RUN.
    const bool jump = PlatformerButton(frame, var::CheckButtonPressed, qfl::Literal<"jump">()) ||
                      (PlatformerButton(frame, var::CheckButton, qfl::Literal<"jump">()) &&
                       qfl::Truth(qfl::Get(self, var::mHasLetGoOfJump)));
    return frame.Return(qfl::Bool(jump));
}

// function() {
//     return !IsOnGround() && mVel.y > 0;
// }
RValue* game::qfl_Script_o_PlatformerEntity_ToFall(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_ToFall, self, other, result, argc, args);
    frame.Line();
    // Both tests are needed. Gravity is added before the machine runs, so y can be above 0 while
    // standing, and the ground test keeps that from counting as a fall. During the rise of a jump
    // the ground test soon fails, but y is still negative, which keeps the entity in JUMP.
    const bool fall = !qfl::Truth(frame.CallMember(self, var::IsOnGround)) &&
                      qfl::Greater(qfl::Get(PlatformerVel(self), var::y), qfl::Real(0));
    return frame.Return(qfl::Bool(fall));
}

// function() {
//     return mHMove != 0 && IsOnGround();
// }
RValue* game::qfl_Script_o_PlatformerEntity_ToRun(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_ToRun, self, other, result, argc, args);
    frame.Line();
    // ToRun and ToIdle differ only in the test on mHMove, so they cannot both hold, and neither
    // can hold together with ToFall, which needs the entity off the ground.
    const bool run = qfl::NotEqual(qfl::Get(self, var::mHMove), qfl::Real(0)) &&
                     qfl::Truth(frame.CallMember(self, var::IsOnGround));
    return frame.Return(qfl::Bool(run));
}

// function() {
//     return mHMove == 0 && IsOnGround();
// }
RValue* game::qfl_Script_o_PlatformerEntity_ToIdle(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_ToIdle, self, other, result, argc, args);
    frame.Line();
    // Looks at the input, not at the speed, so IDLE can begin while mVel.x is still easing down to
    // 0.
    const bool idle = qfl::Equal(qfl::Get(self, var::mHMove), qfl::Real(0)) &&
                      qfl::Truth(frame.CallMember(self, var::IsOnGround));
    return frame.Return(qfl::Bool(idle));
}

// function() {
//     if (sprite_index == mSprites[? "fall"]) {
//         sprite_index = mSprites[? "land"];
//         OnLand();
//     } else {
//         sprite_index = mSprites[? "idle"];
//     }
//     image_index = 0;
// }
RValue* game::qfl_Script_o_PlatformerEntity_IdleEnter(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_IdleEnter, self, other, result, argc, args);
    frame.Line();
    // The old sprite tells whether the entity comes from FALL, so this has to be tested before
    // sprite_index is overwritten.
    if (PlatformerShows(frame, self, qfl::Literal<"fall">()))
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::sprite_index, PlatformerSprite(frame, self, qfl::Literal<"land">()));
        frame.Line();
        // Called after the sprite is set but before image_index is reset: a hook may swap the
        // sprite, but a frame it picks is overwritten below.
        frame.CallMember(self, var::OnLand);
    }
    else
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::sprite_index, PlatformerSprite(frame, self, qfl::Literal<"idle">()));
    }
    frame.Line();
    // image_index carries over when sprite_index changes, so without this the new animation would
    // start part of the way through.
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    return frame.Return();
}

// function() {
//     if (sprite_index == mSprites[? "fall"]) {
//         sprite_index = mSprites[? "landrun"];
//         OnLand();
//     } else {
//         sprite_index = mSprites[? "run"];
//     }
//     image_index = 0;
//     mTargetSpeed = mMaxSpeed;
//     UpdateFacing();
//     OnRun();
// }
RValue* game::qfl_Script_o_PlatformerEntity_RunEnter(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_RunEnter, self, other, result, argc, args);
    frame.Line();
    // Same landing test as in IdleEnter, for coming down with a direction held. "landrun" plays
    // once, and the Animation End event then switches to "run" without a change of state.
    if (PlatformerShows(frame, self, qfl::Literal<"fall">()))
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::sprite_index, PlatformerSprite(frame, self, qfl::Literal<"landrun">()));
        frame.Line();
        frame.CallMember(self, var::OnLand);
    }
    else
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::sprite_index, PlatformerSprite(frame, self, qfl::Literal<"run">()));
    }
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    // Takes effect at the next BaseUpdate, because the easing there runs before the machine does.
    qfl::Set(self, var::mTargetSpeed, qfl::Get(self, var::mMaxSpeed));
    frame.Line();
    frame.CallMember(self, var::UpdateFacing);
    frame.Line();
    // Runs last, so what the hook changes stands. A landing straight into a run calls OnLand and
    // then OnRun.
    frame.CallMember(self, var::OnRun);
    return frame.Return();
}

// function() {
//     UpdateFacing();
// }
// (RunUpdate and FallUpdate)
RValue* game::qfl_Script_o_PlatformerEntity_RunUpdate(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_RunUpdate, self, other, result, argc, args);
    frame.Line();
    // Repeated on each update because the direction can flip from left to right without leaving
    // the state.
    frame.CallMember(self, var::UpdateFacing);
    return frame.Return();
}

// function() {
//     sprite_index = mSprites[? "jump"];
//     image_index = 0;
//     mTargetSpeed = mMaxSpeed;
//     mVel.y = mInitialJumpVel;
//     mJumpElapsed = 0.24;
//     mAccelerationAmt = ACCELERATION * 0.75;
//     mHasLetGoOfJump = false;
//     OnJump();
// }
RValue* game::qfl_Script_o_PlatformerEntity_JumpEnter(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_JumpEnter, self, other, result, argc, args);
    frame.Line();
    qfl::SetBuiltin(self, builtin::sprite_index, PlatformerSprite(frame, self, qfl::Literal<"jump">()));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mTargetSpeed, qfl::Get(self, var::mMaxSpeed));
    frame.Line();
    // Replaces the vertical speed where adding would not do: gravity has already been added in
    // this update, 20 at 1/60 s, and adding would start the jump at -155 instead of -175.
    qfl::Set(qfl::ToObject(PlatformerVel(self)), var::y, qfl::Get(self, var::mInitialJumpVel));
    frame.Line();
    // Length in seconds of the window in which holding the button weakens gravity. JumpUpdate
    // counts it down.
    qfl::Set(self, var::mJumpElapsed, qfl::Real(0.24));
    frame.Line();
    // Weaker steering in the air: 0.8 * 0.75 = 0.6 of the gap per step. JumpExit does not undo it,
    // which works because JUMP leads only to FALL, and FallExit restores the full value.
    qfl::Set(self, var::mAccelerationAmt, qfl::Get(self, var::ACCELERATION) * 0.75);
    frame.Line();
    // Blocks a repeat jump from the same hold until BaseUpdate sees the button up.
    qfl::Set(self, var::mHasLetGoOfJump, qfl::Bool(false));
    frame.Line();
    frame.CallMember(self, var::OnJump);
    return frame.Return();
}

// function() {
//     if (inputManager.CheckButton("jump") && mJumpElapsed > 0) mVel.y += mHoldJumpVel * dt;
//     UpdateFacing();
//     mJumpElapsed -= dt;
// }
RValue* game::qfl_Script_o_PlatformerEntity_JumpUpdate(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_JumpUpdate, self, other, result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    // The window runs down whether or not the button is held. Letting go early gives up that part
    // of the boost, and pressing again before the end resumes it.
    if (PlatformerButton(frame, var::CheckButton, qfl::Literal<"jump">()) &&
        qfl::Greater(qfl::Get(self, var::mJumpElapsed), qfl::Real(0)))
    {
        QFLObject* vel = qfl::ToObject(PlatformerVel(self));
        // At dt = 1/60 this adds about -19.17 against the 20 that gravity added earlier in the
        // same update.
        qfl::Set(vel, var::y, qfl::Get(vel, var::y) + qfl::Get(self, var::mHoldJumpVel) * dt);
    }
    frame.Line();
    frame.CallMember(self, var::UpdateFacing);
    frame.Line();
    // Subtracted after the test, so the first update sees the full 0.24. At 1/60 s per update the
    // boost applies 15 times. The value then runs below 0 and stays unused until JumpEnter sets it
    // again.
    qfl::Set(self, var::mJumpElapsed, qfl::Get(self, var::mJumpElapsed) - dt);
    return frame.Return();
}

// function() {
//     sprite_index = mSprites[? "fall"];
//     image_index = 0;
//     mAccelerationAmt = ACCELERATION * 0.75;
// }
RValue* game::qfl_Script_o_PlatformerEntity_FallEnter(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_FallEnter, self, other, result, argc, args);
    frame.Line();
    // IdleEnter, RunEnter and the Animation End event recognise a fall by this sprite, so it has
    // to stay in place until FALL is left.
    qfl::SetBuiltin(self, builtin::sprite_index, PlatformerSprite(frame, self, qfl::Literal<"fall">()));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    frame.Line();
    // Scaled from the base ACCELERATION, not from the current amount. Coming from JUMP the amount
    // is already 0.6, and scaling that again would give 0.45.
    qfl::Set(self, var::mAccelerationAmt, qfl::Get(self, var::ACCELERATION) * 0.75);
    return frame.Return();
}

// function() {
//     mAccelerationAmt = ACCELERATION;
// }
RValue* game::qfl_Script_o_PlatformerEntity_FallExit(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_FallExit, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mAccelerationAmt, qfl::Get(self, var::ACCELERATION));
    return frame.Return();
}

// function() {
//     mHMove = (inputManager.CheckButton("right") ? 1 : 0) - (inputManager.CheckButton("left") ? 1 : 0);
//     if (!mEnableControls) mHMove = 0;
//     var target = mHMove * mTargetSpeed;
//     mMovementElapsed -= dt;
//     while (mMovementElapsed <= 0) {
//         mVel.x = mAccelerationAmt * target + (1 - mAccelerationAmt) * mVel.x;
//         mMovementElapsed += 1 / 60;
//     }
//     mVel.Add(0, mGravity * dt);
//     mFSM.Update();
//     if (dt > 0) mInAirCount += 1;
//     if (!inputManager.CheckButton("jump")) mHasLetGoOfJump = true;
// }
RValue* game::qfl_Script_o_PlatformerEntity_BaseUpdate(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_BaseUpdate, self, other, result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    const double right = PlatformerButton(frame, var::CheckButton, qfl::Literal<"right">()) ? 1 : 0;
    const double left = PlatformerButton(frame, var::CheckButton, qfl::Literal<"left">()) ? 1 : 0;
    // Gives -1, 0 or 1; left and right held together cancel to 0.
    qfl::Set(self, var::mHMove, qfl::Real(right - left));
    frame.Line();
    // Has to come before target is computed, so that with controls off the speed eases to 0 and
    // ToIdle can hold.
    if (!qfl::Truth(qfl::Get(self, var::mEnableControls))) qfl::Set(self, var::mHMove, qfl::Real(0));
    frame.Line();
    const RValue target = qfl::Get(self, var::mHMove) * qfl::Get(self, var::mTargetSpeed);
    frame.Line();
    qfl::Set(self, var::mMovementElapsed, qfl::Get(self, var::mMovementElapsed) - dt);
    QFLObject* vel = qfl::ToObject(PlatformerVel(self));
    frame.Line();
    // Runs the easing at 60 steps per second whatever the frame rate, and leaves the timer above
    // 0. Once it is running, dt = 1/30 gives two steps per update and dt = 1/120 one step every
    // second update. Applying the blend once per frame instead would make the entity speed up
    // faster at higher frame rates.
    while (qfl::LessEqual(qfl::Get(self, var::mMovementElapsed), qfl::Real(0)))
    {
        frame.Line();
        const RValue a = qfl::Get(self, var::mAccelerationAmt);
        // From rest towards 115 with a = 0.8, x becomes 92, then 110.4, then 114.08. With the 0.6
        // used in the air it becomes 69, then 96.6.
        qfl::Set(vel, var::x, a * target + (qfl::Real(1) - a) * qfl::Get(vel, var::x));
        frame.Line();
        qfl::Set(self, var::mMovementElapsed, qfl::Get(self, var::mMovementElapsed) + 1.0 / 60);
    }
    frame.Line();
    // Scaled by dt directly, outside the fixed steps, and applied on the ground as well as in the
    // air.
    frame.CallMember(vel, var::Add, qfl::Real(0), qfl::Get(self, var::mGravity) * dt);
    frame.Line();
    // Comes after the input and velocity work, because the edge conditions read this update's
    // mHMove and mVel.y, and JumpEnter must overwrite y after gravity has been added.
    frame.CallMember(qfl::Get(self, var::mFSM), var::Update);
    frame.Line();
    // An update with dt = 0 does not age the floor contact; otherwise a few paused updates would
    // make a standing entity count as airborne.
    if (qfl::Greater(dt, qfl::Real(0)))
        qfl::Set(self, var::mInAirCount, qfl::Get(self, var::mInAirCount) + 1);
    frame.Line();
    // Sets the flag again on any update with the button up, in the air too, which is what ToJump
    // relies on for a press made before landing.
    if (!PlatformerButton(frame, var::CheckButton, qfl::Literal<"jump">()))
        qfl::Set(self, var::mHasLetGoOfJump, qfl::Bool(true));
    return frame.Return();
}

// function() {
//     BaseUpdate();
// }
RValue* game::qfl_Script_o_PlatformerEntity_Update(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_Update, self, other, result, argc, args);
    frame.Line();
    // The work sits in BaseUpdate so that a replacement for Update can still call it and add its
    // own steps around it.
    frame.CallMember(self, var::BaseUpdate);
    return frame.Return();
}

// function(ev) {
//     if (ev.GetOtherObjectIndex() == o_Wall && ev.contactNormal.x == 0 && ev.contactNormal.y == -1)
//         mInAirCount = 0;
//     return false;
// }
RValue* game::qfl_Script_o_PlatformerEntity_OnCollision(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PlatformerEntity_OnCollision, self, other, result, argc, args);
    const RValue& ev = frame.Arg(0);
    frame.Line();
    const RValue normal = qfl::Get(ev, var::contactNormal);
    // A normal of (0, -1) points straight up, so this is a floor; side walls and ceilings have
    // other normals and leave the count alone. The comparison is exact, so a tilted surface would
    // not count as ground.
    if (qfl::Equal(frame.CallMember(ev, var::GetOtherObjectIndex), obj::o_Wall.Ref()) &&
        qfl::Equal(qfl::Get(normal, var::x), qfl::Real(0)) &&
        qfl::Equal(qfl::Get(normal, var::y), qfl::Real(-1)))
        qfl::Set(self, var::mInAirCount, qfl::Real(0));
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// Other 7 (Animation End)
// if (sprite_index == mSprites[? "fall"]) image_index = sprite_get_number(sprite_index) - 1;
// else if (sprite_index == mSprites[? "jump"]) image_index = sprite_get_number(sprite_index) - 1;
// else if (sprite_index == mSprites[? "land"]) { sprite_index = mSprites[? "idle"]; image_index = 0; }
// else if (sprite_index == mSprites[? "landrun"]) { sprite_index = mSprites[? "run"]; image_index = 0; }
void game::qfl_Object_o_PlatformerEntity_Other_7(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PlatformerEntity_Other_7, self, other);
    frame.Line();
    // These two animations play once and then hold. "idle" and "run" match no branch here, so they
    // loop.
    if (PlatformerShows(frame, self, qfl::Literal<"fall">()) || PlatformerShows(frame, self, qfl::Literal<"jump">()))
    {
        frame.Line();
        // Frames count from 0, so a sprite with 4 frames is held at frame 3. Without this it would
        // start over in mid-air.
        qfl::SetBuiltin(self, builtin::image_index,
                        frame.Call(fn::sprite_get_number, qfl::GetBuiltin(self, builtin::sprite_index)) - 1);
    }
    else if (PlatformerShows(frame, self, qfl::Literal<"land">()))
    {
        // The machine is already in IDLE while the landing plays, so only the sprite changes and
        // no enter method runs.
        frame.Line();
        qfl::SetBuiltin(self, builtin::sprite_index, PlatformerSprite(frame, self, qfl::Literal<"idle">()));
        qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    }
    else if (PlatformerShows(frame, self, qfl::Literal<"landrun">()))
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::sprite_index, PlatformerSprite(frame, self, qfl::Literal<"run">()));
        qfl::SetBuiltin(self, builtin::image_index, qfl::Real(0));
    }
}

// Clean Up
// event_inherited();
// mFSM.Destroy();
// ds_map_destroy(mSprites);
void game::qfl_Object_o_PlatformerEntity_CleanUp_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PlatformerEntity_CleanUp_0, self, other);
    frame.Line();
    frame.Call(fn::event_inherited);
    frame.Line();
    // The machine goes before the sprite map, since the state methods it holds look sprites up in
    // that map.
    frame.CallMember(qfl::Get(self, var::mFSM), var::Destroy);
    frame.Line();
    // A ds_map is not garbage collected, so without this call each destroyed entity would leave
    // its map behind.
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mSprites));
}
