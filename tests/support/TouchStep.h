// Tests of the game view's input: one loop pass as the frame runs it (the host stream drained into
// the view, the slot pass, the input step), over a fresh view, fresh slots and fresh input state.
#pragma once

#include <cstdint>

#include "App/EAGLView.h"
#include "IO/IO_Main.h"
#include "host/Input.h"

namespace touchstep
{
class TouchStepTest
{
  public:
    TouchStepTest() { Reset(); }
    ~TouchStepTest()
    {
        Reset();
        EAGLView_SetContentScale(1.0f);
    }
    TouchStepTest(const TouchStepTest&) = delete;
    TouchStepTest& operator=(const TouchStepTest&) = delete;

    // One pass; the number of touch records the slot pass wrote.
    int32_t Step()
    {
        m_view.DispatchHostEvents();
        const int32_t records = Touch_ProcessSlots();
        IO_StartStep();
        return records;
    }
    EAGLView& View() { return m_view; }
    // Everything back to its start: no events, free slots and devices, a fresh view and input state.
    void Reset()
    {
        host::Input_Reset();
        Touch_ClearSlots();
        IO_Init();
        m_view = EAGLView{};
    }

  private:
    EAGLView m_view;
};
} // namespace touchstep
