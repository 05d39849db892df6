/*
 * Walks a sequence's track tree and ties its keyframe channels to live resources: game instances,
 * audio emitters and particle systems. The binding walks push objects on one shared path stack,
 * and the stack's content at a channel is the key under which instanceBindings and audioBindings
 * store it. A caller therefore pushes the playing sequence before it starts a walk, and the walk
 * leaves the stack as it found it. Particle systems take another route: they are keyed by track id
 * and chosen again from the head position at each call. Creating or destroying a game instance can
 * run events that come back here, so bindings are looked up again or copied around those calls.
 */
#include "Sequence/Sequence_Instance.h"

#include <algorithm>

#include "Code/Code_GC.h"
#include "Platform/Assert.h"
#include "Code/GC_Bookkeeping.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Particle/Particle_Main.h"
#include "Run/Run_Command.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Script.h"
#include "Sequence/Sequence_Track.h"
#include "Sound/Audio_Bus.h"
#include "Sound/Audio_Interface.h"

namespace
{
// Holds raw, non-owning pointers. Events run in the middle of a walk may push more levels on it,
// which works because each SequencePathLevel takes off what it put on.
SequenceTrackPath g_SequencePathStack;

// The keyframe data of every channel of every keyframe of the track's store (the store of the last
// track of its link chain), with the keyframe.
template <class F> void SequenceInstanceForEachChannel(SequenceTrack* track, F&& f)
{
    SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(track);
    if (store == nullptr) return;
    for (int32_t k = 0; k < store->GetCount(); ++k)
    {
        // Null keyframes and keyframes without channels are passed over, so callbacks receive only
        // non-null data.
        SequenceKeyframe* key = store->keyframes[static_cast<size_t>(k)];
        if (key == nullptr || key->channels == nullptr) continue;
        const int32_t channels = key->ChannelCount();
        for (int32_t c = 0; c < channels; ++c)
            if (SequenceKeyframeData* data = key->ChannelAt(c)) f(key, data);
    }
}

// The walk the binding passes share: a sequence track leads through each keyframe channel that
// names an existing sequence into that sequence's tracks (the keyframe, the data and the sequence
// on the path), a clip-mask track into its mask and then its subject, every other track into its
// own sub-tracks; `visit` sees each track with the track on the path.
template <class Visit> void SequenceInstanceWalk(SequenceTrack* tracks, int32_t depth, Visit& visit)
{
    // A sequence that nests itself would be walked for ever; such a chain stops here.
    if (depth > SEQUENCE_MAX_NESTING) return;
    // Siblings share the depth and the path prefix. The level is popped at the end of each pass,
    // so the next sibling replaces this track on the path.
    for (SequenceTrack* track = tracks; track != nullptr; track = track->next)
    {
        SequencePathLevel level(track);
        // For sequence S with track T, keyframe K and data D naming sequence N, the tracks of N
        // are walked with the path S, T, K, D, N. Two keyframes that name the same N thus give its
        // channels different keys, and each gets its own binding.
        if (track->type == SEQUENCE_TRACK_SEQUENCE)
            SequenceInstanceForEachChannel(track,
                                           [&](SequenceKeyframe* key, SequenceKeyframeData* data)
                                           {
                                               if (data->KeyframeKind() != SEQUENCE_TRACK_SEQUENCE) return;
                                               const int32_t index =
                                                   static_cast<SequenceSequenceKeyframeData*>(data)->sequence;
                                               Sequence* nested = SequenceManager::GetSequence(index);
                                               if (nested == nullptr) return;
                                               // A sequence already on the path would nest itself.
                                               const SequenceTrackPath& path = SequencePath_Current();
                                               // This catches a loop at its first repeat, long
                                               // before the depth limit. It can see the playing
                                               // sequence only because the caller pushed that one
                                               // first.
                                               if (std::find(path.begin(), path.end(), nested) != path.end())
                                                   return;
                                               SequencePathLevel keyLevel(key);
                                               SequencePathLevel dataLevel(data);
                                               SequencePathLevel sequenceLevel(nested);
                                               SequenceInstanceWalk(nested->firstTrack, depth + 1, visit);
                                           });
        // Runs after the tracks of any nested sequence but before this track's own children, which
        // fixes the order in which new bindings are inserted.
        visit(track);
        // Depth is passed on unchanged: sub-tracks do not count as nesting, only a step into
        // another sequence does. With a limit of 32, depths 0 to 32 are walked and depth 33
        // returns.
        SequenceInstanceWalk(track->firstChild, depth, visit);
    }
}
} // namespace

