// Timelines: the TMLN reader and its bad data, the table and the moment operations, performing a
// moment (event context, script moments, error reports) and the frame's timeline phase.
#include "FrameGame.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_CompiledGame.h"
#include "Code/Code_Error.h"
#include "Code/Code_Script.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "ObjectGame.h"
#include "ScriptTest.h"
#include "TimeLine/TimeLine.h"

using namespace framegame;

namespace
{
// Builds a moment with exactly one action. The tests pass -1 for an action without code, and the
// value that Code returns for one that logs its name.
datafile::Moment MomentAt(int32_t time, int32_t codeIndex)
{
    datafile::Moment m;
    m.time = time;
    datafile::Action a;
    a.codeIndex = codeIndex;
    m.actions.push_back(a);
    return m;
}

using TimeLineList = std::vector<std::optional<datafile::TimelineEntry>>;

// ---- The table, the moment operations and the reader, without a running game -------------------

class TimeLineTable : public ::testing::Test
{
  protected:
    // Loads a file holding the timelines; true when it loaded.
    bool Load(const TimeLineList& timelines)
    {
        m_file = Build(timelines);
        return testgame::Load(m_file, testgame::Timelines);
    }
    // Separate from Load so that a test can alter words of the bytes before they are read. An
    // entry of std::nullopt becomes an empty slot.
    static std::vector<uint8_t> Build(const TimeLineList& timelines)
    {
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        game.timelines = timelines;
        return datafile::Build(game);
    }
    // Runs before the members are destroyed, so the game is removed while its file bytes and the
    // reset object still exist.
    void TearDown() override { testgame::Remove(); }

    // Declared before m_file, so it is constructed first and destroyed last.
    EngineReset m_reset;
    std::vector<uint8_t> m_file;
};

// A timeline of script moments at the times, script i + 1 at the i-th time.
void AddScriptMoments(CTimeLine* timeline, const std::vector<int32_t>& times)
{
    // Script numbers start at 1 so that 0 stays free to mean a moment without code in ScriptsOf.
    for (size_t i = 0; i < times.size(); ++i)
        timeline->AddScriptMoment(times[i], static_cast<int32_t>(i) + 1);
}
std::vector<int32_t> TimesOf(const CTimeLine& timeline)
{
    std::vector<int32_t> times;
    for (int32_t i = 0; i < timeline.GetMomentCount(); ++i)
        times.push_back(timeline.GetMomentTime(i));
    return times;
}
// The scripts of the moments, 0 for a moment without code.
std::vector<int32_t> ScriptsOf(const CTimeLine& timeline)
{
    // The code value of a script moment holds the script index above its lowest bit, hence the
    // shift. This suits timelines made of script or cleared moments; a moment loaded from a file
    // holds an event pointer there, and the shifted value would mean nothing.
    std::vector<int32_t> scripts;
    for (int32_t i = 0; i < timeline.GetMomentCount(); ++i)
        scripts.push_back(static_cast<int32_t>(timeline.GetMomentCode(i) >> 1));
    return scripts;
}

TEST(TimeLineMoments, AddAndClearKeepTheMomentsInOrder)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> times; // script i + 1 at times[i]
        bool add;                   // AddScriptMoment (script 9) or ClearMoment
        int32_t time;
        std::vector<int32_t> wantTimes;
        std::vector<int32_t> wantScripts;
    };
    // Clearing moves the later moments down but keeps the count: without 10, {10, 15, 20} becomes
    // {15, 20, 20}, and the freed last moment keeps its time and loses its script. Adding at a
    // time that is already present changes nothing, so script 1 stays and 9 is not stored.
    const Case cases[] = {
        {"add between", {10, 20}, true, 15, {10, 15, 20}, {1, 9, 2}},
        {"add at an existing time", {10, 20}, true, 10, {10, 20}, {1, 2}},
        {"add before all", {10, 20}, true, 5, {5, 10, 20}, {9, 1, 2}},
        {"add after all", {10, 20}, true, 25, {10, 20, 25}, {1, 2, 9}},
        {"clear the first", {10, 15, 20}, false, 10, {15, 20, 20}, {2, 3, 0}},
        {"clear the last", {10, 15, 20}, false, 20, {10, 15, 20}, {1, 2, 0}},
        {"clear a time without a moment", {10, 15, 20}, false, 12, {10, 15, 20}, {1, 2, 3}},
        {"clear beyond the last", {10, 15, 20}, false, 30, {10, 15, 20}, {1, 2, 3}},
        {"clear on no moments", {}, false, 10, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTimeLine timeline;
        AddScriptMoments(&timeline, c.times);
        if (c.add)
            timeline.AddScriptMoment(c.time, 9);
        else
            timeline.ClearMoment(c.time);
        // Times and scripts are compared separately, because a moment that moved without its
        // script would still leave the times in order.
        EXPECT_EQ(TimesOf(timeline), c.wantTimes);
        EXPECT_EQ(ScriptsOf(timeline), c.wantScripts);
    }
}

