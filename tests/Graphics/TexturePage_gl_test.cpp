// Texture pages and items: slots, creation from pixels or images, the TXTR reader over TPAG
// records, and the quads the page and item drawing functions put in the batch.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "DataFile/ImageEncoders.h"
#include "DrawTest.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "TestGame.h"
#include "host/GLRecorder.h"

namespace
{
using Pixels = std::vector<uint8_t>;

class TexturePage : public TextureDrawTest
{
  protected:
    void TearDown() override
    {
        GR_Batch_Flush();
        testgame::Remove();
        TextureGroup_Clear();
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }
    int32_t Solid(int32_t w, int32_t h, uint32_t colour = 0xFFFFFFFFu)
    {
        const Pixels pixels = datafile::SolidRGBA(w, h, colour);
        return GR_Texture_Create(w, h, pixels.data(), static_cast<uint32_t>(pixels.size()), 6, 0);
    }
    std::vector<GRVertex24> Pending() { return DrawTest_Pending<GRVertex24>(); }
};

TEST_F(TexturePage, RunTimeSlotsAreReusedAndTxtrSlotsKept)
{
    std::vector<int32_t> pages;
    while (pages.empty() || pages.back() < 8)
        pages.push_back(Solid(2, 2));
    GR_Texture_Free(7);
    EXPECT_EQ(GR_Texture_Find(7), nullptr);
    EXPECT_EQ(Solid(2, 2), 7);

    TextureGroup level;
    level.name = "level";
    level.pages = {0, 5};
    TextureGroup_Add(level);
    TextureGroup fonts;
    fonts.name = "__KQ__fonts";
    fonts.pages = {1};
    TextureGroup_Add(fonts);
    datafile::Writer w;
    w.GEN8({});
    datafile::TextureEntry entry;
    entry.image = datafile::EncodePNG(datafile::SolidRGBA(4, 4, 0xFF0000FFu), 4, 4);
    w.TPAG({});
    w.TXTR({entry, entry});
    const std::vector<uint8_t> file = w.Finish();
    ASSERT_TRUE(testgame::Load(file, testgame::Textures));
    const int32_t txtrPage = GR_Texture_PageOfTXTR(0);
    EXPECT_EQ(txtrPage, 9) << "the first free slot";
    // The groups' lists now name pages; a value past the TXTR entries stays as it is.
    EXPECT_EQ(TextureGroup_Get(0)->pages, (std::vector<int32_t>{9, 5}));
    EXPECT_TRUE(GR_Texture_Find(GR_Texture_PageOfTXTR(1))->internalGroup);
    EXPECT_FALSE(GR_Texture_Find(txtrPage)->internalGroup);
    ASSERT_EQ(GR_Texture_Find(txtrPage)->group, 0);
    EXPECT_TRUE(TextureGroup_Get(0)->loaded);
    GR_Texture_Free(txtrPage);
    EXPECT_NE(GR_Texture_Find(txtrPage), nullptr) << "a TXTR page keeps its slot";
    EXPECT_EQ(GR_Texture_Find(txtrPage)->texture, nullptr);
    EXPECT_FALSE(TextureGroup_Get(0)->loaded);
    EXPECT_NE(Solid(2, 2), txtrPage);
}

TEST_F(TexturePage, CreateTakesRawPixelsOrAnEncodedImage)
{
    const Pixels raw(64, 0xFF);
    const int32_t rawPage = GR_Texture_Create(4, 4, raw.data(), 64, 6, 0);
    ASSERT_GE(rawPage, 0);
    EXPECT_EQ(GR_Texture_Find(rawPage)->texture->encoded, nullptr);
    EXPECT_NE(GR_Texture_Find(rawPage)->texture->pixels, nullptr);

    const Pixels garbage(65, 0xFF);
    EXPECT_EQ(GR_Texture_Create(4, 4, garbage.data(), 65, 6, 0), -1) << "65 bytes are an image, and no known one";
    Pixels png = datafile::EncodePNG(datafile::SolidRGBA(4, 4, 0xFF00FF00u), 4, 4);
    ASSERT_NE(png.size(), 64u);
    const int32_t imagePage = GR_Texture_Create(4, 4, png.data(), static_cast<uint32_t>(png.size()), 6, 0);
    ASSERT_GE(imagePage, 0);
    CGLTexture* texture = GR_Texture_Find(imagePage)->texture;
    EXPECT_NE(texture->encoded, nullptr);
    // The page keeps its own copy: the caller's buffer may go.
    std::fill(png.begin(), png.end(), uint8_t{0});
    ASSERT_TRUE(GR_Texture_Draw(imagePage, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0));
    EXPECT_EQ(DrawTest_Frame().Pixel(3, 3), 0xFF00FF00u);
}

TEST_F(TexturePage, ItemQuadsFollowTrimOriginAndScale)
{
    const int32_t page = Solid(16, 16);
    TPageEntry item{0, 0, 10, 10, 3, 4, 10, 10, 16, 16, static_cast<int16_t>(page)};
    ASSERT_TRUE(GR_Texture_DrawItem(&item, 0xFFFFFF, 8, 8, 100, 100, 2, 2, 0, 1.0));
    std::vector<GRVertex24> v = Pending();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 90);
    EXPECT_FLOAT_EQ(v[0].y, 92);
    EXPECT_FLOAT_EQ(v[2].x, 110);
    EXPECT_FLOAT_EQ(v[2].y, 112);
    EXPECT_FLOAT_EQ(v[2].u, 10.0f / 16);
    GR_Batch_Flush();

