// Background requests and the network phase: the request list whose records the asynchronous
// phase delivers (HTTP_REQ_CONTEXT), guarded by "HttpMutex", and the per-frame network update.
#pragma once

#include <cstdint>

class Mutex;

// Request states.
constexpr int32_t HTTP_REQ_CREATED = 1;
constexpr int32_t HTTP_REQ_IN_PROGRESS = 3;
constexpr int32_t HTTP_REQ_FINISHED = 7;

struct HTTP_REQ_CONTEXT;
// Turns a finished record into its event: may put a ds_map id into *mapId; returns the event
// subtype (below 60: no event).
using HttpProcessCallback = int32_t (*)(HTTP_REQ_CONTEXT* record, void* buffer, int32_t* mapId);
using HttpRecordCallback = void (*)(HTTP_REQ_CONTEXT* record);

// One background request. Producers on other threads change `state` and the byte counts under
// "HttpMutex" only.
struct HTTP_REQ_CONTEXT
{
    HTTP_REQ_CONTEXT* next = nullptr;
    void* buffer = nullptr;
    char* url = nullptr; // owned
    HttpProcessCallback process = nullptr;
    HttpRecordCallback cleanup = nullptr;
    HttpRecordCallback perFrame = nullptr;
    bool active = true;
    int32_t state = HTTP_REQ_IN_PROGRESS;
    int32_t id = 0;
    int32_t downloaded = 0;
    int32_t contentLength = 0;
    bool success = false;     // set when a transfer finished, clear when it failed
    int32_t httpStatus = 200; // the response status once one arrived
    int32_t headerMap = -1;   // ds_map of the response headers (-1: none); destroyed with the record

    HTTP_REQ_CONTEXT(const char* url, int32_t id);
    virtual ~HTTP_REQ_CONTEXT();
    // Asked by the asynchronous phase once the event has run, instead of destroying its map: true
    // when the record took the map out of the table to keep for a later event (to the game it is
    // destroyed all the same). The record checks that the map is the one it made and unchanged.
    virtual bool TakeBackEventMap(int32_t map)
    {
        (void)map;
        return false;
    }
    // Asked by the asynchronous phase after each event of the record, once its map is gone (destroyed
    // or taken back): true when the record holds another event, which the phase then delivers by
    // calling `process` again. The record ends the event just delivered first.
    virtual bool NextEvent() { return false; }
    // Asked by the asynchronous phase after each event of the record, with the event's map (-1 for
    // none): ends the event and starts the record's next one, as taking back the map (else destroying
    // it), NextEvent and `process` do one after another. True, with the next event's subtype and map
    // (-1 for none), when there is one; false when the record holds no more. A record that holds a
    // run of events of one kind overrides it to go from one to the next in one step.
    virtual bool FollowEvent(int32_t map, int32_t* subtype, int32_t* mapId);
    // Adds the "name: value" lines of the text (lines cut at CR and LF, empty ones and ones without
    // ": " skipped) to the header map; a name seen twice keeps its first value. Nothing for null.
    void SetResponseHeaders(const char* text);
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;
};

// The request ids: each request record takes the counter's value and the counter moves on, so a
// caller that reads it just before starting a request knows the id the request will get.
int32_t Http_TakeRequestId();
int32_t Http_PeekRequestId();