TEST(TimeLineMoments, LookUpsAtAndBeyondBothEnds)
{
    CTimeLine timeline;
    AddScriptMoments(&timeline, {10, 20});
    struct Case
    {
        int32_t t;
        // Positions in the moment list, not times. With nothing at or after t the first is the
        // moment count, here 2, while the other two give -1. For t = 15 the neighbours are moment
        // 1 (time 20) and moment 0 (time 10), with no exact match.
        int32_t atOrAfter, atOrBefore, exact;
    };
    const Case cases[] = {
        {INT32_MIN, 0, -1, -1}, {9, 0, -1, -1}, {10, 0, 0, 0},         {15, 1, 0, -1},
        {20, 1, 1, 1},          {21, 2, 1, -1}, {INT32_MAX, 2, 1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(timeline.FirstMomentAtOrAfter(c.t), c.atOrAfter);
        EXPECT_EQ(timeline.LastMomentAtOrBefore(c.t), c.atOrBefore);
        EXPECT_EQ(timeline.FindMoment(c.t), c.exact);
    }
    const CTimeLine empty;
    // With no moments the count is 0, so the "none" answer of this look-up equals a first index;
    // callers have to compare it with the count.
    EXPECT_EQ(empty.FirstMomentAtOrAfter(0), 0);
    EXPECT_EQ(empty.LastMomentAtOrBefore(0), -1);
    // Outside the moments the accessors answer without reading.
    for (int32_t i : {-1, 2, INT32_MAX})
    {
        EXPECT_EQ(timeline.GetMomentTime(i), 0);
        EXPECT_EQ(timeline.GetMomentCode(i), 0u);
    }
}

// Follows slots through loading, adding and deleting. The slot count includes empty slots, so it
// differs from the filled count, and an index is usable just when the slot is filled.
TEST_F(TimeLineTable, SlotsNamesAddAndDelete)
{
    ASSERT_TRUE(
        Load({datafile::TimelineEntry{"tl_a", {}}, std::nullopt, datafile::TimelineEntry{"tl_c", {}}}));
    EXPECT_EQ(TimeLine_Count(), 3);
    EXPECT_EQ(TimeLine_CountFilled(), 2);
    EXPECT_FALSE(TimeLine_Exists(1));
    for (int32_t i : {1, -1, 3})
        EXPECT_STREQ(TimeLine_GetName(i), "<undefined>");
    EXPECT_EQ(TimeLine_Data(3), nullptr);
    // The whole name must match, so the shared prefix tl_ finds nothing.
    EXPECT_EQ(TimeLine_Find("tl_c"), 2);
    EXPECT_EQ(TimeLine_Find("tl_"), -1);
    std::vector<int32_t> indices;
    TimeLine_GetIndices(&indices);
    EXPECT_EQ(indices, (std::vector<int32_t>{0, 2}));

    // The new timeline goes behind the last slot, even though slot 1 is empty, and its name is
    // made from its index.
    EXPECT_EQ(TimeLine_Add(), 3);
    EXPECT_STREQ(TimeLine_GetName(3), "__newtimeline3");
    ASSERT_NE(TimeLine_Data(3), nullptr);
    EXPECT_EQ(TimeLine_Data(3)->GetMomentCount(), 0);

    EXPECT_FALSE(TimeLine_Delete(1)) << "an empty slot";
    EXPECT_FALSE(TimeLine_Delete(4));
    // Kept to show that a deletion moves the timeline object itself rather than a copy. Deleting
    // slot 0 shifts the slots from {tl_a, empty, tl_c, new} to {empty, tl_c, new, empty}, so this
    // pointer must turn up in slot 1 and the last slot becomes empty.
    CTimeLine* third = TimeLine_Data(2);
    ASSERT_TRUE(TimeLine_Delete(0));
    EXPECT_EQ(TimeLine_Count(), 4) << "the slot count stays";
    EXPECT_FALSE(TimeLine_Exists(0));
    EXPECT_EQ(TimeLine_Data(1), third);
    EXPECT_STREQ(TimeLine_GetName(1), "tl_c");
    EXPECT_STREQ(TimeLine_GetName(2), "__newtimeline3") << "an owned name moves with its timeline";
    EXPECT_FALSE(TimeLine_Exists(3));
    EXPECT_STREQ(TimeLine_GetName(3), "<undefined>");
}

TEST_F(TimeLineTable, DeletingTheFirstOfTwoMovesTheSecondDown)
{
    ASSERT_TRUE(Load({datafile::TimelineEntry{"tl_a", {}}, datafile::TimelineEntry{"tl_b", {}}}));
    // Indices behind the deleted slot drop by one, so tl_b is now found at 0 and its old slot
    // reads as empty.
    ASSERT_TRUE(TimeLine_Delete(0));
    EXPECT_STREQ(TimeLine_GetName(0), "tl_b");
    EXPECT_FALSE(TimeLine_Exists(1));
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    EXPECT_EQ(TimeLine_Find("tl_b"), 0);
}

TEST_F(TimeLineTable, PreparingLeavesTheLastTimelineAsTheEventObject)
{
    // The list ends with an empty slot to show that it does not count: the last filled timeline is
    // 1, and that is the object expected after preparing.
    ASSERT_TRUE(Load({datafile::TimelineEntry{"tl_a", {MomentAt(3, -1)}}, datafile::TimelineEntry{"tl_b", {}},
                      std::nullopt}));
    // The running event is global and preparing leaves it changed, so it is saved here and put
    // back at the end for the tests that follow.
    const RunningEvent saved = g_RunningEvent;
    EXPECT_TRUE(TimeLine_Prepare());
    EXPECT_EQ(g_RunningEvent.object, 1);
    EXPECT_EQ(g_RunningEvent.type, RUNNING_EVENT_TIMELINE);
    Error_SetRunningEvent(saved);
}

// Damages one word of a well-formed file at a time and expects the load to fail with a message and
// without any timeline left over.
TEST_F(TimeLineTable, RecordsReachingOutsideTheChunkFailTheLoad)
{
    const TimeLineList timelines = {datafile::TimelineEntry{"tl_a", {MomentAt(10, -1), MomentAt(20, -1)}}};
    const std::vector<uint8_t> good = Build(timelines);
    const uint32_t body = objectgame::ChunkBody(good, "TMLN");
    ASSERT_NE(body, 0u);
    // The offsets in the chunk count from the start of the file, so they index the bytes directly.
    // The body starts with the slot count and then the entry offsets; an entry has its moment
    // count at +4 and the first moment's action list offset at +12; that list has its count and
    // then its action offsets.
    const uint32_t entry = objectgame::WordAt(good, body + 4);
    const uint32_t actions = objectgame::WordAt(good, entry + 12);
    struct Case
    {
        const char* name;
        uint32_t at;
        uint32_t word;
    };
    // Offset 8 lies inside the file but before the chunk, so comparing with the file size alone
    // would let it through. 0xFFFFFF00 is close enough to the top of 32 bits that adding 0x100
    // wraps to 0, so a bounds check must not rely on such a sum.
    const Case cases[] = {
        {"a slot count beyond the chunk", body, 0x10000000},
        {"an entry beyond the chunk", body + 4, 0xFFFFFF00},
        {"an entry before the chunk", body + 4, 8},
        {"a moment count beyond the chunk", entry + 4, 0x10000000},
        {"an action list beyond the chunk", entry + 12, 0xFFFFFF00},
        {"an action count beyond the chunk", actions, 0x10000000},
        {"an action beyond the chunk", actions + 4, 0xFFFFFF00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starting again from the good bytes keeps the cases independent: exactly one word differs
        // in each.
        m_file = good;
        objectgame::SetWord(m_file, c.at, c.word);
        // Created per case, so a message from an earlier case cannot satisfy this one.
        ConsoleCapture console;
        EXPECT_FALSE(testgame::Load(m_file, testgame::Timelines));
        EXPECT_NE(console.Text().find("Error in game data file: "), std::string::npos) << console.Text();
        EXPECT_EQ(TimeLine_Count(), 0) << "nothing of the chunk stays";
        // TearDown runs once, after the last case, so the failed load has to be removed here
        // before the next one begins.
        testgame::Remove();
    }
    // The unaltered bytes must still load after all the failures, which shows that the altered
    // words caused them and that a failed load does not block a later one.
    m_file = good;
    ASSERT_TRUE(testgame::Load(m_file, testgame::Timelines));
    EXPECT_EQ(TimeLine_Data(0)->GetMomentCount(), 2);
}

// Gives the compiled table an address to bind. The test that uses it looks at whether code is
// bound and does not run a moment.
RValue* TimeLineTestEntry(QFLObject*, QFLObject*, RValue* result, int32_t, RValue**)
{
    return result;
}

TEST_F(TimeLineTable, ACodeIndexOutsideTheCompiledTableBindsNoCode)
{
    // Static, so the table stays valid after the function returns, as the engine is given a
    // pointer to it.
    static const CompiledFunctionEntry table[] = {
        {"qfl_TimeLine_a", reinterpret_cast<CompiledFunctionPointer>(TimeLineTestEntry), nullptr},
        {"qfl_TimeLine_b", reinterpret_cast<CompiledFunctionPointer>(TimeLineTestEntry), nullptr}};
    Code_SetCompiledTable(table, 2);
    ConsoleCapture console;
    // With two entries the valid indices are 0 and 1: index 1 binds, 2 is one past the end and -7
    // is negative. The load still succeeds and keeps all three moments.
    ASSERT_TRUE(Load({datafile::TimelineEntry{"tl_a", {MomentAt(1, 1), MomentAt(2, 2), MomentAt(3, -7)}}}));
    const CTimeLine* timeline = TimeLine_Data(0);
    ASSERT_EQ(timeline->GetMomentCount(), 3);
    // For a moment read from a file the code value is the address of its event, so it can be cast
    // back. The event exists even when no code could be bound, which is why its code member can be
    // read for all three.
    std::vector<bool> bound;
    for (int32_t i = 0; i < 3; ++i)
        bound.push_back(reinterpret_cast<const CEvent*>(timeline->GetMomentCode(i))->code != nullptr);
    EXPECT_EQ(bound, (std::vector<bool>{true, false, false}));
    EXPECT_NE(console.Text().find("names code index 2 of 2"), std::string::npos) << console.Text();
    Code_ClearLoad();
}

// ---- Moments and the phase in a running game ------------------------------------------------------

class TimeLineFrames : public FrameTest
{
  protected:
    void SetUp() override
    {
        // The base sets up the game frame first; the name hook is installed on top of it.
        FrameTest::SetUp();
        TimeLine_InstallNameHook();
    }
    void TearDown() override
    {
        // The scripts are freed after the base has taken the game down, so timelines that refer to
        // them are not left with freed scripts while the game still exists.
        FrameTest::TearDown();
        Script_Free();
    }
    // One room with an instance of an object without events per entry of `placed`.
    void Game(const TimeLineList& timelines, int32_t placed = 1)
    {
        // Fills in m_game and loads nothing; Start does that, so a test calls Game first. The
        // moments' code is registered while the timelines argument is being built, which is also
        // before Start.
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{Object("o_runner", {})};
        datafile::RoomEntry r;
        r.name = "rm_timelines";
        // Ids run upwards from kFirst, so instance i can be found as kFirst + i.
        for (int32_t i = 0; i < placed; ++i)
            r.instances.push_back(Placed(0, kFirst + i));
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
        m_game.timelines = timelines;
    }
    // The instance runs the timeline from the position at the speed.
    InstancePathState* Run(int32_t id, int32_t timeline, float position, float speed, bool loop = false)
    {
        // Needs a started game, since the instance is looked up and used straight away.
        Instance* instance = Find(id);
        InstancePathState* state = instance->EnsurePathState();
        state->timeline_index = timeline;
        state->timeline_position = position;
        // Set together with the position so that the instance starts with no distance already
        // travelled.
        state->timelinePrevious = position;
        state->timeline_speed = speed;
        instance->m_instanceFlags |= INSTANCE_TIMELINE_RUNNING;
        // The flags are added and not cleared, so a second Run with loop false leaves an earlier
        // loop flag in place.
        if (loop) instance->m_instanceFlags |= INSTANCE_TIMELINE_LOOP;
        return state;
    }
};

TEST_F(TimeLineFrames, AStepRunsTheMomentsItPassesWithTheTimelineAsTheEvent)
{
    // Filled in by the code of moment 10, because the event context is put back once the moment is
    // over and could not be seen from outside.
    RunningEvent during;
    Game({std::nullopt, datafile::TimelineEntry{"tl_walk",
                                                {MomentAt(10, Code("moment 10", [&](Instance*, Instance*)
                                                                   { during = g_RunningEvent; })),
                                                 MomentAt(20, Code("moment 20"))}}});
    ASSERT_TRUE(Start());
    EXPECT_FALSE(TimeLine_Exists(0));
    EXPECT_STREQ(TimeLine_GetName(0), "<undefined>");
    EXPECT_STREQ(TimeLine_GetName(1), "tl_walk");

    // A frame runs the whole steps from the old position up to, but not including, the new one.
    // From 9.5 to 10.5 that is step 9 alone, so moment 10 does not run although the position has
    // passed it.
    InstancePathState* state = Run(kFirst, 1, 9.5f, 1);
    Frames(1);
    EXPECT_TRUE(TakeLog().empty()) << "9.5 is still step 9";
    EXPECT_FLOAT_EQ(state->timeline_position, 10.5f);

    // From 10 to 11 the step is 10, which has the moment. The log line is the moment's name
    // followed by the instance id.
    state = Run(kFirst, 1, 10, 1);
    const RunningEvent before = g_RunningEvent;
    Frames(1);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"moment 10 100001"});
    EXPECT_FLOAT_EQ(state->timeline_position, 11);
    EXPECT_FLOAT_EQ(state->timelinePrevious, 10);
    EXPECT_EQ(during.type, RUNNING_EVENT_TIMELINE);
    EXPECT_EQ(during.number, 10);
    EXPECT_EQ(during.object, 1);
    // The context after the frame must equal the one before it, so that a later error is not
    // reported against the timeline.
    EXPECT_EQ(g_RunningEvent.type, before.type);
    EXPECT_EQ(g_RunningEvent.number, before.number);
    EXPECT_EQ(g_RunningEvent.object, before.object);
}

