// A gain that moves linearly to a target over a duration on the library's steady clock. Every
// gain of an asset, a voice and an audio group is one; a fade with time to run sits on the
// process-wide active-fade list, which the tick advances.
#pragma once

#include <cstdint>

class GainFade
{
  public:
    GainFade() { Init(1.0f); }
    // value = start = target = v; no time to run.
    void Init(float v);
    float GetValue() const { return value; }
    // Leaves the active list first. ms <= 0 jumps to `target`; otherwise the fade runs from the
    // current value over `ms` milliseconds and enters the active list.
    void Set(int64_t ms, float target);
    // Moves the value to the present; false once the fade has reached its end.
    bool Update();

    float value = 1.0f;
    float start = 1.0f;
    float target = 1.0f;
    float delta = 0.0f;
    int64_t startTime = 0;
    int64_t endTime = 0;
    float rate = 0.0f;
};

// Advances every fade on the active list and drops those that have ended (the tick's step).
void GainFade_UpdateActive();
// Takes `fade` off the active list (a fade that is about to be freed).
void GainFade_Forget(const GainFade* fade);
// Whether `fade` is on the active list.
bool GainFade_IsActive(const GainFade* fade);
