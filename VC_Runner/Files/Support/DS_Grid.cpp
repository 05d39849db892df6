/*
 * Implements the two-dimensional value container, whose cells lie row after row in one block, cell
 * (x, y) at x + y * width. Region and disk writes become an Area, and AreaOp passes each cell
 * inside it to Store, which makes the collector holder when needed, applies DsGrid_CellOp and
 * keeps m_holdsCounted up to date. The queries walk the same Areas column by column, so x is the
 * outer loop. Code that replaces the block or its size must also forget g_DsGridLookup. A grid
 * with a side below 1 has no block, and m_cells is then null.
 */
#include "Support/DS_Grid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_GC.h"
#include "Code/Code_String.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Support/DS_Compare.h"
#include "Support/DS_Tables.h"

// Enables the warning Extreme prints when a maximum or minimum runs over both strings and other
// values; the result is the same either way.
bool g_DSGridCheck = true;
DsGridLookup g_DsGridLookup;

void DsGrid_SetCheck(bool check)
{
    g_DSGridCheck = check;
}

namespace
{
double GridCellReal(const RValue* v)
{
    return (v->kind & KIND_MASK) == VALUE_REAL ? v->val : RValue_ToReal(v);
}

const char* GridText(const RValue* v)
{
    return v->pString != nullptr && v->pString->text != nullptr ? v->pString->text : "";
}

// The cell count of a size, 0 when either side is below 1.
int64_t GridCellCount(int32_t width, int32_t height)
{
    // The product is formed in 64 bits, since two int32_t sides can exceed the 32-bit range before
    // the limit check sees them.
    return width >= 1 && height >= 1 ? static_cast<int64_t>(width) * height : 0;
}
} // namespace

// Combines the value into the cell by the kinds of both. Adding "cd" to "ab" gives "abcd"; adding
// "x" to 3 replaces the cell with "x", as does any add where only one side is a string or either
// is an object. Multiplying leaves the cell alone when either side is a string. Other pairs are
// converted and the cell becomes a real. An unknown operation changes nothing. Holder and
// m_holdsCounted are the business of the caller, normally Store.
void DsGrid_CellOp(int32_t op, RValue* cell, const RValue* value)
{
    const uint32_t ck = cell->kind & KIND_MASK;
    const uint32_t vk = value->kind & KIND_MASK;
    switch (op)
    {
        case eDsGridOp_Set:
            DsValue_Assign(cell, value);
            return;
        case eDsGridOp_Add:
            if (ck == VALUE_STRING && vk == VALUE_STRING)
            {
                const std::string joined = std::string(GridText(cell)) + GridText(value);
                RValue text;
                RValue_SetStringLength(&text, joined.data(), static_cast<int64_t>(joined.size()));
                DsValue_Assign(cell, &text);
            }
            else if (ck == VALUE_STRING || ck == VALUE_OBJECT || vk == VALUE_STRING || vk == VALUE_OBJECT)
                DsValue_Assign(cell, value);
            else
            {
                // The sum is finished before Clear because the cell is one of its operands, and
                // the value may be that same cell.
                const double sum = GridCellReal(cell) + GridCellReal(value);
                cell->Clear();
                cell->SetReal(sum);
            }
            return;
        case eDsGridOp_Multiply:
            if (ck == VALUE_STRING || vk == VALUE_STRING) return;
            {
                const double product = GridCellReal(cell) * GridCellReal(value);
                cell->Clear();
                cell->SetReal(product);
            }
            return;
        default:
            return;
    }
}

CDsGrid::CDsGrid(int32_t width, int32_t height)
{
    SetSize(width, height);
}

CDsGrid::~CDsGrid()
{
    DsGrid_ForgetLookup();
    // The slot count is worked out from m_width and m_height, so they must still describe this
    // block when it is freed.
    DsValue_FreeBlock(m_cells, GridCellCount(m_width, m_height));
    m_cells = nullptr;
    DsCollectorHolder_Release(&m_holder);
}

