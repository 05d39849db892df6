// A small HTTP/1.1 server on 127.0.0.1 for the tests, plain or TLS, on a port the system picks. A
// handler function answers each request with a canned response (status, headers, a body sent whole,
// in pieces with pauses or chunked, an answer delayed or never given); every request is captured.
// Connections are kept alive as HTTP/1.1 does; at most kLocalServerMaxConnections at a time, and
// everything stops (connections closed, threads joined) when the server is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <openssl/ssl.h>

#include "LocalServerSocket.h"
#include "TestCertificates.h"

constexpr int kLocalServerMaxConnections = 256;

struct LocalRequest
{
    std::string method;
    std::string target; // the path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The first value of the header, by name in any case; "<none>" without one.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const { return Header(name) != "<none>"; }
};

struct LocalResponse
{
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool chunked = false;     // Transfer-Encoding: chunked (else Content-Length)
    size_t pieceBytes = 0;    // body written in pieces of this size (0: at once)
    int pieceDelayMs = 0;     // pause after each piece
    int delayMs = 0;          // pause before the answer
    bool neverAnswer = false; // read the request, then stay silent until the client goes
    bool closeUnanswered = false; // read the request, then close the connection without an answer
    // When set, piece k (from 1) waits until it answers true for k (polled; at most 20 s, then the
    // piece goes anyway): a client can be held to have seen each piece before the next comes.
    std::function<bool(size_t piece)> pieceWhen = nullptr;
};

using LocalHandler = std::function<LocalResponse(const LocalRequest&)>;

class LocalHttpServer : private LocalServerSocket
{
  public:
    // A plain server; with `tls` a TLS server presenting that identity (its certificate alone).
    explicit LocalHttpServer(LocalHandler handler, const testcert::Identity* tls = nullptr);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    uint16_t Port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path (https for a TLS server).
    std::string Url(const std::string& path) const;
    std::vector<LocalRequest> Requests() const;
    int ConnectionsAccepted() const { return m_accepted.load(); }

  private:
    void AcceptLoop();
    void Serve(int fd);

    LocalHandler m_handler;
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_open{0};
    std::vector<LocalRequest> m_requests;
};

// A port on 127.0.0.1 that nothing listens on (bound, then closed again).
uint16_t LocalRefusedPort();
