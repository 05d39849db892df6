// The device layer's buffers and sources: argument checks and their error codes, attribute reads,
// source reuse, loop points, deleting buffers in use, and the source states (pending starts,
// pauses, synchronised starts, fade-out stops).
#include "AudioTestWorld.h"

namespace
{
// 96000 mono frames last almost 94 passes at 48 kHz, so no source using them runs out within a
// test. The constant value makes the expected level 1000 / 32768 whatever the position.
const std::vector<int16_t> kTwoSeconds(96000, 1000);

// Runs `step` and returns the error it left.
template <typename Step>
ALenum ErrorOf(Step&& step)
{
    // Reading the error also clears it, so an error left by an earlier call can't be taken for one
    // from `step`.
    kqalGetError();
    step();
    return kqalGetError();
}
} // namespace

// Each case makes one bad call and checks the code it leaves. The calls share their sources, so a
// rejected call must also leave them as they were.
TEST(ALsourceTest, CallsReportTheirErrorCodes)
{
    AudioTestWorld world;
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint playing = world.FlatSource(buffer);
    kqalSourcePlay(playing);
    world.Render();
    ASSERT_EQ(world.State(playing), AL_PLAYING);
    const ALuint idle = world.Source();
    // Static, so that the lambdas without a capture can use it too. Its 6 bytes are three mono
    // frames but only one and a half 16-bit stereo frames, which is why the stereo case is
    // refused.
    static const int16_t six[3] = {1, 2, 3};
    // A value that no read here would give, so an unwanted write shows up at the end.
    ALint out = -7;

    struct Case
    {
        const char* name;
        std::function<void()> step;
        ALenum error;
    };
    // Unknown ids are not treated alike: the plain setter ignores them without an error, while the
    // pointer setter and the getters report AL_INVALID_NAME. An unknown parameter gives
    // AL_INVALID_ENUM and a known one with a bad value AL_INVALID_VALUE. NaN compares false with
    // everything, so a range check has to be written so that it fails for it.
    const Case cases[] = {
        {"buffer id 0", [] { kqalBufferData(0, AL_FORMAT_MONO16, six, 6, 48000); }, AL_INVALID_VALUE},
        {"unknown buffer id", [] { kqalBufferData(999, AL_FORMAT_MONO16, six, 6, 48000); }, AL_INVALID_VALUE},
        {"size 0", [&] { kqalBufferData(buffer, AL_FORMAT_MONO16, six, 0, 48000); }, AL_INVALID_VALUE},
        {"stereo16 with 6 bytes", [&] { kqalBufferData(buffer, AL_FORMAT_STEREO16, six, 6, 48000); },
         AL_INVALID_VALUE},
        {"quad16 is not a buffer format", [&] { kqalBufferData(buffer, AL_FORMAT_QUAD16, six, 6, 48000); },
         AL_INVALID_ENUM},
        {"AL_BUFFER on a playing source", [&] { kqalSourcei(playing, AL_BUFFER, static_cast<ALint>(buffer)); },
         AL_INVALID_VALUE},
        {"relative above 1", [&] { kqalSourcei(idle, AL_SOURCE_RELATIVE, 2); }, AL_INVALID_VALUE},
        {"cone angle over 360", [&] { kqalSourcef(idle, AL_CONE_INNER_ANGLE, 361.0f); }, AL_INVALID_VALUE},
        {"negative gain", [&] { kqalSourcef(idle, AL_GAIN, -0.5f); }, AL_INVALID_VALUE},
        {"NaN pitch", [&] { kqalSourcef(idle, AL_PITCH, std::nanf("")); }, AL_INVALID_VALUE},
        {"unknown source parameter", [&] { kqalSourcef(idle, 0x7777, 1.0f); }, AL_INVALID_ENUM},
        {"unknown source id is ignored", [] { kqalSourcef(4242, AL_GAIN, 0.5f); }, AL_NO_ERROR},
        {"source type outside the three", [&] { kqalSourcei(idle, AL_SOURCE_TYPE, 5); }, AL_INVALID_VALUE},
        {"unknown sync master", [&] { kqalSourcei(idle, AL_SYNC_MASTER, 4242); }, AL_INVALID_VALUE},
        {"pointer on an unknown source", [] { kqalSourcep(4242, AL_SOURCE_BUS, nullptr); }, AL_INVALID_NAME},
        {"get into null", [&] { kqalGetSourcei(idle, AL_LOOPING, nullptr); }, AL_INVALID_VALUE},
        {"get of an unknown source", [&] { kqalGetSourcei(4242, AL_LOOPING, &out); }, AL_INVALID_NAME},
        {"get of an unknown parameter", [&] { kqalGetSourcei(idle, 0x7777, &out); }, AL_INVALID_ENUM},
        {"distance model outside the models", [] { kqalDistanceModel(0xD009); }, AL_INVALID_VALUE},
        {"negative listener gain", [] { kqalListenerf(AL_GAIN, -1.0f); }, AL_INVALID_VALUE},
        {"listener pitch", [] { kqalListenerf(AL_PITCH, 1.0f); }, AL_INVALID_ENUM},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.step), c.error) << c.name;
    EXPECT_EQ(out, -7) << "a failed read leaves the out value";
    // The refused AL_BUFFER call must not have stopped the source.
    EXPECT_EQ(world.State(playing), AL_PLAYING);
}

