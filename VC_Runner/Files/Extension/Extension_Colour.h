// The colour routines shared by the colour built-ins, the health bar, text drawing and the particle
// system. A colour value is 0xBBGGRR (red in the low byte); hue, saturation and value are on a
// 0..255 scale (hue 255 stands for 360 degrees). Arithmetic is in single precision where the
// results depend on it.
#pragma once

#include <cstdint>

// Per channel of two 0xBBGGRR colours: c1 (1 - amount) + c2 amount in single precision, rounded to
// the nearest integer with halves to even; only the low 8 bits of each channel are kept (amounts
// outside 0..1 extrapolate and wrap). The result has no alpha byte.
uint32_t Colour_Merge(uint32_t c1, uint32_t c2, float amount);
// x held to [0, 255] (NaN gives 0).
float Colour_Clamp255(float x);
// Hue, saturation and value of a colour on a 0..255 scale, in single precision, not rounded.
void Colour_ToHSV(uint32_t colour, float* hue, float* saturation, float* value);
// A colour from hue, saturation and value on a 0..255 scale (hue 255 wraps to red).
uint32_t Colour_HSVToRGB(float hue, float saturation, float value);
// (a << 16) | ((b & 255) << 8) | (c & 255); a is not masked.
uint32_t Colour_Pack(int32_t a, int32_t b, int32_t c);
// Three bytes in memory order b0, b1, b2 as (b0 << 16) | (b1 << 8) | b2: reading back what
// Colour_Pack stored low byte first reverses the order.
uint32_t Colour_FromBytes(const uint8_t* bytes);
// Per channel c1 c2 / 255, rounded down.
uint32_t Colour_Multiply(uint32_t c1, uint32_t c2);
