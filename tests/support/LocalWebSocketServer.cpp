#include "LocalWebSocketServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace
{
constexpr int kLocalWsTickMs = 20;
constexpr int kLocalWsRequestLimitMs = 10000;

// The accept value of a key, computed with OpenSSL (independently of the engine's digest code).
std::string LocalWsAccept(const std::string& key)
{
    const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    unsigned char text[64];
    const int n = EVP_EncodeBlock(text, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<char*>(text), static_cast<size_t>(n));
}

std::string LocalWsHeader(const std::string& request, const std::string& name)
{
    size_t at = request.find("\r\n");
    while (at != std::string::npos)
    {
        const size_t from = at + 2;
        at = request.find("\r\n", from);
        const std::string line =
            request.substr(from, at == std::string::npos ? std::string::npos : at - from);
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < colon; ++i)
            same = same && std::tolower(static_cast<unsigned char>(line[i])) ==
                               std::tolower(static_cast<unsigned char>(name[i]));
        if (!same) continue;
        const size_t v = line.find_first_not_of(' ', colon + 1);
        return v == std::string::npos ? "" : line.substr(v);
    }
    return "";
}

void LocalWsEcho(LocalWsPeer& peer)
{
    LocalWsFrame frame;
    while (peer.ReadFrame(&frame, 10000))
    {
        if (frame.opcode == 8) return;
        if (frame.opcode == 1 || frame.opcode == 2) peer.SendFrame(frame.opcode, frame.payload);
    }
}
} // namespace

bool LocalWsPeer::Send(const std::string& bytes)
{
    size_t at = 0;
    while (at < bytes.size() && !m_stop.load())
    {
        long n;
        if (m_ssl != nullptr)
            n = SSL_write(m_ssl, bytes.data() + at, static_cast<int>(bytes.size() - at));
        else
            n = send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return false;
        at += static_cast<size_t>(n);
    }
    return at == bytes.size();
}

std::string LocalWsPeer::Frame(uint8_t opcode, const std::string& payload, bool fin)
{
    std::string out;
    out += static_cast<char>((fin ? 0x80 : 0) | opcode);
    const uint64_t n = payload.size();
    if (n <= 125)
        out += static_cast<char>(n);
    else if (n <= 65535)
    {
        out += static_cast<char>(126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xff);
    }
    else
    {
        out += static_cast<char>(127);
        for (int i = 7; i >= 0; --i)
            out += static_cast<char>((n >> (8 * i)) & 0xff);
    }
    return out + payload;
}

bool LocalWsPeer::ReadSome(int milliseconds)
{
    for (int waited = 0; waited < milliseconds && !m_stop.load();)
    {
        if (m_ssl == nullptr || SSL_pending(m_ssl) == 0)
        {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, kLocalWsTickMs) <= 0)
            {
                waited += kLocalWsTickMs;
                continue;
            }
        }
        char buffer[16384];
        long n;
        if (m_ssl != nullptr)
        {
            n = SSL_read(m_ssl, buffer, sizeof buffer);
            if (n <= 0 && SSL_get_error(m_ssl, static_cast<int>(n)) == SSL_ERROR_WANT_READ) continue;
        }
        else
            n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        m_pending.append(buffer, static_cast<size_t>(n));
        return true;
    }
    return false;
}

