#include "Support/DS_Map.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_String.h"
#include "Platform/Assert.h"
#include "Platform/CRC32.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Compare.h"
#include "Support/DS_Tables.h"

namespace
{
constexpr int32_t kDefaultMapBuckets = 256;

// The tombstone of the hash index: a removed entry's slot keeps probe chains through it intact.
DsMapEntry g_dsMapTombstone = {};

uint32_t MapHashReal(double d)
{
    // -0 and +0 are one key: they compare equal, so they must hash alike.
    if (d == 0.0) d = 0.0;
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof(d));
    return CRC32_Word64(bits);
}

// The first index slot of a hash: the CRC-32 is linear, so keys that differ in a few bits (reals
// with zero low bytes) give hashes that crowd together in their low bits; a multiplicative step
// spreads them before the mask.
uint32_t MapIndexStart(uint32_t hash, uint32_t mask)
{
    return ((hash * 0x9E3779B1u) >> 7) & mask;
}

// Two texts of one length from 4 to 16 bytes with the same bytes, read in two overlapping loads of
// each (every record's text ends at its length): a matching key's usual case. False leaves the pair
// to strcmp.
[[gnu::always_inline]] inline bool MapShortTextsSame(const QFLString* a, const QFLString* b)
{
    const uint32_t length = static_cast<uint32_t>(a->Length());
    if (length != static_cast<uint32_t>(b->Length()) || length - 4 > 12) return false;
    if (length >= 8)
    {
        uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a->text, 8);
        std::memcpy(&a1, a->text + length - 8, 8);
        std::memcpy(&b0, b->text, 8);
        std::memcpy(&b1, b->text + length - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a->text, 4);
    std::memcpy(&a1, a->text + length - 4, 4);
    std::memcpy(&b0, b->text, 4);
    std::memcpy(&b1, b->text + length - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// MapKeyEquals past its inline cases: two strings with texts compared as RValue_Compare compares
// them, the rest by RValue_Compare itself.
[[gnu::noinline]] bool MapKeyEqualsSlow(const RValue* stored, const RValue* key)
{
    const uint32_t ks = stored->kind & KIND_MASK;
    const uint32_t kk = key->kind & KIND_MASK;
    if (ks == VALUE_STRING && kk == VALUE_STRING && stored->pString != nullptr && key->pString != nullptr &&
        stored->pString->text != nullptr && key->pString->text != nullptr)
        return stored->pString->text == key->pString->text || MapShortTextsSame(stored->pString, key->pString) ||
               std::strcmp(stored->pString->text, key->pString->text) == 0;
    return RValue_Compare(stored, key, 0, g_DSPrecision) == 0;
}

// RValue_Compare(stored, key) == 0 with the container precision; two reals and two strings of one
// record are compared here, inline in the lookups, as RValue_Compare compares them.
[[gnu::always_inline]] inline bool MapKeyEquals(const RValue* stored, const RValue* key)
{
    const uint32_t ks = stored->kind & KIND_MASK;
    const uint32_t kk = key->kind & KIND_MASK;
    if (ks == VALUE_REAL && kk == VALUE_REAL)
    {
        double d = stored->val - key->val;
        if (std::isnan(d)) d = (std::isinf(stored->val) && std::isinf(key->val)) ? 0.0 : 2.0 * g_DSPrecision;
        return std::fabs(d) <= g_DSPrecision;
    }
    if (ks == VALUE_STRING && kk == VALUE_STRING)
    {
        const QFLString* a = stored->pString;
        const QFLString* b = key->pString;
        // One string record is one text: equal without reading it (a null text is the empty one).
        if (a == b && a != nullptr) return true;
        // Two records of one short text, the usual match of a key made apart from the stored one.
        if (a != nullptr && b != nullptr && a->text != nullptr && b->text != nullptr &&
            MapShortTextsSame(a, b))
            return true;
    }
    return MapKeyEqualsSlow(stored, key);
}

[[gnu::always_inline]] inline bool MapKeysMatch(const CDsMap::Node* node, const RValue* key, uint32_t hash)
{
    return node->key == hash && MapKeyEquals(&node->value->key, key);
}

// The entry's node in the chains: every entry is the first member of its block.
CDsMap::Node* MapEntryNode(DsMapEntry* entry)
{
    return &reinterpret_cast<DsMapEntryBlock*>(entry)->node;
}

// The index tag of a hash: its top 16 bits.
uint64_t MapIndexTag(uint32_t hash)
{
    return static_cast<uint64_t>(hash >> 16) << 48;
}

bool MapLegalSetKey(uint32_t kind)
{
    switch (kind)
    {
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_UNDEFINED:
        case VALUE_OBJECT:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            return true;
        default:
            return false;
    }
}

// The first node after `node` in iteration order.
const CDsMap::Node* MapNextInOrder(const CDsMap::Table* table, const CDsMap::Node* node)
{
    if (node->next != nullptr) return node->next;
    const int32_t b = table->NextUsedBucket(
        static_cast<int32_t>(node->key & static_cast<uint32_t>(table->BucketCount() - 1)) + 1);
    return b < table->BucketCount() ? table->BucketAt(b).first : nullptr;
}

// ---- The legacy map text --------------------------------------------------------------------------

bool MapLegacyTerminator(char c)
{
    return c == ',' || c == ':' || c == '\0';
}

int MapLegacyNibble(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The field from text[*p] to its terminator; *p moves onto the terminator.
std::string MapLegacyField(const char* text, size_t* p)
{
    const size_t start = *p;
    while (!MapLegacyTerminator(text[*p]))
        ++*p;
    return std::string(text + start, *p - start);
}

void MapLegacyValue(RValue* out, const std::string& field, bool isString)
{
    if (isString)
    {
        std::string bytes;
        for (size_t i = 0; i + 1 < field.size(); i += 2)
            bytes.push_back(static_cast<char>(MapLegacyNibble(field[i]) * 16 + MapLegacyNibble(field[i + 1])));
        RValue_SetStringLength(out, bytes.data(), static_cast<int64_t>(bytes.size()));
        return;
    }
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i)
    {
        uint64_t byte = 0;
        if (2 * i + 1 < field.size())
            byte = static_cast<uint64_t>(MapLegacyNibble(field[2 * i]) * 16 + MapLegacyNibble(field[2 * i + 1]));
        bits = (bits << 8) | byte;
    }
    double d = 0.0;
    std::memcpy(&d, &bits, sizeof(d));
    out->SetReal(d);
}
} // namespace

CDsMap::CDsMap() : CDsMap(kDefaultMapBuckets) {}

namespace
{
std::atomic<uint64_t> g_dsMapSerial{0};
}

CDsMap::CDsMap(int32_t bucketCount) : CDsMap(bucketCount, 0) {}

CDsMap::CDsMap(int32_t bucketCount, int32_t reservedEntries)
    : m_tableStore(bucketCount < 1 ? kDefaultMapBuckets : bucketCount, false), m_serial(++g_dsMapSerial)
{
    CRC32_InitTable();
    m_reservedCount = DS_MAP_INLINE_ENTRIES;
    if (reservedEntries > DS_MAP_MOST_RESERVED) reservedEntries = DS_MAP_MOST_RESERVED;
    if (reservedEntries > DS_MAP_INLINE_ENTRIES)
    {
        const int32_t more = reservedEntries - DS_MAP_INLINE_ENTRIES;
        // Without the array the map still works: its entries past the inline ones are allocated.
        m_reserved = static_cast<DsMapEntryBlock*>(MEM_ALLOC(sizeof(DsMapEntryBlock) * static_cast<size_t>(more)));
        if (m_reserved != nullptr) m_reservedCount += more;
    }
    static_assert(DS_MAP_MOST_RESERVED <= 64, "one bit per reserved block");
    m_reservedFree = m_reservedCount == 64 ? ~uint64_t{0} : (uint64_t{1} << m_reservedCount) - 1;
}

CDsMap::~CDsMap()
{
    ++m_destroyStamp;
    Clear();
    // Clear gave up the index and the holder; only a reserved array is left to free.
    if (m_reserved != nullptr) MEM_FREE(m_reserved);
    m_reserved = nullptr;
}

DsMapEntryBlock* CDsMap::TakeBlock()
{
    if (m_reservedFree != 0)
    {
        const int32_t i = std::countr_zero(m_reservedFree);
        m_reservedFree &= m_reservedFree - 1;
        return ReservedBlock(i);
    }
    if (DsMapEntryBlock* block = m_givenBack)
    {
        m_givenBack = reinterpret_cast<DsMapEntryBlock*>(block->node.next);
        return block;
    }
    if (m_chunks == nullptr || m_chunks->used == m_chunks->capacity)
    {
        const int32_t capacity = m_chunks == nullptr ? DS_MAP_FIRST_CHUNK
                                 : m_chunks->capacity < DS_MAP_LARGEST_CHUNK ? 2 * m_chunks->capacity
                                                                             : DS_MAP_LARGEST_CHUNK;
        auto* chunk = static_cast<DsMapEntryChunk*>(
            MEM_ALLOC(sizeof(DsMapEntryChunk) + sizeof(DsMapEntryBlock) * static_cast<size_t>(capacity)));
        if (chunk == nullptr) return nullptr;
        chunk->next = m_chunks;
        chunk->capacity = capacity;
        chunk->used = 0;
        m_chunks = chunk;
    }
    return &m_chunks->Blocks()[m_chunks->used++];
}

void CDsMap::ReleaseBlock(DsMapEntry* entry)
{
    ++m_writes;
    entry->key.Clear();
    entry->value.Clear();
    // The entry is its block's first member.
    auto* block = reinterpret_cast<DsMapEntryBlock*>(entry);
    if (block >= m_inlineBlocks && block < m_inlineBlocks + DS_MAP_INLINE_ENTRIES)
        m_reservedFree |= uint64_t{1} << (block - m_inlineBlocks);
    else if (m_reserved != nullptr && block >= m_reserved &&
             block < m_reserved + (m_reservedCount - DS_MAP_INLINE_ENTRIES))
        m_reservedFree |= uint64_t{1} << (DS_MAP_INLINE_ENTRIES + (block - m_reserved));
    else
    {
        // Out of the chains already: its node's link now links the given-back blocks.
        block->node.next = reinterpret_cast<Node*>(m_givenBack);
        m_givenBack = block;
    }
}

uint32_t CDsMap::KeyHash(const RValue* key)
{
    switch (key->kind & KIND_MASK)
    {
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_VEC3:
        case VALUE_OBJECT:
        case VALUE_VEC4:
        case VALUE_VEC44:
        case VALUE_ACCESSOR:
            return CRC32_Word64(static_cast<uint64_t>(key->v64));
        case VALUE_STRING:
            return key->pString != nullptr ? CRC32_StringOfLength(key->pString->text,
                                                                  static_cast<size_t>(key->pString->Length()))
                                           : CRC32_String(nullptr);
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
            return 0;
        case VALUE_REAL:
        case VALUE_BOOL:
            return MapHashReal(key->val);
        case VALUE_INT32:
        case VALUE_REF:
            return MapHashReal(static_cast<double>(key->v32));
        case VALUE_INT64:
            return MapHashReal(static_cast<double>(key->v64));
        default:
            // Null, iterators and unknown kinds have no number; they never equal another key.
            return MapHashReal(0.0);
    }
}

const CDsMap::IndexSlot* CDsMap::IndexFind(const RValue* key, uint32_t hash) const
{
    // The usual lookup: the first slot of the hash whose key compares equal here (two reals, or
    // one string record) while no two entries share a hash. Anything else goes on from that slot
    // in IndexFindFrom, the slots before it being no match.
    const uint32_t mask = static_cast<uint32_t>(m_indexCapacity - 1);
    const uint32_t tag = hash >> 16;
    const uint32_t keyKind = key->kind & KIND_MASK;
    for (uint32_t i = MapIndexStart(hash, mask);; i = (i + 1) & mask)
    {
        const IndexSlot& slot = m_index[i];
        if (slot.bits == 0) return nullptr;
        if (slot.Tag() != tag) continue;
        const DsMapEntry* entry = slot.Entry();
        if (entry == &g_dsMapTombstone || entry->hash != hash) continue;
        const uint32_t storedKind = entry->key.kind & KIND_MASK;
        if (storedKind == VALUE_REAL && keyKind == VALUE_REAL)
        {
            if (!MapKeyEquals(&entry->key, key)) continue;
        }
        else if (storedKind != VALUE_STRING || keyKind != VALUE_STRING || entry->key.pString != key->pString ||
                 key->pString == nullptr)
            return IndexFindFrom(key, hash, i);
        return m_indexTwins == 0 ? &slot : IndexFindFrom(key, hash, i);
    }
}

const CDsMap::IndexSlot* CDsMap::IndexFindFrom(const RValue* key, uint32_t hash, uint32_t start) const
{
    const uint32_t mask = static_cast<uint32_t>(m_indexCapacity - 1);
    const uint32_t tag = hash >> 16;
    const IndexSlot* best = nullptr;
    for (uint32_t i = start;; i = (i + 1) & mask)
    {
        const IndexSlot& slot = m_index[i];
        if (slot.bits == 0) break;
        if (slot.Tag() != tag) continue;
        const DsMapEntry* entry = slot.Entry();
        if (entry == &g_dsMapTombstone || entry->hash != hash || !MapKeyEquals(&entry->key, key)) continue;
        // Without two entries of one hash this match is the only one.
        if (m_indexTwins == 0) return &slot;
        if (best == nullptr || entry->order < best->Entry()->order) best = &slot;
    }
    return best;
}

CDsMap::Node* CDsMap::FindNode(const RValue* key, uint32_t hash) const
{
    if (m_index == nullptr)
    {
        for (Node* n = m_table->BucketOf(hash).first; n != nullptr; n = n->next)
            if (MapKeysMatch(n, key, hash)) return n;
        return nullptr;
    }
    const IndexSlot* slot = IndexFind(key, hash);
    return slot != nullptr ? MapEntryNode(slot->Entry()) : nullptr;
}

DsMapEntry* CDsMap::Find(const RValue* key) const
{
    // A string key, the usual one, is hashed here without KeyHash's switch.
    const QFLString* record = key->pString;
    const bool text = (key->kind & KIND_MASK) == VALUE_STRING && record != nullptr;
    const uint32_t hash =
        text ? CRC32_StringOfLength(record->text, static_cast<size_t>(record->Length())) : KeyHash(key);
    if (text && record->text != nullptr && m_index != nullptr && m_indexTwins == 0)
    {
        // IndexFind of a text key in an index without two entries of one hash, inline: the key's
        // side of MapKeyEquals is known, and the first match is the only one.
        const uint32_t mask = static_cast<uint32_t>(m_indexCapacity - 1);
        const uint32_t tag = hash >> 16;
        for (uint32_t i = MapIndexStart(hash, mask);; i = (i + 1) & mask)
        {
            const IndexSlot& slot = m_index[i];
            if (slot.bits == 0) return nullptr;
            if (slot.Tag() != tag) continue;
            DsMapEntry* entry = slot.Entry();
            if (entry == &g_dsMapTombstone || entry->hash != hash) continue;
            const RValue& stored = entry->key;
            const QFLString* a = stored.pString;
            if ((stored.kind & KIND_MASK) == VALUE_STRING && a != nullptr &&
                (a == record || (a->text != nullptr && MapShortTextsSame(a, record))))
                return entry;
            if (MapKeyEqualsSlow(&stored, key)) return entry;
        }
    }
    if (m_index == nullptr)
    {
        Node* n = FindNode(key, hash);
        return n != nullptr ? n->value : nullptr;
    }
    // The index slot holds the entry: a lookup reads neither the node nor its chain.
    const IndexSlot* slot = IndexFind(key, hash);
    return slot != nullptr ? slot->Entry() : nullptr;
}

DsMapEntry* CDsMap::FindHashed(const RValue* key, uint32_t hash) const
{
    QF_ASSERT(hash == KeyHash(key));
    if (m_index == nullptr)
    {
        // The chain read in place; a stored key of the key's own record (a constant key and the kept
        // record an event map files it under) matches without its text being read.
        for (const Node* n = m_table->FirstOf(hash); n != nullptr; n = n->next)
            if (MapKeysMatch(n, key, hash)) return n->value;
        return nullptr;
    }
    const IndexSlot* slot = IndexFind(key, hash);
    return slot != nullptr ? slot->Entry() : nullptr;
}

void CDsMap::Append(const RValue* key, const RValue* value, uint32_t hash)
{
    DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(key) || DsValue_NeedsHolder(value), eDsKind_Map,
                             this);
    DsMapEntryBlock* block = TakeBlock();
    if (block == nullptr) return;
    new (&block->entry.key) RValue();
    new (&block->entry.value) RValue();
    {
        DsHolderScope scope(m_holder);
        DsValue_Assign(&block->entry.key, key);
        DsValue_Assign(&block->entry.value, value);
    }
    LinkBlock(block, hash);
}

