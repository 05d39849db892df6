/*
 * Registers the script built-ins that move the calling instance, measure distances from it, plan
 * steps and paths for it and work on path-finding grids. InitMotionFunctions ties the script names
 * to the F_ functions, which read their arguments from args, find the caller through Instance_From
 * and mostly hand over to the Command_, Motion_, MPGrid_ and Collision_ routines. The work done
 * here is the random placement, the sliding of move_and_collide, the wrapping at the room's edges
 * and the distances between collision boxes. Built-ins that need an instance report an error and
 * stop when the caller is none. Several write a default result before that test, so that an early
 * return still leaves a defined answer.
 */
#include "Function/Function_Motion.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Collision/Collision_Query.h"
#include "Function/Function_GameCollision.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Snapshot.h"
#include "Motion/Motion_Grid.h"
#include "Motion/Motion_Move.h"
#include "Motion/Motion_Planning.h"
#include "Path/Path_Main.h"
#include "Platform/Random.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// The three special targets that move_and_collide resolves itself, compared with a handle that is
// a real number.
constexpr int32_t kMotionTargetSelf = -1;
constexpr int32_t kMotionTargetOther = -2;
constexpr int32_t kMotionTargetNoone = -4;
constexpr int32_t kMotionPathRefType = 0x1000004;
// The number of steps move_and_collide splits its motion into when the script passes none or
// undefined.
constexpr int32_t kMotionDefaultIterations = 4;
constexpr int32_t kMotionRandomTries = 100;
// What distance_to_object answers when no other live instance matches the target.
constexpr double kMotionNoDistance = 1000000.0;
// 1/sqrt(2). It makes the first slide, a unit vector plus a unit vector at right angles, as long
// as a straight step: sqrt(1 + 1) * 0.7071 = 1.
constexpr double kMotionSlideScale = 0.70710677;

// The calling instance; "current self is not an instance" when the caller is none.
Instance* MotionCaller(QFLObject* self)
{
    Instance* instance = Instance_From(self);
    if (instance == nullptr) KQErrorText("current self is not an instance");
    return instance;
}

