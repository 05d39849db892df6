// Run-time fonts through FreeType: the glyph table from a face's Unicode map, the glyph cache that
// renders glyphs on first use into cells of one texture, distance-field rendering and its shaders,
// and the text-effect parameters.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Font/Font_Class.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_ShaderUniforms.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "IO/LoadSave_Files.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
// White with zero alpha. Glyph pixels differ from it in the top byte alone, so filtering at a
// glyph's edge blends the coverage and not the colour.
constexpr uint32_t kCacheClear = 0x00FFFFFFu;

// The module's settings and the shaders of distance-field fonts.
struct FontFreeTypeState
{
    // Null until Font_InitFreeType succeeds; LoadFreeType opens it on demand.
    FT_Library library = nullptr;
    // The spread the library is taken to hold at the moment. Font_ApplySDFShader compares a font's
    // spread with it and updates it after a successful change.
    int32_t defaultSpread = 8;
    bool antiAliasNewFonts = true;
    int64_t freeTypeCalls = 0;
    // The shaders for kinds 0, 1 and 2 in Font_ApplySDFShader. A null pointer means that kind is
    // not applied.
    CShader* plain = nullptr;
    CShader* effect = nullptr;
    CShader* blur = nullptr;
    int32_t drawGlow = -1, glowMinMax = -1, glowColour = -1, drawOutline = -1, outlineThreshold = -1,
            outlineColour = -1, coreThreshold = -1, coreColour = -1;
    int32_t blurMinMax = -1, blurColour = -1;
    // The kind now applied, or -1 for none. It pairs Font_ApplySDFShader with
    // Font_RestoreSDFShader: the saved sampler values below mean something only while it is not
    // -1.
    int32_t kindInUse = -1;
    int32_t savedStage = 0;
    uint32_t savedMin = 0, savedMag = 0;
    // The packed pixels of the cell being uploaded.
    std::vector<uint32_t> uploadBlock;
};
FontFreeTypeState g_fontFT;

// Rounds a 26.6 fixed-point length up to whole pixels: 64 gives 1, 65 gives 2, -10 gives 0 and -65
// gives -1.
int32_t FontCeil26(FT_Pos v)
{
    return static_cast<int32_t>((v + 63) >> 6);
}

// The copy is made with malloc because CFont::Clear releases the name with free. A null name stays
// null.
char* FontFTCopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// Makes the glyph and its kerning pairs one block, with the pairs straight after the record, so a
// single free releases both. calloc leaves every measure not set later at 0.
FontGlyph* FontNewGlyph(uint16_t character, const std::vector<FontKerning>& pairs)
{
    FontGlyph* g = static_cast<FontGlyph*>(std::calloc(1, sizeof(FontGlyph) + pairs.size() * sizeof(FontKerning)));
    g->character = character;
    g->kerningCount = static_cast<uint16_t>(pairs.size());
    if (!pairs.empty()) std::memcpy(g + 1, pairs.data(), pairs.size() * sizeof(FontKerning));
    return g;
}

// Clears the texture's pixels in memory only; the graphics side sees the change after an upload.
// The rectangle must lie inside the texture, as nothing is checked here.
void FontFillArea(CTexturePage* page, int32_t x, int32_t y, int32_t w, int32_t h)
{
    uint32_t* pixels = reinterpret_cast<uint32_t*>(page->texture->pixels);
    const int32_t tw = page->texture->width;
    for (int32_t row = y; row < y + h; ++row)
        std::fill(pixels + static_cast<size_t>(row) * tw + x, pixels + static_cast<size_t>(row) * tw + x + w,
                  kCacheClear);
}

void FontUploadArea(CTexturePage* page, int32_t x, int32_t y, int32_t w, int32_t h)
{
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(page->texture->pixels);
    const int32_t tw = page->texture->width;
    // The buffer lives in the module state so its memory is reused from one glyph to the next.
    std::vector<uint32_t>& block = g_fontFT.uploadBlock;
    block.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    // Rows in the texture are a full texture width apart, but the upload gets them packed. A 24 by
    // 28 cell becomes 672 pixels in a row.
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(block.data() + static_cast<size_t>(row) * w, pixels + static_cast<size_t>(y + row) * tw + x,
                    static_cast<size_t>(w) * 4);
    // Pending quads never sample this cell (one drawn this frame was flushed before its reuse).
    GR_Texture_UploadSubImageKeepBatch(reinterpret_cast<const uint8_t*>(block.data()), page->texture, x, y, w, h);
}

