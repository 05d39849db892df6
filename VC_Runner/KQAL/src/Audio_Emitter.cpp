/*
 * Keeps the table of emitters and the links around them: emitter to voices, voice back to emitter,
 * and emitter to mixer bus. With a mixer present, an emitter starts on the main bus and goes back
 * there on reset. Callers hold an index into the table, so an entry is switched off and reused
 * rather than erased. The default listener mask is read whenever an emitter takes its defaults,
 * and the falloff index is turned into a device distance model through a fixed table.
 */
#include "Audio_Emitter.h"

#include "AudioMixer.h"
#include "Audio_Main.h"
#include "Audio_Noise.h"
#include "KQOpenAL/KQOpenAL.h"

namespace
{
uint32_t g_emitterDefaultListenerMask = 1;
} // namespace

uint32_t AudioEmitter_DefaultListenerMask()
{
    return g_emitterDefaultListenerMask;
}

void AudioEmitter_SetDefaultListenerMask(uint32_t mask)
{
    g_emitterDefaultListenerMask = mask;
}

AudioEmitter::AudioEmitter()
{
    SetDefaults();
    if (AudioMixer* mixer = Audio_GetMixer()) mixer->MoveEmitterToMain(this);
}

AudioEmitter::~AudioEmitter()
{
    if (AudioMixer* mixer = Audio_GetMixer(); mixer != nullptr && bus != nullptr) mixer->ForgetEmitter(this);
}

void AudioEmitter::SetDefaults()
{
    for (int i = 0; i < 3; ++i) position[i] = velocity[i] = 0.0f;
    active = false;
    falloffReference = 100.0f;
    falloffMax = 100000.0f;
    falloffFactor = 1.0f;
    gain = 1.0f;
    pitch = 1.0f;
    listenerMask = g_emitterDefaultListenerMask;
}

void AudioEmitter::Reset()
{
    SetDefaults();
    // Voices still fading out from before the reuse no longer belong to it.
    for (AudioNoise* voice : voices)
        if (voice != nullptr && voice->emitter == this) voice->emitter = nullptr;
    // Emptied only after the loop, which needs the list to find the voices whose links it cuts.
    voices.clear();
    if (AudioMixer* mixer = Audio_GetMixer()) mixer->MoveEmitterToMain(this);
}

void AudioEmitter::AddNoise(AudioNoise* voice)
{
    for (AudioNoise*& slot : voices)
    {
        if (slot == nullptr || !slot->active)
        {
            slot = voice;
            return;
        }
    }
    voices.push_back(voice);
}

void AudioEmitter::RemoveNoise(AudioNoise* voice)
{
    for (AudioNoise*& slot : voices)
    {
        if (slot == voice)
        {
            slot = nullptr;
            voice->emitter = nullptr;
            return;
        }
    }
}

void AudioEmitter::SetBus(MixerBus* target)
{
    bus = target;
    for (AudioNoise* voice : voices)
    {
        // A voice without a source is only skipped: the bus is already stored, and just the device
        // call falls away.
        if (voice == nullptr || voice->sourceIndex < 0) continue;
        const uint32_t source = Audio_SourceName(voice->sourceIndex);
        if (source == 0) continue;
        kqalSourcep(source, AL_SOURCE_BUS, target);
        AUDIO_CHECK_AL("Setting source bus");
    }
}

namespace
{
std::vector<AudioEmitter*> g_emitters;
int32_t g_falloffModel = 0;
constexpr int32_t kFalloffDeviceModels[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
    AL_INVERSE_DISTANCE_SCALED,
    AL_EXPONENT_DISTANCE_SCALED,
};
} // namespace

AudioEmitter* Audio_FindEmitter(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_emitters.size()) return nullptr;
    AudioEmitter* emitter = g_emitters[static_cast<size_t>(index)];
    return emitter->active ? emitter : nullptr;
}

std::vector<AudioEmitter*>& Audio_Emitters()
{
    return g_emitters;
}

void Audio_FreeEmitters()
{
    // Must run while the voices and the mixer still exist: the loop writes to the voices, and each
    // destructor has the mixer forget the emitter.
    for (AudioEmitter* emitter : g_emitters)
    {
        for (AudioNoise* voice : emitter->voices)
            if (voice != nullptr) voice->emitter = nullptr;
        delete emitter;
    }
    g_emitters.clear();
}

int32_t Audio_FalloffModel()
{
    return g_falloffModel;
}

void Audio_SetFalloffModelIndex(int32_t index)
{
    g_falloffModel = index;
}

int32_t Audio_FalloffDeviceModel()
{
    // The bounds match the nine table entries; index 3, for example, gives AL_LINEAR_DISTANCE.
    if (g_falloffModel < 0 || g_falloffModel > 8)
    {
        Audio_Log(2, "Audio falloff is an unknown model\n");
        return -1;
    }
    return kFalloffDeviceModels[g_falloffModel];
}
