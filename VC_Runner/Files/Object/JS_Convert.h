// Conversions of the script object model.
#pragma once

#include <cstddef>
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

// Converts a value to a string value. Numbers as JS_NumberToText gives them ("NaN", "Infinity",
// "-Infinity", "0" for either zero), strings as they are, "undefined", "null", "true"/"false",
// objects through their "toString" (else "valueOf") method when that gives a primitive; any other
// kind "[[unknown]]". Returns 0 when done, 1 when the object gives no primitive (out stays unset),
// 2 when a byte-code exception became pending.
int32_t JS_ToString(RValue* out, const RValue* value);

// Writes the text of a number into the buffer: the shortest digits that read back as the same
// double when `precision` <= 0, else `precision` significant digits; exponent form ("1e+21",
// "1e-7") below 1e-6 and from 1e21 up. Null when the buffer is too small.
char* JS_NumberToText(char* buffer, double value, int32_t precision, size_t size);
