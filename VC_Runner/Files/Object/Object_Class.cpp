/*
 * Builds object definitions from chunk data and answers event lookups and ancestry questions about
 * them. Two containers hold events: the own list decides what gets deleted, while the keyed map
 * serves lookups and also holds pointers borrowed from ancestors and repeated pointers to one
 * collision event. Loading fills both; the inherit and merge steps then add entries to the map
 * alone. Merging, collision marking and instance lists follow the linked parent pointers or child
 * tables, so they need those links in place, while ancestry tests and event inheritance follow
 * parent indices.
 */
#include "Object/Object_Class.h"

#include <cstring>
#include <vector>

#include "Code/Code_Code.h"
#include "Instance/Instance_Iterator.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Runner/Runner_Container.h"

namespace
{
// A file offset of a record of `length` bytes that must lie inside the chunk body; `at` becomes
// its body-relative position.
bool InBody(const DataChunk& chunk, uint32_t fileOffset, uint32_t length, uint32_t* at, const char* what)
{
    // The lower bound is tested first because the subtraction is unsigned: an offset below the
    // body start would wrap to a huge position. With a body at 1000, file offset 1040 becomes
    // position 40.
    if (fileOffset < chunk.bodyOffset || !chunk.Contains(fileOffset - chunk.bodyOffset, length))
        return chunk.file->Fail("OBJT: %s at %u lies outside the chunk body", what, fileOffset);
    *at = fileOffset - chunk.bodyOffset;
    return true;
}

// The event owns its code object, which is null for an event loaded without code; deleting null
// does nothing.
void DeleteEvent(CEvent* event)
{
    if (event == nullptr) return;
    delete event->code;
    delete event;
}
} // namespace

CObject::CObject(int32_t index) : m_index(index) {}

CObject::~CObject()
{
    Reset();
    FreeOwnEvents();
}

void CObject::FreeOwnEvents()
{
    // Inherited entries belong to their ancestors, which may be gone already: only the own list is
    // read.
    for (CEvent* event : m_ownEvents)
        DeleteEvent(event);
    m_ownEvents.clear();
    m_events.Clear();
    // No real count equals -1, so the type mask built for the old map cannot pass as current for
    // the emptied one.
    m_eventTypesCount = -1;
}

// Also the first step of loading, so an object can be loaded again without leaking its events or
// vertices. The index and the child table are left as they are.
void CObject::Reset()
{
    MEM_FREE(m_pName);
    m_pName = nullptr;
    // Must precede the clearing of the lists, since `with` walks in progress follow their links.
    Instance_SettleWithWalks();
    m_instances.Clear();
    m_instancesAndDescendants.Clear();
    FreeOwnEvents();
    MEM_FREE(m_pPhysicsVertices);
    m_pPhysicsVertices = nullptr;
    m_vertexCount = 0;
    m_flags = 0x12;
    m_spriteIndex = -1;
    m_depth = 0;
    m_parentIndex = -1;
    m_maskIndex = -1;
    m_pParent = nullptr;
}

// Keeps its own copy; null leaves the object unnamed. The argument must not point into the current
// name, which is freed before the copy. Loading resets the name, so set it after LoadFromData.
void CObject::SetName(const char* name)
{
    MEM_FREE(m_pName);
    m_pName = nullptr;
    if (name == nullptr) return;
    const size_t length = std::strlen(name);
    m_pName = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(m_pName, name, length + 1);
}

