// The socket tests' fixtures: a scope that empties the socket table and the reliable-UDP lists and
// puts the socket layer's settings back (binding to 127.0.0.1), and plain BSD peers on 127.0.0.1 that
// a test starts itself (a UDP endpoint, a TCP listener), with bounded waits.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "EngineReset.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/ReliableUDP.h"
#include "Networking/Sockets/kqSocketM.h"
#include "Networking/kqSocket.h"

inline void SocketTest_ResetNetworking()
{
    Socket_FreeAll();
    ReliableUDP_FreeAll();
    Socket_ResetSettings();
    Socket_SetBindAddress("127.0.0.1");
}

// The engine, the socket table, reliable UDP and the socket settings, fresh on entry and exit.
class SocketTestScope
{
  public:
    SocketTestScope() { SocketTest_ResetNetworking(); }
    ~SocketTestScope()
    {
        SocketTest_ResetNetworking();
        Socket_SetBindAddress(nullptr);
    }
    SocketTestScope(const SocketTestScope&) = delete;
    SocketTestScope& operator=(const SocketTestScope&) = delete;

  private:
    EngineReset m_engine;
};

// True when the descriptor becomes readable within `milliseconds`.
inline bool SocketTest_WaitReadable(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, milliseconds) == 1 && (p.revents & POLLIN) != 0;
}

// The local port of a bound descriptor.
inline int32_t SocketTest_LocalPort(int fd)
{
    sockaddr_storage a{};
    socklen_t n = sizeof(a);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return -1;
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

inline sockaddr_in SocketTest_Loopback(int32_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A plain IPv4 UDP endpoint on 127.0.0.1 at an ephemeral port.
class SocketTestUdpPeer
{
  public:
    SocketTestUdpPeer()
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in a = SocketTest_Loopback(0);
        bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
        m_port = SocketTest_LocalPort(m_fd);
    }
    ~SocketTestUdpPeer() { close(m_fd); }
    SocketTestUdpPeer(const SocketTestUdpPeer&) = delete;
    SocketTestUdpPeer& operator=(const SocketTestUdpPeer&) = delete;

    int Fd() const { return m_fd; }
    int32_t Port() const { return m_port; }
    bool SendTo(int32_t port, const std::string& bytes) const
    {
        const sockaddr_in a = SocketTest_Loopback(port);
        return sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a),
                      sizeof(a)) == static_cast<ssize_t>(bytes.size());
    }
    // The next datagram within `milliseconds` (its sender's port into *fromPort); false when none came.
    bool Receive(std::string* bytes, int32_t* fromPort = nullptr, int milliseconds = 1000) const
    {
        if (!SocketTest_WaitReadable(m_fd, milliseconds)) return false;
        std::vector<char> buffer(70000);
        sockaddr_in from{};
        socklen_t n = sizeof(from);
        const ssize_t r =
            recvfrom(m_fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (r < 0) return false;
        bytes->assign(buffer.data(), static_cast<size_t>(r));
        if (fromPort != nullptr) *fromPort = ntohs(from.sin_port);
        return true;
    }

  private:
    int m_fd = -1;
    int32_t m_port = 0;
};

// A plain IPv4 TCP listener on 127.0.0.1 at an ephemeral port that never accepts by itself.
class SocketTestListener
{
  public:
    explicit SocketTestListener(int backlog = 8)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = SocketTest_Loopback(0);
        bind(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
        listen(m_fd, backlog);
        m_port = SocketTest_LocalPort(m_fd);
    }
    ~SocketTestListener() { close(m_fd); }
    SocketTestListener(const SocketTestListener&) = delete;
    SocketTestListener& operator=(const SocketTestListener&) = delete;

    int Fd() const { return m_fd; }
    int32_t Port() const { return m_port; }

  private:
    int m_fd = -1;
    int32_t m_port = 0;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
inline int32_t SocketTest_ClosedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = SocketTest_Loopback(0);
    bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
    const int32_t port = SocketTest_LocalPort(fd);
    close(fd);
    return port;
}

// A table slot holding a new socket of the type (its id set); -1 when the table is full.
inline int32_t SocketTest_AddSocket(int32_t type)
{
    const int32_t id = Socket_AllocSlot();
    if (id < 0) return -1;
    kqSocket* socket = new kqSocket(type);
    socket->m_id = id;
    g_SocketTable[id].socket = socket;
    return id;
}

// A table slot with a bound UDP socket on 127.0.0.1 (reliable when asked) and a 64 KB receive buffer.
inline kqSocket* SocketTest_AddUdpSocket(bool reliable, int32_t* id)
{
    *id = SocketTest_AddSocket(eSocketType_udp);
    kqSocket* socket = g_SocketTable[*id].socket;
    socket->Create();
    socket->BindPort(0);
    socket->SetRecvBuffer(65536);
    socket->m_port = SocketTest_LocalPort(socket->m_descriptor);
    socket->m_reliableUDP = reliable;
    return socket;
}
