/*
 * Keeps the process-wide socket settings in one record and turns host names, numeric texts and
 * interface lists into the dual-stack IPv6 forms the socket classes use. Names pass through a
 * replaceable resolver and come back as an IPv6 address with port 0; an IPv4 result is rewritten
 * to its mapped form on the way. The multicast interface set is built once on demand and refreshed
 * by a timed call. SocketSet wraps select: sockets join with the conditions to watch, Wait copies
 * the marks and lets the system reduce the copies, and the query methods then read those copies by
 * member index.
 */
#include "Networking/Sockets/kqSocketM.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>

#include "Networking/kqSocket.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_CommandLine.h"

int32_t g_network_connect_timeout = SOCKET_CONNECT_TIMEOUT_DEFAULT;
uint8_t g_network_async_connect = 0;
int32_t g_socket_last_error = 0;

namespace
{
int SocketPlatformResolve(const char* host, const char* service, const addrinfo* hints, addrinfo** result)
{
    return getaddrinfo(host, service, hints, result);
}

void SocketPlatformRelease(addrinfo* result)
{
    freeaddrinfo(result);
}

// Being constexpr, this table is ready before any dynamic initialiser runs, so g_socketLayer can
// copy it during its own construction.
constexpr SocketResolver kSocketPlatformResolver{SocketPlatformResolve, SocketPlatformRelease};
// How often the interface set is rebuilt (wall-clock seconds).
constexpr time_t kSocketInterfaceRefreshSeconds = 5;

// The member initialisers are the start-up values, and Socket_ResetSettings assigns a fresh
// instance, so a field added here is reset without further code.
struct SocketLayerState
{
    SocketResolver resolver = kSocketPlatformResolver;
    in6_addr bindAddress = in6addr_any;
    std::set<uint32_t> interfaces;
    // Zero lies before any present wall-clock time, so the first timed refresh rebuilds the set at
    // once.
    time_t nextInterfaceRefresh = 0;
    // Kept apart from the set's size because a machine with no multicast interface has a valid
    // empty set that must not be rebuilt on each use.
    bool interfacesBuilt = false;
    int64_t maxPacketSize = SOCKET_MAX_PACKET_SIZE_DEFAULT;
    SocketHandshakeWords handshakeWords = SOCKET_HANDSHAKE_WORDS_DEFAULT;
};
SocketLayerState g_socketLayer;
// Apart from the state above: installed at start-up, constant-initialised so that no static
// initialiser runs after the installation, and kept by Socket_ResetSettings.
bool (*g_socketNetworkQuery)() = nullptr;

void SocketPrintResolveFailure(const char* host, int code)
{
    // Linux's resolver codes are negative; the layer reports their magnitude, a positive code.
    const int32_t positive = code < 0 ? -code : code;
    // The message text is looked up with the code as the resolver gave it, while the number
    // printed and stored is the magnitude: -2 is reported as 2.
    g_ConsoleOutput.Output("getaddrinfo(%s) - failed with error %d (%s)\n", host, positive,
                           gai_strerror(code));
    g_socket_last_error = positive;
}
} // namespace

void Socket_SetConnectTimeout(int32_t milliseconds)
{
    g_network_connect_timeout = milliseconds < 0 ? 0 : milliseconds;
}

void Socket_SetAsyncConnect(bool async)
{
    g_network_async_connect = async ? 1 : 0;
}

void Socket_SetMaxPacketSize(int64_t bytes)
{
    // Packets are held in 32-bit sized blocks with their header.
    constexpr int64_t kLargest = INT32_MAX - 64;
    // Out-of-range values are pulled to the nearest bound instead of refused: 0 becomes 1, and
    // 3000000000 becomes 2147483583.
    g_socketLayer.maxPacketSize = bytes < 1 ? 1 : bytes > kLargest ? kLargest : bytes;
}

int64_t Socket_MaxPacketSize()
{
    return g_socketLayer.maxPacketSize;
}

void Socket_SetHandshakeWords(const SocketHandshakeWords& words)
{
    g_socketLayer.handshakeWords = words;
}

const SocketHandshakeWords& Socket_HandshakeWords()
{
    return g_socketLayer.handshakeWords;
}

