/*
 * Prints the failed condition and flushes it before trapping, which flushes nothing itself.
 */
#include "Platform/Assert.h"

#include <cstdio>

void Assert_Fail(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    std::fflush(stderr);
    __builtin_trap();
}
