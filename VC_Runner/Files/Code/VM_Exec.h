// The byte-code machine: the entry point that runs a code object's byte code, its stack-block pool,
// and the machine globals that the rest of the engine reads. The machine's own records are in
// VM_Internal.h. Main thread only (the stack pool is guarded by its lock).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/MemoryManager.h"

class CCode;
class QFLObject;
struct RValue;

// The current argument block of the running call (count and values): set by the script call of
// the engine and by the machine, read by byte code.
extern int32_t g_VMArgumentCount;
extern RValue* g_pVMArguments;
void VM_SetArguments(RValue* args, int32_t count);

// Set while a byte-code exception is being delivered to a handler of the machine; the object
// model's calls return 2 while it is set so that their callers return at once.
extern bool g_VMPendingUnwind;

// The script-call trace switch (the command line's -trace, the options' "Trace" key): each entry
// into the machine prints "script = <name>" and each byte-code script call "script call = <name>".
extern bool g_VMScriptTrace;
void VM_SetScriptTrace(bool trace);

// The machine's stack blocks: 32768-byte items, 32 to a block, counted by the memory manager's pool
// statistics (registered at start-up).
constexpr int32_t VM_STACK_BLOCK_BYTES = 32768;
extern MemoryPool g_VMStackPool;
// A stack block from the pool (cleared when `zero`); the pool's lock guards it.
void* VMStackPool_Acquire(bool zero);
// Gives a block back: a pool block goes back on the free list, any other block is freed.
void VMStackPool_Release(void* block);

// Runs the byte code of `code` on self and other with argc arguments (the code's declared count is
// made up with undefined values). The result receives the value left on top of the stack (it is
// untouched when nothing is left); the argument array receives the final argument values. `locals`,
// when given, is the locals object of the call (the caller's to free). A buffer that fails its
// checks is reported and not run. An exception no byte-code try takes leaves as KQQFLException.
void VM_ExecuteCode(CCode* code, QFLObject* self, QFLObject* other, RValue* result, QFLObject* locals,
                    int32_t argc, RValue* args, int32_t flag);

// Frees the locals objects the machine keeps for the next run of their code.
void VM_DrainLocals();

// True when some running byte-code function, from the innermost outward, has a try record with a
// catch or a finally part that an exception would reach.
bool VM_HasEnclosingHandler();

// The tolerance of bad references (the `debug_event` commands "VMBadRefsIgnore" and
// "VMBadRefsCrash", and the debugger around its watch evaluations): while set, an undefined or unset
// value met where a variable's container or a call target is expected gives undefined silently.
extern bool g_IgnoreBadRefs;
void VM_SetIgnoreBadRefs(bool ignore);

class VMBuffer;

// Runs a byte-code buffer (prepared and checked first) to its end on the running state's self and
// other (none outside the machine), with script errors only recorded. The result receives the value
// left on top of the stack (undefined when none). True when a script error was raised (or the buffer
// was refused).
bool VM_RunFrame(VMBuffer* buffer, RValue* result);
// The same on the given self, other and locals (locals may be null).
bool VM_RunFrameWith(VMBuffer* buffer, RValue* result, QFLObject* self, QFLObject* other, QFLObject* locals);

// The string table that the type-ds constants of the debugger expression being evaluated index
// (null: none); the debugger sets it around an evaluation.
void VM_SetExpressionStrings(const char* const* strings, int32_t count);

// ---- Debugging ------------------------------------------------------------------------------------

// The debugger's step state, read and cleared by the machine's debug loop.
struct VMStepState
{
    int32_t mode = -1; // -1 none, 0 step into, 1 step over, 2 step out
    const void* source = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
    uint8_t pauseRequest = 0;
    uint8_t breakpointsSuspended = 0;
};

// What the machine asks of the debugger; the debugger's module installs it. With nothing installed
// there is no debug server: the fast loop runs and breakpoints are never inserted.
struct VMDebugger
{
    bool (*serverPresent)() = nullptr;
    VMStepState* step = nullptr;
    // Runs a breakpoint condition (its byte code); false when it raised an error, else the value.
    bool (*evaluateCondition)(int32_t length, const uint8_t* data, double* value) = nullptr;
    // The pause loop: returns when the user resumes or steps.
    void (*pauseLoop)() = nullptr;
    // A breakpoint fired (the profiler stops sampling).
    void (*breakpointFired)() = nullptr;
    // True while a debugger is connected: an uncaught exception then leaves a snapshot of the
    // failing state current for it to read.
    bool (*connected)() = nullptr;
};
void VM_SetDebugger(const VMDebugger& debugger);

// Forgets the snapshot of a failing state (the debugger has seen it): the current state is none
// again when the snapshot was current.
void VM_ClearFailureSnapshot();

// The breakpoint table: 256 entries, of which additions use the first 255.
constexpr int32_t VM_BREAKPOINT_COUNT = 256;
constexpr uint32_t VM_BREAK_WORD = 0xFFFF0000u;
// Clears the table (start-up, "VM Init").
void VM_Init();
// The debugger's clear command.
void VM_ClearBreakpoints();
// Registers a breakpoint (with its condition byte code, or none) at an instruction. Only the start
// of an instruction inside a prepared byte-code buffer is taken; an address already present, any
// other address and an addition past the 255th are ignored. The condition bytes stay the caller's.
void VM_AddBreakpoint(const uint8_t* address, int32_t conditionLength, const uint8_t* condition);
void VM_RemoveBreakpoint(const uint8_t* address);
// Writes the break word over every registered instruction (unless the debugger suspended them).
void VM_InsertBreakpoints();
// Writes every registered instruction's saved word back.
void VM_RemoveBreakpoints();
// The number of registered breakpoints.
int32_t VM_BreakpointCount();

// The static struct of a byte-code function's code object (made on first use when `create`: a new
// method object named after the code, also kept by the script record of that code).
QFLObject* VM_GetStaticStruct(CCode* code, bool create);
// The code object of the running byte-code function (null outside the machine).
CCode* VM_RunningCode();

// The extension functions' caller, installed by the extension module: (self, other, index, argc,
// arguments, result) for extension function `index` (the function id minus 500000).
using VMExtensionCaller = bool (*)(QFLObject* self, QFLObject* other, int32_t index, int32_t argc, RValue* args,
                                   RValue* result);
void VM_SetExtensionCaller(VMExtensionCaller caller);
// Calls extension function `index` through the installed caller; false when none is installed or
// the function is outside the extension tables (the result is then untouched).
bool VM_CallExtensionFunction(QFLObject* self, QFLObject* other, int32_t index, int32_t argc, RValue* args,
                              RValue* result);
