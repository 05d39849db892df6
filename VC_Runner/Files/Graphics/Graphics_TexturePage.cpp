/*
 * Keeps the table of texture pages, where a page id is an index into a vector of heap records, and
 * a set of the addresses of live items. The creation functions first make a CGLTexture and then
 * enter it in a slot, reusing the lowest free one. Lookups check the range and the in-use flag;
 * GR_Texture_GetPage also asks for loading and may lend the record a replacement texture. Such a
 * borrowed texture is marked by the substitute flag, which keeps GR_Texture_Free from deleting it.
 * Freeing a page leaves its record in the table, so ids do not shift; only GR_Texture_ClearPages
 * deletes records and ends the life of pointers to them.
 */
#include "Graphics/Graphics_TexturePage.h"

#include <cstddef>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/TexturesM_Upload.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
struct TexturePageTable
{
    // Pointers rather than records, so that a growing vector does not move a CTexturePage that a
    // caller still holds.
    std::vector<CTexturePage*> pages;
    // Addresses held as integers: a value can be looked up here without being dereferenced.
    std::unordered_set<uint64_t> items;
};
TexturePageTable g_texturePages;

// With slots 0 and 2 in use and 1 free this gives 1; with all three in use it appends and gives 3.
// The slot comes back with default fields and inUse still false, so the caller must set inUse
// before the next call or the same slot is handed out again.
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

// A new page in use over `texture` (null: none yet), its size `width` x `height`, the texture
// size and reciprocals from the texture (1 x 1 without one).
int32_t TexturePageAdd(CGLTexture* texture, int32_t width, int32_t height)
{
    const int32_t id = TexturePageTakeSlot();
    CTexturePage* page = g_texturePages.pages[static_cast<size_t>(id)];
    page->texture = texture;
    page->width = static_cast<int16_t>(width);
    page->height = static_cast<int16_t>(height);
    // A size of at least 1 keeps the two reciprocals below from dividing by zero.
    const int32_t tw = texture != nullptr && texture->width > 0 ? texture->width : 1;
    const int32_t th = texture != nullptr && texture->height > 0 ? texture->height : 1;
    page->textureWidth = static_cast<uint16_t>(tw);
    page->textureHeight = static_cast<uint16_t>(th);
    page->inverseTextureWidth = 1.0f / static_cast<float>(tw);
    page->inverseTextureHeight = 1.0f / static_cast<float>(th);
    page->inUse = true;
    if (texture != nullptr) texture->pageId = id;
    return id;
}

// A page over a texture that keeps encoded bytes: its size is the header's; an image of no known
// kind makes no page.
int32_t TexturePageAddEncoded(CGLTexture* texture)
{
    if (texture->width <= 0 || texture->height <= 0)
    {
        // No page refers to the texture yet, so GR_Texture_Free could not reach it: it has to be
        // deleted here.
        DeleteTexture(texture);
        return -1;
    }
    return TexturePageAdd(texture, texture->width, texture->height);
}
} // namespace

int32_t GR_Texture_AddFromTXTR(const uint8_t* bytes, uint32_t byteCount, uint32_t scalable)
{
    if (bytes == nullptr) return TexturePageAdd(nullptr, 1, 1);
    TextureInfo info;
    CGLTexture* texture = CreateTextureFromImageData(bytes, byteCount, &info, 6, scalable);
    // The page takes its nominal size from the info filled in by the call above, separately from
    // the texture's own size. ownsEncoded is not set here, unlike in GR_Texture_AddImage, as the
    // bytes stay the caller's.
    return TexturePageAdd(texture, static_cast<int32_t>(info.width), static_cast<int32_t>(info.height));
}

int32_t GR_Texture_AddImage(uint8_t* bytes, uint32_t byteCount)
{
    if (bytes == nullptr) return -1;
    CGLTexture* texture = CreateTextureFromImageData(bytes, byteCount, nullptr, 6, 0);
    // Set before the size check, so that an image rejected there is already marked as owning its
    // bytes when it is deleted.
    texture->ownsEncoded = true;
    return TexturePageAddEncoded(texture);
}

