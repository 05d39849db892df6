// The game service in the running game: the platform manager's extension calls and answers, the
// leaderboard object's life and bus handling, the board and achievement identifiers, the
// achievement conditions and tracker, the Android and test managers over the extension stub fake,
// and a headless run on the local game service from sign-in to stored scores and achievements.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "ExtensionStubFake.h"
#include "Extensions/GameServiceLocal.h"
#include "GameCenterRecorder.h"
#include "ServiceGame.h"
#include "Support/DS_Tables.h"

namespace
{
using gamefixture::Log;
using gamefixture::Real;
using servicegame::Answers;
using servicegame::Fields;
using servicegame::ServiceGame;

RValue ServiceReal(double d)
{
    return qfl::Real(d);
}
RValue ServiceText(const char* text)
{
    return qfl::Text(text);
}

// A built-in called on an instance (alarm_get, alarm_set, instance_destroy act on self).
RValue ServiceOn(QFLObject* instance, const char* name, std::vector<RValue> args = {})
{
    // The -1 stays in place when the name is unknown. The lookup then records a test failure and
    // the call below is skipped, so the caller gets an empty RValue and the test goes on instead
    // of calling through a bad id.
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
    RValue result;
    // The instance is passed both as self and as other, so a built-in that acts on either one
    // finds the same object.
    if (id >= 0)
        Code_Function_Call(id, &result, instance, instance, static_cast<int32_t>(args.size()), args.data());
    return result;
}

// An event map as the extensions deliver them, made by the test.
RValue ServiceMap(const Fields& fields)
{
    // The helper never destroys the map it makes. Whoever receives it decides how long it lives,
    // which matters in the test that compares the number of live maps before and after.
    const RValue map = gamefixture::Builtin("ds_map_create");
    for (const auto& [key, value] : fields)
        gamefixture::Builtin("ds_map_add", {map, qfl::Text(key.c_str()), value});
    return map;
}

int32_t ServiceMapCount()
{
    // Only the return value of the statistics call is used. The two variables exist because the
    // call wants somewhere to write.
    int32_t highest = 0, count = 0;
    return DS_MapStats(&highest, &count);
}

std::vector<std::string> ServiceBus()
{
    // The log is shared by all sources and told apart by prefix: "bus:" for bus events, "mgr:" for
    // calls on the fake manager, "cond:" for tracker conditions. A new kind of entry needs a
    // prefix of its own, or it turns up in these filtered lists.
    return ServiceGame::LogOf("bus:");
}
std::vector<std::string> ServiceCalls()
{
    return ServiceGame::LogOf("mgr:");
}
} // namespace

