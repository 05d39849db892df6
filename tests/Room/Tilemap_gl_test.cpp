// Tilemap drawing: the tile flags as texture coordinates and as pixels of a 2 x 2 tile, the global
// mask, culling to the visible cells and the batch reservations, the untruncated origin, animated
// tiles and indices outside the tileset.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Background/Background_Main.h"
#include "DrawTest.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Room/Layer.h"
#include "Room/Layer_Tilemap.h"

namespace
{
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

class TilemapDraw : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        g_TilemapGlobalMask = TILEMAP_DEFAULT_MASK;
        // A 4 x 2 image of two 2 x 2 tiles: tile 0 black, tile 1 red, green / blue, white.
        const uint32_t pixels[8] = {0xFF000000u, 0xFF000000u, kRed, kGreen, 0xFF000000u, 0xFF000000u, kBlue, kWhite};
        m_page = GR_Texture_Create(4, 2, reinterpret_cast<const uint8_t*>(pixels), sizeof pixels, 6, 0);
        ASSERT_GE(m_page, 0);
        auto* t = new CBackground;
        t->texture = m_page;
        t->width = 4, t->height = 2;
        t->tileWidth = t->tileHeight = 2;
        t->columns = 2;
        t->tileCount = 2;
        t->framesPerTile = 1;
        m_frames = {0, 1};
        t->frames = m_frames.data();
        m_tileset = Background_Add(t, "ts_flags");
        m_map.tileset_index = m_tileset;
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    }
    void TearDown() override
    {
        // The tileset's texture is the page: the table frees it.
        Background_Free();
        GR_Texture_FreeAll();
        g_TilemapGlobalMask = TILEMAP_DEFAULT_MASK;
        GR_SetSpriteCullOff(false);
        TextureDrawTest::TearDown();
    }
    // A width x height map of `word` in every cell.
    void Fill(int32_t width, int32_t height, uint32_t word)
    {
        m_cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), word);
        m_map.width = width, m_map.height = height;
        m_map.tiles = m_cells.data();
    }
    void Draw(float x, float y, GRCullRect rect = GRCullRect{0, 0, kWidth, kHeight})
    {
        Tilemap_Draw(rect, nullptr, &m_map, x, y, 0);
    }

    int32_t m_page = -1;
    int32_t m_tileset = -1;
    std::vector<uint32_t> m_frames;
    std::vector<uint32_t> m_cells;
    CLayerTilemapElement m_map;
};

TEST_F(TilemapDraw, TheFlagsMirrorFlipAndRotate)
{
    struct Case
    {
        const char* what;
        uint32_t word;
        uint32_t tl, tr, bl, br; // the pixels of the tile
    };
    const Case cases[] = {
        {"plain", 1, kRed, kGreen, kBlue, kWhite},
        {"mirror", 1 | TILE_MIRROR, kGreen, kRed, kWhite, kBlue},
        {"flip", 1 | TILE_FLIP, kBlue, kWhite, kRed, kGreen},
        {"rotate: a quarter turn clockwise", 1 | TILE_ROTATE, kBlue, kRed, kWhite, kGreen},
        {"all three", 1 | TILE_MIRROR | TILE_FLIP | TILE_ROTATE, kGreen, kWhite, kRed, kBlue},
    };
    // Tile 1 spans u 0.5..1 and v 0..1.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GR_Draw_Clear(0xFF000000u);
        Fill(1, 1, c.word);
        Draw(10, 20);
        const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
        ASSERT_EQ(v.size(), 6u);
        EXPECT_EQ(v[0].x, 10) << "top-left";
        EXPECT_EQ(v[5].y, 22) << "bottom-right";
        const host::FrameImage frame = DrawTest_Frame();
        EXPECT_EQ(frame.Pixel(10, 20), c.tl);
        EXPECT_EQ(frame.Pixel(11, 20), c.tr);
        EXPECT_EQ(frame.Pixel(10, 21), c.bl);
        EXPECT_EQ(frame.Pixel(11, 21), c.br);
    }
    // Mirror swaps the top-left corner's u to the tile's right edge.
    Fill(1, 1, 1 | TILE_MIRROR);
    Draw(0, 0);
    const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
    EXPECT_FLOAT_EQ(v[0].u, 1.0f);
    EXPECT_FLOAT_EQ(v[1].u, 0.5f);
    GR_Batch_Reset();
}

