// Keyframe stores: the keyframes of one track (or a sequence's message events or moments) sorted by
// frame, with the searches playback uses: the keyframe under a head position and the keyframes met
// between two head positions under each loop mode. Searches are binary searches that never read
// outside the store, whatever order a script left the keyframes in. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Sequence/Sequence_Track.h"

// A store (object kind 14) of one keyframe kind (a track type, or 15 and 16 for a sequence's own
// stores). With the collector off it deletes its keyframes.
class SequenceKeyframeStore : public SequenceBaseObject
{
  public:
    explicit SequenceKeyframeStore(int32_t kind);
    ~SequenceKeyframeStore() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // The store's stamp follows every keyframe that changed since it.
    void Refresh() override;

    virtual int32_t GetCount() const { return static_cast<int32_t>(keyframes.size()); }

    // Adds a keyframe of the store's kind at `frame` (kept in ascending order) that takes `channels`.
    // False, with nothing changed and the map still the caller's, when a keyframe already stands at
    // exactly that frame.
    bool AddKeyframe(bool stretch, SequenceIntPtrMap* channels, float frame, float length,
                     bool disabled = false);

    // The end of keyframe i's span: frame + length, or for a stretched keyframe the next one's frame
    // (the largest float for the last).
    float EndOf(int32_t i) const;
    bool Covers(int32_t i, float head) const;
    // The index of the keyframe whose span covers the head, or -1; a head standing exactly on the
    // sequence's end still belongs to a last keyframe ending there.
    int32_t FindKeyframeAt(float head, float sequenceLength) const;
    // The same search without that end-of-sequence rule.
    int32_t FindKeyframeCovering(float head) const;
    // The keyframes whose spans meet the interval between `from` and `to` (the ends counted by the
    // direction, the end position and `inclusive`): true with the first and last index, ordered in
    // the direction of travel; false, outputs untouched, when none.
    bool CollectRange(float from, float to, float direction, float endPosition, bool inclusive,
                      int32_t* first, int32_t* last) const;
    // The keyframes crossed in one step of the head under the loop mode (0 once, 1 loop, 2 ping-pong):
    // up to two ranges in first[0..1] and last[0..1] (all four -1 first); true when any range met a
    // keyframe.
    virtual bool GetKeyframesInRange(int32_t loopMode, int32_t* first, int32_t* last, bool inclusive,
                                     bool wrapped, float stepReciprocal, float sequenceLength,
                                     float previousHead, float newHead, float delta) const;

    int32_t kind;
    // The accessor of the store's own `keyframes` member: with the collector off it goes with the
    // store, since nothing else would free it.
    QFLObject* keyframesAccessor = nullptr;
    std::vector<SequenceKeyframe*> keyframes;
    // Set once a script has written the list or a keyframe's frame: the order and uniqueness of
    // frames that AddKeyframe keeps may then be gone, and a search looks for the first of equal
    // frames.
    bool scriptOrdered = false;

  private:
    // The binary probe of both searches: the covering index or -1, and in `lo` where it ended.
    int32_t ProbeCovering(float head, int32_t* lo) const;
    // The largest index whose frame is not above `value` (`orEqual`) or is below it; 0 when none is.
    int32_t LastIndexAtOrBefore(float value, bool orEqual) const;
};
