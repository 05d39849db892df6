/*
 * Turns a texture's encoded bytes into a GL texture, choosing the reader by the bytes' signature.
 * Creation only reads the header, so the size and format are known early; the pixels are decoded
 * or passed on later, when the texture is uploaded. GIF, PNG, QOI and JPEG are decoded to RGBA8
 * and share one upload path, raw images go to GL straight from the source bytes, and DDS, ASTC and
 * PVR stay compressed. The encoded bytes are kept by pointer and read again at each upload, so
 * they must outlive the texture's use of them. A failed upload is logged and returns false.
 */
#include "Graphics_API/CommonOpenGL/TexturesM_Upload.h"

#include <cstring>

#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/Image_Decode.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "host/GLTable.h"

using host::g_GL;

namespace
{
// These signatures are the first four file bytes read as a little-endian number: 47 49 46 38
// ("GIF8") becomes 0x38464947.
constexpr uint32_t kUploadMagicGIF = 0x38464947u;  // "GIF8"
constexpr uint32_t kUploadMagicPNG = 0x474E5089u;
constexpr uint32_t kUploadMagicQOI = 0x716F6966u;  // "fioq"
constexpr uint32_t kUploadMagicQOIZ = 0x716F7A32u; // "2zoq"
constexpr uint32_t kUploadMagicDDS = 0x20534444u;  // "DDS "

enum class UploadKind
{
    Unknown,
    Raw,
    GIF,
    PNG,
    QOI,
    JPEG,
    DDS,
    ASTC,
    PVR,
};

uint32_t UploadMagic(const CGLTexture* texture)
{
    uint32_t magic = 0;
    // Copied rather than read through a cast pointer, as an image inside a larger data block need
    // not start on a 4-byte boundary.
    if (texture->encodedBytes >= 4) std::memcpy(&magic, texture->encoded, 4);
    return magic;
}

UploadKind UploadKindOf(const CGLTexture* texture)
{
    const uint32_t magic = UploadMagic(texture);
    // Also covers a texture with null bytes, whose count is set to 0 at creation, so nothing below
    // touches the pointer.
    if (texture->encodedBytes < 4) return UploadKind::Unknown;
    if (magic == IMAGE_RAW_MAGIC) return UploadKind::Raw;
    if (magic == kUploadMagicGIF) return UploadKind::GIF;
    if (magic == kUploadMagicPNG) return UploadKind::PNG;
    if (magic == kUploadMagicQOI || magic == kUploadMagicQOIZ) return UploadKind::QOI;
    // JPEG fixes only its first three bytes, FF D8 FF; the fourth differs between JFIF (E0) and
    // Exif (E1) files, so it is masked off.
    if ((magic & 0xFFFFFFu) == 0xFFD8FFu) return UploadKind::JPEG;
    if (magic == kUploadMagicDDS) return UploadKind::DDS;
    if (magic == IMAGE_ASTC_MAGIC) return UploadKind::ASTC;
    // The PVR mark is not at the start but at offset 44, so 44 + 4 = 48 bytes must be there before
    // the compare.
    if (texture->encodedBytes >= 48 && std::memcmp(texture->encoded + 44, "PVR!", 4) == 0) return UploadKind::PVR;
    return UploadKind::Unknown;
}

// Errors GL reported before this upload belong to someone else's call.
void UploadClearGLErrors()
{
    // Stops after 16 reads, so a context that keeps reporting an error cannot hang the upload.
    for (int i = 0; i < 16 && g_GL.GetError() != GL_NO_ERROR; ++i)
    {
    }
}

// A compressed level; false (logged) when GL refuses it.
bool UploadCompressedLevel(int32_t level, uint32_t glFormat, int32_t width, int32_t height, uint64_t size,
                           const uint8_t* data)
{
    // The error queue is emptied first, so that the code read after the call speaks of this level
    // alone.
    UploadClearGLErrors();
    g_GL.CompressedTexImage2D(GL_TEXTURE_2D, level, glFormat, width, height, 0, static_cast<GLsizei>(size), data);
    const GLenum error = g_GL.GetError();
    if (error == GL_NO_ERROR) return true;
    g_ConsoleOutput.Output("UploadTexture: the device refused the compressed image 0x%04x (GL error 0x%04x)\n",
                           glFormat, error);
    return false;
}

// The shape the four decoders share: decode, then one RGBA8 level 0 and the mip step.
bool UploadDecoded(CGLTexture* texture, int32_t mipMode, uint8_t* pixels, int32_t width, int32_t height,
                   void (*release)(uint8_t*), const char* failure)
{
    // A failed decode ends here, before any GL call, so it creates no GL texture.
    if (pixels == nullptr)
    {
        g_ConsoleOutput.Output("%s", failure);
        return false;
    }
    Texture_BindWhiteFirst();
    Texture_UploadRGBA8(texture, mipMode, pixels, width, height);
    // GL has its own copy once the upload returns, so the decoder's buffer can go. `release` must
    // be the free function of the decoder that made it.
    release(pixels);
    return true;
}

bool UploadRaw(CGLTexture* texture, int32_t mipMode)
{
    int32_t width, height;
    uint32_t kind;
    // The header check also fills the size and kind, which hold nothing usable when it fails.
    if (!ReadRAWHeader(texture->encoded, texture->encodedBytes, &width, &height, &kind))
    {
        g_ConsoleOutput.Output("UploadTexture: the raw image's header does not match its bytes\n");
        return false;
    }
    const uint8_t* pixels = texture->encoded + IMAGE_RAW_HEADER_BYTES;
    texture->width = width;
    texture->height = height;
    Texture_GenerateAndBind(texture);
    if (kind == IMAGE_RAW_KIND_4444)
    {
        // Format 11 is the 16-bit form, 4 bits a channel. It returns without the mip step, which
        // works on RGBA8 pixels.
        texture->format = 11;
        g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, pixels);
        return true;
    }
    texture->format = 6;
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    Texture_MipStep(texture, mipMode, pixels);
    return true;
}

