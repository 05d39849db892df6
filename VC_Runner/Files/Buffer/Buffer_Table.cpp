#include "Buffer/Buffer_Table.h"

#include <cstring>
#include <vector>

#include "Buffer/IBuffer.h"

namespace
{
struct BufferTable
{
    std::vector<IBuffer*> slots;
    ~BufferTable() { Buffer_FreeAll(); }
};
BufferTable g_bufferTable;

int32_t StoreInBufferTable(IBuffer* buffer)
{
    std::vector<IBuffer*>& slots = g_bufferTable.slots;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == nullptr)
        {
            slots[i] = buffer;
            return static_cast<int32_t>(i);
        }
    slots.push_back(buffer);
    return static_cast<int32_t>(slots.size()) - 1;
}
} // namespace

int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment)
{
    if (size < 0) return -1;
    return StoreInBufferTable(new IBuffer(size, kind, alignment));
}

int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment)
{
    if (size < 0 || (bytes == nullptr && size > 0)) return -1;
    IBuffer* buffer = nullptr;
    if (owns)
        buffer = new IBuffer(bytes, size, kind, alignment, true);
    else
    {
        buffer = new IBuffer(size, kind, alignment);
        if (size > 0) std::memcpy(buffer->m_data, bytes, static_cast<size_t>(size));
    }
    buffer->m_usedSize = size;
    return StoreInBufferTable(buffer);
}

IBuffer* Buffer_Data(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_bufferTable.slots.size()) return nullptr;
    return g_bufferTable.slots[static_cast<size_t>(index)];
}

bool Buffer_Free(int32_t index)
{
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) return false;
    g_bufferTable.slots[static_cast<size_t>(index)] = nullptr;
    delete buffer;
    return true;
}

void Buffer_FreeAll()
{
    for (IBuffer*& buffer : g_bufferTable.slots)
    {
        delete buffer;
        buffer = nullptr;
    }
    g_bufferTable.slots.clear();
}

int32_t Buffer_Count()
{
    int32_t count = 0;
    for (const IBuffer* buffer : g_bufferTable.slots)
        if (buffer != nullptr) ++count;
    return count;
}
