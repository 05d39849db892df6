// The value stream of the data-structure containers: one value record per value, in a
// SupportStream, from which each container builds the text its write built-in returns. Scripts
// keep these texts in save files, so the record layout is a file format, including the three older
// forms that the readers still accept. All numbers are little-endian.
//
// Record: u32 kind (the low 24 bits of the kind word), then by kind:
//   real, bool          f64
//   string              u32 byte length n (0 without a record or text), n bytes, no terminator
//   array               u32 element count n (0 for a null array), n records
//   ptr, int64, ref     u64 payload
//   undefined           nothing
//   int32               u32
//   any other kind      nothing (the writer reports it on the console output)
// An array met again inside itself, or nested deeper than DS_STREAM_MAX_DEPTH, is written as an
// empty array there, so the writer always ends and never writes what the reader will not follow.
#pragma once

#include <cstdint>

struct RValue;
class SupportStream;

// How ReadValue interprets a record, chosen by each container reader from the text's version.
enum DSReadMode : int32_t
{
    eDSRead_Current = 0,  // versions x03
    eDSRead_Legacy = 1,   // the caller asked for the legacy form: every record is an f64 and a string
    eDSRead_Version1 = 2, // versions x01: arrays are two-level (rows of records)
    eDSRead_Version2 = 3, // versions x02: arrays of count 1 are plain, others two-level
};

// Arrays nested deeper than this are not followed: the reader treats the rest of the stream as
// missing (zeros), as for a truncated text.
constexpr int32_t DS_STREAM_MAX_DEPTH = 1000;

// Appends the value's record.
void WriteValue(SupportStream* stream, const RValue* value);
// Releases the destination, then fills it from the next record. Reads past the end give zeros and
// empty texts; a count is never taken beyond what the bytes that remain can hold. Values that
// must not come back from a text give undefined: a pointer (its payload is skipped, so no address
// from a file is ever used), and structs, methods, vectors, accessors, iterators, kind words with
// marks and unknown kinds (for which nothing further is read).
void ReadValue(RValue* destination, SupportStream* stream, DSReadMode mode);
