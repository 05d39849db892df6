#include "Motion/Motion_Grid.h"

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Object/JS_Object.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"

MPGridTable g_MPGrids = {nullptr, 0};

MPGrid::MPGrid(int32_t left_, int32_t top_, int32_t hcells_, int32_t vcells_, int32_t cellWidth_,
               int32_t cellHeight_)
    : left(left_), top(top_), cellWidth(cellWidth_), cellHeight(cellHeight_), hcells(hcells_ > 0 ? hcells_ : 0),
      vcells(vcells_ > 0 ? vcells_ : 0), cells(nullptr), cellCount(0)
{
    const int64_t count = static_cast<int64_t>(hcells) * vcells;
    if (count <= 0 || count > DS_GRID_MAX_CELLS)
    {
        hcells = 0;
        vcells = 0;
        return;
    }
    cellCount = static_cast<int32_t>(count);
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
    for (int32_t i = 0; i < g_MPGrids.count; ++i)
        if (g_MPGrids.items[i] == nullptr)
        {
            g_MPGrids.items[i] = grid;
            return i;
        }
    void* items = MemoryManager::Reallocate(g_MPGrids.items,
                                            static_cast<size_t>(g_MPGrids.count + 1) * sizeof(MPGrid*), __FILE__,
                                            __LINE__);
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
    g_MPGrids.items[id] = nullptr;
    delete grid;
}

int32_t MPGrid_GetCell(int32_t id, int32_t h, int32_t v)
{
    const MPGrid* grid = MPGrid_Get(id);
    if (grid == nullptr || h < 0 || v < 0 || h >= grid->hcells || v >= grid->vcells) return -1;
    return grid->cells[static_cast<int64_t>(h) * grid->vcells + v];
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
    for (int32_t i = 0; i < g_MPGrids.count; ++i)
        delete g_MPGrids.items[i];
    MemoryManager::Free(g_MPGrids.items);
    g_MPGrids = {nullptr, 0};
}
