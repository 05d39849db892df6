/*
 * Keeps a table of cell grids laid over the room, blocks or frees their cells from cell positions,
 * rectangles, instances or ds_grids, and searches a grid breadth first for a route that goes into
 * a path. Operations on an id go through MPGrid_Get, which gives null for an id out of range or an
 * emptied slot. During a search the cells also hold positive distance marks, which FindPath turns
 * back to 0 before it returns, so the other operations meet 0 and -1. Cells are stored column by
 * column: an index step of 1 changes the row, a step of vcells the column.
 */
#include "Motion/Motion_Grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Primitives.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Collision.h"
#include "Object/JS_Object.h"
#include "Path/Path_Main.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"

// count is the number of slots, empty ones included, and not the number of live grids.
MPGridTable g_MPGrids = {nullptr, 0};

namespace
{
// Must be a power of two, because the ring wraps its indices with a mask of size - 1; doubling in
// Grow keeps it one.
constexpr int32_t kGridQueueFirstCapacity = 4096;
constexpr float kGridBoxInset = 0.0001f;
constexpr float kGridPathSpeed = 100.0f;
constexpr uint32_t kGridBlockedColour = 255;
constexpr uint32_t kGridFreeColour = 32768;

// The frontier of every search: a ring of cell indices whose capacity is a power of two, grown by
// doubling (entries kept in order from the head) and never shrunk, so a search allocates nothing
// once the ring has held the largest frontier seen.
struct GridQueue
{
    std::vector<int32_t> entries;
    size_t head = 0, tail = 0, count = 0;

    void Reset()
    {
        // The ring gets its storage at the first search; later searches keep the size already
        // reached.
        if (entries.empty()) entries.resize(kGridQueueFirstCapacity);
        head = tail = count = 0;
    }
    void Push(int32_t cell)
    {
        // Growing one entry early keeps a slot free, so a ring of 4096 doubles when the 4096th
        // entry arrives and tail never catches up with head.
        if (count + 1 >= entries.size()) Grow();
        entries[tail] = cell;
        tail = (tail + 1) & (entries.size() - 1);
        ++count;
    }
    // Has no check for an empty ring: the caller must see count above 0 first.
    int32_t Pop()
    {
        const int32_t cell = entries[head];
        head = (head + 1) & (entries.size() - 1);
        --count;
        return cell;
    }
    void Grow()
    {
        std::vector<int32_t> grown(entries.size() * 2);
        // Unrolls the ring so that the oldest entry lands at index 0. Copying the storage as it
        // lies would break the order once tail has wrapped, since the new mask no longer wraps at
        // the old end.
        for (size_t i = 0; i < count; ++i)
            grown[i] = entries[(head + i) & (entries.size() - 1)];
        entries.swap(grown);
        head = 0;
        tail = count;
    }
};
// One ring serves the searches of all grids, so a search must finish before another begins.
GridQueue g_MPGridQueue;

// The column (or row) of a room coordinate relative to the grid's edge, truncating towards zero, in
// 64 bits so that no 32-bit argument overflows it.
int64_t GridSpan(int64_t position, int32_t origin, int32_t size)
{
    // Truncation puts positions less than one cell before the edge into index 0 too: with origin 0
    // and size 32, -5 gives 0 and -32 gives -1. The size must not be 0, which callers ensure
    // through HasCellSize.
    return (position - origin) / size;
}

// A float cell coordinate truncated towards zero, limited first so that the conversion is defined
// for huge and infinite values (NaN is refused by the caller).
int64_t GridTruncate(float v)
{
    constexpr float kLimit = 2147483648.0f;
    return static_cast<int64_t>(std::clamp(v, -kLimit, kLimit));
}

void GridSetRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value)
{
    MPGrid* grid = MPGrid_Get(id);
    if (grid == nullptr || !grid->HasCellSize()) return;
    // The corners may come in either order. With left 0, cell width 32 and 10 columns, x from 40
    // to 100 covers columns 1 to 3. A rectangle wholly past an edge leaves the first index above
    // the last, for instance 12 and 9, and the loops then do nothing.
    const int64_t c0 = std::max<int64_t>(GridSpan(std::min(x1, x2), grid->left, grid->cellWidth), 0);
    const int64_t c1 = std::min<int64_t>(GridSpan(std::max(x1, x2), grid->left, grid->cellWidth), grid->hcells - 1);
    const int64_t r0 = std::max<int64_t>(GridSpan(std::min(y1, y2), grid->top, grid->cellHeight), 0);
    const int64_t r1 = std::min<int64_t>(GridSpan(std::max(y1, y2), grid->top, grid->cellHeight), grid->vcells - 1);
    for (int64_t c = c0; c <= c1; ++c)
        for (int64_t r = r0; r <= r1; ++r)
            grid->cells[c * grid->vcells + r] = value;
}

