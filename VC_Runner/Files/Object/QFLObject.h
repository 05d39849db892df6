// QFLObject: the base of every garbage-collected script object (plain structs, instances, method
// objects, property accessors, array holders, weak references, class prototypes and the structs of
// other subsystems). An object maps variable slot ids to values: a fixed member array indexed
// directly by slot id (bound-checked: slots beyond it live in the member hash), and an
// open-addressing member hash whose entries point at separately pooled 16-byte value cells, so
// pointers to member values stay valid while the hash grows. Retired structs wait on per-kind free
// lists and are reused without allocation.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Code/Code_Value.h"
#include "Platform/MemArray.h"

class WeakRef;
class CScript;
struct GCFreeBatch;

enum QFLObjectKind : int32_t
{
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR = 2, // accessor pair: fixed members 0 and 1 are the getter and setter
    OBJECT_KIND_METHOD = 3,
    OBJECT_KIND_PROPERTY = 4, // native property accessor
    OBJECT_KIND_ARRAY = 5,    // array holder
    OBJECT_KIND_WEAKREF = 6,
    OBJECT_KIND_HOLDER = 7, // root set and other holder objects (the layer wrapper uses it too)
    OBJECT_KIND_SEQUENCE = 8,
    OBJECT_KIND_NINESLICE = 20,
    OBJECT_KIND_FILTER_HOST = 21,
    OBJECT_KIND_FX_OBJECT = 22,
    OBJECT_KIND_SKIN = 23,
    OBJECT_KIND_AUDIO_BUS = 26,
    OBJECT_KIND_AUDIO_EFFECT = 27,
    OBJECT_KIND_ZIP_FILE = 28,
    OBJECT_KIND_PROTOTYPE = 29, // class prototypes and the root "Object" prototype
    OBJECT_KIND_COUNT = 30,
};

// Object flags.
constexpr int32_t OBJECT_FLAG_EXTENSIBLE = 0x1;     // members may be added
constexpr int32_t OBJECT_FLAG_DISPOSED = 0x2;       // cleared whenever the object is marked
constexpr int32_t OBJECT_FLAG_CONSTRUCTOR = 0x4;    // a method made for a constructor script
constexpr int32_t OBJECT_FLAG_CLASS_NAME_SET = 0x8; // SetNameOnce has named it

// Property hooks of the object model.
using GetOwnPropertyHook = void (*)(QFLObject* object, RValue* out, const char* name);
using DeletePropertyHook = void (*)(QFLObject* object, RValue* out, const char* name, bool strict);
using DefineOwnPropertyHook = int32_t (*)(QFLObject* object, const char* name, RValue* descriptor,
                                          bool throwFlag);

// Function shapes: built-ins (result, self, other, argc, args) and compiled script functions
// (self, other, result, argc, argument pointers).
using BuiltinFunction = void (*)(RValue* result, QFLObject* self, QFLObject* other, int32_t argc,
                                 RValue* args);
using CompiledFunction = PropertyFunction;
using HasInstanceHook = int32_t (*)(QFLObject* function, const RValue* value);
using ConstructHook = void (*)(RValue* out);

// One entry of a member hash: the value cell, its slot id and the stored hash (0 = empty).
struct QFLMemberEntry
{
    RValue* cell;
    uint32_t slot;
    uint32_t hash;
};

struct QFLMemberHash
{
    int32_t capacity; // a power of two, first 8
    int32_t count;
    int32_t mask;
    int32_t threshold; // first 4, then int(capacity * 0.6)
    QFLMemberEntry* entries;
};

// A native class property: {name, getter, setter (may be null)}.
struct NativeClassProperty
{
    const char* name;
    PropertyFunction getter;
    PropertyFunction setter;
};

class QFLObject
{
  public:
    // Objects come from the memory manager, zero-filled.
    static void* operator new(size_t size);
    static void operator delete(void* p);

