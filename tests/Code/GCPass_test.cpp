#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <string>
#include <vector>

#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_GCThread.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/GC_ObjectTable.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Object/WeakRef.h"
#include "ObjectCleanup.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_CommandLine.h"
#include "host/Clock.h"
#include "host/Log.h"

namespace
{

QFLObject* NewStruct()
{
    QFLObject* o = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_InitPlain(o);
    return o;
}

void SetUndefined(QFLObject* o, const char* name)
{
    RValue undefined;
    o->SetMemberValue(name, &undefined, 7);
}

// A struct that the collector keeps: a root for the length of a test.
class Roots
{
  public:
    QFLObject* Keep(QFLObject* o)
    {
        GC_AddRoot(o);
        m_roots.push_back(o);
        return o;
    }
    // A rooted weak reference to `target`, the probe of whether the target still lives.
    WeakRef* Watch(QFLObject* target) { return static_cast<WeakRef*>(Keep(WeakRef_Create(target))); }
    ~Roots()
    {
        for (QFLObject* o : m_roots)
            GC_RemoveRoot(o);
    }

  private:
    std::vector<QFLObject*> m_roots;
};

bool Alive(WeakRef* weak)
{
    return weak->GetMemberForRead(Code_Variable_FindOrAdd("ref"))->kind == VALUE_OBJECT;
}

int32_t Pass(int32_t level, int32_t flags = GC_COLLECT_FINISH)
{
    return GC_CollectNext(level, flags);
}

// Every test starts from a clean collector: nothing left over from earlier tests, records reset.
class GCPass : public ::testing::Test
{
  protected:
    // What earlier tests left is freed without its dispose members: their slots belong to the name
    // map those tests had.
    void SetUp() override { Clean(false); }
    void TearDown() override
    {
        Code_SetGameStarted(false);
        Clean(true);
    }
    static void Clean(bool dispose)
    {
        GC_SetEnabled(true);
        GC_Clear();
        GC_SetDisposeOnFree(dispose);
        Pass(4);
        Pass(4); // what dispose calls postponed
        GC_Clear();
    }
};

int g_disposeCalls = 0;
QFLObject* g_keeper = nullptr;

void CountCall(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    ++g_disposeCalls;
}

// At its first call, stores its self in the keeper: the dying struct becomes reachable again.
void Resurrect(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    if (++g_disposeCalls == 1) g_keeper->SetMemberObject("back", self, 7);
}

// At its first call, stores the other one of a pair in the keeper.
QFLObject* g_pair[2] = {nullptr, nullptr};
void ResurrectOther(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    if (++g_disposeCalls == 1) g_keeper->SetMemberObject("back", self == g_pair[0] ? g_pair[1] : g_pair[0], 7);
}

void FailCall(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    ++g_disposeCalls;
    KQError("dispose failed");
}

// A collected object that keeps its own place among the roots, as an instance does (of a kind that
// is not pooled: its free-members deletes it).
class PlacedStruct : public QFLObject
{
  public:
    PlacedStruct() : QFLObject(0, VALUE_UNSET)
    {
        Register();
        m_objectKind = OBJECT_KIND_HOLDER;
    }
    int32_t* RootPlace() override { return &place; }
    void FreeMembers(bool keepHash) override
    {
        QFLObject::FreeMembers(keepHash);
        delete this;
    }
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override
    {
        ClearMembers(keepHash, batch);
        delete this;
    }
    int32_t place = -1;
};
} // namespace