bool Socket_SetBindAddress(const char* numericAddress)
{
    if (numericAddress == nullptr)
    {
        g_socketLayer.bindAddress = in6addr_any;
        return true;
    }
    // Both forms are parsed into locals, so a text that is neither leaves the stored address
    // untouched.
    in6_addr v6{};
    in_addr v4{};
    if (inet_pton(AF_INET6, numericAddress, &v6) == 1)
    {
        g_socketLayer.bindAddress = v6;
        return true;
    }
    if (inet_pton(AF_INET, numericAddress, &v4) != 1) return false;
    in6_addr mapped{};
    mapped.s6_addr[10] = 0xff;
    mapped.s6_addr[11] = 0xff;
    std::memcpy(&mapped.s6_addr[12], &v4, 4);
    g_socketLayer.bindAddress = mapped;
    return true;
}

sockaddr_in6 Socket_BindAddress(int32_t port)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = g_socketLayer.bindAddress;
    // The cast keeps the low 16 bits of the port, and port 0 leaves the choice to the system when
    // the address is bound.
    address.sin6_port = htons(static_cast<uint16_t>(port));
    return address;
}

void Socket_ResetSettings()
{
    g_network_connect_timeout = SOCKET_CONNECT_TIMEOUT_DEFAULT;
    g_network_async_connect = 0;
    g_socket_last_error = 0;
    // Replacing the whole record also drops the interface set and its built flag, so the next
    // Socket_EnsureInterfaces enumerates again.
    g_socketLayer = SocketLayerState{};
}

void Socket_SetResolver(const SocketResolver* resolver)
{
    // The two function pointers are copied, so the caller's structure need not outlive the call;
    // the functions themselves must.
    g_socketLayer.resolver = resolver != nullptr ? *resolver : kSocketPlatformResolver;
}

std::optional<sockaddr_in6> Socket_Resolve(const char* host)
{
    // The comparison and the numeric parsers below need a real string, so null is replaced before
    // they run.
    if (host == nullptr) host = "";
    if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
    // A numeric address needs no resolver (the result is the same, without a lookup per send).
    sockaddr_in6 numeric{};
    numeric.sin6_family = AF_INET6;
    in_addr literal{};
    if (inet_pton(AF_INET6, host, &numeric.sin6_addr) == 1) return numeric;
    if (inet_pton(AF_INET, host, &literal) == 1)
    {
        numeric.sin6_addr.s6_addr[10] = 0xff;
        numeric.sin6_addr.s6_addr[11] = 0xff;
        std::memcpy(&numeric.sin6_addr.s6_addr[12], &literal, 4);
        return numeric;
    }
    // AI_ADDRCONFIG asks for address families that this machine has configured, and AF_UNSPEC lets
    // both IPv4 and IPv6 results come back in one lookup.
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG;
    hints.ai_family = AF_UNSPEC;
    addrinfo* results = nullptr;
    int code = g_socketLayer.resolver.resolve(host, nullptr, &hints, &results);
    if (code != 0)
    {
        SocketPrintResolveFailure(host, code);
        return std::nullopt;
    }
    const addrinfo* v6 = nullptr;
    const addrinfo* v4 = nullptr;
    for (const addrinfo* r = results; r != nullptr; r = r->ai_next)
    {
        if (r->ai_addr == nullptr) continue;
        // The length is checked because a full sockaddr_in6 is copied out below; a shorter entry
        // would be read past its end. The null tests keep the first usable result of each family.
        if (v6 == nullptr && r->ai_family == AF_INET6 && r->ai_addrlen >= sizeof(sockaddr_in6)) v6 = r;
        if (v4 == nullptr && r->ai_family == AF_INET && r->ai_addrlen >= sizeof(sockaddr_in)) v4 = r;
    }
    std::optional<sockaddr_in6> found;
    if (v6 != nullptr)
    {
        sockaddr_in6 address{};
        std::memcpy(&address, v6->ai_addr, sizeof(address));
        address.sin6_port = 0;
        found = address;
    }
    else if (v4 != nullptr)
    {
        // v4 points into the results list, so the list has to stay allocated until these bytes
        // have been read.
        const uint8_t* a =
            reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(v4->ai_addr)->sin_addr);
        char mapped[64];
        std::snprintf(mapped, sizeof(mapped), "0000:0000:0000:0000:0000:FFFF:%04x:%04x", a[0] * 256 + a[1],
                      a[2] * 256 + a[3]);
        addrinfo numericHints{};
        numericHints.ai_flags = AI_NUMERICHOST;
        numericHints.ai_family = AF_INET6;
        addrinfo* again = nullptr;
        // The mapped text goes through the same installed resolver, so a replacement must also
        // answer numeric IPv6 texts. AI_NUMERICHOST keeps the platform's resolver from making a
        // second name lookup.
        code = g_socketLayer.resolver.resolve(mapped, nullptr, &numericHints, &again);
        if (code != 0 || again == nullptr || again->ai_family != AF_INET6 ||
            again->ai_addrlen < sizeof(sockaddr_in6))
        {
            // The resolver may report success and still give no usable IPv6 entry; that case has
            // no code of its own, so the address-family error is reported.
            SocketPrintResolveFailure(mapped, code != 0 ? code : EAI_ADDRFAMILY);
        }
        else
        {
            sockaddr_in6 address{};
            std::memcpy(&address, again->ai_addr, sizeof(address));
            address.sin6_port = 0;
            found = address;
        }
        // The second list has its own release, on success and failure alike; the address was
        // copied out by value first.
        if (again != nullptr) g_socketLayer.resolver.release(again);
    }
    else
    {
        // No address that a dual-stack socket can use: an all-zero address would reach this host.
        SocketPrintResolveFailure(host, EAI_ADDRFAMILY);
    }
    if (results != nullptr) g_socketLayer.resolver.release(results);
    return found;
}