// A double limited to the 32-bit range (NaN gives 0), so that converting it is defined.
int32_t MotionToInt32(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Splits a 64-bit payload into its upper and lower 32 bits for MakeRef, the upper half first. The
// cast to unsigned keeps the shift from spreading the sign bit. For example 0x0000000100000005
// gives MakeRef(1, 5).
RValue MotionRefOfPayload(int64_t payload)
{
    return RValue::MakeRef(static_cast<int32_t>(static_cast<uint64_t>(payload) >> 32),
                           static_cast<int32_t>(payload & 0xFFFFFFFF));
}

// A missing argument counts as undefined. The test against argc comes first, so that args[i] is
// not read beyond the arguments passed.
bool MotionIsUndefined(const RValue* args, int32_t argc, int32_t i)
{
    return i >= argc || args[i].Kind() == VALUE_UNDEFINED;
}

// ---- Moving the caller ---------------------------------------------------------------------------

void F_MoveRandom(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    // Picks random places in the room until one is free, and leaves the instance where it is when
    // 100 tries find none.
    const int32_t hsnap = KQGetInt32(args, 0);
    const int32_t vsnap = KQGetInt32(args, 1);
    Instance* instance = MotionCaller(self);
    if (instance == nullptr || Run_Room == nullptr) return;
    // Without a collision sprite the origin itself may land anywhere in the room's width and
    // height.
    double xLow = 0, yLow = 0, xHigh = Run_Room->m_width, yHigh = Run_Room->m_height;
    if (Sprite_Data(instance->CollisionSpriteIndex()) != nullptr)
    {
        // The box must be brought up to date before its edges are read, as the limits below are
        // taken from them.
        instance->RefreshCollisionBox(true);
        const float* box = instance->bbox;
        // The limits are for the origin, chosen so that the whole box fits in the room. With x =
        // 100, a box from 84 to 116 and a room 640 wide, xLow is 16 and xHigh is 624: the box then
        // spans 0 to 32 at one end and 608 to 640 at the other.
        xLow = std::nearbyint(static_cast<double>(instance->x) - box[0]);
        xHigh = std::nearbyint(static_cast<double>(instance->x) + Run_Room->m_width - box[2]);
        yLow = std::nearbyint(static_cast<double>(instance->y) - box[1]);
        yHigh = std::nearbyint(static_cast<double>(instance->y) + Run_Room->m_height - box[3]);
    }
    const int32_t x0 = MotionToInt32(xLow), y0 = MotionToInt32(yLow);
    // The difference is taken in double and limited again, since subtracting two extreme 32-bit
    // values could overflow.
    const int32_t xWidth = MotionToInt32(static_cast<double>(MotionToInt32(xHigh)) - x0);
    const int32_t yWidth = MotionToInt32(static_cast<double>(MotionToInt32(yHigh)) - y0);
    for (int32_t attempt = 0; attempt < kMotionRandomTries; ++attempt)
    {
        // A range of width 0 adds nothing, though its draw is still taken so that the generator's
        // sequence stays the same.
        const uint32_t rx = Random_NextInt(xWidth), ry = Random_NextInt(yWidth);
        double x = static_cast<double>(x0) + (xWidth != 0 ? rx : 0);
        double y = static_cast<double>(y0) + (yWidth != 0 ? ry : 0);
        // Rounds down to a multiple of the snap, so 100 with a snap of 32 becomes 96. A snap of
        // zero or less is ignored, which also avoids a division by zero. This comes before the
        // free test, so the place tested is the place used.
        if (hsnap > 0) x = hsnap * std::floor(x / hsnap);
        if (vsnap > 0) y = vsnap * std::floor(y / vsnap);
        if (Command_PlaceFree(instance, static_cast<float>(x), static_cast<float>(y)))
        {
            instance->SetPosition(static_cast<float>(x), static_cast<float>(y));
            return;
        }
    }
}

void F_MoveSnap(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    Command_MoveSnap(self, KQGetFloat(args, 0), KQGetFloat(args, 1));
}

void F_MoveTowardsPoint(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    Command_MoveTowardsPoint(self, KQGetFloat(args, 0), KQGetFloat(args, 1), KQGetFloat(args, 2));
}

void F_MoveBounceSolid(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    // The solid and all forms share one command and differ in a flag. Here the flag is the last
    // argument, while the contact and outside commands below take it directly after self.
    Command_MoveBounce(self, KQGetBool(args, 0), false);
}

void F_MoveBounceAll(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    Command_MoveBounce(self, KQGetBool(args, 0), true);
}

void F_MoveContactSolid(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    Command_MoveContact(self, false, KQGetFloat(args, 0), KQGetReal(args, 1));
}

void F_MoveContactAll(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    Command_MoveContact(self, true, KQGetFloat(args, 0), KQGetReal(args, 1));
}

void F_MoveOutsideSolid(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    Command_MoveOutside(self, false, KQGetFloat(args, 0), KQGetReal(args, 1));
}

void F_MoveOutsideAll(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    Command_MoveOutside(self, true, KQGetFloat(args, 0), KQGetReal(args, 1));
}

// The slide candidates and the list of what was met, for one move_and_collide.
struct MotionCollide
{
    // The instance being moved. TryMove changes its position as the call goes on, so x0 and y0
    // keep where it started.
    Instance* self;
    // What to test against, with self and other already turned into instance ids.
    RValue handle;
    RValue* result;
    // The hits in the order they were first met. Entry i here is element i of the result array, so
    // the two must grow together.
    std::vector<int64_t> met;
    float x0, y0;
    // The furthest the instance may get from x0 and y0 on each axis; a negative value means no
    // limit, and 0 holds that axis still.
    double maxX, maxY;

    // The hit at (x, y) (clamped to the limited axes), recorded once; -1 when the place is free, and
    // then (x, y) holds the clamped place.
    int64_t Test(double* x, double* y)
    {
        // The limit is measured from the start of the call and not from the current position, so
        // several small steps cannot add up past it. With x0 = 100 and maxX = 5, a candidate at
        // 108 is tested at 105.
        if (maxX >= 0) *x = std::clamp(*x, x0 - maxX, x0 + maxX);
        if (maxY >= 0) *y = std::clamp(*y, y0 - maxY, y0 + maxY);
        const int64_t hit = Collision_PlaceHandle(self, &handle, static_cast<float>(*x), static_cast<float>(*y));
        // Neighbouring candidates often meet the same thing again, so the list is searched before
        // adding.
        if (hit != -1 && std::find(met.begin(), met.end(), hit) == met.end())
        {
            met.push_back(hit);
            const RValue ref = MotionRefOfPayload(hit);
            Array_SetElement(result, &ref, nullptr, static_cast<int32_t>(met.size()) - 1);
        }
        return hit;
    }
    // Moves along (vx, vy) from the current position when that place is free.
    bool TryMove(double vx, double vy)
    {
        // The offset is added to the current position, so steps build on one another. Test may
        // change x and y, and the position set below is the clamped one that was tested.
        double x = self->x + vx, y = self->y + vy;
        if (Test(&x, &y) != -1) return false;
        self->SetPosition(static_cast<float>(x), static_cast<float>(y));
        return true;
    }
};

// Moves the caller by (dx, dy) in n steps. A blocked step is replaced by slides that turn further
// and further sideways, and the motion ends when none of them fits. The result is an array of what
// was met, including hits from slide attempts that failed before one succeeded.
void F_MoveAndCollide(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    Instance* instance = Instance_From(self);
    if (instance == nullptr)
    {
        KQErrorText("Error:: move_and_collide::current self is not an instance");
        return;
    }
    // Created before the early returns below, so that these give the script an empty array.
    RValue_SetArray(result, Array_Create());
    const double dx = KQGetFloat(args, 0), dy = KQGetFloat(args, 1);
    int32_t n = kMotionDefaultIterations;
    // The lower bound of 1 also keeps the division of the length by n defined.
    if (argc >= 4 && !MotionIsUndefined(args, argc, 3))
        n = std::clamp(KQGetInt32(args, 3), 1, MOTION_COLLIDE_MAX_ITERATIONS);
    // (px, py) is the direction to slide in, with zero meaning that both sides are tried. The
    // limits start at -1, which switches them off.
    double px = 0, py = 0, maxX = -1, maxY = -1;
    // These optional arguments are read in pairs: a fifth without a sixth, or a seventh without an
    // eighth, is ignored.
    if (argc >= 6)
    {
        if (!MotionIsUndefined(args, argc, 4)) px = KQGetFloat(args, 4);
        if (!MotionIsUndefined(args, argc, 5)) py = KQGetFloat(args, 5);
    }
    if (argc >= 8)
    {
        if (!MotionIsUndefined(args, argc, 6)) maxX = KQGetFloat(args, 6);
        if (!MotionIsUndefined(args, argc, 7)) maxY = KQGetFloat(args, 7);
    }

    // The handle is the caller's copy: writing self or other back into it would change the array
    // element that method_call passed.
    MotionCollide move{instance, args[2], result, {}, instance->x, instance->y, maxX, maxY};
    if (move.handle.Kind() == VALUE_REAL)
    {
        if (move.handle.val == kMotionTargetSelf) move.handle = RValue::MakeReal(instance->m_id);
        else if (move.handle.val == kMotionTargetOther)
        {
            // When other is not an instance the handle keeps its special value and goes on to the
            // collision query as it is.
            if (const Instance* o = Instance_From(other)) move.handle = RValue::MakeReal(o->m_id);
        }
        else if (move.handle.val == kMotionTargetNoone)
            return;
    }
    // An instance that already overlaps the target does not move at all. This test bypasses
    // MotionCollide::Test, so the overlap is not put in the array.
    if (Collision_PlaceHandle(instance, &move.handle, instance->x, instance->y) != -1) return;
    // A motion too small to have a direction ends here, before the division by its length.
    if (std::fabs(dx) < g_MathEpsilon && std::fabs(dy) < g_MathEpsilon) return;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(length)) return;
    // (ux, uy) is the unit direction and step the length of one piece. A motion of (8, 0) with n =
    // 4 gives (1, 0) and a step of 2.
    const double ux = dx / length, uy = dy / length, step = length / n;
    double qx = 0, qy = 0;
    const double perpendicular = std::sqrt(px * px + py * py);
    // A direction that is zero or not finite cannot be made a unit vector, so the slide falls back
    // to trying both sides.
    const bool slideAlong = perpendicular > 0 && std::isfinite(perpendicular);
    if (slideAlong)
    {
        qx = px / perpendicular;
        qy = py / perpendicular;
    }
    // The distance still to spend. It goes down by what a step costs, even when the axis limits
    // cut the real movement short.
    double remaining = length;
    for (int32_t i = 0; i < n; ++i)
    {
        if (remaining <= 0) break;
        // The distance falls in whole multiples of step, so the last piece can be shorter through
        // rounding; taking the smaller value avoids overshooting.
        const double s = step > remaining ? remaining : step;
        // The straight way is tried first in each round, so the instance returns to its course
        // once it has slid past an obstacle.
        if (move.TryMove(s * ux, s * uy))
        {
            remaining -= s;
            continue;
        }
        bool slid = false;
        // A larger k leans further sideways. The bound n - i is the number of rounds left: with n
        // = 4 the first round tries k up to 4 and the last only 1.
        for (int32_t k = 1; k <= n - i && !slid; ++k)
        {
            // With s = 2 and direction (1, 0), f is about 1.414. For k = 1 the candidate is
            // (1.414, -1.414), as long as the straight step, and for k = 2 it is (1.414, -2.828).
            const double f = kMotionSlideScale * s;
            if (slideAlong)
                slid = move.TryMove((ux + k * qx) * f, (uy + k * qy) * f);
            else
                slid = move.TryMove((ux + k * uy) * f, (uy - k * ux) * f) ||
                       move.TryMove((ux - k * uy) * f, (uy + k * ux) * f);
            // A slide with a larger k goes further and costs k steps. This can bring the rest to
            // zero or below, which ends the loop at its next round.
            if (slid) remaining -= k * s;
        }
        if (!slid) break;
    }
}

