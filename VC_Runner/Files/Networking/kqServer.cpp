/*
 * Runs the listening side of engine sockets: Open binds the listener and puts it into a SocketSet,
 * and Process, called repeatedly, polls that set without waiting. On stream types a ready listener
 * yields a new client, which moves through upgrade and login states as needed until it reaches the
 * data state, where its packets are delivered. On datagram types the listener itself receives the
 * packets and carries the latest sender's address. HandlePacket is the state machine for both, and
 * its false result means the client has been dropped. The set, the client count and the socket
 * table must agree, so clients leave through the shared removal paths.
 */
#include "Networking/kqServer.h"

#include <cstdio>
#include <cstring>

#include <arpa/inet.h>

#include "Buffer/IBuffer.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/RawWebSocketClient.h"
#include "Networking/kqSocket.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
// The greeting: 17 characters and a zero byte.
const uint8_t* kqServerGreeting()
{
    return reinterpret_cast<const uint8_t*>(NET_HANDSHAKE_GREETING);
}

// The text of a header value from `at` to `end` with leading blanks skipped.
std::string kqServerHeaderValue(const char* at, const char* end)
{
    // Trailing blanks stay in the value: "Upgrade:  websocket" gives "websocket", whatever follows
    // it on the line included.
    while (at < end && (*at == ' ' || *at == '\t'))
        ++at;
    return std::string(at, static_cast<size_t>(end - at));
}
} // namespace

// Keeps no state between calls and parses from the start each time, so `bytes` must begin at the
// first byte of the request. A result returned before a status is set means that more bytes are
// needed.
UpgradeParseResult WebSocketUpgrade_Parse(const uint8_t* bytes, int32_t length)
{
    UpgradeParseResult result;
    if (bytes == nullptr || length < 0) length = 0;
    const char* text = reinterpret_cast<const char*>(bytes);
    if (length < 4 || std::memcmp(text, "GET", 3) != 0)
    {
        // A request still arriving may only be too short to tell.
        if (length == 0 || (length < 3 && std::memcmp(text, "GET", static_cast<size_t>(length)) == 0))
            return result;
        result.status = eUpgradeParse_failed;
        result.reason = "first packet isn't a HTTP request";
        return result;
    }
    // The request ends at the first empty line; until it has come whole, more bytes are needed.
    const char* end = text + length;
    const char* at = text;
    bool haveKey = false;
    bool haveConnection = false;
    bool haveUpgrade = false;
    bool firstLine = true;
    while (true)
    {
        const char* lineEnd = at;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        if (lineEnd == end)
        {
            // Once the cap is reached without a complete line, the request fails instead of
            // waiting for more; otherwise a peer could keep the upgrade open by sending without
            // end.
            if (length >= SERVER_UPGRADE_REQUEST_CAP)
            {
                result.status = eUpgradeParse_failed;
                result.reason = "request too long";
            }
            return result;
        }
        const char* next = lineEnd + 1;
        // A line may end in CR LF, in a lone LF or in a lone CR. A CR as the last byte received is
        // undecided, because the LF belonging to it may come with the next read.
        if (*lineEnd == '\r')
        {
            if (next == end)
            {
                if (length >= SERVER_UPGRADE_REQUEST_CAP)
                {
                    result.status = eUpgradeParse_failed;
                    result.reason = "request too long";
                }
                return result; // the LF may follow
            }
            if (*next == '\n') ++next;
        }
        if (lineEnd == at) // the blank line
        {
            // The count covers the blank line and its ending: "GET / HTTP/1.1" followed by two CR
            // LF pairs gives 14 + 2 + 2 = 18.
            result.consumed = static_cast<int32_t>(next - text);
            break;
        }
        // The request line is no header and may itself contain a colon in its path, so it is not
        // split.
        if (!firstLine)
        {
            const char* colon = static_cast<const char*>(std::memchr(at, ':', static_cast<size_t>(lineEnd - at)));
            if (colon != nullptr)
            {
                const std::string name(at, static_cast<size_t>(colon - at));
                const std::string value = kqServerHeaderValue(colon + 1, lineEnd);
                if (name == "Sec-WebSocket-Key")
                {
                    if (value.size() > static_cast<size_t>(SERVER_UPGRADE_KEY_CAP))
                    {
                        result.status = eUpgradeParse_failed;
                        result.reason = "'Sec-WebSocket-Key' is too long";
                        return result;
                    }
                    // When the header is repeated, the later key replaces the earlier one.
                    result.key = value;
                    haveKey = true;
                }
                else if (name == "Connection")
                {
                    haveConnection = true;
                    // A search rather than a comparison, because this header can list several
                    // options, as in "keep-alive, Upgrade".
                    if (value.find("Upgrade") == std::string::npos)
                    {
                        result.status = eUpgradeParse_failed;
                        result.reason = "'Connection' does not contain 'Upgrade'";
                        return result;
                    }
                }
                else if (name == "Upgrade")
                {
                    haveUpgrade = true;
                    // Only the first nine characters are compared, so text after "websocket" is
                    // accepted.
                    if (value.compare(0, 9, "websocket") != 0)
                    {
                        result.status = eUpgradeParse_failed;
                        result.reason = "'Upgrade' is not 'websocket'";
                        return result;
                    }
                }
            }
        }
        firstLine = false;
        at = next;
    }
    // Failure is assumed first, so the ok status needs all three headers. With several absent, the
    // reason names the first in this order.
    result.status = eUpgradeParse_failed;
    if (!haveKey)
        result.reason = "'Sec-WebSocket-Key' was not sent";
    else if (!haveConnection)
        result.reason = "'Connection' was not sent";
    else if (!haveUpgrade)
        result.reason = "'Upgrade' was not sent";
    else
        result.status = eUpgradeParse_ok;
    return result;
}

