#include "IO/IO_Main.h"

void IO_Clear()
{
    // No input state is kept yet: the key and button tables arrive with the input update.
}
