/*
 * Fetches environment variables as owned copies and rounds integers up to powers of two.
 */
#include "Support/Support_Various.h"

#include <cstdlib>

#include "Code/Code_StrDup.h"

char* Support_GetEnv(const char* name)
{
    if (name == nullptr) return nullptr;
    return VM_StrDup(std::getenv(name));
}

uint32_t NextPowerOfTwo(uint32_t n)
{
    if (n == 0 || n > 0x80000000u) return 0;
    // Starting from n - 1 keeps exact powers: 8 gives 7, then 8.
    uint32_t v = n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

int Support_ReturnZero()
{
    return 0;
}
