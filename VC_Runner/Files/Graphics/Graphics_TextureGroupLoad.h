// The texture loader: page loads, group loads and the image loads of sprite_add, each a request
// with a state machine stepped once per frame by TextureLoadManager::Update (before the room is
// drawn). Page files are read through the file layer (a save-area copy first, else the bundle's),
// decoded on the job manager's workers, and made into textures and uploaded on the main thread.
//
// Every operation on the manager and its request lists holds "TextureLoadMutex" (recursive, so a
// completion run inside a service walk takes it again). Worker completions find their request by
// id under it; the fields they write are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Graphics/Graphics_TexturePage.h"
#include "Platform/Mutex.h"

struct CTexturePage;
class CSkeletonSprite;
struct SkelAtlasPage;

// Page request states.
enum : int32_t
{
    PAGE_REQUEST_NEW = 0,
    PAGE_REQUEST_READ = 1,
    PAGE_REQUEST_WAIT_FILE = 2,
    PAGE_REQUEST_DECODE = 3,
    PAGE_REQUEST_DECODING = 4,
    PAGE_REQUEST_FROM_FILE = 5,
    PAGE_REQUEST_FROM_PIXELS = 6,
    PAGE_REQUEST_UPLOAD = 7,
    PAGE_REQUEST_DONE = 8,
    PAGE_REQUEST_CANCELLED = 9,
    PAGE_REQUEST_FINISHED = 10,
    PAGE_REQUEST_BAD_PAGE = 11,
    PAGE_REQUEST_FILE_FAILED = 12,
    PAGE_REQUEST_DECODE_FAILED = 13,
    PAGE_REQUEST_START_FAILED = 14,
};

// Group request states.
enum : int32_t
{
    GROUP_REQUEST_NEW = 0,
    GROUP_REQUEST_WAIT = 1,
    GROUP_REQUEST_DONE = 2,
    GROUP_REQUEST_CANCELLED = 3,
    GROUP_REQUEST_FINISHED = 4,
    GROUP_REQUEST_BAD_GROUP = 5,
    GROUP_REQUEST_FAILED = 6,
};

// Sprite-add request states.
enum : int32_t
{
    SPRITE_REQUEST_NEW = 0,
    SPRITE_REQUEST_WAIT_DOWNLOAD = 1,
    SPRITE_REQUEST_READ = 2,
    SPRITE_REQUEST_WAIT_FILES = 3,
    SPRITE_REQUEST_DECODE = 4,
    SPRITE_REQUEST_WAIT_DECODES = 5,
    SPRITE_REQUEST_BUILD = 6,
    SPRITE_REQUEST_SUCCEEDED = 7,
    SPRITE_REQUEST_DELETED = 8,
    SPRITE_REQUEST_QUIET = 9,
    SPRITE_REQUEST_ENDED = 10,
    SPRITE_REQUEST_FINISHED = 11,
    SPRITE_REQUEST_NO_FILES = 12,
    SPRITE_REQUEST_JOB_FAILED = 13,
    SPRITE_REQUEST_DECODE_FAILED = 14,
    SPRITE_REQUEST_BUILD_FAILED = 15,
};

// The asynchronous event kind a sprite-add request posts (image loaded).
constexpr int32_t TEXTURE_LOAD_IMAGE_EVENT = 60;

struct TexturePageRequest
{
    int32_t id = 0;
    int32_t page = -1;
    bool upload = false;
    std::string fileName;
    std::atomic<uint8_t*> fileBytes{nullptr};
    std::atomic<uint32_t> fileSize{0};
    std::atomic<uint8_t*> pixels{nullptr};
    std::atomic<int32_t> width{0}, height{0};
    std::atomic<int32_t> decoder{-1}; // 1 PNG, 2 QOI, 3 GIF, 4 JPEG, 5 ASTC
    std::atomic<int32_t> state{PAGE_REQUEST_NEW};
    bool cancelled = false;
    CTexturePage* record = nullptr;
    TexturePageRequest* next = nullptr;
    TexturePageRequest* previous = nullptr;

    ~TexturePageRequest();
};

