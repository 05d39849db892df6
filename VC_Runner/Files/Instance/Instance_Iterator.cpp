#include "Instance/Instance_Iterator.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <vector>

#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Object/JS_Object.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Variable/Variable_Access.h"

namespace
{
constexpr int32_t kIterSingle = -1;
constexpr int32_t kIterActive = -2;
constexpr int32_t kIterObject = 0;
constexpr int32_t kIterObjectChanges = 1;
constexpr int32_t kIterActivations = 2;
constexpr int32_t kIterInactive = 3;
constexpr int32_t kIterDone = 4;
constexpr int32_t kTargetFirstId = 100000;
} // namespace

const SLinkedList<Instance> InstanceIterator::kNoList;

void InstanceIterator::Init(int32_t t, QFLObject* self, QFLObject* other, bool deactivated)
{
    walk = SLinkedList<Instance>::Walk();
    LeaveList();
    inactiveCursor = nullptr;
    object = nullptr;
    single = nullptr;
    target = t;
    includeDeactivated = deactivated;
    state = kIterSingle;
    index = 0;
    switch (t)
    {
        case -5:
            single = g_pGlobal;
            return;
        case -3:
            if (Run_Room != nullptr)
            {
                walk.item = Run_Room->m_activeInstances.first;
                state = kIterActive;
            }
            return;
        case -2:
            single = other;
            return;
        case -1:
            single = self;
            return;
        default:
            break;
    }
    if (t >= kTargetFirstId)
    {
        single = InstanceIdMap_Find(t);
        return;
    }
    state = kIterObject;
    object = Object_Get(t);
    if (object == nullptr)
    {
        state = kIterDone;
        return;
    }
    list = &object->m_instancesAndDescendants;
    list->StartWalk(&walk);
    if (walk.node == nullptr || walk.item == nullptr)
    {
        state = kIterObjectChanges;
        LeaveList();
        return;
    }
    TrustArray();
}

void InstanceIterator::TrustArray()
{
    if (walk.removals == list->removals && walk.place < list->ordered)
    {
        entryOffset = static_cast<size_t>(walk.place) * sizeof(Entry);
        trustedEnd = static_cast<size_t>(list->ordered) * sizeof(Entry);
    }
    else
    {
        entryOffset = trustedEnd = 0;
    }
}

QFLObject* InstanceIterator::CurrentSlow(Position at)
{
    Hold(at);
    return CurrentHeld();
}

InstanceIterator::Position InstanceIterator::NextSlow(Position at)
{
    Hold(at);
    NextHeld();
    return Held();
}

QFLObject* InstanceIterator::CurrentHeld()
{
    switch (state)
    {
        case kIterSingle:
            return single;
        case kIterActive:
            return walk.item;
        case kIterObject:
            return walk.node != nullptr ? list->WalkItem(walk) : nullptr;
        default:
            break;
    }
    if (state == kIterObjectChanges)
    {
        const InstancePendingList& list = g_InstanceLists.objectChanges;
        for (; index < list.count; ++index)
            if (Instance_IsOfObject(list.items[index], target)) return list.items[index];
        state = kIterActivations;
        index = 0;
    }
    if (state == kIterActivations)
    {
        const InstancePendingList& list = g_InstanceLists.activationChanges;
        for (; index < list.count; ++index)
        {
            Instance* i = list.items[index];
            if ((i->m_instanceFlags & INSTANCE_IN_INACTIVE_LIST) != 0 && Instance_IsOfObject(i, target))
                return i;
        }
        state = kIterInactive;
        index = 0;
    }
    if (state == kIterInactive)
    {
        if (!includeDeactivated || Run_Room == nullptr) return nullptr;
        if (index == 0)
        {
            inactiveCursor = Run_Room->m_inactiveInstances.first;
            index = 1;
        }
        while (inactiveCursor != nullptr && !Instance_IsOfObject(inactiveCursor, target))
            inactiveCursor = inactiveCursor->nextActive;
        return inactiveCursor;
    }
    return nullptr;
}

void InstanceIterator::NextHeld()
{
    switch (state)
    {
        case kIterSingle:
            single = nullptr;
            break;
        case kIterActive:
            if (walk.item != nullptr) walk.item = walk.item->nextActive;
            break;
        case kIterObject:
            // The steps through trusted entries kept the place in entryOffset alone.
            if (trustedEnd != 0) walk.place = static_cast<int32_t>(entryOffset / sizeof(Entry));
            if (walk.node != nullptr) list->StepWalk(&walk);
            if (walk.node == nullptr || walk.item == nullptr)
            {
                state = kIterObjectChanges;
                index = 0;
                LeaveList();
                break;
            }
            TrustArray();
            break;
        case kIterObjectChanges:
            if (++index >= g_InstanceLists.objectChanges.count)
            {
                state = kIterActivations;
                index = 0;
            }
            break;
        case kIterActivations:
            if (++index >= g_InstanceLists.activationChanges.count)
            {
                state = kIterInactive;
                index = 0;
            }
            break;
        case kIterInactive:
            if (inactiveCursor != nullptr) inactiveCursor = inactiveCursor->nextActive;
            break;
        default:
            break;
    }
}

