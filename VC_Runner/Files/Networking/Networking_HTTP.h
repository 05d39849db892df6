// HTTP requests on the asynchronous request list. Starting one makes its record (a 128 KB data
// buffer, the next request id, an empty response-header map) and hands the request to the installed
// transport; the transport answers later with HTTP_Complete or HTTP_Fail, and the next asynchronous
// phase (main thread) delivers the record through its process callback. Without a transport every
// request fails at once, with a description saying that HTTP is not part of this build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Networking/Networking.h"

// The data buffer a request starts with.
constexpr int32_t HTTP_DATA_SIZE = 131072;

struct HttpGetContext;
// The completion form of the image loads: (request, user data, address of async_load) -> event
// kind (below 60: none); the clean-up gets the user data.
using HttpGetCompletion = int32_t (*)(HttpGetContext* request, void* userData, int32_t* asyncLoad);
using HttpGetCleanup = void (*)(void* userData);

// One HTTP request. `body` is the data buffer: while the request runs it is HTTP_DATA_SIZE bytes of
// 0xFF; once answered it holds exactly the response body (or a failure's description), `downloaded`
// bytes long.
struct HttpGetContext : HTTP_REQ_CONTEXT
{
    HttpGetContext(const char* url, int32_t id);
    ~HttpGetContext() override;
    std::vector<uint8_t> body;
    int32_t connectTimeout = 0; // milliseconds
    HttpGetCompletion getCompletion = nullptr;
    HttpGetCleanup getCleanup = nullptr;
    void* getUserData = nullptr;
    bool getCleanedUp = false;
};

// Each returns the request id, or -1 for a null URL (nothing is started; a clean-up of the image-load
// form runs at once). `timeoutMs` is the connect time-out in milliseconds.
int32_t HTTP_Get(const char* url, HttpProcessCallback process, HttpRecordCallback cleanup, void* userData,
                 int32_t timeoutMs);
int32_t HTTP_Get(const char* url, HttpGetCompletion completion, HttpGetCleanup cleanup, void* userData,
                 int32_t timeoutMs);
// POST of the text with "Content-Type: application/x-www-form-urlencoded".
int32_t HTTP_Post(const char* url, const char* text, HttpProcessCallback process, HttpRecordCallback cleanup,
                  void* userData, int32_t timeoutMs);
// Any method: `headers` is "name: value" lines each ending in CR LF (null: none); the body is
// `bodyLength` bytes (negative: the zero-terminated text's length; null: no body).
int32_t HTTP_Request(const char* url, const char* method, const char* headers, const uint8_t* body,
                     HttpProcessCallback process, HttpRecordCallback cleanup, void* userData, int32_t timeoutMs,
                     int32_t bodyLength);

// Stores an answer into every listed request with the id: finished, the success flag and status,
// the header text into the header map, the final URL when given, and the body (when given) as its
// data. Nothing when no request has the id.
void HTTP_Complete(const uint8_t* body, bool success, int32_t status, const char* headers, int32_t id,
                   int32_t length, const char* finalUrl);
// Bytes arriving for a request: the first listed request with the id is receiving from now on (each
// asynchronous phase then posts a progress event 62 with "status" 1), its received count grows by
// `bytes` and the announced length is stored.
void HTTP_Progress(int32_t id, int32_t bytes, int32_t contentLength);
// The failure path: status 200 counts as 500 (with a console line), the description (with its
// terminating zero) becomes the body, success 0.
void HTTP_Fail(int32_t id, int32_t status, const char* description, const char* headers, const char* finalUrl);

// Which front-end call made a request: a GET (the only kind that reports progress), a POST of a
// text, or a general request with its own method and headers.
enum class HttpRequestKind
{
    Get,
    Post,
    General,
};

// What the transport is asked to send: headers as split from the header text (lines without
// exactly one ": " left out), the time-out in whole seconds rounded up.
struct HttpTransportRequest
{
    int32_t id = -1;
    HttpRequestKind kind = HttpRequestKind::General;
    std::string method;
    std::string url;
    std::string headerText;
    std::vector<std::pair<std::string, std::string>> headers;
    bool hasBody = false;
    std::vector<uint8_t> body;
    int32_t timeoutSeconds = 0;
};

// The platform HTTP client. Start is called on the main thread once per request, after its record
// is listed; the answer comes through HTTP_Complete or HTTP_Fail, at once or later. Poll is called
// on the main thread once per frame, before the asynchronous phase walks the request list: a client
// whose transfers run on other threads applies their progress and answers there.
class HttpTransport
{
  public:
    virtual ~HttpTransport() = default;
    virtual void Start(const HttpTransportRequest& request) = 0;
    virtual void Poll() {}
};
// Installs the transport (null: none); the caller keeps it alive while installed.
void Http_SetTransport(HttpTransport* transport);
// The installed transport's Poll (nothing without one); the asynchronous phase calls it.
void Http_PollTransport();

// Set before every request the engine starts; the connect time-out in milliseconds handed to each.
extern bool g_HttpUsed;
extern int32_t g_HttpConnectTimeout;
// Back to the start-up settings (time-out 60000 ms, no transport), for a restart.
void Http_ResetSettings();
