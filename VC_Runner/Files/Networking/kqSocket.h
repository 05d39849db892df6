// The engine's socket object: one platform descriptor (a dual-stack IPv6 socket, non-blocking) and
// what the networking layer keeps per connection (buffers, the peer's address, connect and handshake
// progress, the WebSocket client, multicast memberships), with its platform operations. Failures
// are printed on the console and given as negative results.
#pragma once

#include <cstdint>
#include <set>

#include <netinet/in.h>
#include <sys/socket.h>

#include "Code/Code_Value.h"
#include "Networking/Sockets/kqSocketM.h"

class IBuffer;
class kqServer;
class RawWebSocketClient;
struct WebSocketURL;

// What the script passes to the create built-ins.
enum eSocketType : int32_t
{
    eSocketType_tcp = 0,
    eSocketType_udp = 1,
    eSocketType_bluetooth = 2,
    eSocketType_ws = 6,
    eSocketType_wss = 7,
};
// The kinds the receive paths read as byte streams (0, 3, 6, 7) and as datagrams (1, 4, 5).
bool Socket_IsStreamKind(int32_t type);
bool Socket_IsDatagramKind(int32_t type);

enum eSocketState : int32_t
{
    eSocketState_none = 0,
    eSocketState_login = 1, // greeting sent, login awaited (server side)
    eSocketState_data = 2,
    eSocketState_closed = 3,
    eSocketState_upgrade = 4, // WebSocket upgrade request awaited (server side)
};

// The read and write time-outs a socket starts with (milliseconds).
constexpr int32_t SOCKET_DEFAULT_TIMEOUT_MS = 120;
// The receive buffer of an accepted client.
constexpr int32_t SOCKET_CLIENT_RECV_BUFFER = 4096;
// The framing header that SendUDP puts before framed datagrams: magic, header size, payload size.
constexpr uint32_t NET_PACKET_MAGIC = 0xdeadc0de;
constexpr int32_t NET_PACKET_HEADER_SIZE = 12;
// The remote debugger's packets pass the cutter whole: first word, second word; the third word is
// the packet's total length.
constexpr uint32_t NET_DEBUGGER_MAGIC = 0xBE11C0DE;
constexpr uint32_t NET_DEBUGGER_HEADER_WORD = 44;
// The greeting handshake: the server's greeting (17 characters and a zero byte), the client's login
// and the server's reply and refusal.
constexpr char NET_HANDSHAKE_GREETING[] = "QF:Fenwel-Connect";
constexpr int32_t NET_HANDSHAKE_GREETING_SIZE = 18;
constexpr int32_t NET_HANDSHAKE_LOGIN_SIZE = 16;
constexpr int32_t NET_HANDSHAKE_REPLY_SIZE = 12;
constexpr char NET_HANDSHAKE_REFUSAL[] = "QF:BYE";
// The step results of the greeting handshake and its reading steps.
constexpr int32_t NET_HANDSHAKE_FAILED = 0;
constexpr int32_t NET_HANDSHAKE_IN_PROGRESS = 1;
constexpr int32_t NET_HANDSHAKE_DONE = 2;
// Stream reads grow the receive buffer by the shortfall plus this; datagram reads by the other.
constexpr int32_t SOCKET_STREAM_GROW = 16384;
constexpr int32_t SOCKET_DATAGRAM_GROW = 32768;

class kqSocket
{
  public:
    // No descriptor yet; buffers empty, both time-outs 120 ms; g_socket_last_error cleared.
    explicit kqSocket(int32_t type);
    // Keeps the given descriptor; with `withBuffer`, a 4096-byte receive buffer (accepted clients).
    kqSocket(int32_t descriptor, int32_t type, bool withBuffer);
    // Frees every buffer, the texts and the WebSocket objects; shuts the descriptor down and closes it.
    ~kqSocket();
    kqSocket(const kqSocket&) = delete;
    kqSocket& operator=(const kqSocket&) = delete;

