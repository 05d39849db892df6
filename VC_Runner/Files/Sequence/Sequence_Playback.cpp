/*
 * Plays the sequences of a room's layer elements, one step per update. For an element it binds the
 * instance's resources once, advances and wraps the play head, then walks the track tree, keeping
 * a parallel tree of evaluation nodes with the parameters and matrix of each track. Each track
 * kind then acts on its node: sounds, game instances, particles, text effects or a nested
 * sequence, which is walked by the same function. Bound resources are found by the path of tracks,
 * keyframes and data being evaluated, so the levels pushed here must match those present at
 * binding. Message and moment events are queued during the walk and dispatched only after every
 * element has been evaluated.
 */
#include "Sequence/Sequence_Playback.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "Graphics/Graphics_Matrix.h"
#include "Instance/Instance.h"
#include "Particle/Particle_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_Instance.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Track.h"
#include "Sequence/Sequence_TrackKinds.h"
#include "Sound/Audio_Bus.h"
#include "Sound/Audio_Interface.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"

namespace
{
// setMask bits of the values a child node inherits from its parent.
constexpr uint64_t kInheritColourMultiply = uint64_t{1} << SEQUENCE_PARAM_BLEND_MULTIPLY;
constexpr uint64_t kInheritColourAdd = uint64_t{1} << SEQUENCE_PARAM_BLEND_ADD;
constexpr uint64_t kInheritGain = uint64_t{1} << SEQUENCE_PARAM_GAIN;
constexpr uint64_t kInheritPitch = uint64_t{1} << SEQUENCE_PARAM_PITCH;
// One bit stands for all three falloff values, so they are inherited together.
constexpr uint64_t kInheritFalloff = uint64_t{1} << SEQUENCE_PARAM_FALLOFF;
constexpr uint64_t kInheritImageSpeed = uint64_t{1} << SEQUENCE_PARAM_IMAGE_SPEED;
constexpr uint64_t kInheritImageIndex = uint64_t{1} << SEQUENCE_PARAM_IMAGE_INDEX;
// setMask bits (and the element's change-mask bits) of the transform an instance track follows.
constexpr uint64_t kSetPosition = uint64_t{1} << SEQUENCE_PARAM_POSITION;
constexpr uint64_t kSetRotation = uint64_t{1} << SEQUENCE_PARAM_ROTATION;
constexpr uint64_t kSetScale = uint64_t{1} << SEQUENCE_PARAM_SCALE;

// Tracks of these kinds feed values into the node of the track that owns them.
// Sequence_EvaluateTracks skips them, so they have no node, matrix or children of their own there.
bool IsParameterTrack(const SequenceTrack* track)
{
    const int32_t t = track->type;
    return t == SEQUENCE_TRACK_REAL || t == SEQUENCE_TRACK_COLOUR || t == SEQUENCE_TRACK_BOOL ||
           t == SEQUENCE_TRACK_STRING || t == SEQUENCE_TRACK_AUDIO_EFFECT;
}

void SetIdentity(float* m)
{
    // Elements 0, 5, 10 and 15 are the diagonal of the 4 by 4 matrix.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// out = a x b over plain float arrays.
void Multiply(float* out, const float* a, const float* b)
{
    // Both inputs are copied before anything is written, so `out` may be the same array as `a` or
    // `b`.
    Matrix ma, mb, r;
    for (int i = 0; i < 16; ++i)
    {
        ma[i] = a[i];
        mb[i] = b[i];
    }
    Matrix_MultiplyInto(&r, ma, mb);
    for (int i = 0; i < 16; ++i)
        out[i] = r[i];
}

// One value of the inheritance: copied when only the parent set it, combined when both did.
template <class Combine>
void Inherit(uint64_t child, uint64_t parent, uint64_t bit, float* mine, const float* theirs, int32_t n,
             Combine combine)
{
    // A value the parent has not set leaves the child's own as it is, whether or not the child set
    // it.
    if ((parent & bit) == 0) return;
    for (int32_t i = 0; i < n; ++i)
        mine[i] = (child & bit) != 0 ? combine(mine[i], theirs[i]) : theirs[i];
}

void InheritFromParent(SequenceEvalNode* node, const SequenceEvalNode* parent)
{
    const uint64_t mine = node->setMask;
    const uint64_t theirs = parent->setMask;
    auto times = [](float a, float b) { return a * b; };
    auto plus = [](float a, float b) { return a + b; };
    Inherit(mine, theirs, kInheritColourMultiply, node->colormultiply, parent->colormultiply, 4, times);
    Inherit(mine, theirs, kInheritColourAdd, node->coloradd, parent->coloradd, 4, plus);
    // A child gain of 0.8 under a parent gain of 0.5 becomes 0.4; a child that set no gain simply
    // takes 0.5.
    Inherit(mine, theirs, kInheritGain, &node->gain, &parent->gain, 1, times);
    Inherit(mine, theirs, kInheritPitch, &node->pitch, &parent->pitch, 1, times);
    Inherit(mine, theirs, kInheritFalloff, &node->falloffRef, &parent->falloffRef, 1, times);
    Inherit(mine, theirs, kInheritFalloff, &node->falloffMax, &parent->falloffMax, 1, times);
    Inherit(mine, theirs, kInheritFalloff, &node->falloffFactor, &parent->falloffFactor, 1, times);
    Inherit(mine, theirs, kInheritImageSpeed, &node->imagespeed, &parent->imagespeed, 1, times);
    Inherit(mine, theirs, kInheritImageIndex, &node->imageindex, &parent->imageindex, 1, plus);
    // Merged only now, since the calls above need to know what the child set by itself. The result
    // carries all of the parent's bits, including those for position, rotation and scale, so
    // deeper nodes and instance tracks see what was set anywhere above them.
    node->setMask = mine | theirs;
}

// The sequences on the current evaluation path, outermost first: a sequence track leading back into
// one of them, or nesting deeper than SEQUENCE_MAX_NESTING, evaluates nothing.
std::vector<const Sequence*> g_SequenceEvalPath;
// Elements that already reported a refused nesting (by the evaluation or the draw).
std::set<int32_t> g_SequenceNestingReported;

// The store of a track (of the last track of its link chain) when it has keyframes.
SequenceKeyframeStore* SeqEvalStore(SequenceTrack* track)
{
    SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(track);
    // A store without keyframes has no active keyframe.
    return store != nullptr && store->GetCount() > 0 ? store : nullptr;
}

// The index of the track's keyframe active at the head, -1 when none.
int32_t SeqEvalActiveIndex(SequenceKeyframeStore* store, float head, float length)
{
    if (store == nullptr) return -1;
    const int32_t at = store->FindKeyframeAt(head, length);
    // Callers index the keyframe list with the result directly, so anything outside the list is
    // turned into -1 here.
    return at >= 0 && at < store->GetCount() ? at : -1;
}

// The first channel's data of a keyframe when it is of the kind, else null.
SequenceKeyframeData* SeqEvalFirstData(const SequenceKeyframe* key, int32_t kind)
{
    if (key == nullptr || key->channels == nullptr || key->ChannelCount() == 0) return nullptr;
    SequenceKeyframeData* data = key->ChannelAt(0);
    // The callers cast the result to the class of the kind they asked for; this test is what makes
    // that cast valid.
    return data != nullptr && data->KeyframeKind() == kind ? data : nullptr;
}

// Every channel data of the kind of every keyframe, with the keyframe's index, on the path as the
// keyframe and the data (the path of its binding).
template <class F> void SeqEvalForEachBoundChannel(SequenceKeyframeStore* store, int32_t kind, F&& f)
{
    if (store == nullptr) return;
    for (int32_t k = 0; k < store->GetCount(); ++k)
    {
        SequenceKeyframe* key = store->keyframes[static_cast<size_t>(k)];
        if (key == nullptr || key->channels == nullptr) continue;
        const int32_t channels = key->ChannelCount();
        for (int32_t c = 0; c < channels; ++c)
        {
            SequenceKeyframeData* data = key->ChannelAt(c);
            if (data == nullptr || data->KeyframeKind() != kind) continue;
            // Both levels stay on the path while `f` runs, keyframe first and data second. The
            // audio and instance bindings are looked up by this path, so changing the order would
            // lose them.
            SequencePathLevel keyLevel(key);
            SequencePathLevel dataLevel(data);
            f(k, key, data);
        }
    }
}

// A position of the playing sequence inside keyframe `at` as a position in the sprite's own
// sequence: held inside the keyframe, counted from its start at the sprite sequence's rate relative
// to the playing one, and folded by the sprite sequence's loop mode.
float SeqEvalSpritePosition(const SequenceKeyframeStore* store, int32_t at, const Sequence* playing,
                            const Sequence* own, float head)
{
    const SequenceKeyframe* key = store->keyframes[static_cast<size_t>(at)];
    float end = key->frame + key->length;
    if (key->stretch)
    {
        const SequenceKeyframe* following =
            at + 1 < store->GetCount() ? store->keyframes[static_cast<size_t>(at) + 1] : nullptr;
        // A stretched keyframe lasts until the frame before the next one: starting at 10 with the
        // next at 20, it ends at 19. The last keyframe runs to the end of the playing sequence in
        // the same way.
        end = (following != nullptr ? following->frame : playing->length) - 1;
    }
    // An own speed of 30 inside a sequence playing at 60 gives 0.5, so ten frames into the
    // keyframe is frame 5 of the sprite's sequence. A playing speed of zero would divide by zero
    // and counts as rate 1.
    float rate = playing->playbackSpeed != 0 ? own->playbackSpeed / playing->playbackSpeed : 1.0f;
    // A speed of type 1 is in frames per game step, so the game speed turns it into frames per
    // second.
    if (own->playbackSpeedType == 1) rate *= static_cast<float>(g_FrameRate.Get());
    // The end is raised to at least the start: when the next keyframe also starts at 10, the end
    // computed above is 9, and without this the position would become negative.
    float position = (std::min(std::max(head, key->frame), std::max(end, key->frame)) - key->frame) * rate;
    // The wrap needs a direction to work on; what it makes of this one is dropped, as only the
    // position is wanted.
    float direction = 1;
    Sequence_WrapHeadPosition(own, &position, &direction, nullptr, nullptr);
    return position;
}

// The graphic track's evaluation before its matrix: the sprite of the active keyframe and, when
// the parameters were evaluated again, the sprite's origin added to the node's. A sprite that plays
// its own sequence raises that sequence's message keyframes the head crossed as sprite events (both
// positions taken into the sprite sequence's frames, so that the crossing is measured in one
// sequence).
void Sequence_EvaluateGraphicTrack(SequenceTrack* track, SequenceEvalNode* node, float head, float lastHead,
                                   float direction, const Sequence* sequence,
                                   const SequenceInstance* instance, bool changed)
{
    // Every early return below leaves the node saying that there is no sprite, even if the
    // previous pass had found one.
    node->spriteIndex = -1;
    SequenceKeyframeStore* store = SeqEvalStore(track);
    const int32_t at = SeqEvalActiveIndex(store, head, sequence->length);
    // Also covers a track without keyframes, for which `store` is null, so the store can be used
    // from here on.
    if (at < 0) return;
    const SequenceKeyframeData* data =
        SeqEvalFirstData(store->keyframes[static_cast<size_t>(at)], SEQUENCE_TRACK_GRAPHIC);
    if (data == nullptr) return;
    const int32_t spriteIndex = static_cast<const SequenceGraphicKeyframeData*>(data)->spriteIndex;
    const CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr) return;
    node->spriteIndex = spriteIndex;
    if (changed)
    {
        // Added only when the parameters were just applied again. On an unchanged pass the node
        // still holds the sum, and an origin of 16 would grow to 32. An origin marked explicit is
        // used as it is.
        if ((node->explicitFlags & SEQUENCE_NODE_EXPLICIT_XORIGIN) == 0)
            node->xorigin += static_cast<float>(sprite->xOrigin);
        if ((node->explicitFlags & SEQUENCE_NODE_EXPLICIT_YORIGIN) == 0)
            node->yorigin += static_cast<float>(sprite->yOrigin);
    }
    Sequence* own = sprite->frameSequence;
    // Nothing is raised when the head stood still, when the sprite has a single frame, or when the
    // image index was set explicitly, because then the sprite's own sequence does not decide the
    // image.
    if (instance == nullptr || own == nullptr || head == lastHead || sprite->frameCount < 2 ||
        (node->explicitFlags & SEQUENCE_NODE_EXPLICIT_IMAGE_INDEX) != 0 ||
        Sequence_SpriteFramesTrack(own) == nullptr || own->messageEventKeyframes == nullptr ||
        own->messageEventKeyframes->GetCount() == 0)
        return;
    // Both heads are measured in the keyframe active now. A last head before it is held at its
    // start: with the keyframe at 10, a last head of 8 gives position 0.
    const float previous = SeqEvalSpritePosition(store, at, sequence, own, lastHead);
    const float current = SeqEvalSpritePosition(store, at, sequence, own, head);
    Sequence_QueueMessageEvents(own, instance->id, g_FrameRate.Get(), 1.0f, direction, previous, current);
}

// The keyframe of a sequence track whose span holds the head, and the sequence it nests.
struct SeqEvalNested
{
    SequenceKeyframe* key = nullptr;
    SequenceKeyframeData* data = nullptr;
    Sequence* nested = nullptr;
    float span = 0;
};

// Finds the keyframe under the head and resolves its sequence. `out` is written only when the
// result is true, so callers must not read it otherwise.
bool SeqEvalNestedAt(SequenceTrack* track, float head, const Sequence* sequence, SeqEvalNested* out)
{
    SequenceKeyframeStore* store = SeqEvalStore(track);
    const int32_t at = SeqEvalActiveIndex(store, head, sequence->length);
    if (at < 0) return false;
    SequenceKeyframe* key = store->keyframes[static_cast<size_t>(at)];
    SequenceKeyframeData* data = SeqEvalFirstData(key, SEQUENCE_TRACK_SEQUENCE);
    if (data == nullptr) return false;
    Sequence* nested =
        SequenceManager::GetSequence(static_cast<SequenceSequenceKeyframeData*>(data)->sequence);
    if (nested == nullptr) return false;
    float span = key->length;
    if (key->stretch)
    {
        const SequenceKeyframe* following =
            at + 1 < store->GetCount() ? store->keyframes[static_cast<size_t>(at) + 1] : nullptr;
        // The full distance to the next keyframe: from 10 to 25 the span is 15. The end is
        // exclusive here, so nothing is subtracted as it is in SeqEvalSpritePosition.
        span = (following != nullptr ? following->frame : sequence->length) - key->frame;
    }
    // Tested on whole frames with an exclusive end: frame 10 with span 5 holds heads from 10 up to
    // just under 15. The active keyframe can still fail this once the head has passed its length.
    const float whole = std::trunc(head);
    if (whole < key->frame || whole >= key->frame + span) return false;
    *out = {key, data, nested, span};
    return true;
}

// False, after one console line per element, when the nested sequence is already being evaluated
// on this path or the path is as deep as nesting goes.
bool SeqEvalMayNest(const CLayerSequenceElement* element, const Sequence* nested)
{
    // The path holds the sequences entered and not yet left, so the same sequence may appear twice
    // side by side, but not inside itself.
    const bool looping =
        std::find(g_SequenceEvalPath.begin(), g_SequenceEvalPath.end(), nested) != g_SequenceEvalPath.end();
    if (!looping && static_cast<int32_t>(g_SequenceEvalPath.size()) < SEQUENCE_MAX_NESTING) return true;
    // Without an element the report goes under id -1.
    Sequence_ReportRefusedNesting(element != nullptr ? element->id : -1, looping);
    return false;
}

// The origin pass of a sequence track (before the node's matrix): the nested sequence's origin
// joins the node's.
void Sequence_EvaluateSequenceOrigin(SequenceTrack* track, SequenceEvalNode* node, float head,
                                     const Sequence* sequence, bool changed)
{
    // Cleared on every pass; Sequence_EvaluateSequenceTrack fills them in again only if the nested
    // sequence is really played. A gap between keyframes or a refused nesting therefore leaves the
    // node without a sequence.
    node->sequence = nullptr;
    node->sequenceID = -1;
    SeqEvalNested n;
    // On an unchanged pass the node still contains the nested origin, and adding it again would
    // count it twice.
    if (!changed || !SeqEvalNestedAt(track, head, sequence, &n)) return;
    if ((node->explicitFlags & SEQUENCE_NODE_EXPLICIT_XORIGIN) == 0) node->xorigin += n.nested->xorigin;
    if ((node->explicitFlags & SEQUENCE_NODE_EXPLICIT_YORIGIN) == 0) node->yorigin += n.nested->yorigin;
}

// The full pass of a sequence track: the nested sequence's tracks at the local head.
// The nested direction follows the heads (backwards when the last head is the greater).
void Sequence_EvaluateSequenceTrack(SequenceTrack* track, SequenceEvalNode* node, float head, float lastHead,
                                    CLayerSequenceElement* element, Sequence* sequence, SequenceInstance* instance,
                                    const float* world, bool changed)
{
    SeqEvalNested n;
    // The nesting test comes second, so a refusal is reported only when there is a nested sequence
    // under the head.
    if (!SeqEvalNestedAt(track, head, sequence, &n) || !SeqEvalMayNest(element, n.nested)) return;
    node->sequence = n.nested;
    node->sequenceID = n.nested->index;
    // The node now refers to the nested sequence, and the collector has to be told of the new
    // reference.
    GC_WriteBarrier(node, n.nested);
    const float frame = n.key->frame;
    const float end = frame + n.span;
    float rate = 1;
    if (sequence->playbackSpeed != 0)
    {
        // Converts frames of the outer sequence into frames of the nested one: speeds of 30 inside
        // 60 give 0.5. An outer sequence whose speed type is not 0 uses the nested speed as the
        // rate directly.
        rate = n.nested->playbackSpeed;
        if (sequence->playbackSpeedType == 0) rate /= sequence->playbackSpeed;
    }
    // With the keyframe at 10 and rate 0.5, head 20 becomes local head 5. The head is held within
    // the keyframe's span before scaling.
    float local = (std::min(std::max(frame, head), end) - frame) * rate;
    float nestedDirection = lastHead > head ? -1.0f : 1.0f;
    // Folds the local head by the nested sequence's loop mode, which may also reverse the nested
    // direction.
    Sequence_WrapHeadPosition(n.nested, &local, &nestedDirection, nullptr, nullptr);
    // std::clamp needs `frame` not above `end`; SeqEvalNestedAt guarantees it, since it only
    // accepts a keyframe with a positive span.
    const float localLast = (std::clamp(lastHead, frame, end) - frame) * rate;
    // Three levels are added for a nested sequence: keyframe, data, then the sequence itself.
    // Resources inside it are looked up by the whole path, so one sequence nested by two keyframes
    // can have separate bindings for each.
    SequencePathLevel keyLevel(n.key);
    SequencePathLevel dataLevel(n.data);
    SequencePathLevel sequenceLevel(n.nested);
    // Pushed just for this walk and popped right after it; a sequence left behind would be refused
    // later as looping.
    g_SequenceEvalPath.push_back(n.nested);
    // The node is handed over as both owner and parent, so the nested tracks start from its matrix
    // and inherit its values. Passing `changed` on makes them recompute when this node did, even
    // if their own head is the same.
    Sequence_EvaluateTracks(local, localLast, nestedDirection, element, n.nested, instance,
                            &node->activeTracks, node, world, track, n.nested->firstTrack, changed);
    g_SequenceEvalPath.pop_back();
}

// The sounds of an audio track's channels: the active keyframe's play on their emitters (started
// again unless they already play in the direction the head moves), the others stop.
void Sequence_EvaluateAudioTrack(SequenceTrack* track, SequenceEvalNode* node, float head, float lastHead,
                                 float direction, Sequence* sequence, SequenceInstance* instance,
                                 const float* world)
{
    // Stays -1 unless the active keyframe has a binding; with several channels the last one
    // visited is reported.
    node->emitterIndex = -1;
    node->soundIndex = -1;
    SequenceKeyframeStore* store = SeqEvalStore(track);
    if (store == nullptr) return;
    // A finished or paused instance or a hidden track has no active keyframe, so every channel
    // takes the stop branch below.
    const int32_t active = instance->finished || instance->paused || !track->IsVisible()
                               ? -1
                               : SeqEvalActiveIndex(store, head, sequence->length);
    // The node's gain is scaled by instance and sequence volume: 0.5 with volumes 0.8 and 1 gives
    // 0.4.
    const float gain = node->gain * instance->volume * sequence->volume;
    auto* audio = dynamic_cast<SequenceAudioTrack*>(track);
    SeqEvalForEachBoundChannel(
        store, SEQUENCE_TRACK_AUDIO,
        [&](int32_t k, SequenceKeyframe* key, SequenceKeyframeData* data)
        {
            // The walk has put this channel's keyframe and data on the path, which is the key of
            // its binding. A channel without one is passed over.
            SequenceAudioBinding* binding = instance->audioBindings.Find(SequencePath_Current());
            if (binding == nullptr) return;
            AudioBus* bus = audio != nullptr ? audio->bus : nullptr;
            if (k != active)
            {
                // Already stopped; without this test the bus would have its emitters cleared again
                // on each pass.
                if (binding->soundHandle == -1) return;
                Audio_SoundStop(binding->soundHandle);
                binding->soundHandle = -1;
                if (bus != nullptr) Audio_BusClearEmitters(bus);
                return;
            }
            const float d = static_cast<float>(binding->playDirection);
            // The head must also have moved in the direction the sound was started in. A looping
            // head that goes from 59 to 1 has moved by -58, so the sound is started again from its
            // new offset; a head that stood still restarts it too.
            const bool keepsPlaying =
                binding->soundHandle != -1 && d * direction > 0 && d * (head - lastHead) > 0;
            if (!keepsPlaying)
            {
                if (binding->soundHandle != -1) Audio_SoundStop(binding->soundHandle);
                binding->soundHandle = -1;
                if (bus != nullptr) Audio_BusClearEmitters(bus);
                binding->playDirection = direction < 0 ? -1 : 1;
                if (bus != nullptr && binding->emitter != -1) Audio_EmitterSetBus(binding->emitter, bus);
                const auto* sound = static_cast<const SequenceAudioKeyframeData*>(data);
                // Without a live emitter the handle stays -1, so the channel is silent and a start
                // is tried again on the next pass.
                if (binding->emitter != -1 && Audio_EmitterExists(binding->emitter))
                {
                    AudioPlayParams play = Audio_DefaultPlayParams();
                    play.type = 2;
                    play.soundId = sound->soundIndex;
                    play.priority = 1.0;
                    play.loop = sound->playbackMode == 1;
                    play.emitterIndex = binding->emitter;
                    play.listenerMask = Audio_EmitterGetListenerMask(binding->emitter);
                    binding->soundHandle = Audio_SoundPlay(play);
                }
                if (binding->soundHandle != -1)
                {
                    // Starting in the middle of a keyframe skips what has already passed. For a
                    // keyframe at 10 of length 20 and head 25, that is 15 frames forwards, or 10 +
                    // 20 - 1 - 25 = 4 frames backwards, held at zero or more.
                    const float offset = binding->playDirection >= 1
                                             ? head - key->frame
                                             : std::max(0.0f, key->frame + key->length - 1 - head);
                    float rate = sequence->playbackSpeed * instance->speedScale;
                    // Written as a negated test so that zero, negative and not-a-number rates all
                    // become 1. With a speed of 60 and scale 1, an offset of 30 frames becomes
                    // position 0.5.
                    if (!(rate > 0)) rate = 1;
                    Audio_SoundSetPlaybackPosition(binding->soundHandle, offset / rate);
                }
            }
            // Runs for a sound that goes on playing as well as for a new one, so that gain, pitch,
            // falloff and position follow the node on every pass.
            if (binding->soundHandle != -1 && Audio_EmitterExists(binding->emitter))
            {
                Audio_EmitterSetGain(binding->emitter, gain);
                Audio_EmitterSetPitch(binding->emitter, node->pitch);
                Audio_EmitterSetFalloff(binding->emitter, node->falloffRef, node->falloffMax,
                                        node->falloffFactor);
                Audio_EmitterSetPosition(binding->emitter, world[12], world[13], 0);
                if (audio != nullptr) SequenceAudioTrack::AssignEffectsToBus(audio);
                if (bus != nullptr && Audio_EmitterGetBus(binding->emitter) != bus)
                    Audio_EmitterSetBus(binding->emitter, bus);
            }
            node->emitterIndex = binding->emitter;
            node->soundIndex = binding->soundHandle;
        });
}

// The image index of a sprite's own sequence at `speedImageIndex` frames into the keyframe, or -1
// when its frames track has no keyframe there; false when the sprite plays no own sequence.
bool SeqEvalOwnSequenceImage(const CSprite* sprite, const Sequence* playing, float speedImageIndex,
                             float* image)
{
    const Sequence* own = sprite != nullptr ? sprite->frameSequence : nullptr;
    // The playing speed is the divisor below, so zero is turned away together with sprites that
    // have no sequence.
    if (own == nullptr || playing->playbackSpeed == 0 || speedImageIndex < 0) return false;
    // With speeds of 30 and 60 the rate is 0.5, so an index of 8 reads the sprite's sequence at
    // frame 4. A type 1 speed is per game step and is first multiplied by the game speed.
    float rate = own->playbackSpeed / playing->playbackSpeed;
    if (own->playbackSpeedType == 1)
        rate = static_cast<float>(g_FrameRate.Get()) / playing->playbackSpeed * own->playbackSpeed;
    float position = rate * speedImageIndex;
    float direction = 1;
    Sequence_WrapHeadPosition(own, &position, &direction, nullptr, nullptr);
    SequenceTrack* frames = Sequence_SpriteFramesTrack(own);
    SequenceKeyframeStore* store = frames != nullptr ? SeqEvalStore(frames) : nullptr;
    // False tells the caller to leave the image alone, whereas a frames track with a gap at this
    // position returns true with -1.
    if (store == nullptr) return false;
    const int32_t at = SeqEvalActiveIndex(store, position, own->length);
    const SequenceKeyframeData* data =
        at >= 0 ? SeqEvalFirstData(store->keyframes[static_cast<size_t>(at)], SEQUENCE_TRACK_SPRITE_FRAMES)
                : nullptr;
    *image = data != nullptr
                 ? static_cast<float>(static_cast<const SequenceSpriteFramesKeyframeData*>(data)->imageIndex)
                 : -1.0f;
    return true;
}

// The game instances of an instance track's channels: the active keyframe's instance shows with
// the node's transform, colour and image values; the others are hidden. All stay attached.
void Sequence_EvaluateInstanceTrack(SequenceTrack* track, SequenceEvalNode* node, float head,
                                    const CLayerSequenceElement* element, Sequence* sequence,
                                    SequenceInstance* instance, const float* m)
{
    // Stays at this value unless the active keyframe's channel has a living bound instance.
    node->instanceID = -4;
    // Reads the angle back from the matrix in degrees. The sign is reversed because y grows
    // downwards: an x axis of (0, -1) points up and gives 90.
    float angle = -std::atan2(m[1], m[0]) * 57.295776f;
    // Lengths are never negative, so a mirrored scale has to be found from the determinant below.
    float xscale = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    float yscale = std::sqrt(m[4] * m[4] + m[5] * m[5]);
    // A negative determinant means one axis is mirrored, but the matrix alone cannot say which. If
    // the angle read back equals the node's rotation, the x axis is intact and y was mirrored.
    if (m[0] * m[5] - m[4] * m[1] < 0)
    {
        if (std::fabs(angle - node->rotation) <= 0.0001f)
            yscale = -yscale;
        else
        {
            // Mirroring x makes the x axis read as half a turn off. For an x scale of -1 and no
            // rotation the angle comes out as a half turn; taking 180 off leaves a whole turn or
            // zero, and the sign goes to the x scale.
            angle -= 180;
            xscale = -xscale;
        }
    }
    SequenceKeyframeStore* store = SeqEvalStore(track);
    const int32_t active = SeqEvalActiveIndex(store, head, sequence->length);
    const uint64_t set = node->setMask;
    const uint64_t changedByScript = element != nullptr ? element->overrideMask : 0;
    // A shifted layer moves the instance even when neither a track nor the element sets a
    // position.
    const bool layerOffset = element != nullptr && element->layer != nullptr &&
                             (element->layer->xoffset != 0 || element->layer->yoffset != 0);
    // Only the low 24 bits hold the colour; white changes nothing and stands for a missing element
    // too.
    const uint32_t elementBlend =
        element != nullptr ? static_cast<uint32_t>(element->image_blend) & 0xFFFFFFu : 0xFFFFFFu;
    const float elementAlpha = element != nullptr ? element->image_alpha : 1.0f;
    SeqEvalForEachBoundChannel(
        store, SEQUENCE_TRACK_INSTANCE,
        [&](int32_t k, SequenceKeyframe*, SequenceKeyframeData*)
        {
            const SequenceInstanceBinding* binding = instance->instanceBindings.Find(SequencePath_Current());
            Instance* bound = binding != nullptr ? SequenceInstance::BoundInstance(*binding) : nullptr;
            // No binding, or one whose instance is no longer there.
            if (bound == nullptr) return;
            // Marked on every pass, for hidden keyframes too, so each bound instance stays tied to
            // the sequence instance that drives it.
            bound->m_instanceFlags |= INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CREATED;
            bound->sequence_instance = instance;
            GC_WriteBarrier(bound, instance);
            if (k != active)
            {
                bound->m_instanceFlags &= ~INSTANCE_VISIBLE;
                return;
            }
            node->instanceID = bound->m_id;
            bound->m_instanceFlags |= INSTANCE_VISIBLE;
            // Position, rotation and scale are written only where a track, a parent or the element
            // sets them. Otherwise the instance keeps its own values, and game code can move it
            // freely.
            if ((set & kSetPosition) != 0 || (changedByScript & kSetPosition) != 0 || layerOffset)
                bound->SetPosition(m[12], m[13]);
            if ((set & kSetRotation) != 0 || (changedByScript & kSetRotation) != 0)
                bound->SetImageAngle(angle);
            if ((set & kSetScale) != 0 || (changedByScript & kSetScale) != 0)
            {
                bound->SetImageXScale(xscale);
                bound->SetImageYScale(yscale);
            }
            if ((set & kInheritColourMultiply) != 0 || elementBlend != 0xFFFFFFu || elementAlpha != 1)
            {
                uint32_t blend = 0;
                for (int32_t c = 0; c < 3; ++c)
                {
                    const float channel = elementBlend != 0xFFFFFFu
                                              ? static_cast<float>((elementBlend >> (8 * c)) & 0xFFu) / 255.0f
                                              : 1.0f;
                    // Clamped before the conversion, since a value above 255 would spill into the
                    // next colour's byte. The fraction is cut: a multiplier of 0.5 on a white
                    // element gives 127.5, stored as 127.
                    const float v = std::clamp(channel * node->colormultiply[c] * 255.0f, 0.0f, 255.0f);
                    blend |= static_cast<uint32_t>(v) << (8 * c);
                }
                bound->image_blend = blend;
                bound->image_alpha = node->colormultiply[3] * elementAlpha;
                bound->UpdateUntransformed();
            }
            if ((set & kInheritImageSpeed) != 0)
            {
                bound->image_speed = node->imagespeed;
                float image = 0;
                // With a speed but no index set, the image comes from the sprite's own sequence;
                // if it has none, the current image_index stays.
                if ((set & kInheritImageIndex) == 0 &&
                    SeqEvalOwnSequenceImage(Sprite_Data(bound->sprite_index), sequence, node->speedImageIndex,
                                            &image))
                    bound->image_index = image;
            }
            // Comes after the speed, so an image index set by a track or inherited from a parent
            // has the last word.
            if ((set & kInheritImageIndex) != 0) bound->image_index = node->imageindex;
        });
}

// A particle track's bound system follows the node's world matrix and steps once; a wrap of the
// play head fires its one-shot emitters again.
void Sequence_EvaluateParticleTrack(SequenceTrack* track, float head, Sequence* sequence,
                                    SequenceInstance* instance, const float* world)
{
    // -1 when there is no system to drive at this head position.
    const int32_t system = instance->BindParticleSystem(track, head, sequence->length);
    if (system == -1 || !ParticleSystem_Exists(system)) return;
    ParticleSystem_SetMatrix(system, world);
    // The flag belongs to the whole instance and is set from the outermost sequence's wrap, so a
    // nested sequence looping by itself does not fire the emitters again.
    if (instance->wrappedThisFrame)
    {
        const ParticleSystem* ps = ParticleSystem_Get(system);
        const int32_t emitters = ps != nullptr ? static_cast<int32_t>(ps->emitters.size()) : 0;
        for (int32_t e = 0; e < emitters; ++e)
        {
            // Reset before the emitter is read, so the test below sees the fresh delay; an emitter
            // with a delay left does not burst here.
            ParticleEmitter_ResetDelay(system, e);
            const ParticleEmitter* pe = ParticleEmitter_Get(system, e);
            if (pe != nullptr && pe->inUse && pe->enabled && pe->mode == 1 && pe->delay <= 0)
                ParticleEmitter_Burst(system, e, pe->type, pe->number);
        }
    }
    // After the matrix and the bursts, so that this step already includes both.
    ParticleSystem_Update(system);
}

// A text track's effect switches follow the text-effect values its parameters set.
void Sequence_EvaluateTextTrack(SequenceTrack* track, SequenceEvalNode* node, float head,
                                const Sequence* sequence)
{
    SequenceTextEffects* e = node->textEffects;
    // Without effects or an active keyframe the switches keep the state of the last pass.
    if (e == nullptr || SeqEvalActiveIndex(SeqEvalStore(track), head, sequence->length) < 0) return;
    const auto set = [node](int32_t code) { return (node->setMask & (uint64_t{1} << code)) != 0; };
    e->effectsEnabled = false;
    bool any = false;
    // Relies on the text effect parameters having consecutive codes from thickness to shadow
    // colour; a new one must be placed within that range to be noticed.
    for (int32_t code = SEQUENCE_PARAM_TEXT_THICKNESS; code <= SEQUENCE_PARAM_TEXT_SHADOW_COLOUR; ++code)
        any = any || set(code);
    // Only the main switch has been turned off at this point; the glow, outline and shadow
    // switches keep their values.
    if (!any) return;
    if (set(SEQUENCE_PARAM_TEXT_THICKNESS) && e->thickness != 0) e->effectsEnabled = true;
    // White with full alpha is the neutral core colour and does not count as an effect.
    if (set(SEQUENCE_PARAM_TEXT_CORE_COLOUR) &&
        ((e->coreColour & 0xFFFFFFu) != 0xFFFFFFu || e->coreAlpha != 1))
        e->effectsEnabled = true;
    const bool glowSet = set(SEQUENCE_PARAM_TEXT_GLOW_START) || set(SEQUENCE_PARAM_TEXT_GLOW_END);
    // A parameter must be both set and non-zero to switch its effect on, so an end value left over
    // without its bit set enables nothing.
    e->glowEnabled = glowSet && ((set(SEQUENCE_PARAM_TEXT_GLOW_START) && e->glowStart != 0) ||
                                 (set(SEQUENCE_PARAM_TEXT_GLOW_END) && e->glowEnd != 0));
    e->outlineEnabled = set(SEQUENCE_PARAM_TEXT_OUTLINE_DIST) && e->outlineDistance != 0;
    e->dropShadowEnabled =
        (set(SEQUENCE_PARAM_TEXT_SHADOW_SOFTNESS) && e->shadowSoftness != 0) ||
        (set(SEQUENCE_PARAM_TEXT_SHADOW_OFFSET) && (e->shadowOffsetX != 0 || e->shadowOffsetY != 0));
    // The main switch follows from any of the three, besides thickness and core colour above.
    if (e->glowEnabled || e->outlineEnabled || e->dropShadowEnabled) e->effectsEnabled = true;
}
} // namespace

