// Texture pages and their items: a page is a numbered slot that owns a CGLTexture with its nominal
// and actual sizes; an item (TPageEntry, a record of the game data file) is a rectangle on a page.
// Items that drawing may be handed as script values are registered while they live, so such a
// value is only ever used as an item when it names one.
#pragma once

#include <cstdint>

class CGLTexture;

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

// A page over pixels of `format` (byte count = width x height x bytes per pixel); -1 otherwise.
int32_t GR_Texture_Create(int32_t width, int32_t height, const uint8_t* data, uint32_t byteCount, int32_t format,
                          uint32_t creationFlags);
// The record when the id is in range and the slot in use.
CTexturePage* GR_Texture_Find(int32_t page);
// The record with a texture to draw with (null when there is none).
CTexturePage* GR_Texture_GetPage(int32_t page, int32_t force, int32_t request, int32_t immediate, int32_t groupMode);
// The page exists and its texture is there.
bool GR_Texture_CheckLoaded(int32_t page, int32_t force, int32_t request, int32_t immediate, int32_t groupMode);
void GR_Texture_Free(int32_t page);
// Empties the table without touching the textures (device start-up).
void GR_Texture_ClearPages();
int32_t GR_Texture_GetCount();

// Items drawing accepts as values: registered while they live.
void GR_TPE_Register(const TPageEntry* item);
void GR_TPE_Unregister(const TPageEntry* item);
const TPageEntry* GR_TPE_FromValue(uint64_t value);
