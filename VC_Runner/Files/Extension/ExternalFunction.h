// Native functions defined by scripts from a library name and a function name. This platform has
// no library loader: no script-chosen name ever loads native code, so every definition fails.
#pragma once

#include <cstdint>

// Defines `name` from `library` with `argc` argument kinds (1 = string, 0 = real) and the result
// kind. Prints "Could not find function \"%s\" in \"%s\" with argument types [%s].\n" (the kinds
// separated by ", ") and returns -1: there is no loader to find it with.
int32_t ExternalFunction_Define(const char* library, const char* name, int32_t callType, int32_t argc,
                                const int32_t* kinds, bool returnsString);
// Releases what was defined from the library: nothing was.
void ExternalFunction_FreeLibrary(const char* library);
