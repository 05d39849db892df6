#include "Support/DS_Container.h"

#include <cstring>

#include "Code/Code_GC.h"
#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_StringRelease.h"
#include "Code/GC_Bookkeeping.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Priority.h"

DsCollectorHolder::DsCollectorHolder(int32_t containerKind, void* container)
    : QFLObject(0, VALUE_UNSET), m_containerKind(containerKind), m_container(container)
{
    Register();
    m_objectKind = OBJECT_KIND_HOLDER;
    GC_AddRoot(this);
}

bool DsCollectorHolder::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    if (m_container == nullptr) return true;
    switch (m_containerKind)
    {
        case eDsKind_Map:
            static_cast<const CDsMap*>(m_container)->MarkValues();
            break;
        case eDsKind_List:
            static_cast<const CDsList*>(m_container)->MarkValues();
            break;
        case eDsKind_Stack:
            static_cast<const CDsStack*>(m_container)->MarkValues();
            break;
        case eDsKind_Queue:
            static_cast<const CDsQueue*>(m_container)->MarkValues();
            break;
        case eDsKind_Grid:
            static_cast<const CDsGrid*>(m_container)->MarkValues();
            break;
        case eDsKind_Priority:
            static_cast<const CDsPriority*>(m_container)->MarkValues();
            break;
        default:
            break;
    }
    return true;
}

namespace
{
// Holders given up on the main thread, kept for the next container that needs one, so that a
// container cleared and filled again every frame makes no new collector object each time. A spare
// holder reaches nothing and is no root; the provider below keeps the collector from freeing it.
constexpr int32_t kDsSpareHolderCount = 32;
struct DsSpareHolders
{
    DsCollectorHolder* items[kDsSpareHolderCount] = {};
    int32_t count = 0;
};
DsSpareHolders g_dsSpareHolders;

// A holder freed while it waits among the spares (a collection that frees every object, as the end
// of a game does, or a test) leaves the list, so no later container is handed a freed holder.
// Only the main thread keeps spares, and a spare is a root, so a holder freed elsewhere is none.
void ForgetDsSpareHolder(const DsCollectorHolder* holder)
{
    if (g_dsSpareHolders.count == 0 || !Quillfire_IsMainThread()) return;
    for (int32_t i = 0; i < g_dsSpareHolders.count; ++i)
        if (g_dsSpareHolders.items[i] == holder)
        {
            g_dsSpareHolders.items[i] = g_dsSpareHolders.items[--g_dsSpareHolders.count];
            g_dsSpareHolders.items[g_dsSpareHolders.count] = nullptr;
            return;
        }
}

void AddDsSpareHolderRoots(GC_ObjectList* roots)
{
    for (int32_t i = 0; i < g_dsSpareHolders.count; ++i)
        roots->Add(g_dsSpareHolders.items[i], 1);
}
} // namespace

void DsCollectorHolder::FreeMembers(bool keepHash)
{
    ForgetDsSpareHolder(this);
    ClearMembers(keepHash, nullptr);
    delete this;
}

void DsCollectorHolder::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ForgetDsSpareHolder(this);
    ClearMembers(keepHash, batch);
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

void DsCollectorHolder::GiveUp()
{
    m_containerKind = eDsKind_None;
    m_container = nullptr;
    GC_RemoveRoot(this);
}


void DsCollectorHolder_Release(DsCollectorHolder** holder)
{
    if (*holder == nullptr) return;
    (*holder)->GiveUp();
    if (g_dsSpareHolders.count < kDsSpareHolderCount && Quillfire_IsMainThread())
    {
        GC_AddRootProvider(AddDsSpareHolderRoots);
        g_dsSpareHolders.items[g_dsSpareHolders.count++] = *holder;
    }
    *holder = nullptr;
}

void DsCollectorHolder_Ensure(DsCollectorHolder** holder, bool needed, int32_t containerKind, void* container)
{
    if (!needed || *holder != nullptr) return;
    if (g_dsSpareHolders.count > 0 && Quillfire_IsMainThread())
    {
        DsCollectorHolder* spare = g_dsSpareHolders.items[--g_dsSpareHolders.count];
        spare->m_containerKind = containerKind;
        spare->m_container = container;
        GC_AddRoot(spare);
        *holder = spare;
        return;
    }
    *holder = new DsCollectorHolder(containerKind, container);
}

