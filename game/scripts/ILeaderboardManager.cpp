// scripts/ILeaderboardManager: the interface of the game-service managers (sign-in, scores,
// achievements and the service's own views), whose empty methods every manager starts from, and
// IOSLeaderboard, the manager of this platform over the game-service extension's functions. A
// manager forwards requests and turns the service's answers (asynchronous social events) into bus
// events: 61 sign-in, 63 score, 68 achievement report, 69 achievement load, 73 view closed.
#include "../Game.h"
#include "GameServiceEvents.h"

// function ILeaderboardManager() constructor {
//     signInPrompted = false;
//     static IsUserAutheticated = function() {}; ... (every method below does nothing)
// }
// Each manager gets its own flag, false from its construction on, which its methods read and set.
RValue* game::qfl_Script_ILeaderboardManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ILeaderboardManager, self, other, result, argc, args);
    cls::ILeaderboardManager.Prologue(self);
    frame.Line();
    qfl::Set(self, var::signInPrompted, qfl::Bool(false));
    return frame.Return();
}

// static IsUserAutheticated = function() {}
RValue* game::qfl_Script_IsUserAutheticated_40_anon_40_100_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsUserAutheticated_40_anon_40_100_40_ILeaderboardManager_40_ILeaderboardManager,
        self, other, result, argc, args);
    return frame.Return();
}

// static AutheticateUser = function() {}
RValue* game::qfl_Script_AutheticateUser_40_anon_40_140_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AutheticateUser_40_anon_40_140_40_ILeaderboardManager_40_ILeaderboardManager, self,
        other, result, argc, args);
    return frame.Return();
}

// static OnAsyncEvent = function(_map) {}
RValue* game::qfl_Script_OnAsyncEvent_40_anon_40_180_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnAsyncEvent_40_anon_40_180_40_ILeaderboardManager_40_ILeaderboardManager, self,
        other, result, argc, args);
    return frame.Return();
}

// static SubmitScore = function(_id, _score) {}
RValue* game::qfl_Script_SubmitScore_40_anon_40_220_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SubmitScore_40_anon_40_220_40_ILeaderboardManager_40_ILeaderboardManager, self,
        other, result, argc, args);
    return frame.Return();
}

// static ShowLeaderboard = function(_id, _mode) {}
RValue* game::qfl_Script_ShowLeaderboard_40_anon_40_260_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowLeaderboard_40_anon_40_260_40_ILeaderboardManager_40_ILeaderboardManager, self,
        other, result, argc, args);
    return frame.Return();
}

// static ShowAllLeaderboards = function() {}
RValue* game::qfl_Script_ShowAllLeaderboards_40_anon_40_300_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowAllLeaderboards_40_anon_40_300_40_ILeaderboardManager_40_ILeaderboardManager,
        self, other, result, argc, args);
    return frame.Return();
}

// static ShowDefaultView = function() {}
RValue* game::qfl_Script_ShowDefaultView_40_anon_40_340_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowDefaultView_40_anon_40_340_40_ILeaderboardManager_40_ILeaderboardManager, self,
        other, result, argc, args);
    return frame.Return();
}

// static ShowAchievements = function() {}
RValue* game::qfl_Script_ShowAchievements_40_anon_40_380_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowAchievements_40_anon_40_380_40_ILeaderboardManager_40_ILeaderboardManager, self,
        other, result, argc, args);
    return frame.Return();
}

// static SubmitAchievement = function(_id, _percent) {}
RValue* game::qfl_Script_SubmitAchievement_40_anon_40_420_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SubmitAchievement_40_anon_40_420_40_ILeaderboardManager_40_ILeaderboardManager, self,
        other, result, argc, args);
    return frame.Return();
}

// static Update = function() {}
RValue* game::qfl_Script_Update_40_anon_40_460_40_ILeaderboardManager_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Update_40_anon_40_460_40_ILeaderboardManager_40_ILeaderboardManager, self, other,
        result, argc, args);
    return frame.Return();
}

// function IOSLeaderboard() : ILeaderboardManager() constructor {
//     ... (the methods below)
// }
RValue* game::qfl_Script_IOSLeaderboard(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_IOSLeaderboard, self, other, result, argc, args);
    cls::IOSLeaderboard.PrologueFrom(cls::ILeaderboardManager, self, other);
    return frame.Return();
}

// static IsUserAutheticated = function() {
//     return GameCenter_LocalPlayer_IsAuthenticated();
// }
RValue* game::qfl_Script_IsUserAutheticated_40_anon_40_700_40_IOSLeaderboard_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsUserAutheticated_40_anon_40_700_40_IOSLeaderboard_40_ILeaderboardManager, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::GameCenter_LocalPlayer_IsAuthenticated));
}

// static AutheticateUser = function() {
//     if (signInPrompted) return;
//     GameCenter_LocalPlayer_Authenticate();
// }
RValue* game::qfl_Script_AutheticateUser_40_anon_40_800_40_IOSLeaderboard_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AutheticateUser_40_anon_40_800_40_IOSLeaderboard_40_ILeaderboardManager, self, other,
        result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::signInPrompted))) return frame.Return();
    frame.Line();
    frame.Call(fn::GameCenter_LocalPlayer_Authenticate);
    return frame.Return();
}

