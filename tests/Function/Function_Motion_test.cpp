// The motion built-ins: the contact maximum, move_and_collide (zero moves, blocked starts, one
// instance or tilemap met many times, a limited axis, the iteration clamp, the caller's handle left
// alone), move_random inside the room, move_wrap, the distances, path_start and the planners'
// errors, the step planners and recorded paths, and bad numbers in every converted coordinate.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "Background/Background_Main.h"
#include "Collision/Collision_Query.h"
#include "CollisionScene.h"
#include "Function/Function_GameCollision.h"
#include "Function/Function_Motion.h"
#include "Motion/Motion_Grid.h"
#include "Motion/Motion_Planning.h"
#include "Path/Path_Main.h"
#include "Platform/Random.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"

namespace
{
enum MotionBuiltinObject : int32_t
{
    kMoverBall = 0,
    kMoverWall = 1, // solid
    kMoverOther = 2,
};

constexpr double kMoverNaN = std::numeric_limits<double>::quiet_NaN();

class MotionBuiltins : public collisionscene::CollisionScene
{
  protected:
    void SetUp() override
    {
        CollisionScene::SetUp();
        AddSprite(collisionscene::BoxSprite(16, 16));
        Objects({Obj("o_ball", 0), Obj("o_wall", 0, true), Obj("o_other", 0)});
        Code_Function_Free();
        InitMotionFunctions();
    }
    void TearDown() override
    {
        Code_Function_Free();
        MPGrid_FreeAll();
        Path_FreeAll();
        Motion_ResetPotentialSettings();
        Background_Free();
        CollisionScene::TearDown();
    }
    // A solid wall 16 wide from x, from y -400 to y 400.
    Instance* Wall(float x)
    {
        Instance* wall = Make(kMoverWall, x, -400);
        wall->SetImageYScale(50);
        return wall;
    }
    // Calls the built-in on exactly this argument block, which stays the caller's to inspect.
    static RValue CallOn(const char* name, std::vector<RValue>& args, QFLObject* self)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        RValue result;
        Code_Function_Call(id, &result, self, nullptr, static_cast<int32_t>(args.size()), args.data());
        return result;
    }
    static int32_t Length(const RValue& array)
    {
        return array.Kind() == VALUE_ARRAY ? array.pArray->GetLength() : -1;
    }
};

TEST_F(MotionBuiltins, ContactMaximumIsRounded)
{
    Instance* ball = Make(kMoverBall, 0, 0);
    const struct
    {
        double maximum;
        float x;
    } cases[] = {{2.6, 3}, {2.4, 2}, {0, 1000}, {-1, 1000}, {kMoverNaN, 1000}};
    for (const auto& c : cases)
    {
        ball->SetPosition(0, 0);
        Call("move_contact_solid", {R(0), R(c.maximum)}, ball);
        EXPECT_FLOAT_EQ(ball->x, c.x) << c.maximum;
    }
}

TEST_F(MotionBuiltins, MoveAndCollideStopsWithoutMoving)
{
    Instance* wall = Wall(40);
    Instance* ball = Make(kMoverBall, 0, 0);
    const struct
    {
        const char* what;
        float startX;
        std::vector<RValue> args;
    } cases[] = {
        {"a zero move", 0, {R(0), R(0), R(kMoverWall)}},
        {"a move below the epsilon", 0, {R(0.000001), R(-0.000001), R(kMoverWall)}},
        {"a start inside the wall", 30, {R(50), R(0), R(kMoverWall)}},
        {"noone", 0, {R(50), R(0), R(-4)}},
        {"a NaN move", 0, {R(kMoverNaN), R(0), R(kMoverWall)}},
        {"an infinite move", 0, {R(0), R(1e300), R(kMoverWall)}},
    };
    for (const auto& c : cases)
    {
        ball->SetPosition(c.startX, 0);
        const RValue met = Call("move_and_collide", c.args, ball);
        EXPECT_EQ(Length(met), 0) << c.what;
        EXPECT_EQ(ball->x, c.startX) << c.what;
        EXPECT_EQ(ball->y, 0) << c.what;
    }
    (void)wall;
}

