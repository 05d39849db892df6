/*
 * Keeps the tilesets in one table indexed by number, fills it from the BGND chunk and draws them
 * through the texture functions. BGND_Load, which must be registered before the chunks are read,
 * empties the table, sizes it from the chunk's count and has LoadFromChunk parse each entry. An
 * absent or rejected entry stays a null slot, so the other numbers do not shift. The table owns
 * its tilesets, but their texture items and frame tables point into the loaded file, which must
 * therefore outlive them.
 */
#include "Background/Background_Main.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Graphics/Graphics_TexturePage.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"

namespace
{
// The two vectors have the same length, and index i in both is one tileset. A null pointer marks
// an empty slot, whose name is blank.
struct BackgroundTable
{
    std::vector<CBackground*> tilesets;
    std::vector<std::string> names;
};
BackgroundTable g_Backgrounds;

constexpr float kBackgroundDegreesToRadians = 3.1415927f / 180.0f;
} // namespace

CBackground::~CBackground()
{
    FreeTexture();
}

intptr_t CBackground::GetTexture() const
{
    // The result is either the address of a texture item or a plain texture number, depending on
    // which the tileset has.
    return textureItem != nullptr ? reinterpret_cast<intptr_t>(textureItem) : static_cast<intptr_t>(texture);
}

void CBackground::DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                              float partWidth, float partHeight, float x, float y, float xscale, float yscale,
                              float angle, float alpha) const
{
    // The angle comes in as degrees, and the texture functions are given radians.
    const float radians = angle * kBackgroundDegreesToRadians;
    if (textureItem != nullptr)
        GR_Texture_DrawItemGeneral(textureItem, c1, c2, c3, c4, left, top, partWidth, partHeight, x, y, xscale, yscale,
                                   radians, alpha);
    else
        GR_Texture_DrawGeneral(texture, c1, c2, c3, c4, left, top, partWidth, partHeight, x, y, xscale, yscale,
                               radians, alpha);
}

void CBackground::FreeTexture()
{
    // Setting the number to -1 makes a second call do nothing. The texture item is not freed,
    // since it lies in the game data.
    if (texture >= 0) GR_Texture_Free(texture);
    texture = -1;
}

// The table holds one row of framesPerTile words for each tile. With 4 frames per tile, frame 2 of
// tile 3 is word 14, at byte 56. Anything out of range gives 0.
uint32_t CBackground::FrameEntry(uint32_t tile, int32_t frame) const
{
    if (frames == nullptr || framesPerTile <= 0 || frame < 0 || frame >= framesPerTile) return 0;
    // The product is taken in 64 bits, so a large tile number cannot wrap round to a valid index.
    const uint64_t at = static_cast<uint64_t>(tile) * static_cast<uint64_t>(framesPerTile) + static_cast<uint64_t>(frame);
    if (at >= static_cast<uint64_t>(tileCount) * static_cast<uint64_t>(framesPerTile)) return 0;
    // The table lies in the game data, where nothing aligns it to its words.
    uint32_t entry;
    std::memcpy(&entry, reinterpret_cast<const uint8_t*>(frames) + at * 4, 4);
    return entry;
}

// The table takes ownership, as Background_Reset deletes what it holds. The returned index is the
// tileset's number.
int32_t Background_Add(CBackground* tileset, const char* name)
{
    g_Backgrounds.tilesets.push_back(tileset);
    g_Backgrounds.names.emplace_back(name != nullptr ? name : "");
    return static_cast<int32_t>(g_Backgrounds.tilesets.size()) - 1;
}

bool Background_Exists(int32_t index)
{
    return Background_Data(index) != nullptr;
}

CBackground* Background_Data(int32_t index)
{
    // Null means either a number out of range or an empty slot; Background_Exists relies on this
    // for both.
    if (index < 0 || index >= Background_Count()) return nullptr;
    return g_Backgrounds.tilesets[static_cast<size_t>(index)];
}

const char* Background_GetName(int32_t index)
{
    if (!Background_Exists(index)) return "<undefined>";
    // The pointer belongs to the table's own string, so adding tilesets or resetting the table can
    // make it invalid.
    return g_Backgrounds.names[static_cast<size_t>(index)].c_str();
}

