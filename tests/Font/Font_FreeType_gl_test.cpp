// Run-time fonts through FreeType: the glyph table and kerning from the face, a missing file, the
// glyph cache (coverage as FreeType renders it, reuse of the oldest cell, flushes only for cells
// drawn this frame, growth resets), the distance-field switches, and the SDF shaders.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "DrawTest.h"
#include "FontFixture.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "SaveArea.h"
#include "ScriptTest.h"
#include "Code/Code_Error.h"

namespace
{
// SetUp copies this file into the save area, and FreeTypeReference opens it directly, so the font
// under test and the reference use the same outlines.
constexpr const char* kFreeTypeFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// FreeType's own rendering of one glyph, for comparison.
struct FreeTypeReference
{
    // FT_Set_Char_Size takes the size in 1/64 point, hence the factor 64: 11 becomes 704. A width
    // of 0 means the same as the height. At 96 dpi, 11 pt is 11 * 96 / 72, about 14.7 pixels per
    // em, and 24 pt is 32 pixels. A comparison holds only if this size equals the one given to
    // Font_AddFreeType.
    FreeTypeReference(float size)
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFreeTypeFontFile, 0, &face);
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 96, 96);
    }
    ~FreeTypeReference()
    {
        // FT_Done_FreeType also destroys the faces still open in the library, so the face has to
        // go first; in the other order it would be released twice.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// DejaVu Sans in the save area; page size 1024 unless a case sets it.
class FreeTypeFonts : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // Text positions have to be frame pixels one to one, since the tests look up a glyph drawn
        // at (40, 40) by adding its pixel offsets to 40.
        GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
        // Filtering would mix neighbouring texels, and the coverage comparison tolerates a
        // difference of just one level.
        GR_Texture_SetInterpolation(0);
        // Without options, copy_file throws if the target already exists, so the save area must
        // not hold the font yet. The tests then load it by its bare name.
        std::filesystem::copy_file(kFreeTypeFontFile, m_area.SavePath("DejaVuSans.ttf"));
        Font_Init();
        GR_Text_SetFontTexturePageSize(GR_FONT_TEXTURE_PAGE_SIZE_DEFAULT);
        // White text on a black clear makes a colour channel read back as the glyph's coverage.
        GR_SetColour(0xFFFFFF);
    }
    void TearDown() override
    {
        // Pending draws are sent while the fonts and textures they refer to still exist; the lines
        // below release those.
        GR_Batch_Flush();
        GR_Text_Free();
        Font_Free();
        // The cache test sets the page size to 64 and 1024, so the default is put back for
        // whatever runs next.
        GR_Text_SetFontTexturePageSize(GR_FONT_TEXTURE_PAGE_SIZE_DEFAULT);
        GR_Texture_FreeAll();
        DrawTest::TearDown();
    }
    static std::vector<uint32_t> Codes(const std::string& s) { return fonttest::Codes(s); }
    SaveArea m_area;
};

