#include "Function/Function_Resource.h"

int32_t Asset_FindByName(const char* name, int32_t* type)
{
    // No asset kind is loaded by this engine yet, so no name names an asset. Each kind's lookup
    // joins here, in the search order above, when its table is built.
    (void)name;
    (void)type;
    return -1;
}
