#include "Instance/Instance.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QF_INSTANCE_BLOCK_POISON(p)                                                                                \
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(p) + sizeof(void*), sizeof(Instance) - sizeof(void*))
#define QF_INSTANCE_BLOCK_UNPOISON(p)                                                                              \
    ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(p) + sizeof(void*), sizeof(Instance) - sizeof(void*))
#else
#define QF_INSTANCE_BLOCK_POISON(p)
#define QF_INSTANCE_BLOCK_UNPOISON(p)
#endif

#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Prototype.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_World.h"
#include "Platform/Assert.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Code/GC_Bookkeeping.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Animation/SkeletonAnimation_Class.h"

int64_t g_InstanceCreationCounter = 0;

namespace
{
const bool kInstanceTargetHooksInstalled = (Instance_InstallTargetHooks(), true);
} // namespace

namespace
{
// The instance whose FreeMembers is deleting it, having taken it out of everything already.
thread_local Instance* t_instanceFreedByMembers = nullptr;

// The object whose instance lists hold each instance (null: none). An object change leaves the
// instance in its old object's lists until the next list update.
void LeaveInstanceObjectLists(Instance* instance, CObject*& listed)
{
    if (listed == nullptr) return;
    listed->RemoveInstance(instance);
    listed = nullptr;
}

void SetInstanceFlag(Instance* instance, uint32_t flag, bool on)
{
    if (on)
        instance->m_instanceFlags |= flag;
    else
        instance->m_instanceFlags &= ~flag;
}

// Solid from the object: solid sets the flag and marks the box; otherwise the instance leaves its
// collision tree unless something keeps its object's instances there.
void ApplyInstanceSolidity(Instance* instance, const CObject* object)
{
    if ((object->m_flags & OBJECT_SOLID) != 0)
    {
        instance->m_instanceFlags |= INSTANCE_SOLID | INSTANCE_BBOX_DIRTY;
        Instance_QueueCollisionUpdate(instance);
        return;
    }
    instance->m_instanceFlags &= ~INSTANCE_SOLID;
    if (!g_CollisionAllTargets && (object->m_flags & (OBJECT_COLLISION | OBJECT_COLLISION_TARGET)) == 0)
        CollisionTree_Remove(instance);
}

// SetObjectIndex for the constructor: a new instance is on no object's lists and in no collision
// tree or list yet, so there is nothing to leave, and the object's flags go into the instance's in
// one store. Its collision update is queued once, at the end (a second push of the same links puts
// them where the first did, at the head of their lists), and only when the queue takes it: an
// instance that is not solid, of an object without collisions, goes on neither list.
void LinkNewInstanceToObject(Instance* instance, int32_t objectIndex, bool joinLists)
{
    instance->m_objectIndex = objectIndex == -1 ? 0 : objectIndex;
    CObject* object = Object_Get(objectIndex);
    instance->objectRecord = object;
    if (object == nullptr) return;
    if (joinLists)
    {
        object->AddInstance(instance);
        instance->listedObject = object;
    }
    instance->mask_index = object->m_maskIndex;
    instance->depth = static_cast<float>(object->m_depth);
    const int32_t objectFlags = object->m_flags;
    uint32_t flags = instance->m_instanceFlags & ~(INSTANCE_SOLID | INSTANCE_VISIBLE | INSTANCE_PERSISTENT |
                                                    INSTANCE_MANAGED);
    if ((objectFlags & OBJECT_SOLID) != 0) flags |= INSTANCE_SOLID;
    if ((objectFlags & OBJECT_VISIBLE) != 0) flags |= INSTANCE_VISIBLE;
    if ((objectFlags & OBJECT_PERSISTENT) != 0) flags |= INSTANCE_PERSISTENT;
    if ((objectFlags & OBJECT_MANAGED) != 0) flags |= INSTANCE_MANAGED;
    instance->m_instanceFlags = flags | INSTANCE_BBOX_DIRTY;
    instance->SetSpriteIndex(object->m_spriteIndex);
    if ((objectFlags & (OBJECT_COLLISION | OBJECT_COLLISION_TARGET)) != 0 || (flags & INSTANCE_SOLID) != 0)
        Instance_QueueCollisionUpdate(instance);
}

void MarkBothListsDirty()
{
    g_InstanceLists.activeListDirty = true;
    g_InstanceLists.inactiveListDirty = true;
}

// Most instances have neither skeleton: no call then.
void FreeInstanceSkeletons(Instance* instance)
{
    if (instance->skeleton != nullptr)
    {
        CSkeletonInstance::Destroy(instance->skeleton);
        instance->skeleton = nullptr;
    }
    if (instance->maskSkeleton != nullptr)
    {
        CSkeletonInstance::Destroy(instance->maskSkeleton);
        instance->maskSkeleton = nullptr;
    }
}
} // namespace

