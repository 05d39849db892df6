#include "SkelAnimation.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "SkelAttachment.h"
#include "SkelSkeleton.h"
#include "SkelSkeletonData.h"

namespace
{
// The same turn as `degrees`, in -180..180 (the shortest way round).
float AnimationWrapDegrees(float degrees)
{
    if (degrees >= -180 && degrees <= 180) return degrees;
    return degrees - 360 * std::floor((degrees + 180) / 360);
}

// One of a cubic Bezier's coordinates at parameter s.
float AnimationBezier(float p0, float p1, float p2, float p3, float s)
{
    float r = 1 - s;
    return r * r * r * p0 + 3 * r * r * s * p1 + 3 * r * s * s * p2 + s * s * s * p3;
}

// Moves a bone value toward `keyed` by the blend.
void AnimationMixValue(float* value, float setup, float keyed, float alpha, SkelMixBlend blend)
{
    switch (blend)
    {
        case SKEL_MIX_SETUP:
            *value = setup + (keyed - setup) * alpha;
            break;
        case SKEL_MIX_FIRST:
        case SKEL_MIX_REPLACE:
            *value += (keyed - *value) * alpha;
            break;
        case SKEL_MIX_ADD:
            *value += (keyed - setup) * alpha;
            break;
    }
}

// Moves a colour channel toward `keyed`.
void AnimationSetChannel(float* value, float setup, float keyed, float alpha, SkelMixBlend blend)
{
    if (blend == SKEL_MIX_SETUP) *value = setup;
    if (blend == SKEL_MIX_ADD)
        *value += keyed * alpha;
    else
        *value += (keyed - *value) * alpha;
}

// Finds the key of timeline `t` (of `stride` floats a key) that `time` falls on, into `span`: its
// index (-1 before the first key), how its values move to the next key's and, for a linear key,
// the share of the way there. The last key and a key on the next one's time are stepped. With a
// remembered key (`lastKey`, see SkelTimeline_Apply), a time within its span or the next one's
// takes that key; only a key with one after it is remembered.
[[gnu::always_inline]] inline void AnimationFindKey(const SkelTimeline* t, ptrdiff_t stride, float time, int* lastKey,
                                                   SkelKeySpan* span)
{
    const int n = t->frameCount;
    const float* times = t->frames.Data();
    const ptrdiff_t last = lastKey != nullptr ? *lastKey : -1;
    ptrdiff_t frame = -1;
    SkelCurveType curve;
    // A remembered key has one after it; a span that holds the time ends later than it starts, so
    // its curve applies as it is. Past the remembered span the time may be in the next one.
    if (last >= 0 && times[last * stride] <= time)
    {
        const float* remembered = times + last * stride;
        if (time < remembered[stride])
            frame = last;
        else if (last + 2 < n && time < remembered[2 * stride])
            frame = last + 1, *lastKey = static_cast<int>(frame);
    }
    if (frame >= 0)
        curve = t->curveTypes[static_cast<int>(frame)];
    else
    {
        if (n == 0 || !(time >= times[0]))
        {
            span->frame = -1;
            return;
        }
        frame = n - 1;
        if (!(time >= times[(n - 1) * stride]))
        {
            if (n <= 16)
            {
                frame = 0;
                for (int i = 1; i < n - 1; ++i) frame += times[i * stride] <= time;
            }
            else
                frame = t->SearchFrame(time);
        }
        curve = frame + 1 < n ? t->curveTypes[static_cast<int>(frame)] : SKEL_CURVE_STEPPED;
        if (curve != SKEL_CURVE_STEPPED && !(times[(frame + 1) * stride] > times[frame * stride]))
            curve = SKEL_CURVE_STEPPED;
        if (last >= 0 && frame + 1 < n) *lastKey = static_cast<int>(frame);
    }
    span->frame = static_cast<int>(frame);
    span->curve = curve;
    if (curve == SKEL_CURVE_LINEAR)
    {
        const float* key = times + frame * stride;
        span->fraction = (time - key[0]) / (key[stride] - key[0]);
    }
}

// A timeline's C values (C its channel count, fixed so that the key reads and the linear blend
// unroll) on the key `span` found for it, or for a timeline of the same key times and curves; false
// before the first key.
template <int C>
[[gnu::always_inline]] inline bool AnimationSpanValues(const SkelTimeline* t, const SkelKeySpan& span, float time,
                                                      float* out)
{
    constexpr ptrdiff_t stride = C + 1;
    const ptrdiff_t frame = span.frame;
    if (frame < 0) return false;
    const float* key = t->frames.Data() + frame * stride;
    const float* next = key + stride;
    // The last key is stepped: only a linear or Bezier key reads the next one.
    if (span.curve == SKEL_CURVE_LINEAR)
    {
        const float f = span.fraction;
#pragma GCC unroll 4
        for (int ch = 0; ch < C; ++ch) out[ch] = key[1 + ch] + (next[1 + ch] - key[1 + ch]) * f;
        return true;
    }
    if (span.curve == SKEL_CURVE_STEPPED)
    {
#pragma GCC unroll 4
        for (int ch = 0; ch < C; ++ch) out[ch] = key[1 + ch];
        return true;
    }
    // Through a copy: `out` itself never escapes, so the other keys' values stay in registers.
    float curved[C];
    t->BezierValues(static_cast<int>(frame), key[0], next[0], time, curved);
#pragma GCC unroll 4
    for (int ch = 0; ch < C; ++ch) out[ch] = curved[ch];
    return true;
}

// Where the appliers take a timeline's values: its own key search (remembering its key in
// `lastKey` when given), or a key span found for timelines of the same keys.
struct AnimationSearchedKeys
{
    float time;
    int* lastKey;
    template <int C> [[gnu::always_inline]] bool Values(const SkelTimeline* t, float* out) const
    {
        SkelKeySpan span;
        AnimationFindKey(t, C + 1, time, lastKey, &span);
        return AnimationSpanValues<C>(t, span, time, out);
    }
};
struct AnimationSpanKeys
{
    float time;
    // A copy: the values the appliers write cannot change it, so a loop over timelines of the span
    // keeps it in registers.
    SkelKeySpan span;
    template <int C> [[gnu::always_inline]] bool Values(const SkelTimeline* t, float* out) const
    {
        return AnimationSpanValues<C>(t, span, time, out);
    }
};

// A run's key span with what was found fixed, so that its loop tests nothing of it: before the
// first key (a curve of -1), or on a key of curve `Curve`.
template <int Curve> struct AnimationRunKeys
{
    float time;
    int frame;
    float fraction;
};
// A run member's keys on its run's key: its values in the run's rows (`key` in the key's row, the
// next key's `row` floats on), or for a Bezier key the timeline's own.
template <int Curve> struct AnimationMemberKeys
{
    const AnimationRunKeys<Curve>& run;
    const float* key;
    ptrdiff_t row;
    template <int C> [[gnu::always_inline]] bool Values(const SkelTimeline* t, float* out) const
    {
        if constexpr (Curve < 0)
            return false;
        else if constexpr (Curve == SKEL_CURVE_LINEAR)
        {
            const float f = run.fraction;
#pragma GCC unroll 4
            for (int ch = 0; ch < C; ++ch) out[ch] = key[ch] + (key[row + ch] - key[ch]) * f;
            return true;
        }
        else if constexpr (Curve == SKEL_CURVE_STEPPED)
        {
#pragma GCC unroll 4
            for (int ch = 0; ch < C; ++ch) out[ch] = key[ch];
            return true;
        }
        else
        {
            if (run.frame < 0) __builtin_unreachable();
            const SkelKeySpan span = {t, -1, run.frame, run.fraction, static_cast<SkelCurveType>(Curve)};
            return AnimationSpanValues<C>(t, span, run.time, out);
        }
    }
};

template <typename Keys>
[[gnu::always_inline]] inline void AnimationApplyRotate(const SkelTimeline* t, SkelBone* bone, float alpha,
                                                       SkelMixBlend blend, const Keys& keys)
{
    const SkelBoneData* setup = bone->data;
    float r;
    if (!keys.template Values<1>(t, &r))
    {
        // Before the first key: the setup pose, or (first) back toward it.
        if (blend != SKEL_MIX_SETUP && blend != SKEL_MIX_FIRST) return;
        float a = blend == SKEL_MIX_SETUP ? 1 : alpha;
        bone->rotation += AnimationWrapDegrees(setup->rotation - bone->rotation) * a;
        return;
    }
    if (blend == SKEL_MIX_SETUP)
        bone->rotation = setup->rotation + r * alpha;
    else if (blend != SKEL_MIX_ADD)
        bone->rotation += AnimationWrapDegrees(setup->rotation + r - bone->rotation) * alpha;
    else
        bone->rotation += r * alpha;
}

// Translate, scale and shear: an x and a y value (or one of them) of C channels. Translate and
// shear keys give offsets from the setup value, scale keys factors of it.
template <int C, typename Keys>
[[gnu::always_inline]] inline void AnimationApplyBoneAxes(const SkelTimeline* t, SkelTimelineType type,
                                                         SkelBone* bone, float alpha, SkelMixBlend blend,
                                                         const Keys& keys)
{
    const SkelBoneData* setup = bone->data;
    float* value[2];
    float setupValue[2];
    const bool factor = type == SKEL_TIMELINE_SCALE;
    if (type == SKEL_TIMELINE_TRANSLATE)
        value[0] = &bone->x, value[1] = &bone->y, setupValue[0] = setup->x, setupValue[1] = setup->y;
    else if (factor)
        value[0] = &bone->scaleX, value[1] = &bone->scaleY, setupValue[0] = setup->scaleX, setupValue[1] = setup->scaleY;
    else
        value[0] = &bone->shearX, value[1] = &bone->shearY, setupValue[0] = setup->shearX, setupValue[1] = setup->shearY;
    const int mask = t->channelMask;
    float v[2];
    if (!keys.template Values<C>(t, v))
    {
        if (blend != SKEL_MIX_SETUP && blend != SKEL_MIX_FIRST) return;
        float a = blend == SKEL_MIX_SETUP ? 1 : alpha;
        for (int axis = 0; axis < 2; ++axis)
            if (mask & (SKEL_CHANNEL_X << axis)) *value[axis] += (setupValue[axis] - *value[axis]) * a;
        return;
    }
    int channel = 0;
    for (int axis = 0; axis < 2; ++axis)
    {
        if (!(mask & (SKEL_CHANNEL_X << axis))) continue;
        float keyed = factor ? v[channel] * setupValue[axis] : setupValue[axis] + v[channel];
        if (channel + 1 < C) ++channel;
        AnimationMixValue(value[axis], setupValue[axis], keyed, alpha, blend);
    }
}

// Both axes of a translate, scale or shear timeline (the bone's X and Y members, the setup's SX
// and SY), as AnimationApplyBoneAxes mixes them.
template <float SkelBone::*X, float SkelBone::*Y, float SkelBoneData::*SX, float SkelBoneData::*SY, bool Factor,
          typename Keys>
[[gnu::always_inline]] inline void AnimationApplyBothAxes(const SkelTimeline* t, SkelBone* bone, float alpha,
                                                         SkelMixBlend blend, const Keys& keys)
{
    const SkelBoneData* setup = bone->data;
    const float setupX = setup->*SX, setupY = setup->*SY;
    float v[2];
    if (!keys.template Values<2>(t, v))
    {
        if (blend != SKEL_MIX_SETUP && blend != SKEL_MIX_FIRST) return;
        float a = blend == SKEL_MIX_SETUP ? 1 : alpha;
        bone->*X += (setupX - bone->*X) * a;
        bone->*Y += (setupY - bone->*Y) * a;
        return;
    }
    AnimationMixValue(&(bone->*X), setupX, Factor ? v[0] * setupX : setupX + v[0], alpha, blend);
    AnimationMixValue(&(bone->*Y), setupY, Factor ? v[1] * setupY : setupY + v[1], alpha, blend);
}

// The deform of the slot's vertex attachment: per key the whole deform, mixed into the slot's.
void AnimationApplyDeform(const SkelTimeline* t, SkelSlot* slot, float time, float alpha, SkelMixBlend blend)
{
    // A linked mesh that inherits its parent's deform timelines takes them as its own.
    if (t->attachment == nullptr || SkelAttachment_DeformOwner(slot->attachment) != t->attachment) return;
    const auto* vertex = static_cast<const SkelVertexAttachment*>(t->attachment);
    bool weighted = vertex->bones.Size() > 0;
    int n = t->deformLength;
    if (!weighted && vertex->vertices.Size() != n) return;
    SkelArray<float>& deform = slot->deform;
    // A slot without a deform shows the setup vertices: mixing from it is mixing from the setup.
    if (deform.Size() == 0) blend = SKEL_MIX_SETUP;
    // The setup deform: the vertices themselves, or no offsets.
    auto setupAt = [&](int i) { return weighted ? 0.0f : vertex->vertices[i]; };
    int frame = t->SearchFrame(time);
    if (frame < 0)
    {
        if (blend == SKEL_MIX_SETUP || (blend == SKEL_MIX_FIRST && alpha == 1))
        {
            deform.Clear();
            return;
        }
        if (blend != SKEL_MIX_FIRST) return;
        if (deform.Size() != n) return;
        for (int i = 0; i < n; ++i) deform[i] += (setupAt(i) - deform[i]) * alpha;
        return;
    }
    bool fresh = deform.Size() != n;
    deform.Resize(n);
    if (fresh && blend != SKEL_MIX_SETUP)
        for (int i = 0; i < n; ++i) deform[i] = setupAt(i);
    const float* key = &t->deformValues[frame * n];
    float percent = 0;
    const float* next = key;
    if (frame + 1 < t->frameCount)
    {
        float v;
        t->Values(frame, time, &v);
        percent = v - static_cast<float>(frame);
        next = key + n;
    }
    for (int i = 0; i < n; ++i)
    {
        float keyed = key[i] + (next[i] - key[i]) * percent;
        float setup = setupAt(i);
        switch (blend)
        {
            case SKEL_MIX_SETUP:
                deform[i] = setup + (keyed - setup) * alpha;
                break;
            case SKEL_MIX_FIRST:
            case SKEL_MIX_REPLACE:
                deform[i] += (keyed - deform[i]) * alpha;
                break;
            case SKEL_MIX_ADD:
                deform[i] += (keyed - setup) * alpha;
                break;
        }
    }
}

// The draw order: a key's order at once, the setup order before the first key or mixing out.
void AnimationApplyDrawOrder(const SkelTimeline* t, SkelSkeleton* skeleton, float time, SkelMixBlend blend, bool out)
{
    int slotCount = skeleton->slots.Size();
    auto setupOrder = [&] {
        skeleton->drawOrder.Clear();
        for (SkelSlot* slot : skeleton->slots) skeleton->drawOrder.Push(slot);
    };
    if (out)
    {
        if (blend == SKEL_MIX_SETUP) setupOrder();
        return;
    }
    int frame = t->SearchFrame(time);
    if (frame < 0)
    {
        if (blend == SKEL_MIX_SETUP || blend == SKEL_MIX_FIRST) setupOrder();
        return;
    }
    if (t->drawOrders.Size() != t->frameCount * slotCount) return;
    const int* order = &t->drawOrders[frame * slotCount];
    if (slotCount == 0 || order[0] < 0)
    {
        setupOrder();
        return;
    }
    skeleton->drawOrder.Resize(slotCount);
    for (int i = 0; i < slotCount; ++i) skeleton->drawOrder[i] = skeleton->slots[order[i]];
}

// An IK constraint's mix and softness (curved) and its bend direction, compress and stretch (held).
void AnimationApplyIk(const SkelTimeline* t, SkelIkConstraint* ik, float time, float alpha, SkelMixBlend blend,
                      bool out)
{
    const SkelIkConstraintData* setup = ik->data;
    int frame = t->SearchFrame(time);
    if (frame < 0)
    {
        if (blend == SKEL_MIX_SETUP)
        {
            ik->SetToSetupPose();
            return;
        }
        if (blend != SKEL_MIX_FIRST) return;
        ik->mix += (setup->mix - ik->mix) * alpha;
        ik->softness += (setup->softness - ik->softness) * alpha;
        ik->bendDirection = setup->bendDirection, ik->compress = setup->compress, ik->stretch = setup->stretch;
        return;
    }
    float v[2];
    t->Values(frame, time, v);
    const int* flags = &t->ikFlags[frame * 3];
    if (blend == SKEL_MIX_SETUP)
    {
        ik->mix = setup->mix + (v[0] - setup->mix) * alpha;
        ik->softness = setup->softness + (v[1] - setup->softness) * alpha;
    }
    else
    {
        ik->mix += (v[0] - ik->mix) * alpha;
        ik->softness += (v[1] - ik->softness) * alpha;
    }
    // The held values switch at once, and not while the animation mixes out.
    if (out)
    {
        if (blend == SKEL_MIX_SETUP)
            ik->bendDirection = setup->bendDirection, ik->compress = setup->compress, ik->stretch = setup->stretch;
        return;
    }
    ik->bendDirection = flags[0], ik->compress = flags[1] != 0, ik->stretch = flags[2] != 0;
}

void AnimationApplyTransformConstraint(const SkelTimeline* t, SkelTransformConstraint* c, float time, float alpha,
                                       SkelMixBlend blend)
{
    const SkelTransformConstraintData* setup = c->data;
    float* mixes[6] = {&c->mixRotate, &c->mixX, &c->mixY, &c->mixScaleX, &c->mixScaleY, &c->mixShearY};
    const float setupMixes[6] = {setup->mixRotate, setup->mixX,      setup->mixY,
                                 setup->mixScaleX, setup->mixScaleY, setup->mixShearY};
    int frame = t->SearchFrame(time);
    if (frame < 0)
    {
        if (blend == SKEL_MIX_SETUP)
            c->SetToSetupPose();
        else if (blend == SKEL_MIX_FIRST)
            for (int i = 0; i < 6; ++i)
                *mixes[i] += (setupMixes[i] - *mixes[i]) * alpha;
        return;
    }
    float v[6];
    t->Values(frame, time, v);
    for (int i = 0; i < 6; ++i)
    {
        if (blend == SKEL_MIX_SETUP)
            *mixes[i] = setupMixes[i] + (v[i] - setupMixes[i]) * alpha;
        else
            *mixes[i] += (v[i] - *mixes[i]) * alpha;
    }
}

// A path constraint's position, spacing or mixes, curved like a bone value.
void AnimationApplyPath(const SkelTimeline* t, SkelPathConstraint* c, float time, float alpha, SkelMixBlend blend)
{
    const SkelPathConstraintData* setup = c->data;
    float* values[3];
    float setupValues[3];
    int n = t->channels;
    if (t->type == SKEL_TIMELINE_PATH_POSITION)
        values[0] = &c->position, setupValues[0] = setup->position;
    else if (t->type == SKEL_TIMELINE_PATH_SPACING)
        values[0] = &c->spacing, setupValues[0] = setup->spacing;
    else
    {
        values[0] = &c->mixRotate, values[1] = &c->mixX, values[2] = &c->mixY;
        setupValues[0] = setup->mixRotate, setupValues[1] = setup->mixX, setupValues[2] = setup->mixY;
    }
    int frame = t->SearchFrame(time);
    if (frame < 0)
    {
        if (blend != SKEL_MIX_SETUP && blend != SKEL_MIX_FIRST) return;
        float a = blend == SKEL_MIX_SETUP ? 1 : alpha;
        for (int i = 0; i < n; ++i) *values[i] += (setupValues[i] - *values[i]) * a;
        return;
    }
    float keyed[3];
    t->Values(frame, time, keyed);
    for (int i = 0; i < n; ++i)
    {
        // The mixes have no additive form: added, they blend as replaced.
        SkelMixBlend b = blend == SKEL_MIX_ADD && t->type == SKEL_TIMELINE_PATH_MIX ? SKEL_MIX_REPLACE : blend;
        AnimationMixValue(values[i], setupValues[i], keyed[i], alpha, b);
    }
}

// The image of the slot's sequence: held from each key (it switches at once, as attachments do).
void AnimationApplySequence(const SkelTimeline* t, SkelSlot* slot, float time, SkelMixBlend blend, bool out)
{
    const SkelAttachment* shown = slot->attachment;
    if (shown == nullptr || t->attachment == nullptr) return;
    if (shown != t->attachment && SkelAttachment_DeformOwner(shown) != t->attachment) return;
    const SkelSequence* sequence = nullptr;
    if (t->attachment->type == SKEL_ATTACHMENT_REGION)
        sequence = static_cast<const SkelRegionAttachment*>(t->attachment)->sequence;
    else if (t->attachment->type == SKEL_ATTACHMENT_MESH)
        sequence = static_cast<const SkelMeshAttachment*>(t->attachment)->sequence;
    if (sequence == nullptr) return;
    int frame = t->SearchFrame(time);
    if (out || frame < 0)
    {
        if (blend == SKEL_MIX_SETUP || (!out && blend == SKEL_MIX_FIRST)) slot->sequenceIndex = -1;
        return;
    }
    slot->sequenceIndex = SkelSequence_Index(t->sequenceModes[frame], t->sequenceIndices[frame],
                                             t->sequenceDelays[frame], time - t->FrameTime(frame),
                                             sequence->regions.Size());
}

// A colour timeline of all four channels, the usual one.
bool AnimationIsColor4(const SkelTimeline* t)
{
    return t->type == SKEL_TIMELINE_COLOR && t->channels == 4 && t->channelMask == 0xF;
}

// An AnimationIsColor4 timeline's unrolled key values mixed straight into the slot's colour;
// false (and nothing changed) before the first key.
template <typename Keys>
[[gnu::always_inline]] inline bool AnimationApplyColor4(const SkelTimeline* t, SkelSlot* slot, float alpha,
                                                       SkelMixBlend blend, const Keys& keys)
{
    float values[4];
    if (!keys.template Values<4>(t, values)) return false;
    SkelColor& color = slot->color;
    if (alpha == 1 && blend != SKEL_MIX_ADD)
    {
        color.r = values[0], color.g = values[1], color.b = values[2], color.a = values[3];
        return true;
    }
    const SkelColor& setup = slot->data->color;
    AnimationSetChannel(&color.r, setup.r, values[0], alpha, blend);
    AnimationSetChannel(&color.g, setup.g, values[1], alpha, blend);
    AnimationSetChannel(&color.b, setup.b, values[2], alpha, blend);
    AnimationSetChannel(&color.a, setup.a, values[3], alpha, blend);
    return true;
}

void AnimationApplySlot(const SkelTimeline* t, SkelSlot* slot, float time, float alpha, SkelMixBlend blend,
                        bool out, int* lastKey)
{
    const SkelSlotData* setup = slot->data;
    SkelSkeleton* skeleton = slot->bone->skeleton;
    if (t->type == SKEL_TIMELINE_ATTACHMENT)
    {
        int frame = t->SearchFrame(time);
        const char* name = nullptr;
        if (out && blend == SKEL_MIX_SETUP)
            name = setup->attachmentName;
        else if (frame < 0)
        {
            if (blend != SKEL_MIX_SETUP && blend != SKEL_MIX_FIRST) return;
            name = setup->attachmentName;
        }
        else
            name = t->attachmentNames[frame];
        slot->SetAttachment(name != nullptr ? skeleton->GetAttachment(setup->index, name) : nullptr);
        return;
    }
    float values[8];
    bool keyed;
    if (AnimationIsColor4(t))
    {
        if (AnimationApplyColor4(t, slot, alpha, blend, AnimationSearchedKeys{time, lastKey})) return;
        keyed = false;
    }
    else
    {
        int frame = t->SearchFrame(time);
        keyed = frame >= 0;
        if (keyed) t->Values(frame, time, values);
    }
    float* light[4] = {&slot->color.r, &slot->color.g, &slot->color.b, &slot->color.a};
    const float lightSetup[4] = {setup->color.r, setup->color.g, setup->color.b, setup->color.a};
    float* dark[3] = {&slot->darkColor.r, &slot->darkColor.g, &slot->darkColor.b};
    const float darkSetup[3] = {setup->darkColor.r, setup->darkColor.g, setup->darkColor.b};
    if (!keyed)
    {
        if (blend != SKEL_MIX_SETUP && blend != SKEL_MIX_FIRST) return;
        float a = blend == SKEL_MIX_SETUP ? 1 : alpha;
        for (int i = 0; i < 4; ++i)
            if (t->channelMask & (1 << i)) *light[i] += (lightSetup[i] - *light[i]) * a;
        if (t->type == SKEL_TIMELINE_TWO_COLOR)
            for (int i = 0; i < 3; ++i) *dark[i] += (darkSetup[i] - *dark[i]) * a;
        return;
    }
    int channel = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (!(t->channelMask & (1 << i))) continue;
        float v = values[channel++];
        if (alpha == 1 && blend != SKEL_MIX_ADD)
            *light[i] = v;
        else
            AnimationSetChannel(light[i], lightSetup[i], v, alpha, blend);
    }
    if (t->type == SKEL_TIMELINE_TWO_COLOR)
        for (int i = 0; i < 3; ++i)
        {
            float v = values[channel++];
            if (alpha == 1 && blend != SKEL_MIX_ADD)
                *dark[i] = v;
            else
                AnimationSetChannel(dark[i], darkSetup[i], v, alpha, blend);
        }
}
} // namespace

