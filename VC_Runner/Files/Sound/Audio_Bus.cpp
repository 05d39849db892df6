// AudioBus structs, the handle map, the bus wrappers that take or give them and the main-thread queue
// of library releases the collector's thread leaves behind.
#include <cmath>
#include <limits>
#include <mutex>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_ObjectValue.h"
#include "Code/GC_Bookkeeping.h"
#include "KQAL/src/KQAL.h"
#include "Platform/HashMap.h"
#include "Sound/Audio_Bus.h"
#include "Sound/Audio_Interface.h"

// Set by AudioBus_CreateMain and cleared by AudioBus_ReleaseMain. As it is not in
// g_AudioBusStructs, AudioBus_Find compares against it separately.
AudioBus* g_AudioMainBus = nullptr;

namespace
{
// The largest finite value, so a gain of infinity is clamped to a number.
constexpr double kAudioBusLargest = std::numeric_limits<double>::max();

// The position in this table is the parameter number: 0 for bypass, 1 for gain. m_params, the
// property functions and the library calls use the same numbers, so the order cannot be changed
// here alone.
const AudioParamInfo kAudioBusParams[] = {
    {"bypass", 0.0, 1.0, 0.0, true},
    {"gain", 0.0, kAudioBusLargest, 1.0, false},
};

// Every bus struct made by AudioBus_Create, by handle (the main bus's is not here).
HashMap<int32_t, AudioBus*> g_AudioBusStructs;

QFLObject* g_audioBusPrototype = nullptr;

// A release the collector's thread could not make: a library bus (with its map entry) or a library
// effect.
struct AudioBusDeferredRelease
{
    bool isBus;
    int32_t handle;
    const void* bus; // the freed struct, compared only
};
// Held only while an entry is added or the list is swapped out, never during a library call.
std::mutex g_audioBusDeferredLock;
std::vector<AudioBusDeferredRelease> g_audioBusDeferred;

AudioBus* AudioBusSelf(QFLObject* self)
{
    return AudioBus_Of(self);
}

// Reads the value from the library, not from m_params. When `self` is not a bus, `result` is left
// as it came, as in the other property functions.
RValue* AudioBusGetBypass(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    if (AudioBus* bus = AudioBusSelf(self)) *result = RValue::MakeBool(Audio_BusGetParameter(bus, 0) != 0.0);
    return result;
}

RValue* AudioBusSetBypass(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (AudioBus* bus = AudioBusSelf(self)) bus->SetBypassFromValue(args[0]);
    return result;
}

RValue* AudioBusGetGain(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    if (AudioBus* bus = AudioBusSelf(self)) *result = RValue::MakeReal(Audio_BusGetParameter(bus, 1));
    return result;
}

RValue* AudioBusSetGain(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (AudioBus* bus = AudioBusSelf(self)) bus->SetGainFromValue(args[0]);
    return result;
}

// Takes the stored integer without looking at the value's kind, so the index has to arrive as an
// integer.
int32_t AudioBusIndexArgument(const RValue* value)
{
    return static_cast<int32_t>(value->v64);
}


RValue* AudioBusGetEffects(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    AudioBus* bus = AudioBusSelf(self);
    if (bus == nullptr) return result;
    const int32_t index = AudioBusIndexArgument(args[0]);
    // Without an index the script gets a new array filled from the slots. Replacing an element of
    // that array does not reach the bus; only an indexed write goes through AudioBusSetEffects.
    if (index == ARRAY_INDEX_NONE)
    {
        RValue_SetArray(result, Array_Create());
        for (int32_t i = 0; i < AUDIO_BUS_EFFECT_SLOTS; ++i)
        {
            RValue element;
            RValue_SetObjectOrUndefined(&element, bus->GetEffect(i));
            Array_SetElement(result, &element, nullptr, i);
            element.SetUndefined(); // borrowed
        }
        return result;
    }
    if (index >= AUDIO_BUS_EFFECT_SLOTS)
    {
        KQError("Invalid index %d for array of size %d.", index, AUDIO_BUS_EFFECT_SLOTS);
        return result;
    }
    // A negative index other than ARRAY_INDEX_NONE raises no error and reads as undefined.
    RValue_SetObjectOrUndefined(result, index >= 0 ? bus->GetEffect(index) : nullptr);
    return result;
}

RValue* AudioBusSetEffects(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    AudioBus* bus = AudioBusSelf(self);
    if (bus == nullptr) return result;
    // The setter gets the value first and the index second, while the getter has the index at
    // position 0.
    const RValue* value = args[0];
    const int32_t index = AudioBusIndexArgument(args[1]);
    if (index == ARRAY_INDEX_NONE)
    {
        KQError("Cannot overwrite Struct.AudioBus.effects - access elements by index.");
        return result;
    }
    if (index >= AUDIO_BUS_EFFECT_SLOTS)
    {
        KQError("Invalid index %d for array of size %d.", index, AUDIO_BUS_EFFECT_SLOTS);
        return result;
    }
    // Stays null for undefined, which makes SetEffect empty the slot.
    AudioEffectStruct* effect = nullptr;
    if (value->Kind() != VALUE_UNDEFINED)
    {
        effect = value->Kind() == VALUE_OBJECT ? AudioEffectStruct_Of(value->pObj) : nullptr;
        if (effect == nullptr)
        {
            KQError("Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined.");
            return result;
        }
    }
    // Negative indices are ignored, but only after the value's type was tested, so a wrong type
    // raises an error even then.
    if (index >= 0) bus->SetEffect(index, effect);
    return result;
}

const NativeClassProperty kAudioBusProperties[] = {
    {"bypass", AudioBusGetBypass, AudioBusSetBypass},
    {"gain", AudioBusGetGain, AudioBusSetGain},
    {"effects", AudioBusGetEffects, AudioBusSetEffects},
};

// The library may only be called while it runs; a struct outliving it releases nothing.
bool AudioBusLibraryUp()
{
    return !g_AudioDisabled && g_AudioInitialised;
}

// Only records the release and touches neither the library nor the bus map, so it can run on the
// collector's thread.
void AudioBusDefer(bool isBus, int32_t handle, const void* bus)
{
    std::lock_guard<std::mutex> guard(g_audioBusDeferredLock);
    g_audioBusDeferred.push_back({isBus, handle, bus});
}
} // namespace

