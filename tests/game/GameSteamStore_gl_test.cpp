// The desktop-store build in the running game (the store and desktop predicates forced from the
// start, the store's extension answered by the stub fake and its answers posted as store events):
// the leaderboard manager and its score tables, the store object's paths, handheld query,
// screenshots and closing call, the table screen's views, window, scrolling and range reloads, and
// its rows' texts and pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "ExtensionStubFake.h"
#include "GameSurface.h"
#include "PngRead.h"
#include "ServiceGame.h"
#include "SettingsRig.h"
#include "host/Folders.h"

namespace
{
using gamefixture::Log;
using gamefixture::Real;
using settingsrig::SettingsRig;
using Map = std::vector<std::pair<std::string, ExtensionStubFake::MapValue>>;

// The store build: the rig started with the desktop and store predicates and is_desktop forced, and
// its bus listener logging "bus:<evt> <parameters as JSON>".
struct StoreGame
{
    // The body runs after every member is built, so the game has already started here. When it
    // could not start, the constructor leaves early and the tests' ASSERT on Ready() ends them
    // before any other helper is used.
    StoreGame()
    {
        if (!rig.Ready()) return;
        servicegame::AddServiceBuiltins();
        qfl::Set(qfl::ToObject(rig.listener), game::var::OnEvent, gamefixture::BuiltinId("test_service_bus"));
        // Messages logged while the game started are dropped, so a test counts from an empty log.
        Log().clear();
    }
    bool Ready() { return rig.Ready(); }
    qfl::Frame& F() { return rig.F(); }
    RValue Manager() { return qfl::Global(game::glob::leaderboard); }
    QFLObject* ManagerObject() { return qfl::ToObject(Manager()); }
    // The array starts empty and grows by one push per value, so its order is that of the braces
    // and an empty list gives a script array of length 0.
    RValue Array(const std::vector<RValue>& values)
    {
        const RValue array = F().Call(game::fn::array_create, qfl::Real(0));
        for (const RValue& value : values)
            F().Call(game::fn::array_push, array, value);
        return rig.game.Keep(array);
    }
    double Length(const RValue& array) { return Real(F().Call(game::fn::array_length, array)); }
    RValue At(const RValue& array, double i) { return F().Call(game::fn::array_get, array, qfl::Real(i)); }
    static std::vector<std::string> BusOf(const std::string& prefix)
    {
        return servicegame::ServiceGame::LogOf(prefix);
    }
    // Turns text into script values with the game's own JSON parser, so lists set by hand have the
    // same kind of structs and arrays as parsed JSON text.
    RValue Parse(const std::string& text)
    {
        return rig.game.Keep(F().Call(game::fn::json_parse, qfl::Text(text.c_str())));
    }

    // Declared before the rig on purpose: members are built in order of declaration, so the forced
    // answers already hold when the rig starts the game, and they are removed after the rig is
    // gone. Moving these two below the rig would start the game with them not yet in force.
    std::unique_ptr<game::build::ForcedBuildAnswer> desktopDevice =
        std::make_unique<game::build::ForcedBuildAnswer>(game::build::Answer::is_desktop, true);
    settingsrig::DesktopBuild build;
    SettingsRig rig;
};

// {"entries":[...]} of `count` entries from rank `first`; entry `player` (when in range) has the user
// id `playerID`, the others 1000 + their index.
std::string EntriesText(int count, int first = 1, int player = -1, double playerID = 77)
{
    // EntriesText(2, 51, 1) gives ranks 51 and 52 with scores 99949 and 99948 and user ids 1000
    // and 77. The player argument is an index, not a rank: index 40 from rank 1 is rank 41. Scores
    // fall as ranks rise and stay above 0 for the sizes used here, which matters because a row
    // with score 0 draws nothing.
    std::string text = "{\"entries\":[";
    for (int i = 0; i < count; ++i)
    {
        // Ranks run on without gaps from the first one, so a window of ten rows can be named by
        // its first and last rank.
        const int rank = first + i;
        text += (i > 0 ? "," : "") + std::string("{\"rank\":") + std::to_string(rank) + ",\"name\":\"P" +
                std::to_string(rank) + "\",\"score\":" + std::to_string(100000 - rank) + ",\"userID\":" +
                (i == player ? std::to_string(static_cast<long long>(playerID)) : std::to_string(1000 + i)) +
                "}";
    }
    return text + "]}";
}

// Keeps the order and the repeats of the calls that remain, so a comparison with its result also
// checks the order in which the store was asked.
std::vector<std::string> RolesWithout(const ExtensionStubFake& stub, const std::vector<std::string>& skip)
{
    std::vector<std::string> roles;
    for (const std::string& role : stub.Roles())
        if (std::find(skip.begin(), skip.end(), role) == skip.end()) roles.push_back(role);
    return roles;
}
} // namespace