// Drops the old contents: on success each cell reads as the real 0. The new block is obtained
// before the old one is freed, so a false return leaves the grid as it was. A side below 1 is
// stored as given, with no block.
bool CDsGrid::SetSize(int32_t width, int32_t height)
{
    const int64_t cells = GridCellCount(width, height);
    if (cells > DS_GRID_MAX_CELLS) return false;
    RValue* block = nullptr;
    if (cells > 0 && !DsValue_ResizeBlock(&block, 0, cells)) return false;
    DsValue_FreeBlock(m_cells, GridCellCount(m_width, m_height));
    DsGrid_ForgetLookup();
    m_cells = block;
    m_width = width;
    m_height = height;
    // A fresh block holds nothing but real zeros, so no cell owns a reference.
    m_holdsCounted = false;
    return true;
}

// Forgetting the lookup along with the change keeps a lookup made under the old flag from being
// used again.
void CDsGrid::SetHoldsCounted(bool holds)
{
    m_holdsCounted = holds;
    DsGrid_ForgetLookup();
}

// Unlike SetSize, keeps the values of the overlapping corner. Going from width 3 to 5, cell (1, 2)
// moves from slot 1 + 2 * 3 = 7 to slot 1 + 2 * 5 = 11, which is why the block cannot simply be
// extended. m_holdsCounted is left alone: the kept cells may still own references, and a true flag
// that outlives them only means "may hold".
bool CDsGrid::Resize(int32_t width, int32_t height)
{
    RValue* old = m_cells;
    const int32_t oldWidth = m_width;
    const int32_t oldHeight = m_height;
    const int64_t cells = GridCellCount(width, height);
    if (cells > DS_GRID_MAX_CELLS) return false;
    RValue* block = nullptr;
    if (cells > 0 && !DsValue_ResizeBlock(&block, 0, cells)) return false;
    DsGrid_ForgetLookup();
    m_cells = block;
    m_width = width;
    m_height = height;
    if (old != nullptr && block != nullptr)
    {
        DsHolderScope scope(m_holder);
        const int32_t w = std::min(width, oldWidth);
        const int32_t h = std::min(height, oldHeight);
        for (int32_t x = 0; x < w; ++x)
            for (int32_t y = 0; y < h; ++y)
                DsValue_Assign(Cell(x, y), &old[x + static_cast<int64_t>(y) * oldWidth]);
    }
    // The old block goes last, so every kept value has gained its new reference before the old one
    // is released.
    DsValue_FreeBlock(old, GridCellCount(oldWidth, oldHeight));
    return true;
}

void CDsGrid::Assign(const CDsGrid* source)
{
    // Assigning a grid to itself must stop here, since SetSize would throw away the very cells to
    // be copied.
    if (source == this || source == nullptr) return;
    if (!SetSize(source->m_width, source->m_height)) return;
    // The source having a holder stands in for checking each of its cells: the holder is made
    // once, before the first copy, and the scope covers them all.
    DsCollectorHolder_Ensure(&m_holder, source->m_holder != nullptr, eDsKind_Grid, this);
    DsHolderScope scope(m_holder);
    const int64_t cells = GridCellCount(m_width, m_height);
    for (int64_t i = 0; i < cells; ++i)
        DsValue_Assign(&m_cells[i], &source->m_cells[i]);
    m_holdsCounted = source->m_holdsCounted;
}

void CDsGrid::Clear(const RValue* value)
{
    // The value may be one of the cells being overwritten, so the fill works from its own copy.
    RValue copy(*value);
    DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(&copy), eDsKind_Grid, this);
    DsHolderScope scope(m_holder);
    const int64_t cells = GridCellCount(m_width, m_height);
    for (int64_t i = 0; i < cells; ++i)
        DsValue_Assign(&m_cells[i], &copy);
    // After a fill all cells are alike, so the flag can be set exactly, and this is a place where
    // it goes back to false: filling a grid of strings with 0 turns it off. The lookup is
    // forgotten only when the flag really changes.
    const bool holds = cells > 0 && KindIn(copy.kind & KIND_MASK, KIND_MASK_OWNS_REF);
    if (holds != m_holdsCounted) SetHoldsCounted(holds);
}

