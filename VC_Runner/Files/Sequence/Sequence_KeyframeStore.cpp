/*
 * Keeps a track's keyframes in one vector, ordered by frame, and answers playback's questions
 * about it by binary search. AddKeyframe is where order and unique frames are kept, and the
 * searches rely on that order. FindKeyframeCovering and FindKeyframeAt share ProbeCovering, while
 * GetKeyframesInRange splits a head step into one or two legs and hands each to CollectRange,
 * which uses LastIndexAtOrBefore. Spans are half-open, so a keyframe at 10 with length 5 covers 10
 * but not 15. The static track functions at the end reach a store through a track's links.
 */
#include "Sequence/Sequence_KeyframeStore.h"

#include <algorithm>
#include <cfloat>

#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "Sequence/Sequence_Script.h"

SequenceKeyframeStore::SequenceKeyframeStore(int32_t storeKind) : kind(storeKind)
{
    m_objectKind = OBJECT_KIND_SEQUENCE_KEYFRAME_STORE;
    SetNameOnce(this, "SequenceKeyframeStore");
    keyframesAccessor = SequenceScript_AddStoreMember(this);
}

SequenceKeyframeStore::~SequenceKeyframeStore()
{
    // With the collector on, the keyframes and the accessor are left to it and only the list is
    // dropped.
    if (!g_GCEnabled)
    {
        for (SequenceKeyframe* k : keyframes)
            if (k != nullptr) QFLObject::Free(k, false);
        if (keyframesAccessor != nullptr) QFLObject::Free(keyframesAccessor, false);
        keyframesAccessor = nullptr;
    }
    keyframes.clear();
}

bool SequenceKeyframeStore::Mark(uint32_t* bitmap, int32_t bits)
{
    // A false from the base ends the walk here, so the keyframes are handed to the collector only
    // after the store's own mark went through.
    if (!QFLObject::Mark(bitmap, bits)) return false;
    for (SequenceKeyframe* k : keyframes)
        if (k != nullptr) GC_MarkDirty(k, 0);
    return true;
}

void SequenceKeyframeStore::Refresh()
{
    // The stamp on entry is kept aside because the loop raises changeStamp. With an own stamp of 5
    // and keyframes at 9 and 7, both are compared with 5, and the maximum leaves 9.
    const int32_t own = changeStamp;
    for (SequenceKeyframe* k : keyframes)
        if (k != nullptr && k->HasChangedSince(own)) changeStamp = std::max(changeStamp, k->changeStamp);
}

bool SequenceKeyframeStore::AddKeyframe(bool stretch, SequenceIntPtrMap* channels, float frame, float length,
                                        bool disabled)
{
    // Frames are compared exactly, so 10 and 10.001 can stand side by side. The test runs before
    // anything is allocated, which is why a refusal leaves the caller owning the map.
    for (const SequenceKeyframe* k : keyframes)
        if (k != nullptr && k->frame == frame) return false;
    // Finds the first keyframe with a larger frame and inserts before it: adding 20 to 0, 10, 30
    // gives index 2. Null entries are stepped over.
    size_t at = 0;
    while (at < keyframes.size() && (keyframes[at] == nullptr || !(keyframes[at]->frame > frame)))
        ++at;
    auto* keyframe = new SequenceKeyframe(kind);
    keyframe->frame = frame;
    keyframe->length = length;
    keyframe->stretch = stretch;
    keyframe->disabled = disabled;
    keyframe->ReplaceChannels(channels);
    keyframes.insert(keyframes.begin() + static_cast<std::ptrdiff_t>(at), keyframe);
    keyframe->store = this;
    // Tells the collector about the new reference from the store to the keyframe; it has to follow
    // every such link made outside the constructor.
    GC_WriteBarrier(this, keyframe);
    keyframe->Touch();
    Touch();
    return true;
}

// ---- Searches ----------------------------------------------------------------------------------------
//
// A null entry (a script may hand over any array) is read as a keyframe at the largest frame with
// no length: it covers nothing and sorts last.

namespace
{
float KeyframeStoreFrame(const SequenceKeyframe* k)
{
    return k != nullptr ? k->frame : FLT_MAX;
}

float KeyframeStoreLength(const SequenceKeyframe* k)
{
    return k != nullptr ? k->length : 0;
}
} // namespace

float SequenceKeyframeStore::EndOf(int32_t i) const
{
    // The index is not checked, so callers must pass one inside the list.
    const SequenceKeyframe* k = keyframes[static_cast<size_t>(i)];
    if (k == nullptr) return FLT_MAX;
    if (!k->stretch) return k->frame + k->length;
    return i + 1 < GetCount() ? KeyframeStoreFrame(keyframes[static_cast<size_t>(i) + 1]) : FLT_MAX;
}

