// The cloud saves in the running game: the platform handler over injected answer maps, the fold of
// several versions on the local game service (resolved in one step, never emptying the cloud), and
// the cloud-save controller: the delayed fetch after the sign-in, uploads, the merge into the save
// record, the loading ring, the error icon and the error panel.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <json-c/json.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "host/Folders.h"
#include "host/Frame.h"

#include "ConsoleCapture.h"
#include "Extensions/GameServiceLocal.h"
#include "Extensions/LocalServices.h"
#include "GameCenterRecorder.h"
#include "ServiceGame.h"

namespace
{
using gamefixture::Log;
using gamefixture::Real;
using servicegame::Fields;
using servicegame::ServiceGame;

struct CloudGame : ServiceGame
{
    explicit CloudGame(const gamefixture::Game::Prepare& prepare = {}) : ServiceGame(prepare)
    {
        LocalServices_ClearOverrides();
    }
    ~CloudGame() { LocalServices_ClearOverrides(); }

    QFLObject* Controller()
    {
        return qfl::ToObject(
            F().Call(game::fn::instance_find, game::obj::o_CloudSaveController.Ref(), qfl::Real(0)));
    }
    RValue Handler() { return qfl::Get(Controller(), game::var::mCloudSaveHandler); }
    QFLObject* Save() { return qfl::ToObject(qfl::Global(game::glob::saveData)); }
    // The JSON of a new record with the fields changed.
    std::string RecordText(const Fields& fields)
    {
        const RValue record = game.Keep(F().New(game::cls::GameSaveData));
        for (const auto& [name, value] : fields)
            gamefixture::Builtin("variable_struct_set", {record, qfl::Text(name.c_str()), value});
        return TextOf(F().Call(game::fn::json_stringify, record));
    }
    RValue Parse(const std::string& text) { return F().Call(game::fn::json_parse, qfl::Text(text.c_str())); }
    // The saved games of the local service: (name, data) each.
    static void Plant(const std::vector<std::pair<std::string, std::string>>& games)
    {
        GameServiceStore store = GameServiceLocal_Read();
        store.savedGames.clear();
        double date = 1000;
        for (const auto& [name, data] : games)
            store.savedGames.push_back(GameServiceSavedGame{name, "device", date++, data});
        ASSERT_TRUE(GameServiceLocal_Write(store));
    }
    static std::vector<GameServiceSavedGame> Stored() { return GameServiceLocal_Read().savedGames; }
    RValue Array(std::vector<double> values)
    {
        std::vector<RValue> items;
        for (double v : values)
            items.push_back(qfl::Real(v));
        return ServiceGame::Array(items);
    }
    bool Contains(const RValue& array, double value)
    {
        const double n = Real(F().Call(game::fn::array_length, array));
        for (int32_t i = 0; i < n; ++i)
            if (Real(F().Call(game::fn::array_get, array, qfl::Real(i))) == value) return true;
        return false;
    }
    void SignIn() { Post(61, Struct({{"success", qfl::Bool(true)}})); }
};

// The calls of the game service and the ends of the fetches, in the order they happened.
std::vector<std::string> CloudFlow()
{
    std::vector<std::string> flow;
    for (const std::string& line : Log())
        if (line.rfind("gc:GameCenter_SavedGames", 0) == 0 || line.rfind("bus:86", 0) == 0 ||
            line.rfind("bus:88", 0) == 0 || line.rfind("bus:89", 0) == 0)
            flow.push_back(line);
    return flow;
}
} // namespace

