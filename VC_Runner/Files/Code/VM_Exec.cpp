#include "Code/VM_Exec.h"

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"

int32_t g_VMArgumentCount = 0;
RValue* g_pVMArguments = nullptr;
bool g_VMPendingUnwind = false;

// 32 items per block; a block leaves room for the items to start on a multiple of the item size.
constinit MemoryPool g_VMStackPool(VM_STACK_BLOCK_BYTES, 33 * VM_STACK_BLOCK_BYTES + 16, 32, 1024 * 1024);
constinit VMListLink g_VMStateList = {&g_VMStateList, &g_VMStateList};

namespace
{
// Static start-up of the machine's module: its stack pool joins the memory manager's statistics.
[[maybe_unused]] const bool g_stackPoolRegistered = (MemoryManager::SetStackPool(&g_VMStackPool), true);
} // namespace

void VM_ExecuteCode(CCode* code, QFLObject*, QFLObject*, RValue*, QFLObject*, int32_t, RValue*, int32_t)
{
    const char* name = code != nullptr && code->m_pName != nullptr ? code->m_pName : "<unknown>";
    KQError("Byte code cannot run in this build: %s", name);
}
