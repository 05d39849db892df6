/*
 * Loads skeleton sprites from atlas and JSON texts and connects the skeleton runtime to the
 * engine's memory, textures, lists and jobs. Texts come from scrambled sprite data or from files,
 * and both ways the atlas is read first, because the JSON reader is created from it. While an
 * atlas is read, a hook gives each page its texture record through one of three routes: a pending
 * request, the global page queue or an image file. Asynchronous loads pass through jobs that find
 * their request by id under the manager's mutex and advance its state, until the pages are bound
 * in a last step. The page queue and the load error record are plain globals without a lock.
 */
#include "Animation/SkeletonAnimation_Class.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelClipper.h"
#include "Animation/Runtime/SkelJson.h"
#include "Animation/Runtime/SkelMemory.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/Runtime/SkelAnimation.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/Image_Decode.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/JobManager.h"
#include "Platform/Mutex.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_List.h"
#include "Support/DS_Tables.h"

namespace
{
// Page textures are made of 32-bit RGBA pixels.
constexpr int32_t kSkeletonPageFormat = 6;

// Where the pages of the atlas being read from SPRT data come from: one frame entry and size per
// page record. Meaningful only inside one atlas parse on the main thread; a count of 0 means the
// pages are read from files.
struct SkeletonPageQueue
{
    // Parallel arrays indexed by page. They grow but aren't shrunk, so `count`, not their size,
    // tells how many elements belong to the current parse.
    std::vector<TPageEntry*> entries;
    std::vector<int32_t> widths, heights;
    int32_t count = 0;
    int32_t position = 0;
};
SkeletonPageQueue g_SkeletonPageQueue;

// Tally of reported load errors with the text of the latest one; earlier texts are overwritten,
// while the count keeps rising until it is cleared.
struct SkeletonLoadErrors
{
    int32_t count = 0;
    std::string last;
};
SkeletonLoadErrors g_SkeletonLoadErrors;

void* SkeletonAllocate(size_t size, const char* file, int line)
{
    return MemoryManager::Allocate(size, file, line, false);
}
void SkeletonFree(void* block)
{
    MemoryManager::Free(block);
}
void* SkeletonReallocate(void* block, size_t size, const char* file, int line)
{
    return MemoryManager::Reallocate(block, size, file, line);
}

// A page name from a file may only name a file inside the atlas's folder: no absolute path, no
// drive, no ".." component.
bool SkeletonPageNameIsSafe(const char* name)
{
    // The name is cut at both kinds of slash and each component is compared with "..", so
    // "skins/../a.png" is refused while "a..b.png" passes. The colon test also refuses
    // drive-relative names such as "C:a.png". An empty or null name is refused as well.
    if (name == nullptr || name[0] == 0 || name[0] == '/' || name[0] == '\\') return false;
    if (std::strlen(name) >= 2 && name[1] == ':') return false;
    const char* part = name;
    while (true)
    {
        const char* end = part;
        while (*end != 0 && *end != '/' && *end != '\\')
            ++end;
        if (end - part == 2 && part[0] == '.' && part[1] == '.') return false;
        if (*end == 0) return true;
        part = end + 1;
    }
}

// The save area is tried before the bundle, so a saved file hides a bundled one of the same path.
// The returned block belongs to the caller, which releases it with MemoryManager::Free; null with
// size 0 means neither place has the file.
uint8_t* SkeletonReadFile(const char* path, int32_t* size)
{
    *size = 0;
    if (LoadSave_SaveFileExists(path)) return LoadSave_ReadSaveFile(path, size);
    if (LoadSave_BundleFileExists(path)) return LoadSave_ReadBundleFile(path, size);
    return nullptr;
}

// Decodes a page image by its first bytes and makes the page's texture from it.
void SkeletonPageFromFile(SkelAtlasPage* page, const char* path)
{
    if (!SkeletonPageNameIsSafe(page->name))
    {
        g_ConsoleOutput.Output(
            "Skeleton atlas page \"%s\" is refused: page names stay inside the atlas folder\n",
            page->name != nullptr ? page->name : "");
        return;
    }
    int32_t size = 0;
    uint8_t* bytes = SkeletonReadFile(path, &size);
    if (bytes == nullptr) return;
    const uint32_t n = static_cast<uint32_t>(std::max(size, 0));
    int32_t w = 0, h = 0;
    uint8_t* pixels = nullptr;
    const uint8_t* upload = nullptr;
    void (*release)(uint8_t*) = nullptr;
    static const uint8_t kOwnForm[4] = {0x13, 0xAB, 0xA1, 0x5C};
    // The image kind is chosen by content, so the file's extension plays no part. Each test checks
    // the length first, so that a short file isn't read past its end. When no kind matches,
    // `upload` stays null and the page gets no texture.
    if (n >= 16 && std::memcmp(bytes, "RAW ", 4) == 0)
    {
        uint32_t header[4];
        std::memcpy(header, bytes, 16);
        w = static_cast<int32_t>(header[1]);
        h = static_cast<int32_t>(header[2]);
        // The sign tests come first, since a negative value cast to 64 bits would become huge. The
        // product is 64-bit because 32 bits could wrap and let a short file pass. A 2 x 2 image
        // needs 16 bytes of pixels, so the file must hold at least 32 bytes.
        if (w > 0 && h > 0 && static_cast<uint64_t>(w) * h * 4 <= n - 16) upload = bytes + 16;
    }
    else if (n >= 4 && std::memcmp(bytes, "GIF8", 4) == 0)
    {
        pixels = ReadGIF(bytes, n, &w, &h, false);
        release = FreeGIF;
    }
    else if (n >= 4 && bytes[0] == 0x89 && std::memcmp(bytes + 1, "PNG", 3) == 0)
    {
        pixels = LoadPNGFile(bytes, n, &w, &h, false);
        release = FreePNGFile;
    }
    else if (n >= 4 && (std::memcmp(bytes, "fioq", 4) == 0 || std::memcmp(bytes, "2zoq", 4) == 0))
    {
        pixels = DecodeQOI(bytes, n, &w, &h);
        release = FreeQOI;
    }
    else if (n >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
    {
        pixels = ReadJPEG(bytes, n, &w, &h);
        release = FreeJPEG;
    }
    else if (n >= 4 && std::memcmp(bytes, kOwnForm, 4) == 0)
    {
        // This form is uploaded whole, header included. The zero sizes keep the page's width and
        // height as the atlas gave them.
        upload = bytes;
        w = h = 0;
    }
    if (pixels != nullptr) upload = pixels;
    if (upload != nullptr)
    {
        // Comparing the pointers tells the whole-file case from pixel data: the former passes the
        // file's length, the latter its pixel bytes, 8192 for 64 x 32. Extra bytes after the
        // pixels of a "RAW " file are thus not counted.
        const uint32_t byteCount =
            upload == bytes ? n
                            : static_cast<uint32_t>(static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4);
        const int32_t texture =
            GR_Texture_Create(page->width, page->height, upload, byteCount, kSkeletonPageFormat, 0);
        if (w > 0 && h > 0)
        {
            page->width = w;
            page->height = h;
        }
        // A negative handle means creation failed. The page then keeps no record, and a lookup of
        // its texture gives -1.
        if (texture >= 0)
        {
            auto* record = new SkeletonPageTexture();
            record->texture = texture;
            page->rendererObject = record;
        }
    }
    // Each decoder's pixels go back to the matching free function. The file's bytes are freed
    // after the upload because `upload` may point into them.
    if (pixels != nullptr && release != nullptr) release(pixels);
    MemoryManager::Free(bytes);
}

// Hook run for a page while its atlas is read. The order of the tests matters: a pending request
// wins over the queue, and the queue over files. The caller therefore chooses the route
// beforehand, by the atlas's rendererObject or by the queue's count.
void SkeletonAtlas_CreatePageTexture(SkelAtlasPage* page, const char* path)
{
    if (page == nullptr) return;
    // An asynchronous load (on a job worker): the page's file is read and bound later.
    if (page->atlas != nullptr && page->atlas->rendererObject != nullptr)
    {
        auto* r = static_cast<SpriteAddRequest*>(page->atlas->rendererObject);
        if (r->fileList == nullptr) r->fileList = new SpriteAddFileList();
        // A refused name still adds an empty entry, because the file names and skeletonPages must
        // stay parallel: SkeletonLoad_BindPages pairs files[i] with skeletonPages[i], and a
        // skipped entry would shift later images onto the wrong pages.
        if (SkeletonPageNameIsSafe(page->name))
            r->fileList->names.emplace_back(path);
        else
            r->fileList->names.emplace_back();
        r->skeletonPages.push_back(page);
        return;
    }
    SkeletonPageQueue& q = g_SkeletonPageQueue;
    if (q.count > 0)
    {
        auto* record = new SkeletonPageTexture();
        record->entry = q.entries[static_cast<size_t>(q.position)];
        page->width = q.widths[static_cast<size_t>(q.position)];
        page->height = q.heights[static_cast<size_t>(q.position)];
        page->rendererObject = record;
        // The position stops at the last queued page, so further pages reuse it: with a count of
        // 2, three atlas pages take entries 0, 1 and 1.
        if (q.position < q.count - 1) ++q.position;
        return;
    }
    SkeletonPageFromFile(page, path);
}

// Every record is freed (custom attachments' atlases included); only an owned texture goes with it.
void SkeletonAtlas_DisposePageTexture(SkelAtlasPage* page)
{
    if (page == nullptr || page->rendererObject == nullptr) return;
    auto* record = static_cast<SkeletonPageTexture*>(page->rendererObject);
    // A borrowed texture belongs to someone else and must outlive the record. Clearing
    // rendererObject afterwards makes a second call for the same page return early.
    if (record->texture != -1 && !record->borrowed) GR_Texture_Free(record->texture);
    delete record;
    page->rendererObject = nullptr;
}

// The stored form of a text read back: key k subtracted from each byte, k becoming k + k * k.
std::vector<char> SkeletonDescramble(const uint8_t* data, uint32_t length)
{
    // The extra byte keeps the text zero-terminated, though the callers pass the length without
    // it. The key wraps at 8 bits: a key of 3 would be followed by 12, 156 and 172. Each key
    // depends on the one before, so decoding has to start at the text's first byte, and the JSON
    // and atlas texts each restart from the seed.
    std::vector<char> out(static_cast<size_t>(length) + 1, 0);
    uint8_t k = SKELETON_TEXT_SEED;
    for (uint32_t i = 0; i < length; ++i)
    {
        out[i] = static_cast<char>(static_cast<uint8_t>(data[i] - k));
        k = static_cast<uint8_t>(k + k * k);
    }
    return out;
}

// Opens the queue for one atlas parse. The caller must fill the first `count` elements before
// parsing, since they may still hold values from an earlier load, and the count must return to 0
// afterwards, or a later file load would take its pages from here.
void SkeletonQueuePages(int32_t count)
{
    SkeletonPageQueue& q = g_SkeletonPageQueue;
    const size_t n = static_cast<size_t>(std::max(count, 0));
    if (q.entries.size() < n)
    {
        q.entries.resize(n);
        q.widths.resize(n);
        q.heights.resize(n);
    }
    q.count = count;
    q.position = 0;
}

// Appends a string value to the ds_list at the index; nothing for a missing list.
void SkeletonListAddString(int32_t list, const char* text)
{
    // The lock spans both the lookup and the append, so that the list found is still the one being
    // changed.
    DsMutexScope lock;
    CDsList* l = DsTable_Get(&g_DsListTable, list);
    if (l == nullptr) return;
    RValue v;
    RValue_SetString(&v, text != nullptr ? text : "");
    l->Add(&v);
    v.Release();
}

// Appends the name of every item of the skeleton data's array, in order.
template <typename Items>
void SkeletonListAddNames(int32_t list, const Items& items)
{
    for (const auto* item : items)
        SkeletonListAddString(list, item->name);
}
} // namespace

// Appends a map with the slot's name, bone and attachment to the list, stored as the map's index
// in a real value. A null attachment is written as "(none)", a null name or bone as an empty text.
void SkeletonListAddSlotMap(int32_t list, const char* name, const char* bone, const char* attachment)
{
    // An early test, so that no map is made for a missing list. The map is built before the lock
    // is taken, so the list is looked up again under it; if it has gone by then, the map is
    // destroyed, as nothing else would refer to it.
    if (DsTable_Get(&g_DsListTable, list) == nullptr) return;
    const int32_t map = DsMap_CreateFromTriples(3, "name", 0.0, name != nullptr ? name : "", "bone", 0.0,
                                                bone != nullptr ? bone : "", "attachment", 0.0,
                                                attachment != nullptr ? attachment : "(none)");
    DsMutexScope lock;
    CDsList* l = DsTable_Get(&g_DsListTable, list);
    if (l == nullptr)
    {
        DsMap_Destroy(map);
        return;
    }
    RValue v;
    v.kind = VALUE_REAL;
    v.val = map;
    l->Add(&v);
}

// A frame entry takes precedence over the record's own texture and is read at each call, so a
// changed texturePage shows up without touching the record. The result is -1 without a record.
int32_t SkeletonPageTexture_GetTexture(const SkeletonPageTexture* record)
{
    if (record == nullptr) return -1;
    if (record->entry != nullptr) return record->entry->texturePage;
    return record->texture;
}

// Run this before any atlas or skeleton is read: the runtime must free a block through the same
// allocator that made it, and the page hooks have to be in place when an atlas is parsed. The
// current sprite hooks are fetched first, so the ones not set here keep their values.
void SkeletonAnimation_Install()
{
    SpriteAddHooks hooks = TextureLoadManager_GetSpriteAddHooks();
    hooks.fileLoaded = SkeletonLoad_OnPageFile;
    hooks.waitForFiles = SkeletonLoad_WaitPageFilesJob;
    hooks.decoded = SkeletonLoad_OnPageDecoded;
    hooks.finishDecodes = SkeletonLoad_DecodeDoneJob;
    TextureLoadManager_SetSpriteAddHooks(hooks);
    Skel_SetAllocator(SkeletonAllocate, SkeletonFree, SkeletonReallocate);
    Skel_SetPageHooks(SkeletonAtlas_CreatePageTexture, SkeletonAtlas_DisposePageTexture);
    Sprite_SetSkeletonDraw(
        [](CSprite* sprite, uint32_t colour, float index, float x, float y, float xscale, float yscale,
           float angle, float alpha)
        {
            if (sprite->skeleton != nullptr)
                sprite->skeleton->Draw(colour, sprite, index, x, y, xscale, yscale, angle, alpha);
        });
}

void SkeletonAnimation_RecordLoadError(const char* text)
{
    ++g_SkeletonLoadErrors.count;
    g_SkeletonLoadErrors.last = text != nullptr ? text : "";
}
int32_t SkeletonAnimation_GetLoadErrorCount()
{
    return g_SkeletonLoadErrors.count;
}
// The pointer refers to the stored text and holds until the next error is recorded or the errors
// are cleared.
const char* SkeletonAnimation_GetLastLoadError()
{
    return g_SkeletonLoadErrors.last.c_str();
}
void SkeletonAnimation_ClearLoadErrors()
{
    g_SkeletonLoadErrors = {};
}

// ---- construction ------------------------------------------------------------------------------

void CSkeletonSprite::ParseTexts(const char* jsonText, uint32_t jsonLength, const char* atlasText,
                                 uint32_t atlasLength)
{
    // Shared last step of the constructors that take stored data, with the page queue already
    // filled. The null last argument to the atlas reader leaves no request on the atlas, so the
    // page hook goes on to the queue.
    Skel_SetYDown(true);
    atlas = SkelAtlas::Read(atlasText, atlasLength, "", nullptr);
    // Reset before the null test, so the queue is closed on failure too. On that path `json` and
    // `skeletonData` aren't set.
    g_SkeletonPageQueue.count = 0;
    if (atlas == nullptr) return;
    json = SkelJson::Create(atlas);
    skeletonData = json->ReadSkeletonData(jsonText, jsonLength);
}

CSkeletonSprite::CSkeletonSprite(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength,
                                 int32_t pageCount, CSprite* sprite)
{
    const int32_t frames = sprite != nullptr ? static_cast<int32_t>(sprite->frameItems.size()) : 0;
    // The data holds the scrambled JSON, the scrambled atlas, then 12 bytes per page. With lengths
    // 100 and 40, the records start at byte 140 and page 1's is at 152. They can lie at any
    // alignment, hence the memcpy below.
    const uint8_t* records = data + jsonLength + atlasLength;
    // Pages beyond the records share the last one. Stored pages never come from files: a page
    // without a frame entry (or record) is bound to none and draws nothing.
    const int32_t queued = std::max(pageCount, 1);
    // At least one page is queued even when pageCount is 0, because a count of 0 would send the
    // page hook to files.
    SkeletonQueuePages(queued);
    for (int32_t i = 0; i < queued; ++i)
    {
        uint32_t record[3] = {0, 0, 0};
        if (i < pageCount) std::memcpy(record, records + 12 * static_cast<size_t>(i), sizeof record);
        g_SkeletonPageQueue.entries[static_cast<size_t>(i)] =
            i < frames ? sprite->frameItems[static_cast<size_t>(i)] : nullptr;
        // The first two words of a record are the page's width and height; the third isn't used
        // here. A page without a record gets size 0 x 0.
        g_SkeletonPageQueue.widths[static_cast<size_t>(i)] = static_cast<int32_t>(record[0]);
        g_SkeletonPageQueue.heights[static_cast<size_t>(i)] = static_cast<int32_t>(record[1]);
    }
    const std::vector<char> jsonText = SkeletonDescramble(data, jsonLength);
    const std::vector<char> atlasText = SkeletonDescramble(data + jsonLength, atlasLength);
    ParseTexts(jsonText.data(), jsonLength, atlasText.data(), atlasLength);
}

CSkeletonSprite::CSkeletonSprite(const uint8_t* data, uint32_t jsonLength, uint32_t atlasLength, uint32_t,
                                 uint32_t value1, uint32_t value2)
{
    // One page without a frame entry is queued, with its size from the last two arguments, so
    // every page of the atlas gets that size and a record of its own. The unnamed argument is
    // ignored.
    SkeletonQueuePages(1);
    g_SkeletonPageQueue.entries[0] = nullptr;
    g_SkeletonPageQueue.widths[0] = static_cast<int32_t>(value1);
    g_SkeletonPageQueue.heights[0] = static_cast<int32_t>(value2);
    const std::vector<char> jsonText = SkeletonDescramble(data, jsonLength);
    const std::vector<char> atlasText = SkeletonDescramble(data + jsonLength, atlasLength);
    ParseTexts(jsonText.data(), jsonLength, atlasText.data(), atlasLength);
}

// Takes the path of either file and derives both from it: "skel/hero.json" gives the directory
// "skel/" and the name "hero". A negative request id loads at once, any other through the request.
// The results of both loaders are dropped here, so a failure shows in skeletonData or in the
// request's state.
CSkeletonSprite::CSkeletonSprite(const char* path, int32_t requestId)
{
    if (path == nullptr) return;
    const char* separator = nullptr;
    for (const char* p = path; *p != 0; ++p)
        if (*p == '/' || *p == '\\') separator = p;
    const std::string directory = separator != nullptr ? std::string(path, separator + 1) : std::string();
    std::string name = separator != nullptr ? std::string(separator + 1) : std::string(path);
    // The dot is searched in the name alone, so one in a folder's name does no harm. The last one
    // counts: "hero.v2.json" becomes "hero.v2".
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    g_SkeletonPageQueue.count = 0;
    if (requestId < 0)
        LoadFromFiles(name.c_str(), directory.c_str());
    else
        LoadFromFilesAsync(name.c_str(), directory.c_str(), requestId);
}

bool CSkeletonSprite::LoadFromFiles(const char* name, const char* directory)
{
    Skel_SetYDown(true);
    const std::string atlasPath = std::string(directory) + name + ".atlas";
    const std::string jsonPath = std::string(directory) + name + ".json";
    int32_t atlasSize = 0, jsonSize = 0;
    uint8_t* atlasText = SkeletonReadFile(atlasPath.c_str(), &atlasSize);
    uint8_t* jsonText = SkeletonReadFile(jsonPath.c_str(), &jsonSize);
    // Both texts are needed before anything is parsed. If both are missing, the error names the
    // atlas.
    if (atlasText == nullptr || jsonText == nullptr)
    {
        Skel_SetError("\"%s\" could not be read", (atlasText == nullptr ? atlasPath : jsonPath).c_str());
        MemoryManager::Free(atlasText);
        MemoryManager::Free(jsonText);
        return false;
    }
    // An empty queue and the null last argument below together steer the page hook to the image
    // files in `directory`.
    g_SkeletonPageQueue.count = 0;
    atlas = SkelAtlas::Read(reinterpret_cast<const char*>(atlasText),
                            static_cast<size_t>(std::max(atlasSize, 0)), directory, nullptr);
    if (atlas != nullptr)
    {
        if (const SkelAtlasRegion* region = atlas->regions)
            g_ConsoleOutput.Output("First region name: %s, x: %d, y: %d\n", region->name, region->x,
                                   region->y);
        if (const SkelAtlasPage* page = atlas->pages)
            g_ConsoleOutput.Output("First page name: %s, size: %d, %d\n", page->name, page->width,
                                   page->height);
        json = SkelJson::Create(atlas);
        skeletonData = json->ReadSkeletonData(reinterpret_cast<const char*>(jsonText),
                                              static_cast<size_t>(std::max(jsonSize, 0)));
        if (skeletonData != nullptr)
            g_ConsoleOutput.Output("Default skin name: %s\n", skeletonData->defaultSkin != nullptr
                                                                  ? skeletonData->defaultSkin->name
                                                                  : "");
        else
            g_ConsoleOutput.Output("Error: %s\n", json->error);
    }
    else
        g_ConsoleOutput.Output("Error: %s\n", Skel_GetError());
    // The texts are freed once both parsers have run, whether or not they succeeded. True means
    // that the skeleton data was read; pages may still lack a texture, as a failed image doesn't
    // stop the load.
    MemoryManager::Free(atlasText);
    MemoryManager::Free(jsonText);
    return skeletonData != nullptr;
}

CSkeletonSprite::~CSkeletonSprite()
{
    // Disposed in reverse order of dependence: the JSON reader was created from the atlas, so the
    // atlas goes last, and its page records go through the dispose hook.
    SkelSkeletonData::Dispose(skeletonData);
    SkelJson::Dispose(json);
    SkelClipper::Dispose(clipper);
    SkelAtlas::Dispose(atlas);
}

// ---- queries -----------------------------------------------------------------------------------

int32_t CSkeletonSprite::GetAtlasPageCount() const
{
    return atlas != nullptr ? atlas->PageCount() : 0;
}

int32_t CSkeletonSprite::GetAtlasPageTexture(int32_t n) const
{
    if (atlas == nullptr || atlas->pages == nullptr) return -1;
    const SkelAtlasPage* page = atlas->pages;
    // An index outside the range falls back to the first page: with 3 pages, both -1 and 5 give
    // page 0. Pages form a linked list, so page n is reached in n steps.
    if (n > 0 && n < GetAtlasPageCount())
        for (int32_t i = 0; i < n; ++i)
            page = page->next;
    return SkeletonPageTexture_GetTexture(static_cast<const SkeletonPageTexture*>(page->rendererObject));
}

void CSkeletonSprite::ListAnimationNames(int32_t list) const
{
    if (skeletonData != nullptr) SkeletonListAddNames(list, skeletonData->animations);
}

void CSkeletonSprite::ListSkinNames(int32_t list) const
{
    if (skeletonData != nullptr) SkeletonListAddNames(list, skeletonData->skins);
}

void CSkeletonSprite::ListBoneNames(int32_t list) const
{
    if (skeletonData != nullptr) SkeletonListAddNames(list, skeletonData->bones);
}

void CSkeletonSprite::ListSlotNames(int32_t list) const
{
    if (skeletonData != nullptr) SkeletonListAddNames(list, skeletonData->slots);
}

void CSkeletonSprite::ListSlotData(int32_t list) const
{
    if (skeletonData == nullptr) return;
    for (const SkelSlotData* s : skeletonData->slots)
        SkeletonListAddSlotMap(list, s->name, s->boneData != nullptr ? s->boneData->name : "",
                               s->attachmentName);
}

std::vector<std::string> CSkeletonSprite::GetSlotAttachmentNames(const char* slotName) const
{
    // The set removes duplicates and sorts by name, so "hat" from two skins is listed once and the
    // result doesn't follow skin order. Entries are matched by slot index, since skins don't store
    // slot names. An unknown slot gives an empty list.
    std::set<std::string> names;
    const SkelSlotData* slot =
        skeletonData != nullptr && slotName != nullptr ? skeletonData->FindSlot(slotName) : nullptr;
    if (slot != nullptr)
        for (const SkelSkin* skin : skeletonData->skins)
            for (int i = 0; i < skin->EntryCount(); ++i)
                if (skin->Entry(i).slotIndex == slot->index) names.insert(skin->Entry(i).name);
    return {names.begin(), names.end()};
}

// ---- asynchronous loads -------------------------------------------------------------------------

namespace
{
// Jobs carry the request's id inside the pointer argument, not a pointer to the request. A request
// that ends before its job runs is then simply not found, and there is nothing to free.
int32_t SkeletonLoadId(void* data)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}
void* SkeletonLoadData(int32_t id)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

// Stores a text that arrived into the request (or frees it when the request is gone).
void SkeletonLoadStoreText(uint8_t* block, int32_t size, int32_t requestId, bool atlasText)
{
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager != nullptr)
    {
        MutexLock lock(manager->GetMutex());
        if (SpriteAddRequest* r = manager->FindRequest(requestId))
        {
            // On success the request takes over the block, and the local pointer is cleared so
            // that the free at the end doesn't release it. An empty or failed read stores nothing
            // and is freed there.
            if (block != nullptr && size > 0)
            {
                (atlasText ? r->skeletonAtlasText : r->skeletonJsonText).store(block);
                (atlasText ? r->skeletonAtlasLength : r->skeletonJsonLength)
                    .store(static_cast<uint32_t>(size));
                block = nullptr;
            }
            // Counted down even when the read failed. Otherwise the parse job would queue itself
            // again without end; as it is, it runs, finds a text missing and fails the request.
            r->pending.fetch_sub(1);
        }
    }
    MemoryManager::Free(block);
}
} // namespace