void CDsMap::AddNew(RValue* key, uint32_t hash, RValue* value)
{
    QF_ASSERT(hash == KeyHash(key) && FindNode(key, hash) == nullptr);
    // Containers and structs go through the holder and the write barrier of a copy.
    if (DsValue_NeedsHolder(key) || DsValue_NeedsHolder(value))
    {
        Append(key, value, hash);
        key->Clear();
        value->Clear();
        return;
    }
    DsMapEntryBlock* block = TakeBlock();
    if (block == nullptr)
    {
        key->Clear();
        value->Clear();
        return;
    }
    std::memcpy(static_cast<void*>(&block->entry.key), key, sizeof(RValue));
    std::memcpy(static_cast<void*>(&block->entry.value), value, sizeof(RValue));
    key->SetUndefined();
    value->SetUndefined();
    LinkBlock(block, hash);
}

void CDsMap::AddNewInOrder(RValue* keys, const uint32_t* hashes, RValue* values, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        RValue* key = &keys[i];
        RValue* value = &values[i];
        const uint32_t hash = hashes[i];
        // The index is never needed here: the map stays below its threshold.
        if (m_reservedFree == 0 || m_index != nullptr || m_table->Count() + 1 >= DS_MAP_INDEX_FROM ||
            !m_table->AppendsPastLast(hash) || DsValue_NeedsHolder(key) || DsValue_NeedsHolder(value))
        {
            AddNew(key, hash, value);
            continue;
        }
        QF_ASSERT(hash == KeyHash(key) && FindNode(key, hash) == nullptr);
        DsMapEntryBlock* block = ReservedBlock(std::countr_zero(m_reservedFree));
        m_reservedFree &= m_reservedFree - 1;
        std::memcpy(static_cast<void*>(&block->entry.key), key, sizeof(RValue));
        std::memcpy(static_cast<void*>(&block->entry.value), value, sizeof(RValue));
        key->SetUndefined();
        value->SetUndefined();
        block->entry.order = m_nextOrder++;
        block->entry.hash = hash;
        ++m_writes;
        m_table->AppendPastLast(&block->node, hash, &block->entry);
    }
}

