#include "Variable/Variable_BuiltIn.h"

#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/HashMap.h"

namespace
{
BuiltinVariableEntry g_entries[BUILTIN_VARIABLE_MAX];
int32_t g_count = 0;
// Name -> table index. Names are compared, so two names with the same hash stay apart.
HashMap<const char*, int32_t, StringHashTraits>* g_names = nullptr;

struct Cleanup
{
    ~Cleanup() { Variable_BuiltIn_Free(); }
};
Cleanup g_cleanup;
} // namespace

int32_t Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                             bool)
{
    if (name == nullptr) return -1;
    if (g_count == BUILTIN_VARIABLE_MAX)
    {
        g_ConsoleOutput.Output("INTERNAL ERROR: Adding too many variables\n");
        return -1;
    }
    BuiltinVariableEntry& entry = g_entries[g_count];
    VM_Free(entry.name);
    entry.name = VM_StrDup(name);
    entry.getter = getter;
    entry.setter = setter;
    entry.settable = setter != nullptr;
    if (g_names == nullptr) g_names = new HashMap<const char*, int32_t, StringHashTraits>(8);
    if (int32_t* existing = g_names->Find(entry.name))
        *existing = g_count;
    else
        g_names->Insert(entry.name, g_count);
    return g_count++;
}

int32_t Variable_BuiltIn_Find(const char* name)
{
    if (g_names == nullptr || name == nullptr) return -1;
    const int32_t* index = g_names->Find(name);
    return index != nullptr ? *index : -1;
}

const char* Variable_BuiltIn_GetName(int32_t index)
{
    if (index < 0 || index >= g_count) return "<unknown built-in variable>";
    return g_entries[index].name;
}

int32_t Variable_BuiltIn_Count()
{
    return g_count;
}

bool Variable_BuiltIn_Get(QFLObject* self, int32_t index, int32_t arrayIndex, RValue* out)
{
    out->Clear();
    out->kind = VALUE_UNSET;
    if (index < 0 || index >= g_count || g_entries[index].getter == nullptr) return false;
    return g_entries[index].getter(self, arrayIndex, out);
}

bool Variable_BuiltIn_Set(QFLObject* self, int32_t index, int32_t arrayIndex, const RValue* value)
{
    if (index < 0 || index >= g_count || g_entries[index].setter == nullptr) return false;
    return g_entries[index].setter(self, arrayIndex, value);
}

void Variable_BuiltIn_Free()
{
    delete g_names;
    g_names = nullptr;
    for (BuiltinVariableEntry& entry : g_entries)
    {
        VM_Free(entry.name);
        entry = BuiltinVariableEntry{};
    }
    g_count = 0;
}
