#include "Function/Function_Misc.h"

#include "App/OS_Clipboard.h"
#include "Code/Code_Function.h"
#include "Debug/Debug_Export.h"
#include "Function/Function_FlexPanel.h"
#include "Function/Function_Gif.h"

void InitMiscFunctions()
{
    InitFlexPanelFunctions();
    InitStructFunctions();
    InitCloneFunctions();
    Code_Function_Add("gif_open", F_GifOpen, -1);
    Code_Function_Add("gif_add_surface", F_GifAddSurface, 3);
    Code_Function_Add("gif_save", F_GifSave, 2);
    Code_Function_Add("gif_save_buffer", F_GifSaveBuffer, 1);
    Code_Function_Add("debug_get_callstack", F_DebugGetCallstack, -1);
    Code_Function_Add("clipboard_has_text", F_ClipboardHasText, 0);
    Code_Function_Add("clipboard_get_text", F_ClipboardGetText, 0);
    Code_Function_Add("clipboard_set_text", F_ClipboardSetText, 1);
}
