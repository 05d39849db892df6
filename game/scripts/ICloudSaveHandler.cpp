// scripts/ICloudSaveHandler: the interface of the cloud-save handlers, whose empty methods every
// handler starts from, and IOSCloudSave, the handler of this platform: the save record kept as the
// one saved game "savegame" of the game service's saved games. It caches the cloud copy, merges the
// local record into it before every upload, folds versions written by several devices into one and
// reports each fetch on the bus: 86 loaded, 88 no save in the cloud, 89 { msg } failed. Every copy
// read from the cloud is upgraded and checked like save.dat before it is used.
#include "../Game.h"
#include "CloudSaveRecord.h"
#include "GameServiceEvents.h"

namespace
{
// mNumConflictSlotLoaded = 0; mConflictSlotIndex = 0; mConflictSlots = [];
void CloudSave_ResetFold(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    qfl::Set(self, var::mNumConflictSlotLoaded, qfl::Real(0));
    qfl::Set(self, var::mConflictSlotIndex, qfl::Real(0));
    qfl::Set(self, var::mConflictSlots, frame.Call(fn::array_create, qfl::Real(0)));
}

// mFetching = false; trigger_event(evt, parameters): the end of a fetch.
void CloudSave_EndFetch(const qfl::Frame& frame, QFLObject* self, double evt, const RValue& parameters)
{
    using namespace game;
    qfl::Set(self, var::mFetching, qfl::Bool(false));
    frame.Call(qfl_Script_trigger_event, qfl::Real(evt), parameters);
}

void CloudSave_Print(const qfl::Frame& frame, const RValue& text)
{
    frame.Call(game::fn::show_debug_message, text);
}
} // namespace

// function ICloudSaveHandler() constructor {
//     static FetchSaveData = function() {}; static SaveGame = function(_record) {};
//     static GetSaveGame = function() {}; static OnAsyncEvent = function(_map) {};
// }
RValue* game::qfl_Script_ICloudSaveHandler(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ICloudSaveHandler, self, other, result, argc, args);
    cls::ICloudSaveHandler.Prologue(self);
    return frame.Return();
}

// static FetchSaveData = function() {}
RValue* game::qfl_Script_FetchSaveData_40_anon_40_100_40_ICloudSaveHandler_40_ICloudSaveHandler(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_FetchSaveData_40_anon_40_100_40_ICloudSaveHandler_40_ICloudSaveHandler, self, other,
        result, argc, args);
    return frame.Return();
}

// static SaveGame = function(_record) {}
RValue* game::qfl_Script_SaveGame_40_anon_40_200_40_ICloudSaveHandler_40_ICloudSaveHandler(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SaveGame_40_anon_40_200_40_ICloudSaveHandler_40_ICloudSaveHandler,
                           self, other, result, argc, args);
    return frame.Return();
}

// static GetSaveGame = function() {}
RValue* game::qfl_Script_GetSaveGame_40_anon_40_300_40_ICloudSaveHandler_40_ICloudSaveHandler(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetSaveGame_40_anon_40_300_40_ICloudSaveHandler_40_ICloudSaveHandler, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnAsyncEvent = function(_map) {}
RValue* game::qfl_Script_OnAsyncEvent_40_anon_40_400_40_ICloudSaveHandler_40_ICloudSaveHandler(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnAsyncEvent_40_anon_40_400_40_ICloudSaveHandler_40_ICloudSaveHandler, self, other,
        result, argc, args);
    return frame.Return();
}

// function IOSCloudSave() : ICloudSaveHandler() constructor {
//     ... (the methods below)
//     mDataLoadedStatus = 0;
//     mCloudData = undefined;
//     mNumConflictSlotLoaded = 0;
//     mConflictSlots = [];
//     mConflictSlotIndex = 0;
//     mFetching = false;
// }
RValue* game::qfl_Script_IOSCloudSave(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IOSCloudSave, self, other, result, argc, args);
    cls::IOSCloudSave.PrologueFrom(cls::ICloudSaveHandler, self, other);
    frame.Line();
    qfl::Set(self, var::mDataLoadedStatus, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCloudData, qfl::Undefined());
    frame.Line();
    CloudSave_ResetFold(frame, self);
    frame.Line();
    qfl::Set(self, var::mFetching, qfl::Bool(false));
    return frame.Return();
}

