#include "Code/VM_Exec.h"

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"

int32_t g_VMArgumentCount = 0;
RValue* g_pVMArguments = nullptr;

void VM_ExecuteCode(CCode* code, QFLObject*, QFLObject*, RValue*, QFLObject*, int32_t, RValue*, int32_t)
{
    const char* name = code != nullptr && code->m_pName != nullptr ? code->m_pName : "<unknown>";
    KQError("Byte code cannot run in this build: %s", name);
}
