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

// True when some running byte-code function, from the innermost outward, has a try record with a
// catch or a finally part that an exception would reach.
bool VM_HasEnclosingHandler();
