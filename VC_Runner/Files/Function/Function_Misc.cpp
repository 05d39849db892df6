#include "Function/Function_Misc.h"

#include "Code/Code_Function.h"
#include "Debug/Debug_Export.h"
#include "Function/Function_FlexPanel.h"

void InitMiscFunctions()
{
    InitFlexPanelFunctions();
    InitStructFunctions();
    InitCloneFunctions();
    Code_Function_Add("debug_get_callstack", F_DebugGetCallstack, -1);
}