void CDsMap::LinkBlock(DsMapEntryBlock* block, uint32_t hash)
{
    DsMapEntry* entry = &block->entry;
    entry->order = m_nextOrder++;
    entry->hash = hash;
    ++m_writes;
    Node* node = m_table->Link(&block->node, hash, entry);
    if (node == nullptr)
    {
        ReleaseBlock(entry);
        return;
    }
    if (m_index != nullptr)
        IndexInsert(node);
    else if (m_table->Count() >= DS_MAP_INDEX_FROM)
        IndexRebuild(DS_MAP_INDEX_FROM * 4);
}

bool CDsMap::Add(const RValue* key, const RValue* value)
{
    return AddHashed(key, KeyHash(key), value);
}

bool CDsMap::AddHashed(const RValue* key, uint32_t hash, const RValue* value)
{
    if (FindNode(key, hash) != nullptr) return false;
    Append(key, value, hash);
    return true;
}

void CDsMap::Set(const RValue* key, const RValue* value, RValue* out)
{
    if (!MapLegalSetKey(key->kind & KIND_MASK)) KQError("Illegal key type for ds_map");
    const uint32_t hash = KeyHash(key);
    if (Node* n = FindNode(key, hash))
    {
        if (out != nullptr) *out = n->value->value;
        DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(key) || DsValue_NeedsHolder(value),
                                 eDsKind_Map, this);
        DsHolderScope scope(m_holder);
        ++m_writes;
        DsValue_Assign(&n->value->key, key);
        DsValue_Assign(&n->value->value, value);
        return;
    }
    if (out != nullptr) *out = *value;
    Append(key, value, hash);
}

