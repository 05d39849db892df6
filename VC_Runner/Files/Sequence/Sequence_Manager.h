// The sequence family's base and tables: SequenceBaseObject (the collector-registered base of every
// sequence-family object, with its change stamps against one global change counter), the slot
// tables that hand out sequence and curve indices, the integer-keyed pointer map, and the sequence
// manager with its sequence table, its track-id map and the running sequence instances that
// sequence layer elements play. Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Object/QFLObject.h"
#include "Platform/HashMap.h"

class CRoom;
struct DataList;

// ---- Object kinds ----------------------------------------------------------------------------------

// The object kinds of the sequence family (the QFLObject kind field, which scripts and built-ins
// test to know what a struct is); sequences are OBJECT_KIND_SEQUENCE (8).
constexpr int32_t OBJECT_KIND_SEQUENCE_INSTANCE = 9;
constexpr int32_t OBJECT_KIND_SEQUENCE_TRACK = 10;
constexpr int32_t OBJECT_KIND_ANIMCURVE = 11;
constexpr int32_t OBJECT_KIND_ANIMCURVE_CHANNEL = 12;
constexpr int32_t OBJECT_KIND_ANIMCURVE_POINT = 13;
constexpr int32_t OBJECT_KIND_SEQUENCE_KEYFRAME_STORE = 14;
constexpr int32_t OBJECT_KIND_SEQUENCE_KEYFRAME = 15;
constexpr int32_t OBJECT_KIND_SEQUENCE_KEYFRAME_DATA = 16;
constexpr int32_t OBJECT_KIND_SEQUENCE_EVAL_NODE = 18;

// ---- The change counter and the base object ------------------------------------------------------

// Starts at 1; every construction of a sequence-family object and every Touch takes its value and
// advances it. Stamps are compared with it, never with time.
extern int32_t g_SequenceChangeCounter;

// The base of every sequence-family object: registered with the collector on construction (its
// collector slot released by the destructor), object kind 0 until the class sets its own, and two
// change stamps. A consumer of other objects' data keeps in `changeStamp` the newest change it has
// taken in and asks each source HasChangedSince(changeStamp).
class SequenceBaseObject : public QFLObject
{
  public:
    // Both stamps take the counter's value and the counter advances.
    SequenceBaseObject();
    // Releases the collector slot (when it still holds one).
    ~SequenceBaseObject() override;

    // Releases the members, then deletes the object.
    void FreeMembers(bool keepHash) override;
    // Releases the members into the batch and leaves the delete to it (deleted at once without one).
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    // Recomputes derived data; nothing in the base.
    virtual void Refresh() {}
    // Brings the object up to date (Refresh at most once per counter value, guarded by `checkStamp`),
    // then whether `changeStamp` is above `stamp`.
    virtual bool HasChangedSince(int32_t stamp);
    // `changeStamp` takes the counter's value and the counter advances.
    virtual void Touch();

    int32_t changeStamp = 0;
    int32_t checkStamp = 0;
};

// ---- Slot tables ---------------------------------------------------------------------------------

// A table of objects by slot: null marks a free slot. A new object takes the first free slot; the
// slot array doubles (to 1 from 0) when every slot is taken. Slots are the indices scripts hold.
template <class T> class SequenceSlotTable
{
  public:
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return static_cast<int32_t>(m_slots.size()); }
    // The object in the slot; null for a bad index or a free slot.
    T* Get(int32_t index) const
    {
        return index >= 0 && index < Capacity() ? m_slots[static_cast<size_t>(index)] : nullptr;
    }
    // Places the object in the first free slot; its slot, or -1 when none could be found.
    int32_t Add(T* object)
    {
        if (m_count == Capacity()) m_slots.resize(m_slots.empty() ? 1 : m_slots.size() * 2, nullptr);
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i] == nullptr)
            {
                m_slots[i] = object;
                ++m_count;
                return static_cast<int32_t>(i);
            }
        return -1;
    }
    // Empties the slot that holds the object; false when no slot holds it.
    bool Remove(const T* object)
    {
        if (object == nullptr) return false;
        for (T*& slot : m_slots)
            if (slot == object)
            {
                slot = nullptr;
                --m_count;
                return true;
            }
        return false;
    }
    // The slot of the first object (in slot order) whose name, as `nameOf` gives it, equals `name`
    // byte for byte; objects without a name (null) are skipped. -1 when none.
    template <class NameOf> int32_t FindIndex(const char* name, NameOf nameOf) const
    {
        if (name == nullptr) return -1;
        for (size_t i = 0; i < m_slots.size(); ++i)
        {
            if (m_slots[i] == nullptr) continue;
            const char* own = nameOf(m_slots[i]);
            if (own != nullptr && std::strcmp(own, name) == 0) return static_cast<int32_t>(i);
        }
        return -1;
    }
    // Appends the slot of every live object, in slot order.
    void ListIndices(std::vector<int32_t>* out) const
    {
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i] != nullptr) out->push_back(static_cast<int32_t>(i));
    }
    // Empties the table (slots and capacity); the objects are the caller's.
    void Clear()
    {
        m_slots.clear();
        m_count = 0;
    }

  private:
    std::vector<T*> m_slots;
    int32_t m_count = 0;
};

