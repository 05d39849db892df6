// Texture upload from kept encoded images: a texture made over encoded bytes (PNG, QOI, GIF, JPEG,
// DDS, ASTC, legacy PVR or the engine's raw image) reads its size from the header when it is made
// and becomes a GL texture at its first bind, decoded here or handed to GL as compressed blocks.
// Sizes from headers are checked against the bytes present before anything reaches GL; an image
// that cannot be uploaded is logged and the texture is not counted as uploaded.
#pragma once

#include <cstdint>

class CGLTexture;
struct TextureInfo;

// A texture over `bytes` (not copied) for a lazy upload; keep-full-size unless bit 0 of
// `scalable` is set. The info receives the header's size, 32 or 16 bits per pixel and the format.
CGLTexture* CreateTextureFromImageData(const uint8_t* bytes, uint32_t byteCount, TextureInfo* info, int32_t format,
                                       uint32_t scalable);
// Width, height, mip levels and format from the kept bytes' header; false when there is no
// readable header of a known kind.
bool ReadTextureInfo(CGLTexture* texture);
// CPU pixels for read-back: the texture's own, a raw image's (null for the 16-bit kind), or the
// image decoded again at full size with the out flag of the decoder whose free releases them set.
uint8_t* GetTexturePixels(CGLTexture* texture, bool* decodedPNG, bool* decodedQOI, bool* decodedGIF,
                          bool* decodedJPEG);

// The upload of the kept bytes (step 4 of UploadTexture), the GL texture made and bound; false
// when nothing could be uploaded.
bool Texture_UploadEncoded(CGLTexture* texture, int32_t mipMode);
// Level 0 of an ASTC file image into a new GL texture; false (logged) when the header or the data
// is short or GL refuses the blocks.
bool Texture_UploadASTC(CGLTexture* texture, const uint8_t* bytes, uint32_t byteCount);
// The GL format of an ASTC block size ("Unknown astc format found" and 12x12 for any other).
uint32_t Texture_ASTCGLFormat(int32_t blockWidth, int32_t blockHeight);
