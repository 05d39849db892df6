// objects/o_Steamworks: the desktop-store object, made by the first room on store builds only. It
// gives the game the paths of the save file and of the video configuration file, which lie in a
// folder named after a number the store supplies, and whether the game runs on the store's
// handheld; every frame it services the store and answers the store's screenshot requests with a
// capture of the screen; at game end it makes the store's closing call. The store is reached
// through its extension's roles (scripts/SteamExtension).
#include "../Game.h"

namespace
{
// The store's folder number as digits, or undefined when it is not a whole number from 0 up (a
// text with slashes or dots, a negative number, a fraction): such a value never becomes part of a
// path. Each refusal is printed.
RValue Steamworks_Folder(const qfl::Frame& frame)
{
    using namespace game;
    const RValue folder = frame.Call(qfl_Script_steam_get_folder_number);
    const bool whole =
        !qfl::Truth(frame.Call(fn::is_string, folder)) && qfl::Truth(frame.Call(fn::is_numeric, folder)) &&
        !qfl::Truth(frame.Call(fn::is_nan, folder)) && !qfl::Truth(frame.Call(fn::is_infinity, folder)) &&
        qfl::GreaterEqual(folder, qfl::Real(0)) && qfl::Less(folder, qfl::Real(9007199254740992.0)) &&
        qfl::Equal(folder, frame.Call(fn::floor, folder));
    if (whole) return frame.Call(fn::string, frame.Call(fn::int64, folder));
    frame.Call(fn::show_debug_message,
               qfl::Text("o_Steamworks: the store's folder number \"") + frame.Call(fn::string, folder) +
                   qfl::Text("\" is not a whole number from 0 up; the files stay in the game's folder"));
    return qfl::Undefined();
}

// folder + "/" + file, or the file alone when the folder was refused.
RValue Steamworks_Path(const qfl::Frame& frame, const char* file)
{
    const RValue folder = Steamworks_Folder(frame);
    if (qfl::IsUndefined(folder)) return qfl::Text(file);
    return folder + qfl::Text("/") + qfl::Text(file);
}
} // namespace

// Create
// GetSaveDataPath = method(id, o_Steamworks_GetSaveDataPath);
// GetVideoConfigPath = method(id, o_Steamworks_GetVideoConfigPath);
// IsOnSteamDeck = method(id, o_Steamworks_IsOnSteamDeck);
// steam_init(2);
void game::qfl_Object_o_Steamworks_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Steamworks_Create_0, self, other);
    frame.Line();
    RValue getSaveDataPath;
    qfl::MakeMethod(&getSaveDataPath, qfl_Script_o_Steamworks_GetSaveDataPath, self);
    qfl::Set(self, var::GetSaveDataPath, getSaveDataPath);
    frame.Line();
    RValue getVideoConfigPath;
    qfl::MakeMethod(&getVideoConfigPath, qfl_Script_o_Steamworks_GetVideoConfigPath, self);
    qfl::Set(self, var::GetVideoConfigPath, getVideoConfigPath);
    frame.Line();
    RValue isOnSteamDeck;
    qfl::MakeMethod(&isOnSteamDeck, qfl_Script_o_Steamworks_IsOnSteamDeck, self);
    qfl::Set(self, var::IsOnSteamDeck, isOnSteamDeck);
    frame.Line();
    frame.Call(qfl_Script_steam_init, qfl::Real(2));
}

// Step
// steam_update();
// if (!steam_is_screenshot_requested()) exit;
// var file = "Raveduvar_" + string(date_current_datetime());
// var name = file + ".png";
// for (var n = 1; file_exists(name); n++) name = file + "_" + string(n) + ".png";
// screen_save(name);
// steam_send_screenshot(name, surface_get_width(application_surface),
//                       surface_get_height(application_surface));
// Two requests within one text of the date-time value get "_1", "_2", ... before ".png", so a
// screenshot never overwrites the one before it.
void game::qfl_Object_o_Steamworks_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Steamworks_Step_0, self, other);
    frame.Line();
    frame.Call(qfl_Script_steam_update);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_steam_is_screenshot_requested))) return;
    frame.Line();
    const RValue file =
        qfl::Text("Raveduvar_") + frame.Call(fn::string, frame.Call(fn::date_current_datetime));
    frame.Line();
    RValue name = file + qfl::Text(".png");
    frame.Line();
    for (RValue n = qfl::Real(1); qfl::Truth(frame.Call(fn::file_exists, name)); n = n + 1)
        name = file + qfl::Text("_") + frame.Call(fn::string, n) + qfl::Text(".png");
    frame.Line();
    frame.Call(fn::screen_save, name);
    frame.Line();
    const RValue surface = qfl::GetBuiltin(self, builtin::application_surface);
    frame.Call(qfl_Script_steam_send_screenshot, name, frame.Call(fn::surface_get_width, surface),
               frame.Call(fn::surface_get_height, surface));
}

// Game End
// steam_shutdown();
void game::qfl_Object_o_Steamworks_Other_3(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Steamworks_Other_3, self, other);
    frame.Line();
    frame.Call(qfl_Script_steam_shutdown);
}

// function() { return steam_is_on_deck() > 0.5; }
RValue* game::qfl_Script_o_Steamworks_IsOnSteamDeck(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Steamworks_IsOnSteamDeck, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Truth(frame.Call(qfl_Script_steam_is_on_deck))));
}

// function() {
//     var folder = steam_get_folder_number();
//     if (!is_numeric(folder) || folder < 0 || folder != floor(folder)) {
//         show_debug_message(<the refusal>);
//         return "save.dat";
//     }
//     return string("{0}/save.dat", int64(folder));
// }
RValue* game::qfl_Script_o_Steamworks_GetSaveDataPath(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Steamworks_GetSaveDataPath, self, other, result, argc, args);
    frame.Line();
    return frame.Return(Steamworks_Path(frame, "save.dat"));
}

// function() { <the same as GetSaveDataPath with "video_config.json"> }
RValue* game::qfl_Script_o_Steamworks_GetVideoConfigPath(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Steamworks_GetVideoConfigPath, self, other, result, argc, args);
    frame.Line();
    return frame.Return(Steamworks_Path(frame, "video_config.json"));
}
