/*
 * Builds the glyph table of a font from a FONT chunk entry, a sprite's frames or the built-in
 * record, then looks glyphs up in it and measures text with them. Each source fills the same
 * fields and leaves an array of glyph pointers ascending by character, because lookup is a binary
 * search with a small table of its answers in front for codes below 128. Whoever refills the array
 * must also call ForgetGlyphIndex, or that table can answer for the former glyphs. Measuring goes
 * through FindGlyph without caching, so it renders nothing; a run-time font's glyph is rendered
 * when a caller asks for it with caching on.
 */
#include "Font/Font_Class.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_UTF8.h"

namespace
{
constexpr uint32_t kMissingGlyphBox = 0x25AF;

// The copy comes from malloc and belongs to the caller, so it has to be released with free, not
// delete. Null stays null.
char* FontCopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

// Copies the bytes so that `at` need not be a multiple of 4. Nothing is checked here: the caller
// must already know that four bytes lie at that offset.
uint32_t FontReadU32(const uint8_t* base, uint32_t at)
{
    uint32_t v;
    std::memcpy(&v, base + at, 4);
    return v;
}

// A zero-terminated text at file offset `at`, null for 0 or a text the file does not hold.
const char* FontFileText(const uint8_t* base, uint32_t fileSize, uint32_t at)
{
    // The search for the terminator stops at the end of the file, so a text that runs off the end
    // is refused instead of being read past it.
    if (at == 0 || at >= fileSize || std::memchr(base + at, 0, fileSize - at) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(base + at);
}

bool FontGlyphLess(const FontGlyph* a, const FontGlyph* b)
{
    return a->character < b->character;
}

// The code points of a UTF-8 text, decoded up to its character count.
std::vector<uint32_t> FontDecode(const char* text)
{
    std::vector<uint32_t> out;
    if (text == nullptr) return out;
    const int32_t n = UTF8_Length(text);
    out.reserve(static_cast<size_t>(n));
    const char* cursor = text;
    for (int32_t i = 0; i < n; ++i)
        out.push_back(UTF8_DecodeChar(&cursor));
    return out;
}
} // namespace

CFont::CFont()
{
    // Set here because Clear leaves the spread as it finds it.
    sdfSpread = Font_GetDefaultSDFSpread();
    Clear();
}

CFont::~CFont()
{
    Clear();
    cache.Clear();
}

intptr_t CFont::GetTexture() const
{
    if (textureItem != nullptr) return reinterpret_cast<intptr_t>(textureItem);
    return texture;
}

int32_t CFont::GlyphIndex(const FontGlyph* glyph) const
{
    if (glyph == nullptr) return -1;
    const int32_t index = SearchGlyph(glyph->character);
    // The search goes by character, so a record of another font with the same character would also
    // be found; comparing the pointers turns that into -1.
    return index >= 0 && glyphs[index] == glyph ? index : -1;
}

int32_t CFont::SearchGlyph(uint32_t c) const
{
    // The table holds 16-bit positions, so a font with more than 32767 glyphs goes straight to the
    // binary search.
    if (c >= 128 || glyphCount > INT16_MAX) return SearchGlyphSorted(c);
    // The array's address and length serve as the key of the table. ForgetGlyphIndex sets the
    // stored length to -1, which no real count equals, and so forces all 128 answers to be made
    // again here. Codes without a glyph are stored as -1 like the rest.
    if (asciiIndexFor != glyphs || asciiIndexCount != glyphCount)
    {
        for (uint32_t code = 0; code < 128; ++code)
            asciiIndex[code] = static_cast<int16_t>(SearchGlyphSorted(code));
        asciiIndexFor = glyphs;
        asciiIndexCount = glyphCount;
    }
    return asciiIndex[c];
}

int32_t CFont::SearchGlyphSorted(uint32_t c) const
{
    // Glyph characters are 16 bits wide, so a code point above 0xFFFF cannot match and is refused
    // before the search.
    if (glyphCount <= 0 || glyphs == nullptr || c > 0xFFFF) return -1;
    int32_t low = 0, high = glyphCount - 1;
    while (low <= high)
    {
        const int32_t middle = low + (high - low) / 2;
        const uint32_t at = glyphs[middle]->character;
        if (at == c) return middle;
        if (at < c)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

FontGlyph* CFont::FindGlyphSearched(uint32_t c, bool cacheIt)
{
    int32_t index = SearchGlyph(c);
    // A missing character falls back to the box glyph, and from here on `index` is the box's
    // position, so it is the box that gets cached and stamped. The test on `c` spares a second
    // search when the box itself is what is missing.
    if (index < 0 && c != kMissingGlyphBox) index = SearchGlyph(kMissingGlyphBox);
    if (index < 0) return nullptr;
    FontGlyph* glyph = glyphs[index];
    // Glyphs without an area, such as a blank, have nothing to render and take no cell.
    if (cacheIt && IsFreeType() && glyph->width > 0 && glyph->height > 0)
    {
        const int32_t frame = static_cast<int32_t>(GR_GetFrameCounter());
        // The position -1, -1 marks a glyph that is not in the cache. One that is already there
        // skips the rendering but still gets the current frame stamped on its cell below.
        if (glyph->x == -1 && glyph->y == -1) cacheCells[index] = cache.CacheGlyph(glyph, frame, antiAlias != 0);
        if (cacheCells[index] != nullptr) cacheCells[index]->lastUsedFrame = frame;
    }
    return glyph;
}

int32_t CFont::GetGlyphAdvance(uint32_t c)
{
    const FontGlyph* glyph = FindGlyph(c, false);
    return glyph != nullptr ? glyph->shift : 0;
}

int32_t CFont::TextWidth(const uint32_t* text, int32_t spacing)
{
    if (text == nullptr || text[0] == 0) return 0;
    int32_t w = 0;
    float r = 0;
    for (const uint32_t* p = text; *p != 0; ++p)
    {
        const FontGlyph* glyph = FindGlyph(*p, false);
        const int32_t a = glyph != nullptr ? glyph->shift : 0;
        // The pen is cut to a whole number after each glyph, while the result comes from `r`,
        // which lacks the spacing after the last glyph. With two shifts of 5, scale 1.5 and
        // spacing 1, r is 7.5, the pen 7 + 1 = 8, r then 15.5, and the width 15. MeasureRun keeps
        // the fractions and gives 16 for the same text.
        r = static_cast<float>(w) + static_cast<float>(a) * scaleX;
        w = static_cast<int32_t>(r) + spacing;
    }
    return static_cast<int32_t>(r);
}

float CFont::MeasureRun(const uint32_t* text, int32_t n, int32_t spacing)
{
    float sum = 0;
    if (text == nullptr) return 0;
    for (int32_t i = 0; i < n && text[i] != 0; ++i)
    {
        const FontGlyph* glyph = FindGlyph(text[i], false);
        sum += static_cast<float>(glyph != nullptr ? glyph->shift : 0) * scaleX;
        // Looks one code point ahead even at the last of the n, so text[n] must be readable when
        // no zero comes earlier. A run cut off by n therefore includes the spacing towards the
        // next glyph: one glyph of shift 5 at scale 1, spacing 2 and more text behind it gives 7.
        if (text[i + 1] != 0) sum += static_cast<float>(spacing);
    }
    return sum;
}

void CFont::FreeTexture()
{
    // Texture ids start at 0 and -1 means none, so a second call does nothing.
    if (texture >= 0)
    {
        GR_Texture_Free(texture);
        texture = -1;
    }
}

bool CFont::LoadFromChunk(const uint8_t* base, uint32_t fileSize, uint32_t entry, uint32_t chunkStart,
                          uint32_t chunkEnd, uint8_t formatVersion)
{
    Clear();
    const bool legacy = formatVersion <= 16;
    const uint32_t header = legacy ? 44 : 60;
    // Works in 64 bits and compares the length with what is left after `at`, so large offsets or
    // counts from the file cannot wrap round and pass.
    auto inChunk = [&](uint64_t at, uint64_t length)
    { return at >= chunkStart && at <= chunkEnd && length <= chunkEnd - at; };
    if (!inChunk(entry, header)) return false;
    // The glyph count is the last word of the header, at entry + 40 in the short form and entry +
    // 56 in the long one; the glyph offsets follow it directly.
    const uint32_t countAt = entry + header - 4;
    const uint32_t count = FontReadU32(base, countAt);
    if (!inChunk(countAt + 4, static_cast<uint64_t>(count) * 4)) return false;

    const uint32_t itemRef = FontReadU32(base, entry + 28);
    // The item is used in place, so the file image must outlive the font. It has to lie wholly
    // within the file and at an even offset; otherwise the font simply has no texture item.
    if (itemRef != 0 && static_cast<uint64_t>(itemRef) + sizeof(TPageEntry) <= fileSize && itemRef % 2 == 0)
        textureItem = reinterpret_cast<TPageEntry*>(const_cast<uint8_t*>(base + itemRef));
    textureItemWidth = textureItem != nullptr ? textureItem->sourceWidth : 0;
    textureItemHeight = textureItem != nullptr ? textureItem->sourceHeight : 0;

    if (legacy)
    {
        size = static_cast<float>(static_cast<int32_t>(FontReadU32(base, entry + 8)));
        ascenderOffset = 0;
        ascender = 0;
    }
    else
    {
        float stored;
        std::memcpy(&stored, base + entry + 8, 4);
        // The long form stores the size as a float that may be negative; its magnitude is kept, so
        // -12 becomes 12. The short form stores an integer.
        size = std::fabs(stored);
        ascenderOffset = static_cast<int32_t>(FontReadU32(base, entry + 40));
        ascender = static_cast<int32_t>(FontReadU32(base, entry + 44));
        sdfSpread = static_cast<int32_t>(FontReadU32(base, entry + 48));
        sdfEnabled = sdfSpread > 0;
    }
    bold = FontReadU32(base, entry + 12) != 0;
    italic = FontReadU32(base, entry + 16) != 0;
    const uint32_t range = FontReadU32(base, entry + 20);
    // The top byte holds the anti-aliasing plus 1, and 0 there keeps the present setting. For
    // example 0x02000020 gives anti-aliasing 1 and first character 32.
    if ((range >> 24) != 0) antiAlias = static_cast<int32_t>(range >> 24) - 1;
    first = static_cast<int32_t>(range & 0xFFFF);
    last = static_cast<int32_t>(FontReadU32(base, entry + 24));
    std::memcpy(&scaleX, base + entry + 32, 4);
    std::memcpy(&scaleY, base + entry + 36, 4);
    lineHeight = legacy ? 0 : static_cast<int32_t>(FontReadU32(base, entry + 52));
    fontName = FontCopyText(FontFileText(base, fileSize, FontReadU32(base, entry + 4)));

    // Glyph records live in the file image: each must lie in the chunk with all its kerning pairs.
    glyphs = new FontGlyph*[count > 0 ? count : 1];
    // Counts accepted glyphs only, so skipped entries leave no gaps in the array. The file's order
    // is kept without sorting, so the lookup relies on the chunk listing its glyphs ascending by
    // character.
    glyphCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t at = FontReadU32(base, countAt + 4 + 4 * i);
        if (at == 0) continue;
        // The fixed part of the record must be known to fit before its kerning count can be read
        // for the second check.
        bool good = at % 2 == 0 && inChunk(at, sizeof(FontGlyph));
        if (good)
        {
            const FontGlyph* glyph = reinterpret_cast<const FontGlyph*>(base + at);
            good = inChunk(at + sizeof(FontGlyph), static_cast<uint64_t>(glyph->kerningCount) * sizeof(FontKerning));
        }
        if (!good)
        {
            g_ConsoleOutput.Output("FONT: glyph %u of font %s lies outside the chunk and is skipped\n", i,
                                   fontName != nullptr ? fontName : "<unnamed>");
            continue;
        }
        glyphs[glyphCount++] = reinterpret_cast<FontGlyph*>(const_cast<uint8_t*>(base + at));
    }
    // A new array can land at the address of a former one with the same length, which the table's
    // key alone would not notice.
    ForgetGlyphIndex();
    // Short-form entries carry no line height, and a long-form one may hold 0; the tallest glyph
    // then sets it.
    if (lineHeight == 0)
        for (int32_t i = 0; i < glyphCount; ++i)
            lineHeight = std::max<int32_t>(lineHeight, glyphs[i]->height);
    return true;
}

void CFont::SpriteGlyphs(const CSprite* s, const uint32_t* map, int32_t count, bool proportional, int32_t separation)
{
    const int32_t frames = static_cast<int32_t>(s->frameItems.size());
    bool spaceGiven = false;
    for (int32_t i = 0; i < count; ++i)
        spaceGiven = spaceGiven || map[i] == ' ';
    std::vector<uint32_t> codes;
    if (count == 0)
        codes.push_back(' ');
    else
    {
        // A map longer than the sprite's frames is cut to the frame count, since each character
        // needs a frame.
        codes.assign(map, map + std::min(count, frames));
        if (!spaceGiven) codes.push_back(' ');
    }
    const bool appended = count == 0 || !spaceGiven;
    const int32_t n = static_cast<int32_t>(codes.size());

    // Zeroed memory gives each record a kerning count of 0, so nothing is read behind it as pairs.
    glyphBlock = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(n), sizeof(FontGlyph)));
    glyphs = new FontGlyph*[static_cast<size_t>(n)];
    glyphCount = n;
    FontGlyph* records = reinterpret_cast<FontGlyph*>(glyphBlock);
    int32_t widest = INT32_MIN;
    for (int32_t i = 0; i < n; ++i)
    {
        FontGlyph& g = records[i];
        g.character = static_cast<uint16_t>(codes[static_cast<size_t>(i)]);
        // Not a width but the frame to draw. It is set before sorting and stays with its record
        // when the pointers are reordered.
        g.width = static_cast<int16_t>(i);
        g.height = static_cast<int16_t>(s->height);
        if (!proportional)
        {
            g.shift = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(s->width + separation)));
            g.offset = 0;
        }
        else
        {
            // The whole sprite width stands for a record that has no frame, such as a space
            // appended after the last one.
            float left = 0, right = static_cast<float>(s->width);
            if (i < frames)
            {
                const TPageEntry* item = s->frameItems[static_cast<size_t>(i)];
                if (item != nullptr && s->type == SPRITE_TYPE_BITMAP)
                {
                    left = item->targetX;
                    right = left + item->targetWidth;
                }
                else
                {
                    float bounds[4];
                    s->GetFrameBounds(i, bounds);
                    left = bounds[0];
                    right = bounds[2];
                }
            }
            // The advance is the width of the frame's used area plus the separation, and the
            // offset moves that area back to the pen. A frame used from x 3 over 10 pixels with
            // separation 2 gets shift 12 and offset -3.
            g.shift = static_cast<int16_t>(static_cast<int32_t>(right - left + static_cast<float>(separation)));
            g.offset = static_cast<int16_t>(static_cast<int32_t>(-left));
        }
        if (!(appended && i == n - 1) && g.character != ' ') widest = std::max<int32_t>(widest, g.shift);
        glyphs[i] = &g;
    }
    // An appended space advances like the widest glyph; with no other glyph, like the sprite.
    if (appended) records[n - 1].shift = static_cast<int16_t>(widest != INT32_MIN ? widest : s->width);
    // Sorts the pointers, not the records: the map gives frame order, while the lookup needs
    // character order.
    std::sort(glyphs, glyphs + n, FontGlyphLess);
    ForgetGlyphIndex();
    lineHeight = s->height;
    first = glyphs[0]->character;
    last = first + n;
}

