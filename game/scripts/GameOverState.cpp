// scripts/GameOverState: the game-over screen of a round, pushed above the play state, which it does
// not block (the play state keeps running and drawing beneath it). It keeps the run's result: the
// score, the rotodiscs jumped over, whether sudden death came, and the mode.
#include "../Game.h"

// function GameOverState(_score, _jumpOverCount, _isSuddenDeath, _leftButton, _rightButton, _jumpButton, _mode)
//     : GameState() constructor {
//     mMode = _mode;
//     mScore = _score;
//     mJumpOverCount = _jumpOverCount;
//     mIsSuddenDeath = _isSuddenDeath;
//     mBlocking = false;
// }
RValue* game::qfl_Script_GameOverState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameOverState, self, other, result, argc, args);
    cls::GameOverState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mMode, frame.Arg(6));
    frame.Line();
    qfl::Set(self, var::mScore, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mJumpOverCount, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mIsSuddenDeath, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mBlocking, qfl::Bool(false));
    return frame.Return();
}

// static OnEvent = function(message) {
// }
// The stack hands every bus message to the states it reaches; the screen has none of its own yet.
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_GameOverState_40_GameOverState(QFLObject* self, QFLObject* other, RValue* result,
                                                              int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_100_40_GameOverState_40_GameOverState, self, other, result, argc, args);
    return frame.Return();
}

// scripts/GameOverState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GameOverState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GameOverState, self, other, result, argc, args);
    return frame.Return();
}