// The manager the leaderboard object made on the store build: a new one's handles and tables, the
// upload call's two outcomes, the show methods' boards, the downloads for each handle, the stats
// poll and the achievements it gates, the upload answers, broken downloads and ClearData.
TEST(GameSteamStore, TheManagerUploadsShowsAndKeepsTheTables)
{
    StoreGame s;
    ASSERT_TRUE(s.Ready());
    ASSERT_EQ(TextOf(s.F().Call(game::fn:: instanceof, s.Manager())), "SteamLeaderboard");
    // A second manager is made beside the global one because the game has been running the global
    // one since the start; its first values can be read here before anything has touched them.
    const RValue manager = s.rig.game.Keep(s.F().New(game::cls::SteamLeaderboard));
    EXPECT_EQ(Real(qfl::Get(manager, game::var::scoreRequestGlobalID)), 0);
    EXPECT_EQ(Real(qfl::Get(manager, game::var::scoreRequestFriendsID)), 0);
    EXPECT_EQ(s.Length(qfl::Get(manager, game::var::mScoreGlobalEntries)), 0);
    EXPECT_EQ(s.Length(qfl::Get(manager, game::var::mScoreFriendsEntries)), 0);
    EXPECT_FALSE(qfl::Truth(qfl::Get(manager, game::var::statsReady)));

    ExtensionStubFake stub;
    // Uploads: 0 prints nothing, -1 the failure line.
    for (const double answer : {0.0, -1.0})
    {
        SCOPED_TRACE(answer);
        stub.Answer("steam_upload_score", qfl::Real(answer));
        // A new capture for each answer keeps the failure line of one round out of the other.
        ConsoleCapture console;
        s.F().CallMember(s.Manager(), game::var::SubmitScore, qfl::Text("board"), qfl::Real(42));
        // Comparing two truths checks both sides at once: the line has to be there for -1 and has
        // to be absent for 0.
        EXPECT_EQ(console.Text().find(">>steam_upload_score failed") != std::string::npos, answer == -1);
        ASSERT_FALSE(stub.Calls().empty());
        EXPECT_EQ(stub.Calls().back().role, "steam_upload_score");
        EXPECT_EQ(stub.Calls().back().Text(0), "board");
        EXPECT_EQ(stub.Calls().back().Real(1), 42);
    }

    // The show methods push the table with the boards asked for.
    const RValue object = s.F().Call(game::fn::instance_find, game::obj::o_Leaderboard.Ref(), qfl::Real(0));
    const RValue names = s.Array({qfl::Text("Classic"), qfl::Text("Phantom"), qfl::Text("Barrage")});
    qfl::Set(qfl::ToObject(object), game::var::mLeaderboardNames, names);
    // Each board has two ids here, and the expected lists below hold just the first of each pair,
    // so picking the second one would show up as "c2" and not pass for "c1".
    qfl::Set(
        qfl::ToObject(object), game::var::mLeaderboardIDs,
        s.Array({s.Array({qfl::Text("c1"), qfl::Text("c2")}), s.Array({qfl::Text("p1"), qfl::Text("p2")}),
                 s.Array({qfl::Text("b1"), qfl::Text("b2")})}));
    // One way of opening the table, with the labels and ids its views must then have, in view
    // order.
    struct Show
    {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> labels;
        std::vector<std::string> ids;
    };
    // With a single board the id comes from the caller ("x") while the label comes from the names
    // set above, at the given index or at 0 when none is given. With all boards, each one gives
    // two neighbouring views with the same id, friends first and global second.
    const std::vector<Show> shows = {
        {"no index",
         [&] { s.F().CallMember(s.Manager(), game::var::ShowLeaderboard, qfl::Text("x")); },
         {"Classic MODE: FRIENDS", "Classic MODE: GLOBAL"},
         {"x", "x"}},
        {"index 2",
         [&] { s.F().CallMember(s.Manager(), game::var::ShowLeaderboard, qfl::Text("x"), qfl::Real(2)); },
         {"Barrage MODE: FRIENDS", "Barrage MODE: GLOBAL"},
         {"x", "x"}},
        {"all",
         [&] { s.F().CallMember(s.Manager(), game::var::ShowAllLeaderboards); },
         {"Classic MODE: FRIENDS", "Classic MODE: GLOBAL", "Phantom MODE: FRIENDS", "Phantom MODE: GLOBAL",
          "Barrage MODE: FRIENDS", "Barrage MODE: GLOBAL"},
         {"c1", "c1", "p1", "p1", "b1", "b1"}},
        {"default view",
         [&] { s.F().CallMember(s.Manager(), game::var::ShowDefaultView); },
         {"Classic MODE: FRIENDS", "Classic MODE: GLOBAL", "Phantom MODE: FRIENDS", "Phantom MODE: GLOBAL",
          "Barrage MODE: FRIENDS", "Barrage MODE: GLOBAL"},
         {"c1", "c1", "p1", "p1", "b1", "b1"}},
    };
    for (const Show& show : shows)
    {
        SCOPED_TRACE(show.what);
        // Each case starts again from LeaveSplash, since the check below wants the new table alone
        // on the stack and not above the one the previous case opened.
        s.rig.game.LeaveSplash();
        show.call();
        ASSERT_EQ(s.rig.Stack(), (std::vector<std::string>{"SteamLeaderboardState"}));
        // Index 0 is the table itself because the stack has just been found to hold a single
        // state.
        const RValue top = s.F().Call(game::fn::ds_list_find_value,
                                      qfl::Get(s.rig.Manager(), game::var::mStates), qfl::Real(0));
        const RValue views = qfl::Get(top, game::var::mLeaderboardIDs);
        std::vector<std::string> labels, ids;
        for (double i = 0; i < s.Length(views); ++i)
        {
            labels.push_back(TextOf(qfl::Get(s.At(views, i), game::var::name)));
            ids.push_back(TextOf(qfl::Get(s.At(views, i), game::var::id)));
        }
        EXPECT_EQ(labels, show.labels);
        EXPECT_EQ(ids, show.ids);
    }
    // The last table is left before the manager's handles are set by hand: an open table screen
    // makes requests of its own and reacts to message 65.
    s.rig.game.LeaveSplash();

    // Downloads: the friends handle replaces only the friends table and posts 65 once; an unknown
    // handle and broken texts change nothing.
    QFLObject* m = s.ManagerObject();
    // One entry stands in the global table from the start, so a download that wrongly cleared or
    // filled it would change its length from 1.
    const RValue global = s.Parse("[{\"rank\":1}]");
    qfl::Set(m, game::var::mScoreGlobalEntries, global);
    // Two different handles that are not 0 let an answer's id decide which table it belongs to.
    qfl::Set(m, game::var::scoreRequestGlobalID, qfl::Real(5));
    qfl::Set(m, game::var::scoreRequestFriendsID, qfl::Real(6));
    // One posted answer with the state expected after it: the length of both tables and the number
    // of 65 messages.
    struct Download
    {
        const char* what;
        Map answer;
        double globalLength, friendsLength;
        size_t events;
    };
    // The cases build on each other, so their order matters. The first makes the friends table 3
    // long and it stays so; the global one keeps its single entry through the unknown handle and
    // the three broken texts, all three sent under the valid handle 5, until the last case makes
    // it 7.
    const std::vector<Download> downloads = {
        {"friends",
         {{"event_type", std::string("leaderboard_download")}, {"id", 6.0}, {"entries", EntriesText(3)}},
         1,
         3,
         1},
        {"unknown handle",
         {{"event_type", std::string("leaderboard_download")}, {"id", 9.0}, {"entries", EntriesText(4)}},
         1,
         3,
         0},
        {"no JSON",
         {{"event_type", std::string("leaderboard_download")}, {"id", 5.0}, {"entries", std::string("{")}},
         1,
         3,
         0},
        {"no entries",
         {{"event_type", std::string("leaderboard_download")},
          {"id", 5.0},
          {"entries", std::string("{\"x\":1}")}},
         1,
         3,
         0},
        {"entries not a list",
         {{"event_type", std::string("leaderboard_download")},
          {"id", 5.0},
          {"entries", std::string("{\"entries\":4}")}},
         1,
         3,
         0},
        {"global",
         {{"event_type", std::string("leaderboard_download")}, {"id", 5.0}, {"entries", EntriesText(7)}},
         7,
         3,
         1},
    };
    for (const Download& d : downloads)
    {
        SCOPED_TRACE(d.what);
        // Cleared for each case so that the messages counted below belong to this answer alone.
        Log().clear();
        ConsoleCapture console;
        ExtensionStubFake::PostStore(d.answer);
        // Two frames, as two deliveries follow each other: first the posted store event reaches
        // the game, then the bus message sent in reply reaches the listener.
        s.rig.Frames(2);
        EXPECT_EQ(s.Length(qfl::Get(m, game::var::mScoreGlobalEntries)), d.globalLength);
        EXPECT_EQ(s.Length(qfl::Get(m, game::var::mScoreFriendsEntries)), d.friendsLength);
        // The vector holds as many copies of the text as messages are expected; with 0 it is
        // empty, so the same line also proves that a refused answer sends nothing.
        EXPECT_EQ(StoreGame::BusOf("bus:65"), std::vector<std::string>(d.events, "bus:65 {}"));
        EXPECT_EQ(console.Text().find("ERROR"), std::string::npos);
    }
    // Both handles 0: the global table is filled.
    qfl::Set(m, game::var::scoreRequestGlobalID, qfl::Real(0));
    // With both handles 0 an answer with id 0 fits either table. The global one has to win: it
    // becomes 2 long while the friends table still has its 3 entries.
    qfl::Set(m, game::var::scoreRequestFriendsID, qfl::Real(0));
    ExtensionStubFake::PostStore(
        {{"event_type", std::string("leaderboard_download")}, {"id", 0.0}, {"entries", EntriesText(2)}});
    s.rig.Frames(2);
    EXPECT_EQ(s.Length(qfl::Get(m, game::var::mScoreGlobalEntries)), 2);
    EXPECT_EQ(s.Length(qfl::Get(m, game::var::mScoreFriendsEntries)), 3);

    // ClearData gives new arrays: one taken earlier keeps its entries.
    const RValue taken = s.rig.game.Keep(qfl::Get(m, game::var::mScoreGlobalEntries));
    // If the arrays were emptied in place, the one taken before would drop from 2 entries to 0 as
    // well.
    s.F().CallMember(s.Manager(), game::var::ClearData);
    EXPECT_EQ(s.Length(taken), 2);
    EXPECT_EQ(s.Length(qfl::Get(m, game::var::mScoreGlobalEntries)), 0);
    EXPECT_EQ(s.Length(qfl::Get(m, game::var::mScoreFriendsEntries)), 0);

    // Achievements wait for the stats; the poll posts 61 once and then asks no more.
    stub.Clear();
    // With the stats not ready the call must reach the store in no way at all, not even with a
    // query, hence the check for an empty call list.
    s.F().CallMember(s.Manager(), game::var::SubmitAchievement, qfl::Text("ach"), qfl::Real(100));
    EXPECT_TRUE(stub.Calls().empty());
    Log().clear();
    // Update is called directly and not through a frame, so that the call list holds just what
    // this one method asks the store.
    s.F().CallMember(s.Manager(), game::var::Update);
    EXPECT_EQ(stub.Roles(), (std::vector<std::string>{"steam_stats_ready"}));
    stub.Answer("steam_stats_ready", qfl::Real(1));
    // This is the call that sees the stats become ready; the log was cleared before the first
    // poll, so a 61 from any of the three updates would be counted below.
    s.F().CallMember(s.Manager(), game::var::Update);
    stub.Clear();
    s.F().CallMember(s.Manager(), game::var::Update);
    EXPECT_TRUE(stub.Calls().empty()) << "no query once ready";
    // The message from the direct call waits for the next frame before the listener hears it. Just
    // one may be there, although Update has run several times.
    s.rig.Frames(1);
    EXPECT_EQ(StoreGame::BusOf("bus:61"), (std::vector<std::string>{"bus:61 {\"success\":true}"}));
    stub.Clear();
    s.F().CallMember(s.Manager(), game::var::SubmitAchievement, qfl::Text("ach"), qfl::Real(100));
    ASSERT_EQ(stub.Roles(), (std::vector<std::string>{"steam_unlock_achievement"}));
    EXPECT_EQ(stub.Calls()[0].Text(0), "ach");
    // The progress of 100 given to SubmitAchievement is not passed on: the store's call takes the
    // name alone.
    EXPECT_EQ(stub.Calls()[0].args.size(), 1u);

    // Upload answers: the line, the outcome and 63 with it.
    for (const bool success : {true, false})
    {
        SCOPED_TRACE(success);
        Log().clear();
        ConsoleCapture console;
        // The store tells success as a number, 1 or 0, while message 63 has to carry a real true
        // or false.
        ExtensionStubFake::PostStore({{"event_type", std::string("leaderboard_upload")},
                                      {"post_id", 12.0},
                                      {"lb_name", std::string("classic")},
                                      {"success", success ? 1.0 : 0.0},
                                      {"score", 345.0},
                                      {"updated", 1.0}});
        s.rig.Frames(2);
        const std::string text = console.Text();
        const size_t line = text.find("leaderboard post ID:12 to lb:classic with score:345 updated=1");
        EXPECT_NE(line, std::string::npos) << text;
        // The search for the outcome starts at the upload line, so the same word printed earlier
        // does not count. Had that line not been found, this search would fail too.
        EXPECT_NE(text.find(success ? "- Succeeded" : "- Failed", line), std::string::npos);
        EXPECT_EQ(
            StoreGame::BusOf("bus:63"),
            (std::vector<std::string>{success ? "bus:63 {\"success\":true}" : "bus:63 {\"success\":false}"}));
    }
}