// Turns one pixel of any coverage format into 0 to 255.
uint8_t FontCoverage(const FT_Bitmap& bitmap, const uint8_t* row, uint32_t column)
{
    switch (bitmap.pixel_mode)
    {
        // Eight pixels a byte, leftmost in the highest bit: column 10 is in byte 1 under the mask
        // 0x20.
        case FT_PIXEL_MODE_MONO: return (row[column >> 3] & (0x80 >> (column & 7))) != 0 ? 255 : 0;
        // Four pixels a byte. The factor 85 stretches 0 to 3 over the full range, as 3 * 85 is
        // 255.
        case FT_PIXEL_MODE_GRAY2: return static_cast<uint8_t>(((row[column >> 2] >> (6 - 2 * (column & 3))) & 3) * 85);
        // Two pixels a byte, the left one in the high half; 15 * 17 is again 255.
        case FT_PIXEL_MODE_GRAY4: return static_cast<uint8_t>(((row[column >> 1] >> (4 - 4 * (column & 1))) & 15) * 17);
        default: return row[column];
    }
}

// Keeps a threshold strictly between 0 and 1, so neither an empty nor a full field value can sit
// exactly on it.
float FontClampThreshold(float v)
{
    return std::clamp(v, 0.001f, 0.9999f);
}

// The last argument says how many of the four values belong to the uniform; the rest are ignored.
void FontSetUniform(int32_t handle, double a, double b = 0, double c = 0, double d = 0, int32_t n = 1)
{
    const double values[4] = {a, b, c, d};
    Shader_SetUniformFloats(handle, n, values);
}

// The colour's lowest byte becomes the first component, so 0x0000FF is sent as 1, 0, 0. The alpha
// comes separately and the colour's top byte is not used.
void FontSetColourUniform(int32_t handle, uint32_t colour, float alpha)
{
    FontSetUniform(handle, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0,
                   alpha, 4);
}
} // namespace

// ---- module ------------------------------------------------------------------------------------

int32_t Font_GetDefaultSDFSpread()
{
    return g_fontFT.defaultSpread;
}

void Font_SetAddAntiAlias(bool on)
{
    // Read when a font is created from a file; fonts that already exist keep what they have.
    g_fontFT.antiAliasNewFonts = on;
}

bool Font_GetAddAntiAlias()
{
    return g_fontFT.antiAliasNewFonts;
}

int64_t Font_FreeTypeCallCount()
{
    return g_fontFT.freeTypeCalls;
}

// Can be called again: an open library is kept and only its spread is read anew. After a failure
// the pointer is null, so the next font load tries again.
void Font_InitFreeType()
{
    if (g_fontFT.library == nullptr)
    {
        const FT_Error e = FT_Init_FreeType(&g_fontFT.library);
        if (e != 0)
        {
            g_ConsoleOutput.Output("Error while initialising FreeType %d\n", e);
            g_fontFT.library = nullptr;
            return;
        }
    }
    FT_Int spread = 0;
    const FT_Error e = FT_Property_Get(g_fontFT.library, "bsdf", "spread", &spread);
    // On failure the default already held stays in use.
    if (e != 0)
        g_ConsoleOutput.Output("Couldn't get SDF spread value from FreeType %d\n", e);
    else
        g_fontFT.defaultSpread = spread;
}

// Looks up the shaders by name and then their uniforms, so the shaders must be loaded before this
// runs.
void Font_InitSDFShaders()
{
    FontFreeTypeState& s = g_fontFT;
    s.plain = Shader_Data(Shader_FindByName("__kq_sdf_shader"));
    s.effect = Shader_Data(Shader_FindByName("__kq_sdf_effect_shader"));
    s.blur = Shader_Data(Shader_FindByName("__kq_sdf_blur_shader"));
    s.drawGlow = Shader_GetUniformIndex(s.effect, "qf_SDF_DrawGlow");
    s.glowMinMax = Shader_GetUniformIndex(s.effect, "qf_SDF_Glow_MinMax");
    s.glowColour = Shader_GetUniformIndex(s.effect, "qf_SDF_Glow_Col");
    s.drawOutline = Shader_GetUniformIndex(s.effect, "qf_SDF_DrawOutline");
    s.outlineThreshold = Shader_GetUniformIndex(s.effect, "qf_SDF_Outline_Thresh");
    s.outlineColour = Shader_GetUniformIndex(s.effect, "qf_SDF_Outline_Col");
    s.coreThreshold = Shader_GetUniformIndex(s.effect, "qf_SDF_Core_Thresh");
    s.coreColour = Shader_GetUniformIndex(s.effect, "qf_SDF_Core_Col");
    s.blurMinMax = Shader_GetUniformIndex(s.blur, "qf_SDF_Blur_MinMax");
    s.blurColour = Shader_GetUniformIndex(s.blur, "qf_SDF_Blur_Col");
    s.kindInUse = -1;
}

void Font_ForgetSDFShaders()
{
    FontFreeTypeState& s = g_fontFT;
    // With the pointers gone, Font_ApplySDFShader returns before it touches a shader or a uniform
    // handle.
    s.plain = s.effect = s.blur = nullptr;
    s.kindInUse = -1;
}

