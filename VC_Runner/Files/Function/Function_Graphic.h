// What the graphics built-in families share: the array of reals they hand back (matrices, light
// records, fog and colour-mask arrays).
#pragma once

#include <cstdint>

struct RValue;

// result := a new array of `count` reals, element i the i-th variadic double.
void Array_CreateFromReals(RValue* result, int32_t count, ...);
// The same from `count` doubles in memory.
void Array_CreateFromRealList(RValue* result, int32_t count, const double* reals);
