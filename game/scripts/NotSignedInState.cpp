// scripts/NotSignedInState: the popup that tells the player the game service is not signed in, or
// shows another short notice whose text key the caller gives. It blocks the screens beneath, hears
// the bus for the sound managers only, and takes itself off after 2 s of unscaled frame time (dt2,
// at most 1/30 s a frame, so at the latest after 60 updates).
#include "../Game.h"
#include "RemoveOwnState.h"
#include "SignInPopup.h"

// function NotSignedInState(_key = "not_signed_in") : GameState() constructor {
//     ... (the methods below)
//     mElapsed = 0;
//     mText = new UIText(get_text(_key), 0.65, fa_center, fa_middle, true);
//     mText.hAnchor = 1; mText.vAnchor = 1; mText.mColor = 3163848;
//     mTextY = 30;
// }
RValue* game::qfl_Script_NotSignedInState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_NotSignedInState, self, other, result, argc, args);
    cls::NotSignedInState.PrologueFrom(cls::GameState, self, other);
    const RValue key = qfl::IsUndefined(frame.Arg(0)) ? qfl::Text("not_signed_in") : frame.Arg(0);
    signinpopup::Build(frame, self, key, qfl::Bool(true));
    return frame.Return();
}

// static OnEnter = function() {
//     trigger_event(59, -4);
//     DoTween(self, EaseOutBack, 0, 0.25, "mTextY", mTextY, -24);
//     mText.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_NotSignedInState_40_NotSignedInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_NotSignedInState_40_NotSignedInState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(59), qfl::Real(-4));
    signinpopup::Open(frame, self);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mText.offset[1] = mTextY;
//     mText.Update();
//     mElapsed += dt2;
//     if (mElapsed >= 2) <takes itself off the stack by identity (RemoveOwnState.h)>;
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_NotSignedInState_40_NotSignedInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_NotSignedInState_40_NotSignedInState,
                           self, other, result, argc, args);
    signinpopup::Step(frame, self);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Real(2)))
        gamestate::RemoveOwnState(frame, self);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_300_40_NotSignedInState_40_NotSignedInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_300_40_NotSignedInState_40_NotSignedInState,
                           self, other, result, argc, args);
    signinpopup::Forward(frame, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     draw_fullscreen_quad(0x1A1A1A, 0.9);
//     mText.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_400_40_NotSignedInState_40_NotSignedInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_400_40_NotSignedInState_40_NotSignedInState,
                           self, other, result, argc, args);
    signinpopup::Draw(frame, self);
    return frame.Return();
}

// scripts/NotSignedInState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_NotSignedInState(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_NotSignedInState, self, other, result, argc, args);
    return frame.Return();
}