// Walks one list of sibling tracks and recurses into their children. `slot` is the link the next
// node hangs from, so nodes are matched to tracks by their order among the evaluated tracks;
// missing ones are created and the rest reused from pass to pass. For each track the order is
// fixed: parameters, origin, matrix, inheritance, then the work of its kind, and last the
// children, which need all of it.
void Sequence_EvaluateTracks(float head, float lastHead, float direction, CLayerSequenceElement* element,
                             Sequence* sequence, SequenceInstance* instance, SequenceEvalNode** slot,
                             QFLObject* parentObject, const float* world, SequenceTrack* parentTrack,
                             SequenceTrack* tracks, bool force)
{
    if (sequence == nullptr || slot == nullptr || world == nullptr) return;
    // At the top level the owner is the sequence instance, not a node, so there is nothing to
    // inherit and no parent matrix shift.
    SequenceEvalNode* parentNode =
        parentObject != nullptr && parentObject->m_objectKind == OBJECT_KIND_SEQUENCE_EVAL_NODE
            ? static_cast<SequenceEvalNode*>(parentObject)
            : nullptr;
    for (SequenceTrack* track = tracks; track != nullptr; track = track->next)
    {
        if (IsParameterTrack(track) || !track->IsEnabled()) continue;
        // Stays on the path until the end of this round of the loop, so the children and bindings
        // below are looked up under this track.
        SequencePathLevel level(track);
        SequenceEvalNode* node = *slot;
        if (node == nullptr)
        {
            node = new SequenceEvalNode();
            node->parent = parentNode;
            *slot = node;
            if (parentObject != nullptr) GC_WriteBarrier(parentObject, node);
        }
        // Written on every pass: when an earlier sibling is switched on or off, a node can come to
        // serve a different track.
        node->track = track;
        GC_WriteBarrier(node, track);
        // Parameters are costly to apply, so an unmoved head keeps the node's values. `force`
        // overrides that when the parent was recomputed, since the inherited values may differ.
        const bool changed = force || node->lastHead != head;
        if (changed)
        {
            // Parameters the parent has set are masked out for the child, except those in the
            // parent's `keepMask`; a top-level track may use all.
            const uint64_t allowed =
                parentNode == nullptr ? ~uint64_t{0} : (~parentNode->setMask | parentNode->keepMask);
            SequenceTrack::ApplyParameterTracks(track, node, allowed, head, sequence->length);
            node->lastHead = head;
        }
        // Has to run before the matrix is composed, because both calls may add to the origin used
        // there.
        if (track->type == SEQUENCE_TRACK_GRAPHIC)
            Sequence_EvaluateGraphicTrack(track, node, head, lastHead, direction, sequence, instance,
                                          changed);
        else if (track->type == SEQUENCE_TRACK_SEQUENCE)
            Sequence_EvaluateSequenceOrigin(track, node, head, sequence, changed);
        if (changed)
        {
            SetIdentity(node->matrix);
            SequenceEvalNode::ComposeMatrix(node->matrix, node->posx, node->posy, node->scalex, node->scaley,
                                            node->rotation, node->xorigin, node->yorigin);
            if (parentNode != nullptr)
            {
                // With bit 0 of the parent track's traits clear, the child is placed relative to
                // the parent's origin. Without rotation or scale, a child at x 5 under an x origin
                // of 16 lands at 21 in the parent's space.
                if (parentTrack != nullptr && (parentTrack->traits & 1) == 0)
                {
                    float shift[16], composed[16];
                    SetIdentity(shift);
                    shift[12] = parentNode->xorigin;
                    shift[13] = parentNode->yorigin;
                    Multiply(composed, node->matrix, shift);
                    for (int i = 0; i < 16; ++i)
                        node->matrix[i] = composed[i];
                }
                // Children recurse after this, so they inherit values already combined with
                // everything above.
                InheritFromParent(node, parentNode);
            }
        }
        float levelWorld[16];
        // Recomputed even when the node did not change, since moving the element or its layer
        // changes `world` while the head stands still.
        Multiply(levelWorld, node->matrix, world);
        // Without an instance only nodes and matrices are brought up to date; nothing is bound,
        // played or nested.
        if (instance != nullptr) switch (track->type)
            {
                case SEQUENCE_TRACK_AUDIO:
                    Sequence_EvaluateAudioTrack(track, node, head, lastHead, direction, sequence, instance,
                                                levelWorld);
                    break;
                case SEQUENCE_TRACK_SEQUENCE:
                    Sequence_EvaluateSequenceTrack(track, node, head, lastHead, element, sequence, instance,
                                                   levelWorld, changed);
                    break;
                case SEQUENCE_TRACK_INSTANCE:
                    Sequence_EvaluateInstanceTrack(track, node, head, element, sequence, instance,
                                                   levelWorld);
                    break;
                case SEQUENCE_TRACK_TEXT:
                    Sequence_EvaluateTextTrack(track, node, head, sequence);
                    break;
                case SEQUENCE_TRACK_PARTICLE:
                    Sequence_EvaluateParticleTrack(track, head, sequence, instance, levelWorld);
                    break;
                default:
                    break;
            }
        // A sequence track's child nodes are those of its nested sequence (the draw reads them so);
        // its own sub-tracks are parameter tracks, which take no node.
        if (track->type != SEQUENCE_TRACK_SEQUENCE)
            Sequence_EvaluateTracks(head, lastHead, direction, element, sequence, instance,
                                    &node->activeTracks, node, levelWorld, track, track->firstChild, changed);
        // Reached only by tracks that took a node; a skipped track leaves the link for the next
        // one.
        slot = &node->next;
    }
}