TEST(ALsourceTest, BufferAttributeReadsOneOrZero)
{
    AudioTestWorld world;
    // Takes the first id, so that the buffer under test has an id above 1 and reading 1 can't be
    // its id. The assertion further down makes sure of that.
    world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint source = world.Source();
    ALint value = -1;
    kqalGetSourcei(source, AL_BUFFER, &value);
    EXPECT_EQ(value, 0);
    kqalSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    kqalGetSourcei(source, AL_BUFFER, &value);
    EXPECT_EQ(value, 1);
    ASSERT_GT(buffer, 1u);
    // Setting buffer 0 detaches the current one.
    kqalSourcei(source, AL_BUFFER, 0);
    kqalGetSourcei(source, AL_BUFFER, &value);
    EXPECT_EQ(value, 0);
}

TEST(ALsourceTest, SourceGeneratedAfterADeleteIsTheDeletedOne)
{
    AudioTestWorld world;
    ALuint ids[2] = {};
    kqalGenSources(2, ids);
    EXPECT_EQ(ids[1], ids[0] + 1);
    // Pitch and looping are set away from their initial values to show whether they outlast the
    // delete.
    kqalSourcef(ids[0], AL_PITCH, 1.5f);
    kqalSourcei(ids[0], AL_LOOPING, 1);
    kqalDeleteSources(1, &ids[0]);
    ALuint again = 0;
    kqalGenSources(1, &again);
    EXPECT_EQ(again, ids[0]);
    float pitch = 0;
    ALint looping = 0;
    kqalGetSourcef(again, AL_PITCH, &pitch);
    kqalGetSourcei(again, AL_LOOPING, &looping);
    // A reused source keeps the attributes it was deleted with. Code that generates a source must
    // therefore set every attribute it relies on instead of counting on the initial values.
    EXPECT_EQ(pitch, 1.5f);
    EXPECT_EQ(looping, 1);
    ALuint fresh = 0;
    kqalGenSources(1, &fresh);
    // The one deleted source has been handed out again, so this call makes a new one, with the id
    // after the highest so far.
    EXPECT_EQ(fresh, ids[1] + 1);
}

TEST(ALsourceTest, LoopPointsInSeconds)
{
    AudioTestWorld world;
    // 1000 frames at 1000 Hz: seconds and frames read alike.
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, std::vector<int16_t>(1000, 1), 1000);
    const ALuint source = world.Source(buffer);
    // The loop points are kept on the buffer, not on the source that sets them, so they are read
    // from there. The newest buffer is at the head of the context's list, and the assertion checks
    // that it is the right one.
    ALbuffer* b = kqalcGetCurrentContext()->buffersHead;
    ASSERT_EQ(b->id, buffer);
    struct Case
    {
        ALenum param;
        double seconds;
        uint32_t loopStart, loopEnd;
    };
    // The cases run in order on the same buffer, each starting from the loop points the one before
    // left. With the start at 200, an end of 0.1 s would be frame 100 and becomes 201; a start of
    // 0.9 s is then held at 200. Only after the end is back at 1000 does the same 0.9 s give 900.
    // At least one frame stays in the loop throughout.
    const Case cases[] = {
        {AL_LOOP_END_SECONDS, 0.5, 0, 500},
        {AL_LOOP_START_SECONDS, 0.2, 200, 500},
        {AL_LOOP_END_SECONDS, 0.0, 200, 1000},  // 0 s is the whole buffer
        {AL_LOOP_END_SECONDS, 0.1, 200, 201},   // not before the start
        {AL_LOOP_START_SECONDS, 0.9, 200, 201}, // past the end: end - 1
        {AL_LOOP_END_SECONDS, 5.0, 200, 1000},  // not past the buffer
        {AL_LOOP_START_SECONDS, 0.9, 900, 1000},
        {AL_LOOP_START_SECONDS, 2.0, 999, 1000},
        {AL_LOOP_START_SECONDS, -3.0, 0, 1000},
    };
    for (const Case& c : cases)
    {
        kqalSourced(source, c.param, c.seconds);
        EXPECT_EQ(b->loopStart, c.loopStart) << c.seconds;
        EXPECT_EQ(b->loopEnd, c.loopEnd) << c.seconds;
    }
}

