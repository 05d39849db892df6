// The pause latch: a pause raised by the platform (the application going to the background) is
// reported to the game for exactly one frame.
#pragma once

// Registers a pause for the next frame.
void OS_RaisePause();
// Once per step: a pause registered since the last step prints "Pause event has been registered
// for this frame\n" and makes this frame paused; the step after prints "Pause event has been
// unregistered\n". True while this frame is paused.
bool OS_PauseLatchStep();
// Whether the current frame is paused.
bool OS_IsPausedThisFrame();
void OS_ClearPause();
