// The skeletal-animation runtime's skeleton bounds (point and segment tests against bounding-box
// polygons, the box around them) and its clipper (triangles clipped by convex and concave clipping
// polygons, clipping ended by the end slot).
#include <algorithm>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelBounds.h"
#include "Animation/Runtime/SkelClipper.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "SkelRuntimeTest.h"

namespace
{
// A U opening upwards: 30 x 30 with a 10 wide notch from y = 10 up.
constexpr char kUShape[] = "\"vertexCount\": 8, \"vertices\": [0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30]";

// Each test calls Pose first, which makes the skeleton and the bounds; the tests that clip then
// make clipper_ themselves. data_ and json_ belong to the base fixture.
class SkelBoundsTest : public SkelRuntimeTest
{
  protected:
    // The sample skeleton at the origin, with `hitbox` and `clip` given other vertices when set.
    void Pose(const char* hitbox = nullptr, const char* clip = nullptr)
    {
        std::string text = skeleton_samples::kSkeleton;
        if (hitbox != nullptr)
            text = SkelReplaced(text, "\"vertexCount\": 4, \"vertices\": [-5, -5, 5, -5, 5, 5, -5, 5]", hitbox);
        if (clip != nullptr) text = SkelReplaced(text, "\"vertexCount\": 3, \"vertices\": [0, 0, 10, 0, 0, 10]", clip);
        // ASSERT_NE returns from the function it stands in, so Pose has to return void.
        ASSERT_NE(ReadData(text), nullptr) << json_->error;
        skeleton_ = SkelSkeleton::Create(data_);
        // The bounds hold world coordinates, so the bones' world transforms must be worked out
        // before the bounds are updated.
        skeleton_->UpdateWorldTransform();
        bounds_ = SkelBounds::Create();
        bounds_->Update(skeleton_, true);
    }
    void TearDown() override
    {
        // In the tests that never clip, clipper_ is still null here. The skeleton was made from
        // data_, which the base fixture holds, so these objects go before the base's TearDown.
        SkelClipper::Dispose(clipper_);
        SkelBounds::Dispose(bounds_);
        SkelSkeleton::Dispose(skeleton_);
        SkelRuntimeTest::TearDown();
    }
    SkelSkeleton* skeleton_ = nullptr;
    SkelBounds* bounds_ = nullptr;
    SkelClipper* clipper_ = nullptr;
};

TEST_F(SkelBoundsTest, PointsInsideOutsideAndInTheNotchOfAConcavePolygon)
{
    Pose(kUShape);
    // The hitbox's bone stands at (10, 20) turned 30 degrees: test in its frame.
    const SkelBone* hip = skeleton_->FindBone("hip");
    // (15, 20) lies within the U's outer box but in its notch, so a box test alone would get it
    // wrong. A ray from there to the right crosses the edges at x = 20 and x = 30, an even count,
    // hence outside; from (25, 25) it crosses only x = 30, hence inside.
    const struct
    {
        float x, y;
        bool inside;
    } cases[] = {{5, 5, true}, {25, 25, true}, {15, 5, true}, {15, 20, false}, {40, 5, false}, {-1, 15, false}};
    ASSERT_EQ(bounds_->count, 1);
    for (const auto& c : cases)
    {
        float wx, wy;
        hip->LocalToWorld(c.x, c.y, &wx, &wy);
        EXPECT_EQ(bounds_->ContainsPoint(wx, wy) != nullptr, c.inside) << c.x << ", " << c.y;
    }
    // One unit right and up in the world is about (1.37, 0.37) in the hip's frame, inside the U's
    // base. The result is the attachment that was hit, not merely a flag.
    EXPECT_EQ(bounds_->ContainsPoint(hip->worldX + 1, hip->worldY + 1), bounds_->boundingBoxes[0]);
}

TEST_F(SkelBoundsTest, SegmentsCrossEdgesButNotFromWhollyInside)
{
    Pose();
    const SkelBone* hip = skeleton_->FindBone("hip");
    // The sample hitbox is a square from -5 to 5 in the hip's frame. The last segment starts
    // inside and meets x = 5 at y = 3.5, half way along; the one wholly inside meets no edge and
    // so counts as no hit.
    const struct
    {
        const char* what;
        float x1, y1, x2, y2;
        bool crosses;
    } cases[] = {
        {"from the centre out", 0, 0, 20, 0, true},
        {"through both sides", -20, 1, 20, 1, true},
        {"wholly inside", -2, -2, 3, 4, false},
        {"wholly outside", 8, 8, 20, 20, false},
        {"out through the right edge", 4, 4, 6, 3, true},
    };
    for (const auto& c : cases)
    {
        float ax, ay, bx, by;
        hip->LocalToWorld(c.x1, c.y1, &ax, &ay);
        hip->LocalToWorld(c.x2, c.y2, &bx, &by);
        EXPECT_EQ(bounds_->IntersectsSegment(ax, ay, bx, by) != nullptr, c.crosses) << c.what;
    }
}

TEST_F(SkelBoundsTest, BoxFollowsThePolygons)
{
    Pose();
    // A square of half side 5 turned 30 degrees reaches 5 * (cos 30 + sin 30) = 6.8301 from its
    // centre on each axis. Around (10, 20) that gives x from 3.1699 to 16.8301 and y from 13.1699
    // to 26.8301.
    EXPECT_NEAR(bounds_->minX, 103.1699f - 100, 1e-3);
    EXPECT_NEAR(bounds_->maxX, 116.8301f - 100, 1e-3);
    EXPECT_NEAR(bounds_->minY, 63.1699f - 50, 1e-3);
    EXPECT_NEAR(bounds_->maxY, 76.8301f - 50, 1e-3);
    EXPECT_TRUE(bounds_->BoxContainsPoint(10, 20));
    // Polygons written by hand (moved 100 to the right) move the box and the tests with them.
    SkelArray<float>& v = bounds_->polygons[0]->vertices;
    // Vertices are stored as x, y pairs, so a step of 2 moves x alone; minY is expected unchanged
    // below.
    for (int i = 0; i < v.Size(); i += 2) v[i] += 100;
    // The box is stored apart from the polygons, so it has to be worked out again after their
    // vertices are edited.
    bounds_->UpdateBox();
    EXPECT_NEAR(bounds_->minX, 103.1699f, 1e-3);
    EXPECT_NEAR(bounds_->maxX, 116.8301f, 1e-3);
    EXPECT_NEAR(bounds_->minY, 13.1699f, 1e-3);
    EXPECT_EQ(bounds_->ContainsPoint(10, 20), nullptr);
    EXPECT_NE(bounds_->ContainsPoint(110, 20), nullptr);
    // No boxes shown: no polygons, an empty box.
    skeleton_->SetAttachment("hitbox", nullptr);
    bounds_->Update(skeleton_, true);
    EXPECT_EQ(bounds_->count, 0);
    EXPECT_EQ(bounds_->ContainsPoint(10, 20), nullptr);
    // The box has to go back to 0 and not keep the 116.8301 of the earlier update.
    EXPECT_FLOAT_EQ(bounds_->maxX, 0);
}

// The clipped triangles' vertices (x, y, u, v), each once, sorted; and their total area.
struct ClipResult
{
    std::vector<std::vector<float>> vertices;
    float area = 0;
};

ClipResult ClipCollect(const SkelClipper* clipper)
{
    ClipResult result;
    const SkelArray<float>& v = clipper->clippedVertices;
    const SkelArray<float>& uv = clipper->clippedUVs;
    for (int i = 0; i < v.Size(); i += 2)
    {
        // Rounding to thousandths lets the same corner, reached through different triangles with
        // small float differences, compare equal. The positions and the uvs run in parallel, so
        // one index serves both.
        std::vector<float> point = {std::round(v[i] * 1000) / 1000, std::round(v[i + 1] * 1000) / 1000,
                                    std::round(uv[i] * 1000) / 1000, std::round(uv[i + 1] * 1000) / 1000};
        if (std::find(result.vertices.begin(), result.vertices.end(), point) == result.vertices.end())
            result.vertices.push_back(point);
    }
    // Sorting by x, then y, makes the comparison independent of the order in which the clipper
    // emits vertices.
    std::sort(result.vertices.begin(), result.vertices.end());
    const SkelArray<uint16_t>& t = clipper->clippedTriangles;
    for (int i = 0; i + 2 < t.Size(); i += 3)
    {
        const float* a = &v[t[i] * 2];
        const float* b = &v[t[i + 1] * 2];
        const float* c = &v[t[i + 2] * 2];
        // Half the cross product's absolute value is the triangle's area whatever its winding.
        // Overlapping triangles are counted twice, so an exact total also shows that none overlap.
        result.area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    }
    return result;
}

TEST_F(SkelBoundsTest, TriangleClippedByASquare)
{
    Pose(nullptr, "\"vertexCount\": 4, \"vertices\": [0, 0, 10, 0, 10, 10, 0, 10]");
    clipper_ = SkelClipper::Create();
    SkelSlot* clipSlot = skeleton_->FindSlot("clip");
    // ClipStart returns the number of vertices in the clipping polygon: 4 for this square.
    EXPECT_EQ(clipper_->ClipStart(clipSlot, static_cast<SkelClippingAttachment*>(clipSlot->attachment)), 4);
    EXPECT_TRUE(clipper_->IsClipping());
    // uv = (x - 2, y - 2) / 12 over the triangle.
    const float vertices[] = {2, 2, 14, 2, 2, 14};
    const float uvs[] = {0, 0, 1, 0, 0, 1};
    const uint16_t triangles[] = {0, 1, 2};
    // The 6 counts floats, not vertices: three x, y pairs.
    clipper_->ClipTriangles(vertices, 6, triangles, 3, uvs, 2);
    ClipResult result = ClipCollect(clipper_);
    auto uvAt = [](float x, float y) { return std::vector<float>{x, y, std::round((x - 2) / 12 * 1000) / 1000,
                                                                 std::round((y - 2) / 12 * 1000) / 1000}; };
    // The slanted side x + y = 16 meets x = 10 at y = 6 and y = 10 at x = 6, which turns the
    // triangle into a pentagon. The points are listed in ClipCollect's sorted order and uvAt
    // rounds as it does, so the vectors can be compared exactly.
    std::vector<std::vector<float>> pentagon = {uvAt(2, 2), uvAt(2, 10), uvAt(6, 10), uvAt(10, 2), uvAt(10, 6)};
    EXPECT_EQ(result.vertices, pentagon);
    EXPECT_EQ(clipper_->clippedTriangles.Size(), 9);
    // The whole triangle has area 12 * 12 / 2 = 72, and the square cuts off two corners with legs
    // of 4, 8 each: 72 - 16 = 56.
    EXPECT_NEAR(result.area, 56, 1e-3);

    // A triangle wholly inside comes back as it was.
    const float inside[] = {1, 1, 3, 1, 1, 3};
    clipper_->ClipTriangles(inside, 6, triangles, 3, uvs, 2);
    // Three indices, not 9 + 3: each call replaces the output of the one before.
    EXPECT_EQ(clipper_->clippedTriangles.Size(), 3);
    EXPECT_NEAR(ClipCollect(clipper_).area, 2, 1e-4);
    // Wholly outside: nothing.
    const float outside[] = {20, 20, 30, 20, 20, 30};
    clipper_->ClipTriangles(outside, 6, triangles, 3, uvs, 2);
    EXPECT_EQ(clipper_->clippedTriangles.Size(), 0);
}

TEST_F(SkelBoundsTest, ConcaveClippingPolygonClipsThroughItsConvexParts)
{
    Pose(nullptr, kUShape);
    clipper_ = SkelClipper::Create();
    SkelSlot* clipSlot = skeleton_->FindSlot("clip");
    ASSERT_EQ(clipper_->ClipStart(clipSlot, static_cast<SkelClippingAttachment*>(clipSlot->attachment)), 8);
    // A quad over all of it, with uvs = position / 40.
    const float quad[] = {-5, -5, 35, -5, 35, 35, -5, 35};
    float uvs[8];
    for (int i = 0; i < 8; ++i) uvs[i] = quad[i] / 40;
    const uint16_t triangles[] = {0, 1, 2, 2, 3, 0};
    clipper_->ClipTriangles(quad, 8, triangles, 6, uvs, 2);
    ClipResult result = ClipCollect(clipper_);
    // The 30 x 30 square less the 10 x 20 notch is 700. Convex parts that overlapped would give
    // more.
    EXPECT_NEAR(result.area, 30 * 30 - 10 * 20, 1e-2);
    SkelPolygon u;
    const float shape[] = {0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30};
    for (float f : shape) u.vertices.Push(f);
    const SkelArray<float>& v = clipper_->clippedVertices;
    const SkelArray<uint16_t>& t = clipper_->clippedTriangles;
    for (int i = 0; i + 2 < t.Size(); i += 3)
    {
        // The area alone would not show a triangle in the wrong place. One over half the notch,
        // (10, 10), (20, 10), (10, 30), has its centroid at (13.3, 16.7), outside the U.
        float cx = (v[t[i] * 2] + v[t[i + 1] * 2] + v[t[i + 2] * 2]) / 3;
        float cy = (v[t[i] * 2 + 1] + v[t[i + 1] * 2 + 1] + v[t[i + 2] * 2 + 1]) / 3;
        EXPECT_TRUE(SkelBounds::PolygonContainsPoint(&u, cx, cy)) << "a triangle lies outside the U at " << cx << ", " << cy;
    }
    // The uvs are linear in the position, so at new corners too they must equal position / 40 if
    // the clipper interpolates them correctly.
    for (int i = 0; i < clipper_->clippedUVs.Size(); ++i) EXPECT_NEAR(clipper_->clippedUVs[i], v[i] / 40, 1e-5);
}

TEST_F(SkelBoundsTest, ClipEndForTheEndSlotStopsClipping)
{
    Pose();
    clipper_ = SkelClipper::Create();
    SkelSlot* clipSlot = skeleton_->FindSlot("clip");
    auto* clip = static_cast<SkelClippingAttachment*>(clipSlot->attachment);
    ASSERT_EQ(clipper_->ClipStart(clipSlot, clip), 3);
    // Already clipping: a second start does nothing.
    EXPECT_EQ(clipper_->ClipStart(clipSlot, clip), 0);
    // "body" is not the clip's end slot, so clipping goes on; "hitbox" is, and ends it.
    clipper_->ClipEnd(skeleton_->FindSlot("body"));
    EXPECT_TRUE(clipper_->IsClipping());
    clipper_->ClipEnd(skeleton_->FindSlot("hitbox"));
    EXPECT_FALSE(clipper_->IsClipping());
    ASSERT_EQ(clipper_->ClipStart(clipSlot, clip), 3);
    // Without a slot ClipEnd stops clipping at once, whatever the end slot is.
    clipper_->ClipEnd();
    EXPECT_FALSE(clipper_->IsClipping());
}
} // namespace
