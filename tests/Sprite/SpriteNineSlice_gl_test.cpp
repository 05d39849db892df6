// Nine-slice drawing on the vertices that reach the batch and on the pixels read back: the grid
// layout at large and small sizes, repeated and mirrored tiles, mirroring by a negative size, the
// all-stretch path without a cache; and frame bitmaps read back from texture pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Code/Code_GC.h"
#include "DrawTest.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_TexturePage.h"
#include "ScriptTest.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"

namespace
{
// One drawn quad: its extent in room pixels and the texture rectangle at its left/top and
// right/bottom edges, in page pixels.
struct NineSliceQuad
{
    // u0 belongs to the left edge and u1 to the right, so u0 may be the greater: a mirrored tile
    // that reads the page from 24 back to 8 has u0 24 and u1 8. The same holds for v from top to
    // bottom.
    float x0, x1, y0, y1;
    float u0, u1, v0, v1;
    // The floats are compared exactly. That works because the expected extents are small whole
    // numbers and a page coordinate such as 24 / 32 = 0.75 has an exact binary form, so
    // multiplying by 32 gives 24 again.
    bool operator==(const NineSliceQuad& o) const
    {
        return x0 == o.x0 && x1 == o.x1 && y0 == o.y0 && y1 == o.y1 && u0 == o.u0 && u1 == o.u1 &&
               v0 == o.v0 && v1 == o.v1;
    }
};

// googletest finds this operator through the namespace of NineSliceQuad, so it has to stay beside
// the struct. Without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& out, const NineSliceQuad& q)
{
    return out << "[x " << q.x0 << ".." << q.x1 << " y " << q.y0 << ".." << q.y1 << " u " << q.u0 << ".."
               << q.u1 << " v " << q.v0 << ".." << q.v1 << "]";
}

// Twice the signed area, from the cross product of the sides a-b and a-c. The callers use only its
// sign, which tells the winding, and the value 0 for a triangle without an area. Example: (0, 0),
// (8, 0), (0, 8) gives 8 * 8 - 0 * 0 = 64.
float NineSliceSignedArea(const GRVertex24& a, const GRVertex24& b, const GRVertex24& c)
{
    return (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
}

// A 32 x 32 page: red corners, green edges, blue centre (borders of 8).
class NineSliceDraw : public TextureDrawTest
{
  protected:
    // Turns the 0..1 texture coordinates of the vertices back into page pixels, so it has to match
    // the size of the page made in SetUp.
    static constexpr float kPage = 32;

    void SetUp() override
    {
        TextureDrawTest::SetUp();
        m_wasOn = g_GCEnabled;
        // With the collector off the sprite owns its nine-slice setting and deletes it when it is
        // replaced or cleared. TearDown relies on this to free `nine`.
        GC_SetEnabled(false);
        std::vector<uint8_t> pixels(32 * 32 * 4);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x)
            {
                // Counts on how many axes the pixel lies in a border: (3, 3) gives 2 and is a
                // corner, (3, 16) gives 1 and is an edge, (16, 16) gives 0 and is the centre.
                const int32_t edges = (x < 8 || x >= 24 ? 1 : 0) + (y < 8 || y >= 24 ? 1 : 0);
                uint8_t* p = &pixels[static_cast<size_t>((y * 32 + x) * 4)];
                p[0] = edges == 2 ? 255 : 0;
                p[1] = edges == 1 ? 255 : 0;
                p[2] = edges == 0 ? 255 : 0;
                p[3] = 255;
            }
        m_page = GR_Texture_Create(32, 32, pixels.data(), static_cast<uint32_t>(pixels.size()), 6, 0);
        ASSERT_GE(m_page, 0);
        // The frame fills the page without trimming, so frame pixels and page pixels are the same
        // numbers and the expected u and v can be written as page pixels.
        m_item = {0, 0, 32, 32, 0, 0, 32, 32, 32, 32, static_cast<int16_t>(m_page)};
        sprite.width = sprite.height = 32;
        sprite.frameCount = 1;
        sprite.index = 4;
        // The sprite keeps the address of the entry, which is why the entry is a member of the
        // fixture and not a local.
        sprite.frameItems = {&m_item};
        nine = new CNineSliceData();
        nine->left = nine->top = nine->right = nine->bottom = 8;
        nine->enabled = true;
        sprite.SetNineSlice(nine);
    }
    void TearDown() override
    {
        // The setting is released while the collector is still off, so that the sprite deletes it.
        // Below, the batch is flushed before the textures are freed, so no pending quad is left
        // naming a page that is gone.
        sprite.SetNineSlice(nullptr);
        GC_SetEnabled(m_wasOn);
        GR_Batch_Flush();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }
    void Draw(float x, float y, float w, float h, float angle = 0)
    {
        CNineSliceData::Draw(nine, 0xFFFFFF, 0, &sprite, false, x, y, w, h, angle, 1);
    }
    // The quads with an area, in the order drawn.
    static std::vector<NineSliceQuad> Quads()
    {
        // Reading the pending vertices leaves them in the batch, so Quads can be called twice
        // after one draw with the same result.
        const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
        std::vector<NineSliceQuad> quads;
        for (size_t q = 0; q + 6 <= v.size(); q += 6)
        {
            float x0 = v[q].x, x1 = v[q].x, y0 = v[q].y, y1 = v[q].y;
            for (size_t k = q; k < q + 6; ++k)
            {
                x0 = std::min(x0, v[k].x);
                x1 = std::max(x1, v[k].x);
                y0 = std::min(y0, v[k].y);
                y1 = std::max(y1, v[k].y);
            }
            // An empty cell still sends its six vertices, squeezed to no width or no height.
            // Dropping those here lets the tests list only the cells that can be seen.
            if (x0 == x1 || y0 == y1) continue;
            NineSliceQuad quad{x0, x1, y0, y1, 0, 0, 0, 0};
            for (size_t k = q; k < q + 6; ++k)
            {
                // Takes the texture position from a vertex that lies on the edge in question. This
                // works for quads parallel to the axes, where each edge has two corners with the
                // same u or v; a turned quad would give mixed values.
                if (v[k].x == x0) quad.u0 = v[k].u * kPage;
                if (v[k].x == x1) quad.u1 = v[k].u * kPage;
                if (v[k].y == y0) quad.v0 = v[k].v * kPage;
                if (v[k].y == y1) quad.v1 = v[k].v * kPage;
            }
            quads.push_back(quad);
        }
        return quads;
    }

    CSprite sprite;
    // Owned by `sprite` once SetUp has handed it over; tests change its fields but must not delete
    // it.
    CNineSliceData* nine = nullptr;

  private:
    TPageEntry m_item{};
    int32_t m_page = -1;
    bool m_wasOn = false;
};

using Q = NineSliceQuad;
} // namespace

