/*
 * Holds process-wide switches and a nesting counter: each enter of the read-only guard needs its
 * own leave, and after two enters the first leave still keeps the depth at 1.
 */
#include "multiplayer/Rollback_State.h"

#include <cstdio>

bool g_RandomSeedLocked = false;

void Rollback_SetRandomSeedLocked(bool locked)
{
    g_RandomSeedLocked = locked;
}

bool g_RollbackGameOn = false;

void Rollback_SetGameOn(bool on)
{
    g_RollbackGameOn = on;
}

int32_t g_ManagedReadOnlyDepth = 0;
char g_ManagedReadOnlyReason[ROLLBACK_REASON_SIZE] = "No error";

void Rollback_SetManagedReadOnlyReason(const char* reason)
{
    std::snprintf(g_ManagedReadOnlyReason, sizeof(g_ManagedReadOnlyReason), "%s", reason != nullptr ? reason : "");
}

void Rollback_EnterManagedReadOnly()
{
    ++g_ManagedReadOnlyDepth;
}

void Rollback_LeaveManagedReadOnly()
{
    // An unmatched leave at depth 0 is ignored, so the next enter still raises the guard.
    if (g_ManagedReadOnlyDepth > 0) --g_ManagedReadOnlyDepth;
}

void Rollback_ResetManagedReadOnly()
{
    g_ManagedReadOnlyDepth = 0;
    Rollback_SetManagedReadOnlyReason("No error");
}
