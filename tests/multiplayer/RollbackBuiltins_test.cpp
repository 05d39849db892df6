// The rollback built-ins and variables called as scripts call them, over a small game made by the
// data-file writer (a managed player object o_player whose Step may call a built-in, the layer
// "Instances"): creating and refusing games, the "must be called before" refusals, preferences, the
// user's sync request, the variables, joining, and the reads of input and player information.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "Code/Code_CompiledValues.h"
#include "Code/GC_Bookkeeping.h"
#include "ConsoleCapture.h"
#include "FrameGame.h"
#include "Function/Function_Rollback.h"
#include "Runner/Runner_CommandLine.h"
#include "ScriptTest.h"
#include "Variable/Variable_BuiltIn.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Manager.h"
#include "multiplayer/Rollback_State.h"
#include "multiplayer/lib/rollback_session.h"

namespace
{
using namespace framegame;

// Event number under which StartGame files the player object's step handler, with sub-event 0.
constexpr int32_t kEventStep = 3;

// Rollback_State() hands out one object shared by the tests, and it outlives each fixture. SetUp
// therefore writes the settings back by hand and TearDown drops the session; a test that changes a
// setting SetUp leaves alone has to restore it itself.
class RollbackBuiltins : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        Rollback_RegisterFunctions();
        // A negative index means the name is not registered yet. Variables are added only then, so
        // that SetUp can run before each test without adding them twice.
        if (Variable_BuiltIn_Find("rollback_current_frame") < 0) Rollback_RegisterVariables();
        RollbackInput_Free();
        RollbackManagerState& state = Rollback_State();
        state.playerObjectIndex = -1;
        state.playerLayerName.clear();
        state.manualStart = false;
        state.lateJoinAllowed = false;
        state.useRandomInput = true;
        state.displayEvents = true;
        // The "must be called before" refusals hang on this flag, so a value left at true would
        // close the settings before a test has made a game.
        state.created = false;
        state.sessionType = ROLLBACK_SESSION_NONE;
        state.usePlayerPreferences = false;
        state.defaultPreferences = PlayerPrefsRecord{};
        Rollback_SetRandomSeedLocked(false);
        // Index 0 is the program name's place and is not searched for values, so this command line
        // offers no api_env.
        CommandLine_ParseTokens({"quillfire"});
    }
    void TearDown() override
    {
        // The session goes first, while the game it was made over still stands; the base class
        // takes that down last.
        Rollback_Reset();
        Rollback_State().playerObjectIndex = -1;
        Rollback_State().manualStart = false;
        RollbackInput_Free();
        CommandLine_ParseTokens({});
        FrameTest::TearDown();
    }
    // Builds a one-room game whose only object, at index 0, is o_player. That is the index tests
    // pass as R(0) to rollback_define_player, and "Instances" is the layer name they may give with
    // it. Tests assert the result, since nothing after it makes sense without a running game.
    bool StartGame()
    {
        // The handler looks at onStep on each call rather than copying it, so a test may set it
        // after StartGame. An empty std::function throws when called, hence the check.
        datafile::ObjectEntry player = Object("o_player", {{kEventStep, 0, "step", [this](Instance* self, Instance*) {
                                                                if (onStep) onStep(self);
                                                            }}});
        // The entry is copied into the object list on the next line, so the flag has to be set
        // before that.
        player.managed = 1;
        m_game.objects = {player};
        datafile::RoomEntry r0 = RoomOf("r0", {});
        datafile::RoomLayer layer;
        layer.name = "Instances";
        layer.id = 1;
        layer.type = 2;
        r0.layers.push_back(layer);
        Rooms({r0});
        return Start();
    }
    // Reads a built-in variable by name, with no instance and array index 0. A failed read is
    // reported under the variable's name and gives back a default RValue, so the test carries on.
    static RValue Variable(const char* name)
    {
        RValue out;
        EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(name), 0, &out)) << name;
        return out;
    }
    static RValue Str(const char* text) { return qfl::Text(text); }
    static std::string Text(const RValue& v) { return TextOf(v); }

    // Run in every o_player step once set. A test that captures its locals by reference must run
    // no frame after its body ends, because this member outlives them.
    std::function<void(Instance*)> onStep;
};

