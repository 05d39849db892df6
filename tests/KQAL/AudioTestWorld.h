// Shared set-up of the audio tests: a logger that keeps each line with its level, a counting
// allocator, and a world of mixer, manual device and current context that renders on demand.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "AudioMixer.h"
#include "Audio_Main.h"
#include "KQAL.h"
#include "KQOpenAL/ALCdevice.h"
#include "KQOpenAL/ALinternal.h"
#include "KQOpenAL/KQOpenAL.h"

struct AudioLogLine
{
    int level;
    std::string text;
};

// Every line the library logged, with its level.
class AudioTestLog
{
  public:
    static AudioTestLog& Get()
    {
        static AudioTestLog log;
        return log;
    }
    static void Log(int level, const char* format, ...)
    {
        char text[1024] = {};
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        std::lock_guard<std::mutex> lock(Get().m_mutex);
        Get().m_lines.push_back({level, text});
    }
    std::vector<AudioLogLine> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    int Count(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const AudioLogLine& line : m_lines) n += line.text == text ? 1 : 0;
        return n;
    }
    bool Has(int level, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const AudioLogLine& line : m_lines)
            if (line.level == level && line.text == text) return true;
        return false;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

  private:
    std::mutex m_mutex;
    std::vector<AudioLogLine> m_lines;
};

// The C library's allocation, counted.
struct AudioTestAllocations
{
    static std::atomic<int>& Count()
    {
        static std::atomic<int> count{0};
        return count;
    }
    static void* Allocate(size_t size)
    {
        ++Count();
        return calloc(1, size);
    }
    static void* AllocateAligned(size_t, size_t size) { return Allocate(size); }
    static void Free(void* memory) { free(memory); }
};

// Installs the default tables with the test logger and the counting allocator.
inline void InstallAudioTestTables()
{
    static const KQAL_Logger logger = {AudioTestLog::Log};
    static const KQAL_Allocator allocator = {AudioTestAllocations::Allocate, AudioTestAllocations::AllocateAligned,
                                             AudioTestAllocations::Free};
    ASSERT_EQ(KQAL_SetAllocator(&allocator), KQAL_OK);
    ASSERT_EQ(KQAL_SetFilesystem(nullptr), KQAL_OK);
    ASSERT_EQ(KQAL_SetLogger(&logger), KQAL_OK);
    ASSERT_EQ(KQAL_SetMutexFunctions(nullptr), KQAL_OK);
    ASSERT_EQ(KQAL_SetThreadFunctions(nullptr), KQAL_OK);
    AudioTestLog::Get().Clear();
}

// A mixer, a manual device of the given format and a current context on it.
class AudioTestWorld
{
  public:
    explicit AudioTestWorld(ALenum format = AL_FORMAT_STEREO_FLOAT32, ALuint frequency = 48000)
    {
        InstallAudioTestTables();
        Audio_CreateMixer();
        device = kqalcOpenManualDevice(format, frequency);
        context = kqalcCreateContext(device);
        kqalcMakeContextCurrent(context);
        kqalcSetStoppedSink(context, &AudioTestWorld::Sink, this);
    }
    ~AudioTestWorld()
    {
        Audio_DeleteSources();
        // The device stops mixing before its context goes.
        kqalcCloseDevice(device);
        kqalcMakeContextCurrent(nullptr);
        kqalcDestroyContext(context);
        Audio_ClearState();
        KQAL_SetLogger(nullptr);
        KQAL_SetAllocator(nullptr);
    }
    AudioTestWorld(const AudioTestWorld&) = delete;
    AudioTestWorld& operator=(const AudioTestWorld&) = delete;

    int Channels() const { return FormatChannels(device->format); }

    // A buffer holding `bytes` (kept alive by the world).
    template <typename Sample>
    ALuint Buffer(ALenum format, const std::vector<Sample>& samples, int frequency = 48000)
    {
        m_data.emplace_back(reinterpret_cast<const uint8_t*>(samples.data()),
                            reinterpret_cast<const uint8_t*>(samples.data() + samples.size()));
        ALuint id = 0;
        kqalGenBuffers(1, &id);
        kqalBufferData(id, format, m_data.back().data(), static_cast<ALsizei>(m_data.back().size()), frequency);
        EXPECT_EQ(kqalGetError(), AL_NO_ERROR);
        return id;
    }
    ALuint Source(ALuint buffer = 0)
    {
        ALuint id = 0;
        kqalGenSources(1, &id);
        if (buffer != 0) kqalSourcei(id, AL_BUFFER, static_cast<ALint>(buffer));
        return id;
    }
    // A relative source at the listener, not panned: every output channel gets the source gain.
    ALuint FlatSource(ALuint buffer)
    {
        ALuint id = Source(buffer);
        kqalSourcei(id, AL_SOURCE_RELATIVE, 1);
        kqalSourcei(id, AL_NO_PANNING, 1);
        return id;
    }
    // One mix pass and the post-mix step of `frames` frames (float output).
    std::vector<float> Render(int frames = 1024)
    {
        std::vector<float> out(static_cast<size_t>(frames) * Channels());
        kqalcRenderManual(device, out.data(), frames);
        return out;
    }
    ALint State(ALuint source)
    {
        ALint state = 0;
        kqalGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }
    uint32_t Position(ALuint source)
    {
        ALCcontext* c = kqalcGetCurrentContext();
        for (ALsource* s : c->sources)
            if (s->id == source) return s->positionFrames;
        return 0;
    }

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> stopped;

  private:
    static void Sink(void* user, const ALuint* ids, int count)
    {
        auto* world = static_cast<AudioTestWorld*>(user);
        world->stopped.insert(world->stopped.end(), ids, ids + count);
    }
    std::vector<std::vector<uint8_t>> m_data;
};

// Writes interleaved float samples as a 32-bit float WAV file in the working folder (the build
// folder of the tests), for a person to listen to.
inline void WriteAudioTestWav(const std::string& name, const std::vector<float>& samples, int channels,
                              int rate = 48000)
{
    FILE* file = fopen(name.c_str(), "wb");
    if (file == nullptr) return;
    auto u32 = [file](uint32_t v) { fwrite(&v, 4, 1, file); };
    auto u16 = [file](uint16_t v) { fwrite(&v, 2, 1, file); };
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * sizeof(float));
    fwrite("RIFF", 1, 4, file);
    u32(36 + bytes);
    fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u16(3);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 4));
    u16(static_cast<uint16_t>(channels * 4));
    u16(32);
    fwrite("data", 1, 4, file);
    u32(bytes);
    fwrite(samples.data(), sizeof(float), samples.size(), file);
    fclose(file);
}
