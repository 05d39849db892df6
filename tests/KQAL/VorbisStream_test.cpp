// Ogg Vorbis streams: whole-stream decode, errors, loop points and seeks, block decoding of odd
// channel counts, the probes and file streams that the host opens later.
#include "AudioTestWorld.h"
#include "OggFixture.h"
#include "RiffWriter.h"
#include "TempDir.h"
#include "VorbisStream.h"
#include "WaitUntil.h"

#include <algorithm>
#include <random>
#include <thread>

namespace
{
constexpr int kStreamRate = 44100;

class VorbisStreamTest : public ::testing::Test
{
  protected:
    void SetUp() override { InstallAudioTestTables(); }
    void TearDown() override
    {
        KQAL_SetFilesystem(nullptr);
        KQAL_SetLogger(nullptr);
        KQAL_SetAllocator(nullptr);
    }
    // 1 s of 440 Hz, stereo, 44.1 kHz (made once).
    static const std::vector<uint8_t>& Sine440()
    {
        static const std::vector<uint8_t> bytes = ogg_fixture::Encode(ogg_fixture::Sine(kStreamRate, 2, 440.0), 2);
        return bytes;
    }
};

// Decodes `stream` block by block until it ends; the bytes and the fill of each block.
std::vector<uint8_t> DecodeAll(VorbisStream& stream, std::vector<uint64_t>* fills, uint64_t capacity = 16384)
{
    std::vector<uint8_t> pcm;
    std::vector<uint8_t> memory(capacity);
    for (int guard = 0; guard < 100000 && stream.GetState() == StreamState_Open; ++guard)
    {
        DecodeBlock block;
        block.data = memory.data();
        block.capacity = capacity;
        stream.Decode(&block);
        if (fills != nullptr) fills->push_back(block.filled);
        pcm.insert(pcm.end(), memory.begin(), memory.begin() + static_cast<std::ptrdiff_t>(block.filled));
    }
    return pcm;
}

// The magnitude of `hz` in the first channel of interleaved 16-bit samples (Goertzel).
double Magnitude(const int16_t* samples, size_t frames, int channels, double hz)
{
    const double w = 2.0 * M_PI * hz / kStreamRate;
    double s1 = 0.0, s2 = 0.0;
    for (size_t i = 0; i < frames; ++i)
    {
        const double s0 = samples[i * static_cast<size_t>(channels)] / 32768.0 + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2);
}

// The Ogg page checksum (polynomial 0x04c11db7, no reflection).
uint32_t OggCrc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// The file with the granule position of its last page set to `frames` (checksum mended).
std::vector<uint8_t> WithLastGranule(std::vector<uint8_t> file, uint64_t frames)
{
    size_t last = 0;
    for (size_t i = 0; i + 4 <= file.size(); ++i)
        if (memcmp(&file[i], "OggS", 4) == 0) last = i;
    uint8_t* page = &file[last];
    for (int i = 0; i < 8; ++i) page[6 + i] = static_cast<uint8_t>(frames >> (8 * i));
    size_t size = 27 + page[26];
    for (int s = 0; s < page[26]; ++s) size += page[27 + s];
    memset(page + 22, 0, 4);
    const uint32_t crc = OggCrc(page, size);
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return file;
}
} // namespace

TEST_F(VorbisStreamTest, WholeStreamDecodeGivesFourBytesPerStereoFrameAndThe440HzTone)
{
    DecodeBlock block;
    ASSERT_TRUE(DecodeWholeMemoryStream(Sine440().data(), static_cast<int64_t>(Sine440().size()), &block));
    EXPECT_EQ(block.filled, 4u * kStreamRate);
    EXPECT_EQ(block.capacity, 4u * kStreamRate);
    EXPECT_EQ(block.format, AL_FORMAT_STEREO16);
    EXPECT_EQ(block.rate, kStreamRate);
    EXPECT_FALSE(AudioTestLog::Get().Has(3, "Warning: Memory stream did not finish where expected\n"));

    const auto* samples = reinterpret_cast<const int16_t*>(block.data);
    const double at440 = Magnitude(samples, kStreamRate, 2, 440.0);
    for (double hz : {220.0, 400.0, 430.0, 450.0, 480.0, 880.0}) EXPECT_GT(at440, 10.0 * Magnitude(samples, kStreamRate, 2, hz)) << hz;
    std::vector<float> listen(static_cast<size_t>(kStreamRate) * 2);
    for (size_t i = 0; i < listen.size(); ++i) listen[i] = samples[i] / 32768.0f;
    WriteAudioTestWav("vorbis_sine440.wav", listen, 2, kStreamRate);
    Audio_Free(block.data);
}