namespace
{
// The lists of listed instances of the walks under way, one per nesting level (a visit may walk
// again), kept from walk to walk so that a walk allocates nothing once they have grown.
class WalkListedScope
{
  public:
    WalkListedScope()
    {
        if (Lists().size() <= Depth()) Lists().push_back(std::make_unique<std::vector<QFLObject*>>());
        m_list = Lists()[Depth()].get();
        m_list->clear();
        ++Depth();
    }
    ~WalkListedScope() { --Depth(); }
    WalkListedScope(const WalkListedScope&) = delete;
    WalkListedScope& operator=(const WalkListedScope&) = delete;
    std::vector<QFLObject*>& List() { return *m_list; }

  private:
    static std::vector<std::unique_ptr<std::vector<QFLObject*>>>& Lists()
    {
        static std::vector<std::unique_ptr<std::vector<QFLObject*>>> lists;
        return lists;
    }
    static size_t& Depth()
    {
        static size_t depth = 0;
        return depth;
    }
    std::vector<QFLObject*>* m_list;
};

// Steps on before visiting, so the visit may change the instance it is given. An instance of the
// object's list that a pending list repeats is found by a binary search of the listed ones, sorted
// once the pending lists are reached: a with over many instances while many are being activated (a
// pool handing out its parked instances) would otherwise compare each pending one with every
// listed one.
template <typename Visit> void WalkTargetInstancesWith(int32_t target, bool activations, Visit&& visit)
{
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(target, nullptr, nullptr, false);
    // An object's listed instances, which the pending lists may repeat.
    WalkListedScope scope;
    std::vector<QFLObject*>& listed = scope.List();
    bool listedSorted = false;
    for (QFLObject* o = it.Current(at); o != nullptr; o = it.Current(at))
    {
        const int32_t from = it.state == kIterObjectChanges ? 1 : it.state == kIterActivations ? 2 : 0;
        if (from == 2 && !activations) return;
        it.Next(&at);
        if (it.state != kIterActive && target >= 0)
        {
            if (from == 0)
                listed.push_back(o);
            else
            {
                if (!listedSorted) std::sort(listed.begin(), listed.end()), listedSorted = true;
                if (std::binary_search(listed.begin(), listed.end(), o)) continue;
            }
        }
        if (!visit(o, from)) return;
    }
}

void WalkTargetInstances(int32_t target, bool activations, bool (*visit)(QFLObject*, int32_t, void*),
                         void* context)
{
    WalkTargetInstancesWith(target, activations,
                            [&](QFLObject* o, int32_t from) { return visit(o, from, context); });
}

bool UsableInstance(const QFLObject* o)
{
    return (static_cast<const Instance*>(o)->m_instanceFlags & INSTANCE_SKIP_MASK) == 0;
}
bool LiveInstance(const QFLObject* o)
{
    return (static_cast<const Instance*>(o)->m_instanceFlags & (INSTANCE_DEAD | INSTANCE_DEFERRED_DESTROY)) ==
           0;
}
bool ActiveInstance(const QFLObject* o)
{
    constexpr uint32_t mask =
        INSTANCE_DEFERRED_DESTROY | INSTANCE_CREATED | INSTANCE_DEACTIVATED | INSTANCE_DEAD;
    return (static_cast<const Instance*>(o)->m_instanceFlags & mask) == INSTANCE_CREATED;
}
// The walk of `with`: the active instances, in the walk's order, without a call per instance.
void CollectActiveInstances(int32_t target, std::vector<QFLObject*>* out)
{
    WalkTargetInstancesWith(target, true,
                            [out](QFLObject* o, int32_t)
                            {
                                if (o->m_objectKind == OBJECT_KIND_INSTANCE && ActiveInstance(o)) out->push_back(o);
                                return true;
                            });
}

// What `with` visits: an instance that ActiveInstance accepts.
bool VisitedByWith(const Instance* i)
{
    return i->m_objectKind == OBJECT_KIND_INSTANCE && ActiveInstance(i);
}

// True when the instance is in the object's list of its own and its descendants' instances: the
// object it is listed under is the object or a descendant of it.
bool ListedUnder(const Instance* instance, const CObject* object)
{
    int32_t steps = 0;
    for (const CObject* o = instance->listedObject; o != nullptr && steps <= Object_Count; o = o->m_pParent, ++steps)
        if (o == object) return true;
    return false;
}

// The pending lists' part of an object's walk goes into the list, in the walk's order: the instances
// changing into the object, then those being activated, leaving out those of the object's own list.
void StartWithWalk(int32_t target, VariableWithWalk* walk)
{
    walk->cursor = nullptr;
    if (target == VARIABLE_TARGET_ALL)
    {
        if (Run_Room == nullptr) return;
        walk->roomList = true;
        walk->cursor = Run_Room->m_activeInstances.last;
        return;
    }
    CObject* object = Object_Get(target);
    if (object == nullptr) return;
    const InstancePendingList& changes = g_InstanceLists.objectChanges;
    for (int32_t n = 0; n < changes.count; ++n)
    {
        Instance* i = changes.items[n];
        assert(ListedUnder(i, object) == object->m_instancesAndDescendants.Contains(i));
        if (Instance_IsOfObject(i, target) && !ListedUnder(i, object) && VisitedByWith(i)) walk->list->push_back(i);
    }
    const InstancePendingList& activations = g_InstanceLists.activationChanges;
    for (int32_t n = 0; n < activations.count; ++n)
    {
        Instance* i = activations.items[n];
        assert(ListedUnder(i, object) == object->m_instancesAndDescendants.Contains(i));
        if ((i->m_instanceFlags & INSTANCE_IN_INACTIVE_LIST) != 0 && Instance_IsOfObject(i, target) &&
            !ListedUnder(i, object) && VisitedByWith(i))
            walk->list->push_back(i);
    }
    walk->roomList = false;
    walk->cursor = object->m_instancesAndDescendants.last;
}

bool WithWalkGivesNothing(int32_t objectIndex)
{
    const CObject* object = Object_Get(objectIndex);
    return object == nullptr ||
           (object->m_instancesAndDescendants.last == nullptr && g_InstanceLists.objectChanges.count == 0 &&
            g_InstanceLists.activationChanges.count == 0);
}

QFLObject* NextWithInstance(VariableWithWalk* walk)
{
    if (walk->roomList)
    {
        for (Instance* i = static_cast<Instance*>(walk->cursor); i != nullptr; i = i->prevActive)
            if (VisitedByWith(i))
            {
                walk->cursor = i->prevActive;
                return i;
            }
    }
    else
    {
        using Node = SLinkedList<Instance>::Node;
        for (Node* node = static_cast<Node*>(walk->cursor); node != nullptr; node = node->prev)
        {
            assert(node->item != nullptr);
            if (VisitedByWith(node->item))
            {
                walk->cursor = node->prev;
                return node->item;
            }
        }
    }
    walk->cursor = nullptr;
    return nullptr;
}

int32_t InstanceObjectIndex(const QFLObject* o)
{
    return static_cast<const Instance*>(o)->m_objectIndex;
}
int32_t InstanceIdOf(const QFLObject* o)
{
    return static_cast<const Instance*>(o)->m_id;
}
float InstanceDepth(const QFLObject* o)
{
    return static_cast<const Instance*>(o)->depth;
}
const char* InstanceObjectName(const QFLObject* o)
{
    const Instance* instance = static_cast<const Instance*>(o);
    return instance->objectRecord != nullptr ? Instance_ObjectName(instance) : nullptr;
}
const char* ObjectNameOrNull(int32_t objectIndex)
{
    return Object_Exists(objectIndex) ? Object_GetName(objectIndex) : nullptr;
}
bool CurrentRoomExists()
{
    return Run_Room != nullptr;
}
} // namespace

void Instance_InstallTargetHooks()
{
    Variable_InstallInstanceHooks({WalkTargetInstances, CollectActiveInstances, UsableInstance, LiveInstance,
                                   ActiveInstance, InstanceObjectIndex, InstanceIdOf, InstanceDepth,
                                   InstanceObjectName, ObjectNameOrNull, CurrentRoomExists, StartWithWalk,
                                   NextWithInstance, WithWalkGivesNothing});
}

void Instance_SettleWithWalksNow()
{
    while (VariableWithWalk* walk = g_VariableWithWalks)
    {
        // The rest of the cursor's list, in the order it is handed out, goes after what the list
        // still holds: list = [to come..., rest...] reversed in two steps into [rest reversed, to
        // come], handed out from the back as before.
        std::vector<QFLObject*>& list = *walk->list;
        list.resize(walk->left);
        while (walk->cursor != nullptr)
            if (QFLObject* next = NextWithInstance(walk)) list.push_back(next);
        std::reverse(list.begin(), list.end());
        std::reverse(list.end() - static_cast<std::ptrdiff_t>(walk->left), list.end());
        walk->left = list.size();
        Variable_UnlinkWithWalk(walk);
    }
}