void SkeletonLoad_OnAtlasText(uint8_t* block, int32_t size, int32_t requestId)
{
    SkeletonLoadStoreText(block, size, requestId, true);
}

void SkeletonLoad_OnJsonText(uint8_t* block, int32_t size, int32_t requestId)
{
    SkeletonLoadStoreText(block, size, requestId, false);
}

bool CSkeletonSprite::LoadFromFilesAsync(const char* name, const char* directory, int32_t requestId)
{
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager == nullptr) return false;
    {
        // The scope ends before the files are read, so the mutex isn't held during the reads and
        // is free for the text callbacks, which lock it themselves. `pending` must be 2 before the
        // first text is delivered, one for each file.
        MutexLock lock(manager->GetMutex());
        SpriteAddRequest* r = manager->FindRequest(requestId);
        if (r == nullptr) return false;
        r->skeleton = this;
        r->skeletonDirectory = directory;
        r->pending.store(2);
    }
    const std::string atlasPath = std::string(directory) + name + ".atlas";
    const std::string jsonPath = std::string(directory) + name + ".json";
    int32_t size = 0;
    uint8_t* text = SkeletonReadFile(atlasPath.c_str(), &size);
    SkeletonLoad_OnAtlasText(text, size, requestId);
    text = SkeletonReadFile(jsonPath.c_str(), &size);
    SkeletonLoad_OnJsonText(text, size, requestId);
    // A job that can't be queued fails the request through its state, while the function still
    // returns true: the result says that the request was found, not that the load succeeded.
    if (g_JobManager == nullptr ||
        g_JobManager->AddJob(SkeletonLoad_ParseJob, SkeletonLoadData(requestId)) < 0)
    {
        MutexLock lock(manager->GetMutex());
        if (SpriteAddRequest* r = manager->FindRequest(requestId)) r->state.store(SPRITE_REQUEST_JOB_FAILED);
    }
    return true;
}