    // The part starting left of and above the trimmed image draws only the image, moved by the cut.
    ASSERT_TRUE(GR_Texture_DrawItemPart(&item, 0xFFFFFF, 0, 0, 16, 16, 100, 100, 2, 2, 0, 1.0));
    v = Pending();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 106);
    EXPECT_FLOAT_EQ(v[0].y, 108);
    EXPECT_FLOAT_EQ(v[2].x, 126);
    EXPECT_FLOAT_EQ(v[2].y, 128);
    EXPECT_FLOAT_EQ(v[0].u, 0);
    EXPECT_FLOAT_EQ(v[2].u, 10.0f / 16);
    GR_Batch_Flush();
    // A part right of the image draws nothing.
    ASSERT_TRUE(GR_Texture_DrawItemPart(&item, 0xFFFFFF, 13, 0, 3, 16, 0, 0, 1, 1, 0, 1.0));
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
    // A zero target size is written back as 1.
    TPageEntry empty{0, 0, 1, 1, 0, 0, 0, 0, 1, 1, static_cast<int16_t>(page)};
    ASSERT_TRUE(GR_Texture_DrawItemSimple(&empty, 0, 0));
    EXPECT_EQ(empty.targetWidth, 1);
    EXPECT_EQ(empty.targetHeight, 1);
}

TEST_F(TexturePage, AnglesAndCornerIds)
{
    const int32_t page = Solid(4, 4);
    ASSERT_TRUE(GR_Texture_Draw(page, 0xFFFFFF, 0, 0, 10, 10, 1, 1, 0.0005f, 1.0));
    std::vector<GRVertex24> v = Pending();
    EXPECT_EQ(v[0].y, v[1].y) << "0.0005 counts as no angle for GR_Texture_Draw";
    GR_Batch_Flush();
    GR_SetCornerIdOption(true);
    ASSERT_TRUE(GR_Texture_DrawGeneral(page, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 4, 4, 10, 10, 1, 1, 0.0005f,
                                       1.0));
    v = Pending();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_NE(v[0].y, v[1].y) << "GR_Texture_DrawGeneral turns by 0.0005";
    EXPECT_EQ(v[0].colour & 0x010001u, 0u);
    EXPECT_EQ(v[1].colour & 0x010001u, 0x000001u);
    EXPECT_EQ(v[2].colour & 0x010001u, 0x010000u);
    EXPECT_EQ(v[4].colour & 0x010001u, 0x010001u);
    EXPECT_EQ(v[0].colour >> 24, 255u);
}

