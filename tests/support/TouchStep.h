// Tests of the game view's input: one loop pass as the frame runs it (the host stream drained into
// the view, the slot pass, the input step), over a fresh view, fresh slots and fresh input state.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "App/EAGLView.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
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

    // One pass; the number of touch records the slot pass wrote (kept in Records(), as the pass
    // wrote them: the input step takes them).
    int32_t Step()
    {
        m_view->DispatchHostEvents();
        const int32_t written = Touch_ProcessSlots();
        const PendingTouchRecord* records = VirtualKey_PendingTouchRecords();
        m_records.assign(records, records + written);
        IO_StartStep();
        return written;
    }
    const std::vector<PendingTouchRecord>& Records() const { return m_records; }
    EAGLView& View() { return *m_view; }
    // Everything back to its start: no events, free slots and devices, a fresh view and input state.
    void Reset()
    {
        host::Input_Reset();
        Touch_ClearSlots();
        IO_Init();
        m_view = std::make_unique<EAGLView>();
        m_records.clear();
    }

  private:
    std::unique_ptr<EAGLView> m_view;
    std::vector<PendingTouchRecord> m_records;
};
} // namespace touchstep