// static FetchSaveData = function() {
//     if (mFetching) { show_debug_message(">>>Fetch already running"); return; }
//     mFetching = true;
//     GameCenter_SavedGames_Fetch();
// }
// One fetch at a time: a second one would read the saved games while the first folds them.
RValue* game::qfl_Script_FetchSaveData_40_anon_40_100_40_IOSCloudSave_40_ICloudSaveHandler(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FetchSaveData_40_anon_40_100_40_IOSCloudSave_40_ICloudSaveHandler,
                           self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mFetching)))
    {
        CloudSave_Print(frame, qfl::Text(">>>Fetch already running"));
        return frame.Return();
    }
    frame.Line();
    qfl::Set(self, var::mFetching, qfl::Bool(true));
    frame.Line();
    frame.Call(fn::GameCenter_SavedGames_Fetch);
    return frame.Return();
}

// static SaveGame = function(_record) {
//     if (mDataLoadedStatus == 0) return;
//     if (mCloudData != undefined) {
//         if (should_overwritten_savedata(_record, mCloudData)) overwrite_savedata(_record, mCloudData);
//     } else mCloudData = json_parse(json_stringify(_record));
//     GameCenter_SavedGames_Save("savegame", json_stringify(mCloudData));
// }
// The cache is a copy of the record: a later fold merges into it, never into the live record.
RValue* game::qfl_Script_SaveGame_40_anon_40_200_40_IOSCloudSave_40_ICloudSaveHandler(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SaveGame_40_anon_40_200_40_IOSCloudSave_40_ICloudSaveHandler,
                           self, other, result, argc, args);
    const RValue& record = frame.Arg(0);
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::mDataLoadedStatus), qfl::Real(0))) return frame.Return();
    frame.Line();
    const RValue cached = qfl::Get(self, var::mCloudData);
    if (!qfl::IsUndefined(cached))
    {
        frame.Line();
        if (qfl::Truth(frame.Call(qfl_Script_should_overwritten_savedata, record, cached)))
            frame.Call(qfl_Script_overwrite_savedata, record, cached);
    }
    else
        qfl::Set(self, var::mCloudData, frame.Call(fn::json_parse, frame.Call(fn::json_stringify, record)));
    frame.Line();
    frame.Call(fn::GameCenter_SavedGames_Save, qfl::Text("savegame"),
               frame.Call(fn::json_stringify, qfl::Get(self, var::mCloudData)));
    return frame.Return();
}

// static GetSaveGame = function() { return mCloudData; }
RValue* game::qfl_Script_GetSaveGame_40_anon_40_300_40_IOSCloudSave_40_ICloudSaveHandler(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetSaveGame_40_anon_40_300_40_IOSCloudSave_40_ICloudSaveHandler,
                           self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(self, var::mCloudData));
}

