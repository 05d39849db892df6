// The maps that native code builds for scripts: the one-call builder of an asynchronous event's map,
// the native accessors of registered maps, and the adders with which the networking layer,
// extensions and platform callbacks fill an event map. Every one of them may run on any thread: each
// works on the CDsMap itself under "DsMutex" and raises no script error off the main thread.
#pragma once

#include <cstdint>

struct RValue;
class CDsMap;

// A new map registered in the map table, filled from n triples (key text, real, string text or
// null): the value is a copy of the string when given, else the real; a repeated key keeps its
// first value. The map is built without the lock and registered under it. -1 when the table cannot
// grow.
int32_t DsMap_CreateFromTriples(int32_t n, ...);

// Registers a map the caller built (one no other thread can reach yet, so filled without the lock)
// in the map table under "DsMutex" and gives its index, lowest free first. When the table cannot
// grow the map is deleted and -1 returned.
int32_t DsMap_Register(CDsMap* map);

// Destroys the map at the index, as ds_map_destroy, when the index names a map (under "DsMutex").
void DsMap_Destroy(int32_t index);

// The map at the index, null when none. The caller holds "DsMutex" for as long as it uses the map
// (asserted): a map handed out unlocked could be destroyed by another thread meanwhile.
CDsMap* DS_GetMap(int32_t index);

// Under "DsMutex": 1 when the index names a map (the pair (string key, real) is then added unless
// the key is present), else 0; 0 for a null key.
int32_t DsMap_AddRealChecked(int32_t index, const char* key, double real);

// Add of (string key, real) and (string key, string) to the map at the index, under "DsMutex"; true
// when added, false when the key was present or the index names no map.
bool DsMap_AddReal(int32_t index, const char* key, double real);
bool DsMap_AddString(int32_t index, const char* key, const char* text);

// The event-map helpers of extensions and platform callbacks. Ext_DsMapCreate registers a new empty
// map and gives its index (lowest free first; -1 when the table cannot grow). The adders add the
// pair unless the key is present. An index that names no map raises the invalid-reference error on
// the main thread; on any other thread it is reported on the console.
int32_t Ext_DsMapCreate();
void Ext_DsMapAddInt(int32_t index, const char* key, int32_t value);
void Ext_DsMapAddReal(int32_t index, const char* key, double value);
void Ext_DsMapAddString(int32_t index, const char* key, const char* text);
void Ext_DsMapAddValue(int32_t index, const char* key, const RValue* value);