void F_MoveWrap(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const bool horizontal = KQGetBool(args, 0), vertical = KQGetBool(args, 1);
    const float margin = KQGetFloat(args, 2);
    Instance* instance = MotionCaller(self);
    if (instance == nullptr || Run_Room == nullptr) return;
    float x = instance->x, y = instance->y;
    const auto w = static_cast<float>(Run_Room->m_width), h = static_cast<float>(Run_Room->m_height);
    if (horizontal)
    {
        // The instance must be past the edge by more than the margin, and then moves by the room's
        // width plus both margins. With a width of 640 and a margin of 10, x = -11 becomes 649,
        // which is within 650, so the next line does not send it back. The shift is made once per
        // side, so x = -700 becomes -40.
        if (x < -margin) x += w + 2 * margin;
        if (x > w + margin) x -= w + 2 * margin;
    }
    if (vertical)
    {
        if (y < -margin) y += h + 2 * margin;
        if (y > h + margin) y -= h + 2 * margin;
    }
    instance->SetPosition(x, y);
}

void F_MotionSet(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float direction = KQGetFloat(args, 0), speed = KQGetFloat(args, 1);
    Instance* instance = MotionCaller(self);
    if (instance == nullptr) return;
    instance->SetDirection(direction);
    instance->SetSpeed(speed);
}

