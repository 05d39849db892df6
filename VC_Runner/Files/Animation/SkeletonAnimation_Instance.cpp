// Skeleton instances: life cycle, animations and tracks, image frames to animation time, and the
// animation events delivered to script code.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelAnimationState.h"
#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelBounds.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Platform/ConsoleOutput.h"
#include "Run/Run_Event.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Tables.h"
#include "Support/Support_FrameRate.h"

namespace
{
// Both numbers are subtypes of EVENT_OTHER: Update raises 58 on the instance it is given, and
// SkeletonInstance_PostEvent raises 59 on the drawing instance.
constexpr int32_t kSkeletonEventAnimationUpdate = 58;
constexpr int32_t kSkeletonEventAnimationEvent = 59;

// The game's frame rate, 30 when the clock gives none.
double SkeletonGameRate()
{
    const double rate = g_FrameRate.Get();
    return rate > 0 ? rate : 30.0;
}

// Frames per second of a skeleton drawn for `sprite`: its playback speed in frames per second,
// else the game's rate. A speed of 0 or less would stop time altogether, so it takes the game's.
double SkeletonFrameRate(const CSprite* sprite)
{
    if (sprite != nullptr && sprite->playbackSpeedType != 1 && sprite->playbackSpeed > 0)
        return sprite->playbackSpeed;
    return SkeletonGameRate();
}

// The game rate as a whole number, as the frame queries take it.
int32_t SkeletonWholeRate()
{
    // The cast truncates, so 59.94 becomes 59, and unlike SkeletonGameRate there is no fallback to
    // 30. A result of 0 is possible, and callers that divide by it must check first.
    return static_cast<int32_t>(g_FrameRate.Get());
}

// Turns one runtime event into a script event. The details travel in a temporary map that scripts
// reach through g_EventMaps.eventData, valid only while the event runs.
void SkeletonInstance_PostEvent(SkelTrackEntry* entry, SkelEvent* event)
{
    // The listener carries no game instance, so the target is whatever g_DrawingInstance holds at
    // that moment. SyncWithInstance sets it for this purpose; with none set, the event is dropped.
    Instance* target = g_DrawingInstance;
    if (target == nullptr || event == nullptr) return;
    const SkelEventData* data = event->data;
    const char* name = data != nullptr && data->name != nullptr ? data->name : "";
    // The string on the fired event wins over the default in its event data, and an empty string
    // stands in when neither is set.
    const char* text = event->stringValue != nullptr                     ? event->stringValue
                       : data != nullptr && data->stringValue != nullptr ? data->stringValue
                                                                         : "";
    // Each of the 5 entries is a key, a number and a string: numeric entries pass a null string,
    // text entries pass 0.0 as the number.
    const int32_t map = DsMap_CreateFromTriples(
        5, "name", 0.0, name, "track", static_cast<double>(entry != nullptr ? entry->trackIndex : 0),
        static_cast<const char*>(nullptr), "integer", static_cast<double>(event->intValue),
        static_cast<const char*>(nullptr), "float", static_cast<double>(event->floatValue),
        static_cast<const char*>(nullptr), "string", 0.0, text);
    g_EventMaps.eventData = map;
    PerformEventOnInstance(target, target, EVENT_OTHER, kSkeletonEventAnimationEvent);
    {
        // The lock covers only the destruction of the map. It is taken after the script event has
        // returned, so no script runs while it is held.
        DsMutexScope lock;
        DsMap_Destroy(map);
    }
    g_EventMaps.eventData = -1;
}

void SkeletonInstance_AnimationListener(SkelAnimationState*, SkelEventType type, SkelTrackEntry* entry,
                                        SkelEvent* event)
{
    if (type == SKEL_EVENT_EVENT) SkeletonInstance_PostEvent(entry, event);
}

// Rewinds an entry's mixing-from chain by t (negative) seconds, deepest first.
void SkeletonRewindMixingFrom(SkelTrackEntry* entry, float t)
{
    // Recursion reaches the oldest entry of the chain first. Track times stop at 0 instead of
    // wrapping, while mixTime grows by the size of t, so a crossfade still moves forward when the
    // animation runs backward.
    SkelTrackEntry* from = entry->mixingFrom;
    if (from == nullptr) return;
    SkeletonRewindMixingFrom(from, t);
    from->trackTime = std::max(0.0f, from->trackTime + t * from->timeScale);
    entry->mixTime += std::fabs(t);
}
} // namespace

