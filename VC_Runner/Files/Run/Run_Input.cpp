#include "Run/Run_Input.h"

void Run_HandleKeyboard()
{
}

void HandleMouse()
{
}
