// Sequence instances: one playing copy of a sequence with its play head and controls, its tree of
// evaluation nodes, and what it owns while it plays: the game instances bound to its instance
// tracks, the audio emitters and sounds of its audio tracks and the particle systems of its
// particle tracks, each bound by the track path that names one keyframe channel wherever its track
// sits in the sequence tree. Main thread only.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Sequence/Sequence_Manager.h"
#include "Variable/Variable_Access.h"

class Instance;
class Sequence;
class SequenceEvalNode;
class SequenceInstanceKeyframeData;
class SequenceKeyframeData;
class SequenceTrack;

// ---- Track paths ---------------------------------------------------------------------------------

// The objects from the playing sequence down to one keyframe channel: the sequence, then per level
// the track and, where a sequence track leads into a nested sequence, its keyframe, the channel
// data and the nested sequence; a bound channel ends with its track, keyframe and channel data.
using SequenceTrackPath = std::vector<const void*>;

// The hash of a path: the low 32 bits of the pointer at position k rotated right by (k + 7) mod 32,
// XOR-ed together, kept to 31 bits.
uint32_t SequenceTrackPath_Hash(const SequenceTrackPath& path);

struct SequenceTrackPathHash
{
    size_t operator()(const SequenceTrackPath& path) const { return SequenceTrackPath_Hash(path); }
};

// The shared path stack that evaluation and the binding walks push each level on.
void SequencePath_Push(const void* object);
void SequencePath_Pop();
const SequenceTrackPath& SequencePath_Current();
// Empties the stack (a walk left by an error, tests).
void SequencePath_Clear();

// Pushes on construction and pops on destruction, so that every way out of a level pops it.
class SequencePathLevel
{
  public:
    explicit SequencePathLevel(const void* object) { SequencePath_Push(object); }
    ~SequencePathLevel() { SequencePath_Pop(); }
    SequencePathLevel(const SequencePathLevel&) = delete;
    SequencePathLevel& operator=(const SequencePathLevel&) = delete;
};

// ---- Bindings ------------------------------------------------------------------------------------

// One audio-track keyframe channel: the sound it plays (-1 none), the head direction it was started
// under, and its emitter.
struct SequenceAudioBinding
{
    int32_t soundHandle = -1;
    int32_t playDirection = 1;
    int32_t emitter = -1;
};

// One instance-track keyframe channel: an object still to be instantiated (-1 none), the bound game
// instance (-1 none), and whether the sequence made it (and so destroys it on release).
struct SequenceInstanceBinding
{
    SequenceInstanceKeyframeData* data = nullptr;
    int32_t objectToCreate = -1;
    int32_t instanceID = -1;
    bool owned = false;
};

// A map from track paths to bindings that walks its entries in the order they were inserted (the
// order the releases run destroy events in).
template <class Binding> class SequencePathMap
{
  public:
    bool Empty() const { return m_entries.empty(); }
    size_t Count() const { return m_entries.size(); }
    Binding* Find(const SequenceTrackPath& path)
    {
        auto it = m_index.find(path);
        return it != m_index.end() ? &m_entries[it->second].second : nullptr;
    }
    // Inserts or replaces the binding of the path.
    Binding* Insert(const SequenceTrackPath& path, const Binding& binding)
    {
        if (Binding* existing = Find(path))
        {
            *existing = binding;
            return existing;
        }
        m_index.emplace(path, m_entries.size());
        m_entries.emplace_back(path, binding);
        return &m_entries.back().second;
    }
    void Remove(const SequenceTrackPath& path)
    {
        auto it = m_index.find(path);
        if (it == m_index.end()) return;
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(it->second));
        m_index.clear();
        for (size_t i = 0; i < m_entries.size(); ++i)
            m_index.emplace(m_entries[i].first, i);
    }
    void Clear()
    {
        m_entries.clear();
        m_index.clear();
    }
    template <class F> void ForEach(F&& f)
    {
        for (auto& entry : m_entries)
            f(entry.second);
    }

  private:
    std::vector<std::pair<SequenceTrackPath, Binding>> m_entries;
    std::unordered_map<SequenceTrackPath, size_t, SequenceTrackPathHash> m_index;
};

// The replacement of an override from this value up is an instance id, below it an object index.
constexpr int32_t SEQUENCE_OVERRIDE_FIRST_INSTANCE_ID = 10000;
// Sequence tracks nest sequences at most this deep; a deeper chain (a sequence that leads back into
// itself never ends) is neither walked nor evaluated past it.
constexpr int32_t SEQUENCE_MAX_NESTING = 32;

// ---- The instance --------------------------------------------------------------------------------

