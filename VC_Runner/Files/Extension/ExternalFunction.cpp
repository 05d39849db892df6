#include "Extension/ExternalFunction.h"

#include <string>

#include "Platform/ConsoleOutput.h"

int32_t ExternalFunction_Define(const char* library, const char* name, int32_t, int32_t argc, const int32_t* kinds,
                                bool)
{
    std::string list;
    for (int32_t i = 0; kinds != nullptr && i < argc && list.size() < 512; ++i)
    {
        if (i > 0) list += ", ";
        list += std::to_string(kinds[i]);
    }
    g_ConsoleOutput.Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n",
                           name != nullptr ? name : "", library != nullptr ? library : "", list.c_str());
    return -1;
}

void ExternalFunction_FreeLibrary(const char*) {}
