// An instance's motion: the component and polar forms kept consistent, friction and gravity, and
// path starting and following. Angles are degrees counter-clockwise with y pointing down; all
// arithmetic is single precision.
#include <algorithm>
#include <cmath>

#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Path/Path_Main.h"

namespace
{
constexpr float kMotionPi = 3.1415927f;

// A value within 0.0001 of a whole number becomes that number.
float SnapMotion(float v)
{
    const float whole = std::nearbyint(v);
    return std::fabs(v - whole) < 0.0001f ? whole : v;
}

// Both conversions below end here, so a change made through either leaves the box flagged for
// recomputing and a collision update queued.
void MarkMotionChanged(Instance* instance)
{
    instance->m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    Instance_QueueCollisionUpdate(instance);
}

// With y pointing down, the vertical part takes the negated sine: speed 4 at direction 90 gives
// vspeed -4. The cosine of 90 degrees is not exactly zero in single precision, and the snap turns
// that remainder into 0.
void ComponentsFromPolar(Instance* instance)
{
    const float a = instance->direction * kMotionPi / 180.0f;
    instance->hspeed = SnapMotion(std::cos(a) * instance->speed);
    instance->vspeed = SnapMotion(-std::sin(a) * instance->speed);
    MarkMotionChanged(instance);
}

// When both components are 0 the old direction is kept, so a stopped instance remembers its
// heading. The resulting speed is never negative: speed -2 at direction 0, once rebuilt from its
// components, becomes 2 at direction 180.
void PolarFromComponents(Instance* instance)
{
    const float h = instance->hspeed, v = instance->vspeed;
    float d = instance->direction;
    if (h != 0)
    {
        // atan2 sees y growing downwards, so its angle runs clockwise and is turned round here:
        // (3, -3) gives -45 and so 45, while (3, 3) gives 45 and so 315.
        const float a = std::atan2(v, h) * 180.0f / kMotionPi;
        d = a <= 0 ? -a : 360.0f - a;
    }
    else if (v > 0)
        d = 270;
    else if (v < 0)
        d = 90;
    // The snap can round 359.99995 up to 360, which the remainder brings back to 0.
    instance->direction = std::fmod(SnapMotion(d), 360.0f);
    instance->speed = SnapMotion(std::sqrt(h * h + v * v));
    MarkMotionChanged(instance);
}

// A usable path: it exists and has a positive length.
const CPath* FollowablePath(int32_t index)
{
    const CPath* path = Path_Data(index);
    return path != nullptr && Path_GetLength(path) > 0 ? path : nullptr;
}

// The factor may be null when the caller needs just the point.
void InstancePathPointAt(const CPath* path, float t, float* px, float* py, float* factor)
{
    float unused;
    Path_GetPosition(path, t, px, py, factor != nullptr ? factor : &unused);
}

// The offset (dx, dy) turned by the orientation (degrees) and scaled.
void OrientPathOffset(float dx, float dy, float orientation, float scale, float* ox, float* oy)
{
    const float o = orientation * kMotionPi / 180.0f;
    const float c = std::cos(o), s = std::sin(o);
    *ox = scale * (dx * c + dy * s);
    *oy = scale * (dy * c - dx * s);
}
} // namespace

// Unlike the other setters this has no early return, so setting the same direction still
// recomputes the components.
void Instance::SetDirection(float d)
{
    d = std::fmod(d, 360.0f);
    // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
    if (d < 0) d += 360.0f;
    direction = d;
    ComponentsFromPolar(this);
}

// A negative speed is kept as given and moves the instance against its direction.
void Instance::SetSpeed(float s)
{
    if (s == speed) return;
    speed = s;
    ComponentsFromPolar(this);
}

void Instance::SetHSpeed(float h)
{
    if (h == hspeed) return;
    hspeed = h;
    PolarFromComponents(this);
}

void Instance::SetVSpeed(float v)
{
    if (v == vspeed) return;
    vspeed = v;
    PolarFromComponents(this);
}

// Adds the motion as a vector: speed 3 at direction 0 plus 4 at 90 gives components (3, -4), so
// speed 5 at about 53.13 degrees.
void Instance::AddMotion(float d, float amount)
{
    const float a = d * kMotionPi / 180.0f;
    hspeed = std::fma(amount, std::cos(a), hspeed);
    vspeed = std::fma(-amount, std::sin(a), vspeed);
    PolarFromComponents(this);
}

void Instance::ApplyFrictionAndGravity()
{
    if (friction != 0 && speed != 0)
    {
        const float s = speed;
        const float n = s > 0 ? s - friction : s + friction;
        // Friction that would carry the speed past zero stops the instance instead: 0.3 less 0.5
        // gives 0, not -0.2.
        if ((s > 0 && n < 0) || (s < 0 && n > 0))
            speed = 0;
        else if (n != s)
            speed = n;
        ComponentsFromPolar(this);
    }
    // Gravity comes after friction, so what it adds in this call is not slowed by it.
    if (gravity != 0) AddMotion(gravity_direction, gravity);
}

