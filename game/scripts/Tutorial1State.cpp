// scripts/Tutorial1State: the first step of the tutorial, which teaches moving left and right.
#include "../Game.h"

// function Tutorial1State() : GameState() constructor {
// }
RValue* game::qfl_Script_Tutorial1State(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Tutorial1State, self, other, result, argc, args);
    cls::Tutorial1State.PrologueFrom(cls::GameState, self, other);
    return frame.Return();
}

// scripts/Tutorial1State (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_Tutorial1State(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Tutorial1State, self, other, result, argc, args);
    return frame.Return();
}
