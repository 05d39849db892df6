// The socket table: 64 slots, each holding a script's socket or server (its index is the id the
// script holds and every event reports), guarded by "SocketMutex"; and the makers of the networking
// event maps, posted as asynchronous event 68. Every entry point takes only ids 0 to 63 of slots in
// use; anything else changes nothing.
#pragma once

#include <cstdint>

#include "Code/Code_Value.h"

class kqServer;
class kqSocket;

constexpr int32_t SOCKET_TABLE_SIZE = 64;
// The asynchronous event kind of networking events.
constexpr int32_t NETWORK_EVENT_KIND = 68;
// The "type" of each event map.
constexpr int32_t NETWORK_EVENT_CONNECT = 1;
constexpr int32_t NETWORK_EVENT_DISCONNECT = 2;
constexpr int32_t NETWORK_EVENT_DATA = 3;
constexpr int32_t NETWORK_EVENT_CONNECT_RESULT = 4;
// The "message_type" of WebSocket messages; data events of other sockets carry none.
constexpr int32_t NETWORK_MESSAGE_NONE = -1;
constexpr int32_t NETWORK_MESSAGE_BINARY = 1;
constexpr int32_t NETWORK_MESSAGE_TEXT = 2;

// A slot holds a socket (with the server that accepted it as its owner, or none) or a server.
struct SocketSlot
{
    bool inUse = false;
    kqSocket* socket = nullptr; // owned
    kqServer* server = nullptr; // owned
    kqServer* owner = nullptr;
};
extern SocketSlot g_SocketTable[SOCKET_TABLE_SIZE];

// "SocketMutex", a recursive lock made on first use and never destroyed.
void SocketMutex_Lock();
void SocketMutex_Unlock();
class SocketMutexScope
{
  public:
    SocketMutexScope() { SocketMutex_Lock(); }
    ~SocketMutexScope() { SocketMutex_Unlock(); }
    SocketMutexScope(const SocketMutexScope&) = delete;
    SocketMutexScope& operator=(const SocketMutexScope&) = delete;
};

// Claims the lowest free slot (in use, emptied); -1 when all 64 are taken.
int32_t Socket_AllocSlot();
// The slot of an id from 0 to 63 that is in use; null otherwise. The caller holds "SocketMutex".
SocketSlot* Socket_GetSlot(int32_t id);
// Frees the slot: a server first frees every client slot it owns; a socket leaves its owner's set
// and is closed and deleted. An id outside 0 to 63 prints "FreeSocket: Specified socket %d
// invalid\n"; a slot not in use is left alone.
void FreeSocket(int32_t id);
// Frees the slot holding the socket; its index, or -1 when no slot holds it.
int32_t Socket_FreeForObject(kqSocket* socket);
// Frees slots 0 to 63 in order (engine shutdown), and on the main thread the data events' kept map.
void Socket_FreeAll();

// A new fixed engine buffer holding exactly the bytes (its used size their count); -1 when none
// can be made.
int32_t Network_MakeDataBuffer(const uint8_t* bytes, int32_t size);
// Type 1 (connected) or 2 (gone): "type", "id" (the server), "socket" (the client), "port",
// "other_port", "ip".
void Network_PostConnectEvent(int32_t serverId, int32_t clientId, int32_t port, int32_t otherPort,
                              const char* ip, bool connected);
// Type 4: "type", "socket", "id", "succeeded", "ip", "port" (the socket's, or its server's
// listener's). False, nothing posted, for an id that names no socket in use.
bool Network_PostConnectResult(int32_t id, bool succeeded);
// Type 3: "type", "id", "size", "server" (a server's client only), "buffer", "ip", "port",
// "message_type" (WebSocket messages only). The event owns the buffer from now on: it is freed
// with the map after delivery, or at once (nothing posted, false) when the id names no socket or
// server in use.
bool Network_PostDataEvent(int32_t id, int32_t buffer, int32_t size, int32_t messageType);
// The same event for received bytes, which it copies. On the main thread with no post observer
// watching, the event waits as its values and bytes, and its buffer and map are made when it is
// delivered (the same keys, values and bytes, alive only while the event runs); otherwise they are
// made now, as Network_MakeDataBuffer and Network_PostDataEvent make them. False, nothing posted,
// when the id names no socket or server in use or the buffer cannot be made.
bool Network_PostDataBytes(int32_t id, const uint8_t* bytes, int32_t size, int32_t messageType);

// The data events of a run of packets from one source, whose values (besides each packet's size,
// bytes and message type) are read once instead of for every packet: a socket's, read from the
// socket table when the poster is made, or values given outright (events of no socket). Each Post
// makes the event Network_PostDataBytes makes for the socket's id. A poster of a socket lives
// while its caller holds "SocketMutex", so that the slot it read cannot change meanwhile.
class NetworkDataPoster
{
  public:
    // The socket or server at the id; Valid() is false when the id names none in use.
    explicit NetworkDataPoster(int32_t id);
    // `server` is the server of a server's client, -1 for none; `ip` the address text reported.
    NetworkDataPoster(int32_t id, int32_t server, int32_t port, const char* ip);
    ~NetworkDataPoster() { m_ip.Clear(); }
    NetworkDataPoster(const NetworkDataPoster&) = delete;
    NetworkDataPoster& operator=(const NetworkDataPoster&) = delete;

    bool Valid() const { return m_valid; }
    // The event of the bytes (copied); false, nothing posted, for an invalid poster, a negative size
    // or bytes that are not there, or when the buffer or map cannot be made.
    bool Post(const uint8_t* bytes, int32_t size, int32_t messageType);
    // The events (no message type) of the framed packets back to back from `begin`, each posted as
    // Post posts its payload, while the bytes left hold a whole packet with the framing magic, the
    // header size and a payload size up to `maxSize`; where the cut stopped.
    const uint8_t* PostFramed(const uint8_t* begin, const uint8_t* end, uint64_t maxSize);

    int32_t Id() const { return m_id; }
    // Whether the source is a server's client, whose events report "server".
    bool FromClient() const { return m_fromClient; }
    int32_t Server() const { return m_server; }
    int32_t Port() const { return m_port; }
    const RValue& Ip() const { return m_ip; }

  private:
    bool m_valid = false;
    bool m_fromClient = false;
    int32_t m_id = -1;
    int32_t m_server = -1;
    int32_t m_port = 0;
    RValue m_ip;
};