TEST_F(FreeTypeFonts, TheFaceGivesTheGlyphTableAndPairKerning)
{
    const int32_t index = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 11);
    ASSERT_GE(index, 0);
    EXPECT_STREQ(Font_GetName(index), "__newfont0");
    CFont* font = Font_Data(index);
    ASSERT_TRUE(font->IsFreeType());
    // The requested range of 32 to 128 does not cut the glyph table: the count covers far more
    // characters than those 97.
    EXPECT_GT(font->glyphCount, 1000);
    const FontGlyph* v = font->FindGlyph('V', false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, -1); // not cached until drawn
    bool pair = false;
    // A kerning record names the other character of its pair. The loop ends with pair true only if
    // a record for 'A' exists and its amount is -1 pixel at this size.
    for (uint16_t k = 0; k < v->kerningCount; ++k)
        if (v->Kerning()[k].character == 'A') pair = v->Kerning()[k].amount == -1;
    EXPECT_TRUE(pair);
    // A space has no ink, so its width is 0, but its shift still has to move the pen.
    EXPECT_EQ(font->FindGlyph(' ', false)->width, 0);
    EXPECT_GT(font->FindGlyph(' ', false)->shift, 0);

    // Kerning is gathered for characters up to 255 only; the glyphs go on beyond.
    const int32_t wide = Font_AddFreeType("DejaVuSans.ttf", false, false, 0, 1000, 11);
    CFont* all = Font_Data(wide);
    EXPECT_EQ(all->GetLast(), 255);
    // 0x416 is 1046, above both the reported last character, 255, and the requested 1000. The
    // character is compared as well because a failed lookup can answer with the font's box glyph
    // instead of null.
    ASSERT_NE(all->FindGlyph(0x416, false), nullptr);
    EXPECT_EQ(all->FindGlyph(0x416, false)->character, 0x416);
    int32_t kernedAbove = 0;
    for (int32_t i = 0; i < all->glyphCount; ++i)
        kernedAbove += all->glyphs[i]->character > 255 && all->glyphs[i]->kerningCount > 0 ? 1 : 0;
    EXPECT_EQ(kernedAbove, 0);
}

TEST_F(FreeTypeFonts, AMissingFileAddsNothing)
{
    // The capture has to exist before the call whose console line is checked. The failure returns
    // -1 and takes no slot, so the count stays 0.
    ConsoleCapture console;
    EXPECT_EQ(Font_AddFreeType("nowhere.ttf", false, false, 32, 128, 11), -1);
    EXPECT_EQ(Font_GetCount(), 0);
    EXPECT_TRUE(console.Contains("FreeType :: unable to find font file nowhere.ttf\n")) << console.Output();
}

