// Vertex format records without GL: comparison, strides of layout words, and the byte-order swap
// of vertices in plain and wrapping buffers.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Graphics/Graphics_VertexFormat.h"

namespace
{
class VertexFormatRecords : public testing::Test
{
  protected:
    // Registered formats are held outside the fixture, so they are freed after each test to keep
    // one test's records from the next.
    void TearDown() override { VertexFormat_FreeAll(); }
    // position_3d, colour, texcoord: 24 bytes, 6 words.
    const VertexFormat* Make24()
    {
        VertexFormat_Begin();
        VertexFormat_Add(VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION);
        VertexFormat_Add(VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
        VertexFormat_Add(VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
        return VertexFormat_Get(VertexFormat_End());
    }
};

TEST_F(VertexFormatRecords, EqualFormatsAndStrides)
{
    const VertexFormat* a = Make24();
    const VertexFormat* b = Make24();
    EXPECT_TRUE(VertexFormat_Equal(a, b));
    VertexFormat_Begin();
    VertexFormat_Add(VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION);
    const VertexFormat* c = VertexFormat_Get(VertexFormat_End());
    // c has the same first element as a but lacks the other two, so a matching start is not enough
    // for equality.
    EXPECT_FALSE(VertexFormat_Equal(a, c));
    // A registered id gives the sum of its elements, 12 + 4 + 8 = 24. A value without
    // VERTEX_FORMAT_ID_BIT is itself the stride, and a value with the bit but no record falls back
    // to 1.
    EXPECT_EQ(VertexFormat_Stride(a->id), 24);
    EXPECT_EQ(VertexFormat_Stride(36), 36);
    EXPECT_EQ(VertexFormat_Stride(VERTEX_FORMAT_ID_BIT | 0x7777), 1) << "an unknown format";
    EXPECT_EQ(VertexFormat_TypeSize(7), 0);
    EXPECT_EQ(VertexFormat_ElementWordSize(6), 4);
}

TEST_F(VertexFormatRecords, SwapReversesWordsAndWrapsAroundTheBufferEnd)
{
    const VertexFormat* format = Make24();
    std::vector<uint8_t> bytes(100);
    std::iota(bytes.begin(), bytes.end(), uint8_t{0});
    // Two vertices are 48 bytes, so the swap covers 90 to 137 and wraps at 100. Each byte starts
    // out equal to its own index, so a value tells where it came from.
    VertexFormat_SwapEndian(format, bytes.data(), 2, 90, 100, 1);
    // The first vertex's first word is 90..93, its fourth crosses the end: 98, 99, 0, 1.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 90, bytes.begin() + 94)), (std::vector<uint8_t>{93, 92, 91, 90}));
    // Words start at 90, 94 and 98, and the one at 98 has two bytes on each side of the seam. The
    // swap has to wrap per byte, not per word.
    EXPECT_EQ((std::vector<uint8_t>{bytes[98], bytes[99], bytes[0], bytes[1]}), (std::vector<uint8_t>{1, 0, 99, 98}));
    EXPECT_EQ(bytes[37], 34) << "the second vertex ends at 137 - 100 = 37";
    EXPECT_EQ(bytes[38], 38) << "past it nothing moves";

    std::vector<uint8_t> plain(100);
    std::iota(plain.begin(), plain.end(), uint8_t{0});
    // Five vertices are asked for, but 60 bytes remain: two whole vertices, 40 to 87. The 12 bytes
    // left over stay as they were, and byte 0 shows that nothing wrapped.
    VertexFormat_SwapEndian(format, plain.data(), 5, 40, 100, 0);
    EXPECT_EQ(plain[40], 43);
    EXPECT_EQ(plain[87], 84) << "two vertices fit between 40 and the end";
    EXPECT_EQ(plain[88], 88);
    EXPECT_EQ(plain[0], 0);
    // Byte 40 was already swapped to 43, and a second swap would bring back 40, so 43 proves that
    // the call did nothing.
    VertexFormat_SwapEndian(format, plain.data(), 5, 40, -1, 1);
    EXPECT_EQ(plain[40], 43) << "a negative size with wrapping does nothing";
    // Nothing to compare here: the test passes if the call returns with a null buffer.
    VertexFormat_SwapEndian(format, nullptr, 5, 0, 100, 0);
}
} // namespace