// The store object: the folder's paths and the refused folder values, the handheld query, the
// frame's store calls, two screenshots in one date-time text, and the closing call.
TEST(GameSteamStore, TheStoreObjectNamesPathsAndTakesScreenshots)
{
    StoreGame s;
    ASSERT_TRUE(s.Ready());
    const RValue store = s.F().Call(game::fn::instance_find, game::obj::o_Steamworks.Ref(), qfl::Real(0));
    ASSERT_NE(qfl::ToObject(store), nullptr);
    ExtensionStubFake stub;
    // One answer for the folder number, the two paths it must lead to, and whether the console has
    // to mention the refusal.
    struct Folder
    {
        const char* what;
        RValue value;
        std::string save, video;
        bool refused;
    };
    // Whole numbers from 0 up name a folder, and 0 counts as one like any other. A negative
    // number, a fraction or a text is refused and gives the bare file name, so an answer such as
    // "../x" cannot become part of a path.
    const std::vector<Folder> folders = {
        {"7", qfl::Real(7), "7/save.dat", "7/video_config.json", false},
        {"0", qfl::Real(0), "0/save.dat", "0/video_config.json", false},
        {"-1", qfl::Real(-1), "save.dat", "video_config.json", true},
        {"2.5", qfl::Real(2.5), "save.dat", "video_config.json", true},
        {"../x", qfl::Text("../x"), "save.dat", "video_config.json", true},
        {"empty", qfl::Text(""), "save.dat", "video_config.json", true},
    };
    for (const Folder& f : folders)
    {
        SCOPED_TRACE(f.what);
        stub.Answer("steam_get_folder_number", f.value);
        ConsoleCapture console;
        EXPECT_EQ(TextOf(s.F().CallMember(store, game::var::GetSaveDataPath)), f.save);
        EXPECT_EQ(TextOf(s.F().CallMember(store, game::var::GetVideoConfigPath)), f.video);
        // The free script must give the same path as the object's method, as other code can ask
        // through either.
        EXPECT_EQ(TextOf(s.F().Call(game::qfl_Script_get_save_data_path)), f.save);
        EXPECT_EQ(console.Text().find("folder number") != std::string::npos, f.refused) << console.Text();
    }
    // 0.5 is the edge of the script language's truth rule, which takes a real as true just when it
    // is above 0.5; the answer 1 is clearly over it.
    for (const auto& [answer, deck] :
         std::vector<std::pair<double, bool>>{{0, false}, {0.5, false}, {1, true}})
    {
        stub.Answer("steam_is_on_deck", qfl::Real(answer));
        EXPECT_EQ(qfl::Truth(s.F().CallMember(store, game::var::IsOnSteamDeck)), deck) << answer;
    }

    // These queries also occur during a frame but are not what this check is about; the first of
    // them is the leaderboard manager's stats poll. Without the filter the exact list below would
    // depend on them.
    const std::vector<std::string> others = {"steam_stats_ready", "steam_is_signed_in", "steam_get_user_id"};
    stub.Clear();
    s.rig.Frames(1);
    // The order counts here: the store is updated first and asked about a screenshot after that.
    EXPECT_EQ(RolesWithout(stub, others),
              (std::vector<std::string>{"steam_update", "steam_is_screenshot_requested"}));

    // Two requests while the date-time text stays the same: the second gets "_1".
    stub.Answer("steam_is_screenshot_requested", qfl::Real(1));
    // The calls are copied here because the stub's own list is cleared before each shot.
    std::vector<ExtensionStubFake::StubCall> sent;
    std::string stamp;
    for (int shot = 0; shot < 2; ++shot)
    {
        stub.Clear();
        // The text is read just before the frame that takes the shot. The value left after the
        // loop is the second shot's, and both names are compared with it, so both frames have to
        // fall within one date-time text.
        stamp = TextOf(s.F().Call(game::fn::string, s.F().Call(game::fn::date_current_datetime)));
        s.rig.Frames(1);
        for (const auto& call : stub.Calls())
            if (call.role == "steam_send_screenshot") sent.push_back(call);
    }
    stub.Answer("steam_is_screenshot_requested", qfl::Real(0));
    // The count is asserted and not just expected, because the next lines index both entries.
    ASSERT_EQ(sent.size(), 2u);
    const std::string base = "Raveduvar_" + stamp;
    EXPECT_EQ(sent[0].Text(0), base + ".png");
    EXPECT_EQ(sent[1].Text(0), base + "_1.png");
    const RValue surface = qfl::GetBuiltin(qfl::ToObject(store), game::builtin::application_surface);
    const double width = Real(s.F().Call(game::fn::surface_get_width, surface));
    const double height = Real(s.F().Call(game::fn::surface_get_height, surface));
    for (const auto& call : sent)
    {
        SCOPED_TRACE(call.Text(0));
        EXPECT_EQ(call.Real(1), width);
        EXPECT_EQ(call.Real(2), height);
        // The picture is read back from the save folder under the very name sent to the store,
        // which ties the file written to the file announced.
        const PngPixels png = ReadPngPixels(host::Folders_Get(host::Folder::Save) + "/" + call.Text(0));
        ASSERT_EQ(png.width, width);
        ASSERT_EQ(png.height, height);
        // Nothing draws on the emptied stack: the frame is the room's background, 0x1A1A1A, opaque.
        size_t background = 0;
        for (uint32_t pixel : png.pixels)
            background += pixel == 0xFF1A1A1Au ? 1 : 0;
        // Every pixel has to match. The three colour bytes are equal, so the order of red and blue
        // plays no part in the comparison; the top byte is the full alpha.
        EXPECT_EQ(background, png.pixels.size());
    }

    stub.Clear();
    // The closing event is run by hand with the object as both self and other, so the game itself
    // does not have to end for it. One store call and nothing else is expected from it.
    game::qfl_Object_o_Steamworks_Other_3(qfl::ToObject(store), qfl::ToObject(store));
    EXPECT_EQ(stub.Roles(), (std::vector<std::string>{"steam_shutdown"}));
}

