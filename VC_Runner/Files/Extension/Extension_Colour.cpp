#include "Extension/Extension_Colour.h"

#include <cmath>

uint32_t Colour_Merge(uint32_t c1, uint32_t c2, float amount)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8)
    {
        const float a = static_cast<float>((c1 >> shift) & 0xFF),
                    b = static_cast<float>((c2 >> shift) & 0xFF);
        const float v = std::fma(b, amount, a * (1.0f - amount));
        const float r = std::nearbyint(v);
        // Far outside the byte range only the low bits matter; NaN gives 0.
        const int64_t rounded = std::isfinite(r) && std::fabs(r) < 9.0e18f ? static_cast<int64_t>(r) : 0;
        out |= (static_cast<uint32_t>(rounded) & 0xFFu) << shift;
    }
    return out;
}
