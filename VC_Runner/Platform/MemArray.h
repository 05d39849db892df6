// The engine's growable array of plain items (pointers, small records) over the memory manager: it
// grows by doubling, new slots are zeroed, and it owns only its storage, never what the items point
// to. It has no destructor, so it can sit in records that are cleared by hand; Free releases it.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

template <typename T> struct MemArray
{
    static_assert(std::is_trivially_copyable_v<T>, "MemArray moves its items with memcpy");

    T* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    int32_t Count() const { return count; }
    T& operator[](int32_t index)
    {
        QF_ASSERT(index >= 0 && index < count);
        return items[index];
    }
    const T& operator[](int32_t index) const
    {
        QF_ASSERT(index >= 0 && index < count);
        return items[index];
    }

    // Makes room for `wanted` items; false (the array unchanged) when memory runs out.
    bool Reserve(int32_t wanted)
    {
        if (wanted <= capacity) return true;
        if (static_cast<size_t>(wanted) > SIZE_MAX / sizeof(T)) return false;
        void* grown = MEM_REALLOC(items, static_cast<size_t>(wanted) * sizeof(T));
        if (grown == nullptr) return false;
        items = static_cast<T*>(grown);
        std::memset(static_cast<void*>(items + capacity), 0, static_cast<size_t>(wanted - capacity) * sizeof(T));
        capacity = wanted;
        return true;
    }

    // Sets the count, growing as needed; slots beyond the old count are zeroed, items beyond the new
    // one are dropped (the caller has released what they held).
    bool Resize(int32_t wanted)
    {
        QF_ASSERT(wanted >= 0);
        if (!Reserve(wanted)) return false;
        if (wanted < count)
            std::memset(static_cast<void*>(items + wanted), 0, static_cast<size_t>(count - wanted) * sizeof(T));
        count = wanted;
        return true;
    }

    // Appends one item, doubling the storage when full; false when memory runs out.
    bool Push(const T& item)
    {
        if (count == capacity)
        {
            if (capacity == INT32_MAX) return false;
            const int32_t grown = capacity == 0 ? 4 : (capacity > INT32_MAX / 2 ? INT32_MAX : capacity * 2);
            if (!Reserve(grown)) return false;
        }
        items[count++] = item;
        return true;
    }

    // Removes the item at `index`, the last one taking its place.
    void RemoveSwap(int32_t index)
    {
        QF_ASSERT(index >= 0 && index < count);
        items[index] = items[count - 1];
        --count;
        std::memset(static_cast<void*>(items + count), 0, sizeof(T));
    }

    // Releases the storage; the array is empty.
    void Free()
    {
        MEM_FREE(items);
        items = nullptr;
        count = 0;
        capacity = 0;
    }
};
