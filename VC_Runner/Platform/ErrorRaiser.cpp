/*
 * Formats an error and hands it to the installed raiser, or to the console output when none is
 * set.
 */
#include "Platform/ErrorRaiser.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "Platform/ConsoleOutput.h"

namespace
{
std::atomic<ErrorRaiser> g_errorRaiser{nullptr};
}

void ErrorRaiser_Install(ErrorRaiser raiser)
{
    g_errorRaiser.store(raiser);
}

void ErrorRaiser_Raise(const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // A failed format still raises, with an empty message.
    if (n < 0) message[0] = '\0';
    if (ErrorRaiser raiser = g_errorRaiser.load())
        raiser(message);
    else
        g_ConsoleOutput.Output("%s", message);
}
