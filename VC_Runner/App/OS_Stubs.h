// The functions of other platforms that exist here only so that their scripts run: each answers
// its constant (0 or -1) and ignores its arguments.
#pragma once

#include <cstddef>
#include <cstdint>

struct OSStubFunction
{
    const char* name;
    int32_t argc; // -1: any number
    int32_t result;
};

extern const OSStubFunction g_OSStubFunctions[];
extern const size_t g_OSStubFunctionCount;
