#include "multiplayer/Rollback_State.h"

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
