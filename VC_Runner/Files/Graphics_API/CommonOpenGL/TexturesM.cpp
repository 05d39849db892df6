/*
 * Keeps the textures of the OpenGL layer: each record lives in one linked list, and a table says
 * which record every texture stage shows. A texture usually starts as pixels in memory, becomes a
 * GL texture in UploadTexture when it is first copied or set, and can lose its GL objects and be
 * rebuilt from the pixels or encoded image it kept. Code that binds on the active stage for its
 * own work marks that stage dirty, and Texture_RebindDirtyStages later restores what the table
 * records. Sampler settings are cached per texture and sent only when they differ. A white texture
 * stands in wherever a stage has none.
 */
#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM_RenderTarget.h"
#include "Graphics_API/CommonOpenGL/TexturesM_Upload.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "host/GLTable.h"

using host::g_GL;

// Nonzero lets the two log hooks run; they are not called while it is 0, even when set.
int32_t g_TextureDebugMessages = 0;

namespace
{
TextureLogHook g_textureLogUnpacked = nullptr;
TextureLogHook g_textureLogFlushed = nullptr;
} // namespace

// Either hook may be null, which turns that message off. The first is called after a successful
// upload, the second after a texture that had a GL name lost it.
void Texture_SetLogHooks(TextureLogHook unpacked, TextureLogHook flushed)
{
    g_textureLogUnpacked = unpacked;
    g_textureLogFlushed = flushed;
}

namespace
{
// The state all functions here share. It mirrors what GL has bound, so a GL bind made without
// updating it must at least mark the stage dirty.
struct TextureLayerState
{
    // The texture each stage is recorded as showing; null when none is recorded, which a rebind
    // turns into the white texture.
    CGLTexture* bound[TEXTURE_STAGE_COUNT] = {};
    int32_t activeStage = 0;
    // Set when GL's binding on the stage may differ from `bound`; cleared by a recorded bind.
    bool stageDirty[TEXTURE_STAGE_COUNT] = {};
    // True only while Texture_RebindDirtyStages calls SetTexture, to get past its test for a
    // texture that is already bound.
    bool forceRebind = false;
    CGLTexture* white = nullptr;
    uint32_t bindCounter = 0;
    // Head of the list of all records, the newest first, linked through `next`.
    CGLTexture* list = nullptr;
};
TextureLayerState g_textures;

// A power of two has a single bit set, so n & (n - 1) is 0: 64 & 63 gives 0, while 48 & 47 gives
// 32. Zero and negative sizes are refused first, as 0 would pass the bit test.
bool TextureIsPowerOfTwo(int32_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Two values mean that there is nothing to delete: TEXTURE_NO_NAME for an object not made, and 0,
// which AllocateTexture gives a texture of empty size. All four names end as TEXTURE_NO_NAME, so a
// second call deletes nothing.
void TextureDeleteGLObjects(CGLTexture* texture)
{
    if (texture->glName != TEXTURE_NO_NAME && texture->glName != 0) g_GL.DeleteTextures(1, &texture->glName);
    if (texture->framebuffer != TEXTURE_NO_NAME && texture->framebuffer != 0)
        g_GL.DeleteFramebuffers(1, &texture->framebuffer);
    if (texture->depthRenderbuffer != TEXTURE_NO_NAME && texture->depthRenderbuffer != 0)
        g_GL.DeleteRenderbuffers(1, &texture->depthRenderbuffer);
    if (texture->stencilRenderbuffer != TEXTURE_NO_NAME && texture->stencilRenderbuffer != 0)
        g_GL.DeleteRenderbuffers(1, &texture->stencilRenderbuffer);
    texture->glName = texture->framebuffer = TEXTURE_NO_NAME;
    texture->depthRenderbuffer = texture->stencilRenderbuffer = TEXTURE_NO_NAME;
}

// Has to run when a GL name goes away: GL drops a deleted texture from its binding, and a later
// texture may be given the same name. The dirty mark makes the next rebind put the white texture
// on the stage.
void TextureForgetStageBindings(const CGLTexture* texture)
{
    for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage)
        if (g_textures.bound[stage] == texture)
        {
            g_textures.bound[stage] = nullptr;
            g_textures.stageDirty[stage] = true;
        }
}

} // namespace

// Binding a new GL texture changes what the active stage shows: the white texture is recorded (and
// bound) there first, and the caller marks the stage dirty after its own bind.
void Texture_BindWhiteFirst()
{
    CGLTexture* white = g_textures.white;
    if (white == nullptr) return;
    const int32_t stage = g_textures.activeStage;
    // Recorded before the upload and the sampler call below, because ApplyTextureSampler looks up
    // the active stage's texture in this table. The counter moves only when the stage showed
    // something else.
    if (g_textures.bound[stage] != white)
    {
        g_textures.bound[stage] = white;
        ++g_textures.bindCounter;
    }
    // The false argument keeps UploadTexture from coming back into this function. The upload also
    // marks the stage dirty, which is why the mark is cleared only after the bind that follows.
    if (!white->HasGLTexture()) UploadTexture(white, false, -1, nullptr, 0, 0);
    g_GL.BindTexture(GL_TEXTURE_2D, white->glName);
    g_textures.stageDirty[stage] = false;
    ApplyTextureSampler();
}

// Overwrites glName without deleting the old name, so a texture that already has a GL texture must
// go through ReleaseTextureGL first. The bind bypasses the stage table, hence the dirty mark.
void Texture_GenerateAndBind(CGLTexture* texture)
{
    GLuint name = 0;
    g_GL.GenTextures(1, &name);
    texture->glName = name;
    g_GL.BindTexture(GL_TEXTURE_2D, name);
    MarkActiveStageDirty();
}

