// Step planning: an instance moves one step at a time towards a goal, in a straight line that stops
// at obstacles (linear) or by trying directions around the goal's (potential), and repeated steps
// recorded into a path. The collision mode is an object index (a position is free when the instance
// placed there meets none of its instances) or MOTION_ALL (free of solid instances, or of every
// instance with `checkAll`). Positions and speeds that are not finite make no step. Main thread only.
#pragma once

#include <cstdint>

class CPath;
class Instance;

constexpr int32_t MOTION_ALL = -3;
// The most steps a recorded path takes before it gives up.
constexpr int32_t MOTION_PATH_MAX_STEPS = 100000;

// The potential-field settings shared by every instance.
struct MotionPotentialSettings
{
    float maxRotation = 30;  // degrees the direction may turn in one step
    float rotationStep = 10; // degrees between the directions tried
    float lookAhead = 3;     // steps ahead that must be free too
    bool rotateOnSpot = true;
};

// Stores the settings, each number raised to at least 1 (NaN becomes 1).
void Motion_SetPotentialSettings(bool rotateOnSpot, float maxRotation, float rotationStep, float lookAhead);
const MotionPotentialSettings& Motion_GetPotentialSettings();
// Back to the defaults.
void Motion_ResetPotentialSettings();

// The direction in degrees from (x0, y0) to (x1, y1), counter-clockwise with y growing downwards;
// straight up or down for equal x (0 for the same point).
float Motion_DirectionTo(float x0, float y0, float x1, float y1);

// One step of at most `speed` towards (x, y): moves (setting the direction) when the next point is
// free. True when the goal is reached or, blocked, when it was within reach.
bool Motion_LinearStep(Instance* instance, int32_t object, bool checkAll, float x, float y, float speed);
// True at the goal or when it is within one step (moving there when it is free); otherwise moves in
// the first workable direction around the goal's and gives false (turning on the spot when none is
// and the settings ask for it).
bool Motion_PotentialStep(Instance* instance, int32_t object, bool checkAll, float x, float y, float speed);
// Moves one step in direction `direction` when it turns no more than the maximum rotation from the
// instance's direction and both the look-ahead point and the step point are free.
bool Motion_PotentialTryDirection(Instance* instance, int32_t object, bool checkAll, float direction, float speed);

// Records the linear or potential steps from the instance's position into the path (cleared, made
// straight and open, points of speed 100), ending with the goal when it was reached. The linear form
// fails when a step makes no progress; the potential form when the path grows longer than `factor` ×
// the straight distance, or keeps its length for more than 100 passes in a row; both after
// MOTION_PATH_MAX_STEPS steps. A step of 0 or less, a factor below 1 or a null path gives false at
// once. The instance's position and direction are put back on every return.
bool Motion_LinearPath(Instance* instance, CPath* path, int32_t object, bool checkAll, float x, float y, float step);
bool Motion_PotentialPath(Instance* instance, CPath* path, int32_t object, bool checkAll, float x, float y,
                          float step, float factor);
