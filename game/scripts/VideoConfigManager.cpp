// scripts/VideoConfigManager: the desktop builds' window settings: the record VideoConfig (the
// window size, the display it was on and the display flags: 1 fullscreen, 2 screen curve, 4
// borderless), kept as one JSON line in "video_config.json", and its manager (global
// videoConfigManager), which loads and saves the record, sizes the window and centres it a moment
// later. A file that cannot be read, is no JSON object or holds values of the wrong kind leaves
// the record's values standing with one console line; a file that cannot be written keeps the old
// one, with a console line.
#include "../Game.h"

namespace
{
// The record's six fields, in the order the record holds and writes them.
const qfl::MemberName* const kVideoConfigFields[] = {&game::var::version,       &game::var::windowWidth,
                                                     &game::var::windowHeight,  &game::var::monitorWidth,
                                                     &game::var::monitorHeight, &game::var::displayFlags};

// A finite number that is not a bool; displayFlags must also be a whole number.
bool VideoConfigAccepts(const qfl::Frame& frame, const qfl::MemberName& field, const RValue& value)
{
    using namespace game;
    if (!qfl::Truth(frame.Call(fn::is_numeric, value)) || qfl::Truth(frame.Call(fn::is_bool, value)))
        return false;
    if (qfl::Truth(frame.Call(fn::is_nan, value)) || qfl::Truth(frame.Call(fn::is_infinity, value)))
        return false;
    if (&field == &var::displayFlags && qfl::NotEqual(value, frame.Call(fn::floor, value))) return false;
    return true;
}

void VideoConfigWarn(const qfl::Frame& frame, const RValue& path, const char* what)
{
    frame.Call(game::fn::show_debug_message, path + qfl::Text(what));
}

// The first line of the file at path; false (after its console line) when it cannot be read.
bool VideoConfigReadLine(const qfl::Frame& frame, const RValue& path, RValue* text)
{
    using namespace game;
    RValue file = qfl::Real(-1);
    qfl::TryCatch([&] { file = frame.Call(fn::file_text_open_read, path); }, [&](const RValue&) {});
    if (qfl::Less(file, qfl::Real(0)))
    {
        VideoConfigWarn(frame, path, " could not be opened; the video settings keep their values");
        return false;
    }
    *text = frame.Call(fn::file_text_read_string, file);
    frame.Call(fn::file_text_close, file);
    return true;
}
} // namespace

// function VideoConfig() constructor {
//     version = 1; windowWidth = 0; windowHeight = 0; monitorWidth = 0; monitorHeight = 0;
//     displayFlags = int64(2);
//     static IsFlagSet = function(flag) { return (displayFlags & flag) != 0; };
//     static SetFlag = function(flag) { displayFlags = displayFlags | flag; };
//     static UnsetFlag = function(flag) { displayFlags = displayFlags & ~flag; };
//     static Load = function(path) { ... };
//     static Save = function(path) { ... };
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

// static SetFlag = function(flag) { displayFlags = displayFlags | flag; }
RValue* game::qfl_Script_SetFlag_40_anon_40_200_40_VideoConfig_40_VideoConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetFlag_40_anon_40_200_40_VideoConfig_40_VideoConfigManager, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::displayFlags, qfl::BitOr(qfl::Get(self, var::displayFlags), frame.Arg(0)));
    return frame.Return();
}

// static UnsetFlag = function(flag) { displayFlags = displayFlags & ~flag; }
RValue* game::qfl_Script_UnsetFlag_40_anon_40_300_40_VideoConfig_40_VideoConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UnsetFlag_40_anon_40_300_40_VideoConfig_40_VideoConfigManager,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::displayFlags,
             qfl::BitAnd(qfl::Get(self, var::displayFlags), qfl::BitNot(frame.Arg(0))));
    return frame.Return();
}

