/*
 * Keeps doubly linked chains of nodes by bucket in one of two forms: a short sorted list of the
 * buckets in use inside the object, or a full array once m_buckets is set. Insertion asks
 * BucketForInsert for the bucket, which finds it, opens it or changes the form. In the inline form
 * m_inline, m_inlineIndex and m_used must change together, and each listed bucket holds a node
 * between calls. The change to the array is one-way: neither Unlink nor Clear goes back.
 */
#include "Support/DS_MapTable.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/MemoryManager.h"

namespace
{
// What every bucket without nodes reads as while the table has no array.
const DsMapTable::Bucket kDsMapTableEmptyBucket = {nullptr, nullptr};
} // namespace

DsMapTable::DsMapTable(int32_t bucketCount, bool ownsNodes) : m_ownsNodes(ownsNodes)
{
    // A count of 256 gives the mask 255, so key 0x1234 falls in bucket 0x34; a count below 1 gives
    // the mask 0 and puts every key in bucket 0.
    m_mask = (bucketCount < 1 ? 1 : bucketCount) - 1;
}

DsMapTable::~DsMapTable()
{
    // Runs before the array is freed, because it walks it. Nodes still linked are read here even
    // when the table does not own them, so their memory must outlive the table or be unlinked
    // first.
    Clear();
    if (m_buckets != nullptr) MEM_FREE(m_buckets);
}

int32_t DsMapTable::InlineRank(uint32_t i) const
{
#if defined(__SSE2__)
    // The indices below i are the first ones (they ascend): the rank is the first place that is not
    // below i, or the count. Bytes compare unsigned as signed ones with their top bits flipped.
    static_assert(sizeof(m_inlineIndex) == 16 && DS_MAP_TABLE_INLINE <= 16);
    // NextUsedBucket passes 256 after bucket 255; cut to a byte it would become 0 and start the
    // walk again.
    if (i > 255) return m_inlineCount;
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i indices =
        _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m_inlineIndex)), flip);
    const __m128i bound = _mm_xor_si128(_mm_set1_epi8(static_cast<char>(i)), flip);
    const uint32_t below = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(indices, bound)));
    // Bytes past the count may be stale and compare as below, so the bit at m_inlineCount stops
    // the scan. With indices 3, 10, 40 the rank of 10 is 1, and the rank of 50 is 3 through that
    // bit.
    return std::countr_zero(~below | (1u << m_inlineCount));
#else
    int32_t rank = 0;
    while (rank < m_inlineCount && m_inlineIndex[rank] < i)
        ++rank;
    return rank;
#endif
}

const DsMapTable::Bucket& DsMapTable::BucketAt(int32_t i) const
{
    if (m_buckets != nullptr) return m_buckets[i];
    const uint32_t u = static_cast<uint32_t>(i);
    // The size test must come first: m_used has bits for 256 buckets only, and a larger table
    // without its array has no nodes yet.
    if (BucketCount() > kMostInlineBuckets || !InlineUsed(u)) return kDsMapTableEmptyBucket;
    return m_inline[InlineRank(u)];
}

int32_t DsMapTable::NextUsedBucket(int32_t from) const
{
    const int32_t count = BucketCount();
    if (from < 0) from = 0;
    if (m_buckets != nullptr)
    {
        for (int32_t b = from; b < count; ++b)
            if (m_buckets[b].first != nullptr) return b;
        return count;
    }
    // With buckets 3 and 10 in use, a start of 4 gives 10 and a start of 11 gives the bucket
    // count.
    const int32_t rank = InlineRank(static_cast<uint32_t>(from));
    return rank < m_inlineCount ? m_inlineIndex[rank] : count;
}

bool DsMapTable::MakeArray()
{
    auto* buckets = static_cast<Bucket*>(MEM_ALLOC_ZERO(sizeof(Bucket) * static_cast<size_t>(BucketCount())));
    if (buckets == nullptr) return false;
    // NextUsedBucket must still see the inline form here, so the new array stays in a local until
    // the copy is done. The k-th bucket in use is m_inline[k]. Nodes hold no pointer to their
    // bucket, so copying the two ends moves a whole chain.
    for (int32_t b = NextUsedBucket(0), k = 0; b < BucketCount(); b = NextUsedBucket(b + 1), ++k)
        buckets[b] = m_inline[k];
    m_buckets = buckets;
    m_inlineCount = 0;
    for (uint64_t& word : m_used)
        word = 0;
    return true;
}

