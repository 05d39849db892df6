/*
 * Stores the members of a script object, recycles object blocks and does the object's share of
 * garbage collection. Members live in a fixed array indexed by slot or in an open-addressed hash
 * of separately allocated cells, so lookups try one and then the other before walking the
 * prototype chain. An object is taken from its kind's free list or newly allocated, registered
 * with the collector, marked once per epoch, and finally cleared and pooled or deleted. Work done
 * off the main thread goes to separate pending lists and a batch, which have to be spliced in
 * before those objects can be reused.
 */
#include "Object/QFLObject.h"

#include "Support/Support_Timing.h"

#include <cstring>
#include <exception>
#include <typeinfo>

#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Variable.h"
#include "Code/GC_ObjectTable.h"
#include "Object/JS_Convert.h"
#include "Object/JS_Object.h"
#include "Object/WeakRef.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Code/Code_Running.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
// Retired objects by kind, and the lists the collector thread fills (spliced in on the main thread).
QFLObject* g_freeLists[OBJECT_KIND_COUNT];
QFLObject* g_pendingHeads[OBJECT_KIND_COUNT];
// FreeInto pushes at the head, so the first object pushed stays the tail. Keeping it lets
// SplicePendingFreeLists join a whole list without walking it.
QFLObject* g_pendingTails[OBJECT_KIND_COUNT];

// Objects of these kinds survive Free and FreeInto as cleared blocks on a list; other kinds are
// deleted.
bool IsPooledKind(int32_t kind)
{
    return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY;
}

// True when the object is a QFLObject itself, not one of its subclasses. Type names that differ in
// their first letter (an instance's and the base's) answer without the library's string compare.
bool IsPlainBase(const QFLObject* object)
{
    // typeid on the dereferenced pointer reads the dynamic type, so this has to run while the
    // object is still alive, before FreeMembers can delete it.
    const std::type_info& type = typeid(*object);
    const char* name = type.name();
    const char* baseName = typeid(QFLObject).name();
    if (name == baseName) return true;
    if (name[0] != baseName[0]) return false;
    return type == typeid(QFLObject);
}

using qfl_object_detail::SlotHash;

// The capacity has to be a power of two, since buckets are picked with hash & mask. The entries
// must start zeroed because a hash of 0 is what marks a bucket as empty.
QFLMemberHash* NewMemberHash()
{
    QFLMemberHash* hash = static_cast<QFLMemberHash*>(MEM_ALLOC_ZERO(sizeof(QFLMemberHash)));
    hash->capacity = 8;
    hash->mask = 7;
    hash->threshold = 4;
    hash->entries = static_cast<QFLMemberEntry*>(MEM_ALLOC_ZERO(sizeof(QFLMemberEntry) * 8));
    return hash;
}

// Frees the table only. The cells its entries point to have to be released or handed on
// beforehand.
void FreeMemberHash(QFLMemberHash* hash)
{
    MEM_FREE(hash->entries);
    MEM_FREE(hash);
}

using qfl_object_detail::MemberBucket;
using qfl_object_detail::MemberLookup;

// Robin Hood placement: an entry further from its home bucket takes the place of one that is
// nearer, and the displaced entry moves on. This keeps probe distances even. The loop ends only at
// an empty bucket or a match, so the table must never be full.
void MemberPlace(QFLMemberHash* hash, QFLMemberEntry entry)
{
    const uint32_t mask = static_cast<uint32_t>(hash->mask);
    uint32_t bucket = entry.hash & mask;
    uint32_t i = 0;
    for (;;)
    {
        QFLMemberEntry& e = hash->entries[bucket];
        if (e.hash == 0)
        {
            e = entry;
            return;
        }
        // The slot is already present, so just its cell pointer is replaced. MemberInsert counted
        // the entry in advance, and the decrement takes that back.
        if (e.hash == entry.hash && e.slot == entry.slot)
        {
            e.cell = entry.cell;
            --hash->count;
            return;
        }
        // Masking the difference makes the distance right across the end of the table: with mask
        // 7, an entry with home bucket 6 found in bucket 1 is (1 - 6) & 7 = 3 steps away.
        uint32_t distance = (bucket - (e.hash & mask)) & mask;
        if (distance < i)
        {
            QFLMemberEntry carried = e;
            e = entry;
            entry = carried;
            // From here on the loop carries the displaced entry, so the step count must continue
            // from that entry's own distance.
            i = distance;
        }
        bucket = (bucket + 1) & mask;
        ++i;
    }
}