// What the roots reach survives with its members; what they do not is freed and its weak references
// read undefined; its strings are released. At every level.
TEST_F(GCPass, FreesTheUnreachableAndKeepsTheReachable)
{
    for (int32_t level = 0; level < GC_GENERATION_COUNT; ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level));
        Pass(4); // what the previous round left
        Roots roots;
        QFLObject* keeper = roots.Keep(NewStruct());
        QFLObject* kept = NewStruct();
        QFLObject* inArray = NewStruct();
        keeper->SetMemberObject("kept", kept, 7);
        kept->SetMemberString("name", "kept", 7);
        {
            RValue element;
            element.pObj = inArray;
            element.kind = VALUE_OBJECT;
            GCContextScope context(kept);
            *kept->GetMemberByName("list")->ArrayElementForWrite(0) = element;
        }

        RValue shared;
        RValue_SetString(&shared, "shared text of the dead");
        QFLObject* dead = NewStruct();
        QFLObject* deadChild = NewStruct();
        dead->SetMemberObject("child", deadChild, 7);
        dead->SetMemberValue("text", &shared, 7);
        QFLObject* deadArray = nullptr;
        {
            RValue list;
            *list.ArrayElementForWrite(2) = shared;
            GC_PopContext(1);
            deadArray = list.pArray->holder;
            dead->SetMemberValue("list", &list, 7);
        }
        ASSERT_EQ(shared.pString->refCount, 3);

        WeakRef* watchKept = roots.Watch(kept);
        WeakRef* watchInArray = roots.Watch(inArray);
        WeakRef* watchDead = roots.Watch(dead);
        WeakRef* watchChild = roots.Watch(deadChild);
        WeakRef* watchArray = roots.Watch(deadArray);

        EXPECT_EQ(Pass(level), 1);
        EXPECT_EQ(g_GCState.passState, 0);
        EXPECT_TRUE(Alive(watchKept));
        EXPECT_TRUE(Alive(watchInArray));
        EXPECT_FALSE(Alive(watchDead));
        EXPECT_FALSE(Alive(watchChild));
        EXPECT_FALSE(Alive(watchArray));
        EXPECT_EQ(shared.pString->refCount, 1);
        EXPECT_EQ(TextOf(*kept->FindMember("name")), "kept");
        EXPECT_EQ(kept->FindMember("list")->pArray->items[0].pObj, inArray);
        EXPECT_EQ(g_GCGenerations[level].freedCount, 3);
        EXPECT_EQ(g_GCGenerations[level].lastPass, g_GCState.passCounter - 1);
    }
}

// The figures the overlay's memory window shows: the generation last collected and its touched and
// collected counts, the live objects per generation over the object table, the automatic switch
// and the forced collection of generation 3 at the next step.
TEST_F(GCPass, StatisticsForTheMemoryWindow)
{
    GC_Statistics s;
    GC_GetStatistics(&s);
    EXPECT_FALSE(s.valid);
    EXPECT_EQ(s.generationCollected, -1);

    Roots roots;
    QFLObject* keeper = roots.Keep(NewStruct());
    keeper->SetMemberObject("a", NewStruct(), 7);
    for (int i = 0; i < 3; ++i)
        NewStruct();
    ASSERT_EQ(Pass(1), 1);
    GC_GetStatistics(&s);
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.generationCollected, 1);
    EXPECT_EQ(s.generations[1].collected, 3);
    EXPECT_EQ(s.generations[1].touched, g_GCGenerations[1].markedCount);
    EXPECT_GE(s.generations[1].touched, 2);
    EXPECT_GE(s.collectionTime, 0);
    EXPECT_EQ(s.tableSlots, g_GCObjectTable.capacity);
    EXPECT_EQ(s.tableUsed, g_GCObjectTable.count);
    int32_t live = 0;
    for (int32_t n : s.liveObjects)
        live += n;
    EXPECT_EQ(live, s.tableUsed);

    const bool automatic = GC_IsAutomaticEnabled();
    GC_SetAutomaticEnabled(!automatic);
    GC_GetStatistics(&s);
    EXPECT_EQ(s.enabled, !automatic);
    GC_SetAutomaticEnabled(automatic);

    GC_RequestCollection();
    GC_GetStatistics(&s);
    EXPECT_TRUE(s.forceRequested);
    EXPECT_EQ(s.forceGeneration, 3);
    const int32_t frame = s.frame;
    GC_Step(-1);
    GC_GetStatistics(&s);
    EXPECT_FALSE(s.forceRequested);
    EXPECT_EQ(s.generationCollected, 3);
    EXPECT_EQ(s.frame, frame + 1);
    GC_Reset();
    GC_GetStatistics(&s);
    EXPECT_FALSE(s.valid);
}

