// The input phases of the frame: keyboard events (5 held, 9 pressed, 10 released), then the
// gesture recognisers (13) and mouse events (6), from the input state of the step.
#pragma once

#include <cstdint>

class Instance;

// Keyboard (5), Key Press (9) and Key Release (10) for keys 8..255 held, pressed or released, then
// subtype 1 (any key) or 0 (no key) of each type.
void Run_HandleKeyboard();
// One dispatch of (5|9|10, subtype) over the objects that define it.
void Run_KeyboardEvent(int32_t subtype);
void Run_KeyPressEvent(int32_t subtype);
void Run_KeyReleaseEvent(int32_t subtype);

// The mouse phase: gestures, then the button events of device 0 (pressed, held, none, released),
// the enter and leave events and the wheel; nothing while the window-visible flag is 0.
void HandleMouse();
// (6, subtype) on every instance of the objects that define it.
void Run_MouseEventAll(int32_t subtype);
// (6, subtype) on those instances the mouse point lies in (GUI position for "gui_gui_layer"
// instances, room position for the others).
void Run_MouseEventHit(int32_t subtype);
// Mouse enter (6/10) and leave (6/11) by each instance's mouse-over word.
void Run_MouseEnterLeave();

// Whether the mouse point of this phase lies in the instance (precise test), GUI position for
// instances of collision class 2.
bool Run_PointHitsInstance(Instance* instance, float roomX, float roomY, float guiX, float guiY);
