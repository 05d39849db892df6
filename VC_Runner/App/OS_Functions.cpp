#include "App/OS_Functions.h"

#include "Function/Function_Internal.h"

void InitKelquoFunctions()
{
    // The platform's own built-ins join here as the platform layer grows.
    JS_RegisterInternalFunctions();
}
