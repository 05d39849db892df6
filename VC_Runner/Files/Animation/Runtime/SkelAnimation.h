// Animations: timelines of keys that change bones (rotation, translation, scale, shear), slots
// (attachment, colour, the deform of a vertex attachment, the image of an attachment's sequence),
// the draw order, IK, transform and path constraints over time, and fire events. Applying one at a time mixes its values into the
// skeleton's current pose by an alpha and a blend:
//   setup   - from the setup pose (the current pose is ignored),
//   first   - like replace, and before the first key the property returns toward its setup value,
//   replace - from the current pose,
//   add     - added to the current pose.
// Between keys a value moves linearly, holds (stepped) or follows a cubic Bezier curve whose control
// points are kept in absolute (time, value) coordinates for each channel.
#pragma once

#include <cstdint>

#include "SkelMemory.h"

struct SkelAttachment;
struct SkelSkeleton;
struct SkelEvent;

enum SkelTimelineType
{
    SKEL_TIMELINE_ROTATE,
    SKEL_TIMELINE_TRANSLATE, // channels x, y (or one of them)
    SKEL_TIMELINE_SCALE,     // channels x, y (or one of them)
    SKEL_TIMELINE_ATTACHMENT,
    SKEL_TIMELINE_COLOR,     // channels r, g, b, a (or a subset)
    SKEL_TIMELINE_TWO_COLOR, // channels r, g, b, a, dark r, dark g, dark b (or without a)
    SKEL_TIMELINE_EVENT,
    SKEL_TIMELINE_SHEAR,      // channels x, y (or one of them)
    SKEL_TIMELINE_DEFORM,     // one channel: key index + the curve's share of the way to the next
    SKEL_TIMELINE_DRAW_ORDER, // no channels
    SKEL_TIMELINE_IK,         // channels mix, softness; bend direction, compress, stretch per key
    SKEL_TIMELINE_TRANSFORM,  // channels mixRotate, mixX, mixY, mixScaleX, mixScaleY, mixShearY
    SKEL_TIMELINE_PATH_POSITION, // one channel
    SKEL_TIMELINE_PATH_SPACING,  // one channel
    SKEL_TIMELINE_PATH_MIX,      // channels mixRotate, mixX, mixY
    SKEL_TIMELINE_SEQUENCE,      // no channels; a mode, an image index and a delay per key
};

// How a sequence key moves through the images from its index on, one image every `delay` seconds
// (a delay of 0 holds the key's image): stay, play once and stop on the last, play round and
// round, play forward then back; the reverse forms count down from the last image.
enum SkelSequenceMode
{
    SKEL_SEQUENCE_HOLD,
    SKEL_SEQUENCE_ONCE,
    SKEL_SEQUENCE_LOOP,
    SKEL_SEQUENCE_PINGPONG,
    SKEL_SEQUENCE_ONCE_REVERSE,
    SKEL_SEQUENCE_LOOP_REVERSE,
    SKEL_SEQUENCE_PINGPONG_REVERSE,
};

// The image a sequence of `count` images shows `elapsed` seconds after a key of that mode, index and delay.
int SkelSequence_Index(SkelSequenceMode mode, int index, float delay, float elapsed, int count);

enum SkelMixBlend
{
    SKEL_MIX_SETUP,
    SKEL_MIX_FIRST,
    SKEL_MIX_REPLACE,
    SKEL_MIX_ADD,
};

enum SkelCurveType : uint8_t
{
    SKEL_CURVE_LINEAR,
    SKEL_CURVE_STEPPED,
    SKEL_CURVE_BEZIER,
};

// Channel masks of the translate and scale timelines, and of the colour timelines.
constexpr int SKEL_CHANNEL_X = 1, SKEL_CHANNEL_Y = 2;
constexpr int SKEL_CHANNEL_R = 1, SKEL_CHANNEL_G = 2, SKEL_CHANNEL_B = 4, SKEL_CHANNEL_A = 8;