// When the size runs short the left and top borders are served first, and borders are cut, not
// squeezed. At 12 the left takes 8 and the right gets 12 - 8 = 4, so its u runs 24..28 and not
// 24..32. At 6 the left itself is cut to 6 and nothing remains for the right.
TEST_F(NineSliceDraw, StretchedGridsKeepTheirBordersAtEverySize)
{
    struct Case
    {
        float w, h;
        std::vector<NineSliceQuad> quads;
    } cases[] = {
        // Columns 8, 84, 8; rows 8, 34, 8.
        {100,
         50,
         {Q{10, 18, 20, 28, 0, 8, 0, 8}, Q{18, 102, 20, 28, 8, 24, 0, 8}, Q{102, 110, 20, 28, 24, 32, 0, 8},
          Q{10, 18, 28, 62, 0, 8, 8, 24}, Q{18, 102, 28, 62, 8, 24, 8, 24},
          Q{102, 110, 28, 62, 24, 32, 8, 24}, Q{10, 18, 62, 70, 0, 8, 24, 32},
          Q{18, 102, 62, 70, 8, 24, 24, 32}, Q{102, 110, 62, 70, 24, 32, 24, 32}}},
        // Left 8, right the first 4 pixels of its border, no centre.
        {12,
         12,
         {Q{10, 18, 20, 28, 0, 8, 0, 8}, Q{18, 22, 20, 28, 24, 28, 0, 8}, Q{10, 18, 28, 32, 0, 8, 24, 28},
          Q{18, 22, 28, 32, 24, 28, 24, 28}}},
        // Only the top-left cell, cut.
        {6, 6, {Q{10, 16, 20, 26, 0, 6, 0, 6}}},
    };
    for (const Case& c : cases)
    {
        // Empties the batch so that the count below is of this draw alone: 9 cells * 6 vertices =
        // 54 at each size.
        GR_Batch_Flush();
        Draw(10, 20, c.w, c.h);
        EXPECT_EQ(GR_Batch_GetPendingCount(), 54) << "nine quads, empty cells too";
        EXPECT_EQ(Quads(), c.quads) << c.w << " x " << c.h;
    }
    EXPECT_EQ(nine->vertexCount, 0) << "the all-stretch draw builds no mesh";
    EXPECT_EQ(nine->positions, nullptr);

    // Drawn at 100 x 50 the pixels show the borders at their size.
    GR_Batch_Flush();
    Draw(10, 20, 100, 50);
    const host::FrameImage frame = DrawTest_Frame();
    // Pixels are packed with alpha in the top byte and red in the lowest, so 0xFF0000FF is opaque
    // red and 0xFFFF0000 opaque blue.
    const uint32_t red = 0xFF0000FFu, green = 0xFF00FF00u, blue = 0xFFFF0000u;
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 20, 8, 8, red));
    EXPECT_TRUE(GLTest_RegionIs(frame, 102, 62, 8, 8, red));
    EXPECT_TRUE(GLTest_RegionIs(frame, 18, 20, 84, 8, green));
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 28, 8, 34, green));
    EXPECT_TRUE(GLTest_RegionIs(frame, 18, 28, 84, 34, blue));
    GLTest_WritePng(frame, "100x50");

    // Turned by 90 degrees about the position: the width runs up the screen, the height to the right.
    GR_Batch_Flush();
    Draw(100, 150, 100, 50, 90);
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const GRVertex24& v : DrawTest_Pending<GRVertex24>())
    {
        x0 = std::min(x0, v.x);
        x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y);
        y1 = std::max(y1, v.y);
    }
    // From (100, 150) the width of 100 reaches up to y = 50 and the height of 50 reaches right to
    // x = 150. The comparison allows a small difference because the sine and cosine of the turn
    // are rounded.
    EXPECT_NEAR(x0, 100, 1e-3);
    EXPECT_NEAR(x1, 150, 1e-3);
    EXPECT_NEAR(y0, 50, 1e-3);
    EXPECT_NEAR(y1, 150, 1e-3);
}

