// The vertex batch: which reservations share a draw call, strip joins, quads drawn by index and the
// buffer's growth.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "DrawTest.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "host/GLRecorder.h"

namespace
{
using GraphicsBatch = DrawTest;

// Lists the vertex count of each recorded glDrawArrays call in call order; the call takes (mode,
// first, count), so args[2] is the count. The length of the list is the number of draws, which
// lets one comparison check both how batches split and how large each one is.
std::vector<double> DrawCounts(const host::GLRecorder& recorder)
{
    std::vector<double> counts;
    for (const host::GLCall& call : recorder.CallsOf("DrawArrays"))
        counts.push_back(call.args[2]);
    return counts;
}

TEST_F(GraphicsBatch, CompatibleShapesShareADrawCall)
{
    {
        host::GLRecorder recorder;
        GR_Draw_Rectangle(false, 10, 10, 20, 20);
        GR_Draw_Rectangle(false, 30, 10, 40, 20);
        // Nothing is drawn until the flush. Each filled rectangle is two triangles of six
        // vertices, so two merged ones make one draw of 12.
        GR_Batch_Flush();
        EXPECT_EQ(DrawCounts(recorder), (std::vector<double>{12}));
    }
    {
        host::GLRecorder recorder;
        GR_Draw_Rectangle(false, 10, 10, 20, 20);
        GR_SetBlendModeKind(1);
        GR_Draw_Rectangle(false, 30, 10, 40, 20);
        // Flush while blend mode 1 is still set, so that the second rectangle is drawn with it.
        // The flush after the mode is set back finds nothing pending and adds no third entry to
        // the list.
        GR_Batch_Flush();
        GR_SetBlendModeKind(0);
        GR_Batch_Flush();
        EXPECT_EQ(DrawCounts(recorder), (std::vector<double>{6, 6})) << "a blend change between them";
    }
    {
        host::GLRecorder recorder;
        GR_Draw_Circle(true, 50, 50, 10);
        GR_Draw_Circle(true, 80, 50, 10);
        GR_Batch_Flush();
        // An outline needs one vertex more than it has segments, because the strip ends on the
        // point where it began. Merging two strips would also draw a line from one circle to the
        // other.
        const int32_t n = GR_GetCirclePrecision() + 1;
        EXPECT_EQ(DrawCounts(recorder), (std::vector<double>{static_cast<double>(n), static_cast<double>(n)}))
            << "line strips are never merged";
    }
}

TEST_F(GraphicsBatch, TriangleStripsJoinWithDegenerateTriangles)
{
    // Reserves a strip (type 5) in the 16-byte layout and fills it as a zigzag: x rises by one per
    // vertex while y alternates between 0 and 1. The pointer returned by the reservation is
    // written at once, before another batch call.
    auto strip = [](float x, int32_t count) {
        GRVertex16* v = static_cast<GRVertex16*>(GR_Batch_AllocVerts(5, nullptr, 16, count));
        for (int32_t i = 0; i < count; ++i)
            v[i] = GRVertex16{x + static_cast<float>(i), static_cast<float>(i % 2), 0, 0xFF000000u + static_cast<uint32_t>(i)};
    };
    strip(0, 4);
    strip(10, 4);
    // Two even strips need two join vertices: the second strip then starts at index 6, an even
    // place like its own first vertex, so its triangles keep their facing.
    EXPECT_EQ(GR_Batch_GetPendingCount(), 4 + 2 + 4);
    GR_Batch_Flush();
    strip(0, 3);
    strip(10, 4);
    // After three vertices, a join of two would start the next strip at index 5, an odd place, and
    // turn its triangles over. A third join vertex moves the start to 6.
    EXPECT_EQ(GR_Batch_GetPendingCount(), 3 + 3 + 4) << "after an odd strip the join keeps the winding";
    // Completed at the flush: the last vertex of the first strip, then the first of the next.
    host::GLRecorder recorder;
    std::vector<GRVertex16> before = DrawTest_Pending<GRVertex16>();
    GR_Batch_Flush();
    (void)before;
    EXPECT_EQ(DrawCounts(recorder), (std::vector<double>{10}));
}

TEST_F(GraphicsBatch, StripJoinCopiesTheNeighbouringVertices)
{
    // The x values are 0 to 3 here and 10 to 13 in the second strip, so the x of a join vertex
    // tells which strip it was copied from.
    GRVertex16* a = static_cast<GRVertex16*>(GR_Batch_AllocVerts(5, nullptr, 16, 4));
    for (int32_t i = 0; i < 4; ++i)
        a[i] = GRVertex16{static_cast<float>(i), 0, 0, 0};
    GRVertex16* b = static_cast<GRVertex16*>(GR_Batch_AllocVerts(5, nullptr, 16, 4));
    for (int32_t i = 0; i < 4; ++i)
        b[i] = GRVertex16{static_cast<float>(10 + i), 0, 0, 0};
    // The join is completed by the next strip reservation as well as by a flush.
    GR_Batch_AllocVerts(5, nullptr, 16, 0);
    const auto v = DrawTest_Pending<GRVertex16>();
    // Four vertices, two for the join and four more make 10. It is a lower bound, so whatever the
    // empty reservation adds does not matter, and it stops the test before v[4] and v[5] are read
    // from a shorter list.
    ASSERT_GE(v.size(), 10u);
    EXPECT_EQ(v[4].x, 3.0f) << "the previous strip's last vertex";
    EXPECT_EQ(v[5].x, 10.0f) << "the new strip's first vertex";
}

TEST_F(GraphicsBatch, IncompatibleReservationsFlushFirst)
{
    CGLTexture* texture = AllocateTexture(2, 2, 0, 0, 6, nullptr);
    // The shader lives on the stack, so the row that makes it pending has to clear it again in its
    // `after` step, before the test returns.
    CShader shader;
    struct Change
    {
        const char* name;
        std::function<void()> between;
        int32_t type;
        CGLTexture* texture;
        uint32_t layout;
        std::function<void()> after;
    };
    // Each row differs in one respect from the reservation it follows, which is type 4, no texture
    // and layout 24. The last two rows ask for the very same kind and change only state in
    // `between`, so a flush there can come from nothing else.
    const Change changes[] = {
        {"type", [] {}, 5, nullptr, 24, [] {}},
        {"texture", [] {}, 4, texture, 24, [] {}},
        {"layout", [] {}, 4, nullptr, 16, [] {}},
        {"dirty render state", [] { g_RenderStateManager.SetRenderState(RS_ZWRITEENABLE, 0); }, 4, nullptr, 24,
         [] { g_RenderStateManager.SetRenderState(RS_ZWRITEENABLE, 1); }},
        {"pending shader", [&] { Shader_SetPending(&shader); }, 4, nullptr, 24, [] { Shader_SetPending(nullptr); }},
    };
    for (const Change& change : changes)
    {
        host::GLRecorder recorder;
        GR_Batch_AllocVerts(4, nullptr, 24, 6);
        change.between();
        GR_Batch_AllocVerts(change.type, change.texture, change.layout, 6);
        // Six pending and not 12: the first reservation has already been drawn and only the second
        // is left.
        EXPECT_EQ(GR_Batch_GetPendingCount(), 6) << change.name;
        EXPECT_EQ(recorder.Count("DrawArrays"), 1u) << change.name;
        // Give the second reservation back before the state is restored, so that neither `after`
        // nor the flush has anything of it to draw.
        GR_Batch_ReleaseVerts(6);
        change.after();
        GR_Batch_Flush();
    }
    // The counterpart of the table: with nothing changed in between, the two reservations of six
    // add up to 12.
    GR_Batch_AllocVerts(4, nullptr, 24, 6);
    GR_Batch_AllocVerts(4, nullptr, 24, 6);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 12) << "the same kind appends";
    GR_Batch_ReleaseVerts(12);
    GR_Batch_Flush();
    DeleteTexture(texture);
}

