// The part the local test servers (HTTP and WebSocket) share: the TLS server context made from a
// test identity, the listening socket on 127.0.0.1 at a port the system picks, the accept thread and
// one thread per connection, and the stop that shuts every connection and joins every thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <openssl/ssl.h>

#include "TestCertificates.h"

// Binds `fd` to 127.0.0.1 at a port the system picks and gives that port; false when either fails.
bool LocalBindLoopback(int fd, uint16_t* port);

// Blocks SIGPIPE in the calling thread: a write to a client that went away gives EPIPE there
// instead of a signal for the whole program.
void LocalBlockPipeSignal();

class LocalServerSocket
{
  protected:
    // With `tls` a TLS server context presenting that identity. Throws std::runtime_error when the
    // context cannot be made, or with `listenFailure` when the socket cannot listen (`backlog`).
    LocalServerSocket(const testcert::Identity* tls, int backlog, const char* listenFailure);
    // Closes the listening socket and frees the TLS context; StopServing must have run.
    ~LocalServerSocket();
    LocalServerSocket(const LocalServerSocket&) = delete;
    LocalServerSocket& operator=(const LocalServerSocket&) = delete;

    // Starts the accept thread (once the server's own members are ready).
    void StartAccepting(std::function<void()> acceptLoop);
    // Stops the accept thread, shuts every connection and joins its thread (before the server's own
    // members go).
    void StopServing();
    // Starts the thread serving an accepted connection; the fd is shut by StopServing.
    void AddConnection(int fd, std::function<void()> serve);
    // Forgets and closes a connection whose serving ends.
    void CloseConnection(int fd);

    SSL_CTX* m_tls = nullptr;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;

  private:
    std::thread m_acceptThread;
    std::vector<std::thread> m_connections;
    std::vector<int> m_fds;
};