    // Operation table, counts = `fixedCount`, flags extensible, not registered, generation 0,
    // creation epoch = the current epoch, kind 0. Registration is the caller's. Inline, so that a
    // subclass's constructor writes the fields with its own.
    explicit QFLObject(int32_t fixedCount = 0, uint32_t defaultKind = VALUE_UNSET)
        : m_fixedCount(fixedCount), m_defaultKind(defaultKind), m_fixedCapacity(fixedCount),
          m_creationEpoch(static_cast<int32_t>(g_GCState.epoch))
    {
    }
    // Returns the hashed cells to the free-cell list, frees the hash, the fixed members and the
    // weak-reference array.
    virtual ~QFLObject();
    QFLObject(const QFLObject&) = delete;
    QFLObject& operator=(const QFLObject&) = delete;

    // The member cell for reading: own, else the first prototype that has it, else a new own member
    // of the default kind. A member holding a property accessor is read through its getter (the
    // result is a temporary value of the current frame).
    virtual RValue* GetMemberForRead(int32_t slot);
    // The own member cell, made when missing.
    virtual RValue* GetMemberForWrite(int32_t slot);
    // Collector marks (the bitmap has `bits` bits indexed by collector index).
    virtual bool Mark(uint32_t* bitmap, int32_t bits);
    virtual bool MarkShallow(uint32_t* bitmap, int32_t bits);
    virtual bool MarkChildren(uint32_t* bitmap, int32_t bits);
    // Detaches the weak references, then releases every member.
    virtual void FreeMembers(bool keepHash);
    // Releases every member into a deferred-release batch (collector thread).
    virtual void FreeMembersInto(bool keepHash, GCFreeBatch* batch);
    // Clears the target of every weak reference pointing here and frees the array.
    virtual void DetachWeakRefs();
    // The member at the "@@Dispose@@" slot when the game has started and it holds an object value.
    virtual RValue* GetDisposeMethod();
    // Where the object keeps its own place in the collector's list of placed roots (its index there,
    // -1 while it is no root), for a kind that is rooted and unrooted one by one in great numbers
    // (instances); null for the others, which the root set's hash holds.
    virtual int32_t* RootPlace() { return nullptr; }

    // A pooled object of kind `objectKind` with `n` members of default kind `defaultKind` (and a
    // fixed member array of n values when `withFixed`), registered with the collector.
    static QFLObject* AllocPooled(int32_t n, uint32_t defaultKind, int32_t objectKind, bool withFixed);
    // Retires an object found unreachable: plain structs, accessor pairs and property accessors go
    // on their kind's free list, other kinds are deleted. A plain struct's "dispose" member runs
    // first while the collector's dispose setting is on.
    static void Free(QFLObject* object, bool keepHash);
    // The collector thread's retirement: members into the batch, pooled kinds onto the pending
    // lists that the main thread splices in later.
    static void FreeInto(QFLObject* object, bool keepHash, GCFreeBatch* batch);
    // Moves the pending lists onto the free lists (main thread, collector thread idle).
    static void SplicePendingFreeLists();
    // Deletes every object waiting on the free lists.
    static void DrainFreeLists();
    // The frame wait's share: deletes objects of the free lists in kind order until more than
    // `budget` microseconds have passed since `start` (the clock is read after every 8); the rest of
    // the current list stays for a later frame. Returns the number deleted.
    static int64_t ReleaseFreeListsWithin(int64_t start, int64_t budget);
    // The head of a kind's free list and its length (diagnostics and tests).
    static QFLObject* FreeListHead(int32_t objectKind);
    static int32_t FreeListLength(int32_t objectKind);

