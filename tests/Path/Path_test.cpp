// The path record: straight and smooth evaluation, the point edits and geometric edits, position
// look-ups, the path table with its names, and the PATH chunk.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileSamples.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "Function/Function_Resource.h"
#include "Path/Path_Main.h"
#include "ScriptTest.h"
#include "TestGame.h"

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

namespace
{
using datafile::PathEntry;

PathEntry MakePath(std::optional<std::string> name, int32_t kind, int32_t closed, int32_t precision,
                   std::vector<datafile::PathPointEntry> points)
{
    PathEntry e;
    e.name = std::move(name);
    e.kind = kind;
    e.closed = closed;
    e.precision = precision;
    e.points = std::move(points);
    return e;
}

// A file of the header and one PATH chunk of these slots.
std::vector<uint8_t> PathFile(const std::vector<std::optional<PathEntry>>& paths)
{
    datafile::Writer w(17);
    w.GEN8(datafile::Gen8Header{});
    w.PATH(paths);
    return w.Finish();
}

class PathChunk : public ::testing::Test
{
  protected:
    void TearDown() override { testgame::Remove(); }
    EngineReset m_reset;
};
} // namespace

TEST_F(PathChunk, SlotsNamesAndBothEvaluations)
{
    const std::vector<std::optional<PathEntry>> paths = {
        std::nullopt,
        MakePath("pth_line", 0, 1, 4, {{0, 0, 100}, {100, 0, 100}}),
        std::nullopt,
        MakePath("pth_curve", 1, 0, 4, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}),
        MakePath(std::nullopt, 7, 5, 2, {}),
    };
    ConsoleCapture console;
    ASSERT_TRUE(testgame::Load(PathFile(paths), testgame::Paths));
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(Path_Count(), 5);
    EXPECT_EQ(Path_CountLive(), 3);
    EXPECT_FALSE(Path_Exists(0));
    EXPECT_FALSE(Path_Exists(2));
    EXPECT_STREQ(Path_GetName(1), "pth_line");
    EXPECT_STREQ(Path_GetName(4), "") << "a record without a name";
    EXPECT_EQ(Path_Find("pth_curve"), 3);
    EXPECT_EQ(Path_Find("PTH_CURVE"), -1) << "names compare exactly";

    // Straight and closed: back to the start, length 200.
    const CPath& line = *Path_Data(1);
    ASSERT_EQ(line.evalPoints.size(), 3u);
    EXPECT_FLOAT_EQ(line.evalPoints[1].x, 100);
    EXPECT_FLOAT_EQ(line.evalPoints[2].x, 0);
    EXPECT_FLOAT_EQ(line.evalPoints[2].y, 0);
    EXPECT_FLOAT_EQ(line.length, 200);

    // Smooth and open at precision 4: 17 points, the first after the start about (56.05, 0.20).
    const CPath& curve = *Path_Data(3);
    EXPECT_EQ(curve.GetKind(), 1u);
    EXPECT_FALSE(curve.GetClosed());
    ASSERT_EQ(curve.evalPoints.size(), 17u);
    EXPECT_NEAR(curve.evalPoints[1].x, 56.05, 0.01);
    EXPECT_NEAR(curve.evalPoints[1].y, 0.20, 0.01);

    // Another kind reads as straight, any non-zero closed word as closed.
    EXPECT_EQ(Path_Data(4)->GetKind(), 0u);
    EXPECT_TRUE(Path_Data(4)->GetClosed());
    EXPECT_EQ(Path_Data(4)->GetPrecision(), 2u);

    // A path made by script over the same points answers path_get_x and path_get_y alike.
    Code_Function_Free();
    InitResourceFunctions();
    const RValue made = Call("path_add");
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {100.0, 0.0}, {100.0, 100.0}})
        Call("path_add_point", {made, R(x), R(y), R(100)});
    Call("path_set_kind", {made, R(1)});
    Call("path_set_closed", {made, R(0)});
    for (double t : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0})
    {
        EXPECT_DOUBLE_EQ(Call("path_get_x", {R(3), R(t)}).val, Call("path_get_x", {made, R(t)}).val) << t;
        EXPECT_DOUBLE_EQ(Call("path_get_y", {R(3), R(t)}).val, Call("path_get_y", {made, R(t)}).val) << t;
    }
    Code_Function_Free();
}