TEST_F(MotionBuiltins, MoveAndCollideListsEachInstanceOnceAndSlides)
{
    Instance* wall = Wall(40);
    Instance* ball = Make(kMoverBall, 0, 0);
    // Up and right into the wall: every iteration after the first meets it and slides straight up.
    const RValue met = Call("move_and_collide", {R(100), R(-100), R(kMoverWall), R(8)}, ball);
    ASSERT_EQ(Length(met), 1);
    EXPECT_EQ(met.pArray->items[0].Kind(), VALUE_REF);
    EXPECT_EQ(met.pArray->items[0].v64, RValue::MakeRef(INSTANCE_REF_TYPE, wall->m_id).v64);
    EXPECT_FLOAT_EQ(ball->x, 12.5f) << "never into the wall";
    EXPECT_LT(ball->y, -100.0f) << "slid up";

    // A given perpendicular slides that way only: down, where the wall soon blocks every slide.
    ball->SetPosition(0, 0);
    Call("move_and_collide", {R(100), R(-100), R(kMoverWall), R(8), R(0), R(1)}, ball);
    EXPECT_GT(ball->y, -12.5f);
    EXPECT_FALSE(Command_PlaceMeeting(ball, kMoverWall, ball->x, ball->y));

    // An array handle meets what each element meets; the list keeps the order first met.
    Instance* other = Make(kMoverOther, 0, -60);
    ball->SetPosition(0, 0);
    const RValue both = Call("move_and_collide", {R(100), R(-100), Arr({R(kMoverOther), R(kMoverWall)}), R(8)}, ball);
    ASSERT_EQ(Length(both), 2);
    EXPECT_EQ(both.pArray->items[0].v64, RValue::MakeRef(INSTANCE_REF_TYPE, wall->m_id).v64);
    EXPECT_EQ(both.pArray->items[1].v64, RValue::MakeRef(INSTANCE_REF_TYPE, other->m_id).v64);
    EXPECT_FALSE(Command_PlaceMeeting(ball, -3, ball->x, ball->y));
}

TEST_F(MotionBuiltins, MoveAndCollideLimitsAnAxis)
{
    Instance* ball = Make(kMoverBall, 10, 0);
    std::vector<RValue> args = {R(100), R(50), R(kMoverWall), R(4), RValue(), RValue(), R(0), R(-1)};
    CallOn("move_and_collide", args, ball);
    EXPECT_EQ(ball->x, 10) << "maximum x move 0";
    EXPECT_FLOAT_EQ(ball->y, 50);

    ball->SetPosition(10, 0);
    args = {R(100), R(50), R(kMoverWall), R(4), RValue(), RValue(), R(30), R(20)};
    CallOn("move_and_collide", args, ball);
    EXPECT_FLOAT_EQ(ball->x, 40);
    EXPECT_FLOAT_EQ(ball->y, 20);
}

TEST_F(MotionBuiltins, MoveAndCollideIterationsAreClamped)
{
    Instance* ball = Make(kMoverBall, 0, 0);
    // 0 and below would divide the move by zero, a huge count would take that many place tests.
    for (const double iterations : {0.0, -5.0, kMoverNaN, 1e9, 4e9})
    {
        ball->SetPosition(0, 0);
        const RValue met = Call("move_and_collide", {R(10), R(0), R(kMoverWall), R(iterations)}, ball);
        EXPECT_EQ(Length(met), 0) << iterations;
        EXPECT_NEAR(ball->x, 10, 1e-3) << iterations;
    }
    // Against a wall with nowhere to slide every slide distance is tried: a billion of them
    // unclamped.
    Instance* right = Make(kMoverWall, 16.5f, -1600);
    right->SetImageYScale(200);
    ball->SetPosition(0, 0);
    const RValue met = Call("move_and_collide", {R(1000), R(0), R(kMoverWall), R(1e9)}, ball);
    ASSERT_EQ(Length(met), 1);
    EXPECT_EQ(met.pArray->items[0].v64, RValue::MakeRef(INSTANCE_REF_TYPE, right->m_id).v64);
    EXPECT_EQ(ball->x, 0);
}

