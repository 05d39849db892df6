// scripts/Tutorial4State: the last step of the tutorial. Rotodiscs are thrown into the field every
// 2 s (the first 1 s after the start) and the player must score three jumps over them; the count
// shows as "n/3". The third stops the physics, raises a check mark and hands over after 1.5 s to a
// classic round, or to the menu for a player who has done the tutorial before; leaving after
// success records the tutorial as played and saves. A death restarts the step after 1 s. A landing
// that comes after success changes nothing, so the hand-over starts once.
#include "../Game.h"
#include "PlayFieldRelease.h"

namespace
{
constexpr double kTutorial4Requirement = 3;
} // namespace

// function Tutorial4State() : BaseTutorialState() constructor {
//     static OnLateRoomStart = ...; static DrawIntoSurface = ...; static OnPostUpdate = ...;
//     static OnExit = ...; static OnEvent = ...;
//     mDrawCloud = true;
//     mInstructionText = get_text("tutorial_4");
//     mElapsed = 1;
//     mTutorialDone = false;
//     mNextState = GamePlayState;
//     if (saveData.playedTutorial) mNextState = MenuState;
//     mTickPosY = 126;
//     mToRetryDuration = 0;
//     mScore = 0;
//     mScoreScale = 1;
//     SCORE_REQUIREMENT = 3;
// }
RValue* game::qfl_Script_Tutorial4State(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Tutorial4State, self, other, result, argc, args);
    cls::Tutorial4State.PrologueFrom(cls::BaseTutorialState, self, other);
    frame.Line();
    qfl::Set(self, var::mDrawCloud, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mInstructionText, frame.Call(qfl_Script_get_text, qfl::Text("tutorial_4")));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mTutorialDone, qfl::Bool(false));
    frame.Line();
    RValue next;
    qfl::MakeMethod(&next, qfl_Script_GamePlayState, nullptr);
    frame.Line();
    if (qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::playedTutorial)))
        qfl::MakeMethod(&next, qfl_Script_MenuState, nullptr);
    qfl::Set(self, var::mNextState, next);
    frame.Line();
    qfl::Set(self, var::mTickPosY, qfl::Real(126));
    frame.Line();
    qfl::Set(self, var::mToRetryDuration, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mScore, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mScoreScale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::SCORE_REQUIREMENT, qfl::Real(kTutorial4Requirement));
    return frame.Return();
}

// static OnLateRoomStart = function() {}
RValue* game::qfl_Script_OnLateRoomStart_40_anon_40_100_40_Tutorial4State_40_Tutorial4State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnLateRoomStart_40_anon_40_100_40_Tutorial4State_40_Tutorial4State, self, other,
        result, argc, args);
    return frame.Return();
}

