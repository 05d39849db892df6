// Process-wide flags of the rollback layer that the rest of the engine reads.
#pragma once

// Set while the rollback layer owns the random generator: scripts may not reseed it.
extern bool g_RandomSeedLocked;
void Rollback_SetRandomSeedLocked(bool locked);

// Set while a rollback game is being played: managed instances then stay out of the collision trees
// and the collision phase walks the object pairs for them.
extern bool g_RollbackGameOn;
void Rollback_SetGameOn(bool on);
