// Buffer sounds, play queues, streams and recording: the input checks in their order, the users
// count of the buffers the sounds come from, where a stream's file is taken from, and the
// recording handles.
#include <climits>
#include <functional>

#include "AudioPlayTest.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "SaveArea.h"

namespace
{

// A buffer of the kind with `used` bytes written (10, 11, 12 ...) out of `size`.
int32_t BufferSoundBuffer(int32_t kind, int32_t size, int32_t used)
{
    const int32_t index = Buffer_Create(size, kind, 1);
    std::vector<uint8_t> bytes(static_cast<size_t>(used));
    // Byte i holds 10 + i, so the first byte the library sees tells which offset it was given: 12
    // means offset 2, and 25 means offset 15.
    for (int32_t i = 0; i < used; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(10 + i);
    // With `used` 0 nothing is written, so the buffer counts as empty whatever its size.
    if (used > 0) Buffer_WriteArray(index, bytes.data(), used);
    return index;
}

// Reads the count straight from the buffer, so `index` must name one that still exists. Don't call
// it after Buffer_Free.
int32_t UsersOf(int32_t index)
{
    return Buffer_Data(index)->m_users;
}

} // namespace

// Holds one buffer for each state the input checks tell apart: completely filled, growing, fixed
// but unwritten, and wrapping with 8 of its 16 bytes used. The case tables choose among them by
// pointer to member, as the indices aren't known until SetUp has run.
class AudioBufferSoundTest : public AudioPlayTest
{
  protected:
    void SetUp() override
    {
        AudioPlayTest::SetUp();
        full = BufferSoundBuffer(buffer_fixed, 16, 16);
        // This buffer is also empty and so breaks two rules at once, which lets a test see that
        // the type is checked before the content.
        grow = BufferSoundBuffer(buffer_grow, 0, 0);
        empty = BufferSoundBuffer(buffer_fixed, 16, 0);
        wrap = BufferSoundBuffer(buffer_wrap, 16, 8);
    }