int SkelSequence_Index(SkelSequenceMode mode, int index, float delay, float elapsed, int count)
{
    if (count <= 0) return -1;
    // Kept below 2^31 with the images played added (both below 10^9).
    if (index < 0) index = 0;
    index %= 1000000000;
    // Whole images played since the key; the small bias keeps a time on an image's start on it.
    if (mode != SKEL_SEQUENCE_HOLD && delay > 0 && elapsed > 0)
    {
        float played = std::floor(elapsed / delay + 1e-4f);
        index += played < 1e9f ? static_cast<int>(played) : 999999999;
    }
    int period = 2 * count - 2;
    switch (mode)
    {
        case SKEL_SEQUENCE_HOLD:
            return index < count ? index : count - 1;
        case SKEL_SEQUENCE_ONCE:
            return index < count ? index : count - 1;
        case SKEL_SEQUENCE_LOOP:
            return index % count;
        case SKEL_SEQUENCE_PINGPONG:
        {
            if (period == 0) return 0;
            int at = index % period;
            return at < count ? at : period - at;
        }
        case SKEL_SEQUENCE_ONCE_REVERSE:
            return index < count ? count - 1 - index : 0;
        case SKEL_SEQUENCE_LOOP_REVERSE:
            return count - 1 - index % count;
        case SKEL_SEQUENCE_PINGPONG_REVERSE:
        {
            if (period == 0) return 0;
            int at = index % period;
            return at < count ? count - 1 - at : at - (count - 1);
        }
    }
    return 0;
}

