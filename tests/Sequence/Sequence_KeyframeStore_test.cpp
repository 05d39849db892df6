// Keyframe stores: adding keeps the frames ascending and unique; the keyframe under a head (spans,
// stretched keys, the end-of-sequence rule); the keyframes met by a step under each loop mode; and
// searches over a store that a script left out of order.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "Code/Code_GC.h"
#include "EngineReset.h"
#include "Sequence/Sequence_KeyframeStore.h"

namespace
{
struct StoreKey
{
    float frame;
    float length;
    bool stretch = false;
};

// The stores are made with plain new and no root refers to them, so the collector is switched off
// for the length of a test and TearDown frees each store by hand. The earlier collector setting is
// put back last, after the frees.
class KeyframeStores : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
    }
    void TearDown() override
    {
        for (SequenceKeyframeStore* s : m_stores)
            QFLObject::Free(s, false);
        GC_SetEnabled(m_wasOn);
    }
    // Rows may come in any order, but no two may share a frame, because a refused add fails the
    // expectation here. The store is listed in m_stores before it is filled, so TearDown frees it
    // whatever the adds return.
    SequenceKeyframeStore* Store(const std::vector<StoreKey>& keys)
    {
        auto* store = new SequenceKeyframeStore(SEQUENCE_KEYFRAME_MESSAGE_EVENT);
        m_stores.push_back(store);
        for (const StoreKey& k : keys)
            EXPECT_TRUE(store->AddKeyframe(k.stretch, SequenceChannels_New(), k.frame, k.length));
        return store;
    }

    EngineReset m_reset;

  private:
    std::vector<SequenceKeyframeStore*> m_stores;
    bool m_wasOn = true;
};

// The two ranges of a step, as (first, last) pairs.
using StoreRanges = std::pair<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>>;
// Both slots start at 7, an index that no expectation in this file accepts, so a range the call
// leaves unwritten shows up as a failure instead of passing for an empty one. The first pair is
// the stretch up to a wrap or bounce, the second the stretch after it.
StoreRanges Step(const SequenceKeyframeStore* store, int32_t mode, float previous, float next, float delta,
                 float length, bool inclusive, bool wrapped = false, float reciprocal = 1,
                 bool* met = nullptr)
{
    int32_t first[2] = {7, 7}, last[2] = {7, 7};
    const bool result = store->GetKeyframesInRange(mode, first, last, inclusive, wrapped, reciprocal, length,
                                                   previous, next, delta);
    if (met != nullptr) *met = result;
    return {{first[0], last[0]}, {first[1], last[1]}};
}
constexpr std::pair<int32_t, int32_t> kNone{-1, -1};
} // namespace

TEST_F(KeyframeStores, AddingKeepsFramesAscendingAndRefusesATakenFrame)
{
    SequenceKeyframeStore* store = Store({{30, 1}, {10, 1}, {20, 1}});
    ASSERT_EQ(store->GetCount(), 3);
    EXPECT_EQ(store->keyframes[0]->frame, 10);
    EXPECT_EQ(store->keyframes[1]->frame, 20);
    EXPECT_EQ(store->keyframes[2]->frame, 30);
    // An accepted add takes the channel map over, a refused one does not. That is why this map is
    // freed by hand after the refusal, while the maps passed to successful adds are not.
    SequenceIntPtrMap* channels = SequenceChannels_New();
    const int32_t stamp = store->changeStamp;
    // The frame alone decides: 20 is taken, and a different length (5 against 1) does not make the
    // key a new one.
    EXPECT_FALSE(store->AddKeyframe(false, channels, 20, 5));
    EXPECT_EQ(store->GetCount(), 3);
    EXPECT_EQ(store->changeStamp, stamp) << "nothing changes";
    SequenceChannels_Free(channels); // still the caller's
    // 20.5 falls between 20 and 30, so the new key lands at index 2 and the key of 30 moves up to
    // index 3.
    EXPECT_TRUE(store->AddKeyframe(false, SequenceChannels_New(), 20.5f, 5));
    EXPECT_GT(store->changeStamp, stamp);
    EXPECT_EQ(store->keyframes[2]->frame, 20.5f);
}

