// Time sources over headless frames: firing by frames and by time, the tree (pausing, destroying,
// ids), deferred calls, the messages of misuse and validation, and callbacks that change the tree
// they run in.
#include "FrameGame.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Runtime.h"
#include "ConsoleCapture.h"
#include "Object/QFLArrayObject.h"
#include "Run/Run_TimeSource.h"
#include "ScriptTest.h"

using namespace framegame;

namespace
{
// What a callback does besides recording its call: it gets its argument count and pointers.
using TimeSourceAction = std::function<void(int32_t argc, RValue** args)>;

struct TimeSourceCalls
{
    std::vector<std::string> log; // "<tag> f<frame>"
    std::map<int32_t, TimeSourceAction> actions;
    int32_t frame = 0;
};
TimeSourceCalls g_calls;

// The callback of every test source: its first argument is the source's tag.
RValue* RecordTimeSourceCall(QFLObject*, QFLObject*, RValue* result, int32_t argc, RValue** args)
{
    const int32_t tag = argc > 0 ? static_cast<int32_t>(RValue_ToReal(args[0])) : -1;
    auto it = g_calls.actions.find(tag);
    if (it != g_calls.actions.end()) it->second(argc, args);
    // Read after the action: a callback that reconfigured its source still has its own arguments.
    const int32_t seen = argc > 0 ? static_cast<int32_t>(RValue_ToReal(args[0])) : -1;
    g_calls.log.push_back(std::to_string(seen) + " f" + std::to_string(g_calls.frame));
    return result;
}

RValue Callback()
{
    RValue v;
    RValue_NewMethod(&v, RecordTimeSourceCall, nullptr);
    return v;
}

RValue TagArguments(int32_t tag)
{
    RValue v;
    QFLArray* array = Array_Create();
    RValue_SetArray(&v, array);
    Array_Resize(array, 1);
    array->items[0] = RValue::MakeReal(tag);
    return v;
}

class TimeSources : public FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        g_calls = TimeSourceCalls{};
        m_callback = Callback();
        datafile::RoomEntry r;
        r.name = "rm_time";
        m_game.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
        ASSERT_TRUE(Start());
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        g_calls = TimeSourceCalls{};
    }
    // A source under `parent` whose callback records `tag`.
    int32_t Make(int32_t tag, int32_t units, double period, int64_t repetitions = -1,
                 int32_t expiry = TIMESOURCE_EXPIRY_AFTER, int32_t parent = TIMESOURCE_GAME)
    {
        const RValue args = TagArguments(tag);
        return TimeSource_Create(parent, units, &m_callback, &args, repetitions, expiry, period);
    }
    // Runs frames; returns the delta_time of each.
    std::vector<int64_t> Run(int n)
    {
        std::vector<int64_t> deltas;
        for (int i = 0; i < n; ++i)
        {
            ++g_calls.frame;
            Run_Tick();
            deltas.push_back(g_DeltaTime);
        }
        return deltas;
    }
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> log;
        log.swap(g_calls.log);
        return log;
    }
    static std::vector<int32_t> ChildIds(int32_t id)
    {
        std::vector<int32_t> ids;
        if (const std::vector<TimeSourceNode*>* children = TimeSource_GetChildren(id))
            for (const TimeSourceNode* c : *children)
                ids.push_back(c->m_id);
        return ids;
    }

    RValue m_callback;
};

TEST_F(TimeSources, AFrameSourceFiresAtTheEndOfEachPeriodUntilItsRepetitionsAreDone)
{
    const int32_t id = Make(7, TIMESOURCE_UNITS_FRAMES, 3, 2);
    EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_INITIAL);
    Run(2);
    EXPECT_TRUE(TakeCalls().empty()) << "not started";
    TimeSource_Start(id);
    g_calls.frame = 0;
    Run(8);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"7 f3", "7 f6"}));
    EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_STOPPED);
    EXPECT_EQ(TimeSource_GetRepsCompleted(id), 2);
    EXPECT_EQ(TimeSource_GetRepsRemaining(id), 0);
    EXPECT_EQ(TimeSource_GetTimeRemaining(id), 0);
    EXPECT_EQ(TimeSource_GetUnits(id), TIMESOURCE_UNITS_FRAMES);
    EXPECT_EQ(TimeSource_GetParent(id), TIMESOURCE_GAME);
}

