// Texture atlases: pages (one texture each) and the regions packed on them, read from the atlas
// text or built by hand. Reading calls the page-created hook once per page, in page order, as soon
// as the page's header is read (the hook may set the page's size and renderer object; the regions'
// texture coordinates are computed from the size it leaves); disposing calls the page-disposed hook
// once per page. A text that does not read leaves no atlas and sets the error text.
#pragma once

#include <cstddef>

#include "SkelMemory.h"

struct SkelAtlas;

struct SkelAtlasPage
{
    char* name = nullptr;
    int width = 0;
    int height = 0;
    char* format = nullptr;   // "RGBA8888" and the like; null when the text gives none
    char* minFilter = nullptr;
    char* magFilter = nullptr;
    char* repeat = nullptr;
    bool premultipliedAlpha = false;
    void* rendererObject = nullptr;
    SkelAtlas* atlas = nullptr;
    SkelAtlasPage* next = nullptr;
};

struct SkelAtlasRegion
{
    char* name = nullptr;
    int x = 0, y = 0;                          // top-left corner on the page, in pixels
    int width = 0, height = 0;                 // the packed image (unrotated size)
    int offsetX = 0, offsetY = 0;              // whitespace stripped at the left and bottom
    int originalWidth = 0, originalHeight = 0; // the image before stripping
    float u = 0, v = 0, u2 = 0, v2 = 0;
    int degrees = 0; // 90 when the region is stored turned
    bool rotate = false;
    int index = -1; // frame number of a sequence, -1 when none
    SkelAtlasPage* page = nullptr;
    SkelAtlasRegion* next = nullptr;
};

// Called for each page read; `path` is the atlas directory, a '/' when the directory is not empty
// and does not end in '/' or '\', then the page name.
using SkelPageCreatedFn = void (*)(SkelAtlasPage* page, const char* path);
using SkelPageDisposedFn = void (*)(SkelAtlasPage* page);
void Skel_SetPageHooks(SkelPageCreatedFn created, SkelPageDisposedFn disposed);

struct SkelAtlas
{
    SkelAtlasPage* pages = nullptr;
    SkelAtlasRegion* regions = nullptr;
    void* rendererObject = nullptr;

    // Reads `length` bytes of atlas text (no terminator needed); null and the error text on failure.
    static SkelAtlas* Read(const char* text, size_t length, const char* directory, void* rendererObject);
    // An empty atlas, for pages and regions made by hand.
    static SkelAtlas* Create();
    static void Dispose(SkelAtlas* atlas);

    // A page or region appended by hand; the caller fills in the rest (UpdateUVs for a region).
    SkelAtlasPage* AddPage(const char* name, int width, int height);
    SkelAtlasRegion* AddRegion(const char* name, SkelAtlasPage* page);

    SkelAtlasRegion* FindRegion(const char* name) const;
    int PageCount() const;
};

// The region's texture coordinates from its place and size on its page.
void SkelAtlasRegion_UpdateUVs(SkelAtlasRegion* region);
