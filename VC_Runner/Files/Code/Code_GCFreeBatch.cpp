/*
 * Gathers cells, string or array values and objects while frees run, then lets Finish release them
 * in one go: pending values first, then the free-cell splice, then the deletes.
 */
#include "Code/Code_GCFreeBatch.h"

#include <cstring>

#include "Code/GC_Bookkeeping.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"

void GCFreeBatch::LinkCell(RValue* cell)
{
    GC_LinkValueToChain(cell, &cellHead, &cellTail);
    ++cellCount;
}

bool GCFreeBatch::DeferRelease(const RValue* value)
{
    const uint32_t k = value->kind & KIND_MASK;
    // Other kinds return before a pool cell is taken, so nothing is queued for them.
    if (k != VALUE_STRING && k != VALUE_ARRAY) return false;
    RValue* cell = GC_AllocPoolCell(false);
    // A raw byte copy takes no new reference: the one the value held now belongs to the cell.
    std::memcpy(static_cast<void*>(cell), value, sizeof(RValue));
    AddPending(cell, true);
    return true;
}

// Out of memory an entry is dropped: what it held stays unreleased (a leak, never a double release).
void GCFreeBatch::AddPending(RValue* cell, bool recycle)
{
    static_cast<void>(pending.Push(PendingCell{cell, recycle}));
}

void GCFreeBatch::AddDelete(QFLObject* object)
{
    static_cast<void>(deleteList.Push(object));
}

void GCFreeBatch::Finish()
{
    QFLObject::MoveCellEpoch();
    for (int32_t i = pending.Count() - 1; i >= 0; --i)
    {
        RValue* cell = pending[i].cell;
        uint32_t k = cell->kind & KIND_MASK;
        // An unexpected kind is only reported; the cell is still dropped and, if flagged,
        // recycled.
        if (k != VALUE_STRING && k != VALUE_ARRAY)
            g_ConsoleOutput.Output("Invalid rval found in decref list\n");
        cell->DropForRetire();
        if (pending[i].recycle) GC_LinkFreeValue(cell);
    }
    // Zeroing the count keeps the array's storage for the next batch.
    pending.count = 0;
    if (cellHead != nullptr) GC_SpliceFreeValues(cellHead, cellTail, cellCount);
    cellHead = cellTail = nullptr;
    cellCount = 0;
    for (int32_t i = 0; i < deleteList.Count(); ++i)
        delete deleteList[i];
    deleteList.count = 0;
}

void GCFreeBatch::Free()
{
    pending.Free();
    deleteList.Free();
}
