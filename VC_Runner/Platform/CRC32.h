// CRC-32 for hashing strings and buffers: the reflected polynomial 0xEDB88320, register started at
// 0xFFFFFFFF and returned without the final complement.
#pragma once

#include <cstddef>
#include <cstdint>

// Builds the table; later calls do nothing. Start-up calls it before any hashing, and the hashing
// functions build it themselves if it is missing.
void CRC32_InitTable();
// The register `reg` carried on over the n bytes (n <= 0 or no bytes: unchanged).
uint32_t CRC32_Update(uint32_t reg, const void* bytes, int32_t n);
// The register after the n bytes; n <= 0 (or no bytes) gives 0xFFFFFFFF.
uint32_t CRC32_Buffer(const void* bytes, int32_t n);
// The register after the text's bytes up to its NUL; a null or empty text gives 0xFFFFFFFF.
uint32_t CRC32_String(const char* text);
// CRC32_String of a text whose first `length` bytes are readable (a string record's text and its
// length): the same register, with those bytes taken eight a step and the end found on the way
// instead of by a search first. A NUL among the first `length` bytes ends the text there, and a
// text longer than `length` is followed up to its NUL. A null text gives 0xFFFFFFFF.
uint32_t CRC32_StringOfLength(const char* text, size_t length);
// CRC32_Buffer of the eight bytes of `bytes` as they lie in memory (little-endian), in one step.
uint32_t CRC32_Word64(uint64_t bytes);
// Whether eight bytes take one step of the processor's carry-less products (on, where the processor
// has them, from start-up) or of the tables (the same values): sets it (off, or on where the
// processor has them) and gives what it was.
bool CRC32_UseCarryless(bool on);