// A young object that only an old one refers to is found through the remembered sets; an old dead
// object waits for a pass that collects its generation, and takes the young one with it.
TEST_F(GCPass, GenerationsAndRememberedSets)
{
    Roots roots;
    QFLObject* keeper = roots.Keep(NewStruct());
    GC_SetGeneration(3);
    QFLObject* old = NewStruct();
    GC_SetGeneration(0);
    QFLObject* young = NewStruct();
    ASSERT_EQ(old->m_generation, 3);
    ASSERT_EQ(young->m_generation, 0);
    keeper->SetMemberObject("old", old, 7);
    old->SetMemberObject("young", young, 7);
    EXPECT_TRUE(g_GCGenerations[0].IsRemembered(young));
    WeakRef* watchOld = roots.Watch(old);
    WeakRef* watchYoung = roots.Watch(young);

    Pass(0);
    EXPECT_TRUE(Alive(watchYoung));
    SetUndefined(keeper, "old");
    Pass(0);
    EXPECT_TRUE(Alive(watchOld));
    EXPECT_TRUE(Alive(watchYoung));
    Pass(3);
    EXPECT_FALSE(Alive(watchOld));
    EXPECT_FALSE(Alive(watchYoung));
    EXPECT_FALSE(g_GCGenerations[0].IsRemembered(young));

    // Promotion takes the remembered objects up with their generation: after a pass at level 3 the
    // container (1 -> 2) still finds the object it refers to (0 -> 1) in a pass at level 1.
    GC_SetGeneration(1);
    QFLObject* container = NewStruct();
    GC_SetGeneration(0);
    QFLObject* object = NewStruct();
    keeper->SetMemberObject("container", container, 7);
    container->SetMemberObject("object", object, 7);
    WeakRef* watchObject = roots.Watch(object);
    Pass(3);
    ASSERT_EQ(container->m_generation, 2);
    ASSERT_EQ(object->m_generation, 1);
    EXPECT_TRUE(g_GCGenerations[1].IsRemembered(object));
    EXPECT_FALSE(g_GCGenerations[0].IsRemembered(object));
    Pass(1);
    EXPECT_TRUE(Alive(watchObject));
    EXPECT_EQ(container->FindMember("object")->pObj, object);
}

// A pass over two or more generations promotes those below s - 1 and packs the survivors of the
// span towards its start; the free range then starts at the last one placed.
TEST_F(GCPass, PromotesAndCompacts)
{
    Roots roots;
    QFLObject* keeper = roots.Keep(NewStruct());
    std::vector<QFLObject*> survivors;
    for (int i = 0; i < 12; ++i)
    {
        QFLObject* o = NewStruct();
        if (i % 3 == 0)
        {
            keeper->SetMemberObject(("s" + std::to_string(i)).c_str(), o, 7);
            survivors.push_back(o);
        }
    }
    Pass(2);
    std::vector<int32_t> indices;
    for (QFLObject* o : survivors)
    {
        EXPECT_EQ(o->m_generation, 1);
        EXPECT_EQ(GCObjectTable_Get(&g_GCObjectTable, o->m_gcIndex), o);
        indices.push_back(o->m_gcIndex);
    }
    for (size_t i = 1; i < indices.size(); ++i)
        EXPECT_LT(indices[i - 1], indices[i]); // order kept
    const GC_Generation& g1 = g_GCGenerations[1];
    EXPECT_LE(g1.lowestIndex, indices.front());
    EXPECT_GE(g1.highestIndex, indices.back());
    // Nothing of generations 0..2 is left beyond the last placed object.
    ASSERT_EQ(g_GCObjectTable.depth, 2);
    const int32_t freeFrom = g_GCObjectTable.ranges[0];
    for (int32_t i = freeFrom + 1; i < g_GCObjectTable.capacity; ++i)
    {
        QFLObject* o = g_GCObjectTable.slots[i];
        if (o != nullptr)
        {
            EXPECT_GT(o->m_generation, 2) << "index " << i;
        }
    }
    // A new object takes a free entry of the range.
    QFLObject* fresh = NewStruct();
    EXPECT_GT(fresh->m_gcIndex, freeFrom);
}

