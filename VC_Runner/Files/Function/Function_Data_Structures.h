// The "DS.." family: the built-ins through which scripts create and use lists, maps, grids, stacks,
// queues and priority queues by typed reference (0x0200000x << 32 | slot) or plain index; the
// direct-call forms of compiled code; the switch between the checked and unchecked grid accessors;
// and the destruction of every structure at the end of a game.
#pragma once

#include <cstdint>

#include "Code/Code_Value.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"

// Registers the family's 137 built-ins: ds_set_precision, ds_exists, then the stack, queue, list,
// map, secure map, priority and grid built-ins, with the checked grid accessors.
void InitDSFunctions();
// Puts the checked (flag set) or unchecked ds_grid_set and ds_grid_get into the built-in table.
void DS_SetGridAccessors(bool checked);

// Destroys every structure of every kind (maps and lists as their destroy built-ins do) and sets
// async_load to -1.
void DS_DestroyAll();

// A new grid's reference in the result (slot -1 after the error for a negative size).
RValue* DsGrid_Create(RValue* result, int32_t width, int32_t height);

// Direct-call forms of compiled code.
// ds_map_add on the map at the index; an index that names no map raises "Data structure with index
// %d, does not exist" and gives false.
bool QFL_ds_map_add(int32_t index, const RValue* key, const RValue* value);
// A grid cell write and read. With the grid-check switch on, an index naming no grid raises "Data
// structure with index does not exist." and a cell outside the grid is reported on the console;
// with it off nothing is reported, but a write outside the grid is ignored and a read outside it
// (or of an index naming no grid) gives undefined. The plain cases are inline: compiled code calls
// these once per cell.
//
// What the inline forms leave to the engine: every store that is not a number over a number, and
// every position or index outside the grids.
void DsGrid_SetCellSlow(int32_t index, int32_t x, int32_t y, const RValue* value);
// DsGrid_SetCellSlow of a value that owns no reference, given as its payload, flags and kind: a
// caller whose value is such a kind then never has to keep the value in memory for the call.
void DsGrid_SetPlainCellSlow(int32_t index, int32_t x, int32_t y, int64_t payload, uint32_t flags, uint32_t kind);
RValue* DsGrid_GetCellSlow(RValue* result, int32_t index, int32_t x, int32_t y);

// Makes the grid at the index the last grid looked up (g_DsGridLookup), keyed by the reference of
// its slot; false, with the lookup unchanged, when the index names no grid.
inline bool DsGrid_LookUp(int32_t index)
{
    const CDsGrid* grid = DsTable_Get(&g_DsGridTable, index);
    if (grid == nullptr) return false;
    g_DsGridLookup = DsGridLookup{.index = index,
                                  .width = static_cast<uint32_t>(grid->m_width),
                                  .height = static_cast<uint32_t>(grid->m_height),
                                  .plain = !grid->HoldsCounted(),
                                  .cells = grid->m_cells,
                                  .argumentPayload = RValue::MakeRef(DS_TYPE_GRID, index).v64,
                                  .argumentKind = VALUE_REF};
    return true;
}

// Cell (column, row) of the last grid looked up, null when it is not one of its cells.
inline RValue* DsGrid_LastCellAt(uint64_t column, uint64_t row)
{
    const DsGridLookup& last = g_DsGridLookup;
    if (column >= last.width || row >= last.height) return nullptr;
    // A grid with a cell has its block, so that the callers need not test the cell for null.
    RValue* cell = &last.cells[column + row * last.width];
    if (cell == nullptr) __builtin_unreachable();
    return cell;
}
// The same for int32 coordinates: a negative one is taken unsigned, beyond every grid's size.
inline RValue* DsGrid_LastCell(int32_t x, int32_t y)
{
    return DsGrid_LastCellAt(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

// The cells of the grid at the index when (x, y) is one of its cells, else null: through the last
// grid looked up when it is that grid, else through the table (the grid then becomes the last one
// looked up).
inline RValue* DsGrid_DirectCell(int32_t index, int32_t x, int32_t y)
{
    if (index != g_DsGridLookup.index && !DsGrid_LookUp(index)) [[unlikely]]
        return nullptr;
    return DsGrid_LastCell(x, y);
}

inline void QFL_ds_grid_set(int32_t index, int32_t x, int32_t y, const RValue* value)
{
    // The value is read once, here: past this point only a value that owns a reference is passed
    // by its address, so a caller's value of any other kind can stay in registers.
    const int64_t payload = value->v64;
    const uint32_t flags = value->flags;
    const uint32_t kind = value->kind;
    const uint32_t newKind = kind & KIND_MASK;
    if (KindIn(newKind, KIND_MASK_OWNS_REF))
    {
        DsGrid_SetCellSlow(index, x, y, value);
        return;
    }
    if (RValue* cell = DsGrid_DirectCell(index, x, y))
    {
        // A value that owns nothing over one that owns nothing: no reference, holder or barrier.
        // In a grid without counted values every cell is such a one and is not read; elsewhere a
        // real over a real, the common case, is told by one test of the two kinds together.
        bool plainStore = newKind != VALUE_ACCESSOR;
        if (!g_DsGridLookup.plain)
        {
            const uint32_t oldKind = cell->kind & KIND_MASK;
            plainStore = (oldKind | newKind) == VALUE_REAL || (!KindIn(oldKind, KIND_MASK_OWNS_REF) && plainStore);
        }
        if (plainStore)
        {
            cell->v64 = payload;
            cell->flags = flags;
            cell->kind = kind;
            return;
        }
    }
    DsGrid_SetPlainCellSlow(index, x, y, payload, flags, kind);
}

inline RValue* QFL_ds_grid_get(RValue* result, int32_t index, int32_t x, int32_t y)
{
    const RValue* cell = DsGrid_DirectCell(index, x, y);
    if (cell == nullptr) return DsGrid_GetCellSlow(result, index, x, y);
    *result = *cell;
    return result;
}
