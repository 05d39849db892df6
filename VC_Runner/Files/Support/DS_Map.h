// CDsMap: the engine's key-value container of script values (the map built-ins, the data of every
// asynchronous event, decoded JSON, the nested containers that map marks name). A chained hash
// table (Support/DS_MapTable) with 256 buckets (or a given count) that never grows: a new entry goes to
// the tail of its bucket, and the iteration order is bucket 0 upward, then insertion order within a
// bucket. Keys match when their hashes are equal and they compare equal within the
// data-structure precision; the hash makes equal numbers of different kinds (int32 5, real 5.0)
// meet, while reals that differ in their last bits stay apart.
//
// Large maps also keep an index from the 32-bit hash to the entries beside the chains, so that a
// lookup does not walk a long chain; it changes neither the chains nor their order.
#pragma once

#include <cstdint>

#include "Support/DS_Container.h"
#include "Support/DS_MapTable.h"

struct DsMapEntry
{
    RValue key;
    uint32_t hash;  // the key's hash, beside the key: a lookup of the index reads both in one line
    uint64_t order; // increases along each chain: the first of several candidates is the lowest
    RValue value;
};

// An entry and its node in the chains, which a map allocates (or takes from its reserved blocks)
// as one.
struct DsMapEntryBlock
{
    DsMapEntry entry;
    DsMapTable::Node node;
};

// The blocks of entries past the reserved ones: a map takes its entries from its chunks in turn, so
// entries added one after another lie one after another whatever the memory manager's free blocks
// look like, and a removed entry's block waits in the map for the next entry.
struct DsMapEntryChunk
{
    DsMapEntryChunk* next; // the chunk made before this one
    int32_t capacity;
    int32_t used;
    DsMapEntryBlock* Blocks() { return reinterpret_cast<DsMapEntryBlock*>(this + 1); }
};
// The first chunk's blocks; each further chunk doubles up to the largest.
constexpr int32_t DS_MAP_FIRST_CHUNK = 4;
constexpr int32_t DS_MAP_LARGEST_CHUNK = 512;

// The reserved entry blocks every map holds inside itself: its first entries take no allocation.
constexpr int32_t DS_MAP_INLINE_ENTRIES = 2;
// The most reserved blocks a map may hold (inline and in its one reserved array).
constexpr int32_t DS_MAP_MOST_RESERVED = 64;

class CDsMap
{
  public:
    using Table = DsMapTable;
    using Node = Table::Node;

    // 256 buckets.
    CDsMap();
    // `bucketCount` buckets (256 for a count below 1).
    explicit CDsMap(int32_t bucketCount);
    // `bucketCount` buckets, and room for `reservedEntries` entries (at most DS_MAP_MOST_RESERVED)
    // made at once: a map whose size is known ahead (an event's) takes one allocation for all its
    // entries instead of one per entry. Entries past them are allocated one by one as usual.
    CDsMap(int32_t bucketCount, int32_t reservedEntries);
    // Clear; the table goes with the map.
    ~CDsMap();
    CDsMap(const CDsMap&) = delete;
    CDsMap& operator=(const CDsMap&) = delete;