TEST_F(TimeLineFrames, ThePhaseWalksForwardsBackwardsAndLoops)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> times;
        float position, speed;
        bool loop;
        // One inner list per frame, in running order; an empty list demands that nothing runs in
        // that frame.
        std::vector<std::vector<std::string>> frames; // the moments each frame runs
        float finalPosition;
    };
    // Half steps from 0.5: the positions are 1, 1.5, 2, 2.5 and 3, and a moment runs when its
    // whole step is left, so m1 runs in the third frame and m2 in the fifth. Looping forwards, 2
    // to 3 runs m2 and goes past the last moment, so the position returns to 0 and the next frame
    // runs m0 and ends at 1. Looping backwards, the position goes from below 0 to the last time,
    // 2.
    const std::vector<Case> cases = {
        {"forwards one a frame", {0, 1}, 0, 1, false, {{"m0"}, {"m1"}, {}}, 3},
        {"backwards one a frame", {0, 1}, 1, -1, false, {{"m1"}, {"m0"}, {}}, -2},
        {"three steps at once", {10, 11, 12, 13}, 10, 3, false, {{"m10", "m11", "m12"}, {"m13"}}, 16},
        {"two steps back at once", {10, 11, 12, 13}, 13, -2, false, {{"m13", "m12"}, {"m11", "m10"}}, 9},
        {"half steps", {1, 2}, 0.5f, 0.5f, false, {{}, {}, {"m1"}, {}, {"m2"}}, 3},
        {"looping forwards", {0, 2}, 2, 1, true, {{"m2"}, {"m0"}}, 1},
        {"looping backwards", {0, 2}, 0, -1, true, {{"m0"}, {"m2"}}, 1},
    };
    // All the cases run side by side in one game: case k has timeline k and instance kFirst + k.
    // Moment names repeat between cases, so the instance id is what tells their log lines apart.
    TimeLineList timelines;
    for (const Case& c : cases)
    {
        datafile::TimelineEntry entry;
        entry.name = c.name;
        for (int32_t t : c.times)
            entry.moments.push_back(MomentAt(t, Code("m" + std::to_string(t))));
        timelines.push_back(entry);
    }
    Game(timelines, static_cast<int32_t>(cases.size()));
    ASSERT_TRUE(Start());
    std::vector<InstancePathState*> states;
    for (size_t k = 0; k < cases.size(); ++k)
        states.push_back(Run(kFirst + static_cast<int32_t>(k), static_cast<int32_t>(k), cases[k].position,
                             cases[k].speed, cases[k].loop));
    // The longest case decides how many frames are run.
    size_t frames = 0;
    for (const Case& c : cases)
        frames = std::max(frames, c.frames.size());
    std::vector<std::vector<std::vector<std::string>>> seen(cases.size());
    for (size_t f = 0; f < frames; ++f)
    {
        Frames(1);
        const std::vector<std::string> log = TakeLog();
        for (size_t k = 0; k < cases.size(); ++k)
        {
            // The leading space makes the comparison cover the whole id, so a longer number with
            // the same last digits would not match.
            const std::string id = " " + std::to_string(kFirst + static_cast<int32_t>(k));
            std::vector<std::string> mine;
            // Picks the lines of this instance and strips the id, leaving the moment names in the
            // order they ran.
            for (const std::string& line : log)
                if (line.size() > id.size() && line.compare(line.size() - id.size(), id.size(), id) == 0)
                    mine.push_back(line.substr(0, line.size() - id.size()));
            // Shorter cases go on running while longer ones finish, so what they do after their
            // own last frame is not recorded.
            if (f < cases[k].frames.size()) seen[k].push_back(mine);
            // The final position is read at the end of the case's own last frame, before further
            // frames move it on.
            if (f + 1 == cases[k].frames.size())
            {
                EXPECT_FLOAT_EQ(states[k]->timeline_position, cases[k].finalPosition) << cases[k].name;
            }
        }
    }
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(seen[k], cases[k].frames) << cases[k].name;
}