TEST_F(TimeSources, SecondSourcesFireByTheStepTimeTheyGotAndCarryTheExcessOrTheDebt)
{
    // At 60 steps a second: an "after" source of 0.5 s fires in the first frame by which 500,000 µs
    // have passed and keeps the excess; a "nearest" one fires in the frame whose delta is more than
    // twice the time left, and its next period starts with that time owed.
    const int32_t after = Make(1, TIMESOURCE_UNITS_SECONDS, 0.5, -1, TIMESOURCE_EXPIRY_AFTER);
    const int32_t nearest = Make(2, TIMESOURCE_UNITS_SECONDS, 0.5, -1, TIMESOURCE_EXPIRY_NEAREST);
    TimeSource_Start(after);
    TimeSource_Start(nearest);
    int64_t sum = 0;
    int32_t afterFrame = 0, nearestFrame = 0;
    double afterLeft = 0, nearestLeft = 0;
    for (int32_t f = 1; f <= 40 && afterFrame == 0; ++f)
    {
        const int64_t delta = Run(1)[0];
        sum += delta;
        if (nearestFrame == 0 && 2 * (500000 - sum) < delta)
        {
            nearestFrame = f;
            nearestLeft = (500000 - (sum - 500000)) / 1e6;
            EXPECT_EQ(TimeSource_GetRepsCompleted(nearest), 1);
            EXPECT_DOUBLE_EQ(TimeSource_GetTimeRemaining(nearest), nearestLeft);
        }
        if (sum >= 500000)
        {
            afterFrame = f;
            afterLeft = (500000 - (sum - 500000)) / 1e6;
            EXPECT_DOUBLE_EQ(TimeSource_GetTimeRemaining(after), afterLeft);
        }
        else
            EXPECT_EQ(TimeSource_GetRepsCompleted(after), 0) << "frame " << f;
    }
    ASSERT_GT(nearestFrame, 0);
    ASSERT_GT(afterFrame, nearestFrame) << "the frames' deltas make the nearest firing early";
    EXPECT_GT(nearestLeft, 0.5) << "elapsed is negative";
    EXPECT_LE(afterLeft, 0.5);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"2 f" + std::to_string(nearestFrame),
                                                     "1 f" + std::to_string(afterFrame)}));
}

TEST_F(TimeSources, StartRestartsAStoppedOrFinishedSourceFromZero)
{
    struct Case
    {
        const char* name;
        std::function<void(int32_t id)> end;
        int64_t remainingAfterEnd;
    };
    const Case cases[] = {
        {"finished", [this](int32_t) { Run(2); }, 0},
        {"stopped",
         [this](int32_t id)
         {
             Run(1);
             TimeSource_Stop(id);
         },
         1},
    };
    for (int32_t k = 0; k < 2; ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const int32_t id = Make(k, TIMESOURCE_UNITS_FRAMES, 2, 1);
        TimeSource_Start(id);
        c.end(id);
        EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_STOPPED);
        EXPECT_EQ(TimeSource_GetRepsRemaining(id), c.remainingAfterEnd);
        TakeCalls();
        TimeSource_Start(id);
        EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_ACTIVE);
        EXPECT_EQ(TimeSource_GetTimeRemaining(id), 2) << "elapsed starts from 0";
        EXPECT_EQ(TimeSource_GetRepsRemaining(id), 1);
        g_calls.frame = 0;
        Run(3);
        EXPECT_EQ(TakeCalls(), std::vector<std::string>{std::to_string(k) + " f2"});
        TimeSource_Destroy(id);
    }
}

TEST_F(TimeSources, PausingTheGameSourcePausesItsWholeTreeAndResumingWakesEveryPausedSource)
{
    const int32_t a = Make(1, TIMESOURCE_UNITS_FRAMES, 4);
    const int32_t b = Make(2, TIMESOURCE_UNITS_FRAMES, 4, -1, TIMESOURCE_EXPIRY_AFTER, a);
    const int32_t c = Make(3, TIMESOURCE_UNITS_FRAMES, 4);
    for (int32_t id : {a, b, c})
        TimeSource_Start(id);
    TimeSource_Pause(b);
    Run(1);
    TimeSource_Pause(TIMESOURCE_GAME);
    for (int32_t id : {TIMESOURCE_GAME, a, b, c})
        EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_PAUSED) << id;
    Run(5);
    EXPECT_TRUE(TakeCalls().empty());
    EXPECT_EQ(TimeSource_GetTimeRemaining(a), 3) << "no frame counted while paused";
    EXPECT_EQ(TimeSource_GetTimeRemaining(b), 4);
    TimeSource_Resume(TIMESOURCE_GAME);
    for (int32_t id : {TIMESOURCE_GAME, a, b, c})
        EXPECT_EQ(TimeSource_GetState(id), TIMESOURCE_STATE_ACTIVE) << id;
    g_calls.frame = 0;
    Run(4);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"1 f3", "3 f3", "2 f4"}));
}

