// The rollback manager driving whole engine frames of a small game made by the data-file writer: a
// managed player object whose Step and Draw events call `random` and write variables, the layer
// "Instances" in two rooms; the single-player and sync-test frame cycles, the read-only guard's
// phases, a desync, a room change from a step, and leaving.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Variable.h"
#include "Variable/Variable_Access.h"
#include "BuiltinCall.h"
#include "Code/Code_CompiledValues.h"
#include "ConsoleCapture.h"
#include "Function/Function_Math.h"
#include "RollbackScriptedBackend.h"
#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/Rollback_Prefs.h"
#include "FrameGame.h"
#include "Instance/Instance_Destroy.h"
#include "Instance/Instance_Iterator.h"
#include "ScriptTest.h"
#include "Platform/Random.h"
#include "Room/Layer.h"
#include "Support/Support_Timing.h"
#include "multiplayer/Rollback_Events.h"
#include "multiplayer/Rollback_Manager.h"
#include "multiplayer/Rollback_State.h"
#include "multiplayer/lib/rollback_session.h"

namespace
{
using namespace framegame;

// Event types used in the object entries below. Type 7 is paired with a subtype: 77 is the handler
// logged as "start" or "plainstart", 78 the one logged as "session".
constexpr int32_t kManagerEventStep = 3;
constexpr int32_t kEventDraw = 8;
constexpr int32_t kEventOtherType = 7;

// What the game's events saw, per engine frame of the test.
struct Seen
{
    // Gets one number per run of a step event, replays included. With two players and one replayed
    // frame the order is player 0, player 1, then player 0 and player 1 again, so entries 0 and 2
    // belong together, as do 1 and 3.
    std::vector<double> stepRandoms;
    std::vector<double> drawRandoms;
    std::vector<int64_t> confirmedInStep;
    // What `rollback_confirmed_frame` reads (the session's confirmed frame) during each step.
    std::vector<int64_t> sessionConfirmedInStep;
    // Makes the plain object's game-start handler ask for room 1. It works only when placePlain
    // has put such an instance in the first room.
    bool roomIn77 = false;
    // Counts the runs of the step event outside the game's state. Loading a saved state does not
    // wind it back, so a replay sees a higher number than the first run did.
    int32_t unsaved = 0;
    bool copyUnsaved = false;
    // The manager frame on which a step asks for room 1; a negative value turns the request off.
    int32_t roomAt = -1;
    // Lets the step and draw handlers try changes to managed objects. The messages land in
    // stepErrors and drawErrors in the order of the attempts, and the guard test reads them by
    // index.
    bool tryManaged = false;
    std::vector<std::string> stepErrors;
    std::vector<std::string> drawErrors;
};

// Fixture for the tests below. A test usually calls StartGame, then Rollback_CreateGame, then runs
// engine frames with Frames and reads back the event log, the console and the manager's state.
// That state is reached through Rollback_State and is shared by the whole process, so SetUp and
// TearDown must bring it to a known condition around each test.
class RollbackManager : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        seen = Seen{};
        RollbackManagerState& state = Rollback_State();
        // Object 0 is the managed o_player, because StartGame puts it first in the object list.
        state.playerObjectIndex = 0;
        state.playerLayerName.clear();
        // Off, so a created game starts by itself. Tests that need the waiting phase turn it on
        // before Rollback_CreateGame and later call the session's Start.
        state.manualStart = false;
        state.useRandomInput = true;
    }
    void TearDown() override
    {
        // Many tests end with a game still on. It is reset before the base class tears the engine
        // game down, while the instances whose ids the manager holds still exist. Tests that only
        // fill the state's maps have neither a session nor the created flag, so they must clear
        // those maps themselves.
        if (Rollback_State().session || Rollback_State().created) Rollback_Reset();
        // A reset keeps the player object setting, so it has to be withdrawn by hand.
        Rollback_State().playerObjectIndex = -1;
        FrameTest::TearDown();
    }
    // The player object (0) and a plain object (1); two rooms with an instance layer each.
    bool StartGame()
    {
        // The position in m_game.objects is the object index that the tests use: 0 for this one
        // and 1 for o_plain. Changing the order would break CreateInstance(0, 0, 0), Placed(1,
        // ...) and the playerObjectIndex values.
        datafile::ObjectEntry player = Object(
            "o_player",
            {{kManagerEventStep, 0, "step",
              [this](Instance* self, Instance*) {
                  // The forbidden changes come first in the step: entry 0 of stepErrors is the
                  // creation, entry 1 the write to "score". ErrorOf catches each error, so the
                  // rest of the step still runs and the later attempts are made.
                  if (seen.tryManaged)
                  {
                      seen.stepErrors.push_back(ErrorOf([] { Run_Room->CreateInstance(0, 0, 0); }));
                      seen.stepErrors.push_back(ErrorOf([self] {
                          RValue v;
                          v.kind = VALUE_REAL;
                          v.val = 3;
                          Variable_SetValue(self, Code_Variable_FindOrAdd("score"), ARRAY_INDEX_NONE, &v);
                      }));
                  }
                  // Exactly one number is drawn per step. The replay comparison and the seed test
                  // both rely on this, since a second draw would shift the sequence.
                  seen.stepRandoms.push_back(Random_NextReal(1000));
                  seen.confirmedInStep.push_back(Run_GetRollbackConfirmedFrame());
                  seen.sessionConfirmedInStep.push_back(Rollback_State().session ? Rollback_State().session->GetConfirmedFrame() : -1);
                  // Raised before it is used, so the first step ever run writes 1 when copyUnsaved
                  // is on.
                  ++seen.unsaved;
                  RValue v;
                  v.kind = VALUE_REAL;
                  // The constant 1 makes a replay write the same value again, so the states agree.
                  // The running count instead gives the replay a different value and forces a
                  // desync.
                  v.val = seen.copyUnsaved ? seen.unsaved : 1;
                  // Written straight to the member, unlike "score" above, which goes through
                  // Variable_SetValue. The guard test also runs this line before the start, with
                  // no ErrorOf around it.
                  self->SetMemberValue("counter", &v, 0);
                  // The sign is tested before the cast, because -1 as an unsigned 64-bit number
                  // would be a huge frame. currentFrame counts the finished frames: after two of
                  // them it is 2, so roomAt = 2 fires in the third frame's step.
                  if (seen.roomAt >= 0 && Rollback_State().currentFrame == static_cast<uint64_t>(seen.roomAt)) Run_SetPendingRoom(1);
              }},
             {kEventDraw, 0, "draw",
              [this](Instance* self, Instance*) {
                  // Drawn before the early return, so there is a number for each draw event
                  // whether or not the forbidden changes are tried.
                  seen.drawRandoms.push_back(Random_NextReal(1000));
                  if (!seen.tryManaged) return;
                  // Order of drawErrors: 0 is the creation, 1 the destruction, 2 the variable
                  // write.
                  seen.drawErrors.push_back(ErrorOf([] { Run_Room->CreateInstance(0, 0, 0); }));
                  seen.drawErrors.push_back(ErrorOf([self] { Instance_Destroy(self, true, false); }));
                  seen.drawErrors.push_back(ErrorOf([self] {
                      RValue v;
                      v.kind = VALUE_REAL;
                      v.val = 3;
                      Variable_SetValue(self, Code_Variable_FindOrAdd("score"), ARRAY_INDEX_NONE, &v);
                  }));
              }},
             {0, 0, "create"},
             {14, 0, "precreate"},
             {kEventOtherType, 77, "start"},
             {kEventOtherType, 78, "session"}});
        // Marks o_player as managed. o_plain is left without the mark, which is what the test of a
        // refused player object needs.
        player.managed = 1;
        m_game.objects = {player, Object("o_plain", {{kEventOtherType, 77, "plainstart", [this](Instance*, Instance*) {
                                                         if (seen.roomIn77) Run_SetPendingRoom(1);
                                                     }}})};
        std::vector<datafile::RoomInstance> placed;
        // Without placePlain both rooms start empty, so the instance counts in the tests begin at
        // 0 and the log holds no lines of o_plain.
        if (placePlain) placed.push_back(Placed(1, kFirst));
        datafile::RoomEntry r0 = RoomOf("r0", placed);
        datafile::RoomEntry r1 = RoomOf("r1", {});
        // Both rooms need the layer: the manager creates the player objects again after a room
        // change, and with no layer name set it looks for "Instances".
        for (datafile::RoomEntry* room : {&r0, &r1})
        {
            datafile::RoomLayer layer;
            layer.name = "Instances";
            layer.id = 1;
            layer.type = 2;
            room->layers.push_back(layer);
        }
        Rooms({r0, r1});
        return Start();
    }
    // Counts the lines that begin with the prefix; rfind with position 0 can match only at the
    // start. The lines are an event name followed by an instance id, so "step" finds "step 100"
    // but not a name that merely contains it.
    static int Count(const std::vector<std::string>& log, const std::string& prefix)
    {
        int n = 0;
        for (const std::string& line : log) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    // Gives null both for a player without an entry and for one whose entry is -1, which means a
    // known player with no object yet. Tests that must tell the two apart look at playerObjects
    // directly.
    static Instance* PlayerObject(int32_t player)
    {
        const auto found = Rollback_State().playerObjects.find(player);
        if (found == Rollback_State().playerObjects.end() || found->second == -1) return nullptr;
        return Instance_From(InstanceIdMap_Find(found->second));
    }
    // Reads a string member. A missing member, another kind of value and a null text all give "",
    // so an empty result does not prove that the member exists.
    static std::string Text(Instance* instance, const char* name)
    {
        const RValue* v = instance->FindMember(name);
        return v != nullptr && (v->kind & KIND_MASK) == VALUE_STRING ? std::string(v->pString->text ? v->pString->text : "") : "";
    }

    Seen seen;
    // An o_plain instance (which takes the game-start event) placed in the first room.
    bool placePlain = false;
};

