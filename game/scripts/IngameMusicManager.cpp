// scripts/IngameMusicManager: the manager of the music of play. Start-up makes
// it (global ingameMusicManager); it has no members yet, and its OnEvent and Update act on nothing until the
// sounds and tracks they play are built.
#include "../Game.h"

// function IngameMusicManager() constructor {
//     static OnEvent = function(message) {};
//     static Update = function() {};
// }
RValue* game::qfl_Script_IngameMusicManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IngameMusicManager, self, other, result, argc, args);
    cls::IngameMusicManager.Prologue(self);
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_IngameMusicManager_40_IngameMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_100_40_IngameMusicManager_40_IngameMusicManager, self, other,
        result, argc, args);
    return frame.Return();
}

// static Update = function() {}
RValue* game::qfl_Script_Update_40_anon_40_200_40_IngameMusicManager_40_IngameMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_IngameMusicManager_40_IngameMusicManager,
                           self, other, result, argc, args);
    return frame.Return();
}

// scripts/IngameMusicManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_IngameMusicManager(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_IngameMusicManager, self, other, result, argc, args);
    return frame.Return();
}