  public:
    // Public because the test bodies, which belong to derived classes, form pointers such as
    // `&AudioBufferSoundTest::grow`. C++ doesn't allow that for a protected member named through
    // the base class.
    int32_t full = -1, grow = -1, empty = -1, wrap = -1;
};

TEST_F(AudioBufferSoundTest, BufferSoundChecksRunInTheirOrder)
{
    struct Case
    {
        const char* label;
        int32_t AudioBufferSoundTest::*buffer; // null: an index that names no buffer
        int32_t format, rate, offset, length, channels;
        const char* error; // "" when the library is asked
    };
    const char* kPrefix = "audio_create_buffer_sound: ";
    // Many rows break several rules at once, so the message shows which check comes first. The
    // order is format, rate, offset, room in the buffer, channels, length: the "format" row has
    // all of these wrong but reports the format. Room is measured against the used bytes, so
    // offset 4 and length 5 need 9 and fail on the 8 of `wrap`, while offset 2 and length 6 just
    // fit. Two INT32_MAX values would add up to -2 in 32 bits and must still be refused.
    const Case cases[] = {
        {"no buffer", nullptr, 4, 44100, 0, 16, 0, "invalid buffer id: 77\n"},
        {"grow before empty", &AudioBufferSoundTest::grow, 4, 44100, 0, 16, 0, "unsupported buffer type (buffer_grow)\n"},
        {"empty", &AudioBufferSoundTest::empty, 4, 44100, 0, 16, 0, "buffer with index %d is empty\n"},
        {"format", &AudioBufferSoundTest::full, 2, 7999, -1, 99, 5,
         "unsupported format (use buffer_u8 or buffer_s16)\n"},
        {"rate 7999", &AudioBufferSoundTest::full, 4, 7999, -1, 16, 0,
         "unsupported sample rate (use a value between 8kHz and 48kHz)\n"},
        {"rate 48001", &AudioBufferSoundTest::full, 4, 48001, 0, 16, 0,
         "unsupported sample rate (use a value between 8kHz and 48kHz)\n"},
        {"negative offset", &AudioBufferSoundTest::full, 4, 8000, -1, 99, 5, "offset cannot be a negative value\n"},
        {"one byte too many", &AudioBufferSoundTest::full, 4, 8000, 0, 17, 5,
         "not enough data in buffer to create sound with offset 0 length 17"},
        {"no overflow", &AudioBufferSoundTest::full, 4, 8000, INT32_MAX, INT32_MAX, 0,
         "not enough data in buffer to create sound with offset 2147483647 length 2147483647"},
        {"only the used bytes count", &AudioBufferSoundTest::wrap, 1, 8000, 4, 5, 0,
         "not enough data in buffer to create sound with offset 4 length 5"},
        {"channels -1 before the length", &AudioBufferSoundTest::full, 4, 8000, 0, 0, -1,
         "channels should be audio_mono, audio_stereo, or audio_3d"},
        {"channels 3", &AudioBufferSoundTest::full, 4, 8000, 0, 16, 3,
         "channels should be audio_mono, audio_stereo, or audio_3d"},
        {"length 0", &AudioBufferSoundTest::full, 4, 8000, 0, 0, 2, "length must be greater than zero"},
        {"negative length", &AudioBufferSoundTest::full, 4, 8000, 3, -2, 1, "length must be greater than zero"},
        {"rate 8000", &AudioBufferSoundTest::full, 1, 8000, 0, 16, 0, ""},
        {"rate 48000, the whole buffer", &AudioBufferSoundTest::full, 4, 48000, 0, 16, 1, ""},
        {"a part", &AudioBufferSoundTest::wrap, 4, 22050, 2, 6, 2, ""},
    };
    // The whole table runs in both modes, since the checks must give the same text whether the
    // error is raised or logged.
    for (bool flag : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.label) + (flag ? " (raising)" : " (logging)"));
            Audio_SetThrowOnError(flag);
            // Each case counts its calls from zero and expects the same first id.
            KQALFake::Reset();
            // 77 stands for an index without a buffer. The other cases read the fixture's member
            // now, after SetUp has filled it.
            const int32_t index = c.buffer != nullptr ? this->*c.buffer : 77;
            int32_t id = -2;
            const std::string error = ErrorOf(
                [&] { id = Audio_BufferSoundCreate(index, c.format, c.rate, c.offset, c.length, c.channels); });
            if (*c.error != '\0')
            {
                char expected[256];
                // The row's text serves as a format string: the "empty" row has a %d for the
                // index, and the others ignore the extra argument. A literal percent sign in a new
                // row would have to be doubled.
                std::snprintf(expected, sizeof(expected), (std::string(kPrefix) + c.error).c_str(), index);
                EXPECT_EQ(error, expected);
                EXPECT_EQ(KQALFake::CallCount("KQAL_BufferSoundCreate"), 0);
                continue;
            }
            EXPECT_EQ(error, "");
            EXPECT_EQ(id, 100000);
            // The first value of the sound data proves that the offset was applied: the row "a
            // part" starts at 2, so the library must see 12. Format 1 arrives as bps 1 and format
            // 4 as bps 2.
            EXPECT_EQ(KQALFake::ArgsOf("KQAL_BufferSoundCreate").at(0),
                      KQALFake::Format("buffer=%d bps=%d rate=%d offset=%d length=%d layout=%d first=%d", index,
                                       c.format == 1 ? 1 : 2, c.rate, c.offset, c.length, c.channels, 10 + c.offset));
        }
    EXPECT_EQ(Console(), "");
}

