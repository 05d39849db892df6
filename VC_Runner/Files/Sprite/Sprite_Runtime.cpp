// Sprites made while the game runs: sprite_add from a local image file or a download, and
// sprite_add_ext, whose image is read or downloaded and decoded in the background and applied by
// the texture loader on the main thread.
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <strings.h>

#include "Animation/Runtime/SkelMemory.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Collision/Collision_Tree.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics/Graphics_TextureGroupLoad.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/Image_Decode.h"
#include "IO/LoadSave_Files.h"
#include "Instance/Instance.h"
#include "Networking/Networking_HTTP.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_Table.h"
#include "Support/DS_EventMaps.h"

namespace
{
// Limit on a download's body, 64 << 20 = 67,108,864 bytes at start. Atomic, so that it can be set
// while download callbacks read it without a lock.
std::atomic<uint32_t> g_spriteMaxDownloadBytes{64u << 20};

bool RuntimeIsUrl(const char* name)
{
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

// Compares from the last dot on and ignores case, so "Hero.JSON" matches ".json". `extension` must
// include its dot, and a name without a dot matches nothing.
bool RuntimeHasExtension(const char* name, const char* extension)
{
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr && strcasecmp(dot, extension) == 0;
}

enum class RuntimeFormat
{
    None,
    PNG,
    GIF,
    JPEG,
    QOI,
};

// Goes by the leading bytes and not by the file name, so a PNG saved as "a.gif" still reaches the
// PNG decoder. Fewer than four bytes give None, which keeps the comparisons below inside the
// buffer.
RuntimeFormat RuntimeFormatOf(const uint8_t* bytes, uint32_t size)
{
    if (bytes == nullptr || size < 4) return RuntimeFormat::None;
    if (std::memcmp(bytes, "fioq", 4) == 0 || std::memcmp(bytes, "2zoq", 4) == 0) return RuntimeFormat::QOI;
    if (std::memcmp(bytes, "GIF8", 4) == 0) return RuntimeFormat::GIF;
    if (bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G') return RuntimeFormat::PNG;
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return RuntimeFormat::JPEG;
    return RuntimeFormat::None;
}

// The image's size from its header; false when it cannot be read or is outside what a sprite's
// 16-bit frame entries hold.
bool RuntimeImageSizeAllowed(RuntimeFormat format, const uint8_t* bytes, uint32_t size)
{
    // Starting below 1 means that a side the header reader leaves unset fails the range test at
    // the end.
    int32_t w = -1, h = -1;
    bool read = false;
    switch (format)
    {
        case RuntimeFormat::PNG:
            read = GetPNGSize(bytes, size, &w, &h);
            break;
        case RuntimeFormat::GIF:
            read = GetGIFSize(bytes, size, &w, &h);
            break;
        case RuntimeFormat::JPEG:
            read = GetJPEGSize(bytes, size, &w, &h);
            break;
        case RuntimeFormat::QOI:
            read = GetQOISize(bytes, size, &w, &h);
            break;
        case RuntimeFormat::None:
            break;
    }
    return read && w > 0 && h > 0 && w <= SPRITE_MAX_IMAGE_SIDE && h <= SPRITE_MAX_IMAGE_SIDE;
}

// Builds the event's map from key, number, string triples, where a null string marks the entry as
// a number. Sprite_AddExt uses it for failures it finds before any request exists; if no map can
// be made, no event is posted.
void RuntimePostEvent(const char* name, int32_t id, int32_t httpStatus, int32_t status)
{
    const int32_t map =
        DsMap_CreateFromTriples(4, "filename", 0.0, name, "id", static_cast<double>(id), nullptr, "http_status",
                                static_cast<double>(httpStatus), nullptr, "status", static_cast<double>(status), nullptr);
    if (map >= 0) AsyncEvent_PostMap(map, TEXTURE_LOAD_IMAGE_EVENT);
}

// A new slot for a load: a cleared sprite named "__newsprite%d", its name kept out of the map
// until the load has started or succeeded.
int32_t RuntimeAppendSlot()
{
    const int32_t index = Sprite_CreateNew();
    // The caller must finish the slot: Sprite_EnterName once the load has started or succeeded,
    // Sprite_DropLastSlot when it failed.
    Sprite_DropNameFromMap(index);
    return index;
}

// --- sprite_add downloads -----------------------------------------------------------------------

struct RuntimeDownload
{
    // Kept as an index and not a pointer, because the sprite can be deleted before the reply
    // comes; RuntimeOnDownload looks it up again.
    int32_t sprite;
    int32_t frames;
    int32_t xOrigin, yOrigin;
    int32_t flags; // bit 0 precise, bit 1 remove background, bit 2 smooth edges, bit 3 placeholder
};

// Given to HTTP_Get together with the record, and matches the `new RuntimeDownload` in Sprite_Add
// and Sprite_Replace.
void RuntimeFreeDownload(void* record)
{
    delete static_cast<RuntimeDownload*>(record);
}

// Applies a finished download to its sprite and hands the result map back through `asyncLoad`,
// with the event number as the return value. The map is filled on each path, so a script also
// hears of failures.
int32_t RuntimeOnDownload(HttpGetContext* request, void* userData, int32_t* asyncLoad)
{
    const RuntimeDownload* d = static_cast<const RuntimeDownload*>(userData);
    const char* url = request->url != nullptr ? request->url : "";
    bool decoded = false;
    // A 200 reply with an empty body, or for a sprite that is gone, changes nothing and reports
    // status -1. The placeholder is drawn only for a status other than 200, not for a body that
    // fails to decode.
    if (request->httpStatus == 200 && !request->body.empty() && Sprite_Exists(d->sprite))
    {
        CSprite* s = Sprite_Data(d->sprite);
        // The load may reset the sprite's fields, so its slot number and name are saved here and
        // put back after it, whether or not it succeeded.
        const int32_t index = s->index;
        const char* name = s->name;
        // An oversized body skips the decoder and is reported like a failed decode. The limit is a
        // uint32_t, so a size that passes also survives the cast below.
        if (request->body.size() <= Sprite_GetMaxDownloadBytes())
            decoded = s->LoadFromImageData(request->body.data(), static_cast<uint32_t>(request->body.size()),
                                           d->frames, (d->flags & 1) != 0 ? SPRITE_COLLISION_PRECISE : 0,
                                           (d->flags & 2) != 0, (d->flags & 4) != 0, d->xOrigin, d->yOrigin,
                                           (d->flags & 2) == 0);
        if (!decoded) g_ConsoleOutput.Output("Failed to decode data in Sprite_Add %s\n", url);
        s->index = index;
        s->name = name;
        Sprite_InvalidateInstanceBBoxes(d->sprite);
    }
    else if (request->httpStatus != 200 && (d->flags & 8) != 0)
        Sprite_SetPlaceholderImage(d->sprite);
    // Success only for a page that was there and became the sprite's image.
    *asyncLoad = DsMap_CreateFromTriples(4, "filename", 0.0, url, "id", static_cast<double>(d->sprite), nullptr,
                                         "http_status", static_cast<double>(request->httpStatus), nullptr, "status",
                                         decoded ? 0.0 : -1.0, nullptr);
    return TEXTURE_LOAD_IMAGE_EVENT;
}

// --- sprite_add_ext -----------------------------------------------------------------------------

void* RuntimeIdData(int32_t id)
{
    // The request id travels inside the pointer value itself, so the decoders' user data needs no
    // allocation and no free; RuntimeDataId reverses it.
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

int32_t RuntimeDataId(void* data)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

// One frame's visible extent: the columns [x0, x1] and rows [y0, y1] with non-zero alpha.
struct RuntimeExtent
{
    int32_t x0, x1, y0, y1;
    bool any;
};

// Scans columns [from, to) of an image with four bytes per pixel and alpha as the fourth. The
// bounds start inverted, so the first visible pixel replaces all four. With from 32 and to 64, a
// lone pixel at (40, 5) turns x0 = 64, x1 = 31 into 40, 40 and both rows into 5. The columns stay
// relative to the whole image, not to the frame.
RuntimeExtent RuntimeFrameExtent(const uint8_t* pixels, int32_t width, int32_t height, int32_t from, int32_t to)
{
    RuntimeExtent e{to, from - 1, height, -1, false};
    for (int32_t y = 0; y < height; ++y)
    {
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
        for (int32_t x = from; x < to; ++x)
            if (row[static_cast<size_t>(x) * 4 + 3] != 0)
            {
                if (x < e.x0) e.x0 = x;
                if (x > e.x1) e.x1 = x;
                if (y < e.y0) e.y0 = y;
                if (y > e.y1) e.y1 = y;
                e.any = true;
            }
    }
    return e;
}

// Takes ownership of `pixels`: each path either frees them or leaves them in the request's
// keptPixels. The manager's lock is taken twice and released during the pixel scan, which can be
// long. The request may vanish in that gap, so it is looked up by id again and no pointer is
// carried across.
void RuntimeOnExtDecoded(uint8_t* pixels, int32_t width, int32_t height, void* userData)
{
    const int32_t id = RuntimeDataId(userData);
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager == nullptr)
    {
        if (pixels != nullptr) MemoryManager::Free(pixels);
        return;
    }
    int32_t frames = 1;
    {
        MutexLock lock(manager->GetMutex());
        SpriteAddRequest* r = manager->FindRequest(id);
        // A missing request has nobody left to tell, so only the pixels are dropped; null pixels
        // with a live request mean that the decode failed.
        if (r == nullptr || pixels == nullptr)
        {
            if (pixels != nullptr) MemoryManager::Free(pixels);
            if (r != nullptr) r->state.store(SPRITE_REQUEST_DECODE_FAILED, std::memory_order_release);
            return;
        }
        frames = r->frameCount < 1 ? 1 : r->frameCount;
    }
    // More frames than columns would give frames of no width.
    if (frames > width) frames = width;
    // Integer division drops the remainder: an image 100 wide with 3 frames gives frames of 33
    // columns, and column 99 belongs to none.
    const int32_t fw = width / frames;
    std::vector<TPageEntry> entries(static_cast<size_t>(frames));
    // Union of the visible extents of all frames as left, top, right, bottom, in frame coordinates
    // with inclusive edges. `anyPixel` lets the first visible frame overwrite the zeros, which
    // would otherwise pin left and top to 0.
    float box[4] = {0, 0, 0, 0};
    bool anyPixel = false;
    for (int32_t i = 0; i < frames; ++i)
    {
        const RuntimeExtent e = RuntimeFrameExtent(pixels, width, height, i * fw, i * fw + fw);
        TPageEntry& t = entries[static_cast<size_t>(i)];
        t = TPageEntry{};
        t.boundingWidth = static_cast<int16_t>(fw);
        t.boundingHeight = static_cast<int16_t>(height);
        // No texture exists yet; ApplyLoadRequest writes the real page into its copies of these
        // entries.
        t.texturePage = -1;
        // A frame without a visible pixel keeps an empty rectangle at its own left edge.
        t.sourceX = static_cast<int16_t>(i * fw);
        if (!e.any) continue;
        t.sourceX = static_cast<int16_t>(e.x0);
        t.sourceY = static_cast<int16_t>(e.y0);
        // Trims the frame to its visible part; the target offset puts that part back in place when
        // drawn. For frame 1 with fw 32 and visible columns 40 to 50, sourceX is 40, the width 11,
        // targetX 8 and the right edge in the box 18.
        t.sourceWidth = t.targetWidth = static_cast<int16_t>(e.x1 - e.x0 + 1);
        t.sourceHeight = t.targetHeight = static_cast<int16_t>(e.y1 - e.y0 + 1);
        t.targetX = static_cast<int16_t>(e.x0 - i * fw);
        t.targetY = static_cast<int16_t>(e.y0);
        const float l = static_cast<float>(t.targetX), r = static_cast<float>(e.x1 - i * fw);
        const float top = static_cast<float>(e.y0), bottom = static_cast<float>(e.y1);
        if (!anyPixel || l < box[0]) box[0] = l;
        if (!anyPixel || top < box[1]) box[1] = top;
        if (!anyPixel || r > box[2]) box[2] = r;
        if (!anyPixel || bottom > box[3]) box[3] = bottom;
        anyPixel = true;
    }
    MutexLock lock(manager->GetMutex());
    SpriteAddRequest* r = manager->FindRequest(id);
    if (r == nullptr)
    {
        MemoryManager::Free(pixels);
        return;
    }
    r->frameEntries = std::move(entries);
    std::memcpy(r->box, box, sizeof box);
    // With prefetch the request keeps the decoded pixels until ApplyLoadRequest has made the
    // texture and frees them.
    if (r->prefetch)
        r->keptPixels = pixels;
    else
        MemoryManager::Free(pixels);
    r->imageWidth = width;
    r->imageHeight = height;
    // Stored last and with release order: a thread that reads this state with acquire order also
    // sees the entries, box and size written above.
    r->state.store(SPRITE_REQUEST_BUILD, std::memory_order_release);
}

// Starts the decoder the bytes' first word names; the caller holds the manager's lock.
void RuntimeStartExtDecode(SpriteAddRequest* r)
{
    const uint8_t* bytes = r->fileBytes.load();
    const uint32_t size = r->fileSize.load();
    const RuntimeFormat format = RuntimeFormatOf(bytes, size);
    if (format == RuntimeFormat::None)
    {
        r->state.store(SPRITE_REQUEST_DECODE_FAILED);
        return;
    }
    // Checked from the header alone, before any decoding, so an oversized image never costs its
    // full pixel buffer. RuntimeOnExtDecoded also counts on it when it narrows the sizes to
    // int16_t.
    if (!RuntimeImageSizeAllowed(format, bytes, size))
    {
        g_ConsoleOutput.Output("sprite_add_ext() - image size of %s cannot be read or is too large\n",
                               r->fileName.c_str());
        r->state.store(SPRITE_REQUEST_DECODE_FAILED);
        return;
    }
    bool started = false;
    const char* message = nullptr;
    // The callback gets the id and not `r`, since the request may be gone by the time the decode
    // ends.
    void* data = RuntimeIdData(r->id);
    switch (format)
    {
        case RuntimeFormat::QOI:
            started = StartQOIDecode(bytes, size, RuntimeOnExtDecoded, data, -1, false);
            message = "sprite_add_ext() - couldn't decompress QIOF\n";
            break;
        case RuntimeFormat::GIF:
            started = StartGIFDecode(bytes, size, RuntimeOnExtDecoded, data, -1, false);
            message = "sprite_add_ext() - couldn't decompress GIF\n";
            break;
        case RuntimeFormat::PNG:
            started = StartPNGDecode(bytes, size, RuntimeOnExtDecoded, data, -1, false);
            message = "sprite_add_ext() - couldn't decompress PNG\n";
            break;
        case RuntimeFormat::JPEG:
            started = StartJPEGDecode(bytes, size, RuntimeOnExtDecoded, data, -1, false);
            message = "sprite_add_ext() - couldn't decompress JPEG\n";
            break;
        case RuntimeFormat::None:
            break;
    }
    if (!started)
    {
        g_ConsoleOutput.Output("%s", message);
        r->state.store(SPRITE_REQUEST_DECODE_FAILED);
    }
}

// Takes ownership of `bytes`. With a live request and a non-zero size they move into the request,
// even if the decode then fails to start; in the other cases they are freed here. A null or empty
// buffer ends the request as JOB_FAILED.
void RuntimeOnExtFileData(uint8_t* bytes, uint32_t size, int32_t id)
{
    TextureLoadManager* manager = TextureLoadManager_Get();
    SpriteAddRequest* r = nullptr;
    if (manager != nullptr)
    {
        MutexLock lock(manager->GetMutex());
        r = manager->FindRequest(id);
        if (r != nullptr)
        {
            if (bytes != nullptr && size != 0)
            {
                r->fileBytes.store(bytes);
                r->fileSize.store(size);
                RuntimeStartExtDecode(r);
            }
            else
                r->state.store(SPRITE_REQUEST_JOB_FAILED);
            // An empty but allocated buffer was not stored in the request, so it has to be freed
            // here.
            if (bytes != nullptr && size == 0) MemoryManager::Free(bytes);
            return;
        }
    }
    if (bytes != nullptr) MemoryManager::Free(bytes);
}

// Frees the heap copy of the id that Sprite_AddExt gives to HTTP_Get.
void RuntimeFreeRequestId(void* record)
{
    delete static_cast<int32_t*>(record);
}

// Moves a finished download into its request and starts the decode, with the manager's lock held
// throughout. A 404 ends as JOB_FAILED, while a 200 reply whose body is no known image ends as
// DECODE_FAILED.
int32_t RuntimeOnExtDownload(HttpGetContext* request, void* userData, int32_t*)
{
    const int32_t id = *static_cast<const int32_t*>(userData);
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager == nullptr) return -1;
    MutexLock lock(manager->GetMutex());
    SpriteAddRequest* r = manager->FindRequest(id);
    if (r == nullptr) return -1;
    // Recorded before the outcome is judged, so the request carries the status for failures as
    // well.
    r->httpStatus = request->httpStatus;
    if (request->httpStatus == 200 && !request->body.empty() && Sprite_Exists(r->spriteIndex))
    {
        if (request->body.size() > Sprite_GetMaxDownloadBytes())
        {
            g_ConsoleOutput.Output("sprite_add_ext() - %s: a body of %zu bytes is over the limit\n",
                                   r->fileName.c_str(), request->body.size());
            r->state.store(SPRITE_REQUEST_DECODE_FAILED);
            return -1;
        }
        // The body belongs to the HTTP request, so the image gets its own copy, which the request
        // entry then holds in fileBytes.
        uint8_t* copy = static_cast<uint8_t*>(MEM_ALLOC(request->body.size()));
        std::memcpy(copy, request->body.data(), request->body.size());
        r->fileBytes.store(copy);
        r->fileSize.store(static_cast<uint32_t>(request->body.size()));
        RuntimeStartExtDecode(r);
    }
    else
        r->state.store(SPRITE_REQUEST_JOB_FAILED);
    // The texture loader posts the outcome.
    return -1;
}

// Build step that the manager calls through its hooks. It returns false when the sprite was
// deleted while its image was loading.
bool RuntimeBuildRequest(SpriteAddRequest* r)
{
    CSprite* s = Sprite_Data(r->spriteIndex);
    return s != nullptr && s->ApplyLoadRequest(r);
}

// Reads the current hooks, changes only `build` and writes them back, so hooks set elsewhere
// survive. Repeated calls do nothing once it is in place.
void RuntimeInstallBuild()
{
    SpriteAddHooks hooks = TextureLoadManager_GetSpriteAddHooks();
    if (hooks.build == RuntimeBuildRequest) return;
    hooks.build = RuntimeBuildRequest;
    TextureLoadManager_SetSpriteAddHooks(hooks);
}
} // namespace

// --- the loads ------------------------------------------------------------------------------------

bool CSprite::ApplyLoadRequest(SpriteAddRequest* r)
{
    // The slot number and name have to outlive Clear, because the sprite keeps its identity while
    // its contents are replaced.
    const int32_t keepIndex = index;
    const char* keepName = name;
    Clear();
    index = keepIndex;
    name = keepName;
    if (RuntimeHasExtension(r->fileName.c_str(), ".json"))
    {
        // Until this test passes the skeleton stays with the request, so a failed bind leaves the
        // sprite cleared and the request still holding it.
        if (!SkeletonLoad_BindPages(r) || !r->skeleton->IsValid()) return false;
        CSkeletonSprite* loaded = r->skeleton;
        // Cleared before the sprite takes the skeleton, so that only one of the two refers to it.
        r->skeleton = nullptr;
        // The page names and bytes are used up once the pages are bound.
        delete r->fileList;
        r->fileList = nullptr;
        SetSkeleton(loaded);
        return true;
    }
    // The exchange detaches the bytes from the request, leaving null and 0 behind, so they cannot
    // be picked up from it a second time.
    uint8_t* bytes = r->fileBytes.exchange(nullptr);
    const uint32_t size = r->fileSize.exchange(0);
    if (bytes == nullptr || r->frameEntries.empty()) return false;
    transparent = false;
    smooth = false;
    frameCount = static_cast<int32_t>(r->frameEntries.size());
    // Uses the number of entries and not the requested frame count, because RuntimeOnExtDecoded
    // may have lowered it: 4 frames asked of an image 3 wide become 3 of width 1. The check for
    // empty entries above also rules out a division by zero.
    width = r->imageWidth / frameCount;
    height = r->imageHeight;
    bboxMode = 0;
    preload = true;
    collisionKind = 0;
    xOrigin = r->xOrigin;
    yOrigin = r->yOrigin;
    const int32_t page = GR_Texture_AddImage(bytes, size);
    if (page < 0) return false;
    // All frames share this one page, since the whole image is a single texture and the entries
    // select parts of it.
    framePages.assign(1, page);
    ownsTextures = true;
    if (r->prefetch) GR_Texture_Preload(page);
    if (r->keptPixels != nullptr)
    {
        MemoryManager::Free(r->keptPixels);
        r->keptPixels = nullptr;
    }
    for (const TPageEntry& e : r->frameEntries)
    {
        // The request's entries go away with the request, so the sprite gets heap copies, marked
        // as its own by ownsFrames below. The page is set before registering, so the registered
        // entry is complete.
        TPageEntry* copy = new TPageEntry(e);
        copy->texturePage = static_cast<int16_t>(page);
        GR_TPE_Register(copy);
        frameItems.push_back(copy);
    }
    ownsFrames = true;
    boundingRadius = BoundingRadiusOf(width, height, xOrigin, yOrigin);
    bboxLeft = r->box[0];
    bboxTop = r->box[1];
    bboxRight = r->box[2];
    bboxBottom = r->box[3];
    // Done last, once the new size, origin and box are in place for the instances' boxes to be
    // worked out from.
    Sprite_InvalidateInstanceBBoxes(index);
    return true;
}

// For a URL the index comes back at once while the image is still on its way; RuntimeOnDownload
// fills the sprite later and reports the result. A local file is loaded before the return. -1
// means a null name or a local load that failed.
int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool removeBackground, bool smoothEdges,
                   int32_t xOrigin, int32_t yOrigin, bool placeholder)
{
    if (name == nullptr) return -1;
    const int32_t index = RuntimeAppendSlot();
    if (RuntimeIsUrl(name))
    {
        // The options are packed into bits for the callback: precise with smoothEdges gives 1 | 4
        // = 5.
        RuntimeDownload* d = new RuntimeDownload{index, frames, xOrigin, yOrigin,
                                                 (precise ? 1 : 0) | (removeBackground ? 2 : 0) |
                                                     (smoothEdges ? 4 : 0) | (placeholder ? 8 : 0)};
        g_HttpUsed = true;
        HTTP_Get(name, RuntimeOnDownload, RuntimeFreeDownload, d, g_HttpConnectTimeout);
        Sprite_EnterName(index);
        return index;
    }
    bool loaded = false;
    if (!RuntimeHasExtension(name, ".kqs"))
        loaded = Sprite_Data(index)->LoadFromFile(name, frames, precise ? SPRITE_COLLISION_PRECISE : 0,
                                                  removeBackground, smoothEdges, xOrigin, yOrigin, !removeBackground);
    else
        loaded = Sprite_Data(index)->LoadVectorFile(name, xOrigin, yOrigin);
    if (!loaded)
    {
        // The slot was appended by this call, so it is still the last one and can be taken off
        // without moving other indices.
        Sprite_DropLastSlot(index);
        return -1;
    }
    Sprite_EnterName(index);
    return index;
}

