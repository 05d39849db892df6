// The number parsers of script text.
#pragma once

#include <cstdint>

// Strict number parsing: the whole text must be a number (off when the game options ask).
extern bool g_StrictNumberParsing;
void Code_SetStrictNumberParsing(bool strict);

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
