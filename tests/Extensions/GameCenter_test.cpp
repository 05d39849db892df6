// The game-service class over the local service: how class calls pick its methods, the events its
// requests post at the next frame, leaderboards, saved games, achievements, the access point,
// injected failures and a damaged store.
#include <gtest/gtest.h>

#include <json-c/json.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Extension/Extension_Class.h"
#include "Extension/Extension_Package.h"
#include "EngineReset.h"
#include "ExtensionMethodCall.h"
#include "PostedEvents.h"
#include "SaveArea.h"
#include "Extensions/Extensions.h"
#include "Extensions/GameCenter.h"
#include "Extensions/LocalServices.h"
#include "Platform/JobManager.h"
#include "host/Log.h"

namespace
{
// The two argument kinds a class call can pass here: GameCenterCallTarget turns Text into the
// string type and Real into the real type.
enum class GameCenterArg
{
    Real,
    Text
};

// The method a class call of `name` with arguments of these kinds reaches.
const ExtensionMethod* GameCenterCallTarget(const ExtensionClass* cls, const std::string& name,
                                            const std::vector<GameCenterArg>& kinds)
{
    // The whole array is filled, and slots past the end of `kinds` become reals. The size test
    // comes first in the condition, so a short list is never read past its end. `kinds` must hold
    // at most EXTENSION_MAX_ARG_TYPES entries, because its full size is passed as the count.
    int32_t argTypes[EXTENSION_MAX_ARG_TYPES];
    for (int32_t k = 0; k < EXTENSION_MAX_ARG_TYPES; ++k)
        argTypes[k] = static_cast<size_t>(k) < kinds.size() && kinds[static_cast<size_t>(k)] == GameCenterArg::Text
                          ? EXTENSION_TYPE_STRING
                          : EXTENSION_TYPE_REAL;
    // Gives a pointer to the method found, or null when none takes the call; callers compare it by
    // address.
    return Extension_FindClassMethod(cls, name.c_str(), static_cast<int32_t>(kinds.size()), argTypes);
}

// The value of a key of a JSON object text, as JSON text ("<none>" when absent or not an object).
std::string GameCenterJsonMember(const std::string& text, const char* key)
{
    // The parse gives null for text that is not JSON, and the lookup below is then skipped. The
    // root owns the member and its text, so the text is copied into `out` before the root is
    // released. String values keep their quotes: alias Ann comes back as "\"Ann\"".
    json_object* root = json_tokener_parse(text.c_str());
    json_object* member = nullptr;
    std::string out = "<none>";
    if (root != nullptr && json_object_object_get_ex(root, key, &member))
        out = json_object_to_json_string_ext(member, JSON_C_TO_STRING_PLAIN);
    json_object_put(root);
    return out;
}

// The number of elements of a JSON list text, -1 when it is not one.
int GameCenterJsonLength(const std::string& text)
{
    json_object* root = json_tokener_parse(text.c_str());
    // The null test must come before the type test and the length, since text that does not parse
    // leaves no list to ask. An empty list gives 0, which stays distinct from the -1 for anything
    // else.
    const int n = root != nullptr && json_object_is_type(root, json_type_array) ? static_cast<int>(json_object_array_length(root)) : -1;
    json_object_put(root);
    return n;
}

// Gives each test a fresh object of the class and drives it by hand. Call only starts a request;
// its event appears once NextFrame has run the main-thread jobs, and Take or TakeOne then collects
// it. Events gather until they are taken, so a test has to drop those of its set-up steps before
// it counts new ones.
class GameCenterTest : public testing::Test
{
  protected:
    // The classes have to be registered before Create can find one by its name. A failed assertion
    // here makes gtest skip the test body, so tests use m_object without checking it.
    void SetUp() override
    {
        // Cleared at both ends of a test, so a forced failure or a changed alias cannot reach the
        // next one.
        LocalServices_ClearOverrides();
        Extensions_RegisterClasses();
        // A job manager may already be running. Only the one started here is marked as owned, and
        // TearDown leaves any other alone.
        if (g_JobManager == nullptr)
        {
            JobManager_Start();
            m_ownsJobs = true;
        }
        m_object = ExtensionClassRegistry::Create("GameCenter");
        ASSERT_NE(m_object, nullptr);
    }
    void TearDown() override
    {
        // Requests the test left queued complete here, while the object and the job manager they
        // were started with still exist. The object then goes before the job manager and the class
        // registry.
        NextFrame();
        m_object.reset();
        if (m_ownsJobs) delete g_JobManager;
        ExtensionClassRegistry::Clear();
        LocalServices_ClearOverrides();
    }

    // `selector` is the full method name with its colons, unlike the bare names given to
    // GameCenterCallTarget. `args` follow the order of the colons.
    ExtensionResult Call(const std::string& selector, const std::vector<ExtensionCallArgument>& args = {})
    {
        return ExtensionCall(*m_object, selector, args);
    }
    // The main-thread jobs of the frame, where the requests complete.
    static void NextFrame() { g_JobManager->RunMainThreadJobs(10'000'000); }
    // A new object in place of the old, as after a restart of the game.
    void Restart() { m_object = ExtensionClassRegistry::Create("GameCenter"); }
    // The events posted so far, then forgotten.
    static std::vector<PostedEvent> Take()
    {
        // Copied before the clear, so the events a caller holds stay valid while the posted list
        // starts empty again.
        std::vector<PostedEvent> events = PostedEvents::List();
        PostedEvents::Clear();
        return events;
    }
    // Completes the frame and gives the one event it posted (failing when it posted another count).
    static PostedEvent TakeOne()
    {
        // Events posted earlier and not yet taken count too, so earlier ones must be dropped with
        // Take first. With none, an empty event comes back and the caller's `at` finds no key in
        // it; with several, the first is returned and the rest are forgotten.
        NextFrame();
        std::vector<PostedEvent> events = Take();
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? PostedEvent{} : events[0];
    }

