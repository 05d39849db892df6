// The calling layer for compiled code. So far the callability test that the argument getters and
// `method` need, and the checked target read of compiled code.
#pragma once

#include <cstdint>

struct RValue;

// True for an object value whose object is a method object; for a real, int32, int64 or bool, or a
// script reference (type 0x1000005), true when its integer is >= 0 and names a built-in (below the
// built-in count) or an existing script (100000 + the index of a script record); false otherwise.
bool KQIsCallable(const RValue* value);

// Reads variable `slot` (element `arrayIndex`, ARRAY_INDEX_NONE for none) of the target (-3 the first
// active instance, 0..99999 the first instance of that object, >= 100000 the instance of that id)
// into `out`. A failed read raises the array index message, "Unable to find any instance for object
// index '%d' name '%s'" when no instance matched, or "Variable Get %d (%d, %d)".
bool Variable_GetOfTargetChecked(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out);