bool Socket_ResolveToString(const char* host, char* text, size_t size)
{
    if (text == nullptr || size == 0) return false;
    // Cleared before the lookup, so each failure after this point leaves an empty text rather than
    // old contents.
    text[0] = '\0';
    const std::optional<sockaddr_in6> address = Socket_Resolve(host);
    if (!address) return false;
    char buffer[SOCKET_ADDRESS_TEXT_SIZE];
    if (!Socket_AddressToString(reinterpret_cast<const sockaddr*>(&*address), buffer, sizeof(buffer)))
        return false;
    // The length must be strictly below `size` to leave room for the zero byte; a text that does
    // not fit is refused, not cut short.
    if (std::strlen(buffer) >= size) return false;
    std::memcpy(text, buffer, std::strlen(buffer) + 1);
    return true;
}

bool Socket_AddressToString(const sockaddr* address, char* text, size_t size)
{
    if (text == nullptr || size == 0) return false;
    text[0] = '\0';
    if (address == nullptr) return false;
    // The extra 16 bytes hold a percent sign and the longest 32-bit scope id, which together take
    // 11 characters.
    char buffer[INET6_ADDRSTRLEN + 16] = {};
    if (address->sa_family == AF_INET6)
    {
        const sockaddr_in6* a6 = reinterpret_cast<const sockaddr_in6*>(address);
        const uint8_t* b = a6->sin6_addr.s6_addr;
        // This test comes first because inet_ntop would write a mapped address in its IPv6
        // notation, and callers are to see plain a.b.c.d.
        if (IN6_IS_ADDR_V4MAPPED(&a6->sin6_addr))
            std::snprintf(buffer, sizeof(buffer), "%u.%u.%u.%u", b[12], b[13], b[14], b[15]);
        else
        {
            if (inet_ntop(AF_INET6, &a6->sin6_addr, buffer, INET6_ADDRSTRLEN) == nullptr) return false;
            if (IN6_IS_ADDR_LINKLOCAL(&a6->sin6_addr))
            {
                const size_t at = std::strlen(buffer);
                // The scope id tells apart equal link-local addresses on different interfaces:
                // fe80::1 on scope 3 becomes "fe80::1%3".
                std::snprintf(buffer + at, sizeof(buffer) - at, "%%%u", a6->sin6_scope_id);
            }
        }
    }
    else if (address->sa_family == AF_INET)
    {
        const uint8_t* b =
            reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
        std::snprintf(buffer, sizeof(buffer), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    }
    else
        return false;
    const size_t n = std::strlen(buffer);
    if (n >= size) return false;
    std::memcpy(text, buffer, n + 1);
    return true;
}

namespace
{
// The index of a list entry's interface when the entry is an IPv6 address of a multicast interface,
// else 0.
uint32_t Socket_MulticastIndex(const ifaddrs* entry)
{
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET6 || (entry->ifa_flags & IFF_MULTICAST) == 0)
        return 0;
    return if_nametoindex(entry->ifa_name);
}

// Makes `interfaces` the set of the interfaces that carry the multicast flag and an IPv6 address.
// The indices are gathered first and the set is rebuilt only when they differ from what it holds,
// so that the timed rebuild of an unchanged machine allocates nothing. A failing enumeration prints
// "getifaddrs: %s\n" and empties the set.
void Socket_ReadMulticastInterfaces(std::set<uint32_t>* interfaces)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
    {
        g_ConsoleOutput.Output("getifaddrs: %s\n", std::strerror(errno));
        interfaces->clear();
        return;
    }
    // Each address of an interface is a list entry of its own: an index may come more than once.
    constexpr size_t kGathered = 64;
    uint32_t gathered[kGathered];
    size_t count = 0;
    bool same = true, overflow = false;
    for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next)
    {
        const uint32_t index = Socket_MulticastIndex(i);
        if (index == 0 || std::find(gathered, gathered + count, index) != gathered + count) continue;
        if (count == kGathered)
        {
            overflow = true;
            break;
        }
        gathered[count++] = index;
        // `same` stays true while each gathered index is already in the set. Together with an
        // equal count that proves the sets equal: holding {2, 3} and gathering just 2 keeps `same`
        // true, but 1 differs from 2, so the set is rebuilt.
        if (interfaces->count(index) == 0) same = false;
    }
    if (overflow)
    {
        // More interfaces than gathered here: the set is built from the list directly.
        interfaces->clear();
        for (const ifaddrs* i = list; i != nullptr; i = i->ifa_next)
            if (const uint32_t index = Socket_MulticastIndex(i); index != 0) interfaces->insert(index);
    }
    else if (!same || count != interfaces->size())
    {
        interfaces->clear();
        interfaces->insert(gathered, gathered + count);
    }
    freeifaddrs(list);
}
} // namespace

