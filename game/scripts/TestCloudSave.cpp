// scripts/TestCloudSave: a cloud-save handler over a local file, "cloudsavegame", for trying the
// cloud-save flow: it announces a successful sign-in when it is made, loads the file on each fetch
// (86, or 88 when there is none, 89 when it holds no record) and writes each save to the file and to
// the game service's saved game "cloudsavegame".
#include "../Game.h"
#include "CloudSaveRecord.h"
#include "GameServiceEvents.h"

// function TestCloudSave() : ICloudSaveHandler() constructor {
//     ... (the methods below)
//     mDataLoadedStatus = 0;
//     mCloudData = undefined;
//     trigger_event(61, { success: true });
// }
RValue* game::qfl_Script_TestCloudSave(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TestCloudSave, self, other, result, argc, args);
    cls::TestCloudSave.PrologueFrom(cls::ICloudSaveHandler, self, other);
    frame.Line();
    qfl::Set(self, var::mDataLoadedStatus, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCloudData, qfl::Undefined());
    frame.Line();
    gameservice::PostSuccess(frame, 61, qfl::Bool(true));
    return frame.Return();
}

// static FetchSaveData = function() {
//     if (!file_exists("cloudsavegame")) { mDataLoadedStatus = -1; trigger_event(88, -4); return; }
//     var file = file_text_open_read("cloudsavegame");
//     if (file < 0) { trigger_event(89, { msg: "cloudsavegame cannot be read" }); return; }
//     var line = file_text_read_string(file);
//     file_text_close(file);
//     try { mCloudData = <the record of line>; } catch (e) { trigger_event(89, { msg: e.message }); return; }
//     mDataLoadedStatus = 1;
//     trigger_event(86, -4);
// }
RValue* game::qfl_Script_FetchSaveData_40_anon_40_100_40_TestCloudSave_40_TestCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FetchSaveData_40_anon_40_100_40_TestCloudSave_40_TestCloudSave,
                           self, other, result, argc, args);
    const RValue name = qfl::Text("cloudsavegame");
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::file_exists, name)))
    {
        qfl::Set(self, var::mDataLoadedStatus, qfl::Real(-1));
        frame.Call(qfl_Script_trigger_event, qfl::Real(88), qfl::Real(-4));
        return frame.Return();
    }
    frame.Line();
    const RValue file = frame.Call(fn::file_text_open_read, name);
    if (qfl::Less(file, qfl::Real(0)))
    {
        frame.Call(qfl_Script_trigger_event, qfl::Real(89),
                   cloudsave::Message(qfl::Text("cloudsavegame cannot be read")));
        return frame.Return();
    }
    const RValue line = frame.Call(fn::file_text_read_string, file);
    frame.Call(fn::file_text_close, file);
    frame.Line();
    RValue failure;
    const RValue copy = cloudsave::TryRecord(frame, line, &failure);
    if (!qfl::IsUndefined(failure))
    {
        frame.Call(qfl_Script_trigger_event, qfl::Real(89), cloudsave::Message(failure));
        return frame.Return();
    }
    qfl::Set(self, var::mCloudData, copy);
    frame.Line();
    qfl::Set(self, var::mDataLoadedStatus, qfl::Real(1));
    frame.Call(qfl_Script_trigger_event, qfl::Real(86), qfl::Real(-4));
    return frame.Return();
}

// static SaveGame = function(_record) {
//     if (mDataLoadedStatus == 0) return;
//     var text = json_stringify(_record);
//     var file = file_text_open_write("cloudsavegame");
//     if (file < 0) { show_debug_message(">>>TestCloudSave: cloudsavegame cannot be written"); return; }
//     file_text_write_string(file, text);
//     GameCenter_SavedGames_Save("cloudsavegame", text);
//     file_text_close(file);
// }
RValue* game::qfl_Script_SaveGame_40_anon_40_200_40_TestCloudSave_40_TestCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SaveGame_40_anon_40_200_40_TestCloudSave_40_TestCloudSave, self,
                           other, result, argc, args);
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::mDataLoadedStatus), qfl::Real(0))) return frame.Return();
    frame.Line();
    const RValue text = frame.Call(fn::json_stringify, frame.Arg(0));
    frame.Line();
    const RValue file = frame.Call(fn::file_text_open_write, qfl::Text("cloudsavegame"));
    if (qfl::Less(file, qfl::Real(0)))
    {
        frame.Call(fn::show_debug_message, qfl::Text(">>>TestCloudSave: cloudsavegame cannot be written"));
        return frame.Return();
    }
    frame.Call(fn::file_text_write_string, file, text);
    frame.Call(fn::GameCenter_SavedGames_Save, qfl::Text("cloudsavegame"), text);
    frame.Call(fn::file_text_close, file);
    return frame.Return();
}

// static GetSaveGame = function() { return mCloudData; }
RValue* game::qfl_Script_GetSaveGame_40_anon_40_300_40_TestCloudSave_40_TestCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetSaveGame_40_anon_40_300_40_TestCloudSave_40_TestCloudSave,
                           self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(self, var::mCloudData));
}

// scripts/TestCloudSave (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_TestCloudSave(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TestCloudSave, self, other, result, argc, args);
    return frame.Return();
}
