// A small WebSocket server on 127.0.0.1 for the tests, plain or TLS (test-made certificates), on a
// port the system picks. It answers each upgrade request as told (101 with the right or a wrong
// accept value, another status with a body, no answer, a TLS handshake that never comes) and then
// runs the test's session on the connection: it reads the client's frames (unmasked for the test,
// with their header facts) and writes raw bytes or server frames. Every wait is bounded; everything
// stops (connections shut, threads joined) when the server is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

#include "LocalServerSocket.h"
#include "TestCertificates.h"

struct LocalWsFrame
{
    uint8_t opcode = 0;
    bool fin = false;
    bool masked = false;
    uint8_t lengthCode = 0; // the 7-bit length field: the length, 126 or 127
    std::string payload;    // unmasked
};

struct LocalWsAnswer
{
    int status = 101;
    std::string reason = "Switching Protocols";
    std::string body;         // sent with Content-Length when the status is not 101
    bool wrongAccept = false; // 101 with an accept value that does not belong to the key
    bool silent = false;      // read the request, never answer
    bool stallTls = false;    // take the connection, never do the TLS handshake
};

// One upgraded connection, handed to the session.
class LocalWsPeer
{
  public:
    LocalWsPeer(int fd, SSL* ssl, const std::atomic<bool>& stop) : m_fd(fd), m_ssl(ssl), m_stop(stop) {}

    const std::string& Request() const { return m_request; }
    bool Send(const std::string& bytes);
    bool SendFrame(uint8_t opcode, const std::string& payload, bool fin = true)
    {
        return Send(Frame(opcode, payload, fin));
    }
    // An unmasked server frame.
    static std::string Frame(uint8_t opcode, const std::string& payload, bool fin = true);
    // The next client frame within `milliseconds`; false when none came whole.
    bool ReadFrame(LocalWsFrame* frame, int milliseconds = 5000);
    // Some bytes within `milliseconds` (appended to the pending bytes); false on the end or a silence.
    bool ReadSome(int milliseconds);
    // Waits until the client closes or `milliseconds` pass.
    void WaitForClose(int milliseconds);

    std::string m_request;
    std::string m_pending;

  private:
    int m_fd;
    SSL* m_ssl;
    const std::atomic<bool>& m_stop;
};

class LocalWebSocketServer : private LocalServerSocket
{
  public:
    using Session = std::function<void(LocalWsPeer&)>;
    // An echo session when none is given: each data frame comes back with the same opcode.
    explicit LocalWebSocketServer(Session session = nullptr, LocalWsAnswer answer = {},
                                  const testcert::Identity* tls = nullptr);
    ~LocalWebSocketServer();
    LocalWebSocketServer(const LocalWebSocketServer&) = delete;
    LocalWebSocketServer& operator=(const LocalWebSocketServer&) = delete;

    uint16_t Port() const { return m_port; }
    // "ws://127.0.0.1:PORT" + path (wss for a TLS server).
    std::string Url(const std::string& path) const;
    // The upgrade requests received, whole.
    std::vector<std::string> Requests() const;

  private:
    void AcceptLoop();
    void Serve(int fd);

    Session m_session;
    LocalWsAnswer m_answer;
    std::vector<std::string> m_requests;
};
