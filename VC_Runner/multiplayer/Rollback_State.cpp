#include "multiplayer/Rollback_State.h"

bool g_RandomSeedLocked = false;

void Rollback_SetRandomSeedLocked(bool locked)
{
    g_RandomSeedLocked = locked;
}
