// scripts/PauseState: the pause screen of a round, a blocking state pushed above the play state. It
// keeps the run's score, its touch controls and its mode for the screen's options to use.
#include "../Game.h"

// function PauseState(_score, _pauseButton, _leftButton, _rightButton, _jumpButton, _movementZone, _mode)
//     : GameState() constructor {
//     mMode = _mode;
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone; mPauseButton = _pauseButton;
//     mScore = _score;
// }
RValue* game::qfl_Script_PauseState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PauseState, self, other, result, argc, args);
    cls::PauseState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mMode, frame.Arg(6));
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(2));
    qfl::Set(self, var::mRightButton, frame.Arg(3));
    qfl::Set(self, var::mJumpButton, frame.Arg(4));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(5));
    qfl::Set(self, var::mPauseButton, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mScore, frame.Arg(0));
    return frame.Return();
}

// static OnEvent = function(message) {
// }
// The stack hands every bus message to the states it reaches; the screen has none of its own yet.
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_PauseState_40_PauseState(QFLObject* self, QFLObject* other, RValue* result,
                                                              int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_100_40_PauseState_40_PauseState, self, other, result, argc, args);
    return frame.Return();
}

// scripts/PauseState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_PauseState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_PauseState, self, other, result, argc, args);
    return frame.Return();
}
