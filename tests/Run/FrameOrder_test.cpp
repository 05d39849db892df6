// The frame: the wait and its budget on the test clock, the order of the event phases of a frame,
// and what a room request or the end of the game stops.
#include "FrameGame.h"

#include <gtest/gtest.h>

#include "Object/QFLObject.h"
#include "Platform/JobManager.h"
#include "Room/Layer.h"
#include "Room/Room_Draw.h"

using namespace framegame;

namespace
{

class FrameOrder : public FrameTest
{
  protected:
    // Room 0 (and room 1 when asked) with the given instances.
    void Rooms(std::vector<datafile::RoomInstance> room0, std::vector<datafile::RoomInstance> room1 = {},
               bool persistent0 = false)
    {
        datafile::RoomEntry r0;
        r0.name = "rm_first";
        r0.persistent = persistent0;
        r0.instances = std::move(room0);
        datafile::RoomEntry r1;
        r1.name = "rm_second";
        r1.instances = std::move(room1);
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r0, r1};
        m_game.header->roomOrder = {0, 1};
    }
};

TEST_F(FrameOrder, AFrameRunsEveryPhaseInItsOrder)
{
    // o_all straddles the room's right edge and overlaps o_wall; it has a one-frame sprite, so its
    // animation wraps every frame, and an HTTP request is in progress.
    Sprite_Add(Square(1, 1));
    datafile::ObjectEntry all = Object(
        "o_all", {{EVENT_CREATE, 0, "create", [](Instance* s, Instance*) { s->SetAlarm(0, 1); }},
                  {EVENT_OTHER, EVENT_OTHER_ANIMATION_END, "animation end"},
                  {EVENT_STEP, EVENT_STEP_BEGIN, "begin step"},
                  {EVENT_ALARM, 0, "alarm 0"},
                  {EVENT_STEP, EVENT_STEP_NORMAL, "step"},
                  {EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, "outside room"},
                  {EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, "intersect boundary"},
                  {EVENT_OTHER, 62, "http"},
                  {EVENT_COLLISION, 1, "collision"},
                  {EVENT_STEP, EVENT_STEP_END, "end step"},
                  {EVENT_DRAW, DRAW_EVENT_PRE, "pre-draw"},
                  {EVENT_DRAW, DRAW_EVENT_BEGIN, "draw begin"},
                  {EVENT_DRAW, DRAW_EVENT_NORMAL, "draw"},
                  {EVENT_DRAW, DRAW_EVENT_END, "draw end"},
                  {EVENT_DRAW, DRAW_EVENT_POST, "post-draw"},
                  {EVENT_DRAW, DRAW_EVENT_GUI_BEGIN, "draw gui begin"},
                  {EVENT_DRAW, DRAW_EVENT_GUI, "draw gui"},
                  {EVENT_DRAW, DRAW_EVENT_GUI_END, "draw gui end"}});
    all.sprite = 0;
    datafile::ObjectEntry wall = Object("o_wall", {});
    wall.sprite = 0;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{all, wall};
    Rooms({Placed(0, kFirst, 632, 100), Placed(1, kFirst + 1, 630, 100)});
    ASSERT_TRUE(Start());
    auto* request = new HTTP_REQ_CONTEXT("http://example.invalid/", 5);
    request->process = [](HTTP_REQ_CONTEXT*, void*, int32_t*) { return 62; };
    Http_AddRequest(request);

    Frames(1);
    const std::vector<std::string> expected = {
        "animation end 100001", "begin step 100001", "alarm 0 100001", "step 100001",
        "intersect boundary 100001", "http 100001", "collision 100001", "end step 100001",
        "pre-draw 100001", "draw begin 100001", "draw 100001", "draw end 100001",
        "post-draw 100001", "draw gui begin 100001", "draw gui 100001", "draw gui end 100001"};
    EXPECT_EQ(TakeLog(), expected);
}

