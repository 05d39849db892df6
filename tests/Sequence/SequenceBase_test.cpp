// The sequence family's base: the change stamps, the sequence and curve tables, and the
// integer-keyed pointer map that holds the tracks by id.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/GC_ObjectTable.h"
#include "EngineReset.h"
#include "Platform/Hash.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"

namespace
{
// A consumer whose Refresh counts its runs.
class SequenceBaseCounting : public SequenceBaseObject
{
  public:
    void Refresh() override { ++refreshes; }
    int32_t refreshes = 0;
};

// Saves the collector's switch before each test and puts it back afterwards, because the tests
// turn it on or off and it is a global that outlives them.
class SequenceBase : public ::testing::Test
{
  protected:
    void SetUp() override { m_wasOn = g_GCEnabled; }
    void TearDown() override
    {
        // The sequence tables are freed before the collection, so that what they let go can be
        // taken in this same tear-down. The switch is restored last, so the collection still runs
        // under the setting the test chose.
        SequenceManager::FreeAll();
        GC_CollectFull();
        GC_SetEnabled(m_wasOn);
    }

    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so it
    // encloses both.
    EngineReset m_reset;

  private:
    bool m_wasOn = true;
};

// The key whose 31-bit map hash is 0: 1 + k * 0x9E3779B1 = 0 (mod 2^31).
uint32_t SequenceBaseKeyHashingToZero()
{
    // The constant serves as its own first guess: the square of an odd number is 1 modulo 8, so 3
    // bits are already right. Each round doubles that (6, 12, 24, 48), so 32 bits are reached in
    // the fourth round and the fifth is spare.
    uint32_t inverse = 0x9E3779B1u; // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 0x9E3779B1u * inverse;
    // Negating the inverse makes k times the constant equal -1, which cancels the 1. Clearing bit
    // 31 of k shifts the product by a multiple of 2^31, which a 31-bit hash doesn't see; for the
    // same reason k and k + 2^31 collide.
    return (0u - inverse) & 0x7FFFFFFFu;
}

// A global because the callback receives just the entry and has no place for a test's own counter;
// the test that uses it sets it to 0 first.
int32_t SequenceBaseReplaced = 0;
void SequenceBaseOnReplace(SequenceIntPtrMap::Entry*)
{
    ++SequenceBaseReplaced;
}

// A distinct non-null pointer for each key, to be compared and not dereferenced. Key 0 gives 16,
// so a stored value can't be mistaken for the null of a failed find. Widening comes before the
// multiplication: in 64 bits key 0xFFFFFFFF gives 2^36, where 32 bits would wrap to 0 and make k
// and k + 2^31 equal.
void* SequenceBaseValue(uint32_t key)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(key) * 16 + 16);
}
} // namespace

TEST_F(SequenceBase, ConstructionAndTouchAdvanceTheChangeCounter)
{
    GC_SetEnabled(false);
    const int32_t before = g_SequenceChangeCounter;
    auto* object = new SequenceBaseCounting();
    EXPECT_EQ(object->changeStamp, before) << "both stamps take the counter's value";
    EXPECT_EQ(object->checkStamp, before);
    EXPECT_EQ(g_SequenceChangeCounter, before + 1);
    EXPECT_GE(object->m_gcIndex, 0) << "registered with the collector";
    EXPECT_EQ(object->m_objectKind, OBJECT_KIND_STRUCT);

    const int32_t taken = object->changeStamp;
    // With a counter of 7 before construction, the stamps are 7 and the counter 8, so this first
    // query refreshes and the next one does not. Touch then stamps 8 and moves the counter to 9,
    // which allows one more refresh for the two queries after it.
    EXPECT_FALSE(object->HasChangedSince(taken)) << "its own stamp is not newer than itself";
    EXPECT_EQ(object->refreshes, 1) << "the counter moved past the check stamp";
    EXPECT_FALSE(object->HasChangedSince(taken));
    EXPECT_EQ(object->refreshes, 1) << "Refresh runs at most once per counter value";

    object->Touch();
    EXPECT_EQ(object->changeStamp, before + 1);
    EXPECT_EQ(g_SequenceChangeCounter, before + 2);
    EXPECT_TRUE(object->HasChangedSince(taken)) << "a stamp taken before the touch";
    EXPECT_FALSE(object->HasChangedSince(object->changeStamp));
    EXPECT_EQ(object->refreshes, 2);

    // Read before the delete, since the object can't be asked for its slot afterwards.
    const int32_t slot = object->m_gcIndex;
    delete object; // kind 0 would be pooled by QFLObject::Free; the classes set their own kinds
    EXPECT_EQ(GCObjectTable_Get(&g_GCObjectTable, slot), nullptr) << "the collector slot is released";
}

