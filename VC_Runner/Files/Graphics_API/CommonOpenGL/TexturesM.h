// The GL texture layer: every GPU texture is a CGLTexture that keeps its source on the CPU side and
// gets its GL texture lazily, at first bind, in the form the stage's "mipenable" setting asks for.
// The layer keeps the table of textures bound on the 8 stages (with a dirty flag per stage for
// binds made behind the table's back, which the batch repairs before it draws), the 16 x 16 white
// default texture that stands for no texture, and the CPU pixel copy into a texture.
#pragma once

#include <cstdint>

constexpr int32_t TEXTURE_STAGE_COUNT = 8;
constexpr uint32_t TEXTURE_NO_NAME = 0xFFFFFFFFu;

// Texture flags.
constexpr uint32_t TEXTURE_FLAG_KEEP_FULL_SIZE = 0x2;
constexpr uint32_t TEXTURE_FLAG_NOT_REPEATABLE = 0x4;
constexpr uint32_t TEXTURE_FLAG_WANTS_MIPS = 0x10;
constexpr uint32_t TEXTURE_FLAG_HAS_MIPS = 0x20;
constexpr uint32_t TEXTURE_FLAG_RGBA_SOURCE = 0x40;
constexpr uint32_t TEXTURE_FLAG_UPLOADED = 0x80;
constexpr uint32_t TEXTURE_FLAG_DEPTH = 0x200;
constexpr uint32_t TEXTURE_FLAG_OWN_MIPS = 0x400;

// Creation flags of AllocateTexture (not stored).
constexpr uint32_t TEXTURE_CREATE_RENDER_TARGET = 0x2;
constexpr uint32_t TEXTURE_CREATE_DEPTH = 0x4;
constexpr uint32_t TEXTURE_CREATE_ASTC = 0x80;

class CGLTexture
{
  public:
    int32_t format = 6;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t pageId = -1;
    uint32_t flags = 0;
    uint32_t glName = TEXTURE_NO_NAME;
    uint32_t framebuffer = TEXTURE_NO_NAME;
    uint32_t depthRenderbuffer = TEXTURE_NO_NAME;
    uint32_t stencilRenderbuffer = TEXTURE_NO_NAME;
    // The sampler values last sent to this GL texture (-1: never).
    int32_t magFilter = -1, minFilter = -1, mipFilter = -1, wrapS = -1, wrapT = -1;
    float minLod = -1.0f, maxLod = -1.0f, lodBias = -1.0f;
    int32_t maxAniso = -1;
    bool samplerRefresh = true;
    int32_t samplerCounter = -1;
    uint8_t* pixelBlock = nullptr;
    uint8_t* pixels = nullptr;
    const uint8_t* encoded = nullptr;
    uint32_t encodedBytes = 0;
    // The encoded bytes are the texture's to free (an image loaded at run time); bytes inside the
    // game data file or the embedded resources belong to those.
    bool ownsEncoded = false;
    // Counts what may have changed the GL texture's pixels outside the draws into a surface target:
    // uploads, releases and re-creations of its GL objects, copies into it. A surface's record of
    // the one colour it holds keeps the count it was made at and lapses when the count moves.
    uint32_t pixelWrites = 0;
    CGLTexture* next = nullptr;

    bool HasGLTexture() const { return glName != TEXTURE_NO_NAME; }
};

// What creation tells the caller.
struct TextureInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t reserved = 0;
    int32_t format = 6;
};

// Bytes per pixel of a surface format (1 outside 6..15; 1 and 4 for the depth formats 7 and 8).
int32_t Texture_BytesPerPixel(int32_t format);
// The GL upload triple of a format; false (and the RGBA8 triple) when the format has none here or
// the device lacks what it needs.
bool GetGLFormat(int32_t format, uint32_t* internalFormat, uint32_t* glFormat, uint32_t* type);

// True when the device can hold a texture of the size, format and creation flags: each side within
// the largest texture (render targets and depth buffers also within the largest renderbuffer and
// viewport) and a texture page's 16-bit sizes, its bytes within a signed 32-bit count.
bool Texture_SizeFits(int32_t width, int32_t height, uint32_t creationFlags, int32_t format);
// With TEXTURE_CREATE_ASTC the data is an ASTC file image of `astcBytes` bytes, uploaded at once.
// A render target comes cleared to transparent black (its colour under the GL colour write mask).
// A size Texture_SizeFits refuses is reported ("Texture of %d x %d is more than the graphics device
// holds") and makes no texture: null.
CGLTexture* AllocateTexture(int32_t width, int32_t height, int32_t mipLevels, uint32_t creationFlags,
                            int32_t format, const uint8_t* astcImage, uint32_t astcBytes = 0);