void F_MotionAdd(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const float direction = KQGetFloat(args, 0), speed = KQGetFloat(args, 1);
    if (Instance* instance = MotionCaller(self)) instance->AddMotion(direction, speed);
}

// The gap between the ranges [low0, high0] and [low1, high1], 0 when they overlap or touch.
double MotionGap(double low0, double high0, double low1, double high1)
{
    // For example [0, 10] and [14, 20] give 4, in either order. Both ranges must have their low
    // end first.
    if (low1 > high0) return low1 - high0;
    if (low0 > high1) return low0 - high1;
    return 0;
}

void F_DistanceToPoint(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    const double x = KQGetReal(args, 0), y = KQGetReal(args, 1);
    // The answer when the caller is not an instance.
    result->SetReal(0.0);
    Instance* instance = MotionCaller(self);
    if (instance == nullptr) return;
    instance->RefreshCollisionBox(true);
    const float* box = instance->bbox;
    // Measures from the nearest edge of the box, and 0 on an axis where the point lies within it.
    // For a box from 10 to 20 on both axes, the point (23, 24) gives 3 and 4, so a distance of 5;
    // a point inside gives 0.
    const double dx = x < box[0] ? x - box[0] : x > box[2] ? x - box[2] : 0;
    const double dy = y < box[1] ? y - box[1] : y > box[3] ? y - box[3] : 0;
    result->SetReal(std::sqrt(dx * dx + dy * dy));
}