// ---- pins ----------------------------------------------------------------------------------------

SkeletonInstancePin::SkeletonInstancePin(CSkeletonInstance* instance) : m_instance(instance)
{
    // Pins nest: each one adds to the count, and the skeleton stays allocated until the last is
    // gone, even if a script destroys it meanwhile.
    if (m_instance != nullptr) ++m_instance->pins;
}

SkeletonInstancePin::~SkeletonInstancePin()
{
    if (m_instance == nullptr) return;
    // The last pin carries out a deletion that Destroy had to postpone. After a pinned method
    // returns, the skeleton may therefore no longer exist.
    if (--m_instance->pins == 0 && m_instance->destroyPending) delete m_instance;
}

// Deletes at once when nothing pins the skeleton, otherwise only marks it. Code that runs script
// events relies on this to finish without its object vanishing, so skeletons should be released
// here and not with a plain delete.
void CSkeletonInstance::Destroy(CSkeletonInstance* instance)
{
    if (instance == nullptr) return;
    if (instance->pins > 0)
        instance->destroyPending = true;
    else
        delete instance;
}

// ---- life cycle ----------------------------------------------------------------------------------

CSkeletonInstance::CSkeletonInstance(const CSkeletonSprite* skeletonSprite) : data(skeletonSprite)
{
    // A null sprite leaves an empty shell with no skeleton, which is what Clone starts from before
    // CopyFrom fills it.
    if (skeletonSprite != nullptr && skeletonSprite->skeletonData != nullptr)
        Init(skeletonSprite->skeletonData);
}

CSkeletonInstance* CSkeletonInstance::Create(const CSprite* sprite)
{
    if (sprite == nullptr || sprite->skeleton == nullptr) return nullptr;
    return new CSkeletonInstance(sprite->skeleton);
}

CSkeletonInstance* CSkeletonInstance::Clone() const
{
    auto* copy = new CSkeletonInstance(nullptr);
    copy->data = data;
    copy->CopyFrom(this);
    return copy;
}

// Builds the runtime objects in dependency order: the state needs its mix data, and both need the
// skeleton data. It stops at the first failure and leaves the later pointers unset, which is why
// other methods test skeleton and state before use. A non-null state thus implies a non-null
// stateData.
void CSkeletonInstance::Init(SkelSkeletonData* skeletonDataIn)
{
    Skel_SetYDown(true);
    skeletonData = skeletonDataIn;
    skeleton = SkelSkeleton::Create(skeletonData);
    if (skeleton == nullptr) return;
    stateData = SkelAnimationStateData::Create(skeletonData);
    if (stateData == nullptr) return;
    state = SkelAnimationState::Create(stateData);
    if (state == nullptr) return;
    state->rendererObject = this;
    state->listener = SkeletonInstance_AnimationListener;
    // A null name on track 0 selects the first animation of the data, so a new skeleton starts out
    // looping it.
    if (skeletonData->animations.Size() > 0) SetAnimationExt(nullptr, 0, true, nullptr);
    SetSkin(nullptr);
    bounds = SkelBounds::Create();
}

CSkeletonInstance::~CSkeletonInstance()
{
    if (customSkin != nullptr)
    {
        // The skeleton must let go of the custom skin before the reference is released, or it
        // would keep pointing at a skin that may be gone.
        if (skeleton != nullptr) skeleton->SetSkin(nullptr);
        SkeletonSkinObject_Release(customSkin);
        customSkin = nullptr;
    }
    if (state != nullptr)
    {
        // The state goes before the mix data it was created from. The else branch covers an Init
        // that stopped between creating the two.
        SkelAnimationState::Dispose(state);
        SkelAnimationStateData::Dispose(stateData);
    }
    else
        SkelAnimationStateData::Dispose(stateData);
    if (skeleton != nullptr)
    {
        SkelBounds::Dispose(bounds);
        SkelSkeleton::Dispose(skeleton);
    }
    // customAtlases and customAttachments run in parallel: entry i of one belongs to entry i of
    // the other, so both must grow and shrink together.
    for (size_t i = 0; i < customAttachments.size(); ++i)
    {
        SkelAtlas::Dispose(customAtlases[i]);
        SkelAttachment_Release(customAttachments[i]);
    }
}