void MemberInsert(QFLMemberHash* hash, int32_t slot, RValue* cell)
{
    // The check comes before the new entry is counted. With capacity 8 and threshold 4, the sixth
    // member finds a count of 5 and doubles the table to 16, whose threshold is 9 (9.6 cut down).
    if (hash->count > hash->threshold)
    {
        QFLMemberEntry* old = hash->entries;
        int32_t oldCapacity = hash->capacity;
        hash->capacity = oldCapacity * 2;
        hash->mask = hash->capacity - 1;
        hash->entries = static_cast<QFLMemberEntry*>(
            MEM_ALLOC_ZERO(sizeof(QFLMemberEntry) * static_cast<size_t>(hash->capacity)));
        hash->threshold = static_cast<int32_t>(static_cast<float>(hash->capacity) * 0.6f);
        // Every entry is placed anew because its home bucket depends on the mask. The cells
        // themselves do not move, so pointers to them survive growth, and the count is unchanged
        // since the old entries are distinct.
        for (int32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash != 0) MemberPlace(hash, old[i]);
        MEM_FREE(old);
    }
    ++hash->count;
    MemberPlace(hash, QFLMemberEntry{cell, static_cast<uint32_t>(slot), SlotHash(slot)});
}

using qfl_object_detail::IsPropertyValue;

void InitFixed(RValue* fixed, int32_t n, uint32_t defaultKind)
{
    for (int32_t i = 0; i < n; ++i)
    {
        fixed[i].v64 = 0;
        fixed[i].flags = 0;
        fixed[i].kind = defaultKind;
    }
}

// Registers a name that is not yet known. The setters therefore test IsExtensible first, so that a
// refused write adds no name.
int32_t SlotOfName(const char* name)
{
    return Code_Variable_FindOrAdd(name);
}
} // namespace

// ---- Construction and destruction ----------------------------------------------------------------

void* QFLObject::operator new(size_t size)
{
    return MemoryManager::Allocate(size, __FILE__, __LINE__, true);
}

// Has to stay paired with operator new: both go through MemoryManager.
void QFLObject::operator delete(void* p)
{
    MemoryManager::Free(p);
}

namespace
{
// The destructor's release of the members an object still holds, out of line: most objects reach
// their destructor with none (an instance's were cleared as it was freed), and the destructor then
// saves no registers for these loops.
[[gnu::noinline]] void ReleaseMembersAtDestruction(QFLObject* object)
{
    if (QFLMemberHash* members = object->m_members)
    {
        // Used entries are scattered by hash, so the walk covers the full capacity rather than the
        // count. Each value is released before its cell goes onto the free cell list.
        for (int32_t i = 0; i < members->capacity; ++i)
        {
            QFLMemberEntry& e = members->entries[i];
            if (e.hash == 0 || e.cell == nullptr) continue;
            e.cell->DropForRetire();
            GC_LinkFreeValue(e.cell);
        }
        FreeMemberHash(members);
        object->m_members = nullptr;
        // These two fields are copies of the table's pointer and mask used for quick lookups, so
        // they must be reset whenever the table goes.
        object->m_memberEntries = nullptr;
        object->m_memberMask = 0;
    }
    if (object->m_fixed != nullptr)
    {
        for (int32_t i = 0; i < object->m_fixedCount; ++i)
            object->m_fixed[i].DropForRetire();
        MEM_FREE(object->m_fixed);
        object->m_fixed = nullptr;
    }
}
} // namespace

// Does not give back the collector index: Free calls Unregister before it deletes. The weak
// reference list is freed here without clearing the targets, which is the job of DetachWeakRefs.
QFLObject::~QFLObject()
{
    MoveCellEpoch();
    if (m_members != nullptr || m_fixed != nullptr) ReleaseMembersAtDestruction(this);
    m_weakRefs.Free();
    m_prototype = nullptr;
}

// Enters the object in the collector's table and stamps it with the current generation and epoch.
// The generation is clamped to 0 through GC_GENERATION_COUNT - 1 because it also indexes
// g_GCGenerations.
void QFLObject::Register()
{
    m_gcIndex = GC_RegisterObject(&g_GCObjectTable, this);
    int32_t generation = GC_GetGeneration();
    if (generation < 0) generation = 0;
    if (generation >= GC_GENERATION_COUNT) generation = GC_GENERATION_COUNT - 1;
    m_generation = generation;
    m_creationEpoch = static_cast<int32_t>(g_GCState.epoch);
    if (g_GCEnabled) g_GCGenerations[generation].NoteIndex(m_gcIndex);
}

// Setting the index to -1 makes a second call harmless and keeps Mark from writing a bitmap bit
// for an object without an index.
void QFLObject::Unregister()
{
    if (m_gcIndex >= 0) GC_ReleaseIndex(&g_GCObjectTable, m_gcIndex);
    m_gcIndex = -1;
    m_generation = 0;
}

// Sets its kind and registers itself, steps that AllocPooled performs for the base objects it
// hands out.
QFLMethod::QFLMethod(int32_t fixedCount, uint32_t defaultKind) : QFLObject(fixedCount, defaultKind)
{
    m_objectKind = OBJECT_KIND_METHOD;
    m_prototype = Method_GetPrototype();
    Register();
}

// Ends in delete this, so the caller must not touch the object afterwards. QFLObject::Free deletes
// methods on a branch of its own and does not come through here.
void QFLMethod::FreeMembers(bool keepHash)
{
    DetachWeakRefs();
    ClearMembers(keepHash, nullptr);
    delete this;
}