// A quad whose corners all have alpha 0 is left out where blending would leave every pixel of the
// target as it was: no draw call, and the frame is the background (of half alpha, so that a factor
// that changes the destination's alpha shows). Where the draw must happen, it reaches GL, and the
// cases marked `changes` show that it gives other pixels than the background.
TEST_F(TexturePage, AQuadOfAlphaZeroIsLeftOutWhereItWouldLeaveTheTargetAsItWas)
{
    constexpr uint32_t kBackground = 0x80102030u;
    const int32_t page = Solid(4, 4, 0xFF3366CCu);
    // The four factors (Direct3D numbering), blending on.
    static constexpr auto kBlend = [](uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha)
    {
        g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
        g_RenderStateManager.SetRenderState(RS_SRCBLEND, src);
        g_RenderStateManager.SetRenderState(RS_DESTBLEND, dest);
        g_RenderStateManager.SetRenderState(RS_SRCBLENDALPHA, srcAlpha);
        g_RenderStateManager.SetRenderState(RS_DESTBLENDALPHA, destAlpha);
    };
    using State = void (*)();
    struct Case
    {
        const char* what;
        State state;
        double alpha;
        bool skipped, changes;
    };
    const Case cases[] = {
        {"the normal blend", [] { g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1); GR_SetBlendModeKind(0); },
         0, true, false},
        {"source alpha over, alpha kept by saturate", [] { kBlend(5, 6, 5, 11); }, 0, true, false},
        {"additive", [] { kBlend(5, 2, 5, 2); }, 0, true, false},
        {"an alpha that rounds to zero", [] { kBlend(5, 6, 5, 6); }, 0.001, true, false},
        {"a reverse-subtract equation", [] { kBlend(5, 6, 5, 6); g_RenderStateManager.SetRenderState(RS_BLENDOP, 1); },
         0, true, false},
        {"some alpha", [] { kBlend(5, 6, 5, 6); }, 0.5, false, true},
        {"blending off", [] { g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0); }, 0, false, true},
        {"a source factor of one", [] { kBlend(2, 6, 2, 6); }, 0, false, true},
        {"the destination's alpha scaled by the source's", [] { kBlend(5, 6, 5, 5); }, 0, false, true},
        {"a max equation", [] { kBlend(5, 6, 5, 6); g_RenderStateManager.SetRenderState(RS_BLENDOP, 4); }, 0, false,
         true},
        {"a subtract equation", [] { kBlend(5, 6, 5, 6); g_RenderStateManager.SetRenderState(RS_BLENDOP, 2); }, 0,
         false, true},
        {"fog", [] { kBlend(5, 6, 5, 6); g_RenderStateManager.SetRenderState(RS_FOGENABLE, 1); }, 0, false, false},
        {"a depth test", [] { kBlend(5, 6, 5, 6); g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 1); }, 0, false,
         false},
    };
    g_RenderStateManager.PushStates();
    GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    GR_Draw_Clear(kBackground);
    const host::FrameImage background = DrawTest_Frame();
    g_RenderStateManager.PopStates(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_RenderStateManager.PushStates();
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
        GR_Draw_Clear(kBackground);
        c.state();
        size_t draws = 0;
        {
            host::GLRecorder recorder;
            ASSERT_TRUE(GR_Texture_Draw(page, 0xFFFFFF, 0, 0, 10, 10, 20, 15, 0, c.alpha));
            GR_Batch_Flush();
            draws = recorder.Count("DrawArrays") + recorder.Count("DrawElements");
        }
        const host::FrameImage frame = DrawTest_Frame();
        g_RenderStateManager.PopStates(1);
        EXPECT_EQ(draws, c.skipped ? 0u : 1u);
        if (c.skipped || !c.changes) { EXPECT_TRUE(frame.rgba == background.rgba); }
        else { EXPECT_FALSE(frame.rgba == background.rgba); }
    }
}