// Returns 1 only when a local file was loaded. A URL returns 0 although its download has started,
// so 0 alone does not mean failure; that result arrives with the event from RuntimeOnDownload.
int32_t Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool removeBackground,
                       bool smoothEdges, bool placeholder, int32_t xOrigin, int32_t yOrigin)
{
    CSprite* sprite = Sprite_Data(index);
    if (sprite == nullptr || name == nullptr) return 0;
    if (RuntimeIsUrl(name))
    {
        RuntimeDownload* d = new RuntimeDownload{index, frames, xOrigin, yOrigin,
                                                 (precise ? 1 : 0) | (removeBackground ? 2 : 0) |
                                                     (smoothEdges ? 4 : 0) | (placeholder ? 8 : 0)};
        g_HttpUsed = true;
        HTTP_Get(name, RuntimeOnDownload, RuntimeFreeDownload, d, g_HttpConnectTimeout);
        return 0;
    }
    // Saved and restored as in the download path, and restored even after a failed load, so the
    // slot keeps its identity.
    const int32_t keepIndex = sprite->index;
    const char* keepName = sprite->name;
    const bool loaded =
        RuntimeHasExtension(name, ".kqs")
            ? sprite->LoadVectorFile(name, xOrigin, yOrigin)
            : sprite->LoadFromFile(name, frames, precise ? SPRITE_COLLISION_PRECISE : 0, removeBackground, smoothEdges,
                                   xOrigin, yOrigin, !removeBackground);
    sprite->index = keepIndex;
    sprite->name = keepName;
    if (!loaded) return 0;
    Sprite_InvalidateInstanceBBoxes(index);
    return 1;
}

