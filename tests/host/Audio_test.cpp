// host/'s audio streams: the headless backend refuses, SDL's dummy driver opens output and capture
// streams and runs their callbacks until they stop.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "WaitUntil.h"
#include "host/Audio.h"

namespace
{
// The counters are atomic because SDL runs the callback on its own audio thread while the test
// polls them. The byte count is that of the latest call, not a sum.
struct AudioCallbackCount
{
    std::atomic<int> calls{0};
    std::atomic<int> bytes{0};
};

// Takes its counter through the user pointer, so the counter has to outlive the stream. The buffer
// is zeroed because it arrives with no defined sound in it. The call is counted before its size is
// stored, so a reader that sees two calls is sure to find a size from at least the first.
void CountAudioCallback(void* user, void* data, int bytes)
{
    auto* count = static_cast<AudioCallbackCount*>(user);
    memset(data, 0, static_cast<size_t>(bytes));
    ++count->calls;
    count->bytes = bytes;
}

class HostAudioTest : public ::testing::Test
{
  protected:
    // SDL reads this variable when its audio subsystem starts, so it has to be set before a stream
    // is opened.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override
    {
        // The backend choice outlives a test, so the headless one must not leak into the next.
        host::Audio_SetBackend(host::AudioBackend::Sdl);
        unsetenv("SDL_AUDIODRIVER");
    }
};
} // namespace

TEST_F(HostAudioTest, HeadlessBackendRefusesEveryStream)
{
    host::Audio_SetBackend(host::AudioBackend::Headless);
    AudioCallbackCount count;
    std::string error;
    EXPECT_EQ(host::AudioOutput_Open(host::AudioSpec{}, true, nullptr, CountAudioCallback, &count, &error), nullptr);
    EXPECT_EQ(error, "audio is not available on a headless host");
    // Emptied so that the last check cannot pass on the message left by the output stream.
    error.clear();
    EXPECT_EQ(host::AudioCapture_Open(host::AudioSpec{}, true, nullptr, CountAudioCallback, &count, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(HostAudioTest, DummyOutputRunsItsCallbackWhileStarted)
{
    AudioCallbackCount count;
    host::AudioSpec wanted;
    host::AudioSpec obtained;
    std::string error;
    host::AudioStream* stream = host::AudioOutput_Open(wanted, false, &obtained, CountAudioCallback, &count, &error);
    ASSERT_NE(stream, nullptr) << error;
    EXPECT_EQ(obtained.rate, 48000);
    EXPECT_EQ(obtained.channels, 2);
    EXPECT_EQ(count.calls.load(), 0) << "opened paused";
    host::Audio_Start(stream);
    ASSERT_TRUE(WaitUntil([&] { return count.calls.load() >= 2; }, 10));
    // 8192 bytes a call; the factor 2 is the channel count checked above.
    EXPECT_EQ(count.bytes.load(), 1024 * 2 * 4);
    host::Audio_Stop(stream);
    // Read after the stop, so calls made before it do not count. The wait below is expected to run
    // out.
    const int calls = count.calls.load();
    EXPECT_FALSE(WaitUntil([&] { return count.calls.load() > calls; }, 1));
    host::Audio_Close(stream);

    // A capture stream opens beside nothing else.
    host::AudioSpec mono;
    mono.channels = 1;
    mono.type = host::AudioSampleType::Int16;
    host::AudioStream* capture = host::AudioCapture_Open(mono, true, &obtained, CountAudioCallback, &count, &error);
    ASSERT_NE(capture, nullptr) << error;
    EXPECT_EQ(obtained.channels, 1);
    EXPECT_GT(obtained.rate, 0);
    host::Audio_Close(capture);
}
