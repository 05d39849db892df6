// The game's keyboard and mouse state.
#pragma once

// Clears the keyboard text, the last key and character, and the key and mouse-button tables. Called
// after an error report is shown, at room start and before a saved game loads.
void IO_Clear();
// The input update at the start of a step: held, pressed, released and double taps per device.
void IO_StartStep();
