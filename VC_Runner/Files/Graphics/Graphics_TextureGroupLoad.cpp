/*
 * Loads texture pages, whole texture groups and added sprites through three lists of requests,
 * each request a small state machine. TextureLoadManager::Update moves a listed request one step
 * per call, while a page or group request run at once steps to its end inside the caller and is
 * not listed. A page goes from file bytes, through a background decode when it is queued with
 * upload, to a CGLTexture on its page record; a group request makes the page requests and then
 * waits on the group's flags. File and decode callbacks find their request again by id under the
 * manager's mutex. Nested calls lock that mutex again on the same thread, so it has to be
 * recursive.
 */
#include "Graphics/Graphics_TextureGroupLoad.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "Animation/SkeletonAnimation_Class.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/TexturesM_Upload.h"
#include "Graphics_API/Image_Decode.h"
#include "IO/LoadSave_Files.h"
#include "Networking/Networking.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_EventMaps.h"

namespace
{
// State that outlives a single manager. Because the id counters sit here, a manager created after
// a destroy goes on counting, and a late callback carrying an old id does not match a new request
// unless the counter has wrapped.
struct TextureLoadState
{
    TextureLoadManager* manager = nullptr;
    SpriteAddHooks spriteHooks;
    bool debugMessages = false;
    int32_t pageIds = 0;
    int32_t groupIds = 0;
    int32_t spriteIds = 0;
};
TextureLoadState g_textureLoad;

// Adds at the tail, so service passes walk requests in the order they were queued. It takes no
// lock itself; the callers here hold the manager's mutex.
template <typename T> void TextureLoadAppend(T*& head, T*& tail, int32_t& count, T* r)
{
    r->next = nullptr;
    r->previous = tail;
    if (tail != nullptr)
        tail->next = r;
    else
        head = r;
    tail = r;
    ++count;
}

// Unlinks without deleting. In a list A, B, removing A makes B the head and clears B's previous
// link.
template <typename T> void TextureLoadUnlink(T*& head, T*& tail, int32_t& count, T* r)
{
    if (r->previous != nullptr)
        r->previous->next = r->next;
    else if (head == r)
        head = r->next;
    else
        return; // not listed
    if (r->next != nullptr)
        r->next->previous = r->previous;
    else
        tail = r->previous;
    // With both links cleared, unlinking the same request again falls into the "not listed" branch
    // and leaves the count alone.
    r->next = r->previous = nullptr;
    --count;
}

// A substitute texture does not count as the page's own, so such a page is still read from its
// file; MakePageTexture then clears the flag.
bool TextureLoadOwnTexture(const CTexturePage* page)
{
    return page != nullptr && page->texture != nullptr && !page->substitute;
}

// The pointer is swapped out before the free, so of two threads arriving together just one gets
// the block and frees it.
void TextureLoadFree(std::atomic<uint8_t*>& block)
{
    uint8_t* bytes = block.exchange(nullptr);
    if (bytes != nullptr) MemoryManager::Free(bytes);
}

// Reads the first four bytes in the machine's byte order: 89 50 4E 47 becomes 0x474E5089 on a
// little-endian machine. The copy avoids an unaligned read, and data shorter than four bytes gives
// 0.
uint32_t TextureLoadMagic(const uint8_t* bytes, uint32_t size)
{
    uint32_t magic = 0;
    if (bytes != nullptr && size >= 4) std::memcpy(&magic, bytes, 4);
    return magic;
}

// Decoder of an image by its first bytes: 1 PNG, 2 QOI, 3 GIF, 4 JPEG, 5 ASTC; 0 for the kinds
// that are uploaded from the file as they are.
int32_t TextureLoadDecoderOf(const uint8_t* bytes, uint32_t size)
{
    const uint32_t magic = TextureLoadMagic(bytes, size);
    // The size is tested before the bytes in each comparison, so an empty or truncated file is not
    // read past its end: a two-byte file FF D8 fails the JPEG test and yields 0.
    if (size >= 4 && std::memcmp(bytes, "GIF8", 4) == 0) return 3;
    if (magic == 0x474E5089u) return 1;
    if (size >= 4 && (std::memcmp(bytes, "fioq", 4) == 0 || std::memcmp(bytes, "2zoq", 4) == 0)) return 2;
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return 4;
    if (magic == IMAGE_ASTC_MAGIC) return 5;
    return 0;
}

using TextureLoadStart = bool (*)(const uint8_t*, uint32_t, ImageDecodeCallback, void*, int32_t, bool);
// Null for 0 and also for 5: ASTC has a decoder number but no background start. A page request
// then goes on from the file bytes, and a sprite request skips that file.
TextureLoadStart TextureLoadStarterOf(int32_t decoder)
{
    switch (decoder)
    {
        case 1:
            return StartPNGDecode;
        case 2:
            return StartQOIDecode;
        case 3:
            return StartGIFDecode;
        case 4:
            return StartJPEGDecode;
        default:
            return nullptr;
    }
}

// Callbacks carry the id instead of the request's address, so a request deleted in the meantime is
// simply not found, where a pointer would dangle.
void* TextureLoadIdData(int32_t id)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

int32_t TextureLoadDataId(void* data)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(data));
}

// The callback owns the bytes it is given. With no manager left to take them, they have to be
// freed here.
void TextureLoadFileRead(uint8_t* bytes, uint32_t size, void* userData)
{
    if (TextureLoadManager* manager = TextureLoadManager_Get())
        manager->OnFileLoaded(bytes, size, TextureLoadDataId(userData));
    else
        MemoryManager::Free(bytes);
}

// Null pixels mean a failed decode. They are still passed on, because the request would otherwise
// stay in the decoding state.
void TextureLoadImageDecoded(uint8_t* pixels, int32_t width, int32_t height, void* userData)
{
    if (TextureLoadManager* manager = TextureLoadManager_Get())
        manager->OnImageDecoded(pixels, width, height, TextureLoadDataId(userData));
    else if (pixels != nullptr)
        MemoryManager::Free(pixels);
}

