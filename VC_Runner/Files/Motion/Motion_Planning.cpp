/*
 * Moves an instance towards a goal, either straight or turning around obstacles, and records such
 * movement as a path. The two path functions really move the instance by repeating the step
 * function: PlanTrail collects the positions and PlanSavedPose restores the instance at the end.
 * Both do their final work in destructors, so a failed search also writes the points gathered so
 * far. The potential steps read one shared settings object, which stays in force for later calls
 * until it is set again or reset.
 */
#include "Motion/Motion_Planning.h"

#include <cmath>

#include "Collision/Collision_Query.h"
#include "Instance/Instance.h"
#include "Path/Path_Main.h"

namespace
{
constexpr float kPlanPi = 3.1415927f;
constexpr float kPlanPathSpeed = 100.0f;
constexpr int32_t kPlanStallLimit = 100;

MotionPotentialSettings g_PotentialSettings;

bool PlanIsFree(Instance* instance, int32_t object, bool checkAll, float x, float y)
{
    if (object != MOTION_ALL) return !Command_PlaceMeeting(instance, object, x, y);
    return checkAll ? Command_PlaceEmpty(instance, MOTION_ALL, x, y) : Command_PlaceFree(instance, x, y);
}

bool PlanFinite(float x, float y, float speed)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(speed);
}

float PlanAtLeastOne(float v)
{
    // NaN fails the comparison and becomes 1 as well. A rotation step of at least 1 is also what
    // lets the angle loop in Motion_PotentialStep end.
    return v >= 1 ? v : 1;
}

// Degrees into [0, 360).
float PlanWrap(float a)
{
    // fmod keeps the sign of its argument, so -30 stays -30 and needs the added turn to become
    // 330.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

// The instance's position and direction, put back when a recording ends.
struct PlanSavedPose
{
    explicit PlanSavedPose(Instance* i) : instance(i), x(i->x), y(i->y), direction(i->direction) {}
    ~PlanSavedPose()
    {
        instance->SetPosition(x, y);
        instance->SetDirection(direction);
    }
    PlanSavedPose(const PlanSavedPose&) = delete;
    PlanSavedPose& operator=(const PlanSavedPose&) = delete;
    Instance* instance;
    float x, y, direction;
};

// The points being recorded, written into the path when the recording ends, with the running length
// of the straight open polyline through them.
struct PlanTrail
{
    PlanTrail(CPath* p, float x, float y) : path(p)
    {
        points.closed = false;
        // Recording the start at once means the trail is never empty, which At relies on when it
        // reads the last point.
        Add(x, y);
    }
    ~PlanTrail() { path->Assign(points); }
    PlanTrail(const PlanTrail&) = delete;
    PlanTrail& operator=(const PlanTrail&) = delete;
    void Add(float x, float y)
    {
        if (!points.points.empty())
        {
            const float dx = x - points.points.back().x, dy = y - points.points.back().y;
            length += std::sqrt(dx * dx + dy * dy);
        }
        points.points.push_back({x, y, kPlanPathSpeed});
    }
    bool At(float x, float y) const { return points.points.back().x == x && points.points.back().y == y; }
    CPath* path;
    CPath points;
    float length = 0;
};
} // namespace

void Motion_SetPotentialSettings(bool rotateOnSpot, float maxRotation, float rotationStep, float lookAhead)
{
    g_PotentialSettings.rotateOnSpot = rotateOnSpot;
    g_PotentialSettings.maxRotation = PlanAtLeastOne(maxRotation);
    g_PotentialSettings.rotationStep = PlanAtLeastOne(rotationStep);
    g_PotentialSettings.lookAhead = PlanAtLeastOne(lookAhead);
}

const MotionPotentialSettings& Motion_GetPotentialSettings()
{
    return g_PotentialSettings;
}

void Motion_ResetPotentialSettings()
{
    g_PotentialSettings = MotionPotentialSettings{};
}

float Motion_DirectionTo(float x0, float y0, float x1, float y1)
{
    // A vertical line gets exact angles without going through atan2, and identical points give 0.
    if (x1 == x0) return y1 > y0 ? 270.0f : y1 < y0 ? 90.0f : 0.0f;
    const float a = std::atan2(y1 - y0, x1 - x0) * 180.0f / kPlanPi;
    // atan2 with y downwards turns clockwise while directions turn anticlockwise: towards (10, 10)
    // from the origin, 45 becomes 315, and towards (10, -10), -45 becomes 45.
    return a > 0 ? 360.0f - a : -a;
}

// The result says whether the goal lay within one step, by distance alone, so it can be true
// although the target was blocked and the instance stayed put.
bool Motion_LinearStep(Instance* instance, int32_t object, bool checkAll, float x, float y, float speed)
{
    if (instance == nullptr || !PlanFinite(x, y, speed)) return false;
    const float x0 = instance->x, y0 = instance->y;
    if (x0 == x && y0 == y) return true;
    // In double, so that far goals do not overflow the squares.
    const double dx = static_cast<double>(x) - x0, dy = static_cast<double>(y) - y0;
    const double d = std::sqrt(dx * dx + dy * dy);
    float tx = x, ty = y;
    if (speed < d)
    {
        // Scales the offset to the step length: from (0, 0) to (30, 40) at speed 10 the distance
        // is 50 and the target (6, 8).
        tx = static_cast<float>(x0 + dx * speed / d);
        ty = static_cast<float>(y0 + dy * speed / d);
    }
    const bool reached = d <= speed;
    if (!PlanIsFree(instance, object, checkAll, tx, ty)) return reached;
    instance->SetDirection(Motion_DirectionTo(x0, y0, tx, ty));
    instance->SetPosition(tx, ty);
    return reached;
}

