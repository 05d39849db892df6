// Text drawing on the batch and on pixels read back: line placement and alignment, kerning, corner
// colours and ids, the ascender offset, and glyphs from a data-file font and the built-in font.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawTest.h"
#include "Extension/Extension_Colour.h"
#include "FontFixture.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

namespace
{
using datafile::FontEntry;
using fonttest::Glyph;

// A glyph placed on the page at (x, y).
datafile::FontGlyphEntry FontDrawGlyph(uint16_t c, int16_t x, int16_t y, int16_t w, int16_t h, int16_t shift,
                                       int16_t offset, std::vector<std::pair<int16_t, int16_t>> kerning = {})
{
    datafile::FontGlyphEntry g = Glyph(c, shift, h, std::move(kerning));
    g.x = x;
    g.y = y;
    g.width = w;
    g.offset = offset;
    return g;
}

// A 32 x 32 page: white where glyph 'A' (2, 2, 4 x 21) lies, clear elsewhere. Font 0: A, B and V
// (V kerned -2 after A), line height 21; font 1: the same with ascender offset 4.
class FontDraw : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
        std::vector<uint8_t> rgba(32 * 32 * 4, 0);
        for (int32_t y = 2; y < 23; ++y)
            for (int32_t x = 2; x < 6; ++x)
                std::fill_n(rgba.begin() + (y * 32 + x) * 4, 4, 255);
        FontEntry f = fonttest::Font("fnt_draw", {FontDrawGlyph('A', 2, 2, 4, 21, 7, 1),
                                                 FontDrawGlyph('B', 2, 2, 4, 21, 7, 1),
                                                 FontDrawGlyph('V', 2, 2, 4, 21, 7, 1, {{'A', -2}})});
        FontEntry raised = f;
        raised.name = "fnt_raised";
        raised.ascenderOffset = 4;
        ASSERT_TRUE(m_fonts.LoadOnPage({f, raised}, rgba, 32, 32));
        GR_Text_SetFont(0);
        GR_Text_SetHAlign(0);
        GR_Text_SetVAlign(0);
        GR_SetColour(0xFFFFFF);
        GR_Batch_Flush();
    }
    void TearDown() override
    {
        GR_Batch_Flush();
        GR_Text_Free();
        testgame::Remove();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }
    // The left and top of each glyph quad in the batch, then empties the batch.
    static std::vector<std::pair<float, float>> Quads()
    {
        const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
        std::vector<std::pair<float, float>> out;
        for (size_t i = 0; i + 6 <= v.size(); i += 6)
            out.emplace_back(std::min({v[i].x, v[i + 1].x, v[i + 2].x, v[i + 4].x}),
                             std::min({v[i].y, v[i + 1].y, v[i + 2].y, v[i + 4].y}));
        GR_Batch_Reset();
        return out;
    }
    fonttest::LoadedFonts m_fonts;
};

TEST_F(FontDraw, VerticalAlignmentMovesTheLinesUp)
{
    struct Case
    {
        int32_t vAlign;
        int32_t separation;
        float drawUp, colourUp;
    };
    const Case cases[] = {
        {1, 21, 31, 31}, {2, 21, 63, 63}, {1, 30, 40, 45}, {2, 30, 81, 90}, {0, 30, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.vAlign << " " << c.separation);
        GR_Text_SetVAlign(c.vAlign);
        GR_Text_Draw("A\nA\nA", c.separation, -1, 50, 100);
        std::vector<std::pair<float, float>> q = Quads();
        ASSERT_EQ(q.size(), 3u);
        EXPECT_FLOAT_EQ(q[0].second, 100 - c.drawUp - 1);
        EXPECT_FLOAT_EQ(q[2].second - q[0].second, 2.0f * static_cast<float>(c.separation));
        GR_Text_DrawColour("A\nA\nA", c.separation, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 50, 100, 1);
        q = Quads();
        ASSERT_EQ(q.size(), 3u);
        EXPECT_FLOAT_EQ(q[0].second, 100 - c.colourUp - 1);
    }
}

TEST_F(FontDraw, CentringMovesByHalfTheWidth)
{
    GR_Text_SetHAlign(1);
    GR_Text_Draw("A", -1, -1, 50, 10); // width 7: 3 to the left
    EXPECT_FLOAT_EQ(Quads()[0].first, 50 - 3 + 1 - 1);
    GR_Text_DrawTransformed("A", -1, -1, 50, 10, 2, 1, 0); // 3.5 x 2 to the left
    EXPECT_FLOAT_EQ(Quads()[0].first, 50 - 7 + 2 * (1 - 1));
    GR_Text_SetHAlign(2);
    GR_Text_Draw("AB", -1, -1, 50, 10);
    EXPECT_FLOAT_EQ(Quads()[0].first, 50 - 14);
}

