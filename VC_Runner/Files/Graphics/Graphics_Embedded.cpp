/*
 * Reads alpha images out of one constant block, which starts with a count followed by 12-byte
 * records of width, height and data offset, and turns them into texture pages.
 */
#include "Graphics/Graphics_Embedded.h"

#include <cstring>

#include "Graphics/Graphics_TexturePage.h"

extern const uint8_t g_EmbeddedImageBlock[];
extern const uint32_t g_EmbeddedImageBlockSize;

namespace
{
uint32_t EmbeddedWord(uint32_t at)
{
    // Testing the offset first keeps the subtraction from wrapping; a word that does not fit reads
    // as 0.
    if (at > g_EmbeddedImageBlockSize || g_EmbeddedImageBlockSize - at < 4) return 0;
    uint32_t v;
    std::memcpy(&v, g_EmbeddedImageBlock + at, 4);
    return v;
}
} // namespace

int32_t Embedded_ImageCount()
{
    return static_cast<int32_t>(EmbeddedWord(0));
}

const uint8_t* Embedded_ImageAlpha(int32_t n, int32_t* width, int32_t* height)
{
    if (n < 1 || n > Embedded_ImageCount()) return nullptr;
    // Image 2, for example, has its record at 4 + 12 = 16.
    const uint32_t record = 4 + 12 * static_cast<uint32_t>(n - 1);
    const uint32_t w = EmbeddedWord(record), h = EmbeddedWord(record + 4), at = EmbeddedWord(record + 8);
    // Both factors are still unchecked here, so the product is taken in 64 bits.
    const uint64_t bytes = uint64_t{w} * h;
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || at > g_EmbeddedImageBlockSize ||
        bytes > g_EmbeddedImageBlockSize - at)
        return nullptr;
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return g_EmbeddedImageBlock + at;
}

int32_t Embedded_LoadImage(int32_t n)
{
    int32_t width = 0, height = 0;
    const uint8_t* alpha = Embedded_ImageAlpha(n, &width, &height);
    if (alpha == nullptr)
    {
        const uint8_t empty = 0;
        return GR_Texture_CreateFromAlpha8(1, 1, &empty);
    }
    return GR_Texture_CreateFromAlpha8(width, height, alpha);
}