// ---- Track paths ---------------------------------------------------------------------------------

uint32_t SequenceTrackPath_Hash(const SequenceTrackPath& path)
{
    // Rotating by position makes the order of the objects count, which a plain XOR would not. For
    // two entries whose low bits are both 0x80, the first rotates by 7 to 1 and the second by 8 to
    // 0x80000000; together they give 0x80000001, which the final mask cuts to 1. An empty path
    // hashes to 0. Colliding paths stay distinct in SequencePathMap, since its index also compares
    // the whole path.
    uint32_t hash = 0;
    for (size_t k = 0; k < path.size(); ++k)
    {
        const auto p = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(path[k]));
        // The first entry rotates by 7 and the 25th by 31; the 26th comes out as 0, where p << 32
        // would be undefined for a 32-bit value.
        const uint32_t r = static_cast<uint32_t>((k + 7) % 32);
        // r is never 0 for k < 25; for r == 0 the rotation is the pointer itself.
        const uint32_t rotated = r == 0 ? p : (p << (32 - r)) | (p >> r);
        hash ^= rotated;
    }
    return hash & 0x7FFFFFFFu;
}

void SequencePath_Push(const void* object)
{
    g_SequencePathStack.push_back(object);
}

void SequencePath_Pop()
{
    QF_ASSERT(!g_SequencePathStack.empty());
    // Popping an empty vector is undefined behaviour, so this test stands on its own whatever the
    // assertion does.
    if (!g_SequencePathStack.empty()) g_SequencePathStack.pop_back();
}

// The reference is to the live stack and changes with every push and pop. Code that needs the same
// path after running events takes a copy, as BindChannel does.
const SequenceTrackPath& SequencePath_Current()
{
    return g_SequencePathStack;
}

void SequencePath_Clear()
{
    g_SequencePathStack.clear();
}

// ---- The instance --------------------------------------------------------------------------------

SequenceInstance::SequenceInstance(int32_t instanceId) : id(instanceId)
{
    m_objectKind = OBJECT_KIND_SEQUENCE_INSTANCE;
    SequenceScript_SetupInstance(this);
}

// Only evaluation nodes are dealt with here. Bound instances, emitters and particle systems are
// given up through ReleaseTrackInstances, FreeAudioEmitters and FreeParticleSystems.
SequenceInstance::~SequenceInstance()
{
    if (!g_GCEnabled)
        for (SequenceEvalNode* node = activeTracks; node != nullptr;)
        {
            // Read before the node is freed, because the link lives inside the node.
            SequenceEvalNode* following = node->next;
            QFLObject::Free(node, false);
            node = following;
        }
    activeTracks = nullptr;
}

bool SequenceInstance::Mark(uint32_t* bitmap, int32_t bits)
{
    // When the base class returns false, nothing is reported further and the false is passed on.
    if (!QFLObject::Mark(bitmap, bits)) return false;
    if (Sequence* playing = SequenceManager::GetSequence(sequence)) GC_MarkDirty(playing, 0);
    if (activeTracks != nullptr) GC_MarkDirty(activeTracks, 0);
    instanceBindings.ForEach(
        [](SequenceInstanceBinding& binding)
        {
            // Bindings store ids, so each one is resolved first; an instance that is gone or
            // flagged dead is not kept alive through its binding.
            if (Instance* bound = BoundInstance(binding)) GC_MarkDirty(bound, 0);
        });
    return true;
}

void SequenceInstance::Pause()
{
    if (paused) return;
    paused = true;
    audioBindings.ForEach(
        [](SequenceAudioBinding& binding)
        {
            if (binding.soundHandle != -1 && !Audio_SoundIsPaused(binding.soundHandle))
                Audio_SoundPause(binding.soundHandle);
        });
    // Play resumes the sounds but does not attach these instances again; that takes a separate
    // SetTrackInstancesAttached(true).
    SetTrackInstancesAttached(false);
}

void SequenceInstance::Play()
{
    if (!paused) return;
    paused = false;
    audioBindings.ForEach(
        [](SequenceAudioBinding& binding)
        {
            // Any paused bound sound is resumed, including one that was already paused on its own
            // before Pause was called.
            if (binding.soundHandle != -1 && Audio_SoundIsPaused(binding.soundHandle))
                Audio_SoundResume(binding.soundHandle);
        });
}

