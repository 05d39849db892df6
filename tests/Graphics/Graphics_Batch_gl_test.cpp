// The vertex batch: which reservations share a draw call, strip joins and the buffer's growth.
#include <gtest/gtest.h>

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
        GR_Batch_Flush();
        EXPECT_EQ(DrawCounts(recorder), (std::vector<double>{12}));
    }
    {
        host::GLRecorder recorder;
        GR_Draw_Rectangle(false, 10, 10, 20, 20);
        GR_SetBlendModeKind(1);
        GR_Draw_Rectangle(false, 30, 10, 40, 20);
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
        const int32_t n = GR_GetCirclePrecision() + 1;
        EXPECT_EQ(DrawCounts(recorder), (std::vector<double>{static_cast<double>(n), static_cast<double>(n)}))
            << "line strips are never merged";
    }
}

TEST_F(GraphicsBatch, TriangleStripsJoinWithDegenerateTriangles)
{
    auto strip = [](float x, int32_t count) {
        GRVertex16* v = static_cast<GRVertex16*>(GR_Batch_AllocVerts(5, nullptr, 16, count));
        for (int32_t i = 0; i < count; ++i)
            v[i] = GRVertex16{x + static_cast<float>(i), static_cast<float>(i % 2), 0, 0xFF000000u + static_cast<uint32_t>(i)};
    };
    strip(0, 4);
    strip(10, 4);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 4 + 2 + 4);
    GR_Batch_Flush();
    strip(0, 3);
    strip(10, 4);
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
    GRVertex16* a = static_cast<GRVertex16*>(GR_Batch_AllocVerts(5, nullptr, 16, 4));
    for (int32_t i = 0; i < 4; ++i)
        a[i] = GRVertex16{static_cast<float>(i), 0, 0, 0};
    GRVertex16* b = static_cast<GRVertex16*>(GR_Batch_AllocVerts(5, nullptr, 16, 4));
    for (int32_t i = 0; i < 4; ++i)
        b[i] = GRVertex16{static_cast<float>(10 + i), 0, 0, 0};
    // The join is completed by the next strip reservation as well as by a flush.
    GR_Batch_AllocVerts(5, nullptr, 16, 0);
    const auto v = DrawTest_Pending<GRVertex16>();
    ASSERT_GE(v.size(), 10u);
    EXPECT_EQ(v[4].x, 3.0f) << "the previous strip's last vertex";
    EXPECT_EQ(v[5].x, 10.0f) << "the new strip's first vertex";
}

TEST_F(GraphicsBatch, IncompatibleReservationsFlushFirst)
{
    CGLTexture* texture = AllocateTexture(2, 2, 0, 0, 6, nullptr);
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
        EXPECT_EQ(GR_Batch_GetPendingCount(), 6) << change.name;
        EXPECT_EQ(recorder.Count("DrawArrays"), 1u) << change.name;
        GR_Batch_ReleaseVerts(6);
        change.after();
        GR_Batch_Flush();
    }
    GR_Batch_AllocVerts(4, nullptr, 24, 6);
    GR_Batch_AllocVerts(4, nullptr, 24, 6);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 12) << "the same kind appends";
    GR_Batch_ReleaseVerts(12);
    GR_Batch_Flush();
    DeleteTexture(texture);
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
    for (int32_t i = 0; i < 6 && growths != GR_Batch_GetStats().bufferGrowths; ++i)
    {
        growths = GR_Batch_GetStats().bufferGrowths;
        frame();
    }
    const GRBatchStats grown = GR_Batch_GetStats();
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
    EXPECT_EQ(recorder.Count("DrawArrays"), 1u);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
    CGLTexture* next = AllocateTexture(2, 2, 0, 0, 6, nullptr);
    GR_Batch_AllocVerts(4, next, 24, 6);
    GR_Batch_Flush();
    EXPECT_EQ(Texture_GetStageTexture(0), next);
    DeleteTexture(next);
}
} // namespace