    // Members are built in this order before SetUp and destroyed in reverse after TearDown, so
    // these helpers are in place for the object's whole life.
    EngineReset m_reset;
    SaveArea m_save;
    PostedEvents m_events;
    host::LogCollector m_log;
    std::unique_ptr<ExtensionClassObject> m_object;
    // True only when this test's SetUp started the job manager. gtest builds a new fixture for
    // each test, so the mark never carries over.
    bool m_ownsJobs = false;
};
} // namespace

// Checks that the number and kinds of arguments choose between functions with similar names:
// PresentView_Achievement with one text opens a single achievement, and with no argument it
// reaches the method for the list.
TEST_F(GameCenterTest, ClassCallsReachTheMethodOfTheirArityAndKinds)
{
    using A = GameCenterArg;
    const struct
    {
        const char* name;
        std::vector<GameCenterArg> kinds;
        // The two null cases have the right number of arguments but one wrong kind. Submit takes a
        // text first, and ResolveConflict takes a real first.
        const char* reached; // null: no method
    } cases[] = {
        {"GameCenter_PresentView_Achievement", {A::Text}, "GameCenter_PresentView_Achievement:"},
        {"GameCenter_PresentView_Achievement", {}, "GameCenter_PresentView_Achievements"},
        {"GameCenter_PresentView_Leaderboard", {}, "GameCenter_PresentView_Leaderboards"},
        {"GameCenter_AccessPoint_Present", {A::Real}, "GameCenter_AccessPoint_PresentWithState:"},
        {"GameCenter_Leaderboard_Submit", {A::Real, A::Real, A::Real}, nullptr},
        {"GameCenter_SavedGames_ResolveConflict", {A::Text, A::Text}, nullptr},
    };
    const ExtensionClass* cls = m_object->Class();
    for (const auto& c : cases)
    {
        const ExtensionMethod* reached = GameCenterCallTarget(cls, c.name, c.kinds);
        EXPECT_EQ(reached != nullptr ? reached->selector : "<none>", c.reached != nullptr ? c.reached : "<none>")
            << c.name << " with " << c.kinds.size();
    }
    // Every function (a selector up to its first colon) called as its method declares reaches that
    // method: no earlier declaration takes its call.
    for (const ExtensionMethod& method : cls->methods)
    {
        // The kinds are rebuilt from the method's own declaration: the encoding "@" stands for a
        // text argument and every other encoding is passed as a real.
        std::vector<GameCenterArg> kinds;
        for (const std::string& e : method.argumentEncodings) kinds.push_back(e == "@" ? A::Text : A::Real);
        // "GameCenter_Leaderboard_Submit:score:dcontext:" becomes "GameCenter_Leaderboard_Submit".
        // A selector without a colon is kept whole, because the failed search gives the largest
        // length.
        const std::string name = method.selector.substr(0, method.selector.find(':'));
        // Compared by address, so another method with the same selector would fail too. That is
        // why the loop variable has to be a reference and not a copy.
        EXPECT_EQ(GameCenterCallTarget(cls, name, kinds), &method) << method.selector;
    }
}

TEST_F(GameCenterTest, TheLocalPlayerIsSignedInAtTheNextFrame)
{
    EXPECT_EQ(Call("GameCenter_LocalPlayer_Authenticate").real, 1);
    // The call has already returned 1, yet nothing is posted: the event comes only from the job
    // run by the next frame.
    EXPECT_TRUE(PostedEvents::List().empty());
    const PostedEvent event = TakeOne();
    EXPECT_EQ(event.kind, 70);
    EXPECT_EQ(event.strings.at("type"), "GameCenter_Authenticate");
    EXPECT_EQ(event.strings.at("authentication_state"), "authenticated");
    EXPECT_EQ(event.reals.at("success"), 1);
    // A success leaves the key out altogether instead of carrying a zero code.
    EXPECT_EQ(event.reals.count("error_code"), 0u);
    EXPECT_EQ(Call("GameCenter_LocalPlayer_IsAuthenticated").real, 1);
    // The whole text is compared, so the order of the keys and the empty playerID are held as
    // well.
    EXPECT_EQ(Call("GameCenter_LocalPlayer_GetInfo").text,
              R"({"alias":"Player","displayName":"Player","playerID":"","gamePlayerID":"local-player","teamPlayerID":"local-player"})");
    // Set after the sign-in and seen by the very next call, so the alias is read anew and not kept
    // from authentication.
    LocalServices_SetOverride("GameServiceAlias", "Ann");
    EXPECT_EQ(GameCenterJsonMember(Call("GameCenter_LocalPlayer_GetInfo").text, "alias"), "\"Ann\"");
    EXPECT_TRUE(m_log.Contains("KQGameCenter: Registering GK listener."));
}

TEST_F(GameCenterTest, ScreensReportTheirEndAtTheNextFrame)
{
    EXPECT_EQ(Call("GameCenter_PresentView_Achievement:", {std::string("ach")}).real, 1);
    EXPECT_EQ(Call("GameCenter_PresentView_Leaderboard:leaderboardTimeScope:playerScope:", {std::string("hs"), 1.0, 0.0}).real, 1);
    // Both screens finish in this one frame, each with its own event.
    NextFrame();
    EXPECT_EQ(PostedEvents::Strings("type"),
              (std::vector<std::string>{"GameCenter_PresentView_DidFinish", "GameCenter_PresentView_DidFinish"}));
    EXPECT_EQ(PostedEvents::List()[0].reals.at("success"), 1);
}

