// Extension packages. Until the EXTN chunk reader builds the package
// list, the declared functions are a flat list of {name, id} in declaration order, filled with
// Extension_AddFunction. Only the lookup that the function table needs is here.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

// Declares an extension function `name` (not copied: the caller keeps it alive) with call-table id
// `id` (a negative id is kept but never found, as a record without a slot).
void Extension_AddFunction(const char* name, int32_t id);
// Forgets every declared function.
void Extension_ClearFunctions();
// The id of the first declared function named exactly `name` whose id is not negative, else -1
// (null and "" included). Code_Function_Find hands game code id + 500000.
int32_t Extension_FindFunctionId(const char* name);

// The call table, by extension function index (the function id minus 500000): how the function is
// called (kind 0 a native function of the platform's bridge with that native index, 2 a method of
// the extension's class). Filled by the EXTN reader; tests fill it directly.
void Extension_SetCall(int32_t index, int32_t kind, int32_t nativeIndex);
// The platform bridge's native functions: (self, other, argc, arguments, result).
using ExtensionNativeFunction = void (*)(QFLObject* self, QFLObject* other, int32_t argc, RValue* args,
                                         RValue* result);
void Extension_SetNativeFunction(int32_t nativeIndex, ExtensionNativeFunction function);
// Calls native function `nativeIndex` (a missing one raises "extension native function %d is not
// part of this build").
void Extension_CallNativeFunction(QFLObject* self, QFLObject* other, int32_t nativeIndex, int32_t argc, RValue* args,
                                  RValue* result);
// Calls extension function `index` by its call kind; false (nothing called) for an index outside the
// table and for a kind that is not called. Class-based functions are not part of this build.
bool Extension_CallFunction(QFLObject* self, QFLObject* other, int32_t index, int32_t argc, RValue* args,
                            RValue* result);