void QFLMethod::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    // The closure scope and bound self die with the object: a string or array among them waits in
    // the batch, as members do, instead of being released here by the destructor.
    for (RValue* v : {&m_closureScope, &m_boundSelf})
        if (batch != nullptr && batch->DeferRelease(v)) v->SetUndefined();
    // Values the batch took over were set to undefined above, so the destructor cannot release
    // them a second time.
    delete this;
}

// ---- Pooled allocation and retirement ------------------------------------------------------------

QFLObject* QFLObject::AllocPooled(int32_t n, uint32_t defaultKind, int32_t objectKind, bool withFixed)
{
    if (n < 0) n = 0;
    QFLObject* object = nullptr;
    // Reuse pops the head of the kind's list. Objects still on the pending list are not seen here
    // until they have been spliced in.
    if (objectKind >= 0 && objectKind < OBJECT_KIND_COUNT && g_freeLists[objectKind] != nullptr)
    {
        object = g_freeLists[objectKind];
        g_freeLists[objectKind] = object->m_freeNext;
        if (object->m_freeNext != nullptr) object->m_freeNext->m_freePrev = nullptr;
        MoveCellEpoch();
        if (object->m_fixedCapacity < n)
        {
            object->m_fixedCapacity = n;
            if (withFixed && object->m_fixed != nullptr)
            {
                object->m_fixed = static_cast<RValue*>(MemoryManager::Reallocate(
                    object->m_fixed, static_cast<size_t>(n) * sizeof(RValue), __FILE__, __LINE__));
            }
        }
        object->m_fixedCount = n;
        object->m_objectKind = objectKind;
        object->m_defaultKind = defaultKind;
        object->m_freeNext = nullptr;
        object->m_freePrev = nullptr;
        object->m_prototype = nullptr;
        // A reused object starts unmarked, like a new one: a mark left from its previous life in the
        // current epoch would keep the collector from ever marking it (or what it refers to).
        object->m_lastMarkedEpoch = 0;
        // Property hooks installed during the previous life must not answer for the new object.
        object->m_getOwnProperty = nullptr;
        object->m_deleteProperty = nullptr;
        object->m_defineOwnProperty = nullptr;
        if (object->m_fixed != nullptr) InitFixed(object->m_fixed, n, defaultKind);
    }
    else
    {
        object = new QFLObject(n, defaultKind);
        object->m_objectKind = objectKind;
    }
    // Serves both paths: a new object, and a reused one whose fixed block was freed by
    // ClearMembers.
    if (withFixed && object->m_fixed == nullptr && n > 0)
    {
        object->m_fixed = static_cast<RValue*>(MEM_ALLOC_ZERO(static_cast<size_t>(n) * sizeof(RValue)));
        object->m_fixedCapacity = n;
        InitFixed(object->m_fixed, n, defaultKind);
    }
    // NewMemberCell advances the stamp too, so a stamp noted before this reuse no longer matches
    // the object.
    ++object->m_memberStamp;
    object->Register();
    object->m_flags = OBJECT_FLAG_EXTENSIBLE;
    return object;
}

// Retires an object at once: gives back its index, may run its dispose member, clears it, then
// pools or deletes it. Unless the kind is pooled, the pointer is dead on return. Null is ignored.
void QFLObject::Free(QFLObject* object, bool keepHash)
{
    if (object == nullptr) return;
    // Methods are neither pooled nor asked for a dispose member, and the destructor releases
    // whatever they still hold.
    if (object->m_objectKind == OBJECT_KIND_METHOD)
    {
        object->Unregister();
        object->DetachWeakRefs();
        delete object;
        return;
    }
    object->Unregister();

    // A plain struct's "dispose" member runs before it goes. An error it raises is passed on once
    // the struct has been retired, so that the collector's structures stay whole.
    std::exception_ptr disposeError;
    // Only structs that keep their members in the hash are asked, and only while disposeOnFree is
    // set. It has to happen before the members are cleared, as the function is one of them and may
    // read the others.
    if (object->m_objectKind == OBJECT_KIND_STRUCT && object->m_fixed == nullptr && g_GCState.disposeOnFree)
    {
        try
        {
            RValue dispose;
            JS_GetProperty(object, &dispose, "dispose");
            if ((dispose.kind & KIND_MASK) == VALUE_OBJECT && JS_IsCallable(&dispose))
            {
                RValue result;
                JS_CallMethod(object, &result, &dispose, 0, nullptr);
            }
            // The property read borrows the member's payload: forget it without a release.
            dispose.v64 = 0;
            dispose.kind = VALUE_UNSET;
        }
        catch (...)
        {
            disposeError = std::current_exception();
        }
    }

    object->m_prototype = nullptr;
    object->m_className = nullptr;
    object->m_flags = OBJECT_FLAG_EXTENSIBLE;
    const int32_t kind = object->m_objectKind;
    // A base object of a kind that is not pooled has no FreeMembers of its own that deletes it.
    const bool plainBase = IsPlainBase(object);
    // The kind and the type were read beforehand because an override may delete the object in this
    // call. After it, only a pooled or plain base object may be touched.
    object->FreeMembers(keepHash);
    if (IsPooledKind(kind))
    {
        QFLObject* head = g_freeLists[kind];
        object->m_freeNext = head;
        object->m_freePrev = nullptr;
        if (head != nullptr) head->m_freePrev = object;
        g_freeLists[kind] = object;
    }
    else if (plainBase)
    {
        delete object;
    }
    if (disposeError) std::rethrow_exception(disposeError);
}