bool CDsMap::Replace(const RValue* key, const RValue* value)
{
    const uint32_t hash = KeyHash(key);
    if (Node* n = FindNode(key, hash))
    {
        DsCollectorHolder_Ensure(&m_holder, DsValue_NeedsHolder(value), eDsKind_Map, this);
        DsHolderScope scope(m_holder);
        ++m_writes;
        DsValue_Assign(&n->value->value, value);
        return true;
    }
    Append(key, value, hash);
    return false;
}

bool CDsMap::AddKeyValue(const char* key, const char* string, double real)
{
    RValue k;
    RValue_SetString(&k, key);
    RValue v = RValue::MakeReal(real);
    if (string != nullptr) RValue_SetString(&v, string);
    return Add(&k, &v);
}

void CDsMap::Unlink(Node* node)
{
    if (m_index != nullptr) IndexRemove(node);
    DsMapEntry* entry = node->value;
    // The node is inside the entry's block: out of the chains first, then the block goes.
    m_table->Unlink(node);
    ReleaseBlock(entry);
}

void CDsMap::Delete(const RValue* key)
{
    if (Node* n = FindNode(key, KeyHash(key))) Unlink(n);
}

DsMapEntry* CDsMap::FindFirst() const
{
    const int32_t b = m_table->NextUsedBucket(0);
    return b < m_table->BucketCount() ? m_table->BucketAt(b).first->value : nullptr;
}