// Takes one of four paths: a URL goes through RuntimeOnExtDownload, a vector file loads at once, a
// skeleton is left to its own loader, and another image is read here and decoded in the
// background. Apart from the vector case, a returned index does not yet mean a finished image.
int32_t Sprite_AddExt(const char* name, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch)
{
    if (name == nullptr) return -1;
    // Only zero is replaced here; a negative count passes through and is raised to 1 in
    // RuntimeOnExtDecoded.
    if (frames == 0) frames = 1;
    TextureLoadManager* manager = TextureLoadManager_Create();
    // The hook has to be in place before a request is handed over, or the manager could reach the
    // build step without it.
    RuntimeInstallBuild();
    const int32_t index = RuntimeAppendSlot();
    if (RuntimeIsUrl(name))
    {
        SpriteAddRequest* r = new SpriteAddRequest(name, index, frames, xOrigin, yOrigin, prefetch);
        // Read before the hand-over: from then on the manager holds `r`, and later steps find the
        // request by id under its lock.
        const int32_t id = r->id;
        manager->ProcessSpriteRequest(r, true);
        g_HttpUsed = true;
        HTTP_Get(name, RuntimeOnExtDownload, RuntimeFreeRequestId, new int32_t(id), g_HttpConnectTimeout);
        Sprite_EnterName(index);
        return index;
    }
    // A file in the save area wins over a bundled one of the same name, and the same flag later
    // picks the matching reader.
    const bool inSave = LoadSave_SaveFileExists(name, 0);
    if (!inSave && !LoadSave_BundleFileExists(name))
    {
        // No request exists yet, so the event is posted here: id -1, http_status 0, and status -3
        // for a missing file against -4 for a vector file that fails to load.
        RuntimePostEvent(name, -1, 0, -3);
        Sprite_DropLastSlot(index);
        return -1;
    }
    if (RuntimeHasExtension(name, ".kqs"))
    {
        // Vector files load at once; only a failure posts an event.
        if (Sprite_Data(index)->LoadVectorFile(name, xOrigin, yOrigin))
        {
            Sprite_EnterName(index);
            return index;
        }
        RuntimePostEvent(name, -1, 0, -4);
        Sprite_DropLastSlot(index);
        return -1;
    }
    SpriteAddRequest* r = new SpriteAddRequest(name, index, frames, xOrigin, yOrigin, prefetch);
    const int32_t id = r->id;
    manager->ProcessSpriteRequest(r, true);
    Sprite_EnterName(index);
    if (name[0] != 0 && std::strlen(name) >= 5 && RuntimeHasExtension(name, ".json"))
    {
        // A skeleton: its texts are read now, parsed on a job worker, its pages read by the manager.
        auto* loading = new CSkeletonSprite(name, id);
        // The lock keeps the request from changing while it is checked whether it holds the new
        // skeleton. If it does not, nothing else would free the object.
        MutexLock lock(manager->GetMutex());
        SpriteAddRequest* q = manager->FindRequest(id);
        if (q == nullptr || q->skeleton != loading) delete loading;
        return index;
    }
    int32_t size = 0;
    uint8_t* bytes = inSave ? LoadSave_ReadSaveFile(name, &size, 0) : LoadSave_ReadBundleFile(name, &size);
    // A failed read becomes size 0, which RuntimeOnExtFileData turns into JOB_FAILED.
    RuntimeOnExtFileData(bytes, bytes != nullptr && size > 0 ? static_cast<uint32_t>(size) : 0, id);
    return index;
}