void GridSetCell(int32_t id, int32_t h, int32_t v, int32_t value)
{
    MPGrid* grid = MPGrid_Get(id);
    // A grid without cells has hcells and vcells 0, so this test also keeps its null cell array
    // from being read.
    if (grid == nullptr || h < 0 || v < 0 || h >= grid->hcells || v >= grid->vcells) return;
    grid->cells[static_cast<int64_t>(h) * grid->vcells + v] = value;
}

// The room position of a cell's centre on one axis.
float GridCentre(int32_t origin, int64_t index, int32_t size)
{
    // Computed in double so that a far origin or a large index does not overflow an int: origin 0,
    // index 2 and size 32 give 80.
    return static_cast<float>(static_cast<double>(origin) + static_cast<double>(index) * size + size * 0.5);
}
} // namespace

MPGrid::MPGrid(int32_t left_, int32_t top_, int32_t hcells_, int32_t vcells_, int32_t cellWidth_,
               int32_t cellHeight_)
    : left(left_), top(top_), cellWidth(cellWidth_), cellHeight(cellHeight_), hcells(hcells_ > 0 ? hcells_ : 0),
      vcells(vcells_ > 0 ? vcells_ : 0), cells(nullptr), cellCount(0)
{
    const int64_t count = static_cast<int64_t>(hcells) * vcells;
    // Zeroing both sizes keeps them in step with the null array, so bounds checks and loops over
    // the grid find no cell. The count is taken in 64 bits because the product of two large sizes
    // would overflow 32.
    if (count <= 0 || count > DS_GRID_MAX_CELLS)
    {
        hcells = 0;
        vcells = 0;
        return;
    }
    cellCount = static_cast<int32_t>(count);
    // The trailing parentheses zero the array, which makes each cell free.
    cells = new int32_t[static_cast<size_t>(count)]();
}

MPGrid::~MPGrid()
{
    delete[] cells;
}

int32_t MPGrid_Create(int32_t left, int32_t top, int32_t hcells, int32_t vcells, int32_t cellWidth,
                      int32_t cellHeight)
{
    MPGrid* grid = new MPGrid(left, top, hcells, vcells, cellWidth, cellHeight);
    // Takes the lowest empty slot, so the id of a destroyed grid can come back for a new one.
    for (int32_t i = 0; i < g_MPGrids.count; ++i)
        if (g_MPGrids.items[i] == nullptr)
        {
            g_MPGrids.items[i] = grid;
            return i;
        }
    void* items = MemoryManager::Reallocate(g_MPGrids.items,
                                            static_cast<size_t>(g_MPGrids.count + 1) * sizeof(MPGrid*), __FILE__,
                                            __LINE__);
    // The table pointer is replaced after this check, so a failed growth keeps the existing grids
    // and drops just the new one.
    if (items == nullptr)
    {
        delete grid;
        return -1;
    }
    g_MPGrids.items = static_cast<MPGrid**>(items);
    g_MPGrids.items[g_MPGrids.count] = grid;
    return g_MPGrids.count++;
}

MPGrid* MPGrid_Get(int32_t id)
{
    return id >= 0 && id < g_MPGrids.count ? g_MPGrids.items[id] : nullptr;
}

void MPGrid_Destroy(int32_t id)
{
    MPGrid* grid = MPGrid_Get(id);
    if (grid == nullptr) return;
    // Emptying the slot without closing the gap keeps the ids of the other grids valid.
    g_MPGrids.items[id] = nullptr;
    delete grid;
}

int32_t MPGrid_GetCell(int32_t id, int32_t h, int32_t v)
{
    const MPGrid* grid = MPGrid_Get(id);
    if (grid == nullptr || h < 0 || v < 0 || h >= grid->hcells || v >= grid->vcells) return -1;
    return grid->cells[static_cast<int64_t>(h) * grid->vcells + v];
}

void MPGrid_ClearAll(int32_t id)
{
    MPGrid* grid = MPGrid_Get(id);
    if (grid != nullptr) std::fill(grid->cells, grid->cells + grid->cellCount, 0);
}

void MPGrid_ClearCell(int32_t id, int32_t h, int32_t v)
{
    GridSetCell(id, h, v, 0);
}

void MPGrid_AddCell(int32_t id, int32_t h, int32_t v)
{
    GridSetCell(id, h, v, -1);
}

