// The audio library's mixer buses and effects as script structs. An AudioBus struct (object kind 26)
// stands for one library bus: `bypass`, `gain` and eight `effects` slots. An effect struct (object
// kind 27, one of twelve classes) only describes an effect: it keeps the clamped parameter values and
// makes one library effect each time it is placed in a bus slot, and every parameter change reaches
// all of them.
//
// The structs are collected script objects. The collector may free them on its own thread, where
// the library must not be called: the library calls and the bus map removal of such a free wait for
// the main thread (the next Audio_Tick, or the next bus lookup or creation).
#pragma once

#include <cstdint>
#include <vector>

#include "Object/QFLObject.h"

struct GCFreeBatch;

// One parameter of a bus or an effect class.
struct AudioParamInfo
{
    const char* name;
    double minimum;
    double maximum;
    double defaultValue;
    bool integer;
};

constexpr int32_t AUDIO_BUS_EFFECT_SLOTS = 8;
constexpr int32_t AUDIO_EFFECT_TYPE_COUNT = 12;
constexpr int32_t AUDIO_EFFECT_TYPE_EQ = 10;
constexpr int32_t AUDIO_EQ_BAND_COUNT = 8;

class AudioEffectStruct;

class AudioBus : public QFLObject
{
  public:
    explicit AudioBus(int32_t handle);
    // Destroys the library bus (never the main bus) and forgets the handle.
    ~AudioBus() override;

    // Marks the effect structs in the slots too.
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    int32_t GetHandle() const { return m_handle; }
    // [0] bypass, [1] gain: the values last set through this struct.
    const std::vector<double>& GetParams() const { return m_params; }
    static const AudioParamInfo* GetParamInfo();
    // Index 0 or 1: clamped to the table (a NaN gives the minimum), bypass floored, then sent.
    void SetParam(int32_t index, double value);
    AudioEffectStruct* GetEffect(int32_t slot) const;
    // Clears the library slot (the old struct drops its library effect), then places a new library
    // effect made from `effect` (null: the slot stays empty). A slot outside 0..7 does nothing.
    void SetEffect(int32_t slot, AudioEffectStruct* effect);
    // The struct's own `bypass` and `gain` setters.
    void SetBypassFromValue(const RValue* value);
    void SetGainFromValue(const RValue* value);

  private:
    int32_t m_handle;
    std::vector<double> m_params;
    AudioEffectStruct* m_slots[AUDIO_BUS_EFFECT_SLOTS] = {};
    bool m_freedOffMainThread = false;
};

class AudioEffectStruct : public QFLObject
{
  public:
    // A struct of `type` (not the EQ) with its parameters from `init` (null: the defaults).
    AudioEffectStruct(int32_t type, QFLObject* init);
    // Destroys every library effect made from this struct.
    ~AudioEffectStruct() override;

    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    // A new library effect from the current parameters, remembered; -1 when the library refused
    // (nothing remembered).
    virtual int32_t CreateLibraryEffect();
    // Destroys and forgets the library effect when it is one of this struct's.
    void RemoveLibraryEffect(int32_t handle);
    // Clamps (the frequency rule for index 1 of the filters), stores and sends to every library
    // effect of the struct. An index outside the table does nothing.
    void SetParam(int32_t index, double value);
    const AudioParamInfo* GetParamInfo() const;
    int32_t GetParamCount() const;
    const std::vector<double>& GetParams() const { return m_params; }
    const std::vector<int32_t>& GetLibraryEffects() const { return m_libraryEffects; }
    int32_t GetType() const { return m_type; }

  protected:
    // The EQ's base part: type 10, its own class, a cache of one entry.
    struct EQTag
    {
    };
    explicit AudioEffectStruct(EQTag);
    void SetParamFromStruct(QFLObject* init, int32_t index);

    int32_t m_type;
    std::vector<double> m_params;
    std::vector<int32_t> m_libraryEffects;
    bool m_freedOffMainThread = false;
};

// The composite equaliser: eight band structs, each a full effect struct of its own.
class EQEffectStruct : public AudioEffectStruct
{
  public:
    explicit EQEffectStruct(QFLObject* init);
    // Marks the bands too (they live as long as the EQ).
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // The EQ's library effect, then one per band attached to it.
    int32_t CreateLibraryEffect() override;
    AudioEffectStruct* GetBand(int32_t band) const;

  private:
    AudioEffectStruct* m_bands[AUDIO_EQ_BAND_COUNT] = {};
};

// The main bus struct, made at audio start-up (a collector root); null before.
extern AudioBus* g_AudioMainBus;

void AudioBus_CreateMain();
// Drops the main bus struct from the roots (audio shutdown), so that a restart makes a new one.
void AudioBus_ReleaseMain();
// A new bus struct registered under the library's new handle, or null when the library refused.
AudioBus* AudioBus_Create();
AudioBus* AudioBus_Find(int32_t handle);
// Forgets the handle's map entry when it is `bus`'s (null: whatever it is).
void AudioBus_Forget(int32_t handle, const AudioBus* bus = nullptr);
// The number of bus structs in the handle map (tests).
int32_t AudioBus_MapCount();
// Main thread: carries out the library calls and map removals of structs the collector freed on
// its own thread. Audio_Tick calls it first.
void AudioBus_RunDeferredReleases();
// Collector thread: queues the destruction of a library effect for the main thread.
void AudioBus_DeferEffectRelease(int32_t handle);

// Null for a type outside 0..11.
AudioEffectStruct* AudioEffectStruct_Create(int32_t type, QFLObject* init);

// ---- The wrappers that take or give the structs (guarded like every audio wrapper).

AudioBus* Audio_BusCreate();
void Audio_BusDestroy(AudioBus* bus);
std::vector<int32_t> Audio_BusGetEmitterIds(AudioBus* bus);
void Audio_BusClearEmitters(AudioBus* bus);
double Audio_BusGetParameter(AudioBus* bus, int32_t parameter);
void Audio_BusSetParameter(AudioBus* bus, int32_t parameter, double value);
AudioEffectStruct* Audio_EffectStructCreate(int32_t type, QFLObject* init);
// The struct of the emitter's bus (the main bus's for the main bus), null when none or refused.
AudioBus* Audio_EmitterGetBus(int32_t emitter);
void Audio_EmitterSetBus(int32_t emitter, AudioBus* bus);

// The bus struct an object is, or null (any other object, null included).
AudioBus* AudioBus_Of(QFLObject* object);
// The effect struct an object is, or null.
AudioEffectStruct* AudioEffectStruct_Of(QFLObject* object);