// After an RGBA8 level 0: mips when the mode asks for them.
void Texture_UploadRGBA8(CGLTexture* texture, int32_t mipMode, const uint8_t* pixels, int32_t width,
                         int32_t height)
{
    // The record takes the size and format of the pixels handed in, since Texture_MipStep reads
    // the size back from it and later clamping and region updates depend on it.
    texture->width = width;
    texture->height = height;
    texture->format = 6;
    Texture_GenerateAndBind(texture);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    Texture_MipStep(texture, mipMode, pixels);
}

// Needs level 0 already uploaded and the texture still bound on the active stage, as
// GenerateMipMaps uploads to whatever is bound. Mode 1 makes mips unless the texture has its own,
// mode 2 only when it wants them; other modes, such as the -1 of CopySurface, make none.
void Texture_MipStep(CGLTexture* texture, int32_t mipMode, const uint8_t* pixels)
{
    texture->flags |= TEXTURE_FLAG_RGBA_SOURCE;
    if ((mipMode == 1 && (texture->flags & TEXTURE_FLAG_OWN_MIPS) == 0) ||
        (mipMode == 2 && (texture->flags & TEXTURE_FLAG_WANTS_MIPS) != 0))
        GenerateMipMaps(texture, texture->width, texture->height, 4, pixels);
}

// Every record must come from here: ReleaseAllTexturesGL reaches textures only through this list,
// and DeleteTexture unlinks them from it.
CGLTexture* Texture_NewRecord(int32_t format)
{
    CGLTexture* texture = new CGLTexture;
    texture->format = format;
    texture->next = g_textures.list;
    g_textures.list = texture;
    return texture;
}

namespace
{
void TextureSelectStageOnly(int32_t stage)
{
    // Relies on activeStage matching GL. Where that may not hold, Texture_ForceActiveStage makes
    // the call regardless.
    if (stage == g_textures.activeStage) return;
    g_GL.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    g_textures.activeStage = stage;
}

// The GL form does not match the stage's "mipenable".
bool TextureNeedsUpload(const CGLTexture* texture, uint32_t mipEnable)
{
    if (!texture->HasGLTexture()) return true;
    const uint32_t f = texture->flags;
    switch (mipEnable)
    {
        case 0:
            // With mips off, a texture that has them is rebuilt without.
            return (f & TEXTURE_FLAG_HAS_MIPS) != 0;
        case 1:
            // True when bit 0x40 is set and 0x20 is not: flags 0x40 ask for an upload, 0x60 do
            // not.
            return (f & 0x60) == 0x40;
        case 2:
            // Two cases ask for an upload: 0x20 set with both 0x10 and 0x400 clear, or 0x10 set
            // with 0x20 clear. Flags 0x420 and 0x30 therefore match neither.
            return (f & 0x430) == 0x20 || (f & 0x30) == 0x10;
        default:
            return false;
    }
}

// The stage must already be the active one, as BindTexture acts on the active unit. The table is
// updated before ApplyTextureSampler, which finds the texture through it.
void TextureBindRecorded(int32_t stage, CGLTexture* texture)
{
    ++g_textures.bindCounter;
    g_GL.BindTexture(GL_TEXTURE_2D, texture->glName);
    g_textures.bound[stage] = texture;
    g_textures.stageDirty[stage] = false;
    ApplyTextureSampler();
}

// Sets a parameter of the texture on `stage` when it differs from the one it holds (or on a
// refresh), making the stage active first.
void TextureSetParameter(int32_t stage, GLenum name, int32_t value, int32_t* cached, bool refresh)
{
    // The cached value belongs to the texture, not to the stage, because GL keeps these parameters
    // in the texture object. A refresh ignores it, as a newly generated GL texture starts with
    // GL's defaults.
    if (!refresh && *cached == value) return;
    TextureSelectStageOnly(stage);
    g_GL.TexParameteri(GL_TEXTURE_2D, name, value);
    *cached = value;
}
} // namespace

// Must agree with the channels and type GetGLFormat picks, since buffers sized here are read by
// GL: format 14 is four half floats, so 8 bytes, and format 13 two byte channels, so 2. Format 12
// takes the default of 1.
int32_t Texture_BytesPerPixel(int32_t format)
{
    switch (format)
    {
        case 6:
        case 10:
            return 4;
        case 8:
            return 4;
        case 9:
        case 11:
        case 13:
            return 2;
        case 14:
            return 8;
        case 15:
            return 16;
        default:
            return 1;
    }
}

