#include "Debug/Debug_Server.h"

#include "Code/Code_Convert.h"
#include "Code/Code_Value.h"
#include "Code/VM_Buffer.h"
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

bool EvaluateForMachine(int32_t length, const uint8_t* data, double* value)
{
    bool raised = false;
    *value = Debug_EvaluateCondition(length, data, &raised);
    return !raised;
}

void PauseForMachine()
{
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
    d.step = &g_DebugStepState;
    d.evaluateCondition = EvaluateForMachine;
    d.pauseLoop = PauseForMachine;
    d.breakpointFired = BreakpointFired;
    return d;
}

// Static start-up: the machine reaches the debugger through this link.
[[maybe_unused]] const bool g_debugMachineLinked = (VM_SetDebugger(MachineLink()), true);
} // namespace

double Debug_EvaluateCondition(int32_t length, const uint8_t* data, bool* raised)
{
    *raised = true;
    if (data == nullptr || length <= 0) return 0;
    // A fixed buffer over the debugger's bytes: not owned, checked before it runs.
    VMBuffer buffer(data, length, 0, 0);
    RValue result;
    *raised = VM_RunFrame(&buffer, &result);
    double value = 0;
    if (!*raised && result.IsNumber()) value = RValue_ToReal(&result);
    result.Release();
    return value;
}

int32_t Debug_PauseLoop()
{
    return g_debugPauseLoopHook != nullptr ? g_debugPauseLoopHook() : 0;
}

void Debug_SetPauseLoopHook(DebugPauseLoopHook hook)
{
    g_debugPauseLoopHook = hook;
}