TEST_F(FontDraw, KerningMovesThePenInTheDrawOnly)
{
    GR_Text_Draw("AV", -1, -1, 10, 10);
    const float afterA = Quads()[1].first;
    GR_Text_Draw("BV", -1, -1, 10, 10);
    const float afterB = Quads()[1].first;
    EXPECT_FLOAT_EQ(afterB - afterA, 2.0f);
    EXPECT_EQ(GR_Text_StringWidth("AV", -1), GR_Text_StringWidth("BV", -1));
    GR_Text_DrawTransformed("AV", -1, -1, 10, 10, 3, 1, 0);
    const float turnedA = Quads()[1].first;
    GR_Text_DrawTransformed("BV", -1, -1, 10, 10, 3, 1, 0);
    EXPECT_FLOAT_EQ(Quads()[1].first - turnedA, 6.0f); // times the horizontal scale
}

TEST_F(FontDraw, CornerColoursMergeAlongTheLine)
{
    const uint32_t c1 = 0x0000FF, c2 = 0x00FF00, c3 = 0xFF0000, c4 = 0x808080;
    GR_Text_DrawColour("AB", -1, -1, c1, c2, c3, c4, 10, 10, 1);
    const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
    GR_Batch_Reset();
    ASSERT_EQ(v.size(), 12u);
    auto rgb = [](uint32_t c) { return c & 0xFFFFFF; };
    // Glyph 1 spans [7, 14) of the 14-pixel line: top-left merges at 0.5, top-right at 1.
    EXPECT_EQ(rgb(v[6].colour), Colour_Merge(c1, c2, 0.5f));
    EXPECT_EQ(rgb(v[7].colour), Colour_Merge(c1, c2, 1.0f));
    EXPECT_EQ(rgb(v[8].colour), Colour_Merge(c4, c3, 1.0f));
    EXPECT_EQ(rgb(v[10].colour), Colour_Merge(c4, c3, 0.5f));
    EXPECT_EQ(rgb(v[0].colour), c1);
}

// Lines whose top and bottom edges have one colour each (the common case) against lines that
// merge along the line: every corner of both glyphs is the merge of its edge's two colours at the
// corner's place, the colour's alpha byte dropped, whichever way it is worked out.
TEST_F(FontDraw, EveryCornerIsItsEdgesMergeAtItsPlace)
{
    struct Case
    {
        const char* what;
        uint32_t c1, c2, c3, c4;
    } const cases[] = {
        {"one colour", 0x123456, 0x123456, 0x123456, 0x123456},
        {"one colour with alpha bits", 0xFF1A1A1A, 0xFF1A1A1A, 0xFF1A1A1A, 0xFF1A1A1A},
        {"top and bottom apart", 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000},
        {"odd channels", 0x01FE7F, 0x01FE7F, 0x80FF01, 0x80FF01},
        {"only the top merges", 0x0000FF, 0x00FF00, 0x808080, 0x808080},
        {"only the bottom merges", 0x808080, 0x808080, 0xFF0000, 0x0000FF},
    };
    const auto rgb = [](uint32_t c) { return c & 0xFFFFFF; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GR_Text_DrawColour("AB", -1, -1, c.c1, c.c2, c.c3, c.c4, 10, 10, 1);
        const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
        GR_Batch_Reset();
        ASSERT_EQ(v.size(), 12u);
        // Glyph g spans [g / 2, (g + 1) / 2) of the line; its corners 0 to 3 lie at vertices 0, 1, 2, 4.
        for (int g = 0; g < 2; ++g)
        {
            const float t0 = 0.5f * static_cast<float>(g), t1 = t0 + 0.5f;
            const GRVertex24* q = &v[static_cast<size_t>(6 * g)];
            EXPECT_EQ(rgb(q[0].colour), Colour_Merge(c.c1, c.c2, t0)) << "glyph " << g;
            EXPECT_EQ(rgb(q[1].colour), Colour_Merge(c.c1, c.c2, t1)) << "glyph " << g;
            EXPECT_EQ(rgb(q[2].colour), Colour_Merge(c.c4, c.c3, t1)) << "glyph " << g;
            EXPECT_EQ(rgb(q[4].colour), Colour_Merge(c.c4, c.c3, t0)) << "glyph " << g;
        }
    }
}

