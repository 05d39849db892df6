#include "Networking/kqSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Option/Option.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Timing.h"

namespace
{
kqSocketWebSocketRelease g_kqSocketWebSocketRelease = nullptr;

// The last sender's address text of RecvFrom, shared by every socket.
char g_kqSocketSenderText[256];

void kqSocketFreeBytes(uint8_t*& bytes)
{
    MemoryManager::Free(bytes);
    bytes = nullptr;
}

timeval kqSocketTimeval(int32_t milliseconds)
{
    if (milliseconds < 0) milliseconds = 0;
    timeval t{};
    t.tv_sec = milliseconds / 1000;
    t.tv_usec = (milliseconds % 1000) * 1000;
    return t;
}

// FF02::1, the IPv6 all-nodes group.
in6_addr kqSocketAllNodes()
{
    in6_addr group{};
    group.s6_addr[0] = 0xff;
    group.s6_addr[1] = 0x02;
    group.s6_addr[15] = 0x01;
    return group;
}
} // namespace

bool Socket_IsStreamKind(int32_t type)
{
    return type == 0 || type == 3 || type == 6 || type == 7;
}

bool Socket_IsDatagramKind(int32_t type)
{
    return type == 1 || type == 4 || type == 5;
}

void kqSocket_SetWebSocketRelease(kqSocketWebSocketRelease release)
{
    g_kqSocketWebSocketRelease = release;
}

kqSocket::kqSocket(int32_t type)
{
    InitFields(type);
}

kqSocket::kqSocket(int32_t descriptor, int32_t type, bool withBuffer)
{
    InitFields(type);
    m_descriptor = descriptor;
    if (withBuffer) SetRecvBuffer(SOCKET_CLIENT_RECV_BUFFER);
}

void kqSocket::InitFields(int32_t type)
{
    m_type = type;
    m_readTimeout = SOCKET_DEFAULT_TIMEOUT_MS;
    m_writeTimeout = SOCKET_DEFAULT_TIMEOUT_MS;
    g_socket_last_error = 0;
}

kqSocket::~kqSocket()
{
    FreeWebSocketObjects(true);
    kqSocketFreeBytes(m_recvBuffer);
    kqSocketFreeBytes(m_sendBuffer);
    kqSocketFreeBytes(m_copyBuffer);
    kqSocketFreeBytes(m_partial);
    kqSocketFreeBytes(m_partialWebSocket);
    kqSocketFreeBytes(m_message);
    delete m_debuggerBuffer;
    m_debuggerBuffer = nullptr;
    MemoryManager::Free(m_webSocketProtocol);
    m_webSocketProtocol = nullptr;
    Close();
    m_multicastInterfaces.clear();
}

void kqSocket::FreeWebSocketObjects(bool alsoUrl)
{
    if ((m_webSocketClient != nullptr || (alsoUrl && m_url != nullptr)) &&
        g_kqSocketWebSocketRelease != nullptr)
        g_kqSocketWebSocketRelease(this, alsoUrl);
}