// The shortest distance between the caller's collision box and the box of any other live instance
// that the target matches. Boxes that overlap or touch give 0.
void F_DistanceToObject(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t target = KQGetInt32(args, 0);
    result->SetReal(kMotionNoDistance);
    Instance* instance = MotionCaller(self);
    if (instance == nullptr) return;
    instance->RefreshCollisionBox(true);
    const float* a = instance->bbox;
    bool found = false;
    double best = 0;
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(target, self, other, false);
    for (QFLObject* object = it.Current(at); object != nullptr; it.Next(&at), object = it.Current(at))
    {
        Instance* candidate = Instance_From(object);
        // The caller can match its own target, for instance when it is of the object asked for,
        // and would then always give 0.
        if (candidate == nullptr || candidate == instance || !Instance_IsLive(candidate)) continue;
        // The box is refreshed for each candidate, since the gaps below are taken from its stored
        // edges.
        candidate->RefreshCollisionBox(true);
        const float* b = candidate->bbox;
        const double dx = MotionGap(a[0], a[2], b[0], b[2]), dy = MotionGap(a[1], a[3], b[1], b[3]);
        const double d = std::sqrt(dx * dx + dy * dy);
        // The first candidate is taken whatever its distance, because best holds no real value
        // until found is set.
        if (!found || d < best) best = d;
        found = true;
    }
    if (found) result->SetReal(best);
}

void F_PathStart(RValue*, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    Instance* instance = Instance_From(self);
    if (instance == nullptr)
    {
        KQErrorText("path_start :: function cannot be called from outside the scope of an instance");
        return;
    }
    const int32_t path = KQGetRef(args, 0, kMotionPathRefType, Path_Count(), nullptr, false, false);
    // A negative index stops here, so path_start cannot reach the call with -1 that path_end
    // makes.
    if (path < 0) return;
    const float speed = KQGetFloat(args, 1);
    const int32_t endAction = KQGetInt32(args, 2);
    const bool absolute = KQGetBool(args, 3);
    // The script passes whether the path is absolute, while StartPath takes the opposite flag.
    instance->StartPath(path, !absolute, endAction, speed, 1, 0);
}

void F_PathEnd(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    Instance* instance = Instance_From(self);
    if (instance == nullptr)
    {
        KQErrorText("path_end :: function cannot be called from outside the scope of an instance");
        return;
    }
    // Ending a path uses the same method as starting one, with -1 as the path and a speed of 0.
    instance->StartPath(-1, false, 0, 0, 1, 0);
}

// ---- Step planning -------------------------------------------------------------------------------

// The path of a path-filling built-in's first argument; "Trying to assign to a non-existing path."
// and null when there is none.
CPath* MotionTargetPath(RValue* args)
{
    CPath* path = Path_Data(KQGetInt32(args, 0));
    if (path == nullptr) KQErrorText("Trying to assign to a non-existing path.");
    return path;
}

void MotionSetTruth(RValue* result, bool value)
{
    result->SetReal(value ? 1.0 : 0.0);
}

void F_MpLinearStep(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    // Set first so that a caller that is not an instance gets false. The other planning built-ins
    // that act on an instance do the same.
    MotionSetTruth(result, false);
    if (Instance* instance = MotionCaller(self))
        MotionSetTruth(result, Motion_LinearStep(instance, MOTION_ALL, KQGetBool(args, 3), KQGetFloat(args, 0),
                                                 KQGetFloat(args, 1), KQGetFloat(args, 2)));
}

// Here the fourth argument is the target to avoid, passed as the mode in place of MOTION_ALL, and
// the check flag is fixed to true.
void F_MpLinearStepObject(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    MotionSetTruth(result, false);
    if (Instance* instance = MotionCaller(self))
        MotionSetTruth(result, Motion_LinearStep(instance, KQGetInt32(args, 3), true, KQGetFloat(args, 0),
                                                 KQGetFloat(args, 1), KQGetFloat(args, 2)));
}

// The shared body of mp_linear_path and mp_linear_path_object, which differ in the meaning of
// their last argument: a check flag in the first, a target in the second.
void MotionLinearPath(RValue* result, QFLObject* self, RValue* args, bool object)
{
    CPath* path = MotionTargetPath(args);
    // Without a path the result is not written here; the default false is set only after this
    // test.
    if (path == nullptr) return;
    MotionSetTruth(result, false);
    Instance* instance = MotionCaller(self);
    if (instance == nullptr) return;
    const int32_t mode = object ? KQGetInt32(args, 4) : MOTION_ALL;
    // The flag is read only in the plain form. In the object form the same argument is a target
    // and must not be taken for a truth value.
    const bool checkAll = object || KQGetBool(args, 4);
    MotionSetTruth(result, Motion_LinearPath(instance, path, mode, checkAll, KQGetFloat(args, 1), KQGetFloat(args, 2),
                                             KQGetFloat(args, 3)));
}

