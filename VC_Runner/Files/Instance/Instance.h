// The instance record: one live copy of a game object in the running room, a collected script
// object of kind 1 whose member hash holds the game's instance variables, extended with the engine
// fields the instance built-in variables read and write. Construction, the link to the object,
// object changes, activation, copying, alarms and the path and timeline state; sprite, image and
// bounding box (Instance_Image.cpp), motion and paths (Instance_Motion.cpp) and the saved-game record
// (Instance_Serialise.cpp). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Object/QFLObject.h"

class CObject;
class CSkeletonInstance;
class PhysicsObject;
class IBuffer;

// Instance flags.
constexpr uint32_t INSTANCE_DEAD = 0x1;
constexpr uint32_t INSTANCE_DEACTIVATED = 0x2;
constexpr uint32_t INSTANCE_CREATED = 0x4;
constexpr uint32_t INSTANCE_BBOX_DIRTY = 0x8;
constexpr uint32_t INSTANCE_VISIBLE = 0x10;
constexpr uint32_t INSTANCE_SOLID = 0x20;
constexpr uint32_t INSTANCE_PERSISTENT = 0x40;
constexpr uint32_t INSTANCE_DESTROY_STARTED = 0x80;
constexpr uint32_t INSTANCE_ROOM_START_PENDING = 0x100;
constexpr uint32_t INSTANCE_PRECISE = 0x200;
constexpr uint32_t INSTANCE_ON_LAYER = 0x400;
constexpr uint32_t INSTANCE_TIMELINE_RUNNING = 0x800;
constexpr uint32_t INSTANCE_TIMELINE_LOOP = 0x1000;
constexpr uint32_t INSTANCE_OUTSIDE_ROOM = 0x2000;
constexpr uint32_t INSTANCE_UNTRANSFORMED = 0x4000;
constexpr uint32_t INSTANCE_IN_TREE = 0x8000;
constexpr uint32_t INSTANCE_SEQUENCE_OWNED = 0x10000;
constexpr uint32_t INSTANCE_IN_SEQUENCE = 0x20000;
constexpr uint32_t INSTANCE_OBJECT_CHANGE_PENDING = 0x40000;
constexpr uint32_t INSTANCE_IN_INACTIVE_LIST = 0x80000;
constexpr uint32_t INSTANCE_DEFERRED_DESTROY = 0x100000;
constexpr uint32_t INSTANCE_MANAGED = 0x200000;
constexpr uint32_t INSTANCE_DEFERRED_DESTROY_EVENT = 0x400000;
constexpr uint32_t INSTANCE_SEQUENCE_CREATED = 0x800000;
constexpr uint32_t INSTANCE_DRAWN_BY_SEQUENCE = 0x1000000;
constexpr uint32_t INSTANCE_TREE_1 = 0x2000000;
constexpr uint32_t INSTANCE_TREE_2 = 0x4000000;
// Frame passes skip an instance with any of these.
constexpr uint32_t INSTANCE_SKIP_MASK = INSTANCE_DEAD | INSTANCE_DEACTIVATED | INSTANCE_DEFERRED_DESTROY;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;

// The reference type of instance values (an instance id as index).
constexpr int32_t INSTANCE_REF_TYPE = 0x4000001;

// The path and timeline state of an instance, made on first use.
struct InstancePathState
{
    int32_t path_index = -1;
    float path_position = 0;
    float path_positionprevious = 0;
    float path_speed = 0;
    float path_scale = 0;
    float path_orientation = 0;
    int32_t path_endaction = 0; // 0 stop, 1 restart, 2 continue, 3 reverse
    float pathOriginX = 0, pathOriginY = 0;
    int32_t timeline_index = -1;
    float timelinePrevious = 0;
    float timeline_position = 0;
    float timeline_speed = 1;
};

// A link of an instance in one of the collision module's lists: {previous, next, list owner}. A link
// that is on no list points at itself and has no owner. Each of an instance's links joins one list
// only, so a link leads back to its instance by its place in the record.
struct InstanceListLink
{
    InstanceListLink* prev;
    InstanceListLink* next;
    void* owner;
};

// The event pass counter: a new instance takes its value as its creation stamp, and every event
// pass takes a stamp (the value, then the counter moves on), so a pass skips the instances created
// while it runs.
extern int64_t g_InstanceCreationCounter;
inline int64_t Instance_TakePassStamp()
{
    return g_InstanceCreationCounter++;
}

