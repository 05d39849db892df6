// scripts/AddCustomCommands: the game's own developer commands, registered with the debug console
// after its built-in ones. None are registered yet.
#include "../Game.h"

// function AddCustomCommands() {}
RValue* game::qfl_Script_AddCustomCommands(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands, self, other, result, argc, args);
    return frame.Return();
}

// scripts/AddCustomCommands (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_AddCustomCommands(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_AddCustomCommands, self, other, result, argc, args);
    return frame.Return();
}
