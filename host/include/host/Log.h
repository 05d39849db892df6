// The host's system log: one line per call, to stderr, with a capture hook for tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace host
{
// Receives each line written to the log (without a trailing newline).
using LogCapture = std::function<void(std::string_view line)>;

// Writes one line to the log. The text is written as given; a newline is added.
void Log_Write(const char* text);

// Installs a capture hook (empty function removes it). While a hook is installed, lines go to the
// hook; with `alsoStderr` they are written to stderr as well.
void Log_SetCapture(LogCapture capture, bool alsoStderr = false);

// RAII capture for tests: collects every line written while it lives.
class LogCollector
{
  public:
    LogCollector();
    ~LogCollector();
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;
    // All lines so far, each followed by '\n'.
    std::string Text() const;
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view needle) const;
    void Clear();

  private:
    struct Impl;
    Impl* m_impl;
};
} // namespace host
