#include "SkelAnimationState.h"

#include <cfloat>
#include <cmath>

#include "SkelAnimation.h"
#include "SkelSkeleton.h"
#include "SkelSkeletonData.h"

namespace
{
// How an entry's timeline mixes while the entry mixes out:
//   subsequent - a lower track or an older entry keys the property too: mix over the pose;
//   first      - the first to key it: mix from the setup pose;
//   hold       - the entry mixing in keys it too: hold this value at full strength under it (hold
//                mix: until an entry further along, which does not key it, has mixed in).
enum StateTimelineMode : uint8_t
{
    STATE_MODE_SUBSEQUENT,
    STATE_MODE_FIRST,
    STATE_MODE_HOLD_SUBSEQUENT,
    STATE_MODE_HOLD_FIRST,
    STATE_MODE_HOLD_MIX,
};

constexpr int kStateMaxTracks = 1024;
// An application's mixes: one per mode but the hold mix, then one per timeline of its own.
constexpr int kStateModeMixes = 4;

void StateFreeNext(SkelTrackEntry* entry)
{
    SkelTrackEntry* next = entry->next;
    entry->next = nullptr;
    while (next != nullptr)
    {
        SkelTrackEntry* after = next->next;
        SkelDelete(next);
        next = after;
    }
}

void StateFreeChain(SkelTrackEntry* entry)
{
    if (entry != nullptr) StateFreeNext(entry);
    while (entry != nullptr)
    {
        SkelTrackEntry* from = entry->mixingFrom;
        SkelDelete(entry);
        entry = from;
    }
}

// Drops the entries queued after `entry`: each gets its dispose notification.
void StateDisposeNext(SkelAnimationState* state, SkelTrackEntry* entry)
{
    SkelTrackEntry* next = entry->next;
    entry->next = nullptr;
    while (next != nullptr)
    {
        SkelTrackEntry* after = next->next;
        next->next = nullptr;
        next->previous = nullptr;
        state->Queue(SKEL_EVENT_DISPOSE, next);
        next = after;
    }
}

void StateComputeHold(SkelAnimationState* state, SkelTrackEntry* entry)
{
    SkelTrackEntry* to = entry->mixingTo;
    const SkelArray<SkelTimeline*>& timelines = entry->animation->timelines;
    int n = timelines.Size();
    entry->timelineMode.Resize(n);
    entry->timelineHoldMix.Resize(n);
    entry->eventTimelines = false;
    for (int i = 0; i < n; ++i)
        if (timelines[i]->type == SKEL_TIMELINE_EVENT) entry->eventTimelines = true;
    if (to != nullptr && to->holdPrevious)
    {
        // Everything this entry keys holds under the entry mixing in.
        for (int i = 0; i < n; ++i)
        {
            entry->timelineHoldMix[i] = nullptr;
            uint32_t id = timelines[i]->PropertyId();
            bool added = timelines[i]->type != SKEL_TIMELINE_EVENT && state->propertyIds.IndexOf(id) < 0;
            if (added) state->propertyIds.Push(id);
            entry->timelineMode[i] = added ? STATE_MODE_HOLD_FIRST : STATE_MODE_HOLD_SUBSEQUENT;
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const SkelTimeline* t = timelines[i];
        entry->timelineHoldMix[i] = nullptr;
        if (t->type == SKEL_TIMELINE_EVENT)
        {
            entry->timelineMode[i] = STATE_MODE_FIRST;
            continue;
        }
        uint32_t id = t->PropertyId();
        bool added = state->propertyIds.IndexOf(id) < 0;
        if (added) state->propertyIds.Push(id);
        uint8_t mode;
        if (!added)
            mode = STATE_MODE_SUBSEQUENT;
        else if (to == nullptr || t->type == SKEL_TIMELINE_ATTACHMENT || t->type == SKEL_TIMELINE_DRAW_ORDER ||
                 !to->animation->HasTimeline(id))
            mode = STATE_MODE_FIRST;
        else
        {
            mode = STATE_MODE_HOLD_FIRST;
            for (SkelTrackEntry* next = to->mixingTo; next != nullptr; next = next->mixingTo)
            {
                if (next->animation->HasTimeline(id)) continue;
                if (next->mixDuration > 0)
                {
                    mode = STATE_MODE_HOLD_MIX;
                    entry->timelineHoldMix[i] = next;
                }
                break;
            }
        }
        entry->timelineMode[i] = mode;
    }
}

// The steps of the entry's timelines: which mix each takes. The hold mix (by the entry it holds
// for), the attachments and the draw order (by the thresholds) take one of their own; events have
// no step.
void StateIndexMixes(SkelTrackEntry* entry)
{
    const SkelArray<SkelTimeline*>& timelines = entry->animation->timelines;
    int n = timelines.Size();
    entry->timelinePlan.Clear();
    entry->ownMixTimelines.Clear();
    for (int i = 0; i < n; ++i)
    {
        const SkelTimeline* t = timelines[i];
        if (t->type == SKEL_TIMELINE_EVENT) continue;
        int mix = entry->timelineMode[i];
        if (entry->timelineMode[i] == STATE_MODE_HOLD_MIX || t->type == SKEL_TIMELINE_ATTACHMENT ||
            t->type == SKEL_TIMELINE_DRAW_ORDER)
        {
            mix = kStateModeMixes + entry->ownMixTimelines.Size();
            entry->ownMixTimelines.Push(i);
        }
        entry->timelinePlan.Add(t, mix);
    }
    entry->timelinePlan.Group();
}

void StateComputeModes(SkelAnimationState* state)
{
    state->propertyIds.Clear();
    for (SkelTrackEntry* entry : state->tracks)
    {
        if (entry == nullptr) continue;
        while (entry->mixingFrom != nullptr) entry = entry->mixingFrom;
        for (; entry != nullptr; entry = entry->mixingTo)
        {
            StateComputeHold(state, entry);
            StateIndexMixes(entry);
        }
    }
    state->animationsChanged = false;
}

// Queues the entry's events keyed in (trackLast, trackTime] of its track time (from its start on
// the first application) and a completion at each loop's end or at the animation's end; a long
// step fires at most one loop's worth. Nothing fires when the track time went back.
void StateQueueEvents(SkelAnimationState* state, SkelTrackEntry* entry)
{
    const SkelAnimation* animation = entry->animation;
    bool fresh = !entry->applied;
    double high = entry->trackTime, low = fresh ? 0 : entry->trackLast;
    if (!std::isfinite(high) || !std::isfinite(low) || (!fresh && !(high > low))) return;
    double duration = animation->duration;
    bool inclusive = fresh;
    if (!entry->loop || duration <= 0)
    {
        auto inRange = [&](double t) { return (inclusive ? t >= low : t > low) && t <= high; };
        if (entry->eventTimelines)
            for (const SkelTimeline* t : animation->timelines)
                if (t->type == SKEL_TIMELINE_EVENT)
                    for (int i = 0; i < t->frameCount; ++i)
                        if (inRange(t->FrameTime(i))) state->Queue(SKEL_EVENT_EVENT, entry, t->events[i]);
        if (inRange(duration)) state->Queue(SKEL_EVENT_COMPLETE, entry);
        return;
    }
    if (high - low > duration)
    {
        low = high - duration;
        inclusive = false;
    }
    auto inRange = [&](double t) { return (inclusive ? t >= low : t > low) && t <= high; };
    double first = std::floor(low / duration), last = std::floor(high / duration);
    for (double k = first < 0 ? 0 : first; k <= last && k <= first + 2; ++k)
    {
        double base = k * duration;
        if (entry->eventTimelines)
            for (const SkelTimeline* t : animation->timelines)
                if (t->type == SKEL_TIMELINE_EVENT)
                    for (int i = 0; i < t->frameCount; ++i)
                        if (inRange(base + t->FrameTime(i))) state->Queue(SKEL_EVENT_EVENT, entry, t->events[i]);
        if (inRange(base + duration)) state->Queue(SKEL_EVENT_COMPLETE, entry);
    }
}

void StateMarkApplied(SkelTrackEntry* entry)
{
    entry->trackLast = entry->trackTime;
    entry->applied = true;
}

// Applies the entries `to` mixes from (oldest first) and answers how far `to` has mixed in.
float StateApplyMixingFrom(SkelAnimationState* state, SkelTrackEntry* to, SkelSkeleton* skeleton, SkelMixBlend blend)
{
    SkelTrackEntry* from = to->mixingFrom;
    if (from->mixingFrom != nullptr) StateApplyMixingFrom(state, from, skeleton, blend);
    float mix;
    if (to->mixDuration <= 0)
    {
        mix = 1;
        if (blend == SKEL_MIX_FIRST) blend = SKEL_MIX_SETUP;
    }
    else
    {
        mix = to->mixTime / to->mixDuration;
        mix = mix > 1 ? 1 : mix < 0 ? 0 : mix;
        if (blend != SKEL_MIX_FIRST) blend = SKEL_MIX_REPLACE;
    }
    float time = from->AnimationTime();
    float alphaHold = from->alpha * to->interruptAlpha, alphaMix = alphaHold * (1 - mix);
    bool attachments = mix < from->attachmentThreshold, drawOrder = mix < from->drawOrderThreshold;
    const SkelArray<SkelTimeline*>& timelines = from->animation->timelines;
    SkelArray<SkelTimelineMix>& mixes = state->timelineMixes;
    const SkelArray<int>& own = from->ownMixTimelines;
    mixes.Resize(kStateModeMixes + own.Size());
    // By StateTimelineMode.
    mixes[STATE_MODE_SUBSEQUENT] = {alphaMix, blend, true, true};
    mixes[STATE_MODE_FIRST] = {alphaMix, SKEL_MIX_SETUP, true, true};
    mixes[STATE_MODE_HOLD_SUBSEQUENT] = {alphaHold, blend, true, true};
    mixes[STATE_MODE_HOLD_FIRST] = {alphaHold, SKEL_MIX_SETUP, true, true};
    for (int k = 0; k < own.Size(); ++k)
    {
        int i = own[k];
        const SkelTimeline* t = timelines[i];
        const uint8_t mode = from->timelineMode[i];
        SkelTimelineMix m;
        if (mode != STATE_MODE_HOLD_MIX)
            m = mixes[mode];
        else
        {
            const SkelTrackEntry* holdMix = from->timelineHoldMix[i];
            float held = holdMix->mixDuration > 0 ? 1 - holdMix->mixTime / holdMix->mixDuration : 0;
            m = {alphaHold * (held > 0 ? held : 0), SKEL_MIX_SETUP, true, true};
        }
        if (t->type == SKEL_TIMELINE_ATTACHMENT || t->type == SKEL_TIMELINE_DRAW_ORDER)
        {
            // Below their thresholds, attachment keys and the draw order still apply as keyed. Above,
            // an older entry's give way to what is mixing in (at once, or once the mix passes them).
            bool below = t->type == SKEL_TIMELINE_ATTACHMENT ? attachments : drawOrder;
            m.out = !below;
            if (mode == STATE_MODE_SUBSEQUENT && !below) m.apply = false;
        }
        mixes[kStateModeMixes + k] = m;
    }
    // The total is read once the entry has been applied at full mix (see StateUpdateMixingFrom): it
    // is summed from then on.
    const bool total = mix >= 1 || from->appliedAtFullMix;
    from->totalAlpha = SkelTimeline_ApplyPlan(&from->timelinePlan, skeleton, time, mixes.Data(), total);
    if (mix < from->eventThreshold) StateQueueEvents(state, from);
    StateMarkApplied(from);
    if (mix >= 1) from->appliedAtFullMix = true;
    return mix;
}

// Advances the entries `to` mixes from; true when the oldest of them has mixed out completely.
bool StateUpdateMixingFrom(SkelAnimationState* state, SkelTrackEntry* to, float delta)
{
    SkelTrackEntry* from = to->mixingFrom;
    if (from == nullptr) return true;
    bool finished = StateUpdateMixingFrom(state, from, delta);
    // The mix is over once `from` has been applied with `to` fully in.
    if (to->mixTime >= to->mixDuration && from->appliedAtFullMix)
    {
        // An entry in the middle of a chain that no longer shows goes at once.
        if (from->totalAlpha == 0 || to->mixDuration <= 0)
        {
            to->mixingFrom = from->mixingFrom;
            if (from->mixingFrom != nullptr) from->mixingFrom->mixingTo = to;
            to->interruptAlpha = from->interruptAlpha;
            from->mixingFrom = nullptr;
            state->Queue(SKEL_EVENT_END, from);
            state->animationsChanged = true;
        }
        return finished;
    }
    from->trackTime += delta * from->timeScale;
    to->mixTime += delta;
    return false;
}

SkelTrackEntry* StateExpandToIndex(SkelAnimationState* state, int index)
{
    if (index >= state->tracks.Size()) state->tracks.Resize(index + 1);
    return state->tracks[index];
}

void StateSetCurrent(SkelAnimationState* state, int index, SkelTrackEntry* entry, bool interrupt)
{
    SkelTrackEntry* from = StateExpandToIndex(state, index);
    state->tracks[index] = entry;
    if (from != nullptr)
    {
        if (interrupt) state->Queue(SKEL_EVENT_INTERRUPT, from);
        entry->mixingFrom = from;
        from->mixingTo = entry;
        entry->mixTime = 0;
        // An entry that interrupts a mix keeps the share the interrupted mix had reached.
        if (from->mixingFrom != nullptr && from->mixDuration > 0)
            entry->interruptAlpha *= std::fmin(1.0f, from->mixTime / from->mixDuration);
    }
    state->Queue(SKEL_EVENT_START, entry);
    state->animationsChanged = true;
}

void StateDisposeNow(SkelAnimationState* state)
{
    for (SkelTrackEntry* entry : state->tracks)
        StateFreeChain(entry);
    // Entries that have left their tracks wait in the queue for their end notification.
    for (const SkelAnimationState::QueuedNotification& n : state->queue)
        if (n.type == SKEL_EVENT_END || n.type == SKEL_EVENT_DISPOSE) SkelDelete(n.entry);
    SkelAnimation::Dispose(state->emptyAnimation);
    SkelDelete(state);
}
SkelTrackEntry* StateNewEntry(SkelAnimationState* state, int trackIndex, SkelAnimation* animation, bool loop,
                              const SkelTrackEntry* last)
{
    SkelTrackEntry* entry = SkelNew<SkelTrackEntry>();
    entry->animation = animation;
    entry->trackIndex = trackIndex;
    entry->loop = loop;
    entry->timeScale = 1;
    entry->alpha = 1;
    entry->interruptAlpha = 1;
    entry->trackLast = -1;
    entry->trackEnd = FLT_MAX;
    entry->mixDuration = last != nullptr ? state->data->GetMix(last->animation, animation) : 0;
    return entry;
}

// The track time at which the entry completes its current loop (or the animation, or now when it
// has already played it through).
float StateTrackComplete(const SkelTrackEntry* entry)
{
    float duration = entry->animation->duration;
    if (duration != 0)
    {
        if (entry->loop) return duration * (1 + std::floor(entry->trackTime / duration));
        if (entry->trackTime < duration) return duration;
    }
    return entry->trackTime;
}
} // namespace

float SkelTrackEntry::AnimationTime() const
{
    float duration = animation->duration;
    if (loop && duration > 0)
    {
        float t = std::fmod(trackTime, duration);
        return t < 0 ? t + duration : t;
    }
    return trackTime < duration ? trackTime : duration;
}

SkelAnimationStateData* SkelAnimationStateData::Create(SkelSkeletonData* skeletonData)
{
    SkelAnimationStateData* data = SkelNew<SkelAnimationStateData>();
    data->skeletonData = skeletonData;
    return data;
}

void SkelAnimationStateData::Dispose(SkelAnimationStateData* data)
{
    SkelDelete(data);
}

void SkelAnimationStateData::SetMix(SkelAnimation* from, SkelAnimation* to, float duration)
{
    if (from == nullptr || to == nullptr) return;
    for (SkelMix& mix : mixes)
        if (mix.from == from && mix.to == to)
        {
            mix.duration = duration;
            return;
        }
    mixes.Push({from, to, duration});
}

bool SkelAnimationStateData::SetMixByName(const char* from, const char* to, float duration)
{
    SkelAnimation* a = skeletonData != nullptr ? skeletonData->FindAnimation(from) : nullptr;
    SkelAnimation* b = skeletonData != nullptr ? skeletonData->FindAnimation(to) : nullptr;
    if (a == nullptr || b == nullptr) return false;
    SetMix(a, b, duration);
    return true;
}

float SkelAnimationStateData::GetMix(const SkelAnimation* from, const SkelAnimation* to) const
{
    for (const SkelMix& mix : mixes)
        if (mix.from == from && mix.to == to) return mix.duration;
    return defaultMix;
}

SkelAnimationState* SkelAnimationState::Create(SkelAnimationStateData* data)
{
    if (data == nullptr) return nullptr;
    SkelAnimationState* state = SkelNew<SkelAnimationState>();
    state->data = data;
    state->timeScale = 1;
    state->emptyAnimation = SkelAnimation::Create("<empty>", 0);
    return state;
}

void SkelAnimationState::Dispose(SkelAnimationState* state)
{
    if (state == nullptr) return;
    if (state->draining)
    {
        state->disposeAfterDrain = true;
        return;
    }
    StateDisposeNow(state);
}

void SkelAnimationState::Queue(SkelEventType type, SkelTrackEntry* entry, SkelEvent* event)
{
    queue.Push({type, entry, event});
}

void SkelAnimationState::Drain()
{
    if (draining) return;
    draining = true;
    // The listener may queue more; they are delivered in this same round.
    for (int i = 0; i < queue.Size(); ++i)
    {
        QueuedNotification n = queue[i];
        auto deliver = [&](SkelEventType type) {
            if (n.entry->listener != nullptr) n.entry->listener(this, type, n.entry, n.event);
            if (listener != nullptr) listener(this, type, n.entry, n.event);
        };
        deliver(n.type);
        if (n.type == SKEL_EVENT_END || n.type == SKEL_EVENT_DISPOSE)
        {
            if (n.type == SKEL_EVENT_END) deliver(SKEL_EVENT_DISPOSE);
            SkelDelete(n.entry);
        }
    }
    queue.Clear();
    draining = false;
    if (disposeAfterDrain) StateDisposeNow(this);
}

void SkelAnimationState::Update(float delta)
{
    delta *= timeScale;
    for (int i = 0; i < tracks.Size(); ++i)
    {
        SkelTrackEntry* current = tracks[i];
        if (current == nullptr) continue;
        float currentDelta = delta * current->timeScale;
        if (current->delay > 0)
        {
            // Started by a delay of its own: it waits, then plays what is left of this step.
            current->delay -= currentDelta;
            if (current->delay > 0) continue;
            currentDelta = -current->delay;
            current->delay = 0;
        }
        if (SkelTrackEntry* next = current->next)
        {
            // The queued entry starts once the current one's track time passes its delay, as far
            // into its own time as the current one went past it.
            float nextTime = current->trackLast - next->delay;
            if (current->applied && nextTime >= 0)
            {
                next->delay = 0;
                next->trackTime += current->timeScale == 0 ? 0 : (nextTime / current->timeScale + delta) * next->timeScale;
                current->trackTime += currentDelta;
                current->next = nullptr;
                next->previous = nullptr;
                StateSetCurrent(this, i, next, true);
                for (SkelTrackEntry* e = next; e->mixingFrom != nullptr; e = e->mixingFrom) e->mixTime += delta;
                continue;
            }
        }
        else if (current->applied && current->trackLast >= current->trackEnd && current->mixingFrom == nullptr)
        {
            tracks[i] = nullptr;
            Queue(SKEL_EVENT_END, current);
            animationsChanged = true;
            continue;
        }
        if (current->mixingFrom != nullptr && StateUpdateMixingFrom(this, current, delta))
        {
            // Every entry it mixed from has mixed out.
            SkelTrackEntry* from = current->mixingFrom;
            current->mixingFrom = nullptr;
            if (from != nullptr) from->mixingTo = nullptr;
            while (from != nullptr)
            {
                SkelTrackEntry* older = from->mixingFrom;
                from->mixingFrom = nullptr;
                Queue(SKEL_EVENT_END, from);
                from = older;
            }
            animationsChanged = true;
        }
        current->trackTime += currentDelta;
    }
    Drain();
}

bool SkelAnimationState::Apply(SkelSkeleton* skeleton)
{
    if (skeleton == nullptr) return false;
    if (animationsChanged) StateComputeModes(this);
    bool applied = false;
    for (int i = 0; i < tracks.Size(); ++i)
    {
        SkelTrackEntry* current = tracks[i];
        if (current == nullptr || current->delay > 0) continue;
        applied = true;
        SkelMixBlend blend = i == 0 ? SKEL_MIX_FIRST : SKEL_MIX_REPLACE;
        float mix = current->alpha;
        if (current->mixingFrom != nullptr)
            mix *= StateApplyMixingFrom(this, current, skeleton, blend);
        else if (current->trackTime >= current->trackEnd)
            mix = 0;
        float time = current->AnimationTime();
        const SkelArray<int>& own = current->ownMixTimelines;
        // Every timeline but the subsequent ones (which a lower track or an older entry keys too)
        // mixes from the setup pose, unless on the first track at full strength.
        SkelMixBlend firstBlend = i == 0 && mix == 1 ? blend : SKEL_MIX_SETUP;
        timelineMixes.Resize(kStateModeMixes + own.Size());
        timelineMixes[STATE_MODE_SUBSEQUENT] = {mix, blend, false, true};
        for (int mode = STATE_MODE_FIRST; mode < kStateModeMixes; ++mode)
            timelineMixes[mode] = {mix, firstBlend, false, true};
        for (int k = 0; k < own.Size(); ++k)
        {
            bool subsequent = current->timelineMode[own[k]] == STATE_MODE_SUBSEQUENT;
            timelineMixes[kStateModeMixes + k] = {mix, subsequent ? blend : firstBlend, false, true};
        }
        SkelTimeline_ApplyPlan(&current->timelinePlan, skeleton, time, timelineMixes.Data(), false);
        StateQueueEvents(this, current);
        StateMarkApplied(current);
    }
    Drain();
    return applied;
}

SkelTrackEntry* SkelAnimationState::SetAnimation(int trackIndex, SkelAnimation* animation, bool loop)
{
    if (animation == nullptr || trackIndex < 0 || trackIndex >= kStateMaxTracks) return nullptr;
    bool interrupt = true;
    SkelTrackEntry* current = StateExpandToIndex(this, trackIndex);
    if (current != nullptr) StateDisposeNext(this, current);
    if (current != nullptr && !current->applied)
    {
        // Never shown: it is dropped rather than mixed from.
        tracks[trackIndex] = current->mixingFrom;
        if (current->mixingFrom != nullptr) current->mixingFrom->mixingTo = nullptr;
        current->mixingFrom = nullptr;
        Queue(SKEL_EVENT_INTERRUPT, current);
        Queue(SKEL_EVENT_END, current);
        current = tracks[trackIndex];
        interrupt = false;
    }
    SkelTrackEntry* entry = StateNewEntry(this, trackIndex, animation, loop, current);
    StateSetCurrent(this, trackIndex, entry, interrupt);
    return entry;
}

SkelTrackEntry* SkelAnimationState::SetAnimationByName(int trackIndex, const char* name, bool loop)
{
    SkelAnimation* animation = data->skeletonData != nullptr ? data->skeletonData->FindAnimation(name) : nullptr;
    return SetAnimation(trackIndex, animation, loop);
}

SkelTrackEntry* SkelAnimationState::SetEmptyAnimation(int trackIndex, float mixDuration)
{
    SkelTrackEntry* entry = SetAnimation(trackIndex, emptyAnimation, false);
    if (entry == nullptr) return nullptr;
    entry->mixDuration = mixDuration;
    entry->trackEnd = mixDuration;
    return entry;
}

SkelTrackEntry* SkelAnimationState::AddAnimation(int trackIndex, SkelAnimation* animation, bool loop, float delay)
{
    if (animation == nullptr || trackIndex < 0 || trackIndex >= kStateMaxTracks || !std::isfinite(delay)) return nullptr;
    SkelTrackEntry* last = StateExpandToIndex(this, trackIndex);
    if (last == nullptr)
    {
        // An empty track plays it at once, after its own delay.
        SkelTrackEntry* entry = SetAnimation(trackIndex, animation, loop);
        if (entry != nullptr) entry->delay = delay > 0 ? delay : 0;
        return entry;
    }
    while (last->next != nullptr) last = last->next;
    SkelTrackEntry* entry = StateNewEntry(this, trackIndex, animation, loop, last);
    last->next = entry;
    entry->previous = last;
    if (delay <= 0) delay = std::fmax(delay + StateTrackComplete(last) - entry->mixDuration, 0.0f);
    entry->delay = delay;
    return entry;
}

SkelTrackEntry* SkelAnimationState::AddAnimationByName(int trackIndex, const char* name, bool loop, float delay)
{
    SkelAnimation* animation = data->skeletonData != nullptr ? data->skeletonData->FindAnimation(name) : nullptr;
    return AddAnimation(trackIndex, animation, loop, delay);
}

SkelTrackEntry* SkelAnimationState::AddEmptyAnimation(int trackIndex, float mixDuration, float delay)
{
    SkelTrackEntry* entry = AddAnimation(trackIndex, emptyAnimation, false, delay <= 0 ? delay - mixDuration : delay);
    if (entry == nullptr) return nullptr;
    entry->mixDuration = mixDuration;
    entry->trackEnd = mixDuration;
    return entry;
}

void SkelAnimationState::ClearTrack(int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= tracks.Size() || tracks[trackIndex] == nullptr) return;
    SkelTrackEntry* entry = tracks[trackIndex];
    tracks[trackIndex] = nullptr;
    StateDisposeNext(this, entry);
    while (entry != nullptr)
    {
        SkelTrackEntry* from = entry->mixingFrom;
        entry->mixingFrom = nullptr;
        entry->mixingTo = nullptr;
        Queue(SKEL_EVENT_END, entry);
        entry = from;
    }
    animationsChanged = true;
}

void SkelAnimationState::ClearTracks()
{
    for (int i = 0; i < tracks.Size(); ++i) ClearTrack(i);
    tracks.Clear();
}

SkelTrackEntry* SkelAnimationState::GetCurrent(int trackIndex) const
{
    return trackIndex >= 0 && trackIndex < tracks.Size() ? tracks[trackIndex] : nullptr;
}
