// A steady frame time for the game's tests: while a SteadyFrameTime lives, every frame of the
// engine runs its usual pieces with delta_time set to the given number of microseconds right after
// the frame's start. On the test clock every sleep of any thread (the audio mixer's among them)
// moves the clock on, so without it the time between two frames' starts is not the tick's.
#pragma once

#include <cstdint>

#include "Run/Run_Frame.h"

class SteadyFrameTime
{
  public:
    explicit SteadyFrameTime(int64_t micros)
    {
        Micros() = micros;
        Run_SetFrameHook(Frame);
    }
    ~SteadyFrameTime() { Run_SetFrameHook(nullptr); }
    SteadyFrameTime(const SteadyFrameTime&) = delete;
    SteadyFrameTime& operator=(const SteadyFrameTime&) = delete;

  private:
    static int64_t& Micros()
    {
        static int64_t micros = 0;
        return micros;
    }
    static void Frame(void*)
    {
        Run_FrameBegin();
        g_DeltaTime = Micros();
        Run_ProcessIO();
        Run_UpdateThunk();
        Run_DrawThunk();
        Run_CollectGarbage();
    }
};