uint32_t SkelTimeline::PropertyId() const
{
    // One draw order; a deform is one per slot.
    if (type == SKEL_TIMELINE_DRAW_ORDER) return static_cast<uint32_t>(type) << 24;
    return static_cast<uint32_t>(type) << 24 | static_cast<uint32_t>(channelMask & 0xF) << 20 |
           static_cast<uint32_t>(target & 0xFFFFF);
}

bool SkelTimeline::KeysInOrder() const
{
    const int stride = channels + 1;
    for (int i = 1; i < frameCount; ++i)
        if (!(frames[(i - 1) * stride] <= frames[i * stride])) return false;
    return true;
}

void SkelTimeline::BezierValues(int frame, float t0, float t1, float time, float* out) const
{
    const float* key = &frames[frame * (channels + 1)];
    const float* next = key + channels + 1;
    // Bezier: find the curve parameter whose time is `time` (the curve's time only grows once the
    // control points lie within the keys' times), then that parameter's value.
    for (int ch = 0; ch < channels; ++ch)
    {
        const float* c = &curves[(frame * channels + ch) * 4];
        float cx1 = std::fmin(std::fmax(c[0], t0), t1), cx2 = std::fmin(std::fmax(c[2], t0), t1);
        float low = 0, high = 1;
        for (int i = 0; i < 24; ++i)
        {
            float mid = (low + high) / 2;
            if (AnimationBezier(t0, cx1, cx2, t1, mid) < time)
                low = mid;
            else
                high = mid;
        }
        out[ch] = AnimationBezier(key[1 + ch], c[1], c[3], next[1 + ch], (low + high) / 2);
    }
}

