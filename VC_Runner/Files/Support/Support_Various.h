// Small services: environment variables, hashing, powers of two and file-name splitting.
//
// Every returned text is a new memory-manager copy that the caller frees with MEM_FREE.
#pragma once

#include <cstddef>
#include <cstdint>

// A copy of the environment variable's value, or null when it is unset.
char* Support_GetEnv(const char* name);

// MurmurHash3, x86 32-bit variant; 4-byte blocks are read little-endian.
uint32_t MurmurHash3_32(const void* data, size_t length, uint32_t seed);

// The smallest power of two >= n (n itself when it is one); 0 for 0 and for n above 2^31, where no
// 32-bit power of two is large enough.
uint32_t NextPowerOfTwo(uint32_t n);

// The first (index of the last '/' or '\\' + extra) bytes of the path: extra 1 keeps the separator,
// 0 drops it. The empty text when there is no separator or that length is not positive.
char* Support_GetDirectory(const char* path, int extra);
// What follows the last '/' or '\\', or a copy of the whole path.
char* Support_GetFileName(const char* path);
// From the last '.' of the file-name part (included) to the end, or the empty text.
char* Support_GetExtension(const char* name);
// A copy of the whole name: there are no drive letters on this platform.
char* Support_GetDrive(const char* name);
// The platform answer used by the vertex-buffer conversion built-ins.
int Support_ReturnZero();
// True when the file can be opened in the save area, else whether it can be opened in the bundle.
bool Support_FileExists(const char* name);