int32_t kqSocket::Create()
{
    if (m_type != eSocketType_tcp && m_type != eSocketType_udp && m_type != eSocketType_ws &&
        m_type != eSocketType_wss)
        return -1;
    if (m_descriptor < 0)
    {
        const bool udp = m_type == eSocketType_udp;
        m_descriptor = socket(AF_INET6, udp ? SOCK_DGRAM : SOCK_STREAM, udp ? IPPROTO_UDP : 0);
        if (m_descriptor < 0)
        {
            g_ConsoleOutput.Output("Error: Can't create socket\n");
            return -1;
        }
    }
    if (m_type != eSocketType_udp)
    {
        // No SIGPIPE: the platform has no socket option for it, so every send passes MSG_NOSIGNAL.
        const int on = 1;
        int32_t r = setsockopt(m_descriptor, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        if (r != 0) return r;
        // A debugger link closes abortively.
        const linger l{m_debuggerLink ? 1 : 0, 0};
        r = setsockopt(m_descriptor, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
        if (r != 0) return r;
    }
    const int off = 0;
    setsockopt(m_descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof(off));
    int nonBlocking = 1;
    if (ioctl(m_descriptor, FIONBIO, &nonBlocking) != 0)
        g_ConsoleOutput.Output("Error: Can't put socket into ASYNC mode\n");
    const timeval readLimit = kqSocketTimeval(m_readTimeout);
    const timeval writeLimit = kqSocketTimeval(m_writeTimeout);
    int32_t r = setsockopt(m_descriptor, SOL_SOCKET, SO_RCVTIMEO, &readLimit, sizeof(readLimit));
    if (r != 0) return r;
    return setsockopt(m_descriptor, SOL_SOCKET, SO_SNDTIMEO, &writeLimit, sizeof(writeLimit));
}

int32_t kqSocket::Bind(const sockaddr* address, socklen_t length)
{
    const int32_t r = bind(m_descriptor, address, length);
    if (r < 0) g_ConsoleOutput.Output("Error: Socket %d Can't bind port %d -- %d\n", m_descriptor, r, errno);
    return r;
}

int32_t kqSocket::BindPort(int32_t port)
{
    const sockaddr_in6 address = Socket_BindAddress(port);
    return Bind(reinterpret_cast<const sockaddr*>(&address), sizeof(address));
}

int32_t kqSocket::Listen(int32_t backlog)
{
    const int32_t r = listen(m_descriptor, backlog);
    if (r < 0) g_ConsoleOutput.Output("Error: Can't listen to socket\n");
    return r;
}

int32_t kqSocket::Accept()
{
    m_peerAddressLength = sizeof(m_peerAddress);
    const int32_t fd =
        accept(m_descriptor, reinterpret_cast<sockaddr*>(&m_peerAddress), &m_peerAddressLength);
    if (fd < 0)
    {
        g_ConsoleOutput.Output("Socket(%d): connection from client failed: %s\n", m_descriptor,
                               std::strerror(errno));
        return -1;
    }
    return fd;
}

int32_t kqSocket::Connect(const char* host, int32_t port)
{
    if (host == nullptr) host = "";
    m_port = port;
    std::optional<sockaddr_in6> address = Socket_Resolve(host);
    if (!address) return g_socket_last_error;
    address->sin6_port = htons(static_cast<uint16_t>(port));
    Socket_AddressToString(reinterpret_cast<const sockaddr*>(&*address), m_address, sizeof(m_address));
    std::printf("Client address is %s\n", m_address);
    std::fflush(stdout);

    auto fail = [this](int32_t code)
    {
        Close();
        g_socket_last_error = code;
        return code;
    };
    if (m_descriptor < 0 && (Create(), m_descriptor < 0)) return fail(-1);
    const int flags = fcntl(m_descriptor, F_GETFL, 0);
    fcntl(m_descriptor, F_SETFL, flags | O_NONBLOCK);
    if (connect(m_descriptor, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 &&
        errno != EINPROGRESS)
    {
        g_ConsoleOutput.Output("Socket(%d): Connection to %s failed: %s\n", m_id, host, std::strerror(errno));
        return fail(-1);
    }
    if (g_network_async_connect != 0)
    {
        m_connectPending = true;
        m_connectStart = Timing_GetTime();
        return 0;
    }
    SocketSet waiting;
    int32_t ready = -1;
    // A descriptor the set cannot hold can never be seen to connect: a failed wait.
    int waitError = EBADF;
    if (waiting.Add(this, false, true, false))
    {
        ready = waiting.Wait(g_network_connect_timeout);
        waitError = errno;
    }
    if (ready == 0)
    {
        g_ConsoleOutput.Output("Socket timeout connecting\n");
        return fail(-5);
    }
    if (ready == 1)
    {
        int error = 0;
        socklen_t length = sizeof(error);
        if (getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0)
        {
            g_ConsoleOutput.Output("Socket(%d): Connection to %s failed: %s\n", m_id, host,
                                   std::strerror(error));
            return fail(-1);
        }
        fcntl(m_descriptor, F_SETFL, flags);
        return 0;
    }
    g_ConsoleOutput.Output("Socket error selecting %d\n", waitError);
    return fail(-6);
}

int32_t kqSocket::Send(const void* bytes, int32_t length)
{
    if (bytes == nullptr || length < 0) return -1;
    const ssize_t sent = send(m_descriptor, bytes, static_cast<size_t>(length), m_flags | MSG_NOSIGNAL);
    return sent < 0 ? -1 : static_cast<int32_t>(sent);
}

int32_t kqSocket::Recv(void* buffer, int32_t size, int32_t flags)
{
    if (buffer == nullptr || size < 0) return -1;
    return static_cast<int32_t>(recv(m_descriptor, buffer, static_cast<size_t>(size), m_flags | flags));
}

int32_t kqSocket::RecvFrom(void* buffer, int32_t size, int32_t flags, const char** address, int32_t* port)
{
    if (buffer == nullptr || size < 0) return -1;
    sockaddr_storage from{};
    socklen_t length = sizeof(from);
    const ssize_t r = recvfrom(m_descriptor, buffer, static_cast<size_t>(size), m_flags | flags,
                               reinterpret_cast<sockaddr*>(&from), &length);
    if (r < 0) return -1;
    if (address != nullptr)
    {
        Socket_AddressToString(reinterpret_cast<const sockaddr*>(&from), g_kqSocketSenderText,
                               sizeof(g_kqSocketSenderText));
        *address = g_kqSocketSenderText;
    }
    if (port != nullptr)
    {
        if (from.ss_family == AF_INET6)
            *port = ntohs(reinterpret_cast<const sockaddr_in6*>(&from)->sin6_port);
        else if (from.ss_family == AF_INET)
            *port = ntohs(reinterpret_cast<const sockaddr_in*>(&from)->sin_port);
        else
            *port = 0;
    }
    return static_cast<int32_t>(r);
}

int32_t kqSocket::BytesAvailable()
{
    int count = 0;
    if (m_descriptor < 0 || ioctl(m_descriptor, FIONREAD, &count) != 0) return 0;
    return count;
}

void kqSocket::Close()
{
    if (m_descriptor < 0) return;
    shutdown(m_descriptor, SHUT_RDWR);
    close(m_descriptor);
    m_descriptor = -1;
}

bool kqSocket::ReserveSendBuffer(int32_t size)
{
    if (size <= m_sendCapacity) return true;
    void* grown = MemoryManager::Reallocate(m_sendBuffer, static_cast<size_t>(size), __FILE__, __LINE__);
    if (grown == nullptr) return false;
    m_sendBuffer = static_cast<uint8_t*>(grown);
    m_sendCapacity = size;
    return true;
}

int32_t kqSocket::SendUDP(const char* host, int32_t port, const void* bytes, int32_t length, bool framed)
{
    if (length < 0 || (bytes == nullptr && length > 0) || length > INT32_MAX - NET_PACKET_HEADER_SIZE)
        return -1;
    const int32_t total = length + (framed ? NET_PACKET_HEADER_SIZE : 0);
    if (!ReserveSendBuffer(total > 0 ? total : 1)) return -1;
    uint8_t* at = m_sendBuffer;
    if (framed)
    {
        Socket_PutWord(at, NET_PACKET_MAGIC);
        Socket_PutWord(at + 4, NET_PACKET_HEADER_SIZE);
        Socket_PutWord(at + 8, static_cast<uint32_t>(length));
        at += NET_PACKET_HEADER_SIZE;
    }
    if (length > 0) std::memcpy(at, bytes, static_cast<size_t>(length));
    const int32_t r = SendTo(host, port, m_sendBuffer, total);
    return r < 0 ? r : total;
}

int32_t kqSocket::SendTo(const char* host, int32_t port, const void* bytes, int32_t length)
{
    std::optional<sockaddr_in6> address = Socket_Resolve(host);
    if (!address) return -1;
    address->sin6_port = htons(static_cast<uint16_t>(port));
    return SendDatagram(*address, bytes, length, nullptr);
}

int32_t kqSocket::SendDatagram(const sockaddr_in6& address, const void* bytes, int32_t length,
                               const char* what)
{
    const ssize_t sent = sendto(m_descriptor, bytes, static_cast<size_t>(length), m_flags | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    if (sent < 0)
    {
        const char* error = std::strerror(errno);
        if (what == nullptr)
            g_ConsoleOutput.Output("Error sending UDP packet: %s\n", error);
        else if (address.sin6_scope_id == 0)
            g_ConsoleOutput.Output("Error sending broadcast message to 255.255.255.255:%d: %s\n",
                                   ntohs(address.sin6_port), error);
        else
            g_ConsoleOutput.Output("Error sending multicast message to [FF02::1%%%u]:%d: %s\n",
                                   address.sin6_scope_id, ntohs(address.sin6_port), error);
        return -2;
    }
    return sent < length ? -3 : 0;
}

int32_t kqSocket::SendBroadcast(int32_t port, const void* bytes, int32_t length)
{
    if (!g_IOSOptions.broadcastEnabled)
    {
        KQErrorText(
            "Attempted to send broadcast packet, but broadcast networking is not enabled in game options");
        return -1;
    }
    if (length < 0 || (bytes == nullptr && length > 0)) return -1;
    int32_t result = 0;
    if (!m_broadcastEnabled)
    {
        const int on = 1;
        if (setsockopt(m_descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) != 0)
        {
            g_ConsoleOutput.Output("Error setting SO_BROADCAST option: %s\n", std::strerror(errno));
            result = -1;
        }
        else
            m_broadcastEnabled = true;
    }
    if (result == 0)
    {
        sockaddr_in6 everyone{};
        everyone.sin6_family = AF_INET6;
        everyone.sin6_port = htons(static_cast<uint16_t>(port));
        everyone.sin6_addr.s6_addr[10] = 0xff;
        everyone.sin6_addr.s6_addr[11] = 0xff;
        std::memset(&everyone.sin6_addr.s6_addr[12], 0xff, 4);
        result = SendDatagram(everyone, bytes, length, "broadcast");
    }
    if (m_multicast)
    {
        for (uint32_t index : Socket_GetInterfaceSet())
        {
            sockaddr_in6 group{};
            group.sin6_family = AF_INET6;
            group.sin6_port = htons(static_cast<uint16_t>(port));
            group.sin6_addr = kqSocketAllNodes();
            group.sin6_scope_id = index;
            const int32_t r = SendDatagram(group, bytes, length, "multicast");
            if (r != 0) result = r;
        }
    }
    return result;
}

void kqSocket::SetMulticast(bool on)
{
    m_multicast = on;
    if (m_type != eSocketType_udp) return;
    SetMulticastInterfaces(on ? Socket_GetInterfaceSet() : std::set<uint32_t>{});
}

void kqSocket::SetMulticastInterfaces(const std::set<uint32_t>& interfaces)
{
    ipv6_mreq request{};
    request.ipv6mr_multiaddr = kqSocketAllNodes();
    for (auto joined = m_multicastInterfaces.begin(); joined != m_multicastInterfaces.end();)
    {
        if (interfaces.count(*joined) != 0)
        {
            ++joined;
            continue;
        }
        request.ipv6mr_interface = *joined;
        if (setsockopt(m_descriptor, IPPROTO_IPV6, IPV6_LEAVE_GROUP, &request, sizeof(request)) != 0)
            g_ConsoleOutput.Output("[Socket %d] Failed to leave multicast group FF02::1%%%u: %s\n", m_id,
                                   *joined, std::strerror(errno));
        joined = m_multicastInterfaces.erase(joined);
    }
    for (uint32_t index : interfaces)
    {
        if (m_multicastInterfaces.count(index) != 0) continue;
        request.ipv6mr_interface = index;
        if (setsockopt(m_descriptor, IPPROTO_IPV6, IPV6_JOIN_GROUP, &request, sizeof(request)) != 0)
            g_ConsoleOutput.Output("[Socket %d] Failed to join multicast group FF02::1%%%u: %s\n", m_id,
                                   index, std::strerror(errno));
        else
            m_multicastInterfaces.insert(index);
    }
}

int32_t kqSocket::SetTimeouts(int32_t readMs, int32_t writeMs)
{
    m_readTimeout = readMs;
    m_writeTimeout = writeMs;
    const timeval readLimit = kqSocketTimeval(readMs);
    const timeval writeLimit = kqSocketTimeval(writeMs);
    const int32_t r = setsockopt(m_descriptor, SOL_SOCKET, SO_RCVTIMEO, &readLimit, sizeof(readLimit));
    if (r != 0) return r;
    return setsockopt(m_descriptor, SOL_SOCKET, SO_SNDTIMEO, &writeLimit, sizeof(writeLimit));
}

int32_t kqSocket::DisableLinger()
{
    const linger l{0, 0};
    return setsockopt(m_descriptor, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
}

bool kqSocket::ReadPeerAddress()
{
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(m_descriptor, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    if (!Socket_AddressToString(reinterpret_cast<const sockaddr*>(&peer), m_address, sizeof(m_address)))
        return false;
    if (peer.ss_family == AF_INET6)
        m_otherPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    else
        m_otherPort = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
    return true;
}

void kqSocket::SetRecvBuffer(int32_t size)
{
    kqSocketFreeBytes(m_recvBuffer);
    m_recvCapacity = 0;
    if (size <= 0) return;
    m_recvBuffer =
        static_cast<uint8_t*>(MemoryManager::Allocate(static_cast<size_t>(size), __FILE__, __LINE__, true));
    if (m_recvBuffer != nullptr) m_recvCapacity = size;
}

void kqSocket::ReleaseBuffers()
{
    FreeWebSocketObjects(false);
    kqSocketFreeBytes(m_recvBuffer);
    m_recvCapacity = 0;
    kqSocketFreeBytes(m_copyBuffer);
    m_copyCapacity = 0;
    kqSocketFreeBytes(m_message);
    m_messageCapacity = 0;
    m_messageLength = 0;
    MemoryManager::Free(m_webSocketProtocol);
    m_webSocketProtocol = nullptr;
}
