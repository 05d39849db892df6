/*
 * Checks the shape tests under the collision queries: instance against instance, and instance
 * against point, rectangle, line and ellipse. The fixture supplies four 16 x 16 sprites (plain
 * box, solid mask, hollow ring and turned box), and tables of cases pin down the edges, tolerances
 * and mask holes. The separating-axis functions work on bare corner arrays and need no scene. They
 * are compared with an independent oracle that samples points densely, using slightly shrunk and
 * grown shapes to allow for the gaps between samples. One further test checks that a profiled
 * frame counts and nests the collision sections.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "Code/Code_Error.h"
#include "CollisionScene.h"
#include "Instance/Instance_Collision.h"
#include "ProfiledFrame.h"

namespace
{
enum ShapeObject : int32_t
{
    // Each value is both the object's position in the Objects list and the index of the sprite it
    // uses, so sprites and objects are added in this order.
    kShapeBox = 0,     // 16 x 16 box sprite
    kShapePrecise = 1, // 16 x 16 precise, solid mask
    kShapeRing = 2,    // 16 x 16 precise, only the border pixels set
    kShapeTurned = 3,  // 16 x 16 rotated-box kind
};

class CollisionShapes : public collisionscene::CollisionScene
{
  protected:
    void SetUp() override
    {
        CollisionScene::SetUp();
        AddSprite(collisionscene::BoxSprite(16, 16));
        AddSprite(collisionscene::BoxSprite(16, 16, SPRITE_COLLISION_PRECISE),
                  collisionscene::MaskBits(16, 16, [](int32_t, int32_t) { return true; }));
        AddSprite(collisionscene::BoxSprite(16, 16, SPRITE_COLLISION_PRECISE),
                  collisionscene::MaskBits(16, 16, [](int32_t x, int32_t y) {
                      // The clear hole is pixels 1 to 14 in both directions. The cases below that
                      // aim at the hole rely on staying inside that range.
                      return x == 0 || y == 0 || x == 15 || y == 15;
                  }));
        AddSprite(collisionscene::BoxSprite(16, 16, 2));
        Objects({Obj("o_box", 0), Obj("o_precise", 1), Obj("o_ring", 2), Obj("o_turned", 3)});
    }
};

// A rotated rectangle's corners about its centre, in order.
void ShapeQuad(float cx, float cy, float hw, float hh, float angle, float out[8])
{
    const float c = std::cos(angle), s = std::sin(angle);
    // The corners go round the rectangle, so corners 1 and 3 are the neighbours of corner 0. Both
    // helpers below depend on that order. With centre (0, 0), half sizes 10 and 2 and angle 0 they
    // are (-10, -2), (10, -2), (10, 2), (-10, 2).
    const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    for (int32_t i = 0; i < 4; ++i)
    {
        out[2 * i] = cx + local[i][0] * c - local[i][1] * s;
        out[2 * i + 1] = cy + local[i][0] * s + local[i][1] * c;
    }
}

bool ShapeInside(const float q[8], float x, float y)
{
    // A point is outside a convex quad when it lies left of one edge and right of another. A cross
    // product of 0 sets neither flag, so points on the border count as inside, and the corners may
    // run either way round. For the square (0, 0) to (2, 2), the point (3, 1) gives 2 for the
    // first edge and -2 for the second: outside.
    bool pos = false, neg = false;
    for (int32_t e = 0; e < 4; ++e)
    {
        const int32_t n = (e + 1) % 4;
        const float cross = (q[2 * n] - q[2 * e]) * (y - q[2 * e + 1]) - (q[2 * n + 1] - q[2 * e + 1]) * (x - q[2 * e]);
        pos |= cross > 0;
        neg |= cross < 0;
    }
    return !(pos && neg);
}

// Dense sampling: a grid over each quad tested inside the other.
bool ShapeOracleOverlap(const float a[8], const float b[8])
{
    constexpr int32_t kSteps = 40;
    // Both directions are needed: a small quad can fall between the grid points of a large one,
    // while its own grid lies wholly inside the large one.
    for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, a}})
        for (int32_t i = 0; i <= kSteps; ++i)
            for (int32_t j = 0; j <= kSteps; ++j)
            {
                const float u = static_cast<float>(i) / kSteps, v = static_cast<float>(j) / kSteps;
                // Walks from corner 0 along its two sides, towards corner 1 by u and towards
                // corner 3 by v. This fills the quad only because it is a parallelogram; u = v = 1
                // lands on corner 2.
                const float x = p[0] + u * (p[2] - p[0]) + v * (p[6] - p[0]);
                const float y = p[1] + u * (p[3] - p[1]) + v * (p[7] - p[1]);
                if (ShapeInside(q, x, y)) return true;
            }
    return false;
}
} // namespace

TEST_F(CollisionShapes, BoxTestsFollowTheTolerances)
{
    // A 16 x 16 square turned by 45 about its top-left corner at (x, y) is a diamond from (x, y) to
    // (x + 22.6, y): at (10, -9) its lower-left edge passes outside the corner (16, 0) of a square at
    // the origin although the bounding boxes overlap; at (2, -9) it reaches inside.
    struct Case
    {
        const char* name;
        bool wholePixel;
        // Object A stands at the origin and spans 0 to 16. With b at 15.7 the shared strip 15.7 to
        // 16 holds no pixel centre; at 15.4 it holds 15.5. In whole pixels, b at 15 shares column
        // 15 with a, and b at 16 shares none.
        int32_t objectA, objectB;
        // For the diamond at (10, -9) the lower-left edge follows y = x - 19, while every point of
        // the square has y - x of at least -16, so they stay apart. For the one at (2, -9) the
        // bottom corner is near (13.3, 2.3), inside the square.
        float xB, yB, angleB;
        bool hit;
    } cases[] = {
        {"edge to edge", false, kShapeBox, kShapeBox, 16, 0, 0, false},
        {"edge to edge in whole pixels (a.right = b.left)", true, kShapeBox, kShapeBox, 15, 0, 0, true},
        {"a pixel apart in whole pixels", true, kShapeBox, kShapeBox, 16, 0, 0, false},
        {"0.3-pixel overlap covers no pixel centre", false, kShapeBox, kShapeBox, 15.7f, 0, 0, false},
        {"0.6-pixel overlap covers the centre 15.5", false, kShapeBox, kShapeBox, 15.4f, 0, 0, true},
        {"precise at angle 0: the masks decide", false, kShapePrecise, kShapePrecise, 15, 0, 0, true},
        {"precise ring border over the solid square", false, kShapePrecise, kShapeRing, 14, 0, 0, true},
        {"precise at 45: the turned boxes do not meet", false, kShapePrecise, kShapePrecise, 10, -9, 45, false},
        {"precise at 45: the turned boxes meet", false, kShapePrecise, kShapePrecise, 2, -9, 45, true},
        {"rotated kind at 45: the turned boxes do not meet", false, kShapeBox, kShapeTurned, 10, -9, 45, false},
        {"rotated kind at 45: the turned boxes meet", false, kShapeBox, kShapeTurned, 2, -9, 45, true},
    };
    for (const Case& c : cases)
    {
        Option_SetWholePixelCollisions(c.wholePixel);
        Instance* a = Make(c.objectA, 0, 0);
        Instance* b = Make(c.objectB, c.xB, c.yB);
        b->SetImageAngle(c.angleB);
        EXPECT_EQ(Collision_Instance(a, b, true), c.hit) << c.name;
        // Swapping the arguments must not change the answer, even where the two instances have
        // different collision kinds.
        EXPECT_EQ(Collision_Instance(b, a, true), c.hit) << c.name << " (turned round)";
        // Each case starts without the previous pair. The option is global state as well, so it
        // goes back to false before the next case or test.
        Instances_FreeAll();
        InstanceIdMap_Init();
        Option_SetWholePixelCollisions(false);
    }
}

// A profiled frame measures the instance test, the boxes it refreshes and the mask test inside it,
// in whole pixels too.
TEST_F(CollisionShapes, AProfiledFrameMeasuresTheCollisionSections)
{
    for (const bool wholePixel : {false, true})
    {
        SCOPED_TRACE(wholePixel ? "whole pixels" : "exact");
        Option_SetWholePixelCollisions(wholePixel);
        Instance* a = Make(kShapePrecise, 0, 0);
        // At 15 the two solid masks share one column in either mode, so the test has to go on to
        // the masks and the precise section is entered.
        Instance* b = Make(kShapePrecise, 15, 0);
        {
            ProfiledFrame frame;
            EXPECT_TRUE(Collision_Instance(a, b, true));
            frame.End();
            EXPECT_EQ(ProfiledFrame::Calls(PROFILE_KIND_SECTION, PROFILE_Collision_Instance), 1u);
            EXPECT_EQ(ProfiledFrame::Calls(PROFILE_KIND_SECTION, PROFILE_PreciseCollision), 1u);
            // The first pair names the outer section and the second the one measured inside it.
            EXPECT_TRUE(ProfiledFrame::Below(PROFILE_KIND_SECTION, PROFILE_Collision_Instance, PROFILE_KIND_SECTION,
                                             PROFILE_PreciseCollision));
        }
        {
            // A frame of its own keeps the count to the two calls below, apart from any box work
            // done by the instance test above.
            ProfiledFrame frame;
            Compute_BoundingBox(a, true);
            Compute_BoundingBox(b, true);
            frame.End();
            EXPECT_EQ(ProfiledFrame::Calls(PROFILE_KIND_SECTION, PROFILE_Compute_BoundingBox), 2u);
        }
        Instances_FreeAll();
        InstanceIdMap_Init();
        Option_SetWholePixelCollisions(false);
    }
}

TEST_F(CollisionShapes, SelfDeadAndDeferredInstancesNeverCollide)
{
    Instance* a = Make(kShapeBox, 0, 0);
    Instance* b = Make(kShapeBox, 4, 4);
    EXPECT_FALSE(Collision_Instance(a, a, true));
    // The pair has to collide first; otherwise the misses below would prove nothing about the
    // flag.
    ASSERT_TRUE(Collision_Instance(a, b, true));
    ASSERT_TRUE(Instance_CollidesWithPoint(b, true, 5, 5));
    b->m_instanceFlags |= INSTANCE_DEFERRED_DESTROY;
    EXPECT_FALSE(Collision_Instance(a, b, true));
    EXPECT_FALSE(Instance_CollidesWithPoint(b, true, 5, 5));
    EXPECT_FALSE(Instance_CollidesWithRectangle(b, true, 0, 0, 30, 30));
    EXPECT_FALSE(Instance_CollidesWithLine(b, true, 0, 0, 30, 30));
    EXPECT_FALSE(Instance_CollidesWithEllipse(b, true, 0, 0, 30, 30));
    // Taking the flag off again leaves the destroy call as the reason for the last two misses.
    b->m_instanceFlags &= ~INSTANCE_DEFERRED_DESTROY;
    Command_InstanceDestroy(b);
    EXPECT_FALSE(Collision_Instance(a, b, true));
    EXPECT_FALSE(Collision_Instance(b, a, true));
}

TEST_F(CollisionShapes, PointRectangleLineAndEllipseTests)
{
    Instance* box = Make(kShapeBox, 0, 0);
    Instance* ring = Make(kShapeRing, 100, 0);
    Instance* turned = Make(kShapeTurned, 200, 0);
    // Turned about its top-left corner, the box becomes a diamond from (200, 0) to (222.6, 0) with
    // its top near (211.3, -11.3). The point (211, -10) is inside it; (201, -10.3) is only inside
    // its bounding box.
    turned->SetImageAngle(45);
    struct Case
    {
        const char* name;
        Instance* instance;
        // The left edge belongs to the box and the right edge does not. For the ellipses at the
        // corner (16, 16): the one from 14 to 30 has centre 22 and radius 8, but the corner is
        // about 8.5 away, so it misses. The one from 10 to 30 has centre 20 and radius 10, with
        // the corner about 5.7 away, so it hits.
        std::function<bool(Instance*)> test;
        bool hit;
    } cases[] = {
        {"point on the left edge", box, [](Instance* i) { return Instance_CollidesWithPoint(i, true, 0, 5); }, true},
        {"point on the right edge", box, [](Instance* i) { return Instance_CollidesWithPoint(i, true, 16, 5); }, false},
        {"point in the ring's hole, precise", ring,
         [](Instance* i) { return Instance_CollidesWithPoint(i, true, 108, 8); }, false},
        {"point in the ring's hole, box only", ring,
         [](Instance* i) { return Instance_CollidesWithPoint(i, false, 108, 8); }, true},
        {"point in the turned box's corner of its bounding box", turned,
         [](Instance* i) { return Instance_CollidesWithPoint(i, false, 201, -10.3f); }, false},
        {"point inside the turned box", turned,
         [](Instance* i) { return Instance_CollidesWithPoint(i, false, 211, -10); }, true},
        {"rectangle over the hole, precise", ring,
         [](Instance* i) { return Instance_CollidesWithRectangle(i, true, 103, 3, 112, 12); }, false},
        {"rectangle over the hole, box only", ring,
         [](Instance* i) { return Instance_CollidesWithRectangle(i, false, 103, 3, 112, 12); }, true},
        {"rectangle 0.3 pixel into the box", box,
         [](Instance* i) { return Instance_CollidesWithRectangle(i, false, 15.7f, 0, 30, 8); }, false},
        {"line left of the box", box, [](Instance* i) { return Instance_CollidesWithLine(i, true, -10, 0, -5, 8); },
         false},
        {"vertical line inside", box, [](Instance* i) { return Instance_CollidesWithLine(i, true, 5, -3, 5, 20); },
         true},
        {"line through the hole only", ring,
         [](Instance* i) { return Instance_CollidesWithLine(i, true, 104, 5, 111, 10); }, false},
        {"line into the border", ring,
         [](Instance* i) { return Instance_CollidesWithLine(i, true, 90, 5, 111, 10); }, true},
        {"degenerate ellipse is the rectangle", ring,
         [](Instance* i) { return Instance_CollidesWithEllipse(i, true, 100.3f, 2, 100.5f, 12); }, true},
        {"ellipse in the hole", ring,
         [](Instance* i) { return Instance_CollidesWithEllipse(i, true, 103, 3, 112, 12); }, false},
        {"ellipse whose corner misses the box", box,
         [](Instance* i) { return Instance_CollidesWithEllipse(i, false, 14, 14, 30, 30); }, false},
        {"ellipse over the corner", box,
         [](Instance* i) { return Instance_CollidesWithEllipse(i, false, 10, 10, 30, 30); }, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.test(c.instance), c.hit) << c.name;
    // Ellipses whose rounded width or height is 0 answer as their rectangles do.
    const float degenerate[][4] = {{100.3f, 2, 100.5f, 12}, {100.2f, 2, 100.4f, 12}, {104, 0.2f, 112, 0.4f},
                                   {103, 8, 112, 8.4f}, {-3, 5, 200, 5}};
    // The first two rows are too narrow and the other three too flat. Each is tried on all three
    // shapes, so the box, mask and turned-box paths all have to agree with the rectangle test.
    for (const auto& d : degenerate)
        for (Instance* i : {box, ring, turned})
            EXPECT_EQ(Instance_CollidesWithEllipse(i, true, d[0], d[1], d[2], d[3]),
                      Instance_CollidesWithRectangle(i, true, d[0], d[1], d[2], d[3]))
                << d[0] << "," << d[1];

    // The clip: a segment left of the box is rejected before any clipping; a vertical one is its own.
    float x1 = 5, y1 = -3, x2 = 5, y2 = 20;
    // Clipping works on x only: the segment stays at y -3 to 20 although the box ends at 0 and 16.
    ASSERT_TRUE(Collision_ClipSegmentToBox(box->bbox, -0.00001f, &x1, &y1, &x2, &y2));
    EXPECT_EQ(x1, 5);
    EXPECT_EQ(y1, -3);
    EXPECT_EQ(x2, 5);
    EXPECT_EQ(y2, 20);
    float l1 = -10, m1 = 0, l2 = -5, m2 = 8;
    EXPECT_FALSE(Collision_ClipSegmentToBox(box->bbox, -0.00001f, &l1, &m1, &l2, &m2));
    EXPECT_EQ(l1, -10);
    float d1 = 20, e1 = 8, d2 = -4, e2 = 0;
    // The segment falls by 1/3 per pixel towards the left. The result comes back ordered from left
    // to right, so the first end is now x = 0 with y = 8 - 20/3 = 4/3, and the second is x = 16
    // with y = 8 - 4/3 = 20/3.
    ASSERT_TRUE(Collision_ClipSegmentToBox(box->bbox, 0, &d1, &e1, &d2, &e2));
    EXPECT_EQ(d1, 0);
    EXPECT_FLOAT_EQ(e1, 4.0f / 3.0f);
    EXPECT_EQ(d2, 16);
    EXPECT_FLOAT_EQ(e2, 20.0f / 3.0f);
}

TEST(CollisionSeparatingAxes, AgreeWithDensePointSampling)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> pos(-30, 30), half(1, 12), angle(0, 6.2831853f), t(0, 1);
    int32_t overlaps = 0;
    for (int32_t n = 0; n < 1500; ++n)
    {
        const float cx = pos(rng), cy = pos(rng), hw = half(rng), hh = half(rng), th = angle(rng);
        const float dx = pos(rng), dy = pos(rng), dw = half(rng), dh = half(rng), dth = angle(rng);
        // The In quads are 5 percent smaller and the Out quads 5 percent larger. With a half width
        // of 10 the growth is 0.5 on each side, about one grid step of the sampling (21 / 40 =
        // 0.525), which makes up for overlaps that fall between samples.
        float a[8], b[8], aIn[8], bIn[8], aOut[8], bOut[8];
        ShapeQuad(cx, cy, hw, hh, th, a);
        ShapeQuad(dx, dy, dw, dh, dth, b);
        ShapeQuad(cx, cy, hw * 0.95f, hh * 0.95f, th, aIn);
        ShapeQuad(dx, dy, dw * 0.95f, dh * 0.95f, dth, bIn);
        ShapeQuad(cx, cy, hw * 1.05f, hh * 1.05f, th, aOut);
        ShapeQuad(dx, dy, dw * 1.05f, dh * 1.05f, dth, bOut);
        const bool sat = Collision_QuadsOverlap(a, b);
        overlaps += sat ? 1 : 0;
        // A sampled overlap of the shrunk quads demands a hit, and no sampled overlap of the grown
        // quads demands a miss. Pairs in the narrow band between the two are left undecided.
        if (ShapeOracleOverlap(aIn, bIn))
        {
            EXPECT_TRUE(sat) << "box-box " << n;
        }
        if (!ShapeOracleOverlap(aOut, bOut))
        {
            EXPECT_FALSE(sat) << "box-box " << n;
        }

        // The point test is exact.
        const float px = pos(rng), py = pos(rng);
        // No margin is needed here, because the reference evaluates the same point directly
        // instead of sampling.
        EXPECT_EQ(Collision_QuadContainsPoint(a, px, py), ShapeInside(a, px, py)) << "box-point " << n;

        // A segment against the box, sampled along its length.
        const float sx = pos(rng), sy = pos(rng), ex = pos(rng), ey = pos(rng);
        bool inner = false, outer = false;
        // The longest possible segment is about 85 units, so 401 samples lie at most about 0.21
        // apart.
        for (int32_t k = 0; k <= 400; ++k)
        {
            const float u = static_cast<float>(k) / 400;
            inner |= ShapeInside(aIn, sx + u * (ex - sx), sy + u * (ey - sy));
            outer |= ShapeInside(aOut, sx + u * (ex - sx), sy + u * (ey - sy));
        }
        const bool segment = Collision_QuadMeetsSegment(a, sx, sy, ex, ey);
        if (inner)
        {
            EXPECT_TRUE(segment) << "box-segment " << n;
        }
        if (!outer)
        {
            EXPECT_FALSE(segment) << "box-segment " << n;
        }

        // An axis-aligned rectangle is a box at angle 0.
        const float rl = pos(rng), rt = pos(rng), rw = 2 * half(rng) * t(rng) + 0.5f, rh = 2 * half(rng) + 0.5f;
        float r[8], rIn[8], rOut[8];
        ShapeQuad(rl + rw / 2, rt + rh / 2, rw / 2, rh / 2, 0, r);
        ShapeQuad(rl + rw / 2, rt + rh / 2, rw / 2 * 0.95f, rh / 2 * 0.95f, 0, rIn);
        ShapeQuad(rl + rw / 2, rt + rh / 2, rw / 2 * 1.05f, rh / 2 * 1.05f, 0, rOut);
        const bool rect = Collision_QuadMeetsRectangle(a, rl, rt, rl + rw, rt + rh);
        // The rectangle version has to give the same answer as the general quad test on the same
        // corners, even in the band that the sampling leaves open.
        EXPECT_EQ(rect, Collision_QuadsOverlap(a, r));
        if (ShapeOracleOverlap(aIn, rIn))
        {
            EXPECT_TRUE(rect) << "box-rectangle " << n;
        }
        if (!ShapeOracleOverlap(aOut, rOut))
        {
            EXPECT_FALSE(rect) << "box-rectangle " << n;
        }
    }
    // The shapes were a fair mix of meeting and missing.
    EXPECT_GT(overlaps, 150);
    // Of 1500 pairs, more than a tenth and fewer than nine tenths must overlap, so that both
    // branches above are really exercised.
    EXPECT_LT(overlaps, 1350);
}

TEST(CollisionSeparatingAxes, EllipseAgainstATurnedBox)
{
    float q[8];
    // The bar's bounding box reaches about 8.5 from the centre on each axis, so it overlaps that
    // of the circle centred at (11, -9). Only the axis across the bar separates them: the circle's
    // centre is about 14.1 away there, against 2 + 3.
    ShapeQuad(0, 0, 10, 2, 0.7853982f, q); // a thin bar along the diagonal
    struct Case
    {
        float l, t, r, b;
        bool hit;
    } cases[] = {
        {-3, -3, 3, 3, true},     // the circle on the bar's middle
        {8, -12, 14, -6, false},  // off the bar's side, inside its bounding box
        {-20, -2, 20, 2, true},   // a flat ellipse across the bar
        {20, 20, 24, 30, false},  // far away
    };
    for (const Case& c : cases)
        EXPECT_EQ(Collision_QuadMeetsEllipse(q, c.l, c.t, c.r, c.b), c.hit) << c.l << "," << c.t;
}