// The draw is 56 x 32, so the centre cell is 56 - 16 = 40 wide and 32 - 16 = 16 high, exactly one
// tile in height. The last tile is cut to the 8 px left over and reads only u 8..16. Under
// mirroring the second tile runs 24..8 and the third is the right way round again.
TEST_F(NineSliceDraw, RepeatedAndMirroredCentresTileTheSourceCell)
{
    // A 16-px source centre over a 40-px centre cell: tiles of 16, 16 and 8.
    struct Case
    {
        int32_t mode;
        std::vector<NineSliceQuad> centre;
    } cases[] = {
        {NINESLICE_REPEAT,
         {Q{8, 24, 8, 24, 8, 24, 8, 24}, Q{24, 40, 8, 24, 8, 24, 8, 24}, Q{40, 48, 8, 24, 8, 16, 8, 24}}},
        {NINESLICE_MIRROR,
         {Q{8, 24, 8, 24, 8, 24, 8, 24}, Q{24, 40, 8, 24, 24, 8, 8, 24}, Q{40, 48, 8, 24, 8, 16, 8, 24}}},
        {NINESLICE_BLANK, {Q{8, 24, 8, 24, 8, 24, 8, 24}}},
        {NINESLICE_HIDE, {}},
    };
    for (const Case& c : cases)
    {
        GR_Batch_Flush();
        nine->tileModes[NINESLICE_CENTRE] = c.mode;
        // The mode is written straight to the field, so the flag that a property write would set
        // has to be set by hand. Each case draws at the same size, and without the flag the mesh
        // of the previous mode would be drawn again.
        nine->geometryChanged = true;
        Draw(0, 0, 56, 32);
        std::vector<NineSliceQuad> centre;
        for (const NineSliceQuad& q : Quads())
            if (q.x0 >= 8 && q.x1 <= 48 && q.y0 >= 8 && q.y1 <= 24) centre.push_back(q);
        EXPECT_EQ(centre, c.centre) << "mode " << c.mode;
        // The eight cells round the centre give one quad each, so a repeated centre makes 8 + 3 =
        // 11 quads and a hidden one 8.
        EXPECT_EQ(Quads().size(), 8 + c.centre.size()) << "the other cells stretch";
    }
    // The mesh is reused while nothing changes, rebuilt when the size changes.
    nine->tileModes[NINESLICE_CENTRE] = NINESLICE_REPEAT;
    GR_Batch_Flush();
    Draw(0, 0, 56, 32);
    float* cached = nine->positions;
    nine->positions[0] = 1000; // a stale mesh would show this
    Draw(0, 0, 56, 32);
    EXPECT_EQ(nine->positions, cached);
    // The second draw's vertices follow the first's in the batch, so index vertexCount is the
    // first vertex of the second draw. The draw is at (0, 0) and not turned, so the stored 1000
    // arrives unchanged.
    EXPECT_EQ(DrawTest_Pending<GRVertex24>()[nine->vertexCount].x, 1000) << "drawn from the cache";
    Draw(0, 0, 72, 32);
    EXPECT_NE(nine->positions[0], 1000) << "a new size rebuilds";
    EXPECT_EQ(nine->cacheWidth, 72);
}

