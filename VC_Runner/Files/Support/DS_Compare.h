// The engine's value comparison, shared by the data-structure containers (searches, sorts, map keys)
// and the script runtime's relational operators.
#pragma once

#include <cstdint>

struct RValue;

// The data-structure precision (ds_set_precision): every container comparison passes it.
extern double g_DSPrecision;

// Compares two values: -1 (first less), 0 (equal), 1 (first greater) or -2 (not ordered: undefined
// against a number, a boolean, a struct or a reference). Numbers are equal within `precision`;
// strings compare by their bytes; a string against a number is converted first (a failed
// conversion gives 1). With `raiseErrors`, conversion failures and arrays used as numbers report
// script errors; an unset operand always does.
int32_t RValue_Compare(const RValue* first, const RValue* second, int32_t raiseErrors, double precision);
