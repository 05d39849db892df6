// scripts/SteamLeaderboard: the leaderboard and achievement manager of desktop-store builds, over
// the store's client extension (scripts/SteamExtension). It uploads scores, unlocks achievements
// once the player's stats are ready, pushes the game's own table screen for its "show" methods and
// keeps the two score tables that screen draws, each replaced whole by the store's download
// answers (asynchronous store events, keyed by "event_type"). Its fields live on the constructor's
// static struct, set up at the first construction; what an instance stores it keeps as its own.
// Bus events: 61 when the stats are ready, 63 after an upload, 65 when a table was stored.
#include "../Game.h"
#include "GameServiceEvents.h"

namespace
{
// The leaderboard object, or undefined when there is none.
RValue SteamLeaderboard_Object(const qfl::Frame& frame)
{
    using namespace game;
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_Leaderboard.Ref()))) return qfl::Undefined();
    return frame.Call(fn::instance_find, obj::o_Leaderboard.Ref(), qfl::Real(0));
}

// gameStateManager.PushState(new SteamLeaderboardState(ids, names));
void SteamLeaderboard_PushTable(const qfl::Frame& frame, const RValue& ids, const RValue& names)
{
    using namespace game;
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::SteamLeaderboardState, ids, names));
}

RValue SteamLeaderboard_One(const qfl::Frame& frame, const RValue& value)
{
    using namespace game;
    const RValue array = frame.Call(fn::array_create, qfl::Real(0));
    frame.Call(fn::array_push, array, value);
    return array;
}

// The `entries` array of a download's "entries" text, or undefined when the text does not parse
// or holds no such array (the download is then ignored).
RValue SteamLeaderboard_Entries(const qfl::Frame& frame, const RValue& text)
{
    using namespace game;
    RValue parsed;
    bool ok = qfl::Truth(frame.Call(fn::is_string, text));
    if (ok)
        qfl::TryCatch([&] { parsed = frame.Call(fn::json_parse, text); }, [&](const RValue&) { ok = false; });
    if (!ok || !qfl::Truth(frame.Call(fn::is_struct, parsed)) ||
        !qfl::Truth(frame.Call(fn::variable_struct_exists, parsed, qfl::Text("entries"))))
        return qfl::Undefined();
    const RValue entries = qfl::Get(parsed, var::entries);
    if (!qfl::Truth(frame.Call(fn::is_array, entries))) return qfl::Undefined();
    return entries;
}
} // namespace

// function SteamLeaderboard() : ILeaderboardManager() constructor {
//     ... (the methods below)
//     static statsReady = false;
//     static scoreRequestGlobalID = 0;
//     static scoreRequestFriendsID = 0;
//     static mScoreGlobalEntries = [];
//     static mScoreFriendsEntries = [];
// }
RValue* game::qfl_Script_SteamLeaderboard(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SteamLeaderboard, self, other, result, argc, args);
    cls::SteamLeaderboard.PrologueFrom(cls::ILeaderboardManager, self, other);
    QFLObject* statics = cls::SteamLeaderboard.Static();
    if (statics->FindOwnSlot(var::statsReady.slot) == nullptr)
    {
        frame.Line();
        qfl::Set(statics, var::statsReady, qfl::Bool(false));
        frame.Line();
        qfl::Set(statics, var::scoreRequestGlobalID, qfl::Real(0));
        frame.Line();
        qfl::Set(statics, var::scoreRequestFriendsID, qfl::Real(0));
        frame.Line();
        qfl::Set(statics, var::mScoreGlobalEntries, frame.Call(fn::array_create, qfl::Real(0)));
        frame.Line();
        qfl::Set(statics, var::mScoreFriendsEntries, frame.Call(fn::array_create, qfl::Real(0)));
    }
    return frame.Return();
}

// static IsUserAutheticated = function() { return steam_is_signed_in(); }
RValue* game::qfl_Script_IsUserAutheticated_40_anon_40_100_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsUserAutheticated_40_anon_40_100_40_SteamLeaderboard_40_SteamLeaderboard, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(qfl_Script_steam_is_signed_in));
}

// static AutheticateUser = function() {}
RValue* game::qfl_Script_AutheticateUser_40_anon_40_200_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AutheticateUser_40_anon_40_200_40_SteamLeaderboard_40_SteamLeaderboard, self, other,
        result, argc, args);
    return frame.Return();
}

