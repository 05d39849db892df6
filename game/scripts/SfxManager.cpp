// scripts/SfxManager: the manager of the sound effects: it plays the sounds that bus events call for.
// Start-up makes it (global sfxManager); it has no members yet, and its OnEvent and Update act on nothing
// until the sounds and tracks they play are built.
#include "../Game.h"

// function SfxManager() constructor {
//     static OnEvent = function(message) {};
//     static Update = function() {};
// }
RValue* game::qfl_Script_SfxManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SfxManager, self, other, result, argc, args);
    cls::SfxManager.Prologue(self);
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_SfxManager_40_SfxManager(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_100_40_SfxManager_40_SfxManager, self, other,
                           result, argc, args);
    return frame.Return();
}

// static Update = function() {}
RValue* game::qfl_Script_Update_40_anon_40_200_40_SfxManager_40_SfxManager(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_SfxManager_40_SfxManager, self, other,
                           result, argc, args);
    return frame.Return();
}

// scripts/SfxManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SfxManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SfxManager, self, other, result, argc, args);
    return frame.Return();
}