SkelAnimation* SkelAnimation::Create(const char* name, float duration)
{
    SkelAnimation* animation = SkelNew<SkelAnimation>();
    animation->name = Skel_CopyString(name != nullptr ? name : "");
    animation->duration = duration;
    return animation;
}

void SkelAnimation::Dispose(SkelAnimation* animation)
{
    if (animation == nullptr) return;
    for (SkelTimeline* t : animation->timelines)
    {
        for (char* name : t->attachmentNames)
            Skel_Free(name);
        for (SkelEvent* event : t->events)
        {
            Skel_Free(event->stringValue);
            SkelDelete(event);
        }
        SkelDelete(t);
    }
    Skel_Free(animation->name);
    SkelDelete(animation);
}

bool SkelAnimation::HasTimeline(uint32_t propertyId) const
{
    for (const SkelTimeline* t : timelines)
        if (t->type != SKEL_TIMELINE_EVENT && t->PropertyId() == propertyId) return true;
    return false;
}

void SkelTimeline_ApplyToBone(const SkelTimeline* timeline, SkelSkeleton* skeleton, float time, float alpha,
                              SkelMixBlend blend, int* lastKey)
{
    // The appliers inline here: the animation state's loops make one call per bone timeline.
    if (timeline->target >= skeleton->bones.Size()) return;
    SkelBone* bone = skeleton->bones[timeline->target];
    const AnimationSearchedKeys keys{time, lastKey};
    if (timeline->type == SKEL_TIMELINE_ROTATE)
        AnimationApplyRotate(timeline, bone, alpha, blend, keys);
    else if (timeline->channels == 2)
        AnimationApplyBoneAxes<2>(timeline, timeline->type, bone, alpha, blend, keys);
    else
        AnimationApplyBoneAxes<1>(timeline, timeline->type, bone, alpha, blend, keys);
}

