// The output and capture devices: the null-device fallback and its timed passes, the host output
// over SDL's dummy driver with pause and resume, the device queries, the capture ring and the
// conversion of captured input to 16000 Hz.
#include "AudioTestWorld.h"

#include "WaitUntil.h"
#include "host/Audio.h"
#include "host/Clock.h"

#include <thread>

namespace
{
// Library tables, mixer and a context made current on `device` once it is open.
class DeviceTestLibrary
{
  public:
    DeviceTestLibrary() { InstallAudioTestTables(); Audio_CreateMixer(); }
    // Runs on a failed ASSERT too, since ASSERT only returns from the test body. The logger,
    // allocator, backend and environment are process-wide, so each is put back here and the next
    // test starts from the defaults.
    ~DeviceTestLibrary()
    {
        // The device stops mixing before its context goes.
        kqalcCloseDevice(device);
        // The context stops being current before it is destroyed, so the library is not left with
        // a current context that no longer exists.
        kqalcMakeContextCurrent(nullptr);
        kqalcDestroyContext(context);
        Audio_ClearState();
        KQAL_SetLogger(nullptr);
        KQAL_SetAllocator(nullptr);
        host::Audio_SetBackend(host::AudioBackend::Sdl);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_AUDIO_CHANNELS");
    }
    // Separate from the constructor so that a test can first pick the backend or set the
    // environment that decides which device opens.
    void Open()
    {
        device = kqalcOpenDevice();
        context = kqalcCreateContext(device);
        kqalcMakeContextCurrent(context);
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
};

const char* const kFallbackWarning = "Warning: Could not initialize audio output device. Falling back to dummy device.\n";
const char* const kNoAudioNote = "Note: No audio will be heard.\n";
} // namespace

TEST(ALCdeviceTest, RefusedHostAudioFallsBackToTheNullDevice)
{
    // Declared before the library, so it is destroyed after it: the device is closed while the
    // test clock still exists.
    host::TestClock clock;
    DeviceTestLibrary library;
    host::Audio_SetBackend(host::AudioBackend::Headless);
    library.Open();
    // The cast yields null for any other device type, so it tells which kind kqalcOpenDevice
    // chose.
    auto* null = dynamic_cast<ALCdevice_null*>(library.device);
    ASSERT_NE(null, nullptr);
    EXPECT_TRUE(AudioTestLog::Get().Has(3, kFallbackWarning));
    EXPECT_TRUE(AudioTestLog::Get().Has(3, kNoAudioNote));
    EXPECT_EQ(null->frequency, 48000u);
    // One pass covers 1600 / 48000 s, a thirtieth of a second. The pass counts below follow from
    // this: 1.0 s gives 30, 1.6 s gives 48 and 1.7 s gives 51.
    EXPECT_EQ(null->updateSize, 1600u);

    // A source of 1.5 s plays through the null device's passes.
    std::vector<int16_t> samples(72000, 100);
    ALuint buffer = 0, source = 0;
    kqalGenBuffers(1, &buffer);
    kqalBufferData(buffer, AL_FORMAT_MONO16, samples.data(), 144000, 48000);
    kqalGenSources(1, &source);
    kqalSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    kqalSourcePlay(source);

    clock.Advance(1'000'000);
    ASSERT_TRUE(WaitUntil([&] { return null->passes.load() >= 30; }));
    // Waiting for at least 30 would also accept a device that runs on. The real-time pause gives
    // surplus passes a chance to show before the exact count is checked; the test clock stands
    // still meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(null->passes.load(), 30u);
    ALint state = 0;
    kqalGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    float offset = 0;
    kqalGetSourcef(source, AL_SEC_OFFSET, &offset);
    // 30 passes of 1600 frames are 48000 frames, exactly one second into the buffer.
    EXPECT_NEAR(offset, 1.0f, 1e-6);

    // Brings the total to 1.6 s. 48 passes cover 76800 frames, more than the 72000 in the buffer,
    // so the source has run out and reads as stopped.
    clock.Advance(600'000);
    ASSERT_TRUE(WaitUntil([&] { return null->passes.load() >= 48; }));
    kqalGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(null->passes.load(), 48u);
    // The null device ignores pause and resume.
    kqalcDevicePause();
    kqalcDeviceResume();
    clock.Advance(100'000);
    EXPECT_TRUE(WaitUntil([&] { return null->passes.load() == 51; }));
}

TEST(ALCdeviceTest, HostOutputOverSdlDummyDriverPausesAndResumes)
{
    // Must be set before Open, where the host output is opened. The library's destructor removes
    // it again.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    DeviceTestLibrary library;
    library.Open();
    auto* output = dynamic_cast<ALCdevice_coreaudio*>(library.device);
    ASSERT_NE(output, nullptr) << "the host output opened";
    EXPECT_FALSE(AudioTestLog::Get().Has(3, kFallbackWarning));
    EXPECT_EQ(output->frequency, 48000u);
    EXPECT_EQ(output->format, AL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(output->numChan, 2);

    // A looping source advances while the output runs and stands still while it is paused.
    std::vector<float> samples(4800, 0.25f);
    ALuint buffer = 0, source = 0;
    kqalGenBuffers(1, &buffer);
    kqalBufferData(buffer, AL_FORMAT_MONO_FLOAT32, samples.data(), 4800 * 4, 48000);
    kqalGenSources(1, &source);
    kqalSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    // The buffer lasts only 0.1 s. Without looping the source could finish by itself, and a still
    // offset would prove nothing about the pause.
    kqalSourcei(source, AL_LOOPING, 1);
    kqalSourcePlay(source);
    auto played = [&] {
        ALint state = 0;
        kqalGetSourcei(source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING;
    };
    ASSERT_TRUE(WaitUntil(played, 10));

    kqalcDevicePause();
    // Pausing gives up the host stream altogether and resuming makes one again, so a null unit
    // marks the paused state.
    EXPECT_EQ(output->unit, nullptr);
    float first = 0, second = 0;
    kqalGetSourcef(source, AL_SAMPLE_OFFSET, &first);
    // 60 ms is well short of the 100 ms loop, so an output still running would not have come round
    // to the same offset.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    kqalGetSourcef(source, AL_SAMPLE_OFFSET, &second);
    EXPECT_EQ(first, second);

    kqalcDeviceResume();
    EXPECT_NE(output->unit, nullptr);
    host::AudioStream* unit = output->unit;
    kqalcDeviceResume(); // not paused: keeps the one output
    EXPECT_EQ(output->unit, unit);
    EXPECT_TRUE(WaitUntil([&] {
        float now = 0;
        kqalGetSourcef(source, AL_SAMPLE_OFFSET, &now);
        // Compared for difference, not for growth: the looping offset wraps to the start and may
        // be smaller than the one taken during the pause.
        return now != second;
    }, 10));
}

TEST(ALCdeviceTest, UnhandledHardwareChannelCountPlaysAsFloatStereo)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_AUDIO_CHANNELS", "3", 1);
    DeviceTestLibrary library;
    library.Open();
    ASSERT_NE(dynamic_cast<ALCdevice_coreaudio*>(library.device), nullptr);
    EXPECT_TRUE(AudioTestLog::Get().Has(3, "Warning: unhandled channel count 3, using Stereo\n"));
    EXPECT_EQ(library.device->format, AL_FORMAT_STEREO_FLOAT32);
    // The mix format stays at two channels although three were asked of the host.
    EXPECT_EQ(library.device->numChan, 2);
}

TEST(ALCdeviceTest, SixHardwareChannelsGetTheSurroundLayout)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_AUDIO_CHANNELS", "6", 1);
    DeviceTestLibrary library;
    library.Open();
    ASSERT_NE(dynamic_cast<ALCdevice_coreaudio*>(library.device), nullptr);
    EXPECT_EQ(library.device->format, AL_FORMAT_51CHN32);
    EXPECT_EQ(library.device->numChan, 6);
    // Entry k is the speaker fed by channel k of the interleaved output: the front pair, centre,
    // LFE, then the back pair.
    const int32_t order[6] = {AL_SPEAKER_FL, AL_SPEAKER_FR, AL_SPEAKER_FC, AL_SPEAKER_LFE, AL_SPEAKER_BL, AL_SPEAKER_BR};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(library.device->SpeakerOrder[k], order[k]) << k;
}

TEST(ALCdeviceTest, ManualDeviceFromTheEnvironment)
{
    setenv("QF_AUDIO_DEVICE", "manual", 1);
    DeviceTestLibrary library;
    library.Open();
    // Cleared before the first ASSERT, which could leave the test early. The library's destructor
    // does not clear this variable, so it would otherwise reach later tests.
    unsetenv("QF_AUDIO_DEVICE");
    ASSERT_NE(dynamic_cast<ALCdevice_manual*>(library.device), nullptr);
    EXPECT_EQ(library.device->format, AL_FORMAT_STEREO_FLOAT32);
    EXPECT_EQ(library.device->frequency, 48000u);
}

TEST(ALCdeviceTest, DeviceQueries)
{
    AudioTestWorld world;
    EXPECT_STREQ(kqalcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER), "default");
    EXPECT_STREQ(kqalcGetString(world.device, ALC_DEVICE_SPECIFIER), "KQOpenAL Device");
    // Each name is tied to one kind of handle: the capture name to a null device, the output name
    // to an open one. The swapped pairs give null.
    EXPECT_EQ(kqalcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    EXPECT_EQ(kqalcGetString(world.device, ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
    EXPECT_TRUE(AudioTestLog::Get().Has(
        1, "KQOpenAl kqalcGetString currently does not support getting the name of a device\n"));
    // The log prints the parameter in decimal: 0x1234 is 4660, and 0x1000 further down is 4096.
    EXPECT_EQ(kqalcGetString(world.device, 0x1234), nullptr);
    EXPECT_TRUE(AudioTestLog::Get().Has(1, "KQOpenAl kqalcGetIntegerv currently does not support parameter 4660\n"));

    // 77 is a marker: with a size of 0 nothing may be written, so it has to survive the first
    // call.
    ALint out = 77;
    kqalcGetIntegerv(world.device, ALC_CAPTURE_SAMPLES, 0, &out);
    EXPECT_EQ(out, 77);
    kqalcGetIntegerv(world.device, ALC_CAPTURE_SAMPLES, 1, &out);
    EXPECT_EQ(out, 0);
    kqalcGetIntegerv(world.device, 0x1000, 1, &out);
    EXPECT_TRUE(AudioTestLog::Get().Has(1, "KQOpenAl kqalcGetIntegerv currently does not support parameter 4096\n"));
}

TEST(CaptureRingTest, RingOfCapacityCTakesCMinusOneBytes)
{
    InstallAudioTestTables();
    CaptureRing* ring = CaptureRing::Create(16);
    std::vector<uint8_t> bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(ring->Write(bytes.data(), 10), 10);
    // A write that does not fit is taken in part and returns the count stored. With 10 of 15
    // usable bytes filled, 5 go in and the values 16 to 20 are dropped.
    EXPECT_EQ(ring->Write(bytes.data() + 10, 10), 5);
    EXPECT_EQ(ring->Available(), 15);
    EXPECT_EQ(ring->Write(bytes.data(), 1), 0) << "full: dropped";
    std::vector<uint8_t> out(32);
    EXPECT_EQ(ring->Read(out.data(), 12), 12);
    // Around the end of the block.
    EXPECT_EQ(ring->Write(bytes.data(), 8), 8);
    // Asking for more than is stored returns what there is: 3 old bytes and 8 new ones.
    EXPECT_EQ(ring->Read(out.data() + 12, 20), 11);
    const std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 23), expected) << "in order";
    EXPECT_EQ(ring->Available(), 0);
    CaptureRing::Destroy(ring);
    KQAL_SetLogger(nullptr);
    KQAL_SetAllocator(nullptr);
}

class CaptureTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InstallAudioTestTables();
        // The fake source has to be in place before the device is opened; its 48000 Hz is the
        // input rate that the conversion starts from.
        kqalcCaptureUseFakeSource(48000);
        // The rate and format asked for here do not decide the result: the device records at 16000
        // Hz whatever the caller passes.
        device = kqalcCaptureOpenDevice(nullptr, 44100, AL_FORMAT_STEREO16, 1024);
        kqalcCaptureStart(device);
    }
    void TearDown() override
    {
        // One test has already closed the device by now, so closing twice has to be harmless.
        kqalcCaptureCloseDevice(device);
        kqalcCaptureUseFakeSource(0);
        KQAL_SetLogger(nullptr);
        KQAL_SetAllocator(nullptr);
    }
    ALint Available()
    {
        // Starts at -1 so that a query that writes nothing cannot pass for an empty device.
        ALint n = -1;
        kqalcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &n);
        return n;
    }
    ALCdevice* device = nullptr;
};

