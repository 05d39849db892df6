/*
 * Log lines go to stderr or to one process-wide capture, with one mutex guarding both the capture
 * and the flag that decides whether stderr gets the line too. A LogCollector installs itself as
 * that capture and stores lines under a second mutex of its own, so readers don't hold up the log
 * itself.
 */
#include "host/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace host
{
namespace
{
std::mutex& LogMutex()
{
    static std::mutex m;
    return m;
}
LogCapture& Capture()
{
    static LogCapture c;
    return c;
}
bool g_alsoStderr = false;
} // namespace

void Log_Write(const char* text)
{
    if (text == nullptr) text = "(null)";
    std::lock_guard<std::mutex> lock(LogMutex());
    if (Capture())
    {
        // Runs with the log mutex held, so a capture must not call Log_Write or Log_SetCapture:
        // the mutex isn't recursive.
        Capture()(std::string_view(text));
        if (!g_alsoStderr) return;
    }
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

void Log_SetCapture(LogCapture capture, bool alsoStderr)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    Capture() = std::move(capture);
    g_alsoStderr = alsoStderr;
}

struct LogCollector::Impl
{
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCollector::LogCollector() : m_impl(new Impl)
{
    Impl* impl = m_impl;
    Log_SetCapture(
        [impl](std::string_view line)
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->lines.emplace_back(line);
        },
        false);
}

LogCollector::~LogCollector()
{
    // Comes before the delete: taking the log mutex waits out a line in progress, and no later
    // line can reach the freed Impl.
    Log_SetCapture(nullptr);
    delete m_impl;
}

std::string LogCollector::Text() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    std::string out;
    for (const auto& l : m_impl->lines)
    {
        out += l;
        out += '\n';
    }
    return out;
}

std::vector<std::string> LogCollector::Lines() const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->lines;
}

bool LogCollector::Contains(std::string_view needle) const
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return std::any_of(m_impl->lines.begin(), m_impl->lines.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

void LogCollector::Clear()
{
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->lines.clear();
}
} // namespace host
