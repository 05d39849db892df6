#include "Graphics/Graphics_Colour.h"

#include <cmath>

uint8_t Colour_FloatToByte(double x)
{
    if (!(x > 0)) return 0;
    if (x > 1) x = 1;
    return static_cast<uint8_t>(x * 255.0);
}

uint32_t Colour_WithAlpha(uint32_t colour, uint32_t alpha)
{
    return (alpha << 24) | (colour & 0xFFFFFFu);
}

uint32_t GR_Colour_Merge(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const double mixed = ((a >> shift) & 255) * (1 - t) + ((b >> shift) & 255) * t;
        out |= (static_cast<uint32_t>(std::rint(mixed)) & 255u) << shift;
    }
    return out;
}
