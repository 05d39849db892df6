/*
 * Checks CDsGrid by filling small grids, running one operation on them and comparing the result as
 * text. Marks shows which cells an area touched, while Row and Column print the values along one
 * line of the grid, so an expected result reads like the grid itself. Log output is captured where
 * a refusal or a warning is part of the behaviour. The grids are local to their tests, but the
 * check switched by DsGrid_SetCheck is shared by all grids and has to be put back.
 */
#include <gtest/gtest.h>

#include "ObjectCleanup.h"
#include "ScriptTest.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "Code/Code_Value.h"
#include "Support/DS_Grid.h"
#include "host/Log.h"

namespace
{
// The grid's cells row by row, "." for the real 0 and "#" for the real 1.
std::string Marks(const CDsGrid& grid)
{
    std::string s;
    for (int32_t y = 0; y < grid.m_height; ++y)
    {
        // Any value other than 1 prints as ".", whatever its kind, so a test that cares about
        // leftover kinds has to look at them separately.
        for (int32_t x = 0; x < grid.m_width; ++x)
            s += grid.Cell(x, y)->val == 1 ? '#' : '.';
        // The slash closes a row rather than separating two, so a 2x2 grid without marks reads
        // "../../".
        s += '/';
    }
    return s;
}

std::string Row(const CDsGrid& grid, int32_t y)
{
    std::string s;
    for (int32_t x = 0; x < grid.m_width; ++x)
        s += (x > 0 ? " " : "") + TextOf(*grid.Cell(x, y));
    return s;
}

std::string Column(const CDsGrid& grid, int32_t x)
{
    std::string s;
    for (int32_t y = 0; y < grid.m_height; ++y)
        s += (y > 0 ? " " : "") + TextOf(*grid.Cell(x, y));
    return s;
}
} // namespace