// On failure the object stays partly filled; events added so far are in the own list and go with
// the next Reset.
bool CObject::LoadFromData(const DataChunk& chunk, uint32_t entryOffset, uint8_t format)
{
    Reset();
    // Format 6 adds nine 4-byte fields to the 36-byte entry (72), format 9 three more (84).
    // Checking the whole size once covers the fixed-field reads below, whose results are not
    // tested.
    const uint32_t fixedSize = format >= 9 ? 84 : format >= 6 ? 72 : 36;
    uint32_t at = 0;
    if (!InBody(chunk, entryOffset, fixedSize, &at, "object entry")) return false;

    int32_t sprite = 0, visible = 0, managed = 0, solid = 0, persistent = 0;
    chunk.ReadI32(at + 4, &sprite);
    // Bit 31 is dropped only when bits 28 to 30 are all clear: 0x80000005 becomes 5, while -1 has
    // those bits set and stays -1.
    if ((static_cast<uint32_t>(sprite) & 0x70000000u) == 0)
        sprite = static_cast<int32_t>(static_cast<uint32_t>(sprite) & 0x7FFFFFFFu);
    m_spriteIndex = sprite;
    chunk.ReadI32(at + 8, &visible);
    chunk.ReadI32(at + 12, &managed);
    chunk.ReadI32(at + 16, &solid);
    chunk.ReadI32(at + 20, &m_depth);
    chunk.ReadI32(at + 24, &persistent);
    chunk.ReadI32(at + 28, &m_parentIndex);
    chunk.ReadI32(at + 32, &m_maskIndex);
    m_flags &= ~(OBJECT_SOLID | OBJECT_VISIBLE | OBJECT_PERSISTENT | OBJECT_MANAGED);
    if (solid != 0) m_flags |= OBJECT_SOLID;
    if (visible != 0) m_flags |= OBJECT_VISIBLE;
    if (persistent != 0) m_flags |= OBJECT_PERSISTENT;
    if (managed != 0)
    {
        m_flags |= OBJECT_MANAGED;
        g_ObjectAnyManaged = true;
    }

    uint32_t tableAt = at + 36;
    m_usesPhysics = false;
    m_isSensor = false;
    m_awake = true;
    m_kinematic = false;
    // Stays in force for formats below 9, which carry no friction field.
    m_friction = 0.2f;
    if (format >= 6)
    {
        int32_t word = 0, vertices = 0;
        chunk.ReadI32(at + 36, &word);
        m_usesPhysics = word != 0;
        chunk.ReadI32(at + 40, &word);
        m_isSensor = word != 0;
        chunk.ReadI32(at + 44, &m_collisionShape);
        chunk.ReadF32(at + 48, &m_density);
        chunk.ReadF32(at + 52, &m_restitution);
        chunk.ReadI32(at + 56, &m_physicsGroup);
        chunk.ReadF32(at + 60, &m_linearDamping);
        chunk.ReadF32(at + 64, &m_angularDamping);
        chunk.ReadI32(at + 68, &vertices);
        uint32_t vertexAt = at + 72;
        if (format >= 9)
        {
            chunk.ReadF32(at + 72, &m_friction);
            chunk.ReadI32(at + 76, &word);
            m_awake = word != 0;
            chunk.ReadI32(at + 80, &word);
            m_kinematic = word != 0;
            vertexAt = at + 84;
        }
        // The vertex count comes from the file: the vertices must fit in the body.
        if (vertices < 0 || !chunk.Contains(vertexAt, static_cast<uint64_t>(vertices) * 8))
            return chunk.file->Fail("OBJT: object %d has %d vertices, more than its chunk holds", m_index,
                                    vertices);
        // With no vertices the pointer stays null from Reset.
        if (vertices > 0)
        {
            m_pPhysicsVertices =
                static_cast<float*>(MEM_ALLOC(sizeof(float) * 2 * static_cast<size_t>(vertices)));
            chunk.ReadBytes(vertexAt, m_pPhysicsVertices, static_cast<uint32_t>(vertices) * 8);
        }
        m_vertexCount = vertices;
        // The event table follows the vertices directly: in format 9, three vertices take 24 bytes
        // and put it at entry position + 108.
        tableAt = vertexAt + static_cast<uint32_t>(vertices) * 8;
    }

    // The event table: a list of per-type lists of event entries.
    DataList types;
    if (!chunk.ReadList(tableAt, &types)) return false;
    // When neither holds, events are still recorded, but with null code, so finding an event does
    // not imply there is code to run.
    const bool makesCode = g_CodeLoad.hasCodeChunk || g_CodeLoad.compiled;
    // The position in the outer list is the event type; the subtype is read from each entry.
    for (uint32_t t = 0; t < types.count; ++t)
    {
        uint32_t listAt = 0;
        if (!InBody(chunk, types.At(t), 4, &listAt, "event list")) return false;
        DataList events;
        if (!chunk.ReadList(listAt, &events)) return false;
        for (uint32_t e = 0; e < events.count; ++e)
        {
            uint32_t eventAt = 0;
            if (!InBody(chunk, events.At(e), 8, &eventAt, "event entry")) return false;
            int32_t subtype = 0;
            chunk.ReadI32(eventAt, &subtype);
            DataList actions;
            if (!chunk.ReadList(eventAt + 4, &actions)) return false;
            int32_t codeIndex = -1;
            // Only the first action is consulted; its code index is the last word of the 36 bytes.
            // An event with no actions keeps -1 and gets no code.
            if (actions.count > 0)
            {
                uint32_t actionAt = 0;
                if (!InBody(chunk, actions.At(0), 36, &actionAt, "action")) return false;
                chunk.ReadI32(actionAt + 32, &codeIndex);
            }
            CCode* code = nullptr;
            if (codeIndex != -1 && makesCode)
            {
                if (codeIndex < 0 || codeIndex >= Code_BindableIndexCount())
                    return chunk.file->Fail("OBJT: object %d event %u/%d names code index %d of %d", m_index,
                                            t, subtype, codeIndex, Code_BindableIndexCount());
                code = new CCode(codeIndex, 0);
            }
            CEvent* event = new CEvent{code, m_index};
            const uint64_t key = Event_Key(static_cast<int32_t>(t), subtype);
            // A repeated type and subtype replaces the earlier event. The old pointer must leave
            // the own list before deletion, or FreeOwnEvents would delete it twice. Reset emptied
            // the map, so an entry found here is always the object's own.
            if (CEvent** old = m_events.Find(key))
            {
                std::erase(m_ownEvents, *old);
                DeleteEvent(*old);
            }
            m_events.Insert(key, event);
            m_ownEvents.push_back(event);
        }
    }
    return true;
}

