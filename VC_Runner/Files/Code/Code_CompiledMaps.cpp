// The map lookup that compiled code makes without the built-in call (Code_Compiled.h).
#include <new>

#include "Code/Code_Compiled.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/DS_TablesLock.h"

bool qfl::MapFindValue(RValue* result, const RValue& map, const RValue& key)
{
    if ((map.kind & KIND_MASK) != VALUE_REF ||
        static_cast<int32_t>(static_cast<uint64_t>(map.v64) >> 32) != DS_TYPE_MAP)
        return false;
    // The built-in's lock, taken inline: maps are also read and filled by other threads.
    DsMutexInlineScope lock;
    const CDsMap* found = DsTable_Get(&g_DsMapTable, static_cast<int32_t>(map.v64));
    if (found == nullptr) return false;
    result->Clear();
    if (const DsMapEntry* entry = found->Find(&key))
    {
        // A copy made in the undefined result: its reference taken, nothing to release.
        ::new (static_cast<void*>(result)) RValue(entry->value);
        result->kind &= KIND_MASK;
    }
    return true;
}