// Final: calls through an instance pointer (its destructor, its detach) need no table.
class Instance final : public QFLObject
{
  public:
    // A new instance of `objectIndex` at (x, y), linked to its object (joining the object's instance
    // lists when asked), registered with the collector and entered in the instance id map under `id`.
    Instance(int32_t id, int32_t objectIndex, bool joinLists = false, float x = 0, float y = 0);
    // Leaves the pending lists, the room's lists, the collision lists, the object's lists and the id
    // map; frees the skeleton and path states and the collector slot.
    ~Instance() override;

    // An instance's block: one that an instance freed on the main thread before, else the memory
    // manager's (cleared). A kept block is not cleared: the constructor sets every field of the
    // record (each has its initial value here, the alarms and links are set in its body), so the
    // old instance's bytes are all overwritten. Main-thread frees keep the block for the next
    // instance (no memory-manager lock, search or system call per instance); the kept blocks go
    // back with Instances_FreeAll.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // Retirement by the collector: the members are released and the instance deleted.
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;
    // The collector's detach: the instance leaves every list (Free) and its weak references lose it.
    void DetachWeakRefs() override;
    // A room roots and unroots its instances one by one: each keeps its place in the collector's
    // list of placed roots.
    int32_t* RootPlace() override { return &rootPlace; }

    // ---- Object link ------------------------------------------------------------------------------
    // Links to object `objectIndex`: leaves the current object's lists, finds the record (none: only
    // the index changes, -1 is stored as 0), joins its lists when asked, and takes its mask, depth,
    // solidity, visibility, persistence, sprite and managed flag.
    void SetObjectIndex(int32_t objectIndex, bool joinLists);
    // instance_change's core: the new object's index, mask, solidity, visibility, persistence and
    // sprite at once; the object lists follow at the next list update (ApplyObjectChange).
    void ChangeObject(int32_t objectIndex);
    void ApplyObjectChange();
    // Joins the current object's lists (leaving others); leaves whatever object's lists hold it.
    void JoinObjectLists();
    void LeaveObjectLists();
    // Leaves the instance id map; enters it again under the instance's id.
    void LeaveIdMap();
    void EnterIdMap();

    // ---- Activation -------------------------------------------------------------------------------
    // The room moves the instance between its active and inactive lists at the next list update.
    void Activate();
    void Deactivate();
    // Sets or clears the deactivated flag only.
    void SetDeactivated(bool deactivated);

    // instance_copy's core: position, motion, image, alarms, variables (values copied as an
    // assignment copies them), flags, path state and layer of `source`; `id` too (the caller puts the
    // copy's own id back).
    void CopyFrom(const Instance* source, bool joinLists);

    // Alarms 0..11; -1 outside, where writes are ignored.
    int32_t GetAlarm(int32_t n) const;
    void SetAlarm(int32_t n, int32_t value);

    // The path and timeline state, made with its defaults when missing.
    InstancePathState* EnsurePathState();
    void SetPathIndex(int32_t index);
    // Clamped to 0..1.
    void SetPathPosition(float t);
    void SetPathPositionPrevious(float t);

    // Leaves the pending lists, the collision lists and the object's lists.
    void Unlink();
    // The collector's detach: what the destructor does to the lists, before collection.
    void Free();

    // ---- Sprite, image and bounding box (Instance_Image.cpp) --------------------------------------
    void SetSpriteIndex(int32_t index);
    void SetMaskIndex(int32_t index);
    float GetImageIndex();
    int32_t GetImageNumber() const;
    void SetImageXScale(float value);
    void SetImageYScale(float value);
    // A NaN raises "Attempting to set image angle to NaN"; when the error returns the value is stored.
    void SetImageAngle(float value);
    void SetImageAlpha(float value);
    void SetImageBlend(uint32_t value);
    // Sets or clears the untransformed flag from the scales, angle, blend and alpha.
    void UpdateUntransformed();
    void SetPosition(float x, float y);
    // The sprite used for collisions: the mask, else the sprite.
    int32_t CollisionSpriteIndex() const;
    CSkeletonInstance* GetSkeletonInstance();
    CSkeletonInstance* GetMaskSkeleton();
    CSkeletonInstance* GetCollisionSkeleton();
    float GetCollisionFrame(bool consume);
    bool IsSkeletonCollision() const;
    // The collision sprite's box turned by image_angle about the position: four corners in order
    // (left-top, right-top, right-bottom, left-bottom of the unturned box), {x0, y0, ..., x3, y3}.
    void GetRotatedCorners(float corners[8]);
    // Recomputes the box when it is out of date (or a skeleton's pose changed).
    void RefreshCollisionBox(bool updateTree);
    // The body of an object that uses physics, from the object's physics shape, in the room's world
    // (nothing when the room has none); the rebuild deletes the current body first.
    void CreatePhysicsShapeFromSprite(class CRoom* room);
    void RebuildPhysicsBody(class CRoom* room);

