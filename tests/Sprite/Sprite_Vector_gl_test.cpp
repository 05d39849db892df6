// Vector sprites drawn: the vertices of fills, lines and fringes that reach the batch, the sprite
// matrix of the entry points, the vertex limits and the count flag, gradient and bitmap fills, and
// the pixels of an SWF frame with stencil clip layers, which leaves the states and the stencil as it
// found them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "DataFile/VectorPayload.h"
#include "DrawTest.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Vector.h"

namespace
{
using datafile::SWFPayload;
using datafile::VectorGroup;

// A rectangle shape item in pixels (stored in twips) with one fill.
datafile::SWFItemData VectorRectItem(int32_t id, float x0, float y0, float x1, float y1, datafile::VectorFill fill)
{
    datafile::SWFItemData item;
    item.id = id;
    item.groups = {VectorGroup{{fill}, {}, {datafile::VectorRectangleMesh(x0 * 20, y0 * 20, x1 * 20, y1 * 20)}}};
    return item;
}

datafile::SWFObjectData VectorObject(int32_t item, int32_t depth, int32_t clipDepth = 0)
{
    datafile::SWFObjectData o;
    o.item = item;
    o.depth = depth;
    o.clipDepth = clipDepth;
    return o;
}

// A 10 x 5 pixel red rectangle with a green line triangle over its corner.
SWFPayload VectorRectPayload()
{
    SWFPayload p;
    datafile::SWFItemData item = VectorRectItem(1, 0, 0, 10, 5, datafile::VectorSolidFill(0xFF0000FF));
    datafile::VectorMeshData& mesh = item.groups[0].meshes[0];
    item.groups[0].lineColours = {0xFF00FF00};
    mesh.lineStyle = 0;
    mesh.lineVertices = {0, 0, 20, 0, 0, 20};
    mesh.lineTriangles = {0, 1, 2};
    mesh.lineFringeEdges = {0, 1};
    mesh.lineFringeOffsets = {0, -1, 0, -1, -1, 0};
    p.items = {item};
    p.bounds = {0, 200, 0, 100};
    datafile::SWFFrameData frame;
    frame.objects = {VectorObject(0, 1)};
    p.frames = {frame};
    return p;
}

class VectorDraw : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
        GR_SetSpriteCullOff(false);
        Vector_ResetSettings();
    }
    void TearDown() override
    {
        Vector_ResetSettings();
        GR_Batch_Flush();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }
    static void LoadSWF(CSprite* s, const SWFPayload& p, int32_t xo = 0, int32_t yo = 0)
    {
        const std::vector<uint8_t> bytes = datafile::SWFPayloadBytes(p);
        s->name = "spr_vector";
        s->type = SPRITE_TYPE_VECTOR;
        ASSERT_TRUE(s->LoadSWF(bytes.data(), static_cast<uint32_t>(bytes.size()), xo, yo));
    }
    static void LoadSVG(CSprite* s, const datafile::SVGPayload& p)
    {
        const std::vector<uint8_t> bytes = datafile::SVGPayloadBytes(p);
        s->name = "spr_svg";
        s->type = SPRITE_TYPE_SVG;
        ASSERT_TRUE(s->LoadSVG(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0));
    }
    static std::vector<GRVertex16> Pending16() { return DrawTest_Pending<GRVertex16>(); }
    static std::vector<GRVertex24> Pending24() { return DrawTest_Pending<GRVertex24>(); }
    static void ExpectAt(const GRVertex16& v, float x, float y, const char* what)
    {
        EXPECT_NEAR(v.x, x, 1e-3) << what;
        EXPECT_NEAR(v.y, y, 1e-3) << what;
    }
};