bool SequenceKeyframeStore::Covers(int32_t i, float head) const
{
    const SequenceKeyframe* k = keyframes[static_cast<size_t>(i)];
    // The strict upper test means a keyframe of length 0 that is not stretched covers no head at
    // all.
    return k != nullptr && k->frame <= head && head < EndOf(i);
}

int32_t SequenceKeyframeStore::ProbeCovering(float head, int32_t* lo) const
{
    // Needs a store that isn't empty, since the last line reads keyframe `low` even when the loop
    // never ran; both callers test for that first. With frames 0, 10, 20, 30 of length 5, head 12
    // probes index 2, then 1, and returns 1. Head 17 takes the same probes but ends with `lo` at 1
    // and returns -1.
    const int32_t count = GetCount();
    SequenceKeyframe* const* keys = keyframes.data();
    int32_t low = 0, hi = count, mid = count / 2;
    while (mid != low)
    {
        // One read of the probed keyframe decides both whether it covers the head and which half
        // goes on.
        const SequenceKeyframe* k = keys[mid];
        if (k == nullptr || head < k->frame)
            hi = mid;
        else
        {
            if (head < (k->stretch ? EndOf(mid) : k->frame + k->length))
            {
                // A script may store several keyframes at one frame: the first of them in store
                // order is the one found.
                while (scriptOrdered && mid > 0 && keys[mid - 1] != nullptr &&
                       keys[mid - 1]->frame == k->frame && Covers(mid - 1, head))
                    --mid;
                *lo = low;
                return mid;
            }
            low = mid;
        }
        mid = (low + hi) / 2;
    }
    *lo = low;
    // A `low` above 0 was already probed and did not cover the head, so this test matters for
    // index 0, which the loop never probes.
    return Covers(low, head) ? low : -1;
}

int32_t SequenceKeyframeStore::FindKeyframeCovering(float head) const
{
    int32_t lo = 0;
    return GetCount() == 0 ? -1 : ProbeCovering(head, &lo);
}

int32_t SequenceKeyframeStore::FindKeyframeAt(float head, float sequenceLength) const
{
    const int32_t count = GetCount();
    if (count == 0) return -1;
    int32_t lo = 0;
    const int32_t found = ProbeCovering(head, &lo);
    if (found >= 0) return found;
    // Handles the half-open end. In a sequence of length 60, a last keyframe at 50 with length 10
    // does not cover head 60, yet it is returned here because its end and the head both equal 60
    // exactly.
    if (lo == count - 1 && keyframes[static_cast<size_t>(lo)] != nullptr && EndOf(lo) == sequenceLength &&
        head == sequenceLength)
        return lo;
    return -1;
}