// Quad corners: top-left, top-right, bottom-right, bottom-left.
constexpr uint8_t kBatchTestFan[6] = {0, 1, 2, 2, 3, 0};
// Both orders cut the quad along the diagonal from corner 0 to corner 2. They differ only in where
// the second triangle starts: 2, 3, 0 against 0, 2, 3.
constexpr uint8_t kBatchTestSplit[6] = {0, 1, 2, 0, 2, 3};

// The quad of square `n` (a 20-pixel square turned by n * 0.7 radians about (ox, oy)), with a
// colour for each corner.
std::array<GRVertex24, 4> BatchTestQuad(int32_t n, float ox, float oy)
{
    const float angle = static_cast<float>(n) * 0.7f, c = std::cos(angle), s = std::sin(angle);
    const float corners[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    std::array<GRVertex24, 4> quad;
    for (uint32_t k = 0; k < 4; ++k)
    {
        const float x = corners[k][0], y = corners[k][1];
        // Corner k gets 0x3F in its own byte, so for n = 0 the colours are 0x8000003F, 0x80003F00,
        // 0x803F0000 and 0xBF000000; corner 3 is the one whose alpha is raised. The part taken
        // from n is masked to 24 bits and leaves the alpha alone.
        const uint32_t colour = 0x80000000u | (0x3Fu << (8 * k)) | (static_cast<uint32_t>(n) * 0x1F3D5Bu & 0xFFFFFFu);
        quad[k] = GRVertex24{ox + x * c - y * s, oy + x * s + y * c, 0, colour, k == 1 || k == 2 ? 1.0f : 0.0f,
                             k >= 2 ? 1.0f : 0.0f};
    }
    return quad;
}

TEST_F(GraphicsBatch, QuadsAreDrawnByIndexWithTheTrianglesOfTheList)
{
    auto triangle = [] { GR_Batch_AllocVerts(4, nullptr, 24, 3); };
    auto quadFan = [] { GR_Batch_AllocQuads(nullptr, 24, 1, kBatchTestFan); };
    auto twoSplit = [] { GR_Batch_AllocQuads(nullptr, 24, 2, kBatchTestSplit); };
    struct Case
    {
        const char* name;
        std::vector<std::function<void()>> reservations;
        std::vector<uint16_t> indices;
    };
    // A quad takes four vertices but six indices, and its corner order is added to its first
    // vertex. In the second row the two triangles use vertices 0 to 5, so the fan 0, 1, 2, 2, 3, 0
    // becomes 6, 7, 8, 8, 9, 6. Plain triangles in such a batch get rising indices of their own.
    const Case cases[] = {
        {"quads alone", {quadFan, twoSplit}, {0, 1, 2, 2, 3, 0, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}},
        {"triangles before a quad, in order", {triangle, triangle, quadFan}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 6}},
        {"triangles after a quad, in order", {quadFan, triangle}, {0, 1, 2, 2, 3, 0, 4, 5, 6}},
    };
    for (const Case& c : cases)
    {
        host::GLRecorder recorder;
        for (const auto& reserve : c.reservations)
            reserve();
        ASSERT_NE(GR_Batch_GetPendingIndices(), nullptr) << c.name;
        // In a batch with indices the pending count is the number of indices, not of vertices: 18
        // for the 12 vertices of the first row.
        const std::vector<uint16_t> pending(GR_Batch_GetPendingIndices(),
                                            GR_Batch_GetPendingIndices() + GR_Batch_GetPendingCount());
        EXPECT_EQ(pending, c.indices) << c.name;
        GR_Batch_Flush();
        EXPECT_EQ(recorder.Count("DrawArrays"), 0u) << c.name;
        const std::vector<host::GLCall> draws = recorder.CallsOf("DrawElements");
        // The whole mixture has to leave in one glDrawElements call, whose arguments begin with
        // mode, count and index type.
        ASSERT_EQ(draws.size(), 1u) << c.name;
        EXPECT_EQ(draws[0].args[0], GL_TRIANGLES) << c.name;
        EXPECT_EQ(draws[0].args[1], static_cast<double>(c.indices.size())) << c.name;
        EXPECT_EQ(draws[0].args[2], GL_UNSIGNED_SHORT) << c.name;
    }
    triangle();
    EXPECT_EQ(GR_Batch_GetPendingIndices(), nullptr) << "a list without quads is drawn in order";
    GR_Batch_Flush();
}