TEST_F(TexturePage, PageTilingStartsLeftOfTheArea)
{
    // A 32 x 1 tile whose texel i has red 8 i.
    Pixels row(32 * 4);
    for (int i = 0; i < 32; ++i)
    {
        row[static_cast<size_t>(i * 4)] = static_cast<uint8_t>(i * 8);
        row[static_cast<size_t>(i * 4 + 3)] = 255;
    }
    const int32_t page = GR_Texture_Create(32, 1, row.data(), static_cast<uint32_t>(row.size()), 6, 0);
    host::GLRecorder recorder;
    ASSERT_TRUE(GR_Texture_DrawTiled(page, true, false, 0xFFFFFF, 0, 0, 70, 0, 1, 1, 0, 0, 100, 1, 1.0));
    const host::FrameImage frame = DrawTest_Frame();
    EXPECT_EQ(recorder.Count("DrawArrays"), 4u) << "columns at -26, 6, 38 and 70, one fan each";
    EXPECT_EQ(frame.Pixel(0, 0) & 0xFF, 26u * 8) << "x 0 shows texel 26 of the column at -26";
    EXPECT_EQ(frame.Pixel(6, 0) & 0xFF, 0u);
    EXPECT_EQ(frame.Pixel(99, 0) & 0xFF, 29u * 8);
}

TEST_F(TexturePage, ItemTilingFollowsTheProjection)
{
    const int32_t page = Solid(8, 8);
    TPageEntry item{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    GR_View_SetCullRect(0, 0, 64, 32, 0);
    ASSERT_TRUE(GR_Texture_DrawItemTiled(&item, true, true, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 1.0));
    const int32_t tiled = GR_Batch_GetPendingCount();
    EXPECT_GT(tiled, 6);
    EXPECT_EQ(tiled % 6, 0);
    GR_Batch_Flush();

    // No bounding box along x: that axis is not tiled (and nothing divides by zero).
    TPageEntry flat{0, 0, 8, 8, 0, 0, 8, 8, 0, 8, static_cast<int16_t>(page)};
    ASSERT_TRUE(GR_Texture_DrawItemTiled(&flat, true, true, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 1.0));
    const std::vector<GRVertex24> column = Pending();
    ASSERT_FALSE(column.empty());
    for (const GRVertex24& v : column)
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    EXPECT_LT(GR_Batch_GetPendingCount(), tiled);
    GR_Batch_Flush();

    Matrix perspective;
    Matrix_BuildPerspectiveFov(&perspective, 1.0f, 1.0f, 1.0f, 100.0f);
    GR_Transform_SetMatrix(1, perspective);
    ASSERT_TRUE(GR_Texture_DrawItemTiled(&item, true, true, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 1.0));
    EXPECT_EQ(GR_Batch_GetPendingCount(), 6) << "once, untiled";
}

TEST_F(TexturePage, PagesNotReadyDrawNothing)
{
    datafile::Writer w;
    w.GEN8({});
    datafile::TextureEntry external;
    external.external = true;
    external.width = 64;
    external.height = 32;
    datafile::TexturePageItem item;
    w.TPAG({item});
    w.TXTR({external});
    const std::vector<uint8_t> file = w.Finish();
    ASSERT_TRUE(testgame::Load(file, testgame::Textures));
    const int32_t page = GR_Texture_PageOfTXTR(0);
    const CTexturePage* record = GR_Texture_Find(page);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->texture, nullptr);
    EXPECT_EQ(record->width, 64);
    EXPECT_FLOAT_EQ(record->inverseTextureHeight, 1.0f / 32);
    EXPECT_EQ(GR_Texture_GetPage(page, 0, 1, 0, 1), nullptr);
    EXPECT_FALSE(GR_Texture_Draw(page, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0));
    const TPageEntry* live = GR_TPE_FromValue(reinterpret_cast<uintptr_t>(file.data() + g_RunnerData.texturePageItems.At(0)));
    ASSERT_NE(live, nullptr) << "the TPAG record is a live item";
    EXPECT_EQ(live->texturePage, page);
    EXPECT_FALSE(GR_Texture_DrawItem(const_cast<TPageEntry*>(live), 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0));
    GRItemGeneralRun run;
    EXPECT_FALSE(GR_Texture_BeginItemGeneralRun(const_cast<TPageEntry*>(live), 0, 1.0, &run))
        << "a run leaves a page that is not loaded to the draws that ask after it";
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
}