// The outputs are set to RGBA with unsigned bytes before any test, so they hold usable values even
// when the result is false. Callers here ignore the result and then create an RGBA8 texture.
bool GetGLFormat(int32_t format, uint32_t* internalFormat, uint32_t* glFormat, uint32_t* type)
{
    const GRCapabilities& caps = GR_GetCapabilities();
    *internalFormat = GL_RGBA;
    *glFormat = GL_RGBA;
    *type = GL_UNSIGNED_BYTE;
    // ES 3 takes sized internal formats, while the ES 2 extensions want the internal format equal
    // to the unsized format. The half float type also has a different value in each, so both must
    // be switched together.
    const bool sized = caps.es3Formats;
    switch (format)
    {
        case 6:
            return true;
        case 9:
            if (!caps.halfFloatSurfaces || !caps.halfFloatRGSurfaces) return false;
            *internalFormat = sized ? 0x822D /* GL_R16F */ : GL_RED_EXT;
            *glFormat = GL_RED_EXT;
            *type = sized ? 0x140B /* GL_HALF_FLOAT */ : GL_HALF_FLOAT_OES;
            return true;
        case 10:
            if (!caps.floatSurfaces || !caps.floatRGSurfaces) return false;
            *internalFormat = sized ? 0x822E /* GL_R32F */ : GL_RED_EXT;
            *glFormat = GL_RED_EXT;
            *type = GL_FLOAT;
            return true;
        case 11:
            *internalFormat = GL_RGBA4;
            *type = GL_UNSIGNED_SHORT_4_4_4_4;
            return true;
        case 12:
            if (!caps.rgSurfaces) return false;
            *internalFormat = sized ? GL_R8_EXT : GL_RED_EXT;
            *glFormat = GL_RED_EXT;
            return true;
        case 13:
            if (!caps.rgSurfaces) return false;
            *internalFormat = sized ? GL_RG8_EXT : GL_RG_EXT;
            *glFormat = GL_RG_EXT;
            return true;
        case 14:
            if (!caps.halfFloatSurfaces) return false;
            *internalFormat = sized ? GL_RGBA16F_EXT : GL_RGBA;
            *type = sized ? 0x140B : GL_HALF_FLOAT_OES;
            return true;
        case 15:
            if (!caps.floatSurfaces) return false;
            *internalFormat = sized ? GL_RGBA32F_EXT : GL_RGBA;
            *type = GL_FLOAT;
            return true;
        default:
            return format > 15;
    }
}

// Makes the record and, by the creation flags, its storage: an ASTC image, a depth surface, a
// render target, or by default a block of pixels in memory that gets a GL texture only at its
// first upload. Null is returned only when the size does not fit; an ASTC upload that fails still
// returns the record, without the uploaded flag.
CGLTexture* AllocateTexture(int32_t width, int32_t height, int32_t mipLevels, uint32_t creationFlags,
                            int32_t format, const uint8_t* astcImage, uint32_t astcBytes)
{
    if (width != 0 && height != 0 && !Texture_SizeFits(width, height, creationFlags, format))
    {
        g_ConsoleOutput.Output("Texture of %d x %d is more than the graphics device holds\n", width, height);
        return nullptr;
    }
    CGLTexture* texture = Texture_NewRecord(format);
    texture->mipLevels = mipLevels;
    // An empty size gives a valid record with no storage. Its names are 0, which the delete and
    // sampler code skip, and CopySurface reports success on it without copying.
    if (width == 0 || height == 0)
    {
        texture->width = width;
        texture->height = height;
        texture->glName = texture->framebuffer = 0;
        texture->depthRenderbuffer = texture->stencilRenderbuffer = 0;
        return texture;
    }
    const int32_t askedWidth = width, askedHeight = height;
    const GRCapabilities& caps = GR_GetCapabilities();
    // Without non-power-of-two support the size is first clamped, then halved once if still above
    // 2048: an ordinary texture 5000 wide on a device with a limit of 4096 becomes 4096, then
    // 2048. The image is not scaled; CopySurface copies just the part that fits.
    if (!caps.npotTextures)
    {
        width = ClampTextureSize(width);
        height = ClampTextureSize(height);
        if (width > 2048) width /= 2;
        if (height > 2048) height /= 2;
    }
    texture->width = width;
    texture->height = height;
    if (GR_IsDeviceReady()) Texture_BindWhiteFirst();

    if ((creationFlags & TEXTURE_CREATE_ASTC) != 0)
    {
        if (GR_IsDeviceReady() && Texture_UploadASTC(texture, astcImage, astcBytes))
            texture->flags |= TEXTURE_FLAG_UPLOADED;
    }
    else if ((creationFlags & TEXTURE_CREATE_DEPTH) != 0)
    {
        texture->flags |= TEXTURE_FLAG_DEPTH;
        // A depth texture is preferred, holding the stencil too when the packed format exists.
        // Otherwise depth goes into a renderbuffer, of 24 bits if possible and else 16.
        if (caps.depthTextures || caps.packedDepthStencil)
        {
            Texture_GenerateAndBind(texture);
            if (caps.packedDepthStencil)
                g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_STENCIL_OES, width, height, 0,
                                GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES, nullptr);
            else
                g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT,
                                GL_UNSIGNED_INT, nullptr);
            // The new texture is taken off the active stage. That stage was marked dirty by
            // Texture_GenerateAndBind, so its recorded texture returns at the next rebind.
            g_GL.BindTexture(GL_TEXTURE_2D, 0);
        }
        else
        {
            GLuint renderbuffer = 0;
            g_GL.GenRenderbuffers(1, &renderbuffer);
            g_GL.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            g_GL.RenderbufferStorage(GL_RENDERBUFFER,
                                     caps.depth24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16,
                                     askedWidth, askedHeight);
            texture->depthRenderbuffer = renderbuffer;
        }
        // A stencil buffer of its own is needed only when depth and stencil are not packed
        // together; without 8-bit stencil support the texture has none.
        if (!caps.packedDepthStencil && caps.stencil8)
        {
            GLuint renderbuffer = 0;
            g_GL.GenRenderbuffers(1, &renderbuffer);
            g_GL.BindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
            g_GL.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
            texture->stencilRenderbuffer = renderbuffer;
        }
    }
    else if ((creationFlags & TEXTURE_CREATE_RENDER_TARGET) != 0)
    {
        Texture_GenerateAndBind(texture);
        uint32_t internalFormat, glFormat, type;
        GetGLFormat(format, &internalFormat, &glFormat, &type);
        g_GL.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, glFormat,
                        type, nullptr);
        // Repeat wrapping of sizes that are not powers of two is not available on plain ES 2, so
        // such a texture is marked and the sampler code clamps it whatever the stage asks for.
        if (!TextureIsPowerOfTwo(width) || !TextureIsPowerOfTwo(height))
            texture->flags |= TEXTURE_FLAG_NOT_REPEATABLE;
        CreateTexture(texture, width, height);
    }
    else
    {
        // Multiplied as size_t, since a product in 32-bit integers could overflow: 32767 x 32767
        // at 4 bytes is over 4 billion.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) *
                             static_cast<size_t>(Texture_BytesPerPixel(format));
        texture->pixelBlock =
            static_cast<uint8_t*>(MemoryManager::Allocate(bytes, __FILE__, __LINE__, false));
        texture->pixels = texture->pixelBlock;
    }
    return texture;
}

