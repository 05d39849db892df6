// Vertex buffers through their built-ins: the checked builder and its messages, the unchecked
// writers of release mode, submission through the batch (split lists, refused long strips) and
// from a frozen buffer (also after the device dropped its GL buffers), and the copies between
// byte buffers and vertex buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "DrawTest.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/Buffer_Vertex.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_VertexBuffer.h"
#include "Function/Function_VertexFormat.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Quillfire.h"

namespace
{
// The tests call the built-ins by name, as a script would, then look at the record behind the
// returned reference. The view set in SetUp makes one unit one pixel of the window.
class VertexBuffers : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // The function table is emptied before the three groups are registered, so the names found
        // by Call start from a known state. TearDown empties it again.
        Code_Function_Free();
        InitBufferFunctions();
        InitVertexBufferFunctions();
        InitVertexFormatFunctions();
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    }
    void TearDown() override
    {
        // Pending vertices go out before their buffers are freed, and the vertex buffers are freed
        // before the formats they were built with.
        GR_Batch_Flush();
        VertexBuffer_FreeAll();
        Buffer_FreeAll();
        VertexFormat_FreeAll();
        Error_ClearMarked();
        Code_Function_Free();
        DrawTest::TearDown();
    }
    // A format of the given adders, ended.
    static RValue Format(const std::vector<const char*>& adders)
    {
        // The adders work on one format under construction, so begin, adders and end must not
        // interleave with another format. Their order fixes the place of the elements in a vertex.
        Call("vertex_format_begin");
        for (const char* adder : adders)
            Call(adder);
        return Call("vertex_format_end");
    }
    // A vertex is 12 bytes: x and y as floats at 0 and 4, then the colour word at 8. The offsets
    // in the tests below count on this.
    static RValue PositionColour()
    {
        return Format({"vertex_format_add_position", "vertex_format_add_colour"});
    }
    static double Real(const RValue& v) { return RValue_ToReal(&v); }
    // The reference's value is the index in the table. Tests read record->bytes afresh at each
    // use, because the block can move when it grows.
    static CVertexBuffer* Record(const RValue& buffer)
    {
        return VertexBuffer_Get(static_cast<int32_t>(buffer.v64));
    }
};