// The second argument picks the session: left out with two players it gives the sync test, false
// with one player gives a local game, and false with two players asks for a network game, which is
// refused.
TEST_F(RollbackBuiltins, CreateGameBySessionTypeAndItsRefusals)
{
    ASSERT_TRUE(StartGame());
    // Two players without a type: a sync test with a user and a guest.
    ConsoleCapture console;
    EXPECT_EQ(ErrorOfCall("rollback_create_game", {R(2)}), "");
    EXPECT_TRUE(console.Contains("Starting in local synctest mode, all events will fire twice.\n"));
    // A reference to the manager's own object, so the checks further down see the new values after
    // each reset and each new game.
    RollbackManagerState& state = Rollback_State();
    EXPECT_EQ(state.sessionType, ROLLBACK_SESSION_SYNC_TEST);
    ASSERT_EQ(state.playerInfo.size(), 2u);
    EXPECT_EQ(state.playerInfo.at(0).name, "player 0");
    EXPECT_EQ(state.playerInfo.at(1).name, "player 1");
    EXPECT_FALSE(state.playerInfo.at(0).remote);
    EXPECT_TRUE(state.playerInfo.at(1).remote);
    EXPECT_EQ(state.playerInfo.at(1).status, "JOINED");
    // Creation alone has already filled in the type and the players; running turns true only when
    // a frame is processed.
    Frames(1);
    ASSERT_TRUE(state.running);
    RValue info = Call("rollback_get_info", {R(1)});
    ASSERT_EQ(info.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Text(*info.pObj->FindMember("player_type")), "Guest");
    EXPECT_EQ(Text(*info.pObj->FindMember("player_name")), "player 1");
    EXPECT_EQ(Text(*Call("rollback_get_info", {R(0)}).pObj->FindMember("player_type")), "User");
    EXPECT_EQ(ErrorOfCall("rollback_get_info", {R(3)}), "Info player_id 3 is out of range.");
    // Without an argument the id is looked for on the calling instance, and here nullptr is passed
    // for it, so there is nowhere left to find one.
    const std::string noId = ErrorOf([] { Call("rollback_get_input", {}, nullptr); });
    EXPECT_EQ(noId, "Could not find player_id on this instance, you need to pass it in to rollback_get_input().");
    Rollback_Reset();

    // Single player; then the refusals, each leaving created set and the engine flags clear.
    EXPECT_EQ(ErrorOfCall("rollback_create_game", {R(1), qfl::Bool(false)}), "");
    EXPECT_TRUE(console.Contains("Starting in single player mode.\n"));
    EXPECT_EQ(state.sessionType, ROLLBACK_SESSION_LOCAL);
    Rollback_Reset();
    struct Refusal
    {
        std::vector<RValue> args;
        const char* error;
    };
    // The order of the rows matters to the last check of the test. Two players with false set the
    // type to network before being refused; the rows with 0 and 5 players then fail on the range
    // and must leave that type as it is.
    const Refusal refusals[] = {
        {{R(2), qfl::Bool(false)}, "Multiplayer rollback is only supported in the lumeria target."},
        {{R(0)}, "rollback_create_game, number of players set to 0 but must be in the range 1 to 4."},
        {{R(5), qfl::Bool(true)}, "rollback_create_game, number of players set to 5 but must be in the range 1 to 4."},
    };
    for (const Refusal& r : refusals)
    {
        // There is no reset between rows: created stays set from the first refusal on, and
        // rollback_create_game still runs, unlike the settings calls.
        EXPECT_EQ(ErrorOfCall("rollback_create_game", r.args), r.error);
        EXPECT_TRUE(state.created) << r.error;
        EXPECT_FALSE(state.session) << r.error;
        EXPECT_FALSE(g_RollbackGameOn) << r.error;
        EXPECT_FALSE(g_RandomSeedLocked) << r.error;
        EXPECT_EQ(CollisionTree_SkipMask() & INSTANCE_MANAGED, 0u) << r.error;
        // A refused creation still closes the settings, because created is set, while input counts
        // as not started, because there is no session.
        EXPECT_EQ(ErrorOfCall("rollback_define_input", {NewPlainStruct()}),
                  "rollback_define_input must be called before rollback_create_game and rollback_join_game.");
        EXPECT_EQ(ErrorOfCall("rollback_get_input", {R(0)}),
                  "Do not read player input before the game has started. Call to rollback_get_input().");
    }
    EXPECT_EQ(state.sessionType, ROLLBACK_SESSION_NETWORK) << "a range refusal comes before the type is set";
}