TEST_F(TimeSources, DestroyingAndIds)
{
    ConsoleCapture console;
    const int32_t parent = Make(1, TIMESOURCE_UNITS_FRAMES, 1);
    const int32_t child = Make(2, TIMESOURCE_UNITS_FRAMES, 1, -1, TIMESOURCE_EXPIRY_AFTER, parent);
    const int32_t grandchild = Make(3, TIMESOURCE_UNITS_FRAMES, 1, -1, TIMESOURCE_EXPIRY_AFTER, child);
    TimeSource_Destroy(parent);
    EXPECT_EQ(console.Text(), "Error: Cannot destroy the time source (index " + std::to_string(parent) +
                                  ") until its children have been destroyed\n");
    EXPECT_TRUE(TimeSource_Exists(parent));
    EXPECT_EQ(ChildIds(parent), std::vector<int32_t>{child});

    const int32_t later = TimeSource_CallLater(TIMESOURCE_UNITS_FRAMES, &m_callback, false, 10);
    EXPECT_EQ(TimeSource_Count(), 4) << "three sources and one deferred call";

    TimeSource_DestroyTree(parent);
    for (int32_t id : {parent, child, grandchild})
        EXPECT_FALSE(TimeSource_Exists(id)) << id;
    EXPECT_TRUE(ChildIds(TIMESOURCE_GAME).empty());
    EXPECT_EQ(TimeSource_Count(), 1);

    // A deferred call is found only by the cancel.
    console.Text().clear();
    EXPECT_FALSE(TimeSource_Exists(later));
    EXPECT_EQ(TimeSource_GetState(later), -1);
    TimeSource_Destroy(later);
    EXPECT_EQ(console.Text(), "Error: Index " + std::to_string(later) +
                                  " does not correspond to an existing time source\n"
                                  "Error: Index " +
                                  std::to_string(later) +
                                  " does not correspond to an existing time source\n");
    TimeSource_CallCancel(later);
    EXPECT_EQ(TimeSource_Count(), 0);

    const int32_t next = Make(4, TIMESOURCE_UNITS_FRAMES, 1);
    EXPECT_GT(next, later) << "ids are never reused";
}

TEST_F(TimeSources, ADeferredCallRunsOnTheRealTimeBetweenTicksAndGoesAfterItsCall)
{
    const int64_t start = m_clock.Now();
    TimeSource_CallLater(TIMESOURCE_UNITS_SECONDS, &m_callback, false, 0.05);
    int32_t due = 0;
    for (int32_t f = 1; f <= 10; ++f)
    {
        // A tick hands over the time since the previous tick began (Run_Start for the first).
        if (due == 0 && m_clock.Now() - start >= 50000) due = f;
        Run(1);
    }
    ASSERT_GT(due, 1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"-1 f" + std::to_string(due)});
    EXPECT_EQ(TimeSource_Count(), 0);
}

TEST_F(TimeSources, TheGameEndDeletesThePendingDeferredCallsAndFreeAllEverySource)
{
    const int32_t source = Make(1, TIMESOURCE_UNITS_FRAMES, 1);
    TimeSource_CallLater(TIMESOURCE_UNITS_FRAMES, &m_callback, true, 1);
    TimeSource_CallLater(TIMESOURCE_UNITS_SECONDS, &m_callback, false, 1);
    EXPECT_EQ(TimeSource_Count(), 3);
    EndGame();
    EXPECT_EQ(TimeSource_Count(), 1);
    EXPECT_TRUE(TimeSource_Exists(source));
    TimeSource_Pause(TIMESOURCE_GAME);
    TimeSource_FreeAll();
    EXPECT_EQ(TimeSource_Count(), 0);
    EXPECT_FALSE(TimeSource_Exists(source));
    EXPECT_TRUE(TimeSource_Exists(TIMESOURCE_GLOBAL));
    EXPECT_EQ(TimeSource_GetState(TIMESOURCE_GAME), TIMESOURCE_STATE_ACTIVE) << "a new game's time runs";
}