TEST_F(GameCenterTest, InjectedFailuresCarryTheErrorKeys)
{
    const struct
    {
        // The name that makes this request fail when it is listed in the GameServiceFail override.
        const char* fail;
        const char* selector;
        std::vector<ExtensionCallArgument> args;
        const char* type;
    } cases[] = {
        {"auth", "GameCenter_LocalPlayer_Authenticate", {}, "GameCenter_Authenticate"},
        {"fetch", "GameCenter_SavedGames_Fetch", {}, "GameCenter_SavedGames_Fetch"},
        {"save", "GameCenter_SavedGames_Save:data:", {std::string("a"), std::string("x")}, "GameCenter_SavedGames_Save"},
        {"delete", "GameCenter_SavedGames_Delete:", {std::string("a")}, "GameCenter_SavedGames_Delete"},
        {"getdata", "GameCenter_SavedGames_GetData:", {std::string("a")}, "GameCenter_SavedGames_GetData"},
        {"resolve", "GameCenter_SavedGames_ResolveConflict:data:", {0.0, std::string("x")}, "GameCenter_SavedGames_ResolveConflict"},
        {"submit", "GameCenter_Leaderboard_Submit:score:dcontext:", {std::string("hs"), 5.0, 0.0}, "GameCenter_Leaderboard_Submit"},
        {"load", "GameCenter_Leaderboard_LoadGlobal:timeScope:rangeStart:rangeEnd:", {std::string("hs"), 2.0, 1.0, 10.0}, "GameCenter_Leaderboard_Load"},
        {"report", "GameCenter_Achievement_Report:percentComplete:showCompletionBanner:", {std::string("a"), 5.0, 1.0}, "GameCenter_Achievement_Report"},
        {"reset", "GameCenter_Achievement_ResetAll", {}, "GameCenter_Achievement_ResetAll"},
        {"achievements", "GameCenter_Achievement_Load", {}, "GameCenter_Achievement_Load"},
    };
    for (const auto& c : cases)
    {
        // The override holds a list, "view, auth" in the first round. Keeping "view" in front
        // shows that a later name in the list is found too, and leaves the screens failing for the
        // check after the loop.
        LocalServices_SetOverride("GameServiceFail", (std::string("view, ") + c.fail).c_str());
        // No saved game "a" exists at any point, since its save was made to fail. The GetData case
        // still has to post an event, so a forced failure is reported even where a missing name
        // would otherwise post nothing.
        Call(c.selector, c.args);
        const PostedEvent event = TakeOne();
        // Each key is counted before it is read, so a missing one fails with the name of the case
        // and the loop goes on.
        EXPECT_EQ(event.strings.count("type") ? event.strings.at("type") : "", c.type) << c.fail;
        // The fallback of -1 keeps a missing key apart from the expected 0.
        EXPECT_EQ(event.reals.count("success") ? event.reals.at("success") : -1, 0) << c.fail;
        EXPECT_EQ(event.reals.count("error_code") ? event.reals.at("error_code") : -1, GAME_CENTER_ERROR_INJECTED) << c.fail;
        EXPECT_NE(event.strings.count("error_message") ? event.strings.at("error_message") : "", "") << c.fail;
        EXPECT_EQ(event.strings.count("data"), 0u) << c.fail;
    }
    // The override is now "view, achievements". The player counts as signed in although
    // authentication was made to fail in the first round, so the answer follows the current
    // override and not that past result.
    EXPECT_EQ(Call("GameCenter_LocalPlayer_IsAuthenticated").real, 1);
    // A screen that cannot be made gives 0 and posts nothing.
    EXPECT_EQ(Call("GameCenter_PresentView_Default").real, 0);
    // TakeOne would not do here, as it expects exactly one event.
    NextFrame();
    EXPECT_TRUE(Take().empty());
    LocalServices_SetOverride("GameServiceFail", "auth");
    EXPECT_EQ(Call("GameCenter_LocalPlayer_IsAuthenticated").real, 0);
    Call("GameCenter_LocalPlayer_Authenticate");
    EXPECT_EQ(TakeOne().strings.at("authentication_state"), "unknown");
}