// A request whose decode runs on a worker may not go before the worker is done with its bytes.
bool TextureLoadDecodesUnderWay(const TexturePageRequest* head)
{
    for (const TexturePageRequest* r = head; r != nullptr; r = r->next)
        if (r->state.load() == PAGE_REQUEST_DECODING) return true;
    return false;
}
// A page request for some page of the group is still listed.
bool TextureLoadGroupPagesPending(const TexturePageRequest* head, const TextureGroup& group)
{
    for (const TexturePageRequest* r = head; r != nullptr; r = r->next)
        for (int32_t page : group.pages)
            if (r->page == page) return true;
    return false;
}
} // namespace

// --- requests -----------------------------------------------------------------------------------

TexturePageRequest::~TexturePageRequest()
{
    // Bytes still held here did not reach a texture: MakePageTexture empties fileBytes when it
    // takes them over.
    TextureLoadFree(fileBytes);
    TextureLoadFree(pixels);
}

// The id is drawn from the shared sprite counter at construction. A frame count below 1 is stored
// as 0, so -3 becomes 0, and a null name becomes an empty one.
SpriteAddRequest::SpriteAddRequest(const char* name, int32_t sprite, int32_t frames, int32_t x, int32_t y,
                                   bool prefetchFlag)
    : id(TextureLoadManager::NextId(&g_textureLoad.spriteIds)), spriteIndex(sprite), frameCount(frames < 1 ? 0 : frames),
      xOrigin(x), yOrigin(y), prefetch(prefetchFlag), fileName(name != nullptr ? name : "")
{
}

SpriteAddRequest::~SpriteAddRequest()
{
    for (uint8_t* block : decoded)
        if (block != nullptr) MemoryManager::Free(block);
    if (keptPixels != nullptr) MemoryManager::Free(keptPixels);
    delete skeleton;
    MemoryManager::Free(skeletonAtlasText.exchange(nullptr));
    MemoryManager::Free(skeletonJsonText.exchange(nullptr));
    // After success the files belong to the sprite.
    if (eventPosted) return;
    TextureLoadFree(fileBytes);
    for (uint8_t* block : files)
        if (block != nullptr) MemoryManager::Free(block);
    delete fileList;
}

// Takes over the bytes whatever the index. A bad index frees them and leaves the pending count as
// it was; an earlier block in the same slot is freed before it is replaced.
void SpriteAddRequest::StoreFile(int32_t file, uint8_t* bytes, uint32_t size)
{
    if (file < 0 || file >= static_cast<int32_t>(files.size()))
    {
        if (bytes != nullptr) MemoryManager::Free(bytes);
        return;
    }
    const size_t i = static_cast<size_t>(file);
    if (files[i] != nullptr) MemoryManager::Free(files[i]);
    files[i] = bytes;
    fileSizes[i] = size;
    // Lowered last, so a thread that sees the count drop finds the file and its size already in
    // place.
    pending.fetch_sub(1);
}

// Returns the present value and advances the counter: 41 is returned and 42 stored. After
// INT32_MAX it restarts at 0, which avoids signed overflow, so ids are unique only until the wrap.
int32_t TextureLoadManager::NextId(int32_t* counter)
{
    const int32_t id = *counter;
    *counter = id == INT32_MAX ? 0 : id + 1;
    if (*counter < -1) *counter = 0;
    return id;
}

// --- the manager --------------------------------------------------------------------------------