// static DrawIntoSurface = function() {
//     if (mScore < SCORE_REQUIREMENT) {
//         draw_set_font_localized();
//         draw_set_halign(fa_center); draw_set_valign(fa_middle);
//         var s = 1.25 * mScoreScale;
//         var cx = 420 / 2, cy = 570 / 2 + 20;
//         var a = 3 * sin(5 * mTextWobbleElapsed), b = 2.5 * sin(4 * mTextWobbleElapsed);
//         draw_outline_text_ext_localized(cx + a, cy + 4 + b, string(mScore) + "/3", 30, 390 / s, s,
//         14935011, 3);
//     }
//     if (mTutorialDone) draw_sprite_special(spr_tut_check, 0, 70, mTickPosY, 1, 1, 0, c_white, 1);
// }
RValue* game::qfl_Script_DrawIntoSurface_40_anon_40_200_40_Tutorial4State_40_Tutorial4State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_DrawIntoSurface_40_anon_40_200_40_Tutorial4State_40_Tutorial4State, self, other,
        result, argc, args);
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mScore), qfl::Get(self, var::SCORE_REQUIREMENT)))
    {
        frame.Line();
        frame.Call(qfl_Script_draw_set_font_localized);
        frame.Line();
        frame.Call(fn::draw_set_halign, qfl::Real(1));
        frame.Call(fn::draw_set_valign, qfl::Real(1));
        frame.Line();
        const RValue s = qfl::Get(self, var::mScoreScale) * 1.25;
        frame.Line();
        const RValue wobble = qfl::Get(self, var::mTextWobbleElapsed);
        const RValue a = frame.Call(fn::sin, wobble * 5) * 3;
        const RValue b = frame.Call(fn::sin, wobble * 4) * 2.5;
        frame.Line();
        RValue text = frame.Call(fn::string, qfl::Get(self, var::mScore));
        text += qfl::Text("/3");
        frame.Call(qfl_Script_draw_outline_text_ext_localized, a + 420.0 / 2, b + (570.0 / 2 + 20 + 4), text,
                   qfl::Real(30), qfl::Real(390) / s, s, qfl::Real(14935011), qfl::Real(3));
    }
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mTutorialDone)))
        frame.Call(qfl_Script_draw_sprite_special, spr::spr_tut_check.Ref(), qfl::Real(0), qfl::Real(70),
                   qfl::Get(self, var::mTickPosY), qfl::Real(1), qfl::Real(1), qfl::Real(0),
                   qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// static OnPostUpdate = function() {
//     mScoreScale += (1 - mScoreScale) * dt2 * 10;
//     mElapsed += dt;
//     if (mElapsed >= 2) {
//         var roto = pools[? o_Roto].Spawn();
//         roto.x = 70;
//         roto.y = -12;
//         var dir = 1 * 30 - 90, spd = 100;
//         roto.mVel.Set(lengthdir_x(spd, dir), lengthdir_y(spd, dir));
//         mElapsed -= 2;
//     }
//     if (mPausePhysics) with (o_Player) mFlashElapsed = max(0, mFlashElapsed - dt * 3);
// }
RValue* game::qfl_Script_OnPostUpdate_40_anon_40_300_40_Tutorial4State_40_Tutorial4State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPostUpdate_40_anon_40_300_40_Tutorial4State_40_Tutorial4State,
                           self, other, result, argc, args);
    frame.Line();
    const RValue scale = qfl::Get(self, var::mScoreScale);
    qfl::Set(self, var::mScoreScale, scale + (qfl::Real(1) - scale) * qfl::Global(glob::dt2) * 10);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt));
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Real(2)))
    {
        frame.Line();
        const RValue pool = frame.Call(fn::ds_map_find_value, qfl::Global(glob::pools), obj::o_Roto.Ref());
        QFLObject* roto = qfl::ToObject(frame.CallMember(pool, var::Spawn));
        if (roto != nullptr)
        {
            frame.Line();
            qfl::SetBuiltin(roto, builtin::x, qfl::Real(70));
            frame.Line();
            qfl::SetBuiltin(roto, builtin::y, qfl::Real(-12));
            frame.Line();
            const RValue dir = qfl::Real(1 * 30 - 90), speed = qfl::Real(100);
            frame.Line();
            frame.CallMember(qfl::Get(roto, var::mVel), var::Set, frame.Call(fn::lengthdir_x, speed, dir),
                             frame.Call(fn::lengthdir_y, speed, dir));
        }
        frame.Line();
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - 2);
    }
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mPausePhysics)))
        for (qfl::With with(frame, obj::o_Player.Ref()); with.Next();)
            qfl::Set(frame.Self(), var::mFlashElapsed,
                     frame.Call(fn::max, qfl::Real(0),
                                qfl::Get(frame.Self(), var::mFlashElapsed) - qfl::Global(glob::dt) * 3));
    return frame.Return();
}

// static OnExit = function() {
//     mCloudRenderer.Cleanup();
//     mGamePanel.Cleanup();
//     leftButton = undefined; rightButton = undefined; jumpButton = undefined;
//     destroy_pools();
//     if (mScore >= SCORE_REQUIREMENT) {
//         saveData.playedTutorial = true;
//         saveData.SaveToFile();
//     }
// }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_Tutorial4State_40_Tutorial4State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_Tutorial4State_40_Tutorial4State, self,
                           other, result, argc, args);
    frame.Line();
    playfield::ReleaseFieldAndButtons(frame, self);
    frame.Line();
    if (qfl::Truth(qfl::Global(glob::_poolsLive))) frame.Call(qfl_Script_destroy_pools);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mScore), qfl::Get(self, var::SCORE_REQUIREMENT)))
    {
        const RValue save = qfl::Global(glob::saveData);
        frame.Line();
        qfl::Set(qfl::ToObject(save), var::playedTutorial, qfl::Bool(true));
        frame.Line();
        frame.CallMember(save, var::SaveToFile);
    }
    return frame.Return();
}

