// Value conversions, the number parsers of script text, kind and reference-type names, and the
// value-to-text writer with its recursion guard.
#pragma once

#include <cstdint>

struct RValue;

// Strict number parsing: the whole text must be a number (off when the game options ask).
extern bool g_StrictNumberParsing;

// Each conversion raises a script error (KQError) for a value it cannot convert and then returns a
// neutral result (0, 0.0 or false) when errors are only being marked.
double RValue_ToReal(const RValue* value);
int32_t RValue_ToInt32(const RValue* value);
int64_t RValue_ToInt64(const RValue* value);
bool RValue_ToBool(const RValue* value);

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

// The visited list that guards value printing (and the JSON writer) against cycles.
void Code_VisitedAdd(const void* p);
void Code_VisitedRemove(const void* p);
bool Code_IsVisited(const void* p);

// Truncation of a double toward zero into int64 that saturates at the limits (NaN gives 0).
int64_t Real_TruncToInt64(double d);
// The same for int32.
int32_t Real_TruncToInt32(double d);