// The board file is put in place after SetUp has made the object, so the results also show that
// requests read the store as it is then. With the local player's 300 added, the board ranks 500,
// 300, 100.
TEST_F(GameCenterTest, LoadsTakeIdsInTurnAndRankScoresBestFirst)
{
    // Two other players already on the board.
    SaveArea::Put(m_save.SavePath("gameservice_local.json"), R"({"leaderboards": {"hs": {"title": "High scores",
        "entries": [{"alias": "Low", "displayName": "Low", "gamePlayerID": "p-low", "teamPlayerID": "t-low", "score": 100, "date": 1},
                    {"displayName": "No alias", "score": 500, "context": 9, "date": 2}]}}})"
                                                                  "\n");
    // A negative context is clamped at 0.
    Call("GameCenter_Leaderboard_Submit:score:dcontext:", {std::string("hs"), 300.0, -5.0});
    // Also drops the event of the submission, so that only the two loads are counted below.
    EXPECT_EQ(TakeOne().reals.at("success"), 1);

    const char* loadGlobal = "GameCenter_Leaderboard_LoadGlobal:timeScope:rangeStart:rangeEnd:";
    // The load id is returned by the call itself and comes back as "id" in the event, which lets a
    // caller match the two. Both loads complete in the same frame and are told apart by it.
    EXPECT_EQ(Call(loadGlobal, {std::string("hs"), 2.0, 1.0, 10.0}).real, 0);
    // The last argument works as a number of entries, not as a last rank: (2, 1) gives one entry
    // starting at rank 2, while (1, 10) gives all three because the board ends first.
    EXPECT_EQ(Call(loadGlobal, {std::string("hs"), 2.0, 2.0, 1.0}).real, 1);
    NextFrame();
    const std::vector<PostedEvent> events = Take();
    ASSERT_EQ(events.size(), 2u);
    const PostedEvent& all = events[0];
    EXPECT_EQ(all.strings.at("type"), "GameCenter_Leaderboard_Load");
    EXPECT_EQ(all.reals.at("id"), 0);
    EXPECT_EQ(events[1].reals.at("id"), 1);
    EXPECT_EQ(all.strings.at("leaderboard_id"), "hs");
    EXPECT_EQ(all.strings.at("leaderboard_title"), "High scores");
    EXPECT_EQ(all.reals.at("success"), 1);
    EXPECT_EQ(all.reals.at("total_players_count"), 3);
    EXPECT_EQ(all.reals.at("entries"), 3);
    // Contexts of 0 have two sources: the submitted -5 was clamped, and the entry "Low" has none
    // in the store.
    const struct
    {
        const char* index;
        double score;
        double rank;
        double context;
        const char* alias; // as JSON, "<none>" when the player's object stops before it
    } entries[] = {{"0", 500, 1, 9, "<none>"}, {"1", 300, 2, 0, "\"Player\""}, {"2", 100, 3, 0, "\"Low\""}};
    for (const auto& e : entries)
    {
        const std::string i = e.index;
        // The key suffix counts from 0 while ranks count from 1, so "entry_rank_0" holds rank 1.
        EXPECT_EQ(all.reals.at("entry_score_" + i), e.score) << i;
        EXPECT_EQ(all.reals.at("entry_rank_" + i), e.rank) << i;
        EXPECT_EQ(all.reals.at("entry_context_" + i), e.context) << i;
        EXPECT_EQ(all.strings.at("entry_formatted_score_" + i), std::to_string(static_cast<int>(e.score))) << i;
        EXPECT_EQ(GameCenterJsonMember(all.strings.at("entry_info_" + i), "alias"), e.alias) << i;
        // 25569 is the day of second 0 (see GameCenterDates), so this asks for dates turned into
        // day numbers. The stored 1 and 2 would fail if they were passed on as seconds.
        EXPECT_GT(all.reals.at("entry_date_" + i), 25569) << i;
    }
    // The display name is dropped along with the missing alias: the alias comes first in the
    // player's object, and nothing after a missing key is written.
    EXPECT_EQ(all.strings.at("entry_info_0"), "{}");
    // The local player's own result is repeated under the local_ keys, whatever range was asked
    // for.
    EXPECT_EQ(all.reals.at("local_rank"), 2);
    EXPECT_EQ(all.reals.at("local_score"), 300);
    EXPECT_EQ(all.reals.at("local_context"), 0);
    EXPECT_EQ(all.strings.at("local_formatted_score"), "300");
    EXPECT_EQ(GameCenterJsonMember(all.strings.at("local_info"), "gamePlayerID"), "\"local-player\"");
    // One entry from rank 2.
    EXPECT_EQ(events[1].reals.at("entries"), 1);
    EXPECT_EQ(events[1].reals.at("entry_rank_0"), 2);
    // Keys exist only up to the number in "entries"; with one entry there is no suffix 1.
    EXPECT_EQ(events[1].reals.count("entry_rank_1"), 0u);

    // A negative range is clamped at 0: from rank 1, no entries.
    Call(loadGlobal, {std::string("hs"), 2.0, -3.0, -1.0});
    const PostedEvent negative = TakeOne();
    // The range limits only the listed entries. The player count and the local rank still cover
    // the whole board.
    EXPECT_EQ(negative.reals.at("entries"), 0);
    EXPECT_EQ(negative.reals.at("total_players_count"), 3);
    EXPECT_EQ(negative.reals.at("local_rank"), 2);

    // Friends only: this service knows no friends, so the local player alone.
    Call("GameCenter_Leaderboard_LoadFriendsOnly:timeScope:rangeStart:rangeEnd:", {std::string("hs"), 2.0, 1.0, 10.0});
    const PostedEvent friends = TakeOne();
    // The fourth load of this object, after ids 0, 1 and 2.
    EXPECT_EQ(friends.reals.at("id"), 3);
    EXPECT_EQ(friends.reals.at("player_scope"), 1);
    // Count and rank are both taken within the friends scope, so the local player is first of one
    // here and second of three on the full board.
    EXPECT_EQ(friends.reals.at("total_players_count"), 1);
    EXPECT_EQ(friends.reals.at("local_rank"), 1);

    // A board the service does not have: the defaults.
    Call(loadGlobal, {std::string("nope"), 2.0, 1.0, 10.0});
    const PostedEvent missing = TakeOne();
    // An unknown board still posts its event with the usual keys, so a handler can read them
    // without testing for each. The defaults are -1 for numbers that have no value, "{}" for the
    // player and an empty title.
    EXPECT_EQ(missing.reals.at("success"), 0);
    EXPECT_EQ(missing.reals.at("error_code"), GAME_CENTER_ERROR_INVALID);
    EXPECT_EQ(missing.reals.at("total_players_count"), -1);
    EXPECT_EQ(missing.reals.at("local_rank"), -1);
    EXPECT_EQ(missing.strings.at("local_info"), "{}");
    EXPECT_EQ(missing.reals.at("entries"), 0);
    EXPECT_EQ(missing.strings.at("leaderboard_title"), "");
}

