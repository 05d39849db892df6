#include "Networking/Networking.h"

#include <cstring>

#include "Platform/Mutex.h"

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
}

namespace
{
HTTP_REQ_CONTEXT* g_httpRequests = nullptr;
} // namespace

Mutex& Http_Mutex()
{
    static Mutex mutex{"HttpMutex"};
    return mutex;
}

void Http_AddRequest(HTTP_REQ_CONTEXT* record)
{
    MutexLock lock(Http_Mutex());
    record->next = nullptr;
    HTTP_REQ_CONTEXT** at = &g_httpRequests;
    while (*at != nullptr)
        at = &(*at)->next;
    *at = record;
}

HTTP_REQ_CONTEXT*& Http_RequestListHead()
{
    return g_httpRequests;
}

void Http_FreeAll()
{
    MutexLock lock(Http_Mutex());
    while (g_httpRequests != nullptr)
    {
        HTTP_REQ_CONTEXT* next = g_httpRequests->next;
        delete g_httpRequests;
        g_httpRequests = next;
    }
}

void Network_Update()
{
}