// The batch counterpart of Free. It puts pooled objects on the pending lists instead of the live
// ones, runs no dispose member and leaves the collector index to the caller.
void QFLObject::FreeInto(QFLObject* object, bool keepHash, GCFreeBatch* batch)
{
    if (object == nullptr) return;
    object->m_prototype = nullptr;
    object->m_className = nullptr;
    object->m_flags = OBJECT_FLAG_EXTENSIBLE;
    const int32_t kind = object->m_objectKind;
    const bool plainBase = IsPlainBase(object);
    object->FreeMembersInto(keepHash, batch);
    if (IsPooledKind(kind))
    {
        object->m_freePrev = nullptr;
        object->m_freeNext = g_pendingHeads[kind];
        if (g_pendingHeads[kind] != nullptr) g_pendingHeads[kind]->m_freePrev = object;
        g_pendingHeads[kind] = object;
        // Set for the first object only. After pushing A and then B, the head is B and the tail is
        // still A.
        if (g_pendingTails[kind] == nullptr) g_pendingTails[kind] = object;
    }
    else if (plainBase)
    {
        delete object;
    }
}

// Puts the pending objects in front of the free lists so that AllocPooled can hand them out.
// Neither this nor FreeInto takes a lock, so the two must not run at the same time.
void QFLObject::SplicePendingFreeLists()
{
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind)
    {
        QFLObject* head = g_pendingHeads[kind];
        if (head == nullptr) continue;
        QFLObject* tail = g_pendingTails[kind];
        tail->m_freeNext = g_freeLists[kind];
        if (g_freeLists[kind] != nullptr) g_freeLists[kind]->m_freePrev = tail;
        g_freeLists[kind] = head;
        g_pendingHeads[kind] = nullptr;
        g_pendingTails[kind] = nullptr;
    }
}

// Deletes every pooled object, pending ones included, so no other thread may be filling the
// pending lists meanwhile.
void QFLObject::DrainFreeLists()
{
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind)
    {
        for (QFLObject** list : {&g_freeLists[kind], &g_pendingHeads[kind]})
        {
            QFLObject* object = *list;
            while (object != nullptr)
            {
                // The link is read first because it lives inside the object about to be deleted.
                QFLObject* next = object->m_freeNext;
                delete object;
                object = next;
            }
            *list = nullptr;
        }
        // A tail left behind would point at a deleted object. FreeInto would not replace it, as it
        // sets the tail only when it is null, and the next splice would write through it.
        g_pendingTails[kind] = nullptr;
    }
}

// Deletes pooled objects until the budget, in units of Timing_GetTime, is used up, and returns how
// many went. Pending lists are left alone.
int64_t QFLObject::ReleaseFreeListsWithin(int64_t start, int64_t budget)
{
    int64_t released = 0;
    for (int32_t kind = 0; kind < OBJECT_KIND_COUNT; ++kind)
    {
        QFLObject*& list = g_freeLists[kind];
        while (list != nullptr)
        {
            QFLObject* next = list->m_freeNext;
            delete list;
            list = next;
            if (list != nullptr) list->m_freePrev = nullptr;
            // The clock is read after every eighth deletion, so a call may overrun the budget by a
            // few objects and deletes at least eight if that many exist. The list head is already
            // updated, so stopping here leaves the list whole.
            if ((++released & 7) == 0 && Timing_GetTime() - start > budget) return released;
        }
    }
    return released;
}

QFLObject* QFLObject::FreeListHead(int32_t objectKind)
{
    return (objectKind >= 0 && objectKind < OBJECT_KIND_COUNT) ? g_freeLists[objectKind] : nullptr;
}

// Walks the whole list, so the cost grows with its length. A kind out of range gives 0.
int32_t QFLObject::FreeListLength(int32_t objectKind)
{
    int32_t n = 0;
    for (QFLObject* o = FreeListHead(objectKind); o != nullptr; o = o->m_freeNext)
        ++n;
    return n;
}