// ---- The struct

AudioBus::AudioBus(int32_t handle) : QFLObject(3, VALUE_UNSET), m_handle(handle)
{
    // AudioBus_Of recognises a bus by this value alone and then casts, so no other class may use
    // it.
    m_objectKind = OBJECT_KIND_AUDIO_BUS;
    QFLObject::SetupClass(this, &g_audioBusPrototype, "AudioBus", "AudioBusPrototype", kAudioBusProperties, 3);
    Register();
    // The same defaults as in kAudioBusParams. They are set in the struct only; the library is not
    // written to here.
    m_params = {0.0, 1.0};
}

AudioBus::~AudioBus()
{
    // FreeMembersInto sets this flag on the collector's thread, where the library and the unlocked
    // bus map are out of bounds. The queued address is later compared with map entries and never
    // followed, as the struct is gone by then.
    if (m_freedOffMainThread)
        AudioBusDefer(true, m_handle, this);
    else
        Audio_BusDestroy(this);
}

bool AudioBus::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    // The slots are plain pointers that the collector learns of only here. Without this loop an
    // effect held by nothing but a bus would be collected while still in its slot.
    for (AudioEffectStruct* effect : m_slots)
        if (effect != nullptr) GC_MarkDirty(effect, 0);
    return true;
}

// The object deletes itself, so the caller must not use it afterwards. Here m_freedOffMainThread
// is not set by this function, so the destructor normally releases the library bus at once.
void AudioBus::FreeMembers(bool keepHash)
{
    DetachWeakRefs();
    ClearMembers(keepHash, nullptr);
    delete this;
}

void AudioBus::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    // Must come before the delete, because the destructor reads it to choose between releasing and
    // queueing.
    m_freedOffMainThread = true;
    delete this;
}

const AudioParamInfo* AudioBus::GetParamInfo()
{
    return kAudioBusParams;
}

void AudioBus::SetParam(int32_t index, double value)
{
    if (index < 0 || index > 1) return;
    const AudioParamInfo& info = kAudioBusParams[index];
    // Clamps to the table's range, and NaN becomes the minimum. Bypass is then rounded down: 3 is
    // clamped to 1, and 0.7 becomes 0. Gain keeps its fraction, and -2 becomes 0.
    double v = std::isnan(value) ? info.minimum : std::fmax(info.minimum, std::fmin(value, info.maximum));
    if (index != 1) v = std::floor(v);
    m_params[static_cast<size_t>(index)] = v;
    Audio_BusSetParameter(this, index, v);
}

void AudioBus::SetBypassFromValue(const RValue* value)
{
    // The conversion to a truth value decides here; the number is not rounded down as in SetParam.
    const double v = RValue_ToBool(value) ? 1.0 : 0.0;
    m_params[0] = v;
    Audio_BusSetParameter(this, 0, v);
}

