/*
 * Drives the garbage collector's bookkeeping directly, without running a whole collection: the
 * write barrier, epoch marking, the remembered sets, the root set and the context stack. The tests
 * build pooled structs, place them in a chosen generation and then read the global collector
 * records to see what a call changed. Those records outlive a test, so the barrier and marking
 * tests return the collector to idle before they free the structs they made.
 */
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <vector>

#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/GC_ObjectTable.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"
#include "Quillfire.h"

namespace
{

// The generation is written straight into the new object, so a case can place it anywhere without
// surviving collections first. The caller frees the struct.
QFLObject* NewStruct(int32_t generation)
{
    QFLObject* o = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    o->m_generation = generation;
    return o;
}

// Searches the dirty list itself instead of reading the object's flag, so the two can be checked
// against each other.
bool Queued(QFLObject* o)
{
    for (int32_t i = 0; i < g_GCDirtyList.count; ++i)
        if (g_GCDirtyList.entries[i].pointer == o) return true;
    return false;
}

// The generations come back in ascending order, which lets a result be compared with a literal
// such as {1, 2}.
std::vector<int> RememberedIn(QFLObject* o)
{
    std::vector<int> gens;
    for (int g = 0; g < GC_GENERATION_COUNT; ++g)
        if (g_GCGenerations[g].IsRemembered(o)) gens.push_back(g);
    return gens;
}

// Collector state back to idle with empty records.
void ResetCollector()
{
    GC_Clear();
    GC_ResetGenerations();
}
} // namespace

