// Motion-planning grids: rectangular grids of cells laid over the room, each cell free (0) or
// blocked (-1), kept in a table indexed by the grid's id, and the breadth-first route search over
// them. Cell (column c, row r) is entry c × vcells + r. Every operation ignores an id that names no
// grid; a grid whose cell width or height is below 1 has no cell under any room position, so the
// rectangle, instance and route operations leave it alone. Main thread only.
#pragma once

#include <cstdint>

class CPath;
class Instance;
struct RValue;

class MPGrid
{
  public:
    MPGrid(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth, int32_t cellHeight);
    virtual ~MPGrid();
    MPGrid(const MPGrid&) = delete;
    MPGrid& operator=(const MPGrid&) = delete;

    // Blocks the cells under the instance's bounding box (inset by 0.0001 px): every one without
    // `precise`, except for a sprite of collision kind 2 (rotated box), which is always tested;
    // with it, only the cells the instance's precise rectangle test meets.
    void AddInstance(Instance* instance, bool precise);
    // Breadth-first search from the start cell to the goal cell (room positions, each step straight
    // or, with `diagonal`, diagonal between two free orthogonal neighbours, costs 1). Found: the
    // path is cleared, made straight and open, and runs from (xs, ys) through the centres of the
    // cells between to (xg, yg), each point of speed 100. Not found (or a start or goal outside the
    // grid or blocked): false and the path as it was. The cells are 0 or -1 again afterwards.
    bool FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
    // True when the cell size lets room positions map to cells.
    bool HasCellSize() const { return cellWidth > 0 && cellHeight > 0; }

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
// Every cell free.
void MPGrid_ClearAll(int32_t id);
// Cell (h, v) free or blocked; cells outside the grid are ignored.
void MPGrid_ClearCell(int32_t id, int32_t h, int32_t v);
void MPGrid_AddCell(int32_t id, int32_t h, int32_t v);
// Frees or blocks the cells under the room rectangle: columns (min(x1, x2) - left) / cell width to
// (max(x1, x2) - left) / cell width (truncating), limited to the grid; rows likewise.
void MPGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MPGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// MPGrid::AddInstance on the grid of the id.
void MPGrid_AddInstances(int32_t id, Instance* instance, bool precise);
// MPGrid::FindPath on the grid of the id; false for a null path.
bool MPGrid_Path(int32_t id, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
// A filled rectangle per cell from (left + c × cell width, top + r × cell height) to the next cell's
// corner: colour 255 for a blocked cell, 32768 for a free one.
void MPGrid_Draw(int32_t id);
// Copies cell (c, r) into ds_grid entry (c, r) as a real. Raises "Invalid source or destination
// grid" when either id names nothing and "Error, grid sizes do not match (mp_grid_to_ds_grid) "
// unless the ds_grid is hcells wide and vcells high; nothing changes then.
void MPGrid_ToDsGrid(int32_t id, int32_t dsGrid);
// The number of live grids; the highest live id (-1 when none) and the slot count.
int32_t MPGrid_CountLive(int32_t* highest, int32_t* slots);
// Sets every cell from the ds_grid of the same size: with a method (a method value, or null for
// none), blocked when the method called with (cell value, x, y) gives a true value; without,
// blocked when the cell's value as a number is not 0. Raises "ds_grid_to_mp_grid :: Invalid source
// or destination grid" when either id names nothing and "ds_grid_to_mp_grid :: Error, grid sizes do
// not match" unless the sizes are equal.
void MPGrid_FromDsGrid(int32_t id, int32_t dsGrid, const RValue* method);
// Deletes every grid and frees the table.
void MPGrid_FreeAll();