// static OnEvent = function(message) {
//     ingameMusicManager.OnEvent(message);
//     sfxManager.OnEvent(message);
//     mFXManager.OnEvent(message);
//     if (message.evt == 15) {
//         DoTween(self, EaseLinear, 0, 1, "mToRetryDuration", 0, 1, <push the transition to a new
//         Tutorial4State>);
//     } else if (message.evt == 11 && !mTutorialDone) {
//         mScoreScale = 1.5;
//         mScore = min(mScore + 1, SCORE_REQUIREMENT);
//         if (mScore >= SCORE_REQUIREMENT) {
//             mInstructionText = get_text("tutorial_5");
//             trigger_event(54, -4);
//             ToNextRoom(1.5);
//             mPausePhysics = true;
//             mTutorialDone = true;
//             DoTween(self, EaseOutBack, 0, 0.5, "mTickPosY", mTickPosY, mTickPosY - 20);
//         }
//     }
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_500_40_Tutorial4State_40_Tutorial4State(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_500_40_Tutorial4State_40_Tutorial4State, self,
                           other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::ingameMusicManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mFXManager), var::OnEvent, message);
    frame.Line();
    const RValue evt = qfl::Get(message, var::evt);
    if (qfl::Equal(evt, qfl::Real(15)))
    {
        frame.Line();
        RValue ease, retry;
        qfl::MakeMethod(&ease, qfl_Script_EaseLinear, nullptr);
        qfl::MakeMethod(&retry, qfl_Script_Tutorial4State_Retry, self);
        frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(1),
                   qfl::Text("mToRetryDuration"), qfl::Real(0), qfl::Real(1), retry);
        return frame.Return();
    }
    frame.Line();
    if (!qfl::Equal(evt, qfl::Real(11)) || qfl::Truth(qfl::Get(self, var::mTutorialDone)))
        return frame.Return();
    frame.Line();
    qfl::Set(self, var::mScoreScale, qfl::Real(1.5));
    frame.Line();
    const RValue requirement = qfl::Get(self, var::SCORE_REQUIREMENT);
    qfl::Set(self, var::mScore, frame.Call(fn::min, qfl::Get(self, var::mScore) + 1, requirement));
    frame.Line();
    if (!qfl::GreaterEqual(qfl::Get(self, var::mScore), requirement)) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mInstructionText, frame.Call(qfl_Script_get_text, qfl::Text("tutorial_5")));
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(54), qfl::Real(-4));
    frame.Line();
    frame.CallMember(self, var::ToNextRoom, qfl::Real(1.5));
    frame.Line();
    qfl::Set(self, var::mPausePhysics, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mTutorialDone, qfl::Bool(true));
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    const RValue tick = qfl::Get(self, var::mTickPosY);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(0.5),
               qfl::Text("mTickPosY"), tick, tick - 20);
    return frame.Return();
}

// function() {
//     gameStateManager.PushState(new TransitOutState(function() {
//         gameStateManager.PopState();
//         gameStateManager.ChangeState(new Tutorial4State());
//     }));
// }
RValue* game::qfl_Script_Tutorial4State_Retry(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Tutorial4State_Retry, self, other, result, argc, args);
    frame.Line();
    RValue closed;
    qfl::MakeMethod(&closed, qfl_Script_Tutorial4State_RetryClosed, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::TransitOutState, closed));
    return frame.Return();
}

// function() {
//     gameStateManager.PopState();
//     gameStateManager.ChangeState(new Tutorial4State());
// }
RValue* game::qfl_Script_Tutorial4State_RetryClosed(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Tutorial4State_RetryClosed, self, other, result, argc, args);
    const RValue manager = qfl::Global(glob::gameStateManager);
    frame.Line();
    frame.CallMember(manager, var::PopState);
    frame.Line();
    frame.CallMember(manager, var::ChangeState, frame.New(cls::Tutorial4State));
    return frame.Return();
}

// scripts/Tutorial4State (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_Tutorial4State(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Tutorial4State, self, other, result, argc, args);
    return frame.Return();
}