// Prepares one pass of a distance-field font. Each successful call needs a Font_RestoreSDFShader
// before the next, since a second apply is refused until then.
void Font_ApplySDFShader(CFont* font, bool shadowPass, const FontEffectParams* params)
{
    FontFreeTypeState& s = g_fontFT;
    if (font == nullptr) return;
    // The spread is one setting for the whole library, so it must be switched before glyphs of
    // this font are rendered. This happens ahead of the shader tests and so also holds when
    // another shader is in use. A failed change is tried again on the next call.
    if (font->IsFreeType() && font->sdfSpread != s.defaultSpread && s.library != nullptr)
    {
        FT_Int spread = font->sdfSpread;
        if (FT_Property_Set(s.library, "bsdf", "spread", &spread) == 0)
            s.defaultSpread = font->sdfSpread;
        else
            g_ConsoleOutput.Output("Could not set spread value of %d for SDF rendering of font %s\n", font->sdfSpread,
                                   font->fontName != nullptr ? font->fontName : "unknown");
    }
    // Parameters passed by the caller replace the font's own as a whole; the two are not mixed.
    const FontEffectParams& p = params != nullptr ? *params : font->effects;
    // A shader that is already set or pending is left in charge.
    if (Shader_GetCurrent() != nullptr || Shader_GetPending() != nullptr) return;
    // Disabled effects give 0. With effects on, the shadow pass of a font with a drop shadow gives
    // 2, and anything else gives 1.
    const int32_t kind = !p.enabled ? 0 : (shadowPass && p.dropShadowEnable ? 2 : 1);
    CShader* shader = kind == 0 ? s.plain : (kind == 1 ? s.effect : s.blur);
    // Applying twice would save the sampler values set below as if they were the old ones, and the
    // restore would then keep them.
    if (shader == nullptr || s.kindInUse != -1) return;
    Shader_SetPending(shader);
    Shader_Commit();
    // One texel of distance in field units. The field spans the spread on both sides of the
    // outline, so a spread of 8 gives 1/16. The lower bound of 1 prevents a division by zero.
    const float g = 1.0f / (2.0f * static_cast<float>(std::max(font->sdfSpread, 1)));
    const float t = p.thickness;
    if (kind == 1)
    {
        FontSetUniform(s.drawGlow, p.glowEnable ? 1 : 0);
        // Field values fall with distance, so the far end of the glow gives the lower threshold.
        // With spread 8 and no thickness, an end of 8 gives 0, raised to 0.001, and a start of 0
        // gives 0.5.
        FontSetUniform(s.glowMinMax, FontClampThreshold(1 - ((t + p.glowEnd) * g + 0.5f)),
                       FontClampThreshold(1 - ((t + p.glowStart) * g + 0.5f)), 0, 0, 2);
        FontSetColourUniform(s.glowColour, p.glowColour, p.glowAlpha);
        FontSetUniform(s.drawOutline, p.outlineEnable ? 1 : 0);
        // With spread 8 and no thickness, an outline distance of 2 gives 1 - (2/16 + 0.5) = 0.375.
        FontSetUniform(s.outlineThreshold, FontClampThreshold(1 - ((t + p.outlineDistance) * g + 0.5f)));
        FontSetColourUniform(s.outlineColour, p.outlineColour, p.outlineAlpha);
        // The glyph's edge is at 0.5 without thickness. A positive thickness lowers the threshold
        // and makes the glyph fatter.
        FontSetUniform(s.coreThreshold, FontClampThreshold(1 - (t * g + 0.5f)));
        FontSetColourUniform(s.coreColour, p.coreColour, p.coreAlpha);
    }
    else if (kind == 2)
    {
        // The softness is split evenly around the edge: 4 at spread 8 gives 0.375 to 0.625. The
        // low end is kept above 0.
        FontSetUniform(s.blurMinMax, std::max(0.001f, 1 - ((t + p.dropShadowSoftness * 0.5f) * g + 0.5f)),
                       1 - ((t - p.dropShadowSoftness * 0.5f) * g + 0.5f), 0, 0, 2);
        FontSetColourUniform(s.blurColour, p.dropShadowColour, p.dropShadowAlpha);
    }
    // The stage is remembered with the values, so the restore reaches the same one.
    s.savedStage = Shader_GetBaseTextureStage();
    const uint32_t stage = static_cast<uint32_t>(s.savedStage);
    s.savedMin = g_RenderStateManager.GetSamplerState(stage, 0);
    s.savedMag = g_RenderStateManager.GetSamplerState(stage, 1);
    g_RenderStateManager.SetSamplerState(stage, 0, 1);
    g_RenderStateManager.SetSamplerState(stage, 1, 1);
    // Set last, once the shader and the saved state are both in place.
    s.kindInUse = kind;
}