namespace
{
// Blocks of freed instances, linked through their first word, for the next instances. Main thread
// only, like the instances. Under the address sanitizer a kept block is poisoned past its link, so
// that a use of a freed instance is still reported and the leak check still follows the links.
struct InstanceBlockCache
{
    void* head = nullptr;
    int32_t count = 0;
};
InstanceBlockCache g_instanceBlocks;

// New instance blocks start on a cache line.
constexpr size_t kInstanceBlockAlignment = 64;
// The record fills nine whole lines: a field added where it opens a gap costs every instance a tenth
// line to build and to free.
static_assert(sizeof(Instance) <= 9 * kInstanceBlockAlignment, "an instance record takes more than nine cache lines");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(Instance, m_instanceFlags) % kInstanceBlockAlignment == 0,
              "the fields the walks read start a line");
static_assert((offsetof(Instance, collisionLinks) + sizeof(Instance::collisionLinks) - 1) / kInstanceBlockAlignment -
                      offsetof(Instance, collisionTree) / kInstanceBlockAlignment ==
                  1,
              "a destroy's fields after the alarms take more than two lines");
#pragma GCC diagnostic pop

void ReleaseInstanceBlocks()
{
    while (void* block = g_instanceBlocks.head)
    {
        QF_INSTANCE_BLOCK_UNPOISON(block);
        std::memcpy(&g_instanceBlocks.head, block, sizeof(void*));
        QFLObject::operator delete(block);
    }
    g_instanceBlocks.count = 0;
}
} // namespace

void* Instance::operator new(size_t size)
{
    void* block = g_instanceBlocks.head;
    if (block != nullptr && size == sizeof(Instance) && Quillfire_IsMainThread())
    {
        QF_INSTANCE_BLOCK_UNPOISON(block);
        std::memcpy(&g_instanceBlocks.head, block, sizeof(void*));
        --g_instanceBlocks.count;
        // The next kept block comes into the cache while this instance is built.
        if (g_instanceBlocks.head != nullptr) Instance_PrefetchBlock(g_instanceBlocks.head);
        return block;
    }
    // A new block starts on a cache line, so that the fields the walks read of every instance (the
    // 48 bytes from the flags on) lie in one line and the record takes nine lines, not ten.
    void* fresh = MemoryManager::AllocateAligned(size, kInstanceBlockAlignment, __FILE__, __LINE__);
    return fresh != nullptr ? std::memset(fresh, 0, size) : nullptr;
}

void Instance::operator delete(void* p)
{
    if (p != nullptr && Quillfire_IsMainThread())
    {
        std::memcpy(p, &g_instanceBlocks.head, sizeof(void*));
        QF_INSTANCE_BLOCK_POISON(p);
        g_instanceBlocks.head = p;
        ++g_instanceBlocks.count;
        return;
    }
    QFLObject::operator delete(p);
}

int32_t Instance_KeptBlockCount()
{
    return g_instanceBlocks.count;
}

Instance::Instance(int32_t id, int32_t objectIndex, bool joinLists, float px, float py)
    : QFLObject(0, VALUE_UNSET)
{
    creationStamp = g_InstanceCreationCounter;
    // The active snapshot must not miss an instance created after its last rebuild.
    g_InstanceLists.activeListDirty = true;
    std::fill(std::begin(alarm), std::end(alarm), -1);
#pragma GCC unroll 3
    for (InstanceListLink& link : collisionLinks)
        link = InstanceListLink{&link, &link, nullptr};
    // Set before the first call, so that the compiler drops the fields' initial stores.
    m_id = id;
    x = xstart = xprevious = px;
    y = ystart = yprevious = py;
    m_objectKind = OBJECT_KIND_INSTANCE;
    m_className = "instance";
    LinkNewInstanceToObject(this, objectIndex, joinLists);
    m_prototype = Instance_GetPrototype();
    Register();
    GC_WriteBarrier(this, m_prototype);
    idMapNode = InstanceIdMap_Add(id, this);
}

