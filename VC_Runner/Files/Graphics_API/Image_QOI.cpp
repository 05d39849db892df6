// The engine's QOI container ("fioq") and its bzip2-packed form ("2zoq").
#include <bzlib.h>

#include <cstring>

#include "Graphics_API/Image_Decode.h"
#include "Platform/MemoryManager.h"

namespace
{
// The file starts with the letters in the order f, i, o, q. Read little-endian, f (0x66) ends up
// in the lowest byte.
constexpr uint32_t kQoiPlainMagic = 0x716F6966u;  // "fioq"
constexpr uint32_t kQoiPackedMagic = 0x716F7A32u; // "2zoq"
// The most pixels one operation writes (a long run: 8191 + 33) and the bytes it takes.
constexpr uint64_t kQoiLongestRun = 8224;

// Assembles the value byte by byte, so the result depends neither on the host's byte order nor on
// the alignment of p.
uint32_t QoiU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint32_t QoiU16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

// A two's-complement field of `bits` bits.
int32_t QoiSigned(uint32_t value, int bits)
{
    // Higher bits are masked off, so callers can pass a shifted byte as it is. With 2 bits the
    // values 0, 1, 2, 3 mean 0, 1, -2, -1.
    const int32_t v = static_cast<int32_t>(value & ((1u << bits) - 1));
    return v >= (1 << (bits - 1)) ? v - (1 << bits) : v;
}

// The member order is the output byte order, as pixels are copied out as 4 raw bytes.
struct QoiPixel
{
    uint8_t r, g, b, a;
};

// Decodes the operations of `data` into `out` (pixelCount pixels). False when the data ends first.
bool QoiDecodeOperations(const uint8_t* data, uint32_t size, uint8_t* out, uint64_t pixelCount)
{
    // Recently coded colours. A slot not yet written yields transparent black, while the running
    // pixel starts as opaque black.
    QoiPixel table[64] = {};
    QoiPixel current{0, 0, 0, 255};
    uint64_t written = 0;
    uint32_t at = 0;
    auto write = [&](uint64_t times)
    {
        // A run that reaches past the image is cut off, so written never exceeds pixelCount and
        // out is never overrun.
        if (times > pixelCount - written) times = pixelCount - written;
        for (uint64_t i = 0; i < times; ++i, ++written)
            std::memcpy(out + written * 4, &current, 4);
    };
    while (written < pixelCount)
    {
        if (at >= size) return false;
        const uint8_t op = data[at++];
        if ((op & 0x80) == 0)
        {
            // Prefix 00 repeats a table entry, 010 is a run of 1 to 32 pixels, and 011 takes a
            // second byte for runs from 33 up. For example, 0x41 writes 2 pixels, and 0x61
            // followed by 0x02 writes 256 + 2 + 33 = 291.
            if ((op & 0x40) == 0)
            {
                current = table[op & 63];
                write(1);
            }
            else if ((op & 0x20) == 0)
                write((op & 31) + 1u);
            else
            {
                if (at >= size) return false;
                write(static_cast<uint64_t>(op & 31) * 256 + data[at++] + 33);
            }
            // Runs and table lookups leave the table as it is; only the operations below store a
            // colour.
            continue;
        }
        // Prefix 10 holds three 2-bit differences, from -2 to 1, and keeps alpha. Sums wrap at 8
        // bits, so 255 + 1 gives 0.
        if ((op & 0x40) == 0)
        {
            current.r = static_cast<uint8_t>(current.r + QoiSigned(op >> 4, 2));
            current.g = static_cast<uint8_t>(current.g + QoiSigned(op >> 2, 2));
            current.b = static_cast<uint8_t>(current.b + QoiSigned(op, 2));
        }
        else if ((op & 0x20) == 0)
        {
            // Prefix 110 uses two bytes: 5 bits of red difference (-16 to 15), then 4 bits each
            // for green and blue (-8 to 7).
            if (at >= size) return false;
            const uint8_t b1 = data[at++];
            current.r = static_cast<uint8_t>(current.r + QoiSigned(op, 5));
            current.g = static_cast<uint8_t>(current.g + QoiSigned(b1 >> 4, 4));
            current.b = static_cast<uint8_t>(current.b + QoiSigned(b1, 4));
        }
        else if ((op & 0x10) == 0)
        {
            // Prefix 1110 uses three bytes with 5 bits per channel, packed without gaps: red and
            // blue each straddle a byte boundary. Since at never exceeds size, the subtraction
            // cannot wrap.
            if (size - at < 2) return false;
            const uint8_t b1 = data[at], b2 = data[at + 1];
            at += 2;
            current.r = static_cast<uint8_t>(current.r + QoiSigned(((op & 15u) << 1) | (b1 >> 7), 5));
            current.g = static_cast<uint8_t>(current.g + QoiSigned(b1 >> 2, 5));
            current.b = static_cast<uint8_t>(current.b + QoiSigned(((b1 & 3u) << 3) | (b2 >> 5), 5));
            current.a = static_cast<uint8_t>(current.a + QoiSigned(b2, 5));
        }
        else
        {
            // Prefix 1111 replaces channels outright. The low four bits select red, green, blue
            // and alpha from high to low, and each selected one takes a byte: 0xF9 is followed by
            // a new red and a new alpha.
            uint8_t* channels[4] = {&current.r, &current.g, &current.b, &current.a};
            for (int c = 0; c < 4; ++c)
                if ((op & (8 >> c)) != 0)
                {
                    if (at >= size) return false;
                    *channels[c] = data[at++];
                }
        }
        write(1);
        // The slot is computed from the colour and not stored in the data, so an encoder must use
        // the same formula. Opaque black, 0 ^ 0 ^ 0 ^ 255, goes to slot 63.
        table[(current.r ^ current.g ^ current.b ^ current.a) & 63] = current;
    }
    return true;
}
} // namespace

