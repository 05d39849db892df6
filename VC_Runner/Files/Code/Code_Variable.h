// Variable names and slot ids. Script variables are stored under integer slot ids, never under
// their names: a built-in variable keeps its index in the built-in variable table (below 100000),
// every other name gets 100000 + n in the order first seen.
#pragma once

#include <cstdint>

constexpr int32_t VARIABLE_FIRST_USER_SLOT = 100000;

// Newer data-file formats name user slots through the instance name table, older ones through the
// legacy list (set from the data-file header; newer by default).
extern bool g_VariableNamesNewFormat;
void Code_Variable_SetNamesNewFormat(bool newFormat);

// Sizes the global and instance name tables (a count of 0 leaves a table as it is) and makes a new
// empty name map.
void Code_Variable_Init(int32_t globalCount, int32_t instanceCount, int32_t unused);
// Frees every table and the name map.
void Code_Variable_Free();

// The name map's id, else the built-in variable index, else -1; never adds.
int32_t Code_Variable_Find(const char* name);
// The name map's id only, else -1.
int32_t Code_Variable_FindSlot(const char* name);
// The name map's id, else the built-in index, else a new user id.
int32_t Code_Variable_FindOrAdd(const char* name);
// As FindOrAdd, for the data file's global variable records (kind and id are not used).
int32_t Code_Variable_FindOrAddGlobal(const char* name, int32_t kind = 0, int32_t id = 0);
// The built-in index, else the id of the name in the legacy list, else a new legacy entry.
int32_t Code_Variable_FindOrAddLegacy(const char* name);
// Enters a copy of the name with that id into the name map.
void Code_Variable_Add(const char* name, int32_t id);
// The name of an id; "<unknown variable>" for an unknown user id.
const char* Code_Variable_GetName(int32_t id);
// True for a user slot id that the name table knows.
bool Code_Variable_IsUserSlot(int32_t id);
// The debugger's lookup: the built-in index, else (scopes 0, 1, 2, 4) the name map's id, else -1.
int32_t Code_Variable_Lookup(const char* name, int32_t scope);

// Counts of the tables (diagnostics and tests).
int32_t Code_Variable_InstanceCount();
int32_t Code_Variable_LegacyCount();
int32_t Code_Variable_MapCount();
int32_t Code_Variable_MapCapacity();
// True once the name map exists (Code_Variable_Init, or the first name entered); until then the
// data file's variables are not set up and script errors are shown in the error box.
bool Code_Variable_MapExists();
// The name map's generation: it moves on whenever the map is freed or made again, so a slot id kept
// from an earlier generation must be found again.
uint32_t Code_Variable_MapGeneration();

// The string hash of the engine's string-keyed maps: MurmurHash3 (x86, 32-bit) of the bytes, seed 0.
uint32_t Hash_String(const char* text);
bool Hash_StringEqual(const char* a, const char* b);

// Key traits of the string-keyed engine maps (HashMap<const char*, V, StringHashTraits>).
struct StringHashTraits
{
    static uint32_t Hash(const char* key) { return Hash_String(key); }
    static bool Equal(const char* a, const char* b) { return Hash_StringEqual(a, b); }
};