int32_t GR_Texture_Create(int32_t width, int32_t height, const uint8_t* data, uint32_t byteCount,
                          int32_t format, uint32_t creationFlags)
{
    if (width <= 0 || height <= 0 || data == nullptr) return -1;
    // Multiplied in 64 bits: 65536 x 65536 would already overflow 32 bits and could match a small
    // byte count.
    const int64_t raw = static_cast<int64_t>(width) * height * Texture_BytesPerPixel(format);
    // Only the exact size selects raw pixels. At 16 x 16 and 4 bytes per pixel, 1024 bytes are
    // read as pixels, and 1023 or 1025 as an encoded image.
    if (static_cast<int64_t>(byteCount) == raw)
    {
        TextureInfo info;
        CGLTexture* texture =
            CreateTextureFromPixels(data, byteCount, width, height, &info, format, creationFlags);
        if (texture == nullptr) return -1;
        return TexturePageAdd(texture, width, height);
    }
    // The caller keeps its buffer: the page keeps a copy of the image.
    uint8_t* copy = static_cast<uint8_t*>(MemoryManager::Allocate(byteCount, __FILE__, __LINE__, false));
    std::memcpy(copy, data, byteCount);
    CGLTexture* texture = CreateTextureFromImageData(copy, byteCount, nullptr, 6, 0);
    texture->ownsEncoded = true;
    // The same test as in TexturePageAddEncoded, but the page made below gets the width and height
    // of the caller and not those of the image header.
    if (texture->width <= 0 || texture->height <= 0)
    {
        DeleteTexture(texture);
        return -1;
    }
    return TexturePageAdd(texture, width, height);
}

int32_t GR_Texture_CreateBlank(int32_t width, int32_t height, bool renderTarget, bool second, int32_t format)
{
    // `second` counts only together with renderTarget; alone it leaves the flags at 0.
    uint32_t flags = renderTarget ? (second ? 0xAu : TEXTURE_CREATE_RENDER_TARGET) : 0u;
    if (format == 7 || format == 8) flags |= TEXTURE_CREATE_DEPTH;
    CGLTexture* texture = AllocateTexture(width, height, 0, flags, format, nullptr);
    if (texture == nullptr) return -1;
    return TexturePageAdd(texture, width, height);
}

int32_t GR_Texture_CreateFromBitmap32(const CBitmap32* bitmap)
{
    if (bitmap == nullptr || !bitmap->IsValid()) return -1;
    int32_t bytes = 0;
    const uint32_t* pixels = bitmap->GetPixelBuffer(&bytes);
    // A null pixel buffer needs no test before this call, since GR_Texture_Create returns -1 for
    // null data.
    return GR_Texture_Create(bitmap->GetWidth(), bitmap->GetHeight(),
                             reinterpret_cast<const uint8_t*>(pixels), static_cast<uint32_t>(bytes), 6, 0);
}

int32_t GR_Texture_CreateFromAlpha8(int32_t width, int32_t height, const uint8_t* alpha)
{
    if (width <= 0 || height <= 0 || alpha == nullptr) return -1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint32_t* pixels = static_cast<uint32_t*>(MemoryManager::Allocate(count * 4, __FILE__, __LINE__, false));
    // The alpha byte goes into the top 8 bits over white: 0x80 becomes 0x80FFFFFF.
    for (size_t i = 0; i < count; ++i)
        pixels[i] = 0x00FFFFFFu | static_cast<uint32_t>(alpha[i]) << 24;
    const int32_t id = GR_Texture_CreateBlank(width, height, false, false, 6);
    // A failed creation needs no branch of its own: id -1 finds no page, `copied` stays false, and
    // GR_Texture_Free ignores -1. A substitute is refused below because the copy would write into
    // the replacement texture.
    CTexturePage* page = GR_Texture_GetPage(id, 0, 1, 0, 1);
    const bool copied =
        page != nullptr && !page->substitute &&
        Graphics::CopySurface(page->texture, width, height, reinterpret_cast<uint8_t*>(pixels),
                              static_cast<uint32_t>(count * 4), 6);
    MemoryManager::Free(pixels);
    if (copied) return id;
    GR_Texture_Free(id);
    return -1;
}

CTexturePage* GR_Texture_Find(int32_t page)
{
    if (page < 0 || page >= GR_Texture_GetCount()) return nullptr;
    CTexturePage* record = g_texturePages.pages[static_cast<size_t>(page)];
    return record->inUse ? record : nullptr;
}