TEST_F(AudioBufferSoundTest, QueueChecksRunInTheirOrder)
{
    struct QueueCase
    {
        const char* label;
        int32_t format, rate, channels;
        const char* error;
    };
    // Queues check in another order than buffer sounds: channels, then rate, then format. The
    // first row has a wrong rate as well, and the third a wrong format, so swapping two checks
    // changes the message.
    const QueueCase creates[] = {
        {"channels before the rate", 4, 7999, 3, "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d"},
        {"channels -1", 4, 8000, -1, "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d"},
        {"rate before the format", 2, 48001, 0,
         "audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)\n"},
        {"format", 2, 48000, 0, "audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)"},
        {"mono u8", 1, 8000, 0, ""},
        {"3-D s16", 4, 48000, 2, ""},
    };
    for (const QueueCase& c : creates)
    {
        SCOPED_TRACE(c.label);
        KQALFake::Reset();
        int32_t id = -2;
        EXPECT_EQ(ErrorOf([&] { id = Audio_QueueCreate(c.format, c.rate, c.channels, true); }), c.error);
        // An `id` still at -2 shows that the call raised its error and didn't return a value.
        EXPECT_EQ(id, *c.error != '\0' ? -2 : 200000);
        if (*c.error == '\0')
        {
            EXPECT_EQ(KQALFake::ArgsOf("KQAL_QueueCreate").at(0),
                      KQALFake::Format("bps=%d rate=%d layout=%d report=1", c.format == 1 ? 1 : 2, c.rate, c.channels));
        }
    }

    struct BlockCase
    {
        const char* label;
        int32_t AudioBufferSoundTest::*buffer;
        int32_t offset, length;
        const char* error;
    };
    // The buffer checks come in the same order as for buffer sounds, without format, rate and
    // channels. Offset 16 with length 0 ends exactly at the end of the buffer, passes the room
    // check and is then refused for its length. Offset 15 with length 1 is the last block that
    // fits.
    const BlockCase blocks[] = {
        {"no buffer", nullptr, 0, 4, "audio_queue_sound: invalid buffer id: 77\n"},
        {"grow", &AudioBufferSoundTest::grow, 0, 4, "audio_queue_sound: unsupported buffer type (buffer_grow)\n"},
        {"empty", &AudioBufferSoundTest::empty, 0, 4, "audio_queue_sound: buffer with index %d is empty\n"},
        {"negative offset", &AudioBufferSoundTest::full, -1, 0, "audio_queue_sound: offset cannot be a negative value\n"},
        {"too long", &AudioBufferSoundTest::full, 8, 9,
         "audio_queue_sound: not enough data in buffer to queue sound with offset 8 and length 9"},
        {"no overflow", &AudioBufferSoundTest::full, 1, INT32_MAX,
         "audio_queue_sound: not enough data in buffer to queue sound with offset 1 and length 2147483647"},
        {"length 0", &AudioBufferSoundTest::full, 16, 0, "audio_queue_sound: length must be greater than zero"},
        {"the last byte", &AudioBufferSoundTest::full, 15, 1, ""},
    };
    // This table runs with throwing off, and ErrorOf still has to deliver the message.
    Audio_SetThrowOnError(false);
    for (const BlockCase& c : blocks)
    {
        SCOPED_TRACE(c.label);
        KQALFake::Reset();
        const int32_t index = c.buffer != nullptr ? this->*c.buffer : 77;
        char expected[256];
        std::snprintf(expected, sizeof(expected), c.error, index);
        int32_t instance = -2;
        EXPECT_EQ(ErrorOf([&] { instance = Audio_QueueBuffer(200000, index, c.offset, c.length); }), expected);
        if (*c.error != '\0') continue;
        EXPECT_EQ(instance, 400001);
        // The block starts at byte 15, whose value is 10 + 15 = 25.
        EXPECT_EQ(KQALFake::ArgsOf("KQAL_QueueBuffer").at(0),
                  KQALFake::Format("200000 buffer=%d offset=15 length=1 first=25", index));
    }
}

