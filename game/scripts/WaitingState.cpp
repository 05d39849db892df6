// scripts/WaitingState: a "processing" popup of fixed length: a blocking overlay that dims the
// screen and shows the localised "processing" text, gently wobbling, for the given number of
// seconds of real time (dt2, so it runs while gameplay time is stopped; 3 s when no time is given),
// then takes itself off the stack. While it is on top the sound manager and the title music hear
// the bus; the in-game music and the states beneath do not.
#include "../Game.h"
#include "RemoveOwnState.h"

// function WaitingState(_duration) : GameState() constructor {
//     ... (the methods below)
//     mDuration = is_undefined(_duration) ? 3 : _duration;
// }
RValue* game::qfl_Script_WaitingState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_WaitingState, self, other, result, argc, args);
    cls::WaitingState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(3) : frame.Arg(0));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mDuration -= dt2;
//     if (mDuration <= 0) <takes itself off the stack by identity (RemoveOwnState.h)>;
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_100_40_WaitingState_40_WaitingState(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_100_40_WaitingState_40_WaitingState, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Get(self, var::mDuration) - qfl::Global(glob::dt2));
    frame.Line();
    if (qfl::LessEqual(qfl::Get(self, var::mDuration), qfl::Real(0))) gamestate::RemoveOwnState(frame, self);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_200_40_WaitingState_40_WaitingState(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_200_40_WaitingState_40_WaitingState, self,
                           other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_font_localized();
//     draw_fullscreen_quad(c_black, 0.9);
//     draw_set_halign(fa_center);
//     draw_set_valign(fa_middle);
//     draw_outline_text_localized(get_screen_center_x() + sin(mDuration * 4.5) * 1.5,
//                                 get_screen_center_y() - 30 + sin(mDuration * 5) * 2,
//                                 get_text("processing"), 0.5, 0x1A1A1A, 2, 0xE3E3E3, 0);
//     draw_set_alpha(1);
// }
// The text stands 30 units above the centre and wobbles by up to 1.5 units sideways and 2 up and
// down as the time runs out; the alignment is left at centre and middle.
RValue* game::qfl_Script_OnDraw_40_anon_40_300_40_WaitingState_40_WaitingState(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_300_40_WaitingState_40_WaitingState, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Line();
    frame.Call(qfl_Script_draw_fullscreen_quad, qfl::Real(0), qfl::Real(0.9));
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_set_valign, qfl::Real(1));
    frame.Line();
    const RValue duration = qfl::Get(self, var::mDuration);
    const RValue x = frame.Call(qfl_Script_get_screen_center_x) + frame.Call(fn::sin, duration * 4.5) * 1.5;
    const RValue y = frame.Call(qfl_Script_get_screen_center_y) - 30 + frame.Call(fn::sin, duration * 5) * 2;
    frame.Call(qfl_Script_draw_outline_text_localized, x, y,
               frame.Call(qfl_Script_get_text, qfl::Text("processing")), qfl::Real(0.5), qfl::Real(0x1A1A1A),
               qfl::Real(2), qfl::Real(0xE3E3E3), qfl::Real(0));
    frame.Line();
    frame.Call(fn::draw_set_alpha, qfl::Real(1));
    return frame.Return();
}

// scripts/WaitingState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_WaitingState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_WaitingState, self, other, result, argc, args);
    return frame.Return();
}