CTexturePage* GR_Texture_GetPage(int32_t page, int32_t force, int32_t request, int32_t immediate,
                                 int32_t groupMode)
{
    CTexturePage* record = GR_Texture_Find(page);
    if (record == nullptr) return nullptr;
    if (GR_Texture_CheckLoaded(page, force, request, immediate, groupMode)) return record;
    // A page that fails the load check but has its own texture is only reported; it is still
    // returned for drawing.
    if (record->texture != nullptr && !record->substitute)
    {
        g_ConsoleOutput.Output("State error for texture %d\n", page);
        return record;
    }
    // A page that is not loaded shows a replacement while it loads: the default sprite's first
    // frame or the embedded fallback image.
    CGLTexture* replacement = GR_TextureGroup_ReplacementTexture(force, request);
    if (replacement == nullptr) return nullptr;
    // Borrowed, not owned. The record's size and reciprocals stay those of the page, and while the
    // load check fails the replacement is fetched anew on each call.
    record->texture = replacement;
    record->substitute = true;
    return record;
}

CGLTexture* GR_Texture_GetGLTexture(int32_t page)
{
    CTexturePage* record = GR_Texture_GetPage(page, 0, 0, 0, 1);
    return record != nullptr && !record->substitute ? record->texture : nullptr;
}

void GR_Texture_Free(int32_t page)
{
    if (page < 0 || page >= GR_Texture_GetCount()) return;
    CTexturePage* record = g_texturePages.pages[static_cast<size_t>(page)];
    if (record->texture != nullptr && !record->substitute)
    {
        DeleteTexture(record->texture);
        record->texture = nullptr;
    }
    // Clears the flag for the whole group, even when just one of its pages is freed.
    if (TextureGroup* group = TextureGroup_Get(record->group)) group->loaded = false;
    // Items store page ids, so a TXTR page must keep its slot: a reused one would make its items
    // draw from another image.
    if (record->txtrIndex == -1) record->inUse = false;
}

void GR_Texture_ClearPages()
{
    // Pointers got from GR_Texture_Find or GR_Texture_GetPage dangle after this. The set of live
    // items is not touched.
    for (CTexturePage* page : g_texturePages.pages)
        delete page;
    g_texturePages.pages.clear();
}

void GR_Texture_FreeAll()
{
    // Textures go first, because clearing the table drops the last pointers to them. The count
    // holds still during the loop, as freeing a page does not remove its record.
    for (int32_t i = 0; i < GR_Texture_GetCount(); ++i)
        GR_Texture_Free(i);
    GR_Texture_ClearPages();
    g_texturePages.items.clear();
}

int32_t GR_Texture_GetCount()
{
    return static_cast<int32_t>(g_texturePages.pages.size());
}

bool GR_Texture_IsFormatSupported(int32_t format)
{
    // These two are accepted without asking; 9, 10 and 12 to 15 depend on GetGLFormat, and other
    // formats, 7 and 8 among them, are refused.
    if (format == 6 || format == 11) return true;
    if (format != 9 && format != 10 && (format < 12 || format > 15)) return false;
    uint32_t internalFormat, glFormat, type;
    return GetGLFormat(format, &internalFormat, &glFormat, &type);
}

double GR_Texture_GetTexelWidth(int32_t page)
{
    if (page == -1) return 1.0;
    const CTexturePage* record = GR_Texture_GetPage(page, 1, 0, 0, 1);
    // A page 100 wide on a texture 128 wide gives 100 / 128 = 0.78125.
    return record != nullptr ? static_cast<double>(record->inverseTextureWidth) * record->width : 1.0;
}

double GR_Texture_GetTexelHeight(int32_t page)
{
    if (page == -1) return 1.0;
    const CTexturePage* record = GR_Texture_GetPage(page, 1, 0, 0, 1);
    return record != nullptr ? static_cast<double>(record->inverseTextureHeight) * record->height : 1.0;
}

// The back end has no preload or priority of its own: only the check's effect (which may queue a
// load) remains.
void GR_Texture_Preload(int32_t page)
{
    if (GR_Texture_CheckLoaded(page, 0, 0, 0, 1)) GR_Texture_Find(page);
}

void GR_Texture_SetPriority(int32_t page)
{
    GR_Texture_Find(page);
}

void GR_TPE_Register(const TPageEntry* item)
{
    if (item != nullptr) g_texturePages.items.insert(reinterpret_cast<uintptr_t>(item));
}

// Must run before the item's memory is released or reused, otherwise GR_TPE_FromValue would still
// accept the old address.
void GR_TPE_Unregister(const TPageEntry* item)
{
    g_texturePages.items.erase(reinterpret_cast<uintptr_t>(item));
}

const TPageEntry* GR_TPE_FromValue(uint64_t value)
{
    // The set is asked before the cast, so an arbitrary number from a script is never followed as
    // a pointer.
    if (g_texturePages.items.count(value) == 0) return nullptr;
    return reinterpret_cast<const TPageEntry*>(static_cast<uintptr_t>(value));
}
