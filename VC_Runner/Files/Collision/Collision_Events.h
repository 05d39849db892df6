// The collision event phase: the tree is searched around every instance of the moved list, the
// pairs whose objects have a collision event for each other are collected, and then their events
// run (type 4, subtype the other instance's object index), solid colliders going back to their
// previous positions first. Events run after every search, so event code never disturbs a search.
// Main thread only.
#pragma once

#include <cstdint>

class Instance;

void HandleCollision();
// One collected pair: confirms the collision and performs both events.
void Command_ProcessCollisionPair(Instance* mover, Instance* found);
// The pairs collected by the last phase, and the number of phases run.
int32_t Collision_PairCount();
int32_t Collision_PassCount();
// Frees the pair buffer.
void Collision_FreePairs();