// Compares in the IPv6 form, so an allowed IPv4 text matches a peer whether its address arrives as
// plain IPv4 or as mapped IPv6. Ports play no part.
bool Server_DebuggerPeerAllowed(const sockaddr_storage& peer, const std::string& allowed)
{
    in6_addr mapped{};
    if (peer.ss_family == AF_INET)
    {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&peer);
        if ((ntohl(v4->sin_addr.s_addr) >> 24) == 127) return true;
        mapped.s6_addr[10] = 0xFF;
        mapped.s6_addr[11] = 0xFF;
        std::memcpy(&mapped.s6_addr[12], &v4->sin_addr, 4);
    }
    else if (peer.ss_family == AF_INET6)
    {
        mapped = reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&mapped)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&mapped) && mapped.s6_addr[12] == 127) return true;
    }
    else
        return false;
    // Without a configured address just the loopback peers accepted above pass.
    if (allowed.empty()) return false;
    sockaddr_in6 want{};
    if (!Server_ListenAddress(allowed, 0, &want)) return false;
    return std::memcmp(&want.sin6_addr, &mapped, sizeof(mapped)) == 0;
}

bool Server_ListenAddress(const std::string& text, int32_t port, sockaddr_in6* out)
{
    // Built in a local and copied out at the end, so `*out` keeps its former value when the text
    // is no numeric address.
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<uint16_t>(port));
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1)
    {
        address.sin6_addr.s6_addr[10] = 0xFF;
        address.sin6_addr.s6_addr[11] = 0xFF;
        std::memcpy(&address.sin6_addr.s6_addr[12], &v4, 4);
    }
    else if (inet_pton(AF_INET6, text.c_str(), &address.sin6_addr) != 1)
        return false;
    *out = address;
    return true;
}