// Fill triangles with the body colour, the line after them, and with anti-aliasing the fringe
// edges first, their outer vertices at about the fringe level in pixels and alpha 0.
TEST_F(VectorDraw, FillsLinesAndFringesReachTheBatch)
{
    CSprite s;
    LoadSWF(&s, VectorRectPayload());
    s.Draw(0xFFFFFF, 0, 50, 60, 1, 1, 0, 1);
    std::vector<GRVertex16> v = Pending16();
    ASSERT_EQ(v.size(), 9u) << "two fill triangles and one line triangle, no fringes";
    ExpectAt(v[0], 50, 60, "fill corner 0");
    ExpectAt(v[2], 60, 65, "fill corner 2");
    ExpectAt(v[7], 51, 60, "line vertex 1");
    // (255 x 255) >> 8 = 254, times multiply 256 >> 8.
    EXPECT_EQ(v[0].colour, 0xFE0000FEu);
    EXPECT_EQ(v[6].colour, 0xFE00FE00u);
    GR_Batch_Reset();

    struct Case
    {
        float level;
        float offset; // pixels
    };
    for (const Case c : {Case{1, 1}, Case{0.5f, 0.5f}})
    {
        Vector_SetSWFAntiAlias(true);
        Vector_SetSWFFringeLevel(c.level);
        s.Draw(0xFFFFFF, 0, 50, 60, 1, 1, 0, 1);
        v = Pending16();
        ASSERT_EQ(v.size(), 4u * 6 + 6 + 6 + 3) << "four fill fringe edges, the fill, one line fringe edge, the line";
        // Edge (0, 1): P0, P1, F0, F0, P1, F1.
        ExpectAt(v[0], 50, 60, "body vertex");
        ExpectAt(v[2], 50 - c.offset, 60 - c.offset, "fringe vertex 0");
        ExpectAt(v[5], 60 + c.offset, 60 - c.offset, "fringe vertex 1");
        EXPECT_EQ(v[0].colour >> 24, 0xFEu);
        EXPECT_EQ(v[2].colour >> 24, 0u) << "the fringe fades to alpha 0";
        GR_Batch_Reset();
    }
    // The SVG switch is its own, and SVG shapes are in pixels.
    datafile::SVGPayload svg;
    svg.bounds = {0, 10, 0, 5};
    svg.groups = {
        VectorGroup{{datafile::VectorSolidFill(0xFF0000FF)}, {}, {datafile::VectorRectangleMesh(2, 3, 12, 8)}}};
    CSprite shape;
    LoadSVG(&shape, svg);
    shape.DrawSimple(0, 100, 100);
    v = Pending16();
    ASSERT_EQ(v.size(), 6u) << "the SWF switch does not reach SVG sprites";
    ExpectAt(v[0], 102, 103, "svg corner 0");
    // Multiply 255: ((255 x 255) >> 8) x 255 >> 8 = 253.
    EXPECT_EQ(v[0].colour, 0xFD0000FDu);
    GR_Batch_Reset();
    Vector_SetSWFAntiAlias(false);
    Vector_SetSVGAntiAlias(true);
    shape.DrawSimple(0, 100, 100);
    EXPECT_EQ(Pending16().size(), 4u * 6 + 6);
    EXPECT_FLOAT_EQ(Vector_GetSVGFringeLevel(), 1);
    Vector_SetSVGFringeLevel(7);
    EXPECT_FLOAT_EQ(Vector_GetSVGFringeLevel(), 1) << "levels are limited to 0..1";
}

// The sprite matrix of the entry points: origin, turn and scales as for bitmap frames; the stretched
// draw ignores the origin; the tiled draw across only keeps the row at the given y.
TEST_F(VectorDraw, EntryPointsPlaceTheShapeLikeABitmapFrame)
{
    CSprite s;
    SWFPayload p = VectorRectPayload();
    p.items[0].groups[0].meshes[0].lineStyle = -1;
    LoadSWF(&s, p, 16, 16);
    s.Draw(0xFFFFFF, 0, 100, 100, 1, 1, 90, 1);
    std::vector<GRVertex16> v = Pending16();
    ASSERT_EQ(v.size(), 6u);
    ExpectAt(v[0], 84, 116, "the top-left turned counter-clockwise about the origin");
    GR_Batch_Reset();
    s.DrawStretched(0xFFFFFF, 0, 30, 40, 20, 10, 1);
    v = Pending16();
    ASSERT_EQ(v.size(), 6u);
    ExpectAt(v[0], 30, 40, "stretched top-left");
    ExpectAt(v[2], 50, 50, "stretched bottom-right");
    GR_Batch_Reset();
    s.DrawTiled(true, false, 0xFFFFFF, 0, 7, 33, 1, 1, 0, 0, 40, 100, 1);
    v = Pending16();
    // ceil(40 / 10) + 1 copies across.
    ASSERT_EQ(v.size(), 5u * 6);
    for (const GRVertex16& vertex : v)
        EXPECT_TRUE(std::fabs(vertex.y - (33 - 16)) < 1e-3 || std::fabs(vertex.y - (38 - 16)) < 1e-3) << vertex.y;
    GR_Batch_Reset();
    // Zero scale draws nothing.
    s.DrawTiled(true, true, 0xFFFFFF, 0, 7, 33, 0, 1, 0, 0, 40, 100, 1);
    EXPECT_TRUE(Pending16().empty());
}

