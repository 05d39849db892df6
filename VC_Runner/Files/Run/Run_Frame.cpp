#include "Run/Run_Frame.h"

bool g_RunGameStarted = false;
bool g_Running = false;