// Runs one element through a full step: bind on first use, advance, wrap, evaluate, queue events,
// finish. With SEQUENCE_EVALUATE_ONLY the head does not advance and no events are queued.
void Sequence_Evaluate(CLayerSequenceElement* element, int32_t flags)
{
    if (element == nullptr) return;
    SequenceInstance* instance = SequenceManager::GetInstance(element->instanceIndex);
    if (instance == nullptr) return;
    const bool evaluateOnly = (flags & SEQUENCE_EVALUATE_ONLY) != 0;
    // An element changed by script is evaluated even when paused or finished, so that the change
    // shows. A paused instance also gets its first pass, because its resources are bound there.
    if (element->overrideMask == 0 &&
        (evaluateOnly || instance->finished || (instance->paused && instance->initialised)))
        return;
    instance->wrappedThisFrame = false;
    Sequence* sequence = SequenceManager::GetSequence(instance->sequence);
    if (!instance->initialised)
    {
        if (sequence != nullptr)
        {
            // The sequence is the outermost level of every binding path. It is pushed here for
            // binding and again below for evaluation, so that both produce the same paths.
            SequencePathLevel level(sequence);
            instance->BindTrackInstances(sequence->firstTrack, -1, -1,
                                         element->layer != nullptr ? element->layer->id : -1);
            instance->CreateAudioEmitters(sequence->firstTrack);
        }
        // Set even when the sequence does not exist, so binding is not tried again on later
        // passes.
        instance->initialised = true;
    }
    if (sequence == nullptr) return;
    SequencePathLevel level(sequence);
    // Kept from before the advance: sounds compare the two positions for direction, and sprite
    // message events for the frames crossed.
    instance->lastHeadPosition = instance->headPosition;
    if (!evaluateOnly && !instance->paused && !instance->finished)
    {
        float step = sequence->playbackSpeed;
        // Type 0 counts frames per second: a speed of 30 at game speed 60 advances half a frame
        // per step, and a game speed of zero stops the head. Otherwise the speed is already in
        // frames per step.
        if (sequence->playbackSpeedType == 0)
        {
            const double speed = g_FrameRate.Get();
            step = speed != 0 ? static_cast<float>(step / speed) : 0.0f;
        }
        instance->headPosition += step * instance->headDirection * instance->speedScale;
    }
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(sequence, &instance->headPosition, &instance->headDirection, &finished,
                              &wrapped);
    // Stored before the tracks run, because particle tracks read it to restart their emitters.
    instance->wrappedThisFrame = wrapped;

    float root[16];
    SetIdentity(root);
    const float layerX = element->layer != nullptr ? element->layer->xoffset : 0.0f;
    const float layerY = element->layer != nullptr ? element->layer->yoffset : 0.0f;
    // An element in its default place keeps the identity matrix, so composing is skipped.
    if (sequence->xorigin != 0 || sequence->yorigin != 0 || element->x != 0 || element->y != 0 ||
        element->image_angle != 0 || element->image_xscale != 1 || element->image_yscale != 1 ||
        layerX != 0 || layerY != 0)
        SequenceEvalNode::ComposeMatrix(root, element->x + layerX, element->y + layerY, element->image_xscale,
                                        element->image_yscale, element->image_angle, sequence->xorigin,
                                        sequence->yorigin);
    // The outermost sequence counts towards the nesting limit, and a track leading back to it is
    // recognised as a loop.
    g_SequenceEvalPath.push_back(sequence);
    // Not forced: each node compares its own last head, so an unmoved sequence reuses its
    // parameters.
    Sequence_EvaluateTracks(instance->headPosition, instance->lastHeadPosition, instance->headDirection,
                            element, sequence, instance, &instance->activeTracks, instance, root, nullptr,
                            sequence->firstTrack, false);
    g_SequenceEvalPath.pop_back();
    // `instance->finished` still holds the state from before this step, so the step that reaches
    // the end queues its events too.
    if (!evaluateOnly && !instance->paused && !instance->finished)
    {
        Sequence_QueueInstanceMessageEvents(g_FrameRate.Get(), instance, sequence, element->id);
        Sequence_QueueMomentEvents(g_FrameRate.Get(), instance, sequence);
    }
    // After the walk, which may have started sounds during this same step; they are stopped along
    // with the rest.
    if (finished)
    {
        instance->SetTrackInstancesAttached(false);
        instance->StopAllSounds();
    }
    instance->finished = finished;
    // Script changes are used up by one pass; left set, they would keep a paused or finished
    // element evaluating on every step.
    element->overrideMask = 0;
}