// Settings that shape the game are closed by its creation, while delay, latency, random input and
// event display stay open.
TEST_F(RollbackBuiltins, SettingsAfterCreationAreRefused)
{
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(ErrorOfCall("rollback_define_player", {R(0), Str("Instances")}), "");
    EXPECT_EQ(Rollback_State().playerLayerName, "Instances");
    Call("rollback_create_game", {R(1), qfl::Bool(false)});
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
    };
    // Each name is both the function called and the start of the expected message. The player row
    // passes object 1 because the stored index is 0, and repeating the stored one is accepted.
    const Case cases[] = {
        {"rollback_use_manual_start", {}},
        {"rollback_use_late_join", {}},
        {"rollback_use_player_prefs", {}},
        {"rollback_define_input", {NewPlainStruct()}},
        {"rollback_define_mock_input", {R(0), NewPlainStruct()}},
        {"rollback_define_player", {R(1)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall(c.name, c.args),
                  std::string(c.name) + " must be called before rollback_create_game and rollback_join_game.");
    EXPECT_EQ(ErrorOfCall("rollback_define_player", {R(0)}), "") << "the same object index";
    // The settings any time may change.
    for (const Case& c : {Case{"rollback_define_input_frame_delay", {R(3)}},
                          Case{"rollback_define_extra_network_latency", {R(40)}},
                          Case{"rollback_use_random_input", {qfl::Bool(false)}},
                          Case{"rollback_display_events", {qfl::Bool(false)}}})
        EXPECT_EQ(ErrorOfCall(c.name, c.args), "") << c.name;
    EXPECT_EQ(Rollback_State().inputFrameDelay, 3);
    EXPECT_EQ(Rollback_State().extraNetworkLatency, 40);
    EXPECT_FALSE(Rollback_State().useRandomInput);
    Rollback_State().useRandomInput = true;
    Rollback_State().displayEvents = true;
    // SetUp does not reset the delay or the latency, so without these two lines the 3 and the 40
    // could reach later tests.
    Rollback_State().inputFrameDelay = -1;
    Rollback_State().extraNetworkLatency = 0;
}

// Covers both routes for preferences: set while a game waits for them, where they go straight to
// the session, and set before a game exists, where they are kept as the default until creation.
TEST_F(RollbackBuiltins, PreferencesTravelThroughTheSession)
{
    ASSERT_TRUE(StartGame());
    RollbackManagerState& state = Rollback_State();
    EXPECT_EQ(ErrorOfCall("rollback_set_player_prefs", {R(1)}),
              "rollback_use_player_prefs must be called before rollback_set_player_prefs.");
    EXPECT_EQ(ErrorOfCall("rollback_get_player_prefs", {}),
              "rollback_use_player_prefs must be called before rollback_get_player_prefs.");

    // Turned on without a default: the game sends none.
    Call("rollback_use_player_prefs", {});
    EXPECT_EQ(state.defaultPreferences.set, 0);
    Call("rollback_create_game", {R(1), qfl::Bool(false)});
    EXPECT_TRUE(state.preferences.empty());
    EXPECT_EQ(Call("rollback_get_player_prefs", {R(0)}).Kind(), VALUE_UNDEFINED) << "before any event";
    // It waits: the start is refused until preferences are set, then started again.
    Frames(1);
    Call("rollback_start_game", {});
    Frames(1);
    EXPECT_FALSE(state.running);
    RValue prefs = NewPlainStruct();
    prefs.pObj->SetMemberReal("colour", 7, 0);
    // Kept over the frames' collections.
    GC_AddRoot(prefs.pObj);
    ConsoleCapture console;
    EXPECT_EQ(ErrorOfCall("rollback_set_player_prefs", {prefs}), "");
    EXPECT_TRUE(console.Contains("Preferences set for player 0.\n"));
    // The event is raised inside the call itself, so its id can be read before another frame runs.
    EXPECT_EQ(state.eventId, 1014u);
    RValue back = Call("rollback_get_player_prefs", {R(0)});
    ASSERT_EQ(back.Kind(), VALUE_OBJECT);
    EXPECT_EQ(back.pObj->FindMember("colour")->val, 7);
    EXPECT_EQ(Call("rollback_get_player_prefs", {}).Kind(), VALUE_OBJECT) << "the local player by default";
    Frames(1);
    // Setting the preferences does not revive the refused start; rollback_start_game has to be
    // called again.
    EXPECT_FALSE(state.running);
    Call("rollback_start_game", {});
    Frames(1);
    EXPECT_TRUE(state.running);
    EXPECT_EQ(ErrorOfCall("rollback_set_player_prefs", {prefs}),
              "rollback_set_player_prefs has to be called before rollback_start_game.");
    Rollback_Reset();

    // Set before creation: stored as the default, sent when the game is made.
    Call("rollback_use_player_prefs", {});
    Call("rollback_set_player_prefs", {prefs});
    EXPECT_EQ(state.defaultPreferences.set, 1);
    // With no game there is no session to send through, so the per-player map stays empty;
    // creation then fills the entry for player 0 from the default.
    EXPECT_TRUE(state.preferences.empty());
    Call("rollback_create_game", {R(1), qfl::Bool(false)});
    ASSERT_EQ(state.preferences.count(0), 1u);
    EXPECT_EQ(Call("rollback_get_player_prefs", {R(0)}).pObj->FindMember("colour")->val, 7);
    GC_RemoveRoot(prefs.pObj);
}

// Follows the variables from before any game through three frames, the second of which is held
// back by a sync request from the step event.
TEST_F(RollbackBuiltins, SyncOnFrameAndTheVariables)
{
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(Call("rollback_sync_on_frame", {}).Kind(), VALUE_BOOL);
    EXPECT_EQ(Call("rollback_sync_on_frame", {}).val, 0) << "no holder";
    const RValue confirmed = Variable("rollback_confirmed_frame");
    EXPECT_EQ(confirmed.Kind(), VALUE_INT64);
    EXPECT_EQ(confirmed.v64, -1);
    EXPECT_EQ(Variable("rollback_game_running").val, 0);
    EXPECT_EQ(Variable("rollback_event_param").Kind(), VALUE_UNDEFINED) << "before any event";

    // The room is built without instances, so the step handler runs only because the game creates
    // o_player for its one player.
    Call("rollback_define_player", {R(0)});
    Call("rollback_create_game", {R(1), qfl::Bool(false)});
    std::vector<int64_t> confirmedInStep;
    bool once = true;
    RValue syncAnswer;
    // The once flag keeps the rerun from asking again. The first frame moves the counter from 0 to
    // 1; in the second, the step sees 1 and asks for a sync, so the counter stays at 1; the third
    // runs frame 1 again and reaches 2. Without the flag the third would ask again and the counter
    // would never move on.
    onStep = [&](Instance*) {
        confirmedInStep.push_back(Variable("rollback_confirmed_frame").v64);
        if (once && Rollback_State().currentFrame == 1)
        {
            once = false;
            syncAnswer = Call("rollback_sync_on_frame", {});
        }
    };
    Frames(1);
    ASSERT_EQ(confirmedInStep.size(), 1u);
    // The confirmed frame moves only after the step, so the handler still reads -1 where the
    // caller then reads 0.
    EXPECT_EQ(confirmedInStep[0], -1) << "during the first step";
    EXPECT_EQ(Variable("rollback_confirmed_frame").v64, 0) << "after it";
    EXPECT_EQ(Variable("rollback_current_frame").v64, 1);
    EXPECT_NE(Variable("rollback_game_running").val, 0);
    EXPECT_EQ(Variable("rollback_event_id").v64, 0);
    // An event id of 0 does not by itself tell whether an event has come; the parameter does,
    // being undefined before the first one and an object now.
    EXPECT_EQ(Variable("rollback_event_param").Kind(), VALUE_OBJECT);
    ConsoleCapture console;
    Frames(1);
    EXPECT_NE(syncAnswer.val, 0) << "the single-player back end accepts";
    EXPECT_TRUE(console.Contains("sync_on_frame called from user, so rerun frame: 1.\n")) << console.Output();
    EXPECT_EQ(Variable("rollback_current_frame").v64, 1) << "not advanced";
    Frames(1);
    EXPECT_EQ(Variable("rollback_current_frame").v64, 2);
    EXPECT_EQ(Rollback_State().userSyncMark, 0);
}

// The host is looked up on the command line when the variable is read, so each new set of tokens
// shows at once.
TEST_F(RollbackBuiltins, ApiServerTakesTheCommandLineHost)
{
    EXPECT_EQ(Text(Variable("rollback_api_server")), "https://" + Rollback_GetApiHost());
    // The search needs the whole key followed by '=', so "api_envx" does not match and the next
    // token supplies "h".
    CommandLine_ParseTokens({"quillfire", "api_envx", "api_env=h"});
    EXPECT_EQ(Rollback_FindCommandLineValue("api_env"), "h") << "the one without '=' is passed over";
    EXPECT_EQ(Text(Variable("rollback_api_server")), "https://h");
    CommandLine_ParseTokens({"api_env=zero"});
    EXPECT_EQ(Rollback_FindCommandLineValue("api_env"), "") << "index 0 is never read";
}

// Joining answers false with a console warning instead of raising an error, and the created flag
// it leaves behind does not stop a later rollback_create_game.
TEST_F(RollbackBuiltins, JoinIsRefusedAndAGameCanStillBeMade)
{
    ASSERT_TRUE(StartGame());
    ConsoleCapture console;
    const RValue joined = Call("rollback_join_game", {});
    EXPECT_EQ(joined.Kind(), VALUE_BOOL);
    EXPECT_EQ(joined.val, 0);
    EXPECT_TRUE(console.Contains("Warning: You can only join multiplayer games in the lumeria target.\n"));
    EXPECT_TRUE(Rollback_State().created);
    EXPECT_FALSE(g_RollbackGameOn);
    EXPECT_FALSE(g_RandomSeedLocked);
    // Leaving without a holder clears the engine flags too.
    Call("rollback_leave_game", {});
    EXPECT_TRUE(Rollback_State().leaving);
    EXPECT_FALSE(g_RandomSeedLocked);
    // SetUp does not touch this flag, so it is cleared by hand before the next game is made.
    Rollback_State().leaving = false;
    EXPECT_EQ(ErrorOfCall("rollback_create_game", {R(1), qfl::Bool(false)}), "");
    Frames(1);
    EXPECT_TRUE(Rollback_State().running);
    // A second game replaces the first one's holder.
    RollbackSession* first = Rollback_State().session.get();
    EXPECT_EQ(ErrorOfCall("rollback_create_game", {R(1), qfl::Bool(false)}), "");
    EXPECT_NE(Rollback_State().session.get(), nullptr);
    EXPECT_NE(Rollback_State().session.get(), first);
}

// A chat message comes back as an event within the same call, so no frame is run here. Without a
// session the call does nothing and raises no error.
TEST_F(RollbackBuiltins, ChatReachesTheScriptsThroughTheSession)
{
    ASSERT_TRUE(StartGame());
    Call("rollback_chat", {Str("nobody hears")});
    EXPECT_EQ(Rollback_State().eventId, 0u) << "no holder: nothing is sent";
    Call("rollback_create_game", {R(1), qfl::Bool(false)});
    ConsoleCapture console;
    EXPECT_EQ(ErrorOfCall("rollback_chat", {Str("hi")}), "");
    EXPECT_TRUE(console.Contains("Received chat message from player 0 to everyone: \"hi\".\n")) << console.Output();
    EXPECT_EQ(Rollback_State().eventId, 1013u);
    const RValue param = Variable("rollback_event_param");
    ASSERT_EQ(param.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Text(*param.pObj->FindMember("message")), "hi");
    EXPECT_EQ(ErrorOfCall("rollback_chat", {Str("you"), R(0)}), "");
    EXPECT_EQ(param.pObj->FindMember("to") != nullptr, true);
    // The earlier param was fetched before the second message, so the recipient is read from a
    // fresh fetch.
    EXPECT_EQ(Variable("rollback_event_param").pObj->FindMember("to")->val, 0) << "the recipient";
}

// Pins the relative order of the names and their registered argument counts. Ids must rise but may
// have gaps. The count is not a limit on a call: rollback_create_game is registered with 1 and
// called with 2 above, and rollback_chat with 2 is called with 1.
TEST_F(RollbackBuiltins, RegistrationOrderAndCounts)
{
    const std::vector<std::pair<const char*, int32_t>> expected = {
        {"rollback_use_manual_start", 0}, {"rollback_use_late_join", 0}, {"rollback_chat", 2},
        {"rollback_use_player_prefs", 1}, {"rollback_set_player_prefs", 1}, {"rollback_get_player_prefs", 1},
        {"rollback_define_player", 1}, {"rollback_define_input", 1}, {"rollback_define_mock_input", 1},
        {"rollback_define_input_frame_delay", 1}, {"rollback_define_extra_network_latency", 1},
        {"rollback_create_game", 1}, {"rollback_join_game", 1}, {"rollback_start_game", 1},
        {"rollback_leave_game", 1}, {"rollback_get_input", 1}, {"rollback_get_info", 1},
        {"rollback_use_random_input", 1}, {"rollback_display_events", 1}, {"rollback_sync_on_frame", 1},
    };
    int32_t previous = -1;
    for (const auto& [name, count] : expected)
    {
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(name, &id)) << name;
        EXPECT_GT(id, previous) << name;
        previous = id;
        // Starts at a value no row expects, so an entry whose count is not written fails the
        // comparison.
        int32_t argc = -2;
        Code_Function_GetEntry(id, nullptr, nullptr, &argc);
        EXPECT_EQ(argc, count) << name;
    }
    int32_t last = -1;
    for (const char* name : {"rollback_current_frame", "rollback_confirmed_frame", "rollback_event_id",
                             "rollback_event_param", "rollback_game_running", "rollback_api_server"})
    {
        const int32_t index = Variable_BuiltIn_Find(name);
        EXPECT_GT(index, last) << name;
        last = index;
        // Asserted rather than expected, because the next line dereferences the entry.
        ASSERT_NE(Variable_BuiltIn_Entry(index), nullptr);
        EXPECT_FALSE(Variable_BuiltIn_Entry(index)->settable) << name;
    }
}
} // namespace