struct TextureGroupRequest
{
    int32_t id = 0;
    int32_t group = -1;
    bool upload = false;
    std::atomic<int32_t> state{GROUP_REQUEST_NEW}; // sequentially consistent: full fences
    bool cancelled = false;
    TextureGroupRequest* next = nullptr;
    TextureGroupRequest* previous = nullptr;
};

// The files of a multi-file sprite, as the sprite code names them.
struct SpriteAddFileList
{
    std::vector<std::string> names;
};

// One sprite_add / sprite_add_ext image load, built and advanced by the sprite code.
struct SpriteAddRequest
{
    SpriteAddRequest(const char* fileName, int32_t spriteIndex, int32_t frameCount, int32_t xOrigin, int32_t yOrigin,
                     bool prefetch);
    ~SpriteAddRequest();
    SpriteAddRequest(const SpriteAddRequest&) = delete;
    SpriteAddRequest& operator=(const SpriteAddRequest&) = delete;

    // Stores file `file`'s bytes (taken over) and counts it as no longer pending: what the sprite
    // code's file callback does with a file that arrived.
    void StoreFile(int32_t file, uint8_t* bytes, uint32_t size);

    int32_t id;
    int32_t spriteIndex;
    int32_t frameCount;
    int32_t xOrigin, yOrigin;
    bool prefetch;
    std::string fileName;
    std::atomic<uint8_t*> fileBytes{nullptr}; // memory-manager block
    std::atomic<uint32_t> fileSize{0};
    int32_t httpStatus = 200;
    SpriteAddFileList* fileList = nullptr; // owned
    int32_t fileCount = 0;
    // Per-file arrays, made in state 2 for the file count.
    std::vector<uint8_t*> files;
    std::vector<uint32_t> fileSizes;
    std::vector<uint8_t*> decoded;
    std::vector<int32_t> decodedWidths, decodedHeights;
    std::atomic<int32_t> pending{0};
    std::atomic<int32_t> state{SPRITE_REQUEST_NEW};
    bool quietCancel = false;
    bool cancelledByDeletion = false;
    bool eventPosted = false;
    // What a single-image decode of the sprite code leaves for the build step: one frame entry per
    // frame, the sprite's box {left, top, right, bottom}, the image size and, with prefetch, the
    // pixels (a memory-manager block, freed with the request).
    std::vector<TPageEntry> frameEntries;
    float box[4] = {0, 0, 0, 0};
    int32_t imageWidth = 0, imageHeight = 0;
    uint8_t* keptPixels = nullptr;
    // A skeleton's ".json": the skeleton being loaded (owned until the sprite takes it), its folder,
    // its two texts (memory-manager blocks) and the atlas pages whose files fileList names.
    CSkeletonSprite* skeleton = nullptr;
    std::string skeletonDirectory;
    std::atomic<uint8_t*> skeletonAtlasText{nullptr}, skeletonJsonText{nullptr};
    std::atomic<uint32_t> skeletonAtlasLength{0}, skeletonJsonLength{0};
    std::vector<SkelAtlasPage*> skeletonPages;
    SpriteAddRequest* next = nullptr;
    SpriteAddRequest* previous = nullptr;
};

// What the sprite code lends the sprite-add requests. A missing entry makes its step fail as the
// states say (a job that cannot be added, a sprite that cannot be built); a missing file callback
// stores the file in the request (SpriteAddRequest::StoreFile).
struct SpriteAddHooks
{
    void (*fileLoaded)(uint8_t* bytes, uint32_t size, int32_t requestId, int32_t file) = nullptr;
    // Job bodies: the wait for the files (user data: the request id), the finishing step after the
    // decodes (the same).
    void (*waitForFiles)(void* requestId) = nullptr;
    void (*finishDecodes)(void* requestId) = nullptr;
    // Worker decode completion; user data packs the request id (high 32 bits) and the file number.
    void (*decoded)(uint8_t* pixels, int32_t width, int32_t height, void* userData) = nullptr;
    bool (*build)(SpriteAddRequest* request) = nullptr;
};

class TextureLoadManager
{
  public:
    TextureLoadManager() = default;
    // Frees every request still listed (waiting first for decodes under way on workers).
    ~TextureLoadManager();
    TextureLoadManager(const TextureLoadManager&) = delete;
    TextureLoadManager& operator=(const TextureLoadManager&) = delete;

