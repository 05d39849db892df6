/*
 * Moves pixels between CPU memory and GL: reads rectangles back from the current render target, a
 * texture or a surface, uploads rectangles into textures, and copies part of a texture into a
 * surface by drawing a quad. The GL reads share one helper that works on whichever framebuffer is
 * bound, so callers flush the batch, bind what they need and rebind the render target's
 * framebuffer afterwards. Rectangles may hang over the image's edge: the outside part reads as
 * zero and is skipped on upload. Returned blocks are tightly packed and belong to the caller, who
 * releases them with MEM_FREE.
 */
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"

#include <algorithm>
#include <cstring>

#include "Code/Code_Value.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/TexturesM_RenderTarget.h"
#include "Graphics_API/CommonOpenGL/TexturesM_Upload.h"
#include "Graphics_API/Image_Decode.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Platform/MemoryManager.h"
#include "host/GLTable.h"

using host::g_GL;

namespace
{
// A zeroed block of width x height pixels, null for an empty or oversized rectangle.
uint8_t* PixelsAllocate(int32_t width, int32_t height, int32_t bytesPerPixel)
{
    if (width <= 0 || height <= 0) return nullptr;
    // Multiplied in 64 bits: 32768 x 32768 x 4 is 4294967296, which would wrap to 0 in 32 bits and
    // pass the limit below.
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                           static_cast<uint64_t>(bytesPerPixel);
    if (bytes > 0x7FFFFFFFu) return nullptr;
    return static_cast<uint8_t*>(MEM_ALLOC_ZERO(static_cast<size_t>(bytes)));
}

// x and y address the image, column and row address the caller's block; a copy needs both, since
// clipping at the left or top shifts them apart.
struct PixelsRect
{
    int32_t x, y, width, height; // the clipped rectangle
    int32_t column, row;         // where it starts in the caller's rectangle
};

// The part of (x, y, width, height) inside a width x height image; false when nothing is.
bool PixelsClip(int32_t x, int32_t y, int32_t width, int32_t height, int32_t imageWidth, int32_t imageHeight,
                PixelsRect* out)
{
    // Widened because x + width can pass the 32-bit range. With x = -3 and width = 10 on an image
    // 8 wide, x0 = 0 and x1 = 7, giving a width of 7 that starts at column 3.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(x) + width, imageWidth);
    const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(y) + height, imageHeight);
    // Zero and negative sizes end here too; `out` is then left unwritten, so it may be read only
    // after a true result.
    if (x1 <= x0 || y1 <= y0) return false;
    *out = PixelsRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1 - x0),
                      static_cast<int32_t>(y1 - y0), static_cast<int32_t>(x0 - x), static_cast<int32_t>(y0 - y)};
    return true;
}

void PixelsGLFormat(int32_t format, uint32_t* glFormat, uint32_t* type)
{
    uint32_t internalFormat;
    GetGLFormat(format, &internalFormat, glFormat, type);
}