TEST_F(AudioBufferSoundTest, SoundsAndBlocksCountAsUsersOfTheirBuffer)
{
    const int32_t a = Audio_BufferSoundCreate(full, 4, 8000, 0, 16, 0);
    const int32_t b = Audio_BufferSoundCreate(full, 1, 8000, 0, 8, 0);
    Audio_QueueBuffer(200000, full, 0, 4);
    Audio_QueueBuffer(200000, wrap, 0, 4);
    // Two buffer sounds and one queued block make 3. A block counts the same as a sound, and each
    // buffer has its own count.
    EXPECT_EQ(UsersOf(full), 3);
    EXPECT_EQ(UsersOf(wrap), 1);
    // An id the library refuses adds nothing.
    KQALFake::SetOutput("KQAL_BufferSoundCreate", -1);
    Audio_BufferSoundCreate(full, 4, 8000, 0, 16, 0);
    KQALFake::SetOutput("KQAL_QueueBuffer", -1);
    Audio_QueueBuffer(200000, full, 0, 4);
    EXPECT_EQ(UsersOf(full), 3);

    // Freeing a sound takes its count back once; the second free names no buffer.
    KQALFake::SetOutput("KQAL_BufferSoundFree", full, a);
    // The two results are used up in call order: the first free succeeds and the second is told
    // that the sound is unknown. The fake would name the buffer both times, so the count must
    // depend on the result and not on the index alone.
    KQALFake::QueueResult("KQAL_BufferSoundFree", 0);
    KQALFake::QueueResult("KQAL_BufferSoundFree", 5, "Index did not map to an existing buffer sound\n");
    EXPECT_TRUE(Audio_BufferSoundFree(a));
    EXPECT_EQ(ErrorOf([&] { EXPECT_FALSE(Audio_BufferSoundFree(a)); }), "Index did not map to an existing buffer sound\n");
    EXPECT_EQ(UsersOf(full), 2);

    // Each finished block takes one; the queue's free reports its blocks at once.
    KQALFake::PushQueueEvent(200000, full, false);
    // The count changes when the tick handles the finished block's event, here from 2 to 1.
    Audio_Tick();
    EXPECT_EQ(UsersOf(full), 1);
    // Two events for a buffer with one user take the count from 1 to 0 and on to -1. It isn't held
    // at zero, but the step below zero is reported on the console.
    KQALFake::PushQueueEvent(200000, wrap, true);
    KQALFake::PushQueueEvent(200000, wrap, true);
    // No tick follows, so these events must be handled inside the free itself.
    EXPECT_TRUE(Audio_QueueFree(200000));
    EXPECT_EQ(UsersOf(wrap), -1);
    EXPECT_EQ(Console(), "Decrementing buffer ref count to less than zero\n");

    // A sound whose buffer is gone frees without touching any.
    KQALFake::SetOutput("KQAL_BufferSoundFree", full, b);
    // The buffer goes first on purpose. The fake still names its index when the sound is freed,
    // and the count has to be left alone because that index no longer leads to a buffer.
    Buffer_Free(full);
    EXPECT_TRUE(Audio_BufferSoundFree(b));
    KQALFake::SetResult("KQAL_QueueFree", 5, "Index did not map to an existing audio queue\n");
    Audio_SetThrowOnError(false);
    EXPECT_FALSE(Audio_QueueFree(200001));
}