TEST_F(RollbackManager, SinglePlayerFirstFrameStartsCreatesAndStepsOnce)
{
    ASSERT_TRUE(StartGame());
    // The first argument is the number of players, the second chooses a sync test, in which frames
    // are replayed and compared.
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    ConsoleCapture console;
    Frames(1);
    const std::vector<std::string> log = TakeLog();
    EXPECT_NE(console.Output().find("Game is running! You are player 0.\n"), std::string::npos) << console.Output();
    // The four lines are at least precreate, create, step and draw. The check stops the test
    // before the id is used if the player was never made.
    ASSERT_GE(log.size(), 4u);
    Instance* p0 = PlayerObject(0);
    ASSERT_NE(p0, nullptr);
    const std::string id = std::to_string(p0->m_id);
    // The game-start event goes to the instances that exist before the player objects: none here.
    std::vector<std::string> expected = {"precreate " + id, "create " + id, "step " + id};
    std::vector<std::string> head;
    // Draw lines are left out wherever they stand; the remaining lines must match in number and
    // order. The id is taken from the player map, so the test does not depend on how ids are
    // handed out.
    for (const std::string& line : log)
        if (line != "draw " + id) head.push_back(line);
    EXPECT_EQ(head, expected);
    // Event id 0 is the game-start event. Its struct stays in eventParam after the handlers have
    // run, which is why it can be read here.
    EXPECT_EQ(Rollback_State().eventId, 0u);
    const RValue& param = Rollback_State().eventParam;
    ASSERT_EQ(param.kind & KIND_MASK, VALUE_OBJECT);
    EXPECT_EQ(param.pObj->FindMember("num_players")->val, 1);
    EXPECT_EQ(param.pObj->FindMember("player_id")->val, 0);
    EXPECT_TRUE(param.pObj->FindMember("first_start")->val != 0);
    EXPECT_TRUE(param.pObj->FindMember("late_join")->val == 0);
    EXPECT_TRUE(p0->FindMember("player_local")->val != 0);
    EXPECT_EQ(Text(p0, "player_type"), "User");
    EXPECT_EQ(Rollback_State().currentFrame, 1u);
    EXPECT_EQ(seen.confirmedInStep.size(), 1u);
    ASSERT_EQ(seen.sessionConfirmedInStep.size(), 1u);
    EXPECT_EQ(seen.sessionConfirmedInStep[0], -1) << "confirmed frame during the first step";
    // The confirmed frame trails the manager's counter by one: currentFrame is 1 here while the
    // last confirmed frame is 0.
    EXPECT_EQ(Rollback_State().session->GetConfirmedFrame(), 0) << "confirmed frame after it";
    Frames(1);
    // Outside a sync test a frame is not run again, so one player gives one step.
    EXPECT_EQ(Count(TakeLog(), "step"), 1);
    EXPECT_EQ(Rollback_State().currentFrame, 2u);
}

TEST_F(RollbackManager, SyncTestStepsTwiceAndDrawsOnceFromTheSecondFrame)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(2, true));
    Frames(1);
    std::vector<std::string> log = TakeLog();
    ASSERT_NE(PlayerObject(0), nullptr);
    ASSERT_NE(PlayerObject(1), nullptr);
    EXPECT_LT(PlayerObject(0)->m_id, PlayerObject(1)->m_id) << "players made in ascending order";
    // Nothing is replayed on the first frame, so the two steps are one per player.
    EXPECT_EQ(Count(log, "step"), 2) << "first advanced frame: one run of both players";
    // Emptied here so that indices 0 to 3 below belong to the second frame alone.
    seen.stepRandoms.clear();
    seen.drawRandoms.clear();
    // Between engine frames the engine's own generator state is the current one.
    RandomState engineBefore;
    Random_GetState(engineBefore);
    Frames(1);
    RandomState engineAfter;
    Random_GetState(engineAfter);
    // Winds the engine's generator back to its state before the frame and draws as many numbers as
    // the draw events did. If the steps had used this generator too, the numbers or the final
    // state would differ.
    Random_SetState(engineBefore);
    for (double drawn : seen.drawRandoms) EXPECT_EQ(Random_NextReal(1000), drawn) << "draws come from the engine's state";
    RandomState redrawn;
    Random_GetState(redrawn);
    EXPECT_EQ(std::memcmp(&redrawn, &engineAfter, sizeof(RandomState)), 0) << "and only the draws moved it";
    // Puts back the state the frame left, so the check itself does not disturb the generator.
    Random_SetState(engineAfter);
    log = TakeLog();
    EXPECT_EQ(Count(log, "step"), 4) << "two players, first run and replay";
    // Must hold before the entries are indexed; a missing replay would leave only two of them.
    ASSERT_EQ(seen.stepRandoms.size(), 4u);
    EXPECT_EQ(seen.stepRandoms[0], seen.stepRandoms[2]) << "the replay draws the same numbers";
    EXPECT_EQ(seen.stepRandoms[1], seen.stepRandoms[3]);
    EXPECT_EQ(Count(log, "draw"), 2) << "draw once per player, after the replay";
    EXPECT_EQ(Rollback_State().currentFrame, 2u);
}

TEST_F(RollbackManager, UnsavedValueInAManagedVariableIsReportedAndTheGameGoesOn)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(1, true));
    // Trace for one player: the first frame writes 1 to "counter". In the second frame the first
    // run writes 2 and the replay writes 3, so the two states differ in that member.
    seen.copyUnsaved = true;
    Frames(1);
    // The checksum line goes to stderr while the summaries and the diff go to the game console, so
    // both are captured. Starting after the first frame keeps its output out.
    testing::internal::CaptureStderr();
    ConsoleCapture console;
    Frames(1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Checksum for frame 2 does not match saved ("), std::string::npos) << err;
    EXPECT_NE(console.Output().find("** state summary **"), std::string::npos);
    const std::string out = console.Output();
    // The second search starts one character past the first hit and so needs a second summary, one
    // for each of the two states compared.
    const size_t summary = out.find("** state summary **");
    EXPECT_NE(out.find("** state summary **", summary + 1), std::string::npos) << "both states are logged";
    EXPECT_NE(out.find("============= Diff ============="), std::string::npos) << out;
    EXPECT_NE(out.find("(o_player) diff in varMap.counter"), std::string::npos) << "the diff names the member";
    // A desync is only reported: the frame counter still moves from 2 to 3.
    Frames(1);
    EXPECT_EQ(Rollback_State().currentFrame, 3u);
}

TEST_F(RollbackManager, RoomChangeFromAStepSwitchesOnTheFrameBoundary)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    // Leaves currentFrame at 2, the number given to roomAt next, so the step of the following
    // frame makes the request.
    Frames(2);
    seen.roomAt = 2;
    ConsoleCapture console;
    Frames(1);
    EXPECT_NE(console.Output().find("Success sync_on_frame: 2, change room to 1.\n"), std::string::npos)
        << console.Output();
    EXPECT_EQ(Run_RoomIndex, 1);
    Instance* p0 = PlayerObject(0);
    ASSERT_NE(p0, nullptr) << "a new player object in the new room";
    const RValue& param = Rollback_State().eventParam;
    ASSERT_EQ(param.kind & KIND_MASK, VALUE_OBJECT);
    // The start event is raised again for the new room, this time with first_start false.
    EXPECT_TRUE(param.pObj->FindMember("first_start")->val == 0);
    // The frame counter goes on through the room change and does not start again from 0.
    EXPECT_EQ(Rollback_State().currentFrame, 3u);
}

