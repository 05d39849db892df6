#include "Run/Run_Async.h"

#include <string>
#include <vector>

#include "Code/Code_Call.h"
#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Networking/Networking.h"
#include "Networking/Networking_HTTP.h"
#include "Object/JS_Object.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Platform/Mutex.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Instance/Instance.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_Manager.h"
#include "Support/DS_EventMaps.h"

namespace
{
struct QueuedMethodCall
{
    RValue method;
    RValue argument;
};
std::vector<QueuedMethodCall> g_methodCalls;

// The calls an async phase is running, innermost first (a call's code may run another phase).
struct RunningCalls
{
    std::vector<QueuedMethodCall> calls;
    RunningCalls* outer = nullptr;
};
RunningCalls* g_runningCalls = nullptr;

void AddCallRoots(const std::vector<QueuedMethodCall>& calls, GC_ObjectList* roots)
{
    for (const QueuedMethodCall& call : calls)
    {
        if (QFLObject* o = GC_ValueObject(&call.method)) roots->Add(o, 1);
        if (QFLObject* o = GC_ValueObject(&call.argument)) roots->Add(o, 1);
    }
}

// The queued methods and arguments are held by nothing else until their calls run: the collector
// takes them as roots, the queued ones and those of a phase not run yet.
void AddQueuedCallRoots(GC_ObjectList* roots)
{
    AddCallRoots(g_methodCalls, roots);
    for (const RunningCalls* r = g_runningCalls; r != nullptr; r = r->outer)
        AddCallRoots(r->calls, roots);
}

// What an in-progress request reports, copied under the lock.
struct RequestProgress
{
    int32_t id;
    std::string url;
    int32_t contentLength;
    int32_t downloaded;
};

void RunQueuedMethodCalls()
{
    // The calls stay roots until each has run: a call's code may collect before the later ones run.
    RunningCalls running;
    running.calls.swap(g_methodCalls);
    running.outer = g_runningCalls;
    g_runningCalls = &running;
    // Unlinked on the way out, an error in a call included.
    struct Unlink
    {
        RunningCalls* r;
        ~Unlink() { g_runningCalls = r->outer; }
    } unlink{&running};
    for (QueuedMethodCall& call : running.calls)
    {
        RValue result;
        RValue* args[1] = {&call.argument};
        KQCallMethod(g_pGlobal, g_pGlobal, &result, 1, &call.method, args);
        result.Release();
        call = QueuedMethodCall{}; // a call that has run roots nothing
    }
}

// A finished record's events, outside the lock: the process callback's subtype (60 or more) is
// delivered with the map it made, which goes afterwards (destroyed, or taken back by the record),
// as many times as the record holds events; then the record's clean-up and deletion.
void DeliverFinishedRequest(HTTP_REQ_CONTEXT* record)
{
    g_EventMaps.asyncLoad = -1;
    if (record->process != nullptr)
    {
        int32_t subtype = record->process(record, record->buffer, &g_EventMaps.asyncLoad);
        do
        {
            if (subtype >= 60)
            {
                AsyncEvent_NotifyDelivered(g_EventMaps.asyncLoad, subtype);
                Run_PerformAsyncEvent(subtype);
            }
        } while (record->FollowEvent(g_EventMaps.asyncLoad, &subtype, &g_EventMaps.asyncLoad));
        g_EventMaps.asyncLoad = -1;
    }
    if (record->cleanup != nullptr) record->cleanup(record);
    delete record;
}

void DeliverProgress(const RequestProgress& p)
{
    g_EventMaps.asyncLoad = DsMap_CreateFromTriples(5, "id", static_cast<double>(p.id), nullptr, "status", 1.0,
                                                    nullptr, "url", 0.0, p.url.c_str(), "contentLength",
                                                    static_cast<double>(p.contentLength), nullptr, "sizeDownloaded",
                                                    static_cast<double>(p.downloaded), nullptr);
    Run_PerformAsyncEvent(62);
    if (g_EventMaps.asyncLoad >= 0) DsMap_Destroy(g_EventMaps.asyncLoad);
    g_EventMaps.asyncLoad = -1;
}
} // namespace

void Run_QueueMethodCall(const RValue* method, const char* text)
{
    QueuedMethodCall call;
    RValue_CopyConstruct(&call.method, method);
    if (text != nullptr)
        RValue_SetString(&call.argument, text);
    else
        call.argument = RValue::MakeReal(0);
    GC_AddRootProvider(AddQueuedCallRoots);
    g_methodCalls.push_back(call);
}

void Run_ClearMethodCalls()
{
    for (QueuedMethodCall& call : g_methodCalls)
    {
        call.method.Release();
        call.argument.Release();
    }
    g_methodCalls.clear();
}

void Run_ProcessAsync()
{
    RunQueuedMethodCalls();
    // The HTTP client's progress and answers since the last frame reach their records first.
    Http_PollTransport();

    // Producers post under "HttpMutex"; the events run after it is released, so that event code may
    // wait for a producer without a deadlock.
    std::vector<HTTP_REQ_CONTEXT*> finished;
    std::vector<RequestProgress> progress;
    {
        MutexLock lock(Http_Mutex());
        HTTP_REQ_CONTEXT* previous = nullptr;
        for (HTTP_REQ_CONTEXT* record = Http_RequestListHead(); record != nullptr;)
        {
            if (!record->active)
            {
                previous = record;
                record = record->next;
                continue;
            }
            if (record->perFrame != nullptr) record->perFrame(record);
            if (record->state == HTTP_REQ_FINISHED)
            {
                HTTP_REQ_CONTEXT* next = record->next;
                Http_UnlinkRequest(previous, record);
                finished.push_back(record);
                record = next;
                continue;
            }
            if (record->state == HTTP_REQ_IN_PROGRESS && record->process != nullptr)
                progress.push_back({record->id, record->url != nullptr ? record->url : "", record->contentLength,
                                    record->downloaded});
            previous = record;
            record = record->next;
        }
    }
    for (HTTP_REQ_CONTEXT* record : finished)
        DeliverFinishedRequest(record);
    for (const RequestProgress& p : progress)
        DeliverProgress(p);
}

void Run_PerformAsyncEvent(int32_t subtype)
{
    const int32_t bit = subtype - 60;
    if (bit < 0 || bit > 20 || ((RUN_ASYNC_SUBTYPE_MASK >> bit) & 1) == 0) return;
    Sequence_CallRoomHooks(Run_Room, EVENT_OTHER, subtype);
    PerformEventOnListedObjects(EVENT_OTHER, subtype);
}
