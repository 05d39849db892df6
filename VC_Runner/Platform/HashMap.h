// The engine's generic hash map: open addressing with Robin Hood insertion and backward-shift
// removal.
//
// The table has a power-of-two capacity (8 at least), and doubles, re-inserting every entry, when
// an insert finds the count above int(capacity * 0.6f). Each slot holds {value, key, hash}; the
// stored hash is the key's hash masked to 31 bits, and a stored hash of 0 marks an empty slot, so a
// key whose masked hash is 0 is stored with hash 1 instead.
//
// An optional callback is called with an entry just before its value is replaced, when it is
// removed, and for every entry when the map is cleared or destroyed.
//
// Keys and values are copied bytewise (they must be trivially copyable). Entry pointers and value
// pointers stay valid only until the next insert or removal; the map must not be changed while it
// is iterated or from inside its callback.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"

// Hashing and equality of a key type: `static uint32_t Hash(Key)` and `static bool Equal(Key, Key)`.
// Integer keys of up to 32 bits use Hash_Int, pointer keys Hash_Pointer; other key types give
// their own traits.
template <typename Key> struct HashMapTraits;

template <typename Key>
requires(std::integral<Key> || std::is_enum_v<Key>) && (sizeof(Key) <= 4) struct HashMapTraits<Key>
{
    static uint32_t Hash(Key key) { return Hash_Int(static_cast<int32_t>(key)); }
    static bool Equal(Key a, Key b)
    {
        return Hash_IntEqual(static_cast<int32_t>(a), static_cast<int32_t>(b));
    }
};

template <typename T> struct HashMapTraits<T*>
{
    static uint32_t Hash(T* key) { return Hash_Pointer(key); }
    static bool Equal(T* a, T* b) { return Hash_PointerEqual(a, b); }
};