TEST_F(TimeSources, ASourceDestroyedFromItsOwnCallbackGoesAtTheEndOfThePhase)
{
    const int32_t self = Make(5, TIMESOURCE_UNITS_FRAMES, 1);
    const int32_t sibling = Make(6, TIMESOURCE_UNITS_FRAMES, 1);
    bool knownDuringCallback = true;
    std::vector<int32_t> childrenDuringCallback;
    g_calls.actions[5] = [&](int32_t, RValue**)
    {
        TimeSource_Destroy(self);
        knownDuringCallback = TimeSource_Exists(self);
        childrenDuringCallback = ChildIds(TIMESOURCE_GAME);
    };
    TimeSource_Start(self);
    TimeSource_Start(sibling);
    Run(2);
    EXPECT_FALSE(knownDuringCallback);
    EXPECT_EQ(childrenDuringCallback, (std::vector<int32_t>{self, sibling})) << "still in the tree";
    EXPECT_EQ(ChildIds(TIMESOURCE_GAME), std::vector<int32_t>{sibling});
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"5 f1", "6 f1", "6 f2"}));
}

TEST_F(TimeSources, CallbacksMayReconfigureThemselvesAndDestroySiblingsAndTheirParentsTree)
{
    // Under the game source: A, B and C, frame sources of period 1; under P, D.
    const int32_t a = Make(1, TIMESOURCE_UNITS_FRAMES, 1);
    const int32_t b = Make(2, TIMESOURCE_UNITS_FRAMES, 1);
    const int32_t c = Make(3, TIMESOURCE_UNITS_FRAMES, 1);
    const int32_t p = Make(4, TIMESOURCE_UNITS_FRAMES, 100);
    const int32_t d = Make(5, TIMESOURCE_UNITS_FRAMES, 1, -1, TIMESOURCE_EXPIRY_AFTER, p);
    for (int32_t id : {a, b, c, p, d})
        TimeSource_Start(id);
    g_calls.actions[1] = [&](int32_t, RValue**)
    {
        // A new callback value, new arguments and a new period: the running call keeps its own,
        // through a collection too.
        {
            const RValue fresh = Callback();
            const RValue args = TagArguments(11);
            TimeSource_Reconfigure(a, TIMESOURCE_UNITS_FRAMES, &fresh, &args, -1, TIMESOURCE_EXPIRY_AFTER, 2);
        }
        TimeSource_Start(a);
        GC_CollectFull();
    };
    g_calls.actions[2] = [&](int32_t, RValue**) { TimeSource_Destroy(c); };
    g_calls.actions[5] = [&](int32_t, RValue**) { TimeSource_DestroyTree(p); };
    Run(1);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"1 f1", "2 f1", "5 f1"}));
    EXPECT_FALSE(TimeSource_Exists(c));
    EXPECT_FALSE(TimeSource_Exists(p));
    EXPECT_FALSE(TimeSource_Exists(d));
    EXPECT_EQ(ChildIds(TIMESOURCE_GAME), (std::vector<int32_t>{a, b}));
    g_calls.actions.clear();
    Run(2);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"2 f2", "11 f3", "2 f3"}));
}

TEST_F(TimeSources, CallbacksThatEndStartOrMakeSourcesLeaveThePassSound)
{
    // A fires and ends every source: B (not due), C (due) and P with its child D come after it; the
    // pass removes them all and calls nothing more.
    const int32_t a = Make(1, TIMESOURCE_UNITS_FRAMES, 1);
    const int32_t b = Make(2, TIMESOURCE_UNITS_FRAMES, 50);
    const int32_t c = Make(3, TIMESOURCE_UNITS_FRAMES, 1);
    const int32_t p = Make(4, TIMESOURCE_UNITS_FRAMES, 50);
    const int32_t d = Make(5, TIMESOURCE_UNITS_FRAMES, 1, -1, TIMESOURCE_EXPIRY_AFTER, p);
    for (int32_t id : {a, b, c, p, d})
        TimeSource_Start(id);
    g_calls.actions[1] = [](int32_t, RValue**) { TimeSource_FreeAll(); };
    Run(1);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"1 f1"}));
    EXPECT_TRUE(ChildIds(TIMESOURCE_GAME).empty());
    EXPECT_EQ(TimeSource_Count(), 0);

    // E's callback makes many running sources beside it (the child list grows well past its
    // room); they wait for the next frame, while F after E still fires in this one.
    // With no source left nothing kept the method alive: the rest takes a new one.
    g_calls.actions.clear();
    m_callback = Callback();
    const int32_t e = Make(6, TIMESOURCE_UNITS_FRAMES, 1, 1);
    const int32_t f = Make(7, TIMESOURCE_UNITS_FRAMES, 1, 1);
    TimeSource_Start(e);
    TimeSource_Start(f);
    constexpr int kMade = 200;
    g_calls.actions[6] = [this](int32_t, RValue**)
    {
        for (int i = 0; i < kMade; ++i)
            TimeSource_Start(Make(8, TIMESOURCE_UNITS_FRAMES, 1, 1));
    };
    Run(1);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"6 f2", "7 f2"}));
    Run(1);
    EXPECT_EQ(TakeCalls(), std::vector<std::string>(kMade, "8 f3"));

    // G's callback starts H, a microsecond source that fires in the nearest frame: H comes after G
    // and fires in the same frame.
    const int32_t g = Make(9, TIMESOURCE_UNITS_FRAMES, 1, 1);
    const int32_t h = Make(10, TIMESOURCE_UNITS_SECONDS, 1e-6, 1, TIMESOURCE_EXPIRY_NEAREST);
    TimeSource_Start(g);
    g_calls.actions[9] = [h](int32_t, RValue**) { TimeSource_Start(h); };
    Run(1);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"9 f4", "10 f4"}));
}

