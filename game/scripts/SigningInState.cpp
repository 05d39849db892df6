// scripts/SigningInState: the popup that shows a signing-in notice until the game service has
// answered the sign-in request (signInPrompted of the manager in `leaderboard`), for at least 0.5 s,
// then starts play behind the closing cloud transition: the play state, or the first tutorial step
// while the tutorial has not been played. The debug console's state change can enter it by name.
#include "../Game.h"
#include "SignInPopup.h"

// function SigningInState() : GameState() constructor {
//     ... (the methods below)
//     mElapsed = 0;
//     mText = new UIText(get_text("signing_in"), 0.65, fa_center, fa_middle);
//     mText.hAnchor = 1; mText.vAnchor = 1; mText.mColor = 3163848;
//     mTextY = 30;
// }
RValue* game::qfl_Script_SigningInState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SigningInState, self, other, result, argc, args);
    cls::SigningInState.PrologueFrom(cls::GameState, self, other);
    signinpopup::Build(frame, self, qfl::Text("signing_in"), qfl::Undefined());
    return frame.Return();
}

// static OnEnter = function() {
//     DoTween(self, EaseOutBack, 0, 0.25, "mTextY", mTextY, -24);
//     mText.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_SigningInState_40_SigningInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_SigningInState_40_SigningInState, self,
                           other, result, argc, args);
    signinpopup::Open(frame, self);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mText.offset[1] = mTextY;
//     mText.Update();
//     mElapsed += dt2;
//     if (mElapsed >= 0.5 && !is_undefined(global.leaderboard) && leaderboard.signInPrompted) {
//         trigger_event(29, -4);
//         trigger_event(3, -4);
//         gameStateManager.PushState(new TransitOutState(method(self, SigningInState_StartPlay)));
//     }
// }
// The transition blocks, so the popup gets no update after the one that starts it.
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_SigningInState_40_SigningInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_SigningInState_40_SigningInState, self,
                           other, result, argc, args);
    signinpopup::Step(frame, self);
    frame.Line();
    const RValue manager = qfl::Global(glob::leaderboard);
    if (!qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Real(0.5)) || qfl::IsUndefined(manager) ||
        !qfl::Truth(qfl::Get(manager, var::signInPrompted)))
        return frame.Return();
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(29), qfl::Real(-4));
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(3), qfl::Real(-4));
    frame.Line();
    RValue startPlay;
    qfl::MakeMethod(&startPlay, qfl_Script_SigningInState_StartPlay, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::TransitOutState, startPlay));
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_300_40_SigningInState_40_SigningInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_300_40_SigningInState_40_SigningInState, self,
                           other, result, argc, args);
    signinpopup::Forward(frame, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     draw_fullscreen_quad(0x1A1A1A, 0.9);
//     mText.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_400_40_SigningInState_40_SigningInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_400_40_SigningInState_40_SigningInState, self,
                           other, result, argc, args);
    signinpopup::Draw(frame, self);
    return frame.Return();
}

// function() {
//     var states = gameStateManager.mStates;
//     repeat (2) if (ds_list_size(states) > 0) gameStateManager.PopState();
//     var next = saveData.playedTutorial ? new GamePlayState() : new Tutorial1State();
//     if (ds_list_size(states) > 0) gameStateManager.ChangeState(next);
//     else gameStateManager.PushState(next);
// }
// The closing transition calls it once it has taken itself off: the popup and the state beneath it
// go, and the play state replaces the next one. A stack with fewer states beneath the popup loses
// what it has and gets the play state pushed.
RValue* game::qfl_Script_SigningInState_StartPlay(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SigningInState_StartPlay, self, other, result, argc, args);
    const RValue manager = qfl::Global(glob::gameStateManager);
    const RValue states = qfl::Get(manager, var::mStates);
    auto any = [&] { return qfl::Greater(frame.Call(fn::ds_list_size, states), qfl::Real(0)); };
    frame.Line();
    for (int32_t i = 0; i < 2; ++i)
        if (any()) frame.CallMember(manager, var::PopState);
    frame.Line();
    const RValue next = qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::playedTutorial))
                            ? frame.New(cls::GamePlayState)
                            : frame.New(cls::Tutorial1State);
    frame.Line();
    frame.CallMember(manager, any() ? var::ChangeState : var::PushState, next);
    return frame.Return();
}

// scripts/SigningInState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SigningInState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SigningInState, self, other, result, argc, args);
    return frame.Return();
}