TEST_F(VorbisStreamTest, BytesThatAreNotVorbisFailInOpen)
{
    std::mt19937 random(53);
    std::vector<uint8_t> noise(4096);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    std::vector<uint8_t> wav = RiffWriter::Mono16(4800, 1000);
    wav.erase(wav.begin(), wav.begin() + 4); // the image without the size prefix of a data block
    for (const std::vector<uint8_t>* bytes : {&noise, &wav})
    {
        VorbisMemoryStream stream(bytes->data(), static_cast<int64_t>(bytes->size()));
        stream.Open();
        EXPECT_EQ(stream.GetState(), StreamState_Error);
        EXPECT_EQ(stream.GetErrorText(), "Bitstream/page/packet is not Vorbis data.\n");
        EXPECT_EQ(stream.GetInfo().duration, -1.0);
        DecodeBlock block;
        EXPECT_FALSE(DecodeWholeMemoryStream(bytes->data(), static_cast<int64_t>(bytes->size()), &block));
    }
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Bitstream/page/packet is not Vorbis data.\n"));
}

TEST_F(VorbisStreamTest, ALoopingBlockWrapsToTheLoopStartInsideTheBlockWithAMarkerAtEachWrap)
{
    VorbisMemoryStream stream(Sine440().data(), static_cast<int64_t>(Sine440().size()));
    stream.Open();
    ASSERT_EQ(stream.GetState(), StreamState_Open);
    stream.SetLoopEnabled(true);
    stream.SetLoopStart(0.0);
    stream.SetLoopEnd(0.01); // 441 frames
    ASSERT_EQ(stream.GetLoopEnd(), 441);
    std::vector<uint8_t> memory(16384);
    DecodeBlock block;
    block.data = memory.data();
    block.capacity = memory.size();
    stream.Decode(&block);
    EXPECT_EQ(stream.GetState(), StreamState_Open);
    EXPECT_EQ(block.filled, 16384u);
    // 4096 frames: a marker at byte 0 and one at each of the 9 wraps, each at the loop start.
    ASSERT_EQ(block.markers.size(), 10u);
    for (size_t k = 0; k < block.markers.size(); ++k)
    {
        EXPECT_EQ(block.markers[k].byteOffset, k * 441 * 4) << k;
        EXPECT_EQ(block.markers[k].position, 0) << k;
    }
    // After a wrap the block holds the loop's first frames again.
    EXPECT_EQ(memcmp(memory.data(), memory.data() + 441 * 4, 441 * 4), 0);
}

TEST_F(VorbisStreamTest, LoopPointsClipToTheStream)
{
    VorbisMemoryStream stream(Sine440().data(), static_cast<int64_t>(Sine440().size()));
    stream.Open();
    ASSERT_EQ(stream.GetTotal(), kStreamRate);
    struct Case
    {
        const char* what;
        double start, end; // set in this order
        int64_t wantStart, wantEnd;
    };
    const Case cases[] = {
        {"a loop end of 0 s is the whole stream", 0.0, 0.0, 0, kStreamRate},
        {"a loop end past the end is the whole stream", 0.0, 5.0, 0, kStreamRate},
        {"a loop start past the end clips to the last frame", 5.0, 0.0, kStreamRate - 1, kStreamRate},
        {"a negative loop start is 0", -1.0, 0.5, 0, kStreamRate / 2},
        {"a loop end at or before the start is one frame after it", 0.5, 0.25, kStreamRate / 2, kStreamRate / 2 + 1},
        {"a negative loop end is frame 1", 0.0, -1.0, 0, 1},
    };
    for (const Case& c : cases)
    {
        stream.SetLoopEnd(0.0);
        stream.SetLoopStart(c.start);
        stream.SetLoopEnd(c.end);
        EXPECT_EQ(stream.GetLoopStart(), c.wantStart) << c.what;
        EXPECT_EQ(stream.GetLoopEnd(), c.wantEnd) << c.what;
    }
}

