#include <gtest/gtest.h>

#include "ScriptTest.h"
#include "WaitUntil.h"

#include <atomic>
#include <string>
#include <thread>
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
#include "Object/QFLObject.h"
#include "Object/WeakRef.h"
#include "ObjectCleanup.h"

namespace
{

QFLObject* NewStruct()
{
    QFLObject* o = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Struct_InitPlain(o);
    return o;
}

bool Alive(WeakRef* weak)
{
    return weak->GetMemberForRead(Code_Variable_FindOrAdd("ref"))->kind == VALUE_OBJECT;
}

void NoOp(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

// Dead objects that hold `shared` in every way an object can: members, array elements and a
// method's bound self. Returns rooted weak references to some of them.
std::vector<WeakRef*> MakeGarbage(const RValue& shared, int structs)
{
    std::vector<WeakRef*> watches;
    for (int i = 0; i < structs; ++i)
    {
        QFLObject* o = NewStruct();
        o->SetMemberValue("text", &shared, 7);
        RValue list;
        *list.ArrayElementForWrite(1) = shared;
        GC_PopContext(1);
        o->SetMemberValue("list", &list, 7);
        WeakRef* watch = WeakRef_Create(o);
        GC_AddRoot(watch);
        watches.push_back(watch);
    }
    RValue method;
    QFLMethod* m = static_cast<QFLMethod*>(RValue_NewMethodObject(&method));
    m->m_native = NoOp;
    m->m_boundSelf = shared;
    return watches;
}

// An object whose retirement on the collector thread waits until the test lets it go.
std::atomic<bool> g_letGo{false};
class HeldOnTheThread : public QFLObject
{
  public:
    HeldOnTheThread() : QFLObject(0, VALUE_UNSET)
    {
        Register();
        m_objectKind = OBJECT_KIND_HOLDER;
    }
    void FreeMembers(bool keepHash) override
    {
        QFLObject::FreeMembers(keepHash);
        delete this;
    }
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override
    {
        while (!g_letGo.load())
            std::this_thread::yield();
        ClearMembers(keepHash, batch);
        delete this;
    }
};

void Unroot(const std::vector<WeakRef*>& watches)
{
    for (WeakRef* w : watches)
        GC_RemoveRoot(w);
}

class GCThread : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(GC_StartThread());
        GC_SetThreadedFree(true);
        GC_SetAutomatic(true);
        GC_SetMarkBudget(1'000'000'000); // automatic passes finish in one step, and are not forced
        GC_CollectFull();
        GC_Reset();
    }
    void TearDown() override
    {
        GC_CollectFull();
        GC_FinishFrees();
    }
};
} // namespace

// An automatic pass hands the dead to the collector thread: their weak references are cleared at
// once, the thread retires them, and the strings and arrays they held are released only when the
// main thread finishes the thread's work.
TEST_F(GCThread, FreesOffTheMainThreadAndReleasesStringsOnTheMainThread)
{
    RValue shared;
    RValue_SetString(&shared, "held by the dying");
    constexpr int kStructs = 20;
    std::vector<WeakRef*> watches = MakeGarbage(shared, kStructs);
    const int32_t held = shared.pString->refCount;
    ASSERT_EQ(held, 1 + 2 * kStructs + 1);
    const int32_t pooledBefore = QFLObject::FreeListLength(OBJECT_KIND_STRUCT);

    GC_Step(-1);
    ASSERT_EQ(g_GCState.passState, 0);
    for (WeakRef* w : watches)
        EXPECT_FALSE(Alive(w));
    EXPECT_TRUE(GC_FreesPending());

    ASSERT_TRUE(WaitUntil([] { return !GC_ThreadBusy(); }));
    // The thread has retired the objects, but their strings are still held.
    EXPECT_EQ(shared.pString->refCount, held);
    EXPECT_EQ(QFLObject::FreeListLength(OBJECT_KIND_STRUCT), pooledBefore);

    GC_FinishFrees();
    EXPECT_FALSE(GC_FreesPending());
    EXPECT_EQ(shared.pString->refCount, 1);
    EXPECT_GE(QFLObject::FreeListLength(OBJECT_KIND_STRUCT), pooledBefore + kStructs);
    Unroot(watches);
}

// The next pass finishes the thread's previous work before it hands over more; passes that run to
// completion, a switched-off setting and a stopped thread free at once on the main thread.
TEST_F(GCThread, WhenTheThreadIsNotUsed)
{
    RValue shared;
    RValue_SetString(&shared, "held by the dying");

    std::vector<WeakRef*> first = MakeGarbage(shared, 5);
    GC_Step(-1);
    EXPECT_TRUE(GC_FreesPending());
    ASSERT_TRUE(WaitUntil([] { return !GC_ThreadBusy(); }));
    Unroot(first);
    std::vector<WeakRef*> second = MakeGarbage(shared, 5);
    GC_Step(-1); // takes in the first hand-over, hands over the second
    EXPECT_TRUE(GC_FreesPending());
    EXPECT_EQ(shared.pString->refCount, 1 + 2 * 5 + 1);
    GC_FinishFrees();
    EXPECT_EQ(shared.pString->refCount, 1);
    Unroot(second);

    // While the thread is busy a budgeted pass stops before its sweep and goes on at the next step.
    g_letGo = false;
    new HeldOnTheThread();
    GC_Step(-1);
    ASSERT_TRUE(GC_ThreadBusy());
    std::vector<WeakRef*> third = MakeGarbage(shared, 5);
    GC_Step(-1);
    EXPECT_EQ(g_GCState.passState, 1);
    const uint32_t epoch = g_GCState.epoch;
    EXPECT_TRUE(Alive(third[0]));
    g_letGo = true;
    ASSERT_TRUE(WaitUntil([] { return !GC_ThreadBusy(); }));
    GC_Step(-1);
    EXPECT_EQ(g_GCState.passState, 0);
    EXPECT_EQ(g_GCState.epoch, epoch);
    EXPECT_FALSE(Alive(third[0]));
    GC_FinishFrees();
    EXPECT_EQ(shared.pString->refCount, 1);
    Unroot(third);

    struct Case
    {
        const char* what;
        bool requested; // the threaded-free setting asked for
        bool stopThread;
        int32_t level;
    } cases[] = {
        {"explicit level", true, false, 0},
        {"setting switched off", false, false, -1},
        {"thread stopped", true, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GC_SetThreadedFree(c.requested);
        GC_Step(4); // the setting takes effect at the end of a pass
        if (c.stopThread) GC_StopThread();
        EXPECT_EQ(GC_ThreadRunning(), !c.stopThread);
        std::vector<WeakRef*> watches = MakeGarbage(shared, 5);
        GC_Step(c.level);
        EXPECT_FALSE(GC_FreesPending());
        EXPECT_EQ(shared.pString->refCount, 1);
        for (WeakRef* w : watches)
            EXPECT_FALSE(Alive(w));
        Unroot(watches);
        GC_SetThreadedFree(true);
        ASSERT_TRUE(GC_StartThread());
    }
}