TEST_F(FrameOrder, ARoomRequestInStepStopsTheRestOfTheFrameAndSwitchesAtItsEnd)
{
    datafile::ObjectEntry mover = Object(
        "o_mover", {{EVENT_STEP, EVENT_STEP_NORMAL, "step", [](Instance*, Instance*) { Command_RoomGoto(1); }},
                    {EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, "intersect boundary"},
                    {EVENT_STEP, EVENT_STEP_END, "end step"},
                    {EVENT_DRAW, DRAW_EVENT_NORMAL, "draw"},
                    {EVENT_OTHER, EVENT_OTHER_ROOM_END, "room end"}});
    datafile::ObjectEntry greeter = Object("o_greeter", {{EVENT_OTHER, EVENT_OTHER_ROOM_START, "room start"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{mover, greeter};
    Rooms({Placed(0, kFirst, -5, 0)}, {Placed(1, kFirst + 1)});
    ASSERT_TRUE(Start());
    const int64_t drawn = g_RunCounters.drawnFrames;

    Frames(1);
    const std::vector<std::string> expected = {"step 100001", "room end 100001", "room start 100002"};
    EXPECT_EQ(TakeLog(), expected);
    EXPECT_EQ(g_RunCounters.drawnFrames, drawn) << "nothing is drawn in the frame of the request";
    EXPECT_EQ(Run_RoomIndex, 1);
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_NONE);
}

TEST_F(FrameOrder, AChangePendingAsTheStepBeginsStillAnimatesMovesLayersAndEndsAfterBeginStep)
{
    // A persistent instance still gets its Animation End while a change is pending.
    Sprite_Add(Square(1, 1));
    datafile::ObjectEntry o = Object("o_keeper", {{EVENT_OTHER, EVENT_OTHER_ANIMATION_END, "animation end"},
                                                  {EVENT_ALARM, 0, "alarm 0"}});
    o.sprite = 0;
    o.persistent = 1;
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    Rooms({Placed(0, kFirst)}, {});
    ASSERT_TRUE(Start());
    CLayer* layer = Layer_Create(Run_Room, 10, "moving");
    layer->hspeed = 3;
    Find(kFirst)->SetAlarm(0, 5);

    Log().clear();
    Run_SetPendingRoom(1);
    Run_Update();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"animation end 100001"});
    EXPECT_EQ(layer->xoffset, 3) << "the layer step ran";
    EXPECT_EQ(Find(kFirst)->GetAlarm(0), 5) << "the alarm phase did not run";
    Run_SetPendingRoom(ROOM_CODE_NONE);
}

TEST_F(FrameOrder, GameEndEndsTheLoopAtTheEndOfTheFrame)
{
    datafile::ObjectEntry o = Object(
        "o_quitter", {{EVENT_STEP, EVENT_STEP_NORMAL, "step", [](Instance*, Instance*) { Run_SetPendingRoom(ROOM_CODE_END); }},
                      {EVENT_STEP, EVENT_STEP_END, "end step"}});
    m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    Rooms({Placed(0, kFirst)});
    ASSERT_TRUE(Start());
    Log().clear();
    EXPECT_EQ(Run_Tick(), 60);
    EXPECT_FALSE(g_Running);
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"step 100001"});
}

// ---- Timing --------------------------------------------------------------------------------------

class FrameTiming : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{Object("o_idle", {})};
        datafile::RoomEntry r;
        r.name = "rm_idle";
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
        ASSERT_TRUE(Start());
        m_saved = g_RunFrame;
    }
    void TearDown() override
    {
        Run_SetFrameSettings(m_saved);
        FrameTest::TearDown();
    }
    // The clock's advance over one frame, and the frame's budget.
    int64_t TimedFrame()
    {
        const int64_t before = m_clock.Now();
        Run_Tick();
        return m_clock.Now() - before;
    }
    RunFrameSettings m_saved;
};