// Finds the smallest limit that applies, then leaves the decision to GR_GL_SizeFits. With a
// texture limit of 8192 and a renderbuffer limit of 4096, a render target may be 4096 at most, an
// ordinary texture 8192. Limits of 0 or less count as unknown and are passed over. At least 4
// bytes per pixel are assumed.
bool Texture_SizeFits(int32_t width, int32_t height, uint32_t creationFlags, int32_t format)
{
    const GRCapabilities& caps = GR_GetCapabilities();
    int32_t largest = caps.maxTextureSize;
    // Render targets and depth buffers are drawn into: renderbuffers and viewports of their size.
    if ((creationFlags & (TEXTURE_CREATE_RENDER_TARGET | TEXTURE_CREATE_DEPTH)) != 0)
        for (int32_t limit : {caps.maxRenderbufferSize, caps.maxViewportWidth, caps.maxViewportHeight})
            if (limit > 0 && (largest <= 0 || limit < largest)) largest = limit;
    // Without non-power-of-two textures a size is clamped to the largest, never refused for it.
    if (!caps.npotTextures && (creationFlags & (TEXTURE_CREATE_RENDER_TARGET | TEXTURE_CREATE_DEPTH)) == 0)
        largest = 0;
    // A texture page keeps its size in 16 bits.
    if (largest <= 0 || largest > INT16_MAX) largest = INT16_MAX;
    return GR_GL_SizeFits(width, height, largest, std::max(Texture_BytesPerPixel(format), 4));
}

CGLTexture* CreateTextureFromPixels(const uint8_t* pixels, uint32_t byteCount, int32_t width, int32_t height,
                                    TextureInfo* info, int32_t format, uint32_t creationFlags)
{
    // Filled in before the allocation, so the caller gets these values even when null is returned.
    // Format 6 reports 4 * 8 = 32 bits per pixel.
    if (info != nullptr)
    {
        const bool npot = GR_GetCapabilities().npotTextures;
        info->width = static_cast<uint32_t>(npot ? width : ClampTextureSize(width));
        info->height = static_cast<uint32_t>(npot ? height : ClampTextureSize(height));
        info->bitsPerPixel = static_cast<uint32_t>(Texture_BytesPerPixel(format) * 8);
        info->reserved = 0;
        info->format = format;
    }
    CGLTexture* texture = AllocateTexture(width, height, 0, creationFlags, format, pixels, byteCount);
    // An ASTC image was already handed to GL by AllocateTexture; it is compressed and has no pixel
    // rows to copy. For other textures CopySurface fills the memory block and makes the first
    // upload.
    if (texture != nullptr && (creationFlags & TEXTURE_CREATE_ASTC) == 0)
        Graphics::CopySurface(texture, width, height, pixels, byteCount, format);
    return texture;
}

void DeleteTexture(CGLTexture* texture)
{
    if (texture == nullptr) return;
    // Comes first: vertices still waiting in the batch may use this texture and have to be drawn
    // while its GL name exists.
    GR_Batch_FlushIfUsing(texture);
    g_RenderStateManager.ForgetTexture(texture);
    if (g_textures.white == texture) g_textures.white = nullptr;
    TextureForgetStageBindings(texture);
    texture->flags &= ~TEXTURE_FLAG_UPLOADED;
    TextureDeleteGLObjects(texture);
    if (texture->pixelBlock != nullptr) MemoryManager::Free(texture->pixelBlock);
    // An encoded image is freed only when this record owns it; otherwise it belongs to someone
    // else and must outlive the record.
    if (texture->ownsEncoded) MemoryManager::Free(const_cast<uint8_t*>(texture->encoded));
    // Walks the links rather than the records, so removing the head needs no special case: `link`
    // then points at the list pointer itself.
    for (CGLTexture** link = &g_textures.list; *link != nullptr; link = &(*link)->next)
        if (*link == texture)
        {
            *link = texture->next;
            break;
        }
    delete texture;
}

// Drops the GL side but keeps the record with its pixels or encoded image, from which
// UploadTexture can build it again. A render target keeps no such source, so its contents are
// lost.
void ReleaseTextureGL(CGLTexture* texture)
{
    if (texture == nullptr) return;
    // Read before TextureDeleteGLObjects resets the name; afterwards there is no telling whether a
    // GL copy existed.
    const bool hadCopy = texture->glName != TEXTURE_NO_NAME;
    ++texture->pixelWrites;
    texture->flags &= ~(TEXTURE_FLAG_UPLOADED | TEXTURE_FLAG_HAS_MIPS);
    if (hadCopy) TextureForgetStageBindings(texture);
    TextureDeleteGLObjects(texture);
    // The next GL texture starts with GL's default parameters, so the cached ones no longer count.
    // Both fields force the sampler code to send everything again.
    texture->samplerRefresh = true;
    texture->samplerCounter = -1;
    if (hadCopy && g_TextureDebugMessages != 0 && g_textureLogFlushed != nullptr)
        g_textureLogFlushed(texture);
}