void Sequence_UpdateRoom(CRoom* room)
{
    // Done even without a room, so events queued earlier are not dispatched later by mistake.
    Sequence_ClearMessageEvents();
    if (room == nullptr) return;
    // A copy: an evaluation may not change the list, but the ids are read by value either way.
    const std::vector<int32_t> ids = room->m_sequenceElements;
    for (int32_t id : ids)
    {
        // Looked up again for each id, since the id list may name an element that cannot be found.
        CLayerElement* e = Layer_FindElement(room, id, nullptr);
        if (e != nullptr && e->type == LAYER_ELEMENT_SEQUENCE)
            Sequence_Evaluate(static_cast<CLayerSequenceElement*>(e), 0);
    }
    // Dispatched after the whole room has been evaluated, so handlers see every element at its new
    // position and cannot disturb the walk. Message events go before moments.
    Sequence_DispatchMessageEvents();
    Sequence_DispatchMomentEvents();
}

void Sequence_ReportRefusedNesting(int32_t elementId, bool looping)
{
    // The insert succeeds only the first time an id is seen, so a nesting refused on every step
    // prints one line, with the reason met first.
    if (g_SequenceNestingReported.insert(elementId).second)
        g_ConsoleOutput.Output("Sequence element %d: a sequence track %s; its content is not played\n",
                               elementId,
                               looping ? "leads back into a sequence it is part of" : "nests too deep");
}

