// objects/o_Steamworks: the desktop-store object, made by the first room on store builds only. It
// gives the game the path of the save file, which lies in a folder named after a number the store
// supplies, and whether the game runs on the store's handheld. This build carries no store
// extension: the store's call is the extension stub, whose answer is 0, and there is no handheld.
#include "../Game.h"

// Create
// GetSaveDataPath = method(id, o_Steamworks_GetSaveDataPath);
// IsOnSteamDeck = method(id, o_Steamworks_IsOnSteamDeck);
void game::qfl_Object_o_Steamworks_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Steamworks_Create_0, self, other);
    frame.Line();
    RValue getSaveDataPath;
    qfl::MakeMethod(&getSaveDataPath, qfl_Script_o_Steamworks_GetSaveDataPath, self);
    qfl::Set(self, var::GetSaveDataPath, getSaveDataPath);
    frame.Line();
    RValue isOnSteamDeck;
    qfl::MakeMethod(&isOnSteamDeck, qfl_Script_o_Steamworks_IsOnSteamDeck, self);
    qfl::Set(self, var::IsOnSteamDeck, isOnSteamDeck);
}

// function() { return <the store's handheld answer>; }
// Without the store extension there is no handheld to report: the answer is false.
RValue* game::qfl_Script_o_Steamworks_IsOnSteamDeck(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Steamworks_IsOnSteamDeck, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(false));
}

// function() {
//     var folder = <the store's folder number>;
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
    const RValue folder = frame.Call(fn::extension_stubfunc_real);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_numeric, folder)) || qfl::Less(folder, qfl::Real(0)) ||
        qfl::NotEqual(folder, frame.Call(fn::floor, folder)))
        return frame.Return(qfl::Text("save.dat"));
    frame.Line();
    return frame.Return(frame.Call(fn::string, folder) + qfl::Text("/save.dat"));
}