// Builds one bit per event type present: types 0 and 4 give 0x11. The map's size is stored beside
// the mask to show which state of the map it describes.
void CObject::CountEventTypes() const
{
    uint32_t types = 0;
    for (const auto& entry : m_events)
    {
        const int32_t type = Event_KeyType(entry.key);
        // Shifting a 32-bit value by 32 or more is undefined, so types outside 0 to 31 get no bit.
        if (type >= 0 && type < 32) types |= 1u << type;
    }
    m_eventTypes = types;
    m_eventTypesCount = m_events.Count();
}

// The type test avoids a map lookup for types the object lacks. The result may belong to an
// ancestor, so callers must not delete it.
CEvent* CObject::FindEvent(int32_t type, int32_t subtype) const
{
    if (!MayHaveEventOfType(type)) return nullptr;
    CEvent* const* e = m_events.Find(Event_Key(type, subtype));
    return e != nullptr ? *e : nullptr;
}

bool CObject::HasAncestor(int32_t index) const
{
    // Bounded by the object count, so that no chain of parent indices can hold the walk.
    int32_t parent = m_parentIndex;
    for (int32_t steps = 0; steps < Object_Count; ++steps)
    {
        const CObject* p = Object_Get(parent);
        if (p == nullptr) return false;
        // Tested after the lookup, so an index that resolves to no object never counts as an
        // ancestor. For a chain 7, 5, 2, asking object 7 about 2 succeeds on the second step.
        if (parent == index) return true;
        parent = p->m_parentIndex;
    }
    return false;
}

void CObject::MarkCollisionTarget()
{
    std::vector<CObject*> pending{this};
    int32_t visits = 0;
    while (!pending.empty() && visits++ <= Object_Count)
    {
        CObject* o = pending.back();
        pending.pop_back();
        // An object with either flag ends the walk on that branch: its children are not queued.
        if ((o->m_flags & (OBJECT_COLLISION | OBJECT_COLLISION_TARGET)) != 0) continue;
        o->m_flags |= OBJECT_COLLISION_TARGET;
        for (auto& child : o->m_children)
            pending.push_back(child.value);
    }
}

