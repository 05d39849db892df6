/*
 * Keeps a fixed table of named getter and setter pairs in which an entry's position is its slot
 * id. Registration appends at the current count and records the name in a hash map; a lookup turns
 * a name into an index, and reads and writes go through the entry at that index. Init empties
 * everything first, then registers the instance entries, fixes the boundary count and adds the
 * global ones, so this order decides the slot ids. The working directory text kept here is
 * separate: it is set once and stays until it is freed.
 */
#include "Variable/Variable_BuiltIn.h"

#include <string>

#include "Code/Code_Error.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/HashMap.h"
#include "Variable/Variable_Access.h"

int32_t g_InstanceVariableCount = 0;

namespace
{
using NameMap = HashMap<const char*, int32_t, StringHashTraits>;

BuiltinVariableEntry g_entries[BUILTIN_VARIABLE_MAX];
int32_t g_count = 0;
// Name -> table index. The keys are the entries' own copies of the names, and a lookup compares the
// text of a key whose hash matches, so two names with the same hash stay apart.
NameMap* g_names = nullptr;

NameMap& Names()
{
    if (g_names == nullptr) g_names = new NameMap(8);
    return *g_names;
}

// Its destructor releases the table at program exit. An earlier shutdown may have emptied it
// already; Free leaves null names and a null map behind.
struct BuiltInCleanup
{
    ~BuiltInCleanup() { Variable_BuiltIn_Free(); }
};
BuiltInCleanup g_builtInCleanup;

struct WorkingDirectory
{
    std::string text;
    bool set = false;
};
WorkingDirectory g_workingDirectory;
} // namespace

void Variable_BuiltIn_Init()
{
    Variable_BuiltIn_Free();
    Names();
    Variable_BuiltIn_InitInstance();
    // The count at this moment becomes the boundary: with 60 instance entries, indices 0 to 59 are
    // instance variables and the first global one gets 60.
    Variable_BuiltIn_EndInstance();
    Variable_BuiltIn_InitGlobal();
}

void Variable_BuiltIn_EndInstance()
{
    g_InstanceVariableCount = g_count;
}

int32_t Variable_BuiltIn_Add(const char* name, BuiltinVariableGetter getter, BuiltinVariableSetter setter,
                             bool)
{
    if (name == nullptr) return -1;
    if (g_count == BUILTIN_VARIABLE_MAX)
    {
        ShowErrorMessage("INTERNAL ERROR: Adding too many variables");
        return -1;
    }
    BuiltinVariableEntry& entry = g_entries[g_count];
    VM_Free(entry.name);
    entry.name = VM_StrDup(name);
    entry.getter = getter;
    entry.setter = setter;
    entry.settable = setter != nullptr;
    NameMap& names = Names();
    // The key stays the older entry's name pointer and only the index changes. A name added at 12
    // and again at 40 is found as 40, while entry 12 keeps its name and functions.
    if (int32_t* existing = names.Find(entry.name))
        *existing = g_count;
    else
        names.Insert(entry.name, g_count);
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

const BuiltinVariableEntry* Variable_BuiltIn_Entry(int32_t index)
{
    if (index < 0 || index >= g_count) return nullptr;
    return &g_entries[index];
}

bool Variable_BuiltIn_Get(QFLObject* self, int32_t index, int32_t arrayIndex, RValue* out)
{
    out->Clear();
    out->kind = VALUE_UNSET;
    const BuiltinVariableEntry* entry = Variable_BuiltIn_Entry(index);
    if (entry == nullptr || entry->getter == nullptr) return false;
    return entry->getter(self, arrayIndex, out);
}

bool Variable_BuiltIn_Set(QFLObject* self, int32_t index, int32_t arrayIndex, const RValue* value)
{
    const BuiltinVariableEntry* entry = Variable_BuiltIn_Entry(index);
    if (entry == nullptr || entry->setter == nullptr) return false;
    return entry->setter(self, arrayIndex, value);
}

void Variable_BuiltIn_Free()
{
    // The map goes before the names, because its keys are the very pointers the loop frees.
    delete g_names;
    g_names = nullptr;
    for (BuiltinVariableEntry& entry : g_entries)
    {
        VM_Free(entry.name);
        entry = BuiltinVariableEntry{};
    }
    g_count = 0;
    g_InstanceVariableCount = 0;
    Variable_Global_FreeFlags();
}

void Variable_GetWorkingDirectory(const char* dataFilePath)
{
    if (g_workingDirectory.set) return;
    // Set even for a null path, so a first call without one fixes the directory as empty.
    g_workingDirectory.set = true;
    const std::string path = dataFilePath != nullptr ? dataFilePath : "";
    size_t cut = path.rfind('/');
    // Looked for only when there is no "/" at all: "C:\a/b\c.dat" gives "C:\a/".
    if (cut == std::string::npos) cut = path.rfind('\\');
    g_workingDirectory.text = cut != std::string::npos ? path.substr(0, cut + 1) : std::string();
    const char* line = "#########################################################################\n";
    g_NullOutput.Output("%s", line);
    g_NullOutput.Output("####!!!!$$$$$$ pwd - %s\n", g_workingDirectory.text.c_str());
    g_NullOutput.Output("%s", line);
}

const char* Variable_WorkingDirectory()
{
    return g_workingDirectory.text.c_str();
}

void Variable_FreeWorkingDirectory()
{
    g_workingDirectory = WorkingDirectory{};
}
