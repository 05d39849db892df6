// objects/o_Leaderboard: the persistent object that links the game to the platform's game service.
// Its Create builds the board and achievement tables, the achievement tracker and the game-service
// manager in the global `leaderboard`, and joins the game manager's listeners. On the bus it starts
// the sign-in (60), submits each finished game's score to the mode's two boards (62), opens the
// service's views over a blocking LeaderboardState or, signed out, shows the not-signed-in popup
// (64, 66, 72), passes achievement reports to the manager (67) and hands every event on to the
// tracker. The service's answers (asynchronous social events) go to the manager, whose Update runs
// every 60 steps.
#include "../Game.h"
#include "../scripts/RemoveOwnState.h"

namespace
{
// leaderboard, undefined until Create has made it
const RValue& Leaderboard_Manager()
{
    return qfl::Global(game::glob::leaderboard);
}

bool Leaderboard_SignedIn(const qfl::Frame& frame)
{
    return qfl::Truth(frame.CallMember(Leaderboard_Manager(), game::var::IsUserAutheticated));
}

// Whether `value` is a whole number from 0 to count - 1: a row or column of the board tables.
bool Leaderboard_IsIndex(const qfl::Frame& frame, const RValue& value, double count)
{
    return qfl::Truth(frame.Call(game::fn::is_numeric, value)) && qfl::GreaterEqual(value, qfl::Real(0)) &&
           qfl::Less(value, qfl::Real(count)) && qfl::Equal(value, frame.Call(game::fn::floor, value));
}

// show_debug_message("o_Leaderboard: bus event " + string(evt) + " names no board: mode " + ...)
void Leaderboard_Ignored(const qfl::Frame& frame, const RValue& evt, const RValue& mode, const RValue& index)
{
    using namespace game;
    frame.Call(fn::show_debug_message, qfl::Text("o_Leaderboard: bus event ") + frame.Call(fn::string, evt) +
                                           qfl::Text(" names no board (mode ") +
                                           frame.Call(fn::string, mode) + qfl::Text(", index ") +
                                           frame.Call(fn::string, index) + qfl::Text("): ignored"));
}

// var state = new LeaderboardState();
// gameStateManager.PushState(state);
// if (<the view call>() == 0) <the state takes itself off again>;
// A view the service did not make is never closed, so no bus event 73 would ever release the state.
template <typename Show> void Leaderboard_OpenView(const qfl::Frame& frame, Show&& show)
{
    using namespace game;
    const RValue state = frame.New(cls::LeaderboardState);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, state);
    const RValue shown = show();
    QFLObject* pushed = qfl::ToObject(state);
    if (!qfl::IsUndefined(shown) && qfl::Equal(shown, qfl::Real(0)) && pushed != nullptr)
        gamestate::RemoveOwnState(frame, pushed);
}

void Leaderboard_NotSignedIn(const qfl::Frame& frame)
{
    using namespace game;
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, frame.New(cls::NotSignedInState));
}
} // namespace

// Create
// mLeaderboardIDs = [];
// mLeaderboardNames = [get_text("mode_classic"), get_text("mode_phantom"), get_text("mode_barrage")];
// mSessionHighscore = 0;
// mPresentLeaderboardIDs = undefined;
// alarm[1] = 60;
// GetTotalRotodiscs = method(id, leaderboard_get_total_rotodiscs);
// GetTotalSkins = method(id, leaderboard_get_total_skins);
// mAchievementIDs = ds_map_create();
// leaderboard_add_achievement_ids(mAchievementIDs);
// mAchievementTracker = new AchievementTracker();
// for (var key = 0; key < 28; key++)
//     mAchievementTracker.AddAchievement(ds_map_find_value(mAchievementIDs, key),
//                                        leaderboard_achievement_condition(key));
// global.leaderboard = undefined;
// mLeaderboardIDs = leaderboard_board_ids();
// if (!is_targeting_arcade()) mPresentLeaderboardIDs = leaderboard_view_ids();
// global.leaderboard = is_targeting_steam() ? new SteamLeaderboard() : new IOSLeaderboard();
// OnEvent = method(id, o_Leaderboard_OnEvent);
// message_bus_subscribe(id);
void game::qfl_Object_o_Leaderboard_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Leaderboard_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mLeaderboardIDs, frame.Call(fn::array_create, qfl::Real(0)));
    frame.Line();
    const RValue names = frame.Call(fn::array_create, qfl::Real(0));
    frame.Call(fn::array_push, names, frame.Call(qfl_Script_get_text, qfl::Text("mode_classic")),
               frame.Call(qfl_Script_get_text, qfl::Text("mode_phantom")),
               frame.Call(qfl_Script_get_text, qfl::Text("mode_barrage")));
    qfl::Set(self, var::mLeaderboardNames, names);
    frame.Line();
    qfl::Set(self, var::mSessionHighscore, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mPresentLeaderboardIDs, qfl::Undefined());
    frame.Line();
    frame.Call(fn::alarm_set, qfl::Real(1), qfl::Real(60));
    frame.Line();
    RValue getTotalRotodiscs;
    qfl::MakeMethod(&getTotalRotodiscs, qfl_Script_leaderboard_get_total_rotodiscs, self);
    qfl::Set(self, var::GetTotalRotodiscs, getTotalRotodiscs);
    RValue getTotalSkins;
    qfl::MakeMethod(&getTotalSkins, qfl_Script_leaderboard_get_total_skins, self);
    qfl::Set(self, var::GetTotalSkins, getTotalSkins);
    frame.Line();
    qfl::Set(self, var::mAchievementIDs, frame.Call(fn::ds_map_create));
    const RValue ids = qfl::Get(self, var::mAchievementIDs);
    frame.Call(qfl_Script_leaderboard_add_achievement_ids, ids);
    frame.Line();
    qfl::Set(self, var::mAchievementTracker, frame.New(cls::AchievementTracker));
    const RValue tracker = qfl::Get(self, var::mAchievementTracker);
    frame.Line();
    for (int32_t key = 0; key < 28; ++key)
    {
        frame.Line();
        frame.CallMember(tracker, var::AddAchievement, frame.Call(fn::ds_map_find_value, ids, qfl::Real(key)),
                         frame.Call(qfl_Script_leaderboard_achievement_condition, qfl::Real(key)));
    }
    frame.Line();
    qfl::SetGlobal(glob::leaderboard, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mLeaderboardIDs, frame.Call(qfl_Script_leaderboard_board_ids));
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_targeting_arcade)))
        qfl::Set(self, var::mPresentLeaderboardIDs, frame.Call(qfl_Script_leaderboard_view_ids));
    frame.Line();
    qfl::SetGlobal(glob::leaderboard, qfl::Truth(frame.Call(qfl_Script_is_targeting_steam))
                                          ? frame.New(cls::SteamLeaderboard)
                                          : frame.New(cls::IOSLeaderboard));
    frame.Line();
    RValue onEvent;
    qfl::MakeMethod(&onEvent, qfl_Script_o_Leaderboard_OnEvent, self);
    qfl::Set(self, var::OnEvent, onEvent);
    frame.Line();
    frame.Call(qfl_Script_message_bus_subscribe, qfl::GetBuiltin(self, builtin::id));
}

