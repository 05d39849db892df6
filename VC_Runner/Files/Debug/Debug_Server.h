// The remote debugger's presence and what the byte-code machine shares with it: the server pointer
// (null while no debug server exists), the step state, the evaluation of breakpoint conditions and
// the pause at a breakpoint, and the walk over the machine's frames for the paused-state reply.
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

// Runs a breakpoint's condition block (`length` bytes: a label, the byte code, its variable and
// function fix-ups, strings and string-instruction fix-ups, every offset checked) in the running
// frame, its byte code checked like any byte code. The value as a double (0 when it is no number);
// *raised tells whether a script error was raised (or the block was refused).
double Debug_EvaluateCondition(int32_t length, const uint8_t* data, bool* raised);

// What the machine runs at a breakpoint or a step's stop: the debugger link's pause loop unless a
// test installs its own (null: the link's).
using DebugPauseLoopHook = int32_t (*)();
void Debug_SetPauseLoopHook(DebugPauseLoopHook hook);