bool SkelTimeline_SameKeys(const SkelTimeline* a, const SkelTimeline* b)
{
    const int n = a->frameCount;
    if (b->frameCount != n) return false;
    const int strideA = a->channels + 1, strideB = b->channels + 1;
    for (int i = 0; i < n; ++i)
        if (std::memcmp(&a->frames[i * strideA], &b->frames[i * strideB], sizeof(float)) != 0) return false;
    // The curve of every key but the last (which is stepped whatever it says).
    for (int i = 0; i + 1 < n; ++i)
        if (a->curveTypes[i] != b->curveTypes[i]) return false;
    return true;
}

namespace
{
// Whether SkelTimeline_Apply remembers the timeline's key: for a bone or colour timeline of two
// keys or more in time order.
int AnimationFirstLastKey(const SkelTimeline* timeline)
{
    bool remembered = SkelTimeline_IsBone(timeline) || timeline->type == SKEL_TIMELINE_COLOR;
    return remembered && timeline->frameCount >= 2 && timeline->KeysInOrder() ? 0 : -1;
}

SkelStepKind AnimationStepKind(const SkelTimeline* timeline)
{
    const bool both = timeline->channels == 2 && timeline->channelMask == (SKEL_CHANNEL_X | SKEL_CHANNEL_Y);
    switch (timeline->type)
    {
        case SKEL_TIMELINE_ROTATE:
            return SKEL_STEP_ROTATE;
        case SKEL_TIMELINE_TRANSLATE:
        case SKEL_TIMELINE_SCALE:
        case SKEL_TIMELINE_SHEAR:
            if (both)
                return timeline->type == SKEL_TIMELINE_TRANSLATE ? SKEL_STEP_TRANSLATE
                       : timeline->type == SKEL_TIMELINE_SCALE   ? SKEL_STEP_SCALE
                                                                 : SKEL_STEP_SHEAR;
            return timeline->channels == 1 ? SKEL_STEP_AXIS : SKEL_STEP_OTHER;
        case SKEL_TIMELINE_COLOR:
            return AnimationIsColor4(timeline) ? SKEL_STEP_COLOR4 : SKEL_STEP_OTHER;
        default:
            return SKEL_STEP_OTHER;
    }
}

// The bone values a bone timeline sets, one bit each: rotation, x, y, scale x and y, shear x and y.
int AnimationBoneValues(const SkelTimeline* timeline)
{
    int axes = timeline->channelMask & (SKEL_CHANNEL_X | SKEL_CHANNEL_Y);
    switch (timeline->type)
    {
        case SKEL_TIMELINE_ROTATE:
            return 1;
        case SKEL_TIMELINE_TRANSLATE:
            return axes << 1;
        case SKEL_TIMELINE_SCALE:
            return axes << 3;
        case SKEL_TIMELINE_SHEAR:
            return axes << 5;
        default:
            return 0;
    }
}

// Calls `apply` with the blend as a constant, so that the appliers' tests of it fold away.
template <typename F> [[gnu::always_inline]] inline void AnimationWithBlend(SkelMixBlend blend, const F& apply)
{
    switch (blend)
    {
        case SKEL_MIX_SETUP:
            apply(std::integral_constant<SkelMixBlend, SKEL_MIX_SETUP>());
            break;
        case SKEL_MIX_FIRST:
            apply(std::integral_constant<SkelMixBlend, SKEL_MIX_FIRST>());
            break;
        case SKEL_MIX_REPLACE:
            apply(std::integral_constant<SkelMixBlend, SKEL_MIX_REPLACE>());
            break;
        case SKEL_MIX_ADD:
            apply(std::integral_constant<SkelMixBlend, SKEL_MIX_ADD>());
            break;
    }
}

// The bones and slots of the skeleton a plan applies to.
struct AnimationRunTargets
{
    SkelBone* const* bones;
    int boneCount;
    SkelSlot* const* slots;
    int slotCount;
};

// Applies a run's members of `kind` by the blend `Blend` (as the step loop would, one by one), on
// their span's key of curve `Curve` (-1: before the first key). Every member's target is one of the
// skeleton's bones (or slots, for colours): the caller has checked. `rows` holds the first member's
// values at the key in the run's values, the next key's `row` floats on. Its values come by value,
// so that the bone values it writes leave them in registers.
template <SkelMixBlend Blend, int Curve>
void AnimationApplyRun(SkelStepKind kind, const SkelRunMember* first, const SkelRunMember* last,
                       AnimationRunTargets targets, float alpha, AnimationRunKeys<Curve> keys, const float* rows,
                       ptrdiff_t row)
{
    SkelBone* const* bones = targets.bones;
    switch (kind)
    {
        case SKEL_STEP_COLOR4:
            for (const SkelRunMember* m = first; m != last; ++m, rows += 4)
            {
                SkelSlot* slot = targets.slots[m->target];
                // Before the first key the colour goes back toward the setup (or stays).
                const AnimationMemberKeys<Curve> values = {keys, rows, row};
                if (!AnimationApplyColor4(m->timeline, slot, alpha, Blend, values))
                    AnimationApplySlot(m->timeline, slot, keys.time, alpha, Blend, false, nullptr);
            }
            break;
        case SKEL_STEP_ROTATE:
            for (const SkelRunMember* m = first; m != last; ++m, ++rows)
                AnimationApplyRotate(m->timeline, bones[m->target], alpha, Blend,
                                     AnimationMemberKeys<Curve>{keys, rows, row});
            break;
        case SKEL_STEP_TRANSLATE:
            for (const SkelRunMember* m = first; m != last; ++m, rows += 2)
                AnimationApplyBothAxes<&SkelBone::x, &SkelBone::y, &SkelBoneData::x, &SkelBoneData::y, false>(
                    m->timeline, bones[m->target], alpha, Blend, AnimationMemberKeys<Curve>{keys, rows, row});
            break;
        case SKEL_STEP_SCALE:
            for (const SkelRunMember* m = first; m != last; ++m, rows += 2)
                AnimationApplyBothAxes<&SkelBone::scaleX, &SkelBone::scaleY, &SkelBoneData::scaleX,
                                       &SkelBoneData::scaleY, true>(m->timeline, bones[m->target], alpha, Blend,
                                                                    AnimationMemberKeys<Curve>{keys, rows, row});
            break;
        case SKEL_STEP_SHEAR:
            for (const SkelRunMember* m = first; m != last; ++m, rows += 2)
                AnimationApplyBothAxes<&SkelBone::shearX, &SkelBone::shearY, &SkelBoneData::shearX,
                                       &SkelBoneData::shearY, false>(m->timeline, bones[m->target], alpha, Blend,
                                                                     AnimationMemberKeys<Curve>{keys, rows, row});
            break;
        case SKEL_STEP_AXIS:
            for (const SkelRunMember* m = first; m != last; ++m, ++rows)
                AnimationApplyBoneAxes<1>(m->timeline, m->timeline->type, bones[m->target], alpha, Blend,
                                          AnimationMemberKeys<Curve>{keys, rows, row});
            break;
        default: // the other timelines go one by one
            break;
    }
}
} // namespace