// Alarm 0
// trigger_event(70, {});
void game::qfl_Object_o_Leaderboard_Alarm_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Leaderboard_Alarm_0, self, other);
    frame.Line();
    RValue parameters;
    Struct_InitPlain(RValue_NewStruct(&parameters));
    frame.Call(qfl_Script_trigger_event, qfl::Real(70), parameters);
}

// Alarm 1
// if (is_undefined(global.leaderboard)) exit;
// leaderboard.Update();
// alarm[1] = 60;
void game::qfl_Object_o_Leaderboard_Alarm_1(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Leaderboard_Alarm_1, self, other);
    frame.Line();
    if (qfl::IsUndefined(Leaderboard_Manager())) return;
    frame.Line();
    frame.CallMember(Leaderboard_Manager(), var::Update);
    frame.Line();
    frame.Call(fn::alarm_set, qfl::Real(1), qfl::Real(60));
}

// Asynchronous social event
// if (!is_undefined(global.leaderboard)) leaderboard.OnAsyncEvent(async_load);
void game::qfl_Object_o_Leaderboard_Other_70(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Leaderboard_Other_70, self, other);
    frame.Line();
    if (!qfl::IsUndefined(Leaderboard_Manager()))
        frame.CallMember(Leaderboard_Manager(), var::OnAsyncEvent,
                         qfl::GetBuiltin(self, builtin::async_load));
}

// Asynchronous store event
// if (is_targeting_steam() && !is_undefined(global.leaderboard)) leaderboard.OnAsyncEvent(async_load);
void game::qfl_Object_o_Leaderboard_Other_69(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Leaderboard_Other_69, self, other);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_steam)) && !qfl::IsUndefined(Leaderboard_Manager()))
        frame.CallMember(Leaderboard_Manager(), var::OnAsyncEvent,
                         qfl::GetBuiltin(self, builtin::async_load));
}

// Clean Up
// ds_map_destroy(mAchievementIDs);
// mAchievementTracker.Cleanup();
void game::qfl_Object_o_Leaderboard_CleanUp_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Leaderboard_CleanUp_0, self, other);
    frame.Line();
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mAchievementIDs));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mAchievementTracker), var::Cleanup);
}

