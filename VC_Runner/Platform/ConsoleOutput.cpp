/*
 * Formats each message once into a stack buffer, then passes it to the capture sink, the host
 * callback and the host log, in that order.
 */
#include "Platform/ConsoleOutput.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "host/Log.h"

ConsoleOutput g_ConsoleOutput;
NullOutput g_NullOutput;

namespace
{
std::atomic<ConsoleHostCallback> g_hostCallback{nullptr};
std::atomic<ConsoleHostCallback> g_captureSink{nullptr};
} // namespace

void ConsoleOutput_SetCaptureSink(ConsoleHostCallback sink)
{
    g_captureSink.store(sink);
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

    // Each pointer is loaded once, so a concurrent removal cannot null it between test and call.
    if (ConsoleHostCallback sink = g_captureSink.load(std::memory_order_relaxed)) sink(buffer);
    if (ConsoleHostCallback cb = g_hostCallback.load()) cb(buffer);

    // The length test keeps an empty text from indexing before the buffer.
    if (len > 0 && buffer[len - 1] == '\n') buffer[len - 1] = 0;
    host::Log_Write(buffer);
}
