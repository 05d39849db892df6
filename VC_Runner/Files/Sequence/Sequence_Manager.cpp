/*
 * Owns the tables behind the sequence family: sequences by slot, running instances by id, and
 * tracks by id. An object entering the sequence or instance table becomes a collector root while
 * the collector is on. Leaving the table drops that root, or frees the object at once when the
 * collector is off. The base object's stamps come from one shared counter, so a consumer can tell
 * which of its sources changed after it last looked. FreeAll empties the tables between games, and
 * a room's sequence list becomes layer elements that have no running instance at first.
 */
#include "Sequence/Sequence_Manager.h"

#include <cstring>

#include "Code/Code_GC.h"
#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Room/Layer.h"
#include "Runner/Runner_Container.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Script.h"
#include "Sequence/Sequence_Track.h"

int32_t g_SequenceChangeCounter = 1;
int32_t g_NextSequenceTrackId = 0;

namespace
{
struct SequenceTables
{
    SequenceSlotTable<Sequence> sequences;
    std::vector<SequenceInstance*> instances; // by id; null once freed
};
SequenceTables g_sequenceTables;
// Every live track by its id; 8 buckets to start with.
SequenceIntPtrMap g_sequenceTracksById{8};

// Into a table: a collector root while the collector is on.
void SequenceEnterTable(QFLObject* object)
{
    if (g_GCEnabled) GC_AddRoot(object);
}

// Out of a table: out of the root set; with the collector off nothing else would free it, so it
// goes at once.
void SequenceLeaveTable(QFLObject* object)
{
    // With the collector on, the object is only unrooted here, so anything that still refers to it
    // can keep using it until a collection finds it unreachable.
    GC_RemoveRoot(object);
    if (!g_GCEnabled) QFLObject::Free(object, false);
}
} // namespace

// ---- The base object -----------------------------------------------------------------------------

SequenceBaseObject::SequenceBaseObject() : QFLObject(0, VALUE_UNSET)
{
    Register();
    // Both stamps end one below the counter, so the first HasChangedSince refreshes: built at
    // counter 5, the object holds 5 and 5 while the counter reads 6.
    changeStamp = checkStamp = g_SequenceChangeCounter++;
    m_objectKind = OBJECT_KIND_STRUCT;
}

SequenceBaseObject::~SequenceBaseObject()
{
    Unregister();
}

void SequenceBaseObject::FreeMembers(bool keepHash)
{
    ClearMembers(keepHash, nullptr);
    delete this;
}

void SequenceBaseObject::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    // The members are released either way; only the delete differs. With a batch the object's
    // memory stays valid until the batch deletes it.
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

bool SequenceBaseObject::HasChangedSince(int32_t stamp)
{
    // As long as nothing in the family is built or touched, the counter stands still and repeated
    // questions skip Refresh.
    if (checkStamp < g_SequenceChangeCounter)
    {
        Refresh();
        // Read after Refresh, which may itself advance the counter; the later value keeps the
        // object's own refresh from triggering another one.
        checkStamp = g_SequenceChangeCounter;
    }
    // Strictly above: a consumer that has stored this object's stamp gets false until the object
    // is stamped again.
    return changeStamp > stamp;
}

void SequenceBaseObject::Touch()
{
    // Leaves `checkStamp` below the counter, so the next HasChangedSince also runs Refresh.
    changeStamp = g_SequenceChangeCounter++;
}

// ---- The integer-keyed pointer map ---------------------------------------------------------------

void HashMap_InsertIntPtr(SequenceIntPtrMap* map, uint32_t key, void* value)
{
    map->Insert(key, value);
}

void HashMap_RemoveIntPtr(SequenceIntPtrMap* map, uint32_t key)
{
    map->Remove(key);
}

void* HashMap_FindIntPtr(const SequenceIntPtrMap* map, uint32_t key)
{
    void* const* value = map->Find(key);
    // A missing key and a key stored with a null value look the same to the caller.
    return value != nullptr ? *value : nullptr;
}

// ---- The manager ---------------------------------------------------------------------------------

Sequence* SequenceManager::CreateSequence()
{
    auto* sequence = new Sequence();
    const int32_t slot = g_sequenceTables.sequences.Add(sequence);
    if (slot < 0)
    {
        // Freed directly rather than through SequenceLeaveTable, because the sequence has not been
        // made a root yet.
        QFLObject::Free(sequence, false);
        return nullptr;
    }
    sequence->index = slot;
    SequenceEnterTable(sequence);
    return sequence;
}

Sequence* SequenceManager::GetSequence(int32_t index)
{
    return g_sequenceTables.sequences.Get(index);
}

Sequence* SequenceManager::FindSequence(const char* name)
{
    return GetSequence(Sequence_FindIndex(name));
}

void SequenceManager::DestroySequence(Sequence* sequence)
{
    // Remove also fails for null and for a sequence already taken out, so a second destroy does
    // not release it twice.
    if (!g_sequenceTables.sequences.Remove(sequence)) return;
    SequenceLeaveTable(sequence);
}