// Parses both texts on a worker, holding the manager's mutex throughout. That matters because the
// page hook appends to the request's file list and page list without a lock of its own.
void SkeletonLoad_ParseJob(void* data)
{
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager == nullptr) return;
    MutexLock lock(manager->GetMutex());
    SpriteAddRequest* r = manager->FindRequest(SkeletonLoadId(data));
    if (r == nullptr) return;
    // Instead of blocking a worker, the job queues itself again and returns while a text is
    // outstanding.
    if (r->pending.load() > 0)
    {
        if (g_JobManager->AddJob(SkeletonLoad_ParseJob, data) < 0) r->state.store(SPRITE_REQUEST_JOB_FAILED);
        return;
    }
    // The exchange empties the request's pointers, so the texts now belong to this job alone and
    // are freed below exactly once.
    uint8_t* atlasText = r->skeletonAtlasText.exchange(nullptr);
    uint8_t* jsonText = r->skeletonJsonText.exchange(nullptr);
    int32_t state = SPRITE_REQUEST_JOB_FAILED;
    if (atlasText != nullptr && jsonText != nullptr)
    {
        CSkeletonSprite* s = r->skeleton;
        if (s == nullptr)
            state = SPRITE_REQUEST_NO_FILES;
        else
        {
            // Passing the request makes it the atlas's rendererObject. The page hook then notes
            // file names and pages, and creates no textures on the worker.
            s->atlas = SkelAtlas::Read(reinterpret_cast<const char*>(atlasText),
                                       r->skeletonAtlasLength.load(), r->skeletonDirectory.c_str(), r);
            if (s->atlas != nullptr)
            {
                s->json = SkelJson::Create(s->atlas);
                s->skeletonData = s->json->ReadSkeletonData(reinterpret_cast<const char*>(jsonText),
                                                            r->skeletonJsonLength.load());
            }
            if (s->skeletonData != nullptr)
                state = SPRITE_REQUEST_READ;
            else
                g_ConsoleOutput.Output("Error: %s\n", s->json != nullptr ? s->json->error : Skel_GetError());
        }
    }
    MemoryManager::Free(atlasText);
    MemoryManager::Free(jsonText);
    // Stored last, when the atlas and skeleton data are in place, so that whoever sees the new
    // state finds the results complete. The state stays JOB_FAILED unless parsing succeeded or the
    // request has no skeleton.
    r->state.store(state);
}