// Reads the clipped part of a rectangle of the bound framebuffer (GL rows, no flip) into a zeroed
// block; null when GL refuses.
uint8_t* PixelsReadBound(int32_t x, int32_t y, int32_t width, int32_t height, int32_t targetWidth,
                         int32_t targetHeight, int32_t format)
{
    const int32_t bpp = Texture_BytesPerPixel(format);
    uint8_t* block = PixelsAllocate(width, height, bpp);
    if (block == nullptr) return nullptr;
    PixelsRect r;
    // A rectangle wholly outside the target is not a failure: the caller gets the zeroed block.
    if (!PixelsClip(x, y, width, height, targetWidth, targetHeight, &r)) return block;
    uint32_t glFormat, type;
    PixelsGLFormat(format, &glFormat, &type);
    // Errors left by earlier calls are drained first, so the check after ReadPixels speaks for
    // that call alone.
    while (g_GL.GetError() != GL_NO_ERROR)
    {
    }
    // Rows must be packed without padding: at GL's default alignment of 4, a row of 3 one-byte
    // pixels would take 4 bytes and overrun the block.
    g_GL.PixelStorei(GL_PACK_ALIGNMENT, 1);
    // When no columns were clipped, GL writes straight into the block at the first visible row.
    // Otherwise its rows are shorter than the block's, so they go to a temporary block and are
    // spread out below.
    uint8_t* part = r.width == width ? block + static_cast<size_t>(r.row) * width * bpp
                                     : PixelsAllocate(r.width, r.height, bpp);
    g_GL.ReadPixels(r.x, r.y, r.width, r.height, glFormat, type, part);
    const bool refused = g_GL.GetError() != GL_NO_ERROR;
    // Only the temporary block may be freed here; the other case points into `block` itself.
    if (part != block + static_cast<size_t>(r.row) * width * bpp)
    {
        for (int32_t row = 0; row < r.height && !refused; ++row)
            std::memcpy(block + (static_cast<size_t>(r.row + row) * width + r.column) * bpp,
                        part + static_cast<size_t>(row) * r.width * bpp, static_cast<size_t>(r.width) * bpp);
        MEM_FREE(part);
    }
    if (refused)
    {
        MEM_FREE(block);
        return nullptr;
    }
    return block;
}

// Each decoder's buffer goes back to its own release function. With no flag set nothing is freed,
// so the pixels stay with their holder.
void PixelsReleaseDecoded(uint8_t* pixels, bool png, bool qoi, bool gif, bool jpeg)
{
    if (png)
        FreePNGFile(pixels);
    else if (qoi)
        FreeQOI(pixels);
    else if (gif)
        FreeGIF(pixels);
    else if (jpeg)
        FreeJPEG(pixels);
}
} // namespace

// Takes y from the top and returns the top row first. `format`, if given, is written before the
// read, so it is set even when the read then fails, but not when the device is not ready.
uint8_t* GR_Screen_ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t* format)
{
    if (!GR_IsDeviceReady()) return nullptr;
    // Queued draws have to reach the framebuffer before it is read.
    GR_Batch_Flush();
    const int32_t targetFormat = GetRenderTargetFormat();
    if (format != nullptr) *format = targetFormat;
    const int32_t windowHeight = GR_Window_GetHeight();
    const int32_t targetWidth = RenderTarget_GetTop() > 0 ? RenderTarget_GetCurrentWidth() : GR_Window_GetWidth();
    const int32_t targetHeight = RenderTarget_GetTop() > 0 ? RenderTarget_GetCurrentHeight() : windowHeight;
    // GL counts rows from the bottom: with a window height of 480, y = 10 and height = 20 start at
    // GL row 450.
    uint8_t* raw = PixelsReadBound(x, windowHeight - y - height, width, height, targetWidth, targetHeight,
                                   targetFormat);
    if (raw == nullptr) return nullptr;
    // GL reads bottom-up: the block starts with the top row.
    const size_t stride = static_cast<size_t>(width) * Texture_BytesPerPixel(targetFormat);
    uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC(stride * static_cast<size_t>(height)));
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(block + stride * row, raw + stride * (height - 1 - row), stride);
    MEM_FREE(raw);
    return block;
}

// Gives the pixel's four bytes as one unsigned number, which a double holds exactly. Only format 6
// is read; for others, or after a failed read, the value is 0 and the result false.
bool GR_Screen_GetPixel(int32_t x, int32_t y, RValue* value)
{
    int32_t format = 6;
    uint8_t* block = GR_Screen_ReadPixels(x, y, 1, 1, &format);
    value->SetReal(0);
    if (block == nullptr) return false;
    bool read = false;
    if (format == 6)
    {
        uint32_t word;
        std::memcpy(&word, block, 4);
        value->SetReal(static_cast<double>(word));
        read = true;
    }
    MEM_FREE(block);
    return read;
}