TEST_F(RollbackManager, LeaveResetsOnTheNextFrameAndKeepsTheSettings)
{
    ASSERT_TRUE(StartGame());
    Rollback_State().playerLayerName = "Instances";
    ASSERT_TRUE(Rollback_CreateGame(1, true));
    Frames(2);
    // This only records the wish to leave. The session and the engine flags are still in place
    // until the next frame does the reset.
    Rollback_RequestLeave();
    ConsoleCapture console;
    Frames(1);
    EXPECT_TRUE(TakeLog().empty()) << "the resetting frame runs nothing else";
    EXPECT_TRUE(console.Contains("Resetting the game state\n"));
    EXPECT_FALSE(console.Contains("Game is running"));
    EXPECT_FALSE(g_RandomSeedLocked);
    EXPECT_FALSE(g_RollbackGameOn);
    EXPECT_EQ(g_ManagedReadOnlyDepth, 0);
    EXPECT_FALSE(Run_GetRollbackActive());
    EXPECT_EQ(Rollback_State().playerObjectIndex, 0);
    EXPECT_EQ(Rollback_State().playerLayerName, "Instances");
    // While a game is on, the collision trees skip managed instances. The bit has to go with the
    // game, or such instances would stay left out in ordinary play.
    EXPECT_EQ(CollisionTree_SkipMask() & INSTANCE_MANAGED, 0u) << "managed instances are back in the trees";
    InitMathFunctions();
    // Shows that the seed lock is really lifted: the built-in raises no error and the engine's
    // generator takes seed 77.
    EXPECT_EQ(ErrorOfCall("random_set_seed", {R(77)}), "");
    EXPECT_EQ(g_RandomState.seed, 77u);
    Frames(1);
    // The player instance survives the reset and the engine now steps it. One step, where the sync
    // test would have run two, shows that the replay is gone.
    EXPECT_EQ(Count(TakeLog(), "step"), 1) << "the engine's own frame";
}

TEST_F(RollbackManager, GuardRefusesManagedChangesBeforeTheStartAndInDraw)
{
    ASSERT_TRUE(StartGame());
    // The game waits until Start is called on the session, which keeps it in the phase before the
    // start event.
    Rollback_State().manualStart = true;
    // Made before the game is created, while managed instances may still be made freely. Before
    // the start there are no player objects, so this instance is the one whose events attempt the
    // forbidden changes.
    Instance* early = Run_Room->CreateInstance(0, 0, 0);
    ASSERT_NE(early, nullptr);
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    seen.tryManaged = true;
    Frames(1);
    // One message for each of the two attempts: entry 0 is the creation, entry 1 the write. The
    // size is asserted because both are indexed below.
    ASSERT_EQ(seen.stepErrors.size(), 2u);
    EXPECT_NE(seen.stepErrors[1].find("Writing to variable 'score' in managed object 'o_player' which is read-only. "
                                      "Managed object can't be changed before the game has started"),
              std::string::npos)
        << seen.stepErrors[1];
    EXPECT_NE(seen.stepErrors[0].find("Unable to create managed object during draw or destroy event and before the "
                                      "rollback start event. Managed object can't be changed before the game has "
                                      "started"),
              std::string::npos)
        << seen.stepErrors[0];
    ASSERT_EQ(seen.drawErrors.size(), 3u);
    EXPECT_NE(seen.drawErrors[2].find("which is read-only. Managed object can't be changed during the draw event"),
              std::string::npos)
        << seen.drawErrors[2];
    EXPECT_NE(seen.drawErrors[0].find("Managed object can't be changed during the draw event"), std::string::npos)
        << seen.drawErrors[0];
    EXPECT_NE(seen.drawErrors[1].find("Unable to destroy managed object"), std::string::npos) << seen.drawErrors[1];
    // The read-only depth rises for the guarded phases and must be back at 0 between frames, even
    // though errors were raised inside them.
    EXPECT_EQ(g_ManagedReadOnlyDepth, 0);
    // The player has an entry, but its value is still -1, so PlayerObject gives null.
    EXPECT_EQ(Rollback_State().playerObjects.size(), 1u);
    EXPECT_EQ(PlayerObject(0), nullptr) << "no player before the start";
    // Ends the waiting phase; the next frame can then create the player. The attempts are switched
    // off with it, so the new frame runs without forbidden changes.
    Rollback_State().session->Start();
    seen.tryManaged = false;
    Frames(1);
    EXPECT_NE(PlayerObject(0), nullptr);
}

TEST_F(RollbackManager, SessionEventsByCode)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(2, true));
    Frames(1);
    Instance* p1 = PlayerObject(1);
    ASSERT_NE(p1, nullptr);
    struct Case
    {
        const char* name;
        int32_t code;
        int32_t first, second, third;
        const char* line;  // "" when the code prints nothing
        bool raised;       // subtype 78 performed
        const char* member; // a member of the event struct ("" none)
    };
    // For code 1001 the three numbers are the player, the count and the total: 1 of 4 prints 25%.
    // A count of 2 prints nothing but still raises the event. A wait is carried out without
    // raising one, an unlisted code raises one with no line, and a malformed event does neither.
    const Case cases[] = {
        {"progress 2 of 4", 1001, 0, 2, 4, "", true, "count"},
        {"progress 1 of 4", 1001, 0, 1, 4, "Synchronizing with player 0, progress: 25%\n", true, "total"},
        {"synchronized", 1002, 1, 0, 0, "Synchronized with player 1.\n", true, "player_id"},
        {"interrupted", 1006, 1, 500, 0, "Connection to player 1 interrupted, timeout: 500\n", true, "timeout"},
        {"wait", 1005, 2, 0, 0, "", false, ""},
        {"outside the codes", 999, 0, 0, 0, "", true, ""},
        {"player out of range", 1002, 7, 0, 0, "Ignored malformed rollback event 1002.\n", false, ""},
        {"wait too long", 1005, 601, 0, 0, "Ignored malformed rollback event 1005.\n", false, ""},
    };
    for (const Case& c : cases)
    {
        RollbackEvent event;
        event.code = c.code;
        event.numbers.first = c.first;
        event.numbers.second = c.second;
        event.numbers.third = c.third;
        // A marker that is no code in this table, so a matching id afterwards must come from the
        // event just sent.
        Rollback_State().eventId = 12345;
        Log().clear();
        ConsoleCapture console;
        EXPECT_EQ(Rollback_OnSessionEvent(&event), 1) << c.name;
        std::string text = console.Output();
        // The console text is compared as a whole, so this one unrelated audio line is cut out
        // first. It is removed once at most; a second copy would fail the comparison.
        const std::string kqal = "Warning: Prevented call into an uninitialised kqal from Audio_Tick\n";
        if (text.find(kqal) != std::string::npos) text.erase(text.find(kqal), kqal.size());
        EXPECT_EQ(text, c.line) << c.name;
        // Two is one "session" line for each of the two player objects.
        EXPECT_EQ(Count(TakeLog(), "session"), c.raised ? 2 : 0) << c.name;
        if (c.raised) { EXPECT_EQ(Rollback_State().eventId, static_cast<uint64_t>(c.code)) << c.name; }
        if (c.member[0] != 0)
        {
            const RValue& param = Rollback_State().eventParam;
            ASSERT_EQ(param.kind & KIND_MASK, VALUE_OBJECT) << c.name;
            EXPECT_NE(param.pObj->FindMember(c.member), nullptr) << c.name;
        }
    }
    // Two frames at 60 frames per second.
    EXPECT_NEAR(static_cast<double>(Rollback_State().waitDeadline - Timing_GetTime()), 33333, 1000);
    // The deadline checked above came from the valid wait of 2 frames, since the refused wait of
    // 601 left it alone. It is cleared so that no wait is pending for the events below.
    Rollback_State().waitDeadline = 0;

    RollbackEvent gone;
    gone.code = 1004;
    gone.numbers.first = 1;
    Rollback_OnSessionEvent(&gone);
    EXPECT_EQ(Rollback_State().playerObjects.count(1), 0u);
    // p1 can still be read after its player has left, because the instance is marked and not
    // freed. Its entry in playerObjects is already gone.
    EXPECT_NE(p1->m_instanceFlags & INSTANCE_DEFERRED_DESTROY, 0u) << "in a sync test a managed object is only marked";

    RollbackEvent full;
    full.code = 1008;
    Rollback_OnSessionEvent(&full);
    // The event itself only ends the run and sets the leaving flag; the session disappears in the
    // frame that follows.
    EXPECT_TRUE(Rollback_State().leaving);
    EXPECT_FALSE(Rollback_State().running);
    Frames(1);
    EXPECT_FALSE(g_RollbackGameOn) << "the reset clears what the game set";
    EXPECT_FALSE(Rollback_State().session);
}

