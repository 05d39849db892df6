// Values written to and read from buffers as records.
#pragma once

#include <cstdint>

struct RValue;
class IBuffer;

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