TextureLoadManager::~TextureLoadManager()
{
    // Page decodes on workers read the request's fileBytes, so deletion waits until no page
    // request is in the decoding state. OnImageDecoded ends that state, and it can still reach
    // this manager because TextureLoadManager_Destroy clears the global pointer after the delete.
    if (m_mutex != nullptr)
    {
        for (;;)
        {
            {
                MutexLock lock(*m_mutex);
                if (!TextureLoadDecodesUnderWay(m_pageHead)) break;
            }
            // Sleeps outside the lock's scope; holding the mutex here would block OnImageDecoded
            // and the wait would not end.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_mutex->Lock();
    }
    // The head is read afresh on each turn because RemovePage moves it on. Unlinking comes before
    // the delete, since it still reads the request's links.
    while (m_pageHead != nullptr)
    {
        TexturePageRequest* r = m_pageHead;
        RemovePage(r);
        delete r;
    }
    while (m_spriteHead != nullptr)
    {
        SpriteAddRequest* r = m_spriteHead;
        RemoveSprite(r);
        delete r;
    }
    while (m_groupHead != nullptr)
    {
        TextureGroupRequest* r = m_groupHead;
        RemoveGroup(r);
        delete r;
    }
    if (m_mutex != nullptr)
    {
        // Released first, as a mutex must not be destroyed while it is held.
        m_mutex->Unlock();
        delete m_mutex;
    }
}

void TextureLoadManager::CreateMutex()
{
    // Has to run before the first request is processed, since the other methods use m_mutex
    // without testing it. A second call keeps the existing mutex.
    if (m_mutex == nullptr) m_mutex = new Mutex("TextureLoadMutex");
}

void TextureLoadManager::RemovePage(TexturePageRequest* r)
{
    TextureLoadUnlink(m_pageHead, m_pageTail, m_pageCount, r);
}
void TextureLoadManager::RemoveGroup(TextureGroupRequest* r)
{
    TextureLoadUnlink(m_groupHead, m_groupTail, m_groupCount, r);
}
void TextureLoadManager::RemoveSprite(SpriteAddRequest* r)
{
    TextureLoadUnlink(m_spriteHead, m_spriteTail, m_spriteCount, r);
}

// The new request is neither listed nor started; ProcessPageRequest does that. One processed as
// queued passes to the list, while one run at once stays the caller's to delete.
TexturePageRequest* TextureLoadManager::NewPageRequest(int32_t page, bool upload)
{
    TexturePageRequest* r = new TexturePageRequest;
    r->id = NextId(&g_textureLoad.pageIds);
    r->page = page;
    r->upload = upload;
    return r;
}

TextureGroupRequest* TextureLoadManager::NewGroupRequest(int32_t group, bool upload)
{
    TextureGroupRequest* r = new TextureGroupRequest;
    r->id = NextId(&g_textureLoad.groupIds);
    r->group = group;
    r->upload = upload;
    return r;
}

// With withUpload set, a request that only loads is not a match, because it would end without
// uploading the texture. The callers test the result while still holding the mutex.
TexturePageRequest* TextureLoadManager::FindPageRequest(int32_t page, bool withUpload)
{
    MutexLock lock(*m_mutex);
    for (TexturePageRequest* r = m_pageHead; r != nullptr; r = r->next)
        if (r->page == page && (!withUpload || r->upload)) return r;
    return nullptr;
}

TextureGroupRequest* TextureLoadManager::FindGroupRequest(int32_t group, bool withUpload)
{
    MutexLock lock(*m_mutex);
    for (TextureGroupRequest* r = m_groupHead; r != nullptr; r = r->next)
        if (r->group == group && (!withUpload || r->upload)) return r;
    return nullptr;
}

// The next service pass may delete the request found, so a caller that goes on using the pointer
// has to keep the manager's mutex locked around both the call and the use.
SpriteAddRequest* TextureLoadManager::FindRequest(int32_t id)
{
    MutexLock lock(*m_mutex);
    for (SpriteAddRequest* r = m_spriteHead; r != nullptr; r = r->next)
        if (r->id == id) return r;
    return nullptr;
}

// Pages go before groups, so a group request sees the flags and the shortened page list of this
// same pass, not those of the pass before.
void TextureLoadManager::Update()
{
    ServicePageRequests();
    ServiceSpriteRequests();
    ServiceGroupRequests();
}

namespace
{
// Runs a request's steps: a queued request takes one step per service pass; one run at once steps
// until it finishes or a step cannot go on. The result is what the last step reported.
template <class Request, class Step>
bool TextureLoadRunSteps(Request* r, bool queued, int32_t finished, Step step)
{
    bool result = false;
    if (queued)
    {
        step(r, true, &result);
        return result;
    }
    // A step that returns false cannot go on by itself, which ends the loop short of the finished
    // state.
    while (r->state.load() != finished && step(r, false, &result))
    {
    }
    return result;
}

// One service pass over a request list: each request is processed as a queued one, and those that
// finished leave the list and are deleted (the next one is taken first, so the walk survives that).
template <class Request, class Process, class Remove>
void TextureLoadServiceList(Request* head, int32_t finished, Process process, Remove remove)
{
    for (Request* r = head; r != nullptr;)
    {
        Request* next = r->next;
        process(r);
        if (r->state.load() == finished)
        {
            remove(r);
            delete r;
        }
        r = next;
    }
}
} // namespace

void TextureLoadManager::ServicePageRequests()
{
    // Held for the whole pass, so a callback on another thread cannot change a request in the
    // middle of a step. ProcessPageRequest locks it again.
    MutexLock lock(*m_mutex);
    TextureLoadServiceList(
        m_pageHead, PAGE_REQUEST_FINISHED, [this](TexturePageRequest* r) { ProcessPageRequest(r, true); },
        [this](TexturePageRequest* r) { RemovePage(r); });
}

void TextureLoadManager::ServiceSpriteRequests()
{
    MutexLock lock(*m_mutex);
    TextureLoadServiceList(
        m_spriteHead, SPRITE_REQUEST_FINISHED, [this](SpriteAddRequest* r) { ProcessSpriteRequest(r, true); },
        [this](SpriteAddRequest* r) { RemoveSprite(r); });
}

void TextureLoadManager::ServiceGroupRequests()
{
    MutexLock lock(*m_mutex);
    TextureLoadServiceList(
        m_groupHead, GROUP_REQUEST_FINISHED, [this](TextureGroupRequest* r) { ProcessGroupRequest(r, true); },
        [this](TextureGroupRequest* r) { RemoveGroup(r); });
}

// --- page requests ------------------------------------------------------------------------------

void TextureLoadManager::MakePageTexture(TexturePageRequest* r)
{
    // Ownership of the encoded bytes moves from the request to the texture here, so the request's
    // destructor finds null and does not free them a second time.
    uint8_t* bytes = r->fileBytes.exchange(nullptr);
    const uint32_t size = r->fileSize.load();
    if (g_textureLoad.debugMessages)
        g_ConsoleOutput.Output("Loaded texture - %s - %d(%08x)\n", r->fileName.c_str(), static_cast<int32_t>(size),
                               size);
    TextureInfo info;
    CGLTexture* texture = CreateTextureFromImageData(bytes, size, &info, 6, 0);
    // Set before the size check, so that the texture already owns its bytes when a failed image is
    // deleted.
    texture->ownsEncoded = true;
    CTexturePage* page = r->record;
    // This also keeps the divisions below away from zero. The state set here tells RunPageStep
    // that the page got no texture.
    if (info.width == 0 || info.height == 0)
    {
        // No readable image: the page stays without texture, as after a failed decode.
        DeleteTexture(texture);
        r->state.store(PAGE_REQUEST_DECODE_FAILED);
        return;
    }
    texture->pageId = r->page;
    page->width = static_cast<int16_t>(info.width);
    page->height = static_cast<int16_t>(info.height);
    page->textureWidth = static_cast<uint16_t>(info.width);
    page->textureHeight = static_cast<uint16_t>(info.height);
    // Reciprocal of the texture size: an image 2048 wide gives 1/2048, about 0.000488.
    page->inverseTextureWidth = 1.0f / static_cast<float>(info.width);
    page->inverseTextureHeight = 1.0f / static_cast<float>(info.height);
    // Attached after the sizes are filled in. From here on TextureLoadOwnTexture is true for the
    // page, and other requests for it stop loading.
    page->texture = texture;
    page->substitute = false;
}

// State 1 of a page request: the save-area copy, else the bundle's.
bool TextureLoadManager::StartPageRead(TexturePageRequest* r, bool queued)
{
    char name[TEXTURE_GROUP_FILE_NAME_BYTES];
    std::string why;
    // Returning false makes RunPageStep mark the page as failed, so a refused name ends the
    // request instead of being tried again on each pass.
    if (!GR_TextureGroup_PageFileName(r->page, name, sizeof name, &why))
    {
        g_ConsoleOutput.Output("Texture page %d: its file name is refused (%s)\n", r->page, why.c_str());
        return false;
    }
    r->fileName = name;
    int32_t size = 0;
    if (LoadSave_SaveFileExists(name, 0))
    {
        uint8_t* bytes = LoadSave_ReadSaveFile(name, &size, 0);
        if (bytes == nullptr) return false;
        r->fileBytes.store(bytes);
        r->fileSize.store(static_cast<uint32_t>(size));
        // A queued upload needs pixels, so it goes to the background decode. A request without
        // upload does not need them yet, and one run at once cannot wait for a worker.
        r->state.store(queued && r->upload ? PAGE_REQUEST_DECODE : PAGE_REQUEST_FROM_FILE);
        return true;
    }
    if (queued)
    {
        // Set before the call because the callback may arrive before the call returns; storing it
        // afterwards would overwrite the state set by OnFileLoaded and leave the request waiting.
        r->state.store(PAGE_REQUEST_WAIT_FILE);
        return LoadSave_LoadFileWithCallback(name, TextureLoadFileRead, TextureLoadIdData(r->id));
    }
    uint8_t* bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes == nullptr) return false;
    r->fileBytes.store(bytes);
    r->fileSize.store(static_cast<uint32_t>(size));
    r->state.store(PAGE_REQUEST_FROM_FILE);
    return true;
}