uint8_t* GR_Texture_ReadPixels(CGLTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (texture == nullptr) return nullptr;
    const bool noFramebuffer = texture->framebuffer == TEXTURE_NO_NAME || texture->framebuffer == 0;
    // Without a framebuffer, a scaled or not yet uploaded texture is read from its decoded source
    // pixels, at 4 bytes each, and GL is not touched.
    if (noFramebuffer && (Texture_GetGlobalScale() != 1 || !texture->HasGLTexture()))
    {
        bool png, qoi, gif, jpeg;
        uint8_t* source = GetTexturePixels(texture, &png, &qoi, &gif, &jpeg);
        if (source == nullptr) return nullptr;
        uint8_t* block = PixelsAllocate(width, height, 4);
        PixelsRect r;
        if (block != nullptr && PixelsClip(x, y, width, height, texture->width, texture->height, &r))
            for (int32_t row = 0; row < r.height; ++row)
                std::memcpy(block + (static_cast<size_t>(r.row + row) * width + r.column) * 4,
                            source + (static_cast<size_t>(r.y + row) * texture->width + r.x) * 4,
                            static_cast<size_t>(r.width) * 4);
        // Runs even when the block could not be allocated, so the decoded pixels do not leak.
        PixelsReleaseDecoded(source, png, qoi, gif, jpeg);
        return block;
    }
    if (!texture->HasGLTexture()) return nullptr;
    GR_Batch_Flush();
    // OpenGL ES cannot read a texture directly, so it is attached to a temporary framebuffer. Rows
    // come back in GL order from y, without the flip GR_Screen_ReadPixels makes.
    GLuint framebuffer = 0;
    g_GL.GenFramebuffers(1, &framebuffer);
    BindFramebufferChecked(framebuffer);
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->glName, 0);
    uint8_t* block = PixelsReadBound(x, y, width, height, texture->width, texture->height, texture->format);
    g_GL.DeleteFramebuffers(1, &framebuffer);
    // Deleting the bound framebuffer drops GL back to framebuffer 0, so the render target's must
    // be bound again.
    BindFramebufferChecked(RenderTarget_GetCurrentFramebuffer());
    return block;
}

uint8_t* GR_Surface_ReadPixels(CGLTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (texture == nullptr || texture->framebuffer == TEXTURE_NO_NAME) return nullptr;
    GR_Batch_Flush();
    BindFramebufferChecked(texture->framebuffer);
    uint8_t* block = PixelsReadBound(x, y, width, height, texture->width, texture->height, texture->format);
    BindFramebufferChecked(RenderTarget_GetCurrentFramebuffer());
    return block;
}

uint8_t* GR_Surface_GetCPUPixels(CGLTexture*)
{
    return nullptr;
}

bool GR_Surface_SetCPUPixels(CGLTexture*, const uint8_t*)
{
    return false;
}

// Flushing first lets quads already queued with this texture draw with its old pixels; the
// KeepBatch variant leaves them queued, to be drawn after the change.
void GR_Texture_UploadSubImage(const uint8_t* pixels, CGLTexture* texture, int32_t x, int32_t y, int32_t width,
                               int32_t height)
{
    GR_Batch_Flush();
    GR_Texture_UploadSubImageKeepBatch(pixels, texture, x, y, width, height);
}

void GR_Texture_UploadSubImageKeepBatch(const uint8_t* pixels, CGLTexture* texture, int32_t x, int32_t y,
                                        int32_t width, int32_t height)
{
    if (pixels == nullptr || texture == nullptr || !texture->HasGLTexture()) return;
    PixelsRect r;
    if (!PixelsClip(x, y, width, height, texture->width, texture->height, &r)) return;
    // Counted only once something is certain to be written; a rectangle fully outside leaves the
    // counter alone.
    ++texture->pixelWrites;
    const int32_t bpp = Texture_BytesPerPixel(texture->format);
    uint32_t glFormat, type;
    PixelsGLFormat(texture->format, &glFormat, &type);
    g_GL.BindTexture(GL_TEXTURE_2D, texture->glName);
    MarkActiveStageDirty();
    g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (r.width == width && r.height == height)
    {
        g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, glFormat, type, pixels);
        return;
    }
    // GL would take the source rows as r.width apart, but they are `width` apart, so a clipped
    // rectangle goes up row by row, each starting r.column pixels in.
    for (int32_t row = 0; row < r.height; ++row)
        g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y + row, r.width, 1, glFormat, type,
                           pixels + (static_cast<size_t>(r.row + row) * width + r.column) * bpp);
}

