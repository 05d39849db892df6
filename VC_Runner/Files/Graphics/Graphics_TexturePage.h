// Texture pages and their items: a page is a numbered slot that owns a CGLTexture with its nominal
// and actual sizes; an item (TPageEntry, a record of the game data file) is a rectangle on a page.
// Items that drawing may be handed as script values are registered while they live, so such a
// value is only ever used as an item when it names one.
#pragma once

#include <cstdint>

class CBitmap32;
class CGLTexture;
struct DataChunk;

struct CTexturePage
{
    CGLTexture* texture = nullptr;
    int16_t width = 0;
    int16_t height = 0;
    float inverseTextureWidth = 0;
    float inverseTextureHeight = 0;
    uint16_t textureWidth = 0;
    uint16_t textureHeight = 0;
    int32_t mipCount = 0;
    int32_t txtrIndex = -1;
    int32_t fileNumber = 0;
    int32_t group = -1;
    int32_t loadFailed = 0;
    bool inUse = false;
    bool substitute = false;
    bool internalGroup = false;
};

#pragma pack(push, 1)
struct TPageEntry
{
    int16_t sourceX, sourceY, sourceWidth, sourceHeight;
    int16_t targetX, targetY, targetWidth, targetHeight;
    int16_t boundingWidth, boundingHeight;
    int16_t texturePage;
};
#pragma pack(pop)
static_assert(sizeof(TPageEntry) == 22);

// --- page creation (each takes the first free slot and returns the page id) --------------------

// A page for one TXTR entry: over its encoded bytes (not copied), or, with null bytes (an image
// kept in a separate file), a 1 x 1 page without texture. `scalable`: bit 0 of the entry's flags.
int32_t GR_Texture_AddFromTXTR(const uint8_t* bytes, uint32_t byteCount, uint32_t scalable);
// A page over an encoded image in a memory-manager block, which the texture takes over.
int32_t GR_Texture_AddImage(uint8_t* bytes, uint32_t byteCount);
// Raw pixels when byteCount = width x height x bytes per pixel of `format`, otherwise an encoded
// image (copied); -1 when neither can make a texture.
int32_t GR_Texture_Create(int32_t width, int32_t height, const uint8_t* data, uint32_t byteCount, int32_t format,
                          uint32_t creationFlags);
// A page with a blank texture: a render target (with the second flag too: creation flag 0x8), a
// depth buffer for formats 7 and 8, else a plain texture with CPU pixels.
int32_t GR_Texture_CreateBlank(int32_t width, int32_t height, bool renderTarget, bool second, int32_t format);
// A page of the bitmap's pixels; -1 for a null or invalid bitmap.
int32_t GR_Texture_CreateFromBitmap32(const CBitmap32* bitmap);
// White pixels with the given alpha bytes; -1 when the page cannot be made or filled.
int32_t GR_Texture_CreateFromAlpha8(int32_t width, int32_t height, const uint8_t* alpha);

// --- lookup and release -------------------------------------------------------------------------

// The record when the id is in range and the slot in use.
CTexturePage* GR_Texture_Find(int32_t page);
// The record with a texture to draw with: its own, or a replacement while it loads (substitute
// flag); null for a bad id or when no texture can be found.
CTexturePage* GR_Texture_GetPage(int32_t page, int32_t force, int32_t request, int32_t immediate, int32_t groupMode);
// The page's own GL-side texture; null when there is none or it shows a substitute.
CGLTexture* GR_Texture_GetGLTexture(int32_t page);
// Deletes the page's own texture and clears its group's loaded flag; a run-time page gives its
// slot back, a TXTR page keeps it.
void GR_Texture_Free(int32_t page);
// Empties the table without touching the textures (device start-up).
void GR_Texture_ClearPages();
// Every page freed as GR_Texture_Free does, then the table (engine shutdown).
void GR_Texture_FreeAll();
int32_t GR_Texture_GetCount();
bool GR_Texture_IsFormatSupported(int32_t format);
// The part of the texture the page covers (1.0 for page -1 or a missing page).
double GR_Texture_GetTexelWidth(int32_t page);
double GR_Texture_GetTexelHeight(int32_t page);
void GR_Texture_Preload(int32_t page);
void GR_Texture_SetPriority(int32_t page);

// --- the data file ------------------------------------------------------------------------------