TEST_F(FrameTiming, TheTargetAndTheDisplayCycleDecideTheWait)
{
    struct Case
    {
        const char* what;
        double target;
        int32_t method;
        bool cycleActive;
        float display;
        bool waits;
    };
    const Case cases[] = {
        {"no target", 0, RUN_TIMING_TIMER, false, 60, false},
        {"60 fps on the timer", 60, RUN_TIMING_TIMER, false, 60, true},
        {"60 fps on a 120 Hz display cycle", 60, RUN_TIMING_DISPLAY_CYCLE, true, 120, false},
        {"50 fps on a 120 Hz display cycle", 50, RUN_TIMING_DISPLAY_CYCLE, true, 120, true},
        {"60 fps, display cycle not active", 60, RUN_TIMING_DISPLAY_CYCLE, false, 120, true},
        {"30 fps on 150 Hz: a ratio of 5 is paced by the timer", 30, RUN_TIMING_DISPLAY_CYCLE, true, 150, true},
        {"the cycle without a wait", 60, RUN_TIMING_DISPLAY_CYCLE_NO_WAIT, false, 60, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_FrameRate.Init(c.target);
        RunFrameSettings settings = m_saved;
        settings.timingMethod = c.method;
        settings.displayCycleActive = c.cycleActive;
        settings.displayFrequency = c.display;
        Run_SetFrameSettings(settings);
        TimedFrame();
        const int64_t advanced = TimedFrame();
        if (c.waits)
        {
            EXPECT_GT(g_RunCounters.lastBudget, 0);
            EXPECT_GE(advanced, 1000000 / static_cast<int64_t>(c.target) - 1) << "the frame sleeps out its budget";
        }
        else
        {
            EXPECT_EQ(g_RunCounters.lastBudget, 0);
            EXPECT_LT(advanced, 1000);
        }
    }
}

TEST_F(FrameTiming, MainThreadJobsRunEveryFrameWithOrWithoutAWait)
{
    const bool ownsJobs = g_JobManager == nullptr;
    if (ownsJobs) JobManager_Start();
    const struct
    {
        const char* what;
        bool timing;
        int32_t method;
    } cases[] = {{"timer", true, RUN_TIMING_TIMER},
                 {"display cycle without a wait", true, RUN_TIMING_DISPLAY_CYCLE_NO_WAIT},
                 {"timing off", false, RUN_TIMING_TIMER}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_FrameRate.Init(60);
        RunFrameSettings settings = m_saved;
        settings.timingEnabled = c.timing;
        settings.timingMethod = c.method;
        Run_SetFrameSettings(settings);
        int ran = 0;
        ASSERT_GE(g_JobManager->AddJob([](void* count) { ++*static_cast<int*>(count); }, &ran, -1, nullptr, 0, true), 0);
        TimedFrame();
        EXPECT_EQ(ran, 1);
    }
    if (ownsJobs) delete g_JobManager;
}

TEST_F(FrameTiming, TheWaitReleasesPooledObjectsBeforeItSleeps)
{
    auto retire = [] {
        std::vector<QFLObject*> objects;
        for (int i = 0; i < 20; ++i)
            objects.push_back(QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        for (QFLObject* o : objects)
            QFLObject::Free(o, false);
    };
    RunFrameSettings settings = g_RunFrame;
    settings.timingMethod = RUN_TIMING_TIMER;
    Run_SetFrameSettings(settings);
    g_FrameRate.Init(0);
    retire();
    TimedFrame();
    EXPECT_EQ(g_RunCounters.lastReleased, 0) << "without a budget nothing is released";

    g_FrameRate.Init(60);
    retire();
    const int64_t advanced = TimedFrame();
    EXPECT_EQ(QFLObject::FreeListLength(OBJECT_KIND_STRUCT), 0);
    EXPECT_GE(g_RunCounters.lastReleased, 20);
    EXPECT_GE(advanced, 16000) << "what is left of the budget is slept";
}
} // namespace
