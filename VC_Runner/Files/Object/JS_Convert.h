// Conversions of the script object model: to primitive, to number, to string, to boolean and to
// 32-bit integers, the text form of numbers and the callability test.
//
// The conversions return 0 when done, 1 when no conversion is possible (the out value is left as
// each one says) and 2 when a byte-code exception became pending during a call they made (the
// caller returns at once).
#pragma once

#include <cstddef>
#include <cstdint>

struct RValue;
class QFLObject;

// Conversion hints (the kind numbers of the wanted result).
constexpr int32_t JS_HINT_NUMBER = 0;
constexpr int32_t JS_HINT_STRING = 1;
constexpr int32_t JS_HINT_INT32 = 7;
constexpr int32_t JS_HINT_INT64 = 10;

// True only for an object value whose object is a method object. Primitive kinds and unset give
// false; arrays, pointers, vec kinds, accessors and iterators report
// "unhandled type for JS_IsCallable %d" and give false.
bool JS_IsCallable(const RValue* value);

// True when the exponent bits are all ones (NaN or an infinity).
bool JS_IsNonFinite(double value);

// Primitives (real, string, undefined, int32, int64, null, bool, reference) are copied into `out`
// (reference taken); objects go through JS_Object_DefaultValue; an object value without an object
// gives null. Any other kind reports "unhandled type for F_JS_ToPrimitive (%d)" and returns 1.
int32_t F_JS_ToPrimitive(RValue* out, const RValue* value, int32_t hint);

// The primitive value of an object for a hint. Hints other than 0, 1, 7 and 10 become 1 for an
// object of class "Date", else 0.
// Number hints (0, 7, 10): the result of a callable "valueOf" when it is a primitive; otherwise
// NaN. String hint (1): the first primitive result of a callable "toString", then "valueOf";
// none gives 1 with `out` unchanged. A member of a kind that cannot be tested for callability
// reports "unhandled type for JS_IsCallable %d".
int32_t JS_Object_DefaultValue(QFLObject* object, RValue* out, int32_t hint);

// Converts a value to a number: a real, or an int64 for a hexadecimal text that does not fit 32 bits
// (or any hexadecimal text when `preferInt64` is set).
//   real, bool: the payload; int32, reference: the low 32 bits, signed; int64: as a real;
//   null, undefined: 0; objects: through F_JS_ToPrimitive with the number hint;
//   strings: blanks around the number are skipped; an empty or blank text is 0; "0x"/"0X" and hex
//   digits, "Infinity" with an optional sign, or what strtod reads from a text that begins with a
//   sign, a point or a digit. Anything left over, or nothing read, gives NaN.
// Arrays, pointers, vec kinds, accessors, iterators and unset leave `out` unwritten and return 0.
// Blanks are U+0009..U+000D, U+0020, U+00A0, U+2028 and, from U+00A1 on, the code points of the
// categories Zs, Zl, Zp, Cc, Cf, Cs, Co and Mc.
int32_t JS_ToNumber(RValue* out, const RValue* value, bool preferInt64);

// Converts a value to a string value. Numbers: "NaN", "Infinity", "-Infinity", "0" for either zero,
// else the shortest text of JS_NumberToText; strings as they are (reference taken); "undefined",
// "null", "true"/"false"; objects through F_JS_ToPrimitive with the string hint (1 when that gives
// no primitive: `out` stays unset); any other kind "[[unknown]]".
int32_t JS_ToString(RValue* out, const RValue* value);

// Truthiness: false for undefined, null, unset, false, a zero or NaN number, an empty string and an
// object value without an object; true for everything else.
bool JS_ToBoolean(const RValue* value);

// The number of JS_ToNumber taken modulo 2^32 (NaN and the infinities give 0): as a signed or an
// unsigned 32-bit integer. `out` is 0 when the conversion gives no number; the result is
// JS_ToNumber's, or 1 for a kind that has no number.
int32_t JS_ToInt32(int32_t* out, const RValue* value);
int32_t JS_ToUint32(uint32_t* out, const RValue* value);

// Writes the text of *value into the buffer: the shortest digits that read back as the same double
// when `precision` <= 0, else `precision` significant digits (correctly rounded), laid out as
// "NaN", "Infinity", "-Infinity", "0", "-0", plain decimals, or the exponent form ("1e+21",
// "1.5e-7") when the decimal exponent k (value = 0.digits x 10^k) is below -5 or above the digit
// count plus 20. Returns the end of the text (its terminating zero), or null when `size` is below
// max(precision, 0) + 10 or the text with its terminator does not fit.
char* JS_NumberToText(char* buffer, const double* value, int32_t precision, size_t size);
