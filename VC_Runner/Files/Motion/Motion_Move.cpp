/*
 * Moves an instance or changes its motion by probing positions against the collision queries. Each
 * command resolves its caller through MovingInstance, which raises the error and gives null for a
 * caller that is no instance, and the command then returns unchanged. Contact and outside moves
 * share the one-pixel step of MoveStep and the cap of Motion_StepLimit, and they probe through
 * MoveIsFree, as bouncing does.
 */
#include "Motion/Motion_Move.h"

#include <cmath>

#include "Code/Code_Error.h"
#include "Collision/Collision_Query.h"
#include "Instance/Instance.h"

namespace
{
constexpr float kMovePi = 3.1415927f;
constexpr int32_t kMoveDefaultLimit = 1000;
constexpr int32_t kMoveBounceProbes = 35;

Instance* MovingInstance(QFLObject* caller)
{
    Instance* self = Instance_From(caller);
    if (self == nullptr) KQErrorText("current self is not an instance");
    return self;
}

bool MoveIsFree(Instance* self, bool all, float x, float y)
{
    return all ? Command_PlaceEmpty(self, -3, x, y) : Command_PlaceFree(self, x, y);
}

void MoveStep(float direction, float* dx, float* dy)
{
    // Room y grows downwards, so the sine is negated: 90 degrees gives about (0, -1).
    const float a = direction * kMovePi / 180.0f;
    *dx = std::cos(a);
    *dy = -std::sin(a);
}
} // namespace

int32_t Motion_StepLimit(double maximum)
{
    // The negated test catches NaN too. In the usual rounding mode halves go to even, so 2.5
    // allows 2 steps, and 0.4 allows none.
    if (!(maximum > 0)) return kMoveDefaultLimit;
    const double r = std::nearbyint(maximum);
    return r >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(r);
}

void Command_MoveSnap(QFLObject* caller, float hsnap, float vsnap)
{
    Instance* self = MovingInstance(caller);
    if (self == nullptr) return;
    float x = self->x, y = self->y;
    // With hsnap 16, x = 23 gives 1.4375, rounds to 1 and ends at 16. A snap of 0 or less leaves
    // its axis alone, which also avoids dividing by zero.
    if (hsnap > 0) x = std::nearbyint(x / hsnap) * hsnap;
    if (vsnap > 0) y = std::nearbyint(y / vsnap) * vsnap;
    self->SetPosition(x, y);
}

void Command_MoveTowardsPoint(QFLObject* caller, float x, float y, float speed)
{
    Instance* self = MovingInstance(caller);
    if (self == nullptr) return;
    self->SetHSpeed(x - self->x);
    self->SetVSpeed(y - self->y);
    self->SetSpeed(speed);
}

void Command_MoveContact(QFLObject* caller, bool all, float direction, double maximum)
{
    Instance* self = MovingInstance(caller);
    if (self == nullptr) return;
    float dx, dy;
    MoveStep(direction, &dx, &dy);
    const int32_t limit = Motion_StepLimit(maximum);
    if (!MoveIsFree(self, all, self->x, self->y)) return;
    for (int32_t n = 0; n < limit; ++n)
    {
        const float nx = self->x + dx, ny = self->y + dy;
        // The next position is probed before moving, so the instance stops on the last free one.
        if (!MoveIsFree(self, all, nx, ny)) return;
        self->SetPosition(nx, ny);
    }
}

void Command_MoveOutside(QFLObject* caller, bool all, float direction, double maximum)
{
    Instance* self = MovingInstance(caller);
    if (self == nullptr) return;
    float dx, dy;
    MoveStep(direction, &dx, &dy);
    const int32_t limit = Motion_StepLimit(maximum);
    // Here the current position is probed, so the instance can still be in contact when the limit
    // runs out.
    for (int32_t n = 0; n < limit && !MoveIsFree(self, all, self->x, self->y); ++n)
        self->SetPosition(self->x + dx, self->y + dy);
}

void Command_MoveBounce(QFLObject* caller, bool advanced, bool all)
{
    Instance* self = MovingInstance(caller);
    if (self == nullptr) return;
    bool colliding = false;
    if (!MoveIsFree(self, all, self->x, self->y))
    {
        self->SetPosition(self->xprevious, self->yprevious);
        colliding = true;
    }
    if (!advanced)
    {
        // All three probes are taken before a speed changes. Both axes free but the diagonal
        // blocked means a corner, which reverses both speeds like a double block.
        const bool h = MoveIsFree(self, all, self->x + self->hspeed, self->y);
        const bool v = MoveIsFree(self, all, self->x, self->y + self->vspeed);
        const bool d = MoveIsFree(self, all, self->x + self->hspeed, self->y + self->vspeed);
        if (!h && !v)
        {
            self->SetHSpeed(-self->hspeed);
            self->SetVSpeed(-self->vspeed);
        }
        else if (h && v && !d)
        {
            self->SetHSpeed(-self->hspeed);
            self->SetVSpeed(-self->vspeed);
        }
        else if (!h)
            self->SetHSpeed(-self->hspeed);
        else if (!v)
            self->SetVSpeed(-self->vspeed);
        return;
    }
    const float d0 = std::nearbyint(self->direction / 10) * 10;
    auto freeAt = [&](float angle) {
        const float a = angle * kMovePi / 180.0f;
        return MoveIsFree(self, all, self->x + self->speed * std::cos(a), self->y - self->speed * std::sin(a));
    };
    // These defaults lie evenly around d0, so if no probe is free the result is d0 + 180, a plain
    // reversal.
    float a1 = d0 - 350, a2 = d0 + 350;
    bool firstLow = false, firstHigh = false;
    for (int32_t n = 1; n <= kMoveBounceProbes; ++n)
        if (freeAt(d0 - 10.0f * static_cast<float>(n)))
        {
            a1 = d0 - 10.0f * static_cast<float>(n);
            firstLow = n == 1;
            break;
        }
    for (int32_t n = 1; n <= kMoveBounceProbes; ++n)
        if (freeAt(d0 + 10.0f * static_cast<float>(n)))
        {
            a2 = d0 + 10.0f * static_cast<float>(n);
            firstHigh = n == 1;
            break;
        }
    if (!colliding && firstLow && firstHigh) return;
    // Mirrors d0 at the surface between the nearest free angles: d0 = 30 with free angles -90 and
    // 90, a vertical wall, gives 150.
    self->SetDirection(a1 + a2 + 180 - d0);
}