TEST_F(NineSliceDraw, LargeTiledMeshesGoToTheBatchInWholeTriangleChunks)
{
    // 249 x 249 centre tiles and 249 on each edge: far more vertices than one allocation takes.
    nine->tileModes[NINESLICE_CENTRE] = NINESLICE_REPEAT;
    nine->tileModes[NINESLICE_TOP] = nine->tileModes[NINESLICE_BOTTOM] = NINESLICE_REPEAT;
    nine->tileModes[NINESLICE_LEFT] = nine->tileModes[NINESLICE_RIGHT] = NINESLICE_REPEAT;
    GR_Batch_Flush();
    const int32_t before = GR_Batch_GetStats().primitiveVertices;
    Draw(0, 0, 4000, 4000);
    GR_Batch_Flush();
    // (4000 - 16) / 16 = 249 tiles along each axis. The centre has 249 * 249 = 62001 quads, the
    // edges 996 and the corners 4: 63001 quads or 378006 vertices. The statistic is a running
    // count, hence the difference taken below.
    EXPECT_EQ(nine->vertexCount, 6 * (249 * 249 + 4 * 249 + 4));
    EXPECT_EQ(GR_Batch_GetStats().primitiveVertices - before, nine->vertexCount);
}

TEST_F(NineSliceDraw, NegativeSizesMirrorAboutTheOriginAndKeepTheWinding)
{
    sprite.xOrigin = 16;
    // Stretching sends the cells straight to the batch while a repeated centre goes through the
    // cached mesh, so mirroring is checked on both roads.
    for (int32_t centreMode : {NINESLICE_STRETCH, NINESLICE_REPEAT})
    {
        nine->tileModes[NINESLICE_CENTRE] = centreMode;
        nine->geometryChanged = true;
        GR_Batch_Flush();
        Draw(100, 50, 64, 32);
        const std::vector<GRVertex24> plain = DrawTest_Pending<GRVertex24>();
        GR_Batch_Flush();
        Draw(100, 50, -64, 32);
        const std::vector<GRVertex24> mirrored = DrawTest_Pending<GRVertex24>();
        ASSERT_EQ(plain.size(), mirrored.size());
        for (size_t t = 0; t + 3 <= plain.size(); t += 3)
        {
            const float a = NineSliceSignedArea(plain[t], plain[t + 1], plain[t + 2]);
            // Negating x alone would turn the sign round: (0, 0), (-8, 0), (0, 8) gives -64 where
            // the plain triangle gives 64. Equal signs therefore show that the mirrored draw also
            // changes its vertex order.
            const float b = NineSliceSignedArea(mirrored[t], mirrored[t + 1], mirrored[t + 2]);
            if (a == 0) continue;
            EXPECT_EQ(a > 0, b > 0) << "triangle " << t / 3 << " mode " << centreMode;
        }
        // The origin (16 of 32 at 64 px: 32) stays at x = 100; the left border is now on the right.
        float plainLeft = 1e9f, mirroredRight = -1e9f;
        for (size_t k = 0; k < plain.size(); ++k)
        {
            plainLeft = std::min(plainLeft, plain[k].x);
            mirroredRight = std::max(mirroredRight, mirrored[k].x);
        }
        // Because the origin is in the middle, both draws cover 100 - 32 = 68 to 100 + 32 = 132.
        // The extents cannot tell them apart; only the u values checked below can.
        EXPECT_EQ(plainLeft, 68);
        EXPECT_EQ(mirroredRight, 132);
        for (size_t k = 0; k < plain.size(); ++k)
        {
            if (plain[k].x == 68)
            {
                EXPECT_EQ(plain[k].u, 0);
            }
            if (mirrored[k].x == 132)
            {
                EXPECT_EQ(mirrored[k].u, 0) << "u 0 on the right";
            }
        }
    }
}