DsMapEntry* CDsMap::FindLast() const
{
    for (int32_t b = m_table->BucketCount() - 1; b >= 0; --b)
        if (m_table->BucketAt(b).last != nullptr) return m_table->BucketAt(b).last->value;
    return nullptr;
}

DsMapEntry* CDsMap::FindNext(const RValue* key) const
{
    // The first match in iteration order is the first in its chain, so the lookup finds it.
    Node* n = FindNode(key, KeyHash(key));
    if (n == nullptr) return nullptr;
    const Node* next = MapNextInOrder(m_table, n);
    return next != nullptr ? next->value : nullptr;
}

DsMapEntry* CDsMap::FindPrevious(const RValue* key) const
{
    DsMapEntry* previous = nullptr;
    for (int32_t b = 0; b < m_table->BucketCount(); ++b)
        for (Node* n = m_table->BucketAt(b).first; n != nullptr; n = n->next)
        {
            RValue stored = n->value->key;
            stored.kind &= KIND_MASK;
            if (RValue_Compare(key, &stored, 0, g_DSPrecision) == 0) return previous;
            previous = n->value;
        }
    return nullptr;
}

void CDsMap::FreeEntries()
{
    // The walk ends with the last entry and reads only buckets in use; each node is read before
    // its block (which holds it) is given back.
    m_table->Clear([](Node* n, void* self) { static_cast<CDsMap*>(self)->ReleaseBlock(n->value); }, this);
    m_givenBack = nullptr;
    while (DsMapEntryChunk* chunk = m_chunks)
    {
        m_chunks = chunk->next;
        MEM_FREE(chunk);
    }
    if (m_index != nullptr) MEM_FREE(m_index);
    m_index = nullptr;
    m_indexCapacity = 0;
    m_indexUsed = 0;
    m_indexTwins = 0;
}

