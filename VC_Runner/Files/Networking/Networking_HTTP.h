// HTTP GET requests on the asynchronous request list. A request is answered by the installed
// transport; when its transfer has finished, the asynchronous phase (main thread) calls the
// completion with the status and the body, performs the event kind it returns (60 and up, with the
// map it leaves in *asyncLoad) and then runs the clean-up. Without a transport every request
// finishes at once with status 0 and no body, and says so on the console.
#pragma once

#include <cstdint>
#include <vector>

#include "Networking/Networking.h"

struct HttpGetContext : HTTP_REQ_CONTEXT
{
    using HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT;
    int32_t httpStatus = 0;
    std::vector<uint8_t> body;
    int32_t connectTimeout = 0;
};

// Completion: (request, user data, address of async_load) -> event kind (below 60: none).
using HttpGetCompletion = int32_t (*)(HttpGetContext* request, void* userData, int32_t* asyncLoad);
using HttpGetCleanup = void (*)(void* userData);

// Starts a GET of `url`; the request id, or -1 for a null URL (the clean-up runs at once).
int32_t HTTP_Get(const char* url, HttpGetCompletion completion, HttpGetCleanup cleanup, void* userData,
                 int32_t connectTimeout);

// The transport: asked once per asynchronous phase while the request is in progress, under
// "HttpMutex"; true when it has answered (status and body stored), false to be asked again.
using HttpTransport = bool (*)(const char* url, int32_t* httpStatus, std::vector<uint8_t>* body);
void Http_SetTransport(HttpTransport transport);

// Set before every request the engine starts; the connect time-out passed to each (at least 1).
extern bool g_HttpUsed;
extern int32_t g_HttpConnectTimeout;