void F_MpLinearPath(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    MotionLinearPath(result, self, args, false);
}

void F_MpLinearPathObject(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    MotionLinearPath(result, self, args, true);
}

void F_MpPotentialSettings(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Needs no instance: the settings are handed to the planner without reference to the caller.
    Motion_SetPotentialSettings(KQGetBool(args, 3), KQGetFloat(args, 0), KQGetFloat(args, 1), KQGetFloat(args, 2));
}

void F_MpPotentialStep(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    MotionSetTruth(result, false);
    if (Instance* instance = MotionCaller(self))
        MotionSetTruth(result, Motion_PotentialStep(instance, MOTION_ALL, KQGetBool(args, 3), KQGetFloat(args, 0),
                                                    KQGetFloat(args, 1), KQGetFloat(args, 2)));
}

void F_MpPotentialStepObject(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    MotionSetTruth(result, false);
    if (Instance* instance = MotionCaller(self))
        MotionSetTruth(result, Motion_PotentialStep(instance, KQGetInt32(args, 3), true, KQGetFloat(args, 0),
                                                    KQGetFloat(args, 1), KQGetFloat(args, 2)));
}

// Works like MotionLinearPath, but the script passes one more number before the last argument, so
// the target or check flag is at index 5 and not 4.
void MotionPotentialPath(RValue* result, QFLObject* self, RValue* args, bool object)
{
    CPath* path = MotionTargetPath(args);
    if (path == nullptr) return;
    MotionSetTruth(result, false);
    Instance* instance = MotionCaller(self);
    if (instance == nullptr) return;
    const int32_t mode = object ? KQGetInt32(args, 5) : MOTION_ALL;
    const bool checkAll = object || KQGetBool(args, 5);
    MotionSetTruth(result, Motion_PotentialPath(instance, path, mode, checkAll, KQGetFloat(args, 1),
                                                KQGetFloat(args, 2), KQGetFloat(args, 3), KQGetFloat(args, 4)));
}

void F_MpPotentialPath(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    MotionPotentialPath(result, self, args, false);
}

void F_MpPotentialPathObject(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue* args)
{
    MotionPotentialPath(result, self, args, true);
}

// ---- Path-finding grids --------------------------------------------------------------------------

void F_MpGridCreate(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(MPGrid_Create(KQGetInt32(args, 0), KQGetInt32(args, 1), KQGetInt32(args, 2), KQGetInt32(args, 3),
                                  KQGetInt32(args, 4), KQGetInt32(args, 5)));
}

void F_MpGridDestroy(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    MPGrid_Destroy(KQGetInt32(args, 0));
}

void F_MpGridClearAll(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    MPGrid_ClearAll(KQGetInt32(args, 0));
}

void F_MpGridClearCell(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    MPGrid_ClearCell(KQGetInt32(args, 0), KQGetInt32(args, 1), KQGetInt32(args, 2));
}

void F_MpGridClearRectangle(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    MPGrid_ClearRectangle(KQGetInt32(args, 0), KQGetInt32(args, 1), KQGetInt32(args, 2), KQGetInt32(args, 3),
                          KQGetInt32(args, 4));
}

void F_MpGridAddCell(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    MPGrid_AddCell(KQGetInt32(args, 0), KQGetInt32(args, 1), KQGetInt32(args, 2));
}

void F_MpGridGetCell(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(MPGrid_GetCell(KQGetInt32(args, 0), KQGetInt32(args, 1), KQGetInt32(args, 2)));
}

void F_MpGridAddRectangle(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    MPGrid_AddRectangle(KQGetInt32(args, 0), KQGetInt32(args, 1), KQGetInt32(args, 2), KQGetInt32(args, 3),
                        KQGetInt32(args, 4));
}

// Adds the live instances that the target matches to the grid one at a time. The target is
// resolved with self and other, so the result can depend on who calls.
void F_MpGridAddInstances(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t grid = KQGetInt32(args, 0);
    const int32_t target = KQGetInt32(args, 1);
    const bool precise = KQGetBool(args, 2);
    // An unknown grid ends the call quietly before any instance is visited.
    if (MPGrid_Get(grid) == nullptr) return;
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(target, self, other, false);
    for (QFLObject* object = it.Current(at); object != nullptr; it.Next(&at), object = it.Current(at))
    {
        Instance* instance = Instance_From(object);
        if (instance != nullptr && Instance_IsLive(instance)) MPGrid_AddInstances(grid, instance, precise);
    }
}