// One step of a page request; false when the machine has to wait (or has ended).
bool TextureLoadManager::RunPageStep(TexturePageRequest* r, bool queued, bool* result)
{
    const int32_t state = r->state.load();
    // Where a request goes once its page has a texture: to the upload step if one was asked for,
    // otherwise straight to its end.
    const int32_t ownNext = r->upload ? PAGE_REQUEST_UPLOAD : PAGE_REQUEST_DONE;
    // Marks the page record as well as the request, so the mark is in place when the ending step
    // has the group's flags recomputed.
    auto giveUp = [&]
    {
        if (r->record != nullptr) r->record->loadFailed = -1;
        r->state.store(PAGE_REQUEST_FILE_FAILED);
    };
    switch (state)
    {
        case PAGE_REQUEST_NEW:
            r->record = GR_Texture_Find(r->page);
            // A bad page is caught before listing, and a queued request in that state is not
            // appended. No service pass would then end or delete it, so callers have to pass a
            // valid page when queueing.
            if (r->page < 0 || r->page >= GR_Texture_GetCount())
            {
                r->state.store(PAGE_REQUEST_BAD_PAGE);
                return true;
            }
            r->state.store(PAGE_REQUEST_READ);
            if (queued)
            {
                // Listed already in the read state: the file read starts in the next service pass,
                // and nothing is read inside the caller.
                TextureLoadAppend(m_pageHead, m_pageTail, m_pageCount, r);
                return false;
            }
            return true;
        case PAGE_REQUEST_READ:
            // Cancellation is tested first, so a page unloaded while its request was waiting is
            // not loaded again. The texture test after it spares a second read of a page that is
            // already there.
            if (r->cancelled)
                r->state.store(PAGE_REQUEST_CANCELLED);
            else if (r->record == nullptr)
                r->state.store(PAGE_REQUEST_BAD_PAGE);
            else if (TextureLoadOwnTexture(r->record))
                r->state.store(ownNext);
            else if (!StartPageRead(r, queued))
                giveUp();
            else if (r->state.load() == PAGE_REQUEST_FILE_FAILED)
                giveUp();
            return true;
        // Just the callbacks move these two states on. A cancelled request stays here as well
        // until its callback comes, so a worker does not lose the bytes it is reading.
        case PAGE_REQUEST_WAIT_FILE:
        case PAGE_REQUEST_DECODING:
            return false;
        case PAGE_REQUEST_DECODE:
        {
            if (r->cancelled)
            {
                TextureLoadFree(r->fileBytes);
                r->state.store(PAGE_REQUEST_CANCELLED);
                return true;
            }
            if (r->record == nullptr)
            {
                r->state.store(PAGE_REQUEST_BAD_PAGE);
                return true;
            }
            // Two requests can be listed for one page, for example its own and one made by its
            // group. The later one finds the texture present and drops its copy of the file.
            if (TextureLoadOwnTexture(r->record))
            {
                TextureLoadFree(r->fileBytes);
                r->state.store(ownNext);
                return true;
            }
            const uint8_t* bytes = r->fileBytes.load();
            const uint32_t size = r->fileSize.load();
            if (bytes == nullptr)
            {
                giveUp();
                return true;
            }
            const int32_t decoder = TextureLoadDecoderOf(bytes, size);
            if (decoder != 0) r->decoder.store(decoder);
            if (TextureLoadStart start = TextureLoadStarterOf(decoder))
            {
                // Stored before the start, since a worker may deliver its result before the start
                // call returns.
                r->state.store(PAGE_REQUEST_DECODING);
                if (start(bytes, size, TextureLoadImageDecoded, TextureLoadIdData(r->id), -1, false)) return true;
            }
            // Reached when the kind has no background decoder or the decode did not start; the
            // texture is then made directly from the file bytes.
            r->state.store(PAGE_REQUEST_FROM_FILE);
            return true;
        }
        case PAGE_REQUEST_FROM_FILE:
        case PAGE_REQUEST_FROM_PIXELS:
        {
            // Both states need the encoded file, because the texture is built from it and keeps
            // it. Decoded pixels only replace the later upload step.
            const bool fromPixels = state == PAGE_REQUEST_FROM_PIXELS;
            if (r->cancelled)
            {
                TextureLoadFree(r->fileBytes);
                TextureLoadFree(r->pixels);
                r->state.store(PAGE_REQUEST_CANCELLED);
                return true;
            }
            if (r->record == nullptr)
            {
                r->state.store(PAGE_REQUEST_BAD_PAGE);
                return true;
            }
            if (TextureLoadOwnTexture(r->record))
            {
                TextureLoadFree(r->fileBytes);
                TextureLoadFree(r->pixels);
                // With pixels at hand the request ends here without an upload of its own;
                // otherwise the texture already on the page goes through the upload step if
                // wanted.
                r->state.store(fromPixels ? PAGE_REQUEST_DONE : ownNext);
                return true;
            }
            if (r->fileBytes.load() == nullptr)
            {
                giveUp();
                return true;
            }
            MakePageTexture(r);
            if (r->state.load() == PAGE_REQUEST_DECODE_FAILED)
            {
                TextureLoadFree(r->pixels);
                return true;
            }
            if (fromPixels)
            {
                if (uint8_t* pixels = r->pixels.exchange(nullptr))
                {
                    // Uploads the worker's pixels at once and then frees them, which is why this
                    // path goes to the done state and passes over the upload step.
                    PrefetchTextureWithPixels(r->record->texture, pixels, r->width.load(), r->height.load());
                    MemoryManager::Free(pixels);
                }
                r->state.store(PAGE_REQUEST_DONE);
            }
            else
                r->state.store(ownNext);
            return true;
        }
        case PAGE_REQUEST_UPLOAD:
            if (r->cancelled)
                r->state.store(PAGE_REQUEST_CANCELLED);
            else
            {
                // Tested again because a queued request reaches this step in a later pass than the
                // one that made the texture, and the page may have been freed in between.
                if (TextureLoadOwnTexture(r->record)) PrefetchTexture(r->record->texture);
                r->state.store(PAGE_REQUEST_DONE);
            }
            return true;
        case PAGE_REQUEST_DONE:
        case PAGE_REQUEST_CANCELLED:
        case PAGE_REQUEST_BAD_PAGE:
        case PAGE_REQUEST_FILE_FAILED:
        case PAGE_REQUEST_DECODE_FAILED:
        case PAGE_REQUEST_START_FAILED:
            // Every ending passes through here, failed and cancelled ones too, so the group's
            // flags are recomputed before the request counts as finished and is deleted.
            GR_TextureGroup_UpdateStatusForPage(r->page);
            r->state.store(PAGE_REQUEST_FINISHED);
            *result = false;
            return true;
        default:
            return false;
    }
}