TEST_F(RollbackManager, PlayersReadyRules)
{
    // No game is made here: the rule reads only the two player maps and the running flag, so these
    // are filled by hand.
    RollbackManagerState& state = Rollback_State();
    EXPECT_TRUE(Rollback_PlayersReady()) << "no players";
    state.playerObjects[0] = -1;
    EXPECT_FALSE(Rollback_PlayersReady()) << "no player information";
    // Indexing the map creates the information entry, so this case differs from the one before it:
    // the entry exists but names no sprite.
    state.playerInfo[0].avatarSprite = -1;
    EXPECT_FALSE(Rollback_PlayersReady()) << "no avatar sprite";
    // A running game counts as ready even though the avatar is still missing.
    state.running = true;
    EXPECT_TRUE(Rollback_PlayersReady()) << "running";
    state.running = false;
    // TearDown resets only when a session or the created flag exists. There is neither here, so
    // the maps would otherwise reach the next test.
    state.playerObjects.clear();
    state.playerInfo.clear();
}

// Counts the instances that are not flagged dead. One that is merely marked for deferred
// destruction is still counted.
int32_t CountInstances()
{
    int32_t n = 0;
    InstanceIterator it;
    it.Init(-3, nullptr, nullptr, false);
    for (QFLObject* object = it.Current(); object != nullptr; it.Next(), object = it.Current())
        n += (Instance_From(object)->m_instanceFlags & INSTANCE_DEAD) == 0 ? 1 : 0;
    return n;
}

TEST_F(RollbackManager, MissingLayerAndUnmanagedPlayerObjectAreRefused)
{
    ASSERT_TRUE(StartGame());
    Rollback_State().playerLayerName = "Nowhere";
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    // Called directly instead of through a frame, so ErrorOf can catch the error at its source.
    const std::string layerError = ErrorOf([] { Rollback_CreatePlayerObjects(); });
    EXPECT_NE(layerError.find("Could not get the layer to create players. You should pass layer name to the "
                              "rollback_define_player function or create Instances layer."),
              std::string::npos)
        << layerError;
    EXPECT_EQ(CountInstances(), 0);

    // The layer must be found again, or the first error would hide the one under test. Index 1 is
    // o_plain, which is not managed.
    Rollback_State().playerLayerName.clear();
    Rollback_State().playerObjectIndex = 1;
    const std::string managedError = ErrorOf([] { Rollback_CreatePlayerObjects(); });
    EXPECT_NE(managedError.find("Player objects must be managed when running multiplayer games."), std::string::npos)
        << managedError;
    EXPECT_EQ(CountInstances(), 0) << "no half-made instance stays";
}

TEST_F(RollbackManager, RoomChangeInTheFirstStartHandlerCreatesThePlayersNextFrameInTheNewRoom)
{
    // Must be set before StartGame, which reads it while it builds the first room.
    placePlain = true;
    ASSERT_TRUE(StartGame());
    seen.roomIn77 = true;
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    Frames(1);
    EXPECT_EQ(Count(TakeLog(), "plainstart"), 1);
    // The change asked for by the start handler is made first. The players are put off, and the
    // frame is not counted, so they never appear in the room being left.
    EXPECT_EQ(Run_RoomIndex, 1) << "the engine's own room switch after the hook";
    EXPECT_EQ(PlayerObject(0), nullptr) << "no players yet";
    EXPECT_EQ(Rollback_State().currentFrame, 0u);
    seen.roomIn77 = false;
    Frames(1);
    Instance* p0 = PlayerObject(0);
    ASSERT_NE(p0, nullptr);
    // The second frame creates the player without sending the start event again, and is the first
    // one to be counted.
    EXPECT_EQ(Count(TakeLog(), "plainstart"), 0) << "the start event is posted once";
    EXPECT_EQ(Run_RoomIndex, 1);
    EXPECT_EQ(Rollback_State().currentFrame, 1u);
}