namespace
{
// The table screen over a leaderboard view state on a stand-in opener, with boards A and B; the
// store's requests answer handles 11 (around the player), 12 (by ranks) and 13 (friends), and the
// signed-in player's id is 77.
struct TableGame : StoreGame
{
    // The base has started the game by now. The stub is made after that, and each request gets a
    // handle of its own, so a handle found in the manager tells which request it came from. The
    // opener goes on the stack last, as the state beneath whatever Open adds.
    TableGame()
    {
        if (!Ready()) return;
        stub = std::make_unique<ExtensionStubFake>();
        stub->Answer("steam_download_scores_around_user", qfl::Real(11));
        stub->Answer("steam_download_scores", qfl::Real(12));
        stub->Answer("steam_download_friends_scores", qfl::Real(13));
        stub->Answer("steam_get_user_id", qfl::Real(77));
        rig.Opener();
    }
    // The same array serves as names and as ids, so board A has the id "A" and the label "A MODE:
    // ...". Without boards both are empty. The frame at the end lets the pushed screen run once
    // before a test looks at it.
    RValue Open(bool overViewState = true, bool boards = true)
    {
        if (overViewState) rig.Push(F().New(game::cls::LeaderboardState));
        const RValue names = boards ? Array({qfl::Text("A"), qfl::Text("B")}) : Array({});
        screen = rig.game.Keep(F().New(game::cls::SteamLeaderboardState, names, names));
        rig.Push(screen);
        rig.Frames(1);
        return screen;
    }
    double Num(const qfl::MemberName& m) { return Real(qfl::Get(screen, m)); }
    RValue Row(double i) { return At(qfl::Get(screen, game::var::mEntries), i); }
    // Reads the ten rows of the table in order from top to bottom; Open must have been called
    // before.
    std::vector<double> Ranks()
    {
        std::vector<double> ranks;
        for (int i = 0; i < 10; ++i)
            ranks.push_back(Real(qfl::Get(Row(i), game::var::mRank)));
        return ranks;
    }
    // Writes the list straight into the manager, past the handles and without a 65, so the rows
    // keep their old content until Populate is called. The manager holds the bare array, which is
    // why the "entries" member is taken out of the parsed text.
    void SetList(const qfl::MemberName& list, const std::string& text)
    {
        qfl::Set(ManagerObject(), list, qfl::Get(Parse(text), game::var::entries));
    }
    void Populate() { F().CallMember(screen, game::var::PopulateTable); }
    // Shortens the download calls to readable text. The 15 characters cut off are
    // "steam_download_", so a call with A, 1 and 100 becomes "scores(A,1,100)", while the friends
    // request, which has a single argument, becomes "friends_scores(A)". Other store calls are
    // left out.
    std::vector<std::string> Downloads()
    {
        std::vector<std::string> calls;
        for (const auto& call : stub->Calls())
            if (call.role.rfind("steam_download", 0) == 0)
                calls.push_back(call.role.substr(15) + "(" + call.Text(0) +
                                (call.args.size() > 1 ? "," + call.Text(1) + "," + call.Text(2) : "") + ")");
        return calls;
    }
    // Both ends are included: Range(36, 45) holds ten values, one for each row.
    static std::vector<double> Range(double from, double to)
    {
        std::vector<double> values;
        for (double v = from; v <= to; ++v)
            values.push_back(v);
        return values;
    }
    // Held by pointer so that it can be made after the game is known to be ready. As a member of
    // the derived type it is destroyed before the rig in the base.
    std::unique_ptr<ExtensionStubFake> stub;
    RValue screen;
};
} // namespace