// static TriggerErrorMessage = function(_map, _fallback = "") {
//     var text = _fallback;
//     if (ds_map_exists(_map, "error_code") && ds_map_exists(_map, "error_message"))
//         text = "Error: " + string(_map[? "error_code"]) + " - " + _map[? "error_message"];
//     mFetching = false;
//     trigger_event(89, { msg: text });
// }
RValue* game::qfl_Script_TriggerErrorMessage_40_anon_40_400_40_IOSCloudSave_40_ICloudSaveHandler(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_TriggerErrorMessage_40_anon_40_400_40_IOSCloudSave_40_ICloudSaveHandler, self, other,
        result, argc, args);
    const RValue& map = frame.Arg(0);
    frame.Line();
    RValue text = qfl::IsUndefined(frame.Arg(1)) ? qfl::Text("") : frame.Arg(1);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::ds_map_exists, map, qfl::Text("error_code"))) &&
        qfl::Truth(frame.Call(fn::ds_map_exists, map, qfl::Text("error_message"))))
        text = qfl::Text("Error: ") +
               frame.Call(fn::string, gameservice::MapValue(frame, map, "error_code")) + qfl::Text(" - ") +
               frame.Call(fn::string, gameservice::MapValue(frame, map, "error_message"));
    frame.Line();
    CloudSave_EndFetch(frame, self, 89, cloudsave::Message(text));
    return frame.Return();
}