void ReleaseAllTexturesGL()
{
    for (CGLTexture* texture = g_textures.list; texture != nullptr; texture = texture->next)
        ReleaseTextureGL(texture);
}

// The result is an opaque white 16 x 16 texture: 1024 bytes of 0xFF.
void CreateWhiteTexture()
{
    if (g_textures.white != nullptr) DeleteTexture(g_textures.white);
    CGLTexture* white = AllocateTexture(16, 16, 1, 0, 6, nullptr);
    // Has to be set before CopySurface: the upload compares the texture with this pointer and,
    // finding it equal, does not try to bind the white texture first.
    g_textures.white = white;
    uint8_t bytes[16 * 16 * 4];
    std::memset(bytes, 0xFF, sizeof bytes);
    Graphics::CopySurface(white, 16, 16, bytes, sizeof bytes, 6);
}

void FreeWhiteTexture()
{
    if (g_textures.white != nullptr) DeleteTexture(g_textures.white);
    g_textures.white = nullptr;
}

CGLTexture* Texture_GetWhiteTexture()
{
    return g_textures.white;
}

// A limit of 0 or less means unknown and leaves the size as it is.
int32_t ClampTextureSize(int32_t n)
{
    const int32_t largest = GR_GetCapabilities().maxTextureSize;
    return largest > 0 && n > largest ? largest : n;
}

// Turns an existing GL texture into a render target: gives it a framebuffer, clears it, and
// returns to the framebuffer that was current. Without a GL texture it does nothing.
void CreateTexture(CGLTexture* texture, int32_t width, int32_t height)
{
    if (texture == nullptr || !texture->HasGLTexture()) return;
    ++texture->pixelWrites;
    g_GL.BindTexture(GL_TEXTURE_2D, texture->glName);
    MarkActiveStageDirty();
    // Sent straight to GL without updating the cached values in the record; UploadTexture asks for
    // a sampler refresh after calling this, which brings the two together again.
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLuint framebuffer = 0;
    g_GL.GenFramebuffers(1, &framebuffer);
    texture->framebuffer = framebuffer;
    BindFramebufferChecked(framebuffer);
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->glName, 0);
    g_GL.Viewport(0, 0, width, height);
    g_GL.Scissor(0, 0, width, height);
    g_GL.ClearColor(0, 0, 0, 0);
    g_GL.ClearDepthf(1.0f);
    // The scissor test would limit the clear to its rectangle, so it is off for the clear and
    // turned on again after it.
    g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    g_GL.Enable(GL_SCISSOR_TEST);
    int32_t x, y, w, h;
    GR_GL_GetViewport(&x, &y, &w, &h);
    GR_GL_SetViewport(x, y, w, h);
    // An incomplete framebuffer is only logged; the texture keeps the framebuffer name.
    const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        g_ConsoleOutput.Output("CreateTexture(): Ooops frame buffer Kaput(1) 0x%04x (%d)\n", status,
                               static_cast<int>(status));
    BindFramebufferChecked(RenderTarget_GetCurrentFramebuffer());
}

CGLTexture* Texture_GetList()
{
    return g_textures.list;
}

void SetTexture(int32_t stage, CGLTexture* texture)
{
    // Stages outside the table are ignored, negative ones too.
    if (stage < 0 || stage >= TEXTURE_STAGE_COUNT) return;
    // Told before any early return, so the render state manager knows the wanted texture even
    // while the device is not ready.
    g_RenderStateManager.SetStageTexture(static_cast<uint32_t>(stage), texture);
    if (!g_textures.forceRebind)
    {
        CGLTexture* wanted = texture != nullptr ? texture : g_textures.white;
        // The common case costs no GL call. A dirty stage may also leave here, as its recorded
        // texture has not changed; Texture_RebindDirtyStages puts GL right, with forceRebind set.
        if (wanted != nullptr && g_textures.bound[stage] == wanted && wanted->HasGLTexture()) return;
    }
    if (!GR_IsDeviceReady()) return;
    TextureSelectStageOnly(stage);
    if (texture != nullptr)
    {
        // GL leaves the result undefined when a texture is sampled while it is drawn into, so the
        // request is dropped and the stage keeps its former binding.
        if (RenderTarget_IsDrawingInto(texture))
        {
            g_ConsoleOutput.Output("Trying to set texture that is also bound as surface2 - bailing...%p\n",
                                   static_cast<void*>(texture));
            return;
        }
        const uint32_t mipEnable =
            g_RenderStateManager.GetAppliedSamplerState(static_cast<uint32_t>(stage), SS_MIPENABLE);
        // The upload leaves its own bind and a dirty mark on this stage; TextureBindRecorded then
        // records the texture and clears the mark. The release must come first, as uploading
        // overwrites the GL name.
        if (TextureNeedsUpload(texture, mipEnable))
        {
            ReleaseTextureGL(texture);
            UploadTexture(texture, true, static_cast<int32_t>(mipEnable), nullptr, 0, 0);
        }
        TextureBindRecorded(stage, texture);
        return;
    }
    CGLTexture* white = g_textures.white;
    if (white == nullptr) return;
    if (!white->HasGLTexture())
    {
        ReleaseTextureGL(white);
        UploadTexture(white, false, -1, nullptr, 0, 0);
    }
    TextureBindRecorded(stage, white);
}

void SelectTextureStage(int32_t stage)
{
    if (stage < 0 || stage >= TEXTURE_STAGE_COUNT || !GR_IsDeviceReady()) return;
    TextureSelectStageOnly(stage);
    if (g_textures.bound[stage] != nullptr) ApplyTextureSampler();
}