// Sends each stored mip level as it is, without decoding. The work is done on a copy of the image
// data, which every way out after a successful copy must free.
bool LoadTextureFromDDS(CGLTexture* texture)
{
    int32_t width, height, mips, format = texture->format, blockWidth = 0, blockHeight = 0;
    uint32_t dataBytes = 0;
    uint8_t* data = nullptr;
    if (ReadDDSHeader(texture->encoded, texture->encodedBytes, &width, &height, &mips, &format, &blockWidth,
                      &blockHeight))
        data = CopyDDSData(texture->encoded, texture->encodedBytes, &dataBytes);
    // Reached both for a header that cannot be read and for data that could not be copied.
    if (data == nullptr)
    {
        g_ConsoleOutput.Output("LoadTextureFromDDS: error occurred reading from DDS data");
        return false;
    }
    if (format != IMAGE_FORMAT_DDS_ASTC)
    {
        // DXT5 and BC7 have no format on OpenGL ES 2.
        g_ConsoleOutput.Output("LoadTextureFromDDS: DDS format %d cannot be uploaded on this device\n", format);
        FreeDDSData(data);
        return false;
    }
    // Every level must be there before the first is sent.
    const int32_t levels = mips > 1 ? mips : 1;
    uint64_t needed = 0;
    for (int32_t i = 0, w = width, h = height; i < levels; ++i, w = (w + 1) / 2, h = (h + 1) / 2)
        needed += Image_ASTCDataBytes(w, h, 1, blockWidth, blockHeight, 1);
    // With 4 x 4 blocks of 16 bytes, an 8 x 8 image of 4 levels needs 64 + 16 + 16 + 16 = 112
    // bytes. Testing the sum up front keeps the reads in the upload loop inside the copy.
    if (needed > dataBytes)
    {
        g_ConsoleOutput.Output("LoadTextureFromDDS: error occurred reading from DDS data");
        FreeDDSData(data);
        return false;
    }
    Texture_GenerateAndBind(texture);
    texture->width = width;
    texture->height = height;
    const uint32_t glFormat = Texture_ASTCGLFormat(blockWidth, blockHeight);
    const uint8_t* at = data;
    bool ok = true;
    for (int32_t i = 0, w = width, h = height; ok && i < levels; ++i, w = (w + 1) / 2, h = (h + 1) / 2)
    {
        const uint64_t size = Image_ASTCDataBytes(w, h, 1, blockWidth, blockHeight, 1);
        ok = UploadCompressedLevel(i, glFormat, w, h, size, at);
        at += size;
    }
    // Marked only when GL took the whole chain: a texture that lacks levels is incomplete for
    // mipmapped sampling.
    if (ok && levels > 1) texture->flags |= TEXTURE_FLAG_HAS_MIPS;
    FreeDDSData(data);
    return ok;
}

