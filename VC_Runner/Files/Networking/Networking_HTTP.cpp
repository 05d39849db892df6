/*
 * Starts HTTP requests and takes in their results, leaving the transfer itself to an HttpTransport
 * set from outside. Each request call builds a record and a transport request, and HttpStart lists
 * the record before handing the request over. Results come back by id through HTTP_Progress,
 * HTTP_Complete and HTTP_Fail, which search the shared list under HttpMutex and mark the record
 * finished for the asynchronous phase to deliver. With no transport set, a request fails at once
 * but still ends as a finished record, so callers have one path for both.
 */
#include "Networking/Networking_HTTP.h"

#include <atomic>
#include <cstring>

#include "Platform/ConsoleOutput.h"
#include "Platform/Mutex.h"
#include "Support/DS_EventMaps.h"

bool g_HttpUsed = false;
int32_t g_HttpConnectTimeout = 60000;

namespace
{
std::atomic<HttpTransport*> g_httpTransport{nullptr};

const char kHttpNoTransport[] = "HTTP is not part of this build";

// The image-load form's delivery and clean-up over the record's callbacks.
int32_t HttpGetDeliver(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad)
{
    // The cast holds because this callback is only given to records made by HttpNewRecord, which
    // are HttpGetContext.
    HttpGetContext* r = static_cast<HttpGetContext*>(record);
    return r->getCompletion != nullptr ? r->getCompletion(r, r->getUserData, asyncLoad) : 0;
}

void HttpGetCleanupRecord(HTTP_REQ_CONTEXT* record)
{
    HttpGetContext* r = static_cast<HttpGetContext*>(record);
    if (r->getCleanup != nullptr) r->getCleanup(r->getUserData);
    // Tells the destructor that the user data has been given back, so getCleanup runs once and not
    // twice.
    r->getCleanedUp = true;
}

// "name: value" lines at CR LF; a line is a header only when ": " splits it into exactly two parts.
std::vector<std::pair<std::string, std::string>> HttpSplitHeaders(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> headers;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find("\r\n", at);
        // A last line without CR LF runs to the end of the text; `at` then passes the size and
        // ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 2;
        const size_t colon = line.find(": ");
        // "Host: a" gives the pair Host and a, while "X: a: b" is dropped whole.
        // SetResponseHeaders differs: it would keep "a: b" as the value.
        if (colon == std::string::npos || line.find(": ", colon + 2) != std::string::npos) continue;
        headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
    }
    return headers;
}

// Makes and lists the record, then hands the request to the transport.
int32_t HttpStart(HttpGetContext* record, HttpTransportRequest request)
{
    // Copied now because the list owns the record once it is pushed, and it may be gone by the
    // time the id is returned.
    const int32_t id = record->id;
    request.id = id;
    request.url = record->url;
    const int64_t ms = record->connectTimeout;
    // Rounds up, so a short timeout does not become 0: 1 ms gives 1 second, 1500 ms gives 2, and 0
    // stays 0. The sum is made in 64 bits, so a timeout near the 32-bit limit does not overflow.
    request.timeoutSeconds = static_cast<int32_t>((ms + 999) / 1000);
    request.headers = HttpSplitHeaders(request.headerText);
    // Listed before the transport starts, since a result may come back at once; HTTP_Complete
    // would find no record with that id and the result would be lost.
    Http_PushRequestFront(record);
    g_HttpUsed = true;
    HttpTransport* transport = g_httpTransport.load();
    if (transport == nullptr)
        HTTP_Fail(id, 0, kHttpNoTransport, nullptr, nullptr);
    else
        transport->Start(request);
    return id;
}

HttpGetContext* HttpNewRecord(const char* url, HttpProcessCallback process, HttpRecordCallback cleanup,
                              void* userData, int32_t timeoutMs)
{
    auto* record = new HttpGetContext(url, Http_TakeRequestId());
    record->process = process;
    record->cleanup = cleanup;
    // The user data travels in `buffer`, which `process` receives as its second argument.
    record->buffer = userData;
    record->connectTimeout = timeoutMs;
    return record;
}
} // namespace

HttpGetContext::HttpGetContext(const char* text, int32_t requestId)
    : HTTP_REQ_CONTEXT(text, requestId), body(HTTP_DATA_SIZE, 0xFF)
{
    // Replaces the base's in-progress state; the first HTTP_Progress call sets that. The length of
    // -1 stands until progress reports one, and the base destructor destroys the header map made
    // here.
    state = HTTP_REQ_CREATED;
    contentLength = -1;
    headerMap = Ext_DsMapCreate();
}

HttpGetContext::~HttpGetContext()
{
    // A request freed without being delivered still gives its user data back.
    if (!getCleanedUp && getCleanup != nullptr) getCleanup(getUserData);
}

int32_t HTTP_Get(const char* url, HttpProcessCallback process, HttpRecordCallback cleanup, void* userData,
                 int32_t timeoutMs)
{
    // Nothing is listed and `cleanup` is not called, so the user data stays with the caller.
    if (url == nullptr) return -1;
    HttpTransportRequest request;
    request.kind = HttpRequestKind::Get;
    request.method = "GET";
    return HttpStart(HttpNewRecord(url, process, cleanup, userData, timeoutMs), std::move(request));
}