// Resolves the id at each call instead of keeping a pointer, so an instance destroyed elsewhere
// gives null and not a stale address. The flag test covers one that can still be found by id but
// is already dead.
Instance* SequenceInstance::BoundInstance(const SequenceInstanceBinding& binding)
{
    if (binding.instanceID == -1) return nullptr;
    Instance* instance = Instance_From(InstanceIdMap_Find(binding.instanceID));
    if (instance == nullptr || (instance->m_instanceFlags & INSTANCE_DEAD) != 0) return nullptr;
    return instance;
}

void SequenceInstance::SetTrackInstancesAttached(bool attached)
{
    instanceBindings.ForEach(
        [this, attached](SequenceInstanceBinding& binding)
        {
            Instance* bound = BoundInstance(binding);
            if (bound == nullptr) return;
            if (attached)
            {
                bound->m_instanceFlags |= INSTANCE_IN_SEQUENCE;
                bound->sequence_instance = this;
                // Tells the collector that the bound instance now refers to this object. The
                // detaching branch stores null and so has no new reference to report.
                GC_WriteBarrier(bound, this);
            }
            else
            {
                bound->m_instanceFlags &= ~INSTANCE_IN_SEQUENCE;
                bound->sequence_instance = nullptr;
            }
        });
}

// Returns the id and not the pointer, so that what a binding stores can be checked later by
// BoundInstance.
int32_t SequenceInstance::CreateTrackInstance(int32_t objectIndex, int32_t layerId)
{
    Instance* made = layerId == -1 ? Command_InstanceCreateDepth(objectIndex, 0, this, nullptr, 0, 0)
                                   : Command_InstanceCreateLayer(objectIndex, layerId, this, nullptr, 0, 0);
    return made != nullptr ? made->m_id : -1;
}

// Handles the channel in one of three ways. A channel matching the filter has its binding
// replaced; a channel already bound only gets a waiting replacement made; an unbound channel gets
// an instance of its own object. With a filter of -1 no channel matches by object, since
// BindTrackInstances has already dropped channels whose object index is -1.
void SequenceInstance::BindChannel(SequenceInstanceKeyframeData* data, int32_t objectFilter,
                                   int32_t replacement, int32_t layerId)
{
    const SequenceTrackPath& path = SequencePath_Current();
    // Points into the map's storage, so it is good only until the next insert or remove, including
    // those done by events.
    SequenceInstanceBinding* existing = instanceBindings.Find(path);
    if (objectFilter == VARIABLE_TARGET_ALL || objectFilter == data->objectIndex)
    {
        if (existing != nullptr && existing->owned)
            if (Instance* old = BoundInstance(*existing)) Command_InstanceDestroy(old);
        // Removing first and then inserting moves the channel to the end of the map's order, so
        // ReleaseTrackInstances reaches it after the untouched bindings.
        instanceBindings.Remove(path);
        SequenceInstanceBinding binding;
        binding.data = data;
        // A replacement of 42 is an object index: the binding waits with objectToCreate 42 and is
        // owned. A replacement of 100005 is an existing instance id: it is bound directly and
        // stays unowned, so a release detaches it without destroying it.
        if (replacement < SEQUENCE_OVERRIDE_FIRST_INSTANCE_ID)
        {
            binding.objectToCreate = replacement;
            binding.owned = true;
        }
        else
            binding.instanceID = replacement;
        const SequenceTrackPath key = path;
        instanceBindings.Insert(key, binding);
        // Once the first evaluation has bound the tracks no later walk would make the replacement,
        // so an override of a playing instance makes it now, where the first one was placed.
        if (initialised && binding.objectToCreate != -1)
        {
            const int32_t made = CreateTrackInstance(binding.objectToCreate, trackInstanceLayer);
            // Looked up afresh because events of the new instance may have changed the map and
            // moved its entries.
            if (SequenceInstanceBinding* again = instanceBindings.Find(key)) again->instanceID = made;
        }
        return;
    }
    if (existing != nullptr)
    {
        // An id stays in the binding after its instance has gone, so later walks do not make a
        // second one. A creation that failed leaves -1, and the next walk tries again.
        if (existing->objectToCreate != -1 && existing->instanceID == -1)
        {
            const int32_t object = existing->objectToCreate;
            const SequenceTrackPath key = path; // the creation may run events that evaluate sequences
            const int32_t made = CreateTrackInstance(object, layerId);
            if (SequenceInstanceBinding* again = instanceBindings.Find(key)) again->instanceID = made;
        }
        return;
    }
    const SequenceTrackPath key = path;
    SequenceInstanceBinding binding;
    binding.data = data;
    binding.owned = true;
    // Inserted before the instance is made: if its creation events lead to another walk, that walk
    // finds this binding, sees no waiting object and returns without making a duplicate.
    instanceBindings.Insert(key, binding);
    const int32_t made = CreateTrackInstance(data->objectIndex, layerId);
    if (SequenceInstanceBinding* again = instanceBindings.Find(key)) again->instanceID = made;
}

