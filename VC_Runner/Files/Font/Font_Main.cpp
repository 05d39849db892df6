/*
 * Owns the runner's fonts as two parallel heap arrays, CFont pointers in g_Fonts and malloc'd name
 * strings in g_fontTable, both addressed by the font index. FONT_Load throws away the old contents
 * and fills the slots from the data chunk; fonts made later go through FontTableAppend, which
 * grows both arrays together. A null pointer in g_Fonts marks an empty slot, so lookups test the
 * slot as well as the range. Font_Init has to run before the chunk is read, because it empties the
 * table again.
 */
#include "Font/Font_Main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Header.h"
#include "Runner/Runner_Load.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_UTF8.h"

CFont** g_Fonts = nullptr;
int32_t g_NumberOfFonts = 0;

namespace
{
// The asset names, parallel to g_Fonts; the capacity of both.
struct FontTable
{
    // Strings come from malloc and are released with std::free, while the arrays themselves use
    // new[] and delete[]; the two must not be mixed.
    char** names = nullptr;
    int32_t capacity = 0;
};
FontTable g_fontTable;

// The name must not be null, since strlen reads it; FONT_Load passes "" for a font without a name.
char* FontTableCopyName(const char* name)
{
    const size_t n = std::strlen(name) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    std::memcpy(copy, name, n);
    return copy;
}

// Moves the pointers across without copying fonts or strings, so a CFont* held elsewhere stays
// valid, but a saved copy of g_Fonts itself does not. The trailing () zero-fills the new arrays,
// which makes the slots past the old count read as empty.
void FontTableResize(int32_t capacity)
{
    CFont** fonts = new CFont*[static_cast<size_t>(capacity)]();
    char** names = new char*[static_cast<size_t>(capacity)]();
    for (int32_t i = 0; i < g_NumberOfFonts && i < capacity; ++i)
    {
        fonts[i] = g_Fonts[i];
        names[i] = g_fontTable.names[i];
    }
    delete[] g_Fonts;
    delete[] g_fontTable.names;
    g_Fonts = fonts;
    g_fontTable.names = names;
    g_fontTable.capacity = capacity;
}

void FontTableEmpty()
{
    for (int32_t i = 0; i < g_NumberOfFonts; ++i)
    {
        delete g_Fonts[i];
        std::free(g_fontTable.names[i]);
    }
    delete[] g_Fonts;
    delete[] g_fontTable.names;
    g_Fonts = nullptr;
    g_fontTable.names = nullptr;
    g_NumberOfFonts = 0;
    g_fontTable.capacity = 0;
}

// Index 7 gives "__newfont7". The longest result is 9 characters plus 11 for an int32_t and the
// terminator, 21 bytes, which fits the buffer.
void FontTableNameSlot(int32_t index)
{
    char name[32];
    std::snprintf(name, sizeof name, "__newfont%d", index);
    std::free(g_fontTable.names[index]);
    g_fontTable.names[index] = FontTableCopyName(name);
}

// Appends a slot for a font made by `make`; -1 (and the slot given back) when it is not valid.
template <typename Make> int32_t FontTableAppend(Make make)
{
    // Growth is by five slots: the first append into an emptied table allocates 5, the sixth
    // raises the capacity to 10.
    if (g_NumberOfFonts == g_fontTable.capacity) FontTableResize(g_fontTable.capacity + 5);
    const int32_t index = g_NumberOfFonts++;
    CFont* font = make();
    if (!font->valid)
    {
        // g_Fonts[index] has not been written yet, so lowering the count is enough to give the
        // slot back.
        delete font;
        --g_NumberOfFonts;
        return -1;
    }
    g_Fonts[index] = font;
    FontTableNameSlot(index);
    return index;
}

// The map of code points first, first + 1, ... one per frame, as UTF-8.
std::string FontSpriteMap(int32_t sprite, int32_t first)
{
    const CSprite* s = Sprite_Data(sprite);
    std::string map;
    if (s == nullptr || s->type != SPRITE_TYPE_BITMAP) return map;
    const int32_t frames = static_cast<int32_t>(s->frameItems.size());
    for (int32_t i = 0; i < frames; ++i)
    {
        char bytes[4];
        char* cursor = bytes;
        UTF8_EncodeChar(&cursor, static_cast<uint32_t>(first + i));
        map.append(bytes, static_cast<size_t>(cursor - bytes));
    }
    return map;
}

// Takes over the new font. When it is not valid the old font stays in place; otherwise the slot
// keeps its name and only the font changes.
int32_t FontReplace(int32_t index, CFont* font)
{
    if (!font->valid)
    {
        delete font;
        return 0;
    }
    delete g_Fonts[index];
    g_Fonts[index] = font;
    return 1;
}
} // namespace

void Font_Init()
{
    Font_InitFreeType();
    FontTableEmpty();
}

void Font_Free()
{
    // Textures have to go first, because Font_Init deletes the CFont objects that hold them.
    for (int32_t i = 0; i < g_NumberOfFonts; ++i)
        if (g_Fonts[i] != nullptr) g_Fonts[i]->FreeTexture();
    Font_Init();
}