std::set<uint32_t> Socket_GetMulticastInterfaces()
{
    std::set<uint32_t> interfaces;
    Socket_ReadMulticastInterfaces(&interfaces);
    return interfaces;
}

// The next rebuild time is left alone, so a set given here lasts until
// Socket_RefreshInterfacesTimed finds its time reached.
void Socket_RefreshInterfaces(const std::set<uint32_t>& interfaces)
{
    g_socketLayer.interfaces = interfaces;
    g_socketLayer.interfacesBuilt = true;
}

void Socket_EnsureInterfaces()
{
    if (!g_socketLayer.interfacesBuilt) Socket_RefreshInterfaces(Socket_GetMulticastInterfaces());
}

bool Socket_RefreshInterfacesTimed()
{
    const time_t now = std::time(nullptr);
    // After a rebuild at second 1000 the next time is 1005; calls at 1004 return here without
    // touching the interface list.
    if (now < g_socketLayer.nextInterfaceRefresh) return false;
    Socket_ReadMulticastInterfaces(&g_socketLayer.interfaces);
    g_socketLayer.interfacesBuilt = true;
    g_socketLayer.nextInterfaceRefresh = now + kSocketInterfaceRefreshSeconds;
    return true;
}

const std::set<uint32_t>& Socket_GetInterfaceSet()
{
    // This refers to the live set, not a copy: a refresh while a caller walks it can invalidate
    // the caller's iterators.
    return g_socketLayer.interfaces;
}

void Socket_HexDump(ConsoleOutput* log, const uint8_t* bytes, int32_t length)
{
    if (log == nullptr) log = &g_ConsoleOutput;
    if (bytes == nullptr) return;
    for (int32_t row = 0; row < length; row += 16)
    {
        // A last row may be short: 20 bytes print a row of 16 at offset 0 and a row of 4 at offset
        // 00000010, without padding.
        const int32_t n = length - row < 16 ? length - row : 16;
        // 10 + 16 * 3 + 1 + 16 * 2 + 1 characters at most.
        char line[128];
        int32_t at = std::snprintf(line, sizeof(line), "%08x :: ", row);
        for (int32_t i = 0; i < n; ++i)
            at += std::snprintf(line + at, sizeof(line) - at, " %02x", bytes[row + i]);
        at += std::snprintf(line + at, sizeof(line) - at, "\t");
        for (int32_t i = 0; i < n; ++i)
        {
            // isalnum is defined for unsigned char values and EOF, so the byte is held unsigned
            // before the test.
            const unsigned char c = bytes[row + i];
            at += std::snprintf(line + at, sizeof(line) - at, " %c", std::isalnum(c) != 0 ? c : '.');
        }
        std::snprintf(line + at, sizeof(line) - at, "\n");
        log->Output("%s", line);
    }
}

bool Socket_NetworkDebug()
{
    return g_CommandLine.networkDebug;
}

int32_t Socket_IsNetworkConnected()
{
    return g_socketNetworkQuery != nullptr && g_socketNetworkQuery() ? 2 : 0;
}

void Socket_SetNetworkQuery(bool (*isInternetAvailable)())
{
    g_socketNetworkQuery = isInternetAvailable;
}

// ---- SocketSet

