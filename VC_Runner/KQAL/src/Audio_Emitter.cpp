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
        if (voice == nullptr || voice->sourceIndex < 0) continue;
        const uint32_t source = Audio_SourceName(voice->sourceIndex);
        if (source == 0) continue;
        kqalSourcep(source, AL_SOURCE_BUS, target);
        AUDIO_CHECK_AL("Setting source bus");
    }
}
