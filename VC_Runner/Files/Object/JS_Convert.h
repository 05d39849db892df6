// Conversions of the script object model.
#pragma once

#include <cstdint>

struct RValue;

// True only for an object value whose object is a method object. Primitive kinds and unset give
// false; arrays, pointers, vec kinds, accessors and iterators report
// "unhandled type for JS_IsCallable %d" and give false.
bool JS_IsCallable(const RValue* value);

// Converts a value to a number (out: a real, or an int64 for a hexadecimal text that needs 64 bits
// or when `preferInt64` is set). Objects convert through their "valueOf" member. Returns 0 when
// done, 1 when not possible; arrays, pointers, vec kinds, accessors, iterators and unset leave the
// out value unwritten.
int32_t JS_ToNumber(RValue* out, const RValue* value, bool preferInt64);