struct SkelTimeline
{
    SkelTimelineType type = SKEL_TIMELINE_ROTATE;
    int target = 0; // bone, slot, IK, transform or path constraint index; unused by the event and draw-order timelines
    int channelMask = 0; // which values the keys carry (translate, scale, colour)
    int channels = 0;    // values per key
    int frameCount = 0;
    // Per key: time, then `channels` values.
    SkelArray<float> frames;
    // Per key but the last: how the values move to the next key; for Bezier keys 4 floats per
    // channel in `curves` (x1, y1, x2, y2 of the two inner control points).
    SkelArray<SkelCurveType> curveTypes;
    SkelArray<float> curves;
    SkelArray<char*> attachmentNames; // per key (null: no attachment)
    SkelArray<SkelEvent*> events;     // per key, in key order
    // Deform and sequence: the attachment it changes (held by a skin of the same data). Deform: per key
    // `deformLength` floats, the attachment's vertices (plain) or offsets per weight (weighted).
    SkelAttachment* attachment = nullptr;
    int deformLength = 0;
    SkelArray<float> deformValues;
    // Draw order: per key the slot index of each draw position (slot count ints), or -1 first for
    // the setup order.
    SkelArray<int> drawOrders;
    // IK: per key bend direction, compress and stretch (0 or 1).
    SkelArray<int> ikFlags;
    // Sequence: per key the mode, the image index and the delay.
    SkelArray<SkelSequenceMode> sequenceModes;
    SkelArray<int> sequenceIndices;
    SkelArray<float> sequenceDelays;

    float FrameTime(int frame) const { return frames[frame * (channels + 1)]; }
    // The id of the property it sets: two timelines of the same id fight over one value.
    uint32_t PropertyId() const;
    // The index of the last key at or before `time` (-1 before the first key).
    int SearchFrame(float time) const;
    // True when no key's time is below the one before it: then the key at or before a time is the
    // one whose time span holds it, which a remembered key can be checked against.
    bool KeysInOrder() const;
    // Every channel's value at `time` (at or after key `frame`'s time, before the next key's).
    void Values(int frame, float time, float* out) const;
    // Values' Bezier keys, out of line so that the stepped and linear keys inline into the appliers.
    void BezierValues(int frame, float t0, float t1, float time, float* out) const;
};

