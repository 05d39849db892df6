// scripts/TitleMusicManager: the manager of the title and menu music, with its beat events. Start-up makes
// it (global titleMusicManager); it has no members yet, and its OnEvent and Update act on nothing until the
// sounds and tracks they play are built.
#include "../Game.h"

// function TitleMusicManager() constructor {
//     static OnEvent = function(message) {};
//     static Update = function() {};
// }
RValue* game::qfl_Script_TitleMusicManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TitleMusicManager, self, other, result, argc, args);
    cls::TitleMusicManager.Prologue(self);
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_TitleMusicManager_40_TitleMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_100_40_TitleMusicManager_40_TitleMusicManager,
                           self, other, result, argc, args);
    return frame.Return();
}

// static Update = function() {}
RValue* game::qfl_Script_Update_40_anon_40_200_40_TitleMusicManager_40_TitleMusicManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_TitleMusicManager_40_TitleMusicManager,
                           self, other, result, argc, args);
    return frame.Return();
}

// scripts/TitleMusicManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_TitleMusicManager(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TitleMusicManager, self, other, result, argc, args);
    return frame.Return();
}
