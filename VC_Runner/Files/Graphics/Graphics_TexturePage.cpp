#include "Graphics/Graphics_TexturePage.h"

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "Graphics_API/CommonOpenGL/TexturesM.h"

namespace
{
struct TexturePageTable
{
    std::vector<CTexturePage*> pages;
    std::unordered_set<uint64_t> items;
};
TexturePageTable g_texturePages;

int32_t TexturePageTakeSlot()
{
    std::vector<CTexturePage*>& pages = g_texturePages.pages;
    for (size_t i = 0; i < pages.size(); ++i)
        if (!pages[i]->inUse)
        {
            *pages[i] = CTexturePage{};
            return static_cast<int32_t>(i);
        }
    pages.push_back(new CTexturePage);
    return static_cast<int32_t>(pages.size()) - 1;
}
} // namespace

int32_t GR_Texture_Create(int32_t width, int32_t height, const uint8_t* data, uint32_t byteCount, int32_t format,
                          uint32_t creationFlags)
{
    if (width <= 0 || height <= 0 ||
        static_cast<int64_t>(byteCount) != static_cast<int64_t>(width) * height * Texture_BytesPerPixel(format))
        return -1;
    TextureInfo info;
    CGLTexture* texture = CreateTextureFromPixels(data, byteCount, width, height, &info, format, creationFlags);
    const int32_t id = TexturePageTakeSlot();
    CTexturePage* page = g_texturePages.pages[static_cast<size_t>(id)];
    page->texture = texture;
    page->width = static_cast<int16_t>(width);
    page->height = static_cast<int16_t>(height);
    page->textureWidth = static_cast<uint16_t>(texture->width);
    page->textureHeight = static_cast<uint16_t>(texture->height);
    page->inverseTextureWidth = 1.0f / static_cast<float>(texture->width);
    page->inverseTextureHeight = 1.0f / static_cast<float>(texture->height);
    page->inUse = true;
    texture->pageId = id;
    return id;
}

CTexturePage* GR_Texture_Find(int32_t page)
{
    if (page < 0 || page >= GR_Texture_GetCount()) return nullptr;
    CTexturePage* record = g_texturePages.pages[static_cast<size_t>(page)];
    return record->inUse ? record : nullptr;
}

CTexturePage* GR_Texture_GetPage(int32_t page, int32_t, int32_t, int32_t, int32_t)
{
    CTexturePage* record = GR_Texture_Find(page);
    return record != nullptr && record->texture != nullptr ? record : nullptr;
}

bool GR_Texture_CheckLoaded(int32_t page, int32_t force, int32_t request, int32_t immediate, int32_t groupMode)
{
    return GR_Texture_GetPage(page, force, request, immediate, groupMode) != nullptr;
}

void GR_Texture_Free(int32_t page)
{
    CTexturePage* record = GR_Texture_Find(page);
    if (record == nullptr) return;
    if (record->texture != nullptr && !record->substitute) DeleteTexture(record->texture);
    record->texture = nullptr;
    record->inUse = false;
}

void GR_Texture_ClearPages()
{
    for (CTexturePage* page : g_texturePages.pages)
        delete page;
    g_texturePages.pages.clear();
}

int32_t GR_Texture_GetCount()
{
    return static_cast<int32_t>(g_texturePages.pages.size());
}

void GR_TPE_Register(const TPageEntry* item)
{
    if (item != nullptr) g_texturePages.items.insert(reinterpret_cast<uintptr_t>(item));
}

void GR_TPE_Unregister(const TPageEntry* item)
{
    g_texturePages.items.erase(reinterpret_cast<uintptr_t>(item));
}

const TPageEntry* GR_TPE_FromValue(uint64_t value)
{
    if (g_texturePages.items.count(value) == 0) return nullptr;
    return reinterpret_cast<const TPageEntry*>(static_cast<uintptr_t>(value));
}