    // The entry whose key matches, null when none. A caller that writes its value calls NoteWrite.
    DsMapEntry* Find(const RValue* key) const;
    // Find of a key whose hash (KeyHash(key)) the caller worked out ahead, as for a constant key
    // that a lookup names again and again: the key is not hashed here.
    DsMapEntry* FindHashed(const RValue* key, uint32_t hash) const;
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }
    // False (the map unchanged) when the key is present; else appends the entry.
    bool Add(const RValue* key, const RValue* value);
    // Replaces key and value of the matching entry, or appends one. `out`, when given, receives the
    // old value, or the new one when the key was absent. A key of a kind that cannot be a key raises
    // "Illegal key type for ds_map" (inside a try the store goes on).
    void Set(const RValue* key, const RValue* value, RValue* out = nullptr);
    // True when the key was present (its value replaced); else Add and false.
    bool Replace(const RValue* key, const RValue* value);
    // Add of a string key with the string when given, else the real.
    bool AddKeyValue(const char* key, const char* string, double real);
    // Add of a key whose hash (KeyHash(key)) the caller worked out ahead, as for a fixed key.
    bool AddHashed(const RValue* key, uint32_t hash, const RValue* value);
    // Appends an entry for a key that the caller knows is absent (a map it is filling with distinct
    // fixed keys), with the key's hash worked out ahead. The entry takes the key and the value as
    // they are, their references included; both become undefined.
    void AddNew(RValue* key, uint32_t hash, RValue* value);
    // AddNew of `count` keys in turn (distinct and absent, hashes worked out ahead). A key whose
    // bucket lies past every bucket in use (as each does when the keys come in the order of their
    // buckets) goes straight into a reserved block and its new last bucket.
    void AddNewInOrder(RValue* keys, const uint32_t* hashes, RValue* values, int32_t count);
    // Removes the matching entry, if any.
    void Delete(const RValue* key);
    int32_t Size() const { return m_table->Count(); }
    bool Empty() const { return m_table->Count() == 0; }

    // Walks in iteration order; null at either end or without a match. FindNext follows the
    // matching entry; FindPrevious precedes the first entry whose key compares equal.
    DsMapEntry* FindFirst() const;
    DsMapEntry* FindLast() const;
    DsMapEntry* FindNext(const RValue* key) const;
    DsMapEntry* FindPrevious(const RValue* key) const;

    // Under "DsMutex": destroys the nested containers of marked values, removes every entry and
    // gives up the holder.
    void Clear();
    // Replaces the entries by copies of the source's (marks included), in the source's order, into
    // this map's own buckets. Assigning a map to itself changes nothing.
    void Assign(const CDsMap* source);
    // *text receives the map's text (freed by the caller with MEM_FREE).
    void Write(char** text) const;
    // Empties the map, then reads the text: versions 401 to 403 (a repeated key keeps its first
    // value) or the legacy text ("F:" records). The legacy flag has no effect on maps.
    bool Read(const char* text, bool legacy);

    // The hash of a key.
    static uint32_t KeyHash(const RValue* key);
    // The collector's view: the key and value of every entry.
    void MarkValues() const;
    bool BeingDestroyed() const { return m_destroyStamp != 0; }
    int32_t BucketCount() const { return m_table->BucketCount(); }
    // A number no other map of the run had: tells this map from a later one at the same address.
    uint64_t Serial() const { return m_serial; }
    // How many times an entry was added or removed or had its key or value replaced, by this
    // class's own writes and those noted with NoteWrite: a map whose count is unchanged holds the
    // entries, keys and values it held then (a check in a few instructions, for a map lent to code
    // that may change it).
    uint64_t Writes() const { return m_writes; }
    // Code that writes an entry's value in place, through an entry a lookup returned, notes it here.
    void NoteWrite() { ++m_writes; }

    // The bucket table lives inside the map (no allocation of its own); m_table points at it.
    Table m_tableStore;
    Table* const m_table = &m_tableStore;
    uint32_t m_destroyStamp = 0; // non-zero while a clear or destruction runs
    DsCollectorHolder* m_holder = nullptr;

  private:
    uint64_t m_serial;
    // Eight bytes: the entry's address in the low 48 bits (0: never used; the tombstone's marks a
    // removed entry) and the top 16 bits of its hash above them, so that a lookup reads the entry
    // of a slot whose hash may match only. A lookup reads the entry straight from its slot.
    struct IndexSlot
    {
        uint64_t bits;
        DsMapEntry* Entry() const { return reinterpret_cast<DsMapEntry*>(bits & kIndexAddressMask); }
        uint32_t Tag() const { return static_cast<uint32_t>(bits >> 48); }
    };
    static constexpr uint64_t kIndexAddressMask = (uint64_t{1} << 48) - 1;

    Node* FindNode(const RValue* key, uint32_t hash) const;
    // The index slot of the first entry in iteration order whose key equals `key` (null: none);
    // only while the index exists.
    const IndexSlot* IndexFind(const RValue* key, uint32_t hash) const;
    // The same from slot `start` of the hash's run, every slot before it being no match.
    [[gnu::noinline]] const IndexSlot* IndexFindFrom(const RValue* key, uint32_t hash, uint32_t start) const;
    // Appends an entry without a duplicate test.
    void Append(const RValue* key, const RValue* value, uint32_t hash);
    // Links a filled entry block into the chains (and the index); a block that cannot be linked is
    // released.
    void LinkBlock(DsMapEntryBlock* block, uint32_t hash);
    void Unlink(Node* node);
    // An entry block whose fields the caller sets (a reserved or given-back one holds the undefined
    // values its last release left): a free reserved one (lowest first), else the last given back,
    // else the next of the newest chunk (a new chunk when it is full); null when no memory.
    DsMapEntryBlock* TakeBlock();
    // Releases the entry's key and value and gives its block back (to the reserved ones, or to the
    // map's given-back blocks).
    void ReleaseBlock(DsMapEntry* entry);
    // The reserved block i: inline ones first, then the reserved array.
    DsMapEntryBlock* ReservedBlock(int32_t i)
    {
        return i < DS_MAP_INLINE_ENTRIES ? &m_inlineBlocks[i] : &m_reserved[i - DS_MAP_INLINE_ENTRIES];
    }
    // Frees every entry and node (values released, nested containers kept) and the chunks.
    void FreeEntries();
    void IndexInsert(Node* node);
    void IndexRemove(Node* node);
    void IndexRebuild(int32_t capacity);
    // Frees the index: lookups walk the chains.
    void IndexDrop();
    void ReadLegacyText(const char* text);

    DsMapEntryBlock m_inlineBlocks[DS_MAP_INLINE_ENTRIES];
    DsMapEntryBlock* m_reserved = nullptr; // the reserved array past the inline blocks, if any
    int32_t m_reservedCount = 0;           // inline and array blocks
    uint64_t m_reservedFree = 0;           // bit i: reserved block i is free
    DsMapEntryChunk* m_chunks = nullptr;   // the newest chunk, which links the older ones
    DsMapEntryBlock* m_givenBack = nullptr; // chunk blocks given back, linked through node.next
    IndexSlot* m_index = nullptr; // built once the map holds DS_MAP_INDEX_FROM entries
    int32_t m_indexCapacity = 0;  // a power of two
    int32_t m_indexUsed = 0;      // live slots and tombstones
    // Entries indexed since the index was last made whose hash an earlier indexed entry had: while
    // 0, a key matches at most one slot and a lookup ends at its first match.
    int32_t m_indexTwins = 0;
    uint64_t m_nextOrder = 0;
    uint64_t m_writes = 0;
};

// Maps with at least this many entries keep the hash index.
constexpr int32_t DS_MAP_INDEX_FROM = 64;