// Empties both stores. Without a batch, values and cells are released on the spot; with one,
// strings and arrays wait in it and freed cells are collected there. The object itself is not
// deleted.
void QFLObject::ClearMembers(bool keepHash, GCFreeBatch* batch)
{
    MoveCellEpoch();
    if (m_fixed != nullptr)
    {
        for (int32_t i = 0; i < m_fixedCount; ++i)
        {
            RValue* v = &m_fixed[i];
            // Off the main thread a string or array is moved into the batch and released later.
            if (batch != nullptr && batch->DeferRelease(v))
                v->SetUndefined();
            else
                v->DropForRetire();
        }
        // The fixed block goes even when keepHash is set; AllocPooled allocates another when one
        // is asked for.
        MEM_FREE(m_fixed);
        m_fixed = nullptr;
    }
    m_fixedCount = 0;
    m_fixedCapacity = 0;

    if (m_members != nullptr)
    {
        for (int32_t i = 0; i < m_members->capacity; ++i)
        {
            QFLMemberEntry& e = m_members->entries[i];
            if (e.hash == 0) continue;
            RValue* cell = e.cell;
            // Entries are wiped one by one only if the table may be kept. Otherwise it is freed
            // whole further down.
            if (keepHash)
            {
                e.hash = 0;
                e.cell = nullptr;
                e.slot = 0;
                --m_members->count;
            }
            if (cell == nullptr) continue;
            uint32_t k = cell->kind & KIND_MASK;
            if (batch != nullptr && (k == VALUE_STRING || k == VALUE_ARRAY))
            {
                // The cell goes to the batch together with its value, so it must not also be
                // linked as free here.
                batch->AddPending(cell, true);
                continue;
            }
            cell->DropForRetire();
            if (batch != nullptr)
                batch->LinkCell(cell);
            else
                GC_LinkFreeValue(cell);
        }
        // Only a table of the initial 8 buckets is kept for the next life. One that has grown to
        // 16 or more is freed even with keepHash, so pooled objects do not hold on to large
        // tables.
        if (!(keepHash && m_members->capacity < 9))
        {
            FreeMemberHash(m_members);
            m_members = nullptr;
            m_memberEntries = nullptr;
            m_memberMask = 0;
        }
    }
    m_prototype = nullptr;
}

// Retires an object but leaves its hash and cells in place, so that ReviveKept can bring it back
// without allocating them again. It goes on no free list, so the caller has to hold on to it.
void QFLObject::RetireKeepingMembers()
{
    MoveCellEpoch();
    Unregister();
    m_prototype = nullptr;
    m_className = nullptr;
    m_flags = OBJECT_FLAG_EXTENSIBLE;
    if (m_members == nullptr) return;
    // The hash holds `count` used entries: the walk ends at the last of them.
    int32_t left = m_members->count;
    for (int32_t i = 0; i < m_members->capacity && left > 0; ++i)
    {
        RValue* cell = m_members->entries[i].cell;
        if (m_members->entries[i].hash == 0) continue;
        --left;
        if (cell == nullptr) continue;
        cell->DropForRetire();
        // The cell stays in the table but reads as a fresh one. When the default kind is
        // VALUE_UNSET, HasMember reports such a member as absent.
        cell->v64 = 0;
        cell->flags = 0;
        cell->kind = m_defaultKind;
    }
}

// Starts a new life for an object retired by RetireKeepingMembers. Its object kind, default kind
// and member table carry over, while the marks, hooks and links of the old life are reset.
void QFLObject::ReviveKept(int32_t n)
{
    if (n < 0) n = 0;
    if (m_fixedCapacity < n) m_fixedCapacity = n;
    m_fixedCount = n;
    ++m_memberStamp;
    m_freeNext = nullptr;
    m_freePrev = nullptr;
    m_prototype = nullptr;
    m_lastMarkedEpoch = 0;
    m_getOwnProperty = nullptr;
    m_deleteProperty = nullptr;
    m_defineOwnProperty = nullptr;
    Register();
    m_flags = OBJECT_FLAG_EXTENSIBLE;
}

// ---- Members -------------------------------------------------------------------------------------

RValue* QFLObject::NewMemberCell(int32_t slot)
{
    // The slot must not be in the hash already: inserting it again would replace the old cell
    // pointer without releasing that cell.
    if (m_members == nullptr) m_members = NewMemberHash();
    RValue* cell = GC_AllocValueCell(false);
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = m_defaultKind;
    MemberInsert(m_members, slot, cell);
    ++m_memberStamp;
    // The insert may have moved the entries to a larger table and freed the old one, so the copies
    // are refreshed each time. Left stale, quick lookups would read freed memory.
    m_memberEntries = m_members->entries;
    m_memberMask = static_cast<uint32_t>(m_members->mask);
    return cell;
}

// Searches the hash alone, through the quick-lookup copies. The bucket is written only when the
// slot is found.
RValue* QFLObject::FindOwnSlotSearch(int32_t slot, uint32_t& bucket) const
{
    if (m_memberEntries == nullptr) return nullptr;
    const int32_t found = MemberBucket(m_memberEntries, m_memberMask, slot);
    if (found < 0) return nullptr;
    bucket = static_cast<uint32_t>(found);
    return m_memberEntries[found].cell;
}

RValue* QFLObject::FindOwnMember(int32_t slot) const
{
    return m_members != nullptr ? MemberLookup(m_members, slot) : nullptr;
}