// Session events 1000..1016 handed to the manager by the scripted back end's poll, in a
// single-player game (player 0) whose object exists.
TEST_F(RollbackManager, ScriptedEventsByCode)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    // The scripted back end is put into an existing session, so this has to follow
    // Rollback_CreateGame. Its pending list holds the events that the next poll hands to the
    // callbacks.
    RollbackScriptedBackend* scripted = RollbackScriptedBackend::Install(Rollback_State().session.get(), &g_RollbackCallbacks);
    ASSERT_NE(scripted, nullptr);
    Frames(1);
    ASSERT_NE(PlayerObject(0), nullptr);
    RollbackManagerState& state = Rollback_State();

    RollbackEvent chat;
    chat.code = 1013;
    chat.chat.sender = 0;
    // A recipient of -1 means everyone, as the printed line shows.
    chat.chat.recipient = -1;
    std::strcpy(chat.chat.text, "hello");
    RollbackEvent prefs;
    prefs.code = 1014;
    prefs.preferences.player = 0;
    PlayerPrefsRecord record;
    // The encoder gives the bytes and length that a real preferences event would carry. The value
    // 42 must come back out of the event struct in the "preferences" case.
    ASSERT_TRUE(Rollback_EncodePrefs(qfl::Real(42), &record));
    prefs.preferences.length = record.length;
    std::memcpy(prefs.preferences.bytes, record.bytes, static_cast<size_t>(record.length));
    // Written by the effect of the "connected" case, which expects that event 1000 has set the
    // player's entry to -1. The "joined" case later expects it to hold an object again.
    int32_t before1016 = -1;

    struct Case
    {
        const char* name;
        RollbackEvent event;
        const char* line;   // the console line ("" none)
        bool raised;        // subtype 78 performed on the player object
        const char* member; // a member of the event struct ("" none)
        // Called after the poll; it sees the live state because the lambdas capture by reference.
        std::function<bool()> effect;
    };
    // The order matters. "connected" empties the entry that "joined" fills, and "malformed"
    // expects the status "RESUMED" left by an earlier case.
    const Case cases[] = {
        {"connected", RollbackScripted_Numbers(1000, 0), "Connected to player 0.\n", true, "player_id",
         [&] { before1016 = state.playerObjects.at(0); return before1016 == -1; }},
        {"progress 2 of 4", RollbackScripted_Numbers(1001, 0, 2, 4), "", true, "count", [] { return true; }},
        {"progress 1 of 2", RollbackScripted_Numbers(1001, 0, 1, 2), "Synchronizing with player 0, progress: 50%\n", true,
         "total", [] { return true; }},
        {"synchronized", RollbackScripted_Numbers(1002, 0), "Synchronized with player 0.\n", true, "player_id",
         [] { return true; }},
        {"running again", RollbackScripted_Numbers(1003), "Game is running! You are player 0.\n", false, "",
         [&] { return state.running; }},
        {"interrupted", RollbackScripted_Numbers(1006, 0, 700), "Connection to player 0 interrupted, timeout: 700\n", true,
         "timeout", [&] { return state.playerInfo.at(0).status == "INTERRUPTED"; }},
        {"resumed", RollbackScripted_Numbers(1007, 0), "Connection to player 0 resumed.\n", true, "player_id",
         [&] { return state.playerInfo.at(0).status == "RESUMED"; }},
        {"chat", chat, "Received chat message from player 0 to everyone: \"hello\".\n", true, "message",
         [] { return true; }},
        {"preferences", prefs, "Preferences set for player 0.\n", true, "preferences",
         [&] {
             const RValue* v = state.eventParam.pObj->FindMember("preferences");
             return state.preferences.at(0).set == 1 && v != nullptr && v->val == 42;
         }},
        {"joined", RollbackScripted_Numbers(1016, 0), "Player 0 joined the game.\n", true, "",
         [&] { return state.playerObjects.at(0) != -1 && PlayerObject(0) != nullptr; }},
        {"outside the codes", RollbackScripted_Numbers(999), "", true, "", [&] { return state.eventId == 999; }},
        {"malformed", RollbackScripted_Numbers(1006, 3), "Ignored malformed rollback event 1006.\n", false, "",
         [&] { return state.playerInfo.at(0).status == "RESUMED"; }},
    };
    for (const Case& c : cases)
    {
        // One event is queued per case, so the output and the log of a poll belong to that event.
        scripted->pending.push_back(c.event);
        ConsoleCapture console;
        Log().clear();
        // The poll alone, as the frame hook makes it.
        state.session->Poll();
        std::string text = console.Output();
        // A case without a line checks only that no progress text appeared; other console output
        // is tolerated.
        if (c.line[0] != 0)
            EXPECT_NE(text.find(c.line), std::string::npos) << c.name << ": " << text;
        else
            EXPECT_EQ(text.find("Synchronizing"), std::string::npos) << c.name << ": " << text;
        const std::vector<std::string> log = TakeLog();
        // One or more lines are enough. Event 1000 sets the map entry to -1 while the instance
        // still answers session events, and 1016 fills the entry again, so the test does not fix
        // how many instances answer.
        EXPECT_EQ(Count(log, "session") >= 1, c.raised) << c.name;
        if (c.raised) { EXPECT_EQ(state.eventId, static_cast<uint64_t>(c.event.code)) << c.name; }
        if (c.member[0] != 0)
        {
            ASSERT_EQ(state.eventParam.kind & KIND_MASK, VALUE_OBJECT) << c.name;
            EXPECT_NE(state.eventParam.pObj->FindMember(c.member), nullptr) << c.name;
        }
        EXPECT_TRUE(c.effect()) << c.name;
    }
    // The last case was malformed and raised nothing, so eventParam still holds the struct of code
    // 999.
    ASSERT_EQ(state.eventParam.kind & KIND_MASK, VALUE_OBJECT);
    EXPECT_EQ(state.eventParam.pObj->FindMember("player_id"), nullptr) << "code 999 raises an empty struct";

    // 1016 without the players layer: the layer error, and the session event still raised.
    state.playerLayerName = "Nowhere";
    // The error leaves Poll only after the event has been raised: both the log line and the id
    // 1016 are there although no object could be made.
    scripted->pending.push_back(RollbackScripted_Numbers(1016, 0));
    Log().clear();
    const std::string error = ErrorOf([&] { state.session->Poll(); });
    EXPECT_NE(error.find("Could not get the layer to create players."), std::string::npos) << error;
    EXPECT_GE(Count(TakeLog(), "session"), 1);
    EXPECT_EQ(state.eventId, 1016u);
    state.playerLayerName.clear();
}

TEST_F(RollbackManager, EndingEventsFinishAndTheNextFrameResetsEverything)
{
    ASSERT_TRUE(StartGame());
    struct Case
    {
        RollbackEvent event;
        const char* line;
    };
    // Codes 1011 and 1012 carry a text that is added to their line; the other three print a fixed
    // line.
    const Case cases[] = {
        {RollbackScripted_Numbers(1008), "Game is full!\n"},
        {RollbackScripted_Numbers(1010), "Client version unsupported\n"},
        {RollbackScripted_Text(1011, "v9"), "Unsupported protocol version. Error: v9\n"},
        {RollbackScripted_Text(1012, "gone"), "The game has ended. Error: gone\n"},
        {RollbackScripted_Numbers(1015), "Latency too high, not allowed to join game.\n"},
    };
    for (const Case& c : cases)
    {
        // Each round takes three frames: one to start, one that polls the event, one that resets.
        // Creating the next game also proves that the reset left nothing in its way.
        ASSERT_TRUE(Rollback_CreateGame(1, false));
        RollbackScriptedBackend* scripted = RollbackScriptedBackend::Install(Rollback_State().session.get(), &g_RollbackCallbacks);
        Frames(1);
        scripted->pending.push_back(c.event);
        ConsoleCapture console;
        Frames(1);
        EXPECT_TRUE(console.Contains(c.line)) << c.event.code << ": " << console.Output();
        // After the event's own frame the game is marked as leaving, and the checks below show the
        // session gone one frame later.
        EXPECT_TRUE(Rollback_State().leaving) << c.event.code;
        EXPECT_FALSE(Rollback_State().running) << c.event.code;
        Frames(1);
        EXPECT_FALSE(Rollback_State().session) << c.event.code;
        EXPECT_FALSE(g_RollbackGameOn) << c.event.code;
        EXPECT_FALSE(g_RandomSeedLocked) << c.event.code;
        EXPECT_EQ(g_ManagedReadOnlyDepth, 0) << c.event.code;
        EXPECT_EQ(CollisionTree_SkipMask() & INSTANCE_MANAGED, 0u) << c.event.code;
    }
}

TEST_F(RollbackManager, WaitEventSkipsBodyAndDrawTillItsDeadline)
{
    // The engine clock counted from the test clock's present (a deadline of 0 or less is none).
    Timing_Init();
    // Puts the engine clock well above 0, so the deadline computed later cannot be taken for "no
    // wait".
    m_clock.Advance(1000000);
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    RollbackScriptedBackend* scripted = RollbackScriptedBackend::Install(Rollback_State().session.get(), &g_RollbackCallbacks);
    Frames(1);
    TakeLog();
    scripted->pending.push_back(RollbackScripted_Numbers(1005, 2));
    // Taken before the event's frame, so that frame counts as the first skipped one.
    const int pollsBefore = scripted->polls;
    const int64_t polledAt = Timing_GetTime();
    Frames(1);
    const int64_t deadline = Rollback_State().waitDeadline;
    // Two frames at 60 per second after the poll, which may follow one frame of the engine's pacing.
    EXPECT_GE(deadline - polledAt, 33333 - 1000);
    // The upper bound is the two frames of waiting, one frame of pacing before the poll and 1000
    // microseconds of slack: 33333 + 16667 + 1000 = 51000.
    EXPECT_LE(deadline - polledAt, 33333 + 16667 + 1000);
    EXPECT_TRUE(TakeLog().empty()) << "neither body nor draw in the frame of the event";
    // The frames before the deadline (the test clock moves by the engine's own pacing and by hand).
    int skipped = 1;
    // The count starts at 1 for the event's own frame. The limit of 100 ends the loop if the clock
    // does not reach the deadline.
    while (Timing_GetTime() < deadline && skipped < 100)
    {
        Frames(1);
        EXPECT_TRUE(TakeLog().empty()) << "still before the deadline";
        ++skipped;
        m_clock.Advance(5000);
    }
    // A wait holds back the steps and the draw but not the polling, so the session can still
    // deliver events.
    EXPECT_EQ(scripted->polls, pollsBefore + skipped) << "the session is polled every frame";
    EXPECT_EQ(Rollback_State().currentFrame, 1u);
    Frames(1);
    const std::vector<std::string> log = TakeLog();
    EXPECT_EQ(Count(log, "step"), 1);
    EXPECT_EQ(Count(log, "draw"), 1);
    // The first frame past the deadline clears it and runs normally, moving the counter from 1 to
    // 2.
    EXPECT_EQ(Rollback_State().waitDeadline, 0);
    EXPECT_EQ(Rollback_State().currentFrame, 2u);
}