int32_t SequenceManager::SequenceCapacity()
{
    return g_sequenceTables.sequences.Capacity();
}

int32_t SequenceManager::SequenceCount()
{
    return g_sequenceTables.sequences.Count();
}

SequenceIntPtrMap& SequenceManager::TracksById()
{
    return g_sequenceTracksById;
}

SequenceTrack* SequenceManager::FindTrack(int32_t id)
{
    // The id is converted to the map's unsigned key, so a negative id looks up a very large key.
    return static_cast<SequenceTrack*>(HashMap_FindIntPtr(&g_sequenceTracksById, static_cast<uint32_t>(id)));
}

SequenceInstance* SequenceManager::CreateInstance()
{
    auto& table = g_sequenceTables.instances;
    // Takes the lowest free id, so ids are reused: with slots {A, null, B} the new instance gets
    // id 1, and with no gap it gets the table's size.
    size_t slot = 0;
    while (slot < table.size() && table[slot] != nullptr) ++slot;
    auto* instance = new SequenceInstance(static_cast<int32_t>(slot));
    if (slot == table.size())
        table.push_back(instance);
    else
        table[slot] = instance;
    SequenceEnterTable(instance);
    return instance;
}

SequenceInstance* SequenceManager::GetInstance(int32_t id)
{
    const auto& table = g_sequenceTables.instances;
    return id >= 0 && static_cast<size_t>(id) < table.size() ? table[static_cast<size_t>(id)] : nullptr;
}

void SequenceManager::DestroyInstance(int32_t id)
{
    SequenceInstance* instance = GetInstance(id);
    if (instance == nullptr) return;
    // Out of its slot first: a destroy event of a released instance that destroys this instance's
    // element again finds no instance to destroy twice.
    g_sequenceTables.instances[static_cast<size_t>(id)] = nullptr;
    // Works on the pointer fetched above, since GetInstance already returns null for this id.
    instance->ReleaseTrackInstances();
    instance->FreeAudioEmitters();
    instance->FreeParticleSystems();
    // Last, because with the collector off this deletes the instance the three releases above
    // still need.
    SequenceLeaveTable(instance);
}

int32_t SequenceManager::InstanceCount()
{
    int32_t n = 0;
    // Counts the filled slots; the table's size would include ids whose instance is gone.
    for (const SequenceInstance* i : g_sequenceTables.instances)
        if (i != nullptr) ++n;
    return n;
}

void SequenceManager::FreeAll()
{
    // A new game's data: the game instances, sounds and particle systems of the old one are
    // freed by their own modules, so only the records go.
    for (SequenceInstance* i : g_sequenceTables.instances)
        if (i != nullptr) SequenceLeaveTable(i);
    g_sequenceTables.instances.clear();
    // The slots are copied out first, so the loop does not walk the table while DestroySequence
    // empties it.
    std::vector<int32_t> live;
    g_sequenceTables.sequences.ListIndices(&live);
    for (int32_t slot : live)
        SequenceManager::DestroySequence(GetSequence(slot));
    // Also drops the capacity, so the next sequence created gets index 0 again.
    g_sequenceTables.sequences.Clear();
    AnimCurveManager::FreeAll();
}

bool SequenceManager::IsSequence(const QFLObject* object)
{
    return object != nullptr && object->m_objectKind == OBJECT_KIND_SEQUENCE;
}

bool Sequence_Exists(int32_t index)
{
    return SequenceManager::GetSequence(index) != nullptr;
}

const char* Sequence_GetName(int32_t index)
{
    const Sequence* sequence = SequenceManager::GetSequence(index);
    return sequence != nullptr && !sequence->name.empty() ? sequence->name.c_str() : nullptr;
}

int32_t Sequence_FindIndex(const char* name)
{
    return g_sequenceTables.sequences.FindIndex(name, [](const Sequence* s)
                                                { return s->name.empty() ? nullptr : s->name.c_str(); });
}

void Sequence_ListIndices(std::vector<int32_t>* out)
{
    g_sequenceTables.sequences.ListIndices(out);
}

// ---- Rooms ---------------------------------------------------------------------------------------

void Sequence_CreateRoomElements(CRoom* room, const DataList& sequences)
{
    if (room == nullptr || sequences.count == 0) return;
    // Layer_Create takes the next run-time layer id, which keeps the counter at or above it.
    CLayer* layer = Layer_Create(room, 0, "Sequence");
    for (uint32_t i = 0; i < sequences.count; ++i)
    {
        const int32_t index = static_cast<int32_t>(sequences.At(i));
        if (SequenceManager::GetSequence(index) == nullptr) continue;
        auto* e = static_cast<CLayerSequenceElement*>(Layer_NewElement(LAYER_ELEMENT_SEQUENCE));
        e->seq_id = index;
        // GetInstance gives null for -1, so Sequence_Evaluate does nothing with the element until
        // it is given an instance.
        e->instanceIndex = -1;
        Layer_AddElement(room, layer, e, false);
    }
}