void AudioBus::SetGainFromValue(const RValue* value)
{
    const double d = value->Kind() == VALUE_REAL ? value->val : RValue_ToReal(value);
    // The same limits as in SetParam: NaN and negative gains become 0, and infinity becomes the
    // largest finite value.
    const double v = std::isnan(d) ? 0.0 : std::fmax(0.0, std::fmin(d, kAudioBusLargest));
    m_params[1] = v;
    Audio_BusSetParameter(this, 1, v);
}

AudioEffectStruct* AudioBus::GetEffect(int32_t slot) const
{
    return static_cast<uint32_t>(slot) < AUDIO_BUS_EFFECT_SLOTS ? m_slots[slot] : nullptr;
}

// Replaces the effect of a slot, or empties it when `effect` is null. What the library holds there
// is removed first, then the struct's slot is changed, then a new library effect is made and
// attached. Setting the same effect again also goes through all of these steps.
void AudioBus::SetEffect(int32_t slot, AudioEffectStruct* effect)
{
    if (static_cast<uint32_t>(slot) >= AUDIO_BUS_EFFECT_SLOTS) return;
    if (AudioBusLibraryUp())
    {
        int32_t present = -1;
        Audio_CheckResult(KQAL_BusGetEffect(m_handle, slot, &present));
        if (present != -1)
        {
            // The bus lets go of the effect before the effect struct is told to remove it. Only
            // the handle found in this slot is removed, because every SetEffect asks the struct
            // for a library effect and it may serve other slots too.
            Audio_CheckResult(KQAL_BusClearEffect(m_handle, slot));
            if (m_slots[slot] != nullptr) m_slots[slot]->RemoveLibraryEffect(present);
        }
    }
    // Stored even when the library is not running, so scripts read back what they set.
    m_slots[slot] = effect;
    if (effect == nullptr) return;
    // Tells the collector about the new reference from the bus to the effect.
    GC_WriteBarrier(this, effect);
    if (!AudioBusLibraryUp()) return;
    const int32_t handle = effect->CreateLibraryEffect();
    KQAL_BusSetEffect(m_handle, slot, handle);
}

AudioBus* AudioBus_Of(QFLObject* object)
{
    return object != nullptr && object->m_objectKind == OBJECT_KIND_AUDIO_BUS ? static_cast<AudioBus*>(object)
                                                                              : nullptr;
}

// ---- Main bus, creation, lookup

void AudioBus_CreateMain()
{
    g_AudioMainBus = new AudioBus(AUDIO_MAIN_BUS_HANDLE);
    // Nothing but a global pointer holds the main bus, so it is made a root to keep the collector
    // from freeing it.
    GC_AddRoot(g_AudioMainBus);
}

void AudioBus_ReleaseMain()
{
    if (g_AudioMainBus == nullptr) return;
    // Gives up the root without deleting anything; the struct is left to the collector. Once the
    // global is null the pointer test in Audio_BusDestroy no longer matches it, but the handle
    // test there still does.
    GC_RemoveRoot(g_AudioMainBus);
    g_AudioMainBus = nullptr;
}

QFLObject* Audio_BusGetMain()
{
    return g_AudioMainBus;
}

AudioBus* AudioBus_Create()
{
    // Buses already given up by the collector leave the library and the map before a new handle is
    // asked for.
    AudioBus_RunDeferredReleases();
    int32_t handle = -1;
    if (Audio_CheckResult(KQAL_BusCreate(&handle)) != KQAL_OK) return nullptr;
    AudioBus* bus = new AudioBus(handle);
    // The library may hand out a handle again while an old entry still stands; the newest struct
    // then takes the entry over.
    if (AudioBus** old = g_AudioBusStructs.Find(handle))
        *old = bus;
    else
        g_AudioBusStructs.Insert(handle, bus);
    return bus;
}

AudioBus* AudioBus_Find(int32_t handle)
{
    // Has to run before the lookup: until then the map can still hold the address of a struct that
    // the collector's thread has deleted, and that address would be returned.
    AudioBus_RunDeferredReleases();
    if (g_AudioMainBus != nullptr && g_AudioMainBus->GetHandle() == handle) return g_AudioMainBus;
    AudioBus** found = g_AudioBusStructs.Find(handle);
    return found != nullptr ? *found : nullptr;
}