// The frame of the timeline: floor of the index for the transformed draws, wrapped by the
// timeline's own frame count; the whole index for the stretched draw.
TEST_F(VectorDraw, FramesComeFromTheTimeline)
{
    SWFPayload p;
    p.items = {VectorRectItem(1, 0, 0, 10, 5, datafile::VectorSolidFill(0xFF0000FF))};
    p.bounds = {0, 200, 0, 100};
    // Frame k shows the rectangle moved right by 100 k pixels.
    for (int32_t k = 0; k < 3; ++k)
    {
        datafile::SWFObjectData o = VectorObject(0, 1);
        o.matrix[2] = 2000.0f * k;
        p.frames.push_back(datafile::SWFFrameData{{}, {o}});
    }
    CSprite s;
    LoadSWF(&s, p);
    ASSERT_EQ(s.frameCount, 3);
    struct Case
    {
        const char* what;
        void (*draw)(CSprite& s);
        float x;
    };
    const Case cases[] = {
        {"index 1.9", [](CSprite& s) { s.Draw(0xFFFFFF, 1.9f, 0, 0, 1, 1, 0, 1); }, 100},
        {"index -0.5 is frame 2", [](CSprite& s) { s.Draw(0xFFFFFF, -0.5f, 0, 0, 1, 1, 0, 1); }, 200},
        {"index 4 wraps to frame 1", [](CSprite& s) { s.DrawSimple(4, 0, 0); }, 100},
        {"stretched: the whole index, wrapped by the timeline", [](CSprite& s)
         { s.DrawStretched(0xFFFFFF, 5.7f, 0, 0, 10, 5, 1); }, 200},
    };
    for (const Case& c : cases)
    {
        c.draw(s);
        const std::vector<GRVertex16> v = Pending16();
        ASSERT_EQ(v.size(), 6u) << c.what;
        EXPECT_NEAR(v[0].x, c.x, 1e-3) << c.what;
        GR_Batch_Reset();
    }
}

