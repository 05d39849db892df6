// scripts/SponsorAutoState: the sponsor screen of the automatic ad setting: a bobbing title, and the
// interstitial asked for by itself after 2 s of game time (once; the pause flag holds it). It leaves
// through the closing transition into the state it was given when the interstitial has closed (75);
// a desktop build posts that close itself.
#include "../Game.h"
#include "SponsorScreen.h"

// function SponsorAutoState(_nextState, _param = undefined) : GameState() constructor {
//     mParam = _param; mElapsed = 0; mNextState = _nextState; mAdTriggered = false;
//     ... (the methods below)
// }
RValue* game::qfl_Script_SponsorAutoState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SponsorAutoState, self, other, result, argc, args);
    cls::SponsorAutoState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mParam, frame.Arg(1));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mNextState, frame.Arg(0));
    qfl::Set(self, var::mAdTriggered, qfl::Bool(false));
    return frame.Return();
}

// static OnEnter = function() { room_goto(rm_sponsor); }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_SponsorAutoState_40_SponsorAutoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_SponsorAutoState_40_SponsorAutoState, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::sponsor.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mElapsed += dt;
//     if (mElapsed > 2 && !mAdTriggered) {
//         mAdTriggered = true;
//         trigger_event(74, -4);
//         if (is_desktop() || !instance_exists(o_AdController)) trigger_event(75, -4);
//     }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_SponsorAutoState_40_SponsorAutoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_SponsorAutoState_40_SponsorAutoState, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt));
    frame.Line();
    if (!qfl::Greater(qfl::Get(self, var::mElapsed), qfl::Real(2)) || qfl::Truth(qfl::Get(self, var::mAdTriggered)))
        return frame.Return();
    qfl::Set(self, var::mAdTriggered, qfl::Bool(true));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_desktop)))
    {
        frame.Call(qfl_Script_trigger_event, qfl::Real(74), qfl::Real(-4));
        frame.Call(qfl_Script_trigger_event, qfl::Real(75), qfl::Real(-4));
    }
    else
        sponsorscreen::RequestAd(frame);
    return frame.Return();
}

// static OnEvent = function(e) { <the sponsor screens' listener> }
RValue* game::qfl_Script_OnEvent_40_anon_40_300_40_SponsorAutoState_40_SponsorAutoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_300_40_SponsorAutoState_40_SponsorAutoState, self,
                           other, result, argc, args);
    sponsorscreen::OnEvent(frame, self, frame.Arg(0), qfl_Script_SponsorAutoState_Continue);
    return frame.Return();
}

// function() { gameStateManager.ChangeState(new mNextState(mParam)); }
RValue* game::qfl_Script_SponsorAutoState_Continue(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SponsorAutoState_Continue, self, other, result, argc, args);
    frame.Line();
    sponsorscreen::Continue(frame, self);
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_middle);
//     draw_outline_text_ext_localized(get_screen_center_x(), get_screen_center_y() - 30 + 3 * sin(1.75 * mElapsed),
//                                     get_text("sponsor"), 30, 425, 0.4, 0xE3E3E3, 1.5);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_400_40_SponsorAutoState_40_SponsorAutoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_400_40_SponsorAutoState_40_SponsorAutoState, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(1));
    frame.Line();
    const RValue bob = frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 1.75) * 3;
    frame.Call(qfl_Script_draw_outline_text_ext_localized, frame.Call(qfl_Script_get_screen_center_x),
               frame.Call(qfl_Script_get_screen_center_y) - 30 + bob, frame.Call(qfl_Script_get_text, qfl::Text("sponsor")),
               qfl::Real(30), qfl::Real(425), qfl::Real(0.4), qfl::Real(0xE3E3E3), qfl::Real(1.5));
    return frame.Return();
}

// scripts/SponsorAutoState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SponsorAutoState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SponsorAutoState, self, other, result, argc, args);
    return frame.Return();
}
