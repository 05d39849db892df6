// Compressed voices: Ogg Vorbis sounds in memory and streams from files play through decoding
// tasks, end, loop, stop, steal and fail through the library's voice paths.
#include "AudioEngineState.h"
#include "KQALTestLibrary.h"
#include "OggFixture.h"
#include "TempDir.h"
#include "WaitUntil.h"

namespace
{
// One frame: the workers make their 16 ms pass, the device mixes 16 ms, the library ticks.
std::vector<float> DecodeAndMixFrame(KQALTestLibrary& lib)
{
    // The pass counts of all workers are noted before the clock moves. Read afterwards, a count
    // could already include the new pass, and the wait below would then hang on for another one
    // that does not come.
    DecoderPool* pool = AudioEngineState::Get()->Decoders();
    uint64_t before[DecoderPool::kWorkers];
    for (int i = 0; i < DecoderPool::kWorkers; ++i) before[i] = pool->Worker(i)->Passes();
    lib.clock.Advance(16000);
    for (int i = 0; i < DecoderPool::kWorkers; ++i)
        EXPECT_TRUE(WaitUntil([&] { return pool->Worker(i)->Passes() > before[i]; }, 10));
    // 768 frames at 48 kHz are 16 ms, the same span the clock moved, so decoding and mixing
    // advance together. The tick comes last, so that it can deal with voices that ended and tasks
    // that closed in this frame.
    std::vector<float> out = KQALTestLibrary::Render(768);
    KQAL_Tick();
    return out;
}

// A data block of the library: the byte count, then the Ogg file.
std::vector<uint8_t> OggBlock(const std::vector<uint8_t>& ogg)
{
    std::vector<uint8_t> block;
    // The count covers the Ogg bytes only, so the block is 4 bytes longer than the number it
    // begins with.
    RiffWriter::U32(block, static_cast<uint32_t>(ogg.size()));
    block.insert(block.end(), ogg.begin(), ogg.end());
    return block;
}

// The library on the manual device with "snd_tone" (uncompressed) and two compressed sounds of
// 0.2 s of 440 Hz stereo at 44.1 kHz.
class KQALCompressedTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        tone = lib.Tone("snd_tone", 3.0);
        // Encoded once and kept for all tests of the fixture. 8820 frames at 44.1 kHz are 0.2 s,
        // which must agree with the length handed to lib.Sound below.
        static const std::vector<uint8_t> ogg = ogg_fixture::Encode(ogg_fixture::Sine(8820, 2, 440.0), 2);
        const std::vector<uint8_t> block = OggBlock(ogg);
        music = lib.Sound("snd_music", block, 0, 102, 0.2f);
        other = lib.Sound("snd_other", block, 0, 102, 0.2f);
        lib.Start();
    }
    // Each playing compressed voice takes one queue from the pool, so the tests compare this
    // number before and after to see whether a voice has given back what it held.
    static size_t FreeQueues() { return AudioEngineState::Get()->BufferQueues()->FreeCount(); }
    std::vector<float> Frame() { return DecodeAndMixFrame(lib); }
    static bool Playing(int32_t instance)
    {
        // Starts as false and the result code is ignored, so an id for which the call writes
        // nothing counts as not playing.
        bool playing = false;
        KQAL_AudioIsPlaying(instance, &playing);
        return playing;
    }

    KQALTestLibrary lib;
    int32_t tone = -1, music = -1, other = -1;
};
} // namespace

TEST_F(KQALCompressedTest, ACompressedVoicePlaysToItsEndWithOneEndEventAndALoopingOneNeverEnds)
{
    const size_t freeQueues = FreeQueues();
    const int32_t once = KQALTestLibrary::Play(music);
    const int32_t looping = KQALTestLibrary::Play(other, 0.0, true);
    ASSERT_GT(once, 400000);
    ASSERT_GT(looping, once);
    EXPECT_EQ(FreeQueues(), freeQueues - 2);
    std::vector<float> heard;
    std::vector<KQAL_EndOfPlaybackEvent> events;
    // 40 frames are 0.64 s, more than three times the sound's 0.2 s. The single voice ends after
    // about 13 frames, while the looping one has to pass its end several times.
    for (int frame = 0; frame < 40; ++frame)
    {
        const std::vector<float> out = Frame();
        // Eight frames are 128 ms, so what is kept comes from the time when both voices are still
        // sounding.
        if (frame < 8) heard.insert(heard.end(), out.begin(), out.end());
        for (const KQAL_EndOfPlaybackEvent& event : KQALTestLibrary::PopEvents()) events.push_back(event);
    }
    EXPECT_GT(KQALTestLibrary::Peak(heard), 0.3f);
    WriteAudioTestWav("kqal_compressed_voices.wav", heard, 2);
    // Exactly one event over the whole run: a loop passing its end must not report one.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].soundInstanceId, once);
    EXPECT_EQ(events[0].assetId, music);
    EXPECT_FALSE(events[0].wasStopped);
    EXPECT_FALSE(Playing(once));
    EXPECT_TRUE(Playing(looping));
    // The ended voice's task closed and went at a tick, with its queue.
    EXPECT_EQ(FreeQueues(), freeQueues - 1);
}