Instance::~Instance()
{
    // A root left behind would point at freed memory (an instance that is no root is left alone).
    GC_RemovePlacedRoot(RootPlace());
    if (t_instanceFreedByMembers == this)
        t_instanceFreedByMembers = nullptr;
    else
        Free();
    QF_ASSERT(!CollisionTree_Holds(this));
    delete pathState;
    pathState = nullptr;
    sequence_instance = nullptr;
    // QFLObject::Free unregistered it already, unless the instance is deleted directly.
    if (m_gcIndex >= 0) Unregister();
}

void Instance::LeaveIdMap()
{
    InstanceIdMap_RemoveNode(idMapNode);
    idMapNode = nullptr;
}

void Instance::EnterIdMap()
{
    if (idMapNode != nullptr) return;
    idMapNode = InstanceIdMap_Add(m_id, this);
}

bool Instance::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    if (sequence_instance != nullptr) GC_MarkDirty(sequence_instance, 0);
    return true;
}

void Instance::FreeMembers(bool)
{
    DetachWeakRefs();
    // DetachWeakRefs took the instance out of every list and table: the destructor need not search
    // them all again. The destructor releases the members as ClearMembers does, after moving the
    // cell epoch, so that the epoch moves once for the instance; a hash kept for reuse would go
    // with the instance all the same.
    t_instanceFreedByMembers = this;
    delete this;
}

void Instance::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    batch->AddDelete(this);
}

void Instance::DetachWeakRefs()
{
    Free();
    // Most instances have never had a weak reference (no array): no call then.
    if (m_weakRefs.items != nullptr) QFLObject::DetachWeakRefs();
}

// ---- Object link ---------------------------------------------------------------------------------

void Instance::SetObjectIndex(int32_t objectIndex, bool joinLists)
{
    m_objectIndex = objectIndex == -1 ? 0 : objectIndex;
    LeaveInstanceObjectLists(this, listedObject);
    CObject* object = Object_Get(objectIndex);
    objectRecord = object;
    if (object == nullptr) return;
    if (joinLists)
    {
        object->AddInstance(this);
        listedObject = object;
    }
    mask_index = object->m_maskIndex;
    depth = static_cast<float>(object->m_depth);
    ApplyInstanceSolidity(this, object);
    SetInstanceFlag(this, INSTANCE_VISIBLE, (object->m_flags & OBJECT_VISIBLE) != 0);
    SetInstanceFlag(this, INSTANCE_PERSISTENT, (object->m_flags & OBJECT_PERSISTENT) != 0);
    SetSpriteIndex(object->m_spriteIndex);
    SetInstanceFlag(this, INSTANCE_MANAGED, (object->m_flags & OBJECT_MANAGED) != 0);
    m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    Instance_QueueCollisionUpdate(this);
}

void Instance::ChangeObject(int32_t objectIndex)
{
    CollisionTree_Remove(this);
    g_InstanceLists.objectChanges.Add(this);
    m_objectIndex = objectIndex;
    m_instanceFlags |= INSTANCE_OBJECT_CHANGE_PENDING;
    if (pendingOldObject == nullptr) pendingOldObject = objectRecord;
    CObject* object = Object_Get(objectIndex);
    objectRecord = object;
    if (object == nullptr) return;
    mask_index = object->m_maskIndex;
    ApplyInstanceSolidity(this, object);
    SetInstanceFlag(this, INSTANCE_VISIBLE, (object->m_flags & OBJECT_VISIBLE) != 0);
    SetInstanceFlag(this, INSTANCE_PERSISTENT, (object->m_flags & OBJECT_PERSISTENT) != 0);
    SetSpriteIndex(object->m_spriteIndex);
    RebuildPhysicsBody(Run_Room);
    m_instanceFlags |= INSTANCE_BBOX_DIRTY;
    Instance_QueueCollisionUpdate(this);
}

