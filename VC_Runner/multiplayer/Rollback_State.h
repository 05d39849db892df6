// Process-wide flags of the rollback layer that the rest of the engine reads.
#pragma once

// Set while the rollback layer owns the random generator: scripts may not reseed it.
extern bool g_RandomSeedLocked;
void Rollback_SetRandomSeedLocked(bool locked);
