// The library's start-up, shut-down, tick, voice count, end-of-playback events and debug
// information, driven through the API on the manual device.
#include "KQALTestLibrary.h"

#include "Audio_Sound.h"
#include "host/Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
class KQALEngineTest : public ::testing::Test
{
  protected:
    KQALTestLibrary lib;
};

// Renders until every source the voices own has stopped (at most `passes` passes).
void RenderPasses(int passes, int frames = 4800)
{
    for (int i = 0; i < passes; ++i) KQALTestLibrary::Render(frames);
}
} // namespace

TEST_F(KQALEngineTest, InitWithARefusedOutputStillPreparesGroupZeroAndQueuesIt)
{
    unsetenv("QF_AUDIO_DEVICE");
    host::Audio_SetBackend(host::AudioBackend::Headless);
    const int32_t tone = lib.Tone("snd_tone");
    lib.Start();
    host::Audio_SetBackend(host::AudioBackend::Sdl);
    EXPECT_TRUE(AudioTestLog::Get().Has(
        3, "Warning: Could not initialize audio output device. Falling back to dummy device.\n"));
    int32_t group = -1;
    ASSERT_EQ(KQAL_GroupPopFinished(&group), KQAL_OK);
    EXPECT_EQ(group, 0);
    EXPECT_EQ(KQAL_GroupPopFinished(&group), KQAL_NO_MORE_ITEMS);
    int32_t state = -1;
    ASSERT_EQ(KQAL_GroupGetLoadState(0, &state), KQAL_OK);
    EXPECT_EQ(state, 2);
    EXPECT_GE(KQALTestLibrary::Play(tone), 400001) << "the asset was prepared inside KQAL_Init";
    int32_t rate = 0;
    ASSERT_EQ(KQAL_DeviceGetSampleRate(&rate), KQAL_OK);
    EXPECT_GT(rate, 0);
}

TEST_F(KQALEngineTest, SuspendedTickChangesNothingAndEmptyPollsKeepRecordAndText)
{
    const int32_t tone = lib.Tone("snd_short", 0.01);
    lib.Start();
    const int32_t id = KQALTestLibrary::Play(tone);
    ASSERT_GE(id, 400001);
    RenderPasses(2);

    KQAL_Suspend();
    EXPECT_EQ(KQAL_Tick(), KQAL_OK);
    EXPECT_FALSE(Audio_HasTicked()) << "no tick date while suspended";
    KQAL_EndOfPlaybackEvent event = {7, 8, true};
    EXPECT_EQ(KQAL_PopEndOfPlaybackEvent(&event), KQAL_NO_MORE_ITEMS) << "the ended play is not drained";
    EXPECT_EQ(event.soundInstanceId, 7);
    EXPECT_EQ(event.assetId, 8);
    EXPECT_TRUE(event.wasStopped);
    EXPECT_TRUE(Audio_Voices()[0]->active) << "the ended voice is not released";

    // A failed call leaves its text; a successful call and an empty poll leave it too.
    EXPECT_EQ(KQAL_Find("no such sound", nullptr), KQAL_ERROR_NULL_ARGUMENT);
    const std::string text = KQAL_GetLastError();
    int32_t slot = -1;
    EXPECT_EQ(KQAL_Find("snd_short", &slot), KQAL_OK);
    EXPECT_EQ(KQAL_PopEndOfPlaybackEvent(&event), KQAL_NO_MORE_ITEMS);
    EXPECT_EQ(KQAL_GetLastError(), text);

    KQAL_Unsuspend();
    EXPECT_EQ(KQAL_Tick(), KQAL_OK);
    EXPECT_TRUE(Audio_HasTicked());
    const auto events = KQALTestLibrary::PopEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].soundInstanceId, id);
    EXPECT_EQ(events[0].assetId, tone);
    EXPECT_FALSE(events[0].wasStopped) << "a natural end";
    EXPECT_FALSE(Audio_Voices()[0]->active);
}

