// Small services: environment variables, powers of two and the platform's answers.
//
// Every returned text is a new memory-manager copy that the caller frees with MEM_FREE.
#pragma once

#include <cstdint>

// A copy of the environment variable's value, or null when it is unset.
char* Support_GetEnv(const char* name);

// The smallest power of two >= n (n itself when it is one); 0 for 0 and for n above 2^31, where no
// 32-bit power of two is large enough.
uint32_t NextPowerOfTwo(uint32_t n);

// The platform answer used by the vertex-buffer conversion built-ins.
int Support_ReturnZero();
