/*
 * Writes timestamped log lines and ends the process on a failed assertion. One state object holds
 * the switches, file and start time; the first message fills it in and later ones reuse it until
 * RollbackLib_ResetLog.
 */
#include "multiplayer/lib/rollback_log.h"

#include "multiplayer/lib/rollback_platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace
{
struct RollbackLogState
{
    bool configured = false;
    bool on = false;
    bool toFile = false;
    bool timed = false;
    int32_t start = 0;
    FILE* file = nullptr;
};

RollbackLogState g_rollbackLog;
} // namespace

void RollbackLib_Log(const char* format, ...)
{
    RollbackLogState& log = g_rollbackLog;
    if (!log.configured)
    {
        log.configured = true;
        log.on = Platform_GetConfigBool("ggpo_log");
        if (log.on) log.toFile = Platform_GetConfigBool("ggpo_log_file");
    }
    if (!log.on) return;
    // If the file can't be opened, the line goes to standard output and the next message tries
    // again.
    if (log.toFile && log.file == nullptr)
    {
        char name[128];
        std::snprintf(name, sizeof(name), "log-%d.log", Platform_GetProcessID());
        log.file = std::fopen(name, "w");
    }
    if (!log.timed)
    {
        log.timed = true;
        log.start = Platform_GetCurrentTimeMS();
    }
    const int32_t t = Platform_GetCurrentTimeMS() - log.start;
    FILE* out = log.file != nullptr ? log.file : stdout;
    // 3042 ms prints as "3.042 : ". The caller's format supplies the newline.
    std::fprintf(out, "%d.%03d : ", t / 1000, t % 1000);
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

void RollbackLib_AssertFailed(const char* check, const char* file, int line)
{
    char message[1024];
    std::snprintf(message, sizeof(message), "Assertion: %s @ %s:%d (pid:%d)", check, file, line,
                  Platform_GetProcessID());
    // The message goes through "%s", so a percent sign in the check's text isn't read as a format.
    RollbackLib_Log("%s\n\n\n\n", message);
    Platform_WriteErrorLine(message);
    std::abort();
}

void RollbackLib_ResetLog()
{
    // Closed before the state is overwritten, which would lose the handle.
    if (g_rollbackLog.file != nullptr) std::fclose(g_rollbackLog.file);
    g_rollbackLog = RollbackLogState{};
}
