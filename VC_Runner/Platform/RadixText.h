// Integer to text in any radix from 2 to 36.
#pragma once

#include <cstdint>

// Room for the longest result: '-', 32 binary digits and the NUL.
constexpr int kRadixTextMax = 34;

// Writes the value's digits in the radix (lower-case letters above 9, a leading '-' for negative
// values) and a NUL into `buffer` (at least kRadixTextMax bytes); any radix outside 2 to 36 gives an
// empty text. Returns `buffer`.
char* IntToRadixString(int32_t value, char* buffer, int radix);
