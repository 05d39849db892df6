// Value conversions, the number parsers of script text, kind and reference-type names, and the
// value-to-text writer with its recursion guard.
#pragma once

#include <cstdint>

struct RValue;
class IBuffer;

// Strict number parsing: the whole text must be a number (off when the game options ask).
extern bool g_StrictNumberParsing;

// Each conversion raises a script error (KQError) for a value it cannot convert and then returns a
// neutral result (0, 0.0 or false) when errors are only being marked.
double RValue_ToReal(const RValue* value);
int32_t RValue_ToInt32(const RValue* value);
int64_t RValue_ToInt64(const RValue* value);
bool RValue_ToBool(const RValue* value);
// Reals truncated to int64 (saturating), strings read as hexadecimal (null text: null), the 32-bit
// kinds sign-extended, int64 and pointer payloads, objects and array records as themselves.
void* RValue_ToPtr(const RValue* value);
// Strings: the CRC-32 of the text (0 without a record); undefined: 1; int32: sign-extended; every
// other kind its raw 64-bit payload (an unset value after "HASH argument is unset").
uint64_t RValue_ToHash(const RValue* value);

// "number", "string", "array", ... by the low 24 bits of the kind word; "struct" or "method" for an
// object value by its object kind; "unknown" for anything else.
const char* RValue_KindName(const RValue* value);
// The name of a reference type id ("unknown" when it is not one).
const char* Ref_TypeName(int32_t type);
// The type id of a reference type name, -1 when none.
int32_t Ref_TypeFromName(const char* name);

// Parsers of script number text: 0x.. hexadecimal, 0b.. binary, decimal; underscores separate digit
// groups (not for reals). True when a number was read (and, when strict, the whole text).
bool ParseInt32(const char* text, int32_t* out);
bool ParseInt64(const char* text, int64_t* out);
bool ParseReal(const char* text, double* out);
bool ParseBool(const char* text, bool* out);

// Parse, setting *failed to 1 on failure (and raising a script error when `report` is set); the
// number forms return what the parser stored even on failure.
double String_ToReal(const char* text, bool report, uint8_t* failed);
int64_t String_ToInt64(const char* text, bool report, uint8_t* failed);
bool String_ToBool(const char* text, bool report, uint8_t* failed);

// Appends the text of `value` to the buffer described by the three caller variables (cursor into
// the buffer, its base and capacity; the base is a memory-manager block that grows as needed). The
// text stays NUL-terminated.
void RValue_ToStringBuffer(char** cursor, char** base, int32_t* capacity, const RValue* value);

// The number value becomes a new string holding the string value's text repeated
// RValue_ToInt32(number) times (empty for 0 or less).
void String_Repeat(RValue* number, const RValue* string);

// Integer to text in a radix (see IntToRadixString).
char* VM_IntToString(int32_t value, char* buffer, int radix);

// An asset reference (kind ref, type 0x1000000 | asset type, the index) for an asset name; false
// and the real -1.0 when no asset has that name.
bool Code_AssetRefFromName(const char* name, RValue* out);

// Writes the value into the buffer: the whole kind word as u32, then real and bool as f64, a
// string's text as a string element (the empty text for a string without a record), an array's
// length as s32 followed by its elements (0 for a null array), ptr, int64 and ref payloads as u64,
// int32 as s32; other kinds write nothing more. An array met again inside itself, or nested deeper
// than RVALUE_SERIALISE_MAX_DEPTH, is written as an empty array there. False when the buffer
// refused a write or an array had to be cut.
bool RValue_Serialise(const RValue* value, IBuffer* buffer);
// Reads a value written by RValue_Serialise into a raw slot (what it held is not released). Only
// what can be stored comes back: a pointer's payload is skipped and gives undefined (no address is
// taken from a file), and so do the kinds that wrote nothing but a reference (struct, method,
// vectors, accessor, iterator). Array lengths are bounded by the bytes that remain and nesting by
// RVALUE_SERIALISE_MAX_DEPTH. False when something was refused (an array keeps its other
// elements, the refused ones undefined) or the record was truncated or malformed (an unknown kind
// word, a length beyond the data: the read stops there and the value is undefined).
bool RValue_Deserialise(RValue* value, IBuffer* buffer);
constexpr int32_t RVALUE_SERIALISE_MAX_DEPTH = 1000;

// The visited list that guards value printing (and the JSON writer) against cycles.
void Code_VisitedAdd(const void* p);
void Code_VisitedRemove(const void* p);
bool Code_IsVisited(const void* p);

// Truncation of a double toward zero into int64 that saturates at the limits (NaN gives 0).
int64_t Real_TruncToInt64(double d);
// The same for int32.
int32_t Real_TruncToInt32(double d);
// A double rounded to single precision as IEEE 754 rounds it, values beyond the float range
// becoming infinite (or the largest float, within half its last place) without an out-of-range
// conversion.
float Real_ToFloat(double d);