// Handles sprites that still have bitmaps to upload; empty slots and sprites without bitmaps are
// passed over.
void Sprite_InitTextures()
{
    g_ConsoleOutput.Output("Sprite_InitTextures()\n");
    for (int32_t i = 0; i < g_NumberOfSprites; ++i)
        if (CSprite* s = g_Sprites[i]; s != nullptr && !s->bitmaps.empty())
        {
            s->CreateTextures(false);
            s->CreateFrameEntries();
        }
}

// The limit is tested when a reply arrives, so a change also applies to downloads already under
// way. A limit of 0 rejects every body.
void Sprite_SetMaxDownloadBytes(uint32_t bytes)
{
    g_spriteMaxDownloadBytes.store(bytes);
}

uint32_t Sprite_GetMaxDownloadBytes()
{
    return g_spriteMaxDownloadBytes.load();
}

// Marks the instances that use the sprite as image or as mask, in both the active and the inactive
// list, and queues their collision update so the change reaches the collision data. Negative
// indices return early; otherwise -1 would match instances whose mask_index is -1.
void Sprite_InvalidateInstanceBBoxes(int32_t index)
{
    if (Run_Room == nullptr || index < 0) return;
    for (InstanceList* list : {&Run_Room->m_activeInstances, &Run_Room->m_inactiveInstances})
        for (Instance* i = list->first; i != nullptr; i = i->nextActive)
            if (i->sprite_index == index || i->mask_index == index)
            {
                i->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
                Instance_QueueCollisionUpdate(i);
            }
}

