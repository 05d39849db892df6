// The motion commands of an instance against the collision queries: snapping to a grid, heading for
// a point, stepping up to contact or out of contact, and bouncing. The caller must be an instance
// ("current self is not an instance" otherwise; nothing changes then). "Free" is place_free, or
// place_empty against every instance with the all flag. Main thread only.
#pragma once

#include <cstdint>

class QFLObject;

void Command_MoveSnap(QFLObject* caller, float hsnap, float vsnap);
void Command_MoveTowardsPoint(QFLObject* caller, float x, float y, float speed);
// Steps of one pixel along the direction (degrees): contact moves while the next step is free, from a
// free start only; outside moves while the position is not free. At most rint(maximum) steps (clamped
// to the 32-bit range), 1000 when maximum is 0 or below, or NaN.
void Command_MoveContact(QFLObject* caller, bool all, float direction, double maximum);
void Command_MoveOutside(QFLObject* caller, bool all, float direction, double maximum);
void Command_MoveBounce(QFLObject* caller, bool advanced, bool all);
// The step limit of the contact and outside moves.
int32_t Motion_StepLimit(double maximum);