void GR_Surface_CopyPart(CGLTexture* destination, int32_t x, int32_t y, CGLTexture* source, int32_t sourceX,
                         int32_t sourceY, int32_t width, int32_t height)
{
    if (destination == nullptr || source == nullptr || destination->framebuffer == TEXTURE_NO_NAME) return;
    // Both sizes are divisors for the texture coordinates below.
    if (source->width <= 0 || source->height <= 0) return;
    GR_Batch_Flush();
    // The quad below is drawn with the destination bound directly, not as a surface target.
    ++destination->pixelWrites;
    // Matrices, culling, viewport and scissor are saved here because the copy replaces them; all
    // are put back after the final flush.
    Matrix world, view, projection;
    GR_Transform_GetMatrix(MATRIX_WORLD, &world);
    GR_Transform_GetMatrix(MATRIX_VIEW, &view);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &projection);
    const bool cullOff = GR_GetSpriteCullOff();
    int32_t vx, vy, vw, vh, sx, sy, sw, sh;
    GR_GL_GetViewport(&vx, &vy, &vw, &vh);
    GR_GL_GetScissor(&sx, &sy, &sw, &sh);

    BindFramebufferChecked(destination->framebuffer);
    const int32_t flip = GR_GetRenderTargetFlip();
    // With sign 1 the viewport's y would be turned by the window height: a 256-high surface under
    // a 480-high window would start at 224 instead of 0. The old sign returns before the saved
    // viewport and scissor are set again.
    GR_SetRenderTargetFlip(-1);
    const float dw = static_cast<float>(destination->width), dh = static_cast<float>(destination->height);
    GR_View_SetMatricesForRect(0, 0, dw, dh, 0);
    GR_GL_SetViewport(0, 0, destination->width, destination->height);
    GR_GL_SetScissor(0, 0, destination->width, destination->height);
    GR_SetRenderTargetFlip(flip);

    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    const float positions[8] = {fx, fy, fx + fw, fy, fx + fw, fy + fh, fx, fy + fh};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Turns source pixels into 0..1 coordinates: sourceX = 64 and width = 32 on a 256-wide source
    // span 0.25 to 0.375.
    const float iw = 1.0f / static_cast<float>(source->width), ih = 1.0f / static_cast<float>(source->height);
    GR_Texture_DrawQuad(source, white, positions, sourceX * iw, sourceY * ih, (sourceX + width) * iw,
                        (sourceY + height) * ih);
    // The quad must be drawn while the destination and its viewport are still in force; flushed
    // later, it would land in the restored target.
    GR_Batch_Flush();

    GR_Transform_SetMatrices(&world, &view, &projection);
    GR_SetSpriteCullOff(cullOff);
    GR_GL_SetViewport(vx, vy, vw, vh);
    GR_GL_SetScissor(sx, sy, sw, sh);
    BindFramebufferChecked(RenderTarget_GetCurrentFramebuffer());
}

bool GR_GL_IsSurfaceFormatSupported(int32_t format)
{
    const GRCapabilities& caps = GR_GetCapabilities();
    switch (format)
    {
        case 6:
        case 11:
            return true;
        // The two-flag cases need the float capability and its RG counterpart: with half-float
        // surfaces but no half-float RG ones, 14 is accepted and 9 refused.
        case 9:
            return caps.halfFloatSurfaces && caps.halfFloatRGSurfaces;
        case 10:
            return caps.floatSurfaces && caps.floatRGSurfaces;
        case 12:
        case 13:
            return caps.rgSurfaces;
        case 14:
            return caps.halfFloatSurfaces;
        case 15:
            return caps.floatSurfaces;
        default:
            return false;
    }
}
