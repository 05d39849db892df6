// objects/o_Steamworks: the desktop-store object, made by the first room on store builds only. It
// gives the game the paths of the save file and of the video settings file, which lie in a folder
// named after a number the store supplies, and whether the game runs on the store's handheld. The
// store's answers come from its extension functions (SteamExtension), which answer 0 where the
// extension is absent.
#include "../Game.h"

// Create
// GetSaveDataPath = method(id, o_Steamworks_GetSaveDataPath);
// GetVideoConfigPath = method(id, o_Steamworks_GetVideoConfigPath);
// IsOnSteamDeck = method(id, o_Steamworks_IsOnSteamDeck);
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
}

// function() { return steam_is_on_deck() != 0; }
RValue* game::qfl_Script_o_Steamworks_IsOnSteamDeck(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Steamworks_IsOnSteamDeck, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::NotEqual(frame.Call(qfl_Script_steam_is_on_deck), qfl::Real(0))));
}

// function() {
//     var folder = steam_get_folder_number();
//     if (!is_numeric(folder) || folder < 0 || folder != floor(folder)) return "save.dat";
//     return string("{0}/save.dat", folder);
// }
// The folder is a whole number at or above 0; anything else the store might hand back (a text with
// slashes or dots, a fraction) never becomes part of a path, and the save file stays "save.dat".
RValue* game::qfl_Script_o_Steamworks_GetSaveDataPath(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Steamworks_GetSaveDataPath, self, other, result, argc, args);
    frame.Line();
    const RValue folder = frame.Call(qfl_Script_steam_get_folder_number);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_numeric, folder)) || qfl::Less(folder, qfl::Real(0)) ||
        qfl::NotEqual(folder, frame.Call(fn::floor, folder)))
        return frame.Return(qfl::Text("save.dat"));
    frame.Line();
    return frame.Return(frame.Call(fn::string, folder) + qfl::Text("/save.dat"));
}

// function() {
//     var folder = steam_get_folder_number();
//     if (!is_numeric(folder) || folder < 0 || folder != floor(folder)) return "video_config.json";
//     return string("{0}/video_config.json", folder);
// }
// The same folder as the save file's, under the same rule.
RValue* game::qfl_Script_o_Steamworks_GetVideoConfigPath(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Steamworks_GetVideoConfigPath, self, other, result, argc, args);
    frame.Line();
    const RValue folder = frame.Call(qfl_Script_steam_get_folder_number);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_numeric, folder)) || qfl::Less(folder, qfl::Real(0)) ||
        qfl::NotEqual(folder, frame.Call(fn::floor, folder)))
        return frame.Return(qfl::Text("video_config.json"));
    frame.Line();
    return frame.Return(frame.Call(fn::string, folder) + qfl::Text("/video_config.json"));
}
