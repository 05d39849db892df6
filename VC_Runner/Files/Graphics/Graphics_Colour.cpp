/*
 * Scales, masks and packs colour values, and hands blending on to Colour_Merge.
 */
#include "Graphics/Graphics_Colour.h"

#include <cmath>

#include "Extension/Extension_Colour.h"

uint8_t Colour_FloatToByte(double x)
{
    // The negated test also catches NaN, which fails every ordered comparison.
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
    return Colour_Merge(a, b, static_cast<float>(t));
}