void AudioBus_Forget(int32_t handle, const AudioBus* bus)
{
    // With a null `bus` the entry is removed whichever struct it names.
    AudioBus** found = g_AudioBusStructs.Find(handle);
    if (found == nullptr) return;
    // A newer struct under a reused handle keeps its entry.
    if (bus != nullptr && *found != bus) return;
    g_AudioBusStructs.Remove(handle);
}

// The main bus is not counted, while a bus freed on the collector's thread still is until
// AudioBus_RunDeferredReleases has run.
int32_t AudioBus_MapCount()
{
    return g_AudioBusStructs.Count();
}

void AudioBus_RunDeferredReleases()
{
    // The list is swapped out under the lock and worked through without it. The collector's thread
    // is not held up by library calls, and a release queued meanwhile waits for the next run
    // instead of blocking on a lock already held.
    std::vector<AudioBusDeferredRelease> work;
    {
        std::lock_guard<std::mutex> guard(g_audioBusDeferredLock);
        if (g_audioBusDeferred.empty()) return;
        work.swap(g_audioBusDeferred);
    }
    // These releases belong to no script call: a refusal is only logged.
    AudioResultLogOnlyScope logOnly;
    for (const AudioBusDeferredRelease& release : work)
    {
        if (release.isBus)
        {
            if (release.handle != AUDIO_MAIN_BUS_HANDLE && release.bus != g_AudioMainBus && AudioBusLibraryUp())
                Audio_BusDestroyHandle(release.handle);
            // Done even for the main bus or with the library down, since the struct is gone in
            // either case. The address keeps a newer bus under the same handle in the map.
            AudioBus_Forget(release.handle, static_cast<const AudioBus*>(release.bus));
        }
        else if (AudioBusLibraryUp())
        {
            KQAL_EffectDestroy(release.handle);
        }
    }
}

void AudioBus_DeferEffectRelease(int32_t handle)
{
    // Effects have no entry in the bus map, so there is no struct address to compare.
    AudioBusDefer(false, handle, nullptr);
}

// ---- Wrappers

AudioBus* Audio_BusCreate()
{
    if (!Audio_CallAllowed("Audio_BusCreate")) return nullptr;
    return AudioBus_Create();
}

void Audio_BusDestroy(AudioBus* bus)
{
    if (bus == nullptr) return;
    // The main library bus is never destroyed, and a library that has shut down took its buses
    // with it; Audio_BusDestroyHandle makes the guards.
    if (bus != g_AudioMainBus && bus->GetHandle() != AUDIO_MAIN_BUS_HANDLE && (g_AudioDisabled || g_AudioInitialised))
        Audio_BusDestroyHandle(bus->GetHandle());
    // The struct is going whatever the guards said: its entry must not outlive it.
    AudioBus_Forget(bus->GetHandle(), bus);
}

std::vector<int32_t> Audio_BusGetEmitterIds(AudioBus* bus)
{
    if (bus == nullptr) return {};
    return Audio_BusGetEmitterIds(bus->GetHandle());
}

void Audio_BusClearEmitters(AudioBus* bus)
{
    if (bus != nullptr) Audio_BusClearEmitters(bus->GetHandle());
}

// A null bus reads as 0.0 for each parameter, gain included, although a new bus has a gain of 1.
double Audio_BusGetParameter(AudioBus* bus, int32_t parameter)
{
    return bus != nullptr ? Audio_BusGetParameter(bus->GetHandle(), parameter) : 0.0;
}

void Audio_BusSetParameter(AudioBus* bus, int32_t parameter, double value)
{
    if (bus != nullptr) Audio_BusSetParameter(bus->GetHandle(), parameter, value);
}

AudioEffectStruct* Audio_EffectStructCreate(int32_t type, QFLObject* init)
{
    if (!Audio_CallAllowed("Audio_EffectStructCreate")) return nullptr;
    return AudioEffectStruct_Create(type, init);
}

AudioBus* Audio_EmitterGetBus(int32_t emitter)
{
    if (!Audio_CallAllowed("Audio_EmitterGetBus")) return nullptr;
    int32_t handle = -1;
    if (Audio_CheckResult(KQAL_EmitterGetBus(emitter, &handle)) != KQAL_OK) return nullptr;
    // Null here can also mean that the library knows the bus but no struct stands for its handle.
    return AudioBus_Find(handle);
}

void Audio_EmitterSetBus(int32_t emitter, AudioBus* bus)
{
    if (!Audio_CallAllowed("Audio_EmitterSetBus")) return;
    // A null bus is passed on as -1, the value used in this code for no handle.
    Audio_CheckResult(KQAL_EmitterSetBus(emitter, bus != nullptr ? bus->GetHandle() : -1));
}