// static Load = function(path) {
//     if (!file_exists(path)) return;
//     var file = file_text_open_read(path);
//     var text = file_text_read_string(file);
//     file_text_close(file);
//     var data;
//     try { data = json_parse(text); } catch (e) { show_debug_message(...); return; }
//     if (!is_struct(data)) { show_debug_message(...); return; }
//     var keys = variable_struct_get_names(data);
//     for (var i = 0; i < array_length(keys); i++)
//         if (<keys[i] names a field and its value is a finite number>) self[$ keys[i]] = data[$ keys[i]];
//     if (!array_contains(keys, "version")) SetFlag(2);
// }
// A file that is no JSON object leaves every field as it was; a value that is not a finite number
// (displayFlags: not a whole one) leaves its field as it was while the others are taken. Either
// way the console gets one line and no error reaches the caller.
RValue* game::qfl_Script_Load_40_anon_40_400_40_VideoConfig_40_VideoConfigManager(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Load_40_anon_40_400_40_VideoConfig_40_VideoConfigManager, self,
                           other, result, argc, args);
    const RValue& path = frame.Arg(0);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::file_exists, path))) return frame.Return();
    frame.Line();
    RValue text;
    if (!VideoConfigReadLine(frame, path, &text)) return frame.Return();
    frame.Line();
    RValue data;
    bool parsed = true;
    qfl::TryCatch([&] { data = frame.Call(fn::json_parse, text); }, [&](const RValue&) { parsed = false; });
    if (!parsed)
    {
        VideoConfigWarn(frame, path, " is not JSON; the video settings keep their values");
        return frame.Return();
    }
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_struct, data)))
    {
        VideoConfigWarn(frame, path, " holds no JSON object; the video settings keep their values");
        return frame.Return();
    }
    frame.Line();
    const RValue keys = frame.Call(fn::variable_struct_get_names, data);
    const RValue count = frame.Call(fn::array_length, keys);
    bool rejected = false;
    for (RValue i = qfl::Real(0); qfl::Less(i, count); i += 1)
    {
        const RValue key = frame.Call(fn::array_get, keys, i);
        for (const qfl::MemberName* field : kVideoConfigFields)
        {
            if (!qfl::Equal(key, qfl::Text(field->name))) continue;
            const RValue value = frame.Call(fn::variable_struct_get, data, key);
            if (!VideoConfigAccepts(frame, *field, value))
                rejected = true;
            else if (field == &var::displayFlags)
                qfl::Set(self, var::displayFlags, frame.Call(fn::int64, value));
            else
                qfl::Set(self, *field, value);
        }
    }
    if (rejected) VideoConfigWarn(frame, path, " holds a value that is no number; that value is ignored");
    frame.Line();
    if (!qfl::ArrayHolds(keys, qfl::Text("version"))) frame.CallMember(self, var::SetFlag, qfl::Real(2));
    return frame.Return();
}

// static Save = function(path) {
//     var text = json_stringify(self);
//     var file = file_text_open_write(path);
//     if (file < 0) { show_debug_message(...); return; }
//     file_text_write_string(file, text);
//     if (!file_text_close(file)) show_debug_message(...);
// }
// A file that cannot be opened is passed over with a console line (the old file stays as it was),
// and so is one whose close (which puts the written text in place) fails.
RValue* game::qfl_Script_Save_40_anon_40_500_40_VideoConfig_40_VideoConfigManager(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Save_40_anon_40_500_40_VideoConfig_40_VideoConfigManager, self,
                           other, result, argc, args);
    const RValue& path = frame.Arg(0);
    frame.Line();
    const RValue text = frame.Call(fn::json_stringify, qfl::Object(self));
    frame.Line();
    RValue file = qfl::Real(-1);
    qfl::TryCatch([&] { file = frame.Call(fn::file_text_open_write, path); }, [&](const RValue&) {});
    if (qfl::Less(file, qfl::Real(0)))
    {
        VideoConfigWarn(frame, path, " could not be written; the previous file is kept");
        return frame.Return();
    }
    frame.Line();
    frame.Call(fn::file_text_write_string, file, text);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::file_text_close, file)))
        VideoConfigWarn(frame, path, " could not be written; the previous file is kept");
    return frame.Return();
}