void Font_RestoreSDFShader()
{
    FontFreeTypeState& s = g_fontFT;
    // Without an applied shader there is nothing saved to put back, so an unmatched call changes
    // nothing.
    if (s.kindInUse == -1) return;
    const uint32_t stage = static_cast<uint32_t>(s.savedStage);
    g_RenderStateManager.SetSamplerState(stage, 0, s.savedMin);
    g_RenderStateManager.SetSamplerState(stage, 1, s.savedMag);
    Shader_SetPending(nullptr);
    Shader_Commit();
    s.kindInUse = -1;
}

int32_t Font_GetSDFShaderKind()
{
    return g_fontFT.kindInUse;
}

// Tells whether the text needs a shadow pass. It uses the same choice of parameters as
// Font_ApplySDFShader, so the two agree when given the same arguments.
bool Font_HasDropShadow(const CFont* font, const FontEffectParams* params)
{
    if (font == nullptr || Shader_GetCurrent() != nullptr || !font->sdfEnabled) return false;
    const FontEffectParams& p = params != nullptr ? *params : font->effects;
    return p.enabled && p.dropShadowEnable;
}

// ---- the record's FreeType side ------------------------------------------------------------------

void CFont::Clear()
{
    // Releases everything the record owns and puts its fields back to their starting values. Freed
    // pointers are set to null, so a second call finds nothing to free twice.
    std::free(fontName);
    fontName = nullptr;
    scaleX = scaleY = 1;
    ascenderOffset = ascender = 0;
    size = 12;
    bold = italic = false;
    first = 32;
    last = 128;
    sprite = -1;
    valid = true;
    lineHeight = 0;
    // Cache cells exist only for a font that LoadFreeType completed. Its glyphs were allocated one
    // by one and are freed that way; for other fonts only the pointer array and glyphBlock are
    // released.
    if (cacheCells != nullptr)
    {
        // The face must be closed before fontFile is freed further down, because it reads from
        // those bytes.
        if (cache.face != nullptr) FT_Done_Face(cache.face);
        cache.face = nullptr;
        for (int32_t i = 0; i < glyphCount; ++i)
            std::free(glyphs[i]);
    }
    // Clear and not Reset: Reset would write to the glyph records that were just freed.
    cache.Clear();
    cache.fontCells = nullptr;
    cache.fontCellCount = 0;
    std::free(fontFile);
    fontFile = nullptr;
    fontFileSize = 0;
    delete[] glyphs;
    glyphs = nullptr;
    glyphCount = 0;
    // The lookup index refers to the old table and must go with it.
    ForgetGlyphIndex();
    delete[] cacheCells;
    cacheCells = nullptr;
    std::free(glyphBlock);
    glyphBlock = nullptr;
    delete ownedItem;
    ownedItem = nullptr;
    textureItem = nullptr;
    FreeTexture();
    cache.texture = -1;
    cache.page = nullptr;
    effects.outlineColour = 0xFFFFFFFF;
}

// Returns a font even when loading fails; valid tells the two apart. The caller owns the result.
CFont* CFont::CreateFromFile(const char* fileName, bool bold, bool italic, int32_t first, int32_t last, float size)
{
    CFont* font = new CFont();
    font->fontName = FontFTCopyText(fileName);
    font->size = size;
    font->bold = bold;
    font->italic = italic;
    // The range is held within 0 to 255, so 32 to 1000 becomes 32 to 255. In LoadFreeType it
    // limits the kerning pairs and not which glyphs get a record.
    font->first = std::max(first, 0);
    font->last = std::min(last, 255);
    font->antiAlias = g_fontFT.antiAliasNewFonts ? 3 : 0;
    font->valid = font->LoadFreeType();
    return font;
}