void SkeletonLoad_WaitPageFilesJob(void* data)
{
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager == nullptr) return;
    MutexLock lock(manager->GetMutex());
    SpriteAddRequest* r = manager->FindRequest(SkeletonLoadId(data));
    if (r == nullptr) return;
    // The same waiting scheme as in the parse job, here for the page files: requeue while some are
    // outstanding, and fail the request if that isn't possible.
    if (r->pending.load() > 0)
    {
        if (g_JobManager->AddJob(SkeletonLoad_WaitPageFilesJob, data) < 0)
            r->state.store(SPRITE_REQUEST_JOB_FAILED);
        return;
    }
    // A prefetching load decodes its page images on workers; any other has them decoded where
    // their textures are made, on the main thread.
    r->state.store(r->prefetch ? SPRITE_REQUEST_DECODE : SPRITE_REQUEST_BUILD);
}

void SkeletonLoad_OnPageFile(uint8_t* bytes, uint32_t size, int32_t requestId, int32_t page)
{
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager != nullptr)
    {
        MutexLock lock(manager->GetMutex());
        if (SpriteAddRequest* r = manager->FindRequest(requestId))
        {
            // A zero-length block is freed and passed on as null. StoreFile is still called, so
            // the request hears of every page, including those without data.
            if (size == 0 && bytes != nullptr)
            {
                MemoryManager::Free(bytes);
                bytes = nullptr;
            }
            r->StoreFile(page, bytes, size);
            return;
        }
    }
    MemoryManager::Free(bytes);
}

