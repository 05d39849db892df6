#include "Option/Embedded.h"

#include <cstring>
#include <vector>

#include "Platform/ConsoleOutput.h"

namespace
{
struct Image
{
    uint32_t size;
    uint32_t offset;
};

const uint8_t* g_block = nullptr;
size_t g_extent = 0;
std::vector<Image> g_images;

uint32_t WordAt(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
} // namespace

bool Embedded_Init(const uint8_t* block, size_t size)
{
    g_block = nullptr;
    g_extent = 0;
    g_images.clear();
    if (block == nullptr || size < 4)
    {
        g_ConsoleOutput.Output("Embedded resource block of %zu bytes has no image table\n", size);
        return false;
    }
    const uint64_t count = WordAt(block);
    if (count > (size - 4) / 8)
    {
        g_ConsoleOutput.Output("Embedded resource block: %llu images do not fit its %zu bytes\n",
                               static_cast<unsigned long long>(count), size);
        return false;
    }
    std::vector<Image> images(count);
    uint64_t extent = 4 + 8 * count;
    for (uint64_t i = 0; i < count; ++i)
    {
        Image& im = images[i];
        im.size = WordAt(block + 4 + 8 * i);
        im.offset = WordAt(block + 8 + 8 * i);
        const uint64_t end = static_cast<uint64_t>(im.offset) + im.size;
        if (end > size)
        {
            g_ConsoleOutput.Output("Embedded resource block: image %llu lies outside its %zu bytes\n",
                                   static_cast<unsigned long long>(i), size);
            return false;
        }
        if (end > extent) extent = end;
    }
    g_block = block;
    g_extent = static_cast<size_t>(extent);
    g_images = std::move(images);
    return true;
}

int32_t Embedded_GetCount()
{
    return static_cast<int32_t>(g_images.size());
}

bool Embedded_GetImage(int32_t index, const uint8_t** data, uint32_t* size)
{
    if (index < 0 || index >= Embedded_GetCount()) return false;
    *data = g_block + g_images[index].offset;
    *size = g_images[index].size;
    return true;
}

bool Embedded_Contains(const void* pointer)
{
    if (g_block == nullptr || pointer == nullptr) return false;
    const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
    const uintptr_t start = reinterpret_cast<uintptr_t>(g_block);
    return p >= start && p - start < g_extent;
}