TEST_F(FreeTypeFonts, GlyphCoverageLandsWhereFreeTypePutsIt)
{
    const int32_t index = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 11);
    GR_Text_SetFont(index);
    GR_Draw_Clear(0);
    GR_Text_Draw("g", -1, -1, 40, 40);
    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame);
    // The size must match the 11 passed to Font_AddFreeType above, or the two bitmaps would differ
    // in shape.
    FreeTypeReference ref(11);
    ASSERT_EQ(FT_Load_Char(ref.face, 'g', FT_LOAD_DEFAULT), 0);
    ASSERT_EQ(FT_Render_Glyph(ref.face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_GlyphSlot slot = ref.face->glyph;
    // Metrics are in 1/64 pixel, and (v + 63) >> 6 rounds up to whole pixels: 64 gives 1, 65 gives
    // 2. For the top, an ascender of 896 and a bearing of 512 leave 384, which is 6 pixels, so the
    // bitmap starts at row 46.
    const int32_t left = 40 + static_cast<int32_t>((slot->metrics.horiBearingX + 63) >> 6);
    const int32_t top =
        40 + std::max<int32_t>(0, static_cast<int32_t>((ref.face->size->metrics.ascender - slot->metrics.horiBearingY + 63) >> 6));
    // The inked count guards against an empty bitmap, for which the largest difference would be 0
    // and the test would pass without comparing anything.
    int32_t worst = 0, inked = 0;
    for (uint32_t r = 0; r < slot->bitmap.rows; ++r)
        for (uint32_t c = 0; c < slot->bitmap.width; ++c)
        {
            // Rows are pitch bytes apart, which may be more than the bitmap's width, so the index
            // must not be built from the width.
            const int32_t expected = slot->bitmap.buffer[r * static_cast<uint32_t>(slot->bitmap.pitch) + c];
            const int32_t got = static_cast<int32_t>(frame.Pixel(left + static_cast<int32_t>(c), top + static_cast<int32_t>(r)) & 0xFF);
            worst = std::max(worst, std::abs(expected - got));
            inked += expected > 0 ? 1 : 0;
        }
    EXPECT_GT(inked, 20);
    // One level out of 255 is left for rounding on the way through the texture and blending.
    EXPECT_LE(worst, 1);
}

TEST_F(FreeTypeFonts, TheCacheReusesTheOldestCellAndFlushesOnlyForThisFrame)
{
    // A 64-pixel page cannot hold 26 letters at this size. The two assertions on the cell count
    // confirm it: more than one cell, but fewer than 26.
    GR_Text_SetFontTexturePageSize(64);
    const int32_t index = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 11);
    CFont* font = Font_Data(index);
    GR_Text_SetFont(index);
    const char* text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The first frame settles the largest glyph size (and so the cells).
    Start_Frame();
    GR_Text_Draw(text, -1, -1, 0, 0);
    GR_Batch_Flush();
    End_Frame(0);
    const int32_t cells = font->cache.CellCount();
    ASSERT_GT(cells, 1);
    ASSERT_LT(cells, 26);

    Start_Frame();
    GR_Draw_Clear(0);
    // The clear is sent before the counter is read, so it cannot be counted among the flushes
    // caused by the text.
    GR_Batch_Flush();
    const int32_t before = GR_Batch_GetStats().batches;
    GR_Text_Draw(text, -1, -1, 0, 40);
    // The difference is taken before DrawTest_Frame, so the batch still pending after the last
    // letter is not part of it.
    const int32_t flushes = GR_Batch_GetStats().batches - before;
    const host::FrameImage thrashed = DrawTest_Frame();
    End_Frame(0);
    // The first `cells` glyphs take cells last drawn in the earlier frame; every later one reuses a
    // cell drawn in this frame.
    EXPECT_EQ(flushes, 26 - cells);
    EXPECT_EQ(font->cache.CellCount(), cells);

    // The same line from a cache large enough for all of it looks the same.
    GR_Text_SetFontTexturePageSize(1024);
    const int32_t roomy = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 11);
    GR_Text_SetFont(roomy);
    Start_Frame();
    GR_Draw_Clear(0);
    GR_Text_Draw(text, -1, -1, 0, 40);
    const host::FrameImage reference = DrawTest_Frame();
    End_Frame(0);
    int32_t differing = 0;
    // The line is drawn at y = 40, so rows 30 to 69 contain it with some margin. A flush that came
    // too late would show here as a wrong letter.
    for (int32_t y = 30; y < 70; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            differing += thrashed.Pixel(x, y) != reference.Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    if (differing != 0)
    {
        GLTest_WritePng(thrashed, "thrashed");
        GLTest_WritePng(reference, "reference");
    }
}