// The platform handler over answer maps the test hands it: no upload before a fetch has ended; an
// empty cloud or one without "savegame" ends with 88 and the next save uploads a copy of the
// record; failures give 89 with the service's error or the fallback; bad JSON fails the fetch
// without a script error; other types change nothing.
TEST(GameCloudSave, ThePlatformHandlerReportsEachFetchAndCachesACopy)
{
    CloudGame s;
    ASSERT_TRUE(s.Ready());
    GameCenterRecorder center;
    auto map = [&](const Fields& fields)
    {
        const RValue made = gamefixture::Builtin("ds_map_create");
        for (const auto& [key, value] : fields)
            gamefixture::Builtin("ds_map_add", {made, qfl::Text(key.c_str()), value});
        return made;
    };
    auto fetched = [&](const char* slots)
    {
        return map({{"type", qfl::Text("GameCenter_SavedGames_Fetch")},
                    {"success", qfl::Real(1)},
                    {"slots", qfl::Text(slots)}});
    };
    struct Case
    {
        const char* what;
        std::vector<RValue> maps;
        std::vector<std::string> bus;
        double status;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"empty cloud", {fetched("[]")}, {"bus:88 -4.0"}, -1, {}},
        {"no savegame",
         {fetched("[{\"name\":\"other\",\"deviceName\":\"d\",\"modificationDate\":1}]")},
         {"bus:88 -4.0"},
         -1,
         {}},
        {"a savegame", {fetched("[{\"name\":\"savegame\"}]")}, {}, 0, {"GameCenter_SavedGames_GetData"}},
        {"failed with the service's error",
         {map({{"type", qfl::Text("GameCenter_SavedGames_Fetch")},
               {"success", qfl::Real(0)},
               {"error_code", qfl::Real(25)},
               {"error_message", qfl::Text("no drive")}})},
         {"bus:89 {\"msg\":\"Error: 25 - no drive\"}"},
         0,
         {}},
        {"failed without an error",
         {map({{"type", qfl::Text("GameCenter_SavedGames_Fetch")}, {"success", qfl::Real(0)}})},
         {"bus:89 {\"msg\":\"ICLOUD DRIVE NOT ENABLED\"}"},
         0,
         {}},
        {"slots no JSON", {fetched("[{")}, {"bus:89"}, 0, {}},
        {"data no JSON",
         {map({{"type", qfl::Text("GameCenter_SavedGames_GetData")},
               {"success", qfl::Real(1)},
               {"data", qfl::Text("{\"highscore\":")}})},
         {"bus:89"},
         0,
         {}},
        {"data",
         {map({{"type", qfl::Text("GameCenter_SavedGames_GetData")},
               {"success", qfl::Real(1)},
               {"data", qfl::Text(s.RecordText({{"highscore", qfl::Real(12)}}).c_str())}})},
         {"bus:86 -4.0"},
         1,
         {}},
        {"modified elsewhere", {map({{"type", qfl::Text("GameCenter_SavedGames_DidModify")}})}, {}, 0, {}},
        {"ads", {map({{"type", qfl::Text("AdMob_OnInitialized")}})}, {}, 0, {}},
        {"an upload's answer before any fetch",
         {map({{"type", qfl::Text("GameCenter_SavedGames_Save")}, {"success", qfl::Real(1)}}),
          map({{"type", qfl::Text("GameCenter_SavedGames_Save")}, {"success", qfl::Real(1)}})},
         {},
         0,
         {"GameCenter_SavedGames_Fetch"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue handler = s.game.Keep(s.F().New(game::cls::IOSCloudSave));
        center.Clear();
        s.F().CallMember(handler, game::var::SaveGame, qfl::Global(game::glob::saveData));
        EXPECT_TRUE(center.Calls().empty()) << "nothing is uploaded before a fetch has ended";
        Log().clear();
        ConsoleCapture console;
        for (const RValue& m : c.maps)
            s.F().CallMember(handler, game::var::OnAsyncEvent, m);
        s.game.Frames(1);
        std::vector<std::string> bus;
        for (const std::string& line : ServiceGame::LogOf("bus:8"))
            bus.push_back(std::string(c.bus.size() == 1 && c.bus[0] == "bus:89" ? line.substr(0, 6) : line));
        EXPECT_EQ(bus, c.bus);
        EXPECT_EQ(Real(qfl::Get(handler, game::var::mDataLoadedStatus)), c.status);
        EXPECT_EQ(center.Names(), c.calls);
        EXPECT_EQ(console.Text().find("ERROR"), std::string::npos) << console.Text();
        if (c.status == 0) continue;
        center.Clear();
        s.F().CallMember(handler, game::var::SaveGame, qfl::Global(game::glob::saveData));
        ASSERT_EQ(center.Names(), (std::vector<std::string>{"GameCenter_SavedGames_Save"}));
        EXPECT_EQ(center.Calls()[0].Text(0), "savegame");
        const RValue copy = s.F().CallMember(handler, game::var::GetSaveGame);
        EXPECT_FALSE(qfl::Equal(copy, qfl::Global(game::glob::saveData)))
            << "the cache is not the live record";
        EXPECT_EQ(TextOf(s.F().Call(game::fn::json_stringify, copy)), center.Calls()[0].Text(1));
        EXPECT_EQ(Real(qfl::Get(copy, game::var::sessionCount)),
                  Real(qfl::Get(s.Save(), game::var::sessionCount)));
        EXPECT_EQ(
            Real(s.F().Call(game::fn::array_length, qfl::Get(copy, game::var::unlockedCharacters))),
            Real(s.F().Call(game::fn::array_length, qfl::Get(s.Save(), game::var::unlockedCharacters))));
    }
}

// Two versions at the first fetch are folded and the conflict resolved with the folded text in one
// step, then fetched again; versions of other names are not counted; a second fetch while one runs
// is dropped; a failed data load resets the fold; a failed resolution deletes nothing and ends the
// fetch as loaded, and the next fetch folds again.
TEST(GameCloudSave, TheFoldKeepsEveryVersionUntilItIsResolved)
{
    CloudGame s;
    ASSERT_TRUE(s.Ready());
    GameCenterRecorder center(true);
    center.LogTo(&Log());
    const std::string a =
        s.RecordText({{"highscore", qfl::Real(40)}, {"unlockedCharacters", s.Array({0, 3})}});
    const std::string b =
        s.RecordText({{"highscore", qfl::Real(70)}, {"unlockedCharacters", s.Array({0, 5})}});
    const std::vector<std::string> fold = {
        "gc:GameCenter_SavedGames_Fetch",           "gc:GameCenter_SavedGames_GetData",
        "gc:GameCenter_SavedGames_ResolveConflict", "gc:GameCenter_SavedGames_Fetch",
        "gc:GameCenter_SavedGames_GetData",         "bus:86 -4.0"};
    CloudGame::Plant({{"savegame", a}, {"savegame", b}});
    Log().clear();
    s.SignIn();
    s.game.Frames(45);
    EXPECT_EQ(CloudFlow(), fold);
    const auto resolve =
        std::find_if(center.Calls().begin(), center.Calls().end(),
                     [](const auto& c) { return c.name == "GameCenter_SavedGames_ResolveConflict"; });
    ASSERT_NE(resolve, center.Calls().end());
    EXPECT_EQ(resolve->Real(0), 0);
    const RValue folded = s.Parse(resolve->Text(1));
    EXPECT_EQ(Real(qfl::Get(folded, game::var::highscore)), 70);
    EXPECT_TRUE(s.Contains(qfl::Get(folded, game::var::unlockedCharacters), 3));
    EXPECT_TRUE(s.Contains(qfl::Get(folded, game::var::unlockedCharacters), 5));
    ASSERT_EQ(CloudGame::Stored().size(), 1u);
    EXPECT_EQ(CloudGame::Stored()[0].data, resolve->Text(1));
    EXPECT_EQ(Real(qfl::Get(s.Save(), game::var::highscore)), 70);
    EXPECT_TRUE(s.Contains(qfl::Get(s.Save(), game::var::unlockedCharacters), 3));
    EXPECT_TRUE(qfl::Truth(qfl::Get(s.Controller(), game::var::mCloudSaveLoaded)));

    auto fetch = [&]
    {
        Log().clear();
        s.F().CallMember(s.Handler(), game::var::FetchSaveData);
        s.F().CallMember(s.Handler(), game::var::FetchSaveData);
        s.game.Frames(10);
        return CloudFlow();
    };
    CloudGame::Plant({{"savegame", a}, {"other", b}});
    EXPECT_EQ(fetch(), (std::vector<std::string>{"gc:GameCenter_SavedGames_Fetch",
                                                 "gc:GameCenter_SavedGames_GetData", "bus:86 -4.0"}))
        << "one version of savegame; the second fetch is dropped";

    CloudGame::Plant({{"savegame", a}, {"savegame", b}});
    LocalServices_SetOverride("GameServiceFail", "getdata");
    const std::vector<std::string> failed = fetch();
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_EQ(failed.back().substr(0, 6), "bus:89");
    LocalServices_ClearOverrides();
    EXPECT_EQ(fetch(), fold) << "a later fetch folds from the start";

    CloudGame::Plant({{"savegame", a}, {"savegame", b}});
    qfl::Set(s.Save(), game::var::highscore, qfl::Real(0));
    LocalServices_SetOverride("GameServiceFail", "resolve");
    EXPECT_EQ(fetch(),
              (std::vector<std::string>{"gc:GameCenter_SavedGames_Fetch", "gc:GameCenter_SavedGames_GetData",
                                        "gc:GameCenter_SavedGames_ResolveConflict", "bus:86 -4.0"}));
    EXPECT_EQ(CloudGame::Stored().size(), 2u) << "nothing was deleted";
    EXPECT_EQ(Real(qfl::Get(s.Save(), game::var::highscore)), 70) << "the folded copy reached the record";
    LocalServices_ClearOverrides();
    EXPECT_EQ(fetch(), fold);
    EXPECT_EQ(CloudGame::Stored().size(), 1u);
}

// The controller: the fetch and the ring half a second after a successful sign-in, nothing with cloud
// saving off; uploads only after the sign-in; the merge writes save.dat and posts no 85; the ring's
// minimum second, its end on 89 and on every end of a fetch.
TEST(GameCloudSave, TheControllerFetchesAfterTheSignInAndUploadsAfterEachSave)
{
    CloudGame s;
    ASSERT_TRUE(s.Ready());
    const gamefixture::UndrawnFrames undrawn; // the controller, calls and save file are read
    GameCenterRecorder center(true);
    QFLObject* controller = s.Controller();
    auto ring = [&]
    {
        return qfl::Truth(qfl::Get(controller, game::var::mShowLoading)) ||
               Real(qfl::Get(controller, game::var::mShowLoadingDuration)) > 0;
    };

    qfl::Set(s.Save(), game::var::cloudSave, qfl::Bool(false));
    s.SignIn();
    s.game.Frames(60);
    EXPECT_TRUE(qfl::Truth(qfl::Get(controller, game::var::mAutheticated)));
    EXPECT_TRUE(center.Calls().empty());
    EXPECT_FALSE(ring());

    qfl::Set(s.Save(), game::var::cloudSave, qfl::Bool(true));
    CloudGame::Plant({});
    center.Clear();
    s.SignIn();
    int frames = 0;
    while (frames < 60 && center.Calls().empty())
    {
        s.game.Frames(1);
        ++frames;
        if (center.Calls().empty()) { EXPECT_FALSE(ring()) << frames; }
    }
    EXPECT_TRUE(frames == 30 || frames == 31) << frames;
    EXPECT_EQ(center.Names(), (std::vector<std::string>{"GameCenter_SavedGames_Fetch"}));
    EXPECT_TRUE(ring());
    s.game.Frames(12);
    EXPECT_FALSE(qfl::Truth(qfl::Get(controller, game::var::mShowLoading)))
        << "the empty cloud ended the fetch";
    EXPECT_TRUE(ring()) << "the ring keeps its minimum second";
    s.game.Frames(60);
    EXPECT_FALSE(ring());

    center.Clear();
    s.Post(85, qfl::Real(-4));
    s.game.Frames(2);
    EXPECT_EQ(center.Names(), (std::vector<std::string>{"GameCenter_SavedGames_Save"}));

    const std::string cloud = s.RecordText({{"highscore", qfl::Real(90)}});
    CloudGame::Plant({{"savegame", cloud}});
    auto saveFile = []
    {
        std::ifstream file(host::Folders_Get(host::Folder::Save) + "/save.dat");
        std::string line;
        std::getline(file, line);
        return line;
    };
    const std::string before = saveFile();
    Log().clear();
    s.Post(87, qfl::Real(-4));
    s.game.Frames(10);
    EXPECT_EQ(Real(qfl::Get(s.Save(), game::var::highscore)), 90);
    EXPECT_NE(saveFile(), before);
    EXPECT_EQ(Real(qfl::Get(s.Parse(saveFile()), game::var::highscore)), 90);
    EXPECT_TRUE(ServiceGame::LogOf("bus:85").empty()) << "the merge's save does not upload";
    EXPECT_TRUE(qfl::Truth(qfl::Get(controller, game::var::mCloudSaveLoaded)));

    // 89 ends the ring in its frame; 86, 88 and 89 end it also with cloud saving switched off.
    s.F().CallMember(controller, game::var::ShowLoadingIndicator);
    s.Post(89, s.Struct({{"msg", qfl::Text("first")}}));
    s.game.Frames(1);
    EXPECT_FALSE(ring());
    EXPECT_EQ(TextOf(qfl::Get(controller, game::var::mErrorMsg)), "first");
    for (double end : {86.0, 88.0, 89.0})
    {
        s.F().CallMember(controller, game::var::ShowLoadingIndicator);
        qfl::Set(s.Save(), game::var::cloudSave, qfl::Bool(false));
        s.Post(end, end == 89 ? s.Struct({{"msg", qfl::Text("off")}}) : qfl::Real(-4));
        s.game.Frames(70);
        EXPECT_FALSE(ring()) << end;
    }
}

// The error icon and panel: the icon only over the main menu; a press in the square at the view's
// top-left corner opens the panel only there; the next press anywhere closes it in 0.25 s, a press
// while it closes changes nothing and only the panel leaves the stack; a second error's text shows
// at once.
TEST(GameCloudSave, TheErrorPanelOpensFromTheMenusIconAndClosesOnce)
{
    CloudGame s;
    ASSERT_TRUE(s.Ready());
    QFLObject* controller = s.Controller();
    s.Post(89, s.Struct({{"msg", qfl::Text("Error: 25 - no drive")}}));
    s.game.Frames(1);
    ASSERT_TRUE(qfl::Truth(qfl::Get(controller, game::var::mHasError)));
    s.Push(s.game.State("S"));
    s.game.PressFrame(15, 15);
    s.game.Frames(1);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"GameState"})) << "not over another screen";

    s.ClearStack();
    s.Push(s.game.Keep(s.F().New(game::cls::MenuState)));
    s.game.Frames(2);
    s.game.PressFrame(200, 600);
    s.game.Frames(1);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"MenuState"})) << "outside the square";
    s.game.PressFrame(15, 15);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"MenuState", "CloudErrorState"}));
    s.game.Frames(30);
    EXPECT_DOUBLE_EQ(Real(qfl::Get(controller, game::var::mErrorT)), 1);
    s.Post(89, s.Struct({{"msg", qfl::Text("second")}}));
    s.game.Frames(1);
    EXPECT_EQ(TextOf(qfl::Get(controller, game::var::mErrorMsg)), "second");
    s.game.PressFrame(300, 700);
    s.game.Frames(3);
    s.game.PressFrame(300, 700);
    s.game.Frames(20);
    EXPECT_EQ(s.Stack(), (std::vector<std::string>{"MenuState"})) << "one state popped";
    EXPECT_FALSE(qfl::Truth(qfl::Get(controller, game::var::mShowingError)));
    EXPECT_DOUBLE_EQ(Real(qfl::Get(controller, game::var::mErrorT)), 0);
}

