/*
 * A raise only sets a flag; the next OS_PauseLatchStep turns it into the paused state the queries
 * read.
 */
#include "IO/IO_Pause.h"

#include "Platform/ConsoleOutput.h"

namespace
{
struct PauseLatch
{
    bool raised = false;
    bool paused = false;
};
PauseLatch g_pauseLatch;
} // namespace

void OS_RaisePause()
{
    g_pauseLatch.raised = true;
}

bool OS_PauseLatchStep()
{
    // Tested first, so a raise during a paused frame keeps the next one paused too; several raises
    // between steps count once.
    if (g_pauseLatch.raised)
    {
        g_pauseLatch.raised = false;
        g_pauseLatch.paused = true;
        g_ConsoleOutput.Output("Pause event has been registered for this frame\n");
    }
    else if (g_pauseLatch.paused)
    {
        g_pauseLatch.paused = false;
        g_ConsoleOutput.Output("Pause event has been unregistered\n");
    }
    return g_pauseLatch.paused;
}

bool OS_IsPausedThisFrame()
{
    return g_pauseLatch.paused;
}

void OS_ClearPause()
{
    // Also drops a raise still waiting for its step, and prints nothing.
    g_pauseLatch = PauseLatch{};
}
