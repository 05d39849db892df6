// Motion-planning grids: rectangular grids of cells laid over the room, each cell free (0) or
// blocked (-1), kept in a table indexed by the grid's id. Cell (column c, row r) is entry
// c × vcells + r.
#pragma once

#include <cstdint>

struct RValue;

class MPGrid
{
  public:
    MPGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
    virtual ~MPGrid();
    MPGrid(const MPGrid&) = delete;
    MPGrid& operator=(const MPGrid&) = delete;

    int32_t left;
    int32_t top;
    int32_t cellWidth;
    int32_t cellHeight;
    int32_t hcells;
    int32_t vcells;
    int32_t* cells;
    int32_t cellCount;
};

// The grid table: a grid's id is its slot index; empty slots are null.
struct MPGridTable
{
    MPGrid** items;
    int32_t count;
};
extern MPGridTable g_MPGrids;

// A new grid with every cell free in the first empty slot, else in a new slot at the end; its id.
// Sizes below 1 give a grid without cells.
int32_t MPGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                      int32_t cellHeight);
// Frees the grid and empties its slot; nothing for an id that names no grid.
void MPGrid_Destroy(int32_t id);
// The grid of an id, null when none.
MPGrid* MPGrid_Get(int32_t id);
// Cell (h, v): 0 or -1; -1 outside the grid or for an id that names no grid.
int32_t MPGrid_GetCell(int32_t id, int32_t h, int32_t v);
// Sets every cell from the ds_grid of the same size: with a method (a method value, or null for
// none), blocked when the method called with (cell value, x, y) gives a true value; without,
// blocked when the cell's value as a number is not 0. Raises "ds_grid_to_mp_grid :: Invalid source
// or destination grid" when either id names nothing and "ds_grid_to_mp_grid :: Error, grid sizes do
// not match" unless the sizes are equal.
void MPGrid_FromDsGrid(int32_t id, int32_t dsGrid, const RValue* method);
// Deletes every grid and frees the table.
void MPGrid_FreeAll();