// Merges through the real 86 path, a table of pairs and 200 seeded random ones: afterwards every
// best score of the record is at least the larger of the two, each unlock list holds both lists, and
// the copy the next 85 uploads holds the same.
TEST(GameCloudSave, AMergeNeverLowersABestScoreOrLosesAnUnlock)
{
    CloudGame s;
    ASSERT_TRUE(s.Ready());
    GameCenterRecorder center;
    QFLObject* controller = s.Controller();
    qfl::Set(controller, game::var::mAutheticated, qfl::Bool(true));
    const qfl::MemberName* const scores[] = {&game::var::highscore, &game::var::phantomHighscore,
                                             &game::var::barrageHighscore};
    const qfl::MemberName* const unlocks[] = {&game::var::unlockedCharacters, &game::var::unlockedRotodiscs,
                                              &game::var::unlockedBackgrounds};
    struct Pair
    {
        std::array<double, 3> local, cloud;
        std::array<std::vector<double>, 3> localUnlocks, cloudUnlocks;
    };
    std::vector<Pair> pairs = {
        {{0, 0, 1}, {0, 0, 1}, {{{0}, {0}, {0}}}, {{{0}, {0}, {0}}}},
        {{100, 5, 9}, {20, 50, 1}, {{{0, 3}, {0}, {0, 2}}}, {{{0, 4}, {0, 7}, {0}}}},
        {{0, 0, 1}, {999, 999, 999}, {{{0}, {0}, {0}}}, {{{0, 1, 2, 3}, {0, 5}, {0, 24}}}},
    };
    uint32_t seed = 20261219;
    auto next = [&](uint32_t bound)
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<double>((seed >> 8) % bound);
    };
    for (int i = 0; i < 200; ++i)
    {
        Pair pair;
        for (int k = 0; k < 3; ++k)
        {
            pair.local[k] = next(1000);
            pair.cloud[k] = next(1000);
            const uint32_t top = k == 2 ? 25 : 46;
            for (std::vector<double>* list : {&pair.localUnlocks[k], &pair.cloudUnlocks[k]})
            {
                list->push_back(0);
                for (int n = static_cast<int>(next(6)); n > 0; --n)
                {
                    const double item = next(top);
                    if (std::find(list->begin(), list->end(), item) == list->end()) list->push_back(item);
                }
            }
        }
        pairs.push_back(pair);
    }
    int checked = 0;
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(checked);
        qfl::SetGlobal(game::glob::saveData, s.F().New(game::cls::GameSaveData));
        QFLObject* save = s.Save();
        Fields cloud;
        for (int k = 0; k < 3; ++k)
        {
            qfl::Set(save, *scores[k], qfl::Real(pair.local[k]));
            qfl::Set(save, *unlocks[k], s.Array(pair.localUnlocks[k]));
            cloud.emplace_back(scores[k]->name, qfl::Real(pair.cloud[k]));
            cloud.emplace_back(unlocks[k]->name, s.Array(pair.cloudUnlocks[k]));
        }
        const RValue handler = s.Handler();
        qfl::Set(qfl::ToObject(handler), game::var::mCloudData, s.Parse(s.RecordText(cloud)));
        qfl::Set(qfl::ToObject(handler), game::var::mDataLoadedStatus, qfl::Real(1));
        s.Post(86, qfl::Real(-4));
        s.game.Frames(1);
        center.Clear();
        s.Post(85, qfl::Real(-4));
        s.game.Frames(1);
        ASSERT_EQ(center.Names(), (std::vector<std::string>{"GameCenter_SavedGames_Save"}));
        const RValue uploaded = s.Parse(center.Calls()[0].Text(1));
        for (const RValue& merged : {qfl::Object(save), uploaded})
            for (int k = 0; k < 3; ++k)
            {
                EXPECT_GE(Real(qfl::Get(merged, *scores[k])), std::max(pair.local[k], pair.cloud[k])) << k;
                for (const std::vector<double>* list : {&pair.localUnlocks[k], &pair.cloudUnlocks[k]})
                    for (double item : *list)
                        EXPECT_TRUE(s.Contains(qfl::Get(merged, *unlocks[k]), item)) << k << " " << item;
            }
        ++checked;
    }
    EXPECT_EQ(checked, 203);
}