void SkelTimelinePlan::Clear()
{
    steps.Clear();
    spans.Clear();
    runs.Clear();
    members.Clear();
    runValues.Clear();
    mixOrder.Clear();
    mixCount = 0;
}

void SkelTimelinePlan::Add(const SkelTimeline* timeline, int mix)
{
    SkelTimelineStep step = {timeline, mix, AnimationFirstLastKey(timeline), -1, timeline->target,
                             AnimationStepKind(timeline), false};
    mixOrder.Push(mix);
    if (mix >= mixCount) mixCount = mix + 1;
    if (step.kind != SKEL_STEP_OTHER)
    {
        // Timelines of the same keys share one span: whether its key is remembered or searched each
        // time, it is the key each of them would find.
        for (int i = 0; i < spans.Size() && step.span < 0; ++i)
            if (SkelTimeline_SameKeys(spans[i].timeline, timeline)) step.span = i;
        if (step.span < 0)
        {
            step.span = spans.Size();
            spans.Push({timeline, step.lastKey, -1, 0, SKEL_CURVE_STEPPED});
        }
        step.lastKey = -1;
    }
    steps.Push(step);
}

void SkelTimelinePlan::Group()
{
    runs.Clear();
    members.Clear();
    runValues.Clear();
    // Bone timelines touch nothing but their bone's values, which no other kind of timeline sets:
    // they may go before the rest, and in any order among themselves unless two set one value. A
    // four-channel colour touches nothing but its slot's colour: it may go in a run unless another
    // colour timeline sets that slot's.
    bool bonesApart = true;
    for (int i = 0; i < steps.Size() && bonesApart; ++i)
    {
        if (steps[i].kind >= SKEL_STEP_COLOR4) continue;
        int values = AnimationBoneValues(steps[i].timeline);
        for (int j = 0; j < i; ++j)
            if (steps[j].kind < SKEL_STEP_COLOR4 && steps[j].target == steps[i].target &&
                (AnimationBoneValues(steps[j].timeline) & values) != 0)
                bonesApart = false;
    }
    auto colour = [](const SkelTimelineStep& step) {
        return step.timeline->type == SKEL_TIMELINE_COLOR || step.timeline->type == SKEL_TIMELINE_TWO_COLOR;
    };
    for (SkelTimelineStep& step : steps)
    {
        step.grouped = step.kind < SKEL_STEP_COLOR4 ? bonesApart : step.kind == SKEL_STEP_COLOR4;
        if (step.kind != SKEL_STEP_COLOR4) continue;
        for (const SkelTimelineStep& other : steps)
            if (&other != &step && colour(other) && other.target == step.target) step.grouped = false;
    }
    auto grouped = [](const SkelTimelineStep& step) { return step.grouped; };
    // Runs in the order of their first timelines, then each run's members in their order.
    int count = 0;
    for (const SkelTimelineStep& step : steps)
    {
        if (!grouped(step)) continue;
        int r = 0;
        while (r < runs.Size() &&
               !(runs[r].kind == step.kind && runs[r].mix == step.mix && runs[r].span == step.span))
            ++r;
        if (r == runs.Size()) runs.Push({step.kind, step.mix, step.span, 0, 0, step.target, 0, 0});
        ++runs[r].count;
        if (step.target > runs[r].highTarget) runs[r].highTarget = step.target;
        ++count;
    }
    int first = 0;
    for (SkelTimelineRun& run : runs)
    {
        run.first = first;
        first += run.count;
        run.count = 0;
    }
    members.Resize(count);
    int kept = 0;
    for (int i = 0; i < steps.Size(); ++i)
    {
        const SkelTimelineStep step = steps[i];
        if (!grouped(step))
        {
            steps[kept++] = step;
            continue;
        }
        for (SkelTimelineRun& run : runs)
            if (run.kind == step.kind && run.mix == step.mix && run.span == step.span)
            {
                members[run.first + run.count++] = {step.timeline, step.target};
                break;
            }
    }
    steps.Resize(kept);
    // Each run's key values, key by key (its members share their key times, so their key count).
    for (SkelTimelineRun& run : runs)
    {
        // A rotation and one axis have a value a key, both axes two, a colour four.
        const bool single = run.kind == SKEL_STEP_ROTATE || run.kind == SKEL_STEP_AXIS;
        const int channels = run.kind == SKEL_STEP_COLOR4 ? 4 : single ? 1 : 2;
        const int keys = members[run.first].timeline->frameCount;
        run.values = runValues.Size();
        run.channels = channels;
        runValues.Resize(run.values + keys * run.count * channels);
        float* values = runValues.Data() + run.values;
        for (int k = 0; k < keys; ++k)
            for (int i = 0; i < run.count; ++i)
            {
                const float* key = members[run.first + i].timeline->frames.Data() + k * (channels + 1);
                for (int ch = 0; ch < channels; ++ch) *values++ = key[1 + ch];
            }
    }
}

