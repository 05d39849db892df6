// Extension packages. Until the EXTN chunk reader builds the package
// list, the declared functions are a flat list of {name, id} in declaration order, filled with
// Extension_AddFunction. Only the lookup that the function table needs is here.
#pragma once

#include <cstdint>

// Declares an extension function `name` (not copied: the caller keeps it alive) with call-table id
// `id` (a negative id is kept but never found, as a record without a slot).
void Extension_AddFunction(const char* name, int32_t id);
// Forgets every declared function.
void Extension_ClearFunctions();
// The id of the first declared function named exactly `name` whose id is not negative, else -1
// (null and "" included). Code_Function_Find hands game code id + 500000.
int32_t Extension_FindFunctionId(const char* name);
