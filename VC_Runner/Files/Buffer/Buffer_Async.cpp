#include "Buffer/Buffer_Async.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "IO/LoadSave_Files.h"
#include "Networking/Networking.h"
#include "Platform/MemoryManager.h"

bool g_BufferAsyncGroupActive = false;

namespace
{
std::atomic<int32_t> g_bufferAsyncNextId{1};

// One pending request: finished from the start, so the next asynchronous phase runs it.
struct BufferAsyncRequest : HTTP_REQ_CONTEXT
{
    BufferAsyncRequest(bool saving, int32_t bufferIndex, const char* fileName, int32_t offset, int32_t size,
                       BufferAsyncCallback callback, void* userData)
        : HTTP_REQ_CONTEXT(fileName, g_bufferAsyncNextId.fetch_add(1)), save(saving), index(bufferIndex),
          name(fileName), from(offset), count(size), done(callback), data(userData)
    {
        state = HTTP_REQ_FINISHED;
        process = [](HTTP_REQ_CONTEXT* record, void*, int32_t*) -> int32_t {
            static_cast<BufferAsyncRequest*>(record)->Run();
            return 0; // the handler reports; no event of its own
        };
        IBuffer* buffer = Buffer_Data(index);
        if (buffer != nullptr) ++buffer->m_users;
    }
    // A request freed before it ran lets go of its buffer.
    ~BufferAsyncRequest() override
    {
        IBuffer* buffer = ran ? nullptr : Buffer_Data(index);
        if (buffer != nullptr && buffer->m_users > 0) --buffer->m_users;
    }
    void Run()
    {
        ran = true;
        IBuffer* buffer = Buffer_Data(index);
        bool ok = false;
        if (buffer != nullptr)
        {
            if (buffer->m_users > 0) --buffer->m_users;
            ok = save ? Save(buffer) : Load(buffer);
        }
        if (done != nullptr) done(id, index, ok, data);
    }
    bool Load(IBuffer* buffer) const
    {
        int32_t length = 0;
        uint8_t* bytes = nullptr;
        if (LoadSave_SaveFileExists(name.c_str()))
            bytes = LoadSave_ReadSaveFile(name.c_str(), &length);
        else if (LoadSave_BundleFileExists(name.c_str()))
            bytes = LoadSave_ReadBundleFile(name.c_str(), &length);
        if (bytes == nullptr) return false;
        const int32_t copied = IBuffer::CopyMemory(buffer, bytes, length, 0, count < 0 ? length : count, from,
                                                   buffer->m_kind == buffer_grow || buffer->m_size == 0,
                                                   buffer->m_kind == buffer_wrap, false);
        MEM_FREE(bytes);
        return copied >= 0 || length == 0;
    }
    bool Save(const IBuffer* buffer) const
    {
        const int32_t start = std::clamp(from, 0, buffer->m_usedSize);
        const int32_t available = buffer->m_usedSize - start;
        const int32_t n = count < 0 ? available : std::min(count, available);
        return LoadSave_WriteFile(name.c_str(), buffer->m_data + start, n);
    }
    bool save;
    int32_t index;
    std::string name;
    int32_t from;
    int32_t count;
    BufferAsyncCallback done;
    void* data;
    bool ran = false;
};

int32_t BufferAsyncStart(bool save, int32_t index, const char* name, int32_t offset, int32_t size,
                         BufferAsyncCallback callback, void* userData)
{
    if (name == nullptr || Buffer_Data(index) == nullptr) return -1;
    auto* request = new BufferAsyncRequest(save, index, name, offset, size, callback, userData);
    const int32_t id = request->id;
    Http_AddRequest(request);
    return id;
}
} // namespace

int32_t Buffer_LoadAsync(int32_t bufferIndex, const char* name, int32_t offset, int32_t size,
                         BufferAsyncCallback callback, void* userData)
{
    return BufferAsyncStart(false, bufferIndex, name, offset, size, callback, userData);
}

int32_t Buffer_SaveAsync(int32_t bufferIndex, const char* name, int32_t offset, int32_t size,
                         BufferAsyncCallback callback, void* userData)
{
    return BufferAsyncStart(true, bufferIndex, name, offset, size, callback, userData);
}

bool Buffer_AsyncGroupOpen()
{
    return g_BufferAsyncGroupActive;
}

void Buffer_SetAsyncGroupActive(bool active)
{
    g_BufferAsyncGroupActive = active;
}