TEST_F(VorbisStreamTest, SeeksMoveTheDecodePositionAndReopenAnEndedStream)
{
    VorbisMemoryStream stream(Sine440().data(), static_cast<int64_t>(Sine440().size()));
    stream.Open();
    std::vector<uint64_t> fills;
    EXPECT_EQ(DecodeAll(stream, &fills).size(), 4u * kStreamRate);
    ASSERT_EQ(stream.GetState(), StreamState_Ended);
    ASSERT_EQ(stream.GetPosition(), kStreamRate);

    // Seeking to the current frame does nothing: the stream stays Ended.
    stream.Seek(1.0);
    EXPECT_EQ(stream.GetState(), StreamState_Ended);
    EXPECT_EQ(stream.GetPosition(), kStreamRate);

    // Back before the end: Open again, and decoding goes on from there.
    stream.Seek(0.5);
    EXPECT_EQ(stream.GetState(), StreamState_Open);
    EXPECT_EQ(stream.GetPosition(), kStreamRate / 2);
    std::vector<uint8_t> memory(400);
    DecodeBlock block;
    block.data = memory.data();
    block.capacity = memory.size();
    stream.Decode(&block);
    ASSERT_FALSE(block.markers.empty());
    EXPECT_EQ(block.markers[0].position, kStreamRate / 2);
    EXPECT_EQ(stream.GetPosition(), kStreamRate / 2 + 100);

    // Turning the loop on over the end's frames reopens an Ended stream too.
    DecodeAll(stream, nullptr);
    ASSERT_EQ(stream.GetState(), StreamState_Ended);
    stream.SetLoopStart(0.0);
    stream.SetLoopEnabled(true);
    EXPECT_EQ(stream.GetState(), StreamState_Ended); // position == loop end: outside the loop
    stream.Close();
    EXPECT_EQ(stream.GetState(), StreamState_Closed);
}

TEST_F(VorbisStreamTest, ChannelCountsWhoseFrameDoesNotDivideTheBlockDecodeToTheEnd)
{
    struct Case
    {
        int channels;
        int32_t format;
    };
    const Case cases[] = {{3, -1}, {5, -1}, {6, AL_FORMAT_51CHN16}, {1, AL_FORMAT_MONO16}};
    for (const Case& c : cases)
    {
        AudioTestLog::Get().Clear();
        const int64_t frames = 20000;
        const std::vector<uint8_t> file = ogg_fixture::Encode(ogg_fixture::Sine(frames, c.channels, 300.0), c.channels);
        VorbisMemoryStream stream(file.data(), static_cast<int64_t>(file.size()));
        stream.Open();
        ASSERT_EQ(stream.GetState(), StreamState_Open) << c.channels;
        ASSERT_EQ(stream.GetInfo().channels, c.channels);
        std::vector<uint64_t> fills;
        const std::vector<uint8_t> pcm = DecodeAll(stream, &fills);
        EXPECT_EQ(stream.GetState(), StreamState_Ended) << c.channels;
        EXPECT_EQ(pcm.size(), static_cast<size_t>(frames * c.channels * 2)) << c.channels;
        const uint64_t frameBytes = static_cast<uint64_t>(c.channels) * 2;
        ASSERT_GE(fills.size(), 2u);
        // Every block but the last is filled to its last whole frame.
        for (size_t i = 0; i + 2 < fills.size(); ++i) EXPECT_EQ(fills[i], 16384 / frameBytes * frameBytes) << c.channels;
        DecodeBlock block;
        std::vector<uint8_t> memory(64);
        block.data = memory.data();
        block.capacity = memory.size();
        block.SetFormat(kStreamRate, c.channels, 2);
        EXPECT_EQ(block.format, c.format);
        EXPECT_EQ(AudioTestLog::Get().Has(2, "Error: Failed to set buffer format\n"), c.format == -1) << c.channels;
    }
}

TEST_F(VorbisStreamTest, TheWholeStreamDecodeRefusesATotalThatDoesNotFitABuffer)
{
    // A last page that claims 2^30 frames: 4 GiB of stereo PCM.
    const std::vector<uint8_t> file =
        WithLastGranule(ogg_fixture::Encode(ogg_fixture::Noise(2 * kStreamRate, 2), 2), uint64_t{1} << 30);
    const int allocations = AudioTestAllocations::Count();
    DecodeBlock block;
    EXPECT_FALSE(DecodeWholeMemoryStream(file.data(), static_cast<int64_t>(file.size()), &block));
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Decoded stream is too large for an audio buffer\n"));
    EXPECT_EQ(AudioTestAllocations::Count(), allocations);
    EXPECT_EQ(block.data, nullptr);
}

