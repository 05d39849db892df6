// scripts/GamePlayState: the state that plays one round of the given mode (0 classic, 1 phantom,
// 2 barrage; classic when none is given). It passes the bus messages by.
#include "../Game.h"

// function GamePlayState(_mode) : GameState() constructor {
//     mName = "GamePlayState";
//     mMode = is_undefined(_mode) ? 0 : _mode;
// }
RValue* game::qfl_Script_GamePlayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlayState, self, other, result, argc, args);
    cls::GamePlayState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("GamePlayState"));
    frame.Line();
    qfl::Set(self, var::mMode, qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(0) : frame.Arg(0));
    return frame.Return();
}

// static OnEvent = function(message) {}
// Every state of the stack hears the bus messages that reach it.
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_GamePlayState_40_GamePlayState(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_900_40_GamePlayState_40_GamePlayState, self,
                           other, result, argc, args);
    return frame.Return();
}

// scripts/GamePlayState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GamePlayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GamePlayState, self, other, result, argc, args);
    return frame.Return();
}