// Pixels over a flat backdrop with the view scrolled to (40, 0): the open panel darkens the top
// half of the view to 0.35 of the backdrop with its text inside the panel's margins, the bottom half
// untouched; the closed panel shows nothing; the ring's eight dots lie on a circle of 6 around the
// view's (15, 15), turned by -90 degrees after 0.5 s; the icon sits at the view's (8, 8).
TEST(GameCloudSave, ThePanelTheRingAndTheIconOnAScrolledView)
{
    CloudGame s;
    ASSERT_TRUE(s.Ready());
    QFLObject* controller = s.Controller();
    gamefixture::Hooks()["S:OnDraw"] = [](QFLObject*)
    {
        gamefixture::Builtin("draw_sprite_ext", {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-1000),
                                                 qfl::Real(-1000), qfl::Real(4000), qfl::Real(4000),
                                                 qfl::Real(0), qfl::Real(0x0064C8), qfl::Real(1)});
    };
    const RValue camera = qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
    gamefixture::Builtin("camera_set_view_pos", {camera, qfl::Real(40), qfl::Real(0)});
    const double viewW = Real(gamefixture::Builtin("camera_get_view_width", {camera}));
    const double viewH = Real(gamefixture::Builtin("camera_get_view_height", {camera}));
    s.Push(s.game.State("S"));
    s.Push(s.game.Keep(s.F().New(game::cls::CloudErrorState)));
    qfl::Set(controller, game::var::mErrorMsg, qfl::Text("Error: 25 - the cloud is not there"));
    auto capture = [&]
    {
        host::FrameCapture frames;
        EAGLView_Get()->AddSink(&frames);
        s.game.Frames(1);
        EAGLView_Get()->RemoveSink(&frames);
        return frames.Last();
    };
    auto pixel = [](const host::FrameImage& f, int32_t x, int32_t y)
    {
        const uint8_t* p = &f.rgba[(static_cast<size_t>(y) * f.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto near = [](const std::array<int, 3>& a, const std::array<int, 3>& b)
    { return std::abs(a[0] - b[0]) <= 2 && std::abs(a[1] - b[1]) <= 2 && std::abs(a[2] - b[2]) <= 2; };
    const std::array<int, 3> backdrop{200, 100, 0}, dark{70, 35, 0};

    qfl::Set(controller, game::var::mErrorT, qfl::Real(1));
    const host::FrameImage open = capture();
    ASSERT_GT(open.width, 0);
    GLTest_WritePng(open, "panel-open");
    const double ppu = open.height / viewH;
    const int32_t half = static_cast<int32_t>(open.height / 2);
    const int32_t textBottom = static_cast<int32_t>(40 * ppu);
    int32_t offDark = 0, offBackdrop = 0, text = 0, textOutside = 0;
    for (int32_t y = 0; y < open.height; ++y)
        for (int32_t x = 0; x < open.width; ++x)
        {
            const auto p = pixel(open, x, y);
            if (y >= half + 1)
                offBackdrop += near(p, backdrop) ? 0 : 1;
            else if (y < half - 1 && !near(p, dark))
            {
                if (y >= textBottom) ++offDark;
                ++text;
                if (x < 10 * ppu - 1 || x > (viewW - 10) * ppu + 1) ++textOutside;
            }
        }
    EXPECT_EQ(offDark, 0);
    EXPECT_EQ(offBackdrop, 0);
    EXPECT_GT(text, 0);
    EXPECT_EQ(textOutside, 0);

    qfl::Set(controller, game::var::mErrorT, qfl::Real(0));
    const host::FrameImage closed = capture();
    int32_t differ = 0;
    for (int32_t y = 0; y < closed.height; ++y)
        for (int32_t x = 0; x < closed.width; ++x)
            differ += near(pixel(closed, x, y), backdrop) ? 0 : 1;
    EXPECT_EQ(differ, 0);

    qfl::Set(controller, game::var::mHasError, qfl::Bool(true));
    {
        BuiltinRecorder other({"draw_sprite_ext"});
        s.game.Frames(1);
        for (const auto& call : other.Calls())
            EXPECT_NE(call.Real(0), game::spr::spr_error_icon) << "no icon over another screen";
    }
    s.ClearStack();
    s.Push(s.game.Keep(s.F().New(game::cls::MenuState)));
    s.game.Frames(2);
    // The menu's camera object places the view every frame: without it the scroll stays.
    s.F().Call(game::fn::instance_destroy, game::obj::o_CameraMan.Ref());
    gamefixture::Builtin("camera_set_view_pos", {camera, qfl::Real(40), qfl::Real(0)});
    qfl::Set(controller, game::var::mShowLoading, qfl::Bool(true));
    qfl::Set(controller, game::var::mAnimElapsed, qfl::Real(0.5 - 1.0 / 60));
    BuiltinRecorder recorder({"draw_sprite_ext"});
    s.game.Frames(1);
    std::vector<std::pair<double, double>> dots;
    std::vector<std::pair<double, double>> icons;
    for (const auto& call : recorder.Calls())
    {
        if (call.Real(0) == game::spr::spr_ring_dot) dots.emplace_back(call.Real(2), call.Real(3));
        if (call.Real(0) == game::spr::spr_error_icon) icons.emplace_back(call.Real(2), call.Real(3));
    }
    ASSERT_EQ(dots.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        const double angle = (-90 + i * 45) * M_PI / 180;
        EXPECT_NEAR(dots[i].first, 55 + 6 * std::cos(angle), 1e-3) << i;
        EXPECT_NEAR(dots[i].second, 15 - 6 * std::sin(angle), 1e-3) << i;
    }
    EXPECT_EQ(icons, (std::vector<std::pair<double, double>>{{48, 8}}));
}

// A run on the local service with two planted versions: after the boot, the sign-in and half a
// second, save.dat holds the merged record, the service one "savegame", and the cloud copy is loaded.
TEST(GameCloudSave, TwoPlantedVersionsEndAsOneMergedRecord)
{
    std::string a, b;
    {
        CloudGame maker;
        ASSERT_TRUE(maker.Ready());
        a = maker.RecordText({{"totalRotos", qfl::Real(50)}, {"characterTimeStamp", qfl::Real(10)}});
        b = maker.RecordText({{"totalRotos", qfl::Real(900)},
                              {"characterTimeStamp", qfl::Real(20)},
                              {"characterIndex", qfl::Real(7)},
                              {"unlockedCharacters", maker.Array({0, 7})}});
    }
    CloudGame s(
        [&](const std::string&, const std::string& save)
        {
            const std::string kept = host::Folders_Get(host::Folder::Save);
            host::Folders_Set(host::Folder::Save, save);
            CloudGame::Plant({{"savegame", a}, {"savegame", b}});
            host::Folders_Set(host::Folder::Save, kept);
        });
    ASSERT_TRUE(s.Ready());
    s.SignIn();
    s.game.Frames(60);
    ASSERT_EQ(CloudGame::Stored().size(), 1u);
    EXPECT_EQ(Real(qfl::Get(s.Parse(CloudGame::Stored()[0].data), game::var::totalRotos)), 900);
    EXPECT_TRUE(qfl::Truth(qfl::Get(s.Controller(), game::var::mCloudSaveLoaded)));
    std::ifstream file(host::Folders_Get(host::Folder::Save) + "/save.dat");
    std::string line;
    std::getline(file, line);
    const RValue saved = s.Parse(line);
    EXPECT_EQ(Real(qfl::Get(saved, game::var::totalRotos)), 900);
    EXPECT_EQ(Real(qfl::Get(saved, game::var::characterIndex)), 7) << "the later selection";
    EXPECT_TRUE(s.Contains(qfl::Get(saved, game::var::unlockedCharacters), 7));
}

namespace
{
// The fold of two planted versions in a process of its own: the test program started again on the
// test below alone, the store to plant and a pipe for its reports named in its environment. It
// reports its save folder before the game starts, "frame <n>" after each frame from the sign-in on,
// and "done" once the cloud copy is loaded; then it ends.
constexpr const char* kFoldChildStore = "QF_FOLD_CHILD_STORE";
constexpr const char* kFoldChildPipe = "QF_FOLD_CHILD_PIPE";
constexpr const char* kFoldTest = "GameCloudSave.AKilledFoldLeavesBothVersionsOrTheirMerge";
// How long a child's next report may take: a sanitizer build drawing in software on a machine
// loaded many times over can need more than a minute for the fold's 240 frames.
constexpr std::chrono::seconds kFoldChildWait{180};

void FoldChildSay(int pipe, const std::string& line)
{
    const std::string text = line + "\n";
    if (write(pipe, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
}

[[noreturn]] void FoldChildRun(const char* storePath, int pipe)
{
    std::ifstream in(storePath, std::ios::binary);
    const std::string store((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CloudGame s(
        [&](const std::string&, const std::string& save)
        {
            std::filesystem::create_directories(save);
            std::ofstream(save + "/gameservice_local.json", std::ios::binary) << store;
            FoldChildSay(pipe, "save " + save);
        });
    if (!s.Ready()) _exit(2);
    // The child's frames are read for the fold's files only.
    const gamefixture::UndrawnFrames undrawn;
    s.SignIn();
    for (int32_t frame = 0; frame < 240; ++frame)
    {
        s.game.Frames(1);
        FoldChildSay(pipe, "frame " + std::to_string(frame));
        if (qfl::Truth(qfl::Get(s.Controller(), game::var::mCloudSaveLoaded)))
        {
            FoldChildSay(pipe, "done");
            _exit(0);
        }
    }
    _exit(4);
}

// A started child: its process, the read end of its pipe and what it reported so far.
struct FoldChild
{
    pid_t pid = -1;
    int pipe = -1;
    std::string pending;
    std::string save;
    int32_t frame = -1;
    bool done = false;

    // Reads what the child reported within `ms` milliseconds; false at the end of its reports.
    bool Read(int ms)
    {
        pollfd p{pipe, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return true;
        char buffer[4096];
        const ssize_t n = read(pipe, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
        {
            const std::string line = pending.substr(0, end);
            if (line.rfind("save ", 0) == 0) save = line.substr(5);
            if (line.rfind("frame ", 0) == 0) frame = std::stoi(line.substr(6));
            if (line == "done") done = true;
        }
        return true;
    }
    // Waits (at most kFoldChildWait) until `until` holds or the reports end.
    template <typename Until> bool WaitFor(Until until)
    {
        const auto deadline = std::chrono::steady_clock::now() + kFoldChildWait;
        while (!until())
            if (std::chrono::steady_clock::now() > deadline || !Read(20)) return until();
        return true;
    }
    void Kill()
    {
        ::kill(pid, SIGKILL);
        End();
    }
    // Waits for the end of the process and removes its game's folders.
    int End()
    {
        int status = -1;
        waitpid(pid, &status, 0);
        close(pipe);
        const std::filesystem::path root = std::filesystem::path(save).parent_path();
        if (!save.empty() && root.filename().string().rfind("qftest.", 0) == 0) std::filesystem::remove_all(root);
        return status;
    }
};

FoldChild FoldChildStart(const std::string& storePath, const std::string& logPath)
{
    FoldChild child;
    int ends[2];
    if (pipe(ends) != 0) return child;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[std::max<ssize_t>(length, 0)] = 0;
    child.pid = fork();
    if (child.pid == 0)
    {
        close(ends[0]);
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(log, 1);
        dup2(log, 2);
        setenv(kFoldChildStore, storePath.c_str(), 1);
        setenv(kFoldChildPipe, std::to_string(ends[1]).c_str(), 1);
        const std::string filter = std::string("--gtest_filter=") + kFoldTest;
        char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
        execv(self, argv);
        _exit(127);
    }
    close(ends[1]);
    child.pipe = ends[0];
    return child;
}

// The saved games of a store file: (name, data) each, in the file's order.
std::vector<std::pair<std::string, std::string>> FoldStoredGames(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> games;
    json_object* root = json_object_from_file(path.c_str());
    json_object* list = nullptr;
    if (root != nullptr && json_object_object_get_ex(root, "savedGames", &list))
        for (size_t i = 0; i < json_object_array_length(list); ++i)
        {
            json_object* game = json_object_array_get_idx(list, i);
            json_object *name = nullptr, *data = nullptr;
            json_object_object_get_ex(game, "name", &name);
            json_object_object_get_ex(game, "data", &data);
            games.emplace_back(json_object_get_string(name), json_object_get_string(data));
        }
    json_object_put(root);
    return games;
}
} // namespace

// kill -9 during a fold of two planted versions. The game runs in a child process (this test program
// started again on this test, since nothing at start-up signs in), signs in and folds; it is killed
// at 20 seeded moments from the frame the fetch starts to the end of the fold, half of them right
// after the store's temporary file appears. Afterwards the store holds both versions as planted, or
// one version with the best score and the unlocks of both; a run on either store ends with one.
TEST(GameCloudSave, AKilledFoldLeavesBothVersionsOrTheirMerge)
{
    if (const char* store = std::getenv(kFoldChildStore))
        FoldChildRun(store, std::atoi(std::getenv(kFoldChildPipe)));
    CloudGame s;
    ASSERT_TRUE(s.Ready());
    const std::string a = s.RecordText({{"highscore", qfl::Real(40)},
                                        {"totalRotos", qfl::Real(50)},
                                        {"unlockedCharacters", s.Array({0, 3})}});
    const std::string b = s.RecordText({{"highscore", qfl::Real(70)},
                                        {"totalRotos", qfl::Real(900)},
                                        {"unlockedCharacters", s.Array({0, 5})}});
    CloudGame::Plant({{"savegame", a}, {"savegame", b}});
    const std::string planted = host::Folders_Get(host::Folder::Save) + "/gameservice_local.json";
    const std::string log = host::Folders_Get(host::Folder::Save) + "/child.log";
    // One version folded from both: the best score and both unlocks.
    auto isMerged = [&](const std::pair<std::string, std::string>& game)
    {
        const RValue record = s.Parse(game.second);
        const RValue unlocked = qfl::Get(record, game::var::unlockedCharacters);
        return game.first == "savegame" && Real(qfl::Get(record, game::var::highscore)) == 70 &&
               s.Contains(unlocked, 3) && s.Contains(unlocked, 5);
    };

    // An undisturbed run gives the frames the fold spans: from the fetch half a second (30 frames)
    // after the sign-in to the loaded copy.
    FoldChild whole = FoldChildStart(planted, log);
    ASSERT_TRUE(whole.WaitFor([&] { return whole.done; })) << "the fold did not end; see " << log;
    const int32_t lastFrame = whole.frame;
    const std::vector<std::pair<std::string, std::string>> folded =
        FoldStoredGames(whole.save + "/gameservice_local.json");
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_TRUE(isMerged(folded[0]));
    EXPECT_EQ(whole.End(), 0);
    ASSERT_GE(lastFrame, 29);

    std::mt19937 random(107);
    int32_t duringWrite = 0;
    std::string leftBoth, leftMerged; // a store of each outcome, for the next run
    for (int32_t kill = 0; kill < 20; ++kill)
    {
        SCOPED_TRACE(testing::Message() << "kill " << kill);
        FoldChild child = FoldChildStart(planted, log);
        ASSERT_TRUE(child.WaitFor([&] { return !child.save.empty(); }));
        const std::string store = child.save + "/gameservice_local.json";
        const int notify = inotify_init1(IN_NONBLOCK);
        ASSERT_GE(notify, 0);
        inotify_add_watch(notify, child.save.c_str(), IN_CREATE);
        const int32_t atFrame = std::uniform_int_distribution<int32_t>(28, lastFrame)(random);
        if (kill % 2 == 0)
        {
            // Right after the store's temporary file appears during the fold.
            ASSERT_TRUE(child.WaitFor([&] { return child.frame >= 27 || child.done; }));
            char drained[4096];
            while (read(notify, drained, sizeof drained) > 0)
            {
            }
            bool seen = false;
            const auto deadline = std::chrono::steady_clock::now() + kFoldChildWait;
            while (!seen && !child.done && std::chrono::steady_clock::now() < deadline)
            {
                char events[4096];
                const ssize_t n = read(notify, events, sizeof events);
                for (ssize_t at = 0; at < n;)
                {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->len > 0 && std::string(event->name).rfind(".gameservice_local.json.", 0) == 0)
                        seen = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
                if (!seen) child.Read(0);
            }
            if (seen) ++duringWrite;
        }
        else
        {
            ASSERT_TRUE(child.WaitFor([&] { return child.frame >= atFrame || child.done; }));
            usleep(std::uniform_int_distribution<int>(0, 4000)(random));
        }
        ::kill(child.pid, SIGKILL);
        int status = -1;
        waitpid(child.pid, &status, 0);
        close(notify);
        const std::vector<std::pair<std::string, std::string>> games = FoldStoredGames(store);
        const bool both = games == std::vector<std::pair<std::string, std::string>>{{"savegame", a}, {"savegame", b}};
        const bool merged = games.size() == 1 && isMerged(games[0]);
        EXPECT_TRUE(both || merged) << games.size() << " saved games";
        std::string& keep = both ? leftBoth : leftMerged;
        if ((both || merged) && keep.empty())
        {
            keep = host::Folders_Get(host::Folder::Save) + "/left" + std::to_string(kill) + ".json";
            std::filesystem::copy_file(store, keep);
        }
        child.End();
    }
    EXPECT_GE(duringWrite, 5);

    // The next run on what a kill left ends with one folded version.
    for (const std::string& left : {leftBoth, leftMerged})
    {
        if (left.empty()) continue;
        SCOPED_TRACE(left);
        FoldChild next = FoldChildStart(left, log);
        ASSERT_TRUE(next.WaitFor([&] { return next.done; }));
        const std::vector<std::pair<std::string, std::string>> games =
            FoldStoredGames(next.save + "/gameservice_local.json");
        ASSERT_EQ(games.size(), 1u);
        EXPECT_TRUE(isMerged(games[0]));
        EXPECT_EQ(next.End(), 0);
    }
    EXPECT_FALSE(leftBoth.empty() && leftMerged.empty());
}