// Brings a head that left the sequence back by its loop mode and reports an end or a wrap.
// `finished` is reset on every call, but `wrapped` is only ever set to true, so the caller must
// start it at false.
void Sequence_WrapHeadPosition(const Sequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped)
{
    if (finished != nullptr) *finished = false;
    if (sequence == nullptr || head == nullptr || direction == nullptr) return;
    const float length = sequence->length;
    float h = *head;
    // The length itself is already outside: in a sequence of 60 frames, a head of 59.9 returns
    // here and 60 does not.
    if (h >= 0.0f && h < length) return;
    bool finish = false, wrap = false;
    switch (sequence->loopmode)
    {
        case 0:
            // Mode 0 holds the head at the end it passed. It finishes only when moving outwards:
            // at length 60, a head of 60.5 going forwards stops at 60 and finishes, while one
            // going backwards is just moved to 60.
            if (h <= 0.0f)
            {
                h = 0.0f;
                finish = *direction < 0.0f;
            }
            else
            {
                h = length;
                finish = *direction > 0.0f;
            }
            wrap = finish;
            break;
        // Mode 1 starts over and keeps the direction; it never finishes.
        case 1:
            wrap = true;
            h = WrapFloat(h, length);
            break;
        case 2:
        {
            // Mode 2 plays back and forth, so a head below zero is mirrored: -5 becomes 5, on an
            // even turn, and the direction turns forwards.
            if (h < 0.0f) h = -h;
            // The guard keeps an empty sequence from dividing by zero.
            const float turns = length > 0.0f ? std::trunc(h / length) : 0.0f;
            const float w = WrapFloat(h, length);
            // Odd turns run backwards: at length 60, head 70 is one turn and 10 frames in, so it
            // becomes 50 with direction -1.
            const bool even = std::fmod(turns, 2.0f) == 0.0f;
            h = even ? w : length - w;
            *direction = even ? 1.0f : -1.0f;
            wrap = true;
            break;
        }
        default:
            // An unknown loop mode leaves head, direction and `wrapped` as they were.
            return;
    }
    *head = h;
    if (finished != nullptr) *finished = finish;
    if (wrapped != nullptr && wrap) *wrapped = true;
}

SequenceTrack* Sequence_SpriteFramesTrack(const Sequence* sequence)
{
    if (sequence == nullptr || sequence->firstTrack == nullptr) return nullptr;
    // Only the first track is looked at; a frames track further along the list is not found.
    return sequence->firstTrack->type == SEQUENCE_TRACK_SPRITE_FRAMES ? sequence->firstTrack : nullptr;
}

bool Sequence_AdvanceSpriteFrames(const Sequence* sequence, float step, float* head, float* direction,
                                  float* imageIndex)
{
    // Nothing is advanced for a sequence without a frames track, and the false returned then looks
    // the same as a step without a wrap.
    SequenceTrack* frames = Sequence_SpriteFramesTrack(sequence);
    if (frames == nullptr || head == nullptr || direction == nullptr || imageIndex == nullptr) return false;
    *head += step * *direction;
    bool finished = false, wrapped = false;
    // Wrapped before the image is read, so that the lookup below gets a position brought back by
    // the loop mode.
    Sequence_WrapHeadPosition(sequence, head, direction, &finished, &wrapped);
    *imageIndex = SequenceTrack::GetSpriteImageAt(frames, *head);
    return wrapped;
}
