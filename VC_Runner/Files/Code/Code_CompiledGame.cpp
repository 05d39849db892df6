#include "Code/Code_CompiledGame.h"

#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Function.h"
#include "Code/Code_Variable.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

CompiledGameInfo* g_pCompiledGameInfo = nullptr;

namespace
{
// The variable records whose user slots CompiledGame_LinkNames gave out by name. The next run's name
// table numbers its user names afresh, so these records are unlinked again (-1) when the game is
// freed; records that came with a slot of their own keep it.
std::vector<VariableNameRecord*>& CompiledGameAssignedRecords()
{
    static std::vector<VariableNameRecord*>* records = new std::vector<VariableNameRecord*>();
    return *records;
}
} // namespace

bool CompiledGame_Register(CompiledGameRegisterFunction registerGame)
{
    if (registerGame == nullptr) return false;
    CompiledGame_Free();
    g_pCompiledGameInfo = static_cast<CompiledGameInfo*>(MEM_ALLOC_ZERO(sizeof(CompiledGameInfo)));
    if (g_pCompiledGameInfo == nullptr) return false;
    registerGame(g_pCompiledGameInfo);
    const CompiledGameInfo& info = *g_pCompiledGameInfo;
    const int32_t count = info.functionCount > 0 ? info.functionCount : 0;
    Code_SetCompiledTable(info.functionTable, count);
    Code_SetEntryCount(g_CodeLoad.compiledCount);
    return true;
}

void CompiledGame_Free()
{
    for (VariableNameRecord* record : CompiledGameAssignedRecords())
        record->slot = -1;
    CompiledGameAssignedRecords().clear();
    if (g_pCompiledGameInfo == nullptr) return;
    if (g_CodeLoad.compiledTable == g_pCompiledGameInfo->functionTable)
    {
        Code_SetCompiledTable(nullptr, 0);
    }
    MEM_FREE(g_pCompiledGameInfo);
    g_pCompiledGameInfo = nullptr;
}

void CompiledGame_LinkGlobals()
{
    const CompiledGameInfo* info = g_pCompiledGameInfo;
    if (info == nullptr || info->variables == nullptr || info->globalCount <= 0) return;
    Code_Variable_Init(info->globalCount, info->instanceNameCount, 0);
    for (int32_t i = 0; i < info->globalCount && info->variables[i] != nullptr; ++i)
    {
        VariableNameRecord* record = info->variables[i];
        record->slot = Code_Variable_FindOrAddGlobal(record->name);
    }
}

bool CompiledGame_LinkNames()
{
    const CompiledGameInfo* info = g_pCompiledGameInfo;
    if (info == nullptr) return true;
    if (info->variables != nullptr)
    {
        for (VariableNameRecord** at = info->variables; *at != nullptr; ++at)
        {
            VariableNameRecord* record = *at;
            if (record->slot < VARIABLE_FIRST_USER_SLOT)
            {
                // In the newer formats user slots come from the instance name table; the legacy
                // list numbers its names from 100000 too, so taking an id from it there would give
                // two names one slot.
                record->slot = g_VariableNamesNewFormat ? Code_Variable_FindOrAdd(record->name)
                                                        : Code_Variable_FindOrAddLegacy(record->name);
                if (record->slot >= VARIABLE_FIRST_USER_SLOT) CompiledGameAssignedRecords().push_back(record);
            }
            else
                Code_Variable_Add(record->name, record->slot);
        }
    }
    bool linked = true;
    if (info->functions != nullptr)
    {
        for (FunctionNameRecord** at = info->functions; *at != nullptr; ++at)
        {
            FunctionNameRecord* record = *at;
            int32_t id = FUNCTION_ID_NONE;
            if (!Code_Function_Find(record->name, &id))
            {
                // An unresolved name would make compiled code call table entry -1.
                g_ConsoleOutput.Output("Error on load\nUnable to find function %s\n",
                                       record->name != nullptr ? record->name : "(null)");
                linked = false;
            }
            record->id = id;
        }
    }
    if (info->functionTable != nullptr)
    {
        for (int32_t i = 0; i < info->functionCount; ++i)
        {
            CompiledFunctionEntry& entry = info->functionTable[i];
            int32_t id = FUNCTION_ID_NONE;
            if (entry.idRecord != nullptr && Code_Function_Find(entry.name, &id) && id >= 1)
                entry.idRecord->id = id;
        }
    }
    return linked;
}
