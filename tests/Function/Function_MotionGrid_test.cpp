// The path-finding grid built-ins: the id table, cells and rectangles (edges, reversed corners,
// huge and NaN coordinates), instances marked by box or by mask, the search around a wall with and
// without diagonals (no cut corners, marks cleared), its failures, grids without a cell size, and the
// copy into a ds_grid.
#include <cmath>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "CollisionScene.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_Motion.h"
#include "Motion/Motion_Grid.h"
#include "Path/Path_Main.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"

namespace
{
constexpr double kGridNaN = std::numeric_limits<double>::quiet_NaN();

enum GridTestObject : int32_t
{
    kGridBlock = 0, // a 16 x 16 box
    kGridDot = 1,   // a 32 x 32 precise sprite whose mask is its top-left pixel
};

class MotionGridBuiltins : public collisionscene::CollisionScene
{
  protected:
    void SetUp() override
    {
        CollisionScene::SetUp();
        AddSprite(collisionscene::BoxSprite(16, 16));
        AddSprite(collisionscene::BoxSprite(32, 32, SPRITE_COLLISION_PRECISE),
                  collisionscene::MaskBits(32, 32, [](int32_t x, int32_t y) { return x == 0 && y == 0; }));
        Objects({Obj("o_block", 0), Obj("o_dot", 1)});
        Code_Function_Free();
        InitMotionFunctions();
        InitDSFunctions();
    }
    void TearDown() override
    {
        Code_Function_Free();
        DS_DestroyAll();
        MPGrid_FreeAll();
        Path_FreeAll();
        CollisionScene::TearDown();
    }
    static double Cell(const RValue& grid, int32_t h, int32_t v)
    {
        return Call("mp_grid_get_cell", {grid, R(h), R(v)}).val;
    }
    // The blocked cells, column by column, as "h,v" items.
    static std::string Blocked(int32_t id)
    {
        const MPGrid* grid = MPGrid_Get(id);
        std::string text;
        for (int32_t h = 0; h < grid->hcells; ++h)
            for (int32_t v = 0; v < grid->vcells; ++v)
                if (MPGrid_GetCell(id, h, v) == -1) text += std::to_string(h) + "," + std::to_string(v) + " ";
        return text;
    }
    // True when every cell is 0 or -1.
    static bool OnlyFreeOrBlocked(int32_t id)
    {
        const MPGrid* grid = MPGrid_Get(id);
        for (int32_t i = 0; i < grid->cellCount; ++i)
            if (grid->cells[i] != 0 && grid->cells[i] != -1) return false;
        return true;
    }
};

TEST_F(MotionGridBuiltins, IdsTakeTheFirstEmptySlot)
{
    const RValue a = Call("mp_grid_create", {R(0), R(0), R(4), R(4), R(16), R(16)});
    const RValue b = Call("mp_grid_create", {R(0), R(0), R(4), R(4), R(16), R(16)});
    EXPECT_EQ(a.val, 0);
    EXPECT_EQ(b.val, 1);
    Call("mp_grid_destroy", {a});
    Call("mp_grid_destroy", {a});
    Call("mp_grid_destroy", {R(57)});
    int32_t highest = 0, slots = 0;
    EXPECT_EQ(MPGrid_CountLive(&highest, &slots), 1);
    EXPECT_EQ(highest, 1);
    EXPECT_EQ(slots, 2);
    EXPECT_EQ(Call("mp_grid_create", {R(0), R(0), R(2), R(2), R(16), R(16)}).val, 0);
    EXPECT_EQ(Call("mp_grid_create", {R(0), R(0), R(2), R(2), R(16), R(16)}).val, 2);
}

TEST_F(MotionGridBuiltins, CellsAndRectangles)
{
    const RValue grid = Call("mp_grid_create", {R(32), R(16), R(10), R(8), R(16), R(16)});
    const struct
    {
        double id, h, v;
    } outside[] = {{0, -1, 0}, {0, 10, 0}, {0, 0, 8}, {0, 0, -1}, {0, 2147483647.0, 0}, {0, kGridNaN, -2147483648.0},
                   {5, 0, 0},
                   {-1, 0, 0}};
    for (const auto& o : outside)
        EXPECT_EQ(Call("mp_grid_get_cell", {R(o.id), R(o.h), R(o.v)}).val, -1) << o.id << " " << o.h << "," << o.v;
    EXPECT_EQ(Cell(grid, 9, 7), 0);

    Call("mp_grid_add_cell", {grid, R(3), R(4)});
    Call("mp_grid_add_cell", {grid, R(10), R(4)});
    Call("mp_grid_add_cell", {grid, R(-1), R(4)});
    EXPECT_EQ(Blocked(0), "3,4 ");
    Call("mp_grid_clear_cell", {grid, R(3), R(4)});
    Call("mp_grid_clear_cell", {grid, R(3), R(99)});
    EXPECT_EQ(Blocked(0), "");

    const struct
    {
        const char* what;
        double x1, y1, x2, y2;
        const char* blocked;
    } rectangles[] = {
        {"two columns, two rows", 48, 16, 79, 32, "1,0 1,1 2,0 2,1 "},
        {"reversed corners", 79, 32, 48, 16, "1,0 1,1 2,0 2,1 "},
        {"left of the grid by less than a cell", 20, 20, 40, 20, "0,0 "},
        {"wholly left of the grid", -100, 20, 0, 20, ""},
        {"past the right edge", 190, 130, 1000, 1000, "9,7 "},
        {"wholly above", 40, -50, 60, -20, ""},
        {"the whole 32-bit range", -2147483648.0, -2147483648.0, 2147483647.0, 2147483647.0, nullptr},
        // The integer conversion takes -1e30 and 1e30 to 0 and -1: left of the grid.
        {"±1e30", -1e30, -1e30, 1e30, 1e30, ""},
        {"NaN corners read as 0", kGridNaN, kGridNaN, 40, 20, "0,0 "},
    };
    for (const auto& r : rectangles)
    {
        Call("mp_grid_clear_all", {grid});
        Call("mp_grid_add_rectangle", {grid, R(r.x1), R(r.y1), R(r.x2), R(r.y2)});
        if (r.blocked != nullptr)
            EXPECT_EQ(Blocked(0), r.blocked) << r.what;
        else
            for (int32_t h = 0; h < 10; ++h)
                for (int32_t v = 0; v < 8; ++v)
                    ASSERT_EQ(Cell(grid, h, v), -1) << r.what;
    }
    Call("mp_grid_add_rectangle", {grid, R(0), R(0), R(1000), R(1000)});
    // Up to y = 112: rows (112 - 16) / 16 = 6 and above.
    Call("mp_grid_clear_rectangle", {grid, R(32), R(16), R(32 + 16 * 9), R(16 + 16 * 6)});
    EXPECT_EQ(Blocked(0), "0,7 1,7 2,7 3,7 4,7 5,7 6,7 7,7 8,7 9,7 ");
}

TEST_F(MotionGridBuiltins, InstancesBlockTheCellsTheyCover)
{
    const RValue grid = Call("mp_grid_create", {R(0), R(0), R(8), R(8), R(16), R(16)});
    const struct
    {
        const char* what;
        int32_t object;
        float x, y, scale;
        bool precise;
        const char* blocked;
    } cases[] = {
        {"a box on one cell: the inset keeps it off its neighbours", kGridBlock, 16, 16, 1, false, "1,1 "},
        {"a box over four cells", kGridBlock, 20, 20, 1, false, "1,1 1,2 2,1 2,2 "},
        {"a mask without the precise switch: its whole box", kGridDot, 0, 0, 1, false, "0,0 0,1 1,0 1,1 "},
        {"a mask with it: the cell of its pixel", kGridDot, 0, 0, 1, true, "0,0 "},
        {"far outside", kGridBlock, 1e30f, -1e30f, 1, false, ""},
        {"huge", kGridBlock, -1e30f, -1e30f, 1e30f, false, nullptr},
    };
    for (const auto& c : cases)
    {
        Call("mp_grid_clear_all", {grid});
        Instance* instance = Make(c.object, c.x, c.y);
        instance->SetImageXScale(c.scale);
        instance->SetImageYScale(c.scale);
        Call("mp_grid_add_instances", {grid, R(instance->m_id), R(c.precise)});
        if (c.blocked != nullptr)
            EXPECT_EQ(Blocked(0), c.blocked) << c.what;
        else
            EXPECT_EQ(Blocked(0).size(), 64u * 4) << c.what << ": every cell";
        instance->m_instanceFlags |= INSTANCE_DEACTIVATED;
    }
    // An object target marks every live instance of it; deactivated ones are left out.
    Call("mp_grid_clear_all", {grid});
    Make(kGridBlock, 96, 96);
    Call("mp_grid_add_instances", {grid, R(kGridBlock), R(0)});
    EXPECT_EQ(Blocked(0), "6,6 ");
    Call("mp_grid_add_instances", {R(9), R(kGridBlock), R(0)});
}

TEST_F(MotionGridBuiltins, PathAroundAWall)
{
    const RValue grid = Call("mp_grid_create", {R(0), R(0), R(10), R(10), R(16), R(16)});
    // Column 5 blocked but for the bottom row.
    Call("mp_grid_add_rectangle", {grid, R(80), R(0), R(95), R(143)});
    const int32_t path = Path_Add();
    Path_Data(path)->kind = 1;
    for (const bool diagonal : {false, true})
    {
        EXPECT_EQ(Call("mp_grid_path", {grid, R(path), R(8), R(8), R(152), R(8), R(diagonal)}).val, 1);
        const CPath* p = Path_Data(path);
        EXPECT_FALSE(p->GetClosed());
        EXPECT_EQ(p->GetKind(), 0u) << "straight";
        // The shortest routes: 27 straight steps, or 20 with diagonals that cut no corner.
        ASSERT_EQ(p->GetCount(), diagonal ? 21 : 28);
        EXPECT_EQ(p->points.front().x, 8);
        EXPECT_EQ(p->points.front().y, 8);
        EXPECT_EQ(p->points.back().x, 152);
        EXPECT_EQ(p->points.back().y, 8);
        bool throughTheGap = false;
        for (int32_t i = 1; i < p->GetCount(); ++i)
        {
            const auto h = static_cast<int32_t>(p->points[i].x) / 16, v = static_cast<int32_t>(p->points[i].y) / 16;
            const auto ph = static_cast<int32_t>(p->points[i - 1].x) / 16;
            const auto pv = static_cast<int32_t>(p->points[i - 1].y) / 16;
            EXPECT_EQ(p->points[i].speed, 100);
            if (i + 1 < p->GetCount())
            {
                EXPECT_EQ(p->points[i].x, h * 16 + 8) << "a cell centre";
                EXPECT_EQ(p->points[i].y, v * 16 + 8) << "a cell centre";
            }
            EXPECT_EQ(MPGrid_GetCell(0, h, v), 0);
            ASSERT_LE(std::abs(h - ph), 1);
            ASSERT_LE(std::abs(v - pv), 1);
            ASSERT_TRUE(diagonal || std::abs(h - ph) + std::abs(v - pv) == 1);
            if (h != ph && v != pv)
            {
                EXPECT_EQ(MPGrid_GetCell(0, h, pv), 0) << "no cut corner";
                EXPECT_EQ(MPGrid_GetCell(0, ph, v), 0) << "no cut corner";
            }
            throughTheGap |= h == 5 && v == 9;
        }
        EXPECT_TRUE(throughTheGap);
        EXPECT_TRUE(OnlyFreeOrBlocked(0));
    }
}

TEST_F(MotionGridBuiltins, PathFailuresLeaveThePath)
{
    const RValue grid = Call("mp_grid_create", {R(0), R(0), R(6), R(6), R(16), R(16)});
    // Cell (4, 4) walled in.
    Call("mp_grid_add_rectangle", {grid, R(48), R(48), R(95), R(95)});
    Call("mp_grid_clear_cell", {grid, R(4), R(4)});
    const int32_t path = Path_Add();
    Path_Data(path)->AddPoint(1, 2, 3);
    const struct
    {
        const char* what;
        RValue grid;
        double xs, ys, xg, yg;
    } cases[] = {
        {"an enclosed goal", grid, 8, 8, 72, 72},
        {"a blocked start", grid, 56, 56, 8, 8},
        {"a goal outside", grid, 8, 8, 200, 8},
        {"a start above", grid, 8, -20, 8, 8},
        {"a bad grid", R(4), 8, 8, 24, 8},
        {"extreme coordinates", grid, kGridNaN, 8, 2147483647.0, -2147483648.0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Call("mp_grid_path", {c.grid, R(path), R(c.xs), R(c.ys), R(c.xg), R(c.yg), R(1)}).val, 0) << c.what;
        ASSERT_EQ(Path_Data(path)->GetCount(), 1) << c.what;
        EXPECT_TRUE(OnlyFreeOrBlocked(0)) << c.what;
    }

    // Start and goal in one cell, left of the grid by less than a cell: column 0.
    EXPECT_EQ(Call("mp_grid_path", {grid, R(path), R(-10), R(3), R(12), R(14), R(0)}).val, 1);
    const CPath* p = Path_Data(path);
    ASSERT_EQ(p->GetCount(), 2);
    EXPECT_EQ(p->points[0].x, -10);
    EXPECT_EQ(p->points[1].x, 12);
    EXPECT_EQ(p->points[1].y, 14);
}

TEST_F(MotionGridBuiltins, GridsWithoutACellSizeStayAlone)
{
    const int32_t path = Path_Add();
    for (const double size : {0.0, -16.0, kGridNaN})
    {
        const RValue grid = Call("mp_grid_create", {R(0), R(0), R(4), R(4), R(size), R(16)});
        const auto id = static_cast<int32_t>(grid.val);
        Call("mp_grid_add_rectangle", {grid, R(0), R(0), R(100), R(100)});
        Call("mp_grid_add_instances", {grid, R(-3), R(0)});
        EXPECT_EQ(Call("mp_grid_path", {grid, R(path), R(0), R(0), R(10), R(10), R(1)}).val, 0);
        EXPECT_EQ(Blocked(id), "") << size;
        Call("mp_grid_add_cell", {grid, R(1), R(2)});
        EXPECT_EQ(Blocked(id), "1,2 ") << "cells by index still work";
    }
}

TEST_F(MotionGridBuiltins, CopiesIntoADsGrid)
{
    const RValue grid = Call("mp_grid_create", {R(0), R(0), R(3), R(2), R(16), R(16)});
    Call("mp_grid_add_cell", {grid, R(2), R(1)});
    const RValue same = Call("ds_grid_create", {R(3), R(2)});
    const RValue other = Call("ds_grid_create", {R(2), R(3)});
    Call("ds_grid_set", {other, R(0), R(0), R(7)});
    EXPECT_EQ(ErrorOfCall("mp_grid_to_ds_grid", {grid, other}), "Error, grid sizes do not match (mp_grid_to_ds_grid) ");
    EXPECT_EQ(Call("ds_grid_get", {other, R(0), R(0)}).val, 7) << "unchanged";
    EXPECT_EQ(ErrorOfCall("mp_grid_to_ds_grid", {R(8), same}), "Invalid source or destination grid");
    EXPECT_EQ(ErrorOfCall("mp_grid_to_ds_grid", {grid, R(99)}), "Invalid source or destination grid");

    Call("ds_grid_set", {same, R(0), R(0), Str("text")});
    Call("mp_grid_to_ds_grid", {grid, same});
    for (int32_t h = 0; h < 3; ++h)
        for (int32_t v = 0; v < 2; ++v)
        {
            const RValue cell = Call("ds_grid_get", {same, R(h), R(v)});
            EXPECT_EQ(cell.Kind(), VALUE_REAL);
            EXPECT_EQ(cell.val, h == 2 && v == 1 ? -1 : 0) << h << "," << v;
        }
}
} // namespace