TEST_F(KeyframeStores, TheKeyframeUnderAHead)
{
    const SequenceKeyframeStore* empty = Store({});
    const SequenceKeyframeStore* spans = Store({{0, 10}, {10, 5}});
    const SequenceKeyframeStore* stretched = Store({{10, 1, true}, {20, 10}});
    const SequenceKeyframeStore* lastStretched = Store({{0, 1}, {5, 1, true}});
    // A span includes its start and excludes its end: with keys 0..10 and 10..15, head 9.99 finds
    // key 0 and head 10 finds key 1. A stretched key ignores its own length and runs to the next
    // key, so the one at 10 still holds at 15. With no key after it, it runs on without end, even
    // past the sequence's length.
    const struct
    {
        const SequenceKeyframeStore* store;
        float head, length;
        int32_t found;
    } cases[] = {
        {empty, 0, 10, -1},           {spans, 10, 15, 1},         {spans, 9.99f, 15, 0},
        {spans, 15, 15, 1}, // on the end of the sequence: the last key ending there
        {spans, 16, 15, -1},          {spans, 15, 20, -1}, // the last key ends before the sequence does
        {stretched, 15, 100, 0},      {stretched, 25, 100, 1},    {stretched, 5, 100, -1},
        {lastStretched, 1e9f, 10, 1}, {lastStretched, 2, 10, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.store->FindKeyframeAt(c.head, c.length), c.found) << c.head << " of " << c.length;
    EXPECT_EQ(spans->FindKeyframeCovering(15), -1) << "the covering search has no end-of-sequence rule";
}

TEST_F(KeyframeStores, TheKeyframesMetByAStep)
{
    const SequenceKeyframeStore* empty = Store({});
    const SequenceKeyframeStore* loop = Store({{1, 1}, {15, 1}, {29, 0.5f}});
    const SequenceKeyframeStore* zero = Store({{10, 0}});
    const SequenceKeyframeStore* atEnd = Store({{5, 1}, {30, 0}});
    const SequenceKeyframeStore* pingPong = Store({{29.6f, 0.05f}, {29.8f, 0.1f}});
    // A range is given in the order of travel, so going backwards from 16 to 0 yields {1, 0}. A
    // step includes its start and excludes its end unless it is inclusive: the zero-length key at
    // 10 is missed by 5 to 10 and met by 10 to 15, hence once in all. In the bounce from 29.5 to
    // 29.7, the way up to 30 meets 29.6 and 29.8, and the way back meets 29.8 alone.
    const struct
    {
        const char* what;
        const SequenceKeyframeStore* store;
        int32_t mode;
        float previous, next, delta, length;
        bool inclusive, wrapped;
        StoreRanges expected;
        bool met;
    } cases[] = {
        {"empty", empty, 1, 28, 3, 1, 30, true, true, {kNone, kNone}, false},
        {"loop wrap", loop, 1, 28, 3, 1, 30, false, true, {{2, 2}, {0, 0}}, true},
        {"loop wrap from the end, inclusive", loop, 1, 30, 3, 1, 30, true, true, {kNone, {0, 0}}, true},
        {"loop wrap from the end", loop, 1, 30, 3, 1, 30, false, true, {kNone, {0, 0}}, true},
        {"loop forward", loop, 1, 0, 16, 1, 30, false, false, {{0, 1}, kNone}, true},
        {"loop backward", loop, 1, 16, 0, -1, 30, false, false, {{1, 0}, kNone}, true},
        {"loop backward wrap", loop, 1, 2, 28, -1, 30, false, true, {{0, 0}, {2, 2}}, true},
        {"zero length reached", zero, 0, 5, 10, 1, 100, false, false, {kNone, kNone}, false},
        {"zero length left", zero, 0, 10, 15, 1, 100, false, false, {{0, 0}, kNone}, true},
        {"one-shot end, inclusive", atEnd, 0, 20, 30, 1, 30, true, false, {{1, 1}, kNone}, true},
        {"one-shot end", atEnd, 0, 20, 30, 1, 30, false, false, {kNone, kNone}, false},
        {"ping-pong bounce at the end",
         pingPong,
         2,
         29.5f,
         29.7f,
         -1,
         30,
         false,
         false,
         {{0, 1}, {1, 1}},
         true},
        // Less than 99% of a step forward: taken as a bounce at 0.
        {"ping-pong short step", pingPong, 2, 29.5f, 29.9f, 0.4f, 30, false, false, {kNone, {0, 1}}, true},
        {"other mode", loop, 3, 0, 16, 1, 30, false, false, {kNone, kNone}, false},
    };
    for (const auto& c : cases)
    {
        // Starting from the opposite of the expected value means a match can come from nothing but
        // the call's own result.
        bool met = !c.met;
        EXPECT_EQ(
            Step(c.store, c.mode, c.previous, c.next, c.delta, c.length, c.inclusive, c.wrapped, 1, &met),
            c.expected)
            << c.what;
        EXPECT_EQ(met, c.met) << c.what;
    }
    // A ping-pong step of a full step forward is a plain range.
    EXPECT_EQ(Step(pingPong, 2, 29, 30, 1, 30, false, false, 1), (StoreRanges{{0, 1}, kNone}));
}

TEST_F(KeyframeStores, AStoreLeftOutOfOrderIsSearchedWithinItsBounds)
{
    // After the swap the frames read 40, 10, 20, 30, 0, followed by a null entry. No particular
    // index is expected from such a store; the test demands just that each result is -1 or a valid
    // index.
    SequenceKeyframeStore* store = Store({{0, 1}, {10, 1}, {20, 1}, {30, 1}, {40, 1}});
    std::swap(store->keyframes[0], store->keyframes[4]); // as a script's `keyframes` write may leave it
    store->keyframes.push_back(nullptr);
    for (float head : {-5.0f, 0.0f, 10.5f, 25.0f, 40.5f, 99.0f})
    {
        const int32_t found = store->FindKeyframeAt(head, 50);
        EXPECT_GE(found, -1);
        EXPECT_LT(found, store->GetCount());
        for (int32_t mode : {0, 1, 2})
        {
            // Inclusive and wrapped are both set, and a step of 30 from heads such as 25 or 40.5
            // ends beyond the length of 50, so the edge handling of each loop mode runs on the
            // disordered frames too.
            const StoreRanges r = Step(store, mode, head, head + 30, 1, 50, true, true);
            for (int32_t i : {r.first.first, r.first.second, r.second.first, r.second.second})
            {
                EXPECT_GE(i, -1);
                EXPECT_LT(i, store->GetCount());
            }
        }
    }
    // The null entry goes before TearDown frees the store, which then holds just the five
    // keyframes that were added.
    store->keyframes.pop_back();
}