TEST_F(TimeLineFrames, MomentCodeThatChangesItsTimelineEndsTheWalkSafely)
{
    struct Case
    {
        const char* name;
        // Runs inside the first moment, while the phase is still walking the same timeline, so the
        // walk cannot hold on to the timeline or its moment count across the call.
        std::function<void()> change;
        std::vector<std::string> log;
    };
    // Clearing moment 11 turns the times {10, 11, 12} into {10, 12, 12}, the last one without
    // code. The walk therefore goes on and runs m12 once. In the other cases the rest of the
    // original moments are gone and nothing follows.
    const std::vector<Case> cases = {
        {"clear", [] { TimeLine_Data(0)->Clear(); }, {"change 100001"}},
        {"delete", [] { TimeLine_Delete(0); }, {"change 100001"}},
        {"delete and add",
         []
         {
             TimeLine_Delete(0);
             TimeLine_Add();
         },
         {"change 100001"}},
        {"clear the next moment", [] { TimeLine_Data(0)->ClearMoment(11); }, {"change 100001", "m12 100001"}},
    };
    for (size_t k = 0; k < cases.size(); ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        // The fixture has already set up the first case and will take down the last one; between
        // cases both steps are done by hand, so that each starts with a fresh game.
        if (k > 0)
        {
            TearDown();
            SetUp();
        }
        // The moment's code holds c by reference, which is valid because cases outlives the frame
        // that runs it.
        Game(
            {datafile::TimelineEntry{"tl_change",
                                     {MomentAt(10, Code("change", [&](Instance*, Instance*) { c.change(); })),
                                      MomentAt(11, Code("m11")), MomentAt(12, Code("m12"))}}});
        ASSERT_TRUE(Start());
        // From 10 at speed 3 the frame covers steps 10, 11 and 12, so an undisturbed walk would
        // run all three moments.
        InstancePathState* state = Run(kFirst, 0, 10, 3);
        Frames(1);
        EXPECT_EQ(TakeLog(), c.log);
        // The position advances by the full speed even when the timeline was emptied or deleted
        // during the walk.
        EXPECT_FLOAT_EQ(state->timeline_position, 13);
    }
}