    // Releases all members (fixed and hashed); with `keepHash` a small emptied hash stays for reuse.
    void ClearMembers(bool keepHash, GCFreeBatch* batch);
    // An object kept for the next run of the code that used it (the byte-code machine's locals):
    // the collector forgets it and every member goes back to the default kind, its entry and cell
    // kept (what the member held released). ReviveKept registers it again with `n` members, as
    // AllocPooled registers an object it takes from a free list.
    void RetireKeepingMembers();
    void ReviveKept(int32_t n);
    // Own hash lookup, making the hash and the member when absent.
    RValue* GetOrCreateMember(int32_t slot);
    // Own hash lookup only.
    RValue* FindOwnMember(int32_t slot) const;
    // Deletes the entry of `slot` from a member hash (backward-shift removal); the cell it pointed
    // at is the caller's. False when the hash has no such entry.
    static bool RemoveMemberEntry(QFLMemberHash* hash, int32_t slot);
    // Own member by slot: the fixed entry when the slot is within the fixed members, else the hash.
    // Every lookup by slot or name goes through this rule (the global object's variables included),
    // so compiled code, the variable access layer and the by-name setters see one storage. Forced
    // inline: it stands in every member read of compiled code, in functions large enough that the
    // compiler would otherwise call it.
    [[gnu::always_inline]] RValue* FindOwnSlot(int32_t slot) const;
    // FindOwnSlot for a caller that keeps where the slot was last found in a member hash
    // (`bucket`, any number to start with): the entry at that bucket is looked at first, and when it
    // holds the slot it is the slot's entry (a hash holds a slot once, and an empty entry has hash
    // 0); otherwise the hash is searched (FindOwnSlotSearch) and `bucket` keeps where the slot was
    // found. Objects whose members were added in the same order (a class's structs, an object's
    // instances) have each slot in the same bucket, so a name record's bucket serves them all.
    [[gnu::always_inline]] RValue* FindOwnSlotNear(int32_t slot, uint32_t& bucket) const;
    // The member hash's search of FindOwnSlotNear, out of line: the hashed cell of `slot` (null when
    // it has none), its bucket stored into `bucket` when found.
    RValue* FindOwnSlotSearch(int32_t slot, uint32_t& bucket) const;
    // What GetMemberForRead gives, with an own member that holds no property accessor found
    // inline (the common case of compiled code's member reads); the rest takes ReadMemberSlow.
    RValue* ReadMember(int32_t slot);
    // Own member by slot, made when missing (fixed entry or hash).
    RValue* GetOwnSlot(int32_t slot);
    // By name without adding a slot id: null when the name has none or the member is absent.
    RValue* FindMember(const char* name);
    // By name, adding the slot id and the member when needed.
    RValue* GetMemberByName(const char* name);
    // True when the object has the member and it is not unset.
    bool HasMember(const char* name);
    bool IsExtensible() const { return (m_flags & OBJECT_FLAG_EXTENSIBLE) != 0; }
    // A method (function) object.
    bool IsMethod() const { return m_objectKind == OBJECT_KIND_METHOD; }
    // Sets the class name once (null object: nothing).
    static void SetNameOnce(QFLObject* object, const char* name);

    // The member cell epoch: a count that moves whenever a cell found for a member may stop being
    // that member's (a hash entry removed, an object's members cleared or the object deleted or
    // reused, a fixed member array moved or freed, freed cells spliced back for reuse). A cell a
    // cache found for an object's slot is still that member while the epoch has not moved; a member
    // added later is the cache's own check. Any thread moves it (the collector frees members too).
    static uint64_t CellEpoch() { return s_cellEpoch.load(std::memory_order_relaxed); }
    static void MoveCellEpoch() { s_cellEpoch.fetch_add(1, std::memory_order_relaxed); }

    // Setters: nothing (null) unless the object is extensible; otherwise the member (fixed entry or
    // hash, made when missing) releases what it held and takes the new value with `valueFlags`.
    RValue* SetMemberObject(const char* name, QFLObject* value, uint32_t valueFlags);
    RValue* SetMemberObjectBySlot(int32_t slot, QFLObject* value, uint32_t valueFlags);
    RValue* SetMemberBool(const char* name, bool value, uint32_t valueFlags);
    RValue* SetMemberBoolBySlot(int32_t slot, bool value, uint32_t valueFlags);
    RValue* SetMemberRealFromInt(const char* name, int32_t value, uint32_t valueFlags);
    RValue* SetMemberRealFromIntBySlot(int32_t slot, int32_t value, uint32_t valueFlags);
    RValue* SetMemberReal(const char* name, double value, uint32_t valueFlags);
    RValue* SetMemberRealBySlot(int32_t slot, double value, uint32_t valueFlags);
    RValue* SetMemberInt64(const char* name, int64_t value, uint32_t valueFlags);
    RValue* SetMemberString(const char* name, const char* text, uint32_t valueFlags);
    RValue* SetMemberPtr(const char* name, void* value, uint32_t valueFlags);
    RValue* SetMemberRef(const char* name, int64_t reference, uint32_t valueFlags);
    RValue* SetMemberValue(const char* name, const RValue* value, uint32_t valueFlags);
    RValue* SetMemberValueBySlot(int32_t slot, const RValue* value, uint32_t valueFlags);

