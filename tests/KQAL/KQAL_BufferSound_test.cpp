// Buffer sounds, audio queues and audio streams: creation, durations, the copy of the host's
// bytes, queue events, slot reuse and freeing with a fade running.
#include "AudioEngineState.h"
#include "KQALTestLibrary.h"

#include <memory>

namespace
{
// Each sample takes two bytes, so the byte sizes passed to the library are twice the sample count
// given here.
std::vector<int16_t> Level(size_t samples, int16_t value)
{
    return std::vector<int16_t>(samples, value);
}

// Asks for the count first, because the fetch takes no capacity and the array must already be
// large enough. Fetching also takes the events away: a later call returns only what was reported
// since.
std::vector<KQAL_QueueEvent> QueueEvents()
{
    int32_t count = 0;
    EXPECT_EQ(KQAL_GetQueueEventCount(&count), KQAL_OK);
    std::vector<KQAL_QueueEvent> events(static_cast<size_t>(count));
    if (count > 0)
    {
        EXPECT_EQ(KQAL_GetQueueEvents(events.data()), KQAL_OK);
    }
    return events;
}
} // namespace

TEST_F(KQALStartedTest, BufferSoundsTakeTheirFormatAndDuration)
{
    // As 16-bit stereo these bytes are 44100 frames, 1 second at 44100 Hz; as mono they are 88200
    // frames, 2 seconds. Layouts 0 and 2 both give one channel.
    const std::vector<int16_t> pcm = Level(88200, 1000); // 176,400 bytes
    struct Case
    {
        int32_t layout;
        int32_t channels;
        float duration;
    };
    for (const Case& c : {Case{1, 2, 1.0f}, Case{0, 1, 2.0f}, Case{2, 1, 2.0f}})
    {
        int32_t id = -1;
        ASSERT_EQ(KQAL_BufferSoundCreate(pcm.data(), 7, 2, 44100, 0, 176400, c.layout, &id), KQAL_OK);
        // The id is the same in every round because the previous round freed its sound and the
        // slot is used again.
        EXPECT_EQ(id, 100000);
        const SoundAsset* asset = Audio_FindAsset(id);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->channelCount, c.channels);
        EXPECT_EQ(asset->name, "buffer sound: 100000");
        float duration = 0.0f;
        ASSERT_EQ(KQAL_AudioGetDuration(id, &duration), KQAL_OK);
        EXPECT_FLOAT_EQ(duration, c.duration) << c.layout;
        // Starts as a non-null text so that the null below proves the call wrote its result. The
        // record has an internal name, but the public call gives none for a buffer sound.
        const char* name = "unset";
        ASSERT_EQ(KQAL_AudioGetName(id, &name), KQAL_OK);
        EXPECT_EQ(name, nullptr);
        int32_t host = -1;
        ASSERT_EQ(KQAL_BufferSoundFree(id, &host), KQAL_OK);
        EXPECT_EQ(host, 7);
    }
    int32_t host = -1;
    // 100000 was valid inside the loop and is stale now, while 200000 is where the queue ids
    // begin.
    for (int32_t id : {99999, 100000, 200000, -1})
    {
        EXPECT_EQ(KQAL_BufferSoundFree(id, &host), KQAL_ERROR_INVALID_HANDLE) << id;
        EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing buffer sound\n");
    }
    int32_t id = -1;
    // Six bytes are one and a half 16-bit stereo frames.
    EXPECT_EQ(KQAL_BufferSoundCreate(pcm.data(), 7, 2, 44100, 0, 6, 1, &id), KQAL_ERROR_FAILED); // not whole frames
    EXPECT_STREQ(KQAL_GetLastError(), "Failed to buffer the given data\n");
    // The table may have grown during the failed call, but its first slot must not hold a record.
    EXPECT_TRUE(Audio_AssetTable(1).empty() || Audio_AssetTable(1)[0] == nullptr);
}

TEST_F(KQALStartedTest, ABufferSoundKeepsItsOwnCopyOfTheHostsBytes)
{
    // Held through a pointer so that the memory can really be released while the sound is still in
    // use.
    auto pcm = std::make_unique<std::vector<int16_t>>(Level(48000, 16384));
    int32_t id = -1;
    ASSERT_EQ(KQAL_BufferSoundCreate(pcm->data(), 1, 2, 48000, 0, 96000, 0, &id), KQAL_OK);
    // The host rewrites its buffer, then frees it.
    std::fill(pcm->begin(), pcm->end(), int16_t{0});
    // From here a library that had kept the host's pointer would be reading zeros or released
    // memory, not the level of 16384.
    pcm.reset();
    const int32_t instance = KQALTestLibrary::Play(id);
    ASSERT_GT(instance, 400000);
    KQAL_Tick();
    KQALTestLibrary::Render(480);
    // A sample of 16384 is half of full scale, so a peak above 0.2 leaves room for gain and
    // panning, yet silence fails. The first block is rendered and dropped; the peak comes from the
    // second.
    EXPECT_GT(KQALTestLibrary::Peak(KQALTestLibrary::Render(480)), 0.2f);
}