DsMapTable::Bucket* DsMapTable::BucketForInsert(uint32_t i)
{
    if (m_buckets == nullptr && BucketCount() <= kMostInlineBuckets)
    {
        // A bucket past every one in use (keys added in bucket order) goes at the end: nothing to
        // search or move.
        if (m_inlineCount < DS_MAP_TABLE_INLINE &&
            (m_inlineCount == 0 || m_inlineIndex[m_inlineCount - 1] < i))
            return NewLastInline(i);
        const int32_t rank = InlineRank(i);
        if (InlineUsed(i)) return &m_inline[rank];
        if (m_inlineCount < DS_MAP_TABLE_INLINE)
        {
            // Opens a gap at the rank in both arrays alike. With 3, 10, 40 in use, bucket 20 has
            // rank 2: one entry moves up, leaving 3, 10, 20, 40.
            const size_t after = static_cast<size_t>(m_inlineCount - rank);
            std::memmove(&m_inline[rank + 1], &m_inline[rank], sizeof(Bucket) * after);
            std::memmove(&m_inlineIndex[rank + 1], &m_inlineIndex[rank], after);
            m_inline[rank] = kDsMapTableEmptyBucket;
            m_inlineIndex[rank] = static_cast<uint8_t>(i);
            m_used[i >> 6] |= uint64_t{1} << (i & 63);
            ++m_inlineCount;
            return &m_inline[rank];
        }
    }
    // Reached by a thirteenth distinct bucket or by a table of more than 256 buckets. If the
    // allocation fails, the inline buckets are as they were.
    if (m_buckets == nullptr && !MakeArray()) return nullptr;
    return &m_buckets[i];
}

DsMapTable::Node* DsMapTable::Insert(uint32_t key, DsMapEntry* value)
{
    Node* node = static_cast<Node*>(MEM_ALLOC_ZERO(sizeof(Node)));
    if (node == nullptr) return nullptr;
    if (Link(node, key, value) == nullptr)
    {
        MEM_FREE(node);
        return nullptr;
    }
    return node;
}

DsMapTable::Node* DsMapTable::Link(Node* node, uint32_t key, DsMapEntry* value)
{
    // The bucket is obtained before the node is written, so a failure leaves both node and chains
    // untouched.
    Bucket* b = BucketForInsert(key & static_cast<uint32_t>(m_mask));
    if (b == nullptr) return nullptr;
    node->next = nullptr;
    // The whole key is kept, not the bucket index; Unlink works the bucket out from it again, so
    // it must not change while the node is linked.
    node->key = key;
    node->value = value;
    node->prev = b->last;
    if (b->last != nullptr)
        b->last->next = node;
    else
        b->first = node;
    b->last = node;
    ++m_count;
    return node;
}

void DsMapTable::Unlink(Node* node)
{
    // Read up front, since the node may be freed before the index is needed again below. The node
    // must be linked in this table; nothing here checks it.
    const uint32_t i = node->key & static_cast<uint32_t>(m_mask);
    Bucket& b = m_buckets != nullptr ? m_buckets[i] : m_inline[InlineRank(i)];
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        b.first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        b.last = node->prev;
    if (m_ownsNodes) MEM_FREE(node);
    --m_count;
    if (m_buckets == nullptr && b.first == nullptr)
    {
        // The emptied bucket leaves the inline ones, which stay in bucket order.
        const int32_t rank = static_cast<int32_t>(&b - m_inline);
        const size_t after = static_cast<size_t>(m_inlineCount - rank - 1);
        std::memmove(&m_inline[rank], &m_inline[rank + 1], sizeof(Bucket) * after);
        std::memmove(&m_inlineIndex[rank], &m_inlineIndex[rank + 1], after);
        --m_inlineCount;
        m_used[i >> 6] &= ~(uint64_t{1} << (i & 63));
    }
}

void DsMapTable::Clear(void (*release)(Node* node, void* context), void* context)
{
    // The walk ends with the last node: a large table with a few nodes leaves most buckets unread;
    // without the array only the buckets in use are read, in place.
    Bucket* const buckets = m_buckets != nullptr ? m_buckets : m_inline;
    const int32_t count = m_buckets != nullptr ? BucketCount() : m_inlineCount;
    for (int32_t b = 0; m_count > 0 && b < count; ++b)
    {
        Bucket& bucket = buckets[b];
        for (Node* n = bucket.first; n != nullptr;)
        {
            // Read before the node is handed over, because release may free it or reuse its links.
            Node* next = n->next;
            if (release != nullptr)
                release(n, context);
            else if (m_ownsNodes)
                MEM_FREE(n);
            --m_count;
            n = next;
        }
        bucket.first = bucket.last = nullptr;
    }
    m_count = 0;
    m_inlineCount = 0;
    for (uint64_t& word : m_used)
        word = 0;
}