void SkeletonLoad_OnPageDecoded(uint8_t* pixels, int32_t width, int32_t height, void* userData)
{
    // The user data packs two numbers: the request id in the upper 32 bits and the page index in
    // the lower. 0x0000000500000002 means page 2 of request 5.
    const auto packed = reinterpret_cast<uintptr_t>(userData);
    const auto requestId = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(packed) >> 32));
    const auto page = static_cast<size_t>(static_cast<uint32_t>(packed));
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager != nullptr && pixels != nullptr && width > 0 && height > 0)
    {
        MutexLock lock(manager->GetMutex());
        SpriteAddRequest* r = manager->FindRequest(requestId);
        if (r != nullptr && page < r->decoded.size())
        {
            // The request owns the stored pixels, so a page decoded twice frees its older block
            // first. Pixels that can't be stored, for a missing request or a page index out of
            // range, are freed at the end.
            if (r->decoded[page] != nullptr) MemoryManager::Free(r->decoded[page]);
            r->decoded[page] = pixels;
            r->decodedWidths[page] = width;
            r->decodedHeights[page] = height;
            return;
        }
    }
    MemoryManager::Free(pixels);
}

void SkeletonLoad_DecodeDoneJob(void* data)
{
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager == nullptr) return;
    MutexLock lock(manager->GetMutex());
    if (SpriteAddRequest* r = manager->FindRequest(SkeletonLoadId(data))) r->state.store(SPRITE_REQUEST_BUILD);
}

