// The game clock: game time advanced once per frame, either by the target frame period (so game
// time does not depend on how long a frame really took) or, without a target, by the real clock.
#pragma once

#include <atomic>
#include <cstdint>

class FrameRate
{
  public:
    // target := fps; accumulated := 0; last := now when fps > 0, else 0; delta := 0; not paused.
    void Init(double fps);
    // Init keeping the target.
    void Reset();
    // Advances the clock by one frame and returns the new time in microseconds: the previous time
    // plus the truncated frame period when there is a target, else now.
    int64_t Tick();
    // Frames per second: the target when above 0; else 1,000,000 / delta when delta > 0; else 30.
    double Get() const;

    std::atomic<int64_t> accumulated{0}; // game time summed over unpaused ticks
    std::atomic<int64_t> last{0};        // time of the previous tick
    bool paused = false;                 // ticks do not add to the accumulated time
    std::atomic<double> target{0.0};     // target fps; 0 or less: ticks follow the real clock
    std::atomic<int64_t> delta{0};       // microseconds between the last two ticks
};

// The game-speed record: set by the game speed settings, ticked once per frame.
extern FrameRate g_FrameRate;