// Rebuilds the source's setup on a fresh skeleton instead of sharing pointers, looking up
// animations, skins and attachments by name. Track times are not copied one by one; the closing
// Update moves the new state to the source's frame.
void CSkeletonInstance::CopyFrom(const CSkeletonInstance* source)
{
    if (source == nullptr || source->skeletonData == nullptr) return;
    Init(source->skeletonData);
    if (skeleton == nullptr || source->skeleton == nullptr) return;
    if (source->state != nullptr)
        for (int32_t t = 0; t < source->state->TrackCount(); ++t)
            if (const SkelTrackEntry* e = source->state->GetCurrent(t);
                e != nullptr && e->animation != nullptr)
                SetAnimationExt(e->animation->name, t, true, nullptr);
    if (source->customSkin != nullptr)
        SetSkinObject(source->customSkin);
    else
        SetSkin(source->skeleton->skin != nullptr ? source->skeleton->skin->name : "");
    // Custom attachments are recreated before the slots are filled, because a slot below may name
    // one of them. Only region attachments that still have an atlas page can be rebuilt; others
    // are skipped.
    for (SkelAttachment* a : source->customAttachments)
    {
        if (a->type != SKEL_ATTACHMENT_REGION) continue;
        const auto* region = static_cast<const SkelRegionAttachment*>(a);
        const auto* atlasRegion = static_cast<const SkelAtlasRegion*>(region->rendererObject);
        if (atlasRegion == nullptr || atlasRegion->page == nullptr) continue;
        const auto* record = static_cast<const SkeletonPageTexture*>(atlasRegion->page->rendererObject);
        CreateCustomAttachment(a->name, atlasRegion->page->name, SkeletonPageTexture_GetTexture(record),
                               atlasRegion->width, atlasRegion->height, false, atlasRegion->u, atlasRegion->v,
                               atlasRegion->u2, atlasRegion->v2, region->x, region->y, region->scaleX,
                               region->scaleY, region->rotation, a->color.r, a->color.g, a->color.b,
                               a->color.a);
    }
    for (const SkelSlotData* slotData : skeletonData->slots)
    {
        const SkelSlot* theirs = source->skeleton->FindSlot(slotData->name);
        if (theirs != nullptr && theirs->attachment != nullptr)
            SetAttachment(slotData->name, theirs->attachment->name, false);
    }
    if (stateData != nullptr && source->stateData != nullptr)
        for (int32_t i = 0; i < source->stateData->MixCount(); ++i)
        {
            const SkelMix& mix = source->stateData->Mix(i);
            stateData->SetMix(mix.from, mix.to, mix.duration);
        }
    drawCollision = source->drawCollision;
    // Forces Update to pose the copy even when frame and transform already match. The null
    // instance means no animation update event is raised for a copy.
    dirty = true;
    Update(nullptr, nullptr, source->frame, source->skeleton->x, source->skeleton->y,
           source->skeleton->scaleX, source->skeleton->scaleY, source->angle);
    // Forgets the playback direction of that jump, so the copy's first real step is not taken for
    // a loop wrap.
    direction = 0;
    dirty = false;
}

// ---- animations ----------------------------------------------------------------------------------

void CSkeletonInstance::AdvanceState(float seconds)
{
    if (state != nullptr) state->Update(seconds);
}

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, Instance* instance)
{
    return SetAnimationExt(name, 0, loop, instance);
}