TEST_F(KQALStartedTest, AQueueReportsEachBufferOnceAsPlayedOrAtItsFree)
{
    int32_t queue = -1;
    ASSERT_EQ(KQAL_QueueCreate(2, 48000, 0, true, &queue), KQAL_OK);
    EXPECT_EQ(queue, 200000);
    // One buffer is 480 mono samples, 960 bytes, or 10 ms at 48000 Hz.
    const std::vector<int16_t> pcm = Level(480, 8000);
    int32_t instance = -1;
    for (int32_t host = 11; host <= 13; ++host)
    {
        ASSERT_EQ(KQAL_QueueBuffer(queue, pcm.data(), host, 0, 960, &instance), KQAL_OK);
        EXPECT_GT(instance, 400000);
    }
    const int32_t playing = KQALTestLibrary::Play(queue);
    ASSERT_GT(playing, 400000);
    // The refusal shows as an instance id of -1 and a warning; the play call itself still returns
    // KQAL_OK.
    EXPECT_EQ(KQALTestLibrary::Play(queue), -1);
    EXPECT_TRUE(AudioTestLog::Get().Has(3, "Warning: Can only play one instance of each audio queue.\n"));
    EXPECT_EQ(KQAL_AudioSetPlaybackPosition(queue, 0.1f), KQAL_ERROR_INVALID_HANDLE);
    EXPECT_EQ(KQAL_LoopSetStart(queue, 0.1), KQAL_ERROR_INVALID_HANDLE);
    EXPECT_EQ(KQAL_LoopSetEnd(queue, 0.1), KQAL_ERROR_INVALID_HANDLE);

    KQAL_Tick();
    EXPECT_TRUE(QueueEvents().empty());
    // 600 frames cover the 480 of buffer 11 and 120 of buffer 12, so exactly one buffer is
    // finished.
    KQALTestLibrary::Render(600); // the first buffer has played
    // Rendering alone publishes nothing; the event appears after the next tick.
    EXPECT_TRUE(QueueEvents().empty());
    KQAL_Tick();
    std::vector<KQAL_QueueEvent> events = QueueEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].queueId, queue);
    EXPECT_EQ(events[0].hostBufferId, 11);
    EXPECT_FALSE(events[0].shutdown);

    // Freeing reports the buffers still held without waiting for a tick: 12, which was part way
    // through, and 13, which had not started. Both carry the shutdown flag, unlike 11, which
    // played to its end.
    ASSERT_EQ(KQAL_QueueFree(queue), KQAL_OK);
    events = QueueEvents();
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(events[i].hostBufferId, static_cast<int32_t>(12 + i));
        EXPECT_TRUE(events[i].shutdown);
    }
    // Their buffer sounds went with them.
    for (const SoundAsset* asset : Audio_AssetTable(1)) EXPECT_EQ(asset, nullptr);
    EXPECT_EQ(KQAL_QueueFree(queue), KQAL_ERROR_INVALID_HANDLE);
    EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing audio queue\n");
}

TEST_F(KQALStartedTest, FreedStreamSlotsAreReused)
{
    int32_t ids[3] = {};
    for (int32_t& id : ids) ASSERT_EQ(KQAL_StreamCreate("missing-stream.ogg", &id), KQAL_OK);
    EXPECT_EQ(ids[0], 300000);
    EXPECT_EQ(ids[2], 300002);
    // The middle slot is freed, so reuse has to find the gap; appending would give 300003 instead
    // of 300001.
    ASSERT_EQ(KQAL_StreamFree(300001), KQAL_OK);
    int32_t again = -1;
    ASSERT_EQ(KQAL_StreamCreate("missing-stream.ogg", &again), KQAL_OK);
    EXPECT_EQ(again, 300001);
    EXPECT_EQ(KQAL_StreamFree(300009), KQAL_ERROR_INVALID_HANDLE);
    EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing audio stream\n");
    const char* path = nullptr;
    ASSERT_EQ(KQAL_AssetGetPath(again, &path), KQAL_OK);
    EXPECT_STREQ(path, "missing-stream.ogg");
}

TEST_F(KQALStartedTest, FreeingARecordWithAFadeRunningTakesTheFadeOffTheList)
{
    const std::vector<int16_t> pcm = Level(4800, 1000);
    // One record of each kind, as each kind is freed through its own call and each must drop its
    // fade.
    int32_t sound = -1, queue = -1, stream = -1;
    ASSERT_EQ(KQAL_BufferSoundCreate(pcm.data(), 1, 2, 48000, 0, 9600, 0, &sound), KQAL_OK);
    ASSERT_EQ(KQAL_QueueCreate(2, 48000, 0, true, &queue), KQAL_OK);
    ASSERT_EQ(KQAL_StreamCreate("missing-stream.ogg", &stream), KQAL_OK);
    for (int32_t id : {sound, queue, stream})
    {
        ASSERT_EQ(KQAL_AudioSetGain(id, 1000, 0.25f), KQAL_OK) << id;
    }
    // All three are freed before the first tick, while their fades are still pending.
    int32_t host = 0;
    ASSERT_EQ(KQAL_BufferSoundFree(sound, &host), KQAL_OK);
    ASSERT_EQ(KQAL_QueueFree(queue), KQAL_OK);
    ASSERT_EQ(KQAL_StreamFree(stream), KQAL_OK);
    // The tick advances the active fades: none may be a freed record's.
    lib.clock.Advance(500000);
    EXPECT_EQ(KQAL_Tick(), KQAL_OK);
    // The clock counts microseconds: the first tick comes at 0.5 s, inside the 1000 ms fades, and
    // this one at 1.1 s, after they would have ended. Both the advance and the completion of a
    // fade are therefore covered.
    lib.clock.Advance(600000);
    EXPECT_EQ(KQAL_Tick(), KQAL_OK);
}
