#include "Instance/Instance_Lists.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Iterator.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

InstanceListState g_InstanceLists;

// An append leaves the links a walk from the end towards the front follows as they were: the `with`
// walks in progress go on.
void InstanceList::Append(Instance* instance)
{
    instance->prevActive = last;
    instance->nextActive = nullptr;
    if (last != nullptr)
        last->nextActive = instance;
    else
        first = instance;
    last = instance;
    ++count;
}

void InstanceList::Prepend(Instance* instance)
{
    Instance_SettleWithWalks();
    instance->prevActive = nullptr;
    instance->nextActive = first;
    if (first != nullptr)
        first->prevActive = instance;
    else
        last = instance;
    first = instance;
    ++count;
}

namespace
{
// Contains, inline in Remove.
inline bool InstanceListHolds(const InstanceList& list, const Instance* instance)
{
    if (instance == nullptr) return false;
    return instance->prevActive != nullptr ? instance->prevActive->nextActive == instance : list.first == instance;
}
} // namespace

bool InstanceList::Contains(const Instance* instance) const
{
    return InstanceListHolds(*this, instance);
}

namespace
{
// Remove's unlink of an instance the list holds.
inline void UnlinkListedInstance(InstanceList& list, Instance* instance)
{
    (instance->prevActive != nullptr ? instance->prevActive->nextActive : list.first) = instance->nextActive;
    (instance->nextActive != nullptr ? instance->nextActive->prevActive : list.last) = instance->prevActive;
    instance->nextActive = instance->prevActive = nullptr;
    --list.count;
}

// Remove while `with` walks are in progress: they collect their rest before the list changes. A
// call of its own, so that the usual removal keeps nothing in saved registers across the settling.
[[gnu::noinline]] void SettleWalksAndUnlink(InstanceList& list, Instance* instance)
{
    Instance_SettleWithWalksNow();
    UnlinkListedInstance(list, instance);
}
} // namespace

bool InstanceList::Remove(Instance* instance)
{
    if (!InstanceListHolds(*this, instance)) return false;
    if (Instance_WithWalksInProgress()) [[unlikely]]
        SettleWalksAndUnlink(*this, instance);
    else
        UnlinkListedInstance(*this, instance);
    return true;
}

void InstancePendingList::Add(Instance* instance)
{
    if (Contains(instance)) return;
    if (count == capacity)
    {
        capacity = capacity == 0 ? 32 : capacity * 2;
        items = static_cast<Instance**>(MEM_REALLOC(items, sizeof(Instance*) * static_cast<size_t>(capacity)));
    }
    items[count++] = instance;
}

bool InstancePendingList::Contains(const Instance* instance) const
{
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == instance) return true;
    return false;
}

bool InstancePendingList::Remove(Instance* instance)
{
    int32_t out = 0;
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != instance) items[out++] = items[i];
    const bool found = out != count;
    count = out;
    return found;
}

void InstancePendingList::Free()
{
    MEM_FREE(items);
    items = nullptr;
    count = capacity = 0;
}

void Run_ForgetListedInstance(Instance* instance)
{
    InstanceListState& s = g_InstanceLists;
    if (s.activationChanges.count != 0)
    {
        s.activationChanges.Remove(instance);
        if (Run_Room != nullptr) Run_Room->ListHolding(instance).Remove(instance);
    }
    // Most instances leave with both lists empty: no call then.
    if (s.layerChanges.count != 0) s.layerChanges.Remove(instance);
    if (s.objectChanges.count != 0) s.objectChanges.Remove(instance);
}

void InstanceLists_Free()
{
    InstanceListState& s = g_InstanceLists;
    s.activationChanges.Free();
    s.objectChanges.Free();
    s.layerChanges.Free();
    InstanceLists_ClearMarks();
}

void InstanceLists_ClearMarks()
{
    InstanceListState& s = g_InstanceLists;
    s.deadCount = 0;
    s.activeListDirty = s.inactiveListDirty = false;
}