void MPGrid_ClearRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    GridSetRectangle(id, x1, y1, x2, y2, 0);
}

void MPGrid_AddRectangle(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    GridSetRectangle(id, x1, y1, x2, y2, -1);
}

void MPGrid::AddInstance(Instance* instance, bool precise)
{
    if (instance == nullptr || !HasCellSize()) return;
    // The box is brought up to date before its edges are read below.
    instance->RefreshCollisionBox(true);
    const float* box = instance->bbox;
    // Converting NaN to an integer is undefined and clamping does not remove it, so such a box
    // blocks nothing.
    if (std::isnan(box[0]) || std::isnan(box[1]) || std::isnan(box[2]) || std::isnan(box[3])) return;
    const float cw = static_cast<float>(cellWidth), ch = static_cast<float>(cellHeight);
    // The inset keeps a box that merely touches a cell border out of the next cell: with left 0
    // and cell width 32, a right edge of 64 becomes 63.9999 and ends in column 1, not 2.
    const int64_t c0 = std::max<int64_t>(GridTruncate((box[0] + kGridBoxInset - static_cast<float>(left)) / cw), 0);
    const int64_t c1 =
        std::min<int64_t>(GridTruncate((box[2] - kGridBoxInset - static_cast<float>(left)) / cw), hcells - 1);
    const int64_t r0 = std::max<int64_t>(GridTruncate((box[1] + kGridBoxInset - static_cast<float>(top)) / ch), 0);
    const int64_t r1 =
        std::min<int64_t>(GridTruncate((box[3] - kGridBoxInset - static_cast<float>(top)) / ch), vcells - 1);
    if (c0 > c1 || r0 > r1) return;
    // The sprite's collision kind counts while mask_index is negative; with a mask set, or without
    // sprite data, the precise flag alone decides.
    const CSprite* sprite = instance->mask_index < 0 ? Sprite_Data(instance->sprite_index) : nullptr;
    const bool quick = sprite != nullptr ? !precise && sprite->collisionKind != 2 : !precise;
    for (int64_t c = c0; c <= c1; ++c)
        for (int64_t r = r0; r <= r1; ++r)
        {
            int32_t& cell = cells[c * vcells + r];
            if (quick)
            {
                cell = -1;
                continue;
            }
            // Blocking is one-way here, so the costly collision test is skipped for a cell that is
            // already blocked.
            if (cell == -1) continue;
            const double x1 = static_cast<double>(left) + static_cast<double>(c) * cellWidth;
            const double y1 = static_cast<double>(top) + static_cast<double>(r) * cellHeight;
            // The tested rectangle ends one pixel before the next cell: column 1 of a grid at left
            // 0 with width 32 spans x 32 to 63.
            if (Instance_CollidesWithRectangle(instance, true, static_cast<float>(x1), static_cast<float>(y1),
                                               static_cast<float>(x1 + cellWidth - 1),
                                               static_cast<float>(y1 + cellHeight - 1)))
                cell = -1;
        }
}

void MPGrid_AddInstances(int32_t id, Instance* instance, bool precise)
{
    if (MPGrid* grid = MPGrid_Get(id)) grid->AddInstance(instance, precise);
}

