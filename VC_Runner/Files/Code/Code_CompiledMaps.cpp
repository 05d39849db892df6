// The map lookup that compiled code makes without the built-in call (Code_Compiled.h).
#include <new>

#include "Code/Code_Compiled.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/DS_TablesLock.h"

namespace
{
// MapFindValue with the lookup `find(map)` of the key in the map named.
template <typename Find>
[[gnu::always_inline]] inline bool CompiledMapFind(RValue* result, const RValue& map, Find&& find)
{
    if ((map.kind & KIND_MASK) != VALUE_REF ||
        static_cast<int32_t>(static_cast<uint64_t>(map.v64) >> 32) != DS_TYPE_MAP)
        return false;
    // The built-in's lock, taken inline: maps are also read and filled by other threads.
    DsMutexInlineScope lock;
    const CDsMap* found = DsTable_Get(&g_DsMapTable, static_cast<int32_t>(map.v64));
    if (found == nullptr) return false;
    result->Clear();
    if (const DsMapEntry* entry = find(found))
    {
        // A copy made in the undefined result: its reference taken, nothing to release.
        ::new (static_cast<void*>(result)) RValue(entry->value);
        result->kind &= KIND_MASK;
    }
    return true;
}
} // namespace

bool qfl::MapFindValue(RValue* result, const RValue& map, const RValue& key)
{
    return CompiledMapFind(result, map, [&](const CDsMap* m) { return m->Find(&key); });
}

bool qfl::MapFindValue(RValue* result, const RValue& map, const MapKeyText& key)
{
    return CompiledMapFind(result, map, [&](const CDsMap* m) { return m->FindHashed(&key.key, key.hash); });
}

const qfl::MapKeyText* qfl::MakeMapKey(const char* text)
{
    auto* made = new MapKeyText{};
    if (const QFLString* kept = String_KeptRecord(text))
    {
        // No count taken: a kept record is never freed, and its count goes up on the main thread only.
        made->key.pString = const_cast<QFLString*>(kept);
        made->key.kind = VALUE_STRING;
    }
    else
        RValue_SetConstString(&made->key, text);
    made->hash = CDsMap::KeyHash(&made->key);
    return made;
}
