// Animation state: tracks of playing animations applied to a skeleton, lower tracks first, with
// crossfades between the animation a track played and the one set after it. Mix durations come
// from the state data (per pair of animations, else its default).
//
// Notifications (start, interrupt, end, complete, dispose, event) are queued and delivered to the
// listener at the end of Update and Apply, after the walk over the tracks, so a listener may set or
// clear animations and change the skeleton freely (what it causes is delivered in the same round).
// Setting and clearing animations only queue: the entry they return stays valid until the next
// Update or Apply. An entry is freed only after its end and dispose notifications are delivered
// (an entry queued after another that never started gets only dispose). Each notification goes
// first to the entry's own listener, then to the state's.
//
// Adding an animation queues it after the last entry of its track: it starts `delay` seconds of
// the previous entry's track time after that entry started (a delay of 0 or less: that many
// seconds after the previous entry completes, less the mix duration, and never before it starts).
#pragma once

#include "SkelAnimation.h"
#include "SkelMemory.h"

struct SkelAnimation;
struct SkelAnimationState;
struct SkelEvent;
struct SkelSkeleton;
struct SkelSkeletonData;

struct SkelMix
{
    SkelAnimation* from;
    SkelAnimation* to;
    float duration;
};

struct SkelAnimationStateData
{
    SkelSkeletonData* skeletonData = nullptr;
    float defaultMix = 0;
    SkelArray<SkelMix> mixes; // in the order they were first set

    static SkelAnimationStateData* Create(SkelSkeletonData* skeletonData);
    static void Dispose(SkelAnimationStateData* data);

    void SetMix(SkelAnimation* from, SkelAnimation* to, float duration);
    // False when either animation is unknown.
    bool SetMixByName(const char* from, const char* to, float duration);
    float GetMix(const SkelAnimation* from, const SkelAnimation* to) const;
    int MixCount() const { return mixes.Size(); }
    const SkelMix& Mix(int i) const { return mixes[i]; }
};

enum SkelEventType
{
    SKEL_EVENT_START,
    SKEL_EVENT_INTERRUPT,
    SKEL_EVENT_END,
    SKEL_EVENT_COMPLETE,
    SKEL_EVENT_DISPOSE,
    SKEL_EVENT_EVENT,
};

struct SkelTrackEntry;
using SkelAnimationStateListener = void (*)(SkelAnimationState* state, SkelEventType type, SkelTrackEntry* entry,
                                            SkelEvent* event);

struct SkelTrackEntry
{
    SkelAnimation* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    // Seconds into the track (written back to rewind or jump), and its speed.
    float trackTime = 0;
    float timeScale = 1;
    float trackEnd = 0; // the entry leaves its track past this time (when it mixes from nothing)
    float alpha = 1;
    // Crossfade from `mixingFrom`: mixTime of mixDuration seconds done (writable too).
    float mixTime = 0;
    float mixDuration = 0;
    SkelTrackEntry* mixingFrom = nullptr;
    SkelTrackEntry* mixingTo = nullptr;
    void* rendererObject = nullptr;
    // Queued by AddAnimation: the entry that plays after this one, and the one this plays after.
    SkelTrackEntry* next = nullptr;
    SkelTrackEntry* previous = nullptr;
    // Seconds (of the previous entry's track time, then of this entry's own) before it starts.
    float delay = 0;
    SkelAnimationStateListener listener = nullptr; // gets this entry's notifications first
    // Mixing in, hold what the entry mixing out keys at full strength under this one, so that the
    // two are not both faded (the older's keys show until this one's replace them).
    bool holdPrevious = false;
    // While this entry mixes out: its events fire, its attachment keys and its draw order apply,
    // while the mix (0..1) is below each threshold.
    float eventThreshold = 0, attachmentThreshold = 0, drawOrderThreshold = 0;

    // Seconds into the animation (looped or held at its end).
    float AnimationTime() const;

    // Kept by the state.
    float trackLast = -1; // the track time events and completions were last fired up to
    float interruptAlpha = 1;
    // Mixing out, the sum of the alphas its last application applied its timelines by, once it has
    // been applied at full mix (0 before: the state reads it only then).
    float totalAlpha = 0;
    bool applied = false;
    bool appliedAtFullMix = false;
    SkelArray<uint8_t> timelineMode;
    SkelArray<SkelTrackEntry*> timelineHoldMix;
    // The timelines the state applies, each with the mix of an application it takes: its mode's,
    // or for a timeline in ownMixTimelines the one of its own there.
    SkelTimelinePlan timelinePlan;
    SkelArray<int> ownMixTimelines; // the timelines whose mix changes by more than their mode
    bool eventTimelines = false; // whether the animation keys events at all
};


struct SkelAnimationState
{
    SkelAnimationStateData* data = nullptr;
    SkelArray<SkelTrackEntry*> tracks; // null for an empty track
    float timeScale = 1;
    SkelAnimationStateListener listener = nullptr;
    void* rendererObject = nullptr;

    static SkelAnimationState* Create(SkelAnimationStateData* data);
    // Frees the state and its entries without notifications. Inside a notification the state is
    // freed once the delivery is over.
    static void Dispose(SkelAnimationState* state);

    // Advances every track by `delta` seconds (scaled by the state's and each entry's time scale).
    void Update(float delta);
    // Poses the skeleton from the tracks; false when no track plays anything.
    bool Apply(SkelSkeleton* skeleton);

    // Plays `animation` on the track from its start, crossfading from what the track played.
    SkelTrackEntry* SetAnimation(int trackIndex, SkelAnimation* animation, bool loop);
    SkelTrackEntry* SetAnimationByName(int trackIndex, const char* name, bool loop);
    // Queues `animation` after the track's last entry (plays it at once on an empty track).
    SkelTrackEntry* AddAnimation(int trackIndex, SkelAnimation* animation, bool loop, float delay);
    SkelTrackEntry* AddAnimationByName(int trackIndex, const char* name, bool loop, float delay);
    // Queues a fade to the setup pose over `mixDuration` seconds after the track's last entry.
    SkelTrackEntry* AddEmptyAnimation(int trackIndex, float mixDuration, float delay);
    // Fades the track out to the setup pose over `mixDuration` seconds, then empties it.
    SkelTrackEntry* SetEmptyAnimation(int trackIndex, float mixDuration);
    void ClearTrack(int trackIndex);
    void ClearTracks();
    SkelTrackEntry* GetCurrent(int trackIndex) const;
    int TrackCount() const { return tracks.Size(); }

    // Kept by the state.
    struct QueuedNotification
    {
        SkelEventType type;
        SkelTrackEntry* entry;
        SkelEvent* event;
    };
    SkelArray<QueuedNotification> queue;
    SkelArray<uint32_t> propertyIds;
    SkelArray<SkelTimelineMix> timelineMixes; // the mixes of the entry Apply applies (see timelinePlan)
    SkelAnimation* emptyAnimation = nullptr;
    bool draining = false;
    bool disposeAfterDrain = false;
    bool animationsChanged = false;

    void Queue(SkelEventType type, SkelTrackEntry* entry, SkelEvent* event = nullptr);
    void Drain();
};
