#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <openssl/err.h>

namespace
{
constexpr int kLocalTickMs = 50;
constexpr int kLocalGateMs = 20000;
constexpr int kLocalGateTickMs = 2;
// A client that sends nothing for this long (a half-sent request, a handshake) is dropped.
constexpr int kLocalIdleLimitMs = 10000;

bool LocalSameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// One connection's byte stream, plain or TLS; reads and writes give up when the server stops.
class LocalStream
{
  public:
    LocalStream(int fd, SSL* ssl, const std::atomic<bool>& stop) : m_fd(fd), m_ssl(ssl), m_stop(stop) {}
    ~LocalStream()
    {
        if (m_ssl != nullptr)
        {
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
    }
    LocalStream(const LocalStream&) = delete;
    LocalStream& operator=(const LocalStream&) = delete;

    bool Handshake()
    {
        if (m_ssl == nullptr) return true;
        for (int waited = 0; waited < kLocalIdleLimitMs && !m_stop.load();)
        {
            const int r = SSL_accept(m_ssl);
            if (r == 1) return true;
            const int e = SSL_get_error(m_ssl, r);
            if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) break;
            waited += Wait(e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN);
        }
        ERR_clear_error();
        return false;
    }

    // Some bytes (> 0), 0 when the peer closed, -1 on an error, a stop or a long silence.
    long Read(char* buffer, size_t size)
    {
        for (int waited = 0; waited < kLocalIdleLimitMs && !m_stop.load();)
        {
            if (m_ssl != nullptr)
            {
                const int r = SSL_read(m_ssl, buffer, static_cast<int>(size));
                if (r > 0) return r;
                const int e = SSL_get_error(m_ssl, r);
                if (e == SSL_ERROR_ZERO_RETURN) return 0;
                if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE)
                {
                    ERR_clear_error();
                    return e == SSL_ERROR_SYSCALL ? 0 : -1;
                }
            }
            else
            {
                const ssize_t r = recv(m_fd, buffer, size, MSG_DONTWAIT);
                if (r >= 0) return r;
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
            }
            waited += Wait(POLLIN);
        }
        return -1;
    }

    bool Write(const char* data, size_t size)
    {
        while (size > 0)
        {
            if (m_stop.load()) return false;
            long n;
            if (m_ssl != nullptr)
            {
                const int r = SSL_write(m_ssl, data, static_cast<int>(std::min<size_t>(size, 1 << 20)));
                if (r <= 0)
                {
                    const int e = SSL_get_error(m_ssl, r);
                    if (e != SSL_ERROR_WANT_WRITE && e != SSL_ERROR_WANT_READ) return false;
                    Wait(POLLOUT);
                    continue;
                }
                n = r;
            }
            else
            {
                n = send(m_fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0)
                {
                    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
                    Wait(POLLOUT);
                    continue;
                }
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }

    // Sleeps `ms` in short steps; false when the server stops first.
    bool Pause(int ms)
    {
        for (int slept = 0; slept < ms; slept += kLocalTickMs)
        {
            if (m_stop.load()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kLocalTickMs, ms - slept)));
        }
        return !m_stop.load();
    }

    // Waits until the peer closes or the server stops.
    void WaitForClose()
    {
        char scratch[512];
        while (!m_stop.load())
        {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, kLocalTickMs) > 0)
            {
                const ssize_t r = recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
                if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR)) return;
            }
        }
    }

  private:
    int Wait(short events)
    {
        pollfd p{m_fd, events, 0};
        poll(&p, 1, kLocalTickMs);
        return kLocalTickMs;
    }

    int m_fd;
    SSL* m_ssl;
    const std::atomic<bool>& m_stop;
};