int32_t Background_Find(const char* name)
{
    if (name == nullptr) return -1;
    // Empty slots have blank names, and the existence test keeps a search for "" from returning
    // one. With duplicate names the lowest number wins.
    for (int32_t i = 0; i < Background_Count(); ++i)
        if (Background_Exists(i) && std::strcmp(g_Backgrounds.names[static_cast<size_t>(i)].c_str(), name) == 0)
            return i;
    return -1;
}

int32_t Background_Count()
{
    return static_cast<int32_t>(g_Backgrounds.tilesets.size());
}

void Background_Reset()
{
    // Empty slots need no test, because deleting null does nothing.
    for (CBackground* tileset : g_Backgrounds.tilesets)
        delete tileset;
    g_Backgrounds = BackgroundTable{};
}

void Background_Free()
{
    Background_Reset();
}

void Background_GetIds(std::vector<int32_t>* ids)
{
    // Numbers are appended; whatever ids already holds is kept.
    for (int32_t i = 0; i < Background_Count(); ++i)
        if (Background_Exists(i)) ids->push_back(i);
}

// ---- The BGND chunk ------------------------------------------------------------------------------

namespace
{
void BackgroundFail(char* error, size_t errorBytes, const char* format, ...) __attribute__((format(printf, 3, 4)));
void BackgroundFail(char* error, size_t errorBytes, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(error, errorBytes, format, args);
    va_end(args);
}

// Copying the bytes avoids an unaligned read, since entries can start at any offset. T has to be a
// plain type that can be filled this way.
template <typename T> T BackgroundWord(const uint8_t* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}
} // namespace

// Clears the tileset, then parses into a local copy that is taken over only after every check has
// passed. On failure the tileset stays empty and error holds the reason.
bool CBackground::LoadFromChunk(const uint8_t* base, uint32_t fileSize, uint32_t entry, uint32_t end, char* error,
                                size_t errorBytes)
{
    FreeTexture();
    width = height = 0;
    transparent = smooth = preload = false;
    textureItem = nullptr;
    tileWidth = tileHeight = borderX = borderY = columns = framesPerTile = tileCount = 0;
    collisionSprite = -1;
    frameLengthMicros = 0;
    frames = nullptr;
    if (end > fileSize) end = fileSize;
    // Subtracting instead of adding avoids overflow. With end at 100, a start of 90 and a length
    // of 20 fail because only 10 bytes remain.
    const auto fits = [&](uint64_t at, uint64_t length) { return at <= end && length <= end - at; };
    if (!fits(entry, BGND_ENTRY_V1_BYTES))
    {
        BackgroundFail(error, errorBytes, "its entry at %u does not fit the chunk", entry);
        return false;
    }
    const uint8_t* e = base + entry;
    const uint32_t item = BackgroundWord<uint32_t>(e + 16);
    // The item is an offset into the whole file and may lie outside this chunk, so it is checked
    // against fileSize. Zero means there is no item.
    if (item != 0 && !(item <= fileSize && sizeof(TPageEntry) <= fileSize - item))
    {
        BackgroundFail(error, errorBytes, "its texture item points outside the file (offset %u)", item);
        return false;
    }
    CBackground loaded;
    loaded.transparent = BackgroundWord<uint32_t>(e + 4) != 0;
    loaded.smooth = BackgroundWord<uint32_t>(e + 8) != 0;
    loaded.preload = BackgroundWord<uint32_t>(e + 12) != 0;
    if (item != 0)
    {
        // The loaded file is the engine's own copy: the TXTR reader rewrites the items' page fields.
        loaded.textureItem = reinterpret_cast<TPageEntry*>(const_cast<uint8_t*>(base) + item);
        loaded.width = loaded.textureItem->boundingWidth;
        loaded.height = loaded.textureItem->boundingHeight;
    }
    // Only entries with a value above 1 here carry the tile fields; for the rest those bytes are
    // not read.
    if (BackgroundWord<uint32_t>(e + 20) > 1)
    {
        if (!fits(entry, BGND_ENTRY_TILE_TABLE))
        {
            BackgroundFail(error, errorBytes, "its tile fields do not fit the chunk");
            return false;
        }
        loaded.tileWidth = BackgroundWord<int32_t>(e + 24);
        loaded.tileHeight = BackgroundWord<int32_t>(e + 28);
        loaded.borderX = BackgroundWord<int32_t>(e + 32);
        loaded.borderY = BackgroundWord<int32_t>(e + 36);
        loaded.columns = BackgroundWord<int32_t>(e + 40);
        loaded.framesPerTile = BackgroundWord<int32_t>(e + 44);
        loaded.tileCount = BackgroundWord<int32_t>(e + 48);
        loaded.collisionSprite = BackgroundWord<int32_t>(e + 52);
        loaded.frameLengthMicros = BackgroundWord<uint64_t>(e + 56);
        // This must come before the casts below, which would turn -1 into a huge unsigned count.
        if (loaded.framesPerTile < 0 || loaded.tileCount < 0)
        {
            BackgroundFail(error, errorBytes, "its counts (%d tiles, %d frames) are negative", loaded.tileCount,
                           loaded.framesPerTile);
            return false;
        }
        const uint64_t words = static_cast<uint64_t>(loaded.tileCount) * static_cast<uint64_t>(loaded.framesPerTile);
        const uint8_t* table = e + BGND_ENTRY_TILE_TABLE;
        if (!fits(uint64_t{entry} + BGND_ENTRY_TILE_TABLE, words * 4))
        {
            BackgroundFail(error, errorBytes, "its tile table of %d x %d words does not fit the chunk", loaded.tileCount,
                           loaded.framesPerTile);
            return false;
        }
        // The table is not copied and may be unaligned, which is why FrameEntry reads it byte by
        // byte.
        loaded.frames = reinterpret_cast<const uint32_t*>(table);
    }
    width = loaded.width, height = loaded.height;
    transparent = loaded.transparent, smooth = loaded.smooth, preload = loaded.preload;
    textureItem = loaded.textureItem;
    tileWidth = loaded.tileWidth, tileHeight = loaded.tileHeight;
    borderX = loaded.borderX, borderY = loaded.borderY;
    columns = loaded.columns, framesPerTile = loaded.framesPerTile, tileCount = loaded.tileCount;
    collisionSprite = loaded.collisionSprite;
    frameLengthMicros = loaded.frameLengthMicros;
    frames = loaded.frames;
    return true;
}

