// The built-in variable table: one fixed table of 500 entries whose index is each built-in
// variable's slot id. The built-in families register their variables at start-up.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

constexpr int32_t BUILTIN_VARIABLE_MAX = 500;

using BuiltinVariableGetter = bool (*)(QFLObject* self, int32_t arrayIndex, RValue* out);
using BuiltinVariableSetter = bool (*)(QFLObject* self, int32_t arrayIndex, const RValue* value);

struct BuiltinVariableEntry
{
    char* name;
    BuiltinVariableGetter getter;
    BuiltinVariableSetter setter;
    bool settable;
};

// Registers one entry (the flag is not used: settable means a setter is given). Returns its index,
// or -1 when the table is full.
int32_t Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                             bool flag);
// The table index of a built-in variable name, or -1.
int32_t Variable_BuiltIn_Find(const char* name);
// The entry's name; "<unknown built-in variable>" for an index that is not registered.
const char* Variable_BuiltIn_GetName(int32_t index);
int32_t Variable_BuiltIn_Count();
// Out becomes unset, then the getter's result; false for an index that is not registered.
bool Variable_BuiltIn_Get(QFLObject* self, int32_t index, int32_t arrayIndex, RValue* out);
// The setter's result; false (nothing done) for an index that is not registered or a read-only entry.
bool Variable_BuiltIn_Set(QFLObject* self, int32_t index, int32_t arrayIndex, const RValue* value);
// Frees every name and empties the table.
void Variable_BuiltIn_Free();