// A running sequence instance (object kind 9).
class SequenceInstance : public SequenceBaseObject
{
  public:
    explicit SequenceInstance(int32_t id);
    // With the collector off, deletes the top-level evaluation nodes (each deletes its subtree).
    ~SequenceInstance() override;
    SequenceInstance(const SequenceInstance&) = delete;
    SequenceInstance& operator=(const SequenceInstance&) = delete;
    // The playing sequence, the first evaluation node and every bound game instance are reachable
    // through the instance.
    bool Mark(uint32_t* bitmap, int32_t bits) override;

    // Nothing when already paused; otherwise sets `paused`, pauses every bound sound not already
    // paused and detaches the bound game instances.
    void Pause();
    // Nothing when not paused; otherwise clears `paused` and resumes every paused bound sound.
    void Play();

    // Sets (or clears) the `in_sequence` flag and the owner of every bound game instance that still
    // exists.
    void SetTrackInstancesAttached(bool attached);
    // Walks `tracks` (the caller has pushed the playing sequence on the path stack) and binds each
    // instance-track channel: channels of `objectFilter` (every channel for VARIABLE_TARGET_ALL)
    // get the replacement, an object index (made by the sequence) or, from
    // SEQUENCE_OVERRIDE_FIRST_INSTANCE_ID up, an instance id (not owned); other channels get an
    // instance of a waiting replacement object, or of their own object when they have no binding
    // yet. New instances go on the layer `layerId`, or at depth 0 for -1. An override of an
    // initialised instance makes its replacement object at once, on the layer of the first walk.
    void BindTrackInstances(SequenceTrack* tracks, int32_t objectFilter, int32_t replacement,
                            int32_t layerId);
    // Every bound game instance that exists leaves the sequence (flags and owner cleared); owned
    // ones are destroyed (Destroy and Clean Up events). No binding keeps an instance.
    void ReleaseTrackInstances();
    // Makes an emitter for every audio-track channel with a sound that has no binding yet (the
    // caller has pushed the playing sequence).
    void CreateAudioEmitters(SequenceTrack* tracks);
    // Stops every bound sound and frees every bound emitter that exists.
    void FreeAudioEmitters();
    // Stops every bound sound (the emitters stay); an emitter's bus other than the main bus has its
    // emitters cleared.
    void StopAllSounds();
    // Destroys every bound particle system and forgets the bindings.
    void FreeParticleSystems();
    // The particle system of a particle track at the head: a system made from other keyframe data
    // than the active keyframe's is destroyed; the active keyframe's asset gets a system (made
    // without automatic update or draw) when none is bound. The bound system, or -1.
    int32_t BindParticleSystem(SequenceTrack* track, float head, float sequenceLength);

    // The game instance a binding holds while it still exists (not dead), or null.
    static Instance* BoundInstance(const SequenceInstanceBinding& binding);

    int32_t id = -1;
    int32_t sequence = -1; // the sequence index
    float headPosition = 0;
    float lastHeadPosition = 0; // the position at the last evaluation
    float headDirection = 1;    // 1 or -1
    float speedScale = 1;
    float volume = 1;
    bool paused = false;
    bool finished = false;
    // The first evaluation has run (the instance-track and audio set-up point).
    bool initialised = false;
    // The last advance wrapped or hit an end.
    bool wrappedThisFrame = false;
    int32_t elementID = -1;
    // The first top-level evaluation node; each node's `next` continues the list and its own
    // `activeTracks` heads its children. Owned.
    SequenceEvalNode* activeTracks = nullptr;
    // Set as the destroy event starts: an event that destroys its own element again does not run
    // the event a second time.
    bool destroyEventRun = false;

    SequencePathMap<SequenceAudioBinding> audioBindings;
    SequencePathMap<SequenceInstanceBinding> instanceBindings;
    // Per particle track id: the bound system (-1 none), and the keyframe data it was made from.
    HashMap<int32_t, int32_t> particleBindings{8};
    HashMap<int32_t, SequenceKeyframeData*> particleSources{8};
    // The layer the first evaluation placed the track instances on (-1: depth 0).
    int32_t trackInstanceLayer = -1;

  private:
    // Binds one instance-track channel at the current path.
    void BindChannel(SequenceInstanceKeyframeData* data, int32_t objectFilter, int32_t replacement,
                     int32_t layerId);
    // A new game instance of the object owned by this sequence instance; -1 when none was made.
    int32_t CreateTrackInstance(int32_t objectIndex, int32_t layerId);
};

// The bound particle system of a particle track (-1 none).
int32_t SequenceInstance_ParticleSystemOf(const SequenceInstance* instance, int32_t trackId);
void SequenceInstance_SetParticleSystem(SequenceInstance* instance, int32_t trackId, int32_t system);

inline void SequenceInstance_Pause(SequenceInstance* instance)
{
    if (instance != nullptr) instance->Pause();
}
inline void SequenceInstance_Resume(SequenceInstance* instance)
{
    if (instance != nullptr) instance->Play();
}
