#include "Extension/Extension_Colour.h"

#include <cmath>

uint32_t Colour_Merge(uint32_t c1, uint32_t c2, float amount)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8)
    {
        const float a = static_cast<float>((c1 >> shift) & 0xFF), b = static_cast<float>((c2 >> shift) & 0xFF);
        const float v = std::fma(b, amount, a * (1.0f - amount));
        const int64_t rounded = static_cast<int64_t>(std::nearbyint(v));
        out |= (static_cast<uint32_t>(rounded) & 0xFFu) << shift;
    }
    return out;
}