TEST_F(RollbackManager, DisconnectedPlayerIsMarkedInASyncTestAndGetsNoObjectAfterARoomSwitch)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(2, true));
    RollbackScriptedBackend* scripted = RollbackScriptedBackend::Install(Rollback_State().session.get(), &g_RollbackCallbacks);
    Frames(2);
    Instance* p1 = PlayerObject(1);
    ASSERT_NE(p1, nullptr);
    scripted->pending.push_back(RollbackScripted_Numbers(1004, 1));
    ConsoleCapture console;
    // Polled outside a frame, so the marking can be checked before a step or a room change
    // happens.
    Rollback_State().session->Poll();
    EXPECT_TRUE(console.Contains("Disconnected from player 1.\n"));
    EXPECT_NE(p1->m_instanceFlags & INSTANCE_DEFERRED_DESTROY, 0u) << "only marked while rollback is active";
    EXPECT_EQ(Rollback_State().playerObjects.count(1), 0u);
    EXPECT_EQ(Rollback_State().playerInfo.at(1).status, "DISCONNECTED");
    // Set to the frame about to run, so its step asks for room 1. The switch then creates player
    // objects only for the players who still have an entry.
    seen.roomAt = static_cast<int32_t>(Rollback_State().currentFrame);
    Frames(1);
    EXPECT_EQ(Run_RoomIndex, 1);
    EXPECT_NE(PlayerObject(0), nullptr);
    EXPECT_EQ(Rollback_State().playerObjects.count(1), 0u) << "no object for the player who left";
}

TEST_F(RollbackManager, SyncTestRoomChangeSwitchesBeforeTheCountAndSkipsTheCheckTwice)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(1, true));
    RollbackScriptedBackend* scripted = RollbackScriptedBackend::Install(Rollback_State().session.get(), &g_RollbackCallbacks);
    ASSERT_NE(scripted, nullptr);
    std::vector<int32_t> roomAtAdvance;
    // Runs just before the session counts a frame and notes the room at that moment.
    scripted->beforeAdvance = [&roomAtAdvance] { roomAtAdvance.push_back(Run_RoomIndex); };
    Frames(2);
    TakeLog();
    // Drops what the first two frames recorded, so one entry is expected for the frame with the
    // switch.
    roomAtAdvance.clear();
    seen.roomAt = 2;
    ConsoleCapture console;
    Frames(1);
    EXPECT_TRUE(console.Contains("Success sync_on_frame: 2, change room to 1.\n")) << console.Output();
    // A single entry with the value 1 shows two things: the frame was counted once, and the switch
    // had already been made.
    EXPECT_EQ(roomAtAdvance, std::vector<int32_t>{1}) << "the room is switched before the session counts the frame";
    std::vector<std::string> log = TakeLog();
    EXPECT_EQ(Count(log, "step"), 1) << "no replay across the room switch";
    EXPECT_EQ(Count(log, "create"), 1) << "a new player object in the new room";
    seen.roomAt = -1;
    Frames(1);
    EXPECT_EQ(Count(TakeLog(), "step"), 1) << "nor on the frame after it";
    Frames(1);
    EXPECT_EQ(Count(TakeLog(), "step"), 2) << "checked again from then on";
    // Two frames at first, the one with the switch and two after it make 5. Replays do not add to
    // the counter.
    EXPECT_EQ(Rollback_State().currentFrame, 5u);
    EXPECT_EQ(Run_RoomIndex, 1);
}

// A game left before its first frame, with a wait pending (the create built-in locks the seed as it
// makes the game).
TEST_F(RollbackManager, LeaveRightAfterCreatingClearsTheEngineFlagsOnTheNextFrame)
{
    ASSERT_TRUE(StartGame());
    for (bool syncTest : {false, true})
    {
        // The lock is set by hand because Rollback_CreateGame is called directly here and not
        // through the built-in.
        Rollback_SetRandomSeedLocked(true);
        ASSERT_TRUE(Rollback_CreateGame(1, syncTest));
        EXPECT_TRUE(g_RollbackGameOn);
        EXPECT_NE(CollisionTree_SkipMask() & INSTANCE_MANAGED, 0u);
        // A wait the session asked for must not outlive the game.
        const RollbackEvent wait = RollbackScripted_Numbers(1005, 600);
        // 600 frames are ten seconds of waiting, yet the reset below must come on the very next
        // frame.
        Rollback_OnSessionEvent(&wait);
        Rollback_RequestLeave();
        ConsoleCapture console;
        Frames(1);
        EXPECT_TRUE(console.Contains("Resetting the game state\n")) << syncTest;
        EXPECT_FALSE(console.Contains("Game is running")) << syncTest;
        EXPECT_FALSE(Rollback_State().session) << syncTest;
        EXPECT_FALSE(g_RollbackGameOn) << syncTest;
        EXPECT_FALSE(g_RandomSeedLocked) << syncTest;
        EXPECT_EQ(g_ManagedReadOnlyDepth, 0) << syncTest;
        EXPECT_FALSE(Run_GetRollbackActive()) << syncTest;
        EXPECT_EQ(CollisionTree_SkipMask() & INSTANCE_MANAGED, 0u) << syncTest;
        EXPECT_EQ(Count(TakeLog(), "step"), 0) << syncTest;
        EXPECT_EQ(Rollback_State().waitDeadline, 0) << syncTest;
    }
    // The second game in the loop left no wait or leaving flag behind, or this frame would not
    // step.
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    Frames(1);
    EXPECT_EQ(Count(TakeLog(), "step"), 1) << "the next game runs at once";
}

// Event fields come from the session and are checked before anything is changed: in a two-player
// sync test, players outside 0..1, player counts outside 1..4, preferences lengths outside 0..800
// and waits outside 0..600 frames.
TEST_F(RollbackManager, MalformedEventsAreIgnoredAndChangeNothing)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(2, true));
    Frames(1);
    RollbackManagerState& state = Rollback_State();
    // A copy of the map, so that added, removed and changed entries all show up in the comparison.
    const std::map<int32_t, int32_t> objects = state.playerObjects;
    RollbackEvent prefsLong;
    prefsLong.code = 1014;
    prefsLong.preferences.player = 0;
    // One past the longest allowed length.
    prefsLong.preferences.length = 801;
    RollbackEvent prefsNegative = prefsLong;
    prefsNegative.preferences.length = -1;
    RollbackEvent prefsPlayer = prefsLong;
    // The length is made valid again, so the player number is the only thing wrong with this
    // event.
    prefsPlayer.preferences.length = 4;
    prefsPlayer.preferences.player = 2;
    RollbackEvent chat;
    chat.code = 1013;
    chat.chat.sender = 2;
    chat.chat.recipient = -1;
    std::strcpy(chat.chat.text, "hi");
    struct Case
    {
        const char* name;
        RollbackEvent event;
    };
    // The server events carry the player, then the count. In "5 players" player 1 would be in
    // range and the count is at fault; in "player 2 of 2" the count is fine and the player is one
    // too high, since numbering starts at 0.
    const Case cases[] = {
        {"connected player 2", RollbackScripted_Numbers(1000, 2)},
        {"connected player -1", RollbackScripted_Numbers(1000, -1)},
        {"disconnected player 5", RollbackScripted_Numbers(1004, 5)},
        {"joined player 2", RollbackScripted_Numbers(1016, 2)},
        {"server: 0 players", RollbackScripted_Numbers(1009, 0, 0)},
        {"server: 5 players", RollbackScripted_Numbers(1009, 1, 5)},
        {"server: player 2 of 2", RollbackScripted_Numbers(1009, 2, 2)},
        {"wait -1 frames", RollbackScripted_Numbers(1005, -1)},
        {"wait 601 frames", RollbackScripted_Numbers(1005, 601)},
        {"preferences 801 bytes", prefsLong},
        {"preferences -1 bytes", prefsNegative},
        {"preferences of player 2", prefsPlayer},
        {"chat from player 2", chat},
    };
    for (const Case& c : cases)
    {
        // Here the marker must survive: an ignored event may not touch the id. The return value is
        // 1 all the same.
        state.eventId = 12345;
        Log().clear();
        ConsoleCapture console;
        EXPECT_EQ(Rollback_OnSessionEvent(&c.event), 1) << c.name;
        EXPECT_TRUE(console.Contains("Ignored malformed rollback event " + std::to_string(c.event.code) + ".\n"))
            << c.name << ": " << console.Output();
        EXPECT_EQ(Count(TakeLog(), "session"), 0) << c.name;
        EXPECT_EQ(state.eventId, 12345u) << c.name;
        EXPECT_EQ(state.playerObjects, objects) << c.name;
        EXPECT_EQ(state.numPlayers, 2) << c.name;
        EXPECT_EQ(state.localPlayerId, 0) << c.name;
        EXPECT_EQ(state.waitDeadline, 0) << c.name;
        EXPECT_TRUE(state.preferences.empty()) << c.name;
        // A refused server event must not mark the game as connected either, which rules out
        // checks made after some fields have been stored.
        EXPECT_FALSE(state.connected) << c.name;
    }
    // The edges themselves are well formed.
    RollbackEvent longest = prefsLong;
    longest.preferences.length = 800;
    ConsoleCapture console;
    Rollback_OnSessionEvent(&longest);
    EXPECT_TRUE(console.Contains("Preferences set for player 0.\n")) << console.Output();
    const RollbackEvent wait = RollbackScripted_Numbers(1005, 600);
    Rollback_OnSessionEvent(&wait);
    // 600 frames at 60 per second: ten seconds, past what a 32-bit product of microseconds holds.
    EXPECT_NEAR(static_cast<double>(state.waitDeadline - Timing_GetTime()), 10000000, 20000);
    // The same capture covers both edge events, so neither 800 bytes nor 600 frames was refused.
    EXPECT_FALSE(console.Contains("Ignored malformed"));
}

