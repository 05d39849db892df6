// The built-in variable table: one fixed table of 500 entries whose index is each built-in
// variable's slot id. The instance variables are registered first (their slot ids are below the
// instance built-in count), then the global ones, then those of the other families. Main thread
// only; filled at start-up and read-only afterwards.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;
// Built-in slot ids are always below this; user variables start at 100000.
constexpr int32_t BUILTIN_VARIABLE_SLOT_LIMIT = 10000;

// A getter writes a complete value into `out` (kind, flags 0, payload) and returns true unless the
// variable says otherwise. `arrayIndex` is ARRAY_INDEX_NONE (0x80000000) for "no index".
using BuiltinVariableGetter = bool (*)(QFLObject* self, int32_t arrayIndex, RValue* out);
using BuiltinVariableSetter = bool (*)(QFLObject* self, int32_t arrayIndex, const RValue* value);

struct BuiltinVariableEntry
{
    char* name; // an owned copy
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter; // null: read-only
    bool settable;                // exactly when a setter is present
};

// The number of entries registered before the first global built-in: entries below it are the
// instance variables, which only instances (object kind 1) see as built-ins.
extern int32_t g_InstanceVariableCount;
// The entries registered so far are the instance variables; the next are global.
void Variable_BuiltIn_EndInstance();

// Makes the name map, clears all entries, registers the instance variables, sets the instance
// built-in count, then registers the global variables. Called once by start-up before the built-in
// function families.
void Variable_BuiltIn_Init();
// The instance and the global built-in variables, in their table order.
void Variable_BuiltIn_InitInstance();
void Variable_BuiltIn_InitGlobal();

// Registers one entry (the flag is not used: settable means a setter is given). Returns its index.
// A 501st registration shows "INTERNAL ERROR: Adding too many variables" (ShowErrorMessage), adds
// nothing and returns -1. Registering a name again points the name at the new entry.
int32_t Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                             bool flag);
// The table index of a built-in variable name, or -1. Names are matched by their text: two names
// whose hashes are equal stay apart.
int32_t Variable_BuiltIn_Find(const char* name);
// The entry's name; "<unknown built-in variable>" for an index that is not registered.
const char* Variable_BuiltIn_GetName(int32_t index);
int32_t Variable_BuiltIn_Count();
// The entry at `index`, null when it is not registered.
const BuiltinVariableEntry* Variable_BuiltIn_Entry(int32_t index);
// Out becomes unset, then the getter's result; false for an index that is not registered.
bool Variable_BuiltIn_Get(QFLObject* self, int32_t index, int32_t arrayIndex, RValue* out);
// The setter's result; false (nothing done) for an index that is not registered or a read-only entry.
bool Variable_BuiltIn_Set(QFLObject* self, int32_t index, int32_t arrayIndex, const RValue* value);
// Frees every name and the name map, empties the table (count and instance count 0) and frees the
// declared-global flags. Called when the engine shuts down for a restart.
void Variable_BuiltIn_Free();

// The working directory: the first call takes the data file's path up to and including its last
// "/" (else its last "\\"; empty without either) and writes a banner with it to the silent console
// output; later calls change nothing.
void Variable_GetWorkingDirectory(const char* dataFilePath);
// The working directory text ("" before the game loaded).
const char* Variable_WorkingDirectory();
// Forgets it (engine shutdown), so that the next game load sets it again.
void Variable_FreeWorkingDirectory();