// Appends leave the links a walk from the end towards the front follows as they were: the `with`
// walks in progress go on.
void CObject::AddInstance(Instance* instance)
{
    // The object's own instance goes in both lists; each ancestor gets it only in the list that
    // includes descendants.
    m_instances.Append(instance);
    m_instancesAndDescendants.Append(instance);
    CObject* o = m_pParent;
    for (int32_t steps = 0; o != nullptr && steps < Object_Count; ++steps, o = o->m_pParent)
        o->m_instancesAndDescendants.Append(instance);
}

void CObject::RemoveInstance(Instance* instance)
{
    // Unlike an append, a removal changes links a walk may be standing on, so walks are settled
    // first. The parent links must be those AddInstance followed, or an ancestor would keep the
    // instance.
    Instance_SettleWithWalks();
    m_instances.Remove(instance);
    m_instancesAndDescendants.Remove(instance);
    CObject* o = m_pParent;
    for (int32_t steps = 0; o != nullptr && steps < Object_Count; ++steps, o = o->m_pParent)
        o->m_instancesAndDescendants.Remove(instance);
}

void CObject::InheritParentEvents()
{
    int32_t parent = m_parentIndex;
    for (int32_t steps = 0; steps < Object_Count; ++steps)
    {
        CObject* p = Object_Get(parent);
        if (p == nullptr || p == this) return;
        // Going from the nearest ancestor outwards and filling only missing keys makes an own
        // event win over the parent's, and the parent's over the grandparent's. The pointers are
        // borrowed: they never enter the own list.
        for (auto& entry : p->m_events)
            if (!m_events.Contains(entry.key)) m_events.Insert(entry.key, entry.value);
        parent = p->m_parentIndex;
    }
}

// Registers one event against every descendant of the object it collides with. If object 3 has
// child 9 and 9 has child 12, an event for 3 also answers for 9 and 12 unless those keys are
// taken. The depth limit ends the recursion should the child tables form a cycle.
void CObject::MergeIntoDescendants(CEvent* event, const CObject* other, int32_t depth)
{
    if (depth > Object_Count) return;
    for (const auto& child : other->m_children)
    {
        const uint64_t key = Event_Key(EVENT_COLLISION, child.key);
        if (!m_events.Contains(key)) m_events.Insert(key, event);
        MergeIntoDescendants(event, child.value, depth + 1);
    }
}

void CObject::MergeParentEvents()
{
    // The parent chain is acyclic once linked; the walk up is bounded all the same.
    std::vector<CObject*> chain;
    // The walk stops at the first ancestor already merged, so each object is processed once;
    // events added to it later are not spread by another call.
    for (CObject* o = this; o != nullptr && (o->m_flags & OBJECT_COLLISIONS_MERGED) == 0 &&
                            static_cast<int32_t>(chain.size()) <= Object_Count;
         o = o->m_pParent)
    {
        o->m_flags |= OBJECT_COLLISIONS_MERGED; // also stops a cycle
        chain.push_back(o);
    }
    // Farthest ancestor first, so that each object merges after its parent.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        CObject* o = *it;
        // Collected before merging because MergeIntoDescendants inserts into the same map this
        // loop is iterating.
        std::vector<std::pair<CEvent*, const CObject*>> collisions;
        for (const auto& entry : o->m_events)
        {
            if (Event_KeyType(entry.key) != EVENT_COLLISION) continue;
            const CObject* other = Object_Get(Event_KeySubtype(entry.key));
            if (other != nullptr && other->m_children.Count() > 0)
                collisions.emplace_back(entry.value, other);
        }
        for (const auto& [event, other] : collisions)
            o->MergeIntoDescendants(event, other, 0);
        // Runs after the object's own collisions have spread, so those keep their keys. The
        // parent's map is already complete, so its spread entries come along too.
        if (o->m_pParent != nullptr)
        {
            for (const auto& entry : o->m_pParent->m_events)
            {
                if (Event_KeyType(entry.key) != EVENT_COLLISION) continue;
                if (Object_Get(Event_KeySubtype(entry.key)) == nullptr) continue;
                if (!o->m_events.Contains(entry.key)) o->m_events.Insert(entry.key, entry.value);
            }
        }
    }
}