    // Adds a native property accessor under `name` (owner: this object unless `ownerless`).
    void AddProperty(const char* name, bool ownerless, PropertyFunction getter, PropertyFunction setter,
                     uint32_t valueFlags);
    // Appends a weak reference that points at this object.
    void AddWeakRef(WeakRef* weak);

    // Sets up a native script class on `object`: extensible, class name, property hooks; with a
    // prototype slot, the class prototype (made once, with one property per row, kept as a root)
    // becomes its prototype.
    static void SetupClass(QFLObject* object, QFLObject** prototypeSlot, const char* className,
                           const char* prototypeName, const NativeClassProperty* rows, int32_t rowCount);
    // Empties every prototype slot SetupClass has filled: the prototypes' members are keyed by
    // variable slots, so a new variable name map needs new prototypes. Objects made before keep
    // theirs (the old prototypes stay roots).
    static void ForgetClassPrototypes();

    // Fields, in order after the operation table. What an own member lookup reads (the fixed
    // members and their count, the member hash's entries and mask), what a read past it reads (the
    // prototype, the member stamp), the object kind that a member holding an object is tested by
    // (property accessor, method) and the flags come first: the 64 bytes are one cache line of an
    // object, which starts on a line (a pooled block of 256 bytes or an instance block), so a
    // lookup in an object that is out of the cache waits for one line, not three.
    RValue* m_fixed = nullptr;
    // The member hash's entry array and mask, kept beside it in the object so that an own member
    // lookup reads them with the object instead of through the hash (null and 0 while there is no
    // hash); set wherever the hash is made, grown or freed.
    QFLMemberEntry* m_memberEntries = nullptr;
    QFLObject* m_prototype = nullptr;
    QFLMemberHash* m_members = nullptr;
    uint32_t m_memberMask = 0;
    int32_t m_fixedCount = 0;
    int32_t m_objectKind = OBJECT_KIND_STRUCT;
    // Moves whenever the object may gain an own member: a hash entry added, the fixed members made,
    // grown in count or reset. With the cell epoch (which moves on every loss) it keys a cache of
    // "this object has no own member of that slot": while neither moves, a lookup that missed misses
    // again. It wraps only after 2^32 gains, which no object holds between two epoch moves.
    uint32_t m_memberStamp = 0;
    int32_t m_flags = OBJECT_FLAG_EXTENSIBLE;
    uint32_t m_defaultKind = VALUE_UNSET;
    QFLObject* m_freeNext = nullptr;
    QFLObject* m_freePrev = nullptr;
    const char* m_className = nullptr;
    GetOwnPropertyHook m_getOwnProperty = nullptr;
    DeletePropertyHook m_deleteProperty = nullptr;
    DefineOwnPropertyHook m_defineOwnProperty = nullptr;
    MemArray<WeakRef*> m_weakRefs; // the weak references that name this object
    int32_t m_fixedCapacity = 0;
    uint32_t m_lastMarkedEpoch = 0;
    int32_t m_generation = 0;
    int32_t m_creationEpoch = 0;
    int32_t m_gcIndex = -1;

  protected:
    // Registers the object with the collector (index, generation, creation epoch, index range).
    void Register();
    // Clears the collector slot and returns the index.
    void Unregister();

  private:
    static inline std::atomic<uint64_t> s_cellEpoch{0};

    // GetMemberForRead past the own lookup (`cell`: its result): the prototypes, a new member, a
    // property accessor's getter.
    RValue* ReadMemberSlow(int32_t slot, RValue* cell);

    RValue* NewMemberCell(int32_t slot);
    RValue* StoreSetter(RValue* cell, uint32_t kind, int64_t payload, uint32_t valueFlags);
};