// TXTR: one page per entry (its image bytes checked against the file), then the page field of
// every TPAG record rewritten from the TXTR index to the page id; the records become live items.
bool TXTR_Load(const DataChunk& chunk);
bool GR_Texture_InstallChunkReader();
// The page made for TXTR entry `index`, -1 when there is none.
int32_t GR_Texture_PageOfTXTR(int32_t index);
int32_t GR_Texture_GetTXTRCount();

// --- drawing (true when something was drawn or the call was valid) ------------------------------

bool GR_Texture_Draw(int32_t page, uint32_t colour, float xOrigin, float yOrigin, float x, float y, float xScale,
                     float yScale, float angle, double alpha);
bool GR_Texture_DrawItem(TPageEntry* item, uint32_t colour, float xOrigin, float yOrigin, float x, float y,
                         float xScale, float yScale, float angle, double alpha);
bool GR_Texture_DrawSimple(int32_t page, float x, float y);
bool GR_Texture_DrawItemSimple(TPageEntry* item, float x, float y);
bool GR_Texture_DrawItemPos(const TPageEntry* item, uint32_t colour, float x1, float y1, float x2, float y2, float x3,
                            float y3, float x4, float y4, double alpha);
bool GR_Texture_DrawPart(int32_t page, uint32_t colour, float left, float top, float width, float height, float x,
                         float y, float xScale, float yScale, float angle, double alpha);
bool GR_Texture_DrawItemPart(TPageEntry* item, uint32_t colour, float left, float top, float width, float height,
                             float x, float y, float xScale, float yScale, float angle, double alpha);
bool GR_Texture_DrawGeneral(int32_t page, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xScale, float yScale, float angle,
                            double alpha);
bool GR_Texture_DrawItemGeneral(TPageEntry* item, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left,
                                float top, float width, float height, float x, float y, float xScale, float yScale,
                                float angle, double alpha);
// General draws of parts of one item at one angle and alpha (a line of glyphs), each drawn as
// GR_Texture_DrawItemGeneral draws it, with the item's page, the angle's cosine and sine and the
// corner colours' alpha found once for all of them.
struct GRItemGeneralRun
{
    TPageEntry* item = nullptr;
    CTexturePage* page = nullptr;
    float c = 1, s = 0;
    bool turned = false;
    uint32_t alphaBits = 0;
    bool cornerIds = false;
};
// False when the item's page is not loaded and ready for drawing (a page still loading, or one of
// a dynamic group not marked loaded): the parts are then drawn one by one through
// GR_Texture_DrawItemGeneral, which asks after the page for each.
bool GR_Texture_BeginItemGeneralRun(TPageEntry* item, float angle, double alpha, GRItemGeneralRun* run);
void GR_Texture_DrawItemGeneralRun(const GRItemGeneralRun& run, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                                   float left, float top, float width, float height, float x, float y, float xScale,
                                   float yScale);
// One part of a run: GR_Texture_DrawItemGeneralRun's arguments but the scale.
struct GRItemRunPart
{
    uint32_t c1, c2, c3, c4;
    float left, top, width, height, x, y;
};
constexpr int32_t GR_ITEM_RUN_PARTS_MAX = 64;
// Up to GR_ITEM_RUN_PARTS_MAX parts, each drawn as GR_Texture_DrawItemGeneralRun draws it (the same
// vertices, in the same order), their quads reserved in the batch together.
void GR_Texture_DrawItemGeneralRunParts(const GRItemGeneralRun& run, const GRItemRunPart* parts, int32_t count,
                                        float xScale, float yScale);
bool GR_Texture_DrawTiled(int32_t page, bool horizontal, bool vertical, uint32_t colour, float xOrigin, float yOrigin,
                          float x, float y, float xScale, float yScale, float areaLeft, float areaTop, float areaWidth,
                          float areaHeight, double alpha);
// Tiles over the current cull rectangle; tiling is kept only under an orthographic projection.
bool GR_Texture_DrawItemTiled(TPageEntry* item, bool horizontal, bool vertical, uint32_t colour, float xOrigin,
                              float yOrigin, float x, float y, float xScale, float yScale, double alpha);
// An explicit quad; positions are (x, y) pairs top-left, top-right, bottom-right, bottom-left.
bool GR_Texture_DrawQuad(CGLTexture* texture, const uint32_t colours[4], const float positions[8], float leftU,
                         float topV, float rightU, float bottomV);

// Items drawing accepts as values: registered while they live.
void GR_TPE_Register(const TPageEntry* item);
void GR_TPE_Unregister(const TPageEntry* item);
const TPageEntry* GR_TPE_FromValue(uint64_t value);
