// Colour conversions of the extension layer's colour family.
#pragma once

#include <cstdint>

// Per channel of two 0xBBGGRR colours: c1 (1 - amount) + c2 amount in single precision, rounded to
// the nearest integer with halves to even; only the low 8 bits of each channel are kept (amounts
// outside 0..1 extrapolate and wrap). The result has no alpha byte.
uint32_t Colour_Merge(uint32_t c1, uint32_t c2, float amount);