    void CreateMutex();
    Mutex& GetMutex() { return *m_mutex; }

    // The per-frame service: page, then sprite-add, then group requests.
    void Update();
    void ServicePageRequests();
    void ServiceSpriteRequests();
    void ServiceGroupRequests();

    bool ProcessPageRequest(TexturePageRequest* request, bool queued);
    bool ProcessGroupRequest(TextureGroupRequest* request, bool queued);
    bool ProcessSpriteRequest(SpriteAddRequest* request, bool queued);

    // texturegroup_load / texturegroup_unload.
    bool LoadGroup(int32_t group, bool upload, bool asynchronous);
    bool UnloadGroup(int32_t group);

    // Completions of a page request's file read and worker decode (any thread).
    void OnFileLoaded(uint8_t* bytes, uint32_t size, int32_t requestId);
    void OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t requestId);

    void CancelPageRequests(int32_t page, bool alsoGroup);
    void CancelGroupRequests(int32_t group, bool alsoPages);
    void CancelGroupRequest(TextureGroupRequest* request, bool alsoPages);
    void CancelSpriteRequests(int32_t spriteIndex);
    SpriteAddRequest* FindRequest(int32_t id);

    // New requests (not listed; the Process call with `queued` lists them).
    TexturePageRequest* NewPageRequest(int32_t page, bool upload);
    TextureGroupRequest* NewGroupRequest(int32_t group, bool upload);

    TexturePageRequest* FindPageRequest(int32_t page, bool withUpload);
    TextureGroupRequest* FindGroupRequest(int32_t group, bool withUpload);
    int32_t PageRequestCount() const { return m_pageCount; }
    int32_t GroupRequestCount() const { return m_groupCount; }
    int32_t SpriteRequestCount() const { return m_spriteCount; }
    TexturePageRequest* FirstPageRequest() const { return m_pageHead; }

    bool implicitLoading = true;
    bool debugMode = false;
    bool asynchronous = true;
    int32_t defaultSprite = -1;

    // Request ids: each counter gives its value and counts on, back to 0 once it has overflowed.
    static int32_t NextId(int32_t* counter);

  private:
    bool RunPageStep(TexturePageRequest* r, bool queued, bool* result);
    bool RunSpriteStep(SpriteAddRequest* r, bool queued, bool* result);
    void PostSpriteEvent(SpriteAddRequest* r, int32_t status);
    bool StartPageRead(TexturePageRequest* r, bool queued);
    void MakePageTexture(TexturePageRequest* r);
    void RemovePage(TexturePageRequest* r);
    void RemoveGroup(TextureGroupRequest* r);
    void RemoveSprite(SpriteAddRequest* r);

    TexturePageRequest* m_pageHead = nullptr;
    TexturePageRequest* m_pageTail = nullptr;
    int32_t m_pageCount = 0;
    SpriteAddRequest* m_spriteHead = nullptr;
    SpriteAddRequest* m_spriteTail = nullptr;
    int32_t m_spriteCount = 0;
    TextureGroupRequest* m_groupHead = nullptr;
    TextureGroupRequest* m_groupTail = nullptr;
    int32_t m_groupCount = 0;
    Mutex* m_mutex = nullptr;
};

// The game's texture loader: made by InitGame (TextureLoadManager_Create); null before.
TextureLoadManager* TextureLoadManager_Get();
// Makes the loader when there is none (constructor, then its mutex); gives it.
TextureLoadManager* TextureLoadManager_Create();
// Frees the loader and every request it holds (tests; a game never frees it).
void TextureLoadManager_Destroy();

void TextureLoadManager_SetSpriteAddHooks(const SpriteAddHooks& hooks);
const SpriteAddHooks& TextureLoadManager_GetSpriteAddHooks();

// texturegroup_set_mode (explicit, debug, default sprite): implicit loading = !explicit; a default
// sprite that does not exist is reported and set back to -1.
void TextureLoadManager_SetMode(bool explicitMode, bool debug, int32_t defaultSprite);
// "Loaded texture - ..." lines (texture_debug_messages).
void TextureLoadManager_SetDebugMessages(bool on);