    // Creates the descriptor when there is none (types 0, 1, 6, 7; others give -1) and sets its
    // options; 0 or the failing call's value.
    int32_t Create();
    // Binds; negative with "Error: Socket %d Can't bind port %d -- %d\n" on failure.
    int32_t Bind(const sockaddr* address, socklen_t length);
    // Binds to the bind address of the layer (Socket_BindAddress) and the port.
    int32_t BindPort(int32_t port);
    // Listens; negative with "Error: Can't listen to socket\n" on failure.
    int32_t Listen(int32_t backlog);
    // One connection, its peer's address kept in this socket; the new descriptor, or -1 with
    // "Socket(%d): connection from client failed: %s\n".
    int32_t Accept();
    // Resolves and connects: 0, or g_socket_last_error (-1 refused, -5 time-out, -6 wait failed, a
    // positive resolver code). With g_network_async_connect set it returns 0 at once, in progress.
    int32_t Connect(const char* host, int32_t port);
    // One platform send (the count sent, or -1) and one receive.
    int32_t Send(const void* bytes, int32_t length);
    int32_t Recv(void* buffer, int32_t size, int32_t flags);
    // One datagram: its length (a datagram longer than `size` is cut to it), or the failing value;
    // the sender's address text (in the layer's shared text) and port (host order) when asked.
    int32_t RecvFrom(void* buffer, int32_t size, int32_t flags, const char** address, int32_t* port);
    // Bytes waiting on the descriptor (0 on failure).
    int32_t BytesAvailable();
    // Shuts both directions down and closes; the descriptor becomes -1.
    void Close();
    // One datagram with or without the 12-byte framing header: the bytes sent, or -1 (host does not
    // resolve), -2 (send failed, "Error sending UDP packet: %s\n") or -3 (short send).
    int32_t SendUDP(const char* host, int32_t port, const void* bytes, int32_t length, bool framed);
    // Resolves and sends one datagram: 0, -1, -2 or -3 as SendUDP.
    int32_t SendTo(const char* host, int32_t port, const void* bytes, int32_t length);
    // One datagram to 255.255.255.255 and, with multicast on, to FF02::1 on every interface of the
    // interface set: 0, -1 (broadcast option refused), -2 or -3. Raises a script error when the game
    // options do not enable broadcasts.
    int32_t SendBroadcast(int32_t port, const void* bytes, int32_t length);
    // Stores the flag; a UDP socket joins FF02::1 on the interface set (on) or leaves it (off).
    void SetMulticast(bool on);
    // Leaves FF02::1 on the joined interfaces missing from the set and joins it on the others.
    void SetMulticastInterfaces(const std::set<uint32_t>& interfaces);
    // Stores both time-outs (milliseconds) and applies them: 0 or the failing call's value.
    int32_t SetTimeouts(int32_t readMs, int32_t writeMs);
    // Lingering off (a normal close); the platform call's value.
    int32_t DisableLinger();
    // The numeric address text and remote port of the connected peer; false without one.
    bool ReadPeerAddress();
    // A receive buffer of `size` bytes (replacing the old one; its bytes are not kept).
    void SetRecvBuffer(int32_t size);
    // Frees the WebSocket client and the receive, copy, message and protocol memory.
    void ReleaseBuffers();

    // Reads a stream socket and hands each complete packet on (a WebSocket client socket one packet
    // per message, with its message type); false when nothing could be read. Clients of a server
    // are read by their server, so `server` must be null here.
    bool ReadStream(kqServer* server);
    // Reads every waiting datagram (the sender becomes the socket's address and port) and delivers
    // its packet, through reliable UDP when it is on.
    void ReadDatagrams();
    // Posts one data event whose engine buffer holds exactly the bytes (made when the event is
    // delivered, Network_PostDataBytes).
    void DeliverPacket(int32_t length, const uint8_t* bytes, int32_t messageType);
    // One framed packet (header and payload) in one send; the send's value.
    int32_t WriteFramed(const void* bytes, int32_t length);
    // The per-frame progress of a non-blocking connect, the WebSocket upgrade and the greeting
    // handshake, in that order; each outcome posts the connect result.
    void UpdateConnect();
    // 1 connected, 0 not yet, -1 failed (the pending error into *error when asked).
    int32_t ConnectPoll(int* error = nullptr);
    // The stream (TLS for a secure URL) and the WebSocket client for the socket's URL; sets the
    // WebSocket-connecting flag. False without a URL.
    bool CreateWebSocketClient();
    // One WebSocket message (after the framing header when framed): through the client (masked) or,
    // on a client of a server, as one unmasked frame. The length given, or -1.
    int32_t SendWebSocket(const void* bytes, int32_t length, bool framed, bool text);
    // Decodes the frames of a WebSocket server's client from `begin` to `end`, one message per call:
    // 1 with the message (unmasked, in the socket's message buffer) and `begin` past its last frame;
    // 0 when the bytes from `begin` hold no whole frame (they are for the caller to keep); -1 when
    // the connection must close (a close was answered, or a frame broke the protocol or a size cap;
    // the matching close frame was sent). Pings are answered with a pong echoing their payload.
    int32_t ParseWebSocketFrames(const uint8_t*& begin, const uint8_t* end, const uint8_t** message,
                                 int32_t* length, bool* isText);
    // Deletes the WebSocket client (and its stream).
    void DeleteWebSocketClient();
    // Grows a byte block of the socket to at least `size`; false (unchanged) when it cannot.
    static bool Reserve(uint8_t*& bytes, int32_t& capacity, int64_t size);