void Instance::StartPath(int32_t path, bool relative, int32_t endAction, float pathSpeed, float scale,
                         float orientation)
{
    InstancePathState* p = EnsurePathState();
    p->path_index = path;
    if (path < 0) return;
    const CPath* record = FollowablePath(path);
    if (record == nullptr)
    {
        p->path_index = -1;
        return;
    }
    // A negative speed runs the path backwards, so it begins at the far end.
    const float start = pathSpeed >= 0 ? 0.0f : 1.0f;
    p->path_position = p->path_positionprevious = start;
    p->path_speed = pathSpeed;
    p->path_scale = scale;
    if (scale < 0)
    {
        p->path_index = -1;
        return;
    }
    p->path_orientation = orientation;
    p->path_endaction = endAction;
    if (relative)
    {
        p->pathOriginX = x;
        p->pathOriginY = y;
        return;
    }
    float sx, sy;
    InstancePathPointAt(record, start, &sx, &sy, nullptr);
    if (sx != x || sy != y || skeleton != nullptr) SetPosition(sx, sy);
    // The origin is the path's point at 0 even when the start is 1, because FollowPath measures
    // its offsets from that point.
    InstancePathPointAt(record, 0, &p->pathOriginX, &p->pathOriginY, nullptr);
}

bool Instance::FollowPath()
{
    InstancePathState* p = pathState;
    if (p == nullptr) return false;
    const CPath* path = FollowablePath(p->path_index);
    if (path == nullptr) return false;

    float px, py, factor;
    InstancePathPointAt(path, p->path_position, &px, &py, &factor);
    // A factor of 100 means the plain path speed: speed 4 on a length of 200 at scale 1 advances
    // 0.02, and at scale 2 half that, since the scaled path is twice as long.
    const float step = (factor / (p->path_scale * 100.0f)) * p->path_speed / Path_GetLength(path);
    // The clamp yields exactly 0 or 1 at the ends, which the equality tests below rely on.
    p->path_position = std::clamp(p->path_position + step, 0.0f, 1.0f);

    bool reachedEnd = false;
    if (p->path_position == 0 || p->path_position == 1)
    {
        reachedEnd = p->path_speed != 0;
        const bool atStart = p->path_position == 0;
        const bool leaving = (atStart && p->path_speed < 0) || (!atStart && p->path_speed > 0);
        switch (p->path_endaction)
        {
        case 0:
            // The local path stays in use, so the instance is still placed on the end point in
            // this call.
            if (leaving) p->path_index = -1;
            break;
        case 1:
            if (leaving) p->path_position = atStart ? 1.0f : 0.0f;
            break;
        case 2:
            if (leaving)
            {
                // The origin moves by the whole path's displacement, so the next lap joins on
                // without a jump: a path from (0, 0) to (100, 0) with origin x 50 ends at 150, and
                // the new lap starts with origin 150.
                float x0, y0, x1, y1, dx, dy;
                InstancePathPointAt(path, 0, &x0, &y0, nullptr);
                InstancePathPointAt(path, 1, &x1, &y1, nullptr);
                OrientPathOffset(x1 - x0, y1 - y0, p->path_orientation, p->path_scale, &dx, &dy);
                const float sign = atStart ? -1.0f : 1.0f;
                p->pathOriginX += sign * dx;
                p->pathOriginY += sign * dy;
                p->path_position = atStart ? p->path_position + 1 : p->path_position - 1;
            }
            break;
        case 3:
            if (leaving) p->path_speed = atStart ? std::fabs(p->path_speed) : -std::fabs(p->path_speed);
            break;
        default:
            p->path_index = -1;
            p->path_position = 1;
            break;
        }
    }

    float x0, y0, dx, dy;
    InstancePathPointAt(path, 0, &x0, &y0, nullptr);
    InstancePathPointAt(path, p->path_position, &px, &py, nullptr);
    OrientPathOffset(px - x0, py - y0, p->path_orientation, p->path_scale, &dx, &dy);
    const float nx = p->pathOriginX + dx, ny = p->pathOriginY + dy;
    // The step is written as motion just to derive the direction: going from (10, 10) to (13, 6)
    // gives (3, -4) and a direction of about 53.13.
    if (nx - x != hspeed)
    {
        hspeed = nx - x;
        PolarFromComponents(this);
    }
    if (ny - y != vspeed)
    {
        vspeed = ny - y;
        PolarFromComponents(this);
    }
    if (speed != 0)
    {
        // Zero speed clears the components while the direction stays; SetPosition below does the
        // actual move.
        speed = 0;
        ComponentsFromPolar(this);
    }
    SetPosition(nx, ny);
    return reachedEnd;
}
