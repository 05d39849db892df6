/*
 * Opens SDL playback and capture devices through one shared path and lets a caller's callback fill
 * or read their buffers. The first open stream starts SDL's audio subsystem and the last one
 * closed shuts it down, counted under a mutex. SDL opens a device paused, so no callback runs
 * until Audio_Start. The backend choice is consulted only when a stream is opened, so changing it
 * leaves streams that are already open running.
 */
#include "host/Audio.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace host
{
struct AudioStream
{
    SDL_AudioDeviceID device = 0;
    AudioCallback callback = nullptr;
    void* user = nullptr;
};

namespace
{
std::atomic<AudioBackend> g_audioBackend{AudioBackend::Sdl};
std::mutex g_audioSdlMutex;
int g_audioSdlStreams = 0;

// Runs on SDL's audio thread. `user` is the AudioStream given as userdata, so the stream must
// outlive the device.
void SdlAudioTrampoline(void* user, Uint8* data, int bytes)
{
    auto* stream = static_cast<AudioStream*>(user);
    stream->callback(stream->user, data, bytes);
}

// SDL's audio subsystem lives while a stream is open (only audio: the window keeps its own).
bool AcquireSdlAudio(std::string* error)
{
    std::lock_guard<std::mutex> lock(g_audioSdlMutex);
    // A failed start leaves the count at 0, so the next open tries again.
    if (g_audioSdlStreams == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        if (error != nullptr) *error = SDL_GetError();
        return false;
    }
    ++g_audioSdlStreams;
    return true;
}

void ReleaseSdlAudio()
{
    std::lock_guard<std::mutex> lock(g_audioSdlMutex);
    if (--g_audioSdlStreams == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioStream* OpenSdlAudio(bool capture, const AudioSpec& wanted, bool allowChanges, AudioSpec* obtained,
                          AudioCallback callback, void* user, std::string* error)
{
    if (g_audioBackend.load() == AudioBackend::Headless)
    {
        if (error != nullptr) *error = "audio is not available on a headless host";
        return nullptr;
    }
    // A null callback is refused before the subsystem is acquired, so there is nothing to give
    // back; `error` stays untouched in that case.
    if (callback == nullptr || !AcquireSdlAudio(error)) return nullptr;
    auto* stream = new AudioStream();
    stream->callback = callback;
    stream->user = user;
    SDL_AudioSpec want{};
    want.freq = wanted.rate;
    want.channels = static_cast<Uint8>(wanted.channels);
    want.format = wanted.type == AudioSampleType::Float32 ? AUDIO_F32SYS : AUDIO_S16SYS;
    want.samples = static_cast<Uint16>(wanted.frames);
    want.callback = SdlAudioTrampoline;
    want.userdata = stream;
    SDL_AudioSpec got{};
    // The sample format may not change even with `allowChanges`: SDL converts instead, which is
    // why `obtained->type` can simply repeat the wanted type.
    const int changes = allowChanges ? (SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) : 0;
    stream->device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &got, changes);
    if (stream->device == 0)
    {
        // The message is copied before the release, whose SDL calls could replace it.
        if (error != nullptr) *error = SDL_GetError();
        delete stream;
        ReleaseSdlAudio();
        return nullptr;
    }
    if (obtained != nullptr)
    {
        obtained->rate = got.freq;
        obtained->channels = got.channels;
        obtained->type = wanted.type;
        obtained->frames = got.samples;
    }
    return stream;
}
} // namespace

void Audio_SetBackend(AudioBackend backend)
{
    g_audioBackend.store(backend);
}

AudioBackend Audio_GetBackend()
{
    return g_audioBackend.load();
}

AudioStream* AudioOutput_Open(const AudioSpec& wanted, bool allowChanges, AudioSpec* obtained,
                              AudioCallback callback, void* user, std::string* error)
{
    return OpenSdlAudio(false, wanted, allowChanges, obtained, callback, user, error);
}

AudioStream* AudioCapture_Open(const AudioSpec& wanted, bool allowChanges, AudioSpec* obtained,
                               AudioCallback callback, void* user, std::string* error)
{
    return OpenSdlAudio(true, wanted, allowChanges, obtained, callback, user, error);
}

void Audio_Start(AudioStream* stream)
{
    if (stream != nullptr) SDL_PauseAudioDevice(stream->device, 0);
}

void Audio_Stop(AudioStream* stream)
{
    if (stream == nullptr) return;
    SDL_PauseAudioDevice(stream->device, 1);
    // Waits for a callback in progress to end.
    SDL_LockAudioDevice(stream->device);
    SDL_UnlockAudioDevice(stream->device);
}

void Audio_Close(AudioStream* stream)
{
    if (stream == nullptr) return;
    // Closing the device first ends its callbacks, so none can reach the stream once it is
    // deleted. The subsystem is released last because the device belongs to it.
    SDL_CloseAudioDevice(stream->device);
    delete stream;
    ReleaseSdlAudio();
}
} // namespace host