// Method objects (object kind 3): functions, bound methods and constructors.
// The member hash lookup, inline for the member reads of compiled code.
namespace qfl_object_detail
{
// The stored hash of a slot id. Slot ids are non-negative; the two whose hash would be the empty
// marker (-1 and 0x7FFFFFFF) are stored under 0x7FFFFFFF, and lookups compare the slot as well.
inline uint32_t SlotHash(int32_t slot)
{
    uint32_t h = (static_cast<uint32_t>(slot) + 1u) & 0x7FFFFFFFu;
    return h != 0 ? h : 0x7FFFFFFFu;
}

// The bucket of `entries` (a hash's entry array under `mask`) that holds `slot`, or -1.
[[gnu::always_inline]] inline int32_t MemberBucket(const QFLMemberEntry* entries, uint32_t mask, int32_t slot)
{
    const uint32_t h = SlotHash(slot);
    uint32_t bucket = h & mask;
    for (uint32_t i = 0;; ++i)
    {
        const QFLMemberEntry& e = entries[bucket];
        if (e.hash == 0) return -1;
        if (e.hash == h && e.slot == static_cast<uint32_t>(slot)) return static_cast<int32_t>(bucket);
        if (i > ((bucket - (e.hash & mask)) & mask)) return -1;
        bucket = (bucket + 1) & mask;
    }
}
inline int32_t MemberBucket(const QFLMemberHash* hash, int32_t slot)
{
    return MemberBucket(hash->entries, static_cast<uint32_t>(hash->mask), slot);
}

inline RValue* MemberLookup(const QFLMemberHash* hash, int32_t slot)
{
    const int32_t bucket = MemberBucket(hash, slot);
    return bucket >= 0 ? hash->entries[bucket].cell : nullptr;
}

[[gnu::always_inline]] inline bool IsPropertyValue(const RValue* v)
{
    return v->kind == VALUE_OBJECT && v->pObj != nullptr && v->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}
} // namespace qfl_object_detail

inline RValue* QFLObject::FindOwnSlot(int32_t slot) const
{
    if (m_fixed != nullptr && static_cast<uint32_t>(slot) < static_cast<uint32_t>(m_fixedCount))
        return &m_fixed[slot];
    if (m_memberEntries == nullptr) return nullptr;
    const int32_t bucket = qfl_object_detail::MemberBucket(m_memberEntries, m_memberMask, slot);
    return bucket >= 0 ? m_memberEntries[bucket].cell : nullptr;
}

inline RValue* QFLObject::FindOwnSlotNear(int32_t slot, uint32_t& bucket) const
{
    if (m_fixed != nullptr && static_cast<uint32_t>(slot) < static_cast<uint32_t>(m_fixedCount))
        return &m_fixed[slot];
    const QFLMemberEntry* entries = m_memberEntries;
    if (entries == nullptr) return nullptr;
    const QFLMemberEntry& guess = entries[bucket & m_memberMask];
    if (guess.slot == static_cast<uint32_t>(slot) && guess.hash != 0) return guess.cell;
    return FindOwnSlotSearch(slot, bucket);
}

inline RValue* QFLObject::ReadMember(int32_t slot)
{
    RValue* cell = FindOwnSlot(slot);
    if (cell != nullptr && !qfl_object_detail::IsPropertyValue(cell)) return cell;
    // A member of the first prototype (a struct's method, kept on its class's static struct).
    if (cell == nullptr && m_prototype != nullptr)
    {
        RValue* inherited = m_prototype->FindOwnSlot(slot);
        if (inherited != nullptr && !qfl_object_detail::IsPropertyValue(inherited)) return inherited;
    }
    return ReadMemberSlow(slot, cell);
}

class QFLMethod : public QFLObject
{
  public:
    explicit QFLMethod(int32_t fixedCount = 0, uint32_t defaultKind = VALUE_UNSET);
    // Detaches the weak references, clears the members and deletes the object.
    void FreeMembers(bool keepHash) override;
    // Clears the members into the batch and deletes the object.
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    // The compiled function and the bound self first, in the cache line that follows the object's
    // fields: a test of which method a member holds (qfl::IsMethodOf) reads them with the kind.
    CompiledFunction m_compiled = nullptr;
    RValue m_boundSelf = RValue::MakeUnset();
    CScript* m_script = nullptr;
    BuiltinFunction m_native = nullptr;
    RValue m_closureScope = RValue::MakeUnset();
    // The extension function the method calls (its id minus 500000); -1 when it calls none.
    int32_t m_extensionIndex = -1;
    QFLObject* m_constructPrototype = nullptr;
    HasInstanceHook m_hasInstance = nullptr;
    ConstructHook m_construct = nullptr;
};

// An instance's depth when the object is an instance, otherwise 0.
float Object_GetDepth(QFLObject* object);