// The store has no board "hs" at first, so the first submission also creates it.
TEST_F(GameCenterTest, TheBestSubmittedScoreOutlivesARestart)
{
    const char* submit = "GameCenter_Leaderboard_Submit:score:dcontext:";
    Call(submit, {std::string("hs"), 42.0, 7.0});
    // The request has to complete before Restart, as that replaces the object that made it.
    // Restart builds the new object before the old one is destroyed.
    NextFrame();
    Restart();
    Call(submit, {std::string("hs"), 10.0, 1.0});
    NextFrame();
    Restart();
    // Drops the events of the two submissions, so that TakeOne sees only the load.
    Take();
    EXPECT_EQ(Call("GameCenter_Leaderboard_LoadGlobal:timeScope:rangeStart:rangeEnd:", {std::string("hs"), 0.0, 1.0, 5.0}).real, 0);
    const PostedEvent load = TakeOne();
    EXPECT_EQ(load.reals.at("local_score"), 42);
    // Score and context are kept as a pair: the later 10 with context 1 changes neither.
    EXPECT_EQ(load.reals.at("local_context"), 7);
    // A second submission by the same player updates the one entry and adds no other.
    EXPECT_EQ(load.reals.at("total_players_count"), 1);
}

TEST_F(GameCenterTest, SavedGamesFetchSaveResolveAndDelete)
{
    Call("GameCenter_SavedGames_Save:data:", {std::string("a"), std::string("one")});
    const PostedEvent saved = TakeOne();
    EXPECT_EQ(saved.strings.at("type"), "GameCenter_SavedGames_Save");
    EXPECT_EQ(saved.strings.at("name"), "a");
    EXPECT_EQ(GameCenterJsonMember(saved.strings.at("slot"), "name"), "\"a\"");
    EXPECT_EQ(saved.reals.at("success"), 1);

    // One saved game: the fetch alone.
    Call("GameCenter_SavedGames_Fetch");
    // TakeOne also proves that no conflict event came along, since it fails on a second event.
    const PostedEvent one = TakeOne();
    EXPECT_EQ(one.strings.at("type"), "GameCenter_SavedGames_Fetch");
    EXPECT_EQ(GameCenterJsonLength(one.strings.at("slots")), 1);

    // A name without a saved game posts nothing; one with gives its data.
    Call("GameCenter_SavedGames_GetData:", {std::string("missing")});
    NextFrame();
    EXPECT_TRUE(Take().empty());
    Call("GameCenter_SavedGames_GetData:", {std::string("a")});
    EXPECT_EQ(TakeOne().strings.at("data"), "one");

    // Two saved games: the conflict follows, with its slots as JSON texts.
    Call("GameCenter_SavedGames_Save:data:", {std::string("b"), std::string("two")});
    NextFrame();
    Take();
    Call("GameCenter_SavedGames_Fetch");
    NextFrame();
    std::vector<PostedEvent> events = Take();
    // The order matters: the fetch is reported first and the conflict after it, both in the same
    // frame.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].strings.at("type"), "GameCenter_SavedGames_Fetch");
    EXPECT_EQ(events[1].strings.at("type"), "GameCenter_SavedGames_HasConflict");
    EXPECT_EQ(events[1].reals.at("conflict_ind"), 0);
    json_object* slots = json_tokener_parse(events[1].strings.at("slots").c_str());
    ASSERT_NE(slots, nullptr);
    ASSERT_EQ(json_object_array_length(slots), 2u);
    // The element is borrowed from the list. Its text is parsed again by GameCenterJsonMember, and
    // the list may be released only after that.
    EXPECT_EQ(GameCenterJsonMember(json_object_get_string(json_object_array_get_idx(slots, 1)), "name"), "\"b\"");
    json_object_put(slots);

    // The conflict at index 0 resolves with the data; an index out of range fails.
    const struct
    {
        // The list holds two saved games, so whole indices 0 and 1 are valid. 1.5 is cut to 1 and
        // succeeds, where rounding up to 2 would fail. 0 still succeeds after it, so a resolution
        // does not empty the list.
        double index;
        double success;
    } resolutions[] = {{5, 0}, {2, 0}, {-1, 0}, {1.5, 1}, {0, 1}};
    for (const auto& r : resolutions)
    {
        Call("GameCenter_SavedGames_ResolveConflict:data:", {r.index, std::string("merged")});
        const PostedEvent resolved = TakeOne();
        // The event repeats the index exactly as passed, 1.5 included, so a caller can match it to
        // its request.
        EXPECT_EQ(resolved.reals.at("conflict_ind"), r.index);
        EXPECT_EQ(resolved.reals.at("success"), r.success) << r.index;
        EXPECT_EQ(resolved.reals.count("error_code"), r.success == 0 ? 1u : 0u) << r.index;
    }
    // Index 0 was the first one saved, so "a" received the data of the last resolution.
    Call("GameCenter_SavedGames_GetData:", {std::string("a")});
    EXPECT_EQ(TakeOne().strings.at("data"), "merged");

    Call("GameCenter_SavedGames_Delete:", {std::string("a")});
    EXPECT_EQ(TakeOne().reals.at("success"), 1);
    Call("GameCenter_SavedGames_Fetch");
    const PostedEvent after = TakeOne();
    EXPECT_EQ(GameCenterJsonLength(after.strings.at("slots")), 1);
    // The quotes are part of the search, so only a whole value "a" matches and not the letter
    // inside a longer word.
    EXPECT_EQ(after.strings.at("slots").find("\"a\""), std::string::npos);
}

