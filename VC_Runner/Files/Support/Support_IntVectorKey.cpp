#include "Support/Support_IntVectorKey.h"

#include <cstring>
#include <utility>

#include "Platform/MemoryManager.h"

namespace
{
int64_t* CopyBlock(const int64_t* values, int32_t count)
{
    if (count <= 0 || values == nullptr) return nullptr;
    size_t bytes = static_cast<size_t>(count) * sizeof(int64_t);
    auto* block = static_cast<int64_t*>(MEM_ALLOC(bytes));
    std::memcpy(block, values, bytes);
    return block;
}
} // namespace

IntVectorKey::IntVectorKey(const int64_t* values, int32_t n)
    : count(values != nullptr || n <= 0 ? n : 0), elements(CopyBlock(values, n))
{
}

IntVectorKey::IntVectorKey(const IntVectorKey& other)
    : count(other.count), elements(CopyBlock(other.elements, other.count))
{
    if (elements == nullptr && count > 0) count = 0;
}

IntVectorKey::IntVectorKey(IntVectorKey&& other) noexcept
    : count(std::exchange(other.count, 0)), elements(std::exchange(other.elements, nullptr))
{
}

IntVectorKey& IntVectorKey::operator=(const IntVectorKey& other)
{
    if (this == &other) return *this;
    // Copy first, so that a failed allocation leaves this key as it was.
    int64_t* block = CopyBlock(other.elements, other.count);
    Release();
    elements = block;
    count = (block == nullptr && other.count > 0) ? 0 : other.count;
    return *this;
}

IntVectorKey& IntVectorKey::operator=(IntVectorKey&& other) noexcept
{
    if (this == &other) return *this;
    Release();
    count = std::exchange(other.count, 0);
    elements = std::exchange(other.elements, nullptr);
    return *this;
}

void IntVectorKey::Release()
{
    MEM_FREE(elements);
    elements = nullptr;
    count = 0;
}

uint32_t Hash_IntVector(const IntVectorKey& key)
{
    if (key.count < 1) return 0;
    uint32_t h = 0;
    for (int32_t i = 0; i < key.count; ++i)
    {
        uint32_t v = static_cast<uint32_t>(key.elements[i]); // the upper half takes no part
        uint32_t k = static_cast<uint32_t>(i + 7) & 31;
        // The left shift is by 31 - k, not 32 - k: bits 0 and 31 of v meet in bit 31 - k, and bit k of
        // v lands in both bit 0 and bit 31.
        h ^= (v >> k) | (v << (31 - k));
    }
    return h;
}

bool Hash_IntVectorEqual(const IntVectorKey& a, const IntVectorKey& b)
{
    if (a.count != b.count) return false;
    if (a.count < 1) return true;
    for (int32_t i = 0; i < a.count; ++i)
        if (a.elements[i] != b.elements[i]) return false;
    return true;
}
