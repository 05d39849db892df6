#include "Code/Code_Error.h"

#include <cstdarg>
#include <cstdio>

#include "Platform/ConsoleOutput.h"

namespace
{
// Main-thread state in the engine; thread-local so that a worker's quiet scope never leaks.
thread_local bool t_quiet = false;
thread_local bool t_marked = false;
} // namespace

void Error_SetQuiet(bool quiet)
{
    t_quiet = quiet;
}
bool Error_IsQuiet()
{
    return t_quiet;
}
bool Error_IsMarked()
{
    return t_marked;
}
void Error_ClearMarked()
{
    t_marked = false;
}

void KQError(const char* format, ...)
{
    if (t_quiet)
    {
        t_marked = true;
        return;
    }
    char buffer[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    throw KQQFLException(buffer);
}

void KQErrorText(const char* text)
{
    KQError("%s", text ? text : "");
}

void ShowErrorMessage(const char* text)
{
    if (text == nullptr) text = "";
    g_ConsoleOutput.Output("Quillfire: %s\n", text);
}