int32_t HTTP_Get(const char* url, HttpGetCompletion completion, HttpGetCleanup cleanup, void* userData,
                 int32_t timeoutMs)
{
    if (url == nullptr)
    {
        // Unlike the other overload, this one gives the user data back even when no request is
        // made, so the caller must not release it again.
        if (cleanup != nullptr) cleanup(userData);
        return -1;
    }
    HttpGetContext* record = HttpNewRecord(url, HttpGetDeliver, HttpGetCleanupRecord, nullptr, timeoutMs);
    // Set before HttpStart, which lists the record and, without a transport, finishes it before
    // returning.
    record->getCompletion = completion;
    record->getCleanup = cleanup;
    record->getUserData = userData;
    HttpTransportRequest request;
    request.kind = HttpRequestKind::Get;
    request.method = "GET";
    return HttpStart(record, std::move(request));
}

int32_t HTTP_Post(const char* url, const char* text, HttpProcessCallback process, HttpRecordCallback cleanup,
                  void* userData, int32_t timeoutMs)
{
    if (url == nullptr) return -1;
    HttpTransportRequest request;
    request.kind = HttpRequestKind::Post;
    request.method = "POST";
    request.headerText = "Content-Type: application/x-www-form-urlencoded\r\n";
    request.hasBody = true;
    // The terminator is not sent. A null text still posts, with an empty body, because hasBody is
    // already set.
    if (text != nullptr) request.body.assign(text, text + std::strlen(text));
    return HttpStart(HttpNewRecord(url, process, cleanup, userData, timeoutMs), std::move(request));
}

int32_t HTTP_Request(const char* url, const char* method, const char* headers, const uint8_t* body,
                     HttpProcessCallback process, HttpRecordCallback cleanup, void* userData, int32_t timeoutMs,
                     int32_t bodyLength)
{
    if (url == nullptr) return -1;
    HttpTransportRequest request;
    request.method = method != nullptr ? method : "GET";
    if (headers != nullptr) request.headerText = headers;
    if (body != nullptr)
    {
        // A negative length means zero-terminated text. Binary data needs its real length, or it
        // is cut at the first zero byte; 0 sends an explicit empty body.
        const size_t n = bodyLength < 0 ? std::strlen(reinterpret_cast<const char*>(body))
                                        : static_cast<size_t>(bodyLength);
        request.hasBody = true;
        request.body.assign(body, body + n);
    }
    return HttpStart(HttpNewRecord(url, process, cleanup, userData, timeoutMs), std::move(request));
}

void HTTP_Complete(const uint8_t* body, bool success, int32_t status, const char* headers, int32_t id,
                   int32_t length, const char* finalUrl)
{
    MutexLock lock(Http_Mutex());
    // An id no longer listed matches nothing, so a result that arrives after its record was freed
    // is dropped.
    for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->next)
    {
        if (r->id != id) continue;
        r->success = success;
        r->httpStatus = status;
        r->SetResponseHeaders(headers);
        if (finalUrl != nullptr)
        {
            const size_t n = std::strlen(finalUrl);
            char* copy = new char[n + 1];
            std::memcpy(copy, finalUrl, n + 1);
            // Freed only after the copy is made, so finalUrl may point at the record's own url.
            delete[] r->url;
            r->url = copy;
        }
        // Only the requests made here carry a data buffer.
        auto* h = dynamic_cast<HttpGetContext*>(r);
        // A null body leaves the buffer and the byte count as they were; a non-null one of length
        // 0 empties both.
        if (body != nullptr && length >= 0 && h != nullptr)
        {
            h->body.assign(body, body + length);
            h->downloaded = length;
        }
        // Set last, once status, headers and body are in place for whoever sees the record as
        // finished.
        r->state = HTTP_REQ_FINISHED;
    }
}

void HTTP_Progress(int32_t id, int32_t bytes, int32_t contentLength)
{
    MutexLock lock(Http_Mutex());
    for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->next)
        if (r->id == id && r->state != HTTP_REQ_FINISHED)
        {
            // The finished test above keeps late progress from turning a completed record back to
            // in progress. `bytes` is an increment, so calls with 1000 and 500 give 1500, while
            // contentLength is a total and is replaced.
            r->state = HTTP_REQ_IN_PROGRESS;
            r->downloaded += bytes;
            r->contentLength = contentLength;
            return;
        }
}

void HTTP_Fail(int32_t id, int32_t status, const char* description, const char* headers, const char* finalUrl)
{
    const char* text = description != nullptr ? description : "";
    g_ConsoleOutput.Output("Download Error : %s\n", text);
    if (status == 200)
    {
        g_ConsoleOutput.Output("http request failed yet has success response code\n");
        // A failure must not reach the game with a success status, so 200 is turned into 500.
        status = 500;
    }
    // The description becomes the body with its terminator counted, so kHttpNoTransport's 30
    // characters make 31 bytes.
    HTTP_Complete(reinterpret_cast<const uint8_t*>(text), false, status, headers, id,
                  static_cast<int32_t>(std::strlen(text)) + 1, finalUrl);
}

void Http_SetTransport(HttpTransport* transport)
{
    // Only the pointer is kept and the previous transport is not deleted, so its owner must keep
    // it alive while it is set. Null makes new requests fail at once.
    g_httpTransport.store(transport);
}

void Http_PollTransport()
{
    if (HttpTransport* transport = g_httpTransport.load()) transport->Poll();
}

void Http_ResetSettings()
{
    g_HttpConnectTimeout = 60000;
    // Detaches the transport without stopping or freeing it; g_HttpUsed keeps its value.
    g_httpTransport.store(nullptr);
}
