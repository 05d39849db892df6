// scripts/BlackScreenState: a blocking overlay that hides a change of the screen layout: pushed
// right after the display mode has changed and the stack was rebuilt, it covers the whole view in
// the dark outline colour for five updates (updates, not time: it runs down while gameplay time is
// stopped) and then takes itself off the stack. While it is on top the sound manager and the title
// music hear the bus; the in-game music and the states beneath do not.
#include "../Game.h"
#include "RemoveOwnState.h"

// function BlackScreenState() : GameState() constructor {
//     ... (the methods below)
//     mName = "BlackScreenState";
//     mFramesToWait = 5;
// }
RValue* game::qfl_Script_BlackScreenState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BlackScreenState, self, other, result, argc, args);
    cls::BlackScreenState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("BlackScreenState"));
    frame.Line();
    qfl::Set(self, var::mFramesToWait, qfl::Real(5));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mFramesToWait -= 1;
//     if (mFramesToWait <= 0) <takes itself off the stack by identity (RemoveOwnState.h)>;
// }
// By identity rather than by popping the top: a non-blocking state above it (which lets it be
// updated) is not popped in its place.
RValue* game::qfl_Script_OnUpdate_40_anon_40_140_40_BlackScreenState_40_BlackScreenState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_140_40_BlackScreenState_40_BlackScreenState,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mFramesToWait, qfl::Get(self, var::mFramesToWait) - 1);
    frame.Line();
    if (qfl::LessEqual(qfl::Get(self, var::mFramesToWait), qfl::Real(0)))
        gamestate::RemoveOwnState(frame, self);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_220_40_BlackScreenState_40_BlackScreenState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_220_40_BlackScreenState_40_BlackScreenState,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    return frame.Return();
}

// static OnDraw = function() {
//     draw_sprite_ext(spr_pixel, 0, get_screen_left(), get_screen_top(), get_screen_right() -
//     get_screen_left(),
//                     get_screen_bottom() - get_screen_top(), 0, 0x1A1A1A, 1);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_260_40_BlackScreenState_40_BlackScreenState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_260_40_BlackScreenState_40_BlackScreenState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue left = frame.Call(qfl_Script_get_screen_left);
    const RValue top = frame.Call(qfl_Script_get_screen_top);
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), left, top,
               frame.Call(qfl_Script_get_screen_right) - left, frame.Call(qfl_Script_get_screen_bottom) - top,
               qfl::Real(0), qfl::Real(0x1A1A1A), qfl::Real(1));
    return frame.Return();
}

// scripts/BlackScreenState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BlackScreenState(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BlackScreenState, self, other, result, argc, args);
    return frame.Return();
}