// The platform manager makes each call with the fixed arguments and turns each answer type into its
// bus event with the answer's "success" as it came (a sign-in only counts when authenticated);
// other maps change nothing, and only a sign-in answer stops the next sign-in request.
TEST(GameService, ThePlatformManagerCallsTheServiceAndPostsItsAnswers)
{
    ServiceGame s;
    ASSERT_TRUE(s.Ready());
    GameCenterRecorder center;
    // Scripted to 0 so that the manager's sign-in question gets a definite no. The first
    // expectation below rests on it.
    center.Answer("GameCenter_LocalPlayer_IsAuthenticated", 0);
    const RValue manager = s.game.Keep(s.F().New(game::cls::IOSLeaderboard));

    EXPECT_FALSE(qfl::Truth(s.F().CallMember(manager, game::var::IsUserAutheticated)));
    s.F().CallMember(manager, game::var::SubmitScore, ServiceText("b"), ServiceReal(50));
    // No answer is scripted for this view, and the manager still returns 1. The default view
    // further down is scripted to 0, so the two results together show that the manager hands back
    // the service's answer rather than a constant.
    const RValue shown =
        s.F().CallMember(manager, game::var::ShowLeaderboard, ServiceText("b"), ServiceReal(2));
    s.F().CallMember(manager, game::var::SubmitAchievement, ServiceText("a"), ServiceReal(100));
    center.Answer("GameCenter_PresentView_Default", 0);
    const RValue notShown = s.F().CallMember(manager, game::var::ShowDefaultView);
    s.F().CallMember(manager, game::var::AutheticateUser);
    // An assertion rather than an expectation, because the lines below index into the list. The
    // sixth call is the sign-in request itself: the manager has seen no sign-in answer yet, so
    // nothing holds the request back.
    ASSERT_EQ(center.Calls().size(), 6u);
    EXPECT_EQ(center.Names(), (std::vector<std::string>{
                                  "GameCenter_LocalPlayer_IsAuthenticated", "GameCenter_Leaderboard_Submit",
                                  "GameCenter_PresentView_Leaderboard", "GameCenter_Achievement_Report",
                                  "GameCenter_PresentView_Default", "GameCenter_LocalPlayer_Authenticate"}));
    const auto& calls = center.Calls();
    EXPECT_EQ(calls[1].Text(0), "b");
    EXPECT_EQ(calls[1].Real(1), 50);
    // The caller gave only a board and a score, so the third argument comes from the manager
    // itself: -4 for a score, and 1 for both the leaderboard view and the achievement report
    // below.
    EXPECT_EQ(calls[1].Real(2), -4);
    EXPECT_EQ(calls[2].Text(0), "b");
    EXPECT_EQ(calls[2].Real(1), 2);
    EXPECT_EQ(calls[2].Real(2), 1);
    EXPECT_EQ(calls[3].Text(0), "a");
    EXPECT_EQ(calls[3].Real(1), 100);
    EXPECT_EQ(calls[3].Real(2), 1);
    EXPECT_EQ(Real(shown), 1);
    EXPECT_EQ(Real(notShown), 0) << "a view the service did not make is reported";

    struct Case
    {
        const char* what;
        Fields map;
        // The exact bus lines expected after one frame. An empty list means the answer must post
        // nothing at all.
        std::vector<std::string> bus;
        // Expected value of the manager's signInPrompted flag. The same value decides whether a
        // later sign-in request may still reach the service.
        bool prompted;
    };
    // The texts keep numbers and booleans apart. A copied "success" prints as 1.0 or 0.0, while
    // the presenting_view row prints false although its map says 1: there the manager puts in its
    // own boolean, since presenting the view is not yet a sign-in. Failed answers are posted too,
    // as the score row shows with 0.0.
    const Case cases[] = {
        {"signed in",
         {{"type", ServiceText("GameCenter_Authenticate")},
          {"authentication_state", ServiceText("authenticated")},
          {"success", ServiceReal(1)}},
         {"bus:61 {\"success\":1.0}"},
         true},
        {"sign-in failed",
         {{"type", ServiceText("GameCenter_Authenticate")},
          {"authentication_state", ServiceText("unknown")},
          {"success", ServiceReal(0)},
          {"error_code", ServiceReal(3)}},
         {"bus:61 {\"success\":0.0}"},
         true},
        {"sign-in view presented",
         {{"type", ServiceText("GameCenter_Authenticate")},
          {"authentication_state", ServiceText("presenting_view")},
          {"success", ServiceReal(1)}},
         {"bus:61 {\"success\":false}"},
         true},
        {"score failed",
         {{"type", ServiceText("GameCenter_Leaderboard_Submit")}, {"success", ServiceReal(0)}},
         {"bus:63 {\"success\":0.0}"},
         false},
        {"achievements loaded",
         {{"type", ServiceText("GameCenter_Achievement_Load")}, {"success", ServiceReal(1)}},
         {"bus:69 {\"success\":1.0}"},
         false},
        {"achievement reported",
         {{"type", ServiceText("GameCenter_Achievement_Report")}, {"success", ServiceReal(1)}},
         {"bus:68 {\"success\":1.0}"},
         false},
        {"reset",
         {{"type", ServiceText("GameCenter_Achievement_ResetAll")}, {"success", ServiceReal(1)}},
         {},
         false},
        {"view closed",
         {{"type", ServiceText("GameCenter_PresentView_DidFinish")}, {"success", ServiceReal(0)}},
         {"bus:73 -4.0"},
         false},
        {"ads",
         {{"type", ServiceText("AdMob_Interstitial_OnLoaded")}, {"unit_id", ServiceText("u")}},
         {},
         false},
        {"saved games",
         {{"type", ServiceText("GameCenter_SavedGames_Fetch")}, {"success", ServiceReal(1)}},
         {},
         false},
        {"no type", {{"success", ServiceReal(1)}}, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // signInPrompted stays set once a sign-in answer has arrived, so a manager shared between
        // rows would carry the flag from the first row into all later ones.
        const RValue fresh = s.game.Keep(s.F().New(game::cls::IOSLeaderboard));
        Log().clear();
        // The map goes straight into the manager's handler, not through the asynchronous event
        // queue, so this test covers the translation alone. The frame after it is needed because
        // the bus delivers posted events only when the game steps.
        s.F().CallMember(fresh, game::var::OnAsyncEvent, ServiceMap(c.map));
        s.game.Frames(1);
        EXPECT_EQ(ServiceBus(), c.bus);
        EXPECT_EQ(qfl::Truth(qfl::Get(fresh, game::var::signInPrompted)), c.prompted);
        // Drops the calls recorded so far, so that the count below is only about the request that
        // follows: 0 calls when the row was a sign-in answer, 1 otherwise.
        center.Clear();
        s.F().CallMember(fresh, game::var::AutheticateUser);
        EXPECT_EQ(center.Calls().size(), c.prompted ? 0u : 1u)
            << "a sign-in answer ends the sign-in requests";
    }
}

// Create builds 28 ids and 28 profiles in key order, sets alarm 1 to 60 and joins the listeners
// once; the alarm updates the manager every 60 steps, alarm 0 posts the flush, the store's
// asynchronous event does nothing on this target, and Clean Up frees the object's maps.
TEST(GameService, TheLeaderboardObjectsLifeFromCreateToCleanUp)
{
    ServiceGame s;
    ASSERT_TRUE(s.Ready());
    const gamefixture::UndrawnFrames undrawn; // the objects, maps, log and bus are read
    // The fixture already has a leaderboard object with maps and a listener entry of its own. It
    // has to go before the counts are taken, or the "+ 1" and "+ 2" below would be measured from a
    // baseline that includes it.
    ServiceOn(s.ObjectSelf(), "instance_destroy");
    const int32_t maps = ServiceMapCount();
    const RValue gameManager =
        s.F().Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), ServiceReal(0));
    const RValue listeners = qfl::Get(gameManager, game::var::mListeners);
    const int32_t listening = gamefixture::Number(s.F().Call(game::fn::ds_list_size, listeners));

    const RValue id = s.F().Call(game::qfl_Script_instance_create, ServiceReal(0), ServiceReal(0),
                                 game::obj::o_Leaderboard.Ref());
    QFLObject* object = qfl::ToObject(id);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Real(ServiceOn(object, "alarm_get", {ServiceReal(1)})), 60);
    // Exactly one more entry than before shows that Create joins the bus once. A second entry
    // would have the object handle the same event twice.
    EXPECT_EQ(gamefixture::Number(s.F().Call(game::fn::ds_list_size, listeners)), listening + 1);
    EXPECT_EQ(ServiceMapCount(), maps + 2) << "the ids and the tracker's queue";
    const RValue ids = qfl::Get(object, game::var::mAchievementIDs);
    EXPECT_EQ(Real(s.F().Call(game::fn::ds_map_size, ids)), 28);
    const RValue profiles =
        qfl::Get(qfl::Get(object, game::var::mAchievementTracker), game::var::mAchievements);
    ASSERT_EQ(Real(s.F().Call(game::fn::array_length, profiles)), 28);
    // Compares two separate structures: the id map, looked up by key, and the tracker's profile
    // array, read by position. They have to agree because other code treats the array index as the
    // achievement key, as the condition test does with its sets of keys.
    for (int32_t key = 0; key < 28; ++key)
        EXPECT_EQ(TextOf(qfl::Get(s.F().Call(game::fn::array_get, profiles, ServiceReal(key)),
                                  game::var::idString)),
                  TextOf(s.F().Call(game::fn::ds_map_find_value, ids, ServiceReal(key))))
            << key;
    // Read before the fake manager takes over, since this is about the manager that Create itself
    // put into the global.
    EXPECT_STREQ(qfl::ToObject(qfl::Global(game::glob::leaderboard))->m_className, "IOSLeaderboard");

    s.UseFakeManager();
    Log().clear();
    s.game.Frames(300);
    // The alarm runs every 60 steps, so 300 frames give 300 / 60 = 5 updates. A single update
    // would mean that the alarm is not set again after it fires.
    EXPECT_EQ(ServiceGame::LogOf("mgr:Update").size(), 5u);

    Log().clear();
    // Alarm 0 is armed by hand to fire on the next step. Two frames leave room for the alarm to
    // fire and for the bus to deliver what it posted.
    ServiceOn(object, "alarm_set", {ServiceReal(0), ServiceReal(1)});
    s.game.Frames(2);
    EXPECT_EQ(ServiceBus(), (std::vector<std::string>{"bus:70 {}"}));

    Log().clear();
    const int32_t map = gamefixture::Number(ServiceMap({{"event_type", ServiceText("leaderboard_upload")}}));
    // This posts the store's kind of event, which must not reach the manager. The extension answer
    // posted right after it is the counterpart: it does reach the manager, so the empty log here
    // is not just a sign of a dead event path.
    AsyncEvent_PostKind(map, 69);
    s.game.Frames(1);
    EXPECT_TRUE(ServiceGame::LogOf("mgr:OnAsyncEvent").empty());
    ExtensionStubFake::Post({{"type", std::string("GameCenter_Achievement_Load")}});
    s.game.Frames(1);
    EXPECT_EQ(ServiceGame::LogOf("mgr:OnAsyncEvent").size(), 1u);

    ServiceOn(object, "instance_destroy");
    // Back to the count taken before Create. This covers the object's own two maps and also the
    // event maps posted in between, which must be gone by now as well.
    EXPECT_EQ(ServiceMapCount(), maps);
}