template <typename Key, typename Value, typename Traits = HashMapTraits<Key>> class HashMap
{
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>,
                  "HashMap keys and values are copied bytewise");

  public:
    struct Entry
    {
        Value value;
        Key key;
        int32_t hash; // 0: empty slot
    };
    using Callback = void (*)(Entry* entry);

    static constexpr int32_t kMinCapacity = 8;

    // The capacity is rounded up to a power of two of at least 8. The slots are allocated by the
    // first insert.
    explicit HashMap(int32_t initialCapacity = kMinCapacity, Callback callback = nullptr)
        : m_callback(callback)
    {
        int32_t capacity = kMinCapacity;
        while (capacity < initialCapacity && capacity < (1 << 30))
            capacity *= 2;
        SetCapacity(capacity);
    }

    ~HashMap()
    {
        NotifyAll();
        MEM_FREE(m_entries);
    }

    HashMap(const HashMap&) = delete;
    HashMap& operator=(const HashMap&) = delete;

    HashMap(HashMap&& other) noexcept { MoveFrom(other); }
    HashMap& operator=(HashMap&& other) noexcept
    {
        if (this != &other)
        {
            NotifyAll();
            MEM_FREE(m_entries);
            MoveFrom(other);
        }
        return *this;
    }

    // The hash stored for `key`: 31 bits, never 0.
    static int32_t StoredHash(Key key)
    {
        int32_t hash = static_cast<int32_t>(Traits::Hash(key) & 0x7FFFFFFFu);
        return hash != 0 ? hash : 1;
    }

    // Adds the key, or replaces the value of an equal key (after calling the callback with the old
    // entry). Returns true when the key was added.
    bool Insert(Key key, Value value)
    {
        if (m_entries == nullptr) Allocate();
        if (m_count > m_threshold) Grow();
        Entry entry;
        std::memset(&entry, 0, sizeof(entry));
        entry.value = value;
        entry.key = key;
        entry.hash = StoredHash(key);

        // Until the new entry has displaced a resident, an equal key can still lie ahead.
        int32_t slot = entry.hash & m_mask;
        int32_t travelled = 0;
        for (;;)
        {
            Entry& resident = m_entries[slot];
            if (resident.hash == 0)
            {
                resident = entry;
                ++m_count;
                return true;
            }
            if (resident.hash == entry.hash && Traits::Equal(resident.key, entry.key))
            {
                if (m_callback) m_callback(&resident);
                resident.value = entry.value;
                return false;
            }
            int32_t residentDistance = Distance(slot, resident.hash);
            if (residentDistance < travelled)
            {
                std::swap(resident, entry);
                ++m_count;
                Place(entry, (slot + 1) & m_mask, residentDistance + 1);
                return true;
            }
            slot = (slot + 1) & m_mask;
            ++travelled;
        }
    }

    Value* Find(Key key)
    {
        int32_t slot = FindSlot(key);
        return slot < 0 ? nullptr : &m_entries[slot].value;
    }
    const Value* Find(Key key) const
    {
        int32_t slot = FindSlot(key);
        return slot < 0 ? nullptr : &m_entries[slot].value;
    }
    bool Contains(Key key) const { return FindSlot(key) >= 0; }

    // Removes the key (after calling the callback with its entry); false when it is not present.
    bool Remove(Key key)
    {
        int32_t slot = FindSlot(key);
        if (slot < 0) return false;
        if (m_callback) m_callback(&m_entries[slot]);
        // Shift the following entries of the run back by one until one sits in its home slot.
        int32_t next = (slot + 1) & m_mask;
        while (m_entries[next].hash != 0 && Distance(next, m_entries[next].hash) != 0)
        {
            m_entries[slot] = m_entries[next];
            slot = next;
            next = (next + 1) & m_mask;
        }
        std::memset(&m_entries[slot], 0, sizeof(Entry));
        --m_count;
        return true;
    }

    // Moves the entries, in slot order, into a table of `capacity` slots (a power of two of at
    // least 8 that holds them under its threshold): the table that inserting them one by one into
    // an empty map of that capacity would give, without the search for an equal key. The callback
    // is not called.
    void Resize(int32_t capacity)
    {
        Entry* old = m_entries;
        int32_t oldCapacity = m_capacity;
        SetCapacity(capacity);
        if (old == nullptr) return;
        Allocate();
        for (int32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash != 0) Place(old[i], old[i].hash & m_mask, 0);
        MEM_FREE(old);
    }

    // Removes every entry (calling the callback for each); the capacity stays.
    void Clear()
    {
        NotifyAll();
        if (m_entries != nullptr) std::memset(m_entries, 0, sizeof(Entry) * static_cast<size_t>(m_capacity));
        m_count = 0;
    }

    int32_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t Capacity() const { return m_capacity; }
    int32_t Threshold() const { return m_threshold; }
    Callback GetCallback() const { return m_callback; }
    void SetCallback(Callback callback) { m_callback = callback; }

    // Slot `index` (0 <= index < Capacity()), for diagnostics; an empty slot has hash 0.
    const Entry& Slot(int32_t index) const
    {
        static const Entry s_empty{};
        return m_entries != nullptr ? m_entries[index] : s_empty;
    }

    // Iteration over the occupied slots, in slot order.
    template <typename E> class IteratorT
    {
      public:
        IteratorT(E* at, E* end) : m_at(at), m_end(end) { Skip(); }
        E& operator*() const { return *m_at; }
        E* operator->() const { return m_at; }
        IteratorT& operator++()
        {
            ++m_at;
            Skip();
            return *this;
        }
        bool operator==(const IteratorT& other) const { return m_at == other.m_at; }

      private:
        void Skip()
        {
            while (m_at != m_end && m_at->hash == 0)
                ++m_at;
        }
        E* m_at;
        E* m_end;
    };
    using Iterator = IteratorT<Entry>;
    using ConstIterator = IteratorT<const Entry>;

    Iterator begin() { return Iterator(m_entries, EndPointer()); }
    Iterator end() { return Iterator(EndPointer(), EndPointer()); }
    ConstIterator begin() const { return ConstIterator(m_entries, EndPointer()); }
    ConstIterator end() const { return ConstIterator(EndPointer(), EndPointer()); }

  private:
    void SetCapacity(int32_t capacity)
    {
        m_capacity = capacity;
        m_mask = capacity - 1;
        m_threshold = static_cast<int32_t>(static_cast<float>(capacity) * 0.6f);
    }

    void Allocate()
    {
        m_entries = static_cast<Entry*>(MEM_ALLOC_ZERO(sizeof(Entry) * static_cast<size_t>(m_capacity)));
    }

    void Grow()
    {
        Entry* old = m_entries;
        int32_t oldCapacity = m_capacity;
        SetCapacity(oldCapacity * 2);
        Allocate();
        for (int32_t i = 0; i < oldCapacity; ++i)
            if (old[i].hash != 0) Place(old[i], old[i].hash & m_mask, 0);
        MEM_FREE(old);
    }

    // Robin Hood placement of an entry whose key is not in the table, starting at `slot` having
    // travelled `travelled` slots from its home. Does not count it.
    void Place(Entry entry, int32_t slot, int32_t travelled)
    {
        for (;;)
        {
            Entry& resident = m_entries[slot];
            if (resident.hash == 0)
            {
                resident = entry;
                return;
            }
            int32_t residentDistance = Distance(slot, resident.hash);
            if (residentDistance < travelled)
            {
                std::swap(resident, entry);
                travelled = residentDistance;
            }
            slot = (slot + 1) & m_mask;
            ++travelled;
        }
    }

    int32_t FindSlot(Key key) const
    {
        if (m_count == 0) return -1;
        int32_t hash = StoredHash(key);
        int32_t slot = hash & m_mask;
        for (int32_t travelled = 0; travelled < m_capacity; ++travelled)
        {
            const Entry& resident = m_entries[slot];
            if (resident.hash == 0) return -1;
            if (resident.hash == hash && Traits::Equal(resident.key, key)) return slot;
            // A resident closer to its home than we are to ours: the key would have taken its place.
            if (Distance(slot, resident.hash) < travelled) return -1;
            slot = (slot + 1) & m_mask;
        }
        return -1;
    }

    int32_t Distance(int32_t slot, int32_t hash) const
    {
        return (slot + m_capacity - (hash & m_mask)) & m_mask;
    }

    void NotifyAll()
    {
        if (m_callback == nullptr || m_entries == nullptr || m_count == 0) return;
        for (int32_t i = 0; i < m_capacity; ++i)
            if (m_entries[i].hash != 0) m_callback(&m_entries[i]);
    }

    Entry* EndPointer() const { return m_entries != nullptr ? m_entries + m_capacity : nullptr; }

    void MoveFrom(HashMap& other)
    {
        m_entries = other.m_entries;
        m_capacity = other.m_capacity;
        m_mask = other.m_mask;
        m_threshold = other.m_threshold;
        m_count = other.m_count;
        m_callback = other.m_callback;
        other.m_entries = nullptr;
        other.m_count = 0;
    }

    Entry* m_entries = nullptr;
    int32_t m_capacity = 0;
    int32_t m_mask = 0;
    int32_t m_threshold = 0;
    int32_t m_count = 0;
    Callback m_callback = nullptr;
};

// The integer-keyed map of the engine (Hash_Int, Hash_IntEqual).
template <typename Value> using IntHashMap = HashMap<int32_t, Value>;
