// The thin layer over the platform's BSD sockets: the connect settings and the last error, select
// sets of at most 64 sockets, name resolution into dual-stack IPv6 addresses, address texts, the
// set of IPv6 multicast interfaces, the network dumps and the network status. Every platform
// failure is printed on the console and reported through a result; nothing here raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <sys/select.h>

#include <netinet/in.h>

class ConsoleOutput;
class kqSocket;
struct addrinfo;
struct sockaddr;

// Blocking connects, WebSocket, TLS and greeting handshakes wait this long (milliseconds).
extern int32_t g_network_connect_timeout;
// When set, connects return at once and finish in later frames.
extern uint8_t g_network_async_connect;
// 0, the magnitude of the last name-resolution error, -1, -5 or -6.
extern int32_t g_socket_last_error;

constexpr int32_t SOCKET_CONNECT_TIMEOUT_DEFAULT = 50000;
// The members a select set holds, and the descriptor bound of the platform's sets.
constexpr int32_t SOCKETSET_MAX_MEMBERS = 64;
constexpr int32_t SOCKETSET_MAX_DESCRIPTOR = 1024;
// The longest address text of a socket.
constexpr size_t SOCKET_ADDRESS_TEXT_SIZE = 64;

// The 32-bit words of the socket wire formats (framing header, reliable-UDP header), little-endian.
inline void Socket_PutWord(uint8_t* at, uint32_t word)
{
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
}
inline uint32_t Socket_GetWord(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// The largest framed packet, WebSocket frame or WebSocket message a connection accepts (bytes); a
// larger one closes the connection.
constexpr int64_t SOCKET_MAX_PACKET_SIZE_DEFAULT = 16 * 1024 * 1024;
// The words of the greeting handshake's login (client to server) and reply (server to client) that
// tell each side its peer is an engine socket; both sides must use the same.
struct SocketHandshakeWords
{
    uint32_t login1;
    uint32_t login2;
    uint32_t reply1;
    uint32_t reply2;
};
constexpr SocketHandshakeWords SOCKET_HANDSHAKE_WORDS_DEFAULT{0x51460a01u, 0x6c6f6769u, 0x51460a02u,
                                                              0x7265706cu};

// The maximum packet size (1 byte to 2^31 - 65 bytes; kept within that) and the handshake words.
void Socket_SetMaxPacketSize(int64_t bytes);
int64_t Socket_MaxPacketSize();
void Socket_SetHandshakeWords(const SocketHandshakeWords& words);
const SocketHandshakeWords& Socket_HandshakeWords();

// The connect time-out (milliseconds; 0 or more) and the asynchronous-connect switch.
void Socket_SetConnectTimeout(int32_t milliseconds);
void Socket_SetAsyncConnect(bool async);

// The address that servers and bound sockets take: the IPv6 wildcard "::" unless set (a numeric
// IPv4 or IPv6 address; IPv4 is used as its IPv4-mapped IPv6 form). False, with the setting kept,
// for a text that is not a numeric address; null sets the wildcard back.
bool Socket_SetBindAddress(const char* numericAddress);
// The bind address with the port (host order) as a dual-stack IPv6 socket address.
sockaddr_in6 Socket_BindAddress(int32_t port);
// Every setting of this layer back to its start-up value (time-out, async switch, bind address,
// maximum packet size, handshake words,
// the resolver, the interface set and its rebuild time, the last error); the installed network
// query stays.
void Socket_ResetSettings();

// The name resolver: getaddrinfo and freeaddrinfo unless replaced (tests give their own, so that no
// name ever reaches a real resolver). The resolver returns getaddrinfo's codes.
struct SocketResolver
{
    int (*resolve)(const char* host, const char* service, const addrinfo* hints, addrinfo** result);
    void (*release)(addrinfo* result);
};
// Null sets the platform's resolver back.
void Socket_SetResolver(const SocketResolver* resolver);

// The host as a dual-stack IPv6 address (port 0): the loopback name becomes "127.0.0.1", the first
// IPv6 result is taken, else the first IPv4 result as its IPv4-mapped form. A failed lookup, or a
// name with neither kind of address, prints "getaddrinfo(%s) - failed with error %d (%s)\n", sets
// g_socket_last_error (a positive code) and gives none.
std::optional<sockaddr_in6> Socket_Resolve(const char* host);
// The numeric text of the host's address (IPv4-mapped addresses as IPv4) into `text`; false when the
// host does not resolve.
bool Socket_ResolveToString(const char* host, char* text, size_t size);
// The text of an IPv4 or IPv6 address: IPv4-mapped IPv6 as a.b.c.d, a link-local IPv6 address with
// "%<scope id>" after it. Anything else (or a text that does not fit) gives "" and false.
bool Socket_AddressToString(const sockaddr* address, char* text, size_t size);

// The indices of the interfaces that carry the multicast flag and an IPv6 address, each once; a
// failing enumeration prints "getifaddrs: %s\n" and gives an empty set.
std::set<uint32_t> Socket_GetMulticastInterfaces();
// Replaces the process-wide interface set.
void Socket_RefreshInterfaces(const std::set<uint32_t>& interfaces);
// Rebuilds the set from the interfaces when the wall clock has reached the next rebuild time, then
// sets that time 5 seconds ahead; true when it rebuilt.
bool Socket_RefreshInterfacesTimed();
const std::set<uint32_t>& Socket_GetInterfaceSet();
// Builds the interface set from the interfaces on the first networking use only.
void Socket_EnsureInterfaces();

// Rows of 16 bytes: "%08x :: ", " %02x" per byte, "\t", " %c" per byte (letters and digits as they
// are, every other byte as '.'), "\n". Null log: the engine console.
void Socket_HexDump(ConsoleOutput* log, const uint8_t* bytes, int32_t length);
// Whether the -networkdebug switch asks for the "RCV : " and "WRI : " dumps.
bool Socket_NetworkDebug();

// 2 when the platform reports the internet reachable, else 0. The platform layer installs its
// reachability query; without one the network counts as not connected.
int32_t Socket_IsNetworkConnected();
void Socket_SetNetworkQuery(bool (*isInternetAvailable)());

// A select set of at most 64 sockets whose descriptors are below 1024.
class SocketSet
{
  public:
    SocketSet();
    // False (nothing changes) when the set holds 64 sockets already, the socket has no descriptor
    // or its descriptor is 1024 or more; otherwise marks it in each chosen set and appends it.
    bool Add(kqSocket* socket, bool read, bool write, bool error);
    // Unmarks the socket in every set and moves the last socket into its place; false when it was
    // not a member.
    bool Remove(kqSocket* socket);
    // select over the marked sets, for `milliseconds` (negative: no limit); select's value.
    int32_t Wait(int32_t milliseconds);
    // True when the index is a member and the last Wait reported it readable (writable, in error).
    bool IsReadable(int32_t index) const;
    bool IsWritable(int32_t index) const;
    bool IsError(int32_t index) const;
    bool Contains(const kqSocket* socket) const;
    int32_t Count() const { return m_count; }
    kqSocket* Get(int32_t index) const { return index >= 0 && index < m_count ? m_sockets[index] : nullptr; }

  private:
    fd_set m_read;
    fd_set m_write;
    fd_set m_error;
    fd_set m_readReady;
    fd_set m_writeReady;
    fd_set m_errorReady;
    int32_t m_readCount = 0;
    int32_t m_writeCount = 0;
    int32_t m_errorCount = 0;
    kqSocket* m_sockets[SOCKETSET_MAX_MEMBERS] = {};
    int32_t m_descriptors[SOCKETSET_MAX_MEMBERS] = {};
    int32_t m_count = 0;
};