// The common path of cell writes in this container. The holder must exist and be current before
// DsGrid_CellOp runs, because the assignment in there takes its reference against the current
// container.
void CDsGrid::Store(RValue* cell, int32_t op, const RValue* value)
{
    // A real set over a real: nothing to reference or release, no holder needed.
    if (op == eDsGridOp_Set && (value->kind & KIND_MASK) == VALUE_REAL && (cell->kind & KIND_MASK) == VALUE_REAL)
    {
        // memmove rather than memcpy, because the value may be the cell itself.
        std::memmove(static_cast<void*>(cell), value, sizeof(RValue));
        return;
    }
    DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(value), eDsKind_Grid, this);
    DsHolderScope scope(m_holder);
    DsGrid_CellOp(op, cell, value);
    // The cell is tested after the operation, not the value: multiplying a real by a string leaves
    // a real, which owns nothing. Overwriting a string with a number does not lower the flag, so
    // true means that cells may own references, not that one does.
    if (KindIn(cell->kind & KIND_MASK, KIND_MASK_OWNS_REF)) NoteCounted();
}

// A write outside the grid is reported on the console and dropped; script execution goes on.
void CDsGrid::CellOp(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const RValue* value)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    {
        g_ConsoleOutput.Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", gridIndex, x, y,
                               m_width, m_height);
        return;
    }
    Store(Cell(x, y), op, value);
}

// The corners may come in any order and both ends are included: x of 3 and 1 gives 1..3. A
// rectangle wholly outside comes out with its start beyond its end (6..9 on a grid 4 wide gives x0
// = 6, x1 = 3), so the loops over it do not run.
CDsGrid::Area CDsGrid::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Area a;
    a.x0 = std::max(std::min(x1, x2), 0);
    a.x1 = std::min(std::max(x1, x2), m_width - 1);
    a.y0 = std::max(std::min(y1, y2), 0);
    a.y1 = std::min(std::max(y1, y2), m_height - 1);
    return a;
}

// Gives the box around the disk, rounded outwards and cut to the grid; InArea then picks the cells
// within it. With xm = 2.5 and r = 1 the columns are floor(1.5) = 1 to ceil(3.5) = 4, of which
// only 2 and 3 can pass.
CDsGrid::Area CDsGrid::Disk(double xm, double ym, double r) const
{
    Area a;
    // fmax and fmin drop a NaN bound, so the box stays within the grid whatever the disk.
    a.x0 = static_cast<int32_t>(std::fmax(std::floor(xm - r), 0.0));
    a.x1 = static_cast<int32_t>(std::fmin(std::ceil(xm + r), static_cast<double>(m_width - 1)));
    a.y0 = static_cast<int32_t>(std::fmax(std::floor(ym - r), 0.0));
    a.y1 = static_cast<int32_t>(std::fmin(std::ceil(ym + r), static_cast<double>(m_height - 1)));
    // Emptying the x range is enough, as the y loop is nested in it.
    if (a.x0 > m_width - 1 || a.y0 > m_height - 1) a.x0 = a.x1 + 1; // the box lies beyond the grid
    a.xm = xm;
    a.ym = ym;
    a.r2 = r * r;
    a.disk = true;
    return a;
}

bool CDsGrid::InArea(const Area& area, int32_t x, int32_t y)
{
    if (!area.disk) return true;
    const double dx = x - area.xm;
    const double dy = y - area.ym;
    // Squared distances are compared, and the rim counts as inside: around (2, 2) with r = 1, cell
    // (3, 2) gives 1 and is in, (3, 3) gives 2 and is out. With a NaN centre or radius the
    // comparison is false and no cell matches.
    return std::fma(dx, dx, dy * dy) <= area.r2;
}

void CDsGrid::AreaOp(const Area& area, int32_t op, const RValue* value)
{
    if (m_cells == nullptr) return;
    // Without the copy, adding cell (0, 0) holding 2 to a region that starts there would turn it
    // into 4 and then add 4 to the remaining cells.
    RValue copy(*value); // the value may be a cell of this grid
    for (int32_t x = area.x0; x <= area.x1; ++x)
        for (int32_t y = area.y0; y <= area.y1; ++y)
            if (InArea(area, x, y)) Store(Cell(x, y), op, &copy);
}

