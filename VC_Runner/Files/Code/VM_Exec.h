// The byte-code machine's entry point. This build runs compiled game code only: byte code reaching
// the machine is reported as a script error instead of being run.
#pragma once

#include <cstdint>

class CCode;
class QFLObject;
struct RValue;

// The current argument block of the running call (count and values): set by the script call of
// the engine and by the machine, read by byte code.
extern int32_t g_VMArgumentCount;
extern RValue* g_pVMArguments;

// Runs the byte code of `code` on self and other. This build raises the script error "Byte code
// cannot run in this build: <code name>" (in quiet-error mode the error is only marked) and leaves
// the result untouched.
void VM_ExecuteCode(CCode* code, QFLObject* self, QFLObject* other, RValue* result, QFLObject* locals,
                    int32_t argc, RValue* args, int32_t flag);
