// Base64 conversion (standard alphabet, '=' padding, no line breaks) into caller-provided buffers.
#pragma once

#include <cstdint>

// Writes the 4 * ceil(n / 3) characters of the encoding and a NUL (n <= 0 encodes as an empty
// text). When `bufferSize` has no room for the characters and the NUL, raises the script error
// "base64_encode:: error too small a buffer ..." and writes nothing. Returns the number of
// characters written, or -1 when the buffer was too small (in quiet-error mode).
int base64_encode(const unsigned char* bytes, int n, char* buffer, int bufferSize);

// Decodes the text up to its NUL, stopping early at the first '=' or the first byte that is not a
// letter, digit, '+' or '/'. Each group of four characters gives three bytes, a final group of k = 2
// or 3 characters gives k - 1 bytes, a single trailing character none. Never writes beyond
// `capacity` bytes: later bytes are dropped. In text mode the last byte of the capacity is kept for
// the NUL, which is always written (when capacity >= 1). Returns the number of decoded bytes
// written (not counting the NUL).
int base64_decode(const char* text, int capacity, unsigned char* out, bool textMode);

// The number of bytes base64_decode produces for the text when the capacity does not limit it.
int base64_decoded_length(const char* text);