bool Motion_PotentialTryDirection(Instance* instance, int32_t object, bool checkAll, float direction, float speed)
{
    const MotionPotentialSettings& s = g_PotentialSettings;
    float turn = std::fabs(PlanWrap(direction) - PlanWrap(instance->direction));
    // Takes the shorter way round: 350 against 10 differs by 340, which is a turn of 20.
    if (turn > 180) turn = 360 - turn;
    if (turn > s.maxRotation) return false;
    const float r = direction * kPlanPi / 180.0f;
    const float c = std::cos(r), sn = std::sin(r);
    // The look-ahead multiplies the speed, so 3 at speed 4 probes 12 pixels ahead. Both this point
    // and the step's own end must be free before the instance changes at all.
    if (!PlanIsFree(instance, object, checkAll, instance->x + s.lookAhead * speed * c,
                    instance->y - s.lookAhead * speed * sn))
        return false;
    const float nx = instance->x + speed * c, ny = instance->y - speed * sn;
    if (!PlanIsFree(instance, object, checkAll, nx, ny)) return false;
    instance->SetDirection(direction);
    instance->SetPosition(nx, ny);
    return true;
}

bool Motion_PotentialStep(Instance* instance, int32_t object, bool checkAll, float x, float y, float speed)
{
    if (instance == nullptr || !PlanFinite(x, y, speed)) return false;
    const float x0 = instance->x, y0 = instance->y;
    if (x0 == x && y0 == y) return true;
    const double dx = static_cast<double>(x) - x0, dy = static_cast<double>(y) - y0;
    if (std::sqrt(dx * dx + dy * dy) <= speed)
    {
        if (PlanIsFree(instance, object, checkAll, x, y))
        {
            instance->SetDirection(Motion_DirectionTo(x0, y0, x, y));
            instance->SetPosition(x, y);
        }
        return true;
    }
    const MotionPotentialSettings& s = g_PotentialSettings;
    const float heading = Motion_DirectionTo(x0, y0, x, y);
    // Tries the heading first, then ever wider angles to both sides, the lower one first: with a
    // rotation step of 10 that is 0, -10, +10, -20 and so on to 170.
    for (float a = 0; a < 180; a += s.rotationStep)
        if (Motion_PotentialTryDirection(instance, object, checkAll, heading - a, speed) ||
            Motion_PotentialTryDirection(instance, object, checkAll, heading + a, speed))
            return false;
    // Turning on the spot brings other headings within the maximum rotation for a later call.
    if (s.rotateOnSpot) instance->SetDirection(instance->direction + s.maxRotation);
    return false;
}

bool Motion_LinearPath(Instance* instance, CPath* path, int32_t object, bool checkAll, float x, float y, float step)
{
    if (instance == nullptr || path == nullptr || !(step > 0)) return false;
    // Declared before the trail, so the path is written first and the pose put back after it.
    const PlanSavedPose pose(instance);
    PlanTrail trail(path, instance->x, instance->y);
    for (int32_t n = 0; !Motion_LinearStep(instance, object, checkAll, x, y, step); ++n)
    {
        // A step that leaves the instance on the last recorded point was blocked, and repeating it
        // would not help, so the search ends.
        if (n >= MOTION_PATH_MAX_STEPS || trail.At(instance->x, instance->y)) return false;
        trail.Add(instance->x, instance->y);
    }
    trail.Add(x, y);
    return true;
}

bool Motion_PotentialPath(Instance* instance, CPath* path, int32_t object, bool checkAll, float x, float y,
                          float step, float factor)
{
    if (instance == nullptr || path == nullptr || !(step > 0) || !(factor >= 1)) return false;
    const PlanSavedPose pose(instance);
    // Kept before the first step moves the instance, because the length limit is measured from the
    // original start.
    const float x0 = instance->x, y0 = instance->y;
    PlanTrail trail(path, x0, y0);
    if (!Motion_PotentialStep(instance, object, checkAll, x, y, step))
    {
        const double dx = static_cast<double>(x) - x0, dy = static_cast<double>(y) - y0;
        // Bounds detours: a goal 200 pixels away with factor 4 allows a trail of 800.
        const double limit = std::sqrt(dx * dx + dy * dy) * factor;
        int32_t stalled = 0;
        float previous = trail.length;
        for (int32_t n = 0;; ++n)
        {
            trail.Add(instance->x, instance->y);
            if (trail.length > limit || n >= MOTION_PATH_MAX_STEPS) return false;
            // An unchanged length means the instance did not move, perhaps just turning on the
            // spot. Up to 100 such steps in a row are accepted, the next one gives up, and any
            // movement restarts the count.
            if (trail.length == previous)
            {
                if (stalled == kPlanStallLimit) return false;
                ++stalled;
            }
            else
                stalled = 0;
            previous = trail.length;
            if (Motion_PotentialStep(instance, object, checkAll, x, y, step)) break;
        }
    }
    // The last step may have left the instance short of the goal, so the goal itself is added as
    // the end point.
    trail.Add(x, y);
    return true;
}
