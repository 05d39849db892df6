#include "Extensions/Extensions.h"

void Extensions_RegisterClasses()
{
    // Each class of this folder adds its registration call here.
}