TEST_F(CaptureTest, RecordsAt16000HzWithRatio3)
{
    auto* capture = dynamic_cast<ALCdevice_capture_coreaudio*>(device);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(kqalcCaptureOpenDevice(nullptr, 8000, AL_FORMAT_MONO8, 1), device) << "one capture device";
    EXPECT_EQ(capture->frequency, 16000u);
    EXPECT_EQ(capture->ratio, 3.0f);
    // One second of 16-bit mono input at 48000 Hz: 48000 * 2 bytes. The ring holds 32 such blocks.
    EXPECT_EQ(capture->conversionBytes, 96000);
    EXPECT_EQ(capture->ring->capacity, 32 * 96000);

    // Feeds 6 samples from 3 in steps of 2: 3, 5, 7, 9, 11, 13. At ratio 3 they make 2 output
    // samples.
    kqalcCaptureFakeFeed(device, 3, 2, 6);
    EXPECT_EQ(Available(), 2);
    int16_t out[3] = {-1, -1, -1};
    kqalcCaptureSamples(device, out, 3);
    EXPECT_EQ(out[0], 3);
    // The mean of 3, 5 and 7; the next is the mean of 9, 11 and 13. Ahead of them, out[0] holds
    // the first input sample as it came.
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 11);
    EXPECT_EQ(Available(), 0);

    // Large samples average without wrapping.
    kqalcCaptureFakeFeed(device, 30000, 0, 9);
    kqalcCaptureSamples(device, out, 3);
    // Three samples of 30000 add up to 90000, beyond the 16-bit range, so the sum needs a wider
    // type.
    EXPECT_EQ(out[1], 30000);
    EXPECT_EQ(out[2], 30000);
}