void Instance::ApplyObjectChange()
{
    if (pendingOldObject != nullptr && pendingOldObject == listedObject)
        LeaveInstanceObjectLists(this, listedObject);
    pendingOldObject = nullptr;
    LeaveInstanceObjectLists(this, listedObject);
    m_instanceFlags &= ~INSTANCE_OBJECT_CHANGE_PENDING;
    if (objectRecord == nullptr) return;
    objectRecord->AddInstance(this);
    listedObject = objectRecord;
}

void Instance::JoinObjectLists()
{
    if (objectRecord == nullptr || listedObject == objectRecord) return;
    LeaveInstanceObjectLists(this, listedObject);
    objectRecord->AddInstance(this);
    listedObject = objectRecord;
}

void Instance::LeaveObjectLists()
{
    LeaveInstanceObjectLists(this, listedObject);
}

// ---- Activation ----------------------------------------------------------------------------------

void Instance::Activate()
{
    Instance_SettleWithWalks();
    if ((m_instanceFlags & INSTANCE_IN_INACTIVE_LIST) != 0) g_InstanceLists.activationChanges.Add(this);
    const bool was = (m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
    if (was) Instance_QueueCollisionUpdate(this);
    m_instanceFlags &= ~INSTANCE_DEACTIVATED;
    if (was) MarkBothListsDirty();
}

void Instance::Deactivate()
{
    Instance_SettleWithWalks();
    if ((m_instanceFlags & INSTANCE_IN_INACTIVE_LIST) == 0) g_InstanceLists.activationChanges.Add(this);
    const bool was = (m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
    m_instanceFlags |= INSTANCE_DEACTIVATED;
    if (!was)
    {
        CollisionTree_Remove(this);
        MarkBothListsDirty();
    }
}

void Instance::SetDeactivated(bool deactivated)
{
    const bool was = (m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
    if (was == deactivated) return;
    Instance_SettleWithWalks();
    if (!deactivated) Instance_QueueCollisionUpdate(this);
    SetInstanceFlag(this, INSTANCE_DEACTIVATED, deactivated);
    MarkBothListsDirty();
}

// ---- Copying -------------------------------------------------------------------------------------

void Instance::CopyFrom(const Instance* source, bool joinLists)
{
    LeaveInstanceObjectLists(this, listedObject);
    skeletonFrameCount = -1;
    m_id = source->m_id;
    sprite_index = source->sprite_index;
    std::copy(std::begin(source->sequenceFrame), std::end(source->sequenceFrame), std::begin(sequenceFrame));
    image_index = source->image_index;
    pendingFrameAdvance = source->pendingFrameAdvance;
    image_speed = source->image_speed;
    image_xscale = source->image_xscale;
    image_yscale = source->image_yscale;
    image_angle = source->image_angle;
    image_alpha = source->image_alpha;
    image_blend = source->image_blend;
    mask_index = source->mask_index;
    depth = source->depth;
    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravity_direction = source->gravity_direction;
    gravity = source->gravity;
    hspeed = source->hspeed;
    vspeed = source->vspeed;
    SetInstanceFlag(this, INSTANCE_BBOX_DIRTY, (source->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0);
    if ((m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Instance_QueueCollisionUpdate(this);
    std::copy(std::begin(source->bbox), std::end(source->bbox), std::begin(bbox));
    m_objectIndex = source->m_objectIndex;
    objectRecord = source->objectRecord;
    if (joinLists) JoinObjectLists();
    std::copy(std::begin(source->alarm), std::end(source->alarm), std::begin(alarm));

    if (source->m_members != nullptr)
    {
        ClearMembers(false, nullptr);
        for (int32_t i = 0; i < source->m_members->capacity; ++i)
        {
            const QFLMemberEntry& e = source->m_members->entries[i];
            if (e.hash == 0 || e.cell == nullptr) continue;
            RValue* cell = GetOrCreateMember(static_cast<int32_t>(e.slot));
            *cell = *e.cell;
            if ((cell->kind & KIND_MASK) == VALUE_OBJECT && cell->pObj != nullptr)
                GC_WriteBarrier(this, cell->pObj);
        }
    }

    // The list memberships are this instance's own, whatever the source's flags say.
    constexpr uint32_t kOwnFlags =
        INSTANCE_IN_TREE | INSTANCE_IN_INACTIVE_LIST | INSTANCE_OBJECT_CHANGE_PENDING;
    Instance_SettleWithWalks();
    m_instanceFlags = (source->m_instanceFlags & ~kOwnFlags) | (m_instanceFlags & kOwnFlags);
    if (source->pathState != nullptr)
    {
        InstancePathState* state = EnsurePathState();
        *state = *source->pathState;
        state->path_position = std::clamp(state->path_position, 0.0f, 1.0f);
    }
    FreeInstanceSkeletons(this);
    if (source->skeleton != nullptr) skeleton = source->skeleton->Clone();
    if (source->maskSkeleton != nullptr) maskSkeleton = source->maskSkeleton->Clone();
    layer = source->layer;
}

// ---- Alarms and path state -----------------------------------------------------------------------

int32_t Instance::GetAlarm(int32_t n) const
{
    return n >= 0 && n < INSTANCE_ALARM_COUNT ? alarm[n] : -1;
}

void Instance::SetAlarm(int32_t n, int32_t value)
{
    if (n >= 0 && n < INSTANCE_ALARM_COUNT) alarm[n] = value;
}

InstancePathState* Instance::EnsurePathState()
{
    if (pathState == nullptr) pathState = new InstancePathState();
    return pathState;
}

void Instance::SetPathIndex(int32_t index)
{
    EnsurePathState()->path_index = index;
}

void Instance::SetPathPosition(float t)
{
    EnsurePathState()->path_position = std::clamp(t, 0.0f, 1.0f);
}

void Instance::SetPathPositionPrevious(float t)
{
    EnsurePathState()->path_positionprevious = std::clamp(t, 0.0f, 1.0f);
}

// ---- Leaving the engine's lists ------------------------------------------------------------------

void Instance::Unlink()
{
    Run_ForgetInstance(this);
    CollisionTree_Remove(this);
    LeaveInstanceObjectLists(this, listedObject);
    if (pendingOldObject != nullptr) pendingOldObject = nullptr;
}

void Instance::Free()
{
    Instance_PrefetchForDestroy(this);
    Run_ForgetInstance(this);
    if (g_InstanceLists.activationChanges.count != 0) g_InstanceLists.activationChanges.Remove(this);
    if (Run_Room != nullptr) Run_Room->RemoveInstanceFromLists(this);
    if (physicsObject != nullptr) PhysicsWorld_DeleteBody(this);
    CollisionTree_Remove(this);
    LeaveInstanceObjectLists(this, listedObject);
    FreeInstanceSkeletons(this);
    LeaveIdMap();
}

// ---- Queries -------------------------------------------------------------------------------------

bool Instance_IsOfObject(const Instance* instance, int32_t objectIndex)
{
    const CObject* o = instance->objectRecord;
    for (int32_t steps = 0; o != nullptr && steps <= Object_Count; ++steps, o = o->m_pParent)
        if (o->m_index == objectIndex) return true;
    return false;
}

const char* Instance_ObjectName(const Instance* instance)
{
    return instance->objectRecord != nullptr && instance->objectRecord->m_pName != nullptr
               ? instance->objectRecord->m_pName
               : "<undefined>";
}

void Instances_FreeAll()
{
    std::vector<QFLObject*> all;
    InstanceIdMap_ForEach([&](QFLObject* object) { all.push_back(object); });
    for (QFLObject* object : all)
        if (Instance* instance = Instance_From(object))
        {
            instance->QFLObject::DetachWeakRefs();
            // A remembered instance leaves the collector's remembered sets, which outlive the game:
            // the next game's first pass would read it there.
            if ((instance->m_flags & OBJECT_FLAG_REMEMBERED) != 0) GC_RemoveObject(instance);
            delete instance;
        }
    InstanceIdMap_Clear();
    ReleaseInstanceBlocks();
}