TEST_F(TilemapDraw, TheGlobalMaskHidesTheFlagsButTheWordsKeepThem)
{
    g_TilemapGlobalMask = 0x7FFFF;
    Fill(1, 1, 1 | TILE_MIRROR | TILE_FLIP | TILE_ROTATE);
    GR_Draw_Clear(0xFF000000u);
    Draw(4, 4);
    const host::FrameImage frame = DrawTest_Frame();
    EXPECT_EQ(frame.Pixel(4, 4), kRed);
    EXPECT_EQ(frame.Pixel(5, 5), kWhite);
    EXPECT_EQ(m_cells[0], 1 | TILE_MIRROR | TILE_FLIP | TILE_ROTATE);
}

TEST_F(TilemapDraw, CullingVisitsTheVisibleCellsAndReservationsAreBounded)
{
    m_map.tileset_index = m_tileset;
    Background_Data(m_tileset)->tileWidth = 16;
    Background_Data(m_tileset)->tileHeight = 16;
    Fill(256, 256, 1);
    Draw(0, 0);
    // Columns 0 .. (320 + 16) / 16, rows 0 .. (180 + 16) / 16.
    EXPECT_EQ(Tilemap_GetDrawStats().cellsVisited, 21 * 12);
    EXPECT_EQ(Tilemap_GetDrawStats().tilesDrawn, 21 * 12);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 21 * 12 * 6);
    GR_Batch_Reset();

    GR_SetSpriteCullOff(true);
    Draw(0, 0);
    EXPECT_EQ(Tilemap_GetDrawStats().cellsVisited, 256 * 256);
    EXPECT_EQ(Tilemap_GetDrawStats().largestReservation, TILEMAP_TILES_PER_RESERVATION);
    EXPECT_EQ(Tilemap_GetDrawStats().reservations, (256 * 256 + 2729) / 2730);
    GR_Batch_Reset();
    GR_SetSpriteCullOff(false);

    // One tile in view: the reservation for the rest is given back.
    m_cells.assign(m_cells.size(), 0);
    m_cells[0] = 1;
    Draw(0, 0);
    EXPECT_EQ(Tilemap_GetDrawStats().largestReservation, 21 * 12);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 6);
    GR_Batch_Reset();

    // Cull with the truncated origin, draw at the exact one.
    Fill(8, 1, 1);
    Draw(10.7f, 0, GRCullRect{26, 0, 60, 10});
    const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
    ASSERT_FALSE(v.empty());
    EXPECT_FLOAT_EQ(v[0].x, 26.7f) << "column 1 first: (26 - 10) / 16";
    GR_Batch_Reset();
}

TEST_F(TilemapDraw, AnimatedTilesDrawTheirFrameAndSkipEmptyOrUnknownEntries)
{
    CBackground* t = Background_Data(m_tileset);
    t->framesPerTile = 2;
    m_frames = {0, 0, 1, 0}; // tile 1: frame 0 shows tile 1, frame 1 nothing
    t->frames = m_frames.data();
    Fill(1, 1, 1);
    m_map.frame = 0.9f;
    Draw(0, 0);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 6);
    GR_Batch_Reset();
    m_map.frame = 1;
    Draw(0, 0);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0) << "a frame entry of 0";
    // Indices at or past the tile count, and frames past the table, draw nothing.
    m_map.frame = 0;
    Fill(1, 1, 2);
    Draw(0, 0);
    m_map.frame = 5;
    Fill(1, 1, 1);
    Draw(0, 0);
    Tilemap_DrawTile(m_tileset, 7, 0, 0, 0, 0);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
    Tilemap_DrawTile(m_tileset, 1, 2, 0, 0, 0);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 6) << "draw_tile wraps the frame by the frames per tile";
    GR_Batch_Reset();
}
} // namespace
