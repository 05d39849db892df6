// Colour helpers of the drawing code: colour words have red in the low byte and alpha in the top.
#pragma once

#include <cstdint>

// x clamped to [0, 1] (NaN gives 0), times 255, truncated.
uint8_t Colour_FloatToByte(double x);
uint32_t Colour_WithAlpha(uint32_t colour, uint32_t alpha);
// Colour_Merge (Extension/Extension_Colour.h) with a double amount: per colour byte a (1 - t) +
// b t in single precision, halves to even, low 8 bits kept; the alpha byte is 0.
uint32_t GR_Colour_Merge(uint32_t a, uint32_t b, double t);
// x held to [0, 255] (NaN gives 0).
float Colour_Clamp255(float x);
// Hue, saturation and value of a colour on a 0..255 scale, in single precision, not rounded.
void Colour_ToHSV(uint32_t colour, float* hue, float* saturation, float* value);
// A colour from hue, saturation and value on a 0..255 scale (hue 255 wraps to red).
uint32_t Colour_HSVToRGB(float hue, float saturation, float value);
