/*
 * Runs the movement commands on a 16x16 ball in a small scene and compares the resulting position,
 * speed or direction with values worked out by hand. Contact and outside moves advance in unit
 * steps and test for overlap, so the expected positions follow from box edges: a ball stops 16
 * left of a wall's x. Most cases put the ball back first, because each command changes the same
 * instance.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Code/Code_Error.h"
#include "CollisionScene.h"
#include "Motion/Motion_Move.h"

namespace
{
// The values are positions in the list given to Objects in SetUp, so both must keep the same
// order.
enum MotionObject : int32_t
{
    kMotionBall = 0,
    kMotionWall = 1, // solid
    kMotionOther = 2,
};

class CollisionMotion : public collisionscene::CollisionScene
{
  protected:
    void SetUp() override
    {
        CollisionScene::SetUp();
        AddSprite(collisionscene::BoxSprite(16, 16));
        Objects({Obj("o_ball", 0), Obj("o_wall", 0, true), Obj("o_other", 0)});
    }
    // A solid wall 16 wide from x, from y -400 to y 400.
    Instance* Wall(float x)
    {
        Instance* wall = Make(kMotionWall, x, -400);
        // 16 * 50 = 800 high, so the ball can only meet the wall's vertical sides in these tests.
        wall->SetImageYScale(50);
        return wall;
    }
};
} // namespace

TEST_F(CollisionMotion, TheStepLimitComesFromTheMaximum)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        // Zero, negative and NaN maximums fall back to 1000. Halves round to even (2.5 to 2, 3.5
        // to 4), and values too large for int32_t are clamped to its maximum.
        double maximum;
        int32_t limit;
    } cases[] = {{0, 1000}, {-3, 1000}, {nan, 1000}, {2.5, 2}, {3.5, 4}, {7, 7}, {1e12, 2147483647}, {inf, 2147483647}};
    for (const Case& c : cases)
        EXPECT_EQ(Motion_StepLimit(c.maximum), c.limit) << c.maximum;
}

TEST_F(CollisionMotion, ContactAndOutsideStepAgainstTheFreeTest)
{
    Instance* ball = Make(kMotionBall, 0, 0);
    // In open space the default limit is 1000 steps.
    Command_MoveContact(ball, false, 0, 0);
    EXPECT_FLOAT_EQ(ball->x, 1000);
    ball->SetPosition(0, 0);
    Command_MoveContact(ball, false, 0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FLOAT_EQ(ball->x, 1000);

    // Against a wall the steps stop at contact, whatever the maximum.
    Wall(40);
    ball->SetPosition(0, 0);
    Command_MoveContact(ball, false, 0, 1e12);
    EXPECT_FLOAT_EQ(ball->x, 24);
    ball->SetPosition(0, 0);
    Command_MoveContact(ball, false, 0, 5);
    EXPECT_FLOAT_EQ(ball->x, 5);
    // A blocked start does not move.
    ball->SetPosition(30, 0);
    // At 30 the ball spans 30 to 46 and already overlaps the wall at 40, so not even the first
    // step is taken.
    Command_MoveContact(ball, false, 180, 0);
    EXPECT_FLOAT_EQ(ball->x, 30);
    // Outside steps until free.
    Command_MoveOutside(ball, false, 180, 0);
    EXPECT_FLOAT_EQ(ball->x, 24);
    Command_MoveOutside(ball, false, 180, 0);
    EXPECT_FLOAT_EQ(ball->x, 24) << "already free";

    // The all flag counts every instance, not only solid ones.
    Make(kMotionOther, -40, 0);
    ball->SetPosition(0, 0);
    Command_MoveContact(ball, true, 180, 0);
    // The other object spans -40 to -24, so the ball's left edge stops at -24.
    EXPECT_FLOAT_EQ(ball->x, -24);
    ball->SetPosition(0, 0);
    Command_MoveContact(ball, false, 180, 30);
    // Without the all flag the non-solid object is ignored and the ball passes into it for the
    // full 30 steps.
    EXPECT_FLOAT_EQ(ball->x, -30);
}

TEST_F(CollisionMotion, BouncesOffAVerticalWall)
{
    Wall(40);
    // The ball's right edge is at 36, 4 short of the wall: it is free now, but a step of 8 would
    // overlap.
    Instance* ball = Make(kMotionBall, 20, 0);
    ball->SetHSpeed(8);
    ball->SetVSpeed(2);
    Command_MoveBounce(ball, false, false);
    EXPECT_FLOAT_EQ(ball->hspeed, -8);
    EXPECT_FLOAT_EQ(ball->vspeed, 2);

    // The advanced bounce reflects about the first free angles on either side.
    struct Case
    {
        // Reflection about a vertical wall gives 180 - direction: 30 becomes 150 and -30 becomes
        // 210.
        float direction, reflected;
    } cases[] = {{0, 180}, {30, 150}, {-30, 210}};
    for (const Case& c : cases)
    {
        ball->SetPosition(20, 0);
        ball->SetDirection(c.direction);
        ball->SetSpeed(8);
        Command_MoveBounce(ball, true, false);
        EXPECT_NEAR(ball->direction, c.reflected, 0.01) << c.direction;
    }
    // Far from the wall nothing changes.
    ball->SetPosition(-200, 0);
    ball->SetDirection(30);
    Command_MoveBounce(ball, true, false);
    EXPECT_NEAR(ball->direction, 30, 0.01);
}

TEST_F(CollisionMotion, SnapTowardsAndNonInstanceCallers)
{
    Instance* ball = Make(kMotionBall, 24, 8);
    Command_MoveSnap(ball, 16, 16);
    EXPECT_EQ(ball->x, 32) << "24 / 16 = 1.5 rounds to even 2";
    EXPECT_EQ(ball->y, 0) << "8 / 16 = 0.5 rounds to even 0";
    ball->SetPosition(5, 7);
    Command_MoveSnap(ball, 0, 4);
    EXPECT_EQ(ball->x, 5);
    EXPECT_EQ(ball->y, 8);

    ball->SetPosition(0, 0);
    Command_MoveTowardsPoint(ball, 30, -40, 5);
    EXPECT_FLOAT_EQ(ball->speed, 5);
    // The y axis points down, so a target at (30, -40) lies up and to the right: atan(40 / 30) is
    // 53.13 degrees, and speed 5 splits into 3 and -4.
    EXPECT_NEAR(ball->direction, 53.130102, 1e-4);
    EXPECT_NEAR(ball->hspeed, 3, 1e-5);
    EXPECT_NEAR(ball->vspeed, -4, 1e-5);

    ErrorQuietScope quiet;
    Error_ClearMarked();
    Command_MoveContact(nullptr, false, 0, 0);
    EXPECT_TRUE(Error_IsMarked());
    // The mark stays set until cleared; without this the second check would pass on the first
    // command's error.
    Error_ClearMarked();
    Command_MoveSnap(nullptr, 16, 16);
    EXPECT_TRUE(Error_IsMarked());
}
