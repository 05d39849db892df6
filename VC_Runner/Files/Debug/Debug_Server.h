// The remote debugger's presence and what the byte-code machine shares with it: the server pointer
// (null while no debug server exists, which is always on this platform unless a test installs one),
// the step state, the evaluation of breakpoint conditions and the pause loop. The debugger's link,
// packets and commands are not part of this build.
#pragma once

#include <cstdint>

#include "Code/VM_Exec.h"

// Non-null while a debug server exists; the machine then runs its debug loop.
extern void* g_DebugServer;
void Debug_SetServer(void* server);

// The debugger's step state (step mode, reference source, line and call depth, pause request,
// breakpoints suspended): written by the debugger, read and cleared by the machine.
using DebugStepState = VMStepState;
extern DebugStepState g_DebugStepState;
// What the debugger asks of the machine's next steps.
void Debug_SetStepState(const DebugStepState& state);

// Runs a breakpoint's condition (its byte code, `length` bytes) as a debugger expression: the bytes
// are wrapped in a buffer of their own, checked and prepared like any byte code, and run through
// VM_RunFrame with script errors only recorded. The value as a double (0 when it is no number);
// *raised tells whether a script error was raised (or the bytes were refused).
double Debug_EvaluateCondition(int32_t length, const uint8_t* data, bool* raised);

// The pause loop: services the debug link until the user resumes or steps. The link is not built:
// a test installs what the loop does (null: it returns at once). Returns 1 when a stop target was set.
int32_t Debug_PauseLoop();
using DebugPauseLoopHook = int32_t (*)();
void Debug_SetPauseLoopHook(DebugPauseLoopHook hook);