void CDsMap::Clear()
{
    DsMutexScope lock;
    ++m_destroyStamp;
    // Only a marked value names a nested container (most maps hold none).
    m_table->ForEachNode(
        [](Node* n)
        {
            if ((n->value->value.kind & DS_MARKS) != 0) DS_DestroyMarked(&n->value->value);
        });
    FreeEntries();
    if (m_holder != nullptr) DsCollectorHolder_Release(&m_holder);
    --m_destroyStamp;
}

void CDsMap::Assign(const CDsMap* source)
{
    if (source == this || source == nullptr) return;
    FreeEntries();
    DsCollectorHolder_Ensure(&m_holder, source->m_holder != nullptr, eDsKind_Map, this);
    for (int32_t b = 0; b < source->m_table->BucketCount(); ++b)
        for (const Node* n = source->m_table->BucketAt(b).first; n != nullptr; n = n->next)
            Append(&n->value->key, &n->value->value, n->key);
}

void CDsMap::Write(char** text) const
{
    SupportStream stream;
    DsText_Begin(&stream, DS_VERSION_MAP);
    stream.WriteU32(static_cast<uint32_t>(m_table->Count()));
    for (int32_t b = 0; b < m_table->BucketCount(); ++b)
        for (const Node* n = m_table->BucketAt(b).first; n != nullptr; n = n->next)
        {
            WriteValue(&stream, &n->value->key);
            WriteValue(&stream, &n->value->value);
        }
    DsText_Finish(&stream, text);
}