// Each glyph that needs a larger cell than any before it uncaches every glyph; one that fits keeps
// them.
TEST_F(FreeTypeFonts, ALargerGlyphResetsTheCache)
{
    const int32_t index = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 11);
    CFont* font = Font_Data(index);
    // The order mixes small and large shapes so that both outcomes occur; the two checks after the
    // loop fail if one of them never does.
    const std::string glyphs = "i.oWag|l@x";
    int32_t grew = 0, kept = 0;
    for (size_t n = 0; n < glyphs.size(); ++n)
    {
        // The maxima are noted before the lookup. Passing true to FindGlyph caches the glyph and
        // may raise them; passing false, as in the checks below, just reads the state.
        const int32_t w = font->cache.maxGlyphWidth, h = font->cache.maxGlyphHeight;
        font->FindGlyph(static_cast<uint8_t>(glyphs[n]), true);
        const bool larger = font->cache.maxGlyphWidth != w || font->cache.maxGlyphHeight != h;
        for (size_t k = 0; k < n; ++k)
        {
            const FontGlyph* earlier = font->FindGlyph(static_cast<uint8_t>(glyphs[k]), false);
            // This checks both directions at once: after growth the earlier glyphs must have lost
            // their place (x is -1), and without growth they must have kept it.
            EXPECT_EQ(earlier->x == -1, larger) << glyphs[n] << " after " << glyphs[k];
        }
        // The glyph that caused the reset must itself be in the cache afterwards.
        EXPECT_NE(font->FindGlyph(static_cast<uint8_t>(glyphs[n]), false)->x, -1) << glyphs[n];
        // The first glyph has no earlier ones to check, so it counts as neither.
        if (n > 0) (larger ? grew : kept) += 1;
        // Re-cache what the reset dropped, so the next step starts with everything cached.
        for (size_t k = 0; k < n; ++k)
            font->FindGlyph(static_cast<uint8_t>(glyphs[k]), true);
    }
    EXPECT_GT(grew, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(FreeTypeFonts, AGlyphAboveTheAscenderGetsANegativeOffset)
{
    const int32_t index = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 11);
    CFont* font = Font_Data(index);
    FreeTypeReference ref(11);
    uint32_t tall = 0;
    // Finds the first character that rises more than one pixel (64 units) above the ascender. The
    // margin matters because offsets round up: with an ascender of 896, a bearing of 930 gives
    // (-34 + 63) >> 6 = 0, while 961 gives (-65 + 63) >> 6 = -1. Characters with glyph index 0 are
    // passed over, as the face has no glyph for them.
    for (FT_ULong c = 0xC0; c < 0x2000 && tall == 0; ++c)
        if (FT_Get_Char_Index(ref.face, c) != 0 && FT_Load_Char(ref.face, c, FT_LOAD_DEFAULT) == 0 &&
            ref.face->glyph->metrics.horiBearingY > ref.face->size->metrics.ascender + 64)
            tall = static_cast<uint32_t>(c);
    ASSERT_NE(tall, 0u);
    const FontGlyph* g = font->FindGlyph(tall, true);
    ASSERT_NE(g, nullptr);
    EXPECT_LT(g->yOffset, 0) << tall;
    // An ordinary letter stays below the ascender and must not be shifted.
    EXPECT_EQ(font->FindGlyph('a', true)->yOffset, 0);
}

TEST_F(FreeTypeFonts, TheSpreadResetsTheCacheOnlyInSDFMode)
{
    const int32_t index = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 11);
    CFont* font = Font_Data(index);
    font->FindGlyph('A', true);
    // With the distance field off, the cached bitmap does not depend on the spread, so it stays
    // valid. The value is still kept and applies once the mode is switched on below.
    font->SetSDFSpread(12);
    EXPECT_NE(font->FindGlyph('A', false)->x, -1);
    font->SetSDFEnabled(true);
    // A cached coverage bitmap cannot serve as a distance field, so the switch has to drop it.
    EXPECT_EQ(font->FindGlyph('A', false)->x, -1);
    const FontGlyph* sdf = font->FindGlyph('A', true);
    EXPECT_NE(sdf->x, -1);
    EXPECT_GT(sdf->width, 12); // the field reaches the spread beyond the outline
    font->SetSDFSpread(6);
    EXPECT_EQ(font->FindGlyph('A', false)->x, -1);
}

// ---- distance-field fonts through the game's shaders -------------------------------------------

