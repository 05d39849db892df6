/*
 * Connects the byte-code machine to the remote debugger. A table of callbacks is filled in and
 * handed to VM_SetDebugger during static initialisation, and from then on the machine asks through
 * it for the server's presence, condition results and pauses.
 */
#include "Debug/Debug_Server.h"

#include "Code/Code_Convert.h"
#include "Code/Code_Value.h"
#include "Code/VM_Buffer.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Debug_Profiler.h"

void* g_DebugServer = nullptr;

void Debug_SetServer(void* server)
{
    g_DebugServer = server;
}

void Debug_SetStepState(const DebugStepState& state)
{
    g_DebugStepState = state;
}
DebugStepState g_DebugStepState;

namespace
{
DebugPauseLoopHook g_debugPauseLoopHook = nullptr;

bool DebugServerPresent()
{
    return g_DebugServer != nullptr;
}

// Turns the raised flag around: true means that the condition ran without an error and *value can
// be used.
bool EvaluateForMachine(int32_t length, const uint8_t* data, double* value)
{
    bool raised = false;
    *value = Debug_EvaluateCondition(length, data, &raised);
    return !raised;
}

void PauseForMachine()
{
    if (g_debugPauseLoopHook != nullptr)
        g_debugPauseLoopHook();
    else
        Debug_PauseLoop();
}

void BreakpointFired()
{
    Profiler::SetPaused(true);
}

VMDebugger MachineLink()
{
    VMDebugger d;
    d.serverPresent = DebugServerPresent;
    // The machine gets the address, so later Debug_SetStepState calls need no new link.
    d.step = &g_DebugStepState;
    d.evaluateCondition = EvaluateForMachine;
    d.pauseLoop = PauseForMachine;
    d.breakpointFired = BreakpointFired;
    d.connected = Debug_IsConnected;
    return d;
}

// Static start-up: the machine reaches the debugger through this link.
[[maybe_unused]] const bool g_debugMachineLinked = (VM_SetDebugger(MachineLink()), true);
} // namespace

void Debug_SetPauseLoopHook(DebugPauseLoopHook hook)
{
    g_debugPauseLoopHook = hook;
}
