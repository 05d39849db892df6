// A font: a table of glyphs sorted by character code, each a rectangle on a texture with its
// advance, bearings and kerning pairs, plus the font's metrics, scale, distance-field setting and
// text-effect parameters. Fonts come from the FONT chunk (glyph records used in place in the file
// image), from a sprite's frames, from a font file rendered through FreeType into a glyph cache,
// and from the built-in font's static record.
#pragma once

#include <cstdint>
#include <cstddef>

struct TPageEntry;
struct RValue;
class QFLObject;
struct FT_FaceRec_;

// A kerning pair: the amount is added to the pen when the glyph follows `character`.
struct FontKerning
{
    int16_t character;
    int16_t amount;
};

// The glyph record, also the FONT chunk's layout: 18 bytes, then kerningCount pairs ascending by
// character. Sprite fonts keep the frame index in `width`; run-time fonts keep the cache position
// in x and y (-1, -1 while not cached).
struct FontGlyph
{
    uint16_t character;
    int16_t x, y;
    int16_t width, height;
    int16_t shift;
    int16_t offset;
    int16_t yOffset;
    uint16_t kerningCount;

    const FontKerning* Kerning() const { return reinterpret_cast<const FontKerning*>(this + 1); }
};
static_assert(sizeof(FontGlyph) == 18);

// Text-effect parameters of distance-field fonts. Colours are 0xBBGGRR.
struct FontEffectParams
{
    bool enabled = false;
    float thickness = 0;
    uint32_t coreColour = 0xFFFFFFFF;
    float coreAlpha = 1;
    bool glowEnable = false;
    float glowStart = 0;
    float glowEnd = 32;
    uint32_t glowColour = 0xFFFFFFFF;
    float glowAlpha = 1;
    bool outlineEnable = false;
    float outlineDistance = 1;
    uint32_t outlineColour = 0xFFFFFFFF;
    float outlineAlpha = 1;
    bool dropShadowEnable = false;
    float dropShadowSoftness = 0;
    float dropShadowOffsetX = 0;
    float dropShadowOffsetY = 0;
    uint32_t dropShadowColour = 0xFF000000;
    float dropShadowAlpha = 1;
};

// One cell of a glyph cache: a rectangle of the cache texture, on the list from the most recently
// filled (head) to the one filled longest ago (tail, reused next).
struct FontGlyphCacheCell
{
    FontGlyphCacheCell* next = nullptr;
    FontGlyphCacheCell* previous = nullptr;
    FontGlyph* glyph = nullptr;
    int32_t x = 0, y = 0;
    int32_t lastUsedFrame = -1;
};

struct CTexturePage;

// The glyph texture of a run-time font: one RGBA page in equal cells, reused in the order filled.
class FontGlyphCache
{
  public:
    // A new page of width x height, white and fully transparent; no cells until a glyph is cached.
    void Init(int32_t width, int32_t height, FT_FaceRec_* face, int32_t spread);
    // Uncaches every glyph and lays the cells out again for the current largest glyph size.
    void Reset();
    // Renders the glyph into the next cell (reusing the oldest); the cell.
    FontGlyphCacheCell* CacheGlyph(FontGlyph* glyph, int32_t frame, bool antiAliased);
    // Frees the cells (the face and the texture belong to the font).
    void Clear();
    int32_t CellCount() const { return cellCount; }

    FontGlyphCacheCell* head = nullptr;
    FontGlyphCacheCell* tail = nullptr;
    CTexturePage* page = nullptr;
    FT_FaceRec_* face = nullptr;
    int32_t texture = -1;
    int32_t cellCount = 0;
    int32_t maxGlyphWidth = -1, maxGlyphHeight = -1;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t marginX = 2, marginY = 2;
    bool sdfEnabled = false;
    int32_t sdfSpread = 0;
    // The owning font's glyph-to-cell table, emptied when the cells go.
    FontGlyphCacheCell** fontCells = nullptr;
    int32_t fontCellCount = 0;
};

class CSprite;

// The static description of the built-in font (generated from a font file by the build).
struct BuiltinFontGlyphRecord
{
    uint16_t character;
    int16_t x, y, width, height, shift, offset;
    uint16_t kerningCount;
    const FontKerning* kerning;
};
struct BuiltinFontRecord
{
    const char* assetName;
    const char* fontName;
    int32_t size;
    uint8_t bold, italic;
    uint32_t range; // bits 0-15 first, bits 24-31 anti-aliasing plus 1
    int32_t last;
    float scaleX, scaleY;
    int32_t glyphCount;
    int32_t kerningTotal;
    const BuiltinFontGlyphRecord* glyphs;
    const uint8_t* png;
    uint32_t pngSize;
};
// The generated record of the built-in font.
extern const BuiltinFontRecord g_BuiltinFontRecord;

class CFont
{
  public:
    CFont();
    virtual ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // A sprite font (valid false when the sprite is missing, is not a bitmap sprite or has no
    // frames). `map`: UTF-8, one character per frame in order.
    static CFont* CreateFromSprite(int32_t sprite, const char* map, bool proportional, int32_t separation);
    static CFont* CreateBuiltin(const BuiltinFontRecord& record);
    // A run-time font from a font file in the save area or the bundle (valid false on failure).
    static CFont* CreateFromFile(const char* fileName, bool bold, bool italic, int32_t first, int32_t last,
                                 float size);

