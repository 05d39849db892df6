// The output and capture devices: the host output (SDL through host/Audio.h) whose callback mixes
// each hardware buffer, the null device that mixes on its own timed thread when no output opens,
// the manual device that mixes only when asked (offline rendering), and the capture device that
// records 16-bit mono into a ring and hands it out at 16000 Hz.
#pragma once

#include "ALinternal.h"

#include <atomic>

namespace host
{
struct AudioStream;
}

// The output over host/'s audio output stream, in place of the platform's output unit.
struct ALCdevice_coreaudio : ALCdevice_struct
{
    host::AudioStream* unit = nullptr;
    // The channel count the host granted at the last open.
    int hardwareChannels = 2;
    bool paused = false;

    ~ALCdevice_coreaudio() override;
    void SetChannelOrder() override;
    bool OpenPlayback(const char* name) override;
    void ClosePlayback() override;
    bool resetPlayback() override;
    bool startPlayback() override;
    void stopPlayback() override;
    // Pause closes the output, so no source advances; Resume reopens it, only after a Pause.
    void Pause() override;
    void Resume() override;
};

struct ALCdevice_null : ALCdevice_struct
{
    void* mixBuffer = nullptr;
    int64_t playbackStart = 0;
    // Mix passes run so far (the thread's own count).
    std::atomic<uint64_t> passes{0};

    ~ALCdevice_null() override;
    bool startPlayback() override;
    void stopPlayback() override;
};

struct ALCdevice_manual : ALCdevice_struct
{
    void Render(void* out, int frames);
};

// A ring of bytes with one writer (the input callback) and one reader (the library's tick). One
// byte always stays free: a ring of capacity C holds at most C - 1 bytes.
struct CaptureRing
{
    void* mutex = nullptr;
    uint8_t* data = nullptr;
    int32_t capacity = 0;
    int32_t read = 0;
    int32_t write = 0;

    // Null when the host allocator fails.
    static CaptureRing* Create(int32_t capacity);
    static void Destroy(CaptureRing* ring);
    int32_t Available();
    // Returns the bytes taken; what does not fit is dropped.
    int32_t Write(const void* bytes, int32_t count);
    int32_t Read(void* out, int32_t count);
};

struct ALCdevice_capture_coreaudio : ALCdevice_struct
{
    std::atomic<bool> recording{false};
    CaptureRing* ring = nullptr;
    float ratio = 1.0f;
    int32_t bufferSize = 0;
    int32_t hardwareRate = 0;
    int16_t* conversion = nullptr;
    int32_t conversionBytes = 0;
    host::AudioStream* unit = nullptr;

    bool openRecording(int rate, int bufferSize) override;
    void CloseRecording() override;
    void startRecording() override;
    void StopRecording() override;
    void CaptureSamples(int16_t* out, int count) override;
    int AvailableSamples() override;
    // The input callback: recorded bytes into the ring while recording.
    void OnInput(const void* data, int bytes);
};

// Tests: a capture source without hardware at `hardwareRate` Hz (0 returns to the host's input),
// and a ramp of `count` samples (first, first + step, ...) through the input callback.
void kqalcCaptureUseFakeSource(int hardwareRate);
void kqalcCaptureFakeFeed(ALCdevice* device, int16_t first, int16_t step, int count);