TEST_F(MotionBuiltins, HandleArgumentIsNotWrittenBack)
{
    Instance* ball = Make(kMoverBall, 0, 0);
    Instance* other = Make(kMoverOther, 40, 0);
    for (const double handle : {-1.0, -2.0})
    {
        ball->SetPosition(0, 0);
        std::vector<RValue> args = {R(10), R(0), R(handle)};
        CallOn("move_and_collide", args, ball);
        EXPECT_EQ(args[2].Kind(), VALUE_REAL);
        EXPECT_EQ(args[2].val, handle);
        EXPECT_FLOAT_EQ(ball->x, 10) << "the caller never meets itself";
    }
    (void)other;
}

TEST_F(MotionBuiltins, CallersThatAreNotInstances)
{
    RValue plain = NewPlainStruct();
    QFLObject* notInstance = plain.pObj;
    const struct
    {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"move_and_collide", {R(1), R(0), R(kMoverWall)}, "Error:: move_and_collide::current self is not an instance"},
        {"path_start", {R(0), R(1), R(0), R(0)},
         "path_start :: function cannot be called from outside the scope of an instance"},
        {"path_end", {}, "path_end :: function cannot be called from outside the scope of an instance"},
        {"move_snap", {R(16), R(16)}, "current self is not an instance"},
        {"move_random", {R(0), R(0)}, "current self is not an instance"},
        {"move_wrap", {R(1), R(1), R(0)}, "current self is not an instance"},
        {"motion_set", {R(0), R(1)}, "current self is not an instance"},
        {"mp_linear_step", {R(0), R(0), R(1), R(0)}, "current self is not an instance"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { Call(c.name, c.args, notInstance); }), c.error) << c.name;
}

TEST_F(MotionBuiltins, PathFillersNeedAnExistingPath)
{
    Instance* ball = Make(kMoverBall, 0, 0);
    const int32_t grid = MPGrid_Create(0, 0, 4, 4, 16, 16);
    const struct
    {
        const char* name;
        std::vector<RValue> args;
    } cases[] = {
        {"mp_linear_path", {R(0), R(50), R(0), R(4), R(0)}},
        {"mp_linear_path_object", {R(0), R(50), R(0), R(4), R(kMoverWall)}},
        {"mp_potential_path", {R(0), R(50), R(0), R(4), R(2), R(0)}},
        {"mp_potential_path_object", {R(0), R(50), R(0), R(4), R(2), R(kMoverWall)}},
        {"mp_grid_path", {R(grid), R(0), R(8), R(8), R(40), R(40), R(0)}},
    };
    for (const auto& c : cases)
    {
        RValue result;
        EXPECT_EQ(ErrorOf([&] { result = Call(c.name, c.args, ball); }), "Trying to assign to a non-existing path.")
            << c.name;
        ErrorQuietScope quiet;
        EXPECT_EQ(Call(c.name, c.args, ball).Kind(), VALUE_UNDEFINED) << c.name << ": the result stays unset";
        Error_ClearMarked();
    }
    EXPECT_EQ(ball->x, 0);
}

TEST_F(MotionBuiltins, MoveRandomKeepsTheBoxInTheRoom)
{
    m_room.m_width = 64;
    m_room.m_height = 48;
    Instance* ball = Make(kMoverBall, 0, 0);
    Random_SetSeed(7);
    for (int32_t n = 0; n < 200; ++n)
    {
        Call("move_random", {R(0), R(0)}, ball);
        Instance_UpdateBBoxNow(ball);
        ASSERT_GE(ball->bbox[0], 0);
        ASSERT_GE(ball->bbox[1], 0);
        ASSERT_LE(ball->bbox[2], 64);
        ASSERT_LE(ball->bbox[3], 48);
        ASSERT_EQ(ball->x, std::floor(ball->x));
    }
    Call("move_random", {R(8), R(12)}, ball);
    EXPECT_EQ(std::fmod(ball->x, 8.0f), 0);
    EXPECT_EQ(std::fmod(ball->y, 12.0f), 0);

    // A room as wide as the box leaves a range of width 0: x stays 0 instead of taking the raw
    // generator output.
    m_room.m_width = 16;
    for (int32_t n = 0; n < 20; ++n)
    {
        Call("move_random", {R(0), R(0)}, ball);
        ASSERT_EQ(ball->x, 0);
    }

    // A room filled with solid walls leaves the instance where it was.
    m_room.m_width = 64;
    Instance* cover = Make(kMoverWall, -100, -100);
    cover->SetImageXScale(20);
    cover->SetImageYScale(20);
    ball->SetPosition(5, 6);
    Call("move_random", {R(0), R(0)}, ball);
    EXPECT_EQ(ball->x, 5);
    EXPECT_EQ(ball->y, 6);
}

