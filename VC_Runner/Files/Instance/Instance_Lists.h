// The lists that hold instances outside the object table: the room's active and inactive lists
// (intrusive, through each instance's nextActive/prevActive) and the pending instance lists that the
// frame's list update drains (activation changes, object changes, layer changes), with the
// dead-instance count and the two list-dirty bytes. Main thread only.
#pragma once

#include <cstdint>

class Instance;

// A room's list of instances, linked through the instances' own links; an instance sits in at most
// one such list.
struct InstanceList
{
    Instance* first = nullptr;
    Instance* last = nullptr;
    int32_t count = 0;

    void Append(Instance* instance);
    void Prepend(Instance* instance);
    // True when the instance is in this list (a constant-time test of its links).
    bool Contains(const Instance* instance) const;
    // Unlinks the instance; false when it is not in this list.
    bool Remove(Instance* instance);
};

// An array of instance pointers, each at most once; room for 32 at first, doubling when full.
struct InstancePendingList
{
    Instance** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    // Appends unless present.
    void Add(Instance* instance);
    bool Contains(const Instance* instance) const;
    // Removes the instance, keeping the order of the rest; false when it is not listed.
    bool Remove(Instance* instance);
    void Clear() { count = 0; }
    void Free();
};

struct InstanceListState
{
    InstancePendingList activationChanges;
    InstancePendingList objectChanges;
    InstancePendingList layerChanges;
    int32_t deadCount = 0;
    bool activeListDirty = false;
    bool inactiveListDirty = false;
};
extern InstanceListState g_InstanceLists;

// Called as an instance's memory goes: out of the activation list (and, while that list is not
// empty, out of the current room's lists), then out of the layer-change and object-change lists.
// Inline up to the lists' counts: most instances leave while all three are empty.
inline void Run_ForgetInstance(Instance* instance);
// Run_ForgetInstance's work on the lists, when one of them is not empty.
void Run_ForgetListedInstance(Instance* instance);
// Frees the pending lists and zeroes the count and the dirty bytes.
void InstanceLists_Free();
// Zeroes the dead count and the dirty bytes (the pending lists stay).
void InstanceLists_ClearMarks();

inline void Run_ForgetInstance(Instance* instance)
{
    InstanceListState& s = g_InstanceLists;
    // Neither activation snapshot may keep the instance once its memory goes.
    s.activeListDirty = s.inactiveListDirty = true;
    if ((s.activationChanges.count | s.layerChanges.count | s.objectChanges.count) != 0)
        Run_ForgetListedInstance(instance);
}
