/*
 * Reads the pixels of a texture page or surface back from GL into a byte vector, and lists the
 * pages and surfaces that currently exist. Both functions rely on the GR_ tables, where a surface
 * id leads to the texture page that holds its pixels.
 */
#include "Debug/Debug_Graphics.h"

#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t kDebugPixelsRGBA8 = 6;
}

bool Debug_ReadPixelsOf(int32_t id, bool isTexture, DebugPixels* out)
{
    if (!GR_IsDeviceReady()) return false;
    int32_t page = id;
    if (!isTexture)
    {
        if (!GR_Surface_Exists(id)) return false;
        page = GR_Surface_GetTexture(id);
    }
    CGLTexture* texture = GR_Texture_GetGLTexture(page);
    // The format test matters because the copy below counts four bytes a pixel.
    if (texture == nullptr || texture->format != kDebugPixelsRGBA8 || texture->width <= 0 || texture->height <= 0)
        return false;
    // Draws still waiting in the batch would otherwise be missing from the pixels read.
    GR_Batch_Flush();
    uint8_t* pixels = isTexture ? GR_Texture_ReadPixels(texture, 0, 0, texture->width, texture->height)
                                : GR_Surface_ReadPixels(texture, 0, 0, texture->width, texture->height);
    if (pixels == nullptr) return false;
    out->page = page;
    out->surface = isTexture ? -1 : id;
    out->width = texture->width;
    out->height = texture->height;
    // The product is formed in size_t: 320 by 240 gives 307200 bytes. The caller gets its own
    // copy, so the block can be freed next.
    out->bytes.assign(pixels, pixels + static_cast<size_t>(texture->width) * static_cast<size_t>(texture->height) * 4);
    MemoryManager::Free(pixels);
    return true;
}

void Debug_ListTextures(std::vector<int32_t>* pages, std::vector<std::pair<int32_t, int32_t>>* surfaces)
{
    const int32_t count = GR_Texture_GetCount();
    for (int32_t p = 0; p < count; ++p)
        if (GR_Texture_GetGLTexture(p) != nullptr) pages->push_back(p);
    const int32_t surfaceCount = GR_Surface_Count();
    for (int32_t s = 0; s < surfaceCount; ++s)
        if (GR_Surface_Exists(s)) surfaces->push_back({s, GR_Surface_GetTexture(s)});
}
