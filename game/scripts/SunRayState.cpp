// scripts/SunRayState: the developer state that shows the sun rays alone. So far a state of
// the stack with the callbacks of every game state.
#include "../Game.h"

// function SunRayState() : GameState() constructor {
//     mName = "SunRayState";
// }
RValue* game::qfl_Script_SunRayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SunRayState, self, other, result, argc, args);
    cls::SunRayState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("SunRayState"));
    return frame.Return();
}

// scripts/SunRayState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SunRayState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SunRayState, self, other, result, argc, args);
    return frame.Return();
}
