/*
 * Runs buffer saves and loads as records in the HTTP request queue, in two forms. An engine
 * request does its file work in `process` and reports to a callback; a script job does its files
 * in `perFrame` and then gives an event number and a map from `process`. Script requests pass
 * through one shared pending group, which becomes a job at once outside a group and at the group's
 * end inside one. Buffers are held by index and looked up again when the work runs, while
 * `m_users` keeps Buffer_Delete off a buffer that a pending request or load still needs.
 */
#include "Buffer/Buffer_Async.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "IO/LoadSave_Files.h"
#include "IO/LoadSave_Sandbox.h"
#include "Networking/Networking.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_EventMaps.h"

bool g_BufferAsyncGroupActive = false;

namespace
{
// One pending request: finished from the start, so the next asynchronous phase runs it.
struct BufferAsyncRequest : HTTP_REQ_CONTEXT
{
    // `fileName` must not be null, as it also fills a std::string; BufferAsyncStart checks this
    // first.
    BufferAsyncRequest(bool saving, int32_t bufferIndex, const char* fileName, int32_t offset, int32_t size,
                       BufferAsyncCallback callback, void* userData)
        : HTTP_REQ_CONTEXT(fileName, Http_TakeRequestId()), save(saving), index(bufferIndex),
          name(fileName), from(offset), count(size), done(callback), data(userData)
    {
        state = HTTP_REQ_FINISHED;
        process = [](HTTP_REQ_CONTEXT* record, void*, int32_t*) -> int32_t {
            static_cast<BufferAsyncRequest*>(record)->Run();
            return 0; // the handler reports; no event of its own
        };
        // The count makes Buffer_Delete refuse the buffer while the request waits. Buffer_Free
        // does not look at it, so Run and the destructor look the index up again instead of
        // keeping this pointer.
        IBuffer* buffer = Buffer_Data(index);
        if (buffer != nullptr) ++buffer->m_users;
    }
    // A request freed before it ran lets go of its buffer.
    ~BufferAsyncRequest() override
    {
        // After Run the count is already given back; lowering it again would take away the hold of
        // another request on the same buffer.
        IBuffer* buffer = ran ? nullptr : Buffer_Data(index);
        if (buffer != nullptr && buffer->m_users > 0) --buffer->m_users;
    }
    void Run()
    {
        // Set before anything else, so that the destructor leaves the count alone even when the
        // buffer is gone by now.
        ran = true;
        IBuffer* buffer = Buffer_Data(index);
        bool ok = false;
        if (buffer != nullptr)
        {
            // The hold ends before the handler is called, so the handler itself can delete the
            // buffer.
            if (buffer->m_users > 0) --buffer->m_users;
            ok = save ? Save(buffer) : Load(buffer);
        }
        // The handler is called even when the buffer has vanished, with `ok` false, so the
        // requester hears of each request that runs.
        if (done != nullptr) done(id, index, ok, data);
    }
    bool Load(IBuffer* buffer) const
    {
        int32_t length = 0;
        uint8_t* bytes = nullptr;
        // The save area wins: a saved file hides a bundled one of the same name.
        if (LoadSave_SaveFileExists(name.c_str()))
            bytes = LoadSave_ReadSaveFile(name.c_str(), &length);
        else if (LoadSave_BundleFileExists(name.c_str()))
            bytes = LoadSave_ReadBundleFile(name.c_str(), &length);
        if (bytes == nullptr) return false;
        const int32_t copied = IBuffer::CopyMemory(buffer, bytes, length, 0, count < 0 ? length : count, from,
                                                   buffer->m_kind == buffer_grow || buffer->m_size == 0,
                                                   buffer->m_kind == buffer_wrap, false);
        MEM_FREE(bytes);
        // An empty file counts as read, whatever the copy of zero bytes returned.
        return copied >= 0 || length == 0;
    }
    bool Save(const IBuffer* buffer) const
    {
        // The range is cut to the used bytes as they are now, not as they were at the request.
        // With 100 bytes used, offset 90 and size 50, `start` is 90, `available` is 10 and 10
        // bytes are written; offset 120 gives `start` 100 and a write of 0 bytes.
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
    // The id is copied out before the record is handed to the queue, so nothing is read from the
    // record afterwards.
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


// ---- the script's jobs

namespace
{
constexpr int32_t kBufferAsyncEvent = 72;
constexpr size_t kBufferAsyncPathMax = 1024;

// One file of a job.
struct BufferAsyncNode
{
    int32_t buffer = -1;
    std::string name;
    std::vector<uint8_t> data; // a save's bytes, copied at the request
    int32_t count = -1;        // save: bytes copied; load: bytes to take (-1: all)
    int32_t offset = 0;        // save: where they were taken; load: where they go
    bool skip = false;
};

// The requests not yet made into a job. At most one of the two lists is filled, since each kind of
// request is refused while the other list has entries.
struct BufferAsyncGroupState
{
    std::string name;
    std::vector<BufferAsyncNode> saves;
    std::vector<BufferAsyncNode> loads;
};
BufferAsyncGroupState g_bufferAsyncGroup;

// Gives back the user count a pending load took.
void BufferAsyncReleaseUser(int32_t index)
{
    // The index was valid when the load was queued, but Buffer_FreeAll may since have set the
    // capacity to 0, so it is checked again.
    if (index < 0 || index >= Buffer_Capacity())
    {
        g_ConsoleOutput.Output("Attempting to dec buffer ref count on buffer with invalid index %d\n", index);
        return;
    }
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr)
    {
        g_ConsoleOutput.Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n", index);
        return;
    }
    if (buffer->m_users <= 0) g_ConsoleOutput.Output("Decrementing buffer ref count to less than zero\n");
    --buffer->m_users;
}

// Each node took one count, so two loads into the same buffer give back two. The list is emptied
// afterwards, which makes a second call do nothing.
void BufferAsyncReleaseLoads(std::vector<BufferAsyncNode>& loads)
{
    for (const BufferAsyncNode& n : loads)
        BufferAsyncReleaseUser(n.buffer);
    loads.clear();
}

// A job of the script: its files are written or read at the next asynchronous phase, then its
// completion posts event 72.
struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT
{
    // An empty `groupName`, which Buffer_AsyncGroupBegin accepts, sets `noName`: the files are
    // then used under their own names, without a folder.
    ASYNC_SAVE_LOAD_REQ_CONTEXT(bool saving, std::vector<BufferAsyncNode> files, const std::string& groupName,
                                uint8_t group)
        : HTTP_REQ_CONTEXT(nullptr, Http_TakeRequestId()), nodes(std::move(files)), groupName(groupName),
          isSave(saving), groupFlag(group), noName(groupName.empty())
    {
        // Unlike BufferAsyncRequest, the job starts unfinished: the first `perFrame` call does the
        // files and sets the finished state, and `process` only reports.
        state = HTTP_REQ_CREATED;
        perFrame = [](HTTP_REQ_CONTEXT* r) { static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(r)->Process(); };
        process = [](HTTP_REQ_CONTEXT* r, void*, int32_t* map) -> int32_t {
            return static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(r)->Complete(map);
        };
    }
    // A job freed before its event still gives back its loads' buffers.
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override
    {
        if (!isSave && !released) BufferAsyncReleaseLoads(nodes);
    }

    void Process()
    {
        // Keeps the files from being written or read a second time if the callback runs again
        // after the job has finished.
        if (state == HTTP_REQ_FINISHED) return;
        if (isSave)
            Save();
        else
            Load();
        state = HTTP_REQ_FINISHED;
    }
    void Save()
    {
        char folder[kBufferAsyncPathMax] = "";
        // Without a folder path the whole job fails and no file is written.
        if (!noName && !LoadSave_SaveFileName(folder, sizeof folder, groupName.c_str()))
        {
            status = 0;
            return;
        }
        for (const BufferAsyncNode& n : nodes)
        {
            const std::string path = noName || folder[0] == '\0' ? n.name : std::string(folder) + "/" + n.name;
            // One failed file sets the status to 0, but the remaining files are still written.
            if (!LoadSave_WriteFile(path.c_str(), n.data.data(), static_cast<int32_t>(n.data.size()))) status = 0;
        }
    }
    // The file's bytes: the save area first, then the bundle.
    static uint8_t* ReadEither(const std::string& path, int32_t* length, bool* found)
    {
        *found = true;
        // `found` separates a file that is there but could not be read (true, with a null result)
        // from a missing one. Load tries the plain name only in the second case.
        if (LoadSave_SaveFileExists(path.c_str())) return LoadSave_ReadSaveFile(path.c_str(), length);
        if (LoadSave_BundleFileExists(path.c_str())) return LoadSave_ReadBundleFile(path.c_str(), length);
        *found = false;
        return nullptr;
    }
    void Load()
    {
        for (const BufferAsyncNode& n : nodes)
        {
            if (n.skip) continue;
            int32_t length = 0;
            bool found = false;
            uint8_t* bytes = nullptr;
            // In the group "default" the file a.sav is looked for as default/a.sav, then as a.sav,
            // each in the save area and then in the bundle. So a bundled file outside any group
            // folder can still be loaded.
            if (!noName) bytes = ReadEither(groupName + "/" + n.name, &length, &found);
            if (!found) bytes = ReadEither(n.name, &length, &found);
            if (bytes == nullptr)
            {
                status = 0;
                continue;
            }
            // The buffer can be gone despite its user count, as Buffer_Free ignores that count;
            // the bytes are then just freed.
            if (IBuffer* buffer = Buffer_Data(n.buffer))
            {
                // For a file of 200 bytes, a count of -1 or 500 becomes 200, 50 stays 50, and 0
                // copies nothing.
                const int32_t count = n.count < 0 || n.count > length ? length : n.count;
                if (count > 0) IBuffer::CopyMemory(buffer, bytes, length, 0, count, n.offset, true, false, false);
            }
            MEM_FREE(bytes);
        }
    }
    int32_t Complete(int32_t* map)
    {
        // The buffers are given back before the event number is returned, so a script that handles
        // the event can delete them.
        if (!isSave) BufferAsyncReleaseLoads(nodes);
        released = true;
        *map = DsMap_CreateFromTriples(3, "id", static_cast<double>(id), nullptr, "status",
                                       static_cast<double>(status), nullptr, "error", static_cast<double>(error),
                                       nullptr);
        return kBufferAsyncEvent;
    }

    std::vector<BufferAsyncNode> nodes;
    std::string groupName;
    bool isSave;
    int32_t status = 1;
    int32_t error = 0;
    uint8_t groupFlag;
    bool noName;
    bool released = false;
};

// Makes the job; a load group of two or more files that finds one in the bundle is refused (its
// nodes dropped and their buffers given back).
int32_t AsyncSaveLoad_CreateJob(bool isSave, std::vector<BufferAsyncNode> nodes, const std::string& group,
                                uint8_t groupFlag)
{
    if (!isSave)
    {
        int32_t bundleFiles = 0;
        // A single file is not checked, so a bundled file can be loaded on its own. The names are
        // tested without the group folder, and the search ends at the first hit, so `bundleFiles`
        // is 0 or 1 and not a true count.
        if (nodes.size() >= 2)
            for (const BufferAsyncNode& n : nodes)
            {
                g_ConsoleOutput.Output("LOAD: checking file %s\n", n.name.c_str());
                if (LoadSave_BundleFileExists(n.name.c_str()))
                {
                    bundleFiles = 1;
                    break;
                }
            }
        g_ConsoleOutput.Output("LOAD: numFiles %d, numBundleFiles %d\n", static_cast<int32_t>(nodes.size()),
                               bundleFiles);
        if (bundleFiles != 0)
        {
            // No job is made on this path, so no destructor would give these buffers back.
            BufferAsyncReleaseLoads(nodes);
            KQError("Do not mix buffer loads from bundle and savedata in one group.");
            return -1;
        }
    }
    auto* job = new ASYNC_SAVE_LOAD_REQ_CONTEXT(isSave, std::move(nodes), group, groupFlag);
    const int32_t id = job->id;
    Http_PushRequestFront(job);
    return id;
}

// Outside a group the request is its own job at once; inside one it waits for the group's end.
int32_t BufferAsyncQueue(bool isSave, BufferAsyncNode node)
{
    std::vector<BufferAsyncNode>& pending = isSave ? g_bufferAsyncGroup.saves : g_bufferAsyncGroup.loads;
    // New requests go to the front: a group filled with a, b, c is run as c, b, a.
    pending.insert(pending.begin(), std::move(node));
    // Here -1 means that the request waits in the group, not that it failed; the id comes from
    // Buffer_AsyncGroupEnd.
    if (g_BufferAsyncGroupActive) return -1;
    std::vector<BufferAsyncNode> nodes;
    // The swap leaves the pending list empty, so the next request outside a group does not carry
    // this one along.
    nodes.swap(pending);
    return AsyncSaveLoad_CreateJob(isSave, std::move(nodes), "default", 0);
}

IBuffer* BufferAsyncLiveBuffer(int32_t index)
{
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) KQError("Illegal Buffer Index %d", index);
    return buffer;
}
} // namespace

int32_t Buffer_SaveAsyncJob(int32_t bufferIndex, const char* name, int32_t offset, int32_t size)
{
    // A request outside a group empties its list at once, so this refuses only a save inside a
    // group that already holds loads.
    if (!g_bufferAsyncGroup.loads.empty())
    {
        KQError("mixing async save and loads in the same group");
        return -1;
    }
    const IBuffer* buffer = BufferAsyncLiveBuffer(bufferIndex);
    if (buffer == nullptr || name == nullptr) return -1;
    const int32_t used = buffer->m_usedSize;
    const int32_t start = std::min(std::max(offset, 0), used);
    // The sum is taken in 64 bits because `start` plus a large `size` could overflow 32. With 100
    // bytes used, offset 90 and size 50, 140 exceeds 100 and the count becomes 10; a negative size
    // takes the same 10.
    const int32_t count = size < 0 || static_cast<int64_t>(start) + size > used ? used - start : size;
    BufferAsyncNode node;
    node.buffer = bufferIndex;
    node.name = name;
    // The script may change or delete the buffer right after the request; the job writes this
    // copy. That is why a save raises no user count.
    node.data.assign(buffer->m_data + start, buffer->m_data + start + count);
    node.count = count;
    node.offset = start;
    return BufferAsyncQueue(true, std::move(node));
}

int32_t Buffer_LoadAsyncJob(int32_t bufferIndex, const char* name, int32_t offset, int32_t size)
{
    if (!g_bufferAsyncGroup.saves.empty())
    {
        KQError("mixing async save and loads in the same group");
        return -1;
    }
    IBuffer* buffer = BufferAsyncLiveBuffer(bufferIndex);
    if (buffer == nullptr || name == nullptr) return -1;
    // Raised only after the checks that return early, so a refused request leaves no count behind.
    // From here on the node owes one release: at its event, in the job's destructor, or when its
    // group is refused or dropped.
    ++buffer->m_users;
    BufferAsyncNode node;
    node.buffer = bufferIndex;
    node.name = name;
    node.count = size;
    node.offset = offset;
    return BufferAsyncQueue(false, std::move(node));
}

void Buffer_AsyncGroupBegin(const char* name)
{
    if (g_BufferAsyncGroupActive)
    {
        KQError("only one buffer group at a time");
        return;
    }
    // A null name opens no group and raises no error.
    if (name == nullptr) return;
    // The name becomes a single folder in the path, so it must not hold a separator.
    if (std::strpbrk(name, " \t\r\n\\/") != nullptr)
    {
        KQError("Group name should not contain whitespace or slash characters.");
        return;
    }
    // "." and ".." would name the save area itself or its parent.
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
    {
        KQError("Group name should not be . or ..");
        return;
    }
    g_bufferAsyncGroup.name = name;
    g_BufferAsyncGroupActive = true;
}

int32_t Buffer_AsyncGroupEnd()
{
    if (!g_BufferAsyncGroupActive)
    {
        KQError("no matching buffer_group_begin");
        return -1;
    }
    // A group without any request counts as a save group here, hence the wording of the error
    // below.
    const bool isSave = g_bufferAsyncGroup.loads.empty();
    std::vector<BufferAsyncNode> nodes;
    nodes.swap(isSave ? g_bufferAsyncGroup.saves : g_bufferAsyncGroup.loads);
    if (nodes.empty())
    {
        KQError("no content in group to save");
        return -1;
    }
    // The group is closed and its name copied before the job is made, because making the job can
    // still be refused with a script error.
    const std::string group = g_bufferAsyncGroup.name;
    g_BufferAsyncGroupActive = false;
    g_bufferAsyncGroup.name.clear();
    return AsyncSaveLoad_CreateJob(isSave, std::move(nodes), group, 1);
}

void Buffer_SetAsyncGroupActive(bool active)
{
    // Opening this way sets the flag only. The name is empty after an earlier group has ended or
    // been closed, so such a group uses no folder.
    g_BufferAsyncGroupActive = active;
    if (active) return;
    g_bufferAsyncGroup.name.clear();
    g_bufferAsyncGroup.saves.clear();
    // Waiting saves own their bytes and can simply be cleared, while waiting loads still hold user
    // counts.
    BufferAsyncReleaseLoads(g_bufferAsyncGroup.loads);
}

bool Buffer_AsyncAddWritableLocation(const char* folder)
{
    char root[kBufferAsyncPathMax];
    char path[kBufferAsyncPathMax];
    // The terms run in order, so `root` and `path` are filled before they are compared. With the
    // root /save, /save/mods passes, /savegame fails for lack of the slash after the root, and
    // /save/ fails because nothing follows it.
    const bool inside = folder != nullptr && LoadSave_SaveFileName(root, sizeof root, ".") &&
                        LoadSave_SaveFileName(path, sizeof path, folder) &&
                        std::strncmp(path, root, std::strlen(root)) == 0 && path[std::strlen(root)] == '/' &&
                        path[std::strlen(root) + 1] != '\0';
    if (!inside)
    {
        g_ConsoleOutput.Output("buffer_async_group_option() - temprloc %s is not a folder of the save area\n",
                               folder != nullptr ? folder : "");
        return false;
    }
    LoadSave_AddAllowedPath(&g_WritablePaths, path, true);
    return true;
}