// A second load replaces the table; the sample the fuzz target starts from loads whole.
TEST_F(PathChunk, ALoadReplacesTheTableAndTheSampleLoads)
{
    Path_Add();
    Path_Add();
    ASSERT_TRUE(testgame::Load(PathFile({MakePath("pth_only", 0, 0, 4, {{1, 2, 3}})}), testgame::Paths));
    EXPECT_EQ(Path_Count(), 1);
    EXPECT_FLOAT_EQ(Path_GetPoint(Path_Data(0), 0).speed, 3);
    testgame::Remove();

    std::vector<uint8_t> sample;
    for (const datafile::SampleFile& s : datafile::SampleFiles())
        if (s.name == "paths") sample = s.bytes;
    ASSERT_FALSE(sample.empty());
    ASSERT_TRUE(testgame::Load(sample, testgame::Paths));
    EXPECT_EQ(Path_Count(), 5);
    EXPECT_EQ(Path_Find("pth_deep"), 3);
}

// A precision outside 0..8 is the subdivision depth of every segment: it is clamped as the setter
// clamps it, with a console line, instead of being kept.
TEST_F(PathChunk, APrecisionOutsideTheRangeIsClampedWithALine)
{
    const std::vector<std::optional<PathEntry>> paths = {
        MakePath("pth_deep", 1, 1, 20, {{0, 0, 100}, {400, 0, 100}, {400, 400, 100}, {0, 400, 100}}),
        MakePath("pth_negative", 1, 0, -1, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}),
    };
    ConsoleCapture console;
    ASSERT_TRUE(testgame::Load(PathFile(paths), testgame::Paths));
    EXPECT_EQ(Path_Data(0)->GetPrecision(), 8u);
    EXPECT_LE(Path_Data(0)->evalPoints.size(), 4u * 255 + 1) << "at most 255 points a segment at depth 8";
    EXPECT_EQ(Path_Data(1)->GetPrecision(), 0u);
    EXPECT_NE(console.Text().find("PATH: path 0: precision 20 is outside 0..8 and was set to 8"),
              std::string::npos)
        << console.Text();
    EXPECT_NE(console.Text().find("PATH: path 1: precision -1 is outside 0..8 and was set to 0"),
              std::string::npos)
        << console.Text();
}

// Every offset and count is checked against the file: a bad record fails the load naming the
// path, and leaves no table behind.
TEST_F(PathChunk, BadRecordsFailTheLoadNamingThePath)
{
    struct Case
    {
        const char* what;
        std::vector<std::optional<PathEntry>> paths;
        uint32_t patchSlot; // the offset word of this slot is overwritten (UINT32_MAX: none)
        uint32_t patchValue;
        const char* message;
    };
    PathEntry two = MakePath("pth_two", 0, 1, 4, {{0, 0, 100}, {5, 5, 100}});
    PathEntry huge = two;
    huge.declaredPointCount = 0x7FFFFFFF;
    PathEntry negative = two;
    negative.declaredPointCount = -4;
    const Case cases[] = {
        {"a point count past the file",
         {two, huge},
         UINT32_MAX,
         0,
         "PATH: path 1: its 2147483647 points do not lie inside the file"},
        {"a negative point count",
         {negative},
         UINT32_MAX,
         0,
         "PATH: path 0: its -4 points do not lie inside the file"},
        {"a record offset past the file",
         {two, two},
         1,
         0xFFFFFF00u,
         "PATH: path 1: its name does not lie inside the file"},
    };
    for (const Case& c : cases)
    {
        datafile::Writer w(17);
        w.GEN8(datafile::Gen8Header{});
        const datafile::ChunkInfo chunk = w.PATH(c.paths);
        if (c.patchSlot != UINT32_MAX) w.PatchU32(chunk.bodyOffset + 4 + 4 * c.patchSlot, c.patchValue);
        const std::vector<uint8_t> file = w.Finish();
        ConsoleCapture console;
        EXPECT_FALSE(testgame::Load(file, testgame::Paths)) << c.what;
        EXPECT_NE(console.Text().find(c.message), std::string::npos) << c.what << ": " << console.Text();
        EXPECT_EQ(Path_Count(), 0) << c.what;
        testgame::Remove();
    }

    // A slot count that does not fit in the chunk.
    datafile::Writer w(17);
    w.GEN8(datafile::Gen8Header{});
    w.BeginChunk("PATH");
    w.U32(1000);
    w.U32(0);
    w.EndChunk();
    ConsoleCapture console;
    EXPECT_FALSE(testgame::Load(w.Finish(), testgame::Paths));
    EXPECT_NE(console.Text().find("PATH: 1000 path offsets do not fit in the chunk of 8 bytes"),
              std::string::npos)
        << console.Text();
}
