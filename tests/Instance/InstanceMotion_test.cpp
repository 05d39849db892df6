// An instance's bounding box from its sprite, position, scales and angle; the image setters and the
// untransformed flag; motion in its two forms with friction and gravity; path starting and
// following.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "InstanceGame.h"
#include "Option/Option.h"

using namespace instancegame;

namespace
{
// The member order matches `bbox[0]` to `bbox[3]`, and the brace-initialised boxes in the tests
// rely on it: left, top, right, bottom.
struct Box
{
    float left, top, right, bottom;
};

// Copies the stored edges without recomputing them, so a test calls Compute_BoundingBox first or
// it sees the box from before its last change.
Box BoxOf(const Instance* i)
{
    return {i->bbox[0], i->bbox[1], i->bbox[2], i->bbox[3]};
}

// With the default tolerance of 0 an edge has to be exactly equal; rows that turn the sprite pass
// 1e-4 to allow for rounding in the sine and cosine.
void ExpectBox(const Box& got, const Box& want, float tolerance = 0)
{
    EXPECT_NEAR(got.left, want.left, tolerance);
    EXPECT_NEAR(got.top, want.top, tolerance);
    EXPECT_NEAR(got.right, want.right, tolerance);
    EXPECT_NEAR(got.bottom, want.bottom, tolerance);
}

class InstanceMotion : public InstanceTest
{
  protected:
    void TearDown() override
    {
        // The option is global state, so it is switched off here; otherwise a test that ends with
        // it on would shrink the boxes of the tests after it.
        Option_SetWholePixelCollisions(false);
        InstanceTest::TearDown();
    }
};
} // namespace

// ---- Bounding box ----------------------------------------------------------------------------------

TEST_F(InstanceMotion, BoxFollowsSpriteScaleAngleAndTheWholePixelOption)
{
    // A corner 8 across and 8 down from the centre lies 8 * sqrt(2), about 11.31, away. Turned by
    // 45 degrees it points straight along an axis, so the box runs from about 88.69 to 111.31 in
    // x.
    const float half = 8 * std::sqrt(2.0f);
    struct Case
    {
        // Each row places the instance at (100, 50), with the sprite reaching 8 to either side.
        // Scale 2:1 makes that 16 across and 8 down; a turn by 90 swaps them, giving x 100 -/+ 8
        // and y 50 -/+ 16. Whole pixels take one off right and bottom only: 108 becomes 107, 58
        // becomes 57. A negative scale must still give left below right and top below bottom.
        const char* name;
        float xscale, yscale, angle;
        bool wholePixel;
        Box box;
        float tolerance;
    } cases[] = {
        {"plain", 1, 1, 0, false, {92, 42, 108, 58}, 0},
        {"whole pixels", 1, 1, 0, true, {92, 42, 107, 57}, 0},
        {"mirrored", -1, 1, 0, false, {92, 42, 108, 58}, 0},
        {"doubled and flipped", 2, -1, 0, false, {84, 42, 116, 58}, 0},
        {"turned 90", 1, 1, 90, false, {92, 42, 108, 58}, 1e-4f},
        {"turned 45", 1, 1, 45, false, {100 - half, 50 - half, 100 + half, 50 + half}, 1e-4f},
        {"turned 90 on a 2:1 scale", 2, 1, 90, false, {92, 34, 108, 66}, 1e-4f},
        {"turned 90, whole pixels", 1, 1, 90, true, {92, 42, 107, 57}, 0},
    };
    // A new id and instance for each row, so no scale, angle or flag carries over from the row
    // before.
    int32_t id = 100001;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Option_SetWholePixelCollisions(c.wholePixel);
        Instance* i = Make(id++, kSolid, 100, 50);
        i->SetImageXScale(c.xscale);
        i->SetImageYScale(c.yscale);
        i->SetImageAngle(c.angle);
        Compute_BoundingBox(i, true);
        ExpectBox(BoxOf(i), c.box, c.tolerance);
        // Computing the box also clears the dirty flag, which the setters raise again on a real
        // change.
        EXPECT_EQ(i->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    }
}

