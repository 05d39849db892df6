// The platform's system log.
#pragma once

// Writes one line (the caller has removed a trailing newline) to the system log.
void OS_Log(const char* text);
// OS_Log of the formatted text.
void OS_LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
