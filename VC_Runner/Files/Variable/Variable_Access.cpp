#include "Variable/Variable_Access.h"

#include "Code/Code_Error.h"
#include "Instance/Instance_IdMap.h"

QFLObject* Instance_FindFirst(int64_t id)
{
    // Object indices name no instance until objects exist; every non-negative id is looked up as an
    // instance id.
    if (id >= 0 && id <= INT32_MAX)
    {
        QFLObject* instance = InstanceIdMap_Find(static_cast<int32_t>(id));
        if (instance != nullptr) return instance;
    }
    KQError("Unable to find any instance for object index '%d' name '%s'", static_cast<int>(id), "(null)");
    return nullptr;
}
