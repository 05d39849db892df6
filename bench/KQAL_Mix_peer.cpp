/*
 * Mixes many looping mono sources with OpenAL Soft into memory, as the yardstick for another
 * mixer. MixPeer_Open creates one buffer and one source per tone, starts them all and returns a
 * peer. MixPeer_Render advances the mix only when called, and MixPeer_Close frees everything. The
 * context stays current from Open to Close, since the AL calls depend on it.
 */
#include "KQAL_Mix_peer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstring>

struct MixPeer
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
    std::vector<ALuint> buffers;
    std::vector<ALuint> sources;
    bool linear = false;
};

MixPeer* MixPeer_Open(const std::vector<std::vector<int16_t>>& tones, const std::vector<float>& positions, int rate,
                      float pitch, float gain, std::string* error)
{
    // The loopback entry points belong to an extension, so they are fetched by name at run time,
    // before any device exists.
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopback == nullptr || render == nullptr)
    {
        *error = "ALC_SOFT_loopback is not offered";
        return nullptr;
    }
    auto* peer = new MixPeer();
    peer->render = render;
    peer->device = openLoopback(nullptr);
    // A zero ends the list. Room for 256 mono sources is asked for, twice the benchmark's largest
    // run.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, rate, ALC_MONO_SOURCES, 256, 0};
    peer->context = alcCreateContext(peer->device, attributes);
    alcMakeContextCurrent(peer->context);
    // Resamplers are chosen by an index known only at run time, so the list is searched by name.
    // If "Linear" is not found, -1 remains and the sources keep their default.
    ALint resampler = -1;
    if (alIsExtensionPresent("AL_SOFT_source_resampler"))
    {
        auto name = reinterpret_cast<LPALGETSTRINGISOFT>(alGetProcAddress("alGetStringiSOFT"));
        const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
        for (ALint i = 0; i < count && name != nullptr; ++i)
            if (strcmp(name(AL_RESAMPLER_NAME_SOFT, i), "Linear") == 0) resampler = i;
    }
    peer->linear = resampler >= 0;
    const ALsizei voices = static_cast<ALsizei>(tones.size());
    // Sized before the names are generated, because AL writes straight into the arrays.
    peer->buffers.resize(tones.size());
    peer->sources.resize(tones.size());
    alGenBuffers(voices, peer->buffers.data());
    alGenSources(voices, peer->sources.data());
    for (size_t v = 0; v < tones.size(); ++v)
    {
        alBufferData(peer->buffers[v], AL_FORMAT_MONO16, tones[v].data(),
                     static_cast<ALsizei>(tones[v].size() * sizeof(int16_t)), rate);
        const ALuint source = peer->sources[v];
        alSourcei(source, AL_BUFFER, static_cast<ALint>(peer->buffers[v]));
        alSourcei(source, AL_LOOPING, AL_TRUE);
        alSourcef(source, AL_PITCH, pitch);
        alSourcef(source, AL_GAIN, gain);
        // `positions` must hold three floats per tone; voice 2 reads entries 6, 7 and 8.
        alSource3f(source, AL_POSITION, positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
        if (resampler >= 0) alSourcei(source, AL_SOURCE_RESAMPLER_SOFT, resampler);
        alSourcePlay(source);
    }
    // The first error is kept until read, so this one check covers every source.
    if (alGetError() != AL_NO_ERROR)
    {
        *error = "OpenAL Soft refused the sources";
        MixPeer_Close(peer);
        return nullptr;
    }
    return peer;
}

void MixPeer_Render(MixPeer* peer, float* out, int frames)
{
    peer->render(peer->device, out, frames);
}

const char* MixPeer_Resampler(const MixPeer* peer)
{
    // Both are string literals, so the result stays valid after the peer is closed.
    return peer->linear ? "linear" : "default resampler";
}

void MixPeer_Close(MixPeer* peer)
{
    // Sources go before buffers, as a buffer attached to a source cannot be deleted.
    alDeleteSources(static_cast<ALsizei>(peer->sources.size()), peer->sources.data());
    alDeleteBuffers(static_cast<ALsizei>(peer->buffers.size()), peer->buffers.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(peer->context);
    alcCloseDevice(peer->device);
    delete peer;
}
