#include "App/EAGLView.h"
#include "host/Input.h"
#include "host/Window.h"

// The window's own events (its closing); the input events of the host come in with the touch and
// key handlers.
void EAGLView::DispatchHostEvents()
{
    if (host::Window_IsOpen() && !host::Window_PumpEvents()) RequestQuit();
}

// No touch slot is taken before the touch handlers exist, so the pass has nothing to report.
void Touch_ProcessSlots()
{
}

bool Touch_DeviceHeld(int32_t device)
{
    return (host::Input_PeekButtons(device) & host::INPUT_BUTTON_TOUCH) != 0;
}