// Runs in three stages: spread distance marks from the start until the goal is taken from the
// queue, walk back from the goal along falling marks, then clear the marks. If start and goal
// share a cell, the first cell taken is already the goal and the path has two points, the exact
// start and the exact goal.
bool MPGrid::FindPath(CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal)
{
    if (path == nullptr || !HasCellSize()) return false;
    const int64_t sc = GridSpan(xs, left, cellWidth), sr = GridSpan(ys, top, cellHeight);
    const int64_t gc = GridSpan(xg, left, cellWidth), gr = GridSpan(yg, top, cellHeight);
    if (sc < 0 || sr < 0 || gc < 0 || gr < 0 || sc >= hcells || gc >= hcells || sr >= vcells || gr >= vcells)
        return false;
    const auto start = static_cast<int32_t>(sc * vcells + sr), goal = static_cast<int32_t>(gc * vcells + gr);
    // Testing before the first mark is written lets these early returns skip the cleanup; a mark
    // on a blocked start would also be cleared to 0 later and so free the cell.
    if (cells[start] == -1 || cells[goal] == -1) return false;

    cells[start] = 1;
    g_MPGridQueue.Reset();
    g_MPGridQueue.Push(start);
    bool found = false;
    while (g_MPGridQueue.count > 0)
    {
        const int32_t at = g_MPGridQueue.Pop();
        if (at == goal)
        {
            found = true;
            break;
        }
        // The start holds 1, its neighbours get 2, theirs 3, and so on. A mark is thus the number
        // of steps plus one, and being nonzero it also means visited.
        const int32_t c = at / vcells, r = at % vcells, mark = cells[at] + 1;
        // The edge tests are needed because the index alone would cross columns: with 10 rows,
        // index 20 is column 2, row 0, and index 19 is column 1, row 9.
        const bool hasLeft = c > 0, hasRight = c + 1 < hcells, hasUp = r > 0, hasDown = r + 1 < vcells;
        const bool left_ = hasLeft && cells[at - vcells] == 0, right_ = hasRight && cells[at + vcells] == 0;
        const bool up = hasUp && cells[at - 1] == 0, down = hasDown && cells[at + 1] == 0;
        // A diagonal opens when both orthogonal neighbours beside it still hold 0 at this point,
        // so they are neither blocked nor marked.
        const bool upLeft = diagonal && up && left_ && cells[at - vcells - 1] == 0;
        const bool upRight = diagonal && up && right_ && cells[at + vcells - 1] == 0;
        const bool downLeft = diagonal && down && left_ && cells[at - vcells + 1] == 0;
        const bool downRight = diagonal && down && right_ && cells[at + vcells + 1] == 0;
        const struct
        {
            bool open;
            int32_t cell;
        } next[] = {{left_, at - vcells},           {right_, at + vcells},       {up, at - 1},
                    {down, at + 1},                 {downLeft, at - vcells + 1}, {upLeft, at - vcells - 1},
                    {downRight, at + vcells + 1}, {upRight, at + vcells - 1}};
        for (const auto& n : next)
            if (n.open)
            {
                // Marking when a cell is queued, not when it is taken, keeps it from entering the
                // queue twice.
                cells[n.cell] = mark;
                g_MPGridQueue.Push(n.cell);
            }
    }

    // The route back from the goal, through cells one mark lower each step.
    std::vector<PathPoint> route;
    if (found)
    {
        route.push_back({static_cast<float>(xg), static_cast<float>(yg), kGridPathSpeed});
        int32_t at = goal;
        while (at != start && found)
        {
            const int32_t c = at / vcells, r = at % vcells, want = cells[at] - 1;
            const bool hasLeft = c > 0, hasRight = c + 1 < hcells, hasUp = r > 0, hasDown = r + 1 < vcells;
            // By now the neighbours may carry marks, so this asks for not blocked where the
            // spreading stage asked for 0.
            auto open = [&](bool exists, int32_t cell) { return exists && cells[cell] != -1; };
            const struct
            {
                bool exists;
                int32_t cell;
            } back[] = {
                {hasLeft, at - vcells},
                {hasRight, at + vcells},
                {hasUp, at - 1},
                {hasDown, at + 1},
                {diagonal && open(hasDown, at + 1) && open(hasLeft, at - vcells), at - vcells + 1},
                {diagonal && open(hasDown, at + 1) && open(hasRight, at + vcells), at + vcells + 1},
                {diagonal && open(hasUp, at - 1) && open(hasLeft, at - vcells), at - vcells - 1},
                {diagonal && open(hasUp, at - 1) && open(hasRight, at + vcells), at + vcells - 1},
            };
            int32_t step = -1;
            // The first entry with the wanted mark wins and the straight neighbours come first, so
            // this order picks among equally long routes; changing it alters the route's shape but
            // not its number of steps.
            for (const auto& b : back)
                if (b.exists && cells[b.cell] == want)
                {
                    step = b.cell;
                    break;
                }
            found = step >= 0;
            at = step;
            // The start cell's centre is left out because the exact start position follows after
            // the loop. A goal marked 3 gives the goal, one centre and the start.
            if (found && at != start)
                route.push_back({GridCentre(left, at / vcells, cellWidth), GridCentre(top, at % vcells, cellHeight),
                                 kGridPathSpeed});
        }
        route.push_back({static_cast<float>(xs), static_cast<float>(ys), kGridPathSpeed});
    }
    // Runs for failed searches too: a mark left behind would look like a visited cell to the next
    // search and close it off.
    for (int32_t i = 0; i < cellCount; ++i)
        if (cells[i] > 0) cells[i] = 0;
    if (!found) return false;

    CPath filled;
    filled.closed = false;
    // The route was gathered from goal to start, so it is copied in reverse.
    filled.points.assign(route.rbegin(), route.rend());
    path->Assign(filled);
    return true;
}

