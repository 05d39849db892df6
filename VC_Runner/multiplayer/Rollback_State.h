// Process-wide flags of the rollback layer that the rest of the engine reads.
#pragma once

#include <cstdint>

// Set while the rollback layer owns the random generator: scripts may not reseed it.
extern bool g_RandomSeedLocked;
void Rollback_SetRandomSeedLocked(bool locked);

// Set while a rollback game is being played: managed instances then stay out of the collision trees
// and the collision phase walks the object pairs for them.
extern bool g_RollbackGameOn;
void Rollback_SetGameOn(bool on);

// The managed read-only guard: while the depth is above 0 (the read-only phases of a rollback frame),
// managed instances may not be changed, created or destroyed; the reason names the phase ("No error"
// while none has been set).
constexpr int ROLLBACK_REASON_SIZE = 64;
extern int32_t g_ManagedReadOnlyDepth;
extern char g_ManagedReadOnlyReason[ROLLBACK_REASON_SIZE];
// Sets the reason (cut to fit) / raises or lowers the depth by one.
void Rollback_SetManagedReadOnlyReason(const char* reason);
void Rollback_EnterManagedReadOnly();
void Rollback_LeaveManagedReadOnly();
// Depth 0 and the reason "No error" (a new game).
void Rollback_ResetManagedReadOnly();