// Views: four for two boards with their labels, the wrap both ways, and the requests a switch makes.
TEST(GameSteamStore, TheTableCyclesItsViewsAndRequestsANewBoardOnly)
{
    TableGame t;
    ASSERT_TRUE(t.Ready());
    t.Open();
    // Opening asks for both tables of the first board at once, 100 places around the player and
    // the friends. That is why a later switch between the two views of one board needs no request.
    EXPECT_EQ(t.Downloads(), (std::vector<std::string>{"scores_around_user(A,-50,49)", "friends_scores(A)"}));
    const RValue views = qfl::Get(t.screen, game::var::mLeaderboardIDs);
    ASSERT_EQ(t.Length(views), 4);
    const std::vector<std::tuple<std::string, bool, std::string>> expected = {{"A", true, "A MODE: FRIENDS"},
                                                                              {"A", false, "A MODE: GLOBAL"},
                                                                              {"B", true, "B MODE: FRIENDS"},
                                                                              {"B", false, "B MODE: GLOBAL"}};
    for (double i = 0; i < 4; ++i)
    {
        const RValue view = t.At(views, i);
        EXPECT_EQ(TextOf(qfl::Get(view, game::var::id)), std::get<0>(expected[i]));
        EXPECT_EQ(qfl::Truth(t.F().Call(game::fn::variable_struct_get, view, qfl::Text("friend"))),
                  std::get<1>(expected[i]));
        EXPECT_EQ(TextOf(qfl::Get(view, game::var::name)), std::get<2>(expected[i]));
    }
    // One press with the view it must lead to and the requests it must make.
    struct Step
    {
        const char* button;
        double index;
        std::vector<std::string> downloads;
    };
    // Each step goes on from the view before it, starting at view 0. Requests are due where the
    // board changes: from 1 to 2, from 3 round to 0, and from 0 back round to 3. The moves 0 to 1,
    // 2 to 3 and 3 to 2 stay on one board and ask for nothing.
    const std::vector<Step> steps = {
        {"right", 1, {}},
        {"right", 2, {"scores_around_user(B,-50,49)", "friends_scores(B)"}},
        {"right", 3, {}},
        {"right", 0, {"scores_around_user(A,-50,49)", "friends_scores(A)"}},
        {"left", 3, {"scores_around_user(B,-50,49)", "friends_scores(B)"}},
        {"left", 2, {}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(std::string(step.button) + " to " + std::to_string(step.index));
        // Calls and messages of the previous step are dropped, so that the lists below are this
        // press's alone.
        t.stub->Clear();
        Log().clear();
        t.rig.Frame({step.button});
        EXPECT_EQ(t.Num(game::var::mLeaderboardIndex), step.index);
        EXPECT_EQ(t.Downloads(), step.downloads);
        EXPECT_EQ(TextOf(qfl::Get(qfl::Get(t.screen, game::var::mLBLabel), game::var::mText)),
                  TextOf(qfl::Get(t.At(views, step.index), game::var::name)));
        EXPECT_EQ(t.Num(game::var::mLBArrowOffset), 12);
        // A message posted during the press is heard one frame later, so message 35 can be counted
        // only after this.
        t.rig.Frames(1);
        EXPECT_EQ(SettingsRig::Heard(35), 1);
    }
}

// The window: centred on the player, at the top for a player near it, the scroll bar and up/down
// by the list's length, the friends view clamped, the key-repeat countdown, 65 refilling the rows.
TEST(GameSteamStore, TheTableWindowFollowsThePlayerAndTheKeys)
{
    TableGame t;
    ASSERT_TRUE(t.Ready());
    t.Open();
    // The table opens on view 0, the friends of A, so one step right is needed to get the global
    // list.
    t.rig.Frame({"right"}); // A global
    const RValue bar = qfl::Get(t.screen, game::var::mScrollBar);
    // A list length and the player's index in it, with the ranks the rows must show, the row the
    // player lands on and whether there is a scroll bar.
    struct Window
    {
        int count, player;
        std::vector<double> ranks;
        double playerRow;
        bool barVisible;
    };
    // The player is meant to sit on row 5. Index 40 puts the window's start at 40 - 5 = 35, which
    // is rank 36. Index 2 would give -3, so the window stays at the top and the player is on row
    // 2. Ten entries fill the ten rows and need no bar; eleven are the shortest list that scrolls.
    const std::vector<Window> windows = {
        {100, 40, TableGame::Range(36, 45), 5, true},
        {100, 2, TableGame::Range(1, 10), 2, true},
        {10, 4, TableGame::Range(1, 10), 4, false},
        {11, 0, TableGame::Range(1, 10), 0, true},
    };
    for (const Window& w : windows)
    {
        SCOPED_TRACE(std::to_string(w.count) + " entries, player at " + std::to_string(w.player));
        t.SetList(game::var::mScoreGlobalEntries, EntriesText(w.count, 1, w.player));
        qfl::Set(qfl::ToObject(t.screen), game::var::mTableOffset, qfl::Real(0));
        t.Populate();
        EXPECT_EQ(t.Ranks(), w.ranks);
        // All ten rows are compared, so the player's id has to be on the expected row and on no
        // other. The other ids start at 1000 and cannot be mistaken for 77.
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Real(qfl::Get(t.Row(i), game::var::mID)) == 77, i == w.playerRow) << i;
        EXPECT_EQ(qfl::Truth(qfl::Get(bar, game::var::visible)), w.barVisible);
        // The bar's end is the number of steps the window can take: 90 for 100 entries, 1 for 11
        // and 0 for 10.
        EXPECT_EQ(Real(qfl::Get(bar, game::var::mEnd)), w.count - 10);
        t.rig.Hold({"down"});
        t.rig.Frames(1);
        t.rig.ReleaseAll();
        EXPECT_EQ(t.Num(game::var::mTableOffset), w.count > 10 ? 1 : 0) << "one row down, or none";
        // The frame with the key held has started the repeat countdown; left positive, it would
        // swallow the key press of the next case.
        qfl::Set(qfl::ToObject(t.screen), game::var::mKeyPressElapsed, qfl::Real(0));
    }

    // The countdown at 1/32 s a frame: rows move on the 1st and 4th frames held; a later one-frame
    // tap while it is still positive moves nothing and counts it down.
    t.SetList(game::var::mScoreGlobalEntries, EntriesText(100, 1, 40));
    qfl::Set(qfl::ToObject(t.screen), game::var::mTableOffset, qfl::Real(0));
    // From 0 the first held frame moves at once, which the sequence of offsets below depends on.
    qfl::Set(qfl::ToObject(t.screen), game::var::mKeyPressElapsed, qfl::Real(0));
    std::vector<double> offsets;
    t.rig.Hold({"down"});
    for (int i = 0; i < 4; ++i)
    {
        t.rig.Frames(1);
        offsets.push_back(t.Num(game::var::mTableOffset));
    }
    t.rig.ReleaseAll();
    EXPECT_EQ(offsets, (std::vector<double>{1, 1, 1, 2}));
    // The wait is added to what is left and does not replace it. The first move sets 0.05; two
    // frames of 0.03125 bring it to -0.0125; the fourth frame then moves and adds 0.05, which
    // leaves 0.0375. The overshoot is kept, so the repeat rate does not drift with the frame
    // length.
    EXPECT_DOUBLE_EQ(t.Num(game::var::mKeyPressElapsed), 0.05 - 2 * settingsrig::kTick + 0.05);
    // Frames without a key leave the countdown alone: the value after the tap is short by three
    // ticks in all, two from the held frames and one from the tap, so these two took nothing off.
    t.rig.Frames(2);
    t.rig.Hold({"up"});
    t.rig.Frames(1);
    t.rig.ReleaseAll();
    EXPECT_EQ(t.Num(game::var::mTableOffset), 2) << "the tap moved nothing";
    EXPECT_DOUBLE_EQ(t.Num(game::var::mKeyPressElapsed), 0.1 - 3 * settingsrig::kTick);
    // The offset counts from the window centred on the player and not from the top of the list: 0
    // showed ranks 36 to 45, so 2 shows 38 to 47.
    EXPECT_EQ(t.Ranks(), TableGame::Range(38, 47));

    // Friends view: past either end the window is clamped and nothing is requested.
    t.rig.Frame({"left"}); // A friends
    t.SetList(game::var::mScoreFriendsEntries, EntriesText(20, 1));
    // No entry is the player here, so the offset counts from the top. With 20 entries the last
    // full window starts at index 10, which is rank 11, and offset 100 is held there; -100 is held
    // at rank 1.
    for (const auto& [offset, first] : std::vector<std::pair<double, double>>{{100, 11}, {-100, 1}})
    {
        t.stub->Clear();
        qfl::Set(qfl::ToObject(t.screen), game::var::mTableOffset, qfl::Real(offset));
        t.Populate();
        EXPECT_EQ(t.Ranks(), TableGame::Range(first, first + 9)) << offset;
        EXPECT_TRUE(t.Downloads().empty());
    }

    // 65: the rows are refilled from the current view's list.
    qfl::Set(t.ManagerObject(), game::var::scoreRequestFriendsID, qfl::Real(13));
    qfl::Set(qfl::ToObject(t.screen), game::var::mTableOffset, qfl::Real(0));
    // Ranks from 201 occur in no earlier list, so rows showing them can have come from this answer
    // alone.
    ExtensionStubFake::PostStore({{"event_type", std::string("leaderboard_download")},
                                  {"id", 13.0},
                                  {"entries", EntriesText(12, 201)}});
    // Populate is not called here, so the refill has to come from the screen's own reaction to the
    // message.
    t.rig.Frames(2);
    EXPECT_EQ(t.Ranks(), TableGame::Range(201, 210));
}