bool MPGrid_Path(int32_t id, CPath* path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal)
{
    MPGrid* grid = MPGrid_Get(id);
    return grid != nullptr && grid->FindPath(path, xs, ys, xg, yg, diagonal);
}

void MPGrid_Draw(int32_t id)
{
    const MPGrid* grid = MPGrid_Get(id);
    if (grid == nullptr) return;
    for (int32_t c = 0; c < grid->hcells; ++c)
        for (int32_t r = 0; r < grid->vcells; ++r)
        {
            const uint32_t colour =
                grid->cells[static_cast<int64_t>(c) * grid->vcells + r] < 0 ? kGridBlockedColour : kGridFreeColour;
            // Corners are computed in double, which keeps large cell offsets from overflowing an
            // int.
            const double x1 = static_cast<double>(grid->left) + static_cast<double>(c) * grid->cellWidth;
            const double y1 = static_cast<double>(grid->top) + static_cast<double>(r) * grid->cellHeight;
            GR_Draw_RectangleColour(colour, colour, colour, colour, false, static_cast<float>(x1),
                                    static_cast<float>(y1), static_cast<float>(x1 + grid->cellWidth),
                                    static_cast<float>(y1 + grid->cellHeight));
        }
}

void MPGrid_ToDsGrid(int32_t id, int32_t dsGrid)
{
    const MPGrid* grid = MPGrid_Get(id);
    CDsGrid* target = DsTable_Get(&g_DsGridTable, dsGrid);
    if (grid == nullptr || target == nullptr)
    {
        KQErrorText("Invalid source or destination grid");
        return;
    }
    // Equal sizes are required before any copying, so the loops below stay inside both grids.
    if (target->m_width != grid->hcells || target->m_height != grid->vcells)
    {
        KQErrorText("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
        return;
    }
    for (int32_t c = 0; c < grid->hcells; ++c)
        for (int32_t r = 0; r < grid->vcells; ++r)
        {
            const RValue value = RValue::MakeReal(grid->cells[static_cast<int64_t>(c) * grid->vcells + r]);
            target->SetCell(c, r, &value);
        }
}

int32_t MPGrid_CountLive(int32_t* highest, int32_t* slots)
{
    int32_t live = 0, top = -1;
    for (int32_t i = 0; i < g_MPGrids.count; ++i)
        if (g_MPGrids.items[i] != nullptr)
        {
            ++live;
            // Slots are visited in rising order, so the last live one seen is the highest: with
            // slots 0 and 2 live out of 4, the result is 2 live, highest 2, slots 4.
            top = i;
        }
    if (highest != nullptr) *highest = top;
    if (slots != nullptr) *slots = g_MPGrids.count;
    return live;
}

void MPGrid_FromDsGrid(int32_t id, int32_t dsGrid, const RValue* method)
{
    MPGrid* grid = MPGrid_Get(id);
    const CDsGrid* source = DsTable_Get(&g_DsGridTable, dsGrid);
    if (grid == nullptr || source == nullptr)
    {
        KQError("ds_grid_to_mp_grid :: Invalid source or destination grid");
        return;
    }
    if (source->m_width != grid->hcells || source->m_height != grid->vcells)
    {
        KQError("ds_grid_to_mp_grid :: Error, grid sizes do not match");
        return;
    }
    // Goes row by row, so a method is called for (0, 0), (1, 0) and so on along x before y
    // advances.
    for (int32_t y = 0; y < grid->vcells; ++y)
        for (int32_t x = 0; x < grid->hcells; ++x)
        {
            const RValue* cell = source->Cell(x, y);
            bool blocked;
            if (method != nullptr)
            {
                RValue args[3] = {*cell, RValue::MakeReal(x), RValue::MakeReal(y)};
                RValue result;
                JS_CallMethodValue(nullptr, nullptr, &result, method, 3, args);
                blocked = RValue_ToBool(&result);
            }
            else
                blocked = (cell->kind & KIND_MASK) == VALUE_REAL ? cell->val != 0.0 : RValue_ToReal(cell) != 0.0;
            grid->cells[static_cast<int64_t>(x) * grid->vcells + y] = blocked ? -1 : 0;
        }
}

void MPGrid_FreeAll()
{
    // Empty slots need no test, since deleting null does nothing.
    for (int32_t i = 0; i < g_MPGrids.count; ++i)
        delete g_MPGrids.items[i];
    MemoryManager::Free(g_MPGrids.items);
    // With the table back to empty, old ids find no grid and the next grid created gets id 0.
    g_MPGrids = {nullptr, 0};
}