SocketSet::SocketSet()
{
    FD_ZERO(&m_read);
    FD_ZERO(&m_write);
    FD_ZERO(&m_error);
    FD_ZERO(&m_readReady);
    FD_ZERO(&m_writeReady);
    FD_ZERO(&m_errorReady);
}

// Also refuses a socket that is already a member. The bounds are checked before any mark is made,
// because FD_SET with a descriptor outside the set's range writes out of bounds.
bool SocketSet::Add(kqSocket* socket, bool read, bool write, bool error)
{
    if (socket == nullptr || m_count >= SOCKETSET_MAX_MEMBERS) return false;
    const int32_t fd = socket->m_descriptor;
    if (fd < 0 || fd >= SOCKETSET_MAX_DESCRIPTOR || Contains(socket)) return false;
    auto mark = [fd](fd_set& set, fd_set& ready, int32_t& count)
    {
        // The first mark in a set empties its result copy, so nothing counts as ready there until
        // the next Wait.
        if (count++ == 0) FD_ZERO(&ready);
        FD_SET(fd, &set);
    };
    if (read) mark(m_read, m_readReady, m_readCount);
    if (write) mark(m_write, m_writeReady, m_writeCount);
    if (error) mark(m_error, m_errorReady, m_errorCount);
    m_sockets[m_count] = socket;
    m_descriptors[m_count] = fd;
    ++m_count;
    return true;
}

bool SocketSet::Remove(kqSocket* socket)
{
    for (int32_t i = 0; i < m_count; ++i)
    {
        if (m_sockets[i] != socket) continue;
        // The descriptor it joined with: the socket may have closed (or changed) its own since.
        const int32_t fd = m_descriptors[i];
        auto unmark = [fd](fd_set& set, fd_set& ready, int32_t& count)
        {
            // A socket may have joined for some of the conditions only; the counts drop just for
            // the sets that hold it, since Wait uses them to decide which sets to pass.
            if (!FD_ISSET(fd, &set)) return;
            FD_CLR(fd, &set);
            // Clearing the result as well keeps a descriptor number that the system reuses from
            // looking ready before the next Wait.
            FD_CLR(fd, &ready);
            --count;
        };
        unmark(m_read, m_readReady, m_readCount);
        unmark(m_write, m_writeReady, m_writeCount);
        unmark(m_error, m_errorReady, m_errorCount);
        --m_count;
        // Filling the gap changes the last member's index, so a loop that removes while walking
        // must look at the same index again.
        m_sockets[i] = m_sockets[m_count];
        m_descriptors[i] = m_descriptors[m_count];
        m_sockets[m_count] = nullptr;
        return true;
    }
    return false;
}

int32_t SocketSet::Wait(int32_t milliseconds)
{
    // select overwrites the sets it is given with the ready ones, so it works on copies and the
    // membership marks survive.
    m_readReady = m_read;
    m_writeReady = m_write;
    m_errorReady = m_error;
    timeval limit{};
    limit.tv_sec = milliseconds / 1000;
    // 1500 ms become 1 second and 500000 microseconds. For a negative wait the values are unused,
    // as null is passed instead.
    limit.tv_usec = (milliseconds % 1000) * 1000;
    // Only members' descriptors are marked: the system reads the sets up to the highest of them.
    int32_t highest = -1;
    for (int32_t i = 0; i < m_count; ++i)
        highest = m_descriptors[i] > highest ? m_descriptors[i] : highest;
    // The first argument is one past the highest descriptor, 0 for an empty set. After a negative
    // result the copies have no defined contents, so callers must check the result before asking
    // about readiness.
    return select(highest + 1, m_readCount > 0 ? &m_readReady : nullptr,
                  m_writeCount > 0 ? &m_writeReady : nullptr, m_errorCount > 0 ? &m_errorReady : nullptr,
                  milliseconds < 0 ? nullptr : &limit);
}

bool SocketSet::IsReadable(int32_t index) const
{
    // The index is tested before it reaches the descriptor array. It is valid only until the next
    // Remove, which may move members.
    return index >= 0 && index < m_count && m_readCount > 0 && FD_ISSET(m_descriptors[index], &m_readReady);
}

bool SocketSet::IsWritable(int32_t index) const
{
    return index >= 0 && index < m_count && m_writeCount > 0 && FD_ISSET(m_descriptors[index], &m_writeReady);
}

bool SocketSet::IsError(int32_t index) const
{
    return index >= 0 && index < m_count && m_errorCount > 0 && FD_ISSET(m_descriptors[index], &m_errorReady);
}

bool SocketSet::Contains(const kqSocket* socket) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (m_sockets[i] == socket) return true;
    return false;
}