// Turns the collected page files into textures and attaches them to the atlas's pages. The caller
// must hold the manager's mutex, as the overload taking an id does. The request must still be the
// atlas's rendererObject; that link is cut at the end, so a second call returns false.
bool SkeletonLoad_BindPages(SpriteAddRequest* r)
{
    if (r == nullptr || r->skeleton == nullptr || r->skeleton->atlas == nullptr ||
        r->skeleton->atlas->rendererObject != r)
        return false;
    for (size_t i = 0; i < r->skeletonPages.size(); ++i)
    {
        uint8_t* bytes = i < r->files.size() ? r->files[i] : nullptr;
        const uint32_t size = i < r->fileSizes.size() ? r->fileSizes[i] : 0;
        // A page without file data is skipped and keeps no texture, even if decoded pixels exist;
        // the other pages are still bound.
        if (bytes == nullptr || size == 0) continue;
        // Cleared in the request because this function now decides what becomes of the bytes; a
        // pointer left behind would refer to a block already given up.
        r->files[i] = nullptr;
        // Pixels a worker decoded become the texture as they are; the file is decoded otherwise.
        uint8_t* pixels = i < r->decoded.size() ? r->decoded[i] : nullptr;
        int32_t texture = -1;
        if (pixels != nullptr)
        {
            const int32_t width = r->decodedWidths[i], height = r->decodedHeights[i];
            texture = GR_Texture_Create(width, height, pixels, static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4,
                                        kSkeletonPageFormat, 0);
            r->decoded[i] = nullptr;
            MemoryManager::Free(pixels);
        }
        // Reached with -1 when there were no decoded pixels or their upload failed, so the file's
        // image serves as the fallback for both.
        if (texture < 0)
            texture = GR_Texture_AddImage(bytes, size);
        else
            MemoryManager::Free(bytes);
        if (texture < 0) continue;
        auto* record = new SkeletonPageTexture();
        record->texture = texture;
        r->skeletonPages[i]->rendererObject = record;
    }
    // Marks the atlas as no longer tied to a request. True means that binding was carried out, not
    // that every page received a texture.
    r->skeleton->atlas->rendererObject = nullptr;
    return true;
}

bool SkeletonLoad_BindPages(int32_t requestId)
{
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager == nullptr) return false;
    MutexLock lock(manager->GetMutex());
    // An unknown id gives a null request, which the overload answers with false.
    return SkeletonLoad_BindPages(manager->FindRequest(requestId));
}
