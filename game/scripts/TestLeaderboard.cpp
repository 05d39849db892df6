// scripts/TestLeaderboard: a game-service manager that needs no service: a score submission is
// answered at once as a successful one (bus event 63) and a leaderboard view as closed (73). It is
// signed in only when its signInPrompted has been set from outside.
#include "../Game.h"
#include "GameServiceEvents.h"

// function TestLeaderboard() : ILeaderboardManager() constructor {
//     ... (the methods below)
// }
RValue* game::qfl_Script_TestLeaderboard(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TestLeaderboard, self, other, result, argc, args);
    cls::TestLeaderboard.PrologueFrom(cls::ILeaderboardManager, self, other);
    return frame.Return();
}

// static IsUserAutheticated = function() { return signInPrompted; }
RValue* game::qfl_Script_IsUserAutheticated_40_anon_40_100_40_TestLeaderboard_40_TestLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsUserAutheticated_40_anon_40_100_40_TestLeaderboard_40_TestLeaderboard, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(self, var::signInPrompted));
}

// static AutheticateUser = function() {}
RValue* game::qfl_Script_AutheticateUser_40_anon_40_200_40_TestLeaderboard_40_TestLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AutheticateUser_40_anon_40_200_40_TestLeaderboard_40_TestLeaderboard, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnAsyncEvent = function(_map) {}
RValue* game::qfl_Script_OnAsyncEvent_40_anon_40_300_40_TestLeaderboard_40_TestLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnAsyncEvent_40_anon_40_300_40_TestLeaderboard_40_TestLeaderboard,
                           self, other, result, argc, args);
    return frame.Return();
}

// static SubmitScore = function(_id, _score) { trigger_event(63, { success: true }); }
RValue* game::qfl_Script_SubmitScore_40_anon_40_400_40_TestLeaderboard_40_TestLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SubmitScore_40_anon_40_400_40_TestLeaderboard_40_TestLeaderboard,
                           self, other, result, argc, args);
    frame.Line();
    gameservice::PostSuccess(frame, 63, qfl::Bool(true));
    return frame.Return();
}

// static ShowLeaderboard = function(_id, _mode) { trigger_event(73, -4); }
RValue* game::qfl_Script_ShowLeaderboard_40_anon_40_500_40_TestLeaderboard_40_TestLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowLeaderboard_40_anon_40_500_40_TestLeaderboard_40_TestLeaderboard, self, other,
        result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(73), qfl::Real(-4));
    return frame.Return();
}

// static ShowAllLeaderboards = function() { trigger_event(73, -4); }
RValue* game::qfl_Script_ShowAllLeaderboards_40_anon_40_600_40_TestLeaderboard_40_TestLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ShowAllLeaderboards_40_anon_40_600_40_TestLeaderboard_40_TestLeaderboard, self,
        other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(73), qfl::Real(-4));
    return frame.Return();
}

// static SubmitAchievement = function(_id, _percent) {}
RValue* game::qfl_Script_SubmitAchievement_40_anon_40_700_40_TestLeaderboard_40_TestLeaderboard(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SubmitAchievement_40_anon_40_700_40_TestLeaderboard_40_TestLeaderboard, self, other,
        result, argc, args);
    return frame.Return();
}

// scripts/TestLeaderboard (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_TestLeaderboard(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TestLeaderboard, self, other, result, argc, args);
    return frame.Return();
}