    // ---- Motion and paths (Instance_Motion.cpp) ---------------------------------------------------
    void SetDirection(float d);
    void SetSpeed(float s);
    void SetHSpeed(float h);
    void SetVSpeed(float v);
    void AddMotion(float direction, float amount);
    void ApplyFrictionAndGravity();
    void StartPath(int32_t path, bool relative, int32_t endAction, float speed, float scale, float orientation);
    // Advances along the path; true when an end was reached while moving.
    bool FollowPath();

    // ---- Saved games (Instance_Serialise.cpp) -----------------------------------------------------
    // Writes the instance's record at the buffer's position (the box recomputed first when out of
    // date). False when the buffer refused a write.
    bool Serialise(IBuffer* buffer);
    // Reads a record into a newly constructed instance. False when the record does not fit the buffer
    // or names what the game does not have (an object, a slot id); the caller then drops the
    // instance.
    bool Deserialise(IBuffer* buffer, bool joinLists);

    // The first field fills the object part's tail, so that the record takes whole cache lines.
    int32_t m_id = 0;
    InstancePathState* pathState = nullptr;
    PhysicsObject* physicsObject = nullptr;
    CSkeletonInstance* skeleton = nullptr;
    QFLObject* sequence_instance = nullptr;
    int32_t m_objectIndex = -1;
    int32_t layer = -1;
    // What the event walks and the mouse phase read of every instance they pass, together in the 48
    // bytes from the flags on, the position that most walks' bodies read after them, and the object
    // record that a store of the position or image reads for the collision flags: the 64 bytes are
    // one cache line of an instance block (which starts on a line).
    uint32_t m_instanceFlags = INSTANCE_DRAWN_BY_SEQUENCE;
    int32_t mask_index = -1;
    float bbox[4] = {0, 0, 0, 0}; // left, top, right, bottom
    int16_t hoverState = 2;
    // The instance's index in the collector's list of placed roots, -1 while it is no root (in the
    // gap the 8-byte fields leave).
    int32_t rootPlace = -1;
    int64_t creationStamp = 0;
    CSkeletonInstance* maskSkeleton = nullptr;
    float x = 0, y = 0;
    CObject* objectRecord = nullptr;
    int32_t sprite_index = -1;
    float sequenceFrame[3] = {0, 0, 1};
    float image_index = 0;
    float pendingFrameAdvance = 0;
    float image_speed = 1;
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0;
    float image_alpha = 1;
    uint32_t image_blend = 0xFFFFFF;
    float xstart = 0, ystart = 0;
    float xprevious = 0, yprevious = 0;
    float direction = 0;
    float speed = 0;
    float friction = 0;
    float gravity_direction = 270;
    float gravity = 0;
    float hspeed = 0, vspeed = 0;
    int32_t alarm[INSTANCE_ALARM_COUNT];
    // What a destroy reads and writes past the flags, from here to the links' end: two whole lines
    // after the alarms. The fields after the links are none of a destroy's.
    // The collision tree (class 0..2) that holds the instance's entry, -1 when none does; the entry
    // leaves that tree even after a layer move changed the instance's class.
    int32_t collisionTree = -1;
    // This instance's node in the instance id map (null once it left the map).
    void* idMapNode = nullptr;
    CObject* pendingOldObject = nullptr;
    // The object whose instance lists hold the instance; null when none does.
    CObject* listedObject = nullptr;
    Instance* nextActive = nullptr;
    Instance* prevActive = nullptr;
    // The pending-update list, the moved list, and a third link for the collision module.
    InstanceListLink collisionLinks[3];
    float skeletonFrameCount = -1;
    int32_t collisionStamp = -1;
    float depth = 0;
    int64_t deferredDestroyFrame = -1;
};