TEST_F(KQALCompressedTest, AStopClosesTheTaskAndItsQueueGoesBackToThePool)
{
    const size_t freeQueues = FreeQueues();
    // Looping, so the voice cannot reach an end of its own and the stop is what finishes it.
    const int32_t id = KQALTestLibrary::Play(music, 0.0, true);
    Frame();
    Frame();
    ASSERT_TRUE(Playing(id));
    ALsource* source = SourceOfInstance(id);
    ASSERT_NE(source, nullptr);
    // Two references are held while the voice plays. The queue can return to the pool only when
    // both have been given up, which is why the stop alone does not free it.
    EXPECT_EQ(source->bufferQueue->GetRefCount(), 2);
    ASSERT_EQ(KQAL_AudioStop(id), KQAL_OK);
    // Time for the voice to fade out, for a worker to step and close the task, and for a tick to
    // remove it.
    for (int frame = 0; frame < 6; ++frame) Frame();
    EXPECT_FALSE(Playing(id));
    EXPECT_EQ(FreeQueues(), freeQueues);
    const std::vector<KQAL_EndOfPlaybackEvent> events = KQALTestLibrary::PopEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].wasStopped);
    // Its id is gone from the workers: a later seek is the missing-task error.
    AudioTestLog::Get().Clear();
    // Posting to an id without a task is logged as an error and does nothing else that the test
    // relies on. The log was cleared first, so the message must come from this call.
    AudioEngineState::Get()->PostDecoderMessage(id, DecodeCommand_Seek, DecodeSeconds(0.0));
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Could not find decoding task for sound with id " +
                                                std::to_string(id) + "\n"));
}

TEST_F(KQALCompressedTest, ACompressedVoiceIsStolenOnlyForAnotherCompressedSound)
{
    // With a single voice, each further play has to take over the one in use or fail.
    ASSERT_EQ(KQAL_EngineSetNumVoices(1), KQAL_OK);
    const int32_t first = KQALTestLibrary::Play(music, 0.0);
    ASSERT_GT(first, 0);
    Frame();
    // Even with 5.0 against the 0.0 of the playing voice, an uncompressed sound gets no voice. The
    // play returns -1 and leaves the running voice alone.
    EXPECT_EQ(KQALTestLibrary::Play(tone, 5.0), -1);
    EXPECT_TRUE(Playing(first));
    const int32_t second = KQALTestLibrary::Play(other, 5.0);
    EXPECT_GT(second, first);
    // The first voice counts as stopped as soon as the second play returns, before any frame or
    // tick has run.
    EXPECT_FALSE(Playing(first));
    Frame();
    EXPECT_TRUE(Playing(second));
}

TEST_F(KQALCompressedTest, CompressedVoicesHaveTheLowerPitchLimit)
{
    AudioPlayParams params;
    params.soundId = music;
    params.pitch = 10.0;
    int32_t id = -1;
    ASSERT_EQ(KQAL_AudioPlay(&params, &id), KQAL_OK);
    float pitch = 0.0f;
    kqalGetSourcef(Audio_NoiseSource(Audio_FindNoise(id)), AL_PITCH, &pitch);
    // The requested 10.0 is cut to 4.0 at the source. The play still succeeds, and the limit shows
    // up only in the log.
    EXPECT_EQ(pitch, 4.0f);
    EXPECT_TRUE(AudioTestLog::Get().Has(3, "Warning: Source pitch was clipped to 4.000000\n"));
    EXPECT_TRUE(AudioTestLog::Get().Has(4, "Note: Compressed sounds have a lower pitch limit than uncompressed sounds\n"));
    // Without this the note from the compressed sound would still be in the log and the last check
    // would fail.
    AudioTestLog::Get().Clear();
    params.soundId = tone;
    ASSERT_EQ(KQAL_AudioPlay(&params, &id), KQAL_OK);
    EXPECT_FALSE(AudioTestLog::Get().Has(4, "Note: Compressed sounds have a lower pitch limit than uncompressed sounds\n"));
}

TEST_F(KQALCompressedTest, AStreamWhoseFileIsMissingFailsEachPlayInItsTask)
{
    TempDir dir;
    int32_t stream = -1;
    // Creating the stream succeeds although the file cannot be opened. The failure is only logged,
    // and the length reads as -1.
    ASSERT_EQ(KQAL_StreamCreate(dir.File("missing.ogg").c_str(), &stream), KQAL_OK);
    EXPECT_EQ(stream, 300000);
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Failed to open file stream\n"));
    float duration = 0.0f;
    ASSERT_EQ(KQAL_AudioGetDuration(stream, &duration), KQAL_OK);
    EXPECT_EQ(duration, -1.0f);
    // Played twice to show that the file is opened anew for each play, so an earlier failure is
    // neither remembered nor skipped.
    for (int play = 0; play < 2; ++play)
    {
        AudioTestLog::Get().Clear();
        const int32_t id = KQALTestLibrary::Play(stream);
        // The play itself hands out a valid id, because the file is opened later, in the decoding
        // task. Callers learn of the failure from the event.
        ASSERT_GT(id, 400000);
        Frame();
        EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Failed to open file stream")) << play;
        EXPECT_FALSE(Playing(id));
        KQAL_Tick();
        const std::vector<KQAL_EndOfPlaybackEvent> events = KQALTestLibrary::PopEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].soundInstanceId, id);
        // A failed voice reports wasStopped as true, which sets it apart from one that played to
        // its end.
        EXPECT_TRUE(events[0].wasStopped);
    }
}

