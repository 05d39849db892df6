// The "DS.." family: the built-ins through which scripts create and use lists, maps, grids, stacks,
// queues and priority queues by typed reference (0x0200000x << 32 | slot) or plain index; the
// direct-call forms of compiled code; the switch between the checked and unchecked grid accessors;
// and the destruction of every structure at the end of a game.
#pragma once

#include <cstdint>

struct RValue;

// Registers the family's 137 built-ins: ds_set_precision, ds_exists, then the stack, queue, list,
// map, secure map, priority and grid built-ins, with the checked grid accessors.
void InitDSFunctions();
// Puts the checked (flag set) or unchecked ds_grid_set and ds_grid_get into the built-in table.
void DS_SetGridAccessors(bool checked);

// Destroys the map at the index, as ds_map_destroy, when the index names a map.
void DsMap_Destroy(int32_t index);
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
// (or of an index naming no grid) gives undefined.
void QFL_ds_grid_set(int32_t index, int32_t x, int32_t y, const RValue* value);
RValue* QFL_ds_grid_get(RValue* result, int32_t index, int32_t x, int32_t y);