void RValue_CopyPayload(RValue* destination, const RValue* source)
{
    destination->v64 = source->v64;
    switch (source->kind & KIND_MASK)
    {
        case VALUE_STRING:
            if (destination->pString != nullptr) ++destination->pString->refCount;
            break;
        case VALUE_OBJECT:
            if (destination->pObj != nullptr) GC_WriteBarrier(GC_CurrentContext(), destination->pObj);
            break;
        case VALUE_ARRAY:
        {
            QFLArray* array = destination->pArray;
            if (array == nullptr) break;
            if (g_ArrayCopyOnWrite)
            {
                ++array->refCount;
                if (array->owner == nullptr) array->owner = g_pArrayOwner;
            }
            if (g_GCEnabled) GC_WriteBarrierArray(GC_CurrentContext(), array);
            break;
        }
        default:
            break;
    }
}

void DsValue_Assign(RValue* slot, const RValue* value)
{
    if (slot == value) return;
    RValue old;
    std::memcpy(static_cast<void*>(&old), slot, sizeof(RValue));
    slot->flags = value->flags;
    slot->kind = value->kind;
    if (KindIn(value->kind & KIND_MASK, KIND_MASK_OWNS_REF))
        RValue_CopyPayload(slot, value);
    else
        slot->v64 = value->v64;
    // `old` releases what the slot held.
}

DsHolderScope::DsHolderScope(DsCollectorHolder* holder) : m_pushed(holder != nullptr && g_GCEnabled)
{
    if (m_pushed) GC_PushContext(holder);
}

DsHolderScope::~DsHolderScope()
{
    if (m_pushed) GC_PopContext(1);
}

void DsValue_ReleaseBlock(RValue* block, int64_t n)
{
    if (block == nullptr) return;
    RValue_ReleaseBlockValues(block, n);
    std::memset(static_cast<void*>(block), 0, static_cast<size_t>(n) * sizeof(RValue));
}

void DsValue_FreeBlock(RValue* block, int64_t n)
{
    if (block == nullptr) return;
    // The block's bytes go back as they are: nothing reads them again.
    RValue_ReleaseBlockValues(block, n);
    MEM_FREE(block);
}

bool DsValue_ResizeBlock(RValue** block, int64_t oldCount, int64_t newCount)
{
    if (newCount < oldCount && *block != nullptr)
        for (int64_t i = newCount; i < oldCount; ++i)
            (*block)[i].Clear();
    if (newCount <= 0)
    {
        MEM_FREE(*block);
        *block = nullptr;
        return true;
    }
    auto* resized = static_cast<RValue*>(MemoryManager::Reallocate(
        *block, static_cast<size_t>(newCount) * sizeof(RValue), __FILE__, __LINE__));
    if (resized == nullptr) return false;
    // A new block comes cleared (a reallocation of null is a cleared allocation); a grown one is
    // cleared here past the old cells, as the bytes past them in its old block may hold anything.
    if (newCount > oldCount && *block != nullptr)
    {
        const int64_t from = oldCount > 0 ? oldCount : 0;
        std::memset(static_cast<void*>(resized + from), 0,
                    static_cast<size_t>(newCount - from) * sizeof(RValue));
    }
    *block = resized;
    return true;
}

// ---- Texts ----------------------------------------------------------------------------------------

DsTextReader::DsTextReader(const char* text, uint32_t currentVersion, bool legacy)
{
    if (text == nullptr) return;
    m_stream.FromHex(text);
    const uint32_t version = m_stream.ReadU32();
    if (version + 2 < currentVersion || version > currentVersion) return;
    m_accepted = true;
    if (legacy)
        m_mode = eDSRead_Legacy;
    else if (version == currentVersion - 2)
        m_mode = eDSRead_Version1;
    else if (version == currentVersion - 1)
        m_mode = eDSRead_Version2;
    else
        m_mode = eDSRead_Current;
}

bool DsTextReader::ReadCount(int32_t* count)
{
    const uint32_t word = m_stream.ReadU32();
    if (word > static_cast<uint32_t>(INT32_MAX))
    {
        *count = 0;
        return false;
    }
    *count = static_cast<int32_t>(word);
    return true;
}

bool DsTextReader::Holds(int64_t records) const
{
    const int64_t remaining = m_stream.size - m_stream.position;
    return records >= 0 && records <= remaining / DS_TEXT_MIN_RECORD_BYTES;
}

void DsText_Begin(SupportStream* stream, uint32_t version)
{
    stream->WriteU32(version);
}

void DsText_Finish(const SupportStream* stream, char** text)
{
    stream->ToHex(text);
}
