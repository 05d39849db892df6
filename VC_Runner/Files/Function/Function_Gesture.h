// The gesture settings built-ins: a setter and a getter for each recognition threshold (times in
// seconds, distances in inches, angles in degrees) and for the tap-count mode.
#pragma once

// Registers the 22 built-ins, setters before their getters.
void Gesture_RegisterFunctions();