// function(message) {
//     if (is_undefined(global.leaderboard)) return;
//     var p = message.parameters;
//     switch (message.evt) {
//     case 60:
//         if (!leaderboard.IsUserAutheticated()) leaderboard.AutheticateUser();
//         break;
//     case 62:
//         if (<p.mode is no row of the tables>) { <console line>; break; }
//         mSessionHighscore = max(mSessionHighscore, p.gameScore);
//         if (leaderboard.IsUserAutheticated()) {
//             leaderboard.SubmitScore(mLeaderboardIDs[p.mode][0], p.gameScore);
//             leaderboard.SubmitScore(mLeaderboardIDs[p.mode][1], p.gameScore);
//             trigger_event(70, {});
//         }
//         break;
//     case 64:
//         if (!p.showall && <p.mode or p.index names no board>) { <console line>; break; }
//         if (leaderboard.IsUserAutheticated()) {
//             <open the view over a LeaderboardState>: p.showall ? leaderboard.ShowAllLeaderboards()
//                 : leaderboard.ShowLeaderboard((mPresentLeaderboardIDs ?? mLeaderboardIDs)[p.mode][p.index],
//                 p.mode);
//         } else gameStateManager.PushState(new NotSignedInState());
//         break;
//     case 66: <the same with leaderboard.ShowAchievements()>; break;
//     case 72: <the same with leaderboard.ShowDefaultView()>; break;
//     case 67: leaderboard.SubmitAchievement(p.achievementID, p.percent); break;
//     }
//     if (message.evt != 70 || leaderboard.IsUserAutheticated()) mAchievementTracker.OnEvent(message);
// }
// The flush (70) reaches the tracker only while the player is signed in: a flush while signed out
// would mark the queued achievements fulfilled although the service never took them; they stay
// queued for the first flush after the sign-in.
RValue* game::qfl_Script_o_Leaderboard_OnEvent(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Leaderboard_OnEvent, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (qfl::IsUndefined(Leaderboard_Manager())) return frame.Return();
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    const RValue evt = qfl::Get(message, var::evt);
    const RValue manager = Leaderboard_Manager();
    frame.Line();
    switch (qfl::Match(evt, qfl::Real(60), qfl::Real(62), qfl::Real(64), qfl::Real(66), qfl::Real(72),
                       qfl::Real(67)))
    {
        case 0:
            frame.Line();
            if (!Leaderboard_SignedIn(frame)) frame.CallMember(manager, var::AutheticateUser);
            break;
        case 1:
        {
            frame.Line();
            const RValue mode = qfl::Get(p, var::mode);
            if (!Leaderboard_IsIndex(frame, mode, 3))
            {
                Leaderboard_Ignored(frame, evt, mode, qfl::Undefined());
                break;
            }
            frame.Line();
            const RValue score = qfl::Get(p, var::gameScore);
            qfl::Set(self, var::mSessionHighscore,
                     frame.Call(fn::max, qfl::Get(self, var::mSessionHighscore), score));
            frame.Line();
            if (!Leaderboard_SignedIn(frame)) break;
            const RValue row = frame.Call(fn::array_get, qfl::Get(self, var::mLeaderboardIDs), mode);
            frame.Line();
            frame.CallMember(manager, var::SubmitScore, frame.Call(fn::array_get, row, qfl::Real(0)), score);
            frame.Line();
            frame.CallMember(manager, var::SubmitScore, frame.Call(fn::array_get, row, qfl::Real(1)), score);
            frame.Line();
            RValue flush;
            Struct_InitPlain(RValue_NewStruct(&flush));
            frame.Call(qfl_Script_trigger_event, qfl::Real(70), flush);
            break;
        }
        case 2:
        {
            frame.Line();
            const bool all = qfl::Truth(qfl::Get(p, var::showall));
            const RValue mode = all ? qfl::Undefined() : qfl::Get(p, var::mode);
            const RValue index = all ? qfl::Undefined() : qfl::Get(p, var::index);
            if (!all && (!Leaderboard_IsIndex(frame, mode, 3) || !Leaderboard_IsIndex(frame, index, 2)))
            {
                Leaderboard_Ignored(frame, evt, mode, index);
                break;
            }
            frame.Line();
            if (!Leaderboard_SignedIn(frame))
            {
                Leaderboard_NotSignedIn(frame);
                break;
            }
            frame.Line();
            Leaderboard_OpenView(frame,
                                 [&]
                                 {
                                     if (all) return frame.CallMember(manager, var::ShowAllLeaderboards);
                                     RValue table = qfl::Get(self, var::mPresentLeaderboardIDs);
                                     if (qfl::IsUndefined(table))
                                         table = qfl::Get(self, var::mLeaderboardIDs);
                                     const RValue board = frame.Call(
                                         fn::array_get, frame.Call(fn::array_get, table, mode), index);
                                     return frame.CallMember(manager, var::ShowLeaderboard, board, mode);
                                 });
            break;
        }
        case 3:
        case 4:
        {
            frame.Line();
            if (!Leaderboard_SignedIn(frame))
            {
                Leaderboard_NotSignedIn(frame);
                break;
            }
            frame.Line();
            const qfl::MemberName& view =
                qfl::Equal(evt, qfl::Real(66)) ? var::ShowAchievements : var::ShowDefaultView;
            Leaderboard_OpenView(frame, [&] { return frame.CallMember(manager, view); });
            break;
        }
        case 5:
            frame.Line();
            frame.CallMember(manager, var::SubmitAchievement, qfl::Get(p, var::achievementID),
                             qfl::Get(p, var::percent));
            break;
        default:
            break;
    }
    frame.Line();
    if (qfl::NotEqual(evt, qfl::Real(70)) || Leaderboard_SignedIn(frame))
        frame.CallMember(qfl::Get(self, var::mAchievementTracker), var::OnEvent, message);
    return frame.Return();
}