// Texts without their zero byte are read up to the size of their record: 128 characters for a chat
// message, 256 for the two error texts.
TEST_F(RollbackManager, EventTextsAreCutToTheirRecords)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    Frames(1);
    RollbackEvent chat;
    chat.code = 1013;
    chat.chat.sender = 0;
    chat.chat.recipient = -1;
    // Fills the whole field and leaves no zero byte, so a reader that relied on one would run past
    // the record.
    std::memset(chat.chat.text, 'x', sizeof(chat.chat.text));
    RollbackEvent error1011;
    error1011.code = 1011;
    std::memset(error1011.error1011.text, 'y', sizeof(error1011.error1011.text));
    RollbackEvent error1012;
    error1012.code = 1012;
    std::memset(error1012.error1012.text, 'z', sizeof(error1012.error1012.text));
    struct Case
    {
        RollbackEvent event;
        std::string line;
    };
    const Case cases[] = {
        {chat, "Received chat message from player 0 to everyone: \"" + std::string(128, 'x') + "\".\n"},
        {error1011, "Unsupported protocol version. Error: " + std::string(256, 'y') + "\n"},
        {error1012, "The game has ended. Error: " + std::string(256, 'z') + "\n"},
    };
    // No frame runs between the cases, so the leaving flag set by the error events does not lead
    // to a reset inside the loop.
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        EXPECT_EQ(Rollback_OnSessionEvent(&c.event), 1) << c.event.code;
        EXPECT_TRUE(console.Contains(c.line)) << c.event.code << ": " << console.Output();
        if (c.event.code == 1013)
        {
            const RValue* message = Rollback_State().eventParam.pObj->FindMember("message");
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(std::string(message->pString->text), std::string(128, 'x'));
        }
    }
}

// Players are ready when every one of them has an avatar sprite larger than 1 x 1.
TEST_F(RollbackManager, PlayersReadyNeedsAvatarsLargerThanOnePixel)
{
    ASSERT_TRUE(StartGame());
    // Adds a sprite that has just a size and returns its index; the readiness rule needs no image
    // data.
    auto spriteOf = [](int32_t width, int32_t height) {
        CSprite sprite;
        sprite.width = width;
        sprite.height = height;
        return Sprite_Add(sprite);
    };
    const int32_t dot = spriteOf(1, 1);
    const int32_t wide = spriteOf(2, 1);
    const int32_t big = spriteOf(64, 64);
    struct Case
    {
        const char* name;
        // The vector's length is the number of players.
        std::vector<int32_t> avatars; // per player; -2 no information entry
        bool ready;
    };
    const Case cases[] = {
        {"1 x 1 avatar", {dot}, false},
        {"2 x 1 avatar", {wide}, true},
        {"64 x 64 avatar", {big}, true},
        {"one of two 1 x 1", {big, dot}, false},
        {"one of two without a sprite", {big, -1}, false},
        {"one of two without information", {big, -2}, false},
        {"two players with avatars", {big, wide}, true},
    };
    RollbackManagerState& state = Rollback_State();
    for (const Case& c : cases)
    {
        state.playerObjects.clear();
        state.playerInfo.clear();
        for (size_t p = 0; p < c.avatars.size(); ++p)
        {
            const int32_t id = static_cast<int32_t>(p);
            // The entry alone makes the player count. Its object may still be missing (-1),
            // because readiness depends on the avatar.
            state.playerObjects[id] = -1;
            // -2 skips the indexing and so leaves the player without an entry, while -1 makes an
            // entry without a sprite. For {big, -2} player 0 is ready and player 1 is not, so the
            // result is false.
            if (c.avatars[p] != -2) state.playerInfo[id].avatarSprite = c.avatars[p];
        }
        EXPECT_EQ(Rollback_PlayersReady(), c.ready) << c.name;
        // The library asks through this callback, which must agree with the manager's own
        // function.
        EXPECT_EQ(g_RollbackCallbacks.PlayersReady(), c.ready) << c.name;
    }
    state.playerObjects.clear();
    state.playerInfo.clear();
}

// Counts matches that do not overlap. The part must not be empty, since the search would then stay
// at the same position and never end.
int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Passed to Rollback_CreateGame to fill in each player's information. The values differ by player
// id, so a mix-up between players shows in the test; the sprites, for example, are 10 and 11.
void RollbackManagerTestPlayerInfo(int32_t id, bool remote)
{
    RollbackPlayerInfo& info = Rollback_State().playerInfo[id];
    info.name = id == 0 ? "ann" : "bob";
    info.avatarUrl = "http://127.0.0.1/avatar" + std::to_string(id);
    info.avatarSprite = 10 + id;
    info.remote = remote;
    info.userId = "user" + std::to_string(id);
}

TEST_F(RollbackManager, PlayerObjectsCarryTheirPlayersInformation)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(2, true, RollbackManagerTestPlayerInfo));
    ConsoleCapture console;
    Frames(1);
    EXPECT_TRUE(console.Contains("Creating 2 player objects in room.\n")) << console.Output();
    EXPECT_TRUE(console.Contains("Creating player object for player 0.\n"));
    EXPECT_TRUE(console.Contains("Creating player object for player 1.\n"));
    struct Case
    {
        int32_t player;
        const char* name;
        bool local;
        const char* type;
    };
    const Case cases[] = {{0, "ann", true, "User"}, {1, "bob", false, "Guest"}};
    for (const Case& c : cases)
    {
        Instance* object = PlayerObject(c.player);
        ASSERT_NE(object, nullptr) << c.player;
        EXPECT_EQ(Text(object, "player_name"), c.name);
        EXPECT_EQ(object->FindMember("player_id")->val, c.player);
        EXPECT_EQ(object->FindMember("player_local")->val != 0, c.local) << c.player;
        EXPECT_EQ(Text(object, "player_avatar_url"), "http://127.0.0.1/avatar" + std::to_string(c.player));
        EXPECT_EQ(object->FindMember("player_avatar_sprite")->val, 10 + c.player);
        EXPECT_EQ(Text(object, "player_type"), c.type);
        EXPECT_EQ(Text(object, "player_user_id"), "user" + std::to_string(c.player));
        ASSERT_NE(object->FindMember("player_prefs"), nullptr);
        // The member is present with an undefined value, so game code can read it before
        // preferences arrive.
        EXPECT_EQ(object->FindMember("player_prefs")->kind & KIND_MASK, VALUE_UNDEFINED) << "no preferences";
    }
}

// A player object index that is undefined or names no object: one console line per player, no
// instance, and the game runs on.
TEST_F(RollbackManager, UndefinedOrMissingPlayerObjectPrintsItsLinePerPlayer)
{
    struct Case
    {
        int32_t objectIndex;
        const char* line;
    };
    // Index 9 lies past the game's two objects, so it has a value but names nothing; -1 means that
    // no object was given.
    const Case cases[] = {
        {-1, "If player objects are created manually, make sure they are managed or multiplayer may not work "
             "correctly.\n"},
        {9, "Could not find the provided player object: 9.\n"},
    };
    ASSERT_TRUE(StartGame());
    for (const Case& c : cases)
    {
        Rollback_State().playerObjectIndex = c.objectIndex;
        ASSERT_TRUE(Rollback_CreateGame(2, true));
        ConsoleCapture console;
        Frames(1);
        EXPECT_EQ(CountOf(console.Output(), c.line), 2) << c.objectIndex << ": " << console.Output();
        EXPECT_EQ(CountInstances(), 0) << c.objectIndex;
        EXPECT_EQ(Rollback_State().currentFrame, 1u) << c.objectIndex;
        // Reset directly, so the next round can create its game with the other index.
        Rollback_Reset();
    }
}