CGLTexture* CreateTextureFromPixels(const uint8_t* pixels, uint32_t byteCount, int32_t width, int32_t height,
                                    TextureInfo* info, int32_t format, uint32_t creationFlags);
void DeleteTexture(CGLTexture* texture);
// Drops the GPU side and keeps the CPU side; the next bind uploads again.
void ReleaseTextureGL(CGLTexture* texture);
void ReleaseAllTexturesGL();
void CreateWhiteTexture();
void FreeWhiteTexture();
CGLTexture* Texture_GetWhiteTexture();
int32_t ClampTextureSize(int32_t n);
// Gives a render-target texture (one with a GL texture) its framebuffer, cleared.
void CreateTexture(CGLTexture* texture, int32_t width, int32_t height);
// The newest texture of the list (for walking it with `next`).
CGLTexture* Texture_GetList();

// Binds `texture` on `stage` (the white texture for null), uploading it first when its GL form does
// not match the stage's "mipenable"; stages outside 0..7 are ignored.
void SetTexture(int32_t stage, CGLTexture* texture);
// Makes `stage` (0..7) active when it is not, then re-applies the samplers to its texture.
void SelectTextureStage(int32_t stage);
// Makes `stage` the active unit with a GL call whatever the record says (frame end, device set-up).
void Texture_ForceActiveStage(int32_t stage);
int32_t Texture_GetActiveStage();
// Gives the texture on the active stage (on `stage`) the stage's sampler values, making the stage
// active only for a value the texture does not hold yet.
void ApplyTextureSampler();
void Texture_ApplyStageSampler(int32_t stage);
void BindWhiteTexture();
void MarkActiveStageDirty();
CGLTexture* Texture_GetStageTexture(int32_t stage);
bool Texture_IsStageDirty(int32_t stage);
// The batch, before a draw: every dirty stage below `stageCount` is bound again (forced).
void Texture_RebindDirtyStages(int32_t stageCount);
// Gives the textures on stages 0..stageCount-1 the sampler values their stages took since they
// last got them (the draw that samples them calls this).
void Texture_ApplyStageSamplers(int32_t stageCount);
// Binds made through SetTexture so far (the overlay's statistic).
uint32_t Texture_GetBindCounter();
void PrefetchTexture(CGLTexture* texture);

// The texture debug level (texture_debug_messages), 0 at start. While it is non-zero the log
// hooks hear of every texture right after its upload to the GPU (unpacked) and right after its GPU
// copy is released (flushed). The resource built-ins install the hooks.
extern int32_t g_TextureDebugMessages;
using TextureLogHook = void (*)(CGLTexture* texture);
void Texture_SetLogHooks(TextureLogHook unpacked, TextureLogHook flushed);
// The same test; an upload sends the given RGBA8 pixels (decoded on a worker) instead of the kept
// source, and the texture becomes format 6 of that size.
void PrefetchTextureWithPixels(CGLTexture* texture, const uint8_t* pixels, int32_t width, int32_t height);
// The stage table and the list forgotten without GL calls (device start after a lost context).
void Texture_ResetStageTable();

namespace Graphics
{
// Copies `width` x `height` pixels of `format` into the texture's CPU pixels (clearing the rest
// when the source is smaller) and uploads the texture when it has no GL texture.
bool CopySurface(CGLTexture* texture, int32_t width, int32_t height, const uint8_t* source,
                 uint32_t byteCount, int32_t format);
} // namespace Graphics
// Re-sends the clipped rectangle of the CPU pixels; false when there are none.
bool UpdateTextureRegion(CGLTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);

// Creates the GL texture now (callers release first). Mip mode: the stage's "mipenable" (0 off,
// 1 on, 2 only marked textures, -1 no stage).
void UploadTexture(CGLTexture* texture, bool bindWhiteFirst, int32_t mipMode, const uint8_t* pixels,
                   int32_t width, int32_t height);
// What the image upload (TexturesM_Upload) shares with this layer: a new record linked into the
// list (no GL object, no pixels), the white-first step, a new GL texture bound on the active stage
// (marked dirty), and the mip step after an RGBA8 level 0.
CGLTexture* Texture_NewRecord(int32_t format);
void Texture_BindWhiteFirst();
void Texture_GenerateAndBind(CGLTexture* texture);
void Texture_MipStep(CGLTexture* texture, int32_t mipMode, const uint8_t* pixels);
// RGBA8 pixels of that size as the texture's level 0 (a new GL texture, format 6), then the mip step.
void Texture_UploadRGBA8(CGLTexture* texture, int32_t mipMode, const uint8_t* pixels, int32_t width,
                         int32_t height);

// Builds and uploads the mip chain of the bound RGBA8 level 0 down to 1 x 1.
void GenerateMipMaps(CGLTexture* texture, int32_t width, int32_t height, int32_t bytesPerPixel,
                     const uint8_t* pixels);