bool CDsMap::Read(const char* text, bool legacy)
{
    (void)legacy;
    Clear();
    if (text == nullptr || text[0] == '\0' || text[1] == '\0') return false;
    if (text[1] == ':')
    {
        ReadLegacyText(text);
        return true;
    }
    DsTextReader reader(text, DS_VERSION_MAP, false);
    if (!reader.Accepted()) return false;
    int32_t n = 0;
    if (!reader.ReadCount(&n) || !reader.Holds(2 * static_cast<int64_t>(n))) return false;
    for (int32_t i = 0; i < n; ++i)
    {
        RValue key;
        RValue value;
        ReadValue(&key, &reader.Stream(), reader.Mode());
        ReadValue(&value, &reader.Stream(), reader.Mode());
        Add(&key, &value);
    }
    return true;
}

void CDsMap::ReadLegacyText(const char* text)
{
    size_t p = 0;
    while (text[p] != '\0' && text[p + 1] != '\0')
    {
        const unsigned flags = static_cast<unsigned char>(text[p]);
        p += 2;
        const std::string keyField = MapLegacyField(text, &p);
        if (text[p] != '\0') ++p;
        const std::string valueField = MapLegacyField(text, &p);
        RValue key;
        RValue value;
        MapLegacyValue(&key, keyField, (flags & 1u) != 0);
        MapLegacyValue(&value, valueField, (flags & 2u) != 0);
        Append(&key, &value, KeyHash(&key));
        // Ends when the value's terminator is the end of the text or the character after it is.
        if (text[p] == '\0' || text[p + 1] == '\0') break;
        ++p;
    }
}

void CDsMap::MarkValues() const
{
    for (int32_t b = 0; b < m_table->BucketCount(); ++b)
        for (const Node* n = m_table->BucketAt(b).first; n != nullptr; n = n->next)
        {
            GC_MarkValueDirty(&n->value->key);
            GC_MarkValueDirty(&n->value->value);
        }
}

// ---- The hash index -------------------------------------------------------------------------------

