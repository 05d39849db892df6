// scripts/VideoConfigManager: the desktop builds' window settings record (VideoConfig) and its
// manager (global videoConfigManager), which hands out the one record. So far the record holds its
// defaults and answers which display flags are set (1 fullscreen, 2 screen curve, 4 borderless).
#include "../Game.h"

// function VideoConfig() constructor {
//     version = 1; windowWidth = 0; windowHeight = 0; monitorWidth = 0; monitorHeight = 0;
//     displayFlags = int64(2);
//     static IsFlagSet = function(flag) { return (displayFlags & flag) != 0; };
// }
RValue* game::qfl_Script_VideoConfig(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_VideoConfig, self, other, result, argc, args);
    cls::VideoConfig.Prologue(self);
    frame.Line();
    qfl::Set(self, var::version, qfl::Real(1));
    qfl::Set(self, var::windowWidth, qfl::Real(0));
    qfl::Set(self, var::windowHeight, qfl::Real(0));
    qfl::Set(self, var::monitorWidth, qfl::Real(0));
    qfl::Set(self, var::monitorHeight, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::displayFlags, RValue::MakeInt64(2));
    return frame.Return();
}

// static IsFlagSet = function(flag) { return (displayFlags & flag) != 0; }
RValue* game::qfl_Script_IsFlagSet_40_anon_40_100_40_VideoConfig_40_VideoConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IsFlagSet_40_anon_40_100_40_VideoConfig_40_VideoConfigManager,
                           self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        qfl::Bool(qfl::NotEqual(qfl::BitAnd(qfl::Get(self, var::displayFlags), frame.Arg(0)), qfl::Real(0))));
}

// function VideoConfigManager() constructor {
//     mConfigFiles = [new VideoConfig()];
//     static GetConfig = function() { return mConfigFiles[0]; };
// }
RValue* game::qfl_Script_VideoConfigManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_VideoConfigManager, self, other, result, argc, args);
    cls::VideoConfigManager.Prologue(self);
    frame.Line();
    const RValue files = frame.Call(fn::array_create, qfl::Real(1));
    frame.Call(fn::array_set, files, qfl::Real(0), frame.New(cls::VideoConfig));
    qfl::Set(self, var::mConfigFiles, files);
    return frame.Return();
}

// static GetConfig = function() { return mConfigFiles[0]; }
RValue* game::qfl_Script_GetConfig_40_anon_40_400_40_VideoConfigManager_40_VideoConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetConfig_40_anon_40_400_40_VideoConfigManager_40_VideoConfigManager, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::array_get, qfl::Get(self, var::mConfigFiles), qfl::Real(0)));
}

// scripts/VideoConfigManager (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_VideoConfigManager(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_VideoConfigManager, self, other, result, argc, args);
    return frame.Return();
}
