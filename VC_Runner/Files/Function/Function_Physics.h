// The physics built-ins of the "Physics.." family: the room's physics world, fixture records,
// the calling instance's body, joints, physics particles and groups, and the ray query. Each
// checks that the running room has a physics world (with the row's own error text where it has
// one), converts pixels and degrees through the world's operations and raises every misuse as a
// script error; a result of -1 is set before the work starts. Main thread only.
#pragma once

// Registers the 99 built-ins in their table order.
void InitPhysicsFunctions();