void CDsMap::IndexInsert(Node* node)
{
    // Eight-byte slots filled up to three quarters: a lookup's probes mostly stay in one cache line.
    if (4 * static_cast<int64_t>(m_indexUsed + 1) > 3 * static_cast<int64_t>(m_indexCapacity))
    {
        int32_t capacity = m_indexCapacity;
        while (capacity < 2 * static_cast<int64_t>(m_table->Count()))
            capacity *= 2;
        IndexRebuild(capacity); // the rebuild takes the new node from the chains
        return;
    }
    DsMapEntry* entry = node->value;
    if ((reinterpret_cast<uintptr_t>(entry) & ~kIndexAddressMask) != 0)
    {
        IndexDrop();
        return;
    }
    const uint32_t mask = static_cast<uint32_t>(m_indexCapacity - 1);
    const uint32_t hash = node->key;
    const uint32_t tag = hash >> 16;
    // The new slot is the first free or removed one of the run from the hash's start; the rest of
    // the run, up to its first never-used slot, holds every other entry of the hash.
    IndexSlot* place = nullptr;
    bool twin = false;
    uint32_t i = MapIndexStart(hash, mask);
    for (; m_index[i].bits != 0 && (place == nullptr || !twin); i = (i + 1) & mask)
    {
        const DsMapEntry* held = m_index[i].Entry();
        if (held == &g_dsMapTombstone)
        {
            if (place == nullptr) place = &m_index[i];
        }
        else if (m_index[i].Tag() == tag && held->hash == hash)
            twin = true;
    }
    if (twin) ++m_indexTwins;
    if (place == nullptr)
    {
        place = &m_index[i];
        ++m_indexUsed;
    }
    place->bits = reinterpret_cast<uintptr_t>(entry) | MapIndexTag(hash);
}

void CDsMap::IndexRemove(Node* node)
{
    const uint32_t mask = static_cast<uint32_t>(m_indexCapacity - 1);
    for (uint32_t i = MapIndexStart(node->key, mask); m_index[i].bits != 0; i = (i + 1) & mask)
        if (m_index[i].Entry() == node->value)
        {
            m_index[i].bits = reinterpret_cast<uintptr_t>(&g_dsMapTombstone);
            return;
        }
}

void CDsMap::IndexDrop()
{
    MEM_FREE(m_index);
    m_index = nullptr;
    m_indexCapacity = 0;
    m_indexUsed = 0;
    m_indexTwins = 0;
}

void CDsMap::IndexRebuild(int32_t capacity)
{
    auto* index = static_cast<IndexSlot*>(MEM_ALLOC_ZERO(static_cast<size_t>(capacity) * sizeof(IndexSlot)));
    if (index == nullptr) return; // lookups walk the chains until a rebuild succeeds
    MEM_FREE(m_index);
    m_index = index;
    m_indexCapacity = capacity;
    m_indexUsed = 0;
    m_indexTwins = 0;
    const uint32_t mask = static_cast<uint32_t>(capacity - 1);
    for (int32_t b = 0; b < m_table->BucketCount(); ++b)
        for (Node* n = m_table->BucketAt(b).first; n != nullptr; n = n->next)
        {
            // An address above the slots' 48 bits cannot be indexed: lookups walk the chains.
            if ((reinterpret_cast<uintptr_t>(n->value) & ~kIndexAddressMask) != 0)
            {
                IndexDrop();
                return;
            }
            // The run from the hash's start holds every entry of the hash placed before this one.
            const uint32_t tag = n->key >> 16;
            uint32_t i = MapIndexStart(n->key, mask);
            bool twin = false;
            while (m_index[i].bits != 0)
            {
                twin = twin || (m_index[i].Tag() == tag && m_index[i].Entry()->hash == n->key);
                i = (i + 1) & mask;
            }
            if (twin) ++m_indexTwins;
            m_index[i].bits = reinterpret_cast<uintptr_t>(n->value) | MapIndexTag(n->key);
            ++m_indexUsed;
        }
}