TEST(WriteBarrier, RemembersAndQueuesAsTheGenerationsAndPassSay)
{
    enum Range
    {
        kIdle,
        kBoth,       // marking over both objects
        kObjectOnly, // marking over the object only
    };
    struct Case
    {
        const char* what;
        int containerGen;
        int objectGen;
        Range range;
        bool containerMarked;
        std::vector<int> objectRemembered;
        std::vector<int> containerRemembered;
        bool queued;
    };
    // When the container is older, the object is remembered in its own generation and the
    // container in those strictly between the two. Container 3 and object 0 give {0} for the
    // object and {1, 2} for the container; container 2 and object 0 leave only {1} for the
    // container. Equal generations or an older object record nothing.
    const Case cases[] = {
        {"young into old", 3, 0, kIdle, false, {0}, {1, 2}, false},
        {"same generation", 1, 1, kIdle, false, {}, {}, false},
        {"old into young", 0, 2, kIdle, false, {}, {}, false},
        {"marking: into a marked container", 0, 0, kBoth, true, {}, {}, true},
        {"marking: into an unmarked container", 0, 0, kBoth, false, {}, {}, false},
        {"marking: into a container outside the range", 0, 0, kObjectOnly, false, {}, {}, true},
        {"marking: young into an unmarked old container", 2, 0, kBoth, false, {0}, {1}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ResetCollector();
        QFLObject* container = NewStruct(c.containerGen);
        QFLObject* object = NewStruct(c.objectGen);
        if (c.range != kIdle)
        {
            // Neither struct is assumed to have the lower table index, so the range is built from
            // the smaller and the larger one. The end passed below is one past the last index.
            int lo = c.range == kBoth ? std::min(container->m_gcIndex, object->m_gcIndex) : object->m_gcIndex;
            int hi = c.range == kBoth ? std::max(container->m_gcIndex, object->m_gcIndex) : object->m_gcIndex;
            GC_BeginMarking(lo, hi + 1, 4);
        }
        // An object counts as marked when its stamp equals the current epoch, so the stamp is
        // taken after marking has begun.
        if (c.containerMarked) container->m_lastMarkedEpoch = g_GCState.epoch;

        GC_WriteBarrier(container, object);

        EXPECT_EQ(RememberedIn(object), c.objectRemembered);
        EXPECT_EQ(RememberedIn(container), c.containerRemembered);
        // The flag has to agree with the sets: it is on exactly when at least one generation
        // remembers the object.
        EXPECT_EQ((object->m_flags & OBJECT_FLAG_REMEMBERED) != 0, !c.objectRemembered.empty());
        EXPECT_EQ((container->m_flags & OBJECT_FLAG_REMEMBERED) != 0, !c.containerRemembered.empty());
        EXPECT_EQ(Queued(object), c.queued);
        EXPECT_EQ((object->m_flags & OBJECT_FLAG_QUEUED) != 0, c.queued);
        // The records still point at both structs, so they are emptied before the structs are
        // freed.
        ResetCollector();
        QFLObject::Free(container, false);
        QFLObject::Free(object, false);
    }

    // With the collector off the barrier does nothing.
    QFLObject* old = NewStruct(3);
    QFLObject* young = NewStruct(0);
    GC_SetEnabled(false);
    GC_WriteBarrier(old, young);
    // The enabled flag is global and is restored before anything is checked. A 3 to 0 store would
    // otherwise have remembered the young struct.
    GC_SetEnabled(true);
    EXPECT_TRUE(RememberedIn(young).empty());
    // Storing an object value into a member runs the barrier for that member's container.
    old->SetMemberObject("child", young, 7);
    EXPECT_EQ(RememberedIn(young), std::vector<int>{0});
    RValue copy;
    {
        GCContextScope context(old);
        copy = *old->FindMember("child");
    }
    EXPECT_EQ(RememberedIn(old), (std::vector<int>{1, 2}));
    ResetCollector();
    QFLObject::Free(old, false);
    QFLObject::Free(young, false);
}

TEST(Marking, OncePerEpochWithinTheGenerationLimit)
{
    ResetCollector();
    // One bit for each object table index: 8 words of 32 bits cover indices 0 to 255.
    uint32_t bitmap[8] = {};
    const int32_t bits = 256;
    QFLObject* parent = NewStruct(0);
    QFLObject* child = NewStruct(0);
    parent->SetMemberObject("child", child, 7);
    // A fresh epoch makes every earlier stamp stale, so the first mark below has to succeed and
    // the second has to fail.
    GC_NextEpoch();
    ASSERT_LT(parent->m_gcIndex, bits);

    EXPECT_TRUE(parent->Mark(bitmap, bits));
    EXPECT_FALSE(parent->Mark(bitmap, bits));
    // Index 40, for example, is word 1 (40 >> 5), bit 8 (40 & 31).
    EXPECT_NE(bitmap[parent->m_gcIndex >> 5] & (1u << (parent->m_gcIndex & 31)), 0u);
    EXPECT_TRUE(Queued(child)); // children are queued, never visited

    // Above the generation being collected only a forced mark counts; the force is used up.
    QFLObject* old = NewStruct(2);
    EXPECT_FALSE(old->Mark(bitmap, bits));
    GC_ForceNextMark();
    EXPECT_TRUE(old->Mark(bitmap, bits));
    EXPECT_FALSE(g_GCState.forceMark);

    // The shallow mark marks only the object itself.
    GC_NextEpoch();
    EXPECT_TRUE(parent->MarkChildren(bitmap, bits));
    // Unlike Mark, which only queued the child, MarkChildren stamps it at once. That is why the
    // shallow mark that follows finds it already done and returns false.
    EXPECT_EQ(child->m_lastMarkedEpoch, g_GCState.epoch);
    EXPECT_FALSE(child->MarkShallow(bitmap, bits));

    // An array value queues its holder.
    ResetCollector();
    RValue array;
    array.ArrayElementForWrite(0);
    // The context stack is shared by all tests and one of them requires it to be empty at its
    // start, so the context of the element write is taken off here.
    GC_PopContext(1);
    GC_MarkValueDirty(&array);
    EXPECT_TRUE(Queued(array.pArray->holder));
    ResetCollector();
    QFLObject::Free(parent, false);
    QFLObject::Free(child, false);
    QFLObject::Free(old, false);
}

TEST(RememberedSets, GrowAtTheEleventhObject)
{
    ResetCollector();
    GC_Generation g; // a record of its own: the collector's generations are left alone
    g.Init();
    std::vector<QFLObject*> objects;
    for (int i = 0; i < 11; ++i)
    {
        objects.push_back(NewStruct(1));
        g.Remember(objects.back());
        // The tenth object (i = 9) still fits in 16 slots; the eleventh (i = 10) doubles them to
        // 32.
        EXPECT_EQ(g.remembered.Capacity(), i < 10 ? 16 : 32);
    }
    g.Forget(objects[3]);
    EXPECT_FALSE(g.IsRemembered(objects[3]));
    EXPECT_EQ(g.remembered.Count(), 10);
    g.Reset();
    EXPECT_EQ(g.remembered.Count(), 0);
    // A reset empties the set but keeps the grown table. The lowest index returns to the largest
    // int32, above any index remembered later.
    EXPECT_EQ(g.remembered.Capacity(), 32);
    EXPECT_EQ(g.lowestIndex, 0x7FFFFFFF);
    for (QFLObject* o : objects)
        QFLObject::Free(o, false);
}

TEST(RootSet, AddsAndShrinksAsItEmpties)
{
    std::vector<QFLObject*> roots;
    for (int i = 0; i < 20; ++i)
    {
        roots.push_back(NewStruct(0));
        GC_AddRoot(roots.back());
        EXPECT_TRUE(GC_IsRoot(roots.back()));
    }
    EXPECT_EQ(GC_GetRootSet()->m_objectKind, OBJECT_KIND_HOLDER);
    int grown = GC_RootCapacity();
    EXPECT_GE(grown, 32);
    for (QFLObject* o : roots)
        GC_RemoveRoot(o);
    EXPECT_FALSE(GC_IsRoot(roots[0]));
    // Roots from elsewhere may remain, so the expected capacity follows from the actual count.
    // Seven roots give 11 after truncation, and doubling from 8 reaches 16; an empty set stays at
    // 8.
    int want = static_cast<int>(static_cast<float>(GC_RootCount()) * 1.6666666f);
    int expected = 8;
    while (expected < want)
        expected *= 2;
    EXPECT_EQ(GC_RootCapacity(), expected);
    for (QFLObject* o : roots)
        QFLObject::Free(o, false);
}

TEST(ContextStack, PushPopAndTheEnabledFlag)
{
    QFLObject* a = NewStruct(0);
    QFLObject* b = NewStruct(0);
    ASSERT_EQ(g_GCContextStack.count, 0);
    GC_PushContext(a);
    GC_PushContext(b);
    EXPECT_EQ(GC_CurrentContext(), b);
    // Popping more contexts than were pushed, here 3 of 2, stops at an empty stack.
    GC_PopContext(3);
    EXPECT_EQ(g_GCContextStack.count, 0);
    EXPECT_EQ(GC_CurrentContext(), nullptr);
    GC_SetEnabled(false);
    // With the collector off a push is dropped, so the count stays 0 after it is enabled again.
    GC_PushContext(a);
    GC_SetEnabled(true);
    EXPECT_EQ(g_GCContextStack.count, 0);
    QFLObject::Free(a, false);
    QFLObject::Free(b, false);
}