bool LoadTextureFromPVR(CGLTexture* texture)
{
    int32_t width, height;
    // PVRTC at 4 bits a pixel takes half a byte for each, so 256 x 256 needs 32768 bytes. The
    // product is made in 64 bits so that large sides cannot overflow it. The header test stands
    // first because it supplies the sides.
    if (!ReadPVRHeader(texture->encoded, texture->encodedBytes, &width, &height) ||
        static_cast<uint64_t>(width) * height / 2 > texture->encodedBytes - IMAGE_PVR_HEADER_BYTES)
    {
        g_ConsoleOutput.Output("UploadTexture: the PVR image's header does not match its bytes\n");
        return false;
    }
    texture->width = width;
    texture->height = height;
    texture->format = 6;
    Texture_GenerateAndBind(texture);
    return UploadCompressedLevel(0, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, width, height,
                                 static_cast<uint64_t>(width) * height / 2, texture->encoded + IMAGE_PVR_HEADER_BYTES);
}
} // namespace

uint32_t Texture_ASTCGLFormat(int32_t blockWidth, int32_t blockHeight)
{
    static constexpr struct
    {
        int32_t w, h;
        uint32_t format;
    } kFormats[] = {
        {4, 4, GL_COMPRESSED_RGBA_ASTC_4x4_KHR},     {5, 4, GL_COMPRESSED_RGBA_ASTC_5x4_KHR},
        {5, 5, GL_COMPRESSED_RGBA_ASTC_5x5_KHR},     {6, 5, GL_COMPRESSED_RGBA_ASTC_6x5_KHR},
        {6, 6, GL_COMPRESSED_RGBA_ASTC_6x6_KHR},     {8, 5, GL_COMPRESSED_RGBA_ASTC_8x5_KHR},
        {8, 6, GL_COMPRESSED_RGBA_ASTC_8x6_KHR},     {8, 8, GL_COMPRESSED_RGBA_ASTC_8x8_KHR},
        {10, 5, GL_COMPRESSED_RGBA_ASTC_10x5_KHR},   {10, 6, GL_COMPRESSED_RGBA_ASTC_10x6_KHR},
        {10, 8, GL_COMPRESSED_RGBA_ASTC_10x8_KHR},   {10, 10, GL_COMPRESSED_RGBA_ASTC_10x10_KHR},
        {12, 10, GL_COMPRESSED_RGBA_ASTC_12x10_KHR}, {12, 12, GL_COMPRESSED_RGBA_ASTC_12x12_KHR},
    };
    // The order of the sides matters: 5 x 4 is found, 4 x 5 is not. An unlisted block size is
    // logged and answered with the 12 x 12 format, so callers get no failure value to test.
    for (const auto& f : kFormats)
        if (f.w == blockWidth && f.h == blockHeight) return f.format;
    g_ConsoleOutput.Output("Unknown astc format found\n");
    return GL_COMPRESSED_RGBA_ASTC_12x12_KHR;
}

// Takes the bytes as arguments instead of reading them from the texture, so an ASTC image can be
// uploaded without being kept as the texture's encoded source.
bool Texture_UploadASTC(CGLTexture* texture, const uint8_t* bytes, uint32_t byteCount)
{
    ImageASTCHeader header;
    if (!ReadASTCHeader(bytes, byteCount, &header) || header.dataBytes > byteCount - IMAGE_ASTC_HEADER_BYTES)
    {
        g_ConsoleOutput.Output("UploadTexture: the ASTC image's header does not match its bytes\n");
        return false;
    }
    Texture_GenerateAndBind(texture);
    texture->width = header.width;
    texture->height = header.height;
    // Format 6 describes the texture to the rest of the layer; the GL storage itself stays
    // compressed.
    texture->format = 6;
    return UploadCompressedLevel(0, Texture_ASTCGLFormat(header.blockWidth, header.blockHeight), header.width,
                                 header.height, header.dataBytes, bytes + IMAGE_ASTC_HEADER_BYTES);
}

