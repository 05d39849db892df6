/*
 * Stamps the calling thread as the main one and prints an error for failed checks, leaving the
 * caller running.
 */
#include "Platform/MainThread.h"

#include "Platform/ConsoleOutput.h"

constinit thread_local unsigned t_quillfireMainThreadMarker QF_MAIN_THREAD_TLS_MODEL = 0;

void Quillfire_MarkMainThread()
{
    t_quillfireMainThreadMarker = kQuillfireMainThreadMarker;
}

bool Quillfire_ReportNotMainThread(const char* what)
{
    // Passing null for %s is undefined behaviour, so a null text prints as empty.
    g_ConsoleOutput.Output("THREAD SAFETY ERROR, this code can only be executed on the main thread:\n%s\n",
                           what ? what : "");
    return false;
}
