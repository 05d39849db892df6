// The path record: straight and smooth evaluation, the point edits and geometric edits, position
// look-ups, and the path table with its names.
#include <gtest/gtest.h>

#include <string>

#include "EngineReset.h"
#include "Path/Path_Main.h"
#include "ScriptTest.h"

TEST(PathEvaluation, StraightAndSmoothShapes)
{
    // A new path is closed: the straight evaluation returns to the start.
    CPath square;
    square.AddPoint(0, 0, 100);
    square.AddPoint(100, 0, 100);
    ASSERT_EQ(square.evalPoints.size(), 3u);
    EXPECT_FLOAT_EQ(square.evalPoints[2].x, 0);
    EXPECT_FLOAT_EQ(square.length, 200);

    // Smooth and open through three points: the first point, the 15 interior points of one curve
    // (the midpoints (50, 0) and (100, 50) are not among them), the last point.
    CPath smooth;
    smooth.SetClosed(false);
    smooth.SetKind(1);
    smooth.AddPoint(0, 0, 100);
    smooth.AddPoint(100, 0, 100);
    smooth.AddPoint(100, 100, 100);
    ASSERT_EQ(smooth.evalPoints.size(), 17u);
    EXPECT_NEAR(smooth.evalPoints[1].x, 56.05, 0.01);
    EXPECT_NEAR(smooth.evalPoints[1].y, 0.20, 0.01);
    EXPECT_NEAR(smooth.evalPoints[15].x, 99.80, 0.01);
    EXPECT_NEAR(smooth.evalPoints[15].y, 43.95, 0.01);
    EXPECT_FLOAT_EQ(smooth.evalPoints[16].y, 100);

    // Precision 0: the open smooth path is the line from first to last point; closed, it has no
    // evaluated point and look-ups give the defaults.
    smooth.SetPrecision(0);
    ASSERT_EQ(smooth.evalPoints.size(), 2u);
    smooth.SetClosed(true);
    EXPECT_TRUE(smooth.evalPoints.empty());
    EXPECT_FLOAT_EQ(Path_GetSpeed(&smooth, 0.5f), 100);

    // Precision is clamped to 0..8; any kind other than 1 is straight.
    smooth.SetPrecision(20);
    EXPECT_EQ(smooth.GetPrecision(), 8u);
    smooth.SetPrecision(-3);
    EXPECT_EQ(smooth.GetPrecision(), 0u);
    smooth.SetKind(5);
    EXPECT_EQ(smooth.GetKind(), 0u);
}

TEST(PathEvaluation, EditsAndPositions)
{
    CPath path;
    path.SetClosed(false);
    path.AddPoint(0, 0, 10);
    path.AddPoint(100, 0, 30);
    EXPECT_FLOAT_EQ(Path_GetX(&path, 0.25f), 25);
    EXPECT_FLOAT_EQ(Path_GetSpeed(&path, 0.5f), 20);
    EXPECT_FLOAT_EQ(Path_GetX(&path, -1), 0);
    EXPECT_FLOAT_EQ(Path_GetX(&path, 2), 100);

    // Out-of-range point edits are ignored; the default point reads {0, 0, 1}.
    path.InsertPoint(5, 1, 1, 1);
    path.ChangePoint(-1, 1, 1, 1);
    path.DeletePoint(2);
    EXPECT_EQ(path.GetCount(), 2);
    EXPECT_FLOAT_EQ(Path_GetPoint(&path, -1).speed, 1);
    EXPECT_FLOAT_EQ(Path_GetPoint(&path, 99).x, 0);
    path.InsertPoint(1, 50, 50, 20);
    EXPECT_FLOAT_EQ(Path_GetPoint(&path, 1).y, 50);
    path.DeletePoint(1);
    path.Reverse();
    EXPECT_FLOAT_EQ(Path_GetPoint(&path, 0).x, 100);

    // Rotating a square by 90 degrees about its centre turns the point right of the centre to the
    // point above it (y grows downwards).
    CPath square;
    for (const auto& p :
         {PathPoint{10, 0, 1}, PathPoint{0, -10, 1}, PathPoint{-10, 0, 1}, PathPoint{0, 10, 1}})
        square.AddPoint(p.x, p.y, p.speed);
    square.Rotate(90);
    EXPECT_NEAR(Path_GetPoint(&square, 0).x, 0, 1e-4);
    EXPECT_NEAR(Path_GetPoint(&square, 0).y, -10, 1e-4);
    square.Mirror();
    square.Shift(5, 0);
    EXPECT_NEAR(Path_GetPoint(&square, 1).x, 15, 1e-4);

    // Appending a path to itself doubles its points.
    square.Append(&square);
    EXPECT_EQ(square.GetCount(), 8);
    square.Append(nullptr);
    square.Clear();
    EXPECT_TRUE(square.evalPoints.empty());
    EXPECT_FLOAT_EQ(square.length, 0);
}

TEST(PathTable, NamesCopiesAndDeletion)
{
    EngineReset reset;
    const int32_t a = Path_Add();
    EXPECT_EQ(std::string(Path_GetName(a)), "__newpath" + std::to_string(a));
    Path_Data(a)->AddPoint(3, 4, 100);
    Path_Data(a)->SetPrecision(6);

    const int32_t b = Path_Duplicate(a);
    ASSERT_EQ(b, a + 1);
    EXPECT_EQ(Path_Data(b)->GetCount(), 1);
    EXPECT_EQ(Path_Data(b)->GetPrecision(), 6u);
    EXPECT_EQ(Path_Find(("__newpath" + std::to_string(b)).c_str()), b);
    EXPECT_EQ(Path_Duplicate(99), -1);

    EXPECT_EQ(Path_Delete(a), 1);
    EXPECT_EQ(Path_Delete(a), 0);
    EXPECT_STREQ(Path_GetName(a), "<undefined>");
    EXPECT_EQ(Path_Find(("__newpath" + std::to_string(a)).c_str()), -1);
    EXPECT_EQ(Path_Count(), 2);
    EXPECT_EQ(Path_CountLive(), 1);
    std::vector<int32_t> ids;
    Path_CollectIds(&ids);
    EXPECT_EQ(ids, std::vector<int32_t>{b});

    // Assigning into the emptied slot makes a path there; to itself raises.
    EXPECT_EQ(Path_Assign(a, b), 1);
    EXPECT_EQ(Path_Data(a)->GetCount(), 1);
    EXPECT_EQ(Path_Assign(5, b), 0);
    EXPECT_EQ(ErrorOf([&] { Path_Assign(b, b); }), "ERROR: Can not assign a path to itself!");
}