TEST_F(KQALEngineTest, QuitThenInitStartsAgainWithEmptyTables)
{
    lib.Tone("snd_a");
    lib.Start();
    int32_t emitter = -1;
    ASSERT_EQ(KQAL_EmitterCreate(&emitter), KQAL_OK);
    ASSERT_GE(KQALTestLibrary::Play(0), 400001);
    EXPECT_EQ(KQAL_Quit(), KQAL_OK);

    EXPECT_EQ(KQAL_Init(), KQAL_OK);
    int32_t count = -1;
    ASSERT_EQ(KQAL_AudioListCount(&count), KQAL_OK);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(KQAL_GroupGetCount(&count), KQAL_OK);
    EXPECT_EQ(count, 0);
    int32_t highest = 0, size = 0, active = 0;
    ASSERT_EQ(KQAL_EngineGetNumEmitters(&highest, &size, &active), KQAL_OK);
    EXPECT_EQ(highest, -1);
    EXPECT_EQ(size, 0);
    EXPECT_TRUE(KQALTestLibrary::PopEvents().empty());
    EXPECT_EQ(KQAL_Find("snd_a", &count), KQAL_ERROR_INVALID_VALUE);
    EXPECT_EQ(KQAL_GroupPopFinished(&count), KQAL_NO_MORE_ITEMS);
}

TEST_F(KQALEngineTest, VoiceCountChanges)
{
    const int32_t tone = lib.Tone("snd_long", 2.0);
    lib.Start();
    int32_t ids[3];
    for (int32_t& id : ids) id = KQALTestLibrary::Play(tone);
    KQALTestLibrary::Render();
    KQAL_Tick();

    // The current count: nothing logged, nothing stopped.
    AudioTestLog::Get().Clear();
    EXPECT_EQ(KQAL_EngineSetNumVoices(128), KQAL_OK);
    EXPECT_TRUE(AudioTestLog::Get().Lines().empty());
    bool playing = false;
    ASSERT_EQ(KQAL_AudioIsPlaying(ids[2], &playing), KQAL_OK);
    EXPECT_TRUE(playing);

    // A new count ends every play at once, each with exactly one stopped event.
    EXPECT_EQ(KQAL_EngineSetNumVoices(64), KQAL_OK);
    EXPECT_TRUE(AudioTestLog::Get().Has(4, "Setting audio channel count to 64\n"));
    auto events = KQALTestLibrary::PopEvents();
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(events[i].soundInstanceId, ids[i]);
        EXPECT_TRUE(events[i].wasStopped);
    }
    KQALTestLibrary::Render();
    KQAL_Tick();
    EXPECT_TRUE(KQALTestLibrary::PopEvents().empty()) << "the device's own stops add nothing";

    // -5 leaves no voices: every play reports -1.
    EXPECT_EQ(KQAL_EngineSetNumVoices(-5), KQAL_OK);
    EXPECT_TRUE(AudioTestLog::Get().Has(4, "Setting audio channel count to 0\n"));
    EXPECT_EQ(KQALTestLibrary::Play(tone), -1);
    EXPECT_EQ(KQALTestLibrary::Play(tone, 1000.0), -1);
    int32_t sources = -1;
    ASSERT_EQ(KQAL_EngineGetDebugInfoCount(&sources), KQAL_OK);
    EXPECT_EQ(sources, 0);
}

// The mix buses as the overlay reads them: the main bus first, then each made bus, every one a copy
// of its last buffer as 4-byte samples over the output channels.
TEST_F(KQALEngineTest, BusDebugInformationCopiesEachBusBuffer)
{
    const int32_t tone = lib.Tone("snd_bus", 1.0);
    lib.Start();
    int32_t bus = -1;
    ASSERT_EQ(KQAL_BusCreate(&bus), KQAL_OK);
    KQALTestLibrary::Play(tone);
    const std::vector<float> rendered = KQALTestLibrary::Render(480);
    std::vector<KQAL_BusDebugInfo> buses;
    ASSERT_EQ(KQAL_EngineGetBusDebugInfo(&buses), KQAL_OK);
    ASSERT_EQ(buses.size(), 2u);
    for (const KQAL_BusDebugInfo& b : buses)
    {
        EXPECT_TRUE(b.exists);
        EXPECT_EQ(b.bytesPerSample, 4);
        ASSERT_GT(b.channels, 0);
        EXPECT_EQ(b.samples % b.channels, 0);
        EXPECT_EQ(b.buffer.size(), static_cast<size_t>(b.samples) * 4);
    }
    // The tone plays on the main bus: its copy holds the sound, the new bus's is silent.
    const auto loudest = [](const KQAL_BusDebugInfo& b)
    {
        float peak = 0.0f;
        for (int32_t i = 0; i < b.samples; ++i)
        {
            float v = 0.0f;
            std::memcpy(&v, b.buffer.data() + static_cast<size_t>(i) * 4, 4);
            peak = std::max(peak, std::fabs(v));
        }
        return peak;
    };
    EXPECT_GT(loudest(buses[0]), 0.01f);
    EXPECT_EQ(loudest(buses[1]), 0.0f);
    EXPECT_EQ(KQAL_EngineGetBusDebugInfo(nullptr), KQAL_ERROR_NULL_ARGUMENT);
}