TEST_F(GraphicsBatch, GivingBackQuadsOrTrianglesDropsTheirIndices)
{
    GR_Batch_AllocQuads(nullptr, 24, 3, kBatchTestFan);
    // Three quads are 18 indices over 12 vertices; giving two back leaves 6 over 4.
    GR_Batch_ReleaseQuads(2);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 6);
    GR_Batch_AllocVerts(4, nullptr, 24, 6);
    // Nine indices and seven vertices remain, so the next quad starts at vertex 7 and its split
    // order reads 7, 8, 9, 7, 9, 10.
    GR_Batch_ReleaseVerts(3);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 9);
    GR_Batch_AllocQuads(nullptr, 24, 1, kBatchTestSplit);
    const std::vector<uint16_t> pending(GR_Batch_GetPendingIndices(), GR_Batch_GetPendingIndices() + GR_Batch_GetPendingCount());
    EXPECT_EQ(pending, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 7, 8, 9, 7, 9, 10}))
        << "the next quad takes the vertices given back";
    GR_Batch_Flush();
}

TEST_F(GraphicsBatch, ABatchDrawnByIndexHoldsWhatSixteenBitIndicesName)
{
    host::GLRecorder recorder;
    // Every vertex at the origin: the quads cover no pixel.
    std::memset(GR_Batch_AllocQuads(nullptr, 16, BATCH_MAX_INDEXED_VERTS / 4, kBatchTestFan), 0,
                sizeof(GRVertex16) * BATCH_MAX_INDEXED_VERTS);
    // The batch is exactly full: 65536 vertices make 16384 quads and 98304 indices. The number of
    // indices may pass 16 bits, as only the value of each index is limited.
    EXPECT_EQ(GR_Batch_GetPendingCount(), BATCH_MAX_INDEXED_VERTS / 4 * 6);
    EXPECT_EQ(recorder.Count("DrawElements"), 0u);
    std::memset(GR_Batch_AllocQuads(nullptr, 16, 1, kBatchTestFan), 0, sizeof(GRVertex16) * 4);
    EXPECT_EQ(recorder.Count("DrawElements"), 1u) << "vertex 65536 starts a new batch";
    // Indices count from the start of their own batch, so the new one begins at 0 again.
    EXPECT_EQ(GR_Batch_GetPendingIndices()[0], 0);
    // Four vertices are pending and 65535 more would pass the limit, so the quad is drawn first.
    // The triangles then have a batch without quads and need no indices.
    GR_Batch_AllocVerts(4, nullptr, 16, 65535);
    EXPECT_EQ(recorder.Count("DrawElements"), 2u) << "so does a triangle list past it";
    EXPECT_EQ(GR_Batch_GetPendingIndices(), nullptr);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 65535);
    GR_Batch_ReleaseVerts(65535);
    GR_Batch_Flush();
}