// Rectangles clip to the grid whatever the corners' order; disks cover the cells whose centre lies
// within the radius.
TEST(DsGrid, AreasCoverTheirCells)
{
    RValue one = RValue::MakeReal(1);
    struct Case
    {
        const char* what;
        int32_t width, height;
        bool disk;
        // For a disk, a and b are the centre, c the radius and d is ignored; for a region they are
        // the corners (a, b) and (c, d).
        double a, b, c, d;
        const char* covered;
    };
    // Distances are measured to whole cell coordinates and the radius is inclusive: from (0, 0)
    // with radius 1, cell (1, 0) at distance 1 is covered and (1, 1) at 1.41 is not.
    const Case cases[] = {
        {"disk (1.5, 1.5, 1) on 4x4", 4, 4, true, 1.5, 1.5, 1, 0, "..../.##./.##./..../"},
        {"disk (0, 0, 1) at the corner", 3, 3, true, 0, 0, 1, 0, "##./#../.../"},
        {"disk far outside", 3, 3, true, 50, 50, 2, 0, ".../.../.../"},
        {"disk with a NaN centre", 2, 2, true, std::nan(""), 0, 1, 0, "../../"},
        {"region (3,3)-(-2,1) on 3x5", 3, 5, false, 3, 3, -2, 1, ".../###/###/###/.../"},
        {"region beyond the grid", 3, 2, false, 5, 5, 9, 9, ".../.../"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDsGrid grid(c.width, c.height);
        if (c.disk)
            grid.DiskOp(eDsGridOp_Set, &one, c.a, c.b, c.c);
        else
            grid.RegionOp(eDsGridOp_Set, static_cast<int32_t>(c.a), static_cast<int32_t>(c.b),
                          static_cast<int32_t>(c.c), static_cast<int32_t>(c.d), &one);
        EXPECT_EQ(Marks(grid), c.covered);
    }
}

// Adding depends on the kinds: string to string joins, a number added to a string replaces it, and
// multiplying a string leaves it alone.
TEST(DsGrid, CellOperations)
{
    CDsGrid grid(3, 1);
    RValue a = Str("a");
    RValue b = Str("b");
    RValue two = RValue::MakeReal(2);
    grid.CellOp(0, eDsGridOp_Set, 0, 0, &a);
    grid.CellOp(0, eDsGridOp_Add, 0, 0, &b);
    grid.CellOp(0, eDsGridOp_Set, 1, 0, &a);
    grid.CellOp(0, eDsGridOp_Add, 1, 0, &two);
    grid.CellOp(0, eDsGridOp_Set, 2, 0, &a);
    grid.CellOp(0, eDsGridOp_Multiply, 2, 0, &two);
    EXPECT_EQ(Row(grid, 0), "ab 2 a");

    // The joined text is as long as both parts.
    const std::string longText(3000, 'x');
    RValue text = Str(longText.c_str());
    grid.CellOp(0, eDsGridOp_Set, 0, 0, &text);
    grid.CellOp(0, eDsGridOp_Add, 0, 0, &text);
    EXPECT_EQ(TextOf(*grid.Cell(0, 0)).size(), 6000u);

    // The first argument only identifies the grid in the message. Column 3 is the first one past a
    // width of 3, and the refused write must leave its neighbour, cell 2, alone.
    host::LogCollector log;
    grid.CellOp(7, eDsGridOp_Set, 3, 0, &a);
    EXPECT_TRUE(log.Contains("Grid 7, index out of bounds writing [3,0] - size is [3,1]"));
    EXPECT_EQ(TextOf(*grid.Cell(2, 0)), "a");
}

// Copies within one grid read each source cell before it is overwritten; resizing keeps the cells
// both sizes share.
TEST(DsGrid, CopiesAndResizes)
{
    CDsGrid grid(4, 1);
    for (int x = 0; x < 4; ++x)
    {
        RValue v = RValue::MakeReal(x + 1);
        grid.CellOp(0, eDsGridOp_Set, x, 0, &v);
    }
    // Columns 0 to 2 move one to the right over themselves. Copying left to right would spread the
    // first cell and give "1 1 1 1".
    grid.GridRegionOp(eDsGridOp_Set, &grid, 0, 0, 2, 0, 1, 0);
    EXPECT_EQ(Row(grid, 0), "1 1 2 3");
    // The opposite overlap: here copying right to left would give "3 3 3 3", so one fixed
    // direction cannot pass both checks.
    grid.GridRegionOp(eDsGridOp_Set, &grid, 1, 0, 3, 0, 0, 0);
    EXPECT_EQ(Row(grid, 0), "1 2 3 3");
    // Only source columns 0 and 1 land inside, on columns 2 and 3: 3+1 and 3+2.
    grid.GridRegionOp(eDsGridOp_Add, &grid, 0, 0, 3, 0, 2, 0); // cut at the right edge
    EXPECT_EQ(Row(grid, 0), "1 2 4 5");

    CDsGrid big(4, 3);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
        {
            RValue v = RValue::MakeReal(10 * x + y);
            big.CellOp(0, eDsGridOp_Set, x, y, &v);
        }
    ASSERT_TRUE(big.Resize(2, 5));
    EXPECT_EQ(Column(big, 0), "0 1 2 0 0");
    EXPECT_EQ(Column(big, 1), "10 11 12 0 0");
    // 65536 * 65536 is 2^32, which becomes 0 in 32 bits, so the size has to be checked before it
    // is multiplied in that width. A refused resize keeps the old dimensions.
    EXPECT_FALSE(big.Resize(65536, 65536));
    EXPECT_EQ(big.m_width, 2);
    EXPECT_FALSE(big.SetSize(1 << 20, 1 << 20));
    // A constructor has no result to return, so a null cell block is the sign of refusal.
    CDsGrid refused(65536, 65536);
    EXPECT_EQ(refused.m_cells, nullptr);

    // A grid made where one of strings was just freed, pooled or not, holds the real 0 everywhere,
    // as does the part a resize adds.
    for (int32_t cells : {3, 20, 100})
    {
        SCOPED_TRACE(cells);
        for (int32_t round = 0; round < 3; ++round)
        {
            // Made with new so that its block is freed before the next grid asks for one of the
            // same size.
            auto* used = new CDsGrid(cells, 1);
            for (int32_t x = 0; x < cells; ++x)
            {
                RValue v;
                RValue_SetString(&v, "a string cell");
                used->CellOp(0, eDsGridOp_Set, x, 0, &v);
                v.Clear();
            }
            delete used;
            CDsGrid fresh(cells, 1);
            ASSERT_TRUE(fresh.Resize(cells, 2));
            EXPECT_EQ(Marks(fresh), std::string(static_cast<size_t>(cells), '.') + "/" + std::string(static_cast<size_t>(cells), '.') + "/");
            // Marks would print a leftover string as "." too, so kind and value are counted here.
            int32_t numbers = 0;
            for (int32_t y = 0; y < 2; ++y)
                for (int32_t x = 0; x < cells; ++x)
                    numbers += (fresh.Cell(x, y)->kind & KIND_MASK) == VALUE_REAL && fresh.Cell(x, y)->val == 0;
            EXPECT_EQ(numbers, cells * 2);
        }
    }
}

// Maxima and minima keep the first of equal cells and warn once about strings among numbers.
TEST(DsGrid, StatisticsAndSearches)
{
    CDsGrid grid(3, 1);
    RValue one = RValue::MakeReal(1);
    RValue a = Str("a");
    RValue two = RValue::MakeReal(2);
    grid.CellOp(0, eDsGridOp_Set, 0, 0, &one);
    grid.CellOp(0, eDsGridOp_Set, 1, 0, &a);
    grid.CellOp(0, eDsGridOp_Set, 2, 0, &two);
    {
        host::LogCollector log;
        RValue out;
        grid.GetMax(&out, 0, 0, 2, 0);
        EXPECT_EQ(TextOf(out), "2");
        int warnings = 0;
        for (const std::string& line : log.Lines())
            warnings += line.find("ds_grid_get_max called on grid with mix of strings") != std::string::npos;
        EXPECT_EQ(warnings, 1);
        // The setting outlives this grid, so it is switched back on before the expectation and
        // later tests still get their warnings.
        DsGrid_SetCheck(false);
        log.Clear();
        grid.GetMax(&out, 0, 0, 2, 0);
        DsGrid_SetCheck(true);
        EXPECT_TRUE(log.Lines().empty());
    }
    RValue out;
    // The string is left out of the count as well as the sum: 3 / 2 is 1.5, where counting it
    // would give 1.
    grid.GetMean(&out, 0, 0, 2, 0);
    EXPECT_EQ(out.val, 1.5);
    grid.GetDiskSum(&out, 1, 0, 1);
    EXPECT_EQ(out.val, 3);
    // With no cell in the area the result is not written at all, so the caller's earlier value
    // remains.
    RValue untouched = Str("untouched");
    grid.GetMin(&untouched, 5, 5, 6, 6);
    EXPECT_EQ(TextOf(untouched), "untouched");

    CDsGrid found(3, 4);
    RValue seven = RValue::MakeReal(7);
    found.CellOp(0, eDsGridOp_Set, 2, 0, &seven);
    found.CellOp(0, eDsGridOp_Set, 1, 3, &seven);
    // The sevens sit at (2,0) and (1,3). Finding (1,3) first shows that the search goes down one
    // column before the next; row by row it would report (2,0).
    found.ValueX(&out, 0, 0, 2, 3, &seven);
    EXPECT_EQ(out.val, 1);
    found.ValueY(&out, 0, 0, 2, 3, &seven);
    EXPECT_EQ(out.val, 3);
    // This disk covers only (0,0), (1,0) and (0,1), so neither seven is found and the position
    // reads -1.
    found.ValueDiskExists(&out, &seven, 0, 0, 1);
    EXPECT_EQ(out.val, 0);
    found.ValueDiskX(&out, &seven, 0, 0, 1);
    EXPECT_EQ(out.val, -1);
}

// The sort moves whole rows in a stable order, whatever kinds the column mixes.
TEST(DsGrid, SortsRowsByAColumn)
{
    const double nan = std::nan("");
    RValue column[] = {Str("b"), RValue::MakeReal(nan), RValue::MakeReal(3), RValue(), RValue::MakeReal(1),
                       Str("a"), RValue::MakeReal(1)};
    CDsGrid grid(2, 7);
    for (int y = 0; y < 7; ++y)
    {
        // The second column records the starting row, so after a sort it shows where whole rows
        // went.
        RValue tag = RValue::MakeReal(y);
        grid.CellOp(0, eDsGridOp_Set, 0, y, &column[y]);
        grid.CellOp(0, eDsGridOp_Set, 1, y, &tag);
    }
    grid.Sort(0, 1);
    EXPECT_EQ(Column(grid, 1), "4 6 2 1 5 0 3");
    // Descending is not the ascending result reversed: the two rows holding 1 stay in the order 4,
    // 6.
    grid.Sort(0, -1);
    EXPECT_EQ(Column(grid, 1), "3 0 5 1 2 4 6");
    // Column 2 does not exist in a grid two wide, so the sort changes nothing.
    grid.Sort(2, 1);
    EXPECT_EQ(Column(grid, 1), "3 0 5 1 2 4 6");

    CDsGrid shuffled(3, 3);
    for (int i = 0; i < 9; ++i)
    {
        RValue v = RValue::MakeReal(i);
        shuffled.CellOp(0, eDsGridOp_Set, i % 3, i / 3, &v);
    }
    shuffled.Shuffle();
    // The order after a shuffle is unpredictable, so the sorted values are compared, which shows
    // that none was lost or duplicated.
    std::vector<double> cells;
    for (int i = 0; i < 9; ++i)
        cells.push_back(shuffled.m_cells[i].val);
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}
