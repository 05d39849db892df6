// CDsGrid: a fixed-size two-dimensional array of script values, cell (x, y) at x + y × width, with
// cell, rectangle, disk and grid-to-grid arithmetic, statistics, searches, shuffling and sorting by
// a column. Rectangle and disk operations visit cells column by column (x outer, y inner) and clip
// to the grid silently; only CellOp checks its coordinates. Texts: version 603 written, 601 to 603
// read (width, height, then the cells column by column).
#pragma once

#include <cstdint>

#include "Support/DS_Container.h"

// The largest number of cells a grid may have (2^26, 1 GiB of values); larger sizes are refused.
constexpr int64_t DS_GRID_MAX_CELLS = int64_t{1} << 26;

// Cell operation codes.
enum DsGridOp : int32_t
{
    eDsGridOp_Set = 1,
    eDsGridOp_Add = 2,
    eDsGridOp_Multiply = 3,
};

// While set (the default; the engine's release mode clears it), the maximum and minimum watch for
// strings mixed with other values and print a warning.
extern bool g_DSGridCheck;
void DsGrid_SetCheck(bool check);

// The cell operation on one cell: set, add (strings join; a string or struct on either side
// replaces the cell) or multiply (strings are left alone); any other code does nothing.
void DsGrid_CellOp(int32_t op, RValue* cell, const RValue* value);

class CDsGrid
{
  public:
    // Every cell the real 0; a size over DS_GRID_MAX_CELLS makes a grid of 0 × 0.
    CDsGrid(int32_t width, int32_t height);
    ~CDsGrid();
    CDsGrid(const CDsGrid&) = delete;
    CDsGrid& operator=(const CDsGrid&) = delete;

    // Releases every cell and replaces the block by width × height cells of the real 0 (no block
    // when either is below 1). False, with the grid unchanged, above DS_GRID_MAX_CELLS.
    bool SetSize(int32_t width, int32_t height);
    // The new size, keeping the cells that lie in both. False, unchanged, when too large.
    bool Resize(int32_t width, int32_t height);
    // Same size as the source, with copies of its cells.
    void Assign(const CDsGrid* source);
    // Every cell becomes a copy of the value.
    void Clear(const RValue* value);