TEST(ALsourceTest, BufferInUseIsNotDeleted)
{
    AudioTestWorld world;
    const ALuint current = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint queued = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint unused = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint a = world.FlatSource(current);
    const ALuint b = world.Source();
    const ALuint both[2] = {queued, unused};
    // The count of 1 queues only the first entry of the array, so the other buffer stays free.
    kqalSourceQueueBuffers(b, 1, both);
    kqalSourcePlay(a);
    world.Render();

    EXPECT_EQ(ErrorOf([&] { kqalDeleteBuffers(1, &current); }), AL_INVALID_OPERATION);
    // Being queued is enough to hold a buffer: this source has never been played.
    EXPECT_EQ(ErrorOf([&] { kqalDeleteBuffers(1, &queued); }), AL_INVALID_OPERATION);
    EXPECT_TRUE(kqalIsBuffer(current));
    EXPECT_TRUE(kqalIsBuffer(queued));
    EXPECT_EQ(ErrorOf([&] { kqalDeleteBuffers(1, &unused); }), AL_NO_ERROR);
    EXPECT_FALSE(kqalIsBuffer(unused));
    // The source still plays from its buffer.
    const std::vector<float> out = world.Render();
    // Index 2000 is the left sample of frame 1000 in the second pass, mixed after the refused
    // delete.
    EXPECT_NEAR(out[2000], 1000.0f / 32768.0f, 1e-6);
    // Once stopped it holds nothing and the buffer goes.
    kqalSourceStop(a);
    // The buffer is released by the stop itself, with no mix pass in between.
    EXPECT_EQ(ErrorOf([&] { kqalDeleteBuffers(1, &current); }), AL_NO_ERROR);
    EXPECT_FALSE(kqalIsBuffer(current));
}

TEST(ALsourceStateTest, SourceWithoutBufferStaysPendingUntilOneIsCurrent)
{
    AudioTestWorld world;
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint source = world.FlatSource(0);
    kqalSourcePlay(source);
    EXPECT_EQ(world.State(source), AL_PENDING);
    std::vector<float> out = world.Render();
    // A pass without data changes nothing: the source doesn't stop, it goes on waiting.
    EXPECT_EQ(world.State(source), AL_PENDING);
    EXPECT_EQ(out[0], 0.0f);
    kqalSourceQueueBuffers(source, 1, &buffer);
    out = world.Render();
    EXPECT_EQ(world.State(source), AL_PLAYING);
    // The source is heard from the first frame of the pass that finds its buffer.
    EXPECT_NEAR(out[0], 1000.0f / 32768.0f, 1e-6);
}

TEST(ALsourceStateTest, PendingSourcePausedBeforeItsDataStartsPaused)
{
    AudioTestWorld world;
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint source = world.FlatSource(0);
    kqalSourcePlay(source);
    // Pausing a pending source changes only its target state, the one it takes on once it has
    // data.
    kqalSourcePause(source);
    ALint target = 0;
    kqalGetSourcei(source, AL_TARGET_STATE, &target);
    EXPECT_EQ(target, AL_PAUSED);
    kqalSourceQueueBuffers(source, 1, &buffer);
    const std::vector<float> out = world.Render();
    // The pass finds the buffer and moves the source from pending straight to paused, without
    // playing a frame, so its position is still 0.
    EXPECT_EQ(world.State(source), AL_PAUSED);
    EXPECT_EQ(out[100], 0.0f);
    EXPECT_EQ(world.Position(source), 0u);
    kqalSourcePlay(source);
    // A paused source that has its data is playing as soon as the call returns, before any pass.
    EXPECT_EQ(world.State(source), AL_PLAYING);
    EXPECT_NEAR(world.Render()[100], 1000.0f / 32768.0f, 1e-6);
}

