#include "Graphics/Graphics_Colour.h"

#include <cmath>

#include "Extension/Extension_Colour.h"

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
    return Colour_Merge(a, b, static_cast<float>(t));
}

float Colour_Clamp255(float x)
{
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
    if (s != 0.0f)
    {
        if (r == max)
            h = (g - b) * 60.0f / delta;
        else if (g == max)
            h = (b - r) * 60.0f / delta + 120.0f;
        else
            h = (r - g) * 60.0f / delta + 240.0f;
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
            default:
                red = v;
                green = p;
                blue = q;
                break;
        }
    }
    auto byte = [](float c) { return static_cast<uint32_t>(Colour_Clamp255(std::trunc(c * 255.0f + 0.5f))); };
    return byte(red) | byte(green) << 8 | byte(blue) << 16;
}