bool Texture_UploadEncoded(CGLTexture* texture, int32_t mipMode)
{
    int32_t w = -1, h = -1;
    switch (UploadKindOf(texture))
    {
        case UploadKind::Raw:
            return UploadRaw(texture, mipMode);
        case UploadKind::GIF:
        {
            uint8_t* pixels = ReadGIF(texture->encoded, texture->encodedBytes, &w, &h, true);
            return UploadDecoded(texture, mipMode, pixels, w, h, FreeGIF,
                                 "LoadTextureFromGIF :: a GIF error occured");
        }
        case UploadKind::PNG:
        {
            // A scalable PNG may come back from the decoder at another size than its header gives,
            // so the upload uses the decoder's `w` and `h`, not the texture's.
            const bool scalable = (texture->flags & TEXTURE_FLAG_KEEP_FULL_SIZE) == 0;
            uint8_t* pixels = LoadPNGFile(texture->encoded, texture->encodedBytes, &w, &h, scalable);
            return UploadDecoded(texture, mipMode, pixels, w, h, FreePNGFile,
                                 "LoadTextureFromPNG :: a PNG error occured");
        }
        case UploadKind::QOI:
        {
            uint8_t* pixels = DecodeQOI(texture->encoded, texture->encodedBytes, &w, &h);
            return UploadDecoded(texture, mipMode, pixels, w, h, FreeQOI,
                                 "LoadTextureFromQOIF :: a QOIF error occured");
        }
        case UploadKind::JPEG:
        {
            uint8_t* pixels = ReadJPEG(texture->encoded, texture->encodedBytes, &w, &h);
            return UploadDecoded(texture, mipMode, pixels, w, h, FreeJPEG,
                                 "LoadTextureFromJPEG :: a JPEG error occured");
        }
        case UploadKind::DDS:
            return LoadTextureFromDDS(texture);
        case UploadKind::ASTC:
            return Texture_UploadASTC(texture, texture->encoded, texture->encodedBytes);
        case UploadKind::PVR:
            return LoadTextureFromPVR(texture);
        case UploadKind::Unknown:
            break;
    }
    // An image under 4 bytes is reported as 00000000, as it has no signature to show.
    g_ConsoleOutput.Output("FAILED: Unknown texture format. %08x\n", UploadMagic(texture));
    return false;
}

// Reads headers only: no pixels are decoded and no GL call is made. Size and format are stored
// together at the end, so when the image is refused they keep their earlier values.
bool ReadTextureInfo(CGLTexture* texture)
{
    int32_t w = -1, h = -1;
    int32_t format = 6;
    bool ok = false;
    const uint8_t* bytes = texture->encoded;
    const uint32_t count = texture->encodedBytes;
    switch (UploadKindOf(texture))
    {
        case UploadKind::Raw:
        {
            uint32_t kind = 0;
            ok = ReadRAWHeader(bytes, count, &w, &h, &kind);
            format = kind == IMAGE_RAW_KIND_4444 ? 11 : 6;
            break;
        }
        case UploadKind::GIF:
            ok = GetGIFSize(bytes, count, &w, &h);
            break;
        case UploadKind::PNG:
            ok = GetPNGSize(bytes, count, &w, &h);
            break;
        case UploadKind::QOI:
            ok = GetQOISize(bytes, count, &w, &h);
            break;
        case UploadKind::JPEG:
            ok = GetJPEGSize(bytes, count, &w, &h);
            break;
        case UploadKind::DDS:
        {
            int32_t mips = 0;
            // The reader takes the format as input and output, so it starts from the one the
            // texture was created with.
            format = texture->format;
            ok = ReadDDSHeader(bytes, count, &w, &h, &mips, &format, nullptr, nullptr);
            if (ok)
            {
                texture->mipLevels = mips > 1 ? mips : 1;
                if (mips > 1) texture->flags |= TEXTURE_FLAG_OWN_MIPS;
            }
            break;
        }
        case UploadKind::ASTC:
        {
            ImageASTCHeader header;
            ok = ReadASTCHeader(bytes, count, &header);
            w = header.width;
            h = header.height;
            break;
        }
        case UploadKind::PVR:
            ok = ReadPVRHeader(bytes, count, &w, &h);
            break;
        case UploadKind::Unknown:
            break;
    }
    const int32_t largest = Image_GetMaxDimension();
    // The limit applies to each side on its own, not to the area.
    if (!ok || w <= 0 || h <= 0 || w > largest || h > largest) return false;
    texture->width = w;
    texture->height = h;
    texture->format = format;
    return true;
}