int32_t SequenceKeyframeStore::LastIndexAtOrBefore(float value, bool orEqual) const
{
    // Index 0 is returned without being tested, so the caller must cope with a first keyframe
    // beyond `value`. With frames 0, 10, 20 and value 10, `orEqual` gives index 1 and the strict
    // form gives 0.
    const int32_t count = GetCount();
    SequenceKeyframe* const* keys = keyframes.data();
    int32_t lo = 0, hi = count, mid = count / 2;
    while (mid != lo)
    {
        const float f = KeyframeStoreFrame(keys[mid]);
        if (orEqual ? f <= value : f < value)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    return lo;
}

bool SequenceKeyframeStore::CollectRange(float from, float to, float direction, float endPosition,
                                         bool inclusive, int32_t* first, int32_t* last) const
{
    const int32_t count = GetCount();
    if (count == 0) return false;
    const float low = std::min(from, to), high = std::max(from, to);
    // Decides which touching ends count, so that adjoining steps don't both report a keyframe.
    // Moving forward from 0 to 5 and then 5 to 10, a keyframe starting at 5 belongs to the second
    // step. Moving backward, the high end counts instead.
    bool endAtLow = true, startAtHigh = false;
    if (direction > 0)
    {
        if (high == endPosition && inclusive) startAtHigh = true;
    }
    else
    {
        startAtHigh = true;
        endAtLow = low == 0 && inclusive;
    }
    const float firstFrame = KeyframeStoreFrame(keyframes[0]);
    if (firstFrame > high || (firstFrame == high && !startAtHigh)) return false;
    const SequenceKeyframe* lastKey = keyframes[static_cast<size_t>(count) - 1];
    if (lastKey != nullptr && !lastKey->stretch)
    {
        const float end = lastKey->frame + lastKey->length;
        if (end < low || (end == low && !endAtLow)) return false;
    }
    const int32_t atLow = LastIndexAtOrBefore(low, true);
    const SequenceKeyframe* k = keyframes[static_cast<size_t>(atLow)];
    const float endA = KeyframeStoreFrame(k) + KeyframeStoreLength(k);
    // Steps past a keyframe that ended before the interval. With frames 0, 10, 20 of length 5, the
    // interval 12 to 20 gives 1 to 1, while 16 to 19 gives a = 2 and b = 1, which means nothing
    // was met.
    const int32_t a = endA < low || (endA == low && !endAtLow) ? atLow + 1 : atLow;
    const int32_t b = LastIndexAtOrBefore(high, startAtHigh);
    if (b < a) return false;
    if (from > to)
    {
        *first = b;
        *last = a;
    }
    else
    {
        *first = a;
        *last = b;
    }
    return true;
}

bool SequenceKeyframeStore::GetKeyframesInRange(int32_t loopMode, int32_t* first, int32_t* last,
                                                bool inclusive, bool wrapped, float stepReciprocal,
                                                float sequenceLength, float previousHead, float newHead,
                                                float delta) const
{
    first[0] = first[1] = last[0] = last[1] = -1;
    bool met = false;
    switch (loopMode)
    {
        case 0:
            met = CollectRange(previousHead, newHead, delta, sequenceLength, inclusive, &first[0], &last[0]);
            break;
        case 1:
            if (delta > 0 ? (newHead >= previousHead && !wrapped) : (newHead <= previousHead && !wrapped))
            {
                met = CollectRange(previousHead, newHead, delta, sequenceLength, inclusive, &first[0],
                                   &last[0]);
                break;
            }
            if (delta > 0)
            {
                // A head already standing on the end with `inclusive` set has no first leg; the
                // step that arrived there counted keyframes starting on the end.
                if (!(previousHead == sequenceLength && inclusive))
                    met = CollectRange(previousHead, sequenceLength, delta, sequenceLength, inclusive,
                                       &first[0], &last[0]);
                // `met` stands after the call so that the second leg is always collected, even
                // when the first one found something.
                met = CollectRange(0, newHead, delta, sequenceLength, inclusive, &first[1], &last[1]) || met;
            }
            else
            {
                if (!(previousHead == 0 && inclusive))
                    met =
                        CollectRange(previousHead, 0, delta, sequenceLength, inclusive, &first[0], &last[0]);
                met = CollectRange(sequenceLength, newHead, delta, sequenceLength, inclusive, &first[1],
                                   &last[1]) ||
                      met;
            }
            break;
        case 2:
        {
            // A ping-pong step that moved less than 99% of 1 / stepReciprocal is taken as a turn.
            // With stepReciprocal 0.2 the limit is 4.95, so a move from 2 to 3 with positive delta
            // is read as 2 down to 0 and then 0 up to 3.
            const float r = stepReciprocal > 0 ? 0.99f / stepReciprocal : 0.0f;
            if (delta > 0)
            {
                if (newHead >= previousHead && !wrapped && newHead - previousHead >= r)
                {
                    // No end counts specially on a plain step: a keyframe starting exactly on the
                    // end is picked up by the step that turns there.
                    met = CollectRange(previousHead, newHead, delta, -1, false, &first[0], &last[0]);
                    break;
                }
                if (!(previousHead <= 0 && inclusive))
                    met = CollectRange(previousHead, 0, -delta, -1, false, &first[0], &last[0]);
                met = CollectRange(0, newHead, delta, sequenceLength, inclusive, &first[1], &last[1]) || met;
            }
            else
            {
                if (newHead <= previousHead && !wrapped && previousHead - newHead >= r)
                {
                    met = CollectRange(previousHead, newHead, delta, -1, false, &first[0], &last[0]);
                    break;
                }
                if (!(previousHead >= sequenceLength && inclusive))
                    met = CollectRange(previousHead, sequenceLength, -delta, -1, false, &first[0], &last[0]);
                met = CollectRange(sequenceLength, newHead, delta, sequenceLength, inclusive, &first[1],
                                   &last[1]) ||
                      met;
            }
            break;
        }
        default:
            break;
    }
    return met;
}

// ---- Tracks ------------------------------------------------------------------------------------------

SequenceKeyframeStore* SequenceTrack::GetKeyframeStore(SequenceTrack* track)
{
    // Null when following the links yields no track, so callers must test the result.
    SequenceTrack* last = FollowLinks(track);
    return last != nullptr ? last->KeyframeStore() : nullptr;
}

int32_t SequenceTrack::GetKeyframeCount(SequenceTrack* track)
{
    const SequenceKeyframeStore* store = GetKeyframeStore(track);
    return store != nullptr ? store->GetCount() : 0;
}
