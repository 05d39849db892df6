#include "Networking/Networking_HTTP.h"

#include <atomic>

#include "Platform/ConsoleOutput.h"

bool g_HttpUsed = false;
int32_t g_HttpConnectTimeout = 10;

namespace
{
std::atomic<HttpTransport> g_httpTransport{nullptr};
std::atomic<int32_t> g_httpGetIds{0};

struct HttpGetRequest : HttpGetContext
{
    HttpGetRequest(const char* url, int32_t id) : HttpGetContext(url, id) {}
    ~HttpGetRequest() override
    {
        // A request freed without being delivered still gives its user data back.
        if (!cleanedUp && userCleanup != nullptr) userCleanup(userData);
    }
    HttpGetCompletion completion = nullptr;
    HttpGetCleanup userCleanup = nullptr;
    void* userData = nullptr;
    bool cleanedUp = false;
};

void HttpGetAsk(HTTP_REQ_CONTEXT* record)
{
    HttpGetRequest* r = static_cast<HttpGetRequest*>(record);
    if (r->state != HTTP_REQ_IN_PROGRESS) return;
    HttpTransport transport = g_httpTransport.load();
    if (transport == nullptr)
    {
        g_ConsoleOutput.Output("HTTP_Get: no transport in this build for %s\n", r->url);
        r->httpStatus = 0;
        r->body.clear();
        r->state = HTTP_REQ_FINISHED;
        return;
    }
    if (transport(r->url, &r->httpStatus, &r->body)) r->state = HTTP_REQ_FINISHED;
}

int32_t HttpGetDeliver(HTTP_REQ_CONTEXT* record, void*, int32_t* asyncLoad)
{
    HttpGetRequest* r = static_cast<HttpGetRequest*>(record);
    return r->completion != nullptr ? r->completion(r, r->userData, asyncLoad) : 0;
}

void HttpGetCleanupRecord(HTTP_REQ_CONTEXT* record)
{
    HttpGetRequest* r = static_cast<HttpGetRequest*>(record);
    if (r->userCleanup != nullptr) r->userCleanup(r->userData);
    r->cleanedUp = true;
}
} // namespace

int32_t HTTP_Get(const char* url, HttpGetCompletion completion, HttpGetCleanup cleanup, void* userData,
                 int32_t connectTimeout)
{
    if (url == nullptr)
    {
        if (cleanup != nullptr) cleanup(userData);
        return -1;
    }
    const int32_t id = g_httpGetIds.fetch_add(1);
    HttpGetRequest* r = new HttpGetRequest(url, id);
    r->completion = completion;
    r->userCleanup = cleanup;
    r->userData = userData;
    r->connectTimeout = connectTimeout < 1 ? 1 : connectTimeout;
    r->perFrame = HttpGetAsk;
    r->process = HttpGetDeliver;
    r->cleanup = HttpGetCleanupRecord;
    Http_AddRequest(r);
    return id;
}

void Http_SetTransport(HttpTransport transport)
{
    g_httpTransport.store(transport);
}