// Global because the script is called through a plain function pointer, which cannot carry a
// reference to a test's local.
std::vector<std::string> g_timeLineScriptCalls;
RValue* TimeLineScript(QFLObject* self, QFLObject*, RValue* result, int32_t argc, RValue**)
{
    // An object that is not an instance is recorded as -1, so a call with the wrong self shows up
    // in the comparison instead of crashing the test.
    const Instance* instance = Instance_From(self);
    g_timeLineScriptCalls.push_back("script argc " + std::to_string(argc) + " self " +
                                    std::to_string(instance != nullptr ? instance->m_id : -1));
    return result;
}

TEST_F(TimeLineFrames, AScriptMomentIsACallWithoutArguments)
{
    Game({datafile::TimelineEntry{"tl_script", {MomentAt(10, Code("m10"))}}});
    ASSERT_TRUE(Start());
    // Static because the script keeps its address, and the scripts are freed in TearDown, after
    // this function's locals are gone.
    static const CompiledFunctionEntry entry{
        "qfl_Script_moment", reinterpret_cast<CompiledFunctionPointer>(TimeLineScript), nullptr};
    // Takes up an index first, so that the script under test does not share the first one. Both
    // scripts are handed over here and released by Script_Free.
    Script_Add(new CScript("unused"));
    auto* script = new CScript("qfl_Script_moment");
    script->m_compiled = &entry;
    const int32_t index = Script_Add(script);
    CTimeLine* timeline = TimeLine_Data(0);
    // The first moment names the script by its index and the second by its id, which is 100000
    // plus the index. Both must lead to the same script.
    timeline->AddScriptMoment(5, index);
    timeline->AddScriptMoment(7, 100000 + index);
    EXPECT_EQ(TimesOf(*timeline), (std::vector<int32_t>{5, 7, 10}));

    // The list is global, so calls recorded earlier would be counted as well.
    g_timeLineScriptCalls.clear();
    // From 5 at speed 6 the new position is 11, so one frame covers steps 5 to 10 and with them
    // both script moments and the loaded one.
    Run(kFirst, 0, 5, 6);
    Frames(1);
    EXPECT_EQ(g_timeLineScriptCalls,
              (std::vector<std::string>{"script argc 0 self 100001", "script argc 0 self 100001"}))
        << "a script given by index or by id";
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"m10 100001"});
}

