// The socket server: a listening socket with its clients. It accepts TCP and WebSocket connections
// up to a maximum, greets non-raw clients and checks their login, upgrades WebSocket clients from
// HTTP, decodes their frames, reads datagram servers, and posts the networking events.
#pragma once

#include <cstdint>
#include <string>

#include "Networking/Sockets/kqSocketM.h"

class kqSocket;

// The datagram buffer a server starts with, the growable buffer of debugger links, and the most
// clients a server may take.
constexpr int32_t SERVER_DATAGRAM_BUFFER_SIZE = 65536;
constexpr int32_t SERVER_DEBUGGER_BUFFER_SIZE = 131072;
constexpr int32_t SERVER_MAX_CLIENTS = 54;
// The listening queue of stream servers: as long as the system allows (SOMAXCONN), so that a burst
// of connections waits to be accepted (and answered, refused ones with "QF:BYE") instead of being
// dropped by the system and left hanging half-open.
constexpr int32_t SERVER_LISTEN_BACKLOG = 4096;
// An upgrade request is awaited up to this many bytes; a longer one fails.
constexpr int32_t SERVER_UPGRADE_REQUEST_CAP = 8192;
// The most bytes of a failed request that are printed.
constexpr int32_t SERVER_UPGRADE_PRINT_CAP = 64;
// The longest Sec-WebSocket-Key value taken.
constexpr int32_t SERVER_UPGRADE_KEY_CAP = 256;

// The reading of an upgrade request: the key once the request is whole and good, or the reason it
// failed, or that more bytes are needed (no blank line yet, below the cap).
enum eUpgradeParse : int32_t
{
    eUpgradeParse_ok = 0,
    eUpgradeParse_more = 1,
    eUpgradeParse_failed = 2,
};
struct UpgradeParseResult
{
    eUpgradeParse status = eUpgradeParse_more;
    std::string key;
    const char* reason = "";
    int32_t consumed = 0; // bytes of the request, blank line included
};
// Reads the request from the bytes (never past `length`); header names match exactly, case included.
UpgradeParseResult WebSocketUpgrade_Parse(const uint8_t* bytes, int32_t length);

// Whether a debugger's peer may log in: a loopback address (127.0.0.0/8, ::1, or either as an
// IPv4-mapped IPv6 address), or the numeric address `allowed` when one is given.
bool Server_DebuggerPeerAllowed(const sockaddr_storage& peer, const std::string& allowed);
// The listening address as a dual-stack IPv6 socket address: a numeric IPv4 (taken in its mapped
// form) or IPv6 text; false for anything else.
bool Server_ListenAddress(const std::string& text, int32_t port, sockaddr_in6* out);

class kqServer
{
  public:
    explicit kqServer(bool raw);
    // Deletes the listener, the socket set and the datagram buffer (the clients are the table's).
    ~kqServer();
    kqServer(const kqServer&) = delete;
    kqServer& operator=(const kqServer&) = delete;

    // Opens the listener: 0, -1, or the failing bind or listen value.
    int32_t Open(int32_t type, int32_t port, int32_t maxClients, bool debuggerMode);
    // Stores the id on the server and on its listener.
    void SetId(int32_t id);
    // Takes the client out of the socket set, counting it down when it was a member; true when it was.
    bool RemoveClient(kqSocket* client);
    // One zero-time wait and the work it reports: stream kinds accept and read, others read datagrams.
    void Process();
    void ProcessStream();
    void ProcessDatagram();
    // The per-client state machine; false when the client was freed by it.
    bool HandlePacket(kqSocket* client, const uint8_t* bytes, int32_t length, int32_t messageType);
    // Answers an upgrade request held by the client (bytes joined across reads); false when the
    // client was freed.
    bool UpgradeWebSocket(kqSocket* client, const uint8_t* bytes, int32_t length);
    // Frees a client (out of the set, counted down, slot freed), posting the disconnect event first
    // when asked.
    void DropClient(kqSocket* client, bool postDisconnect);

    kqSocket* m_listener = nullptr;
    SocketSet* m_socketSet = nullptr;
    uint8_t* m_datagramBuffer = nullptr;
    int32_t m_datagramBufferSize = SERVER_DATAGRAM_BUFFER_SIZE;
    // What its logged-in clients read into, one after another (kqSocket::ReadServerClient): their
    // packets become events at once, so no client's bytes outlive its read here, and one buffer
    // stays in the cache from client to client. It grows as a client's own buffer grows.
    uint8_t* m_clientReadBuffer = nullptr;
    int32_t m_clientReadCapacity = 0;
    int32_t m_debuggerBufferSize = SERVER_DEBUGGER_BUFFER_SIZE;
    int32_t m_id = -1;
    uint8_t m_reserved = 0;
    bool m_raw = false;
    int32_t m_type = 0;
    int32_t m_maxClients = SERVER_MAX_CLIENTS;
    int32_t m_clientCount = 0;
    bool m_debuggerMode = false;
    // Where the listener binds (empty: the layer's bind address) and, in debugger mode, the one
    // address besides loopback whose clients may log in (empty: loopback only).
    std::string m_listenAddress;
    std::string m_allowedPeer;

    // The debugger hand-off of a debug client's disconnect (only once it had logged in).
    void DebuggerClientGone(const kqSocket* client, int32_t stateBefore);

  private:
    void Refuse(kqSocket* client);
    void Accept();
};