kqServer::kqServer(bool raw) : m_raw(raw)
{
    // The buffer for incoming datagrams belongs to the server; ProcessDatagram may enlarge it, and
    // the destructor frees it.
    m_datagramBuffer =
        static_cast<uint8_t*>(MemoryManager::Allocate(SERVER_DATAGRAM_BUFFER_SIZE, __FILE__, __LINE__, true));
    // The first networking use builds the set of multicast interfaces.
    Socket_EnsureInterfaces();
}

kqServer::~kqServer()
{
    delete m_listener;
    m_listener = nullptr;
    // The set holds plain pointers, so deleting it frees no socket.
    delete m_socketSet;
    m_socketSet = nullptr;
    MemoryManager::Free(m_datagramBuffer);
    m_datagramBuffer = nullptr;
    MemoryManager::Free(m_clientReadBuffer);
    m_clientReadBuffer = nullptr;
}

// Returns 0 on success, -1 for a bad type, address or socket, and otherwise the failing bind or
// listen result. The new listener is stored only after every step has succeeded; until then
// m_listener is null and Process does nothing.
int32_t kqServer::Open(int32_t type, int32_t port, int32_t maxClients, bool debuggerMode)
{
    m_type = type;
    m_maxClients = maxClients;
    m_debuggerMode = debuggerMode;
    if (type > 7 || type < 0 || type == eSocketType_bluetooth) return -1;
    // The old listener goes before the new one is created, so the two never exist side by side,
    // which matters when the same port is opened again.
    delete m_listener;
    m_listener = nullptr;
    kqSocket* listener = new kqSocket(type);
    listener->m_debuggerLink = debuggerMode;
    listener->Create();
    if (listener->m_descriptor < 0)
    {
        g_ConsoleOutput.Output("Error: Can't open main server socket\n");
        delete listener;
        return -1;
    }
    // The layer-wide bind address is the default; a listen address set on this server overrides
    // it.
    sockaddr_in6 address = Socket_BindAddress(port);
    if (!m_listenAddress.empty() && !Server_ListenAddress(m_listenAddress, port, &address))
    {
        g_ConsoleOutput.Output("Error: '%s' is no numeric address to listen on\n", m_listenAddress.c_str());
        delete listener;
        return -1;
    }
    int32_t r = bind(listener->m_descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    if (r != 0)
    {
        g_ConsoleOutput.Output("cannot bind port ");
        delete listener;
        return r;
    }
    if (Socket_IsStreamKind(type))
    {
        r = listen(listener->m_descriptor, SERVER_LISTEN_BACKLOG);
        if (r != 0)
        {
            g_ConsoleOutput.Output("cannot listen on selected port");
            delete listener;
            return r;
        }
    }
    else
        listener->m_debuggerBuffer = new CBuffer(m_debuggerBufferSize, buffer_grow, 1);
    // Port 0 asks the system for one: the port actually bound is the listener's.
    if (port == 0)
    {
        sockaddr_in6 bound{};
        socklen_t length = sizeof(bound);
        // If the system cannot tell the bound port, the listener keeps 0 as its port.
        if (getsockname(listener->m_descriptor, reinterpret_cast<sockaddr*>(&bound), &length) == 0)
            port = ntohs(bound.sin6_port);
    }
    m_listener = listener;
    // Open copies the id here and SetId updates an existing listener, so the two may be called in
    // either order.
    m_listener->m_id = m_id;
    m_listener->m_port = port;
    delete m_socketSet;
    m_socketSet = new SocketSet();
    // The listener joins first and is watched for reading: on a stream type, readable means a
    // connection is waiting, on a datagram type that a packet is.
    m_socketSet->Add(m_listener, true, false, false);
    return 0;
}

void kqServer::SetId(int32_t id)
{
    m_id = id;
    if (m_listener != nullptr) m_listener->m_id = id;
}

bool kqServer::RemoveClient(kqSocket* client)
{
    // The count drops only if the set really held the client, so a second removal of the same one
    // returns false and is not counted twice.
    if (m_socketSet == nullptr || !m_socketSet->Remove(client)) return false;
    --m_clientCount;
    return true;
}

void kqServer::Process()
{
    if (m_listener == nullptr || m_socketSet == nullptr) return;
    if (Socket_IsStreamKind(m_type))
        ProcessStream();
    else
        ProcessDatagram();
}

// For a client that has neither joined the set nor taken a slot: no count or table entry needs
// undoing, and the object is deleted here directly.
void kqServer::Refuse(kqSocket* client)
{
    client->ReadPeerAddress();
    g_ConsoleOutput.Output("Client Refused: %s\n", client->m_address);
    const int32_t size = static_cast<int32_t>(std::strlen(NET_HANDSHAKE_REFUSAL));
    if (client->Send(NET_HANDSHAKE_REFUSAL, size) < size) g_ConsoleOutput.Output("send error");
    client->Close();
    delete client;
}

// Frees the client, so the caller must not touch it afterwards. Pass false for `postDisconnect`
// while no connect event has been posted, so that events stay paired.
void kqServer::DropClient(kqSocket* client, bool postDisconnect)
{
    // The ports and the address are copied out first because the event is posted after the client
    // has been released.
    const int32_t port = m_listener != nullptr ? m_listener->m_port : 0;
    const int32_t otherPort = client->m_otherPort;
    const std::string address = client->m_address;
    RemoveClient(client);
    // Clients without a slot are unknown to the socket table and are deleted here; the others are
    // released through the table, which yields the id for the event.
    if (client->m_debuggerLink || client->m_id < 0)
    {
        // DebuggerClientGone must know how far the client had come, so its state is saved before
        // it is overwritten.
        const int32_t stateBefore = client->m_state;
        client->m_state = eSocketState_closed;
        client->Close();
        if (client->m_debuggerLink) DebuggerClientGone(client, stateBefore);
        delete client;
        return;
    }
    client->m_state = eSocketState_closed;
    const int32_t id = Socket_FreeForObject(client);
    if (postDisconnect && id >= 0) Network_PostConnectEvent(m_id, id, port, otherPort, address.c_str(), false);
}

void kqServer::DebuggerClientGone(const kqSocket* client, int32_t stateBefore)
{
    // A debugger client that never finished its login must not clear the breakpoints or the pause
    // that belong to a logged-in one.
    if (!client->m_debuggerLink || stateBefore != eSocketState_data) return;
    Debug_ClearBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
}

void kqServer::Accept()
{
    const int32_t fd = m_listener->Accept();
    if (fd < 0) return;
    kqSocket* client = new kqSocket(fd, m_type, true);
    client->m_owner = this;
    client->m_raw = m_raw;
    // The limit is tested before a slot is taken, so a refused client uses none.
    if (m_clientCount >= m_maxClients)
    {
        Refuse(client);
        return;
    }
    if (m_debuggerMode)
    {
        // Only a debugger on this machine (or at the one address allowed) may log in.
        if (!Server_DebuggerPeerAllowed(m_listener->m_peerAddress, m_allowedPeer))
        {
            client->ReadPeerAddress();
            g_ConsoleOutput.Output("Debugger client refused: %s\n", client->m_address);
            client->Close();
            delete client;
            return;
        }
        client->m_debuggerLink = true;
        // A debugger client takes no slot in the socket table; the id -1 makes DropClient delete
        // it directly.
        client->m_id = -1;
    }
    else
    {
        const int32_t slot = Socket_AllocSlot();
        if (slot < 0)
        {
            Refuse(client);
            return;
        }
        // The slot is filled before the id is given to the client, so a client carrying a slot
        // number can be found in the table.
        g_SocketTable[slot].socket = client;
        g_SocketTable[slot].owner = this;
        client->m_id = slot;
    }
    // Counting and joining come before the greeting is sent, because DropClient undoes both
    // through RemoveClient if that send fails.
    ++m_clientCount;
    m_socketSet->Add(client, true, false, false);
    client->ReadPeerAddress();
    g_ConsoleOutput.Output("Client(%d) Connected: %s\n", client->m_id, client->m_address);
    client->m_port = m_listener->m_port;
    // A WebSocket client cannot take the greeting before its HTTP upgrade, so UpgradeWebSocket
    // sends it later. A raw client gets none.
    if (!m_raw && m_type != eSocketType_ws)
    {
        client->m_state = eSocketState_login;
        if (client->Send(kqServerGreeting(), NET_HANDSHAKE_GREETING_SIZE) < NET_HANDSHAKE_GREETING_SIZE)
        {
            // The client is freed at once (its slot and its count too), not kept until the server dies.
            g_ConsoleOutput.Output("send error");
            DropClient(client, false);
            return;
        }
    }
    if (client->m_debuggerLink) client->m_debuggerBuffer = new CBuffer(m_debuggerBufferSize, buffer_grow, 1);
    // Just the raw, non-WebSocket case is connected at once. The others post their connect event
    // after the upgrade or the login, when script data can flow.
    if (m_type == eSocketType_ws)
        client->m_state = eSocketState_upgrade;
    else if (m_raw)
    {
        client->m_state = eSocketState_data;
        Network_PostConnectEvent(m_id, client->m_id, client->m_port, client->m_otherPort, client->m_address,
                                 true);
    }
}

void kqServer::ProcessStream()
{
    SocketMutexScope lock;
    // A failed wait leaves readiness undefined: nothing is taken for readable.
    if (m_socketSet->Wait(0) <= 0) return;
    // The index is not advanced in the header because a removal moves the last member into the
    // current place. That member's readiness is stored by descriptor and remains valid after the
    // move.
    for (int32_t i = 0; i < m_socketSet->Count();)
    {
        kqSocket* member = m_socketSet->Get(i);
        if (!m_socketSet->IsReadable(i))
        {
            ++i;
            continue;
        }
        if (member == m_listener)
        {
            // One connection is taken per pass. The new client joins at the end of the set but
            // does not count as readable until the next Wait.
            Accept();
            ++i;
            continue;
        }
        // Copied before ReadStream because the client object may no longer exist when the message
        // and the event need these values.
        const int32_t id = member->m_id;
        const std::string address = member->m_address;
        const int32_t state = member->m_state;
        const int32_t otherPort = member->m_otherPort;
        const bool alive = member->ReadStream(this);
        // The client may have been freed while its packets were handled.
        const bool stillMember = i < m_socketSet->Count() && m_socketSet->Get(i) == member;
        if (!alive && stillMember)
        {
            g_ConsoleOutput.Output("Client(%d) Disconnected: %s\n", id, address.c_str());
            const int32_t port = m_listener->m_port;
            if (member->m_debuggerLink)
            {
                const int32_t stateBefore = member->m_state;
                RemoveClient(member);
                member->Close();
                DebuggerClientGone(member, stateBefore);
                delete member;
            }
            else
            {
                // The state is read before it is marked closed. A client still at login had no
                // connect event, so it leaves without a disconnect event.
                const int32_t nowState = member->m_state;
                member->m_state = eSocketState_closed;
                const int32_t freed = Socket_FreeForObject(member);
                if (freed >= 0 && nowState > eSocketState_login && nowState != eSocketState_closed)
                    Network_PostConnectEvent(m_id, freed, port, otherPort, address.c_str(), false);
            }
            (void)state;
            continue; // the last member moved into this place
        }
        if (stillMember) ++i;
    }
}

void kqServer::ProcessDatagram()
{
    if (m_socketSet->Wait(0) <= 0) return;
    for (int32_t i = 0; i < m_socketSet->Count(); ++i)
    {
        if (!m_socketSet->IsReadable(i)) continue;
        kqSocket* member = m_socketSet->Get(i);
        // Drains the socket: the next size is asked for after each packet, until nothing waits or
        // a receive fails.
        for (int32_t waiting = member->BytesAvailable(); waiting > 0; waiting = member->BytesAvailable())
        {
            // Grown in fixed steps until the waiting bytes fit, because a datagram read into too
            // small a buffer loses its tail.
            while (waiting > m_datagramBufferSize)
            {
                const int32_t grown = m_datagramBufferSize + SOCKET_DATAGRAM_GROW;
                uint8_t* bigger =
                    static_cast<uint8_t*>(MemoryManager::Reallocate(m_datagramBuffer, static_cast<size_t>(grown), __FILE__, __LINE__));
                // The old pointer and size are still in place here, so the server goes on with its
                // former buffer on the next call.
                if (bigger == nullptr) return;
                m_datagramBuffer = bigger;
                m_datagramBufferSize = grown;
            }
            const char* from = nullptr;
            int32_t fromPort = 0;
            const int32_t got = member->RecvFrom(m_datagramBuffer, m_datagramBufferSize, 0, &from, &fromPort);
            if (got < 0) break;
            // The listener stands in for the sender: address and ports are rewritten for each
            // packet, just before delivery, so they describe the latest one.
            std::snprintf(member->m_address, sizeof(member->m_address), "%s", from != nullptr ? from : "");
            member->m_port = fromPort;
            member->m_otherPort = fromPort;
            HandlePacket(member, m_datagramBuffer, got, NETWORK_MESSAGE_NONE);
        }
    }
}

// Returns false only when the client has been freed; the caller must then stop using it. Packets
// that are ignored also return true. Datagram servers skip the login and upgrade states, since
// they have no connection to carry them.
bool kqServer::HandlePacket(kqSocket* client, const uint8_t* bytes, int32_t length, int32_t messageType)
{
    if (length < 0 || (bytes == nullptr && length > 0)) return true;
    const bool datagram = Socket_IsDatagramKind(m_type);
    if (client->m_state == eSocketState_login && !datagram)
    {
        const SocketHandshakeWords& words = Socket_HandshakeWords();
        // The length test comes first, as the three words take 12 bytes. The third must state the
        // login's own size, in addition to the two agreed words.
        if (length < 12 || Socket_GetWord(bytes) != words.login1 || Socket_GetWord(bytes + 4) != words.login2 ||
            Socket_GetWord(bytes + 8) != static_cast<uint32_t>(NET_HANDSHAKE_LOGIN_SIZE))
        {
            g_ConsoleOutput.Output("ERROR: login failed\n");
            DropClient(client, false);
            return false;
        }
        uint8_t reply[NET_HANDSHAKE_REPLY_SIZE];
        Socket_PutWord(reply, words.reply1);
        Socket_PutWord(reply + 4, words.reply2);
        Socket_PutWord(reply + 8, NET_HANDSHAKE_REPLY_SIZE);
        // After the upgrade a WebSocket peer reads frames, so the same reply has to be wrapped in
        // one there.
        if (m_type == eSocketType_ws)
            client->SendWebSocket(reply, NET_HANDSHAKE_REPLY_SIZE, false, false);
        else
            client->Send(reply, NET_HANDSHAKE_REPLY_SIZE);
        client->m_state = eSocketState_data;
        // A debugger login updates the debugger's connection state instead of posting a script
        // event; DebuggerClientGone reverses that state when the link ends.
        if (client->m_debuggerLink)
        {
            DebuggerDestroyIPSocket();
            Debug_SetConnected(true);
        }
        else
            Network_PostConnectEvent(m_id, client->m_id, client->m_port, client->m_otherPort, client->m_address,
                                     true);
        return true;
    }
    if (client->m_state == eSocketState_upgrade && !datagram) return UpgradeWebSocket(client, bytes, length);
    // A stream client in any other state is kept, but its packet is dropped.
    if (client->m_state != eSocketState_data && !datagram) return true;
    if (client->m_debuggerLink && !datagram)
    {
        // A debugger packet goes to the link with the client's reply buffer rewound; nothing else a
        // debug client sends is delivered anywhere.
        if (length >= 8 && Socket_GetWord(bytes) == NET_DEBUGGER_MAGIC &&
            Socket_GetWord(bytes + 4) == NET_DEBUGGER_HEADER_WORD && client->m_debuggerBuffer != nullptr)
        {
            client->m_debuggerBuffer->Seek(0, 0);
            ProcessDebugPacket(client, client->m_debuggerBuffer, bytes, length);
        }
        return true;
    }
    const uint8_t* payload = bytes;
    int32_t payloadLength = length;
    if (datagram && length > 11 && Socket_GetWord(bytes) == NET_PACKET_MAGIC &&
        Socket_GetWord(bytes + 4) == static_cast<uint32_t>(NET_PACKET_HEADER_SIZE))
    {
        const uint32_t size = Socket_GetWord(bytes + 8);
        // The sum is made in 64 bits, so a size word near 2^32 cannot wrap round to a small number
        // and pass. A size that exceeds the datagram leaves the payload as the whole datagram,
        // header included; one that is smaller drops the bytes after it.
        if (static_cast<uint64_t>(size) + NET_PACKET_HEADER_SIZE <= static_cast<uint64_t>(length))
        {
            payload = bytes + NET_PACKET_HEADER_SIZE;
            payloadLength = static_cast<int32_t>(size);
        }
    }
    client->DeliverPacket(payloadLength, payload, messageType);
    return true;
}

// Returns true both while the request is incomplete and after a completed upgrade, false once the
// client has been dropped.
bool kqServer::UpgradeWebSocket(kqSocket* client, const uint8_t* bytes, int32_t length)
{
    const UpgradeParseResult parsed = WebSocketUpgrade_Parse(bytes, length);
    if (parsed.status == eUpgradeParse_more) return true;
    if (parsed.status == eUpgradeParse_failed)
    {
        g_ConsoleOutput.Output("Socket(%d): WS handshake failed (%s).\n", client->m_id, parsed.reason);
        // Only the request line and a bounded count of bytes: headers may carry credentials.
        int32_t shown = 0;
        // Stops at the first line ending, at the cap or at the end of the data, whichever comes
        // first.
        while (shown < length && shown < SERVER_UPGRADE_PRINT_CAP && bytes[shown] != '\r' && bytes[shown] != '\n')
            ++shown;
        std::string shownText = "Request data:";
        for (int32_t i = 0; i < shown; ++i)
        {
            char one[8];
            // Each byte is set apart by a blank: "GET" prints as " G E T", and a zero byte as "
            // 00".
            if (bytes[i] >= 32 && bytes[i] <= 127)
                std::snprintf(one, sizeof(one), " %c", bytes[i]);
            else
                std::snprintf(one, sizeof(one), " %02x", bytes[i]);
            shownText += one;
        }
        g_ConsoleOutput.Output("%s\n", shownText.c_str());
        DropClient(client, false);
        return false;
    }
    const std::string response = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                 "Upgrade\r\nSec-WebSocket-Accept: " +
                                 WebSocket_AcceptFor(parsed.key) + "\r\n\r\n";
    // The HTTP response goes out as plain bytes and before any frame, since the peer switches to
    // WebSocket framing after reading it.
    client->Send(response.data(), static_cast<int32_t>(response.size()));
    g_ConsoleOutput.Output("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->m_id);
    // A raw server is finished here and posts the connect event. Otherwise the engine greeting
    // follows inside a frame, and HandlePacket posts the event once the login has been answered.
    if (m_raw)
    {
        client->m_state = eSocketState_data;
        Network_PostConnectEvent(m_id, client->m_id, client->m_port, client->m_otherPort, client->m_address, true);
    }
    else
    {
        client->m_state = eSocketState_login;
        client->SendWebSocket(kqServerGreeting(), NET_HANDSHAKE_GREETING_SIZE, false, false);
    }
    return true;
}
