/*
 * Implements an owned 32-bit pixel image with alpha in the top byte and rows packed without
 * padding, so pixel (x, y) is at y * width + x. It is filled from a TBitmap, a colour or another
 * image, then edited in place or converted back. Reset and Free manage the pixel block together
 * with m_valid, which most operations test before touching pixels. Background removal is a fixed
 * chain in which the later steps rely on the zero alpha written by the first.
 */
#include "Graphics/Graphics_Bitmap32.h"

#include <algorithm>
#include <cstring>

#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"

namespace
{
uint32_t* Bitmap32Allocate(int32_t w, int32_t h)
{
    // The factors are widened to size_t before multiplying, so the byte count is not computed in
    // 32 bits.
    return static_cast<uint32_t*>(
        MemoryManager::Allocate(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, __FILE__, __LINE__, false));
}

uint32_t Bitmap32Alpha(uint32_t p)
{
    return p >> 24;
}
} // namespace

CBitmap32::~CBitmap32()
{
    Free();
}

void CBitmap32::Free()
{
    MemoryManager::Free(m_pixels);
    // Clearing the pointer keeps a later Free, such as the one in the destructor, from releasing
    // the same block again.
    m_pixels = nullptr;
    m_valid = false;
}

void CBitmap32::Reset(int32_t w, int32_t h)
{
    Free();
    m_width = w;
    m_height = h;
    m_byteSize = w * h * 4;
    // The pixels are not given a value here; each caller overwrites the whole block straight
    // afterwards.
    m_pixels = Bitmap32Allocate(w, h);
    m_valid = true;
}

CBitmap32::CBitmap32(const CBitmap32& other)
{
    m_width = other.m_width;
    m_height = other.m_height;
    // Copying an invalid image takes over its dimensions but allocates nothing. A valid one gets
    // its own block, so the two can be changed independently.
    if (!other.m_valid) return;
    Reset(other.m_width, other.m_height);
    std::memcpy(m_pixels, other.m_pixels, static_cast<size_t>(m_byteSize));
}

CBitmap32::CBitmap32(const CBitmap32& source, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // A rectangle that does not fit is rejected, not clipped, and the new image stays without
    // pixels. With a source 10 wide and x = 6, a width of 4 is accepted (6 + 4 = 10) and 5 is not.
    if (!source.m_valid || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > source.m_width || y + h > source.m_height)
        return;
    Reset(w, h);
    // Rows are copied one by one because the source advances by its full width and the copy by w.
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(m_pixels + static_cast<size_t>(row) * w, source.m_pixels + static_cast<size_t>(y + row) * source.m_width + x,
                    static_cast<size_t>(w) * 4);
}

CBitmap32::CBitmap32(int32_t w, int32_t h, uint32_t colour)
{
    // Sizes below 1 are raised to 1, and the alpha of the colour is forced to opaque: 0x00123456
    // fills with 0xFF123456.
    Reset(std::max(w, 1), std::max(h, 1));
    std::fill(m_pixels, m_pixels + static_cast<size_t>(m_width) * m_height, colour | 0xFF000000u);
}

// The caller owns the returned object. It is returned even if the bitmap could not be used, in
// which case it holds no pixels.
CBitmap32* CBitmap32::CreateFromBitmap(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha)
{
    CBitmap32* result = new CBitmap32;
    if (keepAlpha)
        result->InitFromBitmapAlpha(bitmap, removeBackground, smoothEdges);
    else
        result->InitFromBitmap(bitmap, removeBackground, smoothEdges);
    return result;
}