TEST_F(MotionBuiltins, MoveWrapAtTheRoomEdges)
{
    Instance* ball = Make(kMoverBall, 0, 0);
    const float w = 640, h = 480;
    const struct
    {
        float x, y, margin;
        bool horizontal, vertical;
        float wrappedX, wrappedY;
    } cases[] = {
        {-1, 10, 0, true, true, w - 1, 10},
        {w + 1, -1, 0, true, true, 1, h - 1},
        {-5, -5, 10, true, true, -5, -5},
        {-11, h + 11, 10, true, true, -11 + w + 20, h + 11 - h - 20},
        {-1, -1, 0, false, true, -1, h - 1},
        {-1, -1, 0, true, false, w - 1, -1},
    };
    for (const auto& c : cases)
    {
        ball->SetPosition(c.x, c.y);
        Call("move_wrap", {R(c.horizontal), R(c.vertical), R(c.margin)}, ball);
        EXPECT_FLOAT_EQ(ball->x, c.wrappedX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(ball->y, c.wrappedY) << c.x << "," << c.y;
    }
}

TEST_F(MotionBuiltins, DistancesToPointsAndInstances)
{
    Instance* ball = Make(kMoverBall, 0, 0);
    EXPECT_EQ(Call("distance_to_object", {R(kMoverOther)}, ball).val, 1000000) << "no other instance";
    EXPECT_EQ(Call("distance_to_object", {R(kMoverBall)}, ball).val, 1000000) << "the caller does not count";
    EXPECT_EQ(Call("distance_to_object", {R(-4)}, ball).val, 1000000);

    Instance_UpdateBBoxNow(ball);
    const float right = ball->bbox[2], bottom = ball->bbox[3];
    Instance* far = Make(kMoverOther, right + 30, bottom + 40);
    Instance_UpdateBBoxNow(far);
    const float farGap = far->bbox[0] - right, farGapY = far->bbox[1] - bottom;
    EXPECT_DOUBLE_EQ(Call("distance_to_object", {R(kMoverOther)}, ball).val,
                     std::sqrt(double{farGap} * farGap + double{farGapY} * farGapY));
    Instance* near = Make(kMoverOther, right + 3, 4);
    EXPECT_NEAR(Call("distance_to_object", {R(kMoverOther)}, ball).val, 3, 1e-4) << "the nearer one";
    EXPECT_NEAR(Call("distance_to_object", {R(near->m_id)}, ball).val, 3, 1e-4);
    EXPECT_NEAR(Call("distance_to_object", {R(-3)}, ball).val, 3, 1e-4);

    const struct
    {
        double x, y, distance;
    } points[] = {{5, 5, 0}, {-3, 0, 3}, {-3, -4, 5}, {right + 10, 5, 10}, {1e30, 0, 1e30}};
    for (const auto& p : points)
        EXPECT_NEAR(Call("distance_to_point", {R(p.x), R(p.y)}, ball).val, p.distance, p.distance * 1e-6 + 1e-9)
            << p.x << "," << p.y;
}

TEST_F(MotionBuiltins, PathStartAndEnd)
{
    const int32_t path = Path_Add();
    Path_Data(path)->SetClosed(false);
    Path_Data(path)->AddPoint(100, 50, 100);
    Path_Data(path)->AddPoint(200, 50, 100);
    Instance* ball = Make(kMoverBall, 0, 0);
    Call("path_start", {RValue::MakeRef(0x1000004, path), R(4), R(0), R(1)}, ball);
    ASSERT_NE(ball->pathState, nullptr);
    EXPECT_EQ(ball->pathState->path_index, path);
    EXPECT_FLOAT_EQ(ball->x, 100) << "an absolute path starts at its start";
    EXPECT_FLOAT_EQ(ball->pathState->path_speed, 4);
    Call("path_end", {}, ball);
    EXPECT_EQ(ball->pathState->path_index, -1);

    ball->SetPosition(7, 8);
    Call("path_start", {R(path), R(-4), R(1), R(0)}, ball);
    EXPECT_EQ(ball->pathState->path_index, path);
    EXPECT_FLOAT_EQ(ball->x, 7) << "a relative path starts where the instance is";
    EXPECT_FLOAT_EQ(ball->pathState->path_position, 1) << "a negative speed starts at the end";

    EXPECT_NE(ErrorOf([&] { Call("path_start", {R(path + 1), R(4), R(0), R(1)}, ball); }), "");
    EXPECT_EQ(ball->pathState->path_index, path) << "a bad path leaves the one followed";
}

TEST_F(MotionBuiltins, LinearStepsTowardsAGoal)
{
    Instance* ball = Make(kMoverBall, 0, 0);
    EXPECT_EQ(Call("mp_linear_step", {R(100), R(0), R(10), R(0)}, ball).val, 0);
    EXPECT_FLOAT_EQ(ball->x, 10);
    EXPECT_FLOAT_EQ(ball->direction, 0);
    EXPECT_EQ(Call("mp_linear_step", {R(10), R(30), R(10), R(0)}, ball).val, 0);
    EXPECT_FLOAT_EQ(ball->y, 10);
    EXPECT_FLOAT_EQ(ball->direction, 270);
    ball->SetPosition(0, 0);

    // Within reach but blocked: reached, not moved.
    Wall(20);
    EXPECT_EQ(Call("mp_linear_step", {R(8), R(0), R(10), R(0)}, ball).val, 1);
    EXPECT_EQ(ball->x, 0);
    // Blocked further away: not reached.
    EXPECT_EQ(Call("mp_linear_step", {R(100), R(0), R(10), R(0)}, ball).val, 0);
    EXPECT_EQ(ball->x, 0);
    // Only the named object blocks the object form; only solids the plain one without checkall.
    Make(kMoverOther, 0, -20);
    EXPECT_EQ(Call("mp_linear_step", {R(0), R(-100), R(10), R(0)}, ball).val, 0);
    EXPECT_FLOAT_EQ(ball->y, -10) << "a non-solid instance does not block";
    ball->SetPosition(0, 0);
    EXPECT_EQ(Call("mp_linear_step", {R(0), R(-100), R(10), R(1)}, ball).val, 0);
    EXPECT_EQ(ball->y, 0) << "checkall: every instance blocks";
    EXPECT_EQ(Call("mp_linear_step_object", {R(100), R(0), R(10), R(kMoverOther)}, ball).val, 0);
    EXPECT_FLOAT_EQ(ball->x, 10) << "the wall is not the object";
    ball->SetPosition(0, 0);
    EXPECT_EQ(Call("mp_linear_step_object", {R(100), R(0), R(10), R(kMoverWall)}, ball).val, 0);
    EXPECT_EQ(ball->x, 0);

    // Bad numbers make no step.
    ball->SetPosition(0, 0);
    for (const double bad : {kMoverNaN, 1e300, -1e300})
    {
        Call("mp_linear_step", {R(bad), R(0), R(10), R(0)}, ball);
        Call("mp_linear_step", {R(0), R(0.5), R(bad), R(0)}, ball);
        Call("mp_potential_step", {R(0), R(bad), R(10), R(0)}, ball);
        EXPECT_EQ(ball->x, 0) << bad;
        EXPECT_EQ(ball->y, 0) << bad;
    }
    // A far goal is approached without overflow.
    EXPECT_EQ(Call("mp_linear_step", {R(-1e30), R(-1e30), R(10), R(0)}, ball).val, 0);
    EXPECT_NEAR(ball->x, -7.0710678, 1e-4);
    EXPECT_NEAR(ball->y, -7.0710678, 1e-4);
}

TEST_F(MotionBuiltins, PotentialStepsGoAroundAWall)
{
    EXPECT_EQ(Motion_GetPotentialSettings().maxRotation, 30);
    Call("mp_potential_settings", {R(45), R(0), R(kMoverNaN), R(0)});
    EXPECT_EQ(Motion_GetPotentialSettings().maxRotation, 45);
    EXPECT_EQ(Motion_GetPotentialSettings().rotationStep, 1) << "a step of 0 stores 1";
    EXPECT_EQ(Motion_GetPotentialSettings().lookAhead, 1) << "NaN stores 1";
    EXPECT_FALSE(Motion_GetPotentialSettings().rotateOnSpot);
    Motion_ResetPotentialSettings();

    // A short wall between the ball and the goal.
    Instance* wall = Make(kMoverWall, 60, -24);
    wall->SetImageYScale(4);
    Instance* ball = Make(kMoverBall, 0, 0);
    int32_t steps = 0;
    while (Call("mp_potential_step", {R(160), R(0), R(4), R(0)}, ball).val == 0 && steps < 500)
    {
        ASSERT_FALSE(Command_PlaceMeeting(ball, kMoverWall, ball->x, ball->y));
        ++steps;
    }
    EXPECT_LT(steps, 500);
    EXPECT_EQ(ball->x, 160);
    EXPECT_EQ(ball->y, 0);
}

TEST_F(MotionBuiltins, RecordedPathsPutTheInstanceBack)
{
    const int32_t path = Path_Add();
    Path_Data(path)->kind = 1;
    Instance* ball = Make(kMoverBall, 0, 0);
    ball->SetDirection(33);
    EXPECT_EQ(Call("mp_linear_path", {R(path), R(20), R(0), R(8), R(0)}, ball).val, 1);
    const CPath* p = Path_Data(path);
    ASSERT_EQ(p->GetCount(), 4);
    EXPECT_FALSE(p->GetClosed());
    EXPECT_EQ(p->GetKind(), 0u);
    const float xs[] = {0, 8, 16, 20};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(p->points[i].x, xs[i]);
        EXPECT_FLOAT_EQ(p->points[i].speed, 100);
    }
    EXPECT_EQ(ball->x, 0);
    EXPECT_FLOAT_EQ(ball->direction, 33);

    // Blocked on the way: the steps so far, no goal, 0.
    Wall(30);
    EXPECT_EQ(Call("mp_linear_path", {R(path), R(60), R(0), R(5), R(0)}, ball).val, 0);
    EXPECT_EQ(p->GetCount(), 3) << "0, 5, 10";
    EXPECT_EQ(ball->x, 0);

    // The potential form walks round the wall's end; the path ends at the goal.
    Path_FreeAll();
    const int32_t round = Path_Add();
    Instance* shortWall = Make(kMoverWall, 200, -24);
    shortWall->SetImageYScale(4);
    ball->SetPosition(150, 0);
    EXPECT_EQ(Call("mp_potential_path", {R(round), R(300), R(0), R(4), R(4), R(0)}, ball).val, 1);
    EXPECT_GT(Path_Data(round)->GetCount(), 10);
    EXPECT_FLOAT_EQ(Path_Data(round)->points.back().x, 300);
    EXPECT_EQ(ball->x, 150);
    EXPECT_EQ(ball->y, 0);
    EXPECT_EQ(Call("mp_potential_path", {R(round), R(300), R(0), R(4), R(0.5), R(0)}, ball).val, 0)
        << "a factor below 1";
    EXPECT_EQ(Call("mp_potential_path", {R(round), R(300), R(0), R(0), R(4), R(0)}, ball).val, 0) << "step 0";

    // A goal inside the wall is never reached: the potential form gives up.
    EXPECT_EQ(Call("mp_potential_path", {R(round), R(208), R(8), R(4), R(100), R(0)}, ball).val, 0);
    EXPECT_EQ(ball->x, 150);
    // Tiny steps over a long way give up after the most steps a path takes.
    EXPECT_EQ(Call("mp_linear_path", {R(round), R(150), R(-1e6), R(0.001), R(0)}, ball).val, 0);
    EXPECT_EQ(Path_Data(round)->GetCount(), MOTION_PATH_MAX_STEPS + 1);
    EXPECT_EQ(ball->y, 0);
}
} // namespace

