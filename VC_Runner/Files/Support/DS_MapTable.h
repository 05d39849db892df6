// DsMapTable: the bucket table under CDsMap. It chains like Platform/Hash (the bucket of a key is
// key & (count - 1), a new node goes to the tail of its bucket, the same node and bucket records),
// but a table of at most 256 buckets holds no bucket array while its entries sit in few buckets:
// the buckets in use, up to DS_MAP_TABLE_INLINE of them, are kept in bucket order inside the table
// beside a bit per bucket. A map of a few entries (every asynchronous event's) thus costs no 4 KB
// zeroed array and its walks read only its own buckets. The first node into one bucket more makes
// the full array; larger tables make it with their first node. Every bucket reads the same in both
// forms, so walks in bucket order see one order.
#pragma once

#include <cstdint>

struct DsMapEntry;

// The buckets in use a small table keeps without an array.
constexpr int32_t DS_MAP_TABLE_INLINE = 12;

class DsMapTable
{
  public:
    struct Node
    {
        Node* prev;
        Node* next;
        uint32_t key;
        DsMapEntry* value;
    };
    struct Bucket
    {
        Node* first;
        Node* last;
    };

    // Exactly `bucketCount` buckets (at least 1). A table that does not own its nodes links nodes
    // its user gives (Link) and never frees one.
    explicit DsMapTable(int32_t bucketCount, bool ownsNodes = true);
    // Frees the nodes it owns (not the entries) and the array.
    ~DsMapTable();
    DsMapTable(const DsMapTable&) = delete;
    DsMapTable& operator=(const DsMapTable&) = delete;

    // Appends a node for the key at the tail of its bucket and returns it; null when no memory.
    Node* Insert(uint32_t key, DsMapEntry* value);
    // Appends the given node (its links are set here) as Insert does; null when no memory for a
    // bucket (the node is not linked).
    Node* Link(Node* node, uint32_t key, DsMapEntry* value);
    // Whether a node for the key would go into a bucket past every one in use while the table has
    // no array (a bucket of its own, the last in bucket order): AppendPastLast may link it.
    bool AppendsPastLast(uint32_t key) const
    {
        const uint32_t i = key & static_cast<uint32_t>(m_mask);
        return m_buckets == nullptr && m_mask < kMostInlineBuckets && m_inlineCount < DS_MAP_TABLE_INLINE &&
               (m_inlineCount == 0 || m_inlineIndex[m_inlineCount - 1] < i);
    }
    // Link for a key of which AppendsPastLast holds: the node becomes the only one of a new last
    // inline bucket, with nothing to search or move.
    Node* AppendPastLast(Node* node, uint32_t key, DsMapEntry* value)
    {
        const uint32_t i = key & static_cast<uint32_t>(m_mask);
        Bucket* b = NewLastInline(i);
        node->prev = nullptr;
        node->next = nullptr;
        node->key = key;
        node->value = value;
        b->first = node;
        b->last = node;
        ++m_count;
        return node;
    }
    // Takes the node out of its bucket; frees it when the table owns its nodes.
    void Unlink(Node* node);
    // Empties the table; the table keeps its form. Each node is handed to `release` (with
    // `context`) once the walk has read its link, or freed when `release` is null and the table
    // owns its nodes.
    void Clear(void (*release)(Node* node, void* context) = nullptr, void* context = nullptr);
    int32_t Count() const { return m_count; }
    int32_t BucketCount() const { return m_mask + 1; }
    // Bucket i (0 <= i < BucketCount()), for walks in bucket order. The reference holds until the
    // table next changes.
    const Bucket& BucketAt(int32_t i) const;
    // The bucket a key falls in.
    const Bucket& BucketOf(uint32_t key) const
    {
        return BucketAt(static_cast<int32_t>(key & static_cast<uint32_t>(m_mask)));
    }
    // The first node of the bucket a key falls in, null when the bucket is empty: BucketOf(key).first
    // read in place, for a lookup.
    Node* FirstOf(uint32_t key) const
    {
        const uint32_t i = key & static_cast<uint32_t>(m_mask);
        if (m_buckets != nullptr) return m_buckets[i].first;
        if (m_mask >= kMostInlineBuckets || !InlineUsed(i)) return nullptr;
        return m_inline[InlineRank(i)].first;
    }
    // The first bucket at or after `from` that holds a node; BucketCount() when there is none.
    int32_t NextUsedBucket(int32_t from) const;
    // Whether the full bucket array exists.
    bool HasArray() const { return m_buckets != nullptr; }
    // Calls f(node) for every node in bucket order. Without the array the buckets in use are read
    // in place, with no search per bucket; with it the walk ends with the last node. f must not
    // change the table.
    template <typename F>
    void ForEachNode(F&& f) const
    {
        if (m_buckets == nullptr)
        {
            for (int32_t k = 0; k < m_inlineCount; ++k)
                for (Node* n = m_inline[k].first; n != nullptr; n = n->next)
                    f(n);
            return;
        }
        int32_t left = m_count;
        for (int32_t b = 0; left > 0 && b <= m_mask; ++b)
            for (Node* n = m_buckets[b].first; n != nullptr; n = n->next, --left)
                f(n);
    }

  private:
    static constexpr int32_t kBitWords = 4; // one bit per bucket of a table of at most 256
    static constexpr int32_t kMostInlineBuckets = 256; // larger tables always use the array
    // Bucket i, past every inline bucket in use, made the last inline one (empty).
    Bucket* NewLastInline(uint32_t i)
    {
        const int32_t last = m_inlineCount++;
        m_inline[last] = Bucket{nullptr, nullptr};
        m_inlineIndex[last] = static_cast<uint8_t>(i);
        m_used[i >> 6] |= uint64_t{1} << (i & 63);
        return &m_inline[last];
    }
    // The place of bucket i among the inline buckets: how many in use are below it.
    int32_t InlineRank(uint32_t i) const;
    bool InlineUsed(uint32_t i) const { return (m_used[i >> 6] >> (i & 63)) & 1u; }
    // The bucket of index i to append to, made when absent; null when no memory.
    Bucket* BucketForInsert(uint32_t i);
    bool MakeArray();

    Bucket* m_buckets = nullptr; // the full array, once made
    int32_t m_mask = 0;
    bool m_ownsNodes = true;
    int32_t m_count = 0;
    int32_t m_inlineCount = 0;
    uint64_t m_used[kBitWords] = {};
    // The inline buckets' indices, ascending; whole 16-byte words, so that a rank is one compare of
    // them all (the places past the count are never read as indices).
    uint8_t m_inlineIndex[(DS_MAP_TABLE_INLINE + 15) / 16 * 16] = {};
    Bucket m_inline[DS_MAP_TABLE_INLINE] = {};
};
