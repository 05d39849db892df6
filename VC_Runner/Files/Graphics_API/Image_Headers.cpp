// The headers of the image kinds that are uploaded without decoding: DDS, ASTC, legacy PVR and the
// engine's raw image. A field is read only when its bytes are there.
#include <cstring>

#include "Graphics_API/Image_Decode.h"
#include "Platform/MemoryManager.h"

namespace
{
// Reads sizes and formats out of DDS, ASTC, legacy PVR and raw image headers, and copies the data
// that follows a DDS header. Each reader first checks the byte count and the magic or tag, then
// assembles little-endian fields byte by byte and passes the size through one shared range check.
// Output values may have been written before a later check fails, so they mean something only when
// the reader returns true. The functions keep no state of their own between calls.
uint32_t HeaderU32(const uint8_t* p)
{
    // Working on single bytes needs no alignment and gives the same value on any host. The casts
    // keep a top byte of 128 or more from being shifted into the sign of an int. Bytes 44 44 53 20
    // (hex) give 0x20534444.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Three bytes give at most 16777215, so the signed result is never negative.
int32_t HeaderU24(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16);
}

constexpr uint32_t kDDSMagic = 0x20534444u; // "DDS "
constexpr uint32_t kDDSFourCCDX10 = 0x30315844u;
constexpr uint32_t kDDSFourCCDXT5 = 0x35545844u;
// Unlike the other codes this is not four letters but all bits set.
constexpr uint32_t kDDSFourCCASTC = 0xFFFFFFFFu;
constexpr uint32_t kDXGIFormatBC7 = 98;
constexpr uint32_t kPVRTag = 0x21525650u; // "PVR!"

// The comparison is unsigned, so a field with its top bit set counts as too large instead of
// turning negative. Sizes that pass can be cast to int32_t unchanged.
bool HeaderSizeInRange(uint32_t width, uint32_t height)
{
    const uint32_t largest = static_cast<uint32_t>(Image_GetMaxDimension());
    return width > 0 && height > 0 && width <= largest && height <= largest;
}
} // namespace

bool ReadDDSHeader(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, int32_t* mipCount,
                   int32_t* format, int32_t* blockWidth, int32_t* blockHeight)
{
    // The length test comes first and covers all the fixed fields read below, the last of which
    // ends at byte 88.
    if (bytes == nullptr || byteCount < IMAGE_DDS_HEADER_BYTES || HeaderU32(bytes) != kDDSMagic ||
        HeaderU32(bytes + 4) != 124)
        return false;
    *height = static_cast<int32_t>(HeaderU32(bytes + 12));
    *width = static_cast<int32_t>(HeaderU32(bytes + 16));
    *mipCount = static_cast<int32_t>(HeaderU32(bytes + 28));
    if (HeaderU32(bytes + 76) != 32 || HeaderU32(bytes + 80) != 4) return false;
    // A mip count of 0 is accepted and handed on as it is. A stored 0xFFFFFFFF becomes -1 and is
    // refused.
    if (!HeaderSizeInRange(HeaderU32(bytes + 16), HeaderU32(bytes + 12)) || *mipCount < 0 || *mipCount > 32)
        return false;
    const uint32_t fourCC = HeaderU32(bytes + 84);
    if (fourCC == kDDSFourCCASTC)
    {
        *format = IMAGE_FORMAT_DDS_ASTC;
        // This kind carries its block size in header words that standard DDS files leave reserved.
        // 12 is the largest side of a 2D ASTC block.
        const uint32_t bw = HeaderU32(bytes + 32), bh = HeaderU32(bytes + 36);
        if (bw == 0 || bh == 0 || bw > 12 || bh > 12) return false;
        if (blockWidth != nullptr) *blockWidth = static_cast<int32_t>(bw);
        if (blockHeight != nullptr) *blockHeight = static_cast<int32_t>(bh);
        return true;
    }
    if (fourCC == kDDSFourCCDX10)
    {
        // The extension adds 20 bytes after the first 128, and its first word is the DXGI format.
        if (byteCount < IMAGE_DDS_DX10_HEADER_BYTES) return false;
        if (HeaderU32(bytes + 128) == kDXGIFormatBC7) *format = IMAGE_FORMAT_BC7;
        return true;
    }
    if (fourCC == kDDSFourCCDXT5)
    {
        *format = IMAGE_FORMAT_DXT5;
        return true;
    }
    return false;
}