TEST_F(TimeLineFrames, AnErrorInAMomentNamesTheTimelineAndStepAndRestoresTheContext)
{
    Game({datafile::TimelineEntry{
        "tl_fail", {MomentAt(20, Code("failing", [](Instance*, Instance*) { KQError("oops"); }))}}});
    ASSERT_TRUE(Start());
    Instance* instance = Find(kFirst);
    // The context is given values that differ from the timeline's own, so the checks after the
    // error can tell a restored context from one left behind.
    RunningEvent context = g_RunningEvent;
    context.type = 3;
    context.number = 0;
    context.object = 0;
    Error_SetRunningEvent(context);
    // Stays empty when nothing is thrown, so the comparison below fails in that case too.
    std::string longMessage;
    try
    {
        // The last argument is the moment's position in the list, not its time: moment 0 is the
        // one at time 20, and the message must report 20.
        PerformTimelineMoment(instance, instance, 0, 0);
    }
    catch (const KQQFLException& e)
    {
        const RValue* member = e.Value().pObj->FindMember("longMessage");
        longMessage = member != nullptr ? TextOf(*member) : "<missing>";
    }
    EXPECT_EQ(longMessage, "ERROR in action number 1\nat time step20 of time line tl_fail:\noops\n");
    // The exception leaves the moment early, so these hold just when the context is restored on
    // that way out as well.
    EXPECT_EQ(g_RunningEvent.type, 3);
    EXPECT_EQ(g_RunningEvent.number, 0);
    EXPECT_EQ(g_RunningEvent.object, 0);

    // Nothing runs while a room change is pending, for a missing timeline or moment.
    Log().clear();
    // Timeline 0 has a single moment, so 1 is one past its end; timeline 1 does not exist.
    PerformTimelineMoment(instance, instance, 0, 1);
    PerformTimelineMoment(instance, instance, 1, 0);
    // The next call names the failing moment. Nothing catches an exception here, so if it ran
    // despite the pending room the test would fail at once.
    Run_SetPendingRoom(0);
    PerformTimelineMoment(instance, instance, 0, 0);
    // The pending room is engine state that outlasts the call, so it is cleared again before the
    // test ends.
    Run_SetPendingRoom(ROOM_CODE_NONE);
    EXPECT_TRUE(Log().empty());
}
} // namespace
