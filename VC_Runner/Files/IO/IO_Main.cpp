#include "IO/IO_Main.h"

#include "Code/Code_Error.h"

void IO_Clear()
{
    // No input state is kept yet: the key and button tables arrive with the input update.
}

void IO_StartStep()
{
}

namespace
{
// A shown error report clears the input state.
const bool kIOErrorHookInstalled = (Error_SetInputClearHook(IO_Clear), true);
} // namespace