// Takes the entry out without releasing its cell, so a caller that still needs the cell has to
// fetch the pointer first.
bool QFLObject::RemoveMemberEntry(QFLMemberHash* hash, int32_t slot)
{
    if (hash == nullptr || hash->entries == nullptr) return false;
    const int32_t found = MemberBucket(hash, slot);
    if (found < 0) return false;
    MoveCellEpoch();
    const uint32_t mask = static_cast<uint32_t>(hash->mask);
    uint32_t bucket = static_cast<uint32_t>(found);
    // Backward shift: each following entry of the run moves one bucket back until one sits in its
    // home bucket.
    uint32_t next = (bucket + 1) & mask;
    // With mask 7, let buckets 6, 7 and 0 hold entries whose homes are 6, 6 and 7. Removing bucket
    // 6 moves 7 to 6 and 0 to 7; if bucket 1 is empty the walk stops and bucket 0 is cleared. The
    // run keeps no gap, so no marker for deleted entries is needed.
    while (hash->entries[next].hash != 0 && ((next - (hash->entries[next].hash & mask)) & mask) != 0)
    {
        hash->entries[bucket] = hash->entries[next];
        bucket = next;
        next = (next + 1) & mask;
    }
    hash->entries[bucket] = QFLMemberEntry{nullptr, 0, 0};
    --hash->count;
    return true;
}

// Adds a cell of the default kind when the slot is missing, so even asking can change the object
// and its stamp.
RValue* QFLObject::GetOrCreateMember(int32_t slot)
{
    if (m_members != nullptr)
    {
        RValue* cell = MemberLookup(m_members, slot);
        if (cell != nullptr) return cell;
    }
    return NewMemberCell(slot);
}

RValue* QFLObject::GetOwnSlot(int32_t slot)
{
    // The unsigned comparison rejects negative slots as well: -1 becomes 4294967295. Slots outside
    // the fixed range fall through to the hash.
    if (m_fixed != nullptr && static_cast<uint32_t>(slot) < static_cast<uint32_t>(m_fixedCount))
        return &m_fixed[slot];
    return GetOrCreateMember(slot);
}

RValue* QFLObject::GetMemberForRead(int32_t slot)
{
    return ReadMember(slot);
}

// Finishes a read that found no own cell or found a property. The nearest prototype holding the
// slot wins; if none does, a default cell is added to this object, so the result is not null.
RValue* QFLObject::ReadMemberSlow(int32_t slot, RValue* cell)
{
    if (cell == nullptr)
    {
        for (QFLObject* p = m_prototype; p != nullptr; p = p->m_prototype)
        {
            cell = p->FindOwnSlot(slot);
            if (cell != nullptr) break;
        }
        if (cell == nullptr) cell = NewMemberCell(slot);
    }
    if (IsPropertyValue(cell))
    {
        // A property is evaluated with this object as self, even when it was inherited. The result
        // is a temporary, so writing to it does not change the member.
        RValue* temporary = Nursery_AllocValue();
        Array_GetElement(temporary, cell, this, ARRAY_INDEX_NONE, false, false);
        return temporary;
    }
    return cell;
}

// Ignores the prototype chain, so a write creates an own member that hides an inherited one.
RValue* QFLObject::GetMemberForWrite(int32_t slot)
{
    return GetOwnSlot(slot);
}

// Looks the name up without registering it and creates no cell, unlike GetMemberByName.
RValue* QFLObject::FindMember(const char* name)
{
    int32_t slot = Code_Variable_Find(name);
    if (slot < 0) return nullptr;
    return FindOwnSlot(slot);
}

RValue* QFLObject::GetMemberByName(const char* name)
{
    return GetOwnSlot(SlotOfName(name));
}

bool QFLObject::HasMember(const char* name)
{
    int32_t slot = Code_Variable_Find(name);
    if (slot < 0) return false;
    const RValue* cell = FindOwnSlot(slot);
    // An unset cell counts as absent because reading a missing member can leave one behind.
    return cell != nullptr && cell->kind != VALUE_UNSET;
}

// The first name wins. Free resets the flags, which lets a reused object be named again.
void QFLObject::SetNameOnce(QFLObject* object, const char* name)
{
    if (object == nullptr || (object->m_flags & OBJECT_FLAG_CLASS_NAME_SET) != 0) return;
    object->m_className = name;
    object->m_flags |= OBJECT_FLAG_CLASS_NAME_SET;
}

// ---- Setters -------------------------------------------------------------------------------------

RValue* QFLObject::StoreSetter(RValue* cell, uint32_t kind, int64_t payload, uint32_t valueFlags)
{
    // A string, array or other owned reference has to be released before its payload is
    // overwritten, or it would leak.
    if (KindIn(cell->kind & KIND_MASK, KIND_MASK_OWNS_REF)) cell->ReleaseOwned();
    cell->v64 = payload;
    cell->kind = kind;
    cell->flags = valueFlags;
    return cell;
}

namespace
{
// Copies the bit pattern instead of converting the number: 1.0 becomes 0x3FF0000000000000, not 1.
int64_t RealBits(double d)
{
    int64_t bits;
    std::memcpy(&bits, &d, sizeof(bits));
    return bits;
}
} // namespace