// static ClearData = function() {
//     mScoreGlobalEntries = [];
//     mScoreFriendsEntries = [];
// }
RValue* game::qfl_Script_ClearData_40_anon_40_300_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ClearData_40_anon_40_300_40_SteamLeaderboard_40_SteamLeaderboard,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mScoreGlobalEntries, frame.Call(fn::array_create, qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mScoreFriendsEntries, frame.Call(fn::array_create, qfl::Real(0)));
    return frame.Return();
}

// static OnAsyncEvent = function(_map) {
//     var type = _map[? "event_type"];
//     if (type == "leaderboard_upload") {
//         var postID = _map[? "post_id"], lbName = _map[? "lb_name"], success = _map[? "success"];
//         var score = _map[? "score"], updated = _map[? "updated"];
//         show_debug_message("leaderboard post ID:" + string(postID) + " to lb:" + string(lbName)
//                            + " with score:" + string(score) + " updated=" + string(updated));
//         if (success) { trigger_event(63, { success: true }); show_debug_message("- Succeeded"); }
//         else { trigger_event(63, { success: false }); show_debug_message("- Failed"); }
//     } else if (type == "leaderboard_download") {
//         var downloadID = _map[? "id"];
//         if (downloadID != scoreRequestGlobalID && downloadID != scoreRequestFriendsID) return;
//         var entries;
//         try { entries = json_parse(_map[? "entries"]).entries; } catch (e) { return; }
//         if (!is_array(entries)) return;
//         if (downloadID == scoreRequestGlobalID) mScoreGlobalEntries = entries;
//         else mScoreFriendsEntries = entries;
//         trigger_event(65, {});
//     }
// }
// A download whose "entries" text does not parse, or has no `entries` array, is ignored: both tables
// keep what they held and no event is posted.
RValue* game::qfl_Script_OnAsyncEvent_40_anon_40_400_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnAsyncEvent_40_anon_40_400_40_SteamLeaderboard_40_SteamLeaderboard, self, other,
        result, argc, args);
    const RValue& map = frame.Arg(0);
    frame.Line();
    const RValue type = gameservice::MapValue(frame, map, "event_type");
    frame.Line();
    switch (qfl::Match(type, qfl::Text("leaderboard_upload"), qfl::Text("leaderboard_download")))
    {
        case 0:
        {
            frame.Line();
            const RValue postID = gameservice::MapValue(frame, map, "post_id");
            const RValue lbName = gameservice::MapValue(frame, map, "lb_name");
            const RValue success = gameservice::MapValue(frame, map, "success");
            const RValue score = gameservice::MapValue(frame, map, "score");
            const RValue updated = gameservice::MapValue(frame, map, "updated");
            frame.Line();
            frame.Call(fn::show_debug_message, qfl::Text("leaderboard post ID:") +
                                                   frame.Call(fn::string, postID) + qfl::Text(" to lb:") +
                                                   frame.Call(fn::string, lbName) +
                                                   qfl::Text(" with score:") + frame.Call(fn::string, score) +
                                                   qfl::Text(" updated=") + frame.Call(fn::string, updated));
            frame.Line();
            const bool succeeded = qfl::Truth(success);
            gameservice::PostSuccess(frame, 63, qfl::Bool(succeeded));
            frame.Call(fn::show_debug_message, qfl::Text(succeeded ? "- Succeeded" : "- Failed"));
            break;
        }
        case 1:
        {
            frame.Line();
            const RValue downloadID = gameservice::MapValue(frame, map, "id");
            frame.Line();
            const bool global = qfl::Equal(downloadID, qfl::Get(self, var::scoreRequestGlobalID));
            if (!global && !qfl::Equal(downloadID, qfl::Get(self, var::scoreRequestFriendsID))) break;
            frame.Line();
            const RValue entries =
                SteamLeaderboard_Entries(frame, gameservice::MapValue(frame, map, "entries"));
            if (qfl::IsUndefined(entries)) break;
            frame.Line();
            qfl::Set(self, global ? var::mScoreGlobalEntries : var::mScoreFriendsEntries, entries);
            frame.Line();
            RValue empty;
            Struct_InitPlain(RValue_NewStruct(&empty));
            frame.Call(qfl_Script_trigger_event, qfl::Real(65), empty);
            break;
        }
        default:
            break;
    }
    return frame.Return();
}

// static SubmitScore = function(_id, _score) {
//     if (steam_upload_score(_id, _score) == -1) show_debug_message(">>steam_upload_score failed");
// }
RValue* game::qfl_Script_SubmitScore_40_anon_40_500_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SubmitScore_40_anon_40_500_40_SteamLeaderboard_40_SteamLeaderboard, self, other,
        result, argc, args);
    frame.Line();
    if (qfl::Equal(frame.Call(qfl_Script_steam_upload_score, frame.Arg(0), frame.Arg(1)), qfl::Real(-1)))
        frame.Call(fn::show_debug_message, qfl::Text(">>steam_upload_score failed"));
    return frame.Return();
}

