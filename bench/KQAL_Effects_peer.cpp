/*
 * Plays a looping stereo buffer through OpenAL Soft into memory, with or without a reverb send, so
 * that a caller can time it. ReverbPeer_Open builds everything and hands the caller a peer to give
 * back to ReverbPeer_Close. In between, ReverbPeer_Render pulls frames on the calling thread. The
 * AL calls act on the current context, which Open sets and Close clears.
 */
#include "KQAL_Effects_peer.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

struct ReverbPeer
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    ALuint buffer = 0;
    ALuint source = 0;
    ALuint effect = 0;
    ALuint slot = 0;
};

// On failure *error is set and null returned; a partly built peer goes through ReverbPeer_Close,
// which therefore accepts null handles and zero names.
ReverbPeer* ReverbPeer_Open(const std::vector<float>& input, int rate, bool withReverb, std::string* error)
{
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopback == nullptr || render == nullptr)
    {
        *error = "ALC_SOFT_loopback is not offered";
        return nullptr;
    }
    auto* peer = new ReverbPeer();
    peer->render = render;
    peer->device = openLoopback(nullptr);
    if (peer->device == nullptr || !alcIsExtensionPresent(peer->device, "ALC_EXT_EFX"))
    {
        *error = "no loopback device with EFX";
        ReverbPeer_Close(peer);
        return nullptr;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_MAX_AUXILIARY_SENDS, 1, 0};
    peer->context = alcCreateContext(peer->device, attributes);
    alcMakeContextCurrent(peer->context);
    alGenBuffers(1, &peer->buffer);
    // The size is in bytes: 480 stereo frames are 960 floats, so 3840.
    alBufferData(peer->buffer, AL_FORMAT_STEREO_FLOAT32, input.data(), static_cast<ALsizei>(input.size() * sizeof(float)),
                 rate);
    alGenSources(1, &peer->source);
    alSourcei(peer->source, AL_BUFFER, static_cast<ALint>(peer->buffer));
    alSourcei(peer->source, AL_LOOPING, AL_TRUE);
    if (withReverb)
    {
        alGenEffects(1, &peer->effect);
        alEffecti(peer->effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        alGenAuxiliaryEffectSlots(1, &peer->slot);
        // The slot copies the effect's parameters at this call, so the effect type has to be set
        // before it.
        alAuxiliaryEffectSloti(peer->slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(peer->effect));
        alSource3i(peer->source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(peer->slot), 0, AL_FILTER_NULL);
    }
    alSourcePlay(peer->source);
    // AL holds the first error until it is read, so one check covers the whole set-up.
    if (alGetError() != AL_NO_ERROR)
    {
        *error = "OpenAL Soft refused the reverb set-up";
        ReverbPeer_Close(peer);
        return nullptr;
    }
    return peer;
}

void ReverbPeer_Render(ReverbPeer* peer, float* out, int frames)
{
    // `frames` counts stereo pairs, so `out` needs room for 2 * frames floats.
    peer->render(peer->device, out, frames);
}

void ReverbPeer_Close(ReverbPeer* peer)
{
    if (peer->context != nullptr)
    {
        // The source goes first, because a buffer or slot still attached to a source cannot be
        // deleted.
        alDeleteSources(1, &peer->source);
        alDeleteBuffers(1, &peer->buffer);
        if (peer->slot != 0) alDeleteAuxiliaryEffectSlots(1, &peer->slot);
        if (peer->effect != 0) alDeleteEffects(1, &peer->effect);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(peer->context);
    }
    if (peer->device != nullptr) alcCloseDevice(peer->device);
    delete peer;
}