float SkelTimeline_ApplyPlan(SkelTimelinePlan* plan, SkelSkeleton* skeleton, float time,
                             const SkelTimelineMix* mixes, bool total)
{
    SkelKeySpan* spans = plan->spans.Data();
    for (SkelKeySpan *span = spans, *end = span + plan->spans.Size(); span != end; ++span)
    {
        const SkelTimeline* t = span->timeline;
        AnimationFindKey(t, t->channels + 1, time, span->lastKey >= 0 ? &span->lastKey : nullptr, span);
    }
    const int boneCount = skeleton->bones.Size(), slotCount = skeleton->slots.Size();
    SkelBone* const* bones = skeleton->bones.Data();
    const AnimationRunTargets targets = {bones, boneCount, skeleton->slots.Data(), slotCount};
    for (const SkelTimelineRun& run : plan->runs)
    {
        const SkelTimelineMix& mix = mixes[run.mix];
        if (!mix.apply) continue;
        const SkelKeySpan& span = spans[run.span];
        const SkelRunMember* first = plan->members.Data() + run.first;
        const SkelRunMember* last = first + run.count;
        // The skeleton has every member's target but where its data is not the animation's: then
        // each member the skeleton has goes on its own.
        const int targetCount = run.kind == SKEL_STEP_COLOR4 ? slotCount : boneCount;
        const bool whole = run.highTarget < targetCount;
        AnimationWithBlend(mix.blend, [&](auto blend) {
            constexpr SkelMixBlend Blend = decltype(blend)::value;
            const int frame = span.frame;
            const float f = span.fraction;
            // The key's row of the run's values (none before the first key).
            const ptrdiff_t row = static_cast<ptrdiff_t>(run.count) * run.channels;
            const float* rows = frame >= 0 ? plan->runValues.Data() + run.values + frame * row : nullptr;
            auto apply = [&](auto curve) {
                constexpr int Curve = decltype(curve)::value;
                const AnimationRunKeys<Curve> keys = {time, frame, f};
                if (whole)
                    AnimationApplyRun<Blend, Curve>(run.kind, first, last, targets, mix.alpha, keys, rows, row);
                else
                    for (const SkelRunMember* m = first; m != last; ++m)
                    {
                        const float* own = rows != nullptr ? rows + (m - first) * run.channels : nullptr;
                        if (m->target < targetCount)
                            AnimationApplyRun<Blend, Curve>(run.kind, m, m + 1, targets, mix.alpha, keys, own, row);
                    }
            };
            if (frame < 0)
                apply(std::integral_constant<int, -1>());
            else if (span.curve == SKEL_CURVE_LINEAR)
                apply(std::integral_constant<int, SKEL_CURVE_LINEAR>());
            else if (span.curve == SKEL_CURVE_STEPPED)
                apply(std::integral_constant<int, SKEL_CURVE_STEPPED>());
            else
                apply(std::integral_constant<int, SKEL_CURVE_BEZIER>());
        });
    }
    for (SkelTimelineStep *step = plan->steps.Data(), *end = step + plan->steps.Size(); step != end; ++step)
    {
        const SkelTimelineMix& mix = mixes[step->mix];
        if (!mix.apply) continue;
        const SkelTimeline* t = step->timeline;
        const int target = step->target;
        const AnimationSpanKeys keys{time, step->span >= 0 ? spans[step->span] : SkelKeySpan{}};
        switch (step->kind)
        {
            case SKEL_STEP_ROTATE:
                if (target < boneCount) AnimationApplyRotate(t, bones[target], mix.alpha, mix.blend, keys);
                break;
            case SKEL_STEP_TRANSLATE:
                if (target < boneCount)
                    AnimationApplyBothAxes<&SkelBone::x, &SkelBone::y, &SkelBoneData::x, &SkelBoneData::y, false>(
                        t, bones[target], mix.alpha, mix.blend, keys);
                break;
            case SKEL_STEP_SCALE:
                if (target < boneCount)
                    AnimationApplyBothAxes<&SkelBone::scaleX, &SkelBone::scaleY, &SkelBoneData::scaleX,
                                           &SkelBoneData::scaleY, true>(t, bones[target], mix.alpha, mix.blend, keys);
                break;
            case SKEL_STEP_SHEAR:
                if (target < boneCount)
                    AnimationApplyBothAxes<&SkelBone::shearX, &SkelBone::shearY, &SkelBoneData::shearX,
                                           &SkelBoneData::shearY, false>(t, bones[target], mix.alpha, mix.blend, keys);
                break;
            case SKEL_STEP_AXIS:
                if (target < boneCount) AnimationApplyBoneAxes<1>(t, t->type, bones[target], mix.alpha, mix.blend, keys);
                break;
            case SKEL_STEP_COLOR4:
                if (target < slotCount)
                {
                    SkelSlot* slot = skeleton->slots[target];
                    // Before the first key the colour goes back toward the setup (or stays).
                    if (!AnimationApplyColor4(t, slot, mix.alpha, mix.blend, keys))
                        AnimationApplySlot(t, slot, time, mix.alpha, mix.blend, mix.out, nullptr);
                }
                break;
            case SKEL_STEP_OTHER:
                SkelTimeline_Apply(t, skeleton, time, mix.alpha, mix.blend, mix.out, &step->lastKey);
                break;
            default:
                __builtin_unreachable();
        }
    }
    // The total in the timelines' order, as one loop over them would sum it. With few mixes, a mix
    // that does not apply adds +0 from a table, which changes no sum: the sum starts at +0, so it is
    // never -0.
    float totalAlpha = 0;
    if (!total) return totalAlpha;
    constexpr int kTableMixes = 32;
    if (plan->mixCount > kTableMixes)
    {
        for (int mixIndex : plan->mixOrder)
            if (mixes[mixIndex].apply) totalAlpha += mixes[mixIndex].alpha;
        return totalAlpha;
    }
    float applied[kTableMixes];
    for (int i = 0; i < plan->mixCount; ++i) applied[i] = mixes[i].apply ? mixes[i].alpha : 0.0f;
    for (int mixIndex : plan->mixOrder) totalAlpha += applied[mixIndex];
    return totalAlpha;
}

