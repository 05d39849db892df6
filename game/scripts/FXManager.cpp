// scripts/FXManager: the effect manager of a screen, which hears the bus messages its screen hears
// and spawns the effects they call for; the title's hears every message and spawns none.
#include "../Game.h"

// function FXManager() constructor {
//     static OnEvent = function(message) {};
// }
RValue* game::qfl_Script_FXManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FXManager, self, other, result, argc, args);
    cls::FXManager.Prologue(self);
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_FXManager_40_FXManager(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_100_40_FXManager_40_FXManager, self, other, result,
                           argc, args);
    return frame.Return();
}

// scripts/FXManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_FXManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_FXManager, self, other, result, argc, args);
    return frame.Return();
}
