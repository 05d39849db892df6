// The tileset table: tileset index -> CBackground, one image on a texture page cut into equal
// tiles with their animation frames, and the asset names. An empty slot holds null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DataChunk;
struct TPageEntry;

// The words of a BGND entry: the first six in every version, the tile fields from version 2, the
// tile table after them.
constexpr uint32_t BGND_ENTRY_V1_BYTES = 24;
constexpr uint32_t BGND_ENTRY_TILE_TABLE = 64;

class CBackground
{
  public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Fills the record from the BGND entry at file offset `entry` of the loaded file (`base`,
    // `fileSize` bytes); the entry and its tile table must end by `end` (the chunk's end). Every
    // field is reset first. False, with the reason in `error` (at most `errorBytes`), when the entry,
    // its texture item or its tile table lies outside, or a count is negative; the record is then
    // reset again.
    bool LoadFromChunk(const uint8_t* base, uint32_t fileSize, uint32_t entry, uint32_t end, char* error,
                       size_t errorBytes);

    // The image size: the texture item's bounding size, 0 x 0 without an item.
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    // The texture item (as a pointer value) when there is one, else the texture page id.
    intptr_t GetTexture() const;
    // Draws the rectangle (left, top, width, height) of the image at (x, y), scaled, turned by
    // `angle` degrees, with a colour per corner (top-left, top-right, bottom-right, bottom-left).
    void DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top, float partWidth,
                     float partHeight, float x, float y, float xscale, float yscale, float angle, float alpha) const;
    // Frees the page of the tileset's own (texture 0 or more); texture becomes -1.
    void FreeTexture();
    // The tile id drawn for tile `tile` in animation frame `frame` (0 draws nothing); 0 outside the
    // table.
    uint32_t FrameEntry(uint32_t tile, int32_t frame) const;

    int32_t width = 0, height = 0;
    bool transparent = false, smooth = false, preload = false;
    int32_t texture = -1;
    TPageEntry* textureItem = nullptr;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t borderX = 0, borderY = 0; // the separator around each tile on the image
    int32_t columns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    int32_t collisionSprite = -1;
    uint64_t frameLengthMicros = 0; // 0: the tiles do not animate
    // tileCount x framesPerTile entries (inside the game data, or the owner's block); read through
    // FrameEntry, as the data gives no alignment.
    const uint32_t* frames = nullptr;
};

// Appends a tileset (the table takes it over) under `name` (copied); returns its index.
int32_t Background_Add(CBackground* tileset, const char* name);
bool Background_Exists(int32_t index);
// The tileset, null for an index out of range or an empty slot.
CBackground* Background_Data(int32_t index);
// The asset name, "<undefined>" for an invalid index or an empty slot.
const char* Background_GetName(int32_t index);
// The first filled slot with exactly that name, -1 when none.
int32_t Background_Find(const char* name);
int32_t Background_Count();
// Appends every filled index in ascending order.
void Background_GetIds(std::vector<int32_t>* ids);
// Every tileset and name deleted, the table emptied (before a chunk pass, at engine end).
void Background_Reset();
void Background_Free();

// The chunk body: u32 count N, N u32 entry offsets (0: an empty slot). The table gets N slots; an
// entry that does not fit the chunk is reported on the console and leaves its slot empty.
bool BGND_Load(const DataChunk& chunk);
bool Background_InstallChunkReader();
// Graphics start-up: a tileset of the data file draws from its texture item and needs no texture
// of its own, so nothing changes for it.
void Tileset_InitTextures();
