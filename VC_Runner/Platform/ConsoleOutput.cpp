#include "Platform/ConsoleOutput.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "App/OS_Log.h"
#include "Debug/Debug_Console.h"

ConsoleOutput g_ConsoleOutput;
NullOutput g_NullOutput;

namespace
{
std::atomic<ConsoleHostCallback> g_hostCallback{nullptr};
}

void ConsoleOutput_SetHostCallback(ConsoleHostCallback callback)
{
    g_hostCallback.store(callback);
}

void ConsoleOutput::Output(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    OutputV(format, args);
    va_end(args);
}

void ConsoleOutput::OutputV(const char* format, va_list args)
{
    char buffer[1024];
    int n = vsnprintf(buffer, sizeof(buffer), format, args);
    if (n < 0) return;
    size_t len = std::strlen(buffer);

    if (Debug_IsConsoleCaptureEnabled()) Debug_CaptureConsoleText(buffer);
    if (ConsoleHostCallback cb = g_hostCallback.load()) cb(buffer);

    if (len > 0 && buffer[len - 1] == '\n') buffer[len - 1] = 0;
    OS_Log(buffer);
}
