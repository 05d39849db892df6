// scripts/ButtonConfig: the layout records of the three touch buttons, one for the normal display
// and one for tate mode, each kept as one JSON line in a file of the save area, and their manager
// (global buttonConfigManager), which loads both at start-up and hands out the one in use.
#include "../Game.h"

namespace
{
// The data members of a layout record, the only keys its file holds.
constexpr const char* kButtonConfigKeys[] = {"buttonYOffset",     "buttonXOffset", "buttonArrowXOffset",
                                             "buttonJumpXOffset", "buttonSize",    "buttonSpace"};
} // namespace

// function ButtonConfig() constructor {
//     buttonYOffset = 0; buttonXOffset = -1; buttonArrowXOffset = 0; buttonJumpXOffset = 0;
//     buttonSize = 1; buttonSpace = 0;
//     static Load = function(path) { ... };
//     static Save = function(path) { ... };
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
//     if (file < 0) return;
//     var text = file_text_read_string(file);
//     file_text_close(file);
//     var saved = undefined;
//     try { saved = json_parse(text); }
//     catch (e) { show_debug_message(path + " is not a button layout; it is not read"); return; }
//     if (!is_struct(saved)) return;
//     var keys = ["buttonYOffset", "buttonXOffset", "buttonArrowXOffset", "buttonJumpXOffset",
//                 "buttonSize", "buttonSpace"];
//     for (var i = 0; i < array_length(keys); i++) {
//         if (!variable_struct_exists(saved, keys[i])) continue;
//         var value = variable_struct_get(saved, keys[i]);
//         if ((is_real(value) || is_int32(value) || is_int64(value)) && !is_nan(value) &&
//         !is_infinity(value))
//             variable_struct_set(self, keys[i], value);
//     }
//     if (buttonXOffset >= 0) {
//         buttonArrowXOffset = buttonXOffset; buttonJumpXOffset = buttonXOffset; buttonXOffset = -1;
//     }
// }
// Only the six layout numbers are taken, each only when the file holds a finite number for it: a
// text or null would stop the button layout later, and a key naming a method would replace it.
// A line that is no JSON (a file emptied by a write that never finished) is passed over, so the
// game still starts.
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
    frame.Line();
    const RValue text = frame.Call(fn::file_text_read_string, file);
    frame.Call(fn::file_text_close, file);
    frame.Line();
    RValue saved;
    bool parsed = true;
    qfl::TryCatch([&] { saved = frame.Call(fn::json_parse, text); },
                  [&](const RValue&)
                  {
                      parsed = false;
                      frame.Call(fn::show_debug_message,
                                 path + qfl::Text(" is not a button layout; it is not read"));
                  });
    if (!parsed) return frame.Return();
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_struct, saved))) return frame.Return();
    frame.Line();
    const RValue record = qfl::Object(self);
    for (const char* key : kButtonConfigKeys)
    {
        const RValue name = qfl::Text(key);
        if (!qfl::Truth(frame.Call(fn::variable_struct_exists, saved, name))) continue;
        const RValue value = frame.Call(fn::variable_struct_get, saved, name);
        const bool number = qfl::Truth(frame.Call(fn::is_real, value)) ||
                            qfl::Truth(frame.Call(fn::is_int32, value)) ||
                            qfl::Truth(frame.Call(fn::is_int64, value));
        if (number && !qfl::Truth(frame.Call(fn::is_nan, value)) &&
            !qfl::Truth(frame.Call(fn::is_infinity, value)))
            frame.Call(fn::variable_struct_set, record, name, value);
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

// static Save = function(path) {
//     var temporary = path + ".tmp";
//     var file = file_text_open_write(temporary);
//     if (file < 0) return;
//     file_text_write_string(file, json_stringify(self));
//     if (!file_text_close(file)) return;
//     file_rename(temporary, path);
// }
// The line goes to a file beside the layout first and replaces the layout only when it is whole:
// a write that fails or is cut short leaves the previous layout in place.
RValue* game::qfl_Script_Save_40_anon_40_600_40_ButtonConfig_40_ButtonConfig(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Save_40_anon_40_600_40_ButtonConfig_40_ButtonConfig, self, other,
                           result, argc, args);
    const RValue& path = frame.Arg(0);
    frame.Line();
    const RValue temporary = path + qfl::Text(".tmp");
    frame.Line();
    const RValue file = frame.Call(fn::file_text_open_write, temporary);
    if (qfl::Less(file, qfl::Real(0))) return frame.Return();
    frame.Line();
    frame.Call(fn::file_text_write_string, file, frame.Call(fn::json_stringify, qfl::Object(self)));
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::file_text_close, file))) return frame.Return();
    frame.Line();
    frame.Call(fn::file_rename, temporary, path);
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
//     static SaveConfig = function() { ... };
//     static Reset = function() { ... };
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

// static SaveConfig = function() {
//     mConfigFiles[0].Save(BTN_PORTRAIT_FILE);
//     mConfigFiles[1].Save(BTN_LANDSCAPE_FILE);
// }
RValue* game::qfl_Script_SaveConfig_40_anon_40_1100_40_ButtonConfigManager_40_ButtonConfig(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SaveConfig_40_anon_40_1100_40_ButtonConfigManager_40_ButtonConfig,
                           self, other, result, argc, args);
    const RValue files = qfl::Get(self, var::mConfigFiles);
    frame.Line();
    frame.CallMember(frame.Call(fn::array_get, files, qfl::Real(0)), var::Save,
                     qfl::Get(self, var::BTN_PORTRAIT_FILE));
    frame.Line();
    frame.CallMember(frame.Call(fn::array_get, files, qfl::Real(1)), var::Save,
                     qfl::Get(self, var::BTN_LANDSCAPE_FILE));
    return frame.Return();
}

// static Reset = function() {
//     for (var i = 0; i < 2; i++) {
//         var config = mConfigFiles[i];
//         config.buttonYOffset = 0; config.buttonXOffset = -1; config.buttonArrowXOffset = 0;
//         config.buttonJumpXOffset = 0; config.buttonSize = 1; config.buttonSpace = 0;
//     }
// }
RValue* game::qfl_Script_Reset_40_anon_40_1200_40_ButtonConfigManager_40_ButtonConfig(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Reset_40_anon_40_1200_40_ButtonConfigManager_40_ButtonConfig,
                           self, other, result, argc, args);
    const RValue files = qfl::Get(self, var::mConfigFiles);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Real(2)); i += 1)
    {
        frame.Line();
        QFLObject* config = qfl::ToObject(frame.Call(fn::array_get, files, i));
        frame.Line();
        qfl::Set(config, var::buttonYOffset, qfl::Real(0));
        qfl::Set(config, var::buttonXOffset, qfl::Real(-1));
        qfl::Set(config, var::buttonArrowXOffset, qfl::Real(0));
        qfl::Set(config, var::buttonJumpXOffset, qfl::Real(0));
        qfl::Set(config, var::buttonSize, qfl::Real(1));
        qfl::Set(config, var::buttonSpace, qfl::Real(0));
    }
    return frame.Return();
}

// scripts/ButtonConfig (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_ButtonConfig(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ButtonConfig, self, other, result, argc, args);
    return frame.Return();
}
