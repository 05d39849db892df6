#include "Run/Run_Frame.h"

bool g_RunGameStarted = false;
bool g_Running = false;
int32_t Run_PendingRoom = ROOM_CODE_NONE;
CRoom* Run_Room = nullptr;
int32_t Run_RoomIndex = -1;