namespace
{
// Positions, boxes, margins and moves of ±1e30 and NaN: every result stays finite and in the room
// where the built-in places the instance there.
TEST_F(MotionBuiltins, BadNumbersStayInBounds)
{
    m_room.m_width = 64;
    m_room.m_height = 48;
    Instance* ball = Make(kMoverBall, 1e30f, -1e30f);
    Call("move_random", {R(0), R(0)}, ball);
    Instance_UpdateBBoxNow(ball);
    EXPECT_GE(ball->bbox[0], 0);
    EXPECT_LE(ball->bbox[2], 64);
    EXPECT_GE(ball->bbox[1], 0);
    EXPECT_LE(ball->bbox[3], 48);

    // A box far larger than the room: the range is limited before it becomes an integer.
    ball->SetImageXScale(1e30f);
    ball->SetImageYScale(-1e30f);
    Call("move_random", {R(1e30), R(kMoverNaN)}, ball);
    EXPECT_TRUE(std::isfinite(ball->x));
    EXPECT_TRUE(std::isfinite(ball->y));
    ball->SetImageXScale(1);
    ball->SetImageYScale(1);

    ball->SetPosition(-1, -1);
    for (const double margin : {kMoverNaN, 1e30, -1e30})
    {
        Call("move_wrap", {R(1), R(1), R(margin)}, ball);
        EXPECT_TRUE(std::isfinite(ball->x)) << margin;
    }

    // Bad perpendiculars and limits count as none; a huge move is made.
    ball->SetPosition(0, 0);
    Call("move_and_collide", {R(1e30), R(0), R(kMoverWall), R(4), R(kMoverNaN), R(1), R(kMoverNaN), R(kMoverNaN)},
         ball);
    EXPECT_FLOAT_EQ(ball->x, 1e30f);
    EXPECT_EQ(ball->y, 0);
    ball->SetPosition(0, 0);
    Call("move_and_collide", {R(-1e30), R(1e30), R(kMoverWall), R(2), R(1e30), R(-1e30), R(5), R(1e30)}, ball);
    EXPECT_FLOAT_EQ(ball->x, -5);
    EXPECT_FLOAT_EQ(ball->y, 1e30f);
}
} // namespace