// Each line of a text spreads the corner colours over its own width, in the straight and the
// transformed draw and whatever the alignment: the single glyph of the short second line ends at
// the right edge's colour, not half way along the first line's.
TEST_F(FontDraw, EachLineMergesAlongItsOwnWidth)
{
    struct Case
    {
        const char* what;
        bool transformed;
        int32_t hAlign;
    } const cases[] = {
        {"straight, left", false, 0},
        {"straight, centred", false, 1},
        {"transformed, left", true, 0},
        {"transformed, right", true, 2},
    };
    const uint32_t c1 = 0x0000FF, c2 = 0x00FF00, c3 = 0xFF0000, c4 = 0x808080;
    const auto rgb = [](uint32_t c) { return c & 0xFFFFFF; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GR_Text_SetHAlign(c.hAlign);
        if (c.transformed)
            GR_Text_DrawTransformedColour("AB\nA", -1, -1, c1, c2, c3, c4, 10, 10, 1, 1, 0, 1);
        else
            GR_Text_DrawColour("AB\nA", -1, -1, c1, c2, c3, c4, 10, 10, 1);
        const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
        GR_Batch_Reset();
        ASSERT_EQ(v.size(), 18u);
        // The first line's second glyph spans [0.5, 1) of its line; the second line's glyph all of its own.
        EXPECT_EQ(rgb(v[6].colour), Colour_Merge(c1, c2, 0.5f));
        EXPECT_EQ(rgb(v[12].colour), c1);
        EXPECT_EQ(rgb(v[13].colour), Colour_Merge(c1, c2, 1.0f));
        EXPECT_EQ(rgb(v[14].colour), Colour_Merge(c4, c3, 1.0f));
    }
    GR_Text_SetHAlign(0);
}

TEST_F(FontDraw, CornerIdsMarkTheQuadCorners)
{
    GR_SetCornerIdOption(true);
    GR_Text_Draw("A", -1, -1, 10, 10);
    const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
    GR_Batch_Reset();
    GR_SetCornerIdOption(false);
    ASSERT_EQ(v.size(), 6u);
    const uint32_t corners[6] = {0, 1, 2, 2, 3, 0};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(v[i].colour & 0x010001u, (corners[i] & 1) | ((corners[i] >> 1) << 16)) << i;
}

TEST_F(FontDraw, TheAscenderOffsetRaisesGlyphsExceptInThePlainElementDraw)
{
    struct Draw
    {
        const char* name;
        void (*draw)();
        float raise;
    };
    const Draw draws[] = {
        {"draw", [] { GR_Text_Draw("A", -1, -1, 10, 50); }, 4},
        {"transformed", [] { GR_Text_DrawTransformed("A", -1, -1, 10, 50, 1, 1, 0); }, 4},
        {"colour", [] { GR_Text_DrawColour("A", -1, -1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 10, 50, 1); }, 4},
        {"element",
         []
         {
             TStringList lines;
             GR_Text_LayoutElement("A", &lines, 100, 100, 0, false, nullptr, nullptr, 0, 0, 0);
             GR_Text_DrawElement(&lines, nullptr, false, 10, 50, 0);
         },
         0},
    };
    for (const Draw& d : draws)
    {
        SCOPED_TRACE(d.name);
        GR_Text_SetFont(0);
        d.draw();
        const float plain = Quads()[0].second;
        GR_Text_SetFont(1);
        d.draw();
        EXPECT_FLOAT_EQ(plain - Quads()[0].second, d.raise);
    }
}

TEST_F(FontDraw, GlyphsOfADataFileFontReachThePixels)
{
    GR_Draw_Clear(0);
    GR_Text_Draw("A", -1, -1, 20, 30);
    const host::FrameImage frame = DrawTest_Frame();
    // The glyph's 4 x 21 white block at pen + offset.
    EXPECT_TRUE(GLTest_RegionIs(frame, 21, 30, 4, 21, 0xFFFFFFFF));
    EXPECT_TRUE(GLTest_RegionIs(frame, 26, 30, 3, 21, 0));
    EXPECT_TRUE(GLTest_RegionIs(frame, 21, 52, 4, 3, 0));
}

TEST_F(FontDraw, TheBuiltInFontDrawsItsGlyphs)
{
    GR_Text_SetFont(-1);
    GR_Draw_Clear(0);
    GR_Text_Draw("HI", -1, -1, 20, 30);
    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame);
    // Each glyph lights pixels within its 9 x 21 cell and nothing lies beyond the line.
    for (int32_t cell = 0; cell < 2; ++cell)
    {
        int32_t lit = 0;
        for (int32_t y = 30; y < 51; ++y)
            for (int32_t x = 20 + 9 * cell; x < 29 + 9 * cell; ++x)
                lit += (frame.Pixel(x, y) & 0xFF) > 128 ? 1 : 0;
        EXPECT_GT(lit, 10) << cell;
    }
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 30, 20, 21, 0));
}
} // namespace
