// Colour helpers of the drawing code: colour words have red in the low byte and alpha in the top.
#pragma once

#include <cstdint>

#include "Extension/Extension_Colour.h"

// x clamped to [0, 1] (NaN gives 0), times 255, truncated.
uint8_t Colour_FloatToByte(double x);
uint32_t Colour_WithAlpha(uint32_t colour, uint32_t alpha);
// Colour_Merge (Extension/Extension_Colour.h) with a double amount: per colour byte a (1 - t) +
// b t in single precision, halves to even, low 8 bits kept; the alpha byte is 0.
uint32_t GR_Colour_Merge(uint32_t a, uint32_t b, double t);
