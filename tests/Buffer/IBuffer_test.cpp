#include <gtest/gtest.h>

#include "Code/Code_CompiledValues.h"
#include "ScriptTest.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

namespace
{
using qfl::Real;

std::vector<uint8_t> Bytes(const IBuffer& b, int32_t from, int32_t count)
{
    return std::vector<uint8_t>(b.m_data + from, b.m_data + from + count);
}
} // namespace

// Every element type written at position 0 and read back: its bytes (little-endian) and the kind
// and value that come back.
TEST(IBufferElements, EachTypeWritesItsBytesAndReadsBackItsKind)
{
    struct Case
    {
        int32_t type;
        RValue value;
        std::vector<uint8_t> bytes;
        uint32_t readKind;
        double readValue; // compared through RValue_ToReal
    } cases[] = {
        {eBuffer_U8, Real(300), {0x2C}, VALUE_INT32, 44},
        {eBuffer_S8, Real(-2), {0xFE}, VALUE_INT32, -2},
        {eBuffer_U16, Real(0x1234), {0x34, 0x12}, VALUE_INT32, 0x1234},
        {eBuffer_S16, Real(-2), {0xFE, 0xFF}, VALUE_INT32, -2},
        {eBuffer_U32, Real(4294967295.0), {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT64, 4294967295.0},
        {eBuffer_S32, RValue::MakeInt32(0x11223344), {0x44, 0x33, 0x22, 0x11}, VALUE_INT32, 0x11223344},
        {eBuffer_F16, Real(1.5), {0x00, 0x3E}, VALUE_REAL, 1.5},
        {eBuffer_F32, Real(0.5), {0x00, 0x00, 0x00, 0x3F}, VALUE_REAL, 0.5},
        {eBuffer_F64, Real(1.0), {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, VALUE_REAL, 1.0},
        {eBuffer_Bool, Real(0.7), {0x01}, VALUE_INT32, 1},
        {eBuffer_U64,
         RValue::MakeInt64(-1),
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         VALUE_INT64,
         -1},
        // A huge real saturates instead of overflowing the conversion.
        {eBuffer_S32, Real(1e300), {0xFF, 0xFF, 0xFF, 0xFF}, VALUE_INT32, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        IBuffer b(16, buffer_fixed, 1);
        ASSERT_EQ(b.Write(c.type, &c.value), BUFFER_OK);
        EXPECT_EQ(b.m_position, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(b.m_usedSize, b.m_position);
        EXPECT_EQ(Bytes(b, 0, static_cast<int32_t>(c.bytes.size())), c.bytes);
        b.Seek(0, 0);
        RValue out = Str("replaced");
        ASSERT_EQ(b.Read(c.type, &out), BUFFER_OK);
        EXPECT_EQ(out.Kind(), c.readKind);
        EXPECT_EQ(RValue_ToReal(&out), c.readValue);
    }
    EXPECT_EQ(IBuffer_SizeOf(eBuffer_F64), 8);
    EXPECT_EQ(IBuffer_SizeOf(eBuffer_String), 0);
    EXPECT_EQ(IBuffer_SizeOf(13), 0);

    // Strings take their zero byte, texts do not; both read back to the zero byte.
    IBuffer b(16, buffer_fixed, 1);
    RValue abc = Str("abc");
    ASSERT_EQ(b.Write(eBuffer_String, &abc), BUFFER_OK);
    EXPECT_EQ(b.m_position, 4);
    ASSERT_EQ(b.Write(eBuffer_Text, &abc), BUFFER_OK);
    EXPECT_EQ(b.m_position, 7);
    for (int32_t type : {eBuffer_String, eBuffer_Text})
    {
        b.Seek(0, 0);
        RValue out;
        ASSERT_EQ(b.Read(type, &out), BUFFER_OK);
        EXPECT_EQ(TextOf(out), "abc");
        EXPECT_EQ(b.m_position, 4);
    }
    // A string without text and a type outside 1..13 are refused.
    RValue noText;
    RValue_SetString(&noText, nullptr);
    EXPECT_EQ(b.Write(eBuffer_String, &noText), BUFFER_BAD_TYPE);
    EXPECT_EQ(b.Write(14, &abc), BUFFER_BAD_TYPE);
}

// What each kind does at the end of its block, and alignment.
TEST(IBufferKinds, EndOfBlockAlignmentAndGrowth)
{
    RValue one = Real(1);
    {
        IBuffer aligned(16, buffer_fixed, 4);
        IBuffer packed(16, buffer_fixed, 1);
        for (IBuffer* b : {&aligned, &packed})
        {
            b->Write(eBuffer_U8, &one);
            b->Write(eBuffer_S16, &one);
        }
        EXPECT_EQ(aligned.m_position, 6); // the 16-bit value went to position 4
        EXPECT_EQ(packed.m_position, 3);
        EXPECT_EQ(IBuffer(0, buffer_fixed, 3).m_alignment, 4);
        EXPECT_EQ(IBuffer(0, buffer_fixed, 1000).m_alignment, 512);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(IBuffer(8, buffer_fixed, 64).m_data) % 64, 0u);
    }
    {
        // A grow buffer of size 0 grows to 4, then doubles.
        IBuffer grow(0, buffer_grow, 1);
        std::vector<int32_t> sizes;
        for (int i = 0; i < 9; ++i)
        {
            grow.Write(eBuffer_U8, &one);
            sizes.push_back(grow.m_size);
        }
        EXPECT_EQ(sizes, (std::vector<int32_t>{4, 4, 4, 4, 8, 8, 8, 8, 16}));
        IBuffer text(4, buffer_grow, 1);
        RValue ten = Str("0123456789");
        ASSERT_EQ(text.Write(eBuffer_Text, &ten), BUFFER_OK);
        EXPECT_EQ(text.m_size, 16);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text.m_data), 10), "0123456789");
        // Reads of a grow buffer stop at the end.
        RValue out;
        text.Seek(0, 14);
        EXPECT_EQ(text.Read(eBuffer_U32, &out), BUFFER_BAD_TYPE);
        EXPECT_EQ(out.val, BUFFER_READ_PAST_END);
    }
    {
        // A fixed buffer refuses what does not fit and changes nothing.
        IBuffer fixed(4, buffer_fixed, 1);
        fixed.Seek(0, 3);
        RValue big = Real(0x01020304);
        EXPECT_EQ(fixed.Write(eBuffer_U32, &big), BUFFER_NO_ROOM);
        EXPECT_EQ(fixed.m_position, 3);
        EXPECT_EQ(fixed.m_usedSize, 0);
        EXPECT_EQ(Bytes(fixed, 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
        RValue out;
        EXPECT_EQ(fixed.Read(eBuffer_U32, &out), BUFFER_BAD_TYPE);
        EXPECT_EQ(out.val, BUFFER_READ_PAST_END);
        EXPECT_EQ(fixed.m_position, 3);
    }
    {
        // A wrap buffer continues at the start, for writes and reads.
        IBuffer wrap(8, buffer_wrap, 1);
        wrap.Seek(0, 6);
        RValue v = Real(0x04030201);
        ASSERT_EQ(wrap.Write(eBuffer_U32, &v), BUFFER_OK);
        EXPECT_EQ(wrap.m_position, 2);
        EXPECT_EQ(Bytes(wrap, 0, 8), (std::vector<uint8_t>{3, 4, 0, 0, 0, 0, 1, 2}));
        wrap.Seek(0, 6);
        RValue out;
        ASSERT_EQ(wrap.Read(eBuffer_U32, &out), BUFFER_OK);
        EXPECT_EQ(out.v64, 0x04030201);
        EXPECT_EQ(wrap.m_position, 2);
        // A wrap buffer of size 0 holds nothing.
        IBuffer empty(0, buffer_wrap, 1);
        EXPECT_EQ(empty.Write(eBuffer_U8, &one), BUFFER_NO_ROOM);
        EXPECT_EQ(empty.Read(eBuffer_U8, &out), BUFFER_BAD_TYPE);
        EXPECT_EQ(empty.Seek(1, -5), 0);
    }
}

TEST(IBufferSeek, BasesAndClamping)
{
    struct Case
    {
        int32_t kind;
        int32_t start;
        int32_t base;
        int32_t offset;
        int32_t expected;
    } cases[] = {
        {buffer_fixed, 0, 1, -1, 0}, {buffer_wrap, 0, 1, -1, 9},  {buffer_wrap, 4, 1, 27, 1},
        {buffer_fixed, 0, 2, 3, 7},  {buffer_fixed, 0, 2, 20, 0}, {buffer_fixed, 0, 0, 50, 50},
        {buffer_fixed, 0, 0, -5, 0}, {buffer_fixed, 4, 9, 3, 4},  {buffer_wrap, 0, 1, -2147483647 - 1, 2},
    };
    for (const Case& c : cases)
    {
        IBuffer b(10, c.kind, 1);
        b.Seek(0, c.start);
        EXPECT_EQ(b.Seek(c.base, c.offset), c.expected) << c.kind << " " << c.base << " " << c.offset;
    }
}

TEST(IBufferHalf, RoundingOverflowAndSubnormals)
{
    struct Case
    {
        float in;
        uint16_t half;
    } cases[] = {
        {65504.0f, 0x7BFF}, {65520.0f, 0x7C00}, {70000.0f, 0x7C00}, {1e-10f, 0x0000},    {NAN, 0x7E00},
        {-2.0f, 0xC000},    {1.0f, 0x3C00},     {6e-8f, 0x0001},    {-INFINITY, 0xFC00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.in), c.half) << c.in;
    // The decoding is exact for every finite pattern that survives a round trip.
    for (uint16_t h : {0x0001, 0x03FF, 0x0400, 0x3555, 0x7BFF, 0x8001})
        EXPECT_EQ(FloatToHalf(HalfToFloat(h)), h) << h;
    EXPECT_TRUE(std::isinf(HalfToFloat(0x7C00)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));
}

TEST(IBufferHelpers, StringsRawTransfersResizeAndCountedStrings)
{
    IBuffer b(0, buffer_grow, 1);
    EXPECT_EQ(b.WriteString(nullptr), BUFFER_OK);
    EXPECT_EQ(b.WriteString("next"), BUFFER_OK);
    b.Seek(0, 0);
    char* text = b.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "\x04");
    MEM_FREE(text);
    text = b.ReadString();
    EXPECT_STREQ(text, "next");
    MEM_FREE(text);
    b.Seek(2, 0);
    EXPECT_EQ(b.ReadString(), nullptr); // at the end: nothing read
    EXPECT_EQ(b.m_scratch.Kind(), VALUE_UNDEFINED);

    // Raw transfers: a fixed buffer cuts to what fits, a wrap buffer goes round.
    const uint8_t source[6] = {1, 2, 3, 4, 5, 6};
    IBuffer fixed(4, buffer_fixed, 1);
    fixed.Seek(0, 1);
    EXPECT_EQ(fixed.WriteRaw(source, 2, 3), 3);
    EXPECT_EQ(Bytes(fixed, 0, 4), (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(fixed.WriteRaw(source, 1, 1), 0); // at the end
    IBuffer wrap(4, buffer_wrap, 1);
    wrap.Seek(0, 3);
    EXPECT_EQ(wrap.WriteRaw(source, 1, 3), 3);
    EXPECT_EQ(Bytes(wrap, 0, 4), (std::vector<uint8_t>{2, 3, 0, 1}));
    uint8_t back[5] = {};
    wrap.Seek(0, 3);
    EXPECT_EQ(wrap.ReadRaw(back, 1, 5), 5);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 5), (std::vector<uint8_t>{1, 2, 3, 0, 1}));
    IBuffer grow(0, buffer_grow, 1);
    EXPECT_EQ(grow.WriteRaw(source, 6, 1), 6);
    EXPECT_EQ(grow.m_size, 6);

    // Resize keeps the common bytes and sends a position beyond the new end back to 0.
    grow.Resize(3);
    EXPECT_EQ(grow.m_position, 0);
    EXPECT_EQ(grow.m_usedSize, 3);
    EXPECT_EQ(Bytes(grow, 0, 3), (std::vector<uint8_t>{1, 2, 3}));

    // A counted string: the length with its zero byte, then the string element.
    IBuffer counted(0, buffer_grow, 1);
    IBuffer_WriteCountedString(&counted, "ab");
    IBuffer_WriteCountedString(&counted, nullptr);
    EXPECT_EQ(Bytes(counted, 0, 7), (std::vector<uint8_t>{3, 0, 0, 0, 'a', 'b', 0}));
    EXPECT_EQ(Bytes(counted, 7, 4), (std::vector<uint8_t>{7, 0, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(counted.m_data + 11)), "<null>");
}
