// The byte-code machine's entry point. This build runs compiled game code only: byte code reaching
// the machine is reported as a script error instead of being run.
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

// Set while a byte-code exception is being delivered to a handler of the machine; the object
// model's calls return 2 while it is set so that their callers return at once.
extern bool g_VMPendingUnwind;

// The machine's stack blocks: 32768-byte items, 32 to a block, counted by the memory manager's pool
// statistics (registered at start-up).
constexpr int32_t VM_STACK_BLOCK_BYTES = 32768;
extern MemoryPool g_VMStackPool;

// A link of the circular list of the machine's running states. A state carries its link
// VM_STATE_LINK_OFFSET bytes into its record; the list head is empty (linked to itself) at start.
struct VMListLink
{
    VMListLink* next;
    VMListLink* prev;
};
constexpr size_t VM_STATE_LINK_OFFSET = 480;
extern VMListLink g_VMStateList;

// Runs the byte code of `code` on self and other. This build raises the script error "Byte code
// cannot run in this build: <code name>" (in quiet-error mode the error is only marked) and leaves
// the result untouched.
void VM_ExecuteCode(CCode* code, QFLObject* self, QFLObject* other, RValue* result, QFLObject* locals,
                    int32_t argc, RValue* args, int32_t flag);