// Only the length and the FourCC are looked at, not the magic, so the caller has to know that the
// bytes are a DDS image.
uint32_t Image_DDSHeaderBytes(const uint8_t* bytes, uint32_t byteCount)
{
    if (bytes == nullptr || byteCount < IMAGE_DDS_HEADER_BYTES) return 0;
    if (HeaderU32(bytes + 84) != kDDSFourCCDX10) return IMAGE_DDS_HEADER_BYTES;
    return byteCount >= IMAGE_DDS_DX10_HEADER_BYTES ? IMAGE_DDS_DX10_HEADER_BYTES : 0;
}

uint8_t* CopyDDSData(const uint8_t* bytes, uint32_t byteCount, uint32_t* dataBytes)
{
    *dataBytes = 0;
    const uint32_t header = Image_DDSHeaderBytes(bytes, byteCount);
    // A file that ends exactly at its header also gives null, so a zero-sized block is never
    // requested.
    if (header == 0 || byteCount <= header) return nullptr;
    *dataBytes = byteCount - header;
    uint8_t* copy = static_cast<uint8_t*>(MemoryManager::Allocate(*dataBytes, __FILE__, __LINE__, false));
    std::memcpy(copy, bytes + header, *dataBytes);
    return copy;
}

void FreeDDSData(uint8_t* data)
{
    MemoryManager::Free(data);
}

uint64_t Image_ASTCDataBytes(int32_t width, int32_t height, int32_t depth, int32_t blockWidth, int32_t blockHeight,
                             int32_t blockDepth)
{
    if (blockWidth <= 0 || blockHeight <= 0 || blockDepth <= 0 || width < 0 || height < 0 || depth < 0) return 0;
    // Rounds up, as a partly covered block is stored whole, at 16 bytes per block. For 100 x 50 x
    // 1 pixels in 8 x 8 x 1 blocks that is 13 columns by 7 rows, or 1456 bytes.
    const uint64_t columns = (static_cast<uint64_t>(width) + blockWidth - 1) / blockWidth;
    const uint64_t rows = (static_cast<uint64_t>(height) + blockHeight - 1) / blockHeight;
    const uint64_t layers = (static_cast<uint64_t>(depth) + blockDepth - 1) / blockDepth;
    return columns * rows * layers * 16;
}

bool ReadASTCHeader(const uint8_t* bytes, uint32_t byteCount, ImageASTCHeader* header)
{
    if (bytes == nullptr || byteCount < IMAGE_ASTC_HEADER_BYTES || HeaderU32(bytes) != IMAGE_ASTC_MAGIC) return false;
    header->blockWidth = bytes[4];
    header->blockHeight = bytes[5];
    header->blockDepth = bytes[6];
    header->width = HeaderU24(bytes + 7);
    header->height = HeaderU24(bytes + 10);
    header->depth = HeaderU24(bytes + 13);
    // A flat image has depth 1, so 0 is refused. Depth has no upper check here, unlike width and
    // height.
    if (header->blockWidth == 0 || header->blockHeight == 0 || header->blockDepth == 0 || header->depth == 0 ||
        !HeaderSizeInRange(static_cast<uint32_t>(header->width), static_cast<uint32_t>(header->height)))
        return false;
    // This is what the image needs, not what is present; comparing it with byteCount is left to
    // the caller.
    header->dataBytes = Image_ASTCDataBytes(header->width, header->height, header->depth, header->blockWidth,
                                            header->blockHeight, header->blockDepth);
    return true;
}

bool ReadPVRHeader(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height)
{
    if (bytes == nullptr || byteCount < IMAGE_PVR_HEADER_BYTES || HeaderU32(bytes + 44) != kPVRTag) return false;
    // Height is stored before width here, the reverse of the raw image's order.
    const uint32_t h = HeaderU32(bytes + 4), w = HeaderU32(bytes + 8);
    if (!HeaderSizeInRange(w, h)) return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

bool ReadRAWHeader(const uint8_t* bytes, uint32_t byteCount, int32_t* width, int32_t* height, uint32_t* kind)
{
    if (bytes == nullptr || byteCount < IMAGE_RAW_HEADER_BYTES || HeaderU32(bytes) != IMAGE_RAW_MAGIC) return false;
    const uint32_t w = HeaderU32(bytes + 4), h = HeaderU32(bytes + 8);
    if (!HeaderSizeInRange(w, h)) return false;
    *kind = HeaderU32(bytes + 12);
    // Kind 1 takes 2 bytes per pixel and any other kind 4. A 256 x 128 image of kind 1 needs 65536
    // bytes, so the file must have at least 65552. The 64-bit product keeps large sizes from
    // wrapping.
    const uint64_t pixelBytes = static_cast<uint64_t>(w) * h * (*kind == IMAGE_RAW_KIND_4444 ? 2 : 4);
    // The subtraction cannot wrap because the header length was checked above.
    if (pixelBytes > byteCount - IMAGE_RAW_HEADER_BYTES) return false;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}