// 65536 fill vertices draw; 65537 print the line and draw neither fill nor line; the count's top
// bit is a flag and not counted; too many fringe offsets have their own line.
TEST_F(VectorDraw, TheVertexLimitCountsWithoutTheFlag)
{
    struct Case
    {
        const char* what;
        uint32_t vertices;
        uint32_t flag;
        uint32_t fringeOffsets;
        size_t drawn;
        const char* line;
    };
    const Case cases[] = {
        {"65536 vertices", 65536, 0, 0, 3 + 3, ""},
        {"65537 vertices", 65537, 0, 0, 0, "SWF/Vector subshape has too many verts!!\n"},
        {"four flagged vertices", 4, 0x80000000u, 0, 3 + 3, ""},
        {"65537 fringe offsets", 4, 0, 65537, 0, "SWF/Vector subshape has too many aa verts!!\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SWFPayload p = VectorRectPayload();
        datafile::VectorMeshData& mesh = p.items[0].groups[0].meshes[0];
        mesh.fillVertices.assign(static_cast<size_t>(c.vertices) * 2, 0.0f);
        mesh.fillVertices[2] = 200;
        mesh.fillVertices[5] = 100;
        mesh.fillTriangles = {0, 1, 2};
        mesh.vertexCountFlag = c.flag;
        mesh.fillFringeEdges.clear();
        mesh.fillFringeOffsets.assign(static_cast<size_t>(c.fringeOffsets) * 2, 0.0f);
        mesh.lineFringeEdges.clear();
        mesh.lineFringeOffsets.clear();
        CSprite s;
        LoadSWF(&s, p);
        Vector_SetSWFAntiAlias(c.fringeOffsets > 0);
        ConsoleCapture console;
        s.Draw(0xFFFFFF, 0, 10, 10, 1, 1, 0, 1);
        EXPECT_EQ(Pending16().size(), c.drawn);
        EXPECT_EQ(console.Output(), c.line);
        GR_Batch_Reset();
    }
}

// Gradient fills map through their matrix and the base onto the ramp; bitmap fills onto their
// bitmap with the address mode of their kind; a bitmap id without an earlier item draws nothing,
// and an SVG bitmap fill never draws. Textured fills take the body colour alone.
TEST_F(VectorDraw, GradientAndBitmapFillsUseTheirTextures)
{
    const datafile::VectorMatrix2x3 toBitmap = {2.0f / 200, 0, 0, 0, 2.0f / 100, 0};
    const datafile::VectorMatrix2x3 toGradient = {32768.0f / 200, 0, -16384, 0, 32768.0f / 100, -16384};
    struct Case
    {
        const char* what;
        datafile::VectorFill fill;
        bool drawn;
        uint32_t address;
    };
    datafile::VectorFill gradient = datafile::VectorGradientFill(0, -1, {{0, 0xFF0000FF}, {255, 0xFFFF0000}});
    gradient.matrix = toGradient;
    const Case cases[] = {
        {"linear gradient", gradient, true, 1},
        {"repeating bitmap", datafile::VectorBitmapFill(5, 0, toBitmap), true, 0},
        {"clamped bitmap", datafile::VectorBitmapFill(5, 1, toBitmap), true, 1},
        {"bitmap id without an item", datafile::VectorBitmapFill(99, 0, toBitmap), false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SWFPayload p;
        datafile::SWFItemData bitmap;
        bitmap.type = 2;
        bitmap.id = 5;
        bitmap.bitmapKind = 6;
        bitmap.width = bitmap.height = 2;
        bitmap.dataA.assign(16, 0xFF);
        p.items = {bitmap, VectorRectItem(1, 0, 0, 10, 5, c.fill)};
        p.frames = {datafile::SWFFrameData{{0, 0, 0, 0}, {VectorObject(1, 1)}}};
        CSprite s;
        LoadSWF(&s, p);
        const uint32_t addressBefore = g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU);
        s.Draw(0x00FF00, 0, 0, 0, 1, 1, 0, 0.5f);
        const std::vector<GRVertex24> v = Pending24();
        if (!c.drawn)
        {
            EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
            continue;
        }
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(v[0].u, 0, 1e-4);
        EXPECT_NEAR(v[0].v, 0, 1e-4);
        EXPECT_NEAR(v[2].u, 1, 1e-4);
        EXPECT_NEAR(v[2].v, 1, 1e-4);
        EXPECT_EQ(v[0].colour, 0x7F00FF00u) << "the draw colour and alpha, not the fill's";
        // The vertices were reserved under the fill's address mode; the draw gave the state back.
        EXPECT_EQ(g_RenderStateManager.GetAppliedSamplerState(0, SS_ADDRESSU), c.address);
        EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU), addressBefore);
        GR_Batch_Flush();
    }
    // From format 8 a ramp or a bitmap can be a frame entry: (4, 0) 8 x 4 on a 16 x 4 page.
    const std::vector<uint32_t> pixels(16 * 4, 0xFFFFFFFF);
    const int32_t page = GR_Texture_Create(16, 4, reinterpret_cast<const uint8_t*>(pixels.data()),
                                           static_cast<uint32_t>(pixels.size() * 4), 6, 0);
    ASSERT_GE(page, 0);
    TPageEntry entry{4, 0, 8, 4, 0, 0, 8, 4, 8, 4, static_cast<int16_t>(page)};
    struct EntryCase
    {
        const char* what;
        datafile::VectorFill fill;
        float u2, v2; // at the shape's bottom-right corner
    };
    datafile::VectorFill prepared = datafile::VectorGradientFill(0, 0, {});
    prepared.matrix = toGradient;
    const EntryCase entryCases[] = {
        // The fill's matrix, the base, then (size - 1) / page size and the entry's offset.
        {"prepared ramp", prepared, 1.0f * 7 / 16 + 4.0f / 16, 1.0f * 3 / 4},
        // Bitmap pixel (2, 2) of the entry's 8 x 4 (bounding 8 x 4) image.
        {"bitmap in a frame entry", datafile::VectorBitmapFill(6, 1, toBitmap), (4 + 2.0f) / 16, 2.0f / 4},
    };
    for (const EntryCase& c : entryCases)
    {
        SCOPED_TRACE(c.what);
        SWFPayload p;
        p.version = 8;
        datafile::SWFItemData bitmap;
        bitmap.type = 2;
        bitmap.id = 6;
        bitmap.frameIndex = 0;
        p.items = {bitmap, VectorRectItem(1, 0, 0, 10, 5, c.fill)};
        p.frames = {datafile::SWFFrameData{{0, 0, 0, 0}, {VectorObject(1, 1)}}};
        CSprite s;
        s.frameItems = {&entry};
        LoadSWF(&s, p);
        s.Draw(0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
        const std::vector<GRVertex24> v = Pending24();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_NEAR(v[0].u, 4.0f / 16, 1e-4);
        EXPECT_NEAR(v[0].v, 0, 1e-4);
        EXPECT_NEAR(v[2].u, c.u2, 1e-4);
        EXPECT_NEAR(v[2].v, c.v2, 1e-4);
        GR_Batch_Flush();
    }

    datafile::SVGPayload svg;
    svg.bounds = {0, 10, 0, 5};
    svg.groups = {VectorGroup{{datafile::VectorBitmapFill(5, 0, toBitmap)}, {}, {datafile::VectorRectangleMesh(0, 0, 10, 5)}}};
    CSprite shape;
    LoadSVG(&shape, svg);
    shape.Draw(0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
}

// Pixels read back: a clip layer shows the objects after it only where it covers, up to its clip
// depth; a layer still open at the end of the frame is taken out of the stencil again; the render
// and sampler states are as found.
TEST_F(VectorDraw, ClipLayersMaskTheirObjectsAndLeaveStencilAndStatesAsFound)
{
    SWFPayload p;
    p.items = {VectorRectItem(1, 40, 40, 120, 100, datafile::VectorSolidFill(0xFFFF0000)),
               VectorRectItem(2, 0, 0, 160, 140, datafile::VectorSolidFill(0xFF0000FF)),
               VectorRectItem(3, 200, 20, 260, 60, datafile::VectorSolidFill(0xFF00FF00))};
    p.bounds = {0, 260 * 20, 0, 140 * 20};
    // Frame 0: the layer closes before the green object; frame 1: it stays open to the end.
    p.frames = {datafile::SWFFrameData{{}, {VectorObject(0, 1, 2), VectorObject(1, 2), VectorObject(2, 3)}},
                datafile::SWFFrameData{{}, {VectorObject(0, 1, 9), VectorObject(1, 2)}}};
    CSprite s;
    LoadSWF(&s, p);
    Vector_SetSWFAntiAlias(true);
    const uint32_t states[] = {RS_STENCILREF,  RS_STENCILENABLE,    RS_STENCILFUNC,
                               RS_STENCILPASS, RS_COLORWRITEENABLE, RS_ZWRITEENABLE};
    GR_Batch_Flush();
    std::vector<uint32_t> before;
    for (uint32_t state : states)
        before.push_back(g_RenderStateManager.GetRenderState(state));
    const uint32_t addressU = g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU);

    const auto isRed = [](uint32_t c) { return (c & 0xFF) > 200 && ((c >> 8) & 0xFF) < 20; };
    const auto isGreen = [](uint32_t c) { return ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 20; };
    for (int32_t frame : {0, 1})
    {
        SCOPED_TRACE(frame);
        GR_Draw_ClearExt(true, 0, false, true, 0, 0);
        s.DrawSimple(static_cast<float>(frame), 0, 0);
        const host::FrameImage image = DrawTest_Frame();
        GLTest_WritePng(image, "frame" + std::to_string(frame));
        EXPECT_TRUE(isRed(image.Pixel(60, 60))) << std::hex << image.Pixel(60, 60);
        EXPECT_TRUE(isRed(image.Pixel(118, 98)));
        EXPECT_EQ(image.Pixel(20, 20) & 0xFFFFFF, 0u) << "outside the layer";
        EXPECT_EQ(image.Pixel(140, 120) & 0xFFFFFF, 0u) << "outside the layer";
        EXPECT_EQ(image.Pixel(41, 41) & 0xFFFFFF, image.Pixel(60, 60) & 0xFFFFFF) << "the layer has no fringe";
        if (frame == 0)
        {
            EXPECT_TRUE(isGreen(image.Pixel(230, 40))) << "after the layer closed";
        }
        for (size_t i = 0; i < before.size(); ++i)
        {
            EXPECT_EQ(g_RenderStateManager.GetRenderState(states[i]), before[i]) << "state " << states[i];
            EXPECT_EQ(g_RenderStateManager.GetAppliedRenderState(states[i]), before[i]) << "state " << states[i];
        }
        EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU), addressU);

        // The stencil holds 0 everywhere again: a white rectangle drawn where it is 0 covers all.
        g_RenderStateManager.SetRenderState(RS_STENCILENABLE, 1);
        g_RenderStateManager.SetRenderState(RS_STENCILFUNC, 3);
        g_RenderStateManager.SetRenderState(RS_STENCILREF, 0);
        datafile::SVGPayload cover;
        cover.groups = {VectorGroup{
            {datafile::VectorSolidFill(0xFFFFFFFF)}, {}, {datafile::VectorRectangleMesh(0, 0, kWidth, kHeight)}}};
        CSprite white;
        LoadSVG(&white, cover);
        white.DrawSimple(0, 0, 0);
        const host::FrameImage covered = DrawTest_Frame();
        EXPECT_TRUE(GLTest_RegionIs(covered, 0, 0, kWidth, kHeight, 0xFDFDFDFD));
        for (size_t i = 0; i < before.size(); ++i)
            g_RenderStateManager.SetRenderState(states[i], before[i]);
        GR_Batch_Flush();
    }
}
} // namespace