// function VideoConfigManager() constructor {
//     window_set_min_width(200);
//     window_set_min_height(200);
//     FILE = get_video_config_path();
//     mConfigFiles = [new VideoConfig()];
//     _sizeOffset = 0;
//     static GetConfig = function() { return mConfigFiles[0]; };
//     ... (the methods below)
// }
RValue* game::qfl_Script_VideoConfigManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_VideoConfigManager, self, other, result, argc, args);
    cls::VideoConfigManager.Prologue(self);
    frame.Line();
    frame.Call(fn::window_set_min_width, qfl::Real(200));
    frame.Line();
    frame.Call(fn::window_set_min_height, qfl::Real(200));
    frame.Line();
    qfl::Set(self, var::FILE, frame.Call(qfl_Script_get_video_config_path));
    frame.Line();
    const RValue files = frame.Call(fn::array_create, qfl::Real(1));
    frame.Call(fn::array_set, files, qfl::Real(0), frame.New(cls::VideoConfig));
    qfl::Set(self, var::mConfigFiles, files);
    frame.Line();
    qfl::Set(self, var::_sizeOffset, qfl::Real(0));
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

// static LoadConfig = function() { GetConfig().Load(FILE); }
RValue* game::qfl_Script_LoadConfig_40_anon_40_500_40_VideoConfigManager_40_VideoConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_LoadConfig_40_anon_40_500_40_VideoConfigManager_40_VideoConfigManager, self, other,
        result, argc, args);
    frame.Line();
    frame.CallMember(frame.CallMember(self, var::GetConfig), var::Load, qfl::Get(self, var::FILE));
    return frame.Return();
}

// static SaveConfig = function() { GetConfig().Save(FILE); }
RValue* game::qfl_Script_SaveConfig_40_anon_40_600_40_VideoConfigManager_40_VideoConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SaveConfig_40_anon_40_600_40_VideoConfigManager_40_VideoConfigManager, self, other,
        result, argc, args);
    frame.Line();
    frame.CallMember(frame.CallMember(self, var::GetConfig), var::Save, qfl::Get(self, var::FILE));
    return frame.Return();
}

