// scripts/ButtonConfig: the layout records of the three touch buttons, one for the normal display
// and one for tate mode, each kept as one JSON line in a file of the save area, and their manager
// (global buttonConfigManager), which loads both at start-up and hands out the one in use.
#include "../Game.h"

// function ButtonConfig() constructor {
//     buttonYOffset = 0; buttonXOffset = -1; buttonArrowXOffset = 0; buttonJumpXOffset = 0;
//     buttonSize = 1; buttonSpace = 0;
//     static Load = function(path) { ... };
// }
RValue* game::qfl_Script_ButtonConfig(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonConfig, self, other, result, argc, args);
    cls::ButtonConfig.Prologue(self);
    frame.Line();
    qfl::Set(self, var::buttonYOffset, qfl::Real(0));
    qfl::Set(self, var::buttonXOffset, qfl::Real(-1));
    qfl::Set(self, var::buttonArrowXOffset, qfl::Real(0));
    qfl::Set(self, var::buttonJumpXOffset, qfl::Real(0));
    qfl::Set(self, var::buttonSize, qfl::Real(1));
    qfl::Set(self, var::buttonSpace, qfl::Real(0));
    return frame.Return();
}

// static Load = function(path) {
//     if (!file_exists(path)) return;
//     var file = file_text_open_read(path);
//     var saved = json_parse(file_text_read_string(file));
//     file_text_close(file);
//     var keys = variable_struct_get_names(saved);
//     for (var i = 0; i < array_length(keys); i++)
//         if (variable_struct_exists(self, keys[i]))
//             variable_struct_set(self, keys[i], variable_struct_get(saved, keys[i]));
//     if (buttonXOffset >= 0) {
//         buttonArrowXOffset = buttonXOffset; buttonJumpXOffset = buttonXOffset; buttonXOffset = -1;
//     }
// }
// A file whose line is no JSON object leaves the record as it was; the reason goes to the console.
RValue* game::qfl_Script_Load_40_anon_40_300_40_ButtonConfig_40_ButtonConfig(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Load_40_anon_40_300_40_ButtonConfig_40_ButtonConfig, self, other,
                           result, argc, args);
    const RValue& path = frame.Arg(0);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::file_exists, path))) return frame.Return();
    frame.Line();
    const RValue file = frame.Call(fn::file_text_open_read, path);
    if (qfl::Less(file, qfl::Real(0))) return frame.Return();
    const RValue text = frame.Call(fn::file_text_read_string, file);
    frame.Call(fn::file_text_close, file);
    RValue saved;
    qfl::TryCatch(
        [&] { saved = frame.Call(fn::json_parse, text); }, [&](const RValue&)
        { frame.Call(fn::show_debug_message, path + qfl::Text(" is not a button layout; it is not read")); });
    if (!qfl::Truth(frame.Call(fn::is_struct, saved))) return frame.Return();
    frame.Line();
    const RValue keys = frame.Call(fn::variable_struct_get_names, saved);
    const RValue record = qfl::Object(self);
    for (RValue i = qfl::Real(0); qfl::Less(i, frame.Call(fn::array_length, keys)); i += 1)
    {
        const RValue key = frame.Call(fn::array_get, keys, i);
        if (qfl::Truth(frame.Call(fn::variable_struct_exists, record, key)))
            frame.Call(fn::variable_struct_set, record, key, frame.Call(fn::variable_struct_get, saved, key));
    }
    frame.Line();
    const RValue offset = qfl::Get(self, var::buttonXOffset);
    if (qfl::GreaterEqual(offset, qfl::Real(0)))
    {
        qfl::Set(self, var::buttonArrowXOffset, offset);
        qfl::Set(self, var::buttonJumpXOffset, offset);
        qfl::Set(self, var::buttonXOffset, qfl::Real(-1));
    }
    return frame.Return();
}

// function ButtonConfigManager() constructor {
//     BTN_PORTRAIT_FILE = "btn_portrait_config.json";
//     BTN_LANDSCAPE_FILE = "btn_landscape_config.json";
//     mConfigFiles = [new ButtonConfig(), new ButtonConfig()];
//     static GetConfig = function() { return mConfigFiles[is_tate_mode() ? 1 : 0]; };
//     static LoadConfig = function() {
//         mConfigFiles[0].Load(BTN_PORTRAIT_FILE); mConfigFiles[1].Load(BTN_LANDSCAPE_FILE);
//     };
// }
RValue* game::qfl_Script_ButtonConfigManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonConfigManager, self, other, result, argc, args);
    cls::ButtonConfigManager.Prologue(self);
    frame.Line();
    qfl::Set(self, var::BTN_PORTRAIT_FILE, qfl::Text("btn_portrait_config.json"));
    frame.Line();
    qfl::Set(self, var::BTN_LANDSCAPE_FILE, qfl::Text("btn_landscape_config.json"));
    frame.Line();
    const RValue files = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, files, qfl::Real(0), frame.New(cls::ButtonConfig));
    frame.Call(fn::array_set, files, qfl::Real(1), frame.New(cls::ButtonConfig));
    qfl::Set(self, var::mConfigFiles, files);
    return frame.Return();
}

// static GetConfig = function() { return mConfigFiles[is_tate_mode() ? 1 : 0]; }
RValue* game::qfl_Script_GetConfig_40_anon_40_900_40_ButtonConfigManager_40_ButtonConfig(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetConfig_40_anon_40_900_40_ButtonConfigManager_40_ButtonConfig,
                           self, other, result, argc, args);
    frame.Line();
    const RValue at = qfl::Real(qfl::Truth(frame.Call(qfl_Script_is_tate_mode)) ? 1 : 0);
    return frame.Return(frame.Call(fn::array_get, qfl::Get(self, var::mConfigFiles), at));
}

// static LoadConfig = function() {
//     mConfigFiles[0].Load(BTN_PORTRAIT_FILE);
//     mConfigFiles[1].Load(BTN_LANDSCAPE_FILE);
// }
RValue* game::qfl_Script_LoadConfig_40_anon_40_1000_40_ButtonConfigManager_40_ButtonConfig(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LoadConfig_40_anon_40_1000_40_ButtonConfigManager_40_ButtonConfig,
                           self, other, result, argc, args);
    const RValue files = qfl::Get(self, var::mConfigFiles);
    frame.Line();
    frame.CallMember(frame.Call(fn::array_get, files, qfl::Real(0)), var::Load,
                     qfl::Get(self, var::BTN_PORTRAIT_FILE));
    frame.Line();
    frame.CallMember(frame.Call(fn::array_get, files, qfl::Real(1)), var::Load,
                     qfl::Get(self, var::BTN_LANDSCAPE_FILE));
    return frame.Return();
}

// scripts/ButtonConfig (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_ButtonConfig(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ButtonConfig, self, other, result, argc, args);
    return frame.Return();
}