    // Releases what the font owns and restores the defaults (anti-aliasing, the distance-field
    // spread and the effects other than the outline colour stay).
    void Clear();
    // Fills the font from its FONT chunk entry at file offset `entry`, glyph records and kerning
    // checked against the chunk body [chunkStart, chunkEnd) of the file image; bad glyphs are
    // dropped with a console line. False when the entry itself does not fit.
    bool LoadFromChunk(const uint8_t* base, uint32_t fileSize, uint32_t entry, uint32_t chunkStart,
                       uint32_t chunkEnd, uint8_t formatVersion);

    // The glyph of the code point, U+25AF in its place when missing; with `cache`, a run-time
    // font's glyph is rendered into the cache when it is not there and its cell stamped.
    // (A code point below 128 of a font that is not a run-time one, with the table of the search's
    // answers up to date, is the table's answer when it has a glyph.)
    FontGlyph* FindGlyph(uint32_t codePoint, bool cache)
    {
        if (codePoint < 128 && cacheCells == nullptr && asciiIndexFor == glyphs && asciiIndexCount == glyphCount)
        {
            const int32_t index = asciiIndex[codePoint];
            if (index >= 0) return glyphs[index];
        }
        return FindGlyphSearched(codePoint, cache);
    }
    // The glyph's shift, unscaled; 0 without a glyph. Never caches.
    int32_t GetGlyphAdvance(uint32_t codePoint);
    // The width of a zero-terminated line (scale x applied, no kerning), `spacing` between glyphs.
    int32_t TextWidth(const uint32_t* text, int32_t spacing);
    // The sum of at most n advances times scale x, plus spacing after each code point that is
    // followed by another.
    float MeasureRun(const uint32_t* text, int32_t n, int32_t spacing);
    int32_t GetLineHeight() const { return static_cast<int32_t>(scaleY * static_cast<float>(lineHeight)); }

    const char* GetFontName() const { return fontName; }
    float GetSize() const { return size; }
    bool GetBold() const { return bold; }
    bool GetItalic() const { return italic; }
    int32_t GetFirst() const { return first; }
    int32_t GetLast() const { return last; }
    bool GetSDFEnabled() const { return sdfEnabled; }
    int32_t GetSDFSpread() const { return sdfSpread; }
    bool IsFreeType() const { return cacheCells != nullptr; }
    // The texture item as a pointer value when there is one, else the texture id.
    intptr_t GetTexture() const;
    void FreeTexture();

    // Distance-field switches and effects of run-time fonts (others are left unchanged).
    void SetSDFEnabled(bool on);
    void SetSDFSpread(int32_t spread);
    // Reads the struct's effect keys ("...Colour" or "...Color"), clamped; absent keys stay.
    void SetEffects(QFLObject* params);
    // A new plain struct of the effect values into *result.
    void GetEffects(RValue* result) const;

    // Line drawing (one zero-terminated line of code points each); colours 0xBBGGRR. The colour forms
    // spread their corner colours over the line's width: `width` is TextWidth(line, 0) when the
    // caller has measured the line already, and -1 to have it measured here.
    void Draw(const uint32_t* line, uint32_t colour, float x, float y, double alpha);
    void DrawTransformed(const uint32_t* line, uint32_t colour, float x, float y, float xscale, float yscale,
                         float angle, double alpha);
    void DrawColour(const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x, float y,
                    double alpha, int32_t width = -1);
    void DrawTransformedColour(const uint32_t* line, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float x,
                               float y, float xscale, float yscale, float angle, double alpha, int32_t width = -1);
    void DrawElement(const uint32_t* line, uint32_t colour, bool baseline, float x, float y, double alpha,
                     int32_t characterSpacing, float spaceExtra);

    // The glyph's position in the sorted array, -1 when it is not one of this font's.
    int32_t GlyphIndex(const FontGlyph* glyph) const;

    char* fontName = nullptr;
    TPageEntry* textureItem = nullptr;
    FontGlyph** glyphs = nullptr;
    uint8_t* fontFile = nullptr;
    uint32_t fontFileSize = 0;
    FontGlyphCache cache;
    FontGlyphCacheCell** cacheCells = nullptr;
    float size = 12;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;
    int32_t sdfSpread = 8;
    FontEffectParams effects;
    int32_t antiAlias = 0;
    int32_t first = 32, last = 128;
    int32_t sprite = -1;
    int32_t textureItemWidth = 0, textureItemHeight = 0;
    int32_t lineHeight = 0;
    int32_t texture = -1;
    int32_t glyphCount = 0;
    float scaleX = 1, scaleY = 1;
    bool bold = false, italic = false;
    bool valid = true;
    bool sdfEnabled = false;

    // What the font owns besides the fields above: one block for sprite and built-in glyphs, the
    // built-in font's own texture item.
    uint8_t* glyphBlock = nullptr;
    TPageEntry* ownedItem = nullptr;

  private:
    bool LoadFreeType();
    // The position of the code point's glyph in the sorted array, -1. A code point below 128 is
    // looked up in a table of the search's answers, made again whenever the array or its length is
    // not the one it was made for; code that refills the array in place forgets it.
    int32_t SearchGlyph(uint32_t codePoint) const;
    FontGlyph* FindGlyphSearched(uint32_t codePoint, bool cache);
    int32_t SearchGlyphSorted(uint32_t codePoint) const;
    void ForgetGlyphIndex() { asciiIndexCount = -1; }
    mutable const FontGlyph* const* asciiIndexFor = nullptr;
    mutable int32_t asciiIndexCount = -1;
    mutable int16_t asciiIndex[128] = {};
    void SpriteGlyphs(const CSprite* spriteRecord, const uint32_t* map, int32_t count, bool proportional,
                      int32_t separation);
};

// The distance-field spread new fonts get: FreeType's bitmap SDF renderer's, kept in step with it.
int32_t Font_GetDefaultSDFSpread();
