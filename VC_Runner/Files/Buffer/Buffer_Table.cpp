#include "Buffer/Buffer_Table.h"

#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Platform/Mutex.h"

namespace
{
struct BufferTableState
{
    Mutex lock{"Buffer_Alloc"};
    std::vector<IBuffer*> slots;
};
BufferTableState g_bufferTable;

bool BufferTableKnownKind(int32_t kind)
{
    if (kind >= buffer_fixed && kind <= buffer_vbuffer) return true;
    KQError("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
            "buffer_vbuffer");
    return false;
}

int32_t BufferTableStore(IBuffer* buffer)
{
    MutexLock lock(g_bufferTable.lock);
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
    if (!BufferTableKnownKind(kind) || size < 0) return -1;
    return BufferTableStore(new IBuffer(size, kind, alignment));
}

int32_t Buffer_CreateFromMemory(void* bytes, int32_t size, bool owns, int32_t kind, int32_t alignment)
{
    if (!BufferTableKnownKind(kind) || size < 0) return -1;
    IBuffer* buffer = new IBuffer(bytes, size, kind, alignment, owns);
    buffer->m_usedSize = size;
    return BufferTableStore(buffer);
}

IBuffer* Buffer_Data(int32_t index)
{
    const std::vector<IBuffer*>& slots = g_bufferTable.slots;
    return index >= 0 && static_cast<size_t>(index) < slots.size() ? slots[static_cast<size_t>(index)] : nullptr;
}

void Buffer_Free(int32_t index)
{
    MutexLock lock(g_bufferTable.lock);
    std::vector<IBuffer*>& slots = g_bufferTable.slots;
    if (index < 0 || static_cast<size_t>(index) >= slots.size()) return;
    delete slots[static_cast<size_t>(index)];
    slots[static_cast<size_t>(index)] = nullptr;
}

void Buffer_FreeAll()
{
    MutexLock lock(g_bufferTable.lock);
    for (IBuffer* buffer : g_bufferTable.slots)
        delete buffer;
    g_bufferTable.slots.clear();
}
