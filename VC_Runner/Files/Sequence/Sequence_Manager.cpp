#include "Sequence/Sequence_Manager.h"

#include <cstring>

#include "Code/Code_GC.h"
#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Runner/Runner_Container.h"

namespace
{
struct SequenceTables
{
    std::vector<CSequence*> sequences;
    std::vector<CSequenceInstance*> instances; // by id; null once freed
};
SequenceTables g_sequenceTables;

// Out of the root set; with the collector off nothing else would free it, so it goes at once.
void SequenceRelease(QFLObject* object)
{
    GC_RemoveRoot(object);
    if (!g_GCEnabled) QFLObject::Free(object, false);
}
} // namespace

// ---- Tracks --------------------------------------------------------------------------------------

const SequenceKeyframeStore* SequenceTrack::GetKeyframeStore(const SequenceTrack* track)
{
    if (track == nullptr) return nullptr;
    const SequenceTrack* start = track;
    while (track->linkedTrack != nullptr && track->linkedTrack != start)
        track = track->linkedTrack;
    return &track->keyframes;
}

int32_t SequenceTrack::GetKeyframeCount(const SequenceTrack* track)
{
    const SequenceKeyframeStore* store = GetKeyframeStore(track);
    return store != nullptr ? static_cast<int32_t>(store->keyframes.size()) : 0;
}

// ---- Objects -------------------------------------------------------------------------------------

CSequence::CSequence() : QFLObject(0, VALUE_UNSET)
{
    Register();
    m_objectKind = OBJECT_KIND_SEQUENCE;
    GC_AddRoot(this);
}

bool CSequence::Mark(uint32_t* bitmap, int32_t bits)
{
    return QFLObject::Mark(bitmap, bits);
}

void CSequence::FreeMembers(bool keepHash)
{
    ClearMembers(keepHash, nullptr);
    delete this;
}

void CSequence::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

CSequenceInstance::CSequenceInstance(int32_t instanceId) : QFLObject(0, VALUE_UNSET), id(instanceId)
{
    Register();
    m_objectKind = OBJECT_KIND_SEQUENCE;
    GC_AddRoot(this);
}

bool CSequenceInstance::Mark(uint32_t* bitmap, int32_t bits)
{
    return QFLObject::Mark(bitmap, bits);
}

void CSequenceInstance::FreeMembers(bool keepHash)
{
    ClearMembers(keepHash, nullptr);
    delete this;
}

void CSequenceInstance::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

void CSequenceInstance::Pause()
{
    paused = true;
}

void CSequenceInstance::Play()
{
    paused = false;
}

// ---- The manager ---------------------------------------------------------------------------------

int32_t SequenceManager::AddSequence(CSequence* sequence)
{
    sequence->index = static_cast<int32_t>(g_sequenceTables.sequences.size());
    g_sequenceTables.sequences.push_back(sequence);
    return sequence->index;
}

CSequence* SequenceManager::GetSequence(int32_t index)
{
    const auto& table = g_sequenceTables.sequences;
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)]
                                                                   : nullptr;
}

CSequence* SequenceManager::FindSequence(const char* name)
{
    if (name == nullptr) return nullptr;
    for (CSequence* s : g_sequenceTables.sequences)
        if (s != nullptr && s->name == name) return s;
    return nullptr;
}

int32_t SequenceManager::SequenceCount()
{
    return static_cast<int32_t>(g_sequenceTables.sequences.size());
}

CSequenceInstance* SequenceManager::GetNewInstance()
{
    auto& table = g_sequenceTables.instances;
    auto* instance = new CSequenceInstance(static_cast<int32_t>(table.size()));
    table.push_back(instance);
    return instance;
}

CSequenceInstance* SequenceManager::GetInstance(int32_t id)
{
    const auto& table = g_sequenceTables.instances;
    return id >= 0 && static_cast<size_t>(id) < table.size() ? table[static_cast<size_t>(id)] : nullptr;
}

void SequenceManager::FreeInstance(int32_t id)
{
    CSequenceInstance* instance = GetInstance(id);
    if (instance == nullptr) return;
    g_sequenceTables.instances[static_cast<size_t>(id)] = nullptr;
    SequenceRelease(instance);
}

int32_t SequenceManager::InstanceCount()
{
    int32_t n = 0;
    for (const CSequenceInstance* i : g_sequenceTables.instances)
        if (i != nullptr) ++n;
    return n;
}

void SequenceManager::FreeAll()
{
    for (CSequenceInstance* i : g_sequenceTables.instances)
        if (i != nullptr) SequenceRelease(i);
    for (CSequence* s : g_sequenceTables.sequences)
        if (s != nullptr) SequenceRelease(s);
    g_sequenceTables = SequenceTables{};
}

bool SequenceManager::IsSequence(const QFLObject* object)
{
    if (object == nullptr) return false;
    for (const CSequence* s : g_sequenceTables.sequences)
        if (s == object) return true;
    return false;
}

void SequenceInstance_PerformEvent(SequenceManager*, CSequenceInstance* instance, int32_t kind)
{
    if (instance == nullptr || kind < 0 || kind >= SEQUENCE_EVENT_KIND_COUNT) return;
    if (kind == SEQUENCE_EVENT_DESTROY)
    {
        if (instance->destroyEventRun) return;
        instance->destroyEventRun = true;
    }
    const CSequence* sequence = SequenceManager::GetSequence(instance->sequence);
    if (sequence == nullptr || sequence->eventScripts[kind] < 0) return;
    RValue result;
    Script_Perform(sequence->eventScripts[kind], instance, instance, 0, &result, nullptr);
}

// ---- Rooms ---------------------------------------------------------------------------------------

void Sequence_AddRoomSequences(CRoom*, const DataList&)
{
    // Rooms list the sequences they play; the sequence chunk is not read by this build, so none of
    // their indices names a sequence asset.
}

void Sequence_CallRoomHooks(CRoom* room, int32_t type, int32_t subtype)
{
    (void)room;
    (void)type;
    (void)subtype;
}

void Sequence_UpdateRoom(CRoom* room)
{
    (void)room;
}

void Sequence_DispatchSpriteMessageEvents() {}