TEST_F(AudioBufferSoundTest, StreamsPreferTheSaveArea)
{
    SaveArea area;
    // both.ogg exists in the two places, bundle.ogg in one, so the paths given to the library show
    // which place was searched first.
    SaveArea::Put(area.Bundle() + "/both.ogg", "bundle");
    SaveArea::Put(area.SavePath("both.ogg"), "save");
    SaveArea::Put(area.Bundle() + "/bundle.ogg", "bundle");
    char savePath[1024], bundlePath[1024];
    ASSERT_TRUE(LoadSave_SaveFileName(savePath, sizeof(savePath), "both.ogg"));
    ASSERT_TRUE(LoadSave_BundleFileName(bundlePath, sizeof(bundlePath), "bundle.ogg"));

    EXPECT_EQ(Audio_StreamCreate("both.ogg"), 300000);
    EXPECT_EQ(Audio_StreamCreate("bundle.ogg"), 300001);
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_StreamCreate"), (std::vector<std::string>{savePath, bundlePath}));
    // A missing file raises in both modes: `id` keeps its -2 even with throwing off, unlike the
    // library failures further down, which return -1.
    for (bool flag : {true, false})
    {
        Audio_SetThrowOnError(flag);
        int32_t id = -2;
        EXPECT_EQ(ErrorOf([&] { id = Audio_StreamCreate("none.ogg"); }),
                  "audio_create_stream: could not find file 'none.ogg'\n");
        EXPECT_EQ(id, -2);
    }
    // Still the two calls from above, so the library isn't asked about a file that wasn't found.
    EXPECT_EQ(KQALFake::CallCount("KQAL_StreamCreate"), 2);

    // A stream's file was found when it was made; once freed, plays look for it again.
    Audio_SetThrowOnError(true);
    KQALFake::SetTextOutput("KQAL_AssetGetPath", "/gone/both.ogg", 300000);
    // The same play is tried before and after the free. The path doesn't exist either time, so the
    // first play passes because the stream is still known, and the second fails because the file
    // is now looked for.
    AudioPlayParams params = Audio_DefaultPlayParams();
    params.soundId = 300000;
    EXPECT_EQ(ErrorOf([&] { Audio_SoundPlay(params); }), "");
    EXPECT_EQ(Audio_StreamFree(300000), 1);
    EXPECT_EQ(ErrorOf([&] { Audio_SoundPlay(params); }), "Failed to find streamed sound with path '/gone/both.ogg'\n");

    KQALFake::SetResult("KQAL_StreamFree", 5, "Index did not map to an existing audio stream\n", 5);
    Audio_SetThrowOnError(false);
    EXPECT_EQ(Audio_StreamFree(5), -1);
    EXPECT_EQ(Console(), "Error: Index did not map to an existing audio stream\n");
}

TEST_F(AudioBufferSoundTest, RecordingHandlesAndDeviceInfo)
{
    KQALFake::SetTextOutput("KQAL_InputGetInfo", "Built-in microphone", 1);
    // The fake was given nothing but the name; the format, rate and channel values are expected
    // alongside it. Format 4 is the number the tables above use for 16-bit samples.
    EXPECT_EQ(MapOf(Audio_InputGetInfo(1)), "channels=0 data_format=4 index=1 name=Built-in microphone sample_rate=16000");
    Audio_SetThrowOnError(false);
    KQALFake::SetResult("KQAL_InputGetInfo", 5, "Index did not map to an existing audio input device\n", 2);
    EXPECT_EQ(Audio_InputGetInfo(2), -1);
    KQALFake::SetOutput("KQAL_InputGetCount", 2);
    EXPECT_EQ(Audio_InputGetCount(), 2u);

    // The tick reads the handles handed out and not taken back, not 0 .. open count - 1.
    EXPECT_EQ(Audio_InputStart(0), 0);
    EXPECT_EQ(Audio_InputStart(1), 1);
    // A failed start returns -1 and must not disturb handle 1, which is already recording.
    KQALFake::SetResult("KQAL_InputStart", 4, "Audio input device is already active\n");
    EXPECT_EQ(Audio_InputStart(1), -1);
    EXPECT_EQ(Audio_InputStop(0), 0);
    KQALFake::SetResult("KQAL_InputStop", 1, "Failed to close audio input device\n", 7);
    EXPECT_EQ(Audio_InputStop(7), -1);
    // A handle the library no longer knows is not read again either.
    KQALFake::SetResult("KQAL_InputStart", 0);
    // Device 2 gets handle 3, so a handle can't be taken for the device number.
    KQALFake::SetOutput("KQAL_InputStart", 3);
    EXPECT_EQ(Audio_InputStart(2), 3);
    KQALFake::SetResult("KQAL_InputStop", 5, "Handle did not map to an active audio input\n", 3);
    EXPECT_EQ(Audio_InputStop(3), -1);
    // All three handles have data waiting, but 0 was given back and the library disowned 3, which
    // leaves 1. A tick that counted from 0 up to the number of open inputs would ask for handle 0
    // instead.
    KQALFake::SetInputAvailable(1, 4);
    KQALFake::SetInputAvailable(2, 4);
    KQALFake::SetInputAvailable(3, 4);
    Audio_Tick();
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_InputGetAvailable"), std::vector<std::string>{"1"});
}
