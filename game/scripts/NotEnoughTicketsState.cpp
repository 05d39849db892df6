// scripts/NotEnoughTicketsState: the popup that tells the player the tickets do not cover the next
// unlock. It darkens the hub, lets a line of text rise into place in 0.25 s and then closes on
// "select" or "quit"; meanwhile it keeps the hub page's gachapon machine turning and the hub's jump
// button (when there is one) updated and drawn above the dark layer.
#include "../Game.h"

// function NotEnoughTicketsState(_gachapon, _left, _right, _jump, _zone) : GameState() constructor {
//     mLeftButton = _left; mRightButton = _right; mJumpButton = _jump; mMovementZone = _zone;
//     mGachapon = _gachapon;
//     mText = new UIText(get_text("not_enough_tickets"), 0.65, fa_center, fa_middle, true);
//     mText.hAnchor = 1; mText.vAnchor = 1; mText.mColor = 3163848;
//     mTextY = 30;
//     mIsTweenDone = false;
// }
RValue* game::qfl_Script_NotEnoughTicketsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_NotEnoughTicketsState, self, other, result, argc, args);
    cls::NotEnoughTicketsState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(1));
    qfl::Set(self, var::mRightButton, frame.Arg(2));
    qfl::Set(self, var::mJumpButton, frame.Arg(3));
    qfl::Set(self, var::mMovementZone, frame.Arg(4));
    frame.Line();
    qfl::Set(self, var::mGachapon, frame.Arg(0));
    frame.Line();
    const RValue text = frame.New(cls::UIText, frame.Call(qfl_Script_get_text, qfl::Text("not_enough_tickets")),
                                  qfl::Real(0.65), qfl::Real(1), qfl::Real(1), qfl::Bool(true));
    qfl::Set(self, var::mText, text);
    frame.Line();
    qfl::Set(qfl::ToObject(text), var::hAnchor, qfl::Real(1));
    qfl::Set(qfl::ToObject(text), var::vAnchor, qfl::Real(1));
    qfl::Set(qfl::ToObject(text), var::mColor, qfl::Real(3163848));
    frame.Line();
    qfl::Set(self, var::mTextY, qfl::Real(30));
    frame.Line();
    qfl::Set(self, var::mIsTweenDone, qfl::Bool(false));
    return frame.Return();
}

// static OnEnter = function() {
//     trigger_event(40, -4);
//     DoTween(self, EaseOutBack, 0, 0.25, "mTextY", mTextY, -24, function() { mIsTweenDone = true; });
//     mText.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_NotEnoughTicketsState_40_NotEnoughTicketsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_NotEnoughTicketsState_40_NotEnoughTicketsState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(40), qfl::Real(-4));
    frame.Line();
    RValue ease, done;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    qfl::MakeMethod(&done, qfl_Script_NotEnoughTicketsState_TweenDone, self);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(0.25), qfl::Text("mTextY"),
               qfl::Get(self, var::mTextY), qfl::Real(-24), done);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mText), var::Update);
    return frame.Return();
}

// function() { mIsTweenDone = true; }
RValue* game::qfl_Script_NotEnoughTicketsState_TweenDone(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_NotEnoughTicketsState_TweenDone, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mIsTweenDone, qfl::Bool(true));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mGachapon.mAngle = (mGachapon.mAngle + dt * 90) mod 360;
//     mGachapon.Update();
//     mText.offset[1] = mTextY;
//     mText.Update();
//     if (mIsTweenDone && (inputManager.CheckButtonPressed("select") || inputManager.CheckButtonPressed("quit")))
//         gameStateManager.PopState();
//     if (mJumpButton != undefined) mJumpButton.Update();
// }
// The angle is kept below one turn: added to without end while the popup stays open, it would grow
// until the machine's own wrap (which only handles less than two turns) no longer brought it back.
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_NotEnoughTicketsState_40_NotEnoughTicketsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_NotEnoughTicketsState_40_NotEnoughTicketsState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue machine = qfl::Get(self, var::mGachapon);
    RValue angle = qfl::Get(machine, var::mAngle) + qfl::Global(glob::dt) * 90;
    angle %= qfl::Real(360);
    qfl::Set(qfl::ToObject(machine), var::mAngle, angle);
    frame.Line();
    frame.CallMember(machine, var::Update);
    frame.Line();
    const RValue text = qfl::Get(self, var::mText);
    frame.Call(fn::array_set, qfl::Get(text, var::offset), qfl::Real(1), qfl::Get(self, var::mTextY));
    frame.Line();
    frame.CallMember(text, var::Update);
    frame.Line();
    const RValue input = qfl::Global(glob::inputManager);
    if (qfl::Truth(qfl::Get(self, var::mIsTweenDone)) &&
        (qfl::Truth(frame.CallMember(input, var::CheckButtonPressed, qfl::Text("select"))) ||
         qfl::Truth(frame.CallMember(input, var::CheckButtonPressed, qfl::Text("quit")))))
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    frame.Line();
    const RValue jump = qfl::Get(self, var::mJumpButton);
    if (!qfl::IsUndefined(jump)) frame.CallMember(jump, var::Update);
    return frame.Return();
}

// static OnExit = function() {}
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_NotEnoughTicketsState_40_NotEnoughTicketsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_NotEnoughTicketsState_40_NotEnoughTicketsState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_NotEnoughTicketsState_40_NotEnoughTicketsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_400_40_NotEnoughTicketsState_40_NotEnoughTicketsState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_NotEnoughTicketsState_40_NotEnoughTicketsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResume_40_anon_40_500_40_NotEnoughTicketsState_40_NotEnoughTicketsState, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_NotEnoughTicketsState_40_NotEnoughTicketsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_600_40_NotEnoughTicketsState_40_NotEnoughTicketsState,
                           self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, frame.Arg(0));
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     draw_fullscreen_quad(1710618, 0.9);
//     mText.Draw();
//     if (mJumpButton != undefined) mJumpButton.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_700_40_NotEnoughTicketsState_40_NotEnoughTicketsState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_700_40_NotEnoughTicketsState_40_NotEnoughTicketsState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_draw_fullscreen_quad, qfl::Real(1710618), qfl::Real(0.9));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mText), var::Draw);
    frame.Line();
    const RValue jump = qfl::Get(self, var::mJumpButton);
    if (!qfl::IsUndefined(jump)) frame.CallMember(jump, var::Draw);
    return frame.Return();
}

// scripts/NotEnoughTicketsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_NotEnoughTicketsState(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_NotEnoughTicketsState, self, other, result, argc, args);
    return frame.Return();
}