// static OnAsyncEvent = function(_map) {
//     var type = _map[? "type"];
//     switch (type) {
//     case "GameCenter_Authenticate":
//         signInPrompted = true;
//         var signedIn = _map[? "success"];
//         if (_map[? "authentication_state"] != "authenticated" && signedIn) signedIn = false;
//         trigger_event(61, { success: signedIn });
//         break;
//     case "GameCenter_Leaderboard_Submit": trigger_event(63, { success: _map[? "success"] }); break;
//     case "GameCenter_Achievement_Load": trigger_event(69, { success: _map[? "success"] }); break;
//     case "GameCenter_Achievement_Report": trigger_event(68, { success: _map[? "success"] }); break;
//     case "GameCenter_Achievement_ResetAll": break;
//     case "GameCenter_PresentView_DidFinish": trigger_event(73, -4); break;
//     }
// }
// A sign-in answer counts as signed in only when the player is authenticated: the answer that only
// says the service is presenting its sign-in view carries "success" 1 while the player is still
// signed out, and is posted as a failed sign-in. Failures are posted with the answer's own value.
RValue* game::qfl_Script_OnAsyncEvent_40_anon_40_900_40_IOSLeaderboard_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnAsyncEvent_40_anon_40_900_40_IOSLeaderboard_40_ILeaderboardManager, self, other,
        result, argc, args);
    const RValue& map = frame.Arg(0);
    frame.Line();
    const RValue type = gameservice::MapValue(frame, map, "type");
    frame.Line();
    switch (qfl::Match(type, qfl::Text("GameCenter_Authenticate"), qfl::Text("GameCenter_Leaderboard_Submit"),
                       qfl::Text("GameCenter_Achievement_Load"), qfl::Text("GameCenter_Achievement_Report"),
                       qfl::Text("GameCenter_Achievement_ResetAll"),
                       qfl::Text("GameCenter_PresentView_DidFinish")))
    {
        case 0:
        {
            frame.Line();
            qfl::Set(self, var::signInPrompted, qfl::Bool(true));
            frame.Line();
            RValue signedIn = gameservice::MapValue(frame, map, "success");
            frame.Line();
            if (qfl::NotEqual(gameservice::MapValue(frame, map, "authentication_state"),
                              qfl::Text("authenticated")) &&
                qfl::Truth(signedIn))
                signedIn = qfl::Bool(false);
            frame.Line();
            gameservice::PostSuccess(frame, 61, signedIn);
            break;
        }
        case 1:
            frame.Line();
            gameservice::PostSuccess(frame, 63, gameservice::MapValue(frame, map, "success"));
            break;
        case 2:
            frame.Line();
            gameservice::PostSuccess(frame, 69, gameservice::MapValue(frame, map, "success"));
            break;
        case 3:
            frame.Line();
            gameservice::PostSuccess(frame, 68, gameservice::MapValue(frame, map, "success"));
            break;
        case 4:
            break;
        case 5:
            frame.Line();
            frame.Call(qfl_Script_trigger_event, qfl::Real(73), qfl::Real(-4));
            break;
        default:
            break;
    }
    return frame.Return();
}

// static SubmitScore = function(_id, _score) {
//     GameCenter_Leaderboard_Submit(_id, _score, -4);
// }
RValue* game::qfl_Script_SubmitScore_40_anon_40_1300_40_IOSLeaderboard_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SubmitScore_40_anon_40_1300_40_IOSLeaderboard_40_ILeaderboardManager, self, other,
        result, argc, args);
    frame.Line();
    frame.Call(fn::GameCenter_Leaderboard_Submit, frame.Arg(0), frame.Arg(1), qfl::Real(-4));
    return frame.Return();
}

// static ShowLeaderboard = function(_id, _mode) {
//     return GameCenter_PresentView_Leaderboard(_id, 2, 1);
// }
// Each view method returns the present call's answer: 0 when the service made no view, so that no
// close (bus event 73) will follow.
RValue* game::qfl_Script_ShowLeaderboard_40_anon_40_1400_40_IOSLeaderboard_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowLeaderboard_40_anon_40_1400_40_IOSLeaderboard_40_ILeaderboardManager, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.Call(fn::GameCenter_PresentView_Leaderboard, frame.Arg(0), qfl::Real(2), qfl::Real(1)));
}

// static ShowAllLeaderboards = function() {
//     return GameCenter_PresentView_Leaderboards();
// }
RValue* game::qfl_Script_ShowAllLeaderboards_40_anon_40_1500_40_IOSLeaderboard_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowAllLeaderboards_40_anon_40_1500_40_IOSLeaderboard_40_ILeaderboardManager, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::GameCenter_PresentView_Leaderboards));
}

// static ShowDefaultView = function() {
//     return GameCenter_PresentView_Default();
// }
RValue* game::qfl_Script_ShowDefaultView_40_anon_40_1600_40_IOSLeaderboard_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowDefaultView_40_anon_40_1600_40_IOSLeaderboard_40_ILeaderboardManager, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::GameCenter_PresentView_Default));
}

// static ShowAchievements = function() {
//     return GameCenter_PresentView_Achievements();
// }
RValue* game::qfl_Script_ShowAchievements_40_anon_40_1700_40_IOSLeaderboard_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowAchievements_40_anon_40_1700_40_IOSLeaderboard_40_ILeaderboardManager, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::GameCenter_PresentView_Achievements));
}

// static SubmitAchievement = function(_id, _percent) {
//     GameCenter_Achievement_Report(_id, _percent, true);
// }
RValue* game::qfl_Script_SubmitAchievement_40_anon_40_1800_40_IOSLeaderboard_40_ILeaderboardManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SubmitAchievement_40_anon_40_1800_40_IOSLeaderboard_40_ILeaderboardManager, self,
        other, result, argc, args);
    frame.Line();
    frame.Call(fn::GameCenter_Achievement_Report, frame.Arg(0), frame.Arg(1), qfl::Bool(true));
    return frame.Return();
}

// scripts/ILeaderboardManager (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_ILeaderboardManager(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ILeaderboardManager, self, other, result, argc, args);
    return frame.Return();
}