// The bus handler, one row per event: what it asks of the manager, what it pushes, the session
// high score and the flush it posts.
TEST(GameService, TheLeaderboardObjectTurnsBusEventsIntoManagerCalls)
{
    ServiceGame s;
    ASSERT_TRUE(s.Ready());
    s.UseFakeManager();
    QFLObject* object = s.ObjectSelf();
    // A plain state at the bottom of the stack. Whatever the handler pushes appears after
    // "GameState", so the expected stacks show pushes directly.
    const RValue base = s.game.State("S");
    struct Case
    {
        const char* what;
        bool signedIn;
        double evt;
        Fields parameters;
        // Put into the object's mSessionHighscore before the event, so that a row can show both a
        // raise (20 to 50) and a higher value being kept (50 stays 50 for a score of 30).
        double highscoreBefore;
        // The complete list of manager calls in order. Since the whole list is compared, a row
        // also proves which calls are not made.
        std::vector<std::string> calls;
        std::vector<std::string> stack;
        double highscoreAfter;
        bool flushed;
        // What the fake manager returns when asked to show a view. Left undefined, the view counts
        // as shown and LeaderboardState is pushed; only the row with 0 suppresses the push.
        RValue viewResult = RValue();
        // Text that must appear on the console, or null for rows that make no claim about the
        // console.
        const char* console = nullptr;
    };
    // A board is picked as ids[mode][index], with index 0 for all-time and 1 for daily: mode 0 and
    // index 1 give grp.raveduvar_daily_highscores, and the mode goes along as the second argument.
    // With showall set, index 7 and mode 9 do no harm because they are not looked at. The last two
    // rows leave the table (mode 3, index 2). They are dropped before the sign-in is even asked
    // about, which is why the high score stays 10 for a score of 80.
    const std::vector<Case> cases = {
        {"62 signed out raises only the session high score",
         false,
         62,
         {{"gameScore", ServiceReal(50)}, {"mode", ServiceReal(1)}},
         20,
         {"mgr:IsUserAutheticated()"},
         {"GameState"},
         50,
         false},
        {"62 signed in submits all-time then daily, also a lower score",
         true,
         62,
         {{"gameScore", ServiceReal(30)}, {"mode", ServiceReal(2)}},
         50,
         {"mgr:IsUserAutheticated()", "mgr:SubmitScore(grp.barrage_all_time_highscores,30)",
          "mgr:SubmitScore(grp.barrage_daily_highscores,30)", "mgr:IsUserAutheticated()"},
         {"GameState"},
         50,
         true},
        {"64 showall",
         true,
         64,
         {{"showall", qfl::Bool(true)}, {"index", ServiceReal(7)}, {"mode", ServiceReal(9)}},
         0,
         {"mgr:IsUserAutheticated()", "mgr:ShowAllLeaderboards()"},
         {"GameState", "LeaderboardState"},
         0,
         false},
        {"64 a board",
         true,
         64,
         {{"showall", qfl::Bool(false)}, {"index", ServiceReal(1)}, {"mode", ServiceReal(0)}},
         0,
         {"mgr:IsUserAutheticated()", "mgr:ShowLeaderboard(grp.raveduvar_daily_highscores,0)"},
         {"GameState", "LeaderboardState"},
         0,
         false},
        {"64 a view the service did not make",
         true,
         64,
         {{"showall", qfl::Bool(false)}, {"index", ServiceReal(0)}, {"mode", ServiceReal(1)}},
         0,
         {"mgr:IsUserAutheticated()", "mgr:ShowLeaderboard(grp.phantom_all_time_highscore,1)"},
         {"GameState"},
         0,
         false,
         ServiceReal(0)},
        {"64 signed out",
         false,
         64,
         {{"showall", qfl::Bool(true)}},
         0,
         {"mgr:IsUserAutheticated()"},
         {"GameState", "NotSignedInState"},
         0,
         false},
        {"66 signed in",
         true,
         66,
         {},
         0,
         {"mgr:IsUserAutheticated()", "mgr:ShowAchievements()"},
         {"GameState", "LeaderboardState"},
         0,
         false},
        {"66 signed out",
         false,
         66,
         {},
         0,
         {"mgr:IsUserAutheticated()"},
         {"GameState", "NotSignedInState"},
         0,
         false},
        {"72 signed in",
         true,
         72,
         {},
         0,
         {"mgr:IsUserAutheticated()", "mgr:ShowDefaultView()"},
         {"GameState", "LeaderboardState"},
         0,
         false},
        {"72 signed out",
         false,
         72,
         {},
         0,
         {"mgr:IsUserAutheticated()"},
         {"GameState", "NotSignedInState"},
         0,
         false},
        {"67 signed out still reports",
         false,
         67,
         {{"achievementID", ServiceText("grp.x")}, {"percent", ServiceReal(50)}},
         0,
         {"mgr:SubmitAchievement(grp.x,50)"},
         {"GameState"},
         0,
         false},
        {"60 signed in", true, 60, {}, 0, {"mgr:IsUserAutheticated()"}, {"GameState"}, 0, false},
        {"60 signed out",
         false,
         60,
         {},
         0,
         {"mgr:IsUserAutheticated()", "mgr:AutheticateUser()"},
         {"GameState"},
         0,
         false},
        {"61", true, 61, {{"success", ServiceReal(1)}}, 0, {}, {"GameState"}, 0, false},
        {"62 mode 3",
         true,
         62,
         {{"gameScore", ServiceReal(80)}, {"mode", ServiceReal(3)}},
         10,
         {},
         {"GameState"},
         10,
         false,
         RValue(),
         "o_Leaderboard: bus event 62 names no board (mode 3, index undefined): ignored"},
        {"64 index 2",
         true,
         64,
         {{"showall", qfl::Bool(false)}, {"index", ServiceReal(2)}, {"mode", ServiceReal(0)}},
         0,
         {},
         {"GameState"},
         0,
         false,
         RValue(),
         "o_Leaderboard: bus event 64 names no board (mode 0, index 2): ignored"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An earlier row may have left LeaderboardState or NotSignedInState on the stack, so it is
        // rebuilt for each row.
        s.ClearStack();
        s.Push(base);
        Answers().signedIn = c.signedIn;
        Answers().viewResult = c.viewResult;
        qfl::Set(object, game::var::mSessionHighscore, ServiceReal(c.highscoreBefore));
        // Events 60 and 66 without fields are posted with the plain value -4 instead of a struct,
        // so the handler must not read members from their parameters. Other rows without fields
        // get an empty struct.
        const RValue parameters =
            c.parameters.empty() && (c.evt == 60 || c.evt == 66) ? ServiceReal(-4) : s.Struct(c.parameters);
        Log().clear();
        // Created before the event is posted, because the message is written while the frame below
        // runs.
        ConsoleCapture console;
        s.Post(c.evt, parameters);
        s.game.Frames(1);
        EXPECT_EQ(ServiceCalls(), c.calls);
        EXPECT_EQ(s.Stack(), c.stack);
        EXPECT_EQ(Real(qfl::Get(object, game::var::mSessionHighscore)), c.highscoreAfter);
        const std::vector<std::string> bus = ServiceBus();
        // Counted instead of comparing the whole bus log, which can hold other events besides the
        // flush, such as the one the test posted.
        EXPECT_EQ(std::count(bus.begin(), bus.end(), "bus:70 {}"), c.flushed ? 1 : 0);
        if (c.console != nullptr)
        {
            EXPECT_NE(console.Text().find(c.console), std::string::npos) << console.Text();
        }
    }
}

// The six board ids and the 28 achievement ids are the service's own, byte for byte.
TEST(GameService, TheBoardAndAchievementIdsAreTheServicesOwn)
{
    ServiceGame s;
    ASSERT_TRUE(s.Ready());
    // The endings are not uniform. The all-time ids of raveduvar and phantom end in "highscore",
    // the other four in "highscores". They must stay as they are, since an id that differs by one
    // letter names a different board.
    const char* const boards[] = {"grp.raveduvar_all_time_highscore", "grp.raveduvar_daily_highscores",
                                  "grp.phantom_all_time_highscore",   "grp.phantom_daily_highscores",
                                  "grp.barrage_all_time_highscores",  "grp.barrage_daily_highscores"};
    // The ids used for views are a second table. The first four lack the "grp." prefix that the
    // submitting ids have, while the two barrage ids are the same in both tables. The tables
    // therefore cannot be derived from each other by adding or cutting a prefix.
    const char* const views[] = {"raveduvar_all_time_highscore",    "raveduvar_daily_highscores",
                                 "phantom_all_time_highscore",      "phantom_daily_highscores",
                                 "grp.barrage_all_time_highscores", "grp.barrage_daily_highscores"};
    // The position in this list is the achievement key, so entries may not be reordered or
    // inserted in the middle. The condition test names achievements by these positions, for
    // example 15 for grp.hoops_hero and 26 for grp.night_of_horrors.
    const char* const achievements[] = {"grp.ultimate_being",
                                        "grp.ultimate_phantom",
                                        "grp.combo_3_rotodiscs",
                                        "grp.combo_4_rotodiscs",
                                        "grp.combo_5_rotodiscs",
                                        "grp.sudden_death",
                                        "grp.total_100_rotodiscs",
                                        "grp.total_1000_rotodiscs",
                                        "grp.total_10000_rotodiscs",
                                        "grp.unlocked_10_skins",
                                        "grp.unlocked_25_skins",
                                        "grp.unlocked_50_skins",
                                        "grp.swimming_with_the_fishes",
                                        "grp.lion_city_stroll",
                                        "grp.a_festive_season",
                                        "grp.hoops_hero",
                                        "grp.sweet_tooth",
                                        "grp.stealthy_time",
                                        "grp.desert_rodent",
                                        "grp.forest_guardian",
                                        "grp.beach_ball_bonanza",
                                        "grp.controversial_food_topping",
                                        "grp.ultimate_barrage",
                                        "grp.fast_food_combo",
                                        "grp.precious_drop_on_dry_land",
                                        "grp.playing_fetch",
                                        "grp.night_of_horrors",
                                        "grp.boo_this_clown"};
    QFLObject* object = s.ObjectSelf();
    // The second table is not stored on the object. It comes from the script called just below.
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(object, game::var::mPresentLeaderboardIDs)));
    const RValue tables[] = {qfl::Get(object, game::var::mLeaderboardIDs),
                             s.F().Call(game::qfl_Script_leaderboard_view_ids)};
    for (int32_t t = 0; t < 2; ++t)
    {
        ASSERT_EQ(Real(s.F().Call(game::fn::array_length, tables[t])), 3);
        for (int32_t mode = 0; mode < 3; ++mode)
        {
            const RValue row = s.F().Call(game::fn::array_get, tables[t], ServiceReal(mode));
            ASSERT_EQ(Real(s.F().Call(game::fn::array_length, row)), 2);
            // The flat lists above hold two ids per mode, hence mode * 2 + column: mode 1 with
            // column 1 reads entry 3, the daily phantom board.
            for (int32_t column = 0; column < 2; ++column)
                EXPECT_EQ(TextOf(s.F().Call(game::fn::array_get, row, ServiceReal(column))),
                          (t == 0 ? boards : views)[mode * 2 + column]);
        }
    }
    const RValue ids = qfl::Get(object, game::var::mAchievementIDs);
    for (int32_t key = 0; key < 28; ++key)
        EXPECT_EQ(TextOf(s.F().Call(game::fn::ds_map_find_value, ids, ServiceReal(key))), achievements[key])
            << key;
    const RValue names = qfl::Get(object, game::var::mLeaderboardNames);
    EXPECT_EQ(TextOf(s.F().Call(game::fn::array_get, names, ServiceReal(2))), "mode_barrage@en");
}