// Range reloads of the global view: one step above a list starting at rank 51, and one below the
// end of the held range; the step that ran past the data is not carried out.
TEST(GameSteamStore, TheGlobalViewReloadsRankRanges)
{
    TableGame t;
    ASSERT_TRUE(t.Ready());
    t.Open();
    t.rig.Frame({"right"}); // A global
    QFLObject* screen = qfl::ToObject(t.screen);

    // The list covers ranks 51 to 150 and has no player in it, so offset 0 shows its first ten
    // entries and one step up would need rank 50, which is not held.
    t.SetList(game::var::mScoreGlobalEntries, EntriesText(100, 51));
    qfl::Set(screen, game::var::mTableOffset, qfl::Real(0));
    t.Populate();
    ASSERT_EQ(t.Ranks(), TableGame::Range(51, 60));
    t.stub->Clear();
    t.rig.Hold({"up"});
    t.rig.Frames(1);
    t.rig.ReleaseAll();
    // The friends table is asked for again along with the rank range.
    EXPECT_EQ(t.Downloads(), (std::vector<std::string>{"scores(A,1,100)", "friends_scores(A)"}));
    // The old list is dropped as soon as the request goes out, so the table is empty until the
    // answer comes.
    EXPECT_EQ(t.Length(qfl::Get(t.ManagerObject(), game::var::mScoreGlobalEntries)), 0);
    // The offset is set for the list that is still to come: in ranks 1 to 100, index 50 is rank
    // 51, the rank the window started with before the key was pressed.
    EXPECT_EQ(t.Num(game::var::mTableOffset), 50);
    // The handle of the range request takes the place of the old one, and the answer posted next
    // is accepted because it carries this 12.
    EXPECT_EQ(Real(qfl::Get(t.ManagerObject(), game::var::scoreRequestGlobalID)), 12);
    ExtensionStubFake::PostStore({{"event_type", std::string("leaderboard_download")},
                                  {"id", 12.0},
                                  {"entries", EntriesText(100, 1)}});
    t.rig.Frames(2);
    EXPECT_EQ(t.Ranks(), TableGame::Range(51, 60)) << "the window starts at rank 51 again";

    // At the end of the held range (ranks 1-100, window 91-100), one step down asks for 61-160.
    qfl::Set(screen, game::var::mTableOffset, qfl::Real(90));
    t.Populate();
    ASSERT_EQ(t.Ranks(), TableGame::Range(91, 100));
    t.stub->Clear();
    // The step up has left the countdown running; without this reset the single frame of holding
    // down would move nothing.
    qfl::Set(screen, game::var::mKeyPressElapsed, qfl::Real(0));
    t.rig.Hold({"down"});
    t.rig.Frames(1);
    t.rig.ReleaseAll();
    EXPECT_EQ(t.Downloads(), (std::vector<std::string>{"scores(A,61,160)", "friends_scores(A)"}));
    // The same rule as above with other numbers: in ranks 61 to 160, index 30 is rank 91, where
    // the window already began.
    EXPECT_EQ(t.Num(game::var::mTableOffset), 30);
    EXPECT_EQ(t.Ranks(), TableGame::Range(91, 100)) << "the rows keep the held range";
}

