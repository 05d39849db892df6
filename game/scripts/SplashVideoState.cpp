// scripts/SplashVideoState: the first state of the arcade build, the splash video; it moves to the
// splash room when it is entered.
#include "../Game.h"

// function SplashVideoState() : GameState() constructor {
//     static OnEnter = function() { room_goto(splash); }
//     static OnEvent = function(message) {}
//     mInit = false;
// }
RValue* game::qfl_Script_SplashVideoState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SplashVideoState, self, other, result, argc, args);
    cls::SplashVideoState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mInit, qfl::Bool(false));
    return frame.Return();
}

// static OnEnter = function() { room_goto(splash); }
RValue* game::qfl_Script_OnEnter_40_anon_40_150_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_150_40_SplashVideoState_40_SplashVideoState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::splash.Ref());
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_230_40_SplashVideoState_40_SplashVideoState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_230_40_SplashVideoState_40_SplashVideoState,
                           self, other, result, argc, args);
    return frame.Return();
}

// scripts/SplashVideoState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SplashVideoState(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SplashVideoState, self, other, result, argc, args);
    return frame.Return();
}