CGLTexture* CreateTextureFromImageData(const uint8_t* bytes, uint32_t byteCount, TextureInfo* info, int32_t format,
                                       uint32_t scalable)
{
    CGLTexture* texture = Texture_NewRecord(format);
    // Only the lowest bit of `scalable` counts. The flags are assigned here, before the header is
    // read, because a DDS image with mips adds its own flag there and a later assignment would
    // wipe it.
    texture->flags = (scalable & 1) != 0 ? 0 : TEXTURE_FLAG_KEEP_FULL_SIZE;
    texture->encoded = bytes;
    texture->encodedBytes = bytes != nullptr ? byteCount : 0;
    // The result is not tested: the caller gets a texture even for an unreadable image, with the
    // size its new record had.
    ReadTextureInfo(texture);
    if (info != nullptr)
    {
        info->width = static_cast<uint32_t>(texture->width);
        info->height = static_cast<uint32_t>(texture->height);
        info->bitsPerPixel = texture->format == 6 ? 32 : 16;
        info->reserved = 0;
        info->format = texture->format;
    }
    return texture;
}

// At most one flag comes back true, and it names the decoder whose free function the caller must
// use on the result. With all four false the pointer is null or belongs to the texture and must
// not be freed. The decoded size is not returned. The flag pointers are written before anything is
// tested, so none may be null.
uint8_t* GetTexturePixels(CGLTexture* texture, bool* decodedPNG, bool* decodedQOI, bool* decodedGIF,
                          bool* decodedJPEG)
{
    *decodedPNG = *decodedQOI = *decodedGIF = *decodedJPEG = false;
    if (texture == nullptr) return nullptr;
    if (texture->encoded == nullptr) return texture->pixels;
    int32_t w, h;
    uint8_t* pixels = nullptr;
    switch (UploadKindOf(texture))
    {
        case UploadKind::Raw:
        {
            uint32_t kind;
            if (!ReadRAWHeader(texture->encoded, texture->encodedBytes, &w, &h, &kind) || kind == IMAGE_RAW_KIND_4444)
                return nullptr;
            // Points into the encoded source itself, so a write through it would change what the
            // next upload sends.
            return const_cast<uint8_t*>(texture->encoded + IMAGE_RAW_HEADER_BYTES);
        }
        case UploadKind::PNG:
            // Decoded without scaling whatever the texture's flags say, so the pixels can differ
            // in size from those an upload sends.
            pixels = LoadPNGFile(texture->encoded, texture->encodedBytes, &w, &h, false);
            *decodedPNG = pixels != nullptr;
            return pixels;
        case UploadKind::QOI:
            pixels = DecodeQOI(texture->encoded, texture->encodedBytes, &w, &h);
            *decodedQOI = pixels != nullptr;
            return pixels;
        case UploadKind::GIF:
            pixels = ReadGIF(texture->encoded, texture->encodedBytes, &w, &h, true);
            *decodedGIF = pixels != nullptr;
            return pixels;
        case UploadKind::JPEG:
            pixels = ReadJPEG(texture->encoded, texture->encodedBytes, &w, &h);
            *decodedJPEG = pixels != nullptr;
            return pixels;
        case UploadKind::PVR:
            return nullptr;
        default:
            g_ConsoleOutput.Output("FAILED\n");
            return nullptr;
    }
}