// Each row: a bus message and the save record, and the set of achievement keys whose conditions
// answer 100 (all others answer 0).
TEST(GameService, TheAchievementConditionsCompleteOnTheirEventsAndTests)
{
    ServiceGame s;
    ASSERT_TRUE(s.Ready());
    // This variable is captured by reference in the rows below and assigned again for each row.
    // The setters therefore write into the record that is current when they run, not into the one
    // found here.
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    // Fetched once for all rows. The conditions must look up the global save record each time they
    // run, because that record is replaced between rows while the profiles stay the same.
    const RValue profiles =
        qfl::Get(qfl::Get(s.ObjectSelf(), game::var::mAchievementTracker), game::var::mAchievements);
    // Builds an array of n zeros. The conditions tested with it depend on how many elements there
    // are, not on what they hold.
    auto items = [&](int n)
    { return s.game.Keep(s.F().Call(game::fn::array_create, ServiceReal(n), ServiceReal(0))); };
    auto game26 = [&](double c, double r, double b)
    {
        return s.Struct(
            {{"charIndex", ServiceReal(c)}, {"rotodiscIndex", ServiceReal(r)}, {"bgIndex", ServiceReal(b)}});
    };
    struct Case
    {
        const char* what;
        double evt;
        RValue parameters;
        // Prepares the save record for the row. It may be empty, in which case the defaults set in
        // the loop apply.
        std::function<void()> save;
        // The complete set of keys that must answer 100, so a row also fails when an unrelated
        // achievement completes.
        std::set<int32_t> done;
    };
    const RValue none = ServiceReal(-4);
    // The skin rows add up three lists, two of which hold one item by default: 10 + 1 + 1 = 12
    // completes nothing, 11 + 1 + 1 = 13 completes key 9. The save values count only on certain
    // events: a high score of 100 completes key 0 on 62 and 71 but not on 26, and 100 rotodiscs
    // complete key 6 on 62 but not on 71.
    const std::vector<Case> cases = {
        {"26 hoops hero on any background", 26, game26(25, 4, 99), {}, {15}},
        {"26 sweet tooth with any character", 26, game26(99, 25, 12), {}, {16}},
        {"26 sweet tooth's first rotodisc", 26, game26(0, 24, 12), {}, {16}},
        {"26 night of horrors, second character", 26, game26(33, 18, 14), {}, {26}},
        {"26 beach ball needs all three", 26, game26(36, 23, 3), {}, {}},
        {"11 three", 11, s.Struct({{"array", items(3)}, {"hypeMode", qfl::Bool(false)}}), {}, {2}},
        {"11 four", 11, s.Struct({{"array", items(4)}}), {}, {3}},
        {"11 five", 11, s.Struct({{"array", items(5)}}), {}, {4}},
        {"11 not an array", 11, s.Struct({{"array", ServiceReal(5)}}), {}, {}},
        {"71 with 12 items",
         71,
         s.Struct({}),
         [&] { qfl::Set(save, game::var::unlockedCharacters, items(10)); },
         {}},
        {"71 with 13 items",
         71,
         s.Struct({}),
         [&] { qfl::Set(save, game::var::unlockedCharacters, items(11)); },
         {9}},
        {"45 with 13 items, rotodiscs no array",
         45,
         none,
         [&]
         {
             // With the rotodiscs turned into a text they count 0, so 12 + 0 + 1 = 13 again meets
             // the condition. The row shows that a list of the wrong type neither stops the sum
             // nor adds the length of the text.
             qfl::Set(save, game::var::unlockedCharacters, items(12));
             qfl::Set(save, game::var::unlockedRotodiscs, ServiceText("x"));
         },
         {9}},
        {"62 with highscore 100",
         62,
         s.Struct({{"gameScore", ServiceReal(1)}, {"mode", ServiceReal(0)}}),
         [&] { qfl::Set(save, game::var::highscore, ServiceReal(100)); },
         {0}},
        {"71 with highscore 100",
         71,
         s.Struct({}),
         [&] { qfl::Set(save, game::var::highscore, ServiceReal(100)); },
         {0}},
        {"26 with highscore 100",
         26,
         game26(0, 0, 0),
         [&] { qfl::Set(save, game::var::highscore, ServiceReal(100)); },
         {}},
        {"62 with 100 rotodiscs over the modes",
         62,
         s.Struct({}),
         [&]
         {
             // None of the three totals reaches 100 alone. Only the sum 40 + 30 + 30 does, so the
             // condition has to add the modes together.
             qfl::Set(save, game::var::totalRotos, ServiceReal(40));
             qfl::Set(save, game::var::phantomTotalRotos, ServiceReal(30));
             qfl::Set(save, game::var::barrageTotalRotos, ServiceReal(30));
         },
         {6}},
        {"71 with 100 rotodiscs",
         71,
         s.Struct({}),
         [&] { qfl::Set(save, game::var::totalRotos, ServiceReal(100)); },
         {}},
        {"22 always", 22, none, {}, {5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new record for each row, because high scores and totals set by one row would otherwise
        // complete achievements in the next.
        qfl::SetGlobal(game::glob::saveData, s.F().New(game::cls::GameSaveData));
        save = qfl::ToObject(qfl::Global(game::glob::saveData));
        // One item in each of the three lists gives a known total of 3, well below the 13 that
        // completes key 9.
        qfl::Set(save, game::var::unlockedCharacters, items(1));
        qfl::Set(save, game::var::unlockedRotodiscs, items(1));
        qfl::Set(save, game::var::unlockedBackgrounds, items(1));
        // The check is needed because calling an empty std::function throws.
        if (c.save) c.save();
        const RValue message = s.Message(c.evt, c.parameters);
        std::set<int32_t> done;
        for (int32_t key = 0; key < 28; ++key)
        {
            const RValue profile = s.F().Call(game::fn::array_get, profiles, ServiceReal(key));
            // The profile's own handler is called, not the tracker's. The tracker's rule of
            // skipping fulfilled achievements is thus out of play, and the same profile can answer
            // 100 in several rows.
            const double answer = Real(s.F().CallMember(profile, game::var::OnEvent, message));
            EXPECT_TRUE(answer == 0 || answer == 100) << key;
            if (answer == 100) done.insert(key);
        }
        EXPECT_EQ(done, c.done);
    }
    // Works on the record of the last row, which is still the global one. The sum is 4 characters
    // + 2 backgrounds + 0 for the number in place of a list = 6.
    qfl::Set(save, game::var::unlockedRotodiscs, ServiceReal(0));
    qfl::Set(save, game::var::unlockedCharacters, items(4));
    qfl::Set(save, game::var::unlockedBackgrounds, items(2));
    EXPECT_EQ(Real(s.F().CallMember(s.ObjectSelf(), game::var::GetTotalSkins)), 6) << "a non-array counts 0";
}

namespace
{
// A tracker condition: answers the profile's own "answer" member (0 when it has none) and logs
// "cond:<id>:<evt>".
void ServiceTrackerCondition(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    // Tolerates a call without a message by logging "?", so a wrong call shows up as a readable
    // log line rather than an access past the arguments.
    const std::string evt = argc > 0 ? TextOf(qfl::Get(args[0], game::var::evt)) : "?";
    Log().push_back("cond:" + TextOf(qfl::Get(self, game::var::idString)) + ":" + evt);
    const RValue profile = qfl::Object(self);
    // Self is the profile being evaluated. One native function can therefore serve all test
    // profiles, with the answer kept on the profile instead of in shared state. Reading it by name
    // gives undefined when the test never set one, and that counts as 0 below.
    const RValue answer = gamefixture::Builtin("variable_struct_get", {profile, qfl::Text("answer")});
    *result = qfl::IsUndefined(answer) ? qfl::Real(0) : answer;
}

// A tracker of its own with profiles of the given ids, whose conditions answer what the test sets.
struct ServiceTracker
{
    // Held by reference, so the game must outlive the tracker. The tests ensure this by creating
    // the tracker in an inner block.
    ServiceGame& s;
    RValue tracker;
    explicit ServiceTracker(ServiceGame& game, const std::vector<const char*>& ids) : s(game)
    {
        int32_t id = -1;
        // Function registration outlasts a single tracker, and one test builds several. The lookup
        // keeps the same name from being registered again.
        if (!Code_Function_Find("test_tracker_condition", &id))
            Code_Function_Add("test_tracker_condition", ServiceTrackerCondition, 1);
        tracker = s.game.Keep(s.F().New(game::cls::AchievementTracker));
        for (const char* name : ids)
            s.F().CallMember(tracker, game::var::AddAchievement, qfl::Text(name),
                             gamefixture::BuiltinId("test_tracker_condition"));
    }
    RValue Profile(int32_t i)
    {
        // The index is the position in the id list given to the constructor, since the
        // achievements are added in that order. This is what tells two profiles with the same id
        // apart.
        return s.F().Call(game::fn::array_get, qfl::Get(tracker, game::var::mAchievements), qfl::Real(i));
    }
    void Answer(int32_t i, double percent)
    {
        gamefixture::Builtin("variable_struct_set", {Profile(i), qfl::Text("answer"), qfl::Real(percent)});
    }
    // Goes directly to the tracker and not over the bus, so the conditions have run and the queue
    // has changed by the time it returns.
    void Event(double evt) { s.F().CallMember(tracker, game::var::OnEvent, s.Message(evt, qfl::Real(-4))); }
    RValue Queue() { return qfl::Get(tracker, game::var::mAchievementsToReport); }
    double Queued() { return Real(s.F().Call(game::fn::ds_map_size, Queue())); }
    // The reports the last flush posted, as the bus delivers them in the next frame.
    std::vector<std::string> Reports()
    {
        // The log is cleared after the flush has posted its reports but before the bus delivers
        // them. Call this straight after the flush: a frame run in between would deliver the
        // reports too early, and the clearing would then throw them away.
        Log().clear();
        s.game.Frames(1);
        return ServiceGame::LogOf("bus:67");
    }
};
} // namespace

// The tracker's rules: one report per queued id, nothing for an empty flush, no evaluation once
// fulfilled, the flush never evaluated, the highest progress kept, the last stored profile of a
// repeated id reported, and the reports in the queue map's own order.
TEST(GameService, TheTrackerQueuesProgressAndReportsItOnTheFlush)
{
    ServiceGame s;
    ASSERT_TRUE(s.Ready());
    // The reports do not end with this tracker. The game's own leaderboard object also listens on
    // the bus and passes event 67 to the manager, so the fake has to stand there.
    s.UseFakeManager();
    {
        // Only "a" gets an answer. "b" keeps the default 0 and shows that a condition without
        // progress is evaluated but never queued.
        ServiceTracker t(s, {"a", "b"});
        t.Answer(0, 100);
        t.Event(26);
        // The same event twice before a flush. The queue is keyed by id, so its size stays 1 and a
        // single report follows.
        t.Event(26);
        EXPECT_EQ(t.Queued(), 1);
        t.Event(70);
        EXPECT_EQ(t.Reports(),
                  (std::vector<std::string>{"bus:67 {\"achievementID\":\"a\",\"percent\":100.0}"}));
        EXPECT_TRUE(qfl::Truth(qfl::Get(t.Profile(0), game::var::fulfilled)));
        EXPECT_EQ(t.Queued(), 0);
        t.Event(70);
        EXPECT_TRUE(t.Reports().empty()) << "an empty flush posts nothing";
        // Both events run, but one log line is expected: "b" on 26. "a" is skipped because it is
        // fulfilled, and 70 reaches no condition at all.
        Log().clear();
        t.Event(26);
        t.Event(70);
        EXPECT_EQ(ServiceGame::LogOf("cond:"), (std::vector<std::string>{"cond:b:26"}))
            << "a fulfilled achievement is not evaluated, the flush never";
    }
    {
        ServiceTracker t(s, {"half"});
        t.Answer(0, 50);
        t.Event(11);
        // Progress falls from 50 to 30. The profile keeps 50, and the report sends that kept
        // value, not the latest answer.
        t.Answer(0, 30);
        t.Event(11);
        EXPECT_EQ(Real(qfl::Get(t.Profile(0), game::var::percent)), 50);
        t.Event(70);
        EXPECT_EQ(t.Reports(),
                  (std::vector<std::string>{"bus:67 {\"achievementID\":\"half\",\"percent\":50.0}"}));
        EXPECT_FALSE(qfl::Truth(qfl::Get(t.Profile(0), game::var::fulfilled)));
        t.Answer(0, 0);
        t.Event(11);
        EXPECT_EQ(t.Queued(), 0) << "a zero neither lowers nor queues";
        // 30 is below the 50 already reported, yet it queues the profile again, because the answer
        // is above zero and the achievement is not fulfilled. The report then repeats 50, the
        // highest value seen.
        t.Answer(0, 30);
        t.Event(11);
        EXPECT_EQ(t.Queued(), 1) << "queued again after a report below 100";
        t.Event(70);
        EXPECT_EQ(t.Reports(),
                  (std::vector<std::string>{"bus:67 {\"achievementID\":\"half\",\"percent\":50.0}"}));
    }
    {
        ServiceTracker t(s, {"dup", "dup"});
        t.Answer(0, 40);
        // Both profiles are evaluated and both queue themselves under "dup". The second one
        // replaces the first, leaving one entry that points to the profile with 60.
        t.Answer(1, 60);
        Log().clear();
        t.Event(22);
        EXPECT_EQ(ServiceGame::LogOf("cond:"), (std::vector<std::string>{"cond:dup:22", "cond:dup:22"}));
        EXPECT_EQ(t.Queued(), 1);
        EXPECT_TRUE(
            qfl::Equal(s.F().Call(game::fn::ds_map_find_value, t.Queue(), qfl::Text("dup")), t.Profile(1)));
    }
    {
        const std::vector<const char*> ids = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7"};
        ServiceTracker t(s, ids);
        for (int32_t i = 0; i < 8; ++i)
            t.Answer(i, 100);
        t.Event(26);
        // The expected order is read from the queue before the flush, since the flush empties it.
        // Map order need not be the order of insertion, so writing k0 to k7 here would test the
        // wrong thing.
        std::vector<std::string> expected;
        RValue key = s.F().Call(game::fn::ds_map_find_first, t.Queue());
        for (int32_t i = 0; i < 8; ++i)
        {
            expected.push_back("bus:67 {\"achievementID\":\"" + TextOf(key) + "\",\"percent\":100.0}");
            key = s.F().Call(game::fn::ds_map_find_next, t.Queue(), key);
        }
        t.Event(70);
        EXPECT_EQ(t.Reports(), expected);
    }
}

// While the player is signed out the flush does not reach the tracker: what the game completed
// stays queued and is reported by the first flush after the sign-in.
TEST(GameService, AchievementsCompletedWhileSignedOutWaitForTheSignIn)
{
    ServiceGame s;
    ASSERT_TRUE(s.Ready());
    s.UseFakeManager();
    // This is the object's real tracker with the real conditions, unlike the test trackers above,
    // so events must travel over the bus to reach it.
    const RValue tracker = qfl::Get(s.ObjectSelf(), game::var::mAchievementTracker);
    const RValue queue = qfl::Get(tracker, game::var::mAchievementsToReport);
    // Character 25 with rotodisc 4 meets the condition of grp.hoops_hero, whatever the background.
    // The event is posted before the flush so that the achievement is already queued when the
    // flush arrives in the same frame.
    s.Post(26, s.Struct({{"charIndex", ServiceReal(25)},
                         {"rotodiscIndex", ServiceReal(4)},
                         {"bgIndex", ServiceReal(0)}}));
    s.Post(70, s.Struct({}));
    s.game.Frames(1);
    EXPECT_EQ(Real(s.F().Call(game::fn::ds_map_size, queue)), 1);
    EXPECT_TRUE(ServiceGame::LogOf("mgr:SubmitAchievement").empty());
    // Only the fake's answer changes; the achievement is not earned again. The submission below
    // must therefore come from the entry left in the queue, and it removes that entry.
    Answers().signedIn = true;
    Log().clear();
    s.Post(70, s.Struct({}));
    s.game.Frames(1);
    EXPECT_EQ(ServiceGame::LogOf("mgr:SubmitAchievement"),
              (std::vector<std::string>{"mgr:SubmitAchievement(grp.hoops_hero,100)"}));
    EXPECT_EQ(Real(s.F().Call(game::fn::ds_map_size, queue)), 0);
}

// The Android manager over the stub fake, and the test manager, one row per answer or call: the
// stub calls made, the bus events posted, and the two flags afterwards.
TEST(GameService, TheAndroidAndTestManagersFollowTheirServicesAnswers)
{
    ServiceGame s;
    ASSERT_TRUE(s.Ready());
    ExtensionStubFake stub;
    using Map = std::vector<std::pair<std::string, ExtensionStubFake::MapValue>>;
    struct Case
    {
        const char* what;
        Map answer;
        // The stub calls the manager must make in response. Only the "not authenticated" answer
        // leads to one, the sign-in request.
        std::vector<std::string> roles;
        std::vector<std::string> bus;
        bool prompted, signedIn;
    };
    // An answer to the sign-in counts as signed in only when "success" holds: the failed row still
    // says isAuthenticated 1 and ends signed out. A failed query leaves signInPrompted unset, so a
    // later request may ask again, whereas a failed sign-in sets it. A failed score posts nothing,
    // unlike on the other platform's manager, which posts 63 with 0.0.
    const Case cases[] = {
        {"authenticated already",
         {{"type", std::string("GooglePlayServices_IsAuthenticated")},
          {"success", 1.0},
          {"isAuthenticated", 1.0}},
         {},
         {"bus:61 {\"success\":true}"},
         true,
         true},
        {"not authenticated: sign in",
         {{"type", std::string("GooglePlayServices_IsAuthenticated")},
          {"success", 1.0},
          {"isAuthenticated", 0.0}},
         {"gps_sign_in"},
         {},
         false,
         false},
        {"the query failed",
         {{"type", std::string("GooglePlayServices_IsAuthenticated")}, {"success", 0.0}},
         {},
         {},
         false,
         false},
        {"signed in",
         {{"type", std::string("GooglePlayServices_SignIn")}, {"success", 1.0}, {"isAuthenticated", 1.0}},
         {},
         {"bus:61 {\"success\":true}"},
         true,
         true},
        {"sign-in failed",
         {{"type", std::string("GooglePlayServices_SignIn")}, {"success", 0.0}, {"isAuthenticated", 1.0}},
         {},
         {"bus:61 {\"success\":false}"},
         true,
         false},
        {"score submitted",
         {{"type", std::string("GooglePlayServices_Leaderboard_SubmitScore")}, {"success", 1.0}},
         {},
         {"bus:63 {\"success\":1.0}"},
         false,
         false},
        {"score failed",
         {{"type", std::string("GooglePlayServices_Leaderboard_SubmitScore")}, {"success", 0.0}},
         {},
         {},
         false,
         false},
        {"another service's answer",
         {{"type", std::string("GameCenter_Authenticate")}, {"success", 1.0}},
         {},
         {},
         false,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue manager = s.game.Keep(s.F().New(game::cls::GooglePlayLeaderboard));
        // The answer takes the real route here: posted as an asynchronous event, received by the
        // leaderboard object and handed to the manager in this global. A manager that is not
        // installed there would never see it.
        qfl::SetGlobal(game::glob::leaderboard, manager);
        stub.Clear();
        Log().clear();
        ExtensionStubFake::Post(c.answer);
        s.game.Frames(2);
        EXPECT_EQ(stub.Roles(), c.roles);
        // The short prefix picks up events 60 to 69 together, so an unexpected event from that
        // range fails the row as well.
        EXPECT_EQ(ServiceGame::LogOf("bus:6"), c.bus);
        EXPECT_EQ(qfl::Truth(qfl::Get(manager, game::var::signInPrompted)), c.prompted);
        EXPECT_EQ(qfl::Truth(s.F().CallMember(manager, game::var::IsUserAutheticated)), c.signedIn);
    }

    const RValue android = s.game.Keep(s.F().New(game::cls::GooglePlayLeaderboard));
    stub.Answer("gps_show_leaderboard", qfl::Real(1));
    // Clearing drops the recorded calls but keeps the scripted answers: the view shown below still
    // returns the 1 set one line earlier.
    stub.Clear();
    s.F().CallMember(android, game::var::AutheticateUser);
    s.F().CallMember(android, game::var::SubmitScore, ServiceText("b"), ServiceReal(5));
    const RValue shown =
        s.F().CallMember(android, game::var::ShowLeaderboard, ServiceText("b"), ServiceReal(1));
    const RValue all = s.F().CallMember(android, game::var::ShowAllLeaderboards);
    s.F().CallMember(android, game::var::ShowAchievements);
    s.F().CallMember(android, game::var::SubmitAchievement, ServiceText("a"), ServiceReal(50));
    // Makes no stub call, and neither does the sign-in request after signInPrompted is set. Eight
    // calls on the manager thus leave only six in the stub.
    s.F().CallMember(android, game::var::ShowDefaultView);
    qfl::Set(qfl::ToObject(android), game::var::signInPrompted, qfl::Bool(true));
    s.F().CallMember(android, game::var::AutheticateUser);
    const auto calls = stub.Calls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(stub.Roles(), (std::vector<std::string>{"gps_is_authenticated", "gps_submit_score",
                                                      "gps_show_leaderboard", "gps_show_all_leaderboards",
                                                      "gps_show_achievements", "gps_unlock_achievement"}));
    EXPECT_EQ(calls[1].args.size(), 3u);
    EXPECT_EQ(calls[1].Text(0), "b");
    EXPECT_EQ(calls[1].Real(1), 5);
    EXPECT_EQ(calls[1].Text(2), "");
    EXPECT_EQ(calls[2].args.size(), 1u) << "the board alone";
    EXPECT_EQ(calls[5].args.size(), 1u) << "the id alone, whatever the percent";
    EXPECT_EQ(calls[5].Text(0), "a");
    EXPECT_EQ(Real(shown), 1);
    // No answer is scripted for this view, so the stub's 0 comes back through the manager, in
    // contrast to the scripted 1 above.
    EXPECT_EQ(Real(all), 0);

    // The test manager answers at once; signed out, the leaderboard object shows the popup instead.
    const RValue test = s.game.Keep(s.F().New(game::cls::TestLeaderboard));
    qfl::SetGlobal(game::glob::leaderboard, test);
    s.Push(s.game.State("S"));
    Log().clear();
    s.Post(64, s.Struct({{"showall", qfl::Bool(true)}}));
    // Signed out, the score goes no further than the object: the manager gets no submission, so no
    // 63 is posted.
    s.Post(62, s.Struct({{"gameScore", ServiceReal(9)}, {"mode", ServiceReal(0)}}));
    s.game.Frames(1);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState", "NotSignedInState"}));
    EXPECT_TRUE(ServiceGame::LogOf("bus:63").empty());
    s.ClearStack();
    s.Push(s.game.State("S"));
    // For the test manager this flag alone decides whether the player counts as signed in. Setting
    // it switches the same two events to their other outcome.
    qfl::Set(qfl::ToObject(test), game::var::signInPrompted, qfl::Bool(true));
    Log().clear();
    s.Post(64,
           s.Struct({{"showall", qfl::Bool(false)}, {"index", ServiceReal(0)}, {"mode", ServiceReal(0)}}));
    s.Post(62, s.Struct({{"gameScore", ServiceReal(9)}, {"mode", ServiceReal(0)}}));
    s.game.Frames(1);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"})) << "its 73 releases the view state";
    // One game over submits to two boards, all-time and daily, and the test manager confirms each
    // submission with its own 63.
    EXPECT_EQ(ServiceGame::LogOf("bus:63"),
              (std::vector<std::string>{"bus:63 {\"success\":true}", "bus:63 {\"success\":true}"}));
    EXPECT_EQ(ServiceGame::LogOf("bus:73"), (std::vector<std::string>{"bus:73 -4.0"}));
}

// A headless run on the local game service: the sign-in request reaches the service and its answer
// comes back as a successful sign-in; a game over stores the score on the mode's two boards; a game
// start that completes an achievement and a flush store it at 100.
TEST(GameService, OnTheLocalServiceScoresAndAchievementsReachTheStore)
{
    ServiceGame s;
    ASSERT_TRUE(s.Ready());
    // The store read at the end holds what these calls submitted, so in this mode the recorder
    // passes calls on to the local service while it notes them.
    GameCenterRecorder center(true);
    // Forces a "no" to the sign-in question, so that event 60 has to go on and request the
    // sign-in.
    center.Answer("GameCenter_LocalPlayer_IsAuthenticated", 0);
    s.Post(60, ServiceReal(-4));
    s.game.Frames(3);
    EXPECT_EQ(center.Names(), (std::vector<std::string>{"GameCenter_LocalPlayer_IsAuthenticated",
                                                        "GameCenter_LocalPlayer_Authenticate"}));
    EXPECT_EQ(ServiceGame::LogOf("bus:61"), (std::vector<std::string>{"bus:61 {\"success\":1.0}"}));
    EXPECT_TRUE(qfl::Truth(qfl::Get(qfl::Global(game::glob::leaderboard), game::var::signInPrompted)));

    // From here on the service answers the question itself. With the scripted 0 still in place the
    // object would treat the player as signed out, and neither the score nor the flush would get
    // through.
    center.Unscript("GameCenter_LocalPlayer_IsAuthenticated");
    s.Post(62, s.Struct({{"gameScore", ServiceReal(50)}, {"mode", ServiceReal(0)}}));
    s.game.Frames(3);
    // Completes grp.hoops_hero. The flush that follows must come after it, since a flush only
    // reports what is already in the queue.
    s.Post(26, s.Struct({{"charIndex", ServiceReal(25)},
                         {"rotodiscIndex", ServiceReal(4)},
                         {"bgIndex", ServiceReal(0)}}));
    s.Post(70, s.Struct({}));
    s.game.Frames(3);

    const GameServiceStore store = GameServiceLocal_Read();
    std::vector<std::string> boards;
    for (const GameServiceLeaderboard& board : store.leaderboards)
    {
        boards.push_back(board.id);
        // One game over gives one entry on each stored board. The assertion also guards the access
        // to the first entry below.
        ASSERT_EQ(board.entries.size(), 1u) << board.id;
        EXPECT_EQ(board.entries[0].score, 50);
    }
    // Mode 0 touches only its own two boards. The list also fixes the order in which they were
    // submitted, all-time before daily.
    EXPECT_EQ(boards, (std::vector<std::string>{"grp.raveduvar_all_time_highscore",
                                                "grp.raveduvar_daily_highscores"}));
    ASSERT_EQ(store.achievements.size(), 1u);
    EXPECT_EQ(store.achievements[0].identifier, "grp.hoops_hero");
    EXPECT_EQ(store.achievements[0].percentComplete, 100);
    EXPECT_TRUE(store.achievements[0].showsCompletionBanner);
}
