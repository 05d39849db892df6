// The object record: an object definition with its parent, children, physics defaults, the two
// lists of its live instances and its event table. Event lookup is one probe of the merged table
// that loading leaves behind (own events, then inherited ones, then collision events widened to
// the other object's descendants).
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/HashMap.h"
#include "Platform/SLinkedList.h"

class CCode;
class Instance;
struct DataChunk;

// Event types; the subtype's meaning depends on the type.
enum EventType : int32_t
{
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_COLLISION = 4, // subtype: the other object's index
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7, // subtypes 60 to 80: asynchronous events
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
    EVENT_CLEANUP = 12,
    EVENT_GESTURE = 13,
    EVENT_PRECREATE = 14,
    EVENT_TIMELINE = 100000, // a timeline moment
};

// Step subtypes.
constexpr int32_t EVENT_STEP_NORMAL = 0;
constexpr int32_t EVENT_STEP_BEGIN = 1;
constexpr int32_t EVENT_STEP_END = 2;

// CObject flags.
constexpr int32_t OBJECT_SOLID = 0x01;
constexpr int32_t OBJECT_VISIBLE = 0x02;
constexpr int32_t OBJECT_PERSISTENT = 0x04;
constexpr int32_t OBJECT_COLLISION = 0x08;         // takes part in collision events
constexpr int32_t OBJECT_IN_COLLISION_TREE = 0x10; // set on every reset record
constexpr int32_t OBJECT_COLLISION_TARGET = 0x20;
constexpr int32_t OBJECT_COLLISIONS_MERGED = 0x40;
constexpr int32_t OBJECT_MANAGED = 0x80;

// The key of an event in an event table.
constexpr uint64_t Event_Key(int32_t type, int32_t subtype)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32) | static_cast<uint32_t>(subtype);
}
constexpr int32_t Event_KeyType(uint64_t key)
{
    return static_cast<int32_t>(static_cast<uint32_t>(key >> 32));
}
constexpr int32_t Event_KeySubtype(uint64_t key)
{
    return static_cast<int32_t>(static_cast<uint32_t>(key));
}

// Hash of a 64-bit event key: the high word of key * 0x9E3779B97F4A7C55, plus one.
struct EventKeyTraits
{
    static uint32_t Hash(uint64_t key)
    {
        return static_cast<uint32_t>((key * 0x9E3779B97F4A7C55ull) >> 32) + 1u;
    }
    static bool Equal(uint64_t a, uint64_t b) { return a == b; }
};

// One event of an object. An inherited event is the defining ancestor's record, shared.
struct CEvent
{
    CCode* code = nullptr; // owned; null when the event has no code
    int32_t owner = -1;    // index of the object whose entry defined the event
};

class CObject
{
  public:
    using EventMap = HashMap<uint64_t, CEvent*, EventKeyTraits>;
    using ChildMap = HashMap<int32_t, CObject*>;

    explicit CObject(int32_t index);
    // Frees the events this object defined, the vertices, the name and both instance lists.
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    // Fills the record from its OBJT entry (a file offset inside the chunk body) for the header's
    // format byte. False, with the reason recorded as the file's error, when the entry or anything
    // it refers to does not lie inside the chunk body, or an event names a code index that the
    // game's code does not have.
    bool LoadFromData(const DataChunk& chunk, uint32_t entryOffset, uint8_t format);
    // Takes a copy of the name (null: none).
    void SetName(const char* name);

    CEvent* FindEvent(int32_t type, int32_t subtype) const;
    bool HasEvent(int32_t type, int32_t subtype) const { return FindEvent(type, subtype) != nullptr; }
    // False when the event table holds no event of `type` (a type outside 0..31 may always have
    // one). The types present are worked out again once the table's count has moved: the table only
    // gains entries or replaces an entry's event, until it is emptied, which forgets them.
    bool MayHaveEventOfType(int32_t type) const
    {
        if (m_eventTypesCount != m_events.Count()) CountEventTypes();
        return static_cast<uint32_t>(type) >= 32 || ((m_eventTypes >> type) & 1) != 0;
    }
    // True when `index` is an ancestor of this object (not the object itself).
    bool HasAncestor(int32_t index) const;
    // Sets the collision-target flag on the object and its descendants; the walk stops at an
    // object that takes part in collision events or is a target already.
    void MarkCollisionTarget();
    // The instance lists: `instances` of this object, `instancesAndDescendants` of this object and
    // every ancestor.
    void AddInstance(Instance* instance);
    void RemoveInstance(Instance* instance);

    // Completes the event table with every ancestor's events the object lacks, nearest first.
    void InheritParentEvents();
    // Widens collision events to the other object's descendants and takes the parent's collision
    // events; runs once per object (flag 0x40), the parent's first.
    void MergeParentEvents();

    char* m_pName = nullptr;
    CObject* m_pParent = nullptr;
    ChildMap m_children{4};
    EventMap m_events{8};
    float* m_pPhysicsVertices = nullptr; // vertexCount pairs (x, y)
    bool m_usesPhysics = false;
    bool m_isSensor = false;
    bool m_awake = true;
    bool m_kinematic = false;
    int32_t m_collisionShape = 0;
    int32_t m_physicsGroup = 0;
    float m_density = 0.5f;
    float m_restitution = 0.1f;
    float m_linearDamping = 0.1f;
    float m_angularDamping = 0.1f;
    float m_friction = 0.2f;
    int32_t m_vertexCount = 0;
    SLinkedList<Instance> m_instances;
    SLinkedList<Instance> m_instancesAndDescendants;
    int32_t m_flags = 0x12;
    int32_t m_spriteIndex = -1;
    int32_t m_depth = 0;
    int32_t m_parentIndex = -1;
    int32_t m_maskIndex = -1;
    int32_t m_index = 0;

  private:
    std::vector<CEvent*> m_ownEvents; // the events this object's entry defined, owned
    // Bit t: the event table holds an event of type t (0..31), as of a count of `m_eventTypesCount`
    // entries (-1: not worked out).
    mutable uint32_t m_eventTypes = 0;
    mutable int32_t m_eventTypesCount = -1;
    void CountEventTypes() const;
    void Reset();
    void FreeOwnEvents();
    void MergeIntoDescendants(CEvent* event, const CObject* other, int32_t depth);
};