void CDsGrid::RegionOp(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value)
{
    AreaOp(Rectangle(x1, y1, x2, y2), op, value);
}

void CDsGrid::DiskOp(int32_t op, const RValue* value, double xm, double ym, double r)
{
    AreaOp(Disk(xm, ym, r), op, value);
}

// Applies the operation cell by cell with a rectangle of the source, which may be this grid. The
// offset is measured from the corner after Rectangle has ordered and cut it, so that corner is the
// one that lands on (xpos, ypos).
void CDsGrid::GridRegionOp(int32_t op, const CDsGrid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t xpos, int32_t ypos)
{
    if (source == nullptr || source->m_cells == nullptr || m_cells == nullptr) return;
    const Area s = source->Rectangle(x1, y1, x2, y2);
    // Source (x, y) lands on (x + dx, y + dy); cut the range to the destination.
    const int64_t dx = static_cast<int64_t>(xpos) - s.x0;
    const int64_t dy = static_cast<int64_t>(ypos) - s.y0;
    // With source columns 0..4, xpos = 3 and a destination 5 wide, dx is 3 and the range becomes
    // max(0, -3) = 0 to min(4, 5 - 1 - 3) = 1: columns 0 and 1 land on 3 and 4. A negative dx cuts
    // the low end instead. The 64-bit sums cannot overflow for any int32_t position.
    const int64_t xa = std::max<int64_t>(s.x0, -dx);
    const int64_t xb = std::min<int64_t>(s.x1, m_width - 1 - dx);
    const int64_t ya = std::max<int64_t>(s.y0, -dy);
    const int64_t yb = std::min<int64_t>(s.y1, m_height - 1 - dy);
    if (xa > xb || ya > yb) return;
    DsCollectorHolder_Ensure(&m_holder, source->m_holder != nullptr, eDsKind_Grid, this);
    // Within one grid, run away from the destination so every source cell is read first.
    const bool xDown = dx > 0;
    // Shifting columns 0..3 right by one must go 3, 2, 1, 0; upwards, column 0 would overwrite
    // column 1 before it was read and spread across the range. The y direction matters in the same
    // way when dx is 0.
    const bool yDown = dy > 0;
    for (int64_t i = 0; i <= xb - xa; ++i)
    {
        const int64_t x = xDown ? xb - i : xa + i;
        for (int64_t j = 0; j <= yb - ya; ++j)
        {
            const int64_t y = yDown ? yb - j : ya + j;
            // The copy holds its own reference while Store replaces a cell, which with a zero
            // offset is the one it was read from.
            RValue value(*source->Cell(static_cast<int32_t>(x), static_cast<int32_t>(y)));
            Store(Cell(static_cast<int32_t>(x + dx), static_cast<int32_t>(y + dy)), op, &value);
        }
    }
}

// Sends each cell through KQGetReal whatever its kind, whereas RealSum, behind the mean and the
// disk sums, passes over cells that are not plain reals. The two can therefore differ over the
// same cells.
void CDsGrid::GetSum(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    out->Clear();
    out->SetReal(0.0);
    if (m_cells == nullptr) return;
    const Area a = Rectangle(x1, y1, x2, y2);
    double sum = 0.0;
    for (int32_t x = a.x0; x <= a.x1; ++x)
        for (int32_t y = a.y0; y <= a.y1; ++y)
            sum += KQGetReal(Cell(x, y), 0);
    out->SetReal(sum);
}

void CDsGrid::RealSum(RValue* out, const Area& a, bool mean) const
{
    out->Clear();
    out->SetReal(0.0);
    if (m_cells == nullptr) return;
    double sum = 0.0;
    int64_t n = 0;
    for (int32_t x = a.x0; x <= a.x1; ++x)
        for (int32_t y = a.y0; y <= a.y1; ++y)
        {
            const RValue* cell = Cell(x, y);
            if (cell->kind != VALUE_REAL || !InArea(a, x, y)) continue;
            sum += cell->val;
            ++n;
        }
    // Only the cells that were added count towards the mean: 2, 4 and a string give 6 / 2 = 3.
    // When no real was found the result is 0 rather than a division by zero.
    if (mean) sum = n > 0 ? sum / static_cast<double>(n) : 0.0;
    out->SetReal(sum);
}