// The result is false even for a page that loaded well, so callers judge success by the page's
// texture or the group's flags.
bool TextureLoadManager::ProcessPageRequest(TexturePageRequest* r, bool queued)
{
    MutexLock lock(*m_mutex);
    return TextureLoadRunSteps(r, queued, PAGE_REQUEST_FINISHED,
                               [this](TexturePageRequest* q, bool once, bool* result) { return RunPageStep(q, once, result); });
}

// Takes over the bytes. A null block or a size of 0 counts as a failed read and marks the page
// record; otherwise the request goes on to the decode or, without upload, straight to the texture.
void TextureLoadManager::OnFileLoaded(uint8_t* bytes, uint32_t size, int32_t requestId)
{
    MutexLock lock(*m_mutex);
    for (TexturePageRequest* r = m_pageHead; r != nullptr; r = r->next)
        if (r->id == requestId)
        {
            if (bytes != nullptr && size != 0)
            {
                TextureLoadFree(r->fileBytes);
                r->fileBytes.store(bytes);
                r->fileSize.store(size);
                r->state.store(r->upload ? PAGE_REQUEST_DECODE : PAGE_REQUEST_FROM_FILE);
            }
            else
            {
                if (bytes != nullptr) MemoryManager::Free(bytes);
                if (r->record != nullptr) r->record->loadFailed = -1;
                r->state.store(PAGE_REQUEST_FILE_FAILED);
            }
            return;
        }
    // The request is gone, so nobody else would free the bytes.
    if (bytes != nullptr) MemoryManager::Free(bytes);
}

// The encoded bytes stay on the request, as the next step builds the texture from them. On a
// failed decode the request's destructor frees them.
void TextureLoadManager::OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t requestId)
{
    MutexLock lock(*m_mutex);
    for (TexturePageRequest* r = m_pageHead; r != nullptr; r = r->next)
        if (r->id == requestId)
        {
            if (pixels != nullptr)
            {
                TextureLoadFree(r->pixels);
                r->pixels.store(pixels);
                r->width.store(width);
                r->height.store(height);
                r->state.store(PAGE_REQUEST_FROM_PIXELS);
            }
            else
                r->state.store(PAGE_REQUEST_DECODE_FAILED);
            return;
        }
    if (pixels != nullptr) MemoryManager::Free(pixels);
}

// --- group requests -----------------------------------------------------------------------------

bool TextureLoadManager::ProcessGroupRequest(TextureGroupRequest* r, bool queued)
{
    MutexLock lock(*m_mutex);
    bool result = false;
    for (;;)
    {
        const int32_t state = r->state.load();
        bool stepped = true;
        switch (state)
        {
            case GROUP_REQUEST_NEW:
            {
                const TextureGroup* group = TextureGroup_Get(r->group);
                if (group == nullptr)
                {
                    r->state.store(GROUP_REQUEST_BAD_GROUP);
                    break;
                }
                // Works on a copy, so the walk does not depend on the group's own list while page
                // requests run.
                const std::vector<int32_t> pages = group->pages;
                for (int32_t page : pages)
                {
                    // Skips listed values that are not page ids; a queued request for one would
                    // not be listed and so would not be freed.
                    if (page < 0 || page >= GR_Texture_GetCount()) continue;
                    TexturePageRequest* p = NewPageRequest(page, r->upload);
                    // Pages that are loaded already get a request too. It ends early at the
                    // texture test, but still uploads when that was asked for.
                    ProcessPageRequest(p, queued);
                    // Run at once, the page request has finished and was not listed, so it is
                    // deleted here. A queued one now belongs to the page list.
                    if (!queued) delete p;
                }
                // A group without pages is complete as it is.
                if (pages.empty()) GR_TextureGroup_UpdateStatus(r->group);
                r->state.store(GROUP_REQUEST_WAIT);
                if (queued)
                {
                    TextureLoadAppend(m_groupHead, m_groupTail, m_groupCount, r);
                    return true;
                }
                break;
            }
            case GROUP_REQUEST_WAIT:
            {
                const TextureGroup* group = TextureGroup_Get(r->group);
                // An upload request needs both flags: a group that is loaded but not fetched keeps
                // it waiting while page requests of the group are listed.
                const bool complete = group != nullptr && group->loaded && (!r->upload || group->fetched);
                if (r->cancelled)
                    r->state.store(GROUP_REQUEST_CANCELLED);
                else if (group == nullptr || group->failed)
                    r->state.store(GROUP_REQUEST_FAILED);
                else if (complete)
                    r->state.store(GROUP_REQUEST_DONE);
                else if (!queued || !TextureLoadGroupPagesPending(m_pageHead, *group))
                    // Every page request of the group has ended (run at once, they all have): a page
                    // that ended without its texture will not get it by waiting.
                    r->state.store(GROUP_REQUEST_FAILED);
                else
                    stepped = false;
                break;
            }
            case GROUP_REQUEST_DONE:
            case GROUP_REQUEST_CANCELLED:
                // A cancelled request reports true like a completed one, so the result alone does
                // not show that the group is loaded.
                r->state.store(GROUP_REQUEST_FINISHED);
                result = true;
                break;
            case GROUP_REQUEST_BAD_GROUP:
            case GROUP_REQUEST_FAILED:
                r->state.store(GROUP_REQUEST_FINISHED);
                result = false;
                break;
            default:
                stepped = false;
                break;
        }
        // A queued request takes one step per call, so a group found complete in one pass is
        // finished and deleted in the next. One run at once loops to its end.
        if (queued || !stepped || r->state.load() == GROUP_REQUEST_FINISHED) return result;
    }
}