TEST_F(GraphicsBatch, QuadsDrawnByIndexGiveThePixelsOfSixVertexQuads)
{
    // Turned, overlapping, blended quads with a colour per corner, in both corner orders.
    for (const uint8_t* corners : {kBatchTestFan, kBatchTestSplit})
    {
        GR_Draw_Clear(0xFF202020u);
        for (int32_t n = 0; n < 24; ++n)
        {
            // The centres are 11.25 pixels apart and the sides are 20 long, so neighbours overlap.
            // With blending, a change in drawing order would therefore show in the pixels.
            const std::array<GRVertex24, 4> quad = BatchTestQuad(n, 20.5f + 11.25f * static_cast<float>(n), 40.25f + 3.5f * static_cast<float>(n % 7));
            GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, nullptr, 24, 6));
            for (int32_t k = 0; k < 6; ++k)
                v[k] = quad[corners[k]];
        }
        const host::FrameImage listed = DrawTest_Frame();
        GR_Draw_Clear(0xFF202020u);
        for (int32_t n = 0; n < 24; ++n)
        {
            const std::array<GRVertex24, 4> quad = BatchTestQuad(n, 20.5f + 11.25f * static_cast<float>(n), 40.25f + 3.5f * static_cast<float>(n % 7));
            GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocQuads(nullptr, 24, 1, corners));
            for (int32_t k = 0; k < 4; ++k)
                v[k] = quad[k];
        }
        // Asked while the quads are still pending; it proves that the second picture really goes
        // through the index path.
        EXPECT_NE(GR_Batch_GetPendingIndices(), nullptr);
        const host::FrameImage indexed = DrawTest_Frame();
        EXPECT_TRUE(listed.rgba == indexed.rgba) << (corners == kBatchTestFan ? "fan order" : "split order");
        // Square 0 is not turned and is centred on (20.5, 40.25), so it covers this pixel. Without
        // the check, two empty pictures would pass as equal.
        EXPECT_NE(listed.Pixel(20, 40), 0xFF202020u) << "the quads were drawn";
    }
}

