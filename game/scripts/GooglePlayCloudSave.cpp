// scripts/GooglePlayCloudSave: the cloud-save handler of the Android build: the save record kept as
// the saved game "savegame" ("save game", with a cover image) of the Android games service. A fetch
// lists the saved games and opens "savegame"; an upload commits to the opened saved game, or opens it
// first. This build has no Android extension: each service call goes to the number stub with the
// call's role first, answers 0 and is never answered. Also sprite_save_w, which writes the cover.
#include "../Game.h"
#include "CloudSaveRecord.h"
#include "GameServiceEvents.h"

namespace
{
constexpr double kGooglePlayCloud_OpenRetries = 3;

template <typename... A>
RValue GooglePlayCloud_Call(const qfl::Frame& frame, const char* role, const A&... args)
{
    return frame.Call(game::fn::extension_stubfunc_real, qfl::Text(role), args...);
}

// <the commit `role`>("savegame", "save game", json_stringify(mCloudData), mThumbnailPath)
void GooglePlayCloud_Commit(const qfl::Frame& frame, QFLObject* self, const char* role)
{
    using namespace game;
    GooglePlayCloud_Call(frame, role, qfl::Text("savegame"), qfl::Text("save game"),
                         frame.Call(fn::json_stringify, qfl::Get(self, var::mCloudData)),
                         qfl::Get(self, var::mThumbnailPath));
}

// mDataLoadedStatus = -1; trigger_event(88, -4);
void GooglePlayCloud_None(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    qfl::Set(self, var::mDataLoadedStatus, qfl::Real(-1));
    frame.Call(qfl_Script_trigger_event, qfl::Real(88), qfl::Real(-4));
}
} // namespace

// function GooglePlayCloudSave() : ICloudSaveHandler() constructor {
//     ... (the methods below)
//     mDataLoadedStatus = 0; mCloudData = undefined; mIsSlotOpened = false; mToLoad = false;
//     mToSave = false; mThumbnailPath = "save_thumbnail.png"; mPendingSave = undefined; mOpenRetries = 0;
// }
RValue* game::qfl_Script_GooglePlayCloudSave(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GooglePlayCloudSave, self, other, result, argc, args);
    cls::GooglePlayCloudSave.PrologueFrom(cls::ICloudSaveHandler, self, other);
    frame.Line();
    qfl::Set(self, var::mDataLoadedStatus, qfl::Real(0));
    qfl::Set(self, var::mCloudData, qfl::Undefined());
    qfl::Set(self, var::mIsSlotOpened, qfl::Bool(false));
    qfl::Set(self, var::mToLoad, qfl::Bool(false));
    qfl::Set(self, var::mToSave, qfl::Bool(false));
    qfl::Set(self, var::mThumbnailPath, qfl::Text("save_thumbnail.png"));
    qfl::Set(self, var::mPendingSave, qfl::Undefined());
    qfl::Set(self, var::mOpenRetries, qfl::Real(0));
    return frame.Return();
}

// static FetchSaveData = function() {
//     <the listing>(true);
//     mToLoad = true;
//     sprite_save_w(spr_android_cover, 0, mThumbnailPath);
// }
RValue* game::qfl_Script_FetchSaveData_40_anon_40_100_40_GooglePlayCloudSave_40_GooglePlayCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_FetchSaveData_40_anon_40_100_40_GooglePlayCloudSave_40_GooglePlayCloudSave, self,
        other, result, argc, args);
    frame.Line();
    GooglePlayCloud_Call(frame, "gps_saved_games_load", qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mToLoad, qfl::Bool(true));
    frame.Line();
    frame.Call(qfl_Script_sprite_save_w, spr::spr_android_cover.Ref(), qfl::Real(0),
               qfl::Get(self, var::mThumbnailPath));
    return frame.Return();
}