// Returns true only when track 0 starts a crossfade. False covers failure, an immediate switch,
// and any success on another track, so it can't serve as an error check.
bool CSkeletonInstance::SetAnimationExt(const char* name, int32_t track, bool loop, Instance* instance)
{
    if (skeletonData == nullptr || state == nullptr || track < 0) return false;
    Skel_SetYDown(true);
    // Only track 0 has a default; a null name on a higher track finds no animation and returns
    // false.
    if (name == nullptr && track == 0)
    {
        if (skeletonData->animations.Size() == 0) return false;
        name = skeletonData->animations[0]->name;
    }
    SkelAnimation* animation = name != nullptr ? skeletonData->FindAnimation(name) : nullptr;
    if (animation == nullptr) return false;
    // With no mix time between the two animations, the track is emptied first so the new one
    // doesn't blend out of the old. An instance whose image_speed is 0 gets a 0.001 second step,
    // since its own playback would not move the state on.
    if (const SkelTrackEntry* current = state->GetCurrent(track);
        current != nullptr && current->animation != nullptr &&
        stateData->GetMix(current->animation, animation) == 0)
    {
        state->SetEmptyAnimation(track, 0);
        if (instance != nullptr && instance->image_speed == 0) AdvanceState(0.001f);
    }
    SkelTrackEntry* entry = state->SetAnimation(track, animation, loop);
    if (track != 0) return false;
    const bool mixes = entry != nullptr && entry->mixDuration > 0;
    // An immediate switch restarts at frame 0 and asks for a new pose. During a crossfade the
    // frame is kept, so the next Update still measures its step from the old position.
    if (!mixes)
    {
        frame = 0;
        dirty = true;
    }
    currentAnimation = animation;
    return mixes;
}

const char* CSkeletonInstance::GetAnimationName(int32_t track) const
{
    if (state == nullptr || track < 0) return "";
    const SkelTrackEntry* e = state->GetCurrent(track);
    return e != nullptr && e->animation != nullptr ? e->animation->name : "";
}

// With setEmpty the track fades to an empty animation over mixDuration; otherwise it is cleared
// and mixDuration is ignored.
void CSkeletonInstance::ClearTrack(int32_t track, bool setEmpty, float mixDuration)
{
    if (state == nullptr || track < 0 || track >= state->TrackCount()) return;
    if (setEmpty)
        state->SetEmptyAnimation(track, mixDuration);
    else
        state->ClearTrack(track);
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration)
{
    if (stateData != nullptr && from != nullptr && to != nullptr) stateData->SetMixByName(from, to, duration);
}

double CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    const SkelAnimation* a =
        skeletonData != nullptr && name != nullptr ? skeletonData->FindAnimation(name) : nullptr;
    if (a == nullptr)
    {
        g_ConsoleOutput.Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0;
    }
    return a->duration;
}

int32_t CSkeletonInstance::GetAnimationFrames(const char* name) const
{
    const SkelAnimation* a =
        skeletonData != nullptr && name != nullptr ? skeletonData->FindAnimation(name) : nullptr;
    if (a == nullptr)
    {
        g_ConsoleOutput.Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0;
    }
    return static_cast<int32_t>(SkeletonWholeRate() * static_cast<double>(a->duration) + 0.5);
}

// Lists the frame of each key with the given event name, at the game's rate and without rounding:
// a key at 0.5 seconds with a rate of 60 gives 30. Every failure returns an empty list and differs
// only in the warning.
std::vector<float> CSkeletonInstance::GetEventFrames(const char* animation, const char* event) const
{
    const char* a = animation != nullptr ? animation : "";
    const char* e = event != nullptr ? event : "";
    const SkelAnimation* found = skeletonData != nullptr ? skeletonData->FindAnimation(a) : nullptr;
    if (found == nullptr)
    {
        g_ConsoleOutput.Output("WARNING: Could not find animation \"%s\"\n", a);
        return {};
    }
    if (found->timelines.Size() == 0)
    {
        g_ConsoleOutput.Output("WARNING: Animation \"%s\" has no timelines\n", a);
        return {};
    }
    const SkelTimeline* events = nullptr;
    // Only the first event timeline is searched.
    for (const SkelTimeline* t : found->timelines)
        if (t->type == SKEL_TIMELINE_EVENT)
        {
            events = t;
            break;
        }
    if (events == nullptr)
    {
        g_ConsoleOutput.Output("WARNING: Could not find any events in animation \"%s\"\n", a);
        return {};
    }
    std::vector<float> frames;
    frames.reserve(static_cast<size_t>(events->frameCount));
    const double rate = g_FrameRate.Get();
    // Both bounds are needed because the frame count and the event array are separate values.
    for (int32_t k = 0; k < events->frameCount && k < events->events.Size(); ++k)
    {
        const SkelEvent* ev = events->events[k];
        if (ev != nullptr && ev->data != nullptr && ev->data->name != nullptr &&
            std::strcmp(ev->data->name, e) == 0)
            frames.push_back(static_cast<float>(ev->time * rate));
    }
    if (frames.empty())
        g_ConsoleOutput.Output("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", e, a);
    return frames;
}

