#include "Networking/kqSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "Buffer/IBuffer.h"
#include "Networking/Networking.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/ReliableUDP.h"
#include "Networking/kqServer.h"
#include "Code/Code_Error.h"
#include "Networking/RawWebSocketClient.h"
#include "Option/Option.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Timing.h"

namespace
{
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
    kqSocketFreeBytes(m_joined);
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
    DeleteWebSocketClient();
    if (alsoUrl)
    {
        delete m_url;
        m_url = nullptr;
    }
}

void kqSocket::DeleteWebSocketClient()
{
    delete m_webSocketClient;
    m_webSocketClient = nullptr;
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

// ---- framing and the greeting handshake

bool kqSocket::Reserve(uint8_t*& bytes, int32_t& capacity, int64_t size)
{
    if (size <= capacity) return true;
    if (size > INT32_MAX) return false;
    void* grown = MemoryManager::Reallocate(bytes, static_cast<size_t>(size), __FILE__, __LINE__);
    if (grown == nullptr) return false;
    bytes = static_cast<uint8_t*>(grown);
    capacity = static_cast<int32_t>(size);
    return true;
}

int32_t kqSocket::WriteFramed(const void* bytes, int32_t length)
{
    if (length < 0 || (bytes == nullptr && length > 0) || length > INT32_MAX - NET_PACKET_HEADER_SIZE)
        return -1;
    if (Socket_NetworkDebug())
    {
        g_ConsoleOutput.Output("WRI : ");
        Socket_HexDump(nullptr, static_cast<const uint8_t*>(bytes), length);
    }
    const int32_t total = length + NET_PACKET_HEADER_SIZE;
    if (!ReserveSendBuffer(total)) return -1;
    Socket_PutWord(m_sendBuffer, NET_PACKET_MAGIC);
    Socket_PutWord(m_sendBuffer + 4, NET_PACKET_HEADER_SIZE);
    Socket_PutWord(m_sendBuffer + 8, static_cast<uint32_t>(length));
    if (length > 0) std::memcpy(m_sendBuffer + NET_PACKET_HEADER_SIZE, bytes, static_cast<size_t>(length));
    return Send(m_sendBuffer, total);
}

bool UnpackQFS(kqSocket* socket, const uint8_t*& begin, const uint8_t*& end, const uint8_t** packet,
               int32_t* length)
{
    const bool stream = Socket_IsStreamKind(socket->m_type);
    auto give = [&](const uint8_t* start, int64_t count, int64_t consumed)
    {
        *packet = start;
        *length = static_cast<int32_t>(count);
        begin += consumed;
        return true;
    };
    // Kept bytes of an incomplete packet come first: both parts are joined and walked together.
    if (socket->m_partialLength > 0)
    {
        const int64_t fresh = end - begin;
        const int64_t joined = socket->m_partialLength + fresh;
        if (!kqSocket::Reserve(socket->m_joined, socket->m_joinedCapacity, joined > 0 ? joined : 1))
        {
            socket->m_partialLength = 0;
            begin = end;
            return false;
        }
        std::memcpy(socket->m_joined, socket->m_partial, static_cast<size_t>(socket->m_partialLength));
        if (fresh > 0)
            std::memcpy(socket->m_joined + socket->m_partialLength, begin, static_cast<size_t>(fresh));
        socket->m_partialLength = 0;
        begin = socket->m_joined;
        end = socket->m_joined + joined;
    }
    const int64_t held = end - begin;
    if (held <= 0) return false;
    auto keep = [&]()
    {
        if (!kqSocket::Reserve(socket->m_partial, socket->m_partialCapacity, held))
        {
            begin = end;
            return false;
        }
        std::memmove(socket->m_partial, begin, static_cast<size_t>(held));
        socket->m_partialLength = static_cast<int32_t>(held);
        begin = end;
        return false;
    };
    auto malformed = [&]()
    {
        g_ConsoleOutput.Output(
            "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n",
            socket->m_id);
        begin = end;
        return false;
    };
    auto tooBig = [&](uint64_t size)
    {
        g_ConsoleOutput.Output("Socket(%d): Packet of %llu bytes is above the maximum of %lld bytes, closing "
                               "the connection.\n",
                               socket->m_id, static_cast<unsigned long long>(size),
                               static_cast<long long>(Socket_MaxPacketSize()));
        begin = end;
        socket->Close();
        return false;
    };

    if (socket->m_owner != nullptr && socket->m_state == eSocketState_login)
    {
        if (held < NET_HANDSHAKE_LOGIN_SIZE) return keep();
        return give(begin, NET_HANDSHAKE_LOGIN_SIZE, NET_HANDSHAKE_LOGIN_SIZE);
    }
    if (socket->m_owner != nullptr && socket->m_state == eSocketState_upgrade) return give(begin, held, held);
    if (stream && socket->m_raw) return give(begin, held, held);

    if (held >= NET_PACKET_HEADER_SIZE)
    {
        const uint32_t first = Socket_GetWord(begin);
        const uint32_t second = Socket_GetWord(begin + 4);
        const uint64_t third = Socket_GetWord(begin + 8);
        const uint64_t maxSize = static_cast<uint64_t>(Socket_MaxPacketSize());
        if (first == NET_PACKET_MAGIC && second == NET_PACKET_HEADER_SIZE)
        {
            if (third > maxSize && stream) return tooBig(third);
            const uint64_t total = NET_PACKET_HEADER_SIZE + third;
            if (static_cast<uint64_t>(held) >= total)
                return give(begin + NET_PACKET_HEADER_SIZE, static_cast<int64_t>(third),
                            static_cast<int64_t>(total));
        }
        else if (first == NET_DEBUGGER_MAGIC && second == NET_DEBUGGER_HEADER_WORD)
        {
            // A length that does not even cover its header would consume nothing: drop the read.
            if (third < NET_PACKET_HEADER_SIZE) return malformed();
            if (third > maxSize + NET_PACKET_HEADER_SIZE && stream) return tooBig(third);
            if (static_cast<uint64_t>(held) >= third)
                return give(begin, static_cast<int64_t>(third), static_cast<int64_t>(third));
        }
        else if (!stream)
            return give(begin, held, held);
        else
            return malformed();
    }
    if (!stream) return give(begin, held, held);
    return keep();
}

int32_t ProcessQFSHandshake(kqSocket* socket)
{
    const int64_t now = Timing_GetTime();
    const int64_t elapsed = (now - socket->m_handshakeStepStart) / 1000;
    const bool timedOut = elapsed > g_network_connect_timeout;
    const int32_t id = socket->m_id;
    switch (socket->m_handshakeState)
    {
        case 0:
            socket->m_handshakeStepStart = now;
            if (!socket->m_handshakeRequested2)
            {
                g_ConsoleOutput.Output("ProcessQFSHandshake shouldn't happen %d\n", id);
                return NET_HANDSHAKE_DONE;
            }
            g_ConsoleOutput.Output("Starting QFS handshake for socket(%d) at t=%lld\n", id,
                                   static_cast<long long>(now));
            socket->m_handshakeState = 1;
            return NET_HANDSHAKE_IN_PROGRESS;
        case 1:
        case 3:
        {
            const bool first = socket->m_handshakeState == 1;
            const int32_t r = first ? ProcessQFSHandshakeData1(socket) : ProcessQFSHandshakeData2(socket);
            if (r == 0)
            {
                g_ConsoleOutput.Output(first ? "Socket(%d): Handshake step 1 failed (format mismatch).\n"
                                             : "Socket(%d): Handshake step 2 failed (format mismatch).\n",
                                       id);
                return NET_HANDSHAKE_FAILED;
            }
            if (r == 2)
            {
                if (!first)
                {
                    g_ConsoleOutput.Output("Socket(%d): Handshake completed.\n", id);
                    return NET_HANDSHAKE_DONE;
                }
                g_ConsoleOutput.Output("Socket(%d): Handshake step 1 completed.\n", id);
                socket->m_handshakeStepStart = Timing_GetTime();
                socket->m_handshakeState = 3;
                return NET_HANDSHAKE_IN_PROGRESS;
            }
            if (!timedOut) return NET_HANDSHAKE_IN_PROGRESS;
            g_ConsoleOutput.Output(first ? "Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n"
                                         : "Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n",
                                   id, static_cast<long long>(socket->m_handshakeStepStart),
                                   static_cast<long long>(now));
            return NET_HANDSHAKE_FAILED;
        }
        default:
            return NET_HANDSHAKE_IN_PROGRESS;
    }
}

namespace
{
// The next `size` bytes of the handshake: a whole WebSocket message on WebSocket kinds, else exactly
// `size` plain bytes once that many wait. 0 bad read or wrong length, 1 not yet, 2 read.
int32_t kqSocketReadHandshakeBytes(kqSocket* socket, uint8_t* out, int32_t size)
{
    if (socket->m_type == eSocketType_ws || socket->m_type == eSocketType_wss)
    {
        if (socket->m_webSocketClient == nullptr) return 0;
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        bool text = false;
        if (socket->m_webSocketClient->ReceiveMessage(&bytes, &length, &text) == 0)
            return socket->m_webSocketClient->IsClosed() ? 0 : 1;
        if (length != size) return 0;
        std::memcpy(out, bytes, static_cast<size_t>(size));
        return 2;
    }
    if (socket->BytesAvailable() < size) return 1;
    return socket->Recv(out, size, 0) == size ? 2 : 0;
}
} // namespace

int32_t ProcessQFSHandshakeData1(kqSocket* socket)
{
    uint8_t greeting[NET_HANDSHAKE_GREETING_SIZE];
    const int32_t r = kqSocketReadHandshakeBytes(socket, greeting, NET_HANDSHAKE_GREETING_SIZE);
    if (r != 2) return r;
    // The greeting's 17 characters and its zero byte.
    if (std::memcmp(greeting, NET_HANDSHAKE_GREETING, NET_HANDSHAKE_GREETING_SIZE) != 0) return 0;
    const SocketHandshakeWords& words = Socket_HandshakeWords();
    uint8_t login[NET_HANDSHAKE_LOGIN_SIZE];
    Socket_PutWord(login, words.login1);
    Socket_PutWord(login + 4, words.login2);
    Socket_PutWord(login + 8, NET_HANDSHAKE_LOGIN_SIZE);
    Socket_PutWord(login + 12, 0);
    if (socket->m_type == eSocketType_ws || socket->m_type == eSocketType_wss)
        socket->SendWebSocket(login, NET_HANDSHAKE_LOGIN_SIZE, false, false);
    else
        socket->Send(login, NET_HANDSHAKE_LOGIN_SIZE);
    return 2;
}

int32_t ProcessQFSHandshakeData2(kqSocket* socket)
{
    uint8_t reply[NET_HANDSHAKE_REPLY_SIZE];
    const int32_t r = kqSocketReadHandshakeBytes(socket, reply, NET_HANDSHAKE_REPLY_SIZE);
    if (r != 2) return r;
    const SocketHandshakeWords& words = Socket_HandshakeWords();
    const uint32_t w1 = Socket_GetWord(reply);
    const uint32_t w2 = Socket_GetWord(reply + 4);
    const uint32_t w3 = Socket_GetWord(reply + 8);
    if (w1 == words.reply1 && w2 == words.reply2 && w3 == NET_HANDSHAKE_REPLY_SIZE)
    {
        g_ConsoleOutput.Output("ProcessQFSHandshakeData2 returning true %d\n", socket->m_id);
        return 2;
    }
    g_ConsoleOutput.Output("ProcessQFSHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n",
                           static_cast<int32_t>(w1), static_cast<int32_t>(w2), static_cast<int32_t>(w3));
    return 0;
}

// ---- WebSocket sends and the connection logic

int32_t kqSocket::SendWebSocket(const void* bytes, int32_t length, bool framed, bool text)
{
    if (length < 0 || (bytes == nullptr && length > 0) || length > INT32_MAX - 64) return -1;
    if (m_webSocketClient == nullptr && m_owner == nullptr) return -1;
    const uint8_t* payload = static_cast<const uint8_t*>(bytes);
    int32_t payloadLength = length;
    if (framed)
    {
        if (!Reserve(m_copyBuffer, m_copyCapacity, static_cast<int64_t>(length) + NET_PACKET_HEADER_SIZE))
            return -1;
        Socket_PutWord(m_copyBuffer, NET_PACKET_MAGIC);
        Socket_PutWord(m_copyBuffer + 4, NET_PACKET_HEADER_SIZE);
        Socket_PutWord(m_copyBuffer + 8, static_cast<uint32_t>(length));
        if (length > 0)
            std::memcpy(m_copyBuffer + NET_PACKET_HEADER_SIZE, bytes, static_cast<size_t>(length));
        payload = m_copyBuffer;
        payloadLength = length + NET_PACKET_HEADER_SIZE;
    }
    if (m_webSocketClient != nullptr)
    {
        m_webSocketClient->SendMessage(payload, payloadLength, text);
        return length;
    }
    size_t size = 0;
    WebSocket_BuildFrame(nullptr, size, payload, static_cast<size_t>(payloadLength), false, text);
    if (size > static_cast<size_t>(INT32_MAX) || !ReserveSendBuffer(static_cast<int32_t>(size))) return -1;
    WebSocket_BuildFrame(m_sendBuffer, size, payload, static_cast<size_t>(payloadLength), false, text);
    return Send(m_sendBuffer, static_cast<int32_t>(size)) == static_cast<int32_t>(size) ? length : -1;
}

bool kqSocket::CreateWebSocketClient()
{
    if (m_url == nullptr) return false;
    DeleteWebSocketClient();
    RawWebSocketClientStream* stream = nullptr;
    if (m_url->secure != 0)
        stream = new RawWebSocketClientSSLStream(this, m_url->host);
    else
        stream = new RawWebSocketClientPlainStream(this);
    m_webSocketClient = new RawWebSocketClient(m_id, *m_url, stream, m_webSocketProtocol);
    m_webSocketConnecting = true;
    return true;
}

int32_t kqSocket::ConnectPoll(int* error)
{
    SocketSet waiting;
    if (!waiting.Add(this, false, true, false))
    {
        if (error != nullptr) *error = EBADF;
        return -1;
    }
    const int32_t ready = waiting.Wait(0);
    if (ready == 0) return 0;
    int pending = ready < 0 ? errno : 0;
    if (ready > 0)
    {
        socklen_t size = sizeof(pending);
        if (getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) pending = errno;
    }
    if (error != nullptr) *error = pending;
    return pending == 0 ? 1 : -1;
}

int32_t ConnectWrap(kqSocket* socket, const char* url, int32_t port, bool handshake)
{
    const bool webSocket = socket->m_type == eSocketType_ws || socket->m_type == eSocketType_wss;
    const char* host = url;
    if (webSocket)
    {
        WebSocketURL parsed;
        try
        {
            parsed = WebSocketURL_Parse(url, socket->m_type == eSocketType_wss);
        }
        catch (const std::exception&)
        {
            g_ConsoleOutput.Output("Unable to parse WebSocket URL '%s'\n", url != nullptr ? url : "");
            return -1;
        }
        if (socket->m_type == eSocketType_wss && parsed.secure == 0)
        {
            g_ConsoleOutput.Output(
                "Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n", url);
            parsed.secure = 1;
            if (parsed.port == 80) parsed.port = 443;
        }
        if (port != 0) parsed.port = port;
        socket->DeleteWebSocketClient();
        delete socket->m_url;
        socket->m_url = new WebSocketURL(parsed);
        host = socket->m_url->host.c_str();
        port = socket->m_url->port;
    }
    socket->m_handshakeRequested = handshake;
    socket->m_handshakeRequested2 = handshake;
    socket->m_connectStart = Timing_GetTime();
    int32_t r = socket->Connect(host, port);
    if (r != 0)
    {
        if (r > 0) r = -1;
        g_ConsoleOutput.Output("Socket ConnectWrap failed error:%d\n", r);
        return r;
    }
    // Connect records its own start for asynchronous connects; the whole connect counts from here.
    socket->m_connectStart = Timing_GetTime();
    if (g_network_async_connect != 0)
    {
        g_ConsoleOutput.Output("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n",
                               handshake ? 1 : 0, socket->m_id);
        return 0;
    }
    if (webSocket)
    {
        socket->CreateWebSocketClient();
        g_ConsoleOutput.Output("Socket(%d): Waiting for synchronous connection to %s to complete...\n",
                               socket->m_id, socket->m_url->host.c_str());
        const int64_t until = socket->m_connectStart + static_cast<int64_t>(g_network_connect_timeout) * 1000;
        int32_t state = 0;
        while (state == 0 && Timing_GetTime() < until)
        {
            state = socket->m_webSocketClient->WaitForHandshake(50);
            // Servers of this process keep being served while the connect waits.
            Network_ProcessServers();
        }
        socket->m_webSocketConnecting = false;
        if (state != 1)
        {
            socket->DeleteWebSocketClient();
            socket->Close();
            return -1;
        }
    }
    if (handshake)
    {
        socket->m_handshakeState = 0;
        int32_t state = NET_HANDSHAKE_IN_PROGRESS;
        for (bool first = true; state == NET_HANDSHAKE_IN_PROGRESS; first = false)
        {
            // The first steps run at once; later ones give the peer a moment between attempts.
            if (!first)
            {
                pollfd p{socket->m_descriptor, POLLIN, 0};
                poll(&p, 1, 1);
                Network_ProcessServers();
            }
            state = ProcessQFSHandshake(socket);
        }
        if (state == NET_HANDSHAKE_FAILED)
        {
            socket->DeleteWebSocketClient();
            socket->Close();
            return -1;
        }
    }
    g_ConsoleOutput.Output("Socket(%d): Synchronous connection completed\n", socket->m_descriptor);
    return 0;
}

void kqSocket::FinishConnectStep(bool succeeded)
{
    Network_PostConnectResult(m_id, succeeded);
}

void kqSocket::StartGreetingOrSucceed()
{
    if (m_handshakeRequested)
    {
        m_handshakeState = 0;
        m_handshakePending = true;
    }
    else
        FinishConnectStep(true);
}

void kqSocket::UpdateConnect()
{
    const int64_t now = Timing_GetTime();
    const bool timedOut = (now - m_connectStart) / 1000 > g_network_connect_timeout;
    if (m_connectPending)
    {
        int error = 0;
        const int32_t polled = ConnectPoll(&error);
        if (polled == 0)
        {
            if (timedOut)
            {
                g_ConsoleOutput.Output("Socket(%d): Socket connection timed out (start=%lld, now=%lld)\n",
                                       m_id, static_cast<long long>(m_connectStart),
                                       static_cast<long long>(now));
                m_connectPending = false;
                Close();
                FinishConnectStep(false);
            }
        }
        else if (polled < 0)
        {
            g_ConsoleOutput.Output("Socket(%d): Connection failed: %s\n", m_id, std::strerror(error));
            m_connectPending = false;
            Close();
            FinishConnectStep(false);
        }
        else
        {
            m_connectPending = false;
            if (m_type == eSocketType_ws || m_type == eSocketType_wss)
            {
                if (!CreateWebSocketClient())
                {
                    Close();
                    FinishConnectStep(false);
                }
            }
            else
                StartGreetingOrSucceed();
        }
    }
    if (m_webSocketConnecting)
    {
        const int32_t r = m_webSocketClient != nullptr ? m_webSocketClient->ProcessHandshake() : 2;
        if (r == 0 && timedOut)
            g_ConsoleOutput.Output("Socket(%d): WebSocket connection timed out (start=%lld, now=%lld)\n",
                                   m_id, static_cast<long long>(m_connectStart), static_cast<long long>(now));
        if (r == 2 || (r == 0 && timedOut))
        {
            DeleteWebSocketClient();
            m_webSocketConnecting = false;
            FinishConnectStep(false);
        }
        else if (r == 1)
        {
            m_webSocketConnecting = false;
            StartGreetingOrSucceed();
        }
    }
    if (m_handshakePending)
    {
        const int32_t r = ProcessQFSHandshake(this);
        if (r == NET_HANDSHAKE_DONE)
        {
            m_handshakePending = false;
            FinishConnectStep(true);
        }
        else if (r == NET_HANDSHAKE_FAILED)
        {
            DeleteWebSocketClient();
            Close();
            m_handshakePending = false;
            FinishConnectStep(false);
        }
    }
}

// ---- the receive paths

void kqSocket::DeliverPacket(int32_t length, const uint8_t* bytes, int32_t messageType)
{
    if (length < 0 || (bytes == nullptr && length > 0)) return;
    if (Socket_NetworkDebug())
    {
        g_ConsoleOutput.Output("RCV : ");
        Socket_HexDump(nullptr, bytes, length);
    }
    Network_PostDataBytes(m_id, bytes, length, messageType);
}

bool kqSocket::ReadWebSocketMessages()
{
    if (m_webSocketClient == nullptr) return false;
    const uint8_t* message = nullptr;
    int32_t messageLength = 0;
    bool text = false;
    while (m_webSocketClient != nullptr &&
           m_webSocketClient->ReceiveMessage(&message, &messageLength, &text) == 1)
    {
        const uint8_t* begin = message;
        const uint8_t* end = message + messageLength;
        const uint8_t* packet = nullptr;
        int32_t length = 0;
        // One packet per message: bytes after it are not looked at, and nothing is kept for later.
        const bool found = UnpackQFS(this, begin, end, &packet, &length);
        m_partialLength = 0;
        if (found)
            DeliverPacket(length, packet, text ? NETWORK_MESSAGE_TEXT : NETWORK_MESSAGE_BINARY);
        else
            g_ConsoleOutput.Output("Got a WebSocket message, but UnpackQFS() didn't like it, dropping!\n");
    }
    return true;
}

void kqSocket::SendWebSocketClose(uint16_t code)
{
    const uint8_t payload[2] = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
    uint8_t frame[8];
    size_t size = sizeof(frame);
    if (WebSocket_BuildFrameOp(frame, size, 8, payload, sizeof(payload), false))
        Send(frame, static_cast<int32_t>(size));
}

int32_t kqSocket::ParseWebSocketFrames(const uint8_t*& begin, const uint8_t* end, const uint8_t** message,
                                       int32_t* length, bool* isText)
{
    const uint64_t cap = static_cast<uint64_t>(Socket_MaxPacketSize()) + NET_PACKET_HEADER_SIZE;
    while (begin < end)
    {
        const uint64_t held = static_cast<uint64_t>(end - begin);
        if (held < 2) return 0;
        const uint8_t b0 = begin[0];
        const uint8_t b1 = begin[1];
        const int32_t opcode = b0 & 0x0f;
        const bool fin = (b0 & 0x80) != 0;
        const bool masked = (b1 & 0x80) != 0;
        uint64_t header = 2;
        uint64_t size = b1 & 0x7f;
        if (size == 126)
        {
            if (held < 4) return 0;
            size = static_cast<uint64_t>(begin[2]) << 8 | begin[3];
            header = 4;
        }
        else if (size == 127)
        {
            if (held < 10) return 0;
            size = 0;
            for (int i = 0; i < 8; ++i)
                size = size << 8 | begin[2 + i];
            header = 10;
        }
        if (!masked)
        {
            g_ConsoleOutput.Output("Socket(%d): Unmasked WebSocket frame from a client, closing.\n", m_id);
            SendWebSocketClose(1002);
            return -1;
        }
        if (size > cap || (opcode >= 8 && size > 125))
        {
            g_ConsoleOutput.Output("Socket(%d): WebSocket frame of %llu bytes is too big, closing.\n", m_id,
                                   static_cast<unsigned long long>(size));
            SendWebSocketClose(opcode >= 8 ? 1002 : 1009);
            return -1;
        }
        const uint8_t* key = begin + header;
        header += 4;
        if (held < header + size) return 0;
        const uint8_t* payload = begin + header;
        auto unmaskInto = [&](uint8_t* out)
        {
            for (uint64_t i = 0; i < size; ++i)
                out[i] = payload[i] ^ key[i % 4];
        };
        const uint8_t* next = begin + header + size;
        switch (opcode)
        {
            case 0:
            case 1:
            case 2:
            {
                if (opcode != 0)
                {
                    m_messageIsText = opcode == 1;
                    m_messageLength = 0;
                }
                const uint64_t total = static_cast<uint64_t>(m_messageLength) + size;
                if (total > cap)
                {
                    g_ConsoleOutput.Output("Socket(%d): WebSocket message of %llu bytes is too big, closing.\n",
                                           m_id, static_cast<unsigned long long>(total));
                    SendWebSocketClose(1009);
                    return -1;
                }
                if (!Reserve(m_message, m_messageCapacity, total > 0 ? static_cast<int64_t>(total) : 1))
                {
                    SendWebSocketClose(1009);
                    return -1;
                }
                unmaskInto(m_message + m_messageLength);
                m_messageLength = static_cast<int32_t>(total);
                begin = next;
                if (fin)
                {
                    *message = m_message;
                    *length = m_messageLength;
                    *isText = m_messageIsText;
                    m_messageLength = 0;
                    return 1;
                }
                break;
            }
            case 8:
            {
                uint8_t body[125];
                unmaskInto(body);
                if (size < 2)
                {
                    g_ConsoleOutput.Output("Socket(%d): Connection closed, no error.\n", m_id);
                    SendWebSocketClose(1000);
                }
                else
                {
                    const int32_t code = body[0] << 8 | body[1];
                    g_ConsoleOutput.Output("Socket(%d): Connection closed, error code %d.\n", m_id, code);
                    SendWebSocketClose(static_cast<uint16_t>(code));
                }
                begin = end;
                return -1;
            }
            case 9:
            {
                uint8_t body[125];
                unmaskInto(body);
                uint8_t frame[131];
                size_t frameSize = sizeof(frame);
                if (WebSocket_BuildFrameOp(frame, frameSize, 10, body, static_cast<size_t>(size), false))
                    Send(frame, static_cast<int32_t>(frameSize));
                begin = next;
                break;
            }
            case 10:
                begin = next;
                break;
            default:
                g_ConsoleOutput.Output("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n",
                                       m_id, opcode, b0, static_cast<int32_t>(end - begin));
                begin = end;
                return 0;
        }
    }
    return 0;
}

int32_t kqSocket::ReceiveWaiting()
{
    return ReceiveWaitingInto(m_recvBuffer, m_recvCapacity);
}

int32_t kqSocket::ReceiveWaitingInto(uint8_t*& buffer, int32_t& capacity)
{
    if (m_recvBuffer == nullptr || m_descriptor < 0) return 0;
    // One read into the whole free buffer takes every waiting byte that fits; only a read that
    // filled it asks how many more wait, and the buffer grows by the shortfall plus the step.
    int32_t held = 0;
    while (true)
    {
        if (held == capacity)
        {
            const int32_t waiting = BytesAvailable();
            if (waiting < 1) break;
            const int64_t grown = static_cast<int64_t>(capacity) + waiting + SOCKET_STREAM_GROW;
            if (!Reserve(buffer, capacity, grown)) break;
        }
        // Never waits, whatever the descriptor's mode: the poll reads client sockets every frame.
        const int32_t got = Recv(buffer + held, capacity - held, MSG_DONTWAIT);
        if (got <= 0) break;
        held += got;
        if (held < capacity) break;
    }
    return held;
}

bool kqSocket::ReadServerClient(kqServer* server)
{
    // A logged-in client's packets all become data events during the read (a packet not whole is
    // kept apart), so it reads into its server's client read buffer, made no smaller than its own.
    const bool posts =
        m_type != eSocketType_ws && m_state == eSocketState_data && !m_debuggerLink && !Socket_NetworkDebug();
    const bool shared =
        posts && (server->m_clientReadCapacity >= m_recvCapacity ||
                  Reserve(server->m_clientReadBuffer, server->m_clientReadCapacity, m_recvCapacity));
    const int32_t held = shared ? ReceiveWaitingInto(server->m_clientReadBuffer, server->m_clientReadCapacity)
                                : ReceiveWaiting();
    if (held == 0) return false;
    if (m_type != eSocketType_ws)
    {
        const uint8_t* begin = shared ? server->m_clientReadBuffer : m_recvBuffer;
        const uint8_t* end = begin + held;
        const uint8_t* packet = nullptr;
        int32_t length = 0;
        if (posts)
        {
            // Every packet of a logged-in client is a data event, which changes neither the client's
            // state nor its slot: the slot's values are read once for them all.
            NetworkDataPoster poster(m_id);
            if (m_partialLength == 0 && Socket_IsStreamKind(m_type) && !m_raw)
            {
                // The usual read: whole framed packets back to back, cut here as UnpackQFS cuts them.
                // Anything else (another header, a size past the maximum, a packet not whole) is
                // left to it from there.
                begin = poster.PostFramed(begin, end, static_cast<uint64_t>(Socket_MaxPacketSize()));
            }
            while (m_descriptor >= 0 && UnpackQFS(this, begin, end, &packet, &length))
                poster.Post(packet, length, NETWORK_MESSAGE_NONE);
            return m_descriptor >= 0;
        }
        while (m_descriptor >= 0 && UnpackQFS(this, begin, end, &packet, &length))
            if (!server->HandlePacket(this, packet, length, NETWORK_MESSAGE_NONE)) return true;
        return m_descriptor >= 0;
    }
    // WebSocket clients: the kept bytes (an unfinished request or frame) come first.
    const int64_t joined = static_cast<int64_t>(m_partialWebSocketLength) + held;
    if (!Reserve(m_partialWebSocket, m_partialWebSocketCapacity, joined)) return false;
    std::memcpy(m_partialWebSocket + m_partialWebSocketLength, m_recvBuffer, static_cast<size_t>(held));
    m_partialWebSocketLength = static_cast<int32_t>(joined);
    if (m_state == eSocketState_upgrade)
    {
        const UpgradeParseResult parsed = WebSocketUpgrade_Parse(m_partialWebSocket, m_partialWebSocketLength);
        if (parsed.status == eUpgradeParse_more) return true;
        if (!server->UpgradeWebSocket(this, m_partialWebSocket, m_partialWebSocketLength)) return true;
        // Bytes after the request are the first frames.
        m_partialWebSocketLength -= parsed.consumed;
        std::memmove(m_partialWebSocket, m_partialWebSocket + parsed.consumed,
                     static_cast<size_t>(m_partialWebSocketLength));
    }
    const uint8_t* begin = m_partialWebSocket;
    const uint8_t* end = m_partialWebSocket + m_partialWebSocketLength;
    while (true)
    {
        const uint8_t* message = nullptr;
        int32_t messageLength = 0;
        bool text = false;
        const int32_t r = ParseWebSocketFrames(begin, end, &message, &messageLength, &text);
        if (r < 0)
        {
            m_partialWebSocketLength = 0;
            return false;
        }
        if (r == 0) break;
        // One packet per message, as a WebSocket client reads them.
        const uint8_t* at = message;
        const uint8_t* stop = message + messageLength;
        const uint8_t* packet = nullptr;
        int32_t length = 0;
        const int32_t messageType = text ? NETWORK_MESSAGE_TEXT : NETWORK_MESSAGE_BINARY;
        const bool found = UnpackQFS(this, at, stop, &packet, &length);
        m_partialLength = 0;
        if (m_descriptor < 0) return false;
        if (!found) continue;
        // The kept frames move to the front first: the handler may free this socket.
        const int32_t left = static_cast<int32_t>(end - begin);
        const int32_t offset = static_cast<int32_t>(begin - m_partialWebSocket);
        if (!server->HandlePacket(this, packet, length, messageType)) return true;
        begin = m_partialWebSocket + offset;
        end = begin + left;
    }
    const int32_t left = static_cast<int32_t>(end - begin);
    std::memmove(m_partialWebSocket, begin, static_cast<size_t>(left));
    m_partialWebSocketLength = left;
    return true;
}

bool kqSocket::ReadStream(kqServer* server)
{
    // Clients of a server are read by their server only.
    if (m_owner != nullptr) return server == m_owner ? ReadServerClient(server) : false;
    if (server != nullptr) return false;
    if (m_type == eSocketType_ws || m_type == eSocketType_wss) return ReadWebSocketMessages();
    const int32_t held = ReceiveWaiting();
    if (held == 0) return false;
    const uint8_t* begin = m_recvBuffer;
    const uint8_t* end = m_recvBuffer + held;
    const uint8_t* packet = nullptr;
    int32_t length = 0;
    if (!Socket_NetworkDebug())
    {
        // The slot's values are read once for every packet of the read.
        NetworkDataPoster poster(m_id);
        while (m_descriptor >= 0 && UnpackQFS(this, begin, end, &packet, &length))
            poster.Post(packet, length, NETWORK_MESSAGE_NONE);
        return true;
    }
    while (m_descriptor >= 0 && UnpackQFS(this, begin, end, &packet, &length))
        DeliverPacket(length, packet, NETWORK_MESSAGE_NONE);
    return true;
}

void kqSocket::ReadDatagrams()
{
    for (int32_t waiting = BytesAvailable(); waiting > 0; waiting = BytesAvailable())
    {
        while (waiting > m_recvCapacity)
            if (!Reserve(m_recvBuffer, m_recvCapacity,
                         static_cast<int64_t>(m_recvCapacity) + SOCKET_DATAGRAM_GROW))
                return;
        const char* from = nullptr;
        int32_t fromPort = 0;
        const int32_t got = RecvFrom(m_recvBuffer, m_recvCapacity, 0, &from, &fromPort);
        if (got < 0) return;
        std::snprintf(m_address, sizeof(m_address), "%s", from != nullptr ? from : "");
        m_port = fromPort;
        const uint8_t* payload = m_recvBuffer;
        int32_t payloadLength = got;
        if (m_reliableUDP)
        {
            payload = ReliableUDP_Receive(m_id, m_recvBuffer, got, m_address, m_port, &payloadLength);
            if (payload == nullptr) continue;
        }
        const uint8_t* begin = payload;
        const uint8_t* end = payload + payloadLength;
        const uint8_t* packet = nullptr;
        int32_t length = 0;
        if (UnpackQFS(this, begin, end, &packet, &length))
            DeliverPacket(length, packet, NETWORK_MESSAGE_NONE);
        else
            g_ConsoleOutput.Output("Got a UDP packet, but UnpackQFS() didn't like it, dropping!\n");
    }
}