// --- placeholder image --------------------------------------------------------------------------

int32_t Sprite_SetPlaceholderImage(int32_t index)
{
    constexpr int32_t kSize = 64;
    constexpr int32_t kSurfaceRgba8 = 6;
    CSprite* sprite = Sprite_Data(index);
    // Without a graphics device (a headless run) no surface can be made the target.
    if (sprite == nullptr || !GR_IsDeviceReady()) return -1;
    const int32_t surface = GR_Surface_Create(kSize, kSize, -1, kSurfaceRgba8);
    if (surface < 0) return -1;
    // The surface is already allocated here, so this exit has to free it.
    if (!GR_Surface_SetTarget(0, surface, -1))
    {
        GR_Surface_Free(surface, false);
        return -1;
    }
    GR_Draw_Clear(0);
    GR_Draw_Circle(false, kSize / 2.0f, kSize / 2.0f, kSize / 2.0f);
    // Copies the pixels off the surface while it still exists; the unique_ptr frees the bitmap on
    // return.
    std::unique_ptr<TBitmap> bitmap(GR_Surface_Screenshot_Part(surface, 0, 0, kSize, kSize));
    GR_Surface_ResetTarget();
    bool loaded = false;
    if (bitmap != nullptr) loaded = sprite->LoadFromBitmap(bitmap.get(), 0, false, false, false, 0, 0, true);
    // Freed only after the target was reset, so drawing never points at a freed surface.
    GR_Surface_Free(surface, false);
    return loaded ? index : -1;
}
