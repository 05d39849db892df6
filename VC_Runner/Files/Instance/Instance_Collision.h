// Collision tests of one instance against a point.
#pragma once

class Instance;

// True when the point lies inside the instance's bounding box (recomputed first when out of date);
// false for an instance with neither a sprite nor a mask. `precise` asks for the mask's pixels
// where the instance has precise collisions; the box decides here.
bool Instance_CollidesWithPoint(Instance* instance, float x, float y, bool precise);