// static OnAsyncEvent = function(_map) {
//     switch (_map[? "type"]) {
//     case "GameCenter_SavedGames_Save":
//         if (_map[? "success"]) {
//             show_debug_message(">>>GameCenter_SavedGames_Save: success");
//             if (mDataLoadedStatus == 0 && !mFetching) { mFetching = true; GameCenter_SavedGames_Fetch(); }
//         } else show_debug_message(">>>GameCenter_SavedGames_Save: failed");
//         break;
//     case "GameCenter_SavedGames_Fetch":
//         if (_map[? "success"]) <the fetch result> else TriggerErrorMessage(_map, "ICLOUD DRIVE NOT
//         ENABLED"); break;
//     case "GameCenter_SavedGames_HasConflict": <the versions of "savegame" to fold>; break;
//     case "GameCenter_SavedGames_GetData":
//         if (_map[? "success"]) <the data result> else { <reset the fold>; TriggerErrorMessage(_map, ""); }
//         break;
//     case "GameCenter_SavedGames_Delete":
//         if (_map[? "success"]) { <reset the fold>; <upload mCloudData> }
//         break;
//     case "GameCenter_SavedGames_ResolveConflict":
//         <reset the fold>;
//         if (_map[? "success"]) GameCenter_SavedGames_Fetch();
//         else { mDataLoadedStatus = 1; <end the fetch with 86> }
//         break;
//     }
// }
// Conflicting versions are folded into the cached copy and the conflict is resolved with the folded
// text, which replaces the versions in one step: no moment leaves the cloud without a save. When the
// resolution fails nothing is deleted; the fetch ends as loaded with the folded copy, and the next
// fetch folds again. A text that is no JSON record fails the fetch (89) with the parser's message.
RValue* game::qfl_Script_OnAsyncEvent_40_anon_40_500_40_IOSCloudSave_40_ICloudSaveHandler(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnAsyncEvent_40_anon_40_500_40_IOSCloudSave_40_ICloudSaveHandler,
                           self, other, result, argc, args);
    const RValue& map = frame.Arg(0);
    auto success = [&] { return qfl::Truth(gameservice::MapValue(frame, map, "success")); };
    auto fail = [&](const RValue& text) { CloudSave_EndFetch(frame, self, 89, cloudsave::Message(text)); };
    auto error = [&](const RValue& fallback)
    { frame.CallMember(self, var::TriggerErrorMessage, map, fallback); };
    frame.Line();
    const RValue type = gameservice::MapValue(frame, map, "type");
    switch (qfl::Match(
        type, qfl::Text("GameCenter_SavedGames_Save"), qfl::Text("GameCenter_SavedGames_Fetch"),
        qfl::Text("GameCenter_SavedGames_HasConflict"), qfl::Text("GameCenter_SavedGames_GetData"),
        qfl::Text("GameCenter_SavedGames_Delete"), qfl::Text("GameCenter_SavedGames_ResolveConflict")))
    {
        case 0:
            frame.Line();
            if (!success())
            {
                CloudSave_Print(frame, qfl::Text(">>>GameCenter_SavedGames_Save: failed"));
                break;
            }
            CloudSave_Print(frame, qfl::Text(">>>GameCenter_SavedGames_Save: success"));
            if (qfl::Equal(qfl::Get(self, var::mDataLoadedStatus), qfl::Real(0)) &&
                !qfl::Truth(qfl::Get(self, var::mFetching)))
            {
                qfl::Set(self, var::mFetching, qfl::Bool(true));
                frame.Call(fn::GameCenter_SavedGames_Fetch);
            }
            break;
        case 1:
        {
            frame.Line();
            if (!success())
            {
                error(qfl::Text("ICLOUD DRIVE NOT ENABLED"));
                break;
            }
            // var slots = json_parse(_map[? "slots"]); var n = array_length(slots);
            RValue slots;
            RValue failure;
            qfl::TryCatch([&]
                          { slots = frame.Call(fn::json_parse, gameservice::MapValue(frame, map, "slots")); },
                          [&](const RValue& e) { failure = cloudsave::ErrorText(frame, e); });
            if (!qfl::IsUndefined(failure) || !qfl::Truth(frame.Call(fn::is_array, slots)))
            {
                fail(qfl::IsUndefined(failure) ? qfl::Text("the saved games' list is no list") : failure);
                break;
            }
            const RValue n = frame.Call(fn::array_length, slots);
            frame.Line();
            CloudSave_Print(frame, qfl::Text(">>>Save Slots: ") + frame.Call(fn::string, n));
            bool found = false;
            for (int32_t i = 0; qfl::Less(qfl::Real(i), n); ++i)
            {
                const RValue slot = qfl::At(slots, i);
                const RValue name = qfl::Truth(frame.Call(fn::is_struct, slot))
                                        ? frame.Call(fn::variable_struct_get, slot, qfl::Text("name"))
                                        : qfl::Undefined();
                CloudSave_Print(frame, qfl::Text("Slot ") + frame.Call(fn::string, qfl::Real(i)) +
                                           qfl::Text(": ") + frame.Call(fn::string, name));
                if (!found && qfl::Equal(name, qfl::Text("savegame"))) found = true;
            }
            frame.Line();
            if (!found)
            {
                qfl::Set(self, var::mDataLoadedStatus, qfl::Real(-1));
                CloudSave_EndFetch(frame, self, 88, qfl::Real(-4));
                break;
            }
            frame.Call(fn::GameCenter_SavedGames_GetData, qfl::Text("savegame"));
            break;
        }
        case 2:
        {
            // Only the versions of "savegame" are folded: saved games of other names never load.
            frame.Line();
            CloudSave_Print(frame, qfl::Text(">>>GameCenter_SavedGames_HasConflict"));
            RValue listed;
            qfl::TryCatch(
                [&] { listed = frame.Call(fn::json_parse, gameservice::MapValue(frame, map, "slots")); },
                [&](const RValue&) { listed = qfl::Undefined(); });
            const RValue versions = frame.Call(fn::array_create, qfl::Real(0));
            const RValue n = qfl::Truth(frame.Call(fn::is_array, listed))
                                 ? frame.Call(fn::array_length, listed)
                                 : qfl::Real(0);
            for (int32_t i = 0; qfl::Less(qfl::Real(i), n); ++i)
            {
                RValue description;
                qfl::TryCatch([&] { description = frame.Call(fn::json_parse, qfl::At(listed, i)); },
                              [&](const RValue&) { description = qfl::Undefined(); });
                if (qfl::Truth(frame.Call(fn::is_struct, description)) &&
                    qfl::Equal(frame.Call(fn::variable_struct_get, description, qfl::Text("name")),
                               qfl::Text("savegame")))
                    frame.Call(fn::array_push, versions, description);
            }
            frame.Line();
            if (qfl::Less(frame.Call(fn::array_length, versions), qfl::Real(2)))
                CloudSave_ResetFold(frame, self);
            else
                qfl::Set(self, var::mConflictSlots, versions);
            CloudSave_Print(
                frame, qfl::Text("Conflicts: ") +
                           frame.Call(fn::string,
                                      frame.Call(fn::array_length, qfl::Get(self, var::mConflictSlots))));
            break;
        }
        case 3:
        {
            frame.Line();
            if (!success())
            {
                CloudSave_ResetFold(frame, self);
                error(qfl::Text(""));
                break;
            }
            const RValue data = gameservice::MapValue(frame, map, "data");
            CloudSave_Print(frame, qfl::Text("Slot Data: ") + frame.Call(fn::string, data));
            RValue copy;
            RValue failure;
            qfl::TryCatch([&] { copy = cloudsave::Record(frame, data); },
                          [&](const RValue& e) { failure = cloudsave::ErrorText(frame, e); });
            if (!qfl::IsUndefined(failure))
            {
                CloudSave_ResetFold(frame, self);
                fail(failure);
                break;
            }
            const RValue conflicts = qfl::Get(self, var::mConflictSlots);
            frame.Line();
            if (qfl::Greater(frame.Call(fn::array_length, conflicts), qfl::Real(0)))
            {
                qfl::Set(self, var::mNumConflictSlotLoaded, qfl::Get(self, var::mNumConflictSlotLoaded) + 1);
                const RValue loaded = qfl::Get(self, var::mNumConflictSlotLoaded);
                const RValue cached = qfl::Get(self, var::mCloudData);
                if (qfl::IsUndefined(cached))
                {
                    qfl::Set(self, var::mCloudData, copy);
                    CloudSave_Print(frame, qfl::Text(">>>Grab first conflicted save"));
                }
                else
                {
                    CloudSave_Print(frame, qfl::Text(">>>Merging conflicted save files"));
                    qfl::Set(self, var::mConflictSlotIndex, loaded - 1);
                    frame.Call(qfl_Script_overwrite_savedata, copy, cached);
                }
                const RValue count = frame.Call(fn::array_length, conflicts);
                CloudSave_Print(frame, qfl::Text(">>>>") + frame.Call(fn::string, loaded) + qfl::Text("/") +
                                           frame.Call(fn::string, count));
                if (qfl::Equal(loaded, count))
                    frame.Call(fn::GameCenter_SavedGames_ResolveConflict, qfl::Real(0),
                               frame.Call(fn::json_stringify, qfl::Get(self, var::mCloudData)));
                break;
            }
            frame.Line();
            qfl::Set(self, var::mCloudData, copy);
            qfl::Set(self, var::mDataLoadedStatus, qfl::Real(1));
            CloudSave_EndFetch(frame, self, 86, qfl::Real(-4));
            break;
        }
        case 4:
            frame.Line();
            if (!success()) break;
            CloudSave_Print(frame, qfl::Text(">>>Deleted conflicted slots."));
            CloudSave_ResetFold(frame, self);
            CloudSave_Print(frame, qfl::Text(">>>Saving new data"));
            {
                const RValue text = frame.Call(fn::json_stringify, qfl::Get(self, var::mCloudData));
                CloudSave_Print(frame, text);
                frame.Call(fn::GameCenter_SavedGames_Save, qfl::Text("savegame"), text);
            }
            break;
        case 5:
            frame.Line();
            CloudSave_ResetFold(frame, self);
            if (success())
            {
                frame.Call(fn::GameCenter_SavedGames_Fetch);
                break;
            }
            CloudSave_Print(frame, qfl::Text(">>>GameCenter_SavedGames_ResolveConflict: failed"));
            qfl::Set(self, var::mDataLoadedStatus, qfl::Real(1));
            CloudSave_EndFetch(frame, self, 86, qfl::Real(-4));
            break;
        default:
            break;
    }
    return frame.Return();
}

// scripts/ICloudSaveHandler (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_ICloudSaveHandler(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ICloudSaveHandler, self, other, result, argc, args);
    return frame.Return();
}
