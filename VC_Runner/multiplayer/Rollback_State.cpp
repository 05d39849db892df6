#include "multiplayer/Rollback_State.h"

bool g_RandomSeedLocked = false;