TEST_F(GameCenterTest, TheConflictListAndTheLoadIdAreTheClassesProperties)
{
    // The conflict list is what the last fetch of two or more saved games gave.
    EXPECT_EQ(Call("ArrayOfConflicts").text, "[]");
    for (const char* name : {"a", "b"})
    {
        Call("GameCenter_SavedGames_Save:data:", {std::string(name), std::string("x")});
        NextFrame();
    }
    Call("GameCenter_SavedGames_Fetch");
    NextFrame();
    Take();
    const std::string conflicts = Call("ArrayOfConflicts").text;
    ASSERT_EQ(GameCenterJsonLength(conflicts), 2);
    EXPECT_NE(conflicts.find("\"name\":\"b\""), std::string::npos) << conflicts;
    // The list describes the saved games without their contents; GetData is the way to those.
    EXPECT_EQ(conflicts.find("\"data\""), std::string::npos) << conflicts;

    // Set, it is what a resolution picks from; a text that is not such a list leaves it.
    EXPECT_EQ(Call("setArrayOfConflicts:", {std::string(R"([{"name": "b", "deviceName": "Pad"}])")}).real, 1);
    // In turn: an object instead of a list, an item that is not an object, an item without a name,
    // and text that does not parse. Each gives 0, and the length check after the loop shows the
    // list set before is still there.
    for (const char* bad : {"{}", "[1]", R"([{"deviceName": "no name"}])", "not json"})
        EXPECT_EQ(Call("setArrayOfConflicts:", {std::string(bad)}).real, 0) << bad;
    EXPECT_EQ(GameCenterJsonLength(Call("ArrayOfConflicts").text), 1);
    // Index 0 now means "b", the only item of the list that was set; after the fetch it would have
    // been "a". The checks below confirm that "b" changed and "a" kept its "x".
    Call("GameCenter_SavedGames_ResolveConflict:data:", {0.0, std::string("merged")});
    EXPECT_EQ(TakeOne().reals.at("success"), 1);
    Call("GameCenter_SavedGames_GetData:", {std::string("b")});
    EXPECT_EQ(TakeOne().strings.at("data"), "merged");
    Call("GameCenter_SavedGames_GetData:", {std::string("a")});
    EXPECT_EQ(TakeOne().strings.at("data"), "x");

    // The load id: each load takes it; it moves on when set, never back.
    const char* loadGlobal = "GameCenter_Leaderboard_LoadGlobal:timeScope:rangeStart:rangeEnd:";
    // Despite its name, the property holds the id the next load will take: 0 before any load, then
    // 1 once a load has taken 0.
    EXPECT_EQ(Call("LastAsyncOpId").real, 0);
    EXPECT_EQ(Call(loadGlobal, {std::string("hs"), 2.0, 1.0, 10.0}).real, 0);
    EXPECT_EQ(Call("LastAsyncOpId").real, 1);
    EXPECT_EQ(Call("setLastAsyncOpId:", {10.0}).real, 1);
    EXPECT_EQ(Call(loadGlobal, {std::string("hs"), 2.0, 1.0, 10.0}).real, 10);
    // 3 lies below the current 11, so it is refused with 0. Going back would give two loads the
    // same id.
    EXPECT_EQ(Call("setLastAsyncOpId:", {3.0}).real, 0);
    EXPECT_EQ(Call("LastAsyncOpId").real, 11);
    NextFrame();
    const std::vector<PostedEvent> loads = Take();
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].reals.at("id"), 0);
    // Each event carries the id its load took when called, unchanged by the later change of the
    // property.
    EXPECT_EQ(loads[1].reals.at("id"), 10);
}

TEST_F(GameCenterTest, ASavedGameChangedElsewhereIsReportedAtTheNextFrame)
{
    Call("GameCenter_SavedGames_Save:data:", {std::string("a"), std::string("mine")});
    NextFrame();
    Take();
    // What this process wrote itself is no news.
    Extensions_Tick();
    EXPECT_TRUE(Take().empty());

    // The same player's other device replaces the store: the saved game changed, and one new.
    json_object* changed = json_tokener_parse(R"({"name": "a", "deviceName": "Other Pad", "modificationDate": 5, "data": "theirs"})");
    json_object* added = json_tokener_parse(R"({"name": "c", "deviceName": "Other Pad", "modificationDate": 6, "data": "new"})");
    json_object* list = json_object_new_array();
    // Adding hands ownership over, from the items to the list and from the list to `other`. The
    // single release below frees them all and must come after the text has been written out.
    json_object_array_add(list, changed);
    json_object_array_add(list, added);
    json_object* other = json_object_new_object();
    json_object_object_add(other, "savedGames", list);
    SaveArea::Put(m_save.SavePath("gameservice_local.json"), json_object_to_json_string(other));
    json_object_put(other);

    // These events are posted by the tick itself, so they are taken without running NextFrame.
    Extensions_Tick();
    const std::vector<PostedEvent> events = Take();
    ASSERT_EQ(events.size(), 2u);
    for (const PostedEvent& e : events)
    {
        EXPECT_EQ(e.kind, 70);
        EXPECT_EQ(e.strings.at("type"), "GameCenter_SavedGames_DidModify");
        EXPECT_EQ(GameCenterJsonMember(e.strings.at("player"), "gamePlayerID"), "\"local-player\"");
        EXPECT_EQ(GameCenterJsonMember(e.strings.at("slot"), "deviceName"), "\"Other Pad\"");
    }
    // The events follow the order of the list in the store: the changed "a", then the new "c".
    EXPECT_EQ(GameCenterJsonMember(events[0].strings.at("slot"), "name"), "\"a\"");
    EXPECT_EQ(GameCenterJsonMember(events[1].strings.at("slot"), "name"), "\"c\"");
    // Reported once.
    Extensions_Tick();
    EXPECT_TRUE(Take().empty());
}

