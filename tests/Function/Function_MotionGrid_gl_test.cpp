// The path-finding grid's drawing: one filled rectangle per cell, red for blocked cells and green for
// free ones, read back from the screen (and written as a PNG).
#include <gtest/gtest.h>

#include "DrawTest.h"
#include "Motion/Motion_Grid.h"

namespace
{
constexpr uint32_t kGridDrawRed = 0xFF0000FFu;
constexpr uint32_t kGridDrawGreen = 0xFF008000u;

class MotionGridDraw : public DrawTest
{
  protected:
    void TearDown() override
    {
        MPGrid_FreeAll();
        DrawTest::TearDown();
    }
};

TEST_F(MotionGridDraw, CellsInTheirColours)
{
    const int32_t grid = MPGrid_Create(10, 20, 4, 3, 20, 16);
    MPGrid_AddCell(grid, 1, 1);
    MPGrid_AddCell(grid, 3, 2);
    MPGrid_Draw(grid);
    MPGrid_Draw(grid + 1);
    const host::FrameImage frame = DrawTest_Frame();
    GLTest_WritePng(frame, "mp_grid");
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 3; ++r)
        {
            const bool blocked = (c == 1 && r == 1) || (c == 3 && r == 2);
            const int32_t x = 10 + c * 20, y = 20 + r * 16;
            EXPECT_TRUE(GLTest_RegionIs(frame, x + 1, y + 1, 18, 14, blocked ? kGridDrawRed : kGridDrawGreen))
                << c << "," << r;
        }
    EXPECT_EQ(frame.Pixel(8, 30), 0u) << "left of the grid";
    EXPECT_EQ(frame.Pixel(30, 18), 0u) << "above the grid";
    EXPECT_EQ(frame.Pixel(92, 30), 0u) << "right of the grid";
    EXPECT_EQ(frame.Pixel(30, 70), 0u) << "below the grid";
}
} // namespace