bool BGND_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    Background_Reset();
    uint32_t count = 0;
    if (!chunk.ReadU32(0, &count))
    {
        g_ConsoleOutput.Output("BGND: the chunk of %u bytes holds no tileset count\n", chunk.size);
        // Damaged data is logged but still reported as success here, as it is for a bad entry
        // below.
        return true;
    }
    // The first 4 bytes hold the count and each offset takes 4 more, so a chunk of 20 bytes has
    // room for 4 tilesets.
    const uint32_t fits = (chunk.size - 4) / 4;
    if (count > fits)
    {
        g_ConsoleOutput.Output("BGND: %u tilesets do not fit the chunk of %u bytes; %u are read\n", count, chunk.size,
                               fits);
        count = fits;
    }
    // All slots are filled in advance, so an entry skipped below leaves a null tileset and a blank
    // name at its own number.
    g_Backgrounds.tilesets.assign(count, nullptr);
    g_Backgrounds.names.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t offset = 0;
        chunk.ReadU32(4 + 4 * i, &offset);
        if (offset == 0) continue;
        auto* tileset = new CBackground();
        char error[256] = "";
        // An offset before the chunk is caught first and the parser is not run, so the message for
        // that case is written below.
        if (offset < chunk.bodyOffset ||
            !tileset->LoadFromChunk(file.Base(), file.Size(), offset, chunk.BodyEnd(), error, sizeof error))
        {
            if (offset < chunk.bodyOffset) std::snprintf(error, sizeof error, "its entry at %u lies before the chunk", offset);
            g_ConsoleOutput.Output("BGND: tileset %u is skipped: %s\n", i, error);
            delete tileset;
            continue;
        }
        uint32_t nameOffset = 0;
        // This read stays within the file, because LoadFromChunk has already checked that the
        // whole entry fits.
        std::memcpy(&nameOffset, file.Base() + offset, 4);
        const char* name = nullptr;
        // The name is used only if a terminating zero lies before the end of the file; otherwise
        // reading it as a string would run past the data. The tileset is then kept with a blank
        // name.
        if (nameOffset != 0 && nameOffset < file.Size() &&
            std::memchr(file.Base() + nameOffset, 0, file.Size() - nameOffset) != nullptr)
            name = reinterpret_cast<const char*>(file.Base() + nameOffset);
        g_Backgrounds.tilesets[i] = tileset;
        g_Backgrounds.names[i] = name != nullptr ? name : "";
    }
    return true;
}

bool Background_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("BGND"), BGND_Load);
}

void Tileset_InitTextures()
{
}
