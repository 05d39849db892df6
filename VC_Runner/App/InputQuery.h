// The dialogs of the dialog built-ins and of the engine's error box.
#pragma once

#include <cstdint>

// Shows a message box with the caption (may be null) and the message, and returns at once. There is
// no window on this host: the caption and the message go to the system log, no dialog request is
// queued and no dialog event will follow, so the answer is -1 (no request id).
int32_t InputQuery_ShowMessage(const char* caption, const char* message);
