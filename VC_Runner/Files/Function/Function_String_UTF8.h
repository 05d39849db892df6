// UTF-8 helpers used across the engine (fonts, text, file names).
#pragma once

#include <cstdint>

// Decodes the character at *cursor by its first byte and advances the cursor by 1 to 4 bytes.
// Continuation bits are not checked, but decoding never steps over the text's terminating zero.
uint32_t UTF8_DecodeChar(const char** cursor);

// The position of the last character of the text equal to code point a or b, scanning backwards
// from the terminating zero (which is tested first, so a or b of 0 finds the end); null when neither
// occurs or the text is null.
const char* UTF8_FindLastOf(const char* text, uint32_t a, uint32_t b);