// Inline: every bone and slot timeline of every applied animation runs both once per update.
inline int SkelTimeline::SearchFrame(float time) const
{
    if (frameCount == 0 || !(time >= FrameTime(0))) return -1;
    if (time >= FrameTime(frameCount - 1)) return frameCount - 1;
    int stride = channels + 1;
    const float* times = frames.Data();
    if (frameCount <= 16)
    {
        // Few keys: count those at or before the time, without a branch to mispredict.
        int count = 0;
        for (int i = 1; i < frameCount - 1; ++i) count += times[i * stride] <= time;
        return count;
    }
    int low = 0, high = frameCount - 1;
    while (low < high)
    {
        int mid = (low + high + 1) / 2;
        if (times[mid * stride] <= time)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

inline void SkelTimeline::Values(int frame, float time, float* out) const
{
    int stride = channels + 1;
    const float* key = &frames[frame * stride];
    SkelCurveType curve = frame + 1 < frameCount ? curveTypes[frame] : SKEL_CURVE_STEPPED;
    const float* next = key + stride;
    float t0 = key[0], t1 = curve != SKEL_CURVE_STEPPED ? next[0] : t0;
    if (curve == SKEL_CURVE_STEPPED || !(t1 > t0))
    {
        for (int ch = 0; ch < channels; ++ch) out[ch] = key[1 + ch];
        return;
    }
    if (curve == SKEL_CURVE_LINEAR)
    {
        float f = (time - t0) / (t1 - t0);
        for (int ch = 0; ch < channels; ++ch) out[ch] = key[1 + ch] + (next[1 + ch] - key[1 + ch]) * f;
        return;
    }
    BezierValues(frame, t0, t1, time, out);
}

struct SkelAnimation
{
    char* name = nullptr;
    float duration = 0;
    SkelArray<SkelTimeline*> timelines;

    static SkelAnimation* Create(const char* name, float duration);
    static void Dispose(SkelAnimation* animation);

    bool HasTimeline(uint32_t propertyId) const;
};

// Applies one timeline (any kind but events, which the animation state fires) at `time`; out is true
// while the animation mixes out. `lastKey`, when given, remembers the key the bone and colour
// timelines used: the next call checks that key's span and the next one's before it searches. It
// starts at 0 for a timeline of two keys or more whose KeysInOrder, else at -1 (always search).
void SkelTimeline_Apply(const SkelTimeline* timeline, SkelSkeleton* skeleton, float time, float alpha,
                        SkelMixBlend blend, bool out, int* lastKey = nullptr);
// SkelTimeline_Apply of a bone timeline (rotate, translate, scale, shear), the most of an
// animation's timelines: the animation state's loops call it without the dispatch over every kind.
void SkelTimeline_ApplyToBone(const SkelTimeline* timeline, SkelSkeleton* skeleton, float time, float alpha,
                              SkelMixBlend blend, int* lastKey = nullptr);
// How the animation state mixes a timeline of the entry it applies: SkelTimeline_Apply's alpha,
// blend and out, or not at all.
struct SkelTimelineMix
{
    float alpha;
    SkelMixBlend blend;
    bool out;
    bool apply;
};
// How an entry's timeline is applied, chosen once from its type and channels: a rotation, both
// axes of a translate, scale or shear, one axis of them, a colour of all four channels, or any
// other timeline through SkelTimeline_Apply.
enum SkelStepKind : uint8_t
{
    SKEL_STEP_ROTATE,
    SKEL_STEP_TRANSLATE,
    SKEL_STEP_SCALE,
    SKEL_STEP_SHEAR,
    SKEL_STEP_AXIS,
    SKEL_STEP_COLOR4,
    SKEL_STEP_OTHER,
};
// The key that an application's time falls on, found once for every timeline of an entry whose
// keys lie at the same times and move by the same curves (see SkelTimeline_SameKeys): its index
// (-1 before the first key), how its values move to the next key's (stepped for the last key) and,
// when linear, the share of the way there. `lastKey` is remembered as SkelTimeline_Apply says, for
// `timeline`, the first of them.
struct SkelKeySpan
{
    const SkelTimeline* timeline;
    int lastKey;
    int frame;
    float fraction;
    SkelCurveType curve;
};
// True when the two timelines' keys lie at the same times (bit for bit) and move by the same curves:
// then every time falls on the same key of both, at the same share of the way to the next.
bool SkelTimeline_SameKeys(const SkelTimeline* a, const SkelTimeline* b);
// A timeline of an entry (one the plan applies on its own, once grouped): the mix it takes (an
// index into the state's mixes), the key it used last (see SkelTimeline_Apply) or the key span it
// reads (-1: none), its target and kind.
struct SkelTimelineStep
{
    const SkelTimeline* timeline;
    int mix;
    int lastKey;
    int span;
    int target;
    SkelStepKind kind;
    bool grouped; // in a run (see SkelTimelinePlan::Group)
};
// Bone timelines of one kind, or four-channel colours, that take the same mix and read the same key
// span, applied together: `count` members from `first` in the plan's members, of targets up to
// `highTarget`. Their key values are copied from `values` in the plan's runValues, key by key: the
// values of every member at the first key, then at the next, ... (`channels` floats a member), so
// that the run reads two rows of them, the key's and the next key's.
struct SkelTimelineRun
{
    SkelStepKind kind;
    int mix;
    int span;
    int first;
    int count;
    int highTarget;
    int values;
    int channels;
};
struct SkelRunMember
{
    const SkelTimeline* timeline;
    int target;
};
// An entry's timelines (all but the event timelines) as the animation state applies them. Each
// value of a bone is set by one timeline at most in most animations: then the bone timelines go in
// runs, like the four-channel colours of slots whose colour no other timeline sets, and the others
// (attachments, deforms, constraints, ...) one by one in their order. Where two bone timelines set
// the same value, every bone timeline goes one by one in its order.
struct SkelTimelinePlan
{
    SkelArray<SkelTimelineStep> steps;
    SkelArray<SkelKeySpan> spans;
    SkelArray<SkelTimelineRun> runs;
    SkelArray<SkelRunMember> members;
    SkelArray<float> runValues; // the runs' key values, copied (a timeline's keys never change once read)
    SkelArray<int> mixOrder; // every timeline's mix, in the timelines' order
    int mixCount = 0;        // one more than the highest of them

    void Clear();
    // Adds `timeline`, taking mixes[mix]; its key remembered as SkelTimeline_Apply says.
    void Add(const SkelTimeline* timeline, int mix);
    // Puts the bone and colour timelines added in runs where that keeps every value the one the
    // order gives.
    void Group();
};
// Applies the plan's timelines at `time` by their mixes (none where the mix does not apply), with
// the bone and colour appliers inline: the animation state's loop over an entry. Answers the sum of
// the alphas it applied them by, in the timelines' order, when `total` (else 0).
float SkelTimeline_ApplyPlan(SkelTimelinePlan* plan, SkelSkeleton* skeleton, float time,
                             const SkelTimelineMix* mixes, bool total);
inline bool SkelTimeline_IsBone(const SkelTimeline* timeline)
{
    return timeline->type == SKEL_TIMELINE_ROTATE || timeline->type == SKEL_TIMELINE_TRANSLATE ||
           timeline->type == SKEL_TIMELINE_SCALE || timeline->type == SKEL_TIMELINE_SHEAR;
}
