#include "Run/Run_Frame.h"

bool g_RunGameStarted = false;
int32_t Run_PendingRoom = ROOM_CODE_NONE;
