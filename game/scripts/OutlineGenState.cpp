// scripts/OutlineGenState: the developer tool that outlines the shapes of a sprite sheet, cell by
// cell of mCelW x mCelH pixels. So far a state of the stack that keeps its cell size, with the
// callbacks of every game state.
#include "../Game.h"

// function OutlineGenState(_celW, _celH) : GameState() constructor {
//     mName = "OutlineGenState";
//     mCelW = _celW; mCelH = _celH; mSurface = undefined; mFrame = undefined;
// }
RValue* game::qfl_Script_OutlineGenState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OutlineGenState, self, other, result, argc, args);
    cls::OutlineGenState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("OutlineGenState"));
    frame.Line();
    qfl::Set(self, var::mCelW, frame.Arg(0));
    qfl::Set(self, var::mCelH, frame.Arg(1));
    qfl::Set(self, var::mSurface, qfl::Undefined());
    qfl::Set(self, var::mFrame, qfl::Undefined());
    return frame.Return();
}

// scripts/OutlineGenState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_OutlineGenState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_OutlineGenState, self, other, result, argc, args);
    return frame.Return();
}