TEST_F(VorbisStreamTest, ProbesFillDurationRateAndChannels)
{
    TempDir dir;
    const std::string path = dir.File("tone.ogg");
    ASSERT_TRUE(ogg_fixture::EncodeFile(ogg_fixture::Sine(kStreamRate / 2, 1, 440.0), 1, kStreamRate, path));
    StreamInfo info;
    ProbeFileStreamInfo(path.c_str(), &info);
    EXPECT_DOUBLE_EQ(info.duration, 0.5);
    EXPECT_EQ(info.sampleRate, kStreamRate);
    EXPECT_EQ(info.channels, 1);

    StreamInfo memory;
    ProbeMemoryStreamInfo(Sine440().data(), static_cast<int64_t>(Sine440().size()), &memory);
    EXPECT_DOUBLE_EQ(memory.duration, 1.0);
    EXPECT_EQ(memory.channels, 2);

    StreamInfo missing;
    ProbeFileStreamInfo(dir.File("missing.ogg").c_str(), &missing);
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Failed to open file stream\n"));
    EXPECT_EQ(missing.duration, -1.0);

    const std::string junk = dir.File("junk.ogg");
    FILE* file = fopen(junk.c_str(), "wb");
    fputs("not an ogg file at all, only text", file);
    fclose(file);
    StreamInfo notVorbis;
    ProbeFileStreamInfo(junk.c_str(), &notVorbis);
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Failed to open file stream: Bitstream/page/packet is not Vorbis data.\n"));
    EXPECT_EQ(notVorbis.duration, -1.0);
}

namespace
{
// A filesystem whose Open answers 20 ms later from a thread of its own; it counts open files.
struct LateFilesystem
{
    static std::atomic<int>& OpenFiles()
    {
        static std::atomic<int> files{0};
        return files;
    }
    static std::vector<std::thread>& Threads()
    {
        static std::vector<std::thread> threads;
        return threads;
    }
    static int Open(const char* path, void* user, int (*onOpened)(void*, void*), int (*onFailed)(void*))
    {
        std::string name = path;
        Threads().emplace_back([name, user, onOpened, onFailed] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            FILE* file = fopen(name.c_str(), "rb");
            if (file == nullptr)
            {
                onFailed(user);
                return;
            }
            ++OpenFiles();
            onOpened(file, user);
        });
        return 0;
    }
    static int Close(void* file)
    {
        --OpenFiles();
        return fclose(static_cast<FILE*>(file));
    }
    static size_t Read(void* buffer, size_t size, size_t count, void* file)
    {
        return fread(buffer, size, count, static_cast<FILE*>(file));
    }
    static int Seek(void* file, long offset, int whence) { return fseek(static_cast<FILE*>(file), offset, whence); }
    static long Tell(void* file) { return ftell(static_cast<FILE*>(file)); }
    static void JoinAll()
    {
        for (std::thread& thread : Threads()) thread.join();
        Threads().clear();
    }
};
} // namespace

TEST_F(VorbisStreamTest, AFileStreamStaysOpeningUntilTheHostAnswers)
{
    static const KQAL_Filesystem late = {LateFilesystem::Open, LateFilesystem::Close, LateFilesystem::Read,
                                         LateFilesystem::Seek, LateFilesystem::Tell};
    ASSERT_EQ(KQAL_SetFilesystem(&late), KQAL_OK);
    TempDir dir;
    const std::string path = dir.File("tone.ogg");
    ASSERT_TRUE(ogg_fixture::EncodeFile(ogg_fixture::Sine(4410, 2, 440.0), 2, kStreamRate, path));
    {
        VorbisFileStream stream(path.c_str());
        stream.Open();
        EXPECT_EQ(stream.GetState(), StreamState_Opening);
        ASSERT_TRUE(WaitUntil([&] { return stream.GetState() != StreamState_Opening; }));
        ASSERT_EQ(stream.GetState(), StreamState_Open);
        EXPECT_EQ(stream.GetTotal(), 4410);
        EXPECT_EQ(DecodeAll(stream, nullptr).size(), 4410u * 4);
        EXPECT_EQ(LateFilesystem::OpenFiles(), 1);
        stream.Close();
        EXPECT_EQ(LateFilesystem::OpenFiles(), 0);
    }
    {
        VorbisFileStream missing(dir.File("missing.ogg").c_str());
        missing.Open();
        ASSERT_TRUE(WaitUntil([&] { return missing.GetState() != StreamState_Opening; }));
        EXPECT_EQ(missing.GetState(), StreamState_Error);
        EXPECT_EQ(missing.GetErrorText(), "Failed to open file stream");
    }
    // A stream gone before the host answers: the late open closes its file and touches nothing.
    {
        VorbisFileStream early(path.c_str());
        early.Open();
    }
    LateFilesystem::JoinAll();
    EXPECT_EQ(LateFilesystem::OpenFiles(), 0);
}
