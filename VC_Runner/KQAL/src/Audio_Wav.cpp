/*
 * Walks the chunks of an in-memory RIFF/WAVE image until it reaches the sample data, then attaches
 * that data to a new device buffer. The format chunk has to come before the data chunk, and
 * nothing after the data is read. Each chunk length is checked against the bytes left before its
 * body is used, and a failure at any step returns 0.
 */
#include "Audio_Wav.h"

#include "KQOpenAL/KQOpenAL.h"

#include <cstring>

namespace
{
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

ALenum WavFormat(uint16_t bits, uint16_t channels)
{
    if (bits == 8 && channels == 1) return AL_FORMAT_MONO8;
    if (bits == 16 && channels == 1) return AL_FORMAT_MONO16;
    if (bits == 8 && channels == 2) return AL_FORMAT_STEREO8;
    if (bits == 16 && channels == 2) return AL_FORMAT_STEREO16;
    return 0;
}
} // namespace

uint32_t CreateBufferFromWavImage(const void* data, size_t size)
{
    const auto* image = static_cast<const uint8_t*>(data);
    if (image == nullptr || size < 12 || memcmp(image, "RIFF", 4) != 0 || memcmp(image + 8, "WAVE", 4) != 0) return 0;
    bool haveFormat = false;
    uint16_t channels = 0;
    uint16_t bits = 0;
    uint32_t rate = 0;
    const uint8_t* samples = nullptr;
    uint32_t sampleBytes = 0;
    size_t at = 12;
    while (samples == nullptr)
    {
        // The offset never passes size, so this subtraction cannot wrap.
        if (size - at < 8) return 0;
        const uint8_t* id = image + at;
        const uint32_t chunkSize = ReadU32(image + at + 4);
        const uint8_t* body = image + at + 8;
        if (chunkSize > size - at - 8) return 0;
        if (memcmp(id, "fmt ", 4) == 0)
        {
            // 16 bytes reach just past the last field read below, the bit depth at offset 14.
            if (chunkSize < 16 || ReadU16(body) != 1) return 0;
            channels = ReadU16(body + 2);
            rate = ReadU32(body + 4);
            bits = ReadU16(body + 14);
            haveFormat = true;
        }
        else if (memcmp(id, "data", 4) == 0)
        {
            if (!haveFormat) return 0;
            samples = body;
            sampleBytes = chunkSize;
        }
        // The pad byte of an odd-sized chunk may be missing at the very end of the image.
        at += 8 + static_cast<size_t>(chunkSize) + (chunkSize & 1u);
        // An odd last chunk can step past the end: 5 bytes at offset 12 of a 25-byte image give
        // 26, which is cut back to 25.
        if (at > size) at = size;
    }
    const ALenum format = WavFormat(bits, channels);
    // Both values are cast to the signed ALsizei below, where anything larger would turn negative.
    if (format == 0 || rate == 0 || rate > 0x7fffffffu || sampleBytes > 0x7fffffffu) return 0;
    ALuint buffer = 0;
    kqalGenBuffers(1, &buffer);
    if (kqalGetError() != AL_NO_ERROR || buffer == 0) return 0;
    kqalBufferData(buffer, format, samples, static_cast<ALsizei>(sampleBytes), static_cast<ALsizei>(rate));
    if (kqalGetError() != AL_NO_ERROR)
    {
        kqalDeleteBuffers(1, &buffer);
        // Reads away an error left by the delete, so that a later check does not pick it up.
        kqalGetError();
        return 0;
    }
    return buffer;
}
