// The WAV image reader: what it refuses (leaving no device buffer behind) and what it reads.
#include "AudioTestWorld.h"
#include "RiffWriter.h"

#include "Audio_Wav.h"

namespace
{
// Walks the linked list of buffers that the current context owns, so an AudioTestWorld must be
// alive when this is called.
int BufferCount()
{
    int n = 0;
    for (const ALbuffer* b = kqalcGetCurrentContext()->buffersHead; b != nullptr; b = b->listNext) ++n;
    return n;
}

// Gives the device's own record for an id, or null when no listed buffer has it. The pointer is
// good only until that buffer is deleted.
const ALbuffer* FindBuffer(ALuint id)
{
    for (const ALbuffer* b = kqalcGetCurrentContext()->buffersHead; b != nullptr; b = b->listNext)
        if (b->id == id) return b;
    return nullptr;
}

std::vector<uint8_t> Bytes(size_t n, uint8_t value = 0x40)
{
    return std::vector<uint8_t>(n, value);
}

// The image of a writer (Block() without its byte count).
std::vector<uint8_t> Image(const RiffWriter& writer)
{
    return writer.Image();
}
} // namespace

TEST(AudioWavTest, RefusedImagesLeaveNoBuffer)
{
    AudioTestWorld world;
    // The data chunk still declares 64 bytes after the cut, but only 54 of them are left in the
    // image.
    std::vector<uint8_t> cut = Image(RiffWriter().Format(1, 1, 48000, 16).Data(Bytes(64)));
    cut.resize(cut.size() - 10);
    std::vector<uint8_t> notRiff = Image(RiffWriter().Format(1, 1, 48000, 16).Data(Bytes(64)));
    notRiff[0] = 'X';
    struct Case
    {
        const char* name;
        std::vector<uint8_t> image;
    };
    // Sizes are chosen so that a case fails for its named reason: 66 bytes are 22 whole frames of
    // 24-bit mono and 11 whole frames of 16-bit, 3-channel sound. The case about whole frames has
    // 6 bytes where a 16-bit stereo frame takes 4, which is one and a half frames.
    const Case cases[] = {
        {"data before fmt", Image(RiffWriter().Data(Bytes(64)).Format(1, 1, 48000, 16))},
        {"format tag 3", Image(RiffWriter().Format(3, 1, 48000, 32).Data(Bytes(64)))},
        {"24 bit", Image(RiffWriter().Format(1, 1, 48000, 24).Data(Bytes(66)))},
        {"3 channels", Image(RiffWriter().Format(1, 3, 48000, 16).Data(Bytes(66)))},
        {"a chunk past the end", Image(RiffWriter().Format(1, 1, 48000, 16).Chunk("data", Bytes(64), 1000))},
        {"data cut short", cut},
        {"a data size that is not whole frames", Image(RiffWriter().Format(1, 2, 48000, 16).Data(Bytes(6)))},
        {"no data chunk", Image(RiffWriter().Format(1, 1, 48000, 16).Chunk("LIST", Bytes(8)))},
        {"a short fmt chunk", Image(RiffWriter().Chunk("fmt ", Bytes(14)).Data(Bytes(64)))},
        {"not RIFF", notRiff},
        {"shorter than a header", {'R', 'I', 'F', 'F', 0, 0}},
        {"empty data", Image(RiffWriter().Format(1, 1, 48000, 16).Data({}))},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CreateBufferFromWavImage(c.image.data(), c.image.size()), 0u);
        // Counted after each image, since a leaked buffer would stay in the list and make the
        // later cases fail as well.
        EXPECT_EQ(BufferCount(), 0);
        EXPECT_EQ(kqalGetError(), AL_NO_ERROR) << "the error slot is left clear";
    }
    // The log was emptied while the world was being set up, so one check after the loop covers
    // every refused image.
    EXPECT_TRUE(AudioTestLog::Get().Lines().empty()) << "the reader never logs";
}

TEST(AudioWavTest, ReadsAroundExtraChunksAndPadBytes)
{
    AudioTestWorld world;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> image;
        ALenum format;
        uint32_t frames;
        int32_t rate;
    };
    // The expected frame count is the data size over channels times bytes per sample: 16 bytes of
    // 16-bit stereo make 4 frames, and 20 bytes of 16-bit mono make 10.
    const Case cases[] = {
        {"8-bit mono", Image(RiffWriter().Format(1, 1, 8000, 8).Data(Bytes(10))), AL_FORMAT_MONO8, 10, 8000},
        {"16-bit stereo", Image(RiffWriter().Format(1, 2, 44100, 16).Data(Bytes(16))), AL_FORMAT_STEREO16, 4, 44100},
        {"8-bit stereo", Image(RiffWriter().Format(1, 2, 22050, 8).Data(Bytes(8))), AL_FORMAT_STEREO8, 4, 22050},
        {"LIST and fact before data, an odd chunk with its pad byte",
         Image(RiffWriter()
                   .Format(1, 1, 48000, 16)
                   .Chunk("LIST", Bytes(12))
                   .Chunk("fact", Bytes(4))
                   .Chunk("junk", Bytes(3))
                   .Chunk("none", {})
                   .Data(Bytes(20))),
         AL_FORMAT_MONO16, 10, 48000},
        {"an odd data chunk at the end without its pad byte",
         [] {
             // Five data bytes are an odd size, so the writer ends with a pad byte. Removing it
             // leaves the data ending exactly at the end of the image, which must still be
             // accepted.
             std::vector<uint8_t> image = Image(RiffWriter().Format(1, 1, 8000, 8).Data(Bytes(5)));
             image.pop_back();
             return image;
         }(),
         AL_FORMAT_MONO8, 5, 8000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ALuint id = CreateBufferFromWavImage(c.image.data(), c.image.size());
        ASSERT_NE(id, 0u);
        const ALbuffer* buffer = FindBuffer(id);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->format, c.format);
        EXPECT_EQ(buffer->length, c.frames);
        EXPECT_EQ(buffer->frequency, c.rate);
        // The buffer points into the image instead of owning a copy, so the image has to outlive
        // the buffer.
        EXPECT_GE(static_cast<const uint8_t*>(buffer->data), c.image.data()) << "read in place";
        EXPECT_LT(static_cast<const uint8_t*>(buffer->data), c.image.data() + c.image.size());
        kqalDeleteBuffers(1, &id);
    }
}