void SequenceInstance::BindTrackInstances(SequenceTrack* tracks, int32_t objectFilter, int32_t replacement,
                                          int32_t layerId)
{
    // Only a plain binding walk before initialisation records the layer; overrides and later walks
    // leave it alone, so BindChannel can place late replacements beside the first instances.
    if (!initialised && objectFilter == -1) trackInstanceLayer = layerId;
    auto visit = [&](SequenceTrack* track)
    {
        if (track->type != SEQUENCE_TRACK_INSTANCE) return;
        SequenceInstanceForEachChannel(track,
                                       [&](SequenceKeyframe* key, SequenceKeyframeData* data)
                                       {
                                           // Data of another kind under an instance track binds nothing.
                                           if (data->KeyframeKind() != SEQUENCE_TRACK_INSTANCE) return;
                                           // The kind test above is what makes this cast valid.
                                           auto* instanceData =
                                               static_cast<SequenceInstanceKeyframeData*>(data);
                                           if (instanceData->objectIndex == -1) return;
                                           // These two levels complete the key, for example S, T,
                                           // K, D for a track directly in the playing sequence.
                                           SequencePathLevel keyLevel(key);
                                           SequencePathLevel dataLevel(data);
                                           BindChannel(instanceData, objectFilter, replacement, layerId);
                                       });
    };
    SequenceInstanceWalk(tracks, 0, visit);
}

void SequenceInstance::ReleaseTrackInstances()
{
    // The destroy events may reach this instance again: the bindings are read from a copy.
    std::vector<SequenceInstanceBinding> bindings;
    instanceBindings.ForEach([&bindings](SequenceInstanceBinding& b) { bindings.push_back(b); });
    // Ids are cleared before anything is destroyed, so a release re-entered from a destroy event
    // finds nothing bound and destroys nothing twice.
    instanceBindings.ForEach([](SequenceInstanceBinding& b) { b.instanceID = -1; });
    for (const SequenceInstanceBinding& binding : bindings)
    {
        // Resolved at its turn in the loop, because the destroy event of an earlier instance may
        // already have destroyed this one.
        Instance* bound = BoundInstance(binding);
        if (bound == nullptr) continue;
        // Detached before the destroy call, so the instance's own events already see it outside
        // the sequence.
        bound->m_instanceFlags &= ~(INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CREATED);
        bound->sequence_instance = nullptr;
        if (binding.owned) Command_InstanceDestroy(bound);
    }
}

void SequenceInstance::CreateAudioEmitters(SequenceTrack* tracks)
{
    auto visit = [this](SequenceTrack* track)
    {
        if (track->type != SEQUENCE_TRACK_AUDIO) return;
        SequenceInstanceForEachChannel(track,
                                       [this](SequenceKeyframe* key, SequenceKeyframeData* data)
                                       {
                                           if (data->KeyframeKind() != SEQUENCE_TRACK_AUDIO ||
                                               static_cast<SequenceAudioKeyframeData*>(data)->soundIndex ==
                                                   -1)
                                               return;
                                           SequencePathLevel keyLevel(key);
                                           SequencePathLevel dataLevel(data);
                                           // A channel that already has a binding keeps it, so
                                           // repeating the walk does not disturb a sound that is
                                           // playing.
                                           if (audioBindings.Find(SequencePath_Current()) != nullptr) return;
                                           const int32_t emitter = Audio_EmitterCreate();
                                           // No binding is stored on failure, which lets a later
                                           // walk try the channel again.
                                           if (emitter == -1) return;
                                           SequenceAudioBinding binding;
                                           binding.emitter = emitter;
                                           audioBindings.Insert(SequencePath_Current(), binding);
                                       });
    };
    SequenceInstanceWalk(tracks, 0, visit);
}

void SequenceInstance::FreeAudioEmitters()
{
    audioBindings.ForEach(
        [](SequenceAudioBinding& binding)
        {
            if (binding.emitter == -1 || !Audio_EmitterExists(binding.emitter)) return;
            if (binding.soundHandle != -1) Audio_SoundStop(binding.soundHandle);
            Audio_EmitterFree(binding.emitter);
            // Resetting both handles makes a second call skip this binding, so nothing is freed
            // twice.
            binding.soundHandle = -1;
            binding.emitter = -1;
        });
}