// True means the group is ready or, when async, that its request was queued. A group of the
// default type also gives true, with a message, and starts nothing.
bool TextureLoadManager::LoadGroup(int32_t index, bool upload, bool async)
{
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr)
    {
        g_ConsoleOutput.Output("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == TEXTURE_GROUP_DEFAULT)
    {
        g_ConsoleOutput.Output("TextureLoadManager::LoadGroup(): Only dynamic groups can be loaded with "
                               "texturegroup_load() - \"%s\" is of type Default\n",
                               group->name != nullptr ? group->name : "");
        return true;
    }
    // A loaded group is still processed when an upload is wanted and its fetched flag is not set.
    if (group->loaded && (!upload || group->fetched)) return true;
    MutexLock lock(*m_mutex);
    // An equal or stronger request is under way, so no second one is made and the answer is false
    // for now. A load-only request does not stop a new one that uploads.
    if (FindGroupRequest(index, upload) != nullptr) return false;
    TextureGroupRequest* r = NewGroupRequest(index, upload);
    if (async) return ProcessGroupRequest(r, true);
    ProcessGroupRequest(r, false);
    // Success is read from the flags, since the run's own result is also true for a cancelled
    // request.
    group = TextureGroup_Get(index);
    const bool done = group != nullptr && group->loaded && (!upload || group->fetched);
    delete r;
    return done;
}

bool TextureLoadManager::UnloadGroup(int32_t index)
{
    TextureGroup* group = TextureGroup_Get(index);
    if (group == nullptr)
    {
        g_ConsoleOutput.Output("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == TEXTURE_GROUP_DEFAULT)
    {
        g_ConsoleOutput.Output("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                               group->name != nullptr ? group->name : "");
        return false;
    }
    {
        // Cancelled before the pages are freed; a listed request could otherwise put a texture
        // back on a page just unloaded.
        MutexLock lock(*m_mutex);
        CancelGroupRequests(index, true);
    }
    // Draws already batched may still use these textures, so they are sent out before the textures
    // go.
    GR_Batch_Flush();
    for (int32_t page : group->pages)
        if (GR_Texture_Find(page) != nullptr) GR_Texture_Free(page);
    // The flags do not follow from freeing pages, so they are recomputed before anyone asks for
    // the group's status.
    GR_TextureGroup_UpdateStatus(index);
    return true;
}

void TextureLoadManager::CancelPageRequests(int32_t page, bool alsoGroup)
{
    MutexLock lock(*m_mutex);
    // Cancelling just sets a flag. The request ends, is unlinked and is deleted by later service
    // passes, so pointers to it do not go stale here.
    for (TexturePageRequest* r = m_pageHead; r != nullptr; r = r->next)
        if (r->page == page) r->cancelled = true;
    if (!alsoGroup) return;
    // The false keeps the two cancel methods from calling each other without end: cancelling from
    // a page does not go back to the group's pages, and cancelling from a group does not go back
    // to the group.
    if (const CTexturePage* record = GR_Texture_Find(page))
        if (record->group >= 0) CancelGroupRequests(record->group, false);
}

void TextureLoadManager::CancelGroupRequests(int32_t group, bool alsoPages)
{
    MutexLock lock(*m_mutex);
    for (TextureGroupRequest* r = m_groupHead; r != nullptr; r = r->next)
        if (r->group == group) CancelGroupRequest(r, alsoPages);
    // Pages of the group loading on their own (implicit loading) go too.
    if (alsoPages)
        if (const TextureGroup* g = TextureGroup_Get(group))
            for (int32_t page : g->pages)
                CancelPageRequests(page, false);
}

void TextureLoadManager::CancelGroupRequest(TextureGroupRequest* r, bool alsoPages)
{
    MutexLock lock(*m_mutex);
    r->cancelled = true;
    if (!alsoPages) return;
    if (const TextureGroup* g = TextureGroup_Get(r->group))
        for (int32_t page : g->pages)
            CancelPageRequests(page, false);
}

// The flag is read at the start of the read, decode and build steps. A request between those waits
// for its next such step, then posts status -2.
void TextureLoadManager::CancelSpriteRequests(int32_t spriteIndex)
{
    MutexLock lock(*m_mutex);
    for (SpriteAddRequest* r = m_spriteHead; r != nullptr; r = r->next)
        if (r->spriteIndex == spriteIndex) r->cancelledByDeletion = true;
}

// --- sprite-add requests ------------------------------------------------------------------------

void TextureLoadManager::PostSpriteEvent(SpriteAddRequest* r, int32_t status)
{
    // The event carries the sprite index as "id" along with the file name and both status values.
    // Status is 0 for success, -2 for a deleted sprite and -3 or lower for a failure.
    const int32_t map = DsMap_CreateFromTriples(4, "filename", 0.0, r->fileName.c_str(), "id",
                                                static_cast<double>(r->spriteIndex), nullptr, "http_status",
                                                static_cast<double>(r->httpStatus), nullptr, "status",
                                                static_cast<double>(status), nullptr);
    if (map >= 0) AsyncEvent_PostMap(map, TEXTURE_LOAD_IMAGE_EVENT);
}

bool TextureLoadManager::RunSpriteStep(SpriteAddRequest* r, bool queued, bool* result)
{
    const SpriteAddHooks& hooks = g_textureLoad.spriteHooks;
    const int32_t state = r->state.load();
    auto to = [&](int32_t next)
    {
        r->state.store(next);
        return true;
    };
    switch (state)
    {
        case SPRITE_REQUEST_NEW:
            // A sprite request stops here whether queued or not; code outside this state machine
            // has to move it on once the download is done.
            r->state.store(SPRITE_REQUEST_WAIT_DOWNLOAD);
            if (queued) TextureLoadAppend(m_spriteHead, m_spriteTail, m_spriteCount, r);
            *result = false;
            return false;
        case SPRITE_REQUEST_READ:
        {
            if (r->quietCancel) return to(SPRITE_REQUEST_QUIET);
            if (r->cancelledByDeletion) return to(SPRITE_REQUEST_DELETED);
            if (r->fileList == nullptr || r->fileList->names.empty()) return to(SPRITE_REQUEST_NO_FILES);
            const size_t n = r->fileList->names.size();
            r->fileCount = static_cast<int32_t>(n);
            r->files.assign(n, nullptr);
            r->fileSizes.assign(n, 0);
            r->decoded.assign(n, nullptr);
            r->decodedWidths.assign(n, 0);
            r->decodedHeights.assign(n, 0);
            // Set to the full number of files before the first read. With three names and one
            // missing, the missing file takes off one and the other two are taken off as they are
            // stored.
            r->pending.store(static_cast<int32_t>(n));
            for (size_t i = 0; i < n; ++i)
            {
                const char* name = r->fileList->names[i].c_str();
                uint8_t* bytes = nullptr;
                int32_t size = 0;
                if (LoadSave_SaveFileExists(name, 0))
                    bytes = LoadSave_ReadSaveFile(name, &size, 0);
                else if (LoadSave_BundleFileExists(name))
                    bytes = LoadSave_ReadBundleFile(name, &size);
                // A missing file does not fail the request: its slot stays null, and the decode
                // step passes over it.
                if (bytes == nullptr)
                {
                    r->pending.fetch_sub(1);
                    continue;
                }
                if (hooks.fileLoaded != nullptr)
                    hooks.fileLoaded(bytes, static_cast<uint32_t>(size), r->id, static_cast<int32_t>(i));
                else
                    r->StoreFile(static_cast<int32_t>(i), bytes, static_cast<uint32_t>(size));
            }
            // Set before the job is added, so a state the job stores is not overwritten. Without
            // the hook, without a job manager or with a refused job, nothing would end the wait,
            // hence the failure state.
            r->state.store(SPRITE_REQUEST_WAIT_FILES);
            if (hooks.waitForFiles == nullptr || g_JobManager == nullptr ||
                g_JobManager->AddJob(hooks.waitForFiles, TextureLoadIdData(r->id)) < 0)
                r->state.store(SPRITE_REQUEST_JOB_FAILED);
            return true;
        }
        case SPRITE_REQUEST_DECODE:
        {
            if (r->quietCancel) return to(SPRITE_REQUEST_QUIET);
            if (r->cancelledByDeletion) return to(SPRITE_REQUEST_DELETED);
            if (r->fileList == nullptr || r->files.empty()) return to(SPRITE_REQUEST_NO_FILES);
            if (g_JobManager == nullptr || hooks.decoded == nullptr || hooks.finishDecodes == nullptr)
                return to(SPRITE_REQUEST_DECODE_FAILED);
            const int32_t token = g_JobManager->NewTaskToken();
            bool started = true;
            for (size_t i = 0; i < r->files.size(); ++i)
            {
                if (r->files[i] == nullptr) continue;
                const int32_t decoder = TextureLoadDecoderOf(r->files[i], r->fileSizes[i]);
                TextureLoadStart start = TextureLoadStarterOf(decoder);
                if (start == nullptr) continue;
                // Packs the request id into the high half and the file index into the low half:
                // request 7, file 2 gives 0x0000000700000002. This needs pointers of 64 bits.
                void* data = reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(r->id)) << 32 |
                                                     static_cast<uint32_t>(i));
                // The start call stands before the "&& started", so the remaining files are still
                // started after one has failed, while the failure is remembered.
                started = start(r->files[i], r->fileSizes[i], hooks.decoded, data, token, true) && started;
            }
            g_JobManager->ReleaseTaskToken(token);
            r->state.store(SPRITE_REQUEST_WAIT_DECODES);
            // The finishing job gets the same token the decodes were started with, passed as a
            // list of one.
            if (!started ||
                g_JobManager->AddJob(hooks.finishDecodes, TextureLoadIdData(r->id), -1, &token, 1) < 0)
                r->state.store(SPRITE_REQUEST_DECODE_FAILED);
            return true;
        }
        case SPRITE_REQUEST_BUILD:
            if (r->quietCancel) return to(SPRITE_REQUEST_QUIET);
            if (r->cancelledByDeletion) return to(SPRITE_REQUEST_DELETED);
            // The sprite can have gone since the request was made, and there is then nothing to
            // build into. It is reported like a request without files, with status -3.
            if (!Sprite_Exists(r->spriteIndex)) return to(SPRITE_REQUEST_NO_FILES);
            return to(hooks.build != nullptr && hooks.build(r) ? SPRITE_REQUEST_SUCCEEDED : SPRITE_REQUEST_BUILD_FAILED);
        case SPRITE_REQUEST_SUCCEEDED:
            PostSpriteEvent(r, 0);
            // From here the destructor leaves the files alone, as they belong to the sprite. The
            // flag is set on success only; the other endings that post an event leave it unset, so
            // their files are freed.
            r->eventPosted = true;
            r->state.store(SPRITE_REQUEST_FINISHED);
            *result = true;
            return true;
        case SPRITE_REQUEST_DELETED:
            PostSpriteEvent(r, -2);
            r->state.store(SPRITE_REQUEST_FINISHED);
            *result = true;
            return true;
        // Ends without an event, unlike a deletion, which posts -2.
        case SPRITE_REQUEST_QUIET:
            r->state.store(SPRITE_REQUEST_FINISHED);
            *result = true;
            return true;
        case SPRITE_REQUEST_NO_FILES:
        case SPRITE_REQUEST_JOB_FAILED:
        case SPRITE_REQUEST_DECODE_FAILED:
        case SPRITE_REQUEST_BUILD_FAILED:
            // The status follows the order of the failure states: SPRITE_REQUEST_NO_FILES gives
            // -3, and a state one higher gives -4. Reordering those constants would change what
            // the game receives.
            PostSpriteEvent(r, -3 - (state - SPRITE_REQUEST_NO_FILES));
            return to(SPRITE_REQUEST_ENDED);
        case SPRITE_REQUEST_ENDED:
            r->state.store(SPRITE_REQUEST_FINISHED);
            *result = false;
            return true;
        default: // 1, 3, 5: the sprite code moves the request on
            return false;
    }
}

bool TextureLoadManager::ProcessSpriteRequest(SpriteAddRequest* r, bool queued)
{
    MutexLock lock(*m_mutex);
    return TextureLoadRunSteps(r, queued, SPRITE_REQUEST_FINISHED,
                               [this](SpriteAddRequest* q, bool once, bool* result) { return RunSpriteStep(q, once, result); });
}

// --- the game's loader --------------------------------------------------------------------------

TextureLoadManager* TextureLoadManager_Get()
{
    return g_textureLoad.manager;
}

// Creates the manager on the first call and returns the same one afterwards. The mutex is made
// straight away because the request methods depend on it.
TextureLoadManager* TextureLoadManager_Create()
{
    if (g_textureLoad.manager == nullptr)
    {
        g_textureLoad.manager = new TextureLoadManager;
        g_textureLoad.manager->CreateMutex();
    }
    return g_textureLoad.manager;
}

// The pointer is cleared after the delete, so decodes the destructor waits for can still report.
// Callbacks that come later find null and free their blocks themselves.
void TextureLoadManager_Destroy()
{
    delete g_textureLoad.manager;
    g_textureLoad.manager = nullptr;
}

void TextureLoadManager_SetSpriteAddHooks(const SpriteAddHooks& hooks)
{
    // Copied into the shared state, not into the manager, so the hooks may be set before a manager
    // exists and remain after it is destroyed.
    g_textureLoad.spriteHooks = hooks;
}

const SpriteAddHooks& TextureLoadManager_GetSpriteAddHooks()
{
    return g_textureLoad.spriteHooks;
}

void TextureLoadManager_SetMode(bool explicitMode, bool debug, int32_t defaultSprite)
{
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager == nullptr) return;
    manager->implicitLoading = !explicitMode;
    manager->debugMode = debug;
    // An unknown sprite falls back to -1 with a message; a negative value such as -5 is a plain
    // request for the default and becomes -1 without one.
    if (defaultSprite >= 0 && !Sprite_Exists(defaultSprite))
    {
        g_ConsoleOutput.Output("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n",
                               defaultSprite);
        defaultSprite = -1;
    }
    manager->defaultSprite = defaultSprite < 0 ? -1 : defaultSprite;
}

void TextureLoadManager_SetDebugMessages(bool on)
{
    g_textureLoad.debugMessages = on;
}

// Reports whether the page can be drawn and starts a load on the way when one is wanted. A nonzero
// force turns the answer to true for a valid page but does not skip the load.
bool GR_Texture_CheckLoaded(int32_t page, int32_t force, int32_t request, int32_t immediate, int32_t groupMode)
{
    CTexturePage* record = GR_Texture_Find(page);
    if (record == nullptr) return false;
    bool ready = TextureLoadOwnTexture(record);
    TextureLoadManager* manager = TextureLoadManager_Get();
    if (manager == nullptr) return force != 0 || ready;
    // With implicit loading off, a page outside the internal groups is loaded just when request is
    // set; here its present state is reported and nothing starts.
    if (request == 0 && !record->internalGroup && !manager->implicitLoading) return force != 0 || ready;
    // Immediate, or a manager that is not asynchronous, makes the load run inside this call.
    const bool runQueued = immediate == 0 && manager->asynchronous;
    const TextureGroup* group = TextureGroup_Get(record->group);
    // In group mode one page that is needed brings in its whole dynamic group, and the request is
    // made even if this page is ready while the group is not.
    if (groupMode != 0 && group != nullptr && group->loadType == TEXTURE_GROUP_DYNAMIC)
    {
        if (group->loaded)
            ready = true;
        else
        {
            // Held over both the search and the start, so two threads cannot each find nothing and
            // make a request for the same group.
            MutexLock lock(manager->GetMutex());
            if (manager->FindGroupRequest(record->group, true) == nullptr)
            {
                TextureGroupRequest* r = manager->NewGroupRequest(record->group, true);
                manager->ProcessGroupRequest(r, runQueued);
                if (!runQueued) delete r;
            }
            // Looked up again because a load run at once may have just given the page its texture;
            // after a queued start it is normally still false.
            ready = ready || TextureLoadOwnTexture(record);
        }
    }
    else if (!ready)
    {
        MutexLock lock(manager->GetMutex());
        // If an upload request for the page is already listed, even an immediate call starts
        // nothing and returns the page's present state.
        if (manager->FindPageRequest(page, true) == nullptr)
        {
            TexturePageRequest* r = manager->NewPageRequest(page, true);
            manager->ProcessPageRequest(r, runQueued);
            // A request that ran at once has ended and was not listed, so it is deleted here; a
            // queued one is deleted by the service pass.
            if (!runQueued) delete r;
        }
        ready = TextureLoadOwnTexture(record);
    }
    return force != 0 || ready;
}
