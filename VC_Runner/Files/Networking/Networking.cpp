/*
 * Holds the list of background request records and runs the per-frame socket poll. Producers
 * append records under HttpMutex; the asynchronous phase walks the list, runs the `process`
 * callback of finished ones and unlinks them. While a batch scope is open, the main thread's
 * appends collect in a second, unlocked chain that is spliced onto the list's tail when the
 * outermost scope closes or the main thread asks for the head. Posted events are records as well,
 * born finished, whose callback just hands over a map and an event kind.
 */
#include "Networking/Networking.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "Buffer/Buffer_Table.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/ReliableUDP.h"
#include "Networking/kqServer.h"
#include "Networking/kqSocket.h"
#include "Platform/Assert.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MainThread.h"
#include "Platform/Mutex.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Tables.h"

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* text, int32_t requestId) : id(requestId)
{
    if (text != nullptr)
    {
        const size_t n = std::strlen(text);
        url = new char[n + 1];
        std::memcpy(url, text, n + 1);
    }
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT()
{
    delete[] url;
    // Index 0 is a valid map, so only negative values mean there is none.
    if (headerMap >= 0) DsMap_Destroy(headerMap);
}

bool HTTP_REQ_CONTEXT::FollowEvent(int32_t map, int32_t* subtype, int32_t* mapId)
{
    // The delivered event's map is settled before NextEvent moves the record on. *mapId then
    // starts at -1 because `process` sets it only if the next event has a map.
    if (map >= 0 && !TakeBackEventMap(map)) DsMap_Destroy(map);
    *mapId = -1;
    // On false *subtype is left untouched, so the caller must not read it.
    if (!NextEvent()) return false;
    *subtype = process(this, buffer, mapId);
    return true;
}

void HTTP_REQ_CONTEXT::SetResponseHeaders(const char* text)
{
    if (text == nullptr) return;
    // Held from the lookup to the last add, so the map found here stays in place while it is
    // filled.
    DsMutexScope lock;
    if (headerMap < 0 || DS_GetMap(headerMap) == nullptr)
    {
        g_ConsoleOutput.Output("Unable to find ResponseHeaders map\n");
        return;
    }
    const std::string copy(text);
    size_t at = 0;
    while (at < copy.size())
    {
        // With no further line end, find_first_of gives npos and min cuts it to the text's size.
        // In "A: 1\r\nB: 2" the CR ends the first line at 4, the LF at 5 yields an empty line that
        // is skipped, and the second line starts at 6.
        const size_t end = std::min(copy.find_first_of("\r\n", at), copy.size());
        const std::string line = copy.substr(at, end - at);
        at = end + 1;
        // Only the first ": " splits, so a value may contain the same two characters again.
        const size_t colon = line.find(": ");
        if (line.empty() || colon == std::string::npos) continue;
        DsMap_AddString(headerMap, line.substr(0, colon).c_str(), line.c_str() + colon + 2);
    }
}

namespace
{
std::atomic<int32_t> g_HttpRequestCounter{0};
} // namespace

int32_t Http_TakeRequestId()
{
    // fetch_add returns the value before the step, so the first id is 0, and two threads asking at
    // once get different ids.
    return g_HttpRequestCounter.fetch_add(1);
}

int32_t Http_PeekRequestId()
{
    return g_HttpRequestCounter.load();
}

HttpRequestList g_httpMainThreadAppends;
thread_local constinit int32_t g_httpAppendBatchDepth = 0;

namespace
{
HttpRequestList g_httpRequests;


// The waiting appends join the list's end. The caller holds "HttpMutex".
void JoinMainThreadAppends()
{
    if (g_httpMainThreadAppends.head == nullptr) return;
    if (g_httpRequests.tail != nullptr)
        g_httpRequests.tail->next = g_httpMainThreadAppends.head;
    else
        g_httpRequests.head = g_httpMainThreadAppends.head;
    g_httpRequests.tail = g_httpMainThreadAppends.tail;
    // Without this reset the next join would splice the same records in again and link the list to
    // itself.
    g_httpMainThreadAppends = HttpRequestList{};
}

// On the main thread, under "HttpMutex": the waiting appends join the list first.
void JoinMainThreadAppendsHere()
{
    if (g_httpMainThreadAppends.head != nullptr && Quillfire_IsMainThread()) JoinMainThreadAppends();
}
} // namespace

Mutex& Http_Mutex()
{
    // A local static is built on the first call, and the language makes that safe when several
    // threads arrive together.
    static Mutex mutex{"HttpMutex"};
    return mutex;
}

namespace
{
struct HttpAsyncStepRecord : HTTP_REQ_CONTEXT
{
    // The id -1 lies outside the counter's ids, which start at 0, so a result reported by request
    // id does not land on this record.
    HttpAsyncStepRecord(void (*stepFunction)(void*), void* stepData)
        : HTTP_REQ_CONTEXT(nullptr, -1), step(stepFunction), data(stepData)
    {
        state = HTTP_REQ_FINISHED;
        process = [](HTTP_REQ_CONTEXT* record, void*, int32_t*) -> int32_t
        {
            auto* self = static_cast<HttpAsyncStepRecord*>(record);
            self->step(self->data);
            // 0 is below 60, so the phase runs the step but raises no event.
            return 0;
        };
    }
    void (*step)(void*);
    void* data;
};
} // namespace

void Http_RunInAsyncPhase(void (*step)(void*), void* data)
{
    Http_AddRequest(new HttpAsyncStepRecord(step, data));
}

void Http_AddRequest(HTTP_REQ_CONTEXT* record)
{
    // The record becomes the last one, and a walk by `next` stops only at null.
    record->next = nullptr;
    HttpRequestList* list = &g_httpRequests;
    // The depth is per thread and only raised on the main thread, so other threads read 0 here and
    // take the locked path.
    const bool batched = g_httpAppendBatchDepth > 0;
    if (batched) list = &g_httpMainThreadAppends;
    // A batched append touches only the main thread's chain: no lock.
    if (!batched) Http_Mutex().Lock();
    if (list->tail != nullptr)
        list->tail->next = record;
    else
        list->head = record;
    list->tail = record;
    if (!batched) Http_Mutex().Unlock();
}

bool Http_AppendsBatched()
{
    return g_httpAppendBatchDepth > 0;
}

HttpAppendBatchScope::HttpAppendBatchScope() : m_open(Quillfire_IsMainThread())
{
    if (m_open) ++g_httpAppendBatchDepth;
}

HttpAppendBatchScope::~HttpAppendBatchScope()
{
    // The order of the tests matters. A scope opened off the main thread stops before the
    // decrement it never matched; a nested one goes from 2 to 1 and leaves the chain waiting; only
    // the step from 1 to 0 with something waiting takes the lock.
    if (!m_open || --g_httpAppendBatchDepth > 0 || g_httpMainThreadAppends.head == nullptr) return;
    MutexLock lock(Http_Mutex());
    JoinMainThreadAppends();
}

void Http_PushRequestFront(HTTP_REQ_CONTEXT* record)
{
    MutexLock lock(Http_Mutex());
    JoinMainThreadAppendsHere();
    record->next = g_httpRequests.head;
    g_httpRequests.head = record;
    // In an empty list the record is both ends. With the tail left null, the next append would
    // overwrite the head and lose it.
    if (g_httpRequests.tail == nullptr) g_httpRequests.tail = record;
}

HTTP_REQ_CONTEXT* Http_RequestListHead()
{
    // Only the main thread splices its waiting appends in, so a walk by another thread does not
    // meet them before that.
    JoinMainThreadAppendsHere();
    return g_httpRequests.head;
}

void Http_UnlinkRequest(HTTP_REQ_CONTEXT* previous, HTTP_REQ_CONTEXT* record)
{
    // `link` is whichever pointer leads to the record, so the head and the middle are removed the
    // same way. `previous` must be current: a front push made after the caller noted null has put
    // another record at the head, and the assertion fails.
    HTTP_REQ_CONTEXT*& link = previous != nullptr ? previous->next : g_httpRequests.head;
    QF_ASSERT(link == record);
    link = record->next;
    if (g_httpRequests.tail == record) g_httpRequests.tail = previous;
    record->next = nullptr;
}

void Http_FreeAll()
{
    // A destructor that posts takes HttpMutex again on this thread, so this relies on the mutex
    // being recursive. The head is read afresh each turn, so such late records are freed too.
    MutexLock lock(Http_Mutex());
    // Each record leaves the list before it is deleted: a destructor may post (append) again.
    while (HTTP_REQ_CONTEXT* record = Http_RequestListHead())
    {
        Http_UnlinkRequest(nullptr, record);
        delete record;
    }
}

void Network_ProcessServers()
{
    SocketMutexScope lock;
    HttpAppendBatchScope batch;
    for (SocketSlot& slot : g_SocketTable)
        if (slot.inUse && slot.server != nullptr) slot.server->Process();
}

void Network_Update()
{
    const bool rebuilt = Socket_RefreshInterfacesTimed();
    SocketMutexScope lock;
    // Declared after the socket lock and therefore closed before it: the join takes HttpMutex with
    // the socket mutex still held. Code that needs both must take them in that order.
    HttpAppendBatchScope batch;
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
    {
        SocketSlot& slot = g_SocketTable[i];
        if (!slot.inUse) continue;
        if (kqSocket* socket = slot.socket)
        {
            if (rebuilt && socket->m_multicast) socket->SetMulticastInterfaces(Socket_GetInterfaceSet());
            // Advances the connect before its flags are tested below, so a socket that finishes
            // connecting here can be read in this same pass.
            socket->UpdateConnect();
            // Clients of a server are read by their server.
            if (socket->m_recvBuffer == nullptr || slot.owner != nullptr || socket->m_owner != nullptr ||
                socket->m_connectPending || socket->m_webSocketConnecting || socket->m_handshakePending)
                continue;
            if (Socket_IsStreamKind(socket->m_type))
                socket->ReadStream(nullptr);
            else if (Socket_IsDatagramKind(socket->m_type))
                socket->ReadDatagrams();
        }
        else if (kqServer* server = slot.server)
        {
            if (rebuilt && server->m_listener != nullptr && server->m_listener->m_multicast)
                server->m_listener->SetMulticastInterfaces(Socket_GetInterfaceSet());
            server->Process();
        }
    }
    // Comes after the reads, so datagrams taken in this frame are known before anything is resent.
    ReliableUDP_Update();
}

namespace
{
// A posted event: finished at once; its process callback hands over the map and the kind.
struct PostedMapEvent : HTTP_REQ_CONTEXT
{
    PostedMapEvent(int32_t mapIndex, int32_t eventKind)
        : HTTP_REQ_CONTEXT(nullptr, -1), map(mapIndex), kind(eventKind)
    {
        state = HTTP_REQ_FINISHED;
        process = [](HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) -> int32_t
        {
            PostedMapEvent* posted = static_cast<PostedMapEvent*>(record);
            *mapId = posted->map;
            // The map now belongs to the phase, which destroys it after the event. Left in place,
            // the destructor would destroy that index a second time.
            posted->map = -1;
            return posted->kind;
        };
    }
    // A record freed undelivered takes its map with it.
    ~PostedMapEvent() override
    {
        if (map >= 0) DsMap_Destroy(map);
    }
    int32_t map;
    int32_t kind;
};

// A posted event that carries an engine buffer, freed with the record.
struct PostedMapBufferEvent : PostedMapEvent
{
    PostedMapBufferEvent(int32_t mapIndex, int32_t eventKind, int32_t bufferIndex)
        : PostedMapEvent(mapIndex, eventKind), bufferIndex(bufferIndex), data(Buffer_Data(bufferIndex))
    {
    }
    // Only the buffer posted: one the game deleted in the event may have left its slot to another.
    ~PostedMapBufferEvent() override
    {
        if (data != nullptr && Buffer_Data(bufferIndex) == data) Buffer_Free(bufferIndex);
    }
    int32_t bufferIndex;
    IBuffer* data;
};
} // namespace

namespace
{
std::atomic<AsyncEventPostObserver> g_asyncEventPostObserver{nullptr};
std::atomic<AsyncEventPostObserver> g_asyncEventDeliverObserver{nullptr};
} // namespace

void AsyncEvent_PostMap(int32_t map, int32_t kind)
{
    // Called before the record is listed, while the map surely still exists; once listed, it can
    // be delivered and destroyed. The pointer is loaded once, so clearing the observer between
    // test and call cannot leave a null to call.
    if (AsyncEventPostObserver observer = g_asyncEventPostObserver.load()) observer(map, kind);
    Http_AddRequest(new PostedMapEvent(map, kind));
}

void AsyncEvent_PostMapWithBuffer(int32_t map, int32_t kind, int32_t buffer)
{
    if (AsyncEventPostObserver observer = g_asyncEventPostObserver.load()) observer(map, kind);
    Http_AddRequest(new PostedMapBufferEvent(map, kind, buffer));
}

void AsyncEvent_SetPostObserver(AsyncEventPostObserver observer)
{
    g_asyncEventPostObserver.store(observer);
}

bool AsyncEvent_HasPostObserver()
{
    // Relaxed order is enough because the pointer is only compared with null.
    return g_asyncEventPostObserver.load(std::memory_order_relaxed) != nullptr;
}

void AsyncEvent_SetDeliverObserver(AsyncEventPostObserver observer)
{
    g_asyncEventDeliverObserver.store(observer);
}

void AsyncEvent_NotifyDelivered(int32_t map, int32_t kind)
{
    if (AsyncEventPostObserver observer = g_asyncEventDeliverObserver.load(std::memory_order_relaxed))
        observer(map, kind);
}