// Length in image frames at the sprite's own speed, the unit Update works in: 2 seconds at 15
// frames per second gives 30. It is fractional and can differ from GetAnimationFrames.
float CSkeletonInstance::GetAnimationFrameCount(const CSprite* sprite, int32_t track) const
{
    if (state == nullptr || track < 0) return 0;
    const SkelTrackEntry* e = state->GetCurrent(track);
    if (e == nullptr || e->animation == nullptr) return 0;
    return static_cast<float>(e->animation->duration * SkeletonFrameRate(sprite));
}

float CSkeletonInstance::GetFrame(int32_t track) const
{
    const int32_t r = SkeletonWholeRate();
    if (state == nullptr || track < 0 || r <= 0) return 0;
    const SkelTrackEntry* e = state->GetCurrent(track);
    if (e == nullptr || e->animation == nullptr) return 0;
    // Track time keeps growing over loops, so it is wrapped to the animation's length: 2.5 seconds
    // into a 2 second animation at 30 gives 75, wrapped at 60 to 15.
    return WrapFloat(e->trackTime * static_cast<float>(r), e->animation->duration * static_cast<float>(r));
}

void CSkeletonInstance::SetFrame(int32_t track, float value)
{
    // The check on r also protects the division below from a zero rate.
    const int32_t r = SkeletonWholeRate();
    if (state == nullptr || track < 0 || r <= 0) return;
    SkelTrackEntry* e = state->GetCurrent(track);
    if (e == nullptr || e->animation == nullptr) return;
    e->trackTime = WrapFloat(value, e->animation->duration * static_cast<float>(r)) / static_cast<float>(r);
    // The frame field stays as it was, so without this flag the next Update could see no change
    // and keep the old pose.
    dirty = true;
}

bool CSkeletonInstance::IsLooping(int32_t track) const
{
    if (state == nullptr || track < 0) return false;
    const SkelTrackEntry* e = state->GetCurrent(track);
    return e != nullptr && e->loop;
}

// A looping entry never counts as finished, and neither does an empty track.
bool CSkeletonInstance::IsFinished(int32_t track) const
{
    if (state == nullptr || track < 0) return false;
    const SkelTrackEntry* e = state->GetCurrent(track);
    if (e == nullptr || e->animation == nullptr || e->loop) return false;
    return e->trackTime >= e->animation->duration;
}

// ---- posing --------------------------------------------------------------------------------------

void CSkeletonInstance::RefreshBounds()
{
    if (skeleton == nullptr || bounds == nullptr) return;
    Skel_SetYDown(true);
    // World transforms must be current before the bounds are measured. The angle is held in this
    // object and not set on the skeleton, so the boxes are turned about its position afterwards.
    skeleton->UpdateWorldTransform();
    bounds->Update(skeleton, true);
    SkeletonBounds_Rotate(bounds, -angle, skeleton->x, skeleton->y);
}