// Reads one request; false when the connection ends first (or sends what is not a request).
bool LocalReadRequest(LocalStream& stream, std::string& pending, LocalRequest* request)
{
    size_t end;
    char buffer[16384];
    while ((end = pending.find("\r\n\r\n")) == std::string::npos)
    {
        if (pending.size() > (1 << 20)) return false;
        const long n = stream.Read(buffer, sizeof buffer);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<size_t>(n));
    }
    const std::string head = pending.substr(0, end);
    pending.erase(0, end + 4);
    size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    const size_t sp1 = first.find(' ');
    const size_t sp2 = first.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
    request->method = first.substr(0, sp1);
    request->target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    while (lineEnd != std::string::npos)
    {
        const size_t from = lineEnd + 2;
        lineEnd = head.find("\r\n", from);
        const std::string line =
            head.substr(from, lineEnd == std::string::npos ? std::string::npos : lineEnd - from);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const size_t v = line.find_first_not_of(' ', colon + 1);
        request->headers.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
    }
    if (request->HasHeader("Transfer-Encoding")) return false;
    const std::string length = request->Header("Content-Length");
    const size_t want = length == "<none>" ? 0 : std::strtoul(length.c_str(), nullptr, 10);
    while (pending.size() < want)
    {
        const long n = stream.Read(buffer, sizeof buffer);
        if (n <= 0) return false;
        pending.append(buffer, static_cast<size_t>(n));
    }
    request->body = pending.substr(0, want);
    pending.erase(0, want);
    return true;
}

// Writes the answer; false when the connection must close afterwards (or broke).
bool LocalWriteResponse(LocalStream& stream, const LocalRequest& request, const LocalResponse& r)
{
    if (r.delayMs > 0 && !stream.Pause(r.delayMs)) return false;
    if (r.closeUnanswered) return false;
    if (r.neverAnswer)
    {
        stream.WaitForClose();
        return false;
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
    for (const auto& [name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    const bool noBody = request.method == "HEAD" || r.status == 204 || r.status == 304;
    if (r.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else if (!noBody || request.method == "HEAD")
        head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    head += "\r\n";
    if (!stream.Write(head)) return false;
    if (noBody) return true;
    const size_t piece = r.pieceBytes > 0 ? r.pieceBytes : std::max<size_t>(r.body.size(), 1);
    for (size_t at = 0; at < r.body.size(); at += piece)
    {
        const size_t n = std::min(piece, r.body.size() - at);
        if (r.chunked)
        {
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", n);
            if (!stream.Write(size) || !stream.Write(r.body.data() + at, n) || !stream.Write("\r\n"))
                return false;
        }
        else if (!stream.Write(r.body.data() + at, n))
            return false;
        if (r.pieceDelayMs > 0 && at + n < r.body.size() && !stream.Pause(r.pieceDelayMs)) return false;
        if (r.pieceWhen && at + n < r.body.size())
            for (int waited = 0; !r.pieceWhen(at / piece + 1) && waited < kLocalGateMs; waited += kLocalGateTickMs)
                if (!stream.Pause(kLocalGateTickMs)) return false;
    }
    if (r.chunked && !stream.Write("0\r\n\r\n")) return false;
    return !LocalSameName(request.Header("Connection"), "close");
}
} // namespace

std::string LocalRequest::Header(const std::string& name) const
{
    for (const auto& [n, v] : headers)
        if (LocalSameName(n, name)) return v;
    return "<none>";
}

LocalHttpServer::LocalHttpServer(LocalHandler handler, const testcert::Identity* tls)
    : LocalServerSocket(tls, 128, "the local server cannot listen"), m_handler(std::move(handler))
{
    StartAccepting([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer()
{
    StopServing();
}

std::string LocalHttpServer::Url(const std::string& path) const
{
    return std::string(m_tls != nullptr ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<LocalRequest> LocalHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LocalHttpServer::AcceptLoop()
{
    while (!m_stop.load())
    {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, kLocalTickMs) <= 0) continue;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        if (m_open.load() >= kLocalServerMaxConnections)
        {
            close(fd);
            continue;
        }
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_accepted.fetch_add(1);
        m_open.fetch_add(1);
        AddConnection(fd, [this, fd] { Serve(fd); });
    }
}

void LocalHttpServer::Serve(int fd)
{
    // TLS writes to a client that went away give EPIPE here, not a signal for the whole program.
    LocalBlockPipeSignal();
    SSL* ssl = nullptr;
    if (m_tls != nullptr)
    {
        ssl = SSL_new(m_tls);
        SSL_set_fd(ssl, fd);
    }
    {
        LocalStream stream(fd, ssl, m_stop);
        if (stream.Handshake())
        {
            std::string pending;
            for (;;)
            {
                LocalRequest request;
                if (!LocalReadRequest(stream, pending, &request)) break;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_requests.push_back(request);
                }
                if (!LocalWriteResponse(stream, request, m_handler(request))) break;
            }
        }
    }
    CloseConnection(fd);
    m_open.fetch_sub(1);
}

uint16_t LocalRefusedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint16_t port = 0;
    LocalBindLoopback(fd, &port);
    close(fd);
    return port;
}