TEST_F(SequenceBase, SequenceTableHandsOutTheFirstEmptySlot)
{
    GC_SetEnabled(false);
    EXPECT_EQ(SequenceManager::FindSequence("a"), nullptr) << "an empty table";
    Sequence* a = SequenceManager::CreateSequence();
    EXPECT_EQ(SequenceManager::SequenceCapacity(), 1) << "from 0 slots to 1";
    Sequence* b = SequenceManager::CreateSequence();
    Sequence* c = SequenceManager::CreateSequence();
    EXPECT_EQ(SequenceManager::SequenceCapacity(), 4);
    ASSERT_EQ(a->index, 0);
    ASSERT_EQ(b->index, 1);
    ASSERT_EQ(c->index, 2);
    EXPECT_EQ(a->m_objectKind, OBJECT_KIND_SEQUENCE);
    b->name = "shared";
    c->name = "shared";
    EXPECT_EQ(SequenceManager::FindSequence("shared"), b) << "the lower slot";
    EXPECT_EQ(Sequence_FindIndex("shared"), 1);
    EXPECT_EQ(Sequence_FindIndex(""), -1) << "unnamed sequences are skipped";
    EXPECT_EQ(Sequence_GetName(0), nullptr);
    EXPECT_STREQ(Sequence_GetName(2), "shared");

    SequenceTrack* track = new SequenceTrack();
    // Kept apart from the track, which is destroyed with its sequence before the id is looked up
    // again.
    const int32_t firstId = track->id;
    a->AddTrackAtHead(track);
    EXPECT_EQ(SequenceManager::FindTrack(firstId), track);

    SequenceManager::DestroySequence(a);
    EXPECT_EQ(SequenceManager::FindTrack(firstId), nullptr) << "the track went with its sequence";
    EXPECT_FALSE(Sequence_Exists(0));
    std::vector<int32_t> live;
    Sequence_ListIndices(&live);
    // Destroying slot 0 leaves a hole; the others keep their indices and aren't moved down.
    EXPECT_EQ(live, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(SequenceManager::SequenceCount(), 2);

    Sequence* d = SequenceManager::CreateSequence();
    EXPECT_EQ(d->index, 0) << "slot 0 is reused";
    SequenceTrack* later = new SequenceTrack();
    // Unlike slots, ids are not handed out again here, so the old id does not come to name the new
    // track.
    EXPECT_GT(later->id, firstId) << "track ids keep growing";
    d->AddTrackAtHead(later);
    EXPECT_EQ(SequenceManager::GetSequence(-1), nullptr);
    // The capacity is 4, so 4 is the first index past the end, as -1 is the one before the start.
    EXPECT_EQ(SequenceManager::GetSequence(4), nullptr);
}

TEST_F(SequenceBase, CurveTableDoublesAndDestroyedCurvesLeaveTheirSlot)
{
    GC_SetEnabled(true);
    // Needs a table with no slots at all, not merely no curves, or the growth steps below would
    // start elsewhere.
    EXPECT_EQ(AnimCurveManager::Capacity(), 0);
    AnimationCurve* first = AnimCurveManager::CreateCurve();
    EXPECT_EQ(AnimCurveManager::Capacity(), 1) << "from 0 to 1";
    AnimationCurve* second = AnimCurveManager::CreateCurve();
    EXPECT_EQ(AnimCurveManager::Capacity(), 2);
    AnimationCurve* third = AnimCurveManager::CreateCurve();
    EXPECT_EQ(AnimCurveManager::Capacity(), 4);
    EXPECT_EQ(third->index, 2);
    EXPECT_TRUE(GC_IsRoot(second)) << "a curve in the table is a root";

    AnimCurveManager::DestroyCurve(second);
    EXPECT_EQ(AnimCurveManager::Count(), 2);
    EXPECT_EQ(AnimCurveManager::GetCurve(1), nullptr);
    // The pointer is still usable here because destroying a curve just empties its slot and leaves
    // the memory to the collector.
    EXPECT_FALSE(GC_IsRoot(second)) << "no longer a root; the collector takes it";
    AnimCurveManager::DestroyCurve(second); // no slot holds it any more: nothing
    EXPECT_EQ(AnimCurveManager::Count(), 2);
    EXPECT_EQ(AnimCurveManager::CreateCurve()->index, 1) << "the first empty slot";
    EXPECT_EQ(AnimCurveManager::Capacity(), 4);
    EXPECT_EQ(first->index, 0);
    AnimCurveManager::DestroyCurve(nullptr);
}

TEST_F(SequenceBase, TrackMapGrowsAtItsLoadAndReplacesEqualKeys)
{
    SequenceIntPtrMap map{8, SequenceBaseOnReplace};
    SequenceBaseReplaced = 0;
    for (uint32_t key = 1; key <= 5; ++key)
        HashMap_InsertIntPtr(&map, key, SequenceBaseValue(key));
    EXPECT_EQ(map.Capacity(), 8) << "5 entries fit 8 buckets";
    HashMap_InsertIntPtr(&map, 6, SequenceBaseValue(6));
    EXPECT_EQ(map.Capacity(), 16) << "the insert made at 5 entries grows the map";
    EXPECT_EQ(map.Count(), 6);

    // Value 300 gives a pointer other than the one key 3 was first stored with, so the find below
    // proves the replacement.
    HashMap_InsertIntPtr(&map, 3, SequenceBaseValue(300));
    EXPECT_EQ(SequenceBaseReplaced, 1) << "onReplace once";
    EXPECT_EQ(map.Count(), 6) << "the count stays";
    EXPECT_EQ(HashMap_FindIntPtr(&map, 3), SequenceBaseValue(300));
    HashMap_RemoveIntPtr(&map, 99); // absent: nothing
    EXPECT_EQ(map.Count(), 6);
    EXPECT_EQ(SequenceBaseReplaced, 1);
    // The map still holds six entries; with no callback set, its destruction can't call the
    // counter.
    map.SetCallback(nullptr);
}

// Keys including 0, negatives, one whose 31-bit hash is 0 and pairs whose hashes collide (k and
// k + 2^31): every key held is found, and removing any keeps the others reachable.
TEST_F(SequenceBase, TrackMapFindsEveryKeyItHolds)
{
    const uint32_t zeroHash = SequenceBaseKeyHashingToZero();
    // Checks the computed key against the real hash function, so a changed hash fails here instead
    // of quietly dropping the zero-hash case.
    ASSERT_EQ((Hash_Int(static_cast<int32_t>(zeroHash)) & 0x7FFFFFFFu), 0u);
    const std::vector<uint32_t> keys = {0,
                                        1,
                                        static_cast<uint32_t>(-1),
                                        static_cast<uint32_t>(-7),
                                        zeroHash,
                                        zeroHash | 0x80000000u,
                                        5,
                                        5u | 0x80000000u,
                                        12,
                                        12u | 0x80000000u,
                                        0x80000000u,
                                        77};
    for (size_t removed = 0; removed < keys.size(); ++removed)
    {
        SCOPED_TRACE(keys[removed]);
        // A fresh map each round, so every key is removed once from the full set. Twelve keys
        // don't fit the load of 8 buckets, so the finds also cover entries carried through growth.
        SequenceIntPtrMap map{8};
        for (uint32_t key : keys)
            HashMap_InsertIntPtr(&map, key, SequenceBaseValue(key));
        ASSERT_EQ(map.Count(), static_cast<int32_t>(keys.size()));
        for (uint32_t key : keys)
            EXPECT_EQ(HashMap_FindIntPtr(&map, key), SequenceBaseValue(key)) << key;
        HashMap_RemoveIntPtr(&map, keys[removed]);
        EXPECT_EQ(HashMap_FindIntPtr(&map, keys[removed]), nullptr);
        // The removed key's colliding partner is most at risk: with 5 gone, 5 + 2^31 must still be
        // found.
        for (uint32_t key : keys)
            if (key != keys[removed])
            {
                EXPECT_EQ(HashMap_FindIntPtr(&map, key), SequenceBaseValue(key)) << key;
            }
        EXPECT_EQ(map.Count(), static_cast<int32_t>(keys.size()) - 1);
    }
}