RValue* QFLObject::SetMemberObject(const char* name, QFLObject* value, uint32_t valueFlags)
{
    // As in the other setters, an object that is not extensible refuses changes to existing
    // members too, and the caller gets null.
    if (!IsExtensible()) return nullptr;
    return SetMemberObjectBySlot(SlotOfName(name), value, valueFlags);
}

RValue* QFLObject::SetMemberObjectBySlot(int32_t slot, QFLObject* value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    RValue* cell = StoreSetter(GetOwnSlot(slot), VALUE_OBJECT, reinterpret_cast<intptr_t>(value), valueFlags);
    // The collector has to be told that this object now refers to the value.
    GC_WriteBarrier(this, value);
    return cell;
}

RValue* QFLObject::SetMemberBool(const char* name, bool value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    return SetMemberBoolBySlot(SlotOfName(name), value, valueFlags);
}

RValue* QFLObject::SetMemberBoolBySlot(int32_t slot, bool value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    // A bool is stored as the real 1.0 or 0.0, so its payload must be read as a double.
    return StoreSetter(GetOwnSlot(slot), VALUE_BOOL, RealBits(value ? 1.0 : 0.0), valueFlags);
}

RValue* QFLObject::SetMemberRealFromInt(const char* name, int32_t value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    return SetMemberRealBySlot(SlotOfName(name), value, valueFlags);
}

RValue* QFLObject::SetMemberRealFromIntBySlot(int32_t slot, int32_t value, uint32_t valueFlags)
{
    return SetMemberRealBySlot(slot, static_cast<double>(value), valueFlags);
}

RValue* QFLObject::SetMemberReal(const char* name, double value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    return SetMemberRealBySlot(SlotOfName(name), value, valueFlags);
}

RValue* QFLObject::SetMemberRealBySlot(int32_t slot, double value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    return StoreSetter(GetOwnSlot(slot), VALUE_REAL, RealBits(value), valueFlags);
}

RValue* QFLObject::SetMemberInt64(const char* name, int64_t value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    // The integer goes in unconverted and keeps all 64 bits; 9007199254740993, for one, would be
    // rounded if stored as a real.
    return StoreSetter(GetOwnSlot(SlotOfName(name)), VALUE_INT64, value, valueFlags);
}

RValue* QFLObject::SetMemberString(const char* name, const char* text, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    RValue* cell = GetOwnSlot(SlotOfName(name));
    // The new record is made before the old one goes: the text may point into it.
    RValue fresh;
    RValue_SetString(&fresh, text);
    if (KindIn(cell->kind & KIND_MASK, KIND_MASK_OWNS_REF)) cell->ReleaseOwned();
    cell->pString = fresh.pString;
    cell->kind = VALUE_STRING;
    cell->flags = valueFlags;
    // The cell now owns the string record. Without this, the end of scope would release it under
    // the cell.
    fresh.SetUndefined();
    return cell;
}

RValue* QFLObject::SetMemberPtr(const char* name, void* value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    return StoreSetter(GetOwnSlot(SlotOfName(name)), VALUE_PTR, reinterpret_cast<intptr_t>(value),
                       valueFlags);
}

RValue* QFLObject::SetMemberRef(const char* name, int64_t reference, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    return StoreSetter(GetOwnSlot(SlotOfName(name)), VALUE_REF, reference, valueFlags);
}

RValue* QFLObject::SetMemberValue(const char* name, const RValue* value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    return SetMemberValueBySlot(SlotOfName(name), value, valueFlags);
}

RValue* QFLObject::SetMemberValueBySlot(int32_t slot, const RValue* value, uint32_t valueFlags)
{
    if (!IsExtensible()) return nullptr;
    RValue* cell = GetOwnSlot(slot);
    {
        GCContextScope context(this);
        *cell = *value;
    }
    // Set after the copy so that the caller's flags replace whatever the assignment left there.
    cell->flags = valueFlags;
    return cell;
}

void QFLObject::AddProperty(const char* name, bool ownerless, PropertyFunction getter,
                            PropertyFunction setter, uint32_t valueFlags)
{
    // Built-in names are tried first, so a property with such a name gets the built-in slot rather
    // than a new one.
    int32_t slot = Variable_BuiltIn_Find(name);
    if (slot < 0) slot = Code_Variable_FindOrAdd(name);
    QFLObject* accessor = Property_Create(ownerless ? nullptr : this, getter, setter);
    RValue* cell = GetOwnSlot(slot);
    cell->Clear();
    cell->pObj = accessor;
    cell->kind = VALUE_OBJECT;
    cell->flags = valueFlags;
    GC_WriteBarrier(this, accessor);
}

void QFLObject::AddWeakRef(WeakRef* weak)
{
    if (!m_weakRefs.Push(weak))
    {
        // Out of memory: the reference could not be told of this object's end, so it reads as
        // already gone rather than dangling later.
        weak->m_target = nullptr;
        return;
    }
    GC_WriteBarrier(this, weak);
}