    int32_t m_descriptor = -1;
    int32_t m_type = 0;
    int32_t m_flags = 0;
    socklen_t m_peerAddressLength = 0;
    sockaddr_storage m_peerAddress{};
    int32_t m_state = eSocketState_none;
    bool m_debuggerLink = false;
    bool m_connectPending = false;
    bool m_webSocketConnecting = false;
    bool m_handshakeRequested = false;
    bool m_handshakePending = false;
    bool m_reliableUDP = false;
    bool m_raw = false;
    bool m_multicast = false;
    bool m_broadcastEnabled = false;
    bool m_handshakeRequested2 = false; // the copy the handshake reads
    int32_t m_handshakeState = 0;
    int64_t m_handshakeStepStart = 0;
    int64_t m_connectStart = 0;
    IBuffer* m_debuggerBuffer = nullptr;
    uint8_t* m_recvBuffer = nullptr;
    int32_t m_recvCapacity = 0;
    uint8_t* m_sendBuffer = nullptr;
    int32_t m_sendCapacity = 0;
    uint8_t* m_copyBuffer = nullptr;
    int32_t m_copyCapacity = 0;
    uint8_t* m_partial = nullptr;
    int32_t m_partialLength = 0;
    int32_t m_partialCapacity = 0;
    // Kept bytes joined to a new read: the bytes the cutter is walking.
    uint8_t* m_joined = nullptr;
    int32_t m_joinedCapacity = 0;
    uint8_t* m_partialWebSocket = nullptr;
    int32_t m_partialWebSocketLength = 0;
    int32_t m_partialWebSocketCapacity = 0;
    int32_t m_id = -1;
    char m_address[SOCKET_ADDRESS_TEXT_SIZE] = {};
    int32_t m_port = 0;
    int32_t m_otherPort = 0;
    int32_t m_readTimeout = SOCKET_DEFAULT_TIMEOUT_MS;
    int32_t m_writeTimeout = SOCKET_DEFAULT_TIMEOUT_MS;
    char* m_webSocketProtocol = nullptr;
    WebSocketURL* m_url = nullptr;
    RawWebSocketClient* m_webSocketClient = nullptr;
    kqServer* m_owner = nullptr;
    uint8_t* m_message = nullptr;
    int32_t m_messageCapacity = 0;
    int32_t m_messageLength = 0;
    bool m_messageIsText = false;
    std::set<uint32_t> m_multicastInterfaces;
    // A string value of m_address as it last was, which the main thread's events share instead of
    // a string each (made again when the text has changed); undefined until first used.
    RValue m_addressValue;

  private:
    void InitFields(int32_t type);
    // Grows the send buffer to at least `size` bytes.
    bool ReserveSendBuffer(int32_t size);
    // Sends the datagram to the resolved address: 0, -2 or -3.
    int32_t SendDatagram(const sockaddr_in6& address, const void* bytes, int32_t length, const char* what);
    void FreeWebSocketObjects(bool alsoUrl);
    // Reads a client of a server and hands each packet to the server; false when the peer closed or
    // the connection must end.
    bool ReadServerClient(kqServer* server);
    // Reads every byte waiting into the receive buffer from its start, growing it as needed; the
    // count read (0 when nothing waits or nothing could be read).
    int32_t ReceiveWaiting();
    // The same into the given buffer of `capacity` bytes (this socket's receive buffer or its
    // server's client read buffer), grown as the receive buffer grows.
    int32_t ReceiveWaitingInto(uint8_t*& buffer, int32_t& capacity);
    // A close frame with the status code, sent as plain bytes.
    void SendWebSocketClose(uint16_t code);
    // Reads every message of the WebSocket client and delivers the packet of each.
    bool ReadWebSocketMessages();
    // Connect, WebSocket and handshake outcomes of UpdateConnect.
    void FinishConnectStep(bool succeeded);
    void StartGreetingOrSucceed();
};

// Connects the socket to a URL (WebSocket kinds) or host and port, with or without the greeting
// handshake; blocking unless g_network_async_connect is set. 0, or negative.
int32_t ConnectWrap(kqSocket* socket, const char* url, int32_t port, bool handshake);

// Cuts the next packet out of the bytes from `begin` to `end`: true with the packet (its start and
// length) and `begin` moved past what it consumed; false when there is none, keeping the bytes of an
// incomplete packet in the socket. Kept bytes are joined to the next call's (then `begin` and `end`
// are moved to the joined bytes). Sizes are computed in 64 bits: a stream packet above the maximum
// packet size closes the socket; a debugger packet claiming fewer than 12 bytes drops the read.
bool UnpackQFS(kqSocket* socket, const uint8_t*& begin, const uint8_t*& end, const uint8_t** packet,
               int32_t* length);

// One step of the client's greeting handshake: NET_HANDSHAKE_FAILED, _IN_PROGRESS or _DONE.
int32_t ProcessQFSHandshake(kqSocket* socket);
// The greeting and reply steps: 0 mismatch or bad read, 1 not enough data, 2 step done.
int32_t ProcessQFSHandshakeData1(kqSocket* socket);
int32_t ProcessQFSHandshakeData2(kqSocket* socket);
