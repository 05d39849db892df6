// scripts/BaseSpawner: the interface through which the play state drives the round's one
// spawner. Each of its eight methods is shared by every spawner and does nothing; only the pickup
// question answers true. A derived spawner calls this constructor first and binds methods of the
// same names on its own type, which then take the place of these.
#include "../Game.h"

// function BaseSpawner() constructor {
//     static OnRoomStart = function() {};
//     static Update = function() {};
//     static Cleanup = function() {};
//     static Draw = function() {};
//     static DrawUI = function() {};
//     static OnResize = function() {};
//     static OnEvent = function(message) {};
//     static ShouldSpawnCollectible = function() { return true; };
// }
RValue* game::qfl_Script_BaseSpawner(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BaseSpawner, self, other, result, argc, args);
    cls::BaseSpawner.Prologue(self);
    return frame.Return();
}

// static OnRoomStart = function() {};
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_BaseSpawner_40_BaseSpawner(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_BaseSpawner_40_BaseSpawner, self,
                           other, result, argc, args);
    return frame.Return();
}

// static Update = function() {};
RValue* game::qfl_Script_Update_40_anon_40_200_40_BaseSpawner_40_BaseSpawner(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_BaseSpawner_40_BaseSpawner, self, other,
                           result, argc, args);
    return frame.Return();
}

// static Cleanup = function() {};
RValue* game::qfl_Script_Cleanup_40_anon_40_300_40_BaseSpawner_40_BaseSpawner(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_300_40_BaseSpawner_40_BaseSpawner, self, other,
                           result, argc, args);
    return frame.Return();
}

// static Draw = function() {};
RValue* game::qfl_Script_Draw_40_anon_40_400_40_BaseSpawner_40_BaseSpawner(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_400_40_BaseSpawner_40_BaseSpawner, self, other,
                           result, argc, args);
    return frame.Return();
}

// static DrawUI = function() {};
RValue* game::qfl_Script_DrawUI_40_anon_40_500_40_BaseSpawner_40_BaseSpawner(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DrawUI_40_anon_40_500_40_BaseSpawner_40_BaseSpawner, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnResize = function() {};
RValue* game::qfl_Script_OnResize_40_anon_40_600_40_BaseSpawner_40_BaseSpawner(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_600_40_BaseSpawner_40_BaseSpawner, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {};
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_BaseSpawner_40_BaseSpawner(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_BaseSpawner_40_BaseSpawner, self, other,
                           result, argc, args);
    return frame.Return();
}

// static ShouldSpawnCollectible = function() { return true; };
RValue* game::qfl_Script_ShouldSpawnCollectible_40_anon_40_800_40_BaseSpawner_40_BaseSpawner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShouldSpawnCollectible_40_anon_40_800_40_BaseSpawner_40_BaseSpawner, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(true));
}

// scripts/BaseSpawner (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BaseSpawner(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BaseSpawner, self, other, result, argc, args);
    return frame.Return();
}