TEST_F(GameCenterTest, AStoreMadeElsewhereAfterTheStartIsReportedWhole)
{
    // No store when the object came: the frames before one appears report nothing.
    Extensions_Tick();
    // The frames without a store must not spoil the later report: once a store appears, its saved
    // game counts as new and is not silently taken as the starting state.
    Extensions_Tick();
    EXPECT_TRUE(Take().empty());
    SaveArea::Put(m_save.SavePath("gameservice_local.json"),
                  R"({"savedGames": [{"name": "b", "deviceName": "Other Pad", "modificationDate": 3, "data": "x"}]})");
    Extensions_Tick();
    const std::vector<PostedEvent> events = Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].strings.at("type"), "GameCenter_SavedGames_DidModify");
    EXPECT_EQ(GameCenterJsonMember(events[0].strings.at("slot"), "name"), "\"b\"");
    Extensions_Tick();
    EXPECT_TRUE(Take().empty());
}

TEST_F(GameCenterTest, ADamagedStoreReadsAsEmptyAndIsKeptAside)
{
    // In turn: cut-off text, a list at the top, a savedGames value that is no list, a saved game
    // without a name, a board entry without a score, and extra text after a complete object. One
    // bad part makes the whole store read as empty.
    const char* damaged[] = {
        "{\"savedGames\": [",
        "[1, 2]",
        "{\"savedGames\": 5}",
        "{\"savedGames\": [{\"data\": \"no name\"}]}",
        "{\"leaderboards\": {\"hs\": {\"entries\": [{\"alias\": \"no score\"}]}}}",
        "{} trailing",
    };
    for (const char* text : damaged)
    {
        // Cleared in each round, so the message looked for below must come from this text and not
        // an earlier one.
        m_log.Clear();
        SaveArea::Put(m_save.SavePath("gameservice_local.json"), text);
        Call("GameCenter_SavedGames_Fetch");
        const PostedEvent fetched = TakeOne();
        // Damage is not an error to the caller: the fetch succeeds with no saved games and only
        // the log tells of it.
        EXPECT_EQ(fetched.strings.at("slots"), "[]") << text;
        EXPECT_EQ(fetched.reals.at("success"), 1) << text;
        EXPECT_TRUE(m_log.Contains("gameservice_local.json is damaged")) << text;
        // The bytes are kept exactly as they were, and each round replaces the copy of the round
        // before.
        EXPECT_EQ(SaveArea::Contents(m_save.SavePath("gameservice_local.damaged.json")), text);
    }
    // The next write makes the store whole again.
    Call("GameCenter_SavedGames_Save:data:", {std::string("fresh"), std::string("1")});
    NextFrame();
    Call("GameCenter_SavedGames_GetData:", {std::string("fresh")});
    NextFrame();
    // One item per event: the save carries no data and gives an empty text, and the GetData gives
    // "1".
    EXPECT_EQ(PostedEvents::Strings("data"), (std::vector<std::string>{"", "1"}));
}

TEST_F(GameCenterTest, AchievementsReportLoadAndReset)
{
    const char* report = "GameCenter_Achievement_Report:percentComplete:showCompletionBanner:";
    Call(report, {std::string("first"), 50.25, 1.0});
    Call(report, {std::string("first"), 10.0, 0.0});
    Call(report, {std::string("done"), 100.0, 0.5});
    NextFrame();
    // Each report posts its own event, even the second one for the same achievement with a lower
    // percentage.
    EXPECT_EQ(PostedEvents::Strings("type"), std::vector<std::string>(3, "GameCenter_Achievement_Report"));
    Take();

    EXPECT_EQ(Call("GameCenter_Achievement_Load").real, 0);
    const PostedEvent loaded = TakeOne();
    EXPECT_EQ(loaded.reals.at("success"), 1);
    json_object* list = json_tokener_parse(loaded.strings.at("data").c_str());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(json_object_array_length(list), 2u);
    // "first" keeps the higher 50.25 against the later 10, while its banner setting agrees with
    // the later report's 0. "done" is complete at 100, and its banner value of 0.5 counts as off.
    const struct
    {
        const char* identifier;
        double percent;
        bool completed;
        bool banner;
    } expected[] = {{"first", 50.25, false, false}, {"done", 100, true, false}};
    for (size_t i = 0; i < 2; ++i)
    {
        json_object* item = json_object_array_get_idx(list, i);
        // Borrowed from the item and reused for each key. The assertions stop the test before a
        // missing key could leave it pointing at the wrong value.
        json_object* field = nullptr;
        ASSERT_TRUE(json_object_object_get_ex(item, "identifier", &field));
        EXPECT_STREQ(json_object_get_string(field), expected[i].identifier);
        ASSERT_TRUE(json_object_object_get_ex(item, "percentComplete", &field));
        EXPECT_EQ(json_object_get_double(field), expected[i].percent);
        ASSERT_TRUE(json_object_object_get_ex(item, "isCompleted", &field));
        EXPECT_EQ(json_object_get_boolean(field) != 0, expected[i].completed);
        ASSERT_TRUE(json_object_object_get_ex(item, "showsCompletionBanner", &field));
        EXPECT_EQ(json_object_get_boolean(field) != 0, expected[i].banner);
        ASSERT_TRUE(json_object_object_get_ex(item, "player", &field));
        EXPECT_EQ(GameCenterJsonMember(json_object_get_string(field), "alias"), "\"Player\"");
        ASSERT_TRUE(json_object_object_get_ex(item, "lastReportedDate", &field));
        EXPECT_GT(json_object_get_double(field), 25569);
    }
    json_object_put(list);

    Call("GameCenter_Achievement_ResetAll");
    EXPECT_EQ(TakeOne().reals.at("success"), 1);
    Call("GameCenter_Achievement_Load");
    EXPECT_EQ(TakeOne().strings.at("data"), "[]");
}