TEST_F(TimeSources, MisuseLeavesEverythingUnchangedWithItsMessage)
{
    const int32_t deferred = TimeSource_CallLater(TIMESOURCE_UNITS_FRAMES, &m_callback, true, 1);
    (void)deferred;
    struct Case
    {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    const std::string unknown = "Error: Index 999 does not correspond to an existing time source\n";
    const std::string stateless = "Error: Cannot change the state of a stateless built-in time source\n";
    const Case cases[] = {
        {"destroy the global source", [] { TimeSource_Destroy(TIMESOURCE_GLOBAL); },
         "Error: Cannot destroy a built-in time source\n"},
        {"stop the game source", [] { TimeSource_Stop(TIMESOURCE_GAME); },
         "Error: Cannot stop a built-in time source\n"},
        {"reset the game source", [] { TimeSource_Reset(TIMESOURCE_GAME); },
         "Error: Cannot reset a built-in time source\n"},
        {"reconfigure the global source",
         [this] { TimeSource_Reconfigure(TIMESOURCE_GLOBAL, 1, &m_callback, nullptr, 1, 1, 1); },
         "Error: Cannot reset a built-in time source\n"},
        {"start the global source", [] { TimeSource_Start(TIMESOURCE_GLOBAL); }, stateless},
        {"pause the global source", [] { TimeSource_Pause(TIMESOURCE_GLOBAL); }, stateless},
        {"resume the global source", [] { TimeSource_Resume(TIMESOURCE_GLOBAL); }, stateless},
        {"the hidden root has no id", [] { TimeSource_Start(TIMESOURCE_DEFERRED_ROOT); },
         "Error: Index 2 does not correspond to an existing time source\n"},
        {"start an unknown id", [] { TimeSource_Start(999); }, unknown},
        {"create under an unknown parent",
         [this] { EXPECT_EQ(TimeSource_Create(999, 1, &m_callback, nullptr, 1, 1, 1), -1); }, unknown},
        {"cancel an unknown id", [] { TimeSource_CallCancel(999); }, unknown},
        {"the getters of an unknown id",
         []
         {
             EXPECT_EQ(TimeSource_GetPeriod(999), -1);
             EXPECT_EQ(TimeSource_GetRepsCompleted(999), -1);
             EXPECT_EQ(TimeSource_GetState(999), -1);
             EXPECT_EQ(TimeSource_GetChildren(999), nullptr);
         },
         unknown + unknown + unknown + unknown},
        {"the getters of a built-in source",
         []
         {
             EXPECT_EQ(TimeSource_GetPeriod(TIMESOURCE_GAME), -1);
             EXPECT_EQ(TimeSource_GetUnits(TIMESOURCE_GAME), -1);
             EXPECT_EQ(TimeSource_GetParent(TIMESOURCE_GAME), -1);
             EXPECT_EQ(TimeSource_GetState(TIMESOURCE_GLOBAL), -1);
             EXPECT_EQ(TimeSource_GetState(TIMESOURCE_GAME), TIMESOURCE_STATE_ACTIVE);
         },
         ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t count = TimeSource_Count();
        ConsoleCapture console;
        c.call();
        EXPECT_EQ(console.Text(), c.message);
        EXPECT_EQ(TimeSource_Count(), count);
        EXPECT_EQ(TimeSource_GetState(TIMESOURCE_GAME), TIMESOURCE_STATE_ACTIVE);
    }
}

TEST_F(TimeSources, ValidationErrorsAreThrownOrMarkedAndWarningsClipThePeriod)
{
    const RValue args = TagArguments(1);
    const RValue notAnArray = RValue::MakeReal(3);
    const RValue notCallable = Str("callback");
    struct Case
    {
        const char* name;
        int32_t units;
        const RValue* callback;
        const RValue* arguments;
        int64_t repetitions;
        int32_t expiry;
        double period;
        std::string error;    // the script error, "" for none
        std::string warnings; // the console's lines
        double storedPeriod;  // when created
    };
    const std::string framesLow =
        "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n";
    const std::string secondsLow =
        "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n";
    const Case cases[] = {
        {"units", 2, &m_callback, &args, 1, 1, 1, "Illegal time source unit type: 2",
         "Error: Time source units were invalid and so the period could not be validated.\n", 0},
        {"callback", 1, &notCallable, &args, 1, 1, 1, "Time source callback must be a method or function", "",
         0},
        {"arguments", 1, &m_callback, &notAnArray, 1, 1, 1, "Time source callback arguments must be an array",
         "", 0},
        {"repetitions 0", 1, &m_callback, &args, 0, 1, 1, "Illegal time source repetition value: 0", "", 0},
        {"repetitions -2", 1, &m_callback, &args, -2, 1, 1, "Illegal time source repetition value: -2", "",
         0},
        {"expiry", 1, &m_callback, &args, 1, 2, 1, "Illegal time source expiry type: 2", "", 0},
        {"seconds below a microsecond", 0, &m_callback, &args, 1, 1, 1e-7, "", secondsLow, 1e-6},
        {"NaN seconds", 0, &m_callback, &args, 1, 1, std::nan(""), "", secondsLow, 1e-6},
        {"a fractional frame count", 1, &m_callback, &args, 1, 1, 2.5, "",
         "Warning: Non-integral period for a frame-based time source will be converted to an integer.\n", 2},
        {"no frames", 1, &m_callback, nullptr, 1, 1, 0, "", framesLow, 1},
        {"NaN frames", 1, &m_callback, nullptr, 1, 1, std::nan(""), "", framesLow, 1},
        {"for ever, seconds", 0, &m_callback, nullptr, -1, 0, 1e300, "", "", 9223372036854.775},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t count = TimeSource_Count();
        int32_t id = -1;
        ConsoleCapture console;
        const std::string thrown = ErrorOf(
            [&]
            {
                id = TimeSource_Create(TIMESOURCE_GAME, c.units, c.callback, c.arguments, c.repetitions,
                                       c.expiry, c.period);
            });
        EXPECT_EQ(thrown, c.error);
        if (c.error.empty())
        {
            ASSERT_GE(id, 0);
            EXPECT_EQ(console.Text(), c.warnings);
            EXPECT_DOUBLE_EQ(TimeSource_GetPeriod(id), c.storedPeriod);
            TimeSource_Destroy(id);
            continue;
        }
        EXPECT_EQ(TimeSource_Count(), count);
        // Quiet-error mode only marks the error (every check still runs); nothing is made.
        ErrorQuietScope quiet;
        Error_ClearMarked();
        console.Text().clear();
        EXPECT_EQ(TimeSource_Create(TIMESOURCE_GAME, c.units, c.callback, c.arguments, c.repetitions,
                                    c.expiry, c.period),
                  -1);
        EXPECT_TRUE(Error_IsMarked());
        EXPECT_NE(console.Text().find(c.warnings), std::string::npos) << console.Text();
        EXPECT_EQ(TimeSource_Count(), count);
        Error_ClearMarked();
    }
}

TEST(TimeSourceBpm, SecondsAndBeatsPerMinute)
{
    EXPECT_DOUBLE_EQ(Time_SecondsToBpm(0.5), 120);
    EXPECT_DOUBLE_EQ(Time_BpmToSeconds(120), 0.5);
    for (double x : {0.0, -1.0})
    {
        EXPECT_TRUE(std::isinf(Time_SecondsToBpm(x)));
        EXPECT_TRUE(std::isinf(Time_BpmToSeconds(x)));
    }
}
} // namespace
