/*
 * Keeps each bitmap as one block, a header followed by pixel rows, and converts between header
 * words and object fields. The setters change only the fields, and ScanLine makes the block from
 * them when a row is first asked for. Assign and Attach go the other way and read fields back from
 * a header. An image holds a finished 32-bit block and gives each requested frame its own copy,
 * because bitmap and image both free their block on destruction.
 */
#include "Platform/TBitmap.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace
{
// Copying bytes puts no alignment demand on the address. The word is in the machine's own byte
// order, which TBitmapU32 reads back the same way.
void TBitmapPutU32(uint8_t* at, uint32_t v)
{
    std::memcpy(at, &v, 4);
}

uint32_t TBitmapU32(const uint8_t* at)
{
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

// Maps a header's bit count to a format: 24 gives 6, while 32 and any count not listed, 0
// included, give 7.
int32_t TBitmapFormatOfBits(uint16_t bits)
{
    switch (bits)
    {
        case 1:
            return 1;
        case 4:
            return 2;
        case 8:
            return 3;
        case 15:
            return 4;
        case 16:
            return 5;
        case 24:
            return 6;
        default:
            return 7;
    }
}

uint8_t* TBitmapAllocate(size_t bytes)
{
    return static_cast<uint8_t*>(MemoryManager::Allocate(bytes, __FILE__, __LINE__, true));
}
} // namespace

// A width of 16 gives 2, 8, 16, 32, 32, 48 and 64 bytes for formats 1 to 7.
int32_t TBitmap_Stride(int32_t format, int32_t width)
{
    switch (format)
    {
        case 1:
            return width / 8;
        case 2:
            return width / 2;
        case 3:
            return width;
        case 4:
        case 5:
            return 2 * width;
        case 6:
            return 3 * width;
        default:
            return 4 * width;
    }
}

TBitmap::~TBitmap()
{
    MemoryManager::Free(m_block);
}

void TBitmap::RecomputeStride()
{
    m_stride = TBitmap_Stride(m_format, m_width);
    ++m_changes;
}

void TBitmap::SetWidth(int32_t width)
{
    m_width = width;
    RecomputeStride();
}

void TBitmap::SetHeight(int32_t height)
{
    m_height = height;
    RecomputeStride();
}

void TBitmap::SetPixelFormat(int32_t format)
{
    m_format = format;
    RecomputeStride();
}

uint8_t* TBitmap::ScanLine(int32_t row, int32_t* stride)
{
    if (m_block == nullptr)
    {
        // A negative height or stride counts as zero, so the block has room for at least the
        // header. A 4 by 3 bitmap of format 7 has a stride of 16 and gets 48 + 52 = 100 bytes.
        const int64_t rows = static_cast<int64_t>(m_height > 0 ? m_height : 0) * (m_stride > 0 ? m_stride : 0);
        m_dataSize = static_cast<int32_t>(rows + TBITMAP_HEADER_BYTES);
        m_block = TBitmapAllocate(static_cast<size_t>(m_dataSize));
        TBitmapPutU32(m_block + 8, TBITMAP_HEADER_BYTES);
        m_pixels = m_block + TBITMAP_HEADER_BYTES;
    }
    if (stride != nullptr) *stride = m_stride;
    return m_pixels + static_cast<int64_t>(m_stride) * row;
}

void TBitmap::Assign(const TBitmap& source)
{
    MemoryManager::Free(m_block);
    m_block = m_pixels = nullptr;
    m_dataSize = 0;
    m_width = source.m_width;
    m_height = source.m_height;
    if (source.m_block != nullptr && source.m_dataSize >= TBITMAP_HEADER_BYTES)
    {
        m_dataSize = source.m_dataSize;
        m_block = TBitmapAllocate(static_cast<size_t>(m_dataSize));
        std::memcpy(m_block, source.m_block, static_cast<size_t>(m_dataSize));
        // The pixels lie at the header's offset from the block's start.
        uint32_t offset = TBitmapU32(m_block + 8);
        // The size test above guarantees 52 bytes, so this fallback stays inside the block.
        if (offset > static_cast<uint32_t>(m_dataSize)) offset = TBITMAP_HEADER_BYTES;
        m_pixels = m_block + offset;
        uint16_t bits;
        std::memcpy(&bits, m_block + 26, 2);
        m_width = static_cast<int32_t>(TBitmapU32(m_block + 16));
        m_format = TBitmapFormatOfBits(bits);
        m_stride = TBitmap_Stride(m_format, m_width);
    }
    ++m_changes;
}

// Size, format and stride stay, so the next ScanLine makes a new block from them.
void TBitmap::FreeImage()
{
    MemoryManager::Free(m_block);
    m_block = m_pixels = nullptr;
    ++m_changes;
}

// The block must come from MemoryManager, which later frees it, and must reach past the height
// word at bytes 20 to 23.
void TBitmap::Attach(uint8_t* block, int32_t size)
{
    MemoryManager::Free(m_block);
    m_block = block;
    m_dataSize = size;
    uint32_t offset = TBitmapU32(block + 8);
    if (offset > static_cast<uint32_t>(size)) offset = TBITMAP_HEADER_BYTES;
    m_pixels = block + offset;
    m_width = static_cast<int32_t>(TBitmapU32(block + 16));
    m_height = static_cast<int32_t>(TBitmapU32(block + 20));
    m_format = 7;
    m_stride = 4 * m_width;
}

TBitmapImage::~TBitmapImage()
{
    MemoryManager::Free(m_block);
}

TBitmapImage* TBitmapImage::FromPixels(const uint8_t* rgba, int32_t width, int32_t height)
{
    TBitmapImage* image = new TBitmapImage;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    image->m_blockSize = static_cast<int32_t>(pixels + TBITMAP_HEADER_BYTES);
    image->m_block = TBitmapAllocate(static_cast<size_t>(image->m_blockSize));
    uint8_t* b = image->m_block;
    TBitmapPutU32(b + 8, TBITMAP_HEADER_BYTES);
    // The info header starts at byte 12 with its own size, 40, and so ends at 52, where the pixels
    // begin.
    TBitmapPutU32(b + 12, 40);
    TBitmapPutU32(b + 16, static_cast<uint32_t>(width));
    TBitmapPutU32(b + 20, static_cast<uint32_t>(height));
    const uint16_t planes = 1, bits = 32;
    std::memcpy(b + 24, &planes, 2);
    std::memcpy(b + 26, &bits, 2);
    TBitmapPutU32(b + 28, 0);
    std::memcpy(b + TBITMAP_HEADER_BYTES, rgba, pixels);
    return image;
}

TBitmap* TBitmapImage::GetFrame(int32_t n) const
{
    if (n < 0 || n >= m_frameCount) return nullptr;
    uint8_t* copy = TBitmapAllocate(static_cast<size_t>(m_blockSize));
    std::memcpy(copy, m_block, static_cast<size_t>(m_blockSize));
    TBitmap* bitmap = new TBitmap;
    bitmap->Attach(copy, m_blockSize);
    return bitmap;
}