TEST_F(GameCenterTest, TheAccessPointKeepsItsSettings)
{
    const struct
    {
        // The fraction is cut off, so 2.9 is kept as 2. A value outside 0 to 3 falls back to 0: 7
        // is not limited to 3, and -1 does not leave the 3 set just before. The setter returns 1
        // even then.
        double location;
        double kept;
    } locations[] = {{7, 0}, {1, 1}, {2.9, 2}, {3, 3}, {-1, 0}, {0, 0}};
    for (const auto& l : locations)
    {
        EXPECT_EQ(Call("GameCenter_AccessPoint_SetLocation:", {l.location}).real, 1);
        EXPECT_EQ(Call("GameCenter_AccessPoint_GetLocation").real, l.kept) << l.location;
    }
    // A flag is on only above one half: 0.5 reads as off and 0.51 as on.
    Call("GameCenter_AccessPoint_SetActive:", {0.5});
    EXPECT_EQ(Call("GameCenter_AccessPoint_GetActive").real, 0);
    Call("GameCenter_AccessPoint_SetActive:", {0.51});
    EXPECT_EQ(Call("GameCenter_AccessPoint_GetActive").real, 1);
    Call("GameCenter_AccessPoint_SetShowHighlights:", {1.0});
    EXPECT_EQ(Call("GameCenter_AccessPoint_GetShowHighlights").real, 1);
    for (double component : {4.0, -1.0, 0.0, 3.0})
        EXPECT_EQ(Call("GameCenter_AccessPoint_GetCoordinate:", {component}).real, 0) << component;

    // The cast holds because the registry made this object under the name "GameCenter". The
    // presented state is then read through the C++ class instead of a selector.
    auto& gameCenter = static_cast<GameCenter&>(*m_object);
    Call("GameCenter_AccessPoint_PresentWithState:", {9.0});
    // State 9 is not taken and leaves the -1 that stands for nothing presented; 5 is taken as it
    // is.
    EXPECT_EQ(gameCenter.AccessPointPresentedState(), -1);
    Call("GameCenter_AccessPoint_PresentWithState:", {5.0});
    EXPECT_EQ(gameCenter.AccessPointPresentedState(), 5);
    NextFrame();
    EXPECT_TRUE(Take().empty());
}

// Second 0 falls on day 25569, and half a second is added before dividing by the 86400 seconds of
// a day. In the second case that half second completes ten days: (864000 - 0.5 + 0.5) / 86400 =
// 10, giving 25579.
TEST(GameCenterDates, DayNumbersCountFrom1899)
{
    EXPECT_DOUBLE_EQ(GameCenter_DayNumber(0), 25569 + 0.5 / 86400);
    EXPECT_DOUBLE_EQ(GameCenter_DayNumber(86400 * 10 - 0.5), 25579);
}

TEST_F(GameCenterTest, AStoreThatCannotBeWrittenFailsTheRequestAndKeepsTheOldFile)
{
    Call("GameCenter_SavedGames_Save:data:", {std::string("a"), std::string("kept")});
    NextFrame();
    Take();
    const std::string before = SaveArea::Contents(m_save.SavePath("gameservice_local.json"));
    // With so few bytes allowed, the store cannot be written in full, so both requests below have
    // to fail at their write.
    LoadSave_SetWriteByteLimit(10);
    Call("GameCenter_SavedGames_Save:data:", {std::string("a"), std::string("lost")});
    Call("GameCenter_Leaderboard_Submit:score:dcontext:", {std::string("hs"), 1.0, 0.0});
    NextFrame();
    const std::vector<PostedEvent> failed = Take();
    ASSERT_EQ(failed.size(), 2u);
    for (const PostedEvent& event : failed)
    {
        EXPECT_EQ(event.reals.at("success"), 0) << event.strings.at("type");
        EXPECT_EQ(event.reals.at("error_code"), GAME_CENTER_ERROR_NOT_WRITTEN) << event.strings.at("type");
    }
    LoadSave_SetWriteByteLimit(-1);
    // A write that fails must leave the old file as it was, byte for byte, and not cut short.
    EXPECT_EQ(SaveArea::Contents(m_save.SavePath("gameservice_local.json")), before);
    Call("GameCenter_SavedGames_GetData:", {std::string("a")});
    // Reading the data back through the object shows that the lost save did not linger in memory
    // either.
    EXPECT_EQ(TakeOne().strings.at("data"), "kept");
}