    // Bounds-checked: outside the grid prints "Grid %d, index out of bounds writing ..." with the
    // grid's index and changes nothing.
    void CellOp(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const RValue* value);
    void RegionOp(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void DiskOp(int32_t op, const RValue* value, double xm, double ym, double r);
    // Applies the operation with the source cells of the rectangle as values, landing at (xpos,
    // ypos); within one grid every source cell is read before it is overwritten.
    void GridRegionOp(int32_t op, const CDsGrid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t xpos, int32_t ypos);

    void GetSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // A copy of the extreme cell (the first of equal ones); an area without cells leaves *out.
    void GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskSum(RValue* out, double xm, double ym, double r) const;
    void GetDiskMean(RValue* out, double xm, double ym, double r) const;
    void GetDiskMax(RValue* out, double xm, double ym, double r) const;
    void GetDiskMin(RValue* out, double xm, double ym, double r) const;
    // The real 1 or 0; the x or y of the first equal cell in scan order, or -1.
    void ValueExists(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    void ValueX(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    void ValueY(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    void ValueDiskExists(RValue* out, const RValue* value, double xm, double ym, double r) const;
    void ValueDiskX(RValue* out, const RValue* value, double xm, double ym, double r) const;
    void ValueDiskY(RValue* out, const RValue* value, double xm, double ym, double r) const;

    // width × height × 8 swaps of two cells drawn from the engine's random generator.
    void Shuffle();
    // A stable sort of the rows by one column in the containers' sort order (RValue_SortCompare),
    // descending by the reverse order; a column outside the grid does nothing.
    void Sort(int32_t column, int32_t direction);

    void Write(char** text) const;
    // Refused (false, unchanged) for a size over DS_GRID_MAX_CELLS or more cells than the text holds.
    bool Read(const char* text, bool legacy);

    RValue* Cell(int32_t x, int32_t y) const { return &m_cells[x + static_cast<int64_t>(y) * m_width]; }
    // True when (x, y) is a cell of the grid.
    bool Contains(int32_t x, int32_t y) const
    {
        return static_cast<uint32_t>(x) < static_cast<uint32_t>(m_width) &&
               static_cast<uint32_t>(y) < static_cast<uint32_t>(m_height);
    }
    // The cell (which the caller has checked) becomes a copy of the value, with the holder made
    // when the value needs it and the grid as the collector's container during the store.
    // A real over a real is a bit copy here; every other store goes through Store.
    void SetCell(int32_t x, int32_t y, const RValue* value)
    {
        RValue* cell = Cell(x, y);
        if ((value->kind & KIND_MASK) == VALUE_REAL && (cell->kind & KIND_MASK) == VALUE_REAL)
        {
            cell->v64 = value->v64;
            cell->flags = value->flags;
            cell->kind = value->kind;
            return;
        }
        Store(cell, eDsGridOp_Set, value);
    }
    // The collector's view: every cell.
    void MarkValues() const;

    // False while no cell holds a counted value (a string, array or struct), so that a store of a
    // value that owns nothing needs no look at the cell it replaces. Every store of a counted value
    // sets it; it is cleared when every cell is made anew of a value that owns nothing (SetSize,
    // Clear, an Assign from a grid without one).
    bool HoldsCounted() const { return m_holdsCounted; }
    // For a writer that stores into the cells itself: a cell may now hold a counted value.
    void NoteCounted()
    {
        if (!m_holdsCounted) SetHoldsCounted(true);
    }

    RValue* m_cells = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    DsCollectorHolder* m_holder = nullptr;

  private:
    bool m_holdsCounted = false;
    // Also forgets the last grid looked up, which keeps its own copy of the flag.
    void SetHoldsCounted(bool holds);
    struct Area
    {
        int32_t x0, x1, y0, y1; // inclusive; empty when x0 > x1 or y0 > y1
        double xm = 0, ym = 0, r2 = 0;
        bool disk = false;
    };
    Area Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    Area Disk(double xm, double ym, double r) const;
    static bool InArea(const Area& area, int32_t x, int32_t y);
    void AreaOp(const Area& area, int32_t op, const RValue* value);
    void Extreme(RValue* out, const Area& area, int32_t sign, const char* name) const;
    void RealSum(RValue* out, const Area& area, bool mean) const;
    // The first equal cell: what 0 exists, 1 x, 2 y.
    void Search(RValue* out, const Area& area, const RValue* value, int32_t what) const;
    void Store(RValue* cell, int32_t op, const RValue* value);
};

// The last grid that a direct-call cell access of compiled code found through the table: its index,
// cells and size, kept in one place so that a run of accesses to one grid reads them there instead
// of through the table and the grid (three dependent loads a cell, which a loop must repeat after
// every cell it stores), and whether its cells hold no counted value (not HoldsCounted), so that a
// store of a number there writes the cell without reading it. Every change of a grid's block, size
// or counted flag and every grid's destruction forgets it: index -1 and a size of no cells, so that
// index -1 itself finds no cell there.
// The pointer forms of ds_grid_set and ds_grid_get find it by the grid argument itself: the kind and
// payload of the argument that named it last (a reference of the grid's slot after a direct-call
// lookup), so that an argument with both is known to name it without its conversion. The forgotten
// lookup's key is the unset kind, which names no grid: an argument that has it finds no cell.
// The size is held in 64 bits, so that a coordinate truncated to 64 bits is compared with it and
// multiplied by it in memory.
struct DsGridLookup
{
    int32_t index = -1;
    uint64_t width = 0;
    uint64_t height = 0;
    bool plain = false;
    RValue* cells = nullptr;
    int64_t argumentPayload = 0;
    uint32_t argumentKind = VALUE_UNSET;
};
extern DsGridLookup g_DsGridLookup;
inline void DsGrid_ForgetLookup()
{
    g_DsGridLookup = DsGridLookup{};
}

// The grid table's side of ds_grid_create: a new width x height grid of real 0 cells in the first
// free grid slot; its index, or -1 (no slot kept) for a negative size, more cells than a grid may
// hold (counted in 64 bits) or a table or block that cannot grow.
int32_t DsGrid_CreateSlot(int32_t width, int32_t height);
// The same for a grid its maker fills at once, row after row (a file read into it): the cells are
// left unwritten, and the maker writes every one of them before anything else can see the grid.
int32_t DsGrid_CreateSlotUnwritten(int32_t width, int32_t height);
// Stores the value in cell (x, y) of the grid at the index as a cell write; false, with nothing
// changed, when the index names no grid or the cell lies outside it.
bool DsGrid_Set(int32_t index, int32_t x, int32_t y, const RValue* value);