// Quit posts 34 then 73; on delivery the screen and the view state beneath it go, and a screen
// opened over another state leaves that state. A screen given no board builds nothing, draws
// nothing and still closes.
TEST(GameSteamStore, QuitClosesTheTableAndItsViewStateOnly)
{
    // Three cases: over a view state, straight over the opener, and over a view state with no
    // boards. The second guards against closing one state too many.
    for (const auto& [overViewState, boards] :
         std::vector<std::pair<bool, bool>>{{true, true}, {false, true}, {true, false}})
    {
        SCOPED_TRACE(std::string(overViewState ? "over a view state" : "over the opener") +
                     (boards ? "" : ", no board"));
        // A fresh game for each case, as closing the screen changes the stack and the log that the
        // next one would start from.
        TableGame t;
        ASSERT_TRUE(t.Ready());
        ConsoleCapture console;
        t.Open(overViewState, boards);
        // One more frame, so that the screen has also been updated and drawn when the console is
        // searched for errors, which matters most for the table without boards.
        t.rig.Frames(1);
        EXPECT_EQ(console.Text().find("ERROR"), std::string::npos);
        // The expected stack is listed from the bottom up, with the opener first and the table
        // last.
        std::vector<std::string> open = {"GameState"};
        if (overViewState) open.push_back("LeaderboardState");
        open.push_back("SteamLeaderboardState");
        ASSERT_EQ(t.rig.Stack(), open);
        Log().clear();
        t.rig.Frame({"quit"});
        // The press posts the messages; the states go when these are delivered, which takes this
        // second frame.
        t.rig.Frames(1);
        const std::vector<int> bus = SettingsRig::Bus();
        const auto quit = std::find(bus.begin(), bus.end(), 34);
        ASSERT_NE(quit, bus.end());
        // Checked before the iterator is read, since 34 could be the last message. The two have to
        // stand directly next to each other in the log.
        ASSERT_NE(quit + 1, bus.end());
        EXPECT_EQ(*(quit + 1), 73);
        // The same end is expected in all three cases: the opener stays, whether one or two states
        // were above it.
        EXPECT_EQ(t.rig.Stack(), (std::vector<std::string>{"GameState"}));
    }
}

// A row's texts: the two shadow layers then the colour, at x, x + 50 and x + 165; the name cut at
// 16 characters; nothing for score 0 or rank 0; the player's row in gold.
TEST(GameSteamStore, ARowDrawsItsShadowsAndItsColour)
{
    StoreGame s;
    ASSERT_TRUE(s.Ready());
    // The row is made on its own, without a table around it, so its fields can be set freely and
    // nothing refills them.
    const RValue row = s.rig.game.Keep(s.F().New(game::cls::SteamScoreEntry));
    QFLObject* r = qfl::ToObject(row);
    // A row's fields with the name as it must be shown and the colour of the top layer; an empty
    // shown name means that nothing at all may be drawn.
    struct Case
    {
        const char* what;
        double rank, score, id;
        std::string name, shown;
        double colour;
    };
    // Sixteen characters still fit whole and the seventeenth turns the tail into two dots, so both
    // sides of the limit are tried. Colours are in the engine's order of blue, green, red:
    // 0x24CBDD is red 221, green 203, blue 36, the gold looked for in the pixel test below.
    const std::vector<Case> cases = {
        {"rank 7", 7, 1234, 5, "Ann", "Ann", 0xE3E3E3},
        {"16 characters", 3, 10, 5, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP", 0xE3E3E3},
        {"17 characters", 3, 10, 5, "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP..", 0xE3E3E3},
        {"the player", 1, 99, 77, "Me", "Me", 0x24CBDD},
        {"score 0", 4, 0, 5, "Nil", "", 0},
        {"rank 0", 0, 50, 5, "Nil", "", 0},
    };
    qfl::Set(r, game::var::x, qfl::Real(10));
    qfl::Set(r, game::var::y, qfl::Real(20));
    qfl::Set(r, game::var::mPlayerID, qfl::Real(77));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qfl::Set(r, game::var::mRank, qfl::Real(c.rank));
        qfl::Set(r, game::var::mScore, qfl::Real(c.score));
        qfl::Set(r, game::var::mID, qfl::Real(c.id));
        qfl::Set(r, game::var::mUsername, qfl::Text(c.name.c_str()));
        // A new recorder for each case, so the calls counted are those of this one Draw.
        BuiltinRecorder recorder({"draw_text_color"});
        s.F().CallMember(row, game::var::Draw);
        const auto calls = recorder.CallsOf("draw_text_color");
        if (c.shown.empty())
        {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        // Three layers of three columns. The count is asserted because the loop below indexes all
        // nine.
        ASSERT_EQ(calls.size(), 9u);
        const std::string scoreText = std::to_string(static_cast<int>(c.score));
        for (size_t i = 0; i < 9; ++i)
        {
            // The calls come layer by layer and within a layer from left to right. Call 5, for
            // example, is layer 1, column 2: the score, in the shadow colour, at x = 10 + 165 + 2
            // = 177 and y = 20 + 2 = 22.
            const size_t layer = i / 3, column = i % 3;
            // The coloured layer comes last and without a shift, so it lies on top of the shadows.
            const double shift = layer == 0 ? 1 : layer == 1 ? 2 : 0;
            const double colour = layer < 2 ? 0x1A1A1A : c.colour;
            const double columnX = column == 0 ? 0 : column == 1 ? 50 : 165;
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].Real(0), 10 + columnX + shift);
            EXPECT_EQ(calls[i].Real(1), 20 + shift);
            EXPECT_EQ(calls[i].Text(2), column == 0   ? std::to_string(static_cast<int>(c.rank)) + "."
                                        : column == 1 ? c.shown
                                                      : scoreText);
            // Arguments 3 to 6 are the colours of the text's four corners, all equal for an even
            // colour; argument 7 is the alpha.
            for (size_t k = 3; k < 7; ++k)
                EXPECT_EQ(calls[i].Real(k), colour);
            EXPECT_EQ(calls[i].Real(7), 1);
        }
    }
}

