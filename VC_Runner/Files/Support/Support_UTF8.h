// UTF-8 helpers used across the engine (fonts, text, file names, the string built-ins).
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes the character at *cursor by its first byte and advances the cursor by 1 to 4 bytes.
// Continuation bits are not checked, but decoding never steps over the text's terminating zero.
uint32_t UTF8_DecodeChar(const char** cursor);

// Writes code point c (taken as unsigned 32-bit) as 1 to 4 bytes and advances the cursor: below
// 0x80 one byte (0 writes a single zero byte), below 0x800 two, below 0x10000 three (surrogates
// included), otherwise four, bits above bit 20 being dropped. The caller provides room for 4 bytes.
void UTF8_EncodeChar(char** cursor, uint32_t c);

// The number of characters of the text: its bytes that are not continuation bytes (10xxxxxx).
// Null counts as empty.
int32_t UTF8_Length(const char* text);
// The same for the first `bytes` bytes of a text (zero bytes inside count as characters).
int32_t UTF8_LengthBytes(const char* text, size_t bytes);

// The position of the last character of the text equal to code point a or b, scanning backwards
// from the terminating zero (which is tested first, so a or b of 0 finds the end); null when neither
// occurs or the text is null.
const char* UTF8_FindLastOf(const char* text, uint32_t a, uint32_t b);

// 1 when the character at p is white space: U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+180E, U+2000 to U+200D, U+2028, U+2029, U+202F, U+205F, U+2060, U+3000 and U+FEFF; else 0.
int UTF8_IsWhitespace(const char* p);
