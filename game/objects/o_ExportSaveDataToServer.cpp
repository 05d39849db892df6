// objects/o_ExportSaveDataToServer: one save export: its Create event posts the save record to the
// export host over HTTPS (the HTTP layer checks the certificate and the host name), its asynchronous
// HTTP event takes the reply of its own request. A reply of HTTP status 200-299 whose body is a valid
// token opens the download page for it; any other final reply or a failed transfer prints one line.
// The object is persistent, so that a room change does not lose the reply, and destroys itself once
// its request has ended (or when the export is off and nothing is sent).
#include "../Game.h"

// Create
// var host = export_save_host();
// if (host == "") { instance_destroy(); exit; }
// mExportHost = host;
// var body = json_stringify(saveData);
// var headers = ds_map_create();
// ds_map_set(headers, "Content-Type", "application/json");
// mRequestID = http_request("https://" + host + "/games/rotodiscs/exportsave/save_data.php", "POST",
//                           headers, body);
// ds_map_destroy(headers);
// if (mRequestID < 0) { show_debug_message("Failed to upload save data."); instance_destroy(); }
void game::qfl_Object_o_ExportSaveDataToServer_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ExportSaveDataToServer_Create_0, self, other);
    frame.Line();
    const RValue host = frame.Call(qfl_Script_export_save_host);
    frame.Line();
    if (qfl::Equal(host, qfl::Text("")))
    {
        frame.Call(fn::instance_destroy);
        return;
    }
    frame.Line();
    qfl::Set(self, var::mExportHost, host);
    frame.Line();
    const RValue body = frame.Call(fn::json_stringify, qfl::Global(glob::saveData));
    frame.Line();
    const RValue headers = frame.Call(fn::ds_map_create);
    frame.Line();
    frame.Call(fn::ds_map_set, headers, qfl::Text("Content-Type"), qfl::Text("application/json"));
    frame.Line();
    qfl::Set(self, var::mRequestID,
             frame.Call(fn::http_request,
                        qfl::Text("https://") + host + qfl::Text("/games/rotodiscs/exportsave/save_data.php"),
                        qfl::Text("POST"), headers, body));
    frame.Line();
    frame.Call(fn::ds_map_destroy, headers);
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mRequestID), qfl::Real(0)))
    {
        frame.Call(fn::show_debug_message, qfl::Text("Failed to upload save data."));
        frame.Call(fn::instance_destroy);
    }
}

// Asynchronous HTTP event
// if (async_load[? "id"] != mRequestID) exit;
// var status = async_load[? "status"];
// if (status == 1) exit;                                   // progress: the reply is still coming
// if (status == 0) {
//     var code = async_load[? "http_status"];
//     var token = async_load[? "result"];
//     if (!is_numeric(code) || code < 200 || code > 299)
//         show_debug_message("The save export failed: the server answered with HTTP status "
//                            + string(code) + ".");
//     else if (!export_save_token_is_valid(token))
//         show_debug_message("The save export failed: the server's reply is not a download token.");
//     else
//         url_open("https://" + mExportHost + "/games/rotodiscs/exportsave/download_save.php?token="
//                  + token);
// } else {
//     show_debug_message("Failed to upload save data.");
// }
// instance_destroy();
void game::qfl_Object_o_ExportSaveDataToServer_Other_62(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ExportSaveDataToServer_Other_62, self, other);
    const RValue reply = qfl::GetBuiltin(self, builtin::async_load);
    frame.Line();
    if (qfl::NotEqual(frame.Call(fn::ds_map_find_value, reply, qfl::Text("id")),
                      qfl::Get(self, var::mRequestID)))
        return;
    frame.Line();
    const RValue status = frame.Call(fn::ds_map_find_value, reply, qfl::Text("status"));
    frame.Line();
    if (qfl::Equal(status, qfl::Real(1))) return;
    frame.Line();
    if (qfl::Equal(status, qfl::Real(0)))
    {
        frame.Line();
        const RValue code = frame.Call(fn::ds_map_find_value, reply, qfl::Text("http_status"));
        frame.Line();
        const RValue token = frame.Call(fn::ds_map_find_value, reply, qfl::Text("result"));
        frame.Line();
        if (!qfl::Truth(frame.Call(fn::is_numeric, code)) || qfl::Less(code, qfl::Real(200)) ||
            qfl::Greater(code, qfl::Real(299)))
            frame.Call(fn::show_debug_message,
                       qfl::Text("The save export failed: the server answered with HTTP status ") +
                           frame.Call(fn::string, code) + qfl::Text("."));
        else if (!qfl::Truth(frame.Call(qfl_Script_export_save_token_is_valid, token)))
            frame.Call(fn::show_debug_message,
                       qfl::Text("The save export failed: the server's reply is not a download token."));
        else
            frame.Call(fn::url_open, qfl::Text("https://") + qfl::Get(self, var::mExportHost) +
                                         qfl::Text("/games/rotodiscs/exportsave/download_save.php?token=") +
                                         token);
    }
    else
    {
        frame.Line();
        frame.Call(fn::show_debug_message, qfl::Text("Failed to upload save data."));
    }
    frame.Line();
    frame.Call(fn::instance_destroy);
}
