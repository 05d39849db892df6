// Hash functions and key tests of the engine's hash maps.
#pragma once

#include <cstdint>

// 1 + key * 0x9E3779B1, in 32-bit arithmetic.
uint32_t Hash_Int(int32_t key);
bool Hash_IntEqual(int32_t a, int32_t b);

// The bucket hash of an instance id for id-keyed maps: the id sign-extended to 64 bits, times
// 0x9E3779B97F4A7C55 modulo 2^64, shifted right by 32, plus 1.
uint32_t Hash_InstanceId(int32_t id);

// ((p >> 6) * 7 + 1) & 0x7FFFFFFF: blocks are at least 64-byte apart in practice, so the low bits
// carry no information.
uint32_t Hash_Pointer(const void* p);
bool Hash_PointerEqual(const void* a, const void* b);

// The chained hash map of the platform folder: a power-of-two array of buckets {first, last} and
// nodes {previous, next, 32-bit key, value pointer}. The bucket of a key is key & mask; insertion
// appends to the bucket's list, lookup walks it comparing keys, removal unlinks the node and keeps
// it for the next insert (a map whose entries come and go, as the instance id map's do, takes no
// allocation per insert once it has held as many); Clear and the destructor free every node. The
// map does not own the values. The sized form keeps exactly the bucket count it is given (mask
// n - 1, so a count that is not a power of two leaves some buckets always empty).
#include "Platform/MemoryManager.h"

template <typename T> class Hash
{
  public:
    struct Node
    {
        Node* prev;
        Node* next;
        uint32_t key;
        T* value;
    };
    struct Bucket
    {
        Node* first;
        Node* last;
    };

    // `bucketCount` is rounded up to a power of two.
    explicit Hash(int32_t bucketCount)
    {
        int32_t n = 1;
        while (n < bucketCount && n < (1 << 30))
            n *= 2;
        m_buckets = static_cast<Bucket*>(MEM_ALLOC_ZERO(sizeof(Bucket) * static_cast<size_t>(n)));
        m_mask = n - 1;
    }
    // Exactly `bucketCount` buckets (at least 1).
    struct ExactSize
    {
    };
    Hash(int32_t bucketCount, ExactSize)
    {
        const int32_t n = bucketCount < 1 ? 1 : bucketCount;
        m_buckets = static_cast<Bucket*>(MEM_ALLOC_ZERO(sizeof(Bucket) * static_cast<size_t>(n)));
        m_mask = n - 1;
    }
    ~Hash()
    {
        Clear();
        MEM_FREE(m_buckets);
    }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // Appends a node for the key at the tail of its bucket and returns it.
    Node* Insert(uint32_t key, T* value)
    {
        Node* node = m_spare;
        if (node != nullptr)
            m_spare = node->next;
        else
            node = static_cast<Node*>(MEM_ALLOC(sizeof(Node)));
        node->next = nullptr;
        node->key = key;
        node->value = value;
        Bucket& b = m_buckets[key & static_cast<uint32_t>(m_mask)];
        node->prev = b.last;
        if (b.last != nullptr)
            b.last->next = node;
        else
            b.first = node;
        b.last = node;
        ++m_count;
        return node;
    }
    // The first node of the key, null when none.
    Node* FindNode(uint32_t key) const
    {
        for (Node* n = m_buckets[key & static_cast<uint32_t>(m_mask)].first; n != nullptr; n = n->next)
            if (n->key == key) return n;
        return nullptr;
    }
    T* Find(uint32_t key) const
    {
        Node* n = FindNode(key);
        return n != nullptr ? n->value : nullptr;
    }
    // Removes the first node of the key; false when there is none.
    bool Remove(uint32_t key)
    {
        Node* n = FindNode(key);
        if (n == nullptr) return false;
        Unlink(n);
        return true;
    }
    void Unlink(Node* n)
    {
        Bucket& b = m_buckets[n->key & static_cast<uint32_t>(m_mask)];
        if (n->prev != nullptr)
            n->prev->next = n->next;
        else
            b.first = n->next;
        if (n->next != nullptr)
            n->next->prev = n->prev;
        else
            b.last = n->prev;
        n->next = m_spare;
        m_spare = n;
        --m_count;
    }
    void Clear()
    {
        // Buckets past the last node are already empty.
        for (int32_t i = 0; i <= m_mask && m_count > 0; ++i)
        {
            Node* n = m_buckets[i].first;
            while (n != nullptr)
            {
                Node* next = n->next;
                MEM_FREE(n);
                --m_count;
                n = next;
            }
            m_buckets[i].first = m_buckets[i].last = nullptr;
        }
        m_count = 0;
        while (Node* n = m_spare)
        {
            m_spare = n->next;
            MEM_FREE(n);
        }
    }
    int32_t Count() const { return m_count; }
    int32_t BucketCount() const { return m_mask + 1; }
    // Bucket i (0 <= i < BucketCount()), for walks in bucket order.
    const Bucket& BucketAt(int32_t i) const { return m_buckets[i]; }
    // The bucket a key falls in.
    const Bucket& BucketOf(uint32_t key) const { return m_buckets[key & static_cast<uint32_t>(m_mask)]; }

  private:
    Bucket* m_buckets = nullptr;
    Node* m_spare = nullptr; // unlinked nodes, linked through next, for the next inserts
    int32_t m_mask = 0;
    int32_t m_count = 0;
};