constexpr const char* kSDFVertex = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 qf_Matrices[5];
varying vec4 v_colour;
varying vec2 v_uv;
void main()
{
    gl_Position = qf_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
    v_uv = in_TextureCoord;
}
)";
// The field is 0.5 on the edge and grows inwards: the plain shader fills what lies inside.
constexpr const char* kSDFPlain = R"(precision mediump float;
varying vec4 v_colour;
varying vec2 v_uv;
uniform sampler2D qf_BaseTexture;
void main()
{
    float d = texture2D(qf_BaseTexture, v_uv).a;
    gl_FragColor = d >= 0.5 ? v_colour : vec4(0.0);
}
)";
// Later conditions overwrite earlier ones, so the core wins over the outline and the outline over
// the glow. With an outline threshold of 0.3 and a core threshold of 0.5, a texel of 0.4 takes the
// outline colour and one of 0.6 the core colour. The text colour tints the core alone.
constexpr const char* kSDFEffect = R"(precision mediump float;
varying vec4 v_colour;
varying vec2 v_uv;
uniform sampler2D qf_BaseTexture;
uniform float qf_SDF_DrawGlow;
uniform vec2 qf_SDF_Glow_MinMax;
uniform vec4 qf_SDF_Glow_Col;
uniform float qf_SDF_DrawOutline;
uniform float qf_SDF_Outline_Thresh;
uniform vec4 qf_SDF_Outline_Col;
uniform float qf_SDF_Core_Thresh;
uniform vec4 qf_SDF_Core_Col;
void main()
{
    float d = texture2D(qf_BaseTexture, v_uv).a;
    vec4 c = vec4(0.0);
    if (qf_SDF_DrawGlow > 0.5 && d >= qf_SDF_Glow_MinMax.x && d < qf_SDF_Glow_MinMax.y) c = qf_SDF_Glow_Col;
    if (qf_SDF_DrawOutline > 0.5 && d >= qf_SDF_Outline_Thresh) c = qf_SDF_Outline_Col;
    if (d >= qf_SDF_Core_Thresh) c = qf_SDF_Core_Col * v_colour;
    gl_FragColor = c;
}
)";
// Gives one flat colour from the lower limit upwards, with no fading, so pixels can be compared by
// exact value.
constexpr const char* kSDFBlur = R"(precision mediump float;
varying vec4 v_colour;
varying vec2 v_uv;
uniform sampler2D qf_BaseTexture;
uniform vec2 qf_SDF_Blur_MinMax;
uniform vec4 qf_SDF_Blur_Col;
void main()
{
    float d = texture2D(qf_BaseTexture, v_uv).a;
    gl_FragColor = d >= qf_SDF_Blur_MinMax.x ? qf_SDF_Blur_Col : vec4(0.0);
}
)";

datafile::ShaderEntry SDFShader(const char* name, const char* fragment)
{
    datafile::ShaderEntry e;
    e.name = name;
    e.vertex = kSDFVertex;
    e.fragment = fragment;
    // The names are those declared in kSDFVertex, which the three shaders share.
    e.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    return e;
}