bool CFont::LoadFreeType()
{
    const char* name = fontName != nullptr ? fontName : "";
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    // A save file is looked for first, so it takes the place of a bundled font of the same name.
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &length);
    if (bytes == nullptr)
    {
        g_ConsoleOutput.Output("FreeType :: unable to find font file %s\n", name);
        return false;
    }
    // The face reads from the bytes for as long as it is open: the font keeps them.
    fontFile = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(std::max(length, 1))));
    // The bytes are copied so that Clear can release them with free; the loader's buffer goes back
    // to MemoryManager. An empty file still gets a one-byte block and then fails as a face.
    std::memcpy(fontFile, bytes, static_cast<size_t>(length));
    fontFileSize = static_cast<uint32_t>(length);
    MemoryManager::Free(bytes);
    if (g_fontFT.library == nullptr) Font_InitFreeType();
    FT_Face face = nullptr;
    // Without a library the missing handle is reported through the same error path as a bad font
    // file.
    FT_Error e = g_fontFT.library != nullptr
                     ? FT_New_Memory_Face(g_fontFT.library, fontFile, static_cast<FT_Long>(fontFileSize), 0, &face)
                     : FT_Err_Invalid_Library_Handle;
    if (e != 0)
    {
        g_ConsoleOutput.Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", e, e, name);
        return false;
    }
    // The size is in points as 26.6 fixed point at 96 dots an inch: 12 is passed as 768 and gives
    // 16 pixels. A width of 0 means the same as the height.
    e = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size * 64), 96, 96);
    if (e == 0)
    {
        // Characters are looked up by their Unicode value from here on, so a face without such a
        // map is refused.
        e = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        if (e != 0)
            g_ConsoleOutput.Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", e,
                                   e);
    }
    else
        g_ConsoleOutput.Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", e, e);
    if (e != 0)
    {
        // The cache doesn't hold the face yet, so Clear could not close it; it has to be closed
        // here.
        FT_Done_Face(face);
        return false;
    }

    // The character map, in ascending order.
    std::vector<std::pair<uint32_t, FT_UInt>> map;
    FT_UInt index = 0;
    // A glyph index of 0 marks the end of the map.
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index))
        map.emplace_back(static_cast<uint32_t>(c), index);
    // The characters that can stand on the left of a kerning pair. Asking for every pair of a
    // large face would make the work grow with the square of its size.
    std::vector<std::pair<uint32_t, FT_UInt>> inRange;
    for (const auto& entry : map)
        if (static_cast<int32_t>(entry.first) >= first && static_cast<int32_t>(entry.first) <= last)
            inRange.push_back(entry);
    const bool kerning = FT_HAS_KERNING(face);
    const FT_Pos ascenderPos = face->size->metrics.ascender;

    std::vector<FontGlyph*> table;
    // The space gets a record even if the face has none, and the loop below skips it so that it
    // isn't added twice. It takes its advance alone: no size and no kerning.
    FontGlyph* space = FontNewGlyph(' ', {});
    if (FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0)
        space->shift = static_cast<int16_t>(FontCeil26(face->glyph->advance.x));
    table.push_back(space);
    std::vector<FontKerning> pairs;
    for (const auto& [c, glyphIndex] : map)
    {
        // A record stores its character in 16 bits, so higher codes can't be represented and are
        // left out.
        if (c >= 0x10000 || c == ' ') continue;
        pairs.clear();
        if (kerning && static_cast<int32_t>(c) >= first && static_cast<int32_t>(c) <= last)
            for (const auto& [m, mIndex] : inRange)
            {
                // The earlier character goes first and this glyph second. As the range is in
                // ascending order, so are the pairs, which the binary search in FontKerningAfter
                // needs. Zero amounts are left out, since a missing pair already means 0.
                FT_Vector delta{};
                if (FT_Get_Kerning(face, mIndex, glyphIndex, FT_KERNING_DEFAULT, &delta) == 0 && delta.x != 0)
                    pairs.push_back({static_cast<int16_t>(m), static_cast<int16_t>(FontCeil26(delta.x))});
            }
        FontGlyph* g = FontNewGlyph(static_cast<uint16_t>(c), pairs);
        // A position of -1 marks a glyph that is not in the cache texture.
        g->x = g->y = -1;
        if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) == 0)
        {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            g->width = static_cast<int16_t>(FontCeil26(m.width));
            // The height is counted from the top of the line and not from the glyph's own top. In
            // pixels, an ascender of 15, a bearing of 10 and a height of 12 give 17.
            g->height = static_cast<int16_t>(FontCeil26(ascenderPos + m.height - m.horiBearingY));
            g->shift = static_cast<int16_t>(FontCeil26(m.horiAdvance));
            g->offset = static_cast<int16_t>(FontCeil26(m.horiBearingX));
        }
        table.push_back(g);
    }
    // Sorting moves the space, which was added first, to its place by character.
    std::sort(table.begin(), table.end(), [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    glyphCount = static_cast<int32_t>(table.size());
    glyphs = new FontGlyph*[table.size()];
    std::copy(table.begin(), table.end(), glyphs);
    ForgetGlyphIndex();
    lineHeight = FontCeil26(face->size->metrics.height);

    int32_t side = std::max(g_FontTexturePageSize, 16);
    const int64_t estimate =
        static_cast<int64_t>(FontCeil26(face->size->metrics.max_advance) + 4) * (lineHeight + 4);
    // Halves the texture while it would hold more than four times the glyphs needed. With cells of
    // 24 by 24 and 99 characters the limit is 400: 1024 holds 1820, 512 holds 455, 256 holds 113
    // and is kept. The test for a positive estimate guards the division.
    while (estimate > 0 && static_cast<int64_t>(side) * side / estimate > 4 * (static_cast<int64_t>(map.size()) + 1))
        side /= 2;
    // One slot for each glyph, all empty at first. The font owns the array; the cache gets a
    // pointer to it so that Reset can empty the slots.
    cacheCells = new FontGlyphCacheCell*[table.size()]();
    // From here the cache holds the face, which stays open until Clear.
    cache.Init(side, side, face, sdfSpread);
    cache.fontCells = cacheCells;
    cache.fontCellCount = glyphCount;
    texture = cache.texture;
    return true;
}

void CFont::SetSDFEnabled(bool on)
{
    if (!IsFreeType()) return;
    sdfEnabled = on;
    // Plain and distance-field bitmaps can't share the cache, so a change throws out all rendered
    // glyphs. Setting the same value again keeps them.
    if (cache.sdfEnabled != on)
    {
        cache.sdfEnabled = on;
        cache.Reset();
    }
}

void CFont::SetSDFSpread(int32_t spread)
{
    if (!IsFreeType()) return;
    sdfSpread = spread;
    if (cache.sdfSpread != spread)
    {
        cache.sdfSpread = spread;
        // Plain glyphs don't depend on the spread, so they may stay.
        if (cache.sdfEnabled) cache.Reset();
    }
}

// Changes just the members present in the struct; the others keep their values. The enabled flag
// is not among the keys read here.
void CFont::SetEffects(QFLObject* params)
{
    if (params == nullptr) return;
    FontEffectParams& e = effects;
    // Reads a number and holds it within limits: a glowEnd of 100 is stored as 64.
    auto real = [params](const char* key, float* out, float low, float high)
    {
        if (!params->HasMember(key)) return;
        *out = std::clamp(KQGetFloat(params->FindMember(key), 0), low, high);
    };
    // For the shadow offsets, which may be negative and of any size.
    auto unclamped = [params](const char* key, float* out)
    {
        if (params->HasMember(key)) *out = KQGetFloat(params->FindMember(key), 0);
    };
    // If both spellings are present, the British one is used.
    auto colour = [params](const char* british, const char* american, uint32_t* out)
    {
        if (params->HasMember(british))
            *out = KQGetUint32(params->FindMember(british), 0);
        else if (params->HasMember(american))
            *out = KQGetUint32(params->FindMember(american), 0);
    };
    auto flag = [params](const char* key, bool* out)
    {
        if (params->HasMember(key)) *out = KQGetBool(params->FindMember(key), 0);
    };
    real("thickness", &e.thickness, -32, 32);
    colour("coreColour", "coreColor", &e.coreColour);
    real("coreAlpha", &e.coreAlpha, 0, 1);
    flag("glowEnable", &e.glowEnable);
    real("glowStart", &e.glowStart, 0, 64);
    real("glowEnd", &e.glowEnd, 0, 64);
    colour("glowColour", "glowColor", &e.glowColour);
    real("glowAlpha", &e.glowAlpha, 0, 1);
    flag("outlineEnable", &e.outlineEnable);
    real("outlineDistance", &e.outlineDistance, 0, 64);
    colour("outlineColour", "outlineColor", &e.outlineColour);
    real("outlineAlpha", &e.outlineAlpha, 0, 1);
    flag("dropShadowEnable", &e.dropShadowEnable);
    real("dropShadowSoftness", &e.dropShadowSoftness, 0, 64);
    unclamped("dropShadowOffsetX", &e.dropShadowOffsetX);
    unclamped("dropShadowOffsetY", &e.dropShadowOffsetY);
    colour("dropShadowColour", "dropShadowColor", &e.dropShadowColour);
    real("dropShadowAlpha", &e.dropShadowAlpha, 0, 1);
}

// Writes the same keys that SetEffects reads, with the British spellings, so the result can be
// passed back to it.
void CFont::GetEffects(RValue* result) const
{
    QFLObject* object = RValue_NewStruct(result);
    Struct_InitPlain(object);
    const FontEffectParams& e = effects;
    object->SetMemberReal("thickness", e.thickness, 0);
    object->SetMemberReal("coreColour", e.coreColour, 0);
    object->SetMemberReal("coreAlpha", e.coreAlpha, 0);
    object->SetMemberBool("glowEnable", e.glowEnable, 0);
    object->SetMemberReal("glowStart", e.glowStart, 0);
    object->SetMemberReal("glowEnd", e.glowEnd, 0);
    object->SetMemberReal("glowColour", e.glowColour, 0);
    object->SetMemberReal("glowAlpha", e.glowAlpha, 0);
    object->SetMemberBool("outlineEnable", e.outlineEnable, 0);
    object->SetMemberReal("outlineDistance", e.outlineDistance, 0);
    object->SetMemberReal("outlineColour", e.outlineColour, 0);
    object->SetMemberReal("outlineAlpha", e.outlineAlpha, 0);
    object->SetMemberBool("dropShadowEnable", e.dropShadowEnable, 0);
    object->SetMemberReal("dropShadowSoftness", e.dropShadowSoftness, 0);
    object->SetMemberReal("dropShadowOffsetX", e.dropShadowOffsetX, 0);
    object->SetMemberReal("dropShadowOffsetY", e.dropShadowOffsetY, 0);
    object->SetMemberReal("dropShadowColour", e.dropShadowColour, 0);
    object->SetMemberReal("dropShadowAlpha", e.dropShadowAlpha, 0);
}

// ---- the glyph cache ---------------------------------------------------------------------------

void FontGlyphCache::Init(int32_t width, int32_t height, FT_FaceRec_* faceRecord, int32_t spread)
{
    face = faceRecord;
    sdfSpread = spread;
    texture = GR_Texture_CreateBlank(width, height, false, false, 6);
    page = GR_Texture_Find(texture);
    textureWidth = width;
    textureHeight = height;
    // Below any real size, so the first rendered glyph counts as larger and sets the measures.
    // Until then no cells are laid out.
    maxGlyphWidth = maxGlyphHeight = -1;
    if (page != nullptr && page->texture != nullptr && page->texture->pixels != nullptr)
        FontFillArea(page, 0, 0, width, height);
}

void FontGlyphCache::Clear()
{
    for (FontGlyphCacheCell* cell = head; cell != nullptr;)
    {
        // The next pointer is read before the cell is deleted. Glyph records and the font's slots
        // are left alone, which is Reset's task.
        FontGlyphCacheCell* next = cell->next;
        delete cell;
        cell = next;
    }
    head = tail = nullptr;
    cellCount = 0;
}

void FontGlyphCache::Reset()
{
    // Queued quads still point at the old glyph positions, so they must be drawn before those
    // places are given away.
    GR_Batch_Flush();
    // Each cached glyph is marked as absent while its cell still exists to lead to it.
    for (FontGlyphCacheCell* cell = head; cell != nullptr; cell = cell->next)
        if (cell->glyph != nullptr) cell->glyph->x = cell->glyph->y = -1;
    Clear();
    // The slots would otherwise point at deleted cells.
    for (int32_t i = 0; i < fontCellCount; ++i)
        fontCells[i] = nullptr;
    // Without a known glyph size there is no grid, and the list stays empty.
    if (maxGlyphWidth <= 0 || maxGlyphHeight <= 0) return;
    const int32_t cellWidth = maxGlyphWidth + 2 * marginX, cellHeight = maxGlyphHeight + 2 * marginY;
    // With a 256 by 256 texture, a largest glyph of 20 by 24 and margins of 2, cells are 24 by 28:
    // 9 rows of 10, so 90. At least one cell is made even if it doesn't fit; CacheGlyph tests its
    // bounds.
    const int32_t n = std::max(1, (textureHeight / cellHeight) * (textureWidth / cellWidth));
    // A cell's position is that of the glyph inside the margin, so the first one starts a margin
    // away from the corner.
    int32_t x = marginX, y = marginY;
    for (int32_t i = 0; i < n; ++i)
    {
        FontGlyphCacheCell* cell = new FontGlyphCacheCell();
        cell->x = x;
        cell->y = y;
        // Head first: each new cell goes behind the last one made, which stays the tail.
        if (head == nullptr)
            head = tail = cell;
        else
        {
            tail->next = cell;
            cell->previous = tail;
            tail = cell;
        }
        // Wraps when the next cell would not fit with its margin. In the same example x runs from
        // 2 to 218, and 218 + 24 is over 234, so the row ends after ten cells.
        if (textureWidth - maxGlyphWidth - marginX < x + cellWidth)
        {
            x = marginX;
            y += cellHeight;
        }
        else
            x += cellWidth;
    }
    cellCount = n;
}

// Renders before it picks a cell, because a glyph larger than all before it rebuilds the grid.
// Returns null when there are no cells to use.
FontGlyphCacheCell* FontGlyphCache::CacheGlyph(FontGlyph* glyph, int32_t frame, bool antiAliased)
{
    // The face has a single slot that the next load overwrites, so all measures below must be read
    // before another glyph is loaded.
    FT_GlyphSlot slot = face != nullptr ? face->glyph : nullptr;
    bool rendered = false;
    if (face != nullptr)
    {
        ++g_fontFT.freeTypeCalls;
        // The distance field is made in a second step from the bitmap just rendered, so the plain
        // rendering has to come first. If any step fails, the glyph counts as not rendered.
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, glyph->character), FT_LOAD_DEFAULT) == 0 &&
            FT_Render_Glyph(slot, antiAliased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0)
            rendered = !sdfEnabled || FT_Render_Glyph(slot, FT_RENDER_MODE_SDF) == 0;
    }
    const FT_Pos ascenderPos = face != nullptr ? face->size->metrics.ascender : 0;
    int32_t bw = 0, br = 0;
    if (rendered)
    {
        bw = static_cast<int32_t>(slot->bitmap.width);
        br = static_cast<int32_t>(slot->bitmap.rows);
        // Blank rows above the glyph are part of its cell. An ascender of 960 and a bearing of
        // 640, in 64ths, give 5 rows.
        const int32_t top = std::max(0, FontCeil26(ascenderPos - slot->metrics.horiBearingY));
        // The largest size only grows. Growing it drops every cached glyph, and they are rendered
        // again when next needed.
        if (bw > maxGlyphWidth || top + br > maxGlyphHeight)
        {
            maxGlyphWidth = std::max(maxGlyphWidth, bw);
            maxGlyphHeight = std::max(maxGlyphHeight, top + br);
            Reset();
        }
    }
    // Taken after a possible Reset, which deletes the cells there were before.
    FontGlyphCacheCell* cell = tail;
    if (cell == nullptr) return nullptr;
    // The oldest cell becomes the newest.
    if (cell != head)
    {
        // A cell that isn't the head has one before it, so the new tail can't be null. A single
        // cell is both head and tail and is left in place.
        tail = cell->previous;
        tail->next = nullptr;
        cell->previous = nullptr;
        cell->next = head;
        head->previous = cell;
        head = cell;
    }
    if (cell->glyph != nullptr)
    {
        // Quads queued this frame may still sample the glyph this cell holds.
        if (cell->lastUsedFrame == frame) GR_Batch_Flush();
        // Tells the glyph that held this cell that its picture is gone.
        cell->glyph->x = cell->glyph->y = -1;
    }
    cell->glyph = glyph;
    glyph->x = static_cast<int16_t>(cell->x);
    glyph->y = static_cast<int16_t>(cell->y);

    // The rectangle to clear and upload includes the margins. They keep the grown quads from
    // picking up a neighbour's pixels or the remains of the last glyph.
    const int32_t left = cell->x - marginX, top = cell->y - marginY;
    const int32_t width = maxGlyphWidth + 2 * marginX, height = maxGlyphHeight + 2 * marginY;
    // Catches a glyph too large for the texture as well as a page without pixels, before anything
    // is written. The glyph is marked as absent again, and the cell is still returned.
    if (left < 0 || top < 0 || left + width > textureWidth || top + height > textureHeight || page == nullptr ||
        page->texture == nullptr || page->texture->pixels == nullptr)
    {
        g_ConsoleOutput.Output(
            "ERROR: Font cache too small for font glyph - cache size is %dx%d, glyph bounds are %d,%d to %d,%d\n",
            textureWidth, textureHeight, left, top, left + width, top + height);
        glyph->x = glyph->y = -1;
        return cell;
    }
    FontFillArea(page, left, top, width, height);
    if (rendered)
    {
        // The rendered bitmap's size replaces the estimate from loading; for a distance field it
        // includes the spread.
        glyph->width = static_cast<int16_t>(bw);
        glyph->shift = static_cast<int16_t>(FontCeil26(slot->advance.x));
        glyph->offset = static_cast<int16_t>(FontCeil26(slot->metrics.horiBearingX));
        int32_t t = FontCeil26(ascenderPos - slot->metrics.horiBearingY);
        // A glyph that rises above the ascender is put at the top of its cell and drawn higher
        // instead: an ascender of 15 and a bearing of 18 give a yOffset of -3.
        if (t < 0)
        {
            glyph->yOffset = static_cast<int16_t>(t);
            t = 0;
        }
        // Blank rows count too: 5 above a bitmap of 10 give a height of 15, so the quad can start
        // at the top of the line.
        glyph->height = static_cast<int16_t>(t + br);
        const FT_Bitmap& bitmap = slot->bitmap;
        // Holds the copy within the cell, whatever the bitmap's height.
        const int32_t rows = std::min(br, maxGlyphHeight - t);
        // Formats without a plain coverage value are not copied, and their cell stays clear.
        const bool copies = bitmap.pixel_mode != FT_PIXEL_MODE_NONE && bitmap.pixel_mode != FT_PIXEL_MODE_BGRA;
        uint32_t* pixels = reinterpret_cast<uint32_t*>(page->texture->pixels);
        const int32_t tw = page->texture->width;
        for (int32_t r = 0; copies && r < rows; ++r)
        {
            const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
            // A negative pitch means the rows are read from the end of the buffer: with 10 rows
            // and a pitch of -16, the first row starts 144 bytes in.
            if (bitmap.pitch < 0) source = bitmap.buffer + static_cast<ptrdiff_t>(br - 1 - r) * -bitmap.pitch;
            // The row step is the texture's width; t leaves the blank rows above the glyph clear.
            uint32_t* target = pixels + static_cast<size_t>(cell->y + t + r) * tw + cell->x;
            for (int32_t c = 0; c < bw; ++c)
                target[c] = kCacheClear | static_cast<uint32_t>(FontCoverage(bitmap, source, static_cast<uint32_t>(c)))
                                              << 24;
        }
    }
    // Sent even when nothing was rendered, so the last glyph's pixels also disappear from the
    // graphics side.
    FontUploadArea(page, left, top, width, height);
    return cell;
}