void CBitmap32::InitFromBitmap(TBitmap* bitmap, bool removeBackground, bool smoothEdges)
{
    Free();
    if (bitmap == nullptr) return;
    TBitmap copy;
    TBitmap* from = bitmap;
    // Only formats 6 (3 bytes per pixel) and 7 (4 bytes) are read directly. Others go through the
    // copy, which must live as long as from points to it.
    if (bitmap->GetPixelFormat() != 6 && bitmap->GetPixelFormat() != 7)
    {
        copy.Assign(*bitmap);
        if (copy.GetPixelFormat() != 6 && copy.GetPixelFormat() != 7) return;
        from = &copy;
    }
    const int32_t w = from->GetWidth(), h = from->GetHeight();
    if (w <= 0 || h <= 0) return;
    const int32_t bytesPerPixel = from->GetPixelFormat() == 6 ? 3 : 4;
    Reset(w, h);
    for (int32_t y = 0; y < h; ++y)
    {
        const uint8_t* row = from->ScanLine(y);
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t* p = row + static_cast<size_t>(x) * bytesPerPixel;
            // The first byte lands in the lowest bits, so the bytes 0x10, 0x20, 0x30 give
            // 0xFF302010. A fourth source byte is ignored; every pixel starts opaque.
            m_pixels[static_cast<size_t>(y) * w + x] =
                p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 | 0xFF000000u;
        }
    }
    BackgroundSteps(removeBackground, smoothEdges);
}

void CBitmap32::InitFromBitmapAlpha(TBitmap* bitmap, bool removeBackground, bool smoothEdges)
{
    Free();
    // Other formats are refused rather than converted, and the image is left empty. Format 7 rows
    // are copied as they are, alpha included.
    if (bitmap == nullptr || bitmap->GetPixelFormat() != 7) return;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0) return;
    Reset(w, h);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(m_pixels + static_cast<size_t>(y) * w, bitmap->ScanLine(y), static_cast<size_t>(w) * 4);
    BackgroundSteps(removeBackground, smoothEdges);
}

void CBitmap32::BackgroundSteps(bool removeBackground, bool smoothEdges)
{
    if (!removeBackground) return;
    // The order matters: the two later steps look for zero alpha, which opaque images get only
    // from RemoveBackground.
    RemoveBackground();
    BleedColours();
    if (smoothEdges) SmoothEdges();
}

void CBitmap32::RemoveBackground()
{
    // The key colour is that of the bottom-left pixel: in a 4 by 3 image it is index 4 * 2 = 8.
    // Alpha is left out of the comparison, and storing the bare key sets the alpha of each match
    // to 0.
    const uint32_t key = m_pixels[static_cast<size_t>(m_width) * (m_height - 1)] & 0xFFFFFFu;
    for (size_t i = 0; i < static_cast<size_t>(m_width) * m_height; ++i)
        if ((m_pixels[i] & 0xFFFFFFu) == key) m_pixels[i] = key;
}

// Gives each fully transparent pixel the colour of its first visible neighbour, tried left, right,
// up, down, so that the key colour does not show at the edges when the image is filtered. Alpha
// stays 0, so a recoloured pixel never serves as a source and the colour spreads by one pixel
// only.
void CBitmap32::BleedColours()
{
    static constexpr int32_t kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
        {
            uint32_t& p = m_pixels[static_cast<size_t>(y) * m_width + x];
            if (Bitmap32Alpha(p) != 0) continue;
            for (const auto& n : kNeighbours)
            {
                const int32_t nx = x + n[0], ny = y + n[1];
                if (nx < 0 || ny < 0 || nx >= m_width || ny >= m_height) continue;
                const uint32_t q = m_pixels[static_cast<size_t>(ny) * m_width + nx];
                if (Bitmap32Alpha(q) == 0) continue;
                p = (p & 0xFF000000u) | (q & 0xFFFFFFu);
                break;
            }
        }
}

// Each transparent pixel takes 0x20 of alpha from every neighbour in the surrounding 3 by 3 block,
// clamped to the image. An opaque pixel touching three transparent ones ends at 255 - 3 * 32 =
// 159.
void CBitmap32::SmoothEdges()
{
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
        {
            if (Bitmap32Alpha(m_pixels[static_cast<size_t>(y) * m_width + x]) != 0) continue;
            for (int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, m_height - 1); ++ny)
                for (int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, m_width - 1); ++nx)
                {
                    uint32_t& q = m_pixels[static_cast<size_t>(ny) * m_width + nx];
                    // The test keeps the subtraction from wrapping around: 255 can drop seven
                    // times, to 31, and then stays.
                    if (Bitmap32Alpha(q) >= 0x20) q -= 0x20u << 24;
                }
        }
}