void CDsGrid::GetMean(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    RealSum(out, Rectangle(x1, y1, x2, y2), true);
}

void CDsGrid::GetDiskSum(RValue* out, double xm, double ym, double r) const
{
    RealSum(out, Disk(xm, ym, r), false);
}

void CDsGrid::GetDiskMean(RValue* out, double xm, double ym, double r) const
{
    RealSum(out, Disk(xm, ym, r), true);
}

// Finds the maximum (sign 1) or minimum (sign -1) by comparing each cell with the best so far; on
// a tie the earlier cell stays. `out` is written only when the area holds a cell, so callers must
// give it a value beforehand for the empty case.
void CDsGrid::Extreme(RValue* out, const Area& a, int32_t sign, const char* name) const
{
    if (m_cells == nullptr) return;
    const RValue* best = nullptr;
    bool mixed = false;
    for (int32_t x = a.x0; x <= a.x1; ++x)
        for (int32_t y = a.y0; y <= a.y1; ++y)
        {
            if (!InArea(a, x, y)) continue;
            const RValue* cell = Cell(x, y);
            if (best == nullptr)
            {
                best = cell;
                continue;
            }
            // Comparing with the current best is enough to notice a mix: until the first cell of
            // the other sort turns up, the best shares the sort of all cells visited. The warning
            // waits for the end of the walk, so it appears once per call.
            if (g_DSGridCheck && ((best->kind == VALUE_STRING) != (cell->kind == VALUE_STRING))) mixed = true;
            const int32_t c = RValue_Compare(best, cell, 0, g_DSPrecision);
            // Not ordered (-2) replaces the best in the maximum and keeps it in the minimum.
            if (sign > 0 ? c < 0 : c > 0) best = cell;
        }
    if (mixed)
        g_ConsoleOutput.Output("Warning:: %s called on grid with mix of strings and numerical values\n", name);
    if (best != nullptr) *out = *best;
}

void CDsGrid::GetMax(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme(out, Rectangle(x1, y1, x2, y2), 1, "ds_grid_get_max");
}

