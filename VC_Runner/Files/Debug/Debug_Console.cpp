/*
 * Collects console output in one fixed buffer behind a mutex: switching capture on installs the
 * append function as the console's sink, and a reader takes the text out, with or without emptying
 * the buffer.
 */
#include "Debug/Debug_Console.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Platform/ConsoleOutput.h"

namespace
{
constexpr size_t kConsoleBufferSize = 32768;
std::atomic<bool> g_capture{false};
std::mutex g_consoleMutex;
char* g_consoleBuffer = nullptr;
size_t g_consoleUsed = 0;
} // namespace

void Debug_SetConsoleCapture(bool enabled)
{
    g_capture.store(enabled);
    ConsoleOutput_SetCaptureSink(enabled ? Debug_CaptureConsoleText : nullptr);
}
bool Debug_IsConsoleCaptureEnabled()
{
    return g_capture.load(std::memory_order_relaxed);
}

void Debug_CaptureConsoleText(const char* text)
{
    if (text == nullptr) return;
    std::lock_guard<std::mutex> lock(g_consoleMutex);
    if (g_consoleBuffer == nullptr)
    {
        static char storage[kConsoleBufferSize];
        g_consoleBuffer = storage;
        g_consoleBuffer[0] = 0;
    }
    size_t len = std::strlen(text);
    // The limit leaves room for the terminator that the copy includes. With 32760 bytes used, a
    // 6-byte text still fits and a 7-byte one is dropped; a shorter text may still get in
    // afterwards.
    if (g_consoleUsed + len > kConsoleBufferSize - 2) return;
    std::memcpy(g_consoleBuffer + g_consoleUsed, text, len + 1);
    g_consoleUsed += len;
}

int32_t Debug_ConsoleBufferCapacity()
{
    std::lock_guard<std::mutex> lock(g_consoleMutex);
    return g_consoleBuffer != nullptr ? static_cast<int32_t>(kConsoleBufferSize) : 0;
}

std::string Debug_TakeConsoleText(bool clear)
{
    std::lock_guard<std::mutex> lock(g_consoleMutex);
    std::string out = g_consoleBuffer ? std::string(g_consoleBuffer, g_consoleUsed) : std::string();
    if (clear && g_consoleBuffer)
    {
        g_consoleUsed = 0;
        g_consoleBuffer[0] = 0;
    }
    return out;
}
