// The GL back end's pixel services: reading pixels back from the screen, from a surface and from
// any texture; writing a block of pixels into a texture; copying a rectangle of one surface into
// another on the GPU; and which surface formats the device can render to. Every operation flushes
// the vertex batch first so that pending drawing is in the target. Returned pixel blocks come from
// the memory manager (width x height x bytes per pixel, rows packed); the caller frees them.
#pragma once

#include <cstdint>

class CGLTexture;
struct RValue;

// The rectangle of the current render target (window coordinates, y down), top row first; the
// target's format goes to *format when given. Null when nothing can be read.
uint8_t* GR_Screen_ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t* format);
// One pixel of the current target as a colour word (RGBA8 targets); false and 0 when none was read.
bool GR_Screen_GetPixel(int32_t x, int32_t y, RValue* value);
// The rectangle clipped to the texture (outside it stays zero). Textures loaded at reduced size, or
// without a GL texture, answer from their full-size source. Null when nothing can be read or GL
// refuses the read.
uint8_t* GR_Texture_ReadPixels(CGLTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// The rectangle of a surface texture, rows in GL order; null when GL refuses the read.
uint8_t* GR_Surface_ReadPixels(CGLTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Surfaces have no CPU-side pixel copy here.
uint8_t* GR_Surface_GetCPUPixels(CGLTexture* texture);
bool GR_Surface_SetCPUPixels(CGLTexture* texture, const uint8_t* pixels);
// Writes width x height pixels (the texture's format) at (x, y), clipped to the texture.
void GR_Texture_UploadSubImage(const uint8_t* pixels, CGLTexture* texture, int32_t x, int32_t y, int32_t width,
                               int32_t height);
// The same without drawing what is pending first: for a region that no pending vertex samples (a
// glyph-cache cell not drawn since the batch began), so the batch goes on across the upload.
void GR_Texture_UploadSubImageKeepBatch(const uint8_t* pixels, CGLTexture* texture, int32_t x, int32_t y,
                                        int32_t width, int32_t height);
// Draws the source rectangle into the destination at (x, y); matrices, viewport, scissor and the
// render target are as they were afterwards.
void GR_Surface_CopyPart(CGLTexture* destination, int32_t x, int32_t y, CGLTexture* source, int32_t sourceX,
                         int32_t sourceY, int32_t width, int32_t height);
bool GR_GL_IsSurfaceFormatSupported(int32_t format);
