// The input phases of the frame: keyboard events (5 held, 9 pressed, 10 released), then the
// gesture recognisers (13) and mouse events (6).
#pragma once

void Run_HandleKeyboard();
void HandleMouse();
