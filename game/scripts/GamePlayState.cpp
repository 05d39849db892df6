// scripts/GamePlayState: the play state of a round. So far a state of the stack that does
// nothing of its own (it passes the bus messages by): the round itself is not set up by it.
#include "../Game.h"

// function GamePlayState() : GameState() constructor {
//     mName = "GamePlayState";
// }
RValue* game::qfl_Script_GamePlayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePlayState, self, other, result, argc, args);
    cls::GamePlayState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("GamePlayState"));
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
