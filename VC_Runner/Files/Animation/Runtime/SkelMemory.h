// The skeletal-animation runtime's memory, growable arrays, strings, error text and y-down switch.
//
// Every block the runtime allocates goes through the three allocator hooks (malloc, free and
// realloc until the embedder installs its own). The growable array keeps what it allocated and
// only grows, so that a steady-state update allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

using SkelAllocateFn = void* (*)(size_t size, const char* file, int line);
using SkelFreeFn = void (*)(void* block);
using SkelReallocateFn = void* (*)(void* block, size_t size, const char* file, int line);

// Installs the allocator hooks; a null hook restores the system's function for it.
void Skel_SetAllocator(SkelAllocateFn allocate, SkelFreeFn free, SkelReallocateFn reallocate);

void* Skel_Allocate(size_t size, const char* file, int line);
void* Skel_Reallocate(void* block, size_t size, const char* file, int line);
void Skel_Free(void* block);

#define SKEL_ALLOC(size) Skel_Allocate((size), __FILE__, __LINE__)
#define SKEL_REALLOC(block, size) Skel_Reallocate((block), (size), __FILE__, __LINE__)

// A zeroed object of type T through the hooks, constructed in place; SkelDelete destroys and frees.
template <typename T, typename... Args> T* SkelNew(Args&&... args)
{
    void* block = SKEL_ALLOC(sizeof(T));
    std::memset(block, 0, sizeof(T));
    return new (block) T(std::forward<Args>(args)...);
}
template <typename T> void SkelDelete(T* object)
{
    if (object == nullptr) return;
    object->~T();
    Skel_Free(object);
}

// A copy of `text` (of its first `length` bytes) through the hooks; null for a null text.
char* Skel_CopyString(const char* text);
char* Skel_CopyString(const char* text, size_t length);

// A growable array of trivially copyable items over the allocator hooks. Clear keeps the capacity.
template <typename T> class SkelArray
{
    static_assert(std::is_trivially_copyable_v<T>, "SkelArray holds plain items");

  public:
    SkelArray() = default;
    SkelArray(const SkelArray&) = delete;
    SkelArray& operator=(const SkelArray&) = delete;
    ~SkelArray() { Free(); }

    int Size() const { return size_; }
    int Capacity() const { return capacity_; }
    T* Data() { return items_; }
    const T* Data() const { return items_; }
    T& operator[](int i) { return items_[i]; }
    const T& operator[](int i) const { return items_[i]; }
    T* begin() { return items_; }
    T* end() { return items_ + size_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + size_; }

    void Reserve(int capacity)
    {
        if (capacity <= capacity_) return;
        int grown = capacity_ < 8 ? 8 : capacity_ * 2;
        if (grown < capacity) grown = capacity;
        items_ = static_cast<T*>(SKEL_REALLOC(items_, sizeof(T) * static_cast<size_t>(grown)));
        capacity_ = grown;
    }
    // The array holds `size` items; new ones are zeroed.
    void Resize(int size)
    {
        Reserve(size);
        if (size > size_) std::memset(static_cast<void*>(items_ + size_), 0, sizeof(T) * (size - size_));
        size_ = size;
    }
    void Push(const T& item)
    {
        if (size_ == capacity_) Reserve(size_ + 1);
        items_[size_++] = item;
    }
    void RemoveAt(int i)
    {
        std::memmove(static_cast<void*>(items_ + i), items_ + i + 1, sizeof(T) * (size_ - i - 1));
        --size_;
    }
    T Pop() { return items_[--size_]; }
    void Clear() { size_ = 0; }
    void Free()
    {
        Skel_Free(items_);
        items_ = nullptr;
        size_ = capacity_ = 0;
    }
    // Holds the same items as `other`.
    void CopyFrom(const SkelArray& other)
    {
        Resize(other.size_);
        if (other.size_ > 0) std::memcpy(static_cast<void*>(items_), other.items_, sizeof(T) * other.size_);
    }
    int IndexOf(const T& item) const
    {
        for (int i = 0; i < size_; ++i)
            if (items_[i] == item) return i;
        return -1;
    }

  private:
    T* items_ = nullptr;
    int size_ = 0;
    int capacity_ = 0;
};

// The current error text: the last failure of a read (or what the embedder set); "" when none.
const char* Skel_GetError();
void Skel_SetError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Skel_ClearError();

// Poses are computed with y pointing down when set (the skeleton's y scale is negated at the root).
void Skel_SetYDown(bool yDown);
bool Skel_IsYDown();

constexpr float SKEL_PI = 3.14159265358979323846f;
constexpr float SKEL_DEG_RAD = SKEL_PI / 180.0f;
constexpr float SKEL_RAD_DEG = 180.0f / SKEL_PI;

struct SkelColor
{
    float r = 1, g = 1, b = 1, a = 1;
};