void SkelTimeline_Apply(const SkelTimeline* timeline, SkelSkeleton* skeleton, float time, float alpha,
                        SkelMixBlend blend, bool out, int* lastKey)
{
    switch (timeline->type)
    {
        case SKEL_TIMELINE_ROTATE:
        case SKEL_TIMELINE_TRANSLATE:
        case SKEL_TIMELINE_SCALE:
        case SKEL_TIMELINE_SHEAR:
            SkelTimeline_ApplyToBone(timeline, skeleton, time, alpha, blend, lastKey);
            break;
        case SKEL_TIMELINE_ATTACHMENT:
        case SKEL_TIMELINE_COLOR:
        case SKEL_TIMELINE_TWO_COLOR:
            if (timeline->target < skeleton->slots.Size())
                AnimationApplySlot(timeline, skeleton->slots[timeline->target], time, alpha, blend, out, lastKey);
            break;
        case SKEL_TIMELINE_DEFORM:
            if (timeline->target < skeleton->slots.Size())
                AnimationApplyDeform(timeline, skeleton->slots[timeline->target], time, alpha, blend);
            break;
        case SKEL_TIMELINE_DRAW_ORDER:
            AnimationApplyDrawOrder(timeline, skeleton, time, blend, out);
            break;
        case SKEL_TIMELINE_IK:
            if (timeline->target < skeleton->ikConstraints.Size())
            {
                // The timeline names the constraint by its index in the data.
                for (SkelIkConstraint* ik : skeleton->ikConstraints)
                    if (ik->data == skeleton->data->ikConstraints[timeline->target])
                        AnimationApplyIk(timeline, ik, time, alpha, blend, out);
            }
            break;
        case SKEL_TIMELINE_TRANSFORM:
            if (timeline->target >= 0 && timeline->target < skeleton->data->transformConstraints.Size())
                for (SkelTransformConstraint* c : skeleton->transformConstraints)
                    if (c->data == skeleton->data->transformConstraints[timeline->target])
                        AnimationApplyTransformConstraint(timeline, c, time, alpha, blend);
            break;
        case SKEL_TIMELINE_PATH_POSITION:
        case SKEL_TIMELINE_PATH_SPACING:
        case SKEL_TIMELINE_PATH_MIX:
            if (timeline->target >= 0 && timeline->target < skeleton->data->pathConstraints.Size())
                for (SkelPathConstraint* c : skeleton->pathConstraints)
                    if (c->data == skeleton->data->pathConstraints[timeline->target])
                        AnimationApplyPath(timeline, c, time, alpha, blend);
            break;
        case SKEL_TIMELINE_SEQUENCE:
            if (timeline->target < skeleton->slots.Size())
                AnimationApplySequence(timeline, skeleton->slots[timeline->target], time, blend, out);
            break;
        case SKEL_TIMELINE_EVENT:
            break;
    }
}