// The instance behind an object pointer: null unless it is one (object kind 1).
inline Instance* Instance_From(QFLObject* object)
{
    return object != nullptr && object->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<Instance*>(object)
                                                                             : nullptr;
}
// True for an instance created during the pass that took `passStamp`.
inline bool Instance_CreatedDuringPass(const Instance* instance, int64_t passStamp);

// True when the instance's object or one of its ancestors has index `objectIndex`.
bool Instance_IsOfObject(const Instance* instance, int32_t objectIndex);
// The object's name for an instance's messages: its object name, "<undefined>" without a record.
const char* Instance_ObjectName(const Instance* instance);

// The bounding box (Instance_Image.cpp): recomputed from the collision sprite, the position, the
// scales and the angle; with `updateTree` the collision tree follows. A NaN or infinite edge raises
// the invalid-bound error and leaves the tree alone.
void Compute_BoundingBox(Instance* instance, bool updateTree);

// Asks for every cache line of an instance's block ahead of its use: building or freeing an
// instance writes or reads nearly all of its lines one after the other, each a miss of its own
// when the instances outnumber the cache. A prefetch never faults, so any pointer may be given.
inline void Instance_PrefetchBlock(const void* block)
{
    const char* first = static_cast<const char*>(block);
#pragma GCC unroll 16
    for (size_t offset = 0; offset < sizeof(Instance); offset += 64)
        __builtin_prefetch(first + offset, 1);
    __builtin_prefetch(first + sizeof(Instance) - 1, 1);
}

namespace instance_detail
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Where in the record lie the fields a destroy reads or writes: the object part's three lines, the
// object index and layer, the flags, the lists, the links' owners, the collision tree and the id-map
// node.
inline constexpr size_t kDestroyFieldOffsets[] = {
    0,
    64,
    128,
    offsetof(Instance, m_objectIndex),
    offsetof(Instance, m_instanceFlags),
    offsetof(Instance, layer),
    offsetof(Instance, listedObject),
    offsetof(Instance, nextActive),
    offsetof(Instance, prevActive),
    offsetof(Instance, collisionLinks) + 0 * sizeof(InstanceListLink) + offsetof(InstanceListLink, owner),
    offsetof(Instance, collisionLinks) + 1 * sizeof(InstanceListLink) + offsetof(InstanceListLink, owner),
    offsetof(Instance, collisionLinks) + 2 * sizeof(InstanceListLink) + offsetof(InstanceListLink, owner),
    offsetof(Instance, collisionTree),
    offsetof(Instance, idMapNode),
};
#pragma GCC diagnostic pop

// The cache lines (their offsets in the block, which starts on a line) that hold those fields, each
// once.
struct InstanceLineSet
{
    size_t offsets[sizeof(kDestroyFieldOffsets) / sizeof(kDestroyFieldOffsets[0])];
    size_t count;
};
constexpr InstanceLineSet DestroyLines()
{
    InstanceLineSet lines{};
    for (size_t offset : kDestroyFieldOffsets)
    {
        const size_t line = offset / 64 * 64;
        bool listed = false;
        for (size_t k = 0; k < lines.count; ++k)
            listed = listed || lines.offsets[k] == line;
        if (!listed) lines.offsets[lines.count++] = line;
    }
    return lines;
}
inline constexpr InstanceLineSet kDestroyLines = DestroyLines();
} // namespace instance_detail

// The same for a destroy, which reads or writes the lines of the object part, the flags, the lists
// and the links, but none of the lines that hold only the image, motion and alarm fields: those are
// not asked for, and each line that is is asked for once.
// Inlined always: a call of a function that only prefetches counts as a call without effect,
// which the compiler drops.
[[gnu::always_inline]] inline void Instance_PrefetchForDestroy(const Instance* instance)
{
    static_assert(sizeof(QFLObject) <= 3 * 64, "the object part takes more than three lines");
    const char* first = reinterpret_cast<const char*>(instance);
#pragma GCC unroll 16
    for (size_t k = 0; k < instance_detail::kDestroyLines.count; ++k)
        __builtin_prefetch(first + instance_detail::kDestroyLines.offsets[k], 1);
}

// Deletes every instance of the instance id map and empties it (engine shutdown or restart), and
// gives the kept instance blocks back to the memory manager.
void Instances_FreeAll();
// The instance blocks kept for the next instances.
int32_t Instance_KeptBlockCount();

inline bool Instance_CreatedDuringPass(const Instance* instance, int64_t passStamp)
{
    return instance->creationStamp > passStamp;
}