void CBitmap32::ApplyAlphaMask(const CBitmap32& mask)
{
    if (!m_valid || !mask.m_valid) return;
    // Only the overlap is masked; pixels beyond the mask keep their alpha.
    const int32_t w = std::min(m_width, mask.m_width), h = std::min(m_height, mask.m_height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            uint32_t& p = m_pixels[static_cast<size_t>(y) * m_width + x];
            const uint32_t m = mask.m_pixels[static_cast<size_t>(y) * mask.m_width + x];
            // The mask's brightness is the average of its three colour bytes, and its own alpha
            // plays no part. 0x00FF8000 gives (0 + 128 + 255) / 3 = 127, which lowers an alpha of
            // 200 to 127 but leaves 100 alone.
            const uint32_t grey = ((m & 255) + ((m >> 8) & 255) + ((m >> 16) & 255)) / 3;
            p = (p & 0xFFFFFFu) | std::min(Bitmap32Alpha(p), grey) << 24;
        }
}

void CBitmap32::Resize(int32_t w, int32_t h)
{
    if (!m_valid || w <= 0 || h <= 0 || (w == m_width && h == m_height)) return;
    uint32_t* resized = Bitmap32Allocate(w, h);
    // Nearest-pixel sampling with rounding down: going from width 2 to 4, columns 0 to 3 read
    // source columns 0, 0, 1, 1. The old block is still needed here and is freed only afterwards.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            resized[static_cast<size_t>(y) * w + x] =
                m_pixels[static_cast<size_t>(y * m_height / h) * m_width + static_cast<size_t>(x * m_width / w)];
    MemoryManager::Free(m_pixels);
    m_pixels = resized;
    m_width = w;
    m_height = h;
    m_byteSize = w * h * 4;
}

void CBitmap32::GetAlphaBounds(float* left, float* top, float* right, float* bottom) const
{
    *left = *top = *right = *bottom = 0;
    if (!m_valid) return;
    // The range starts inverted, so the first visible pixel sets all four edges, and x1 still at
    // -1 means there was none. The edges are inclusive: visible columns 2 to 5 give left 2 and
    // right 5. A fully transparent image gives four zeros, the same as a single visible pixel at
    // (0, 0).
    int32_t x0 = m_width, y0 = m_height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < m_height; ++y)
        for (int32_t x = 0; x < m_width; ++x)
            if (Bitmap32Alpha(m_pixels[static_cast<size_t>(y) * m_width + x]) != 0)
            {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return;
    *left = static_cast<float>(x0);
    *top = static_cast<float>(y0);
    *right = static_cast<float>(x1);
    *bottom = static_cast<float>(y1);
}

TBitmap* CBitmap32::ToBitmap() const
{
    if (!m_valid) return nullptr;
    // The caller owns the new bitmap. Format 7 is the one InitFromBitmapAlpha accepts, so the
    // pixels can be read back with their alpha.
    TBitmap* bitmap = new TBitmap;
    bitmap->SetPixelFormat(7);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    for (int32_t y = 0; y < m_height; ++y)
        std::memcpy(bitmap->ScanLine(y), m_pixels + static_cast<size_t>(y) * m_width, static_cast<size_t>(m_width) * 4);
    return bitmap;
}

uint32_t* CBitmap32::GetPixelBuffer(int32_t* byteSize) const
{
    // The size is optional. The pointer is to the image's own block, not a copy, and goes stale
    // when Free, Reset or a Resize replaces that block.
    if (byteSize != nullptr) *byteSize = m_byteSize;
    return m_pixels;
}