TEST_F(KQALEngineTest, EndEventsOnePerPlay)
{
    const int32_t tone = lib.Tone("snd_end", 0.01); // 480 frames
    lib.Start();
    // Stopped by the API while the mixer reaches its end: both report the same stop.
    const int32_t racing = KQALTestLibrary::Play(tone);
    KQALTestLibrary::Render(400);
    EXPECT_EQ(KQAL_AudioStop(racing), KQAL_OK);
    KQALTestLibrary::Render(200);
    KQAL_Tick();
    KQALTestLibrary::Render(200);
    KQAL_Tick();
    auto events = KQALTestLibrary::PopEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].soundInstanceId, racing);
    EXPECT_TRUE(events[0].wasStopped);

    const int32_t natural = KQALTestLibrary::Play(tone);
    KQALTestLibrary::Render(1000);
    KQAL_Tick();
    KQALTestLibrary::Render(100);
    KQAL_Tick();
    events = KQALTestLibrary::PopEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].soundInstanceId, natural);
    EXPECT_FALSE(events[0].wasStopped);
}

TEST_F(KQALEngineTest, DebugInformationHasOneRecordPerSourceWithStateCodes)
{
    const int32_t shortTone = lib.Tone("snd_blip", 0.005);
    const int32_t tone = lib.Tone("snd_debug", 1.0);
    lib.Start();
    const int32_t blip = KQALTestLibrary::Play(shortTone);
    ASSERT_GE(blip, 400001);
    const int32_t paused = KQALTestLibrary::Play(tone);
    const int32_t fading = KQALTestLibrary::Play(tone);
    KQALTestLibrary::Play(tone);
    KQALTestLibrary::Render(480); // the blip ends in this pass; no tick releases its voice
    KQAL_AudioPause(paused);
    KQAL_AudioStop(fading);
    KQALTestLibrary::Play(tone);

    int32_t count = 0;
    ASSERT_EQ(KQAL_EngineGetDebugInfoCount(&count), KQAL_OK);
    ASSERT_EQ(count, 128);
    std::vector<KQAL_DebugInfo> records(static_cast<size_t>(count));
    for (KQAL_DebugInfo& record : records) record.state = -1;
    ASSERT_EQ(KQAL_EngineGetDebugInfo(records.data()), KQAL_OK);
    // Voices 0..4 own the first five sources: stopped, paused, stopping, playing, pending.
    const int32_t expected[] = {5, 3, 4, 2, 1};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const KQAL_DebugInfo& record = records[static_cast<size_t>(i)];
        EXPECT_EQ(record.source, static_cast<int32_t>(Audio_SourceName(i)));
        EXPECT_EQ(record.state, expected[i]);
        // A stopped source has let go of its buffer.
        EXPECT_STREQ(record.label, i == 0 ? "none" : "snd_debug");
        EXPECT_EQ(record.buffer > 0, i != 0);
        EXPECT_EQ(record.syncSource, -1);
    }
    EXPECT_EQ(records[3].gain, 65535);
    EXPECT_EQ(records[3].position, 480);
    EXPECT_FLOAT_EQ(records[3].progress, 0.01f);
    EXPECT_EQ(records[5].state, 0);
    EXPECT_EQ(records[5].buffer, -1);
    EXPECT_STREQ(records[5].label, "none");
    EXPECT_EQ(records[5].progress, 0.0f);
}
