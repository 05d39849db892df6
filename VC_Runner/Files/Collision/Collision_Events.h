// The collision event phase: every instance whose object has a collision event with another
// object (4/other) gets it for each instance of that object (or a descendant) whose bounding box
// overlaps its own.
#pragma once

void HandleCollision();