// Unlike SelectTextureStage it calls GL even when the stage is recorded as active, which brings GL
// and the record together again. The sampler is not applied.
void Texture_ForceActiveStage(int32_t stage)
{
    if (stage < 0 || stage >= TEXTURE_STAGE_COUNT || !GR_IsDeviceReady()) return;
    g_GL.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    g_textures.activeStage = stage;
}

int32_t Texture_GetActiveStage()
{
    return g_textures.activeStage;
}

// Sends the stage's sampler settings to the texture it shows, or to the white one if none is
// recorded. The stage is not range checked and must lie within the table. The texture must really
// be bound there, since GL applies parameters to the bound texture.
void Texture_ApplyStageSampler(int32_t stage)
{
    CGLTexture* bound = g_textures.bound[stage];
    CGLTexture* texture = bound != nullptr ? bound : g_textures.white;
    if (texture == nullptr || !texture->HasGLTexture() || texture->glName == 0) return;
    const int32_t counter = static_cast<int32_t>(GR_GetSamplerChangeCounter());
    // Nothing to do if no sampler state changed since this texture was last handled and no refresh
    // is due.
    if (!texture->samplerRefresh && texture->samplerCounter == counter) return;
    const uint32_t* cache = GR_GetSamplerApplyCache(stage);
    const bool refresh = texture->samplerRefresh;
    // A mip filter on a texture without mip levels would make it incomplete in GL, so the plain
    // filters are used unless mips are known to exist.
    const bool mips = bound != nullptr && (texture->flags & TEXTURE_FLAG_HAS_MIPS) != 0;
    TextureSetParameter(stage, GL_TEXTURE_MAG_FILTER, cache[SS_MAGFILTER] == 1 ? GL_LINEAR : GL_NEAREST,
                        &texture->magFilter, refresh);
    if (!mips)
        TextureSetParameter(stage, GL_TEXTURE_MIN_FILTER, cache[SS_MINFILTER] == 1 ? GL_LINEAR : GL_NEAREST,
                            &texture->minFilter, refresh);
    else
    {
        static constexpr GLint kMipMin[2][3] = {
            {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST_MIPMAP_LINEAR},
            {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR}};
        // Row is the filter within a level, column the one between levels. A minfilter of 1 with a
        // mipfilter of 0 gives GL_LINEAR_MIPMAP_NEAREST; a mipfilter above 2 is held at column 2
        // to stay inside the table.
        const int32_t row = cache[SS_MINFILTER] == 0 ? 0 : 1;
        const int32_t column = std::min<uint32_t>(cache[SS_MIPFILTER], 2);
        TextureSetParameter(stage, GL_TEXTURE_MIN_FILTER, kMipMin[row][column], &texture->minFilter, refresh);
        const GRCapabilities& caps = GR_GetCapabilities();
        if (caps.anisotropic)
        {
            // Anisotropy is used only with a mipfilter of 2 and is held to the device's limit: 16
            // asked where 8 is the most gives 8. Any other mipfilter sets it back to 1.
            const int32_t aniso = cache[SS_MIPFILTER] == 2
                                      ? std::min(static_cast<int32_t>(cache[SS_MAXANISO]), caps.maxAnisotropy)
                                      : 1;
            if (refresh || texture->maxAniso != aniso)
            {
                TextureSelectStageOnly(stage);
                g_GL.TexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(aniso));
                texture->maxAniso = aniso;
            }
        }
    }
    const bool clamped = (texture->flags & TEXTURE_FLAG_NOT_REPEATABLE) != 0;
    TextureSetParameter(stage, GL_TEXTURE_WRAP_S,
                        clamped || cache[SS_ADDRESSU] == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT, &texture->wrapS,
                        refresh);
    TextureSetParameter(stage, GL_TEXTURE_WRAP_T,
                        clamped || cache[SS_ADDRESSV] == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT, &texture->wrapT,
                        refresh);
    // Cleared only after all parameters were sent, since each call above uses the refresh value
    // read at the start.
    texture->samplerRefresh = false;
    texture->samplerCounter = counter;
}

void ApplyTextureSampler()
{
    Texture_ApplyStageSampler(g_textures.activeStage);
}

void BindWhiteTexture()
{
    if (!GR_IsDeviceReady()) return;
    Texture_BindWhiteFirst();
}

void MarkActiveStageDirty()
{
    g_textures.stageDirty[g_textures.activeStage] = true;
}

CGLTexture* Texture_GetStageTexture(int32_t stage)
{
    return stage >= 0 && stage < TEXTURE_STAGE_COUNT ? g_textures.bound[stage] : nullptr;
}

bool Texture_IsStageDirty(int32_t stage)
{
    return stage >= 0 && stage < TEXTURE_STAGE_COUNT && g_textures.stageDirty[stage];
}

// Run this before drawing, after work that bound textures directly. A stage whose texture was
// released or deleted has a null entry and gets the white texture.
void Texture_RebindDirtyStages(int32_t stageCount)
{
    for (int32_t stage = 0; stage < stageCount && stage < TEXTURE_STAGE_COUNT; ++stage)
    {
        if (!g_textures.stageDirty[stage]) continue;
        g_textures.forceRebind = true;
        SetTexture(stage, g_textures.bound[stage]);
        g_textures.forceRebind = false;
        g_textures.stageDirty[stage] = false;
    }
}

void Texture_ApplyStageSamplers(int32_t stageCount)
{
    for (int32_t stage = 0; stage < stageCount && stage < TEXTURE_STAGE_COUNT; ++stage)
        if (g_textures.bound[stage] != nullptr) Texture_ApplyStageSampler(stage);
}