TEST_F(NineSliceDraw, AZeroSourceCellDrawsNothingAndOutsizedBordersAreLimited)
{
    // Borders that together cover the 32-px frame leave no source centre.
    nine->left = nine->right = 16;
    for (int32_t mode : {NINESLICE_STRETCH, NINESLICE_REPEAT, NINESLICE_MIRROR})
    {
        GR_Batch_Flush();
        nine->tileModes[NINESLICE_CENTRE] = mode;
        nine->tileModes[NINESLICE_TOP] = mode;
        nine->geometryChanged = true;
        Draw(0, 0, 200, 32);
        // The centre column would cover x 16..184, the 200 px less two borders of 16. Its source
        // is 32 - 16 - 16 = 0 px wide, and tiles of width 0 could never fill those 168 px, so no
        // quad may lie there in any mode.
        for (const NineSliceQuad& q : Quads())
            EXPECT_FALSE(q.x0 >= 16 && q.x1 <= 184) << "mode " << mode << " drew " << q;
    }
    // A border wider than the frame counts as the frame.
    nine->left = 1000;
    nine->right = -5;
    // All modes are stretch again, the road without a mesh, so geometryChanged need not be set for
    // the new borders.
    nine->tileModes[NINESLICE_CENTRE] = nine->tileModes[NINESLICE_TOP] = NINESLICE_STRETCH;
    GR_Batch_Flush();
    Draw(0, 0, 64, 32);
    for (const NineSliceQuad& q : Quads())
    {
        EXPECT_LE(q.u1, 32) << q;
        EXPECT_LE(q.x1, 64) << q;
    }
}

TEST_F(NineSliceDraw, OnlyBitmapSpritesWithFramesDraw)
{
    // Neither draw is flushed, so the single count at the end covers both refusals.
    sprite.type = SPRITE_TYPE_VECTOR;
    Draw(0, 0, 64, 64);
    sprite.type = SPRITE_TYPE_BITMAP;
    sprite.frameCount = 0;
    Draw(0, 0, 64, 64);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
}

TEST_F(NineSliceDraw, FrameBitmapsAreReadBackFromRGBA8PagesOnly)
{
    // A trimmed item: the page's 32 x 32 pixels stand at (4, 2) of a 40 x 36 frame.
    TPageEntry trimmed{0, 0, 32, 32, 4, 2, 32, 32, 40, 36, sprite.frameItems[0]->texturePage};
    sprite.frameItems = {&trimmed};
    sprite.width = 40;
    sprite.height = 36;
    // The caller owns the returned bitmap.
    std::unique_ptr<CBitmap32> bitmap(sprite.GenerateBitmapDataForFrame(0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 40);
    EXPECT_EQ(bitmap->GetHeight(), 36);
    const uint32_t* pixels = bitmap->GetPixelBuffer();
    EXPECT_EQ(pixels[0], 0u) << "outside the trimmed rectangle";
    EXPECT_EQ(pixels[2 * 40 + 4], 0xFF0000FFu) << "its top-left corner pixel";
    // Row 2 + 16 and column 4 + 16 of a 40-px wide bitmap is index 18 * 40 + 20 = 740, which is
    // page pixel (16, 16) after the trim offset of (4, 2).
    EXPECT_EQ(pixels[(2 + 16) * 40 + 4 + 16], 0xFFFF0000u) << "the centre";
    // An index outside the frames gives null here; it is not wrapped as the sprite draws do.
    EXPECT_EQ(sprite.GenerateBitmapDataForFrame(1), nullptr);
    EXPECT_EQ(sprite.GenerateBitmapDataForFrame(-1), nullptr);

    // A page of another format raises the error and gives no bitmap.
    int32_t other = -1;
    for (int32_t format : {11, 12, 13, 14, 9})
    {
        if (!GR_Texture_IsFormatSupported(format)) continue;
        other = GR_Texture_CreateBlank(4, 4, false, false, format);
        // An id alone is not enough: the texture must also exist in GL. Otherwise `other` goes
        // back to -1, so that a failure on the last format leads to the skip below.
        if (other >= 0 && GR_Texture_GetGLTexture(other) != nullptr) break;
        other = -1;
    }
    if (other < 0) GTEST_SKIP() << "no texture format other than RGBA8 on this device";
    TPageEntry foreign{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(other)};
    sprite.frameItems = {&foreign};
    // Deleting the result keeps the test from leaking if no error is raised; deleting null does
    // nothing.
    const std::string error = ErrorOf([&] { delete sprite.GenerateBitmapDataForFrame(0); });
    // The name of the format depends on what the device supports, so the text before and after it
    // is checked in two pieces.
    EXPECT_NE(error.find("GenerateBitmapDataForFrame() - can't use texture with format surface_"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(", must be surface_rgba8unorm"), std::string::npos) << error;
}