// Tells each weak reference that its target is gone. It has to run while the list still exists,
// since freeing the list alone leaves the targets pointing here.
void QFLObject::DetachWeakRefs()
{
    for (int32_t i = 0; i < m_weakRefs.Count(); ++i)
        if (m_weakRefs[i] != nullptr) m_weakRefs[i]->m_target = nullptr;
    m_weakRefs.Free();
}

// The base version leaves the object alive so that Free can pool it or delete it.
void QFLObject::FreeMembers(bool keepHash)
{
    DetachWeakRefs();
    ClearMembers(keepHash, nullptr);
}

void QFLObject::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
}

// Returns null until the game has started and the dispose slot is known. Only the object's own
// member counts, and it is not checked for being callable.
RValue* QFLObject::GetDisposeMethod()
{
    if (!g_RunGameStarted || g_GCState.disposeSlot < 0) return nullptr;
    RValue* cell = FindOwnSlot(g_GCState.disposeSlot);
    return (cell != nullptr && (cell->kind & KIND_MASK) == VALUE_OBJECT) ? cell : nullptr;
}

// ---- Marks ---------------------------------------------------------------------------------------

bool QFLObject::Mark(uint32_t* bitmap, int32_t bits)
{
    // The force flag is read and cleared at once, so it lifts the generation limit for this object
    // alone and not for the ones it refers to.
    const bool force = g_GCState.forceMark;
    g_GCState.forceMark = false;
    if (!force && m_generation > g_GCState.maxGeneration) return false;
    // Stamping the epoch before anything is queued is what stops cycles: a second visit in the
    // same epoch ends here.
    if (m_lastMarkedEpoch >= g_GCState.epoch) return false;
    m_lastMarkedEpoch = g_GCState.epoch;
    ++g_GCState.markedCount;
    m_flags &= ~OBJECT_FLAG_DISPOSED;
    if (m_objectKind == OBJECT_KIND_METHOD)
    {
        QFLMethod* method = static_cast<QFLMethod*>(this);
        GC_MarkValueDirty(&method->m_closureScope);
        GC_MarkValueDirty(&method->m_boundSelf);
        if (method->m_constructPrototype != nullptr) GC_MarkDirty(method->m_constructPrototype, 0);
    }
    // Each word covers 32 objects: index 70 sets bit 6 of word 2. An index beyond the bitmap is
    // skipped rather than written out of range.
    if (bitmap != nullptr && m_gcIndex >= 0 && m_gcIndex < bits)
        bitmap[m_gcIndex >> 5] |= 1u << (m_gcIndex & 31);
    if (m_prototype != nullptr) GC_MarkDirty(m_prototype, 0);
    if (m_members != nullptr)
        for (int32_t i = 0; i < m_members->capacity; ++i)
            if (m_members->entries[i].hash != 0 && m_members->entries[i].cell != nullptr)
                GC_MarkValueDirty(m_members->entries[i].cell);
    if (m_fixed != nullptr)
        for (int32_t i = 0; i < m_fixedCount; ++i)
            GC_MarkValueDirty(&m_fixed[i]);
    // The weak reference objects are queued as well, because m_weakRefs holds plain pointers that
    // DetachWeakRefs later writes through.
    for (int32_t i = 0; i < m_weakRefs.Count(); ++i)
        if (m_weakRefs[i] != nullptr) GC_MarkDirty(m_weakRefs[i], 0);
    return true;
}

// Marks this object without queuing what it refers to and without a generation check. A later Mark
// in the same epoch then returns false, so the references have to be handled separately.
bool QFLObject::MarkShallow(uint32_t* bitmap, int32_t bits)
{
    if (m_lastMarkedEpoch >= g_GCState.epoch) return false;
    m_lastMarkedEpoch = g_GCState.epoch;
    if (bitmap != nullptr && m_gcIndex >= 0 && m_gcIndex < bits)
        bitmap[m_gcIndex >> 5] |= 1u << (m_gcIndex & 31);
    return true;
}

// Goes one level down: the prototype and directly held objects get a shallow mark, while arrays
// are not entered. The object itself is not marked here.
bool QFLObject::MarkChildren(uint32_t* bitmap, int32_t bits)
{
    if (m_prototype != nullptr) m_prototype->MarkShallow(bitmap, bits);
    auto visit = [&](const RValue* v)
    {
        uint32_t k = v->kind & KIND_MASK;
        if ((k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->pObj != nullptr)
            v->pObj->MarkShallow(bitmap, bits);
    };
    if (m_members != nullptr)
        for (int32_t i = 0; i < m_members->capacity; ++i)
            if (m_members->entries[i].hash != 0 && m_members->entries[i].cell != nullptr)
                visit(m_members->entries[i].cell);
    if (m_fixed != nullptr)
        for (int32_t i = 0; i < m_fixedCount; ++i)
            visit(&m_fixed[i]);
    return true;
}

// Gives 0 for null, for anything but an instance, and while no depth hook is installed.
float Object_GetDepth(QFLObject* object)
{
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE ||
        g_VariableInstanceHooks.depth == nullptr)
        return 0.0f;
    return g_VariableInstanceHooks.depth(object);
}