// Checks only the length and the magic. A zero width or height passes here and is refused by
// DecodeQOI.
bool GetQOISize(const uint8_t* container, uint32_t byteCount, int32_t* width, int32_t* height)
{
    *width = *height = -1;
    if (container == nullptr || byteCount < IMAGE_QOI_HEADER_BYTES) return false;
    const uint32_t magic = QoiU32(container);
    if (magic != kQoiPlainMagic && magic != kQoiPackedMagic) return false;
    *width = static_cast<int32_t>(QoiU16(container + 4));
    *height = static_cast<int32_t>(QoiU16(container + 6));
    return true;
}

uint8_t* DecodeQOI(const uint8_t* container, uint32_t byteCount, int32_t* width, int32_t* height)
{
    // The size stays in locals until the decode has succeeded, so every failing return leaves -1
    // in the outputs.
    int32_t w, h;
    *width = *height = -1;
    if (!GetQOISize(container, byteCount, &w, &h) || w == 0 || h == 0) return nullptr;
    const int32_t largest = Image_GetMaxDimension();
    if (w > largest || h > largest) return nullptr;
    const uint64_t pixelCount = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);

    const uint8_t* plain = container;
    uint32_t plainBytes = byteCount;
    char* unpacked = nullptr;
    if (QoiU32(container) == kQoiPackedMagic)
    {
        // The unpacked container must hold the header and be of the outer size.
        const uint32_t unpackedSize = QoiU32(container + 8);
        // The costliest operation takes 5 bytes for one pixel, an operation byte and four
        // channels. A 2 x 2 image thus has at most 20 bytes of operations, and a larger claim is
        // refused before memory is allocated for it.
        if (unpackedSize < IMAGE_QOI_HEADER_BYTES || unpackedSize > IMAGE_QOI_HEADER_BYTES + pixelCount * 5)
            return nullptr;
        unpacked = static_cast<char*>(MemoryManager::Allocate(unpackedSize, __FILE__, __LINE__, false));
        // Goes in as the capacity of the buffer and comes back as the number of bytes written.
        unsigned int produced = unpackedSize;
        const int rc = BZ2_bzBuffToBuffDecompress(unpacked, &produced,
                                                  const_cast<char*>(reinterpret_cast<const char*>(container + 12)),
                                                  byteCount - IMAGE_QOI_HEADER_BYTES, 1, 0);
        int32_t innerW = 0, innerH = 0;
        plain = reinterpret_cast<const uint8_t*>(unpacked);
        plainBytes = produced;
        // The inner container must be the plain form, so packing does not nest. GetQOISize comes
        // before the magic test because it checks that enough bytes were produced.
        if (rc != BZ_OK || !GetQOISize(plain, plainBytes, &innerW, &innerH) || QoiU32(plain) != kQoiPlainMagic ||
            innerW != w || innerH != h)
        {
            MemoryManager::Free(unpacked);
            return nullptr;
        }
    }
    // Every operation takes a byte and writes at most a long run: less data cannot fill the image.
    const uint64_t dataBytes = plainBytes - IMAGE_QOI_HEADER_BYTES;
    // A 1000 x 1000 image needs at least 122 data bytes by this test, since 121 * 8224 is only
    // 995104. It is a cheap lower bound made before the pixel allocation; the decoder still
    // detects data that ends early.
    if (dataBytes * kQoiLongestRun < pixelCount)
    {
        MemoryManager::Free(unpacked);
        return nullptr;
    }
    uint8_t* pixels = static_cast<uint8_t*>(MemoryManager::Allocate(pixelCount * 4, __FILE__, __LINE__, false));
    const bool ok = QoiDecodeOperations(plain + IMAGE_QOI_HEADER_BYTES, static_cast<uint32_t>(dataBytes), pixels,
                                        pixelCount);
    // Only now can the unpacked copy go, because plain points into it for packed input.
    MemoryManager::Free(unpacked);
    if (!ok)
    {
        // A partly filled image is dropped, not returned.
        MemoryManager::Free(pixels);
        return nullptr;
    }
    *width = w;
    *height = h;
    return pixels;
}

void FreeQOI(uint8_t* pixels)
{
    MemoryManager::Free(pixels);
}