TEST_F(KQALCompressedTest, AStreamFromAFilePlaysItsFile)
{
    TempDir dir;
    const std::string path = dir.File("stream.ogg");
    ASSERT_TRUE(ogg_fixture::EncodeFile(ogg_fixture::Sine(44100, 2, 440.0), 2, 44100, path));
    int32_t stream = -1;
    ASSERT_EQ(KQAL_StreamCreate(path.c_str(), &stream), KQAL_OK);
    float duration = 0.0f;
    KQAL_AudioGetDuration(stream, &duration);
    EXPECT_FLOAT_EQ(duration, 1.0f);
    const int32_t id = KQALTestLibrary::Play(stream);
    std::vector<float> heard;
    // 20 frames are 0.32 s of a 1 s file, so the voice must still be playing and its position must
    // lie between 0.25 and 0.35 s.
    for (int frame = 0; frame < 20; ++frame)
    {
        const std::vector<float> out = Frame();
        heard.insert(heard.end(), out.begin(), out.end());
    }
    EXPECT_TRUE(Playing(id));
    EXPECT_GT(KQALTestLibrary::Peak(heard), 0.3f);
    float position = 0.0f;
    ASSERT_EQ(KQAL_AudioGetPlaybackPosition(id, &position), KQAL_OK);
    EXPECT_NEAR(position, 0.3, 0.05);
}

TEST(KQALCompressedGroupTest, AGroupsDataBlockGoesBackOnlyOnceNoTaskDecodesFromIt)
{
    // The test builds its own library because the additional group and its sound have to exist
    // before the start.
    KQALTestLibrary lib;
    lib.DefaultGroup();
    int32_t music = -1;
    ASSERT_EQ(KQAL_GroupCreate("audiogroup_music", &music), KQAL_OK);
    const int32_t sound =
        lib.Sound("snd_theme", OggBlock(ogg_fixture::Encode(ogg_fixture::Sine(22050, 2, 330.0), 2)), music, 102, 0.5f);
    lib.Start();
    int32_t finished = -1;
    // Both queues are emptied first, so that a request found later can only come from the unload.
    while (KQAL_GroupPopFinished(&finished) == KQAL_OK)
    {
    }
    const void* request = nullptr;
    while (KQAL_GroupPopRequest(&request) == KQAL_OK)
    {
    }
    const uint8_t groupBlock[4] = {1, 2, 3, 4};
    ASSERT_EQ(KQAL_GroupLoadData(music, groupBlock), KQAL_OK);
    // Loading completes through ticks, so the condition has to tick by itself while it waits for
    // state 2.
    ASSERT_TRUE(WaitUntil([&] {
        KQAL_Tick();
        int32_t state = -1;
        KQAL_GroupGetLoadState(music, &state);
        return state == 2;
    }));
    const int32_t id = KQALTestLibrary::Play(sound, 0.0, true);
    ASSERT_GT(id, 400000);
    DecodeAndMixFrame(lib);
    DecodeAndMixFrame(lib);
    ASSERT_EQ(KQAL_GroupUnload(music), KQAL_OK);
    // The voice fades out and stops while no worker has stepped: its task still reads the block.
    for (int pass = 0; pass < 10; ++pass)
    {
        // The clock is deliberately not advanced here. The device mixes and the library ticks, but
        // the workers make no pass, so the task stays open after its voice has stopped.
        KQALTestLibrary::Render(768);
        KQAL_Tick();
    }
    bool playing = true;
    KQAL_AudioIsPlaying(id, &playing);
    ASSERT_FALSE(playing);
    int32_t state = -1;
    KQAL_GroupGetLoadState(music, &state);
    // State 3 lasts as long as the task is open, and no request to hand back the block may appear
    // before it has closed.
    EXPECT_EQ(state, 3);
    EXPECT_EQ(KQAL_GroupPopRequest(&request), KQAL_NO_MORE_ITEMS);
    // The task closes at its next step and goes at the tick; the block follows.
    DecodeAndMixFrame(lib);
    KQAL_Tick();
    ASSERT_EQ(KQAL_GroupPopRequest(&request), KQAL_OK);
    // The very pointer given to KQAL_GroupLoadData comes back. Until then the caller must keep the
    // block alive, and afterwards the state is 0 again.
    EXPECT_EQ(request, groupBlock);
    KQAL_GroupGetLoadState(music, &state);
    EXPECT_EQ(state, 0);
}
