// New image content for bitmap sprites while the game runs: image files and decoded bytes cut into
// strips, ASTC files, bitmaps read back from surfaces, frames appended from bitmaps and from other
// sprites, and alpha taken from another sprite's grey.
#include <algorithm>
#include <astcenc.h>
#include <climits>
#include <cstring>
#include <memory>
#include <strings.h>

#include "Animation/Runtime/SkelMemory.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Code/Code_Error.h"
#include "Graphics/Graphics_Bitmap32.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/Image_Decode.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"
#include "Sprite/Sprite_Main.h"

namespace
{
bool ImageSideAllowed(bool read, int32_t w, int32_t h)
{
    // A failed size read is refused whatever w and h hold, so a loader can pass its sizer's result
    // straight in. The limit is inclusive: a side of exactly SPRITE_MAX_IMAGE_SIDE passes, while 0
    // and negative sides do not.
    return read && w > 0 && h > 0 && w <= SPRITE_MAX_IMAGE_SIDE && h <= SPRITE_MAX_IMAGE_SIDE;
}

// Clear keeps neither; the loads give new content to the same table slot.
struct ImageKeepSlot
{
    // Must be constructed before Clear runs, since it reads the index and name at once. Only the
    // name pointer is saved, not its text.
    explicit ImageKeepSlot(CSprite* s) : sprite(s), index(s->index), name(s->name) {}
    // Puts both back when the enclosing function ends, whichever return it takes.
    ~ImageKeepSlot()
    {
        sprite->index = index;
        sprite->name = name;
    }
    CSprite* sprite;
    int32_t index;
    const char* name;
};

// A transparent w x h bitmap.
CBitmap32* ImageBlank(int32_t w, int32_t h)
{
    // Sides below 1 are raised to 1, so a 0 x 20 request gives a 1 x 20 bitmap. The fill takes its
    // size from the bitmap, not from the arguments, to match that. The caller owns the result.
    auto* b = new CBitmap32(std::max(w, 1), std::max(h, 1), 0);
    uint32_t* pixels = b->GetPixelBuffer();
    std::fill(pixels, pixels + static_cast<size_t>(b->GetWidth()) * static_cast<size_t>(b->GetHeight()), 0u);
    return b;
}

// The list cut (or padded with nulls) to `count` entries, the bitmaps past it deleted.
void ImageTruncate(SpriteBitmaps* list, int32_t count)
{
    // With 5 bitmaps and a count of 3, entries 3 and 4 are deleted; with 2 bitmaps and a count of
    // 4, the loop does nothing and resize adds two nulls. Deleting has to come before resize,
    // which would lose the pointers. The count must not be negative, as the cast would make it
    // huge.
    for (size_t i = static_cast<size_t>(count); i < list->size(); ++i)
        delete (*list)[i];
    list->resize(static_cast<size_t>(count), nullptr);
}

// The blocks of an ASTC image decoded into `out` (w x h RGBA bytes).
bool ImageDecodeASTC(const ImageASTCHeader& header, const uint8_t* blocks, size_t blockBytes, uint8_t* out)
{
    astcenc_config config;
    // The block depth is fixed at 1, which matches the depth checks in LoadFromASTC. The context
    // made from this configuration can only decompress.
    if (astcenc_config_init(ASTCENC_PRF_LDR, static_cast<unsigned>(header.blockWidth),
                            static_cast<unsigned>(header.blockHeight), 1, ASTCENC_PRE_FASTEST,
                            ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS)
        return false;
    astcenc_context* context = nullptr;
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS) return false;
    // astcenc takes one pointer per depth slice, so a flat image has a single entry. `out` must
    // hold width x height x 4 bytes: a 64 x 32 image needs 8192.
    void* slices[1] = {out};
    astcenc_image image{static_cast<unsigned>(header.width), static_cast<unsigned>(header.height), 1,
                        ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    // The last argument is the thread index, 0 because the context was allocated for one thread.
    // The result is stored first so that the context is freed on failure too.
    const bool ok = astcenc_decompress_image(context, blocks, blockBytes, &image, &swizzle, 0) == ASTCENC_SUCCESS;
    astcenc_context_free(context);
    return ok;
}
// Sizes the encoded image, refuses a side out of range before decoding, decodes it and loads the
// pixels into the sprite as LoadFromPixels does; the three image loaders share it.
template <typename Sizer, typename Decoder, typename Releaser>
bool SpriteImageLoadDecoded(CSprite* sprite, const uint8_t* bytes, uint32_t size, Sizer sizer, Decoder decoder,
                            Releaser releaser, int32_t frames, int32_t kind, bool removeBackground, bool smoothEdges,
                            int32_t x, int32_t y, bool keepAlpha)
{
    // ImageSideAllowed refuses these start values, should the sizer leave them untouched.
    int32_t w = -1, h = -1;
    const bool sized = sizer(bytes, size, &w, &h);
    if (!ImageSideAllowed(sized, w, h)) return false;
    // The decoder gets w and h by address and may write them again, so LoadFromPixels checks the
    // sides once more.
    uint8_t* pixels = decoder(bytes, size, &w, &h);
    if (pixels == nullptr) return false;
    const bool loaded =
        sprite->LoadFromPixels(pixels, w, h, frames, kind, removeBackground, smoothEdges, x, y, keepAlpha);
    // Runs after a failed load as well, and only once LoadFromPixels is done with the buffer. The
    // releaser must be the one that pairs with the decoder.
    releaser(pixels);
    return loaded;
}
} // namespace

// Hands out a new copy that the caller must delete, so changing it does not touch the sprite. Null
// means another sprite type, a frame out of range, or a frame with no valid bitmap. The size of
// bitmaps is tested apart from frameCount because frames added as texture entries have no bitmap.
CBitmap32* CSprite::GetFrameBitmap(int32_t frame) const
{
    if (type != SPRITE_TYPE_BITMAP || frame < 0 || frame >= frameCount || static_cast<size_t>(frame) >= bitmaps.size())
        return nullptr;
    const CBitmap32* bitmap = bitmaps[static_cast<size_t>(frame)];
    return bitmap != nullptr && bitmap->IsValid() ? new CBitmap32(*bitmap) : nullptr;
}

// True when each frame has a valid bitmap and none of the content belongs to the data file;
// AddFrameFromBitmap and SetAlphaFromSprite require this before they change anything. With a
// frameCount of 0 the loop checks nothing, so an empty bitmap sprite can pass and receive its
// first frame.
bool CSprite::HasOwnBitmaps() const
{
    if (type != SPRITE_TYPE_BITMAP || fromDataFile || (!frameItems.empty() && !ownsFrames)) return false;
    // Keeps the loop's indexing in range. Without the max, a negative count would turn into a huge
    // size_t.
    if (bitmaps.size() < static_cast<size_t>(std::max(frameCount, 0))) return false;
    for (int32_t i = 0; i < frameCount; ++i)
        if (bitmaps[static_cast<size_t>(i)] == nullptr || !bitmaps[static_cast<size_t>(i)]->IsValid()) return false;
    return true;
}

// --- files and decoded bytes ---------------------------------------------------------------------

bool CSprite::LoadSkeletonFile(const char* path, int32_t requestId)
{
    auto* loaded = new CSkeletonSprite(path, requestId);
    // The check comes before SetSkeleton, so a file that fails to load leaves the sprite's old
    // content in place.
    if (!loaded->IsValid())
    {
        delete loaded;
        return false;
    }
    SetSkeleton(loaded);
    return true;
}

// Replaces the sprite's content with the skeleton and keeps the pointer; LoadSkeletonFile does not
// delete it after this call.
void CSprite::SetSkeleton(CSkeletonSprite* loaded)
{
    ImageKeepSlot keep(this);
    Clear();
    skeleton = loaded;
    // Any frame index from 0 up to INT32_MAX - 1 is below this count. Code that loops over
    // frameCount or adds to it must therefore test the type first, as AddFromSprite does.
    frameCount = INT32_MAX;
    type = SPRITE_TYPE_SKELETON;
    {
        CSkeletonInstance sizing(loaded);
        int32_t w = 0, h = 0;
        // Measured on a temporary instance that ends with this block. If no size can be found,
        // width and height stay as Clear left them.
        if (GetSkeletonSize(&sizing, &w, &h))
        {
            width = w;
            height = h;
        }
    }
    bboxMode = 1;
    collisionKind = 0;
    ComputeBoundingBox();
}

bool CSprite::LoadFromFile(const char* path, int32_t frames, int32_t kind, bool removeBackground, bool smoothEdges,
                           int32_t x, int32_t y, bool keepAlpha)
{
    if (path == nullptr) return false;
    const size_t length = std::strlen(path);
    // The length test keeps path + length - 5 inside the string. A .json file that does not load
    // as a skeleton is not refused here: it goes on to the image path, where its first bytes
    // decide.
    if (length > 4 && strcasecmp(path + length - 5, ".json") == 0 && LoadSkeletonFile(path, -1))
    {
        ComputeBoundingBox();
        return true;
    }
    int32_t size = 0;
    uint8_t* bytes = nullptr;
    // A file in the save area wins over a bundle file of the same path.
    if (LoadSave_SaveFileExists(path, 0))
        bytes = LoadSave_ReadSaveFile(path, &size, 0);
    else if (LoadSave_BundleFileExists(path))
        bytes = LoadSave_ReadBundleFile(path, &size);
    if (bytes == nullptr) return false;
    bool loaded = false;
    if (size > 0)
    {
        uint32_t magic = 0;
        // Copying avoids an unaligned read. A file under 4 bytes leaves magic at 0 and goes to
        // LoadFromImageData, which refuses it.
        if (size >= 4) std::memcpy(&magic, bytes, 4);
        // ASTC data takes no frame count and no background, edge or alpha options: the whole image
        // becomes one frame.
        loaded = magic == IMAGE_ASTC_MAGIC
                     ? LoadFromASTC(bytes, static_cast<uint32_t>(size), kind, x, y)
                     : LoadFromImageData(bytes, static_cast<uint32_t>(size), frames, kind, removeBackground,
                                         smoothEdges, x, y, keepAlpha);
    }
    // The buffer is freed whether or not the load worked, which is why LoadFromASTC copies the
    // bytes its texture keeps.
    MemoryManager::Free(bytes);
    return loaded;
}

bool CSprite::LoadFromImageData(const uint8_t* bytes, uint32_t size, int32_t frames, int32_t kind,
                                bool removeBackground, bool smoothEdges, int32_t x, int32_t y, bool keepAlpha)
{
    // No signature below is longer than 4 bytes, so this one bound covers each of the tests.
    if (bytes == nullptr || size < 4) return false;
    // The content picks the decoder, not the file extension. These four bytes begin both GIF87a
    // and GIF89a files.
    if (std::memcmp(bytes, "GIF8", 4) == 0)
        return LoadFromGIFData(bytes, size, frames, kind, removeBackground, smoothEdges, x, y, keepAlpha);
    if (bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return LoadFromPNGData(bytes, size, frames, kind, removeBackground, smoothEdges, x, y, keepAlpha);
    // FF D8 is the JPEG start-of-image marker, and the next FF opens the marker after it.
    if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return LoadFromJPEGData(bytes, size, frames, kind, removeBackground, smoothEdges, x, y, keepAlpha);
    return false;
}

bool CSprite::LoadFromPNGData(const uint8_t* bytes, uint32_t size, int32_t frames, int32_t kind,
                              bool removeBackground, bool smoothEdges, int32_t x, int32_t y, bool keepAlpha)
{
    // The lambda fixes the last argument of LoadPNGFile, so that it fits the four-argument call
    // the template makes.
    return SpriteImageLoadDecoded(
        this, bytes, size, GetPNGSize,
        [](const uint8_t* b, uint32_t n, int32_t* w, int32_t* h) { return LoadPNGFile(b, n, w, h, false); },
        FreePNGFile, frames, kind, removeBackground, smoothEdges, x, y, keepAlpha);
}

bool CSprite::LoadFromGIFData(const uint8_t* bytes, uint32_t size, int32_t frames, int32_t kind,
                              bool removeBackground, bool smoothEdges, int32_t x, int32_t y, bool keepAlpha)
{
    return SpriteImageLoadDecoded(
        this, bytes, size, GetGIFSize,
        [](const uint8_t* b, uint32_t n, int32_t* w, int32_t* h) { return ReadGIF(b, n, w, h, false); },
        FreeGIF, frames, kind, removeBackground, smoothEdges, x, y, keepAlpha);
}

bool CSprite::LoadFromJPEGData(const uint8_t* bytes, uint32_t size, int32_t frames, int32_t kind,
                               bool removeBackground, bool smoothEdges, int32_t x, int32_t y, bool keepAlpha)
{
    // ReadJPEG already takes the four arguments the template passes, so it needs no lambda.
    return SpriteImageLoadDecoded(this, bytes, size, GetJPEGSize, ReadJPEG, FreeJPEG, frames, kind,
                                  removeBackground, smoothEdges, x, y, keepAlpha);
}

bool CSprite::LoadFromPixels(const uint8_t* pixels, int32_t w, int32_t h, int32_t frames, int32_t kind,
                             bool removeBackground, bool smoothEdges, int32_t x, int32_t y, bool keepAlpha)
{
    // Tested before anything is cleared, so refused input leaves the sprite unchanged.
    if (pixels == nullptr || !ImageSideAllowed(true, w, h)) return false;
    ImageKeepSlot keep(this);
    std::unique_ptr<TBitmapImage> image(TBitmapImage::FromPixels(pixels, w, h));
    // An image with several frames of its own ignores `frames` and keepAlpha; those two only
    // matter when a single picture is cut as a strip.
    if (image->GetFrameCount() > 1)
        LoadFromImageFrames(image.get(), removeBackground, smoothEdges);
    else
        LoadStrip(image.get(), removeBackground, smoothEdges, frames, keepAlpha);
    image.reset();
    // Set after the load, because both branches above call Clear.
    bboxMode = 0;
    preload = true;
    collisionKind = kind;
    xOrigin = x;
    yOrigin = y;
    CreateTextures(false);
    CreateFrameEntries();
    // The box is computed before the masks, the order kept by each method here that rebuilds both.
    ComputeBoundingBox();
    BuildRuntimeMasks();
    return true;
}

void CSprite::LoadStrip(const TBitmapImage* image, bool removeBackground, bool smoothEdges, int32_t frames,
                        bool keepAlpha)
{
    std::unique_ptr<TBitmap> source(image != nullptr ? image->GetFrame(0) : nullptr);
    Clear();
    transparent = removeBackground;
    smooth = smoothEdges;
    frameCount = 0;
    if (source == nullptr || source->GetWidth() <= 0 || source->GetHeight() <= 0)
    {
        g_ConsoleOutput.Output("CSprite::LoadStrip :: Unable to load sprite data\n");
        return;
    }
    // More frames than columns would make frames of no width.
    frameCount = std::clamp(frames, 1, source->GetWidth());
    // The division rounds down: a source 100 wide with 3 frames gives a width of 33, cut at x 0,
    // 33 and 66, and the last column is dropped. A request for 0 frames is clamped to 1, and one
    // for 500 to 100 frames of width 1.
    width = source->GetWidth() / frameCount;
    height = source->GetHeight();
    // With keepAlpha the conversion gets neither the background nor the edge option, though
    // transparent and smooth still record what was asked for.
    std::unique_ptr<CBitmap32> whole(keepAlpha ? CBitmap32::CreateFromBitmap(source.get(), false, false, true)
                                               : CBitmap32::CreateFromBitmap(source.get(), removeBackground,
                                                                             smoothEdges, false));
    source.reset();
    // Each frame is a bitmap of its own, cut from the converted strip, so the strip can be freed
    // on return.
    for (int32_t i = 0; i < frameCount; ++i)
        bitmaps.push_back(new CBitmap32(*whole, i * width, 0, width, height));
}

void CSprite::LoadFromImageFrames(const TBitmapImage* image, bool removeBackground, bool smoothEdges)
{
    Clear();
    transparent = removeBackground;
    smooth = smoothEdges;
    frameCount = 0;
    if (image == nullptr) return;
    for (int32_t i = 0; i < image->GetFrameCount(); ++i)
    {
        std::unique_ptr<TBitmap> frame(image->GetFrame(i));
        // Stopping at the first missing frame keeps frameCount equal to the number of bitmaps.
        if (frame == nullptr) break;
        if (i == 0)
        {
            width = frame->GetWidth();
            height = frame->GetHeight();
        }
        bitmaps.push_back(CBitmap32::CreateFromBitmap(frame.get(), removeBackground, smoothEdges, false));
        ++frameCount;
    }
}

bool CSprite::LoadFromASTC(const uint8_t* bytes, uint32_t size, int32_t kind, int32_t x, int32_t y)
{
    ImageASTCHeader header;
    // The header fields are read only once ReadASTCHeader has succeeded. The block data must fit
    // in the bytes after the header, or the decoder would read past the buffer.
    if (!ReadASTCHeader(bytes, size, &header) || header.depth != 1 || header.blockDepth != 1 ||
        header.dataBytes > size - IMAGE_ASTC_HEADER_BYTES || !ImageSideAllowed(true, header.width, header.height))
        return false;
    // Decoding and adding the texture both come before Clear, so a failure in either leaves the
    // old content standing. The decoded pixels become the frame's bitmap, next to the compressed
    // texture.
    std::unique_ptr<CBitmap32> decoded(new CBitmap32(header.width, header.height, 0));
    if (!ImageDecodeASTC(header, bytes + IMAGE_ASTC_HEADER_BYTES, static_cast<size_t>(header.dataBytes),
                         reinterpret_cast<uint8_t*>(decoded->GetPixelBuffer())))
        return false;
    // The texture keeps the compressed blocks in a block of its own.
    auto* texture = static_cast<uint8_t*>(MEM_ALLOC(size));
    std::memcpy(texture, bytes, size);
    const int32_t page = GR_Texture_AddImage(texture, size);
    if (page < 0) return false;
    ImageKeepSlot keep(this);
    Clear();
    frameCount = 1;
    width = header.width;
    height = header.height;
    bitmaps.push_back(decoded.release());
    bboxMode = 0;
    preload = true;
    collisionKind = kind;
    xOrigin = x;
    yOrigin = y;
    // The page already exists, so it is assigned directly instead of through CreateTextures, which
    // the other loaders call. Page and frame are both number 0 here.
    framePages.assign(1, page);
    ownsTextures = true;
    GR_Texture_Preload(page);
    CreateFrameEntries();
    ComputeBoundingBox();
    BuildRuntimeMasks();
    return true;
}

// --- bitmaps read back from surfaces ------------------------------------------------------------

bool CSprite::LoadFromBitmap(TBitmap* bitmap, int32_t kind, bool removeBackground, bool smoothEdges,
                             bool preloadTexture, int32_t x, int32_t y, bool keepAlpha)
{
    if (bitmap == nullptr) return false;
    std::unique_ptr<CBitmap32> converted(
        CBitmap32::CreateFromBitmap(bitmap, removeBackground, smoothEdges, keepAlpha));
    // The converted bitmap is checked before Clear, so a bad one costs the sprite nothing.
    if (!converted->IsValid() || !ImageSideAllowed(true, converted->GetWidth(), converted->GetHeight()))
        return false;
    ImageKeepSlot keep(this);
    Clear();
    frameCount = 1;
    width = converted->GetWidth();
    height = converted->GetHeight();
    bboxMode = 0;
    transparent = removeBackground;
    smooth = smoothEdges;
    preload = preloadTexture;
    collisionKind = kind;
    xOrigin = x;
    yOrigin = y;
    // From here the list owns the bitmap; release keeps the unique_ptr from deleting it as well.
    bitmaps.push_back(converted.release());
    CreateTextures(false);
    CreateFrameEntries();
    ComputeBoundingBox();
    BuildRuntimeMasks();
    return true;
}

bool CSprite::AddFrameFromBitmap(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha)
{
    // The count stops at INT16_MAX, the same ceiling that AddFromSprite applies to its sum.
    if (bitmap == nullptr || !HasOwnBitmaps() || frameCount >= INT16_MAX) return false;
    std::unique_ptr<CBitmap32> added(CBitmap32::CreateFromBitmap(bitmap, removeBackground, smoothEdges, keepAlpha));
    if (!added->IsValid()) return false;
    const bool first = frameCount == 0;
    // The first frame gives an empty sprite its size. Later frames are resized to fit: a 50 x 40
    // bitmap added to a 32 x 32 sprite is stored as 32 x 32.
    if (first)
    {
        width = added->GetWidth();
        height = added->GetHeight();
    }
    added->Resize(width, height);
    // Makes the list exactly frameCount long, so the new bitmap lands at the index of the new
    // frame.
    ImageTruncate(&bitmaps, frameCount);
    bitmaps.push_back(added.release());
    ++frameCount;
    const CBitmap32* last = bitmaps.back();
    // Grows the page list to one slot per frame, with -1 for no page. Only the new frame's texture
    // is created, and the existing ones are not uploaded again.
    framePages.resize(static_cast<size_t>(frameCount), -1);
    ownsTextures = true;
    const int32_t page = GR_Texture_CreateFromBitmap32(last);
    framePages.back() = page;
    if (page >= 0 && preload) GR_Texture_Preload(page);
    CreateFrameEntries();
    // In mode 0 the existing box only needs to grow by the new frame's alpha bounds: a left edge
    // of 4 and a new one of 2 give 2. The first frame has no earlier box to grow from, so it takes
    // the full computation.
    if (bboxMode != 0 || first)
        ComputeBoundingBox();
    else
    {
        float l, t, r, b;
        last->GetAlphaBounds(&l, &t, &r, &b);
        bboxLeft = std::min(bboxLeft, l);
        bboxTop = std::min(bboxTop, t);
        bboxRight = std::max(bboxRight, r);
        bboxBottom = std::max(bboxBottom, b);
    }
    BuildRuntimeMasks();
    return true;
}

// --- other sprites ------------------------------------------------------------------------------

size_t CSprite::AppendTextureCopies(const CSprite* source)
{
    const size_t first = framePages.size();
    ownsTextures = true;
    const std::vector<int32_t> pages = source->framePages; // the source may be this sprite
    for (int32_t sourcePage : pages)
    {
        // A page that is missing, a substitute or unreadable still takes a slot, holding -1.
        // Skipping it would shift the pages after it and break the lookup by position.
        int32_t copy = -1;
        CTexturePage* page = GR_Texture_GetPage(sourcePage, 1, 0, 1, 0);
        if (page != nullptr && !page->substitute && page->texture != nullptr)
            if (uint8_t* pixels = GR_Texture_ReadPixels(page->texture, 0, 0, page->width, page->height))
            {
                // The byte count is 4 per pixel, and the read-back buffer is freed once the
                // texture has been made.
                copy = GR_Texture_Create(page->width, page->height, pixels,
                                         static_cast<uint32_t>(page->width) * page->height * 4, 6, 0);
                MEM_FREE(pixels);
            }
        framePages.push_back(copy);
    }
    return first;
}

// Translates a source page into its copy by position. With source pages 7 and 9 and `first` 3,
// page 9 is at position 1, so the result is framePages[4]. If a page is listed twice the first
// match counts. A copy that failed yields its -1 without a message; the message is for a page that
// is not in the list.
int16_t CSprite::CopiedPageOf(const CSprite* source, int32_t sourcePage, size_t first, const char* who) const
{
    for (size_t k = 0; k < source->framePages.size(); ++k)
        if (source->framePages[k] == sourcePage && first + k < framePages.size())
            return static_cast<int16_t>(framePages[first + k]);
    g_ConsoleOutput.Output("%s Error duplicating TPE data for sprite %d\n", who, source->index);
    return -1;
}

void CSprite::AddFromSprite(const CSprite* source)
{
    if (source == nullptr) return;
    if (frameCount == 0)
    {
        width = source->width;
        height = source->height;
    }
    if (fromDataFile)
    {
        KQError("sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
        return;
    }
    // Skeleton and vector frames are no images to append.
    if (source->type != SPRITE_TYPE_BITMAP || type != SPRITE_TYPE_BITMAP || source->frameCount <= 0) return;
    const int32_t added = source->frameCount;
    // Added up in 64 bits so the sum cannot overflow before the test: 30000 + 3000 is above 32767
    // and the merge is refused.
    if (static_cast<int64_t>(frameCount) + added > INT16_MAX) return;
    const int32_t m = frameCount;
    // A sprite that holds bitmaps gets bitmaps appended and its textures made anew; one without
    // them gets copies of the source's texture entries.
    if (!bitmaps.empty())
    {
        const size_t sourceBitmaps = source->bitmaps.size();
        // The new frames are gathered apart and joined on afterwards, so the source's list stays
        // unchanged while it is read, even when a sprite is merged into itself.
        SpriteBitmaps merged;
        for (int32_t i = 0; i < added; ++i)
        {
            const CBitmap32* own = static_cast<size_t>(i) < sourceBitmaps ? source->bitmaps[static_cast<size_t>(i)]
                                                                          : nullptr;
            CBitmap32* b = own != nullptr ? new CBitmap32(*own) : source->GenerateBitmapDataForFrame(i);
            // A frame that cannot be read back merges as a transparent frame.
            if (b == nullptr || !b->IsValid())
            {
                delete b;
                b = ImageBlank(width, height);
            }
            if (b->GetWidth() != width || b->GetHeight() != height) b->Resize(width, height);
            merged.push_back(b);
        }
        // Cuts or pads the list to the old frame count, so the first merged bitmap gets index m.
        ImageTruncate(&bitmaps, m);
        // The pointers move to the sprite's list, and clear leaves merged without a second hold on
        // them.
        bitmaps.insert(bitmaps.end(), merged.begin(), merged.end());
        merged.clear();
        frameCount += added;
        CreateTextures(false);
        CreateFrameEntries();
        ComputeBoundingBox();
    }
    else
    {
        // Scale from the source's size to this sprite's: 64 over 32 gives 2. The max guards
        // against dividing by a zero side.
        const float sx = static_cast<float>(width) / static_cast<float>(std::max(source->width, 1));
        const float sy = static_cast<float>(height) / static_cast<float>(std::max(source->height, 1));
        const size_t first = AppendTextureCopies(source);
        // Entries of the data file keep the file's pages, which live as long as the game.
        const std::vector<TPageEntry*> entries = source->frameItems;
        // Works from a copied list of pointers, since push_back on frameItems could move the very
        // list being read when the source is this sprite.
        for (const TPageEntry* e : entries)
        {
            if (e == nullptr) continue;
            TPageEntry copy = *e;
            // The cast drops the fraction, so a targetX of 5 at scale 0.5 becomes 2. Only the
            // target rectangle is scaled; the other fields stay as copied, apart from the page
            // below.
            copy.targetX = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(e->targetX) * sx));
            copy.targetY = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(e->targetY) * sy));
            copy.targetWidth = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(e->targetWidth) * sx));
            copy.targetHeight = static_cast<int16_t>(static_cast<int32_t>(static_cast<float>(e->targetHeight) * sy));
            if (source->ownsFrames)
                copy.texturePage = CopiedPageOf(source, e->texturePage, first, "CSprite::AddFromSprite()");
            auto* entry = new TPageEntry(copy);
            GR_TPE_Register(entry);
            frameItems.push_back(entry);
        }
        ownsFrames = true;
        frameCount += added;
        const bool empty = m == 0;
        // An empty sprite takes the source's scaled box as it is, because its old box describes no
        // frame. Otherwise the two are joined: own left 4 and source left 3 at scale 2 give min(4,
        // 6) = 4.
        bboxLeft = empty ? source->bboxLeft * sx : std::min(bboxLeft, source->bboxLeft * sx);
        bboxTop = empty ? source->bboxTop * sy : std::min(bboxTop, source->bboxTop * sy);
        bboxRight = empty ? source->bboxRight * sx : std::max(bboxRight, source->bboxRight * sx);
        bboxBottom = empty ? source->bboxBottom * sy : std::max(bboxBottom, source->bboxBottom * sy);
    }
    BuildRuntimeMasks();
}

void CSprite::SetAlphaFromSprite(const CSprite* source)
{
    if (source == nullptr || source->frameCount <= 0) return;
    if (!HasOwnBitmaps())
    {
        KQError("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
        return;
    }
    // This check also makes the indexing below valid: the source then has a valid bitmap for each
    // index under its frameCount.
    if (!source->HasOwnBitmaps())
    {
        KQError("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
        return;
    }
    // A copy of the source's frames first: the source may be this sprite.
    const SpriteBitmaps grey = source->bitmaps;
    const int32_t sourceFrames = source->frameCount;
    // The source's frames repeat when it has fewer: 5 frames here and 2 in the source use 0, 1, 0,
    // 1, 0. sourceFrames cannot be 0, as the first test has already returned for that.
    for (int32_t i = 0; i < frameCount; ++i)
        bitmaps[static_cast<size_t>(i)]->ApplyAlphaMask(*grey[static_cast<size_t>(i % sourceFrames)]);
    // The pixels changed only in the bitmaps, so the textures are made again from them and the
    // frame entries after that.
    CreateTextures(false);
    CreateFrameEntries();
    // The alpha changed: so may the box and the masks that follow it.
    ComputeBoundingBox();
    BuildRuntimeMasks();
}