// A large SDF font (24 pt) drawn through the three test shaders, blended as usual.
class SDFFonts : public FreeTypeFonts
{
  protected:
    void SetUp() override
    {
        FreeTypeFonts::SetUp();
        datafile::Writer w;
        w.GEN8({});
        w.SHDR({SDFShader("__kq_sdf_shader", kSDFPlain), SDFShader("__kq_sdf_effect_shader", kSDFEffect),
                SDFShader("__kq_sdf_blur_shader", kSDFBlur)});
        // The bytes are kept in a member so that they last as long as the test that uses the
        // loaded shaders.
        m_file = w.Finish();
        ASSERT_TRUE(testgame::Load(m_file, testgame::Shaders));
        // The shaders come from the file just loaded, so this has to follow the load.
        Font_InitSDFShaders();
        m_index = Font_AddFreeType("DejaVuSans.ttf", false, false, 32, 128, 24);
        ASSERT_GE(m_index, 0);
        font = Font_Data(m_index);
        // A font added through FreeType starts with plain coverage; the distance field has to be
        // switched on.
        font->SetSDFEnabled(true);
        GR_Text_SetFont(m_index);
    }
    void TearDown() override
    {
        // Drawing that may still need the shaders is sent first. Then the shader references are
        // dropped, the loaded game is removed, and the base class releases the fonts and textures.
        GR_Batch_Flush();
        Font_ForgetSDFShaders();
        testgame::Remove();
        FreeTypeFonts::TearDown();
    }
    // The glyph's coverage as FreeType renders it normally, at its place on the screen.
    std::vector<uint8_t> Coverage(uint32_t c, int32_t x, int32_t y) const
    {
        // The buffer has one byte per screen pixel and is 0 outside the glyph. The copy below does
        // not clip, so the position must leave the whole bitmap on the screen.
        std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight, 0);
        FreeTypeReference ref(24);
        FT_Load_Char(ref.face, c, FT_LOAD_DEFAULT);
        FT_Render_Glyph(ref.face->glyph, FT_RENDER_MODE_NORMAL);
        const FT_GlyphSlot slot = ref.face->glyph;
        const int32_t left = x + static_cast<int32_t>((slot->metrics.horiBearingX + 63) >> 6);
        const int32_t top = y + static_cast<int32_t>((ref.face->size->metrics.ascender - slot->metrics.horiBearingY + 63) >> 6);
        for (uint32_t r = 0; r < slot->bitmap.rows; ++r)
            for (uint32_t col = 0; col < slot->bitmap.width; ++col)
                out[static_cast<size_t>(top + static_cast<int32_t>(r)) * kWidth + static_cast<size_t>(left) + col] =
                    slot->bitmap.buffer[r * static_cast<uint32_t>(slot->bitmap.pitch) + col];
        return out;
    }
    // The distance in pixels from (x, y) to the nearest pixel of full coverage (up to `limit`).
    static int32_t Distance(const std::vector<uint8_t>& coverage, int32_t x, int32_t y, int32_t limit)
    {
        // The measure is the larger of the two axis offsets, so (2, 1) counts as 2. A pixel with
        // any coverage above 0 counts as a hit, edge pixels included. If nothing is found, the
        // result is the limit itself, so a result equal to the limit means nothing lies nearer
        // than that.
        int32_t best = limit;
        for (int32_t dy = -limit; dy <= limit; ++dy)
            for (int32_t dx = -limit; dx <= limit; ++dx)
            {
                const int32_t px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
                if (coverage[static_cast<size_t>(py) * kWidth + static_cast<size_t>(px)] > 0)
                    best = std::min(best, std::max(std::abs(dx), std::abs(dy)));
            }
        return best;
    }
    std::vector<uint8_t> m_file;
    int32_t m_index = -1;
    CFont* font = nullptr;
};

TEST_F(SDFFonts, ThePlainShaderFillsInsideTheEdgeOnly)
{
    GR_Draw_Clear(0);
    GR_Text_Draw("O", -1, -1, 40, 40);
    EXPECT_EQ(Font_GetSDFShaderKind(), -1); // restored after the lines
    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame);
    const std::vector<uint8_t> coverage = Coverage('O', 40, 40);
    // Pixels are sorted by FreeType's coverage: full coverage must be lit, and two or more pixels
    // away from any coverage must be dark. The rim in between is not judged, since a hard
    // threshold and antialiasing may disagree there.
    int32_t insideMissed = 0, outsideLit = 0, inside = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const bool lit = (frame.Pixel(x, y) & 0xFF) > 0;
            if (coverage[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] == 255)
            {
                ++inside;
                insideMissed += lit ? 0 : 1;
            }
            else if (Distance(coverage, x, y, 2) >= 2)
                outsideLit += lit ? 1 : 0;
        }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(insideMissed, 0);
    EXPECT_EQ(outsideLit, 0);
}