void CDsGrid::GetMin(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const
{
    Extreme(out, Rectangle(x1, y1, x2, y2), -1, "ds_grid_get_min");
}

void CDsGrid::GetDiskMax(RValue* out, double xm, double ym, double r) const
{
    Extreme(out, Disk(xm, ym, r), 1, "ds_grid_get_disk_max");
}

void CDsGrid::GetDiskMin(RValue* out, double xm, double ym, double r) const
{
    Extreme(out, Disk(xm, ym, r), -1, "ds_grid_get_disk_min");
}

// `what` selects the answer: 0 for whether a match exists (1 or 0), 1 for its x, 2 for its y, with
// -1 when nothing matches. The first match in column order wins: with matches at (2, 0) and (1, 3)
// the x is 1 and the y is 3, so separate calls for x and y describe the same cell.
void CDsGrid::Search(RValue* out, const Area& a, const RValue* value, int32_t what) const
{
    out->Clear();
    out->SetReal(what == 0 ? 0.0 : -1.0);
    if (m_cells == nullptr) return;
    for (int32_t x = a.x0; x <= a.x1; ++x)
        for (int32_t y = a.y0; y <= a.y1; ++y)
            if (InArea(a, x, y) && RValue_Compare(Cell(x, y), value, 0, g_DSPrecision) == 0)
            {
                out->SetReal(what == 0 ? 1.0 : (what == 1 ? x : y));
                return;
            }
}

void CDsGrid::ValueExists(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const
{
    Search(out, Rectangle(x1, y1, x2, y2), value, 0);
}
void CDsGrid::ValueX(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const
{
    Search(out, Rectangle(x1, y1, x2, y2), value, 1);
}
void CDsGrid::ValueY(RValue* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const
{
    Search(out, Rectangle(x1, y1, x2, y2), value, 2);
}
void CDsGrid::ValueDiskExists(RValue* out, const RValue* value, double xm, double ym, double r) const
{
    Search(out, Disk(xm, ym, r), value, 0);
}
void CDsGrid::ValueDiskX(RValue* out, const RValue* value, double xm, double ym, double r) const
{
    Search(out, Disk(xm, ym, r), value, 1);
}
void CDsGrid::ValueDiskY(RValue* out, const RValue* value, double xm, double ym, double r) const
{
    Search(out, Disk(xm, ym, r), value, 2);
}

void CDsGrid::Shuffle()
{
    if (m_cells == nullptr) return;
    // Eight swaps per cell, so 48 for a 3 by 2 grid; a draw that picks the same cell twice still
    // uses up its turn.
    const int64_t swaps = GridCellCount(m_width, m_height) * 8;
    for (int64_t n = 0; n < swaps; ++n)
    {
        // The order of the four draws, made even when the swap is then skipped, decides the
        // outcome for a given state of the generator; changing it changes the shuffle.
        const auto xa = static_cast<int32_t>(Random_NextInt(m_width));
        const auto xb = static_cast<int32_t>(Random_NextInt(m_width));
        const auto ya = static_cast<int32_t>(Random_NextInt(m_height));
        const auto yb = static_cast<int32_t>(Random_NextInt(m_height));
        if (xa == xb && ya == yb) continue;
        // A swap moves both values bitwise: no reference changes.
        RValue t;
        std::memcpy(static_cast<void*>(&t), Cell(xa, ya), sizeof(RValue));
        std::memcpy(static_cast<void*>(Cell(xa, ya)), Cell(xb, yb), sizeof(RValue));
        std::memcpy(static_cast<void*>(Cell(xb, yb)), &t, sizeof(RValue));
        // The value in t now belongs to cell b, so t has to forget it or its destructor would
        // release a reference the cell still needs.
        t.SetUndefined();
    }
}

// Sorts whole rows by their value in one column; only the sign of the direction counts, and 0
// leaves the grid alone.
void CDsGrid::Sort(int32_t column, int32_t direction)
{
    if (column < 0 || column >= m_width || m_cells == nullptr || direction == 0) return;
    std::vector<int32_t> order(static_cast<size_t>(m_height));
    for (int32_t i = 0; i < m_height; ++i)
        order[static_cast<size_t>(i)] = i;
    const bool ascending = direction > 0;
    // Row numbers are sorted while the cells stay put, so the comparisons read unchanged values.
    // Descending order swaps the operands instead of reversing the result, which keeps equal rows
    // in their original order both ways.
    std::stable_sort(order.begin(), order.end(), [this, column, ascending](int32_t a, int32_t b) {
        return ascending ? RValue_SortLess(Cell(column, a), Cell(column, b))
                         : RValue_SortLess(Cell(column, b), Cell(column, a));
    });
    // Rows move bitwise from a copy of the cells (a permutation: no reference changes).
    const int64_t cells = GridCellCount(m_width, m_height);
    // A byte buffer is used because a vector of RValue would take and release references for its
    // elements.
    std::vector<uint8_t> copy(static_cast<size_t>(cells) * sizeof(RValue));
    std::memcpy(copy.data(), static_cast<const void*>(m_cells), copy.size());
    const auto* from = reinterpret_cast<const uint8_t*>(copy.data());
    for (int32_t i = 0; i < m_height; ++i)
    {
        // order[i] is the old row that becomes row i: column values 30, 10, 20 give the order 1,
        // 2, 0, so row 0 receives old row 1. Reading from the copy matters, as row 0 is already
        // overwritten when row 2 asks for it.
        const int32_t row = order[static_cast<size_t>(i)];
        if (row == i) continue;
        std::memcpy(static_cast<void*>(Cell(0, i)), from + static_cast<size_t>(row) * m_width * sizeof(RValue),
                    static_cast<size_t>(m_width) * sizeof(RValue));
    }
}

// Writes the cells column by column, although memory holds them row by row: a 2 by 2 grid goes out
// as (0,0), (0,1), (1,0), (1,1). Read relies on this order, so the two must change together.
void CDsGrid::Write(char** text) const
{
    SupportStream stream;
    DsText_Begin(&stream, DS_VERSION_GRID);
    stream.WriteU32(static_cast<uint32_t>(m_width));
    stream.WriteU32(static_cast<uint32_t>(m_height));
    if (m_cells != nullptr)
        for (int32_t x = 0; x < m_width; ++x)
            for (int32_t y = 0; y < m_height; ++y)
                WriteValue(&stream, Cell(x, y));
    DsText_Finish(&stream, text);
}

bool CDsGrid::Read(const char* text, bool legacy)
{
    DsTextReader reader(text, DS_VERSION_GRID, legacy);
    if (!reader.Accepted()) return false;
    int32_t width = 0;
    int32_t height = 0;
    if (!reader.ReadCount(&width) || !reader.ReadCount(&height)) return false;
    const int64_t cells = GridCellCount(width, height);
    // The header is checked against the bytes that remain before anything is allocated: 1000 by
    // 1000 cells need at least 4,000,000 bytes. Rejections up to this point leave the grid
    // untouched.
    if (cells > DS_GRID_MAX_CELLS || !reader.Holds(cells)) return false;
    if (!SetSize(width, height)) return false;
    // SetSize has left only real zeros, so nothing needs the old holder; Store makes a new one if
    // a value read below calls for it.
    DsCollectorHolder_Release(&m_holder);
    if (m_cells == nullptr) return true;
    for (int32_t x = 0; x < m_width; ++x)
        for (int32_t y = 0; y < m_height; ++y)
        {
            RValue value;
            ReadValue(&value, &reader.Stream(), reader.Mode());
            Store(Cell(x, y), eDsGridOp_Set, &value);
        }
    return true;
}

// Walks every cell whatever its kind; a collected value passed over here could be freed while the
// grid still holds it.
void CDsGrid::MarkValues() const
{
    const int64_t cells = GridCellCount(m_width, m_height);
    if (m_cells == nullptr) return;
    for (int64_t i = 0; i < cells; ++i)
        GC_MarkValueDirty(&m_cells[i]);
}

int32_t DsGrid_CreateSlot(int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > DS_GRID_MAX_CELLS) return -1;
    const int32_t slot = DsTable_Alloc(&g_DsGridTable);
    if (slot < 0) return -1;
    // The grid starts empty and is sized in a second step because a constructor cannot return
    // failure. It enters the table only once it is complete.
    CDsGrid* grid = new CDsGrid(0, 0);
    if (!grid->SetSize(width, height))
    {
        delete grid;
        return -1;
    }
    g_DsGridTable.items[slot] = grid;
    return slot;
}

// As DsGrid_CreateSlot, but the cells are raw memory: the maker must construct each one before
// anything reads, overwrites or frees the grid, since all of these would treat the leftover bytes
// as values.
int32_t DsGrid_CreateSlotUnwritten(int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || static_cast<int64_t>(width) * height > DS_GRID_MAX_CELLS) return -1;
    const int32_t slot = DsTable_Alloc(&g_DsGridTable);
    if (slot < 0) return -1;
    CDsGrid* grid = new CDsGrid(0, 0);
    const int64_t cells = GridCellCount(width, height);
    if (cells > 0)
    {
        grid->m_cells = static_cast<RValue*>(MEM_ALLOC(static_cast<size_t>(cells) * sizeof(RValue)));
        if (grid->m_cells == nullptr)
        {
            delete grid;
            return -1;
        }
    }
    // The size is set only after the block exists, so the deletion on the failure path above sees
    // an empty grid with nothing to release.
    grid->m_width = width;
    grid->m_height = height;
    // The maker stores strings into the cells itself; this also forgets the last grid looked up.
    grid->NoteCounted();
    g_DsGridTable.items[slot] = grid;
    return slot;
}

// Answers false for a missing grid or a position outside it, without the console message CellOp
// prints.
bool DsGrid_Set(int32_t index, int32_t x, int32_t y, const RValue* value)
{
    CDsGrid* grid = DsTable_Get(&g_DsGridTable, index);
    if (grid == nullptr || !grid->Contains(x, y)) return false;
    grid->SetCell(x, y, value);
    return true;
}
