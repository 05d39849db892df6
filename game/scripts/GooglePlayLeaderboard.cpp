// scripts/GooglePlayLeaderboard: the game-service manager of Android builds, over the Android games
// service. It keeps its own signed-in flag, set from the service's answers, and posts the sign-in
// (61) and the successful score submissions (63) as the platform manager does. This platform has no
// Android extension: each call goes to the number stub with the call's role as its first argument,
// answers 0 and is never answered.
#include "../Game.h"
#include "GameServiceEvents.h"

namespace
{
// extension_stubfunc_real(role, args...): an Android games-service call.
template <typename... A> RValue GooglePlay_Call(const qfl::Frame& frame, const char* role, const A&... args)
{
    return frame.Call(game::fn::extension_stubfunc_real, qfl::Text(role), args...);
}
} // namespace

// function GooglePlayLeaderboard() : ILeaderboardManager() constructor {
//     ... (the methods below)
//     isSignedIn = false;
// }
RValue* game::qfl_Script_GooglePlayLeaderboard(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GooglePlayLeaderboard, self, other, result, argc, args);
    cls::GooglePlayLeaderboard.PrologueFrom(cls::ILeaderboardManager, self, other);
    frame.Line();
    qfl::Set(self, var::isSignedIn, qfl::Bool(false));
    return frame.Return();
}

// static IsUserAutheticated = function() { return isSignedIn; }
RValue* game::qfl_Script_IsUserAutheticated_40_anon_40_100_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsUserAutheticated_40_anon_40_100_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard,
        self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(self, var::isSignedIn));
}

// static AutheticateUser = function() {
//     if (signInPrompted) return;
//     <the games service's authentication query>();
// }
RValue* game::qfl_Script_AutheticateUser_40_anon_40_200_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AutheticateUser_40_anon_40_200_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard,
        self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::signInPrompted))) return frame.Return();
    frame.Line();
    GooglePlay_Call(frame, "gps_is_authenticated");
    return frame.Return();
}

// static OnAsyncEvent = function(_map) {
//     var type = _map[? "type"];
//     switch (type) {
//     case "GooglePlayServices_IsAuthenticated":
//         if (_map[? "success"]) {
//             if (_map[? "isAuthenticated"]) {
//                 trigger_event(61, { success: true });
//                 signInPrompted = true;
//                 isSignedIn = true;
//             } else <the games service's sign-in>();
//         }
//         break;
//     case "GooglePlayServices_SignIn":
//         signInPrompted = true;
//         if (_map[? "success"] && _map[? "isAuthenticated"]) {
//             isSignedIn = true;
//             trigger_event(61, { success: true });
//         } else trigger_event(61, { success: false });
//         break;
//     case "GooglePlayServices_Leaderboard_SubmitScore":
//         if (_map[? "success"]) trigger_event(63, { success: _map[? "success"] });
//         break;
//     }
// }
RValue* game::qfl_Script_OnAsyncEvent_40_anon_40_300_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnAsyncEvent_40_anon_40_300_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard, self,
        other, result, argc, args);
    const RValue& map = frame.Arg(0);
    frame.Line();
    const RValue type = gameservice::MapValue(frame, map, "type");
    frame.Line();
    switch (qfl::Match(type, qfl::Text("GooglePlayServices_IsAuthenticated"),
                       qfl::Text("GooglePlayServices_SignIn"),
                       qfl::Text("GooglePlayServices_Leaderboard_SubmitScore")))
    {
        case 0:
            frame.Line();
            if (!qfl::Truth(gameservice::MapValue(frame, map, "success"))) break;
            frame.Line();
            if (qfl::Truth(gameservice::MapValue(frame, map, "isAuthenticated")))
            {
                frame.Line();
                gameservice::PostSuccess(frame, 61, qfl::Bool(true));
                frame.Line();
                qfl::Set(self, var::signInPrompted, qfl::Bool(true));
                frame.Line();
                qfl::Set(self, var::isSignedIn, qfl::Bool(true));
            }
            else
                GooglePlay_Call(frame, "gps_sign_in");
            break;
        case 1:
            frame.Line();
            qfl::Set(self, var::signInPrompted, qfl::Bool(true));
            frame.Line();
            if (qfl::Truth(gameservice::MapValue(frame, map, "success")) &&
                qfl::Truth(gameservice::MapValue(frame, map, "isAuthenticated")))
            {
                frame.Line();
                qfl::Set(self, var::isSignedIn, qfl::Bool(true));
                frame.Line();
                gameservice::PostSuccess(frame, 61, qfl::Bool(true));
            }
            else
                gameservice::PostSuccess(frame, 61, qfl::Bool(false));
            break;
        case 2:
        {
            frame.Line();
            const RValue success = gameservice::MapValue(frame, map, "success");
            if (qfl::Truth(success)) gameservice::PostSuccess(frame, 63, success);
            break;
        }
        default:
            break;
    }
    return frame.Return();
}

// static SubmitScore = function(_id, _score) {
//     <the games service's score submission>(_id, _score, "");
// }
RValue* game::qfl_Script_SubmitScore_40_anon_40_400_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SubmitScore_40_anon_40_400_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard, self,
        other, result, argc, args);
    frame.Line();
    GooglePlay_Call(frame, "gps_submit_score", frame.Arg(0), frame.Arg(1), qfl::Text(""));
    return frame.Return();
}

// static ShowLeaderboard = function(_id, _mode) {
//     return <the games service's leaderboard view>(_id);
// }
// The view methods return the call's answer, so that a view that was not made (0, as every call
// answers on a platform without the extension) does not leave the leaderboard object's veil behind.
RValue* game::qfl_Script_ShowLeaderboard_40_anon_40_500_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowLeaderboard_40_anon_40_500_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard,
        self, other, result, argc, args);
    frame.Line();
    return frame.Return(GooglePlay_Call(frame, "gps_show_leaderboard", frame.Arg(0)));
}

// static ShowAllLeaderboards = function() {
//     return <the games service's view of all leaderboards>();
// }
RValue* game::qfl_Script_ShowAllLeaderboards_40_anon_40_600_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowAllLeaderboards_40_anon_40_600_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard,
        self, other, result, argc, args);
    frame.Line();
    return frame.Return(GooglePlay_Call(frame, "gps_show_all_leaderboards"));
}

// static ShowAchievements = function() {
//     return <the games service's achievements view>();
// }
RValue* game::qfl_Script_ShowAchievements_40_anon_40_700_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowAchievements_40_anon_40_700_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard,
        self, other, result, argc, args);
    frame.Line();
    return frame.Return(GooglePlay_Call(frame, "gps_show_achievements"));
}

// static SubmitAchievement = function(_id, _percent) {
//     <the games service's achievement unlock>(_id);
// }
RValue* game::qfl_Script_SubmitAchievement_40_anon_40_800_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SubmitAchievement_40_anon_40_800_40_GooglePlayLeaderboard_40_GooglePlayLeaderboard,
        self, other, result, argc, args);
    frame.Line();
    GooglePlay_Call(frame, "gps_unlock_achievement", frame.Arg(0));
    return frame.Return();
}

// scripts/GooglePlayLeaderboard (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GooglePlayLeaderboard(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GooglePlayLeaderboard, self, other, result, argc, args);
    return frame.Return();
}
