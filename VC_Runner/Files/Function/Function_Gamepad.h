// The gamepad family of built-in functions ("Gamepad.." at start-up) and the mapping strings'
// start-up reads.
#pragma once

void InitGamepadFunctions();