TEST_F(SDFFonts, TheOutlineEffectDrawsABandAroundTheCore)
{
    font->effects.enabled = true;
    font->effects.outlineEnable = true;
    font->effects.outlineDistance = 3;
    // Red is the low byte here, so 0x0000FF is red. The text colour is white, which leaves the
    // core colour unchanged in the shader's product.
    font->effects.coreColour = 0x0000FF;
    font->effects.outlineColour = 0x00FF00;
    GR_Draw_Clear(0);
    GR_Text_Draw("I", -1, -1, 40, 40);
    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame);
    const std::vector<uint8_t> coverage = Coverage('I', 40, 40);
    int32_t band = 0, coreRed = 0, farLit = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const uint32_t p = frame.Pixel(x, y) & 0xFFFFFF;
            const int32_t d = Distance(coverage, x, y, 6);
            if (coverage[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)] == 255) coreRed += p == 0x0000FF;
            // The outline is 3 pixels wide, but green is accepted from 1 to 4, because the
            // distance is counted in whole pixels from a soft edge.
            if (p == 0x00FF00 && d >= 1 && d <= 4) ++band;
            // With a limit of 6, reaching 6 means no covered pixel within 5, well beyond the
            // outline, so any colour there is stray.
            if (p != 0 && d >= 6) ++farLit;
        }
    EXPECT_GT(coreRed, 20);
    EXPECT_GT(band, 20);
    EXPECT_EQ(farLit, 0);
}

TEST_F(SDFFonts, ADropShadowIsDrawnFirstAtItsOffset)
{
    font->effects.enabled = true;
    font->effects.dropShadowEnable = true;
    font->effects.dropShadowOffsetX = 6;
    font->effects.dropShadowOffsetY = 0;
    font->effects.dropShadowColour = 0xFF0000;
    font->effects.coreColour = 0xFFFFFF;
    ASSERT_TRUE(Font_HasDropShadow(font, nullptr));
    GR_Draw_Clear(0);
    GR_Text_Draw("I", -1, -1, 40, 40);
    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame);
    // The shadow's expected place is the same glyph moved by the offset: 40 + 6 = 46 across,
    // unchanged down.
    const std::vector<uint8_t> glyph = Coverage('I', 40, 40), shadow = Coverage('I', 46, 40);
    int32_t shadowSeen = 0, glyphOnTop = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
        {
            const size_t i = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
            const uint32_t p = frame.Pixel(x, y) & 0xFFFFFF;
            // The glyph is tested first because it and its shadow can overlap. Shadow pixels count
            // only at two or more pixels from the glyph, which keeps its blended edge out of the
            // exact colour test.
            if (glyph[i] == 255) glyphOnTop += p == 0xFFFFFF; // the text covers its shadow
            else if (shadow[i] == 255 && Distance(glyph, x, y, 2) >= 2) shadowSeen += p == 0xFF0000;
        }
    EXPECT_GT(glyphOnTop, 20);
    EXPECT_GT(shadowSeen, 10);
}
// A script error raised while a pass has the distance-field shader set puts the shader and the
// sampler states back as the pass's end would.
TEST_F(SDFFonts, AScriptErrorInAPassRestoresTheShaderState)
{
    const uint32_t stage = static_cast<uint32_t>(Shader_GetBaseTextureStage());
    // Both states start at 0, so the 1 seen inside the scope shows that it changed state 0, and
    // the 0 seen afterwards shows that it was put back.
    g_RenderStateManager.SetSamplerState(stage, 0, 0);
    g_RenderStateManager.SetSamplerState(stage, 1, 0);
    const std::string error = ErrorOf(
        [&]
        {
            // The scope sets the shader for its lifetime: kind 0 inside, -1 when none is set. The
            // error leaves the lambda while the scope is still open, so the checks after the call
            // see what the error path restored.
            FontSDFShaderScope scope(font, false, nullptr);
            EXPECT_EQ(Font_GetSDFShaderKind(), 0);
            EXPECT_NE(Shader_GetCurrent(), nullptr);
            EXPECT_EQ(g_RenderStateManager.GetSamplerState(stage, 0), 1u);
            KQErrorText("raised in a pass");
        });
    // The text is searched for rather than compared whole, so anything reported around the message
    // does not matter.
    EXPECT_NE(error.find("raised in a pass"), std::string::npos) << error;
    EXPECT_EQ(Font_GetSDFShaderKind(), -1);
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(stage, 0), 0u);
    EXPECT_EQ(g_RenderStateManager.GetSamplerState(stage, 1), 0u);
    Error_ClearMarked();
}
} // namespace