// static SaveGame = function(_record) {
//     if (mDataLoadedStatus == 0) return;
//     if (mCloudData == undefined) mCloudData = json_parse(json_stringify(_record));
//     else if (should_overwritten_savedata(_record, mCloudData)) overwrite_savedata(_record, mCloudData);
//     if (mIsSlotOpened) <commit to the opened saved game>;
//     else if (mDataLoadedStatus == -1) <commit a new saved game>;
//     else { mToSave = true; mPendingSave = json_parse(json_stringify(_record)); <open>("savegame"); }
// }
// A save made while the saved game is closed is kept and merged into the data the opening brings, so
// the commit that follows holds both.
RValue* game::qfl_Script_SaveGame_40_anon_40_200_40_GooglePlayCloudSave_40_GooglePlayCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SaveGame_40_anon_40_200_40_GooglePlayCloudSave_40_GooglePlayCloudSave, self, other,
        result, argc, args);
    const RValue& record = frame.Arg(0);
    frame.Line();
    const RValue status = qfl::Get(self, var::mDataLoadedStatus);
    if (qfl::Equal(status, qfl::Real(0))) return frame.Return();
    frame.Line();
    const RValue cached = qfl::Get(self, var::mCloudData);
    if (qfl::IsUndefined(cached))
        qfl::Set(self, var::mCloudData, cloudsave::Copy(frame, record));
    else if (qfl::Truth(frame.Call(qfl_Script_should_overwritten_savedata, record, cached)))
        frame.Call(qfl_Script_overwrite_savedata, record, cached);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mIsSlotOpened)))
        GooglePlayCloud_Commit(frame, self, "gps_saved_games_commit_and_close");
    else if (qfl::Equal(status, qfl::Real(-1)))
        GooglePlayCloud_Commit(frame, self, "gps_saved_games_commit_new");
    else
    {
        qfl::Set(self, var::mToSave, qfl::Bool(true));
        qfl::Set(self, var::mPendingSave, cloudsave::Copy(frame, record));
        GooglePlayCloud_Call(frame, "gps_saved_games_open", qfl::Text("savegame"));
    }
    return frame.Return();
}

// static GetSaveGame = function() { return mCloudData; }
RValue* game::qfl_Script_GetSaveGame_40_anon_40_300_40_GooglePlayCloudSave_40_GooglePlayCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetSaveGame_40_anon_40_300_40_GooglePlayCloudSave_40_GooglePlayCloudSave, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(self, var::mCloudData));
}

// static OnAsyncEvent = function(_map) {
//     switch (_map[? "type"]) {
//     case "GooglePlayServices_SavedGames_Load": <the listing's answer>; break;
//     case "GooglePlayServices_SavedGames_Open":
//         if (_map[? "success"]) {
//             try { mCloudData = <the record of _map[? "data"]>; } catch (e) { trigger_event(89, { msg:
//             e.message }); break; } mDataLoadedStatus = 1; mIsSlotOpened = true; mOpenRetries = 0; if
//             (mToLoad) { mToLoad = false; trigger_event(86, -4); } if (mToSave) { mToSave = false;
//             overwrite_savedata(mPendingSave, mCloudData); mPendingSave = undefined;
//                            <commit to the opened saved game>; }
//         } else if (mOpenRetries < 3) { mOpenRetries += 1; <the listing>(true); }
//         else { mOpenRetries = 0; mToLoad = false; mToSave = false; mDataLoadedStatus = -1 ...
//         trigger_event(88, -4); } break;
//     case "GooglePlayServices_SavedGames_CommitNew":
//     case "GooglePlayServices_SavedGames_CommitAndClose": if (_map[? "success"]) mIsSlotOpened = false;
//     break;
//     }
// }
// A saved game that keeps failing to open is listed again at most three times; then the fetch ends
// as if the service held none.
RValue* game::qfl_Script_OnAsyncEvent_40_anon_40_400_40_GooglePlayCloudSave_40_GooglePlayCloudSave(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnAsyncEvent_40_anon_40_400_40_GooglePlayCloudSave_40_GooglePlayCloudSave, self,
        other, result, argc, args);
    const RValue& map = frame.Arg(0);
    auto success = [&] { return qfl::Truth(gameservice::MapValue(frame, map, "success")); };
    frame.Line();
    switch (qfl::Match(
        gameservice::MapValue(frame, map, "type"), qfl::Text("GooglePlayServices_SavedGames_Load"),
        qfl::Text("GooglePlayServices_SavedGames_Open"), qfl::Text("GooglePlayServices_SavedGames_CommitNew"),
        qfl::Text("GooglePlayServices_SavedGames_CommitAndClose")))
    {
        case 0:
        {
            frame.Line();
            frame.Call(fn::show_debug_message, qfl::Text("===GooglePlayServices_SavedGames_Load==="));
            if (!success())
            {
                frame.Call(fn::show_debug_message, qfl::Text("GooglePlayServices_SavedGames_Load: failed"));
                frame.Call(qfl_Script_trigger_event, qfl::Real(88), qfl::Real(-4));
                break;
            }
            RValue snapshots;
            qfl::TryCatch(
                [&]
                { snapshots = frame.Call(fn::json_parse, gameservice::MapValue(frame, map, "snapshots")); },
                [&](const RValue&) { snapshots = qfl::Undefined(); });
            const RValue n = qfl::Truth(frame.Call(fn::is_array, snapshots))
                                 ? frame.Call(fn::array_length, snapshots)
                                 : qfl::Real(0);
            frame.Call(fn::show_debug_message,
                       qfl::Text("GooglePlayServices_SavedGames_Load: snapshots count: ") +
                           frame.Call(fn::string, n));
            bool found = false;
            for (int32_t i = 0; !found && qfl::Less(qfl::Real(i), n); ++i)
            {
                const RValue snapshot = qfl::At(snapshots, i);
                found = qfl::Truth(frame.Call(fn::is_struct, snapshot)) &&
                        qfl::Equal(frame.Call(fn::variable_struct_get, snapshot, qfl::Text("uniqueName")),
                                   qfl::Text("savegame"));
            }
            if (found)
                GooglePlayCloud_Call(frame, "gps_saved_games_open", qfl::Text("savegame"));
            else
                GooglePlayCloud_None(frame, self);
            break;
        }
        case 1:
        {
            frame.Line();
            if (!success())
            {
                if (qfl::Less(qfl::Get(self, var::mOpenRetries), qfl::Real(kGooglePlayCloud_OpenRetries)))
                {
                    qfl::Set(self, var::mOpenRetries, qfl::Get(self, var::mOpenRetries) + 1);
                    GooglePlayCloud_Call(frame, "gps_saved_games_load", qfl::Bool(true));
                    break;
                }
                qfl::Set(self, var::mOpenRetries, qfl::Real(0));
                qfl::Set(self, var::mToLoad, qfl::Bool(false));
                qfl::Set(self, var::mToSave, qfl::Bool(false));
                frame.Call(qfl_Script_trigger_event, qfl::Real(88), qfl::Real(-4));
                break;
            }
            RValue failure;
            const RValue copy =
                cloudsave::TryRecord(frame, gameservice::MapValue(frame, map, "data"), &failure);
            if (!qfl::IsUndefined(failure))
            {
                frame.Call(qfl_Script_trigger_event, qfl::Real(89), cloudsave::Message(failure));
                break;
            }
            frame.Line();
            qfl::Set(self, var::mCloudData, copy);
            qfl::Set(self, var::mDataLoadedStatus, qfl::Real(1));
            qfl::Set(self, var::mIsSlotOpened, qfl::Bool(true));
            qfl::Set(self, var::mOpenRetries, qfl::Real(0));
            frame.Line();
            if (qfl::Truth(qfl::Get(self, var::mToLoad)))
            {
                qfl::Set(self, var::mToLoad, qfl::Bool(false));
                frame.Call(qfl_Script_trigger_event, qfl::Real(86), qfl::Real(-4));
            }
            frame.Line();
            if (qfl::Truth(qfl::Get(self, var::mToSave)))
            {
                qfl::Set(self, var::mToSave, qfl::Bool(false));
                const RValue pending = qfl::Get(self, var::mPendingSave);
                if (!qfl::IsUndefined(pending)) frame.Call(qfl_Script_overwrite_savedata, pending, copy);
                qfl::Set(self, var::mPendingSave, qfl::Undefined());
                GooglePlayCloud_Commit(frame, self, "gps_saved_games_commit_and_close");
            }
            break;
        }
        case 2:
        case 3:
            frame.Line();
            if (success()) qfl::Set(self, var::mIsSlotOpened, qfl::Bool(false));
            break;
        default:
            break;
    }
    return frame.Return();
}