TEST_F(CaptureTest, ReadAfterAStallConvertsOnlyWhatWasRecorded)
{
    // Three seconds of input at 48 kHz wait in the ring: more than the one-second buffer.
    for (int second = 0; second < 3; ++second) kqalcCaptureFakeFeed(device, static_cast<int16_t>(1000 * (second + 1)), 0, 48000);
    // 144000 input samples at ratio 3. The count covers everything waiting in the ring, not just
    // one conversion buffer.
    EXPECT_EQ(Available(), 48000);
    std::vector<int16_t> out(40000, -1);
    kqalcCaptureSamples(device, out.data(), static_cast<ALsizei>(out.size()));
    // The first second of output from the first second of input, and so on, in order.
    EXPECT_EQ(out[100], 1000);
    EXPECT_EQ(out[16100], 2000);
    EXPECT_EQ(out[32100], 3000);
    EXPECT_EQ(Available(), 8000);
    // Past what was recorded the output is silence, not old data.
    std::vector<int16_t> rest(10000, -1);
    kqalcCaptureSamples(device, rest.data(), static_cast<ALsizei>(rest.size()));
    // 8000 samples remained. The checks at 7990 and 8005 stand a little to either side of that
    // end, where averaging may blend neighbours.
    EXPECT_EQ(rest[7990], 3000);
    EXPECT_EQ(rest[8005], 0);
    EXPECT_EQ(rest[9999], 0);
}

TEST_F(CaptureTest, StoppedCaptureTakesNoInput)
{
    kqalcCaptureStop(device);
    kqalcCaptureFakeFeed(device, 1, 1, 300);
    EXPECT_EQ(Available(), 0);
    kqalcCaptureCloseDevice(device);
    // The handle still answers queries after the close, and reads through it give silence.
    EXPECT_EQ(Available(), 0);
    int16_t out[4] = {5, 5, 5, 5};
    kqalcCaptureSamples(device, out, 4);
    EXPECT_EQ(out[3], 0);
}
