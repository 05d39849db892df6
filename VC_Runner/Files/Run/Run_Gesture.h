// Touch gestures: the button-1 states of the pointer devices become Gesture events (type 13): tap,
// double tap, drag start, dragging, drag end, flick, pinch start, in, out and end, rotate start,
// rotating and rotate end. Each touch keeps a short position history, one recogniser runs per
// gesture in progress, and each posted event is performed in the same frame on the instances under
// the gesture and then, as the global form (subtype + 64), on every instance whose object defines
// it, with its ds_map readable as event_data. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t GESTURE_TAP = 0;
constexpr int32_t GESTURE_DOUBLE_TAP = 1;
constexpr int32_t GESTURE_DRAG_START = 2;
constexpr int32_t GESTURE_DRAGGING = 3;
constexpr int32_t GESTURE_DRAG_END = 4;
constexpr int32_t GESTURE_FLICK = 5;
constexpr int32_t GESTURE_PINCH_START = 6;
constexpr int32_t GESTURE_PINCH_IN = 7;
constexpr int32_t GESTURE_PINCH_OUT = 8;
constexpr int32_t GESTURE_PINCH_END = 9;
constexpr int32_t GESTURE_ROTATE_START = 10;
constexpr int32_t GESTURE_ROTATING = 11;
constexpr int32_t GESTURE_ROTATE_END = 12;
constexpr int32_t GESTURE_GLOBAL_OFFSET = 64;

// The recognition thresholds; times in microseconds, distances in inches, angles in degrees.
struct GestureSettings
{
    int64_t dragTime = 160000;
    float dragDistance = 0.1f;
    float flickSpeed = 2.0f; // inches per second
    int64_t doubleTapTime = 100000;
    float doubleTapDistance = 0.1f;
    float pinchDistance = 0.1f;
    float pinchAngleTowards = 45;
    float pinchAngleAway = 45;
    int64_t rotateTime = 160000;
    float rotateAngle = 5;
    bool tapCount = true;
};
GestureSettings& Gesture_Settings();
// Every threshold back to its default.
void Gesture_ResetSettings();

// Once per frame from the mouse phase. Nothing at all when no object defines a gesture event (the
// answer is taken at the first call and kept until Run_FreeGestures).
void Run_UpdateGestures();
// Deletes the touches, the recognisers and the pending events (destroying their maps), and forgets
// whether the game has gesture events (the settings stay). Called when the game ends.
void Run_FreeGestures();

// For checks: touches tracked, recognisers running.
int32_t Gesture_TouchCount();
int32_t Gesture_RecognizerCount();