TEST(ALsourceStateTest, SynchronisedSourcesStartInOnePassOnceAllHaveData)
{
    AudioTestWorld world;
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint master = world.FlatSource(buffer);
    const ALuint first = world.FlatSource(buffer);
    const ALuint second = world.FlatSource(0);
    // The master is named by its source id, and the master itself has no AL_SYNC_MASTER set.
    kqalSourcei(first, AL_SYNC_MASTER, static_cast<ALint>(master));
    kqalSourcei(second, AL_SYNC_MASTER, static_cast<ALint>(master));
    const ALuint all[3] = {master, first, second};
    kqalSourcePlayv(3, all);
    // The master and the first source have their data, but the second has none and holds back the
    // whole group, pass after pass.
    for (int pass = 0; pass < 2; ++pass)
    {
        const std::vector<float> out = world.Render();
        EXPECT_EQ(out[10], 0.0f);
        for (ALuint s : all) EXPECT_EQ(world.State(s), AL_PENDING);
    }
    kqalSourceQueueBuffers(second, 1, &buffer);
    const std::vector<float> out = world.Render();
    for (ALuint s : all) EXPECT_EQ(world.State(s), AL_PLAYING);
    // Three equal sources add up to 3 × 0.0305 = 0.0916 on the first frame. Any one of them
    // starting late would leave the sum short.
    EXPECT_NEAR(out[0], 3 * 1000.0f / 32768.0f, 1e-6) << "all three from the first frame";
}

TEST(ALsourceStateTest, FadeStopRampsOneBufferToSilenceAndStopsInThatPass)
{
    AudioTestWorld world;
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint source = world.FlatSource(buffer);
    kqalSourcePlay(source);
    world.Render();
    // Starts as true, so the false below must have been written by the call.
    bool atOnce = true;
    kqalSourceStopFade(source, &atOnce);
    EXPECT_FALSE(atOnce);
    EXPECT_EQ(world.State(source), AL_STOPPING);
    kqalSourcef(source, AL_GAIN, 1.0f); // ignored while fading
    const std::vector<float> out = world.Render();
    const float level = 1000.0f / 32768.0f;
    for (int f : {0, 1, 256, 512, 1023})
    {
        SCOPED_TRACE(f);
        // The ramp starts at full level on frame 0, is at half on 512 and at 1/1024 of the level
        // on 1023, so the next pass can go on in silence without a click.
        const float expected = level * (1.0f - f / 1024.0f);
        EXPECT_NEAR(out[f * 2], expected, 1e-6);
        EXPECT_NEAR(out[f * 2 + 1], expected, 1e-6);
    }
    EXPECT_EQ(world.State(source), AL_STOPPED);
    EXPECT_EQ(world.stopped, std::vector<ALuint>{source});
    // Emptied so that the next pass shows the stop is reported once and not again.
    world.stopped.clear();
    EXPECT_EQ(world.Render()[0], 0.0f);
    EXPECT_TRUE(world.stopped.empty());
}

TEST(ALsourceStateTest, FadeStopAfterASilentPassStopsAtOnce)
{
    AudioTestWorld world;
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, kTwoSeconds);
    const ALuint source = world.FlatSource(buffer);
    // With a gain of 0 the pass below leaves nothing audible to ramp down, so the fade has no need
    // of another pass.
    kqalSourcef(source, AL_GAIN, 0.0f);
    kqalSourcePlay(source);
    world.Render();
    bool atOnce = false;
    kqalSourceStopFade(source, &atOnce);
    EXPECT_TRUE(atOnce);
    EXPECT_EQ(world.State(source), AL_STOPPED);

    // A fade of a state the call ignores leaves the flag alone.
    bool untouched[2] = {false, false};
    // The first source has already stopped and the second was never played, so there is nothing to
    // fade on either.
    const ALuint ids[2] = {source, world.Source()};
    kqalSourceStopFadev(2, ids, untouched);
    EXPECT_FALSE(untouched[0]);
    EXPECT_FALSE(untouched[1]);
}

TEST(ALsourceStateTest, StaticSourcePlaysToItsEndAndReportsItsStop)
{
    AudioTestWorld world;
    // The first pass plays 1024 of the 1500 frames and leaves 476, which end within the second.
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, std::vector<int16_t>(1500, 2000));
    const ALuint source = world.FlatSource(buffer);
    kqalSourcePlay(source);
    world.Render();
    EXPECT_EQ(world.State(source), AL_PLAYING);
    const std::vector<float> out = world.Render();
    // The state changes in the pass that runs out of data, not in the one after.
    EXPECT_EQ(world.State(source), AL_STOPPED);
    EXPECT_EQ(world.stopped, std::vector<ALuint>{source});
    // Frame 474 of this pass is buffer frame 1498, still at full level, and 477 is past the end.
    // The frames right at the edge, 475 and 476, are left out: the last buffer frame has no
    // neighbour to interpolate towards.
    EXPECT_NEAR(out[2 * 474], 2000.0f / 32768.0f, 1e-6);
    EXPECT_EQ(out[2 * 477], 0.0f);
}