// Moves the animation to frameIn, applies the transform and refreshes the bounds. Returns true
// when a new pose was applied. Script events can run inside, so the pin keeps the object alive and
// Dead() is checked before members are used again.
bool CSkeletonInstance::Update(Instance* instance, const CSprite* sprite, float frameIn, float x, float y,
                               float xscale, float yscale, float angleIn)
{
    if (skeleton == nullptr) return false;
    Skel_SetYDown(true);
    SkeletonInstancePin pin(this);
    // Frames compare with a small tolerance, while position, scale and angle must match exactly.
    const bool change = dirty || std::fabs(static_cast<double>(frame) - frameIn) > 1e-5 || x != skeleton->x ||
                        y != skeleton->y || xscale != skeleton->scaleX || yscale != skeleton->scaleY ||
                        angleIn != angle;
    bool result = false;
    // Without an instance an unchanged skeleton costs nothing more. With one, the update event and
    // the bounds refresh still happen.
    if (!change && instance == nullptr) return false;
    if (change)
    {
        if (instance != nullptr && sprite == nullptr) sprite = Sprite_Data(instance->sprite_index);
        const double rate = SkeletonFrameRate(sprite);
        const float length = GetAnimationFrameCount(sprite, 0);
        const float prev = frame;
        // Covers track 0 having no animation or one of zero length, where frames can't be turned
        // into a step; other tracks still advance by one second.
        if (dirty && length == 0)
            AdvanceState(1.0f);
        else if (std::fabs(prev - frameIn) > 1e-5 && prev != frameIn)
        {
            const float jump = std::fabs(frameIn - prev);
            // A jump of less than half the length sets the direction for the next call; a longer
            // one looks like a wrap or a seek and clears it.
            const int32_t newDirection = jump < length / 2 ? (prev < frameIn ? 1 : -1) : 0;
            float d;
            // Follows a loop wrap in the direction last played. With length 30 and direction 1,
            // going from 28 to 2 gives 30 + 2 - 28 = 4 frames forward, not 26 back. With direction
            // -1, going from 1 to 29 gives 29 - 31 = -2.
            if (direction >= 1 && prev > frameIn)
                d = length + frameIn - prev;
            else if (direction < 0 && prev < frameIn)
                d = frameIn - (prev + length);
            else
                d = frameIn - prev;
            const float t = static_cast<float>(d * (1.0 / rate));
            if (t >= 0)
                AdvanceState(t);
            else if (state != nullptr)
            {
                // Backward steps are written into the track times of every track by hand, each
                // with its mixing chain.
                for (int32_t i = 0; i < state->TrackCount(); ++i)
                {
                    SkelTrackEntry* e = state->tracks[i];
                    if (e == nullptr) continue;
                    e->trackTime += t;
                    SkeletonRewindMixingFrom(e, t);
                    if (e->trackTime < 0)
                    {
                        const float duration = e->animation != nullptr ? e->animation->duration : 0;
                        // A looping entry of no length rewinds to its start.
                        e->trackTime =
                            e->loop && duration > 0 ? duration - std::fmod(-e->trackTime, duration) : 0.0f;
                    }
                }
                // A zero step lets the state process the rewritten times without moving them.
                AdvanceState(0);
            }
            frame = WrapFloat(frameIn, length);
            direction = newDirection;
        }
        else if (dirty && prev == frameIn)
            AdvanceState(0);
        if (state != nullptr && !pin.Dead())
        {
            state->Apply(skeleton);
            ++applyCount;
        }
        // Applying the state can deliver events to scripts that destroy this skeleton. Returning
        // here drops the pin, which then deletes the object.
        if (pin.Dead()) return false;
        skeleton->x = x;
        skeleton->y = y;
        skeleton->scaleX = xscale;
        skeleton->scaleY = yscale;
        angle = angleIn;
        dirty = false;
        result = true;
    }
    // Raised after the pose is applied but before world transforms are computed, so bone changes
    // made by the script are included in RefreshBounds.
    if (instance != nullptr && instance->m_objectKind == OBJECT_KIND_INSTANCE)
        PerformEventOnInstance(instance, instance, EVENT_OTHER, kSkeletonEventAnimationUpdate);
    if (pin.Dead()) return result;
    RefreshBounds();
    return result;
}

// Poses the skeleton from the instance's current image frame and transform. The instance is not
// passed to Update, so the animation update event is not raised here, yet animation events still
// reach it through g_DrawingInstance.
bool CSkeletonInstance::SyncWithInstance(Instance* instance)
{
    if (instance == nullptr) return false;
    // The pending advance is added once and cleared before Update, so it can't be counted again by
    // a later call.
    const float value = instance->GetImageIndex() + instance->pendingFrameAdvance;
    instance->pendingFrameAdvance = 0;
    Instance* saved = g_DrawingInstance;
    g_DrawingInstance = instance;
    // Puts the previous drawing instance back on return. It uses only its own copy, so it works
    // even if Update ended by deleting this skeleton.
    struct Restore
    {
        Instance* saved;
        ~Restore() { g_DrawingInstance = saved; }
    } restore{saved};
    return Update(nullptr, Sprite_Data(instance->sprite_index), value, instance->x, instance->y,
                  instance->image_xscale, instance->image_yscale, instance->image_angle);
}
