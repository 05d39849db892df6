// scripts/SteamExtension: the desktop store's client extension, one function per role the game
// relies on. This build carries no store extension: each function calls the stub for its kind of
// answer (extension_stubfunc_real, or extension_stubfunc_string for a text) with the role's name
// first and the arguments after it, and the stub answers 0 or the empty text.
#include "../Game.h"

// The signed-in query: true when the player is signed in.
// function steam_is_signed_in() {
//     return extension_stubfunc_real("steam_is_signed_in");
// }
RValue* game::qfl_Script_steam_is_signed_in(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_is_signed_in, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_is_signed_in")));
}

// The stats-ready query: true once the player's stats are ready.
// function steam_stats_ready() {
//     return extension_stubfunc_real("steam_stats_ready");
// }
RValue* game::qfl_Script_steam_stats_ready(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_stats_ready, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_stats_ready")));
}

// The score upload: -1 when the upload did not start.
// function steam_upload_score(board, score) {
//     return extension_stubfunc_real("steam_upload_score", board, score);
// }
RValue* game::qfl_Script_steam_upload_score(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_upload_score, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_upload_score"), frame.Arg(0), frame.Arg(1)));
}

// The achievement unlock.
// function steam_unlock_achievement(achievement) {
//     return extension_stubfunc_real("steam_unlock_achievement", achievement);
// }
RValue* game::qfl_Script_steam_unlock_achievement(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_unlock_achievement, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_unlock_achievement"), frame.Arg(0)));
}

// The user id query: the signed-in player's account id.
// function steam_get_user_id() {
//     return extension_stubfunc_real("steam_get_user_id");
// }
RValue* game::qfl_Script_steam_get_user_id(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_get_user_id, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_get_user_id")));
}

// The download around the player: a request handle.
// function steam_download_scores_around_user(board, before, after) {
//     return extension_stubfunc_real("steam_download_scores_around_user", board, before, after);
// }
RValue* game::qfl_Script_steam_download_scores_around_user(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_download_scores_around_user, self, other, result, argc,
                           args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real,
                                   qfl::Text("steam_download_scores_around_user"), frame.Arg(0), frame.Arg(1),
                                   frame.Arg(2)));
}

// The download by rank range: a request handle.
// function steam_download_scores(board, first, last) {
//     return extension_stubfunc_real("steam_download_scores", board, first, last);
// }
RValue* game::qfl_Script_steam_download_scores(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_download_scores, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_download_scores"),
                                   frame.Arg(0), frame.Arg(1), frame.Arg(2)));
}

// The download of the friends' scores: a request handle.
// function steam_download_friends_scores(board) {
//     return extension_stubfunc_real("steam_download_friends_scores", board);
// }
RValue* game::qfl_Script_steam_download_friends_scores(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_download_friends_scores, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_download_friends_scores"), frame.Arg(0)));
}

// The first cloud-availability query.
// function steam_is_cloud_enabled_for_account() {
//     return extension_stubfunc_real("steam_is_cloud_enabled_for_account");
// }
RValue* game::qfl_Script_steam_is_cloud_enabled_for_account(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_is_cloud_enabled_for_account, self, other, result, argc,
                           args);
    frame.Line();
    return frame.Return(
        frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_is_cloud_enabled_for_account")));
}

// The second cloud-availability query.
// function steam_is_cloud_enabled_for_app() {
//     return extension_stubfunc_real("steam_is_cloud_enabled_for_app");
// }
RValue* game::qfl_Script_steam_is_cloud_enabled_for_app(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_is_cloud_enabled_for_app, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_is_cloud_enabled_for_app")));
}

// The cloud file exists.
// function steam_file_exists(name) {
//     return extension_stubfunc_real("steam_file_exists", name);
// }
RValue* game::qfl_Script_steam_file_exists(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_file_exists, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_file_exists"), frame.Arg(0)));
}

// The cloud file read: the file's text.
// function steam_file_read(name) {
//     return extension_stubfunc_string("steam_file_read", name);
// }
RValue* game::qfl_Script_steam_file_read(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_file_read, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.Call(fn::extension_stubfunc_string, qfl::Text("steam_file_read"), frame.Arg(0)));
}

// The cloud file write.
// function steam_file_write(name, text, length) {
//     return extension_stubfunc_real("steam_file_write", name, text, length);
// }
RValue* game::qfl_Script_steam_file_write(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_file_write, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_file_write"), frame.Arg(0),
                                   frame.Arg(1), frame.Arg(2)));
}

// The folder number: its text names the per-player folder.
// function steam_get_folder_number() {
//     return extension_stubfunc_real("steam_get_folder_number");
// }
RValue* game::qfl_Script_steam_get_folder_number(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_get_folder_number, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_get_folder_number")));
}

// The Steam Deck query.
// function steam_is_on_deck() {
//     return extension_stubfunc_real("steam_is_on_deck");
// }
RValue* game::qfl_Script_steam_is_on_deck(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_is_on_deck, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_is_on_deck")));
}

// The per-frame service call.
// function steam_update() {
//     return extension_stubfunc_real("steam_update");
// }
RValue* game::qfl_Script_steam_update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_update, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_update")));
}

// The screenshot-request query.
// function steam_is_screenshot_requested() {
//     return extension_stubfunc_real("steam_is_screenshot_requested");
// }
RValue* game::qfl_Script_steam_is_screenshot_requested(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_is_screenshot_requested, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_is_screenshot_requested")));
}

// The screenshot hand-over.
// function steam_send_screenshot(file, width, height) {
//     return extension_stubfunc_real("steam_send_screenshot", file, width, height);
// }
RValue* game::qfl_Script_steam_send_screenshot(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_send_screenshot, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_real, qfl::Text("steam_send_screenshot"),
                                   frame.Arg(0), frame.Arg(1), frame.Arg(2)));
}

// The create-time text call.
// function steam_init(mode) {
//     return extension_stubfunc_string("steam_init", mode);
// }
RValue* game::qfl_Script_steam_init(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_init, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_string, qfl::Text("steam_init"), frame.Arg(0)));
}

// The game-end text call.
// function steam_shutdown() {
//     return extension_stubfunc_string("steam_shutdown");
// }
RValue* game::qfl_Script_steam_shutdown(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_steam_shutdown, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::extension_stubfunc_string, qfl::Text("steam_shutdown")));
}

// scripts/SteamExtension (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_SteamExtension(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SteamExtension, self, other, result, argc, args);
    return frame.Return();
}