// static ShowLeaderboard = function(_id, _index = 0) {
//     var name = o_Leaderboard.mLeaderboardNames[_index];
//     gameStateManager.PushState(new SteamLeaderboardState([_id], [name]));
// }
RValue* game::qfl_Script_ShowLeaderboard_40_anon_40_600_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowLeaderboard_40_anon_40_600_40_SteamLeaderboard_40_SteamLeaderboard, self, other,
        result, argc, args);
    frame.Line();
    const RValue index = qfl::IsUndefined(frame.Arg(1)) ? qfl::Real(0) : frame.Arg(1);
    frame.Line();
    const RValue object = SteamLeaderboard_Object(frame);
    if (qfl::IsUndefined(object)) return frame.Return();
    const RValue name = frame.Call(fn::array_get, qfl::Get(object, var::mLeaderboardNames), index);
    frame.Line();
    SteamLeaderboard_PushTable(frame, SteamLeaderboard_One(frame, frame.Arg(0)),
                               SteamLeaderboard_One(frame, name));
    return frame.Return();
}

// static ShowAllLeaderboards = function() {
//     var ids = [];
//     with (o_Leaderboard) for (var i = 0; i < array_length(mLeaderboardIDs); i++)
//         array_push(ids, mLeaderboardIDs[i][0]);
//     gameStateManager.PushState(new SteamLeaderboardState(ids, o_Leaderboard.mLeaderboardNames));
// }
RValue* game::qfl_Script_ShowAllLeaderboards_40_anon_40_700_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowAllLeaderboards_40_anon_40_700_40_SteamLeaderboard_40_SteamLeaderboard, self,
        other, result, argc, args);
    frame.Line();
    const RValue ids = frame.Call(fn::array_create, qfl::Real(0));
    frame.Line();
    const RValue count = frame.Call(fn::instance_number, obj::o_Leaderboard.Ref());
    for (RValue n = qfl::Real(0); qfl::Less(n, count); n = n + 1)
    {
        const RValue rows =
            qfl::Get(frame.Call(fn::instance_find, obj::o_Leaderboard.Ref(), n), var::mLeaderboardIDs);
        const RValue length = frame.Call(fn::array_length, rows);
        for (RValue i = qfl::Real(0); qfl::Less(i, length); i = i + 1)
            frame.Call(fn::array_push, ids,
                       frame.Call(fn::array_get, frame.Call(fn::array_get, rows, i), qfl::Real(0)));
    }
    frame.Line();
    const RValue object = SteamLeaderboard_Object(frame);
    if (qfl::IsUndefined(object)) return frame.Return();
    SteamLeaderboard_PushTable(frame, ids, qfl::Get(object, var::mLeaderboardNames));
    return frame.Return();
}

// static ShowDefaultView = function() { ShowAllLeaderboards(); }
RValue* game::qfl_Script_ShowDefaultView_40_anon_40_800_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowDefaultView_40_anon_40_800_40_SteamLeaderboard_40_SteamLeaderboard, self, other,
        result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Object(self), var::ShowAllLeaderboards);
    return frame.Return();
}

// static SubmitAchievement = function(_id) {
//     if (statsReady) steam_unlock_achievement(_id);
// }
RValue* game::qfl_Script_SubmitAchievement_40_anon_40_900_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SubmitAchievement_40_anon_40_900_40_SteamLeaderboard_40_SteamLeaderboard, self,
        other, result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::statsReady)))
        frame.Call(qfl_Script_steam_unlock_achievement, frame.Arg(0));
    return frame.Return();
}

// static Update = function() {
//     if (statsReady) return;
//     statsReady = steam_stats_ready();
//     if (statsReady) trigger_event(61, { success: true });
// }
RValue* game::qfl_Script_Update_40_anon_40_1000_40_SteamLeaderboard_40_SteamLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_1000_40_SteamLeaderboard_40_SteamLeaderboard,
                           self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::statsReady))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::statsReady, frame.Call(qfl_Script_steam_stats_ready));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::statsReady))) gameservice::PostSuccess(frame, 61, qfl::Bool(true));
    return frame.Return();
}

// scripts/SteamLeaderboard (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SteamLeaderboard(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SteamLeaderboard, self, other, result, argc, args);
    return frame.Return();
}