void SequenceInstance::StopAllSounds()
{
    audioBindings.ForEach(
        [](SequenceAudioBinding& binding)
        {
            if (binding.soundHandle != -1) Audio_SoundStop(binding.soundHandle);
            if (binding.emitter != -1 && Audio_EmitterExists(binding.emitter))
            {
                AudioBus* bus = Audio_EmitterGetBus(binding.emitter);
                if (bus != nullptr && bus != g_AudioMainBus) Audio_BusClearEmitters(bus);
            }
            // With the handle cleared, Pause and Play ignore the channel, while its emitter
            // remains in the binding.
            binding.soundHandle = -1;
        });
}

void SequenceInstance::FreeParticleSystems()
{
    for (const auto& entry : particleBindings)
        if (entry.value != -1) ParticleSystem_Destroy(entry.value);
    // Both maps are emptied together because BindParticleSystem compares them: a source without
    // its system would describe something that no longer exists.
    particleBindings.Clear();
    particleSources.Clear();
}

// Keeps one system per track in step with the head. While the head stays on keyframe A, the same
// system is returned; on reaching keyframe B, A's system is destroyed and one is made from B's
// data; where no keyframe is active, the system is destroyed and -1 is returned.
int32_t SequenceInstance::BindParticleSystem(SequenceTrack* track, float head, float sequenceLength)
{
    if (track == nullptr) return -1;
    SequenceParticleKeyframeData* data = nullptr;
    SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(track);
    // A store without keyframes has no active keyframe.
    const int32_t at =
        store != nullptr && store->GetCount() > 0 ? store->FindKeyframeAt(head, sequenceLength) : -1;
    if (at >= 0 && at < store->GetCount())
    {
        const SequenceKeyframe* key = store->keyframes[static_cast<size_t>(at)];
        // Only channel 0 is looked at; a missing channel or data of another kind counts as no
        // active keyframe.
        SequenceKeyframeData* first = key != nullptr && key->channels != nullptr && key->ChannelCount() > 0
                                          ? key->ChannelAt(0)
                                          : nullptr;
        if (first != nullptr && first->KeyframeKind() == SEQUENCE_TRACK_PARTICLE)
            data = static_cast<SequenceParticleKeyframeData*>(first);
    }
    int32_t* bound = particleBindings.Find(track->id);
    SequenceKeyframeData* const* source = particleSources.Find(track->id);
    // Compares data addresses, not asset indices, so two keyframes with the same asset still get
    // separate systems. A null data differs from any recorded source, which is how leaving a
    // keyframe ends its system.
    if (bound != nullptr && *bound != -1 && source != nullptr && *source != data)
    {
        ParticleSystem_Destroy(*bound);
        *bound = -1;
    }
    int32_t system = bound != nullptr ? *bound : -1;
    if (data != nullptr && data->particleSystemIndex != -1 && system == -1)
    {
        system = ParticleSystem_CreateFromAsset(data->particleSystemIndex, -1, false, nullptr);
        if (system != -1)
        {
            ParticleSystem_SetAutomaticUpdate(system, false);
            ParticleSystem_SetAutomaticDraw(system, false);
        }
        // Stored even when creation gave -1; the next call then sees no system and tries again.
        particleBindings.Insert(track->id, system);
    }
    // Recorded only after the comparison above, which needs the data of the previous call.
    particleSources.Insert(track->id, data);
    return system;
}

void Sequence_FreeAll()
{
    SequenceManager::FreeAll();
    // The stack holds raw pointers to sequence objects, so none may be left on it once the manager
    // has freed them.
    SequencePath_Clear();
}

// A pure lookup that never creates a system, unlike BindParticleSystem. A null instance, an
// unknown track and a track without a system all give -1.
int32_t SequenceInstance_ParticleSystemOf(const SequenceInstance* instance, int32_t trackId)
{
    if (instance == nullptr) return -1;
    const int32_t* system = instance->particleBindings.Find(trackId);
    return system != nullptr ? *system : -1;
}

// Leaves particleSources untouched, so the next BindParticleSystem call judges this system by the
// keyframe data recorded earlier.
void SequenceInstance_SetParticleSystem(SequenceInstance* instance, int32_t trackId, int32_t system)
{
    if (instance != nullptr) instance->particleBindings.Insert(trackId, system);
}