// The screen's pixels: with 100 entries and the player at index 40, the sixth row's text is gold and
// the others light grey over near-black shadow pixels one and two pixels down-right; with the
// global list emptied the next frame's rows are mid grey and the loading indicator is drawn 100 px
// below the label.
TEST(GameSteamStore, TheTableDrawsGoldGreyAndLoadingRows)
{
    StoreGame s;
    ASSERT_TRUE(s.Ready());
    ASSERT_FALSE(qfl::IsUndefined(qfl::Global(game::glob::dynamicFont))) << "the store build's font";
    s.rig.Opener();
    // The stub store's user id is 0: the player's entry has user id 0.
    const RValue screen = s.rig.game.Keep(
        s.F().New(game::cls::SteamLeaderboardState, s.Array({qfl::Text("A")}), s.Array({qfl::Text("A")})));
    s.rig.Push(screen);
    s.rig.Frame({"right"}); // A global
    // The list is put in place directly, with no answer posted, so the rows have to be filled by
    // the Populate call that follows.
    qfl::Set(s.ManagerObject(), game::var::mScoreGlobalEntries,
             qfl::Get(s.Parse(EntriesText(100, 1, 40, 0)), game::var::entries));
    s.F().CallMember(screen, game::var::PopulateTable);
    s.rig.Frames(1);

    const RValue rows = qfl::Get(screen, game::var::mEntries);
    // Positions are taken from the rows themselves, so the test follows the layout instead of
    // repeating its numbers.
    auto rowTop = [&](int i) { return static_cast<int>(Real(qfl::Get(s.At(rows, i), game::var::y))); };
    auto rowLeft = [&](int i) { return static_cast<int>(Real(qfl::Get(s.At(rows, i), game::var::x))); };
    constexpr int kSize = 400;
    auto draw = [&](const char* tag)
    {
        return gamesurface::Draw(
            kSize, kSize, [&] { s.F().CallMember(screen, game::var::OnDraw); }, tag);
    };
    auto pixel = [&](const host::FrameImage& image, int x, int y)
    {
        // The shadow test looks up to two pixels beyond a row's band and may leave the image. The
        // -1 values match no colour there, and nothing is read outside the buffer.
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) return std::array<int, 3>{-1, -1, -1};
        // Four bytes per pixel, row after row: pixel (3, 2) starts at byte (2 * 400 + 3) * 4 =
        // 3212.
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        return std::array<int, 3>{image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
    };
    // Per row: the pixels of each colour inside the row's band (rank and name columns), and those of
    // the colour whose two down-right neighbours are shadow.
    struct Counts
    {
        int gold = 0, grey = 0, mid = 0, shadowed = 0;
    };
    auto count = [&](const host::FrameImage& image, int i)
    {
        Counts c;
        // The same colours as in the row test, written here as red, green, blue; the dark one is
        // the shadow's 0x1A in each channel. Matches are exact, so softened edge pixels are not
        // counted.
        const std::array<int, 3> gold{221, 203, 36}, grey{227, 227, 227}, mid{146, 146, 146},
            dark{26, 26, 26};
        // The band is 160 wide and so ends before the score column, which starts at 165.
        for (int y = rowTop(i); y < rowTop(i) + 18; ++y)
            for (int x = rowLeft(i); x < rowLeft(i) + 160; ++x)
            {
                const auto p = pixel(image, x, y);
                const bool coloured = p == gold || p == grey || p == mid;
                c.gold += p == gold;
                c.grey += p == grey;
                c.mid += p == mid;
                // A letter drawn over its shadows leaves dark pixels one and two steps down-right
                // wherever no other stroke covers them. Many pixels fail this, so the checks ask
                // just for some that pass.
                c.shadowed +=
                    coloured && pixel(image, x + 1, y + 1) == dark && pixel(image, x + 2, y + 2) == dark;
            }
        return c;
    };
    const host::FrameImage loaded = draw("steam_table_loaded");
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        const Counts c = count(loaded, i);
        // Index 40 less the five rows above the player puts the window's start at 35, so the
        // player is on row 5.
        if (i == 5)
        {
            EXPECT_GT(c.gold, 0);
            EXPECT_EQ(c.grey, 0);
        }
        else
        {
            EXPECT_GT(c.grey, 0);
            EXPECT_EQ(c.gold, 0);
        }
        EXPECT_GT(c.shadowed, 0);
    }

    // Emptying the list in the manager is enough to bring the table into its loading look; the
    // rows themselves are not refilled, which is why row 5 can still be gold below.
    qfl::Set(s.ManagerObject(), game::var::mScoreGlobalEntries, s.Array({}));
    const RValue label = qfl::Get(screen, game::var::mLBLabel);
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        draw("steam_table_loading_first");
        bool indicator = false;
        // Other sprites may be drawn with the same call, so one match among them is enough. The
        // arguments compared are the sprite, x, y and the two scales, which have to be 2.
        for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
            indicator = indicator || (call.Real(0) == Real(game::spr::spr_loading.Ref()) &&
                                      call.Real(2) == Real(qfl::Get(label, game::var::x)) &&
                                      call.Real(3) == Real(qfl::Get(label, game::var::y)) + 100 &&
                                      call.Real(4) == 2 && call.Real(5) == 2);
        EXPECT_TRUE(indicator) << "the loading indicator under the label";
    }
    // The row colours are read from this second draw after the list was emptied; the first one
    // served the indicator check.
    const host::FrameImage loading = draw("steam_table_loading");
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        const Counts c = count(loading, i);
        if (i == 5)
            EXPECT_GT(c.gold, 0);
        else
            EXPECT_GT(c.mid, 0);
        // Light grey has to be gone from every row, the player's included, so none is left with
        // its loaded look.
        EXPECT_EQ(c.grey, 0);
    }
}
