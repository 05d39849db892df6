// IBuffer's offset operations (Peek, Poke, WriteArray, CopyMemory, Copy), the fast buffer, and the
// bulk operations (digests, fill, base64, compression) on their own, without the buffer table.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_String.h"
#include "ConsoleCapture.h"
#include "Platform/MemoryManager.h"
#include "ScriptTest.h"

namespace
{
std::vector<uint8_t> OpsBytes(const IBuffer& b)
{
    return std::vector<uint8_t>(b.m_data, b.m_data + b.m_size);
}

// A buffer of `size` bytes holding 1, 2, 3 ... in order.
void OpsCount(IBuffer* b)
{
    for (int32_t i = 0; i < b->m_size; ++i)
        b->m_data[i] = static_cast<uint8_t>(i + 1);
}

std::string OpsText(const RValue& v)
{
    return (v.kind & KIND_MASK) == VALUE_STRING ? RValue_StringText(&v) : "<not a string>";
}
} // namespace

// Peek and Poke at offsets: wrap buffers take the offset modulo the size and wrap the bytes; the
// other kinds ignore elements that do not fit; neither moves the seek position.
TEST(IBufferOffsets, PeekAndPokeAtOffsets)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        int32_t offset;
        int32_t type;
        std::vector<uint8_t> after; // the 6 bytes after poking 0x0A0B (or "hi") over zeros
        double peeked;              // -99: nothing read (the preset stays)
        int32_t used;
    } cases[] = {
        {"fixed, inside", buffer_fixed, 2, eBuffer_U16, {0, 0, 0x0B, 0x0A, 0, 0}, 0x0A0B, 4},
        {"fixed, last two bytes", buffer_fixed, 4, eBuffer_U16, {0, 0, 0, 0, 0x0B, 0x0A}, 0x0A0B, 6},
        {"fixed, one byte short", buffer_fixed, 5, eBuffer_U16, {0, 0, 0, 0, 0, 0}, -99, 0},
        {"fixed, far past the end", buffer_fixed, 1 << 30, eBuffer_U16, {0, 0, 0, 0, 0, 0}, -99, 0},
        {"fixed, negative", buffer_fixed, -1, eBuffer_U16, {0, 0, 0, 0, 0, 0}, -99, 0},
        {"wrap, across the end", buffer_wrap, 5, eBuffer_U16, {0x0A, 0, 0, 0, 0, 0x0B}, 0x0A0B, 6},
        {"wrap, modulo the size", buffer_wrap, 14, eBuffer_U16, {0, 0, 0x0B, 0x0A, 0, 0}, 0x0A0B, 4},
        {"grow, past the end", buffer_grow, 6, eBuffer_U8, {0, 0, 0, 0, 0, 0}, -99, 0},
        {"bad type", buffer_fixed, 0, 14, {0, 0, 0, 0, 0, 0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IBuffer b(6, c.kind, 1);
        b.Seek(0, 3);
        RValue value = qfl::Real(0x0A0B);
        b.Poke(c.offset, c.type, &value);
        EXPECT_EQ(OpsBytes(b), c.after);
        EXPECT_EQ(b.m_usedSize, c.used);
        RValue out = qfl::Real(-99);
        b.Peek(c.offset, c.type, &out);
        EXPECT_EQ(RValue_ToReal(&out), c.peeked);
        EXPECT_EQ(b.m_position, 3);
    }
}

// Texts at an offset: a peek reads to the zero byte or the block's end and never starts at the
// end itself (which lies past the block of a buffer over outside memory).
TEST(IBufferOffsets, TextPeeksStayInsideTheBlock)
{
    uint8_t outside[4] = {'a', 'b', 'c', 'd'};
    IBuffer b(outside, 4, buffer_fixed, 1, false);
    RValue out = qfl::Real(-99);
    b.Peek(1, eBuffer_String, &out);
    EXPECT_EQ(OpsText(out), "bcd");
    out = qfl::Real(-99);
    b.Peek(4, eBuffer_Text, &out);
    EXPECT_EQ(RValue_ToReal(&out), -99);

    IBuffer w(4, buffer_wrap, 1);
    RValue text;
    RValue_SetString(&text, "xyz");
    w.Poke(2, eBuffer_String, &text); // x y at 2, 3; z and the zero byte wrap to 0, 1
    EXPECT_EQ(OpsBytes(w), (std::vector<uint8_t>{'z', 0, 'x', 'y'}));
    text.Clear();
    out.Clear();
}

// WriteArray: bytes only, at the position without alignment; grow buffers take max(2 x size, end).
TEST(IBufferOffsets, WriteArrayGrowsOnlyGrowBuffers)
{
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    struct Case
    {
        int32_t kind;
        int32_t size;
        int32_t type;
        int32_t status;
        int32_t sizeAfter;
    } cases[] = {
        {buffer_grow, 4, eBuffer_U8, BUFFER_OK, 8},  // 2 x 4 covers 3 + 5
        {buffer_grow, 2, eBuffer_U8, BUFFER_OK, 8},  // 3 + 5 beats 2 x 2
        {buffer_fixed, 4, eBuffer_U8, BUFFER_NO_ROOM, 4},
        {buffer_wrap, 4, eBuffer_U8, BUFFER_NO_ROOM, 4}, // no wrapping here
        {buffer_fixed, 16, eBuffer_U16, BUFFER_BYTES_ONLY, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind * 100 + c.size);
        IBuffer b(c.size, c.kind, 4);
        b.m_position = 3; // not aligned: WriteArray does not align
        EXPECT_EQ(b.WriteArray(c.type, bytes, 5), c.status);
        EXPECT_EQ(b.m_size, c.sizeAfter);
        if (c.status == BUFFER_OK)
        {
            EXPECT_EQ(b.m_position, 8);
            EXPECT_EQ(b.m_usedSize, 8);
            EXPECT_EQ(std::memcmp(b.m_data + 3, bytes, 5), 0);
        }
    }
}

// CopyMemory's sides: a may-grow grow destination becomes exactly offset + count; wrapping sides
// run over their ends; a fixed destination is cut; bad sources and empty destinations give -1.
TEST(IBufferOffsets, CopyMemoryGrowsWrapsAndCuts)
{
    const uint8_t src[6] = {1, 2, 3, 4, 5, 6};
    struct Case
    {
        const char* what;
        int32_t destKind;
        int32_t destSize;
        int32_t srcOffset, count, destOffset;
        bool mayGrow, destWraps, srcWraps;
        int32_t result;
        std::vector<uint8_t> dest;
    } cases[] = {
        {"grow to offset + count", buffer_grow, 2, 1, 3, 4, true, false, false, 7, {0, 0, 0, 0, 2, 3, 4}},
        {"fixed cut at its end", buffer_fixed, 4, 0, -1, 2, false, false, false, 4, {0, 0, 1, 2}},
        {"fixed, offset at the end", buffer_fixed, 4, 0, 2, 4, false, false, false, -1, {0, 0, 0, 0}},
        {"destination wraps", buffer_wrap, 4, 0, 3, 3, false, true, false, 2, {2, 3, 0, 1}},
        {"source wraps, negative offset", buffer_fixed, 4, -2, 4, 0, false, false, true, 4, {5, 6, 1, 2}},
        {"both wrap, many rounds", buffer_wrap, 4, 5, 9, 1, false, true, true, 2, {1, 2, 5, 6}},
        {"source offset clamped", buffer_fixed, 4, 99, -1, 0, false, false, false, 1, {6, 0, 0, 0}},
        {"empty destination", buffer_wrap, 0, 0, 3, 0, false, true, false, -1, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IBuffer d(c.destSize, c.destKind, 1);
        EXPECT_EQ(IBuffer::CopyMemory(&d, src, 6, c.srcOffset, c.count, c.destOffset, c.mayGrow, c.destWraps,
                                      c.srcWraps),
                  c.result);
        EXPECT_EQ(OpsBytes(d), c.dest);
    }
    IBuffer d(4, buffer_fixed, 1);
    EXPECT_EQ(IBuffer::CopyMemory(nullptr, src, 6, 0, 1, 0, false, false, false), -1);
    EXPECT_EQ(IBuffer::CopyMemory(&d, nullptr, 6, 0, 1, 0, false, false, false), -1);
    EXPECT_EQ(IBuffer::CopyMemory(&d, src, 0, 0, 1, 0, false, false, false), -1);
    // count + offset past the 32-bit range: cut, not wrapped around.
    EXPECT_EQ(IBuffer::CopyMemory(&d, src, 6, 0, INT32_MAX, 2, false, false, false), 4);
    EXPECT_EQ(IBuffer::CopyMemory(&d, src, 6, 0, INT32_MAX, INT32_MAX, false, false, false), -1);
}

// Copy uses the source's used size to decide whether anything is copied, then its whole size.
TEST(IBufferOffsets, CopyStartsInsideTheUsedPart)
{
    IBuffer src(6, buffer_fixed, 1);
    OpsCount(&src);
    src.m_usedSize = 6;
    IBuffer dest(0, buffer_fixed, 1); // size 0: may grow, but only grow buffers do
    src.Copy(0, 4, &dest, 0);
    EXPECT_EQ(dest.m_size, 0);
    src.m_usedSize = 2;
    IBuffer grow(0, buffer_grow, 1);
    src.Copy(2, 3, &grow, 1); // offset at the used size: nothing
    EXPECT_EQ(grow.m_size, 0);
    src.Copy(1, 3, &grow, 1); // within the used part, then past it (the size counts)
    EXPECT_EQ(OpsBytes(grow), (std::vector<uint8_t>{0, 2, 3, 4}));
    EXPECT_EQ(grow.m_usedSize, 4);
}

// The fast buffer: bytes only, no alignment, no growth.
TEST(IBufferFast, BytesOnly)
{
    CFastBuffer b(2, 8);
    RValue v = qfl::Real(258);
    EXPECT_EQ(b.Write(eBuffer_U16, &v), BUFFER_BYTES_ONLY);
    EXPECT_EQ(b.Write(eBuffer_U8, &v), BUFFER_OK);
    EXPECT_EQ(b.Write(eBuffer_S8, &v), BUFFER_BYTES_ONLY);
    EXPECT_EQ(b.Write(eBuffer_U8, &v), BUFFER_OK); // position 1: no alignment to 8
    EXPECT_EQ(b.Write(eBuffer_U8, &v), BUFFER_NO_ROOM);
    EXPECT_EQ(b.m_usedSize, 2);
    b.Seek(0, 0);
    RValue out;
    EXPECT_EQ(b.Read(eBuffer_U32, &out), BUFFER_BYTES_ONLY);
    EXPECT_EQ(RValue_ToReal(&out), 0);
    EXPECT_EQ(b.Read(eBuffer_U8, &out), BUFFER_OK);
    EXPECT_EQ(RValue_ToReal(&out), 2);
    b.Poke(1, eBuffer_U32, &v); // any type pokes a byte
    b.Poke(2, eBuffer_U8, &v);
    b.Peek(1, eBuffer_F64, &out);
    EXPECT_EQ(RValue_ToReal(&out), 2);
    b.Peek(2, eBuffer_U8, &out);
    EXPECT_EQ(RValue_ToReal(&out), 0);
}

// MD5, SHA-1 and CRC-32 against the standard vectors of "abc"; the CRC-32 register carries no final
// complement, so an empty range is 0xFFFFFFFF; a wrap buffer digests over its start.
TEST(IBufferDigests, StandardVectorsAndRanges)
{
    IBuffer b(3, buffer_fixed, 1);
    std::memcpy(b.m_data, "abc", 3);
    RValue out;
    b.MD5(&out, 0, -1);
    EXPECT_EQ(OpsText(out), "900150983cd24fb0d6963f7d28e17f72");
    b.SHA1(&out, 0, -1);
    EXPECT_EQ(OpsText(out), "a9993e364706816aba3e25717850c26c9cd0d89d");
    b.CRC32(&out, 0, -1);
    EXPECT_EQ(RValue_ToReal(&out), static_cast<double>(~crc32(0, reinterpret_cast<const Bytef*>("abc"), 3) & 0xFFFFFFFFu));
    b.CRC32(&out, 0, 0);
    EXPECT_EQ(RValue_ToReal(&out), 4294967295.0);

    // "bcab" from offset 1 of a wrap buffer holding "abc", run over its start.
    IBuffer w(3, buffer_wrap, 1);
    std::memcpy(w.m_data, "abc", 3);
    IBuffer plain(4, buffer_fixed, 1);
    std::memcpy(plain.m_data, "bcab", 4);
    RValue expected;
    w.SHA1(&out, -2, 4);
    plain.SHA1(&expected, 0, -1);
    EXPECT_EQ(OpsText(out), OpsText(expected));
    w.CRC32(&out, 4, 4);
    plain.CRC32(&expected, 0, -1);
    EXPECT_EQ(RValue_ToReal(&out), RValue_ToReal(&expected));
    out.Clear();
    expected.Clear();
}

// Fill: elements at the alignment or the stride, gaps zeroed, never past the region.
TEST(IBufferFill, AlignmentStrideAndRegion)
{
    struct Case
    {
        const char* what;
        int32_t size, alignment, offset, count, type, stride;
        std::vector<uint8_t> after;
    } cases[] = {
        {"alignment 4", 16, 4, 0, 16, eBuffer_U8, 0, {7, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0}},
        {"stride 6 over 16", 16, 1, 0, 16, eBuffer_S32, 6, {7, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 7, 0, 0, 0}},
        {"stride 6 over 15", 16, 1, 0, 15, eBuffer_S32, 6, {7, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 9, 9, 9, 9}},
        {"unaligned start begins with a gap", 8, 4, 1, -1, eBuffer_U8, 0, {9, 0, 0, 0, 7, 0, 0, 0}},
        {"element cut to the stride", 6, 1, 0, -1, eBuffer_S32, 2, {7, 0, 7, 0, 7, 0}},
        {"element longer than the region", 4, 1, 2, -1, eBuffer_S32, 0, {9, 9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        IBuffer b(c.size, buffer_fixed, c.alignment);
        std::memset(b.m_data, 9, static_cast<size_t>(c.size));
        RValue seven = qfl::Real(7);
        b.Fill(c.offset, c.count, c.type, &seven, c.stride, true);
        EXPECT_EQ(OpsBytes(b), c.after);
    }
}

// Base64 and zlib round trips: the encoding of the used part; a decode into an empty grow buffer
// makes it exactly as long as the bytes; the compressed form inflates with plain zlib.
TEST(IBufferEncodings, Base64AndZlibRoundTrips)
{
    IBuffer b(8, buffer_fixed, 1);
    RValue out;
    b.Base64Encode(&out, 0, -1); // nothing used yet
    EXPECT_EQ(OpsText(out), "");
    std::memcpy(b.m_data, "Man", 3);
    b.m_usedSize = 3;
    b.Base64Encode(&out, 0, -1);
    EXPECT_EQ(OpsText(out), "TWFu");
    IBuffer decoded;
    EXPECT_TRUE(decoded.Base64Decode("TWFu", 0, -1));
    EXPECT_EQ(decoded.m_size, 3);
    EXPECT_EQ(std::memcmp(decoded.m_data, "Man", 3), 0);
    EXPECT_FALSE(decoded.Base64Decode("", 0, -1));
    out.Clear();

    std::vector<uint8_t> data(50000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i % 251 < 100 ? 'a' : i * 7);
    IBuffer source(static_cast<int32_t>(data.size()), buffer_fixed, 1);
    std::memcpy(source.m_data, data.data(), data.size());
    source.m_usedSize = source.m_size;
    int32_t length = 0;
    uint8_t* packed = source.Compress(0, -1, &length);
    ASSERT_NE(packed, nullptr);
    std::vector<uint8_t> inflated(data.size());
    uLongf inflatedLength = inflated.size();
    EXPECT_EQ(uncompress(inflated.data(), &inflatedLength, packed, static_cast<uLong>(length)), Z_OK);
    EXPECT_EQ(inflated, data);

    IBuffer stream(packed, length, buffer_fixed, 1, true);
    stream.m_usedSize = length;
    int32_t back = 0;
    uint8_t* restored = stream.Decompress(&back);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(back, static_cast<int32_t>(data.size()));
    EXPECT_EQ(std::memcmp(restored, data.data(), data.size()), 0);
    MEM_FREE(restored);
    // A single byte compresses too (zlib's bound, not count + count / 100 + 12, sizes the block).
    IBuffer one(1, buffer_fixed, 1);
    one.m_usedSize = 1;
    uint8_t* tiny = one.Compress(0, -1, &length);
    EXPECT_NE(tiny, nullptr);
    MEM_FREE(tiny);
}

// Decompress refuses what is not a zlib stream, a stream cut short and a stream that inflates past
// the limit, with zlib's reason on the console.
TEST(IBufferEncodings, DecompressFailures)
{
    ConsoleCapture console;
    IBuffer garbage(16, buffer_fixed, 1);
    std::memset(garbage.m_data, 0x5A, 16);
    garbage.m_usedSize = 16;
    int32_t length = 7;
    EXPECT_EQ(garbage.Decompress(&length), nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_NE(console.Text().find("inflate failed with error:-3 "), std::string::npos) << console.Text();

    // A bomb: 64 MiB of zeros compress to about 64 KiB.
    std::vector<uint8_t> zeros(64 << 20);
    uLongf packedLength = compressBound(static_cast<uLong>(zeros.size()));
    std::vector<uint8_t> packed(packedLength);
    ASSERT_EQ(compress2(packed.data(), &packedLength, zeros.data(), static_cast<uLong>(zeros.size()), 9), Z_OK);
    IBuffer bomb(packed.data(), static_cast<int32_t>(packedLength), buffer_fixed, 1, false);
    bomb.m_usedSize = bomb.m_size;
    Buffer_SetDecompressLimit(1 << 20);
    console.Text().clear();
    EXPECT_EQ(bomb.Decompress(&length), nullptr);
    EXPECT_NE(console.Text().find("limit of 1048576 bytes"), std::string::npos) << console.Text();
    Buffer_SetDecompressLimit(0);
    uint8_t* whole = bomb.Decompress(&length);
    EXPECT_EQ(length, 64 << 20);
    MEM_FREE(whole);

    IBuffer cut(packed.data(), 20, buffer_fixed, 1, false);
    cut.m_usedSize = 20;
    console.Text().clear();
    EXPECT_EQ(cut.Decompress(&length), nullptr);
    EXPECT_NE(console.Text().find("inflate failed with error:"), std::string::npos);
}

// Empty wrap buffers hold nothing to take a modulo of: every operation does nothing and never
// divides by zero (UBSan) or touches memory (ASan).
TEST(IBufferBadInput, EmptyWrapBuffersDoNothing)
{
    IBuffer w(0, buffer_wrap, 4);
    RValue v = qfl::Real(5);
    RValue out = qfl::Real(-99);
    w.Peek(3, eBuffer_U32, &out);
    w.Peek(0, eBuffer_String, &out);
    EXPECT_EQ(RValue_ToReal(&out), -99);
    w.Poke(3, eBuffer_U32, &v);
    w.Fill(-3, 10, eBuffer_U8, &v, 0, true);
    w.MD5(&out, -3, 10);
    EXPECT_EQ(RValue_ToReal(&out), -99); // an MD5 of nothing leaves the value alone
    w.SHA1(&out, -3, 10);
    w.CRC32(&out, -3, 10);
    EXPECT_EQ(RValue_ToReal(&out), 4294967295.0);
    const uint8_t bytes[3] = {1, 2, 3};
    EXPECT_EQ(IBuffer::CopyMemory(&w, bytes, 3, -1, 3, 5, false, true, true), -1);
    IBuffer src(0, buffer_wrap, 1);
    IBuffer dest(4, buffer_wrap, 1);
    src.Copy(-1, 3, &dest, 0);
    EXPECT_EQ(w.m_usedSize, 0);
    EXPECT_EQ(dest.m_usedSize, 0);
}
