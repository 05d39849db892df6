/*
 * Blends, multiplies, packs and converts colours held as 8-bit channels in one integer. The merge,
 * multiply and HSV functions work from the low byte up, with red lowest in the HSV pair, while
 * Colour_Pack and Colour_FromBytes put their first channel at bits 16 to 23. Hue, saturation and
 * value all run from 0 to 255, so the output of Colour_ToHSV can go straight into Colour_HSVToRGB.
 */
#include "Extension/Extension_Colour.h"

#include <cmath>

// An amount of 0 gives c1 and 1 gives c2; bits above the third channel are dropped.
uint32_t Colour_Merge(uint32_t c1, uint32_t c2, float amount)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift <= 16; shift += 8)
    {
        const float a = static_cast<float>((c1 >> shift) & 0xFF),
                    b = static_cast<float>((c2 >> shift) & 0xFF);
        const float v = std::fma(b, amount, a * (1.0f - amount));
        // Rounds by the current mode, by default ties to even: halfway between 0 and 255 is 127.5,
        // which gives 128. Results outside a byte wrap: 0 and 200 with amount 2 make 400, stored
        // as 144.
        const float r = std::nearbyint(v);
        // Far outside the byte range only the low bits matter; NaN gives 0.
        const int64_t rounded = std::isfinite(r) && std::fabs(r) < 9.0e18f ? static_cast<int64_t>(r) : 0;
        out |= (static_cast<uint32_t>(rounded) & 0xFFu) << shift;
    }
    return out;
}

float Colour_Clamp255(float x)
{
    // Written as a negated comparison so that NaN also gives 0.
    if (!(x > 0.0f)) return 0.0f;
    return x > 255.0f ? 255.0f : x;
}

void Colour_ToHSV(uint32_t colour, float* hue, float* saturation, float* value)
{
    const float r = static_cast<float>(colour & 255) / 255.0f;
    const float g = static_cast<float>((colour >> 8) & 255) / 255.0f;
    const float b = static_cast<float>((colour >> 16) & 255) / 255.0f;
    const float max = std::fmax(r, std::fmax(g, b));
    const float min = std::fmin(r, std::fmin(g, b));
    const float delta = max - min;
    const float s = max == 0.0f ? 0.0f : delta / max;
    float h = 0.0f;
    // A non-zero saturation means delta is non-zero, so the divisions are defined; greys and black
    // keep hue 0.
    if (s != 0.0f)
    {
        if (r == max)
            h = (g - b) * 60.0f / delta;
        else if (g == max)
            h = (b - r) * 60.0f / delta + 120.0f;
        else
            h = (r - g) * 60.0f / delta + 240.0f;
        // Happens when red is largest and blue exceeds green: 0xFF00FF gives -60, then 300
        // degrees, returned as 212.5.
        if (h < 0.0f) h += 360.0f;
    }
    *hue = Colour_Clamp255(h * 255.0f / 360.0f);
    *saturation = Colour_Clamp255(s * 255.0f);
    *value = Colour_Clamp255(max * 255.0f);
}

uint32_t Colour_HSVToRGB(float hue, float saturation, float value)
{
    const float s = saturation / 255.0f, v = value / 255.0f;
    float red = v, green = v, blue = v;
    if (s != 0.0f)
    {
        float e = hue * 360.0f / 255.0f;
        // Hue 255 is a full turn and folds back to sector 0. Hue 85 is 120 degrees, so e is 2:
        // sector 2 with f 0, pure green at full saturation.
        e = e == 360.0f ? 0.0f : e / 60.0f;
        const int32_t sector = static_cast<int32_t>(e);
        const float f = e - static_cast<float>(sector);
        const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
        switch (sector)
        {
            case 0:
                red = v;
                green = t;
                blue = p;
                break;
            case 1:
                red = q;
                green = v;
                blue = p;
                break;
            case 2:
                red = p;
                green = v;
                blue = t;
                break;
            case 3:
                red = p;
                green = q;
                blue = v;
                break;
            case 4:
                red = t;
                green = p;
                blue = v;
                break;
            // Sector 5, and also hues outside the normal range.
            default:
                red = v;
                green = p;
                blue = q;
                break;
        }
    }
    // Adding 0.5 before truncating rounds halves up: 0.5 becomes 128. The clamp keeps a channel
    // from spilling into its neighbour.
    auto byte = [](float c) { return static_cast<uint32_t>(Colour_Clamp255(std::trunc(c * 255.0f + 0.5f))); };
    return byte(red) | byte(green) << 8 | byte(blue) << 16;
}

uint32_t Colour_Pack(int32_t a, int32_t b, int32_t c)
{
    // b and c are cut to 8 bits, but a is not, so its higher bits reach the top byte. Pack(1, 2,
    // 3) gives 0x010203.
    return (static_cast<uint32_t>(a) << 16) | ((static_cast<uint32_t>(b) & 255u) << 8) |
           (static_cast<uint32_t>(c) & 255u);
}

uint32_t Colour_FromBytes(const uint8_t* bytes)
{
    // Reads exactly three bytes, the first one highest: 0x11, 0x22, 0x33 give 0x112233.
    return (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) | bytes[2];
}

uint32_t Colour_Multiply(uint32_t c1, uint32_t c2)
{
    // The floor matches the integer division of the other two channels: 128 times 128 gives 64.25,
    // stored as 64. A channel of 255 leaves the other colour's channel unchanged.
    const uint32_t red =
        static_cast<uint32_t>(std::floor(static_cast<double>(c1 & 255) * (c2 & 255) / 255.0));
    const uint32_t green = ((c1 >> 8) & 255) * ((c2 >> 8) & 255) / 255;
    const uint32_t blue = ((c1 >> 16) & 255) * ((c2 >> 16) & 255) / 255;
    return red | green << 8 | blue << 16;
}