TEST_F(VertexBuffers, CheckedBuilderWarnsRefusesAndKeepsVerticesWhole)
{
    const RValue format = PositionColour();
    const RValue vb = Call("vertex_create_buffer");
    Call("vertex_begin", {vb, format});
    {
        ConsoleCapture console;
        // The colour comes before the position although the format lists it second. It is still
        // written at its own offset, 8, and the vertex counts once both elements are there.
        Call("vertex_colour", {vb, R(0x0000FF), R(0.5)});
        Call("vertex_position", {vb, R(3), R(4)});
        const std::string warning = "warning - vertex_colour - vertex buffer is being filled out of order";
        const std::string& out = console.Output();
        ASSERT_NE(out.find(warning), std::string::npos) << out;
        // Searching again from one character past the first hit shows that the second misplaced
        // call adds no warning.
        EXPECT_EQ(out.find(warning, out.find(warning) + 1), std::string::npos) << "once";
    }
    const CVertexBuffer* record = Record(vb);
    ASSERT_EQ(record->vertexCount, 1);
    float xy[2];
    uint32_t colour;
    std::memcpy(xy, record->bytes.data(), 8);
    std::memcpy(&colour, record->bytes.data() + 8, 4);
    EXPECT_EQ(xy[0], 3);
    EXPECT_EQ(xy[1], 4);
    EXPECT_EQ(colour, 0x7F0000FFu) << "red in the low byte, alpha byte 127 on top";

    // This starts the second vertex and leaves it without a colour. The refused calls that follow
    // do not disturb it, so vertex_argb can still complete it and vertex_end then succeeds.
    Call("vertex_position", {vb, R(1), R(1)});
    EXPECT_EQ(ErrorOfCall("vertex_position", {vb, R(1), R(1)}),
              "VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
    EXPECT_EQ(ErrorOfCall("vertex_end", {vb}), "Must finish writing vertex before end.");
    EXPECT_EQ(ErrorOfCall("vertex_normal", {vb, R(0), R(0), R(1)}),
              "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    EXPECT_EQ(ErrorOfCall("vertex_position", {vb, R(1)}), "VERTEX BUILDER: Illegal argument count");
    Call("vertex_argb", {vb, R(static_cast<double>(0x80FF0000u))});
    std::memcpy(&colour, record->bytes.data() + 12 + 8, 4);
    // The argument has alpha on top and red next, while the buffer keeps red in the low byte:
    // 0x80FF0000 is stored as 0x800000FF. Vertex 1 starts at byte 12, so its colour is at 20.
    EXPECT_EQ(colour, 0x800000FFu);
    Call("vertex_end", {vb});
    EXPECT_EQ(Real(Call("vertex_get_number", {vb})), 2);

    const std::pair<double, uint32_t> alphas[] = {{2.0, 0xFF}, {-1.0, 0}};
    for (const auto& [alpha, top] : alphas)
    {
        // Beginning again restarts at the first vertex, so the colour is found at offset 8 in both
        // rounds. Alpha is clamped to 0..1 before it becomes a byte: 2.0 gives 255 and -1.0 gives
        // 0.
        Call("vertex_begin", {vb, format});
        Call("vertex_position", {vb, R(0), R(0)});
        Call("vertex_colour", {vb, R(0xFF), R(alpha)});
        std::memcpy(&colour, record->bytes.data() + 8, 4);
        EXPECT_EQ(colour >> 24, top) << alpha;
        Call("vertex_end", {vb});
    }
    EXPECT_EQ(ErrorOfCall("vertex_position", {vb, R(0), R(0)}),
              "VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
}

TEST_F(VertexBuffers, SizesAreCheckedAndTheBlockGrows)
{
    RValue vb = Call("vertex_create_buffer_ext", {R(100)});
    // A request for 100 bytes still gets a block of 256.
    EXPECT_EQ(Real(Call("vertex_get_buffer_size", {vb})), 256);
    for (double size : {0.0, -1.0})
        EXPECT_NE(ErrorOfCall("vertex_create_buffer_ext", {R(size)}), "") << size;
    const RValue format = PositionColour();
    Call("vertex_begin", {vb, format});
    // 100 vertices of 12 bytes need 1200, far more than the 256 at the start, so the block has to
    // grow while vertices are being written.
    for (int32_t i = 0; i < 100; ++i)
    {
        Call("vertex_position", {vb, R(i), R(i)});
        Call("vertex_colour", {vb, R(0xFFFFFF), R(1)});
    }
    Call("vertex_end", {vb});
    EXPECT_EQ(Real(Call("vertex_get_number", {vb})), 100);
    EXPECT_GE(Record(vb)->bytes.size(), 1200u);
    EXPECT_EQ(ErrorOfCall("vertex_get_buffer_size", {R(99)}), "Vertex Buffer index is out of range");
}

TEST_F(VertexBuffers, ReleaseModeSwapsTheUncheckedWritersInAndBack)
{
    const RValue format = PositionColour();
    const RValue vb = Call("vertex_create_buffer_ext", {R(1)});
    // The swap replaces the functions behind the same names, so the calls below stay as they were.
    // Only the buffer index is still shown to be checked.
    Quillfire_SetFastVertexFunctions(true);
    Call("vertex_begin", {vb, format});
    for (int32_t i = 0; i < 40; ++i)
    {
        Call("vertex_position", {vb, R(i), R(2 * i)});
        Call("vertex_colour", {vb, R(0xFF), R(1)});
    }
    EXPECT_EQ(ErrorOfCall("vertex_position", {R(77), R(1), R(1)}),
              "VERTEX BUILDER: Illegal vertex buffer specified.")
        << "the index is still checked";
    Call("vertex_end", {vb});
    EXPECT_EQ(Real(Call("vertex_get_number", {vb})), 40);
    float y39;
    // The last vertex starts at 39 * 12 = 468 and its y is 4 bytes on, with the value 2 * 39 = 78.
    // Reaching it shows that the unchecked writers grow the block as well.
    std::memcpy(&y39, Record(vb)->bytes.data() + 39 * 12 + 4, 4);
    EXPECT_EQ(y39, 78);
    // A writer larger than the room left still lands inside the block.
    Call("vertex_begin", {vb, format});
    // Four floats are 16 bytes, more than the format's whole 12-byte vertex, and the unchecked
    // writer takes them anyway. The 200 calls come to 3200 bytes.
    for (int32_t i = 0; i < 200; ++i)
        Call("vertex_float4", {vb, R(1), R(2), R(3), R(4)});
    EXPECT_LE(Record(vb)->usedBytes, Record(vb)->bytes.size());
    // Puts the checked functions back, which the argument-count message then proves.
    Quillfire_SetFastVertexFunctions(false);
    EXPECT_EQ(ErrorOfCall("vertex_position", {vb, R(1)}), "VERTEX BUILDER: Illegal argument count");
}

TEST_F(VertexBuffers, SubmissionSplitsListsRefusesLongStripsAndChecksFrozenTypes)
{
    const RValue format = Format({"vertex_format_add_position_3d"});
    const RValue vb = Call("vertex_create_buffer");
    Call("vertex_begin", {vb, format});
    for (int32_t i = 0; i < 20000; ++i)
        Call("vertex_position_3d", {vb, R(i % 300), R(i / 300), R(0)});
    Call("vertex_end", {vb});
    // Points can be cut anywhere, so the first piece is the full 16384. Triangles are cut at 16383
    // = 3 * 5461, because a piece ending inside a triangle would spoil it and shift those after
    // it.
    EXPECT_EQ(VertexBuffer_SubmitChunks(1, 12, 20000), (std::vector<int32_t>{16384, 3616}));
    EXPECT_EQ(VertexBuffer_SubmitChunks(4, 12, 20000), (std::vector<int32_t>{16383, 3617}))
        << "whole triangles";
    // With 64-byte vertices the size limits the piece before the count does: 9216 * 64 = 589824
    // bytes, and 9216 is again a multiple of 3.
    EXPECT_EQ(VertexBuffer_SubmitChunks(4, 64, 10000), (std::vector<int32_t>{9216, 784})) << "the byte limit";
    EXPECT_EQ(VertexBuffer_SubmitChunks(5, 12, 16383), (std::vector<int32_t>{16383}));
    // A strip cannot be cut without losing the triangles across the cut, so one that is too long
    // gives no pieces at all. That is why the submit below queues nothing.
    EXPECT_TRUE(VertexBuffer_SubmitChunks(5, 12, 20000).empty());
    // Empties the batch so that the pending count is this submission's alone. The 20000 expected
    // is the sum of both pieces.
    GR_Batch_Flush();
    Call("vertex_submit", {vb, R(1), R(-1)});
    EXPECT_EQ(GR_Batch_GetPendingCount(), 20000);
    GR_Batch_Flush();
    {
        ConsoleCapture console;
        Call("vertex_submit", {vb, R(5), R(-1)});
        EXPECT_TRUE(console.Contains("vertex_submit()::size exceeds maximum allowable size\n"));
        EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
    }
    EXPECT_EQ(ErrorOfCall("vertex_submit", {vb, R(7), R(-1)}), "vertex_submit: Primitive type error.");
    EXPECT_EQ(ErrorOfCall("vertex_submit", {vb, R(1), R(99999)}),
              "vertex_submit: trying to use a texture that does not exist");
    EXPECT_EQ(ErrorOfCall("vertex_submit_ext", {vb, R(1), R(-1), R(-2), R(5)}),
              "vertex_submit_ext: offset cannot be a negative number!");
    // Freezing succeeds once with 0. After that the buffer can be neither frozen again nor filled,
    // and primitive type 6 is refused when it is submitted.
    EXPECT_EQ(Real(Call("vertex_freeze", {vb})), 0);
    EXPECT_EQ(ErrorOfCall("vertex_submit", {vb, R(6), R(-1)}), "vertex_submit: Primitive type error.");
    EXPECT_EQ(ErrorOfCall("vertex_freeze", {vb}), "vertex_freeze: Illegal vertex buffer specified.");
    EXPECT_EQ(ErrorOfCall("vertex_begin", {vb, format}), "Illegal vertex buffer specified");
}

TEST_F(VertexBuffers, FrozenBuffersDrawAndSurviveTheDeviceDroppingTheirGLBuffers)
{
    const RValue format = PositionColour();
    const RValue vb = Call("vertex_create_buffer");
    Call("vertex_begin", {vb, format});
    // Two triangles fill the square from 10 to 60. The region checked starts at 12, clear of the
    // edges, where coverage depends on rasterization rules.
    const float corners[6][2] = {{10, 10}, {60, 10}, {10, 60}, {60, 10}, {60, 60}, {10, 60}};
    for (const auto& c : corners)
    {
        Call("vertex_position", {vb, R(c[0]), R(c[1])});
        Call("vertex_colour", {vb, R(0x00FF00), R(1)});
    }
    Call("vertex_end", {vb});
    ASSERT_EQ(Real(Call("vertex_freeze", {vb})), 0);
    GR_Draw_Clear(0xFF000000);
    Call("vertex_submit", {vb, R(4), R(-1)});
    EXPECT_TRUE(GLTest_RegionIs(DrawTest_Frame(), 12, 12, 46, 46, 0xFF00FF00));
    VertexBuffer_ReleaseAllGL();
    EXPECT_FALSE(VertexBuffer_HasGL(Record(vb)));
    // Clearing first means that green in the second frame can come only from the second submit,
    // which has to make the GL buffer again from the bytes kept in memory.
    GR_Clear(0xFF000000, 0, 1, 1.0);
    Call("vertex_submit", {vb, R(4), R(-1)});
    EXPECT_TRUE(GLTest_RegionIs(DrawTest_Frame(), 12, 12, 46, 46, 0xFF00FF00))
        << "the kept bytes were uploaded again";
}

TEST_F(VertexBuffers, CopiesBetweenByteBuffersAndVertexBuffers)
{
    const RValue format = Format({"vertex_format_add_position_3d"});
    const int32_t bytes = Buffer_Create(30, 0, 1);
    // Byte i holds the value i, so a byte read from a copy later tells which source offset it came
    // from.
    for (int32_t i = 0; i < 30; ++i)
    {
        const RValue b = R(i);
        Buffer_Write(bytes, 1, &b);
    }
    const RValue vb =
        Call("vertex_create_buffer_from_buffer", {RValue::MakeRef(BUFFER_REF_TYPE, bytes), format});
    // 30 bytes hold two whole 12-byte vertices with 6 left over. The count ignores the rest, but
    // the used size keeps it.
    EXPECT_EQ(Real(Call("vertex_get_number", {vb})), 2);
    EXPECT_EQ(Record(vb)->usedBytes, 30u);

    // A count beyond the bytes the buffer holds is refused.
    EXPECT_NE(ErrorOfCall("vertex_create_buffer_from_buffer_ext",
                          {RValue::MakeRef(BUFFER_REF_TYPE, bytes), format, R(0), R(1000000)}),
              "");
    // The source offset here is in bytes: 12 skips the first vertex, so the first byte copied is
    // 12.
    const RValue two = Call("vertex_create_buffer_from_buffer_ext",
                            {RValue::MakeRef(BUFFER_REF_TYPE, bytes), format, R(12), R(1)});
    EXPECT_EQ(Record(two)->bytes[0], 12);
    EXPECT_EQ(
        ErrorOfCall("vertex_update_buffer_from_buffer", {vb, R(2), RValue::MakeRef(BUFFER_REF_TYPE, bytes)}),
        "vertex_update_buffer_from_buffer: destination offset must be aligned to a vertex element");

    const RValue back = Call("buffer_create_from_vertex_buffer", {vb, R(1), R(1)});
    IBuffer* copy = Buffer_Data(static_cast<int32_t>(back.v64));
    ASSERT_NE(copy, nullptr);
    // Going back, only whole vertices are copied, so the 6 spare bytes are dropped and the last
    // byte is number 23.
    EXPECT_EQ(copy->m_usedSize, 24) << "two whole vertices";
    EXPECT_EQ(copy->m_data[23], 23);
    // Here the start is counted in vertices, so 1 means byte 12. Asking for 5 when a single whole
    // vertex remains is not an error.
    const RValue part = Call("buffer_create_from_vertex_buffer_ext", {vb, R(1), R(1), R(1), R(5)});
    EXPECT_EQ(Buffer_Data(static_cast<int32_t>(part.v64))->m_data[0], 12);
    EXPECT_EQ(ErrorOfCall("buffer_create_from_vertex_buffer", {vb, R(1), R(2000)}),
              "buffer_create_from_vertex_buffer: Illegal alignment size");
    // Overwrites the start of the existing buffer with vertex 1, so byte 0 changes from 0 to 12
    // and can be seen through the pointer fetched earlier.
    Call("buffer_copy_from_vertex_buffer", {vb, R(1), R(1), back, R(0)});
    EXPECT_EQ(copy->m_data[0], 12);
    Call("vertex_freeze", {vb});
    EXPECT_EQ(ErrorOfCall("buffer_copy_from_vertex_buffer", {vb, R(0), R(1), back, R(0)}),
              "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer.");
    // The destination is not frozen; the refusal comes from the source alone.
    EXPECT_EQ(ErrorOfCall("vertex_update_buffer_from_vertex", {two, R(0), vb}),
              "vertex_update_buffer_from_vertex: source vertex buffer cannot be frozen");
}
} // namespace