// static InitWindow = function(_ignoreStored = false, _centerDelay = 0.02) {
//     var size = get_best_window_dim();
//     var displayW = display_get_width(), displayH = display_get_height();
//     var config = GetConfig();
//     if (!_ignoreStored && abs(displayW - config.monitorWidth) <= 1 && abs(displayH - config.monitorHeight)
//     <= 1
//         && config.windowWidth > 200 && config.windowHeight > 200)
//         size = [config.windowWidth, config.windowHeight];
//     config.monitorWidth = displayW; config.monitorHeight = displayH;
//     window_set_size(size[0] + _sizeOffset, size[1] + _sizeOffset);
//     var call = instance_create(0, 0, o_DelayedFunctionCall);
//     call.mWaitDuration = _centerDelay;
//     call.mCallback = function() { window_center(); window_set_position(window_get_x(), window_get_y() -
//     10); };
// }
RValue* game::qfl_Script_InitWindow_40_anon_40_700_40_VideoConfigManager_40_VideoConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_InitWindow_40_anon_40_700_40_VideoConfigManager_40_VideoConfigManager, self, other,
        result, argc, args);
    const bool ignoreStored = !qfl::IsUndefined(frame.Arg(0)) && qfl::Truth(frame.Arg(0));
    const RValue delay = qfl::IsUndefined(frame.Arg(1)) ? qfl::Real(0.02) : frame.Arg(1);
    frame.Line();
    RValue size = frame.Call(qfl_Script_get_best_window_dim);
    frame.Line();
    const RValue displayW = frame.Call(fn::display_get_width), displayH = frame.Call(fn::display_get_height);
    frame.Line();
    const RValue config = frame.CallMember(self, var::GetConfig);
    QFLObject* record = qfl::ToObject(config);
    frame.Line();
    if (!ignoreStored &&
        qfl::LessEqual(frame.Call(fn::abs, displayW - qfl::Get(record, var::monitorWidth)), qfl::Real(1)) &&
        qfl::LessEqual(frame.Call(fn::abs, displayH - qfl::Get(record, var::monitorHeight)), qfl::Real(1)) &&
        qfl::Greater(qfl::Get(record, var::windowWidth), qfl::Real(200)) &&
        qfl::Greater(qfl::Get(record, var::windowHeight), qfl::Real(200)))
    {
        size = frame.Call(fn::array_create, qfl::Real(2));
        frame.Call(fn::array_set, size, qfl::Real(0), qfl::Get(record, var::windowWidth));
        frame.Call(fn::array_set, size, qfl::Real(1), qfl::Get(record, var::windowHeight));
    }
    frame.Line();
    qfl::Set(record, var::monitorWidth, displayW);
    qfl::Set(record, var::monitorHeight, displayH);
    frame.Line();
    const RValue offset = qfl::Get(self, var::_sizeOffset);
    frame.Call(fn::window_set_size, frame.Call(fn::array_get, size, qfl::Real(0)) + offset,
               frame.Call(fn::array_get, size, qfl::Real(1)) + offset);
    frame.Line();
    const RValue call =
        frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_DelayedFunctionCall.Ref());
    QFLObject* timer = qfl::ToObject(call);
    frame.Line();
    qfl::Set(timer, var::mWaitDuration, delay);
    frame.Line();
    RValue callback;
    qfl::MakeMethod(&callback, qfl_Script_VideoConfigManager_CenterWindow, self);
    qfl::Set(timer, var::mCallback, callback);
    return frame.Return();
}

// function() { window_center(); window_set_position(window_get_x(), window_get_y() - 10); }
RValue* game::qfl_Script_VideoConfigManager_CenterWindow(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_VideoConfigManager_CenterWindow, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::window_center);
    frame.Line();
    frame.Call(fn::window_set_position, frame.Call(fn::window_get_x), frame.Call(fn::window_get_y) - 10);
    return frame.Return();
}

// static StoreCurrentWindowSize = function() {
//     var config = GetConfig();
//     config.windowWidth = window_get_width();
//     config.windowHeight = window_get_height();
// }
RValue* game::qfl_Script_StoreCurrentWindowSize_40_anon_40_800_40_VideoConfigManager_40_VideoConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_StoreCurrentWindowSize_40_anon_40_800_40_VideoConfigManager_40_VideoConfigManager,
        self, other, result, argc, args);
    frame.Line();
    QFLObject* record = qfl::ToObject(frame.CallMember(self, var::GetConfig));
    frame.Line();
    qfl::Set(record, var::windowWidth, frame.Call(fn::window_get_width));
    frame.Line();
    qfl::Set(record, var::windowHeight, frame.Call(fn::window_get_height));
    return frame.Return();
}

// function get_video_config_path() {
//     if (is_targeting_steam()) return instance_find(o_Steamworks, 0).GetVideoConfigPath();
//     return "video_config.json";
// }
// Without the store object (it failed to start) the file stays in the save area.
RValue* game::qfl_Script_get_video_config_path(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_video_config_path, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_steam)) &&
        qfl::Truth(frame.Call(fn::instance_exists, obj::o_Steamworks.Ref())))
        return frame.Return(frame.CallMember(
            frame.Call(fn::instance_find, obj::o_Steamworks.Ref(), qfl::Real(0)), var::GetVideoConfigPath));
    frame.Line();
    return frame.Return(qfl::Text("video_config.json"));
}

// scripts/VideoConfigManager (top-level code): the file only declares its constructors and function.
RValue* game::qfl_GlobalScript_VideoConfigManager(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_VideoConfigManager, self, other, result, argc, args);
    return frame.Return();
}