// The path is looked up here and passed as an object, while the grid goes on as an index. The
// caller's position plays no part, as both end points come from the arguments.
void F_MpGridPath(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t grid = KQGetInt32(args, 0);
    CPath* path = Path_Data(KQGetInt32(args, 1));
    if (path == nullptr)
    {
        KQErrorText("Trying to assign to a non-existing path.");
        return;
    }
    MotionSetTruth(result, MPGrid_Path(grid, path, KQGetInt32(args, 2), KQGetInt32(args, 3), KQGetInt32(args, 4),
                                       KQGetInt32(args, 5), KQGetBool(args, 6)));
}

void F_MpGridDraw(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    MPGrid_Draw(KQGetInt32(args, 0));
}

void F_MpGridToDsGrid(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    MPGrid_ToDsGrid(KQGetInt32(args, 0), KQGetInt32(args, 1));
}
} // namespace

// Ties the script names to the functions above. The numbers must follow what the functions read
// from args, so a change to an argument list has to be made in both places.
void InitMotionFunctions()
{
    Code_Function_Add("move_random", F_MoveRandom, 2);
    Code_Function_Add("move_snap", F_MoveSnap, 2);
    Code_Function_Add("move_towards_point", F_MoveTowardsPoint, 3);
    Code_Function_Add("move_bounce_solid", F_MoveBounceSolid, 1);
    Code_Function_Add("move_bounce_all", F_MoveBounceAll, 1);
    Code_Function_Add("move_contact_solid", F_MoveContactSolid, 2);
    Code_Function_Add("move_contact_all", F_MoveContactAll, 2);
    Code_Function_Add("move_outside_solid", F_MoveOutsideSolid, 2);
    Code_Function_Add("move_outside_all", F_MoveOutsideAll, 2);
    // Registered with 5, though the function reads between three and eight arguments and goes by
    // argc to find which optional ones were given.
    Code_Function_Add("move_and_collide", F_MoveAndCollide, 5);
    Code_Function_Add("move_wrap", F_MoveWrap, 3);
    Code_Function_Add("motion_set", F_MotionSet, 2);
    Code_Function_Add("motion_add", F_MotionAdd, 2);
    Code_Function_Add("distance_to_point", F_DistanceToPoint, 2);
    Code_Function_Add("distance_to_object", F_DistanceToObject, 1);
    Code_Function_Add("path_start", F_PathStart, 4);
    Code_Function_Add("path_end", F_PathEnd, 0);
    Code_Function_Add("mp_linear_step", F_MpLinearStep, 4);
    Code_Function_Add("mp_linear_step_object", F_MpLinearStepObject, 4);
    Code_Function_Add("mp_linear_path", F_MpLinearPath, 5);
    Code_Function_Add("mp_linear_path_object", F_MpLinearPathObject, 5);
    Code_Function_Add("mp_potential_settings", F_MpPotentialSettings, 4);
    Code_Function_Add("mp_potential_step", F_MpPotentialStep, 4);
    Code_Function_Add("mp_potential_step_object", F_MpPotentialStepObject, 4);
    Code_Function_Add("mp_potential_path", F_MpPotentialPath, 6);
    Code_Function_Add("mp_potential_path_object", F_MpPotentialPathObject, 6);
    Code_Function_Add("mp_grid_create", F_MpGridCreate, 6);
    Code_Function_Add("mp_grid_destroy", F_MpGridDestroy, 1);
    Code_Function_Add("mp_grid_clear_all", F_MpGridClearAll, 1);
    Code_Function_Add("mp_grid_clear_cell", F_MpGridClearCell, 3);
    Code_Function_Add("mp_grid_clear_rectangle", F_MpGridClearRectangle, 5);
    Code_Function_Add("mp_grid_add_cell", F_MpGridAddCell, 3);
    Code_Function_Add("mp_grid_get_cell", F_MpGridGetCell, 3);
    Code_Function_Add("mp_grid_add_rectangle", F_MpGridAddRectangle, 5);
    Code_Function_Add("mp_grid_add_instances", F_MpGridAddInstances, 3);
    Code_Function_Add("mp_grid_path", F_MpGridPath, 7);
    Code_Function_Add("mp_grid_draw", F_MpGridDraw, 1);
    // Reads the ds_grid as its second argument, though registered with one.
    Code_Function_Add("mp_grid_to_ds_grid", F_MpGridToDsGrid, 1);
}
