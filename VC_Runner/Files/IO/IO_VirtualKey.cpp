#include "IO/IO_VirtualKey.h"

void VirtualKey_Draw()
{
}

void VirtualKey_ClearAll()
{
}
