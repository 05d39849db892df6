// scripts/export_save_data_to_server: the debug console's save export. Each call makes one export
// object, which posts the save record to the export host and opens the host's download page for the
// token it answers. The host is the setting "export_host" of the game's settings package: a host name
// or IPv4 address with an optional port, nothing else; empty turns the export off. The token is
// accepted only as 16 to 128 letters, digits, '_' and '-', so that no reply changes what is opened.
#include "../Game.h"

namespace game
{
namespace
{
constexpr int32_t kExportSaveHostMax = 253;
constexpr int32_t kExportSaveLabelMax = 63;
constexpr int32_t kExportSaveTokenMin = 16;
constexpr int32_t kExportSaveTokenMax = 128;

int32_t ExportSaveNumber(RValue value)
{
    return RValue_ToInt32(&value);
}
bool ExportSaveIsDigit(int32_t c)
{
    return c >= '0' && c <= '9';
}
bool ExportSaveIsLetterOrDigit(int32_t c)
{
    return ExportSaveIsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace
} // namespace game

// function export_save_data_to_server() {
//     instance_create(0, 0, o_ExportSaveDataToServer);
// }
RValue* game::qfl_Script_export_save_data_to_server(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_export_save_data_to_server, self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_ExportSaveDataToServer.Ref());
    return frame.Return();
}

// function export_save_host() {
//     var host = extension_get_option_value("GameSettings", "export_host");
//     if (!is_string(host) || host == "") {
//         show_debug_message("Save export is off: no export host is set.");
//         return "";
//     }
//     if (!export_save_host_is_valid(host)) {
//         show_debug_message("Save export is off: the export host is not a host name or address "
//                            + "with an optional port.");
//         return "";
//     }
//     return host;
// }
RValue* game::qfl_Script_export_save_host(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_export_save_host, self, other, result, argc, args);
    frame.Line();
    const RValue host =
        frame.Call(fn::extension_get_option_value, qfl::Text("GameSettings"), qfl::Text("export_host"));
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_string, host)) || qfl::Equal(host, qfl::Text("")))
    {
        frame.Call(fn::show_debug_message, qfl::Text("Save export is off: no export host is set."));
        return frame.Return(qfl::Text(""));
    }
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_export_save_host_is_valid, host)))
    {
        frame.Call(fn::show_debug_message,
                   qfl::Text("Save export is off: the export host is not a host name or "
                             "address with an optional port."));
        return frame.Return(qfl::Text(""));
    }
    frame.Line();
    return frame.Return(host);
}

// function export_save_host_is_valid(host) {
//     var n = string_length(host);
//     if (n > 253) return false;
//     var label = 0, dash = false, port = -1, value = 0;
//     for (var i = 1; i <= n; i++) {
//         var c = string_ord_at(host, i);
//         if (port >= 0) {                         // the port: 1 to 5 digits, 1..65535
//             if (!is_digit(c) || port == 5) return false;
//             port++; value = value * 10 + c - ord("0");
//         } else if (c == ord(".") || c == ord(":")) {
//             if (label == 0 || dash) return false; // no empty label, none ending in '-'
//             label = 0;
//             if (c == ord(":")) port = 0;
//         } else if (c == ord("-")) {
//             if (label == 0) return false;         // none beginning with '-'
//             label++; dash = true;
//         } else {
//             if (!is_letter_or_digit(c)) return false;
//             label++; dash = false;
//         }
//         if (label > 63) return false;
//     }
//     if (port < 0) return label > 0 && !dash;
//     return port > 0 && value >= 1 && value <= 65535;
// }
// A scheme, a path, a user, a blank, a line break or any other character makes the host invalid.
RValue* game::qfl_Script_export_save_host_is_valid(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_export_save_host_is_valid, self, other, result, argc, args);
    const RValue& host = frame.Arg(0);
    frame.Line();
    const int32_t n = ExportSaveNumber(frame.Call(fn::string_length, host));
    if (n > kExportSaveHostMax) return frame.Return(qfl::Bool(false));
    int32_t label = 0, port = -1, value = 0;
    bool dash = false;
    for (int32_t i = 1; i <= n; ++i)
    {
        frame.Line();
        const int32_t c = ExportSaveNumber(frame.Call(fn::string_ord_at, host, qfl::Real(i)));
        if (port >= 0)
        {
            if (!ExportSaveIsDigit(c) || port == 5) return frame.Return(qfl::Bool(false));
            ++port;
            value = value * 10 + c - '0';
        }
        else if (c == '.' || c == ':')
        {
            if (label == 0 || dash) return frame.Return(qfl::Bool(false));
            label = 0;
            if (c == ':') port = 0;
        }
        else if (c == '-')
        {
            if (label == 0) return frame.Return(qfl::Bool(false));
            ++label;
            dash = true;
        }
        else
        {
            if (!ExportSaveIsLetterOrDigit(c)) return frame.Return(qfl::Bool(false));
            ++label;
            dash = false;
        }
        if (label > kExportSaveLabelMax) return frame.Return(qfl::Bool(false));
    }
    frame.Line();
    if (port < 0) return frame.Return(qfl::Bool(label > 0 && !dash));
    return frame.Return(qfl::Bool(port > 0 && value >= 1 && value <= 65535));
}

// function export_save_token_is_valid(token) {
//     if (!is_string(token)) return false;
//     var n = string_length(token);
//     if (n < 16 || n > 128) return false;
//     for (var i = 1; i <= n; i++) {
//         var c = string_ord_at(token, i);
//         if (!is_letter_or_digit(c) && c != ord("_") && c != ord("-")) return false;
//     }
//     return true;
// }
RValue* game::qfl_Script_export_save_token_is_valid(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_export_save_token_is_valid, self, other, result, argc, args);
    const RValue& token = frame.Arg(0);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_string, token))) return frame.Return(qfl::Bool(false));
    frame.Line();
    const int32_t n = ExportSaveNumber(frame.Call(fn::string_length, token));
    if (n < kExportSaveTokenMin || n > kExportSaveTokenMax) return frame.Return(qfl::Bool(false));
    for (int32_t i = 1; i <= n; ++i)
    {
        frame.Line();
        const int32_t c = ExportSaveNumber(frame.Call(fn::string_ord_at, token, qfl::Real(i)));
        if (!ExportSaveIsLetterOrDigit(c) && c != '_' && c != '-') return frame.Return(qfl::Bool(false));
    }
    frame.Line();
    return frame.Return(qfl::Bool(true));
}

// scripts/export_save_data_to_server (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_export_save_data_to_server(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_export_save_data_to_server, self, other, result, argc,
                           args);
    return frame.Return();
}