// "HttpMutex", made on first use.
Mutex& Http_Mutex();
// Appends a record to the list (under the lock), in constant time; the list owns it from then on.
void Http_AddRequest(HTTP_REQ_CONTEXT* record);
// Puts a record at the head of the list (under the lock); the list owns it from then on.
void Http_PushRequestFront(HTTP_REQ_CONTEXT* record);
// Runs `step(data)` on the main thread in the next asynchronous phase (a finished record that posts
// no event): for work whose job could not be started.
void Http_RunInAsyncPhase(void (*step)(void*), void* data);
// The head of the list, for walking it by `next`; the caller holds "HttpMutex". The list is changed
// only through the functions here, which keep its tail for the appends.
HTTP_REQ_CONTEXT* Http_RequestListHead();
// Takes `record` off the list and hands it to the caller; `previous` is the record listed just
// before it (null when it is the head). The caller holds "HttpMutex".
void Http_UnlinkRequest(HTTP_REQ_CONTEXT* previous, HTTP_REQ_CONTEXT* record);
// Deletes every record (under the lock).
void Http_FreeAll();
// While a scope is open on the main thread, the main thread's appends wait in a chain of their own,
// in the order made, and join the list together under one lock when the outermost scope closes, or
// before anything else the main thread does to the list (a push to the front, a walk from the
// head, freeing it): the list is then as if each had been appended when made. Other threads
// append as always. The per-frame poll holds one around its reads.
// A list of records: its head and its last record, so that an append does not walk it.
struct HttpRequestList
{
    HTTP_REQ_CONTEXT* head = nullptr;
    HTTP_REQ_CONTEXT* tail = nullptr;
};
// The main thread's appends waiting while a scope is open (main thread only), and how many scopes
// this thread has open (only the main thread's count is ever above 0): read inline by
// Http_IsLastBatchedAppend, changed only by the functions here.
extern HttpRequestList g_httpMainThreadAppends;
extern thread_local constinit int32_t g_httpAppendBatchDepth;
// True while a scope is open on this thread (the main thread) and `record` is the last of the
// appends waiting in it: nothing was appended after it since, so it may take more of the same work.
inline bool Http_IsLastBatchedAppend(const HTTP_REQ_CONTEXT* record)
{
    return g_httpAppendBatchDepth > 0 && record != nullptr && g_httpMainThreadAppends.tail == record;
}
// True while a scope is open on this thread (the main thread).
bool Http_AppendsBatched();
class HttpAppendBatchScope
{
  public:
    HttpAppendBatchScope();
    ~HttpAppendBatchScope();
    HttpAppendBatchScope(const HttpAppendBatchScope&) = delete;
    HttpAppendBatchScope& operator=(const HttpAppendBatchScope&) = delete;

  private:
    bool m_open;
};

// Posts an asynchronous event of `kind` (60 and up) carrying the ds_map `map`: a finished record on
// the request list, delivered by the next asynchronous phase, which destroys the map afterwards.
void AsyncEvent_PostMap(int32_t map, int32_t kind);
// AsyncEvent_PostMap with an engine buffer attached: the event owns the buffer from now on and frees
// it (Buffer_Free) with its map once the game has handled it, or when it is dropped undelivered.
void AsyncEvent_PostMapWithBuffer(int32_t map, int32_t kind, int32_t buffer);
// Called with every posted map and kind as it is posted, on the posting thread (the debugger's
// event log and tests watch through it); null for none.
using AsyncEventPostObserver = void (*)(int32_t map, int32_t kind);
void AsyncEvent_SetPostObserver(AsyncEventPostObserver observer);
// True while a post observer is set: producers that would make an event's map only when it is
// delivered make it as they post it then, for the observer to read.
bool AsyncEvent_HasPostObserver();
// Called with each event's map and kind as the asynchronous phase delivers it, just before the
// event runs, on the main thread (the network benchmark counts and checks what a game sees through
// it); null for none.
void AsyncEvent_SetDeliverObserver(AsyncEventPostObserver observer);
// Tells the delivery observer, when one is set, about the event about to run.
void AsyncEvent_NotifyDelivered(int32_t map, int32_t kind);

// The network phase of the frame, the per-frame poll: the multicast interface set's timed rebuild,
// then for every slot in use the socket's connect progress and reads (clients of a server are read
// by their server) or the server's Process; then reliable UDP's acknowledgements and resends.
void Network_Update();
// Process for every server in the table; the blocking connects call it between their attempts.
void Network_ProcessServers();
