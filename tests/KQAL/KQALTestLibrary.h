// The audio library started as the engine starts it, on the manual device: the test tables (the
// capturing logger), test time, sounds of group 0 bound before KQAL_Init, and offline rendering.
#pragma once

#include "AudioTestWorld.h"
#include "Audio_Sound.h"
#include "RiffWriter.h"
#include "host/Clock.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <memory>

// The device source records behind ids and voices (null when there is none).
inline ALsource* SourceById(ALuint id)
{
    for (ALsource* source : kqalcGetCurrentContext()->sources)
        if (source->id == id) return source;
    return nullptr;
}
inline ALsource* SourceOfVoice(int index)
{
    return SourceById(Audio_SourceName(index));
}
inline ALsource* SourceOfInstance(int32_t instance)
{
    for (size_t i = 0; i < Audio_Voices().size(); ++i)
        if (Audio_Voices()[i]->soundInstanceId == instance) return SourceOfVoice(static_cast<int>(i));
    return nullptr;
}

class KQALTestLibrary
{
  public:
    KQALTestLibrary()
    {
        setenv("QF_AUDIO_DEVICE", "manual", 1);
        InstallAudioTestTables();
    }
    ~KQALTestLibrary()
    {
        KQAL_Quit();
        unsetenv("QF_AUDIO_DEVICE");
        KQAL_SetLogger(nullptr);
        KQAL_SetAllocator(nullptr);
    }
    KQALTestLibrary(const KQALTestLibrary&) = delete;
    KQALTestLibrary& operator=(const KQALTestLibrary&) = delete;

    // Creates group 0 ("audiogroup_default") once.
    void DefaultGroup()
    {
        if (m_haveDefaultGroup) return;
        int32_t id = -1;
        ASSERT_EQ(KQAL_GroupCreate("audiogroup_default", &id), KQAL_OK);
        ASSERT_EQ(id, 0);
        m_haveDefaultGroup = true;
    }
    // A sound asset of `group` (its data bound from `block` as entry `index`); returns its slot.
    int32_t Sound(const char* name, std::vector<uint8_t> block, int32_t group = 0, int32_t kind = 101,
                  float duration = -1.0f)
    {
        const int32_t index = m_nextIndex[group]++;
        const AudioAssetDesc desc = {name, nullptr, kind, 1.0f, group, index, duration};
        int32_t slot = -1;
        EXPECT_EQ(KQAL_AssetCreate(&desc, &slot), KQAL_OK);
        m_blocks.push_back(std::move(block));
        EXPECT_EQ(KQAL_AssetSetData(group, index, m_blocks.back().data()), KQAL_OK);
        return slot;
    }
    // A 16-bit mono sound of `seconds` at 48000 Hz, level `value`, in group 0.
    int32_t Tone(const char* name, double seconds = 1.0, int16_t value = 16384)
    {
        DefaultGroup();
        return Sound(name, RiffWriter::Mono16(static_cast<int>(seconds * 48000), value), 0, 101,
                     static_cast<float>(seconds));
    }
    void Start() { ASSERT_EQ(KQAL_Init(), KQAL_OK); }

    // Plays `sound` plainly (type 0) at `priority`; the instance id or -1.
    static int32_t Play(int32_t sound, double priority = 0.0, bool loop = false)
    {
        AudioPlayParams params;
        params.soundId = sound;
        params.priority = priority;
        params.loop = loop;
        int32_t id = -2;
        EXPECT_EQ(KQAL_AudioPlay(&params, &id), KQAL_OK);
        return id;
    }
    static ALCdevice* Device() { return kqalcGetContextsDevice(kqalcGetCurrentContext()); }
    // One mix pass (and the post-mix step) of `frames` frames, stereo float.
    static std::vector<float> Render(int frames = 480)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        kqalcRenderManual(Device(), out.data(), frames);
        return out;
    }
    static std::vector<KQAL_EndOfPlaybackEvent> PopEvents()
    {
        std::vector<KQAL_EndOfPlaybackEvent> events;
        KQAL_EndOfPlaybackEvent event{};
        while (KQAL_PopEndOfPlaybackEvent(&event) == KQAL_OK) events.push_back(event);
        return events;
    }
    static float Peak(const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (float s : samples) peak = std::max(peak, std::fabs(s));
        return peak;
    }

    host::TestClock clock;

  private:
    bool m_haveDefaultGroup = false;
    std::map<int32_t, int32_t> m_nextIndex;
    std::deque<std::vector<uint8_t>> m_blocks;
};

// The library started with one sound, "snd_tone" (3 s), in group 0.
class KQALStartedTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        tone = lib.Tone("snd_tone", 3.0);
        lib.Start();
    }
    KQALTestLibrary lib;
    int32_t tone = -1;
};
