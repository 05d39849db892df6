// The built-in function table: every function script code can call without defining it, one flat
// table that the engine's families fill at start-up and that compiled code and the interpreter call
// by index. Also the numbering of function ids (built-ins, scripts and extension functions share one
// id space), the current built-in pointer the argument getters name in their messages, and the
// memory functions given to built-ins and compiled code. Main-thread state.
#pragma once

#include <cstddef>
#include <cstdint>

struct RValue;
class QFLObject;

// The shape of a built-in: (result, self, other, argc, args). The caller has set the result to
// undefined; args points at argc consecutive values. (The same alias as in Object/QFLObject.h.)
using BuiltinFunction = void (*)(RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                 RValue* args);

// One registered function, kept inline in the table.
struct BuiltinFunctionEntry
{
    const char* name;               // the caller's pointer (a literal): never copied or freed
    BuiltinFunction implementation; // called with the result already undefined
    int32_t argc;                   // the registered argument count; -1 = any number
};

// Function ids: 0 .. count-1 a built-in (its table index), 100000 + n script n, 500000 + n extension
// function n, -1 none.
constexpr int32_t FUNCTION_ID_NONE = -1;
constexpr int32_t FUNCTION_ID_SCRIPT = 100000;
constexpr int32_t FUNCTION_ID_EXTENSION = 500000;
// The table grows by exactly this many entries at a time.
constexpr int32_t FUNCTION_TABLE_GROWTH = 500;

// The table (null, 0, 0 at start).
extern BuiltinFunctionEntry* g_BuiltinFunctions;
extern int32_t g_BuiltinFunctionCount;
extern int32_t g_BuiltinFunctionCapacity;
// The entry of the built-in now running (set by the calls below and by the calling layer; null or
// stale outside a built-in call).
extern const BuiltinFunctionEntry* g_pCurrentBuiltin;
void Code_Function_SetCurrent(const BuiltinFunctionEntry* entry);

// Appends an entry (capacity first grows by 500 when full). Names are not checked for duplicates:
// every lookup finds the first. The fourth argument is ignored.
void Code_Function_Add(const char* name, BuiltinFunction implementation, int32_t argc, bool unused = false);
// Replaces the implementation of the first entry named `name` (byte comparison); name and argc stay,
// and the entry's pointer form (below) is dropped. No such entry: nothing happens.
void Code_Function_Replace(const char* name, BuiltinFunction implementation);

// A built-in's pointer form: what KQCallBuiltin (Code/Code_Call.h) calls in its place, with the
// caller's argument pointers as they are, for a built-in called once per element. It serves the
// plain cases itself exactly as the implementation would (the result released and set first, no
// error raised, no argument getter read) and hands every other call to KQCallBuiltinCopied.
using BuiltinPointerForm = RValue* (*)(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       int32_t index, RValue** args);
// The pointer forms by table index, KQCallBuiltinCopied where an entry has none (so that a call of
// an index inside the table needs no test of its slot); indices at or past the count have none.
// Empty (null, 0) until a form is set.
extern BuiltinPointerForm* g_BuiltinPointerForms;
extern int32_t g_BuiltinPointerFormCount;
// Gives the first entry named `name` the pointer form (null removes it). No such entry, or no
// memory for the forms' table: nothing happens, and calls take the implementation.
void Code_Function_SetPointerForm(const char* name, BuiltinPointerForm form);
// *id = -1 first; null or "" gives false. Then a script of that name gives 100000 + its index, else an
// extension function 500000 + its id, else the first table entry of that name its index.
bool Code_Function_Find(const char* name, int32_t* id);
// The extension functions' lookup by name, as Extension_FindFunctionId: the id, or -1. The extension
// module installs it; with none installed no name names an extension function.
using CodeExtensionFinder = int32_t (*)(const char* name);
void Code_Function_SetExtensionFinder(CodeExtensionFinder finder);
// Copies the three fields of entry n when 0 <= n < count (a null out-pointer is skipped); otherwise
// the outputs stay untouched.
void Code_Function_GetEntry(int32_t n, const char** name, BuiltinFunction* implementation, int32_t* argc);
// The entry's name; "Unknown Function" for null.
const char* Code_Function_GetName(const BuiltinFunctionEntry* entry);
// The entry of a registered built-in whose body this build does not have: raises "%s is not part
// of this build" with the current built-in's name.
void Code_Function_NotInThisBuild(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
// Frees the table (and the pointer forms) and sets count and capacity to 0 (game end and restart).
void Code_Function_Free();
// The number of registered built-ins.
int32_t Code_Function_Count();

// Calls built-in n with argc consecutive argument values: the current built-in pointer names the
// entry for the call and is restored afterwards (also when the call throws). When argc is below the
// entry's registered count, the built-in gets a copy of the block padded with undefined values up to
// that count, so it never reads past the values it was given. The values are bit copies (no
// reference taken): the built-in must not keep them. The result is released and set to undefined
// first. An n of 500000 or more calls extension function n - 500000 through the extension caller
// (VM_SetExtensionCaller), raising "extension function %d is not part of this build" when nothing
// serves it; another n outside the table raises "call of unknown built-in function %d".
void Code_Function_Call(int32_t n, RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                        RValue* args);

// The argument block of the built-in call in progress (set by Code_Function_Call): the getters read
// an index at or past `count` of exactly this block as undefined.
struct BuiltinCallArguments
{
    const RValue* args;
    int32_t count;
};
extern BuiltinCallArguments g_BuiltinCallArguments;

// Makes `entry` the current built-in with its argument block for the life of a call and restores
// the previous ones when the call ends, also by exception.
class CurrentBuiltinScope
{
  public:
    CurrentBuiltinScope(const BuiltinFunctionEntry* entry, const RValue* args, int32_t count)
        : m_entry(g_pCurrentBuiltin), m_arguments(g_BuiltinCallArguments)
    {
        g_pCurrentBuiltin = entry;
        g_BuiltinCallArguments = BuiltinCallArguments{args, count};
    }
    ~CurrentBuiltinScope()
    {
        g_pCurrentBuiltin = m_entry;
        g_BuiltinCallArguments = m_arguments;
    }
    CurrentBuiltinScope(const CurrentBuiltinScope&) = delete;
    CurrentBuiltinScope& operator=(const CurrentBuiltinScope&) = delete;

  private:
    const BuiltinFunctionEntry* m_entry;
    BuiltinCallArguments m_arguments;
};

// Raises "%s() must be called in an instance context" (the current built-in's name) unless self is
// an instance (object kind 1).
void Code_RequireInstanceContext(QFLObject* self);

// Engine memory for built-ins and compiled code (the memory manager, tagged Files/Code/Code_Main).
void* KQAlloc(size_t size);
void* KQRealloc(void* p, size_t size);
void KQFree(void* p);
