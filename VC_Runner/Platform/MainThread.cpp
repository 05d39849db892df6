#include "Platform/MainThread.h"

#include "Platform/ConsoleOutput.h"

namespace
{
constexpr unsigned kMainThreadMarker = 0x1337c0de;
thread_local unsigned t_mainThreadMarker = 0;
} // namespace

void Quillfire_MarkMainThread()
{
    t_mainThreadMarker = kMainThreadMarker;
}

bool Quillfire_IsMainThread()
{
    return t_mainThreadMarker == kMainThreadMarker;
}

bool CheckMainThread(const char* what)
{
    if (t_mainThreadMarker == kMainThreadMarker) return true;
    g_ConsoleOutput.Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n",
                           what ? what : "");
    return false;
}
