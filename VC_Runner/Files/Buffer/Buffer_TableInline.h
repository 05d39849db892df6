// Buffer_RebuildFixedInPlace inline, for a caller that rebuilds one slot's buffer again and again
// (the data events of a run): the slot's cell found once, then the same steps over the same lowest
// free index and reserved mark as the table's own, with no call.
#pragma once

#include <atomic>
#include <cstdint>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Platform/Assert.h"

// A slot of the table: its buffer, null when empty, the reserved mark while one is being built.
using BufferCell = std::atomic<IBuffer*>;
// No free slot below it; changed under the lock "Buffer_Alloc" only, read without it by the
// rebuilds that keep their slot.
extern std::atomic<int32_t> g_bufferFirstFree;
// Its address marks a slot taken while its buffer is being built; lookups see it as empty.
extern char g_bufferReservedMark;

// The cell of the slot at the index, null outside [0, capacity); a cell never moves.
BufferCell* Buffer_CellOf(int32_t index);

// Buffer_RebuildFixedInPlace(index, buffer, bytes, size), `cell` being Buffer_CellOf(index).
[[gnu::always_inline]] inline bool Buffer_RebuildFixedInCell(BufferCell* cell, int32_t index, IBuffer* buffer,
                                                            void* bytes, int32_t size)
{
    QF_ASSERT(cell == Buffer_CellOf(index) && buffer != nullptr);
    if (size < 0 || (bytes == nullptr && size > 0)) return false;
    // As in Buffer_RebuildFixed, the buffer stays in its slot with no lock taken.
    if (g_bufferFirstFree.load(std::memory_order_relaxed) < index ||
        cell->load(std::memory_order_acquire) != buffer || buffer->m_users != 0)
        return false;
    cell->store(reinterpret_cast<IBuffer*>(&g_bufferReservedMark), std::memory_order_relaxed);
    buffer->ResetToFixed(bytes, size);
    cell->store(buffer, std::memory_order_release);
    return true;
}
