// The host's audio output and capture streams. The SDL backend opens SDL's audio devices (its own
// audio subsystem, initialised while a stream is open); the headless backend refuses every open.
// Callbacks run on the backend's audio thread.
#pragma once

#include <cstdint>
#include <string>

namespace host
{
enum class AudioBackend
{
    Sdl,
    Headless,
};

// The backend for streams opened from now on (SDL unless set otherwise).
void Audio_SetBackend(AudioBackend backend);
AudioBackend Audio_GetBackend();

enum class AudioSampleType
{
    Float32,
    Int16,
};

struct AudioSpec
{
    int rate = 48000;       // Hz; 0 lets the backend choose
    int channels = 2;       // 0 lets the backend choose (SDL: its SDL_AUDIO_CHANNELS setting, else 2)
    AudioSampleType type = AudioSampleType::Float32;
    int frames = 1024;      // frames per callback
};

// Output: fill `bytes` bytes at `data`. Capture: `bytes` recorded bytes at `data`.
using AudioCallback = void (*)(void* user, void* data, int bytes);

struct AudioStream;

// Opens a paused stream. `obtained` receives what the backend granted; the rate and the channel
// count may differ from `wanted` when `allowChanges` is set. Null with `error` set on refusal.
AudioStream* AudioOutput_Open(const AudioSpec& wanted, bool allowChanges, AudioSpec* obtained,
                              AudioCallback callback, void* user, std::string* error);
AudioStream* AudioCapture_Open(const AudioSpec& wanted, bool allowChanges, AudioSpec* obtained,
                               AudioCallback callback, void* user, std::string* error);
// Starts or pauses the callbacks. After Stop returns no callback runs.
void Audio_Start(AudioStream* stream);
void Audio_Stop(AudioStream* stream);
// Stops and closes; null allowed.
void Audio_Close(AudioStream* stream);
} // namespace host
