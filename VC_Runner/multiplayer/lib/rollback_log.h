// The rollback library's own log and assertion. The log is silent unless the environment variable
// "ggpo_log" is "true" (any case); "ggpo_log_file" then sends it to "log-<pid>.log" in the current
// directory instead of standard output. Each line starts with the seconds and milliseconds since
// the first message. Main thread.
#pragma once

#include <cstdint>

void RollbackLib_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs "Assertion: <check> @ <file>:<line> (pid:<pid>)", writes it to standard error and aborts.
[[noreturn]] void RollbackLib_AssertFailed(const char* check, const char* file, int line);
// Forgets the log's switches, file and start time, so the next message reads the environment again
// (tests).
void RollbackLib_ResetLog();

// Fails with `text` naming the check when `check` is false.
#define ROLLBACK_ASSERT(check, text)                                                                               \
    do                                                                                                             \
    {                                                                                                              \
        if (!(check)) RollbackLib_AssertFailed(text, __FILE__, __LINE__);                                          \
    } while (0)
