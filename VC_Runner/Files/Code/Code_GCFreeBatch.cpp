#include "Code/Code_GCFreeBatch.h"

#include <cstring>

#include "Code/GC_Bookkeeping.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

void GCFreeBatch::LinkCell(RValue* cell)
{
    GC_LinkValueToChain(cell, &cellHead, &cellTail);
    ++cellCount;
}

bool GCFreeBatch::DeferRelease(const RValue* value)
{
    const uint32_t k = value->kind & KIND_MASK;
    if (k != VALUE_STRING && k != VALUE_ARRAY) return false;
    RValue* cell = GC_AllocPoolCell(false);
    std::memcpy(static_cast<void*>(cell), value, sizeof(RValue));
    AddPending(cell, true);
    return true;
}

void GCFreeBatch::AddPending(RValue* cell, bool recycle)
{
    if (pendingCount == pendingCapacity)
    {
        int32_t capacity = pendingCapacity == 0 ? 1 : pendingCapacity * 2;
        pending = static_cast<RValue**>(MemoryManager::Reallocate(
            pending, static_cast<size_t>(capacity) * sizeof(RValue*), __FILE__, __LINE__));
        pendingRecycle = static_cast<uint8_t*>(
            MemoryManager::Reallocate(pendingRecycle, static_cast<size_t>(capacity), __FILE__, __LINE__));
        pendingCapacity = capacity;
    }
    pending[pendingCount] = cell;
    pendingRecycle[pendingCount] = recycle ? 1 : 0;
    ++pendingCount;
}

void GCFreeBatch::AddDelete(QFLObject* object)
{
    if (deleteCount == deleteCapacity)
    {
        int32_t capacity = deleteCapacity == 0 ? 1 : deleteCapacity * 2;
        deleteList = static_cast<QFLObject**>(MemoryManager::Reallocate(
            deleteList, static_cast<size_t>(capacity) * sizeof(QFLObject*), __FILE__, __LINE__));
        deleteCapacity = capacity;
    }
    deleteList[deleteCount++] = object;
}

void GCFreeBatch::Finish()
{
    for (int32_t i = pendingCount - 1; i >= 0; --i)
    {
        RValue* cell = pending[i];
        uint32_t k = cell->kind & KIND_MASK;
        if (k != VALUE_STRING && k != VALUE_ARRAY)
            g_ConsoleOutput.Output("Invalid rval found in decref list\n");
        cell->DropForRetire();
        if (pendingRecycle[i]) GC_LinkFreeValue(cell);
    }
    pendingCount = 0;
    if (cellHead != nullptr) GC_SpliceFreeValues(cellHead, cellTail, cellCount);
    cellHead = cellTail = nullptr;
    cellCount = 0;
    for (int32_t i = 0; i < deleteCount; ++i)
        delete deleteList[i];
    deleteCount = 0;
}

void GCFreeBatch::Free()
{
    MEM_FREE(pending);
    MEM_FREE(pendingRecycle);
    MEM_FREE(deleteList);
    pending = nullptr;
    pendingRecycle = nullptr;
    deleteList = nullptr;
    pendingCount = pendingCapacity = deleteCount = deleteCapacity = 0;
}