// ---- The integer-keyed pointer map ---------------------------------------------------------------

// The engine's Robin Hood map (Platform/HashMap.h) from uint32 keys (hashed with Hash_Int, 31 bits)
// to object pointers: capacity a power of two, growing at 0.6 load, an optional callback called
// with an entry that is replaced or removed. Keys are compared on lookup, so keys whose hashes
// collide (and keys hashing to 0) are all held and found.
using SequenceIntPtrMap = HashMap<uint32_t, void*>;

// Inserts the key, or replaces the value of the key (the callback sees the old entry; the count
// stays).
void HashMap_InsertIntPtr(SequenceIntPtrMap* map, uint32_t key, void* value);
// Removes the key when present (the callback sees the entry); nothing otherwise.
void HashMap_RemoveIntPtr(SequenceIntPtrMap* map, uint32_t key);
// The value of the key, or null.
void* HashMap_FindIntPtr(const SequenceIntPtrMap* map, uint32_t key);

// ---- Tracks and sequences (Sequence/Sequence_Track.h) ----------------------------------------------

class Sequence;
class SequenceTrack;

// The next track id; ids only grow.
extern int32_t g_NextSequenceTrackId;


// ---- Instances (Sequence/Sequence_Instance.h) ------------------------------------------------------

class SequenceInstance;

// The tables. Objects in a table are collector roots while the collector is on; leaving the table
// takes them out of the root set, or, with the collector off, deletes them.
class SequenceManager
{
  public:
    // A new sequence in the first free slot of the sequence table (its `index`); null when none
    // could be placed.
    static Sequence* CreateSequence();
    // The sequence in that slot, or null.
    static Sequence* GetSequence(int32_t index);
    // The first sequence, in slot order, whose name equals `name` exactly (unnamed ones skipped),
    // or null.
    static Sequence* FindSequence(const char* name);
    // Takes the sequence out of its slot and releases it; nothing for one the table does not hold.
    static void DestroySequence(Sequence* sequence);
    // Slots of the sequence table, and how many hold a sequence.
    static int32_t SequenceCapacity();
    static int32_t SequenceCount();

    // The tracks by id.
    static SequenceIntPtrMap& TracksById();
    // The track with that id, or null.
    static SequenceTrack* FindTrack(int32_t id);

    // A new running instance in the first free slot of the instance table (its id), or null when
    // none can be made.
    static SequenceInstance* CreateInstance();
    // The running instance with that id, or null.
    static SequenceInstance* GetInstance(int32_t id);
    // Destroys the instance with that id: its track instances are released, its sounds stopped
    // and emitters freed, its particle systems destroyed, and it leaves the table.
    static void DestroyInstance(int32_t id);
    static int32_t InstanceCount();
    // Empties the sequence, instance and curve tables (a new game's data).
    static void FreeAll();
    // True for a sequence object (object kind 8).
    static bool IsSequence(const QFLObject* object);
};

// The end of a run: every sequence, sequence instance and curve goes (SequenceManager::FreeAll)
// and the path stack is emptied.
void Sequence_FreeAll();

// The sequence table by index (the asset functions' view).
bool Sequence_Exists(int32_t index);
// The sequence's name, or null (no sequence, or no name).
const char* Sequence_GetName(int32_t index);
// The index of the first sequence named `name`, -1 when none.
int32_t Sequence_FindIndex(const char* name);
// Appends the slot of every live sequence, in slot order.
void Sequence_ListIndices(std::vector<int32_t>* out);

// A room's sequence list (sequence indices), at room load: a "Sequence" layer at depth 0 (for a
// list that is not empty) with one sequence element, at (0, 0) and without an instance yet, for
// each index that names an existing sequence; the room start makes the instances.
void Sequence_CreateRoomElements(CRoom* room, const DataList& sequences);

// The instance record, here for every user of the tables.
#include "Sequence/Sequence_Instance.h"
