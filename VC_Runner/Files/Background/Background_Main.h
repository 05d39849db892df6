// The tileset table: tileset index -> CBackground, one image on a texture page cut into equal
// tiles with their animation frames, and the asset names. An empty slot holds null.
#pragma once

#include <cstdint>

struct TPageEntry;

class CBackground
{
  public:
    CBackground() = default;
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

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
    // tileCount x framesPerTile entries (inside the game data, or the owner's block).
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
// Every tileset and name deleted, the table emptied (before a chunk pass, at engine end).
void Background_Reset();
void Background_Free();