// Counts binds recorded in the stage table, not the direct ones that only mark a stage dirty.
// Compare two readings for equality, as the unsigned value wraps around.
uint32_t Texture_GetBindCounter()
{
    return g_textures.bindCounter;
}

// Uploads ahead of use so that SetTexture need not. The mip setting is taken from stage 0, so a
// texture later set on a stage with another setting may be uploaded again. The active stage is
// left dirty, not showing the texture on record.
void PrefetchTexture(CGLTexture* texture)
{
    if (texture == nullptr || !GR_IsDeviceReady()) return;
    const uint32_t mipEnable = g_RenderStateManager.GetAppliedSamplerState(0, SS_MIPENABLE);
    if (!TextureNeedsUpload(texture, mipEnable)) return;
    ReleaseTextureGL(texture);
    UploadTexture(texture, true, static_cast<int32_t>(mipEnable), nullptr, 0, 0);
}

// Forgets the table without calling GL. The active stage, the bind counter and the textures
// themselves are left as they are.
void Texture_ResetStageTable()
{
    for (int32_t stage = 0; stage < TEXTURE_STAGE_COUNT; ++stage)
    {
        g_textures.bound[stage] = nullptr;
        g_textures.stageDirty[stage] = false;
    }
}

// Copies rows into the texture's memory and uploads it if it has no GL texture yet. An existing GL
// texture is not touched; UpdateTextureRegion sends changed pixels to it. Source rows are taken to
// be packed, `width` pixels each.
bool Graphics::CopySurface(CGLTexture* texture, int32_t width, int32_t height, const uint8_t* source,
                           uint32_t byteCount, int32_t format)
{
    if (texture == nullptr) return false;
    if (texture->width == 0 || texture->height == 0 || width == 0 || height == 0) return true;
    if (texture->format != format)
    {
        g_ConsoleOutput.Output(
            "Graphics::CopySurface - source buffer does not match format of destination texture\n");
        return false;
    }
    if (texture->pixels == nullptr || source == nullptr || width < 0 || height < 0) return false;
    // Held in 64 bits so that the size products below cannot overflow 32-bit integers.
    const int64_t b = Texture_BytesPerPixel(format);
    // Only the overlap is copied. A 100 x 50 source in format 6 going into a 64 x 64 texture
    // copies 50 rows of 256 bytes, stepping 400 bytes in the source, and needs 4 * 100 * 50 =
    // 20000 bytes.
    const int32_t rows = std::min(texture->height, height);
    const int32_t copyWidth = std::min(texture->width, width);
    if (static_cast<int64_t>(byteCount) < b * width * rows)
    {
        g_ConsoleOutput.Output(
            "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
        return false;
    }
    // A source smaller in either direction leaves part of the texture uncovered; that part becomes
    // zero instead of keeping old or unset bytes.
    if (width < texture->width || height < texture->height)
        std::memset(texture->pixels, 0, static_cast<size_t>(b * texture->width * texture->height));
    for (int32_t row = 0; row < rows; ++row)
        std::memcpy(texture->pixels + row * b * texture->width, source + row * b * width,
                    static_cast<size_t>(copyWidth * b));
    if (!texture->HasGLTexture() && GR_IsDeviceReady())
    {
        ReleaseTextureGL(texture);
        UploadTexture(texture, true, -1, nullptr, 0, 0);
    }
    return true;
}

bool UpdateTextureRegion(CGLTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (texture == nullptr || texture->pixels == nullptr) return false;
    // Not a failure: with no GL texture there is nothing to update, and the next upload takes the
    // whole of the current pixels.
    if (!texture->HasGLTexture() || texture->glName == 0) return true;
    // The region is clipped to the texture: x = -4 with a width of 16 gives x0 = 0 and x1 = 12, so
    // 12 columns are sent.
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    if (x0 >= texture->width || y0 >= texture->height || x + width < 0 || y + height < 0) return true;
    const int32_t x1 = std::min(x + width, texture->width), y1 = std::min(y + height, texture->height);
    // Catches what the first test lets through, such as x + width exactly 0, or an empty region.
    if (x1 <= x0 || y1 <= y0) return true;
    const int32_t b = Texture_BytesPerPixel(texture->format);
    const int32_t w = x1 - x0, h = y1 - y0;
    ++texture->pixelWrites;
    // The region is packed into a block of its own because plain ES 2 cannot skip the rest of a
    // longer row when reading pixels.
    uint8_t* block = static_cast<uint8_t*>(
        MemoryManager::Allocate(static_cast<size_t>(w * h * b), __FILE__, __LINE__, false));
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(block + row * w * b, texture->pixels + ((y0 + row) * texture->width + x0) * b,
                    static_cast<size_t>(w * b));
    Texture_BindWhiteFirst();
    g_GL.BindTexture(GL_TEXTURE_2D, texture->glName);
    MarkActiveStageDirty();
    uint32_t internalFormat, glFormat, type;
    GetGLFormat(texture->format, &internalFormat, &glFormat, &type);
    // Replaces only level 0; mip levels made earlier keep their contents.
    g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, w, h, glFormat, type, block);
    MemoryManager::Free(block);
    return true;
}