// function sprite_save_w(sprite, frame, file) {
//     var w = sprite_get_width(sprite), h = sprite_get_height(sprite);
//     var surface = surface_create(w, h);
//     surface_set_target(surface);
//     draw_clear_alpha(c_black, 0);
//     draw_sprite(sprite, frame, sprite_get_xoffset(sprite), sprite_get_yoffset(sprite));
//     surface_reset_target();
//     surface_save(surface, file);
//     surface_free(surface);
// }
// A new surface holds whatever its memory held: it is cleared first, so the image's transparent
// texels stay transparent.
RValue* game::qfl_Script_sprite_save_w(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_sprite_save_w, self, other, result, argc, args);
    const RValue& sprite = frame.Arg(0);
    frame.Line();
    const RValue w = frame.Call(fn::sprite_get_width, sprite);
    const RValue h = frame.Call(fn::sprite_get_height, sprite);
    frame.Line();
    const RValue surface = frame.Call(fn::surface_create, w, h);
    if (qfl::Less(surface, qfl::Real(0))) return frame.Return();
    frame.Call(fn::surface_set_target, surface);
    frame.Line();
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.Line();
    frame.Call(fn::draw_sprite, sprite, frame.Arg(1), frame.Call(fn::sprite_get_xoffset, sprite),
               frame.Call(fn::sprite_get_yoffset, sprite));
    frame.Line();
    frame.Call(fn::surface_reset_target);
    frame.Call(fn::surface_save, surface, frame.Arg(2));
    frame.Call(fn::surface_free, surface);
    return frame.Return();
}

// scripts/GooglePlayCloudSave (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_GooglePlayCloudSave(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GooglePlayCloudSave, self, other, result, argc, args);
    return frame.Return();
}