bool LocalWsPeer::ReadFrame(LocalWsFrame* frame, int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;)
    {
        const std::string& p = m_pending;
        if (p.size() >= 2)
        {
            const uint8_t b0 = static_cast<uint8_t>(p[0]);
            const uint8_t b1 = static_cast<uint8_t>(p[1]);
            uint64_t length = b1 & 0x7f;
            size_t header = 2;
            bool ready = true;
            if (length == 126)
            {
                ready = p.size() >= 4;
                if (ready)
                    length =
                        static_cast<uint64_t>(static_cast<uint8_t>(p[2])) << 8 | static_cast<uint8_t>(p[3]);
                header = 4;
            }
            else if (length == 127)
            {
                ready = p.size() >= 10;
                length = 0;
                for (int i = 0; ready && i < 8; ++i)
                    length = length << 8 | static_cast<uint8_t>(p[2 + i]);
                header = 10;
            }
            const bool masked = (b1 & 0x80) != 0;
            if (ready && p.size() >= header + (masked ? 4 : 0) + length)
            {
                frame->opcode = b0 & 0x0f;
                frame->fin = (b0 & 0x80) != 0;
                frame->masked = masked;
                frame->lengthCode = b1 & 0x7f;
                const size_t keyAt = header;
                if (masked) header += 4;
                frame->payload = p.substr(header, static_cast<size_t>(length));
                if (masked)
                    for (size_t i = 0; i < frame->payload.size(); ++i)
                        frame->payload[i] ^= p[keyAt + (i & 3)];
                m_pending.erase(0, header + static_cast<size_t>(length));
                return true;
            }
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
}

void LocalWsPeer::WaitForClose(int milliseconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < until)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (!ReadSome(static_cast<int>(std::max<int64_t>(left.count(), 1)))) return;
    }
}

LocalWebSocketServer::LocalWebSocketServer(Session session, LocalWsAnswer answer,
                                           const testcert::Identity* tls)
    : LocalServerSocket(tls, 16, "the local WebSocket server cannot listen"),
      m_session(session ? std::move(session) : Session(LocalWsEcho)), m_answer(std::move(answer))
{
    StartAccepting([this] { AcceptLoop(); });
}

LocalWebSocketServer::~LocalWebSocketServer()
{
    StopServing();
}

std::string LocalWebSocketServer::Url(const std::string& path) const
{
    return std::string(m_tls != nullptr ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<std::string> LocalWebSocketServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LocalWebSocketServer::AcceptLoop()
{
    while (!m_stop.load())
    {
        pollfd p{m_listen, POLLIN, 0};
        if (poll(&p, 1, kLocalWsTickMs) <= 0) continue;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A write to a client that stopped reading gives up instead of holding the thread.
        timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        AddConnection(fd, [this, fd] { Serve(fd); });
    }
}

void LocalWebSocketServer::Serve(int fd)
{
    LocalBlockPipeSignal();
    SSL* ssl = nullptr;
    bool ready = true;
    if (m_answer.stallTls)
    {
        while (!m_stop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(kLocalWsTickMs));
        ready = false;
    }
    else if (m_tls != nullptr)
    {
        ssl = SSL_new(m_tls);
        SSL_set_fd(ssl, fd);
        ready = SSL_accept(ssl) == 1;
        ERR_clear_error();
    }
    if (ready)
    {
        LocalWsPeer peer(fd, ssl, m_stop);
        size_t end = std::string::npos;
        while ((end = peer.m_pending.find("\r\n\r\n")) == std::string::npos)
            if (!peer.ReadSome(kLocalWsRequestLimitMs)) break;
        if (end != std::string::npos)
        {
            peer.m_request = peer.m_pending.substr(0, end + 4);
            peer.m_pending.erase(0, end + 4);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(peer.m_request);
            }
            if (m_answer.silent)
                peer.WaitForClose(60000);
            else if (m_answer.status != 101)
            {
                peer.Send("HTTP/1.1 " + std::to_string(m_answer.status) + " " + m_answer.reason +
                          "\r\nContent-Length: " + std::to_string(m_answer.body.size()) + "\r\n\r\n" +
                          m_answer.body);
                peer.WaitForClose(10000);
            }
            else
            {
                std::string accept = LocalWsAccept(LocalWsHeader(peer.m_request, "Sec-WebSocket-Key"));
                if (m_answer.wrongAccept) accept = LocalWsAccept("another key");
                if (peer.Send(
                        "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Accept: " +
                        accept + "\r\n\r\n"))
                    m_session(peer);
            }
        }
    }
    if (ssl != nullptr)
    {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    CloseConnection(fd);
}
