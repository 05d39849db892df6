// Native external functions: functions of a loaded library, entered in the external function table
// by a definition and called with the C signature their declared argument and result kinds choose.
// Definitions come from external_define and from the definition pass over the game's extension
// functions; calls from external_call and from the extension call tables.
//
// This platform has no library loader: the PlatformLibrary_ operations open nothing and find
// nothing, so every definition fails with -1 and every call gives real 0. No name from a game or a
// script ever loads code. The table, its limits and the call dispatch work the same over another
// provider of library operations (ExternalFunction_SetLibraryProvider). Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct RValue;
class QFLObject;

// Arguments of a C call: at most 16; with 5 or more, reals only.
constexpr int32_t EXTERNAL_MAX_ARGS = 16;
constexpr size_t EXTERNAL_PATH_SIZE = 1024;
// Call types: 0 and 1 a C call with marshalled arguments, 2 the built-in signature below.
constexpr int32_t EXTERNAL_CALL_BUILTIN = 2;

// The built-in signature of call type 2: the engine's values unchanged.
using ExtensionNativeFunction = void (*)(RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                         RValue* args);

// The library operations: open (name, resolved path out, EXTERNAL_PATH_SIZE bytes) → handle or null;
// find a symbol (handle, function name, call type in/out, argc, argument kinds) → address or null;
// close (handle); canonical name (name, path out) of a library as it was opened.
struct ExternalLibraryProvider
{
    void* (*open)(const char* name, char* path);
    void* (*findSymbol)(void* handle, const char* function, int32_t* callType, int32_t argc,
                        const int32_t* kinds);
    void (*close)(void* handle);
    void (*canonicalName)(const char* name, char* path);
};

// This platform's library operations: no handle, no address, nothing written.
void* PlatformLibrary_Open(const char* name, char* path);
void* PlatformLibrary_FindSymbol(void* handle, const char* function, int32_t* callType, int32_t argc,
                                 const int32_t* kinds);
void PlatformLibrary_Close(void* handle);
void PlatformLibrary_CanonicalName(const char* name, char* path);

// Puts `provider` in place of the PlatformLibrary_ operations (null: those again). The provider
// must outlive its use.
void ExternalFunction_SetLibraryProvider(const ExternalLibraryProvider* provider);
// The library operations in use.
const ExternalLibraryProvider& ExternalFunction_LibraryProvider();

// Defines `function` of `library` with `argc` argument kinds (0 real, any other value string) and
// the result kind: opens the library, then as ExternalFunction_DefineWithHandle. The index, or -1.
int32_t ExternalFunction_Define(const char* library, const char* function, int32_t callType, int32_t argc,
                                const int32_t* kinds, bool returnsString);
// The definition with an opened library. A library and function already defined update that entry
// (argument count, kinds up to 16, result kind) and keep its index. Otherwise the symbol is looked
// up; unless the call type is then 2: more than 16 arguments ("ERROR :: Extension function %s has
// too many parameters (limit 16) - has %d\n") and 5 or more with a string ("ERROR :: Extension
// function %s has more than 4 parameters and they are not all numbers\n") fail; a symbol not found
// prints "Could not find function \"%s\" in \"%s\" with argument types [%s].\n". A function whose
// name holds "RegisterCallbacks" is called at once with the four engine entry points (post a map
// event, make a map from triples, add a real, add a string).
int32_t ExternalFunction_DefineWithHandle(void* handle, const char* library, const char* function,
                                          int32_t callType, int32_t argc, const int32_t* kinds,
                                          bool returnsString);
// Calls entry `index`; the result is real 0 unless the call returns something. An index outside the
// table, an empty or freed entry, or an argc other than the declared one calls nothing; with the
// "-ext" switch C calls are skipped.
void Extension_CallNativeFunction(QFLObject* self, QFLObject* other, int32_t index, int32_t argc,
                                  RValue* args, RValue* result);
// Closes the library (once) and makes every function defined from it uncallable.
void ExternalFunction_FreeLibrary(const char* library);
// Puts a built-in-signature function at `index` (the platform bridge's own natives).
void Extension_SetNativeFunction(int32_t index, ExtensionNativeFunction function);
// Empties the table.
void ExternalFunction_Clear();

// The entry points handed to a "RegisterCallbacks" function, in this order.
using ExternalPostMapEvent = void (*)(int32_t map, int32_t kind);
using ExternalCreateMap = int32_t (*)(int32_t n, ...);
using ExternalAddReal = bool (*)(int32_t map, const char* key, double value);
using ExternalAddString = bool (*)(int32_t map, const char* key, const char* text);
using ExternalRegisterCallbacks = void (*)(ExternalPostMapEvent, ExternalCreateMap, ExternalAddReal,
                                           ExternalAddString);