namespace
{
// The tile words of a 16 x 16 tileset of two tiles: 0 empty, 1 solid.
constexpr uint32_t kMoverTileFrames[] = {0, 1};

TEST_F(MotionBuiltins, MoveAndCollideListsATilemapOnce)
{
    auto* tileset = new CBackground;
    tileset->tileWidth = tileset->tileHeight = 16;
    tileset->collisionSprite = AddSprite(collisionscene::BoxSprite(32, 16));
    tileset->framesPerTile = 1;
    tileset->tileCount = 2;
    tileset->frames = kMoverTileFrames;
    const int32_t tilesetIndex = Background_Add(tileset, "ts_walls");
    // A column of solid tiles at x 48..64.
    auto* map = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
    map->tileset_index = tilesetIndex;
    map->width = 8;
    map->height = 8;
    map->tiles = Tilemap_AllocateCells(8, 8);
    for (int32_t r = 0; r < 8; ++r)
        map->tiles[r * 8 + 3] = 1;
    const int32_t id = Layer_AddElement(&m_room, Layer_Create(&m_room, 0, "tiles"), map, true);
    const RValue tilemap = RValue::MakeRef(GAME_TILEMAP_REF_TYPE, id);

    Instance* ball = Make(kMoverBall, 0, 100);
    const RValue met = Call("move_and_collide", {R(100), R(-100), tilemap, R(8)}, ball);
    ASSERT_EQ(Length(met), 1);
    EXPECT_EQ(met.pArray->items[0].v64, tilemap.v64);
    EXPECT_LE(ball->x, 32.0f);
    EXPECT_LT(ball->y, 0.0f);

    // With the wall too, each is listed in the order first met.
    Instance* wall = Wall(-40);
    ball->SetPosition(0, 100);
    const RValue both = Call("move_and_collide", {R(100), R(-100), Arr({R(kMoverWall), tilemap}), R(8)}, ball);
    ASSERT_EQ(Length(both), 1) << "the wall is behind";
    ball->SetPosition(0, 100);
    const RValue back = Call("move_and_collide", {R(-100), R(-100), Arr({tilemap, R(kMoverWall)}), R(8)}, ball);
    ASSERT_EQ(Length(back), 1);
    EXPECT_EQ(back.pArray->items[0].v64, RValue::MakeRef(INSTANCE_REF_TYPE, wall->m_id).v64);
}
} // namespace