CFont* CFont::CreateFromSprite(int32_t spriteIndex, const char* map, bool proportional, int32_t separation)
{
    CFont* font = new CFont();
    CSprite* s = Sprite_Data(spriteIndex);
    // The name is copied before the checks, so an invalid font still carries the name of a sprite
    // that exists.
    if (s != nullptr && s->name != nullptr) font->fontName = FontCopyText(s->name);
    // Only bitmap sprites have a frame entry per glyph; a skeleton's frame count is not a count.
    if (s == nullptr || s->type != SPRITE_TYPE_BITMAP || s->frameItems.empty() || s->frameItems[0] == nullptr)
    {
        // Failure shows in `valid`, not as a null pointer; the caller owns the font either way.
        font->valid = false;
        return font;
    }
    font->sprite = spriteIndex;
    const std::vector<uint32_t> codes = FontDecode(map);
    font->SpriteGlyphs(s, codes.data(), static_cast<int32_t>(codes.size()), proportional, separation);
    return font;
}

CFont* CFont::CreateBuiltin(const BuiltinFontRecord& record)
{
    CFont* font = new CFont();
    // The texture call gets this copy, not the record's static bytes.
    uint8_t* png = static_cast<uint8_t*>(MemoryManager::Allocate(record.pngSize, __FILE__, __LINE__, false));
    std::memcpy(png, record.png, record.pngSize);
    font->texture = GR_Texture_AddImage(png, record.pngSize);
    const CTexturePage* page = GR_Texture_Find(font->texture);
    // Without a page the sizes become 0, and the glyphs are still built, so measuring text works
    // without the image.
    const int16_t w = page != nullptr ? page->width : 0, h = page != nullptr ? page->height : 0;
    // One item covering the whole page, so glyph positions in the record count from the page's
    // corner. It is also kept in `ownedItem`, because unlike a chunk font's item it is allocated
    // here.
    font->ownedItem = new TPageEntry{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(font->texture)};
    font->textureItem = font->ownedItem;
    font->textureItemWidth = w;
    font->textureItemHeight = h;
    font->size = static_cast<float>(record.size);
    font->bold = record.bold != 0;
    font->italic = record.italic != 0;
    if ((record.range >> 24) != 0) font->antiAlias = static_cast<int32_t>(record.range >> 24) - 1;
    font->first = static_cast<int32_t>(record.range & 0xFFFF);
    font->last = record.last;
    font->scaleX = record.scaleX;
    font->scaleY = record.scaleY;

    // One block: the records, each with its kerning pairs behind it (2-byte aligned throughout).
    size_t bytes = 0;
    // Must add up the same sizes as the filling loop steps over: a glyph with 2 pairs takes 18 + 8
    // = 26 bytes.
    for (int32_t i = 0; i < record.glyphCount; ++i)
        bytes += sizeof(FontGlyph) + record.glyphs[i].kerningCount * sizeof(FontKerning);
    font->glyphBlock = static_cast<uint8_t*>(std::calloc(bytes > 0 ? bytes : 1, 1));
    font->glyphs = new FontGlyph*[static_cast<size_t>(std::max(record.glyphCount, 1))];
    font->glyphCount = record.glyphCount;
    uint8_t* at = font->glyphBlock;
    for (int32_t i = 0; i < record.glyphCount; ++i)
    {
        const BuiltinFontGlyphRecord& source = record.glyphs[i];
        FontGlyph* g = reinterpret_cast<FontGlyph*>(at);
        *g = FontGlyph{source.character, source.x, source.y, source.width, source.height, source.shift,
                       source.offset, 0, source.kerningCount};
        // The pairs go directly behind the record, where FontGlyph::Kerning looks for them.
        if (source.kerningCount > 0)
            std::memcpy(g + 1, source.kerning, source.kerningCount * sizeof(FontKerning));
        // Taken over in the record's order without sorting, so the record must list its glyphs
        // ascending by character.
        font->glyphs[i] = g;
        at += sizeof(FontGlyph) + source.kerningCount * sizeof(FontKerning);
    }
    font->ForgetGlyphIndex();
    font->fontName = FontCopyText(record.fontName);
    for (int32_t i = 0; i < font->glyphCount; ++i)
        font->lineHeight = std::max<int32_t>(font->lineHeight, font->glyphs[i]->height);
    return font;
}
