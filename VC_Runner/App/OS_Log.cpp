#include "App/OS_Log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "host/Log.h"

void OS_Log(const char* text)
{
    host::Log_Write(text);
}

void OS_LogFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    // The log adds its own line end.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    host::Log_Write(text.c_str());
}