// A player without an information entry is "local player N" in a one-player game or a sync test;
// otherwise the error is raised before the object is made, so nothing half-made stays.
TEST_F(RollbackManager, PlayerWithoutInformationIsALocalPlayerOrRefused)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(2, true));
    Frames(1);
    RollbackManagerState& state = Rollback_State();
    CLayer* layer = Layer_FindByName(Run_Room, "Instances");
    ASSERT_NE(layer, nullptr);
    // Takes away the information that creating the game gave player 1, then makes the player's
    // object by hand.
    state.playerInfo.erase(1);
    Rollback_CreatePlayerObject(layer, 1);
    ASSERT_NE(PlayerObject(1), nullptr);
    EXPECT_EQ(Text(PlayerObject(1), "player_name"), "local player 1");
    EXPECT_EQ(Text(PlayerObject(1), "player_type"), "User");

    // Counted after the successful creation above, so the comparison concerns the refused one
    // only.
    const int32_t before = CountInstances();
    const int32_t kept = state.playerObjects.at(1);
    // Only the type is changed; the session is still the sync test's. It is put back at the end so
    // that TearDown resets the kind of game that was made.
    state.sessionType = ROLLBACK_SESSION_NETWORK;
    const std::string error = ErrorOf([layer] { Rollback_CreatePlayerObject(layer, 1); });
    EXPECT_NE(error.find("Failed to get user info for player_id 1."), std::string::npos) << error;
    EXPECT_EQ(CountInstances(), before) << "no instance made";
    EXPECT_EQ(state.playerObjects.at(1), kept);
    state.sessionType = ROLLBACK_SESSION_SYNC_TEST;
}

TEST_F(RollbackManager, RefusedSyncOnFrameCancelsTheRoomChangeAndRerunsTheFrame)
{
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    RollbackScriptedBackend* scripted = RollbackScriptedBackend::Install(Rollback_State().session.get(), &g_RollbackCallbacks);
    ASSERT_NE(scripted, nullptr);
    int advances = 0;
    scripted->beforeAdvance = [&advances] { ++advances; };
    Frames(2);
    advances = 0;
    // Any value but 0 makes the scripted back end refuse the request; 0, set further down, accepts
    // it.
    scripted->syncOnFrameRefusal = 5;
    seen.roomAt = 2;
    ConsoleCapture console;
    Frames(1);
    EXPECT_TRUE(console.Contains("Failed sync_on_frame: 2, skip changing rooms to 1 and rerun the frame.\n"))
        << console.Output();
    EXPECT_EQ(Run_RoomIndex, 0);
    // Since the counter stays at 2 and roomAt is still 2, the step of the next frame makes the
    // same request again.
    EXPECT_EQ(Rollback_State().currentFrame, 2u) << "the counter does not advance";
    EXPECT_EQ(advances, 0) << "the session does not count the frame";
    EXPECT_EQ(Count(TakeLog(), "draw"), 1) << "the draw half still runs";
    scripted->syncOnFrameRefusal = 0;
    Frames(1);
    EXPECT_EQ(Run_RoomIndex, 1) << "the rerun frame asks again and switches";
    EXPECT_EQ(Rollback_State().currentFrame, 3u);
    // One advance for two engine frames: the refused run was not counted.
    EXPECT_EQ(advances, 1);
}

// Event 1003 seeds the rollback generator with the game's seed (the first step then draws from the
// fresh state) and rewinds the animation of every managed instance.
TEST_F(RollbackManager, RunningEventSeedsTheStepGeneratorAndRewindsManagedAnimations)
{
    ASSERT_TRUE(StartGame());
    Rollback_State().manualStart = true;
    Rollback_State().randomSeed = 5;
    Instance* early = Run_Room->CreateInstance(0, 0, 0);
    ASSERT_NE(early, nullptr);
    // With speed 0 the animation does not move by itself, so the index stays at 3 while waiting
    // and a later 0 must come from the rewind.
    early->image_speed = 0;
    early->image_index = 3;
    ASSERT_TRUE(Rollback_CreateGame(1, false));
    Frames(2);
    EXPECT_EQ(early->image_index, 3) << "waiting";
    // This instance also steps while the game waits, and those numbers came before the seeding.
    // They are dropped so that entry 0 is the first number after the start.
    seen.stepRandoms.clear();
    Rollback_State().session->Start();
    Frames(1);
    EXPECT_EQ(early->image_index, 0);
    // Works out the expected number on the current generator: seed 5, one draw, then the saved
    // state is put back.
    RandomState saved;
    Random_GetState(saved);
    Random_SetSeed(5);
    const double first = Random_NextReal(1000);
    Random_SetState(saved);
    ASSERT_FALSE(seen.stepRandoms.empty());
    EXPECT_EQ(seen.stepRandoms[0], first);
    EXPECT_EQ(Rollback_State().randomState.seed, 5u);
    // SetUp does not touch the seed, so it is cleared here for the tests that follow.
    Rollback_State().randomSeed = 0;
}

// Event 1009 (the server's word on who this device is): the local player, the player count, the
// start frame (a late join when given), the connected flag and the seed, raised as a session event.
TEST_F(RollbackManager, ServerEventSetsThePlayerTheCountAndALateJoinFrame)
{
    struct Case
    {
        const char* name;
        int32_t player, players, frame;
        uint64_t frameAfter; // the manager's frame after the engine frame that polled it
        bool late;
    };
    // Without a start frame (-1) the first engine frame moves the counter from 0 to 1. With start
    // frame 7 the event sets the counter to 7 and the same engine frame takes it to 8.
    const Case cases[] = {
        {"from the start", 1, 2, -1, 1, false},
        {"late, at frame 7", 0, 3, 7, 8, true},
    };
    ASSERT_TRUE(StartGame());
    for (const Case& c : cases)
    {
        Rollback_State().randomSeed = 9;
        ASSERT_TRUE(Rollback_CreateGame(1, false));
        RollbackScriptedBackend* scripted = RollbackScriptedBackend::Install(Rollback_State().session.get(), &g_RollbackCallbacks);
        ASSERT_NE(scripted, nullptr);
        // Queued before the first frame, so the game hears who it is before it starts. The final
        // event id of 0 shows that the start event came later.
        scripted->pending.push_back(RollbackScripted_Numbers(1009, c.player, c.players, c.frame));
        Log().clear();
        ConsoleCapture console;
        Frames(1);
        const RollbackManagerState& state = Rollback_State();
        EXPECT_TRUE(console.Contains("Server says you are player " + std::to_string(c.player) + " of total " +
                                     std::to_string(c.players) + " players.\n"))
            << c.name << ": " << console.Output();
        EXPECT_EQ(state.localPlayerId, c.player) << c.name;
        EXPECT_EQ(state.numPlayers, c.players) << c.name;
        EXPECT_TRUE(state.connected) << c.name;
        EXPECT_EQ(state.joinedLate, c.late) << c.name;
        EXPECT_EQ(state.currentFrame, c.frameAfter) << c.name;
        EXPECT_EQ(state.randomState.seed, 9u) << c.name << ": seeded on the rollback generator";
        EXPECT_EQ(state.eventId, 0u) << c.name << ": the game-start event came after it";
        EXPECT_EQ(PlayerObject(c.player) != nullptr || PlayerObject(0) != nullptr, !c.late)
            << c.name << ": no player objects for a late join";
        const RValue& param = state.eventParam;
        ASSERT_EQ(param.kind & KIND_MASK, VALUE_OBJECT) << c.name;
        EXPECT_EQ(param.pObj->FindMember("late_join")->val != 0, c.late) << c.name;
        // The next round needs a game without the player number, the count and the late-join flag
        // set by this one.
        Rollback_Reset();
    }
    Rollback_State().randomSeed = 0;
}
} // namespace