bool FONT_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    FontTableEmpty();
    uint32_t count = 0;
    if (!chunk.ReadU32(0, &count)) return true;
    // The first 4 bytes are the count and each entry is a 4-byte offset: a chunk of 20 bytes has
    // room for (20 - 4) / 4 = 4 fonts.
    const uint32_t fits = (chunk.size - 4) / 4;
    if (count > fits)
    {
        g_ConsoleOutput.Output("FONT: %u fonts do not fit the chunk of %u bytes; %u are read\n", count, chunk.size,
                               fits);
        count = fits;
    }
    if (count > 0) FontTableResize(static_cast<int32_t>(count));
    // Set after the resize on purpose: FontTableResize copies g_NumberOfFonts entries out of the
    // old arrays, which are null at this point.
    g_NumberOfFonts = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        chunk.ReadU32(4 + 4 * i, &offset);
        // Skipped entries still use up their index, so the fonts after them keep the position they
        // have in the chunk.
        if (offset == 0) continue;
        CFont* font = new CFont();
        if (!font->LoadFromChunk(file.Base(), file.Size(), offset, chunk.bodyOffset, chunk.BodyEnd(),
                                 g_GameHeader.version))
        {
            g_ConsoleOutput.Output("FONT: font %u lies outside the chunk and is skipped\n", i);
            delete font;
            continue;
        }
        uint32_t nameAt = 0;
        file.ReadU32(offset, &nameAt);
        const char* name = nullptr;
        // The name is accepted only when a terminator is found before the end of the file, so the
        // strlen in FontTableCopyName cannot run past the data.
        if (nameAt != 0 && nameAt < file.Size() &&
            std::memchr(file.Base() + nameAt, 0, file.Size() - nameAt) != nullptr)
            name = reinterpret_cast<const char*>(file.Base() + nameAt);
        g_Fonts[i] = font;
        std::free(g_fontTable.names[i]);
        g_fontTable.names[i] = FontTableCopyName(name != nullptr ? name : "");
    }
    return true;
}

bool Font_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("FONT"), FONT_Load);
}

int32_t Font_GetCount()
{
    // Counts slots, empty ones included: after deleting one of 4 loaded fonts this is 4 and
    // Font_CountValid gives 3.
    return g_NumberOfFonts;
}

bool Font_Exists(int32_t index)
{
    return index >= 0 && index < g_NumberOfFonts && g_Fonts[index] != nullptr;
}

CFont* Font_Data(int32_t index)
{
    return Font_Exists(index) ? g_Fonts[index] : nullptr;
}

const char* Font_GetName(int32_t index)
{
    // A filled slot can lack a name: Font_Delete clears it, and a later Font_ReplaceSpriteExt on
    // that slot sets a font but no name.
    return Font_Exists(index) && g_fontTable.names[index] != nullptr ? g_fontTable.names[index] : "<undefined>";
}

int32_t Font_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < g_NumberOfFonts; ++i)
        if (g_Fonts[i] != nullptr && g_fontTable.names[i] != nullptr && std::strcmp(g_fontTable.names[i], name) == 0)
            return i;
    return -1;
}

// Adds to the end of the caller's vector without clearing it.
void Font_GetIds(std::vector<int32_t>* ids)
{
    for (int32_t i = 0; i < g_NumberOfFonts; ++i)
        if (g_Fonts[i] != nullptr) ids->push_back(i);
}

int32_t Font_CountValid()
{
    int32_t n = 0;
    for (int32_t i = 0; i < g_NumberOfFonts; ++i)
        n += g_Fonts[i] != nullptr ? 1 : 0;
    return n;
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    const std::string map = FontSpriteMap(sprite, first);
    return Font_AddSpriteExt(sprite, map.c_str(), proportional, separation);
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation)
{
    return FontTableAppend([&] { return CFont::CreateFromSprite(sprite, map, proportional, separation); });
}

int32_t Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    const std::string map = FontSpriteMap(sprite, first);
    return Font_ReplaceSpriteExt(index, sprite, map.c_str(), proportional, separation);
}

int32_t Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation)
{
    // Checks the range and not Font_Exists, so an emptied slot can be filled again.
    if (index < 0 || index >= g_NumberOfFonts) return 0;
    return FontReplace(index, CFont::CreateFromSprite(sprite, map, proportional, separation));
}

int32_t Font_Append(CFont* font)
{
    return FontTableAppend([font] { return font; });
}

int32_t Font_AddFreeType(const char* fileName, bool bold, bool italic, int32_t first, int32_t last, float size)
{
    return FontTableAppend([&] { return CFont::CreateFromFile(fileName, bold, italic, first, last, size); });
}

int32_t Font_Delete(int32_t index)
{
    if (!Font_Exists(index)) return 0;
    delete g_Fonts[index];
    g_Fonts[index] = nullptr;
    std::free(g_fontTable.names[index]);
    g_fontTable.names[index] = nullptr;
    return 1;
}

FontSDFShaderScope::FontSDFShaderScope(CFont* font, bool shadowPass, const FontEffectParams* params)
{
    if (font == nullptr || !font->sdfEnabled) return;
    Font_ApplySDFShader(font, shadowPass, params);
    // Remembered so that the destructor restores the state only if this scope changed it.
    m_applied = true;
}

FontSDFShaderScope::~FontSDFShaderScope()
{
    if (m_applied) Font_RestoreSDFShader();
}
