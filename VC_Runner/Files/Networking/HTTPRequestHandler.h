// The platform HTTP client behind the HTTP requests: one handler for the process, over libcurl's
// multi interface. Its transfers run on a thread of its own; what they report (bytes received for a
// GET, the finished response, the failure) waits there until the main thread's next frame, which
// applies it to the request's record through HTTP_Progress, HTTP_Complete and HTTP_Fail before the
// asynchronous phase walks the request list. Every started transfer ends in exactly one of a
// completion (any HTTP status) or a failure (a transport error, libcurl's text as the description).
//
// Every transfer: no response cache; the time-out in whole seconds for the connection (TLS included)
// and for a transfer that receives nothing; redirects followed to http and https only, at most
// HTTP_HANDLER_MAX_REDIRECTS of them; TLS peer and host verification against the system's store and
// the extra CA file of the network layer (Network_SetExtraCAFile); loopback addresses never go
// through a proxy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Networking/Networking_HTTP.h"

constexpr long HTTP_HANDLER_MAX_REDIRECTS = 16;

class HTTPRequestHandler : public HttpTransport
{
  public:
    // The one handler, made on first use and kept for the life of the process.
    static HTTPRequestHandler& getInstance();
    // Makes the handler take requests again (after Shutdown) and installs it as the HTTP transport.
    static void Install();

    // Start one transfer each, on the main thread. `timeoutSeconds` is the front end's time-out in
    // whole seconds. A GET reports the bytes it receives; a POST sends the text with
    // "Content-Type: application/x-www-form-urlencoded"; a general request sends its method, only
    // the headers given and the body (none for null).
    void httpGet(const std::string& url, int32_t id, int32_t timeoutSeconds);
    void httpPost(const std::string& url, const std::string& text, int32_t id, int32_t timeoutSeconds);
    void httpRequest(const std::string& url, const std::string& method,
                     const std::vector<std::pair<std::string, std::string>>& headers,
                     const std::vector<uint8_t>* data, int32_t id, int32_t timeoutSeconds);

    // The three callbacks of the client, on the main thread: bytes received for a GET (the announced
    // length, -1 when none), the finished response (status, "name: value\r\n" per header of the final
    // response, the final URL), the failure (the status the client saw, 0 for none).
    void requestReceivedBytes(int32_t id, int32_t bytes, int32_t contentLength);
    void requestFinished(int32_t id, const std::vector<uint8_t>& body, int32_t status,
                         const std::string& headers, const std::string& url);
    void requestFailed(int32_t id, int32_t status, const std::string& description, const std::string& headers,
                       const std::string& url);

    // HttpTransport: Start dispatches by the request's kind; Poll applies what the transfers reported.
    void Start(const HttpTransportRequest& request) override;
    void Poll() override;

    // Stops the handler (engine shutdown): transfers in flight are cancelled, nothing they reported
    // is applied, and requests started afterwards start no transfer, until Install.
    void Shutdown();
    // Transfers started and not yet reported as ended (main thread).
    int32_t transfersInFlight() const;

    // Called on the main thread for each transfer as it is handed to libcurl, with the time-out in
    // seconds it was given (null: none). For tests.
    using StartObserver = void (*)(int32_t id, int32_t timeoutSeconds);
    void setStartObserver(StartObserver observer);

    ~HTTPRequestHandler() override;
    HTTPRequestHandler(const HTTPRequestHandler&) = delete;
    HTTPRequestHandler& operator=(const HTTPRequestHandler&) = delete;

  private:
    HTTPRequestHandler();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