// "@@Dispose@@" methods run on the dead and postpone the sweep: the object lives through that pass
// and dies in the next unless the method made it reachable again. "dispose" members run once, before
// anything of the pass is freed, and what they make reachable stays.
TEST_F(GCPass, DisposeCallsBeforeObjectsDie)
{
    Roots roots;
    g_keeper = roots.Keep(NewStruct());
    Code_SetGameStarted(true);
    const int32_t disposeSlot = Code_Variable_FindOrAdd("@@Dispose@@");
    struct Case
    {
        const char* what;
        bool atDisposeSlot; // else a "dispose" member
        BuiltinFunction method;
        bool survivesFirstPass;
        bool survivesSecondPass;
    } cases[] = {
        {"@@Dispose@@", true, CountCall, true, false},
        {"@@Dispose@@ that resurrects", true, Resurrect, true, true},
        {"dispose member", false, CountCall, false, false},
        {"dispose member that resurrects", false, Resurrect, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_disposeCalls = 0;
        RValue method = NewNativeMethod(c.method);
        QFLObject* dying = NewStruct();
        QFLObject* child = NewStruct();
        dying->SetMemberObject("child", child, 7);
        child->SetMemberString("name", "child", 7);
        if (c.atDisposeSlot)
            dying->SetMemberValueBySlot(disposeSlot, &method, 7);
        else
            dying->SetMemberValue("dispose", &method, 7);
        WeakRef* watch = roots.Watch(dying);
        WeakRef* watchChild = roots.Watch(child);

        Pass(0);
        EXPECT_EQ(g_disposeCalls, 1);
        EXPECT_EQ(Alive(watch), c.survivesFirstPass);
        EXPECT_EQ(Alive(watchChild), c.survivesFirstPass);
        if (c.atDisposeSlot)
        {
            EXPECT_EQ(g_GCState.passState, 2);
            EXPECT_EQ(g_GCState.rangeEnd - g_GCState.rangeStart, 0);
        }
        GC_EndPass();
        Pass(0);
        EXPECT_EQ(Alive(watch), c.survivesSecondPass);
        EXPECT_EQ(g_disposeCalls, 1);
        if (c.survivesSecondPass)
        {
            EXPECT_EQ(TextOf(*child->FindMember("name")), "child");
        }
        // Dead again: disposed again, then freed.
        SetUndefined(g_keeper, "back");
        Pass(0);
        GC_EndPass();
        Pass(0);
        EXPECT_EQ(g_disposeCalls, c.survivesSecondPass ? 2 : 1);
        EXPECT_FALSE(Alive(watch));
        EXPECT_FALSE(Alive(watchChild));
    }

    // One dispose call making another dying struct reachable again spares that one its call.
    for (bool atDisposeSlot : {true, false})
    {
        SCOPED_TRACE(atDisposeSlot ? "@@Dispose@@ pair" : "dispose member pair");
        g_disposeCalls = 0;
        RValue method = NewNativeMethod(ResurrectOther);
        WeakRef* watches[2];
        for (int i = 0; i < 2; ++i)
        {
            g_pair[i] = NewStruct();
            if (atDisposeSlot)
                g_pair[i]->SetMemberValueBySlot(disposeSlot, &method, 7);
            else
                g_pair[i]->SetMemberValue("dispose", &method, 7);
            watches[i] = roots.Watch(g_pair[i]);
        }
        Pass(0);
        GC_EndPass();
        Pass(0);
        EXPECT_EQ(g_disposeCalls, 1);
        EXPECT_NE(Alive(watches[0]), Alive(watches[1]));
        SetUndefined(g_keeper, "back");
        Pass(0);
        GC_EndPass();
        Pass(0);
        EXPECT_EQ(g_disposeCalls, 2);
        EXPECT_FALSE(Alive(watches[0]) || Alive(watches[1]));
    }

    // A failing dispose is reported once the pass has finished its work.
    g_disposeCalls = 0;
    RValue failing = NewNativeMethod(FailCall);
    QFLObject* first = NewStruct();
    QFLObject* second = NewStruct();
    first->SetMemberValue("dispose", &failing, 7);
    second->SetMemberValue("dispose", &failing, 7);
    WeakRef* watchFirst = roots.Watch(first);
    WeakRef* watchSecond = roots.Watch(second);
    EXPECT_EQ(ErrorOf([] { Pass(0); }), "dispose failed");
    EXPECT_EQ(g_disposeCalls, 2);
    EXPECT_EQ(g_GCState.passState, 0);
    EXPECT_FALSE(Alive(watchFirst));
    EXPECT_FALSE(Alive(watchSecond));
}

// The collector's enabled flag, automatic collection and collection requests decide whether a step
// collects.
TEST_F(GCPass, EnabledAutomaticAndRequested)
{
    struct Case
    {
        const char* what;
        bool enabled;
        bool automatic;
        bool request;
        bool headless;
        int32_t level; // -2: GC_CollectFull
        bool collects;
    } cases[] = {
        {"disabled, automatic step", false, true, false, false, -1, false},
        {"disabled, explicit step", false, true, false, false, 0, false},
        {"disabled, full collection", false, true, false, false, -2, false},
        {"automatic off", true, false, false, false, -1, false},
        {"automatic off, requested", true, false, true, false, -1, true},
        {"automatic off, full collection", true, false, false, false, -2, true},
        {"headless full collection", true, true, false, true, -2, false},
        {"automatic", true, true, false, false, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Roots roots;
        WeakRef* watch = roots.Watch(NewStruct());
        GC_Clear();
        GC_SetMarkBudget(1'000'000'000);
        const GCState& st = g_GCState;
        const int32_t steps = st.stepCount;
        GC_SetEnabled(c.enabled);
        GC_SetAutomatic(c.automatic);
        if (c.headless) CommandLine_ParseTokens({"-headless"});
        if (c.request) GC_RequestCollection();
        if (c.level == -2)
            GC_CollectFull();
        else
            GC_Step(c.level);
        GC_SetEnabled(true);
        CommandLine_Clear();
        EXPECT_EQ(!Alive(watch), c.collects);
        EXPECT_EQ(st.stepCount - steps, c.collects ? 1 : 0);
        EXPECT_EQ(st.collectedThisFrame, c.collects);
        EXPECT_EQ(st.automatic, c.automatic);
        EXPECT_FALSE(st.requested && c.collects);
        if (c.request)
        {
            EXPECT_EQ(st.lastLevel, 3);
        }
        GC_SetAutomatic(true);
    }
}

namespace
{
// An object whose marking takes 5 us of test time.
class SlowToMark : public QFLObject
{
  public:
    SlowToMark() : QFLObject(0, VALUE_UNSET)
    {
        Register();
        m_objectKind = OBJECT_KIND_HOLDER;
    }
    bool Mark(uint32_t* bitmap, int32_t bits) override
    {
        host::Clock_AdvanceTestTime(5);
        return QFLObject::Mark(bitmap, bits);
    }
    void FreeMembers(bool keepHash) override
    {
        QFLObject::FreeMembers(keepHash);
        delete this;
    }
};
} // namespace

// An automatic step marks until its budget is used up (reading the clock every 32 objects) and the
// next steps continue the same pass at the same level; a step with an explicit level finishes.
TEST_F(GCPass, StepsStayWithinTheirBudget)
{
    host::TestClock clock;
    Roots roots;
    QFLObject* keeper = roots.Keep(NewStruct());
    std::vector<QFLObject*> objects;
    for (int i = 0; i < 1000; ++i)
    {
        objects.push_back(new SlowToMark());
        keeper->SetMemberObject(("o" + std::to_string(i)).c_str(), objects.back(), 7);
    }
    WeakRef* watch = roots.Watch(objects.back());
    const GCState& st = g_GCState;
    constexpr int64_t kOverrun = 32 * 5; // at most one clock-check interval past the budget
    for (int64_t budget : {100, 1000})
    {
        SCOPED_TRACE("budget " + std::to_string(budget));
        GC_SetMarkBudget(budget);
        GC_ResetAllocationEstimate();
        GC_Step(-1);
        ASSERT_EQ(st.passState, 1);
        const uint32_t epoch = st.epoch;
        const int32_t level = st.passLevel;
        int steps = 1;
        int64_t longest = 0;
        while (st.passState != 0 && steps < 1000)
        {
            const int64_t before = clock.Now();
            GC_Step(-1);
            longest = std::max(longest, clock.Now() - before);
            EXPECT_EQ(st.epoch, epoch);
            EXPECT_EQ(st.passLevel, level);
            ++steps;
        }
        EXPECT_EQ(st.passState, 0);
        EXPECT_LE(longest, budget + kOverrun);
        EXPECT_GE(steps, static_cast<int>(1000 * 5 / (budget + kOverrun)));
        EXPECT_TRUE(Alive(watch));
        EXPECT_GE(g_GCGenerations[level].passTime, 1000 * 5);
    }
    // An explicit level runs to completion in one step whatever the budget.
    GC_SetMarkBudget(100);
    GC_Step(0);
    EXPECT_EQ(st.passState, 0);
    EXPECT_TRUE(Alive(watch));

}

// The test clock stands still through a step: the collector's own count of its work (0.1 us an
// object marked) still ends an automatic step at its budget, so a pass over a large heap is spread
// over several steps as in a real run, and the same heap takes the same steps every time.
TEST_F(GCPass, StepsUnderAStillTestClockKeepTheirBudget)
{
    host::TestClock clock;
    Roots roots;
    QFLObject* keeper = roots.Keep(NewStruct());
    QFLObject* last = nullptr;
    for (int i = 0; i < 2000; ++i)
    {
        last = NewStruct();
        keeper->SetMemberObject(("p" + std::to_string(i)).c_str(), last, 7);
    }
    WeakRef* watch = roots.Watch(last);
    const GCState& st = g_GCState;
    GC_SetMarkBudget(50);
    std::vector<int> stepsPerPass;
    for (int pass = 0; pass < 2; ++pass)
    {
        GC_ResetAllocationEstimate();
        GC_SetGeneration(3);
        const int64_t start = clock.Now();
        int steps = 0;
        do
        {
            GC_Step(-1);
            ++steps;
        } while (st.passState != 0 && steps < 1000);
        EXPECT_EQ(clock.Now(), start);
        EXPECT_EQ(st.passState, 0);
        EXPECT_GE(steps, 3);
        EXPECT_TRUE(Alive(watch));
        stepsPerPass.push_back(steps);
    }
    EXPECT_EQ(stepsPerPass[0], stepsPerPass[1]);
}

// After a finished pass the step chooses the next level from the generation's statistics.
TEST(GCLevelChoice, FromThePassStatistics)
{
    struct Case
    {
        const char* what;
        int32_t level;
        int32_t marked;
        int32_t freed;
        int64_t time;
        int32_t baselineMarked;
        int32_t baselineFreed;
        float ratio;
        int64_t timeBelow; // pass time of the generation below
        int32_t next;
        float ratioAfter;
    } cases[] = {
        {"few objects, quick", 1, 150, 10, 300, 100, 0, 1.0f, 0, 0, 1.0f},
        {"survivors grew more than twofold", 0, 1000, 0, 100, 100, 0, 1.0f, 0, 1, 1.0f},
        {"no running ratio yet", 1, 300, 0, 100, 1000, 0, 0.0f, 0, 2, 0.0f},
        {"few freed against the running ratio", 0, 300, 30, 100, 1000, 0, 1.0f, 0, 1, 1.1f},
        {"many freed", 0, 300, 600, 100, 1000, 0, 1.0f, 0, 0, 1.1f},
        {"slow against the level below", 2, 300, 600, 3000, 1000, 0, 1.0f, 1000, 3, 1.1f},
        {"not slow enough", 2, 300, 600, 1500, 1000, 0, 1.0f, 1000, 0, 1.1f},
        {"long pass of few objects", 0, 100, 0, 600, 1000, 0, 0.0f, 0, 1, 0.0f},
        {"rise from level 3 stays at 3", 3, 1000, 0, 100, 100, 0, 0.0f, 0, 3, 0.0f},
        {"rise from level 4 gives 3", 4, 1000, 0, 100, 100, 0, 0.0f, 0, 3, 0.0f},
        {"level 3 has no ratio tests", 3, 300, 0, 100, 1000, 0, 0.0f, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GC_ResetGenerations();
        GC_SetPassStatistics(c.level, {c.marked, c.freed, c.time, c.baselineMarked, c.baselineFreed, c.ratio});
        if (c.level > 0)
        {
            GC_PassStatistics below;
            below.passTime = c.timeBelow;
            GC_SetPassStatistics(c.level - 1, below);
        }
        const GC_Generation& g = g_GCGenerations[c.level];
        EXPECT_EQ(GC_ChooseNextLevel(c.level), c.next);
        EXPECT_FLOAT_EQ(g.runningRatio, c.ratioAfter);
        if (c.level >= 3 && c.next == 3)
        {
            EXPECT_EQ(g_GCGenerations[3].baselineMarked, g_GCGenerations[3].markedCount);
        }
    }
    EXPECT_EQ(GC_ChooseNextLevel(7), 0);
    GC_ResetGenerations();
}

// The collector thread's pacing: one frame of the game speed, never more than 40 ms.
TEST(GCThreadPacing, DeadlineAndPause)
{
    struct DeadlineCase
    {
        int64_t now;
        int64_t previous;
        bool busy;
        double rate;
        int64_t deadline;
    } deadlines[] = {
        {1000, 0, false, 60, 1000 + 16666},  // idle: one frame
        {1000, 900, true, 60, 1000 + 100},   // busy: the time since the previous iteration
        {50000, 0, true, 60, 50000 + 16666}, // never more than a frame
        {1000, 0, false, 10, 1000 + 40000},  // never more than 40 ms
        {1000, 0, false, 1.5, 1000 + 40000}, // a rate below 2 is 1
    };
    for (const DeadlineCase& c : deadlines)
        EXPECT_EQ(GC_ThreadDeadline(c.now, c.previous, c.busy, c.rate), c.deadline);

    GCThreadPacer pacer;
    EXPECT_EQ(pacer.Next(20000, 0), 0);   // first iteration with a deadline
    EXPECT_EQ(pacer.Next(20000, 0), 400); // 2% of the way to 20000
    EXPECT_EQ(pacer.Next(20000, 0), 792); // 400 + 0.02 x 19600
    EXPECT_EQ(pacer.Next(1000, 0), 700);  // 0.7 x 1000 is below the pause
    EXPECT_EQ(pacer.Next(0, 0), 0);       // nothing left
    EXPECT_EQ(pacer.Next(100, 99), 0);    // below 1
}

// GC_Reset keeps what describes live objects; GC_Shutdown forgets the global object and the
// prototypes, which then go like any other object.
// Roots that keep their own place sit beside the hashed ones: each one and what it holds lives
// while it is a root, whatever order the others leave in (the last one takes a leaver's place), and
// is collected once it is none; rooting one twice roots it once.
TEST_F(GCPass, PlacedRootsLiveUntilTheyLeaveInAnyOrder)
{
    const std::vector<std::vector<int>> orders = {{1, 3, 0, 2}, {3, 2, 1, 0}, {0, 1, 2, 3}, {2, 0, 3, 1}};
    for (const std::vector<int>& order : orders)
    {
        std::string named = "order";
        for (int leaver : order)
            named += " " + std::to_string(leaver);
        SCOPED_TRACE(named);
        Pass(4);
        Roots roots;
        QFLObject* hashed = roots.Keep(NewStruct());
        const int32_t before = GC_RootCount();
        std::vector<PlacedStruct*> placed;
        std::vector<WeakRef*> watchPlaced, watchHeld;
        for (int n = 0; n < 4; ++n)
        {
            auto* p = new PlacedStruct();
            QFLObject* held = NewStruct();
            p->SetMemberObject("held", held, 7);
            GC_AddRoot(p);
            GC_AddRoot(p);
            placed.push_back(p);
            watchPlaced.push_back(roots.Watch(p));
            watchHeld.push_back(roots.Watch(held));
        }
        EXPECT_EQ(GC_RootCount(), before + 2 * 4 + 4);
        std::vector<bool> rooted(4, true);
        for (int leaver : order)
        {
            GC_RemoveRoot(placed[static_cast<size_t>(leaver)]);
            GC_RemoveRoot(placed[static_cast<size_t>(leaver)]);
            rooted[static_cast<size_t>(leaver)] = false;
            Pass(4);
            for (size_t n = 0; n < 4; ++n)
            {
                SCOPED_TRACE("placed " + std::to_string(n));
                EXPECT_EQ(Alive(watchPlaced[n]), rooted[n]);
                EXPECT_EQ(Alive(watchHeld[n]), rooted[n]);
                if (rooted[n])
                {
                    EXPECT_TRUE(GC_IsRoot(placed[n]));
                }
            }
            EXPECT_TRUE(GC_IsRoot(hashed));
        }
        EXPECT_EQ(GC_RootCount(), before + 2 * 4);
    }
}

TEST_F(GCPass, ResetAndShutdown)
{
    Code_Variable_FindOrAdd("@@Dispose@@"); // the passes learn its slot
    Roots roots;
    QFLObject* keeper = roots.Keep(NewStruct());
    GC_SetGeneration(3);
    QFLObject* old = NewStruct();
    GC_SetGeneration(0);
    QFLObject* young = NewStruct();
    keeper->SetMemberObject("old", old, 7);
    old->SetMemberObject("young", young, 7);
    WeakRef* watchYoung = roots.Watch(young);
    GC_Reset();
    EXPECT_EQ(g_GCState.currentLevel, 0);
    EXPECT_EQ(g_GCState.passCounter, 0);
    EXPECT_EQ(g_GCGenerations[0].lastPass, -1);
    Pass(1);
    EXPECT_TRUE(Alive(watchYoung));
    // ... and the index ranges, so that they are collected once they die.
    WeakRef* watchOld = roots.Watch(old);
    SetUndefined(keeper, "old");
    Pass(4);
    EXPECT_FALSE(Alive(watchOld));
    EXPECT_FALSE(Alive(watchYoung));

    QFLObject* global = NewStruct();
    GC_AddRoot(global);
    JS_SetGlobal(global);
    QFLObject* structPrototype = Struct_GetPrototype();
    WeakRef* watchGlobal = roots.Watch(global);
    GC_Shutdown();
    EXPECT_EQ(g_pGlobal, nullptr);
    EXPECT_EQ(g_pObjectPrototype, nullptr);
    EXPECT_EQ(g_GCState.disposeSlot, -1);
    EXPECT_FALSE(GC_IsRoot(global));
    EXPECT_FALSE(GC_IsRoot(structPrototype));
    Pass(4);
    EXPECT_FALSE(Alive(watchGlobal));
    EXPECT_NE(Struct_GetPrototype(), nullptr);
}

// Inconsistencies met while sweeping or freeing are printed and the work goes on.
TEST_F(GCPass, InconsistenciesArePrintedAndSurvived)
{
    host::LogCollector log;
    Roots roots;
    QFLObject* misplaced = NewStruct();
    const int32_t slot = misplaced->m_gcIndex;
    misplaced->m_gcIndex = slot + 1'000'000;
    WeakRef* watch = roots.Watch(misplaced);
    Pass(0);
    EXPECT_TRUE(log.Contains("Entry in wrong slot - entry = " + std::to_string(slot + 1'000'000) +
                             ", actual = " + std::to_string(slot)));
    EXPECT_FALSE(Alive(watch));
    EXPECT_EQ(GCObjectTable_Get(&g_GCObjectTable, slot), nullptr);

    // Array records handed to the collector's freeing (done here: no thread runs).
    QFLArray* orphan = static_cast<QFLArray*>(MEM_ALLOC_ZERO(sizeof(QFLArray)));
    Array_Resize(orphan, 2);
    RValue_SetString(&orphan->items[1], "element");
    RValue shared(orphan->items[1]);
    GC_HandOverArray(orphan);
    GC_HandOverArray(nullptr);
    ASSERT_TRUE(GC_HandOverToThread());
    GC_FinishFrees();
    EXPECT_TRUE(log.Contains("Array in free list is malformed"));
    EXPECT_TRUE(log.Contains("NULL array found in free list"));
    EXPECT_EQ(shared.pString->refCount, 1);
    EXPECT_EQ(GC_HandOverArrayCount(), 0);
}