// Makes the GL texture from the first source there is: the pixels handed in, the encoded image,
// the texture's own pixels, or none for a render target. Callers release an existing GL texture
// first, since a new name replaces the old one here. Does nothing until the device is ready.
void UploadTexture(CGLTexture* texture, bool bindWhiteFirst, int32_t mipMode, const uint8_t* pixels,
                   int32_t width, int32_t height)
{
    if (texture == nullptr || !GR_IsDeviceReady()) return;
    ++texture->pixelWrites;
    // The white texture's own upload has nothing to bind first.
    if (bindWhiteFirst && texture != g_textures.white) Texture_BindWhiteFirst();
    bool uploaded = true;
    if (pixels != nullptr)
    {
        // Pixels handed in (decoded on a worker) replace the texture's own source.
        Texture_UploadRGBA8(texture, mipMode, pixels, width, height);
    }
    else if (texture->encoded != nullptr)
        uploaded = Texture_UploadEncoded(texture, mipMode);
    else if (texture->pixels != nullptr)
    {
        uint32_t internalFormat, glFormat, type;
        GetGLFormat(texture->format, &internalFormat, &glFormat, &type);
        Texture_GenerateAndBind(texture);
        g_GL.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), texture->width, texture->height,
                        0, glFormat, type, texture->pixels);
        // Mips are built only for format 6, as GenerateMipMaps averages four byte channels.
        if (texture->format == 6) Texture_MipStep(texture, mipMode, texture->pixels);
    }
    else
    {
        // A render target whose GL objects were released comes back cleared.
        uint32_t internalFormat, glFormat, type;
        GetGLFormat(texture->format, &internalFormat, &glFormat, &type);
        Texture_GenerateAndBind(texture);
        g_GL.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), texture->width, texture->height,
                        0, glFormat, type, nullptr);
        CreateTexture(texture, texture->width, texture->height);
    }
    // An image that could not be made into a GL texture is not counted as uploaded.
    if (uploaded) texture->flags |= TEXTURE_FLAG_UPLOADED;
    if (uploaded && g_TextureDebugMessages != 0 && g_textureLogUnpacked != nullptr)
        g_textureLogUnpacked(texture);
    if (!TextureIsPowerOfTwo(texture->width) || !TextureIsPowerOfTwo(texture->height))
        texture->flags |= TEXTURE_FLAG_NOT_REPEATABLE;
    texture->samplerRefresh = true;
    texture->samplerCounter = -1;
}

// As PrefetchTexture, but from RGBA8 pixels of width * height * 4 bytes. They are read during the
// call only, so the caller may free them afterwards. With null pixels the texture's own source is
// used.
void PrefetchTextureWithPixels(CGLTexture* texture, const uint8_t* pixels, int32_t width, int32_t height)
{
    if (texture == nullptr || !GR_IsDeviceReady()) return;
    const uint32_t mipEnable = g_RenderStateManager.GetAppliedSamplerState(0, SS_MIPENABLE);
    if (!TextureNeedsUpload(texture, mipEnable)) return;
    ReleaseTextureGL(texture);
    UploadTexture(texture, true, static_cast<int32_t>(mipEnable), pixels, width, height);
}

// Builds and uploads each level down to 1 x 1 by averaging the level above, two pixels per
// direction. An 8 x 2 image gives 4 x 1, 2 x 1 and 1 x 1. Needs level 0 of the texture bound on
// the active stage.
void GenerateMipMaps(CGLTexture* texture, int32_t width, int32_t height, int32_t bytesPerPixel,
                     const uint8_t* pixels)
{
    (void)bytesPerPixel;
    if (width <= 1 && height <= 1)
    {
        texture->flags |= TEXTURE_FLAG_HAS_MIPS;
        return;
    }
    // Sized for level 1, the largest one made, so both blocks hold any later level too.
    const size_t blockBytes =
        static_cast<size_t>(std::max(width / 2, 1)) * static_cast<size_t>(std::max(height / 2, 1)) * 4;
    uint8_t* blocks[2] = {
        static_cast<uint8_t*>(MemoryManager::Allocate(blockBytes, __FILE__, __LINE__, false)),
        static_cast<uint8_t*>(MemoryManager::Allocate(blockBytes, __FILE__, __LINE__, false))};
    const uint8_t* source = pixels;
    int32_t sw = width, sh = height, level = 1;
    while (sw > 1 || sh > 1)
    {
        const int32_t dw = std::max(sw / 2, 1), dh = std::max(sh / 2, 1);
        // The blocks take turns: level 1 goes into the first, level 2 into the second, level 3
        // into the first again. The level being read is thus never the one being written.
        uint8_t* destination = blocks[(level - 1) & 1];
        for (int32_t y = 0; y < dh; ++y)
            for (int32_t x = 0; x < dw; ++x)
                for (int32_t c = 0; c < 4; ++c)
                {
                    uint32_t sum;
                    // Once a side is down to 1 there is no second row or column to read, so two
                    // pixels are averaged instead of four. Division drops the fraction: 255 and
                    // 254 give 254. With an odd side above 1 the last row or column is left out,
                    // as 5 becomes 2.
                    if (sw > 1 && sh > 1)
                        sum = (source[((2 * y) * sw + 2 * x) * 4 + c] +
                               source[((2 * y) * sw + 2 * x + 1) * 4 + c] +
                               source[((2 * y + 1) * sw + 2 * x) * 4 + c] +
                               source[((2 * y + 1) * sw + 2 * x + 1) * 4 + c]) /
                              4;
                    else if (sh == 1)
                        sum = (source[(2 * x) * 4 + c] + source[(2 * x + 1) * 4 + c]) / 2;
                    else
                        sum = (source[(2 * y) * 4 + c] + source[(2 * y + 1) * 4 + c]) / 2;
                    destination[(y * dw + x) * 4 + c] = static_cast<uint8_t>(sum);
                }
        g_GL.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA, dw, dh, 0, GL_RGBA, GL_UNSIGNED_BYTE, destination);
        source = destination;
        sw = dw;
        sh = dh;
        ++level;
    }
    texture->flags |= TEXTURE_FLAG_HAS_MIPS;
    MemoryManager::Free(blocks[0]);
    MemoryManager::Free(blocks[1]);
}
