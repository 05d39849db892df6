// scripts/SteamCloudSave: the cloud-save handler of the desktop-store build: the save record kept as
// the store's cloud file "save.dat", read and written at once, with no asynchronous answers. A fetch
// ends with 86 when a copy is at hand, 88 when there is none and 89 when the file holds no record.
// The first save of a run reads and merges the cloud file before it writes, so a file with more
// progress than the record is never overwritten by it.
#include "../Game.h"
#include "CloudSaveRecord.h"

namespace
{
// if (steam_file_exists("save.dat")) mCloudData = <the record of steam_file_read("save.dat")>;
// false (with *failure set) when the file holds no record.
bool SteamCloud_Read(const qfl::Frame& frame, QFLObject* self, RValue* failure)
{
    using namespace game;
    if (!qfl::Truth(frame.Call(qfl_Script_steam_file_exists, qfl::Text("save.dat")))) return true;
    const RValue copy =
        cloudsave::TryRecord(frame, frame.Call(qfl_Script_steam_file_read, qfl::Text("save.dat")), failure);
    if (!qfl::IsUndefined(*failure)) return false;
    const RValue cached = qfl::Get(self, var::mCloudData);
    if (qfl::IsUndefined(cached))
        qfl::Set(self, var::mCloudData, copy);
    else
        frame.Call(qfl_Script_overwrite_savedata, copy, cached);
    return true;
}
} // namespace

// function SteamCloudSave() : ICloudSaveHandler() constructor {
//     ... (the methods below)
//     mCloudData = undefined;
//     mCloudSaveEnabled = steam_is_cloud_enabled_for_account() && steam_is_cloud_enabled_for_app();
//     mCloudRead = false;
// }
RValue* game::qfl_Script_SteamCloudSave(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SteamCloudSave, self, other, result, argc, args);
    cls::SteamCloudSave.PrologueFrom(cls::ICloudSaveHandler, self, other);
    frame.Line();
    qfl::Set(self, var::mCloudData, qfl::Undefined());
    frame.Line();
    const bool enabled = qfl::Truth(frame.Call(qfl_Script_steam_is_cloud_enabled_for_account)) &&
                         qfl::Truth(frame.Call(qfl_Script_steam_is_cloud_enabled_for_app));
    qfl::Set(self, var::mCloudSaveEnabled, qfl::Bool(enabled));
    frame.Line();
    qfl::Set(self, var::mCloudRead, qfl::Bool(false));
    return frame.Return();
}

// static FetchSaveData = function() {
//     if (mCloudSaveEnabled) { mCloudRead = true; if (!<read the cloud file>) { trigger_event(89, { msg: <the
//     parser's message> }); return; } } trigger_event(mCloudData != undefined ? 86 : 88, -4);
// }
RValue* game::qfl_Script_FetchSaveData_40_anon_40_100_40_SteamCloudSave_40_SteamCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FetchSaveData_40_anon_40_100_40_SteamCloudSave_40_SteamCloudSave,
                           self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mCloudSaveEnabled)))
    {
        qfl::Set(self, var::mCloudRead, qfl::Bool(true));
        RValue failure;
        if (!SteamCloud_Read(frame, self, &failure))
        {
            frame.Call(qfl_Script_trigger_event, qfl::Real(89), cloudsave::Message(failure));
            return frame.Return();
        }
    }
    frame.Line();
    frame.Call(qfl_Script_trigger_event,
               qfl::Real(qfl::IsUndefined(qfl::Get(self, var::mCloudData)) ? 88 : 86), qfl::Real(-4));
    return frame.Return();
}

// static SaveGame = function(_record) {
//     if (!mCloudSaveEnabled) return;
//     if (!mCloudRead) { mCloudRead = true; <read and merge the cloud file> }
//     if (mCloudData != undefined) overwrite_savedata(_record, mCloudData);
//     else mCloudData = json_parse(json_stringify(_record));
//     var text = json_stringify(mCloudData);
//     steam_file_write("save.dat", text, string_length(text));
// }
RValue* game::qfl_Script_SaveGame_40_anon_40_200_40_SteamCloudSave_40_SteamCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SaveGame_40_anon_40_200_40_SteamCloudSave_40_SteamCloudSave, self,
                           other, result, argc, args);
    const RValue& record = frame.Arg(0);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mCloudSaveEnabled))) return frame.Return();
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mCloudRead)))
    {
        qfl::Set(self, var::mCloudRead, qfl::Bool(true));
        RValue failure;
        SteamCloud_Read(frame, self, &failure);
    }
    frame.Line();
    const RValue cached = qfl::Get(self, var::mCloudData);
    if (!qfl::IsUndefined(cached))
        frame.Call(qfl_Script_overwrite_savedata, record, cached);
    else
        qfl::Set(self, var::mCloudData, cloudsave::Copy(frame, record));
    frame.Line();
    const RValue text = frame.Call(fn::json_stringify, qfl::Get(self, var::mCloudData));
    frame.Call(qfl_Script_steam_file_write, qfl::Text("save.dat"), text, frame.Call(fn::string_length, text));
    return frame.Return();
}

// static GetSaveGame = function() { return mCloudData; }
RValue* game::qfl_Script_GetSaveGame_40_anon_40_300_40_SteamCloudSave_40_SteamCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetSaveGame_40_anon_40_300_40_SteamCloudSave_40_SteamCloudSave,
                           self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(self, var::mCloudData));
}

// scripts/SteamCloudSave (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SteamCloudSave(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SteamCloudSave, self, other, result, argc, args);
    return frame.Return();
}