TEST_F(InstanceMotion, NoSpriteAndNoMaskGiveThePointAndAMaskWins)
{
    Instance* i = Make(100001, kParent, 30, 40);
    Compute_BoundingBox(i, true);
    // Without a sprite or mask the box has no extent: all four edges fall on the position (30,
    // 40).
    ExpectBox(BoxOf(i), {30, 40, 30, 40});
    i->SetMaskIndex(0);
    EXPECT_NE(i->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    Compute_BoundingBox(i, true);
    ExpectBox(BoxOf(i), {22, 32, 38, 48});

    // A precise collision sprite sets the precise flag.
    CSprite precise = SquareSprite();
    precise.collisionKind = SPRITE_COLLISION_PRECISE;
    i->SetMaskIndex(Sprite_Add(precise));
    Compute_BoundingBox(i, true);
    EXPECT_NE(i->m_instanceFlags & INSTANCE_PRECISE, 0u);
    // A skeleton sprite without skeleton data gives no skeleton state: its rectangle is the box.
    CSprite skeletal = SquareSprite();
    skeletal.type = SPRITE_TYPE_SKELETON;
    skeletal.collisionKind = SPRITE_COLLISION_SKELETON;
    i->SetMaskIndex(Sprite_Add(skeletal));
    Compute_BoundingBox(i, true);
    EXPECT_EQ(i->GetCollisionSkeleton(), nullptr);
    ExpectBox(BoxOf(i), {22, 32, 38, 48});
    // The precise flag was set by the previous mask on this same instance, so each computation has
    // to clear it as well as set it.
    EXPECT_EQ(i->m_instanceFlags & INSTANCE_PRECISE, 0u);
}

TEST_F(InstanceMotion, ImageSettersMarkOnlyRealChangesAndKeepTheUntransformedFlag)
{
    Instance* i = Make(100001, kSolid, 100, 50);
    // Brings the flag in line with the default image values, and the next line clears the dirty
    // flag, so the checks below see only what the setters do.
    i->UpdateUntransformed();
    Compute_BoundingBox(i, true);
    i->SetImageXScale(1);
    EXPECT_EQ(i->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    i->SetImageXScale(2);
    EXPECT_EQ(i->m_instanceFlags & INSTANCE_UNTRANSFORMED, 0u);
    EXPECT_NE(i->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);
    i->SetImageXScale(1);
    EXPECT_NE(i->m_instanceFlags & INSTANCE_UNTRANSFORMED, 0u);
    // With the alpha off its default, going back to scale 1 leaves the flag clear.
    i->SetImageAlpha(0.5f);
    i->SetImageXScale(2);
    i->SetImageXScale(1);
    EXPECT_EQ(i->m_instanceFlags & INSTANCE_UNTRANSFORMED, 0u);
}

TEST_F(InstanceMotion, ANaNAngleRaisesAndInsideATryIsStillStored)
{
    Instance* i = Make(100001, kSolid);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Outside a quiet scope the error leaves the setter before the store, so the angle keeps its
    // old value 0.
    EXPECT_EQ(ErrorOf([&] { i->SetImageAngle(nan); }), "Attempting to set image angle to NaN");
    EXPECT_EQ(i->image_angle, 0);
    {
        // Here the error is only marked and the setter runs on to store the NaN. The mark outlasts
        // the scope, as the check after the block shows.
        ErrorQuietScope quiet;
        i->SetImageAngle(nan);
    }
    EXPECT_TRUE(Error_IsMarked());
    EXPECT_TRUE(std::isnan(i->image_angle));
}

TEST_F(InstanceMotion, AnInvalidEdgeNamesTheObject)
{
    Instance* i = Make(100001, kSolid, std::numeric_limits<float>::infinity(), 0);
    const std::string message = ErrorOf([&] { Compute_BoundingBox(i, true); });
    // `rfind(text, 0)` can match only at position 0, so this tests a prefix. It stops at "left"
    // because the infinite x makes the left and right edges infinite, and their printed form is
    // left open; y is 0, so top and bottom are -8 and 8.
    EXPECT_EQ(message.rfind("Attempting to set Instance id 100001 with Object Index 2 (o_solid) with invalid bound "
                            "top -8.000000 bottom 8.000000 left ",
                            0),
              0u)
        << message;
    // For object index 9 the message carries no name in brackets, and a NaN edge must be caught as
    // well as an infinite one.
    Instance* orphan = Make(100002, 9, std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_EQ(ErrorOf([&] { Compute_BoundingBox(orphan, true); }).rfind(
                  "Attempting to set Instance id 100002 with Object Index 9 with invalid bound", 0),
              0u);
}

// ---- Motion ----------------------------------------------------------------------------------------

TEST_F(InstanceMotion, PolarAndComponentFormsFollowEachOther)
{
    Instance* i = Make(100001, kParent);
    i->SetDirection(90);
    i->SetSpeed(4);
    EXPECT_EQ(i->hspeed, 0);
    // y grows downwards, so direction 90 (up) gives a negative vspeed. Both components are
    // compared exactly, so no rounding residue of cos(90) may stay in hspeed.
    EXPECT_EQ(i->vspeed, -4);

    i->SetSpeed(0);
    i->SetHSpeed(3);
    i->SetVSpeed(4);
    EXPECT_EQ(i->speed, 5);
    // The vector (3, 4) points right and down: 360 - 53.1301 = 306.8699 degrees.
    EXPECT_NEAR(i->direction, 306.8699f, 1e-3f);

    i->SetDirection(-90);
    EXPECT_EQ(i->direction, 270);
    EXPECT_EQ(i->vspeed, 5);
    EXPECT_NE(i->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);

    // Adds (-5, 0) to the current (0, 5). The sum (-5, 5) points left and down, which is direction
    // 225.
    i->AddMotion(180, 5);
    EXPECT_EQ(i->hspeed, -5);
    EXPECT_NEAR(i->direction, 225, 1e-4f);
}

TEST_F(InstanceMotion, FrictionStopsAtZeroAndGravityAddsEachStep)
{
    Instance* i = Make(100001, kParent);
    i->SetDirection(0);
    i->SetSpeed(0.3f);
    i->friction = 0.5f;
    i->ApplyFrictionAndGravity();
    // Friction 0.5 exceeds the speed 0.3, so the speed is held at 0 instead of turning into -0.2.
    EXPECT_EQ(i->speed, 0);
    EXPECT_EQ(i->hspeed, 0);

    i->friction = 0;
    i->gravity = 0.5f;
    i->gravity_direction = 270;
    // Direction 270 is down, so vspeed gains 0.5 a step. These sums are exact in a float; hspeed
    // may pick up a tiny cosine residue, hence its tolerance.
    for (float expected : {0.5f, 1.0f, 1.5f})
    {
        i->ApplyFrictionAndGravity();
        EXPECT_EQ(i->vspeed, expected);
    }
    EXPECT_NEAR(i->hspeed, 0, 1e-6f);
}

// ---- Paths -----------------------------------------------------------------------------------------

TEST_F(InstanceMotion, RestartJumpsBackToTheStartAndReportsTheEnd)
{
    const int32_t path = Path_Add();
    CPath* p = Path_Data(path);
    p->SetClosed(false);
    p->AddPoint(0, 0, 100);
    p->AddPoint(10, 0, 100);
    Instance* i = Make(100001, kParent, 50, 20);
    // The path is 10 long and the speed is 2, so each step advances the position by 0.2. The fifth
    // step reaches the end, reports true and puts the position back to 0; the sixth gives 0.2.
    i->StartPath(path, true, 1, 2, 1, 0);
    std::vector<float> positions;
    std::vector<bool> ends;
    for (int32_t step = 0; step < 6; ++step)
    {
        ends.push_back(i->FollowPath());
        positions.push_back(i->pathState->path_position);
    }
    EXPECT_EQ(ends, (std::vector<bool>{false, false, false, false, true, false}));
    EXPECT_NEAR(positions[3], 0.8f, 1e-5f);
    EXPECT_EQ(positions[4], 0);
    EXPECT_NEAR(positions[5], 0.2f, 1e-5f);
    // The path is relative to the start at x 50: 50 + 0.2 * 10 = 52. The restart returns to that
    // origin rather than going on from the end at 60.
    EXPECT_NEAR(i->x, 52, 1e-4f);
    EXPECT_EQ(i->y, 20);
    EXPECT_EQ(i->speed, 0); // the instance keeps the direction of its last move only
}

TEST_F(InstanceMotion, StartingAPath)
{
    const int32_t path = Path_Add();
    CPath* p = Path_Data(path);
    p->SetClosed(false);
    p->AddPoint(10, 10, 100);
    p->AddPoint(30, 10, 100);
    const int32_t empty = Path_Add();

    Instance* i = Make(100001, kParent, 0, 0);
    // A negative speed starts at the far end, position 1, which is the point (30, 10). The path
    // origin is still the first point, x 10.
    i->StartPath(path, false, 0, -1, 1, 0);
    EXPECT_EQ(i->pathState->path_position, 1);
    EXPECT_EQ(i->x, 30); // absolute: the instance moves to the start point
    EXPECT_EQ(i->pathState->pathOriginX, 10);

    struct Case
    {
        const char* name;
        int32_t path;
        float scale;
        // The path index expected after the call, where -1 means that no path is being followed.
        // The instance is still on the path started above when the first row runs, so a refused
        // start must also drop the current path.
        int32_t index;
    } cases[] = {
        {"no such path", 9, 1, -1}, {"no length", empty, 1, -1}, {"negative scale", path, -1, -1}, {"ended", -1, 1, -1},
        {"started", path, 1, path},
    };
    for (const Case& c : cases)
    {
        i->StartPath(c.path, true, 0, 1, c.scale, 0);
        EXPECT_EQ(i->pathState->path_index, c.index) << c.name;
    }
    // Stop at the end: the path ends when the end is reached.
    i->StartPath(path, true, 0, 25, 1, 0);
    EXPECT_TRUE(i->FollowPath());
    EXPECT_EQ(i->pathState->path_index, -1);
    EXPECT_FALSE(i->FollowPath());
}