TEST_F(GraphicsBatch, BufferGrowsByPowersOfTwoAndASteadyFrameAllocatesNothing)
{
    auto frame = [] {
        Start_Frame();
        for (int32_t i = 0; i < 3000; ++i)
            GR_Draw_Rectangle(false, static_cast<float>(i % 300), static_cast<float>(i % 170), static_cast<float>(i % 300) + 2,
                              static_cast<float>(i % 170) + 2);
        GR_Draw_Circle(true, 50, 50, 20);
        End_Frame(1);
    };
    // The buffer grows over the first frames until the frame's batches fit.
    int32_t growths = -1;
    // Runs frames until one passes without a growth, six at most. The start value -1 matches no
    // real count, so at least one frame is drawn.
    for (int32_t i = 0; i < 6 && growths != GR_Batch_GetStats().bufferGrowths; ++i)
    {
        growths = GR_Batch_GetStats().bufferGrowths;
        frame();
    }
    const GRBatchStats grown = GR_Batch_GetStats();
    // A power of two has a single bit set, so n & (n - 1) is 0. Zero would pass as well, which the
    // lower bound on the next line rules out.
    EXPECT_EQ(grown.bufferBytes & (grown.bufferBytes - 1), 0u) << grown.bufferBytes;
    EXPECT_GE(grown.bufferBytes, 65536u);
    const int64_t allocations = MemoryManager::AllocationCount();
    frame();
    frame();
    EXPECT_EQ(GR_Batch_GetStats().bufferGrowths, grown.bufferGrowths);
    EXPECT_EQ(MemoryManager::AllocationCount(), allocations) << "a steady frame allocates nothing";
    EXPECT_EQ(GR_Batch_GetStats().bufferBytes, grown.bufferBytes);
}

TEST_F(GraphicsBatch, RegisteredLayoutsAreNotKnownYet)
{
    ConsoleCapture console;
    host::GLRecorder recorder;
    GR_Batch_AllocVerts(4, nullptr, 0x1000002u, 3);
    GR_Batch_Flush();
    // The unknown layout is reported in hexadecimal by the time the flush returns, and its three
    // vertices are not drawn.
    EXPECT_TRUE(console.Contains("Invalid vertex format: 0x1000002\n"));
    EXPECT_EQ(recorder.Count("DrawArrays"), 0u);
}
} // namespace

namespace
{
TEST_F(GraphicsBatch, DeletingTheBatchTextureDrawsWhatUsesItFirst)
{
    CGLTexture* texture = AllocateTexture(2, 2, 0, 0, 6, nullptr);
    host::GLRecorder recorder;
    GR_Batch_AllocVerts(4, texture, 24, 6);
    DeleteTexture(texture);
    // No flush was asked for, so this draw came from DeleteTexture itself. It has to come before
    // the texture goes, since the pending vertices still need it.
    EXPECT_EQ(recorder.Count("DrawArrays"), 1u);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
    CGLTexture* next = AllocateTexture(2, 2, 0, 0, 6, nullptr);
    GR_Batch_AllocVerts(4, next, 24, 6);
    GR_Batch_Flush();
    // The batch must not hold on to the deleted texture: the flush binds the new one, even if it
    // was given the same address or GL name.
    EXPECT_EQ(Texture_GetStageTexture(0), next);
    DeleteTexture(next);
}
} // namespace