// A run of general draws of one item (a line of glyphs) puts the same vertices in the batch, to the
// bit, as the general draws one by one: turned or not (an angle under the general draw's threshold
// counts as none), any alpha (0 too, where the draws may leave the quads out), corner ids, parts the
// trim cuts and parts off the image; and so do the run's parts reserved together, after a quad
// already pending.
TEST_F(TexturePage, ItemRunDrawsAsTheGeneralDraws)
{
    const int32_t page = Solid(64, 32);
    struct Part
    {
        float left, top, width, height, x, y;
    };
    const Part parts[] = {{0, 0, 6, 8, 10.5f, 20.25f},   // cut by the trim on both sides
                          {4, 5, 5, 5, 31.7f, 19.9f},    // inside the image
                          {14, 0, 3, 6, 0, 0},           // right of the image: nothing
                          {2, 6, 20, 20, 57.1f, 40.3f}}; // cut to the image's size
    struct Case
    {
        float angle;
        double alpha;
        bool cornerIds;
        float xScale, yScale;
    };
    const Case cases[] = {{0, 1.0, false, 1, 1},           {0.00005f, 0.5, false, 2, 3},
                          {0.7f, 0.25, true, 1.5f, 0.75f}, {-2.9f, 0.002, false, 0.4f, 1},
                          {3.1f, 1.7, true, 1, -1},        {0.3f, 0.0, false, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        GR_SetCornerIdOption(c.cornerIds);
        TPageEntry item{20, 2, 10, 12, 3, 4, 10, 12, 16, 18, static_cast<int16_t>(page)};
        for (const Part& p : parts)
            ASSERT_TRUE(GR_Texture_DrawItemGeneral(&item, 0x102030, 0x405060, 0x708090, 0xA0B0C0, p.left, p.top,
                                                   p.width, p.height, p.x, p.y, c.xScale, c.yScale, c.angle,
                                                   c.alpha));
        const std::vector<GRVertex24> single = Pending();
        GR_Batch_Flush();
        GRItemGeneralRun run;
        ASSERT_TRUE(GR_Texture_BeginItemGeneralRun(&item, c.angle, c.alpha, &run));
        for (const Part& p : parts)
            GR_Texture_DrawItemGeneralRun(run, 0x102030, 0x405060, 0x708090, 0xA0B0C0, p.left, p.top, p.width,
                                          p.height, p.x, p.y, c.xScale, c.yScale);
        const std::vector<GRVertex24> inRun = Pending();
        GR_Batch_Flush();
        std::vector<GRItemRunPart> together;
        for (const Part& p : parts)
            together.push_back({0x102030, 0x405060, 0x708090, 0xA0B0C0, p.left, p.top, p.width, p.height, p.x, p.y});
        ASSERT_TRUE(GR_Texture_DrawItemGeneral(&item, 0x102030, 0x405060, 0x708090, 0xA0B0C0, 4, 5, 5, 5, 1, 2,
                                               c.xScale, c.yScale, c.angle, c.alpha));
        const size_t before = Pending().size();
        GR_Texture_DrawItemGeneralRunParts(run, together.data(), static_cast<int32_t>(together.size()), c.xScale,
                                           c.yScale);
        const std::vector<GRVertex24> reserved = Pending();
        GR_Batch_Flush();
        if (c.alpha > 0)
        {
            ASSERT_EQ(single.size(), 18u) << "three quads drawn, one part off the image";
        }
        ASSERT_EQ(inRun.size(), single.size());
        EXPECT_EQ(std::memcmp(inRun.data(), single.data(), single.size() * sizeof(GRVertex24)), 0);
        ASSERT_EQ(reserved.size(), before + single.size());
        EXPECT_EQ(std::memcmp(reserved.data() + before, single.data(), single.size() * sizeof(GRVertex24)), 0);
    }
    GR_SetCornerIdOption(false);
}

TEST_F(TexturePage, TxtrLoadChecksItsReferences)
{
    struct Case
    {
        const char* what;
        void (*build)(datafile::Writer&);
        const char* message; // null: the load succeeds
    } cases[] = {
        {"image bytes outside the file",
         [](datafile::Writer& w)
         {
             datafile::TextureEntry e;
             e.image = {1, 2, 3, 4};
             e.dataOffset = 0x7FFFFF00u;
             w.TPAG({});
             w.TXTR({e});
         },
         "texture entry 0: its 4 image bytes at 2147483392 lie outside the file"},
        {"byte count past the end",
         [](datafile::Writer& w)
         {
             datafile::TextureEntry e;
             e.image = {1, 2, 3, 4};
             e.byteCount = 0x10000;
             w.TPAG({});
             w.TXTR({e});
         },
         "image bytes at"},
        {"an entry outside the file",
         [](datafile::Writer& w)
         {
             w.TPAG({});
             w.BeginChunk("TXTR");
             w.U32(1);
             w.U32(0x7FFFFFF0u);
             w.EndChunk();
         },
         "texture entry 0 lies outside the file"},
        {"a TPAG record outside the file",
         [](datafile::Writer& w)
         {
             w.BeginChunk("TPAG");
             w.U32(1);
             w.U32(0x7FFFFFF0u);
             w.EndChunk();
             w.TXTR({});
         },
         "texture page item 0 lies outside the file"},
        {"an item naming no entry",
         [](datafile::Writer& w)
         {
             datafile::TexturePageItem item;
             item.page = 3;
             w.TPAG({item});
             w.TXTR({});
         },
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ConsoleCapture console;
        datafile::Writer w;
        w.GEN8({});
        c.build(w);
        const std::vector<uint8_t> file = w.Finish();
        const bool loaded = testgame::Load(file, testgame::Textures);
        if (c.message == nullptr)
        {
            EXPECT_TRUE(loaded) << console.Output();
            EXPECT_TRUE(console.Contains("what!!!!\n"));
        }
        else
        {
            EXPECT_FALSE(loaded);
            EXPECT_TRUE(console.Contains(c.message)) << console.Output();
        }
        testgame::Remove();
    }
}

TEST_F(TexturePage, WhitePageAndBlankPages)
{
    const CTexturePage* white = GR_Texture_Find(GR_GetWhitePage());
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->width, 1);
    EXPECT_EQ(GR_GetWhitePageTexture(), white->texture);
    GR_Draw_Rectangle(false, 0, 0, 4, 4);
    EXPECT_EQ(GR_Batch_GetPendingCount() > 0, true);
    EXPECT_EQ(DrawTest_Frame().Pixel(1, 1), 0xFF000000u) << "the draw colour (black) over the white page";

    const uint8_t alpha[4] = {0, 85, 170, 255};
    const int32_t glyphs = GR_Texture_CreateFromAlpha8(2, 2, alpha);
    ASSERT_GE(glyphs, 0);
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(GR_Texture_Find(glyphs)->texture->pixels);
    EXPECT_EQ(pixels[1], 0x55FFFFFFu);
    const int32_t target = GR_Texture_CreateBlank(8, 4, true, false, 6);
    EXPECT_NE(GR_Texture_Find(target)->texture->framebuffer, TEXTURE_NO_NAME);
    EXPECT_DOUBLE_EQ(GR_Texture_GetTexelWidth(target), 1.0);
    EXPECT_DOUBLE_EQ(GR_Texture_GetTexelWidth(-1), 1.0);
    EXPECT_TRUE(GR_Texture_IsFormatSupported(11));
    EXPECT_FALSE(GR_Texture_IsFormatSupported(7));
}
} // namespace
