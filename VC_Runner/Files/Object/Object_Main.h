// The object table (object index -> CObject, a chained hash of 512 buckets), its OBJT reader and
// the look-ups by index and name.
#pragma once

#include <cstdint>
#include <vector>

class CObject;
struct DataChunk;

// The number of object index slots: the OBJT count plus the internal object. A slot may be empty.
extern int32_t Object_Count;
// The index of the internal object that OBJT_Load adds last.
extern int32_t Object_InternalIndex;
// Set when some object is managed.
extern bool g_ObjectAnyManaged;

// Empties the table and sets the count to 0.
void Object_Init();
// Installs OBJT_Load as the chunk pass's OBJT reader.
void Object_InstallChunkReader();
// The OBJT chunk: one record per non-empty entry, linked to its parent, with inherited and
// collision events merged; then the internal object. False, with the reason as the file's error,
// when the chunk or an entry is malformed.
bool OBJT_Load(const DataChunk& chunk);
// Sets parents and children, inherits events and merges collision events. A parent link that would
// close a cycle is cut ("Warning: ..." on the printing log).
void Object_LinkAll();
// Adds "__KQInternalObject__<index>" at index Object_Count and returns the index.
int32_t Object_AddInternalObject();
bool Object_Prepare();

// The record the map finds first for each index, by index, so that a lookup is one array read: the
// event passes, the instance constructor and destroy and every event performed look objects up by
// index. Trivially destructible, so that a lookup during the process's exit still finds it whole.
// Written by the table's own functions only.
struct ObjectIndexTable
{
    CObject** records = nullptr;
    int32_t count = 0;
};
extern ObjectIndexTable g_objectsByIndex;

// The record of an index; null when none.
inline CObject* Object_Get(int32_t index)
{
    if (index < 0 || index >= g_objectsByIndex.count) return nullptr;
    return g_objectsByIndex.records[index];
}
bool Object_Exists(int32_t index);
// The name, "<undefined>" when there is no record.
const char* Object_GetName(int32_t index);
// The first record with exactly that name, bucket by bucket; -1 when none.
int32_t Object_Find(const char* name);
// Appends the index of every record that is not an internal object.
void Object_GetIndices(std::vector<int32_t>& out);

// Frees the nodes of both instance lists of every object.
void Object_ClearAllInstanceLists();
// Frees every record and the table; count and internal index become 0.
void Object_FreeAll();
