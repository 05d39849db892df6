// The WebSocket client (RFC 6455) of socket types 6 and 7: URL parsing, the frame builder both
// sides use, the HTTP upgrade with its Sec-WebSocket-Accept check, whole messages in and out, and
// the byte streams it runs over (the socket itself, or TLS through a memory BIO pair so that the
// socket stays non-blocking). Failures are printed on the console and given as results; frames and
// messages above the network layer's maximum packet size close the connection with code 1009.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <openssl/ssl.h>

class kqSocket;

// The buffers of the TLS stream (each way) and the step of every read into the receive buffer.
constexpr int32_t WEBSOCKET_TLS_BUFFER_SIZE = 65536;
constexpr int32_t WEBSOCKET_READ_STEP = 65536;
// The close code sent when a frame or message is above the maximum size.
constexpr int32_t WEBSOCKET_CLOSE_TOO_BIG = 1009;
// The longest payload of a control frame.
constexpr int32_t WEBSOCKET_CONTROL_MAX = 125;

struct WebSocketURL
{
    int32_t secure = 0;
    std::string host;
    int32_t port = 80;
    std::string path = "/";
};

// Parses "ws://host:port/path", "wss://host" or a bare "host..." (secure as `secureDefault`).
// Throws std::runtime_error "Invalid WebSocket URL '<text>'" for another scheme, an empty host, a
// port without digits or above 65535, or a port followed by anything but "/".
WebSocketURL WebSocketURL_Parse(const char* text, bool secureDefault);

// One frame with FIN, opcode 1 (text) or 2 (binary); masked with a fresh random key when asked.
// Always sets `size` to the frame's total; writes it (and returns true) only when the size given
// was enough and `buffer` is not null.
bool WebSocket_BuildFrame(uint8_t* buffer, size_t& size, const uint8_t* bytes, size_t length, bool mask,
                          bool text);
// The same with any opcode (close 8, ping 9, pong 10 among them).
bool WebSocket_BuildFrameOp(uint8_t* buffer, size_t& size, uint8_t opcode, const uint8_t* bytes,
                            size_t length, bool mask);
// The Sec-WebSocket-Accept value of a key: Base64 of the SHA-1 of the key and the RFC's GUID.
std::string WebSocket_AcceptFor(const std::string& key);

// A byte stream under the client.
class RawWebSocketClientStream
{
  public:
    virtual ~RawWebSocketClientStream() = default;
    // One step of the stream's own connect: 0 in progress, 1 done, 2 failed.
    virtual int32_t Connect() = 0;
    // Bytes read, 0 or negative.
    virtual int32_t Read(uint8_t* buffer, int32_t size) = 0;
    // True when bytes can be read.
    virtual bool HasData() = 0;
    // Bytes taken, or negative.
    virtual int32_t Write(const uint8_t* bytes, int32_t size) = 0;
};

// The socket itself: connected at once.
class RawWebSocketClientPlainStream : public RawWebSocketClientStream
{
  public:
    explicit RawWebSocketClientPlainStream(kqSocket* socket) : m_socket(socket) {}
    int32_t Connect() override { return 1; }
    int32_t Read(uint8_t* buffer, int32_t size) override;
    bool HasData() override;
    int32_t Write(const uint8_t* bytes, int32_t size) override;

  private:
    kqSocket* m_socket;
};

// TLS over the socket through a BIO pair of 64 KB each way; the peer is verified by the shared
// context's certificate-chain check against the host (no partial wildcards; an IP literal as an
// address); the handshake expires after the connect time-out.
class RawWebSocketClientSSLStream : public RawWebSocketClientStream
{
  public:
    RawWebSocketClientSSLStream(kqSocket* socket, const std::string& host);
    ~RawWebSocketClientSSLStream() override;
    RawWebSocketClientSSLStream(const RawWebSocketClientSSLStream&) = delete;
    RawWebSocketClientSSLStream& operator=(const RawWebSocketClientSSLStream&) = delete;
    int32_t Connect() override;
    int32_t Read(uint8_t* buffer, int32_t size) override;
    bool HasData() override;
    int32_t Write(const uint8_t* bytes, int32_t size) override;

  private:
    int32_t SetUp();
    void FreeConnection();
    bool PumpInbound();
    void FlushOutbound();

    kqSocket* m_socket;
    std::string m_host;
    SSL* m_ssl = nullptr;
    BIO* m_networkBio = nullptr;
    uint8_t* m_inbound = nullptr;
    int32_t m_inboundCapacity = 0;
    int32_t m_inboundCount = 0;
    uint8_t* m_outbound = nullptr;
    int32_t m_outboundCapacity = 0;
    int32_t m_outboundCount = 0;
    int64_t m_handshakeStart = -1;
    bool m_counted = false;
};

// Makes the shared TLS client context (verification by verifySSLCertificateChainApple); null, with
// "Unable to create SSL_CTX.\n" and the library's error lines, when it cannot be made.
SSL_CTX* Socket_CreateSSLContext();

class RawWebSocketClient
{
  public:
    // Takes ownership of the stream; `protocol` (or null) is the socket's and must outlive this.
    RawWebSocketClient(int32_t socketId, const WebSocketURL& url, RawWebSocketClientStream* stream,
                       const char* protocol);
    virtual ~RawWebSocketClient();
    RawWebSocketClient(const RawWebSocketClient&) = delete;
    RawWebSocketClient& operator=(const RawWebSocketClient&) = delete;

    // One step of the opening handshake: 0 in progress, 1 done, 2 failed.
    virtual int32_t ProcessHandshake();
    // Repeats ProcessHandshake with 50 ms sleeps until done or failed, or `milliseconds` passed (0);
    // negative waits without limit.
    virtual int32_t WaitForHandshake(int32_t milliseconds);
    // Queues one masked frame and offers the queue to the stream; 1.
    virtual int32_t SendMessage(const uint8_t* bytes, int32_t length, bool text);
    // 1 with the next whole message (valid until the next call), else 0.
    virtual int32_t ReceiveMessage(const uint8_t** bytes, int32_t* length, bool* text);
    virtual bool IsClosed();
    // Decodes the frames the receive buffer holds; true when a whole message is ready.
    bool DecodeFrames();

  private:
    void FlushSendQueue();
    void SendControl(uint8_t opcode, const uint8_t* bytes, size_t length);
    // Sends the close frame 1009 and marks the client closed.
    void CloseTooBig(const char* what, uint64_t size);
    // Reads up to 64 KB more into the receive buffer; false at the end of input.
    bool ReadMore();
    // The verdict on a whole upgrade response in the receive buffer (its header `headerEnd` bytes).
    int32_t CheckResponse(size_t headerEnd);

    int32_t m_socketId;
    int32_t m_secure;
    std::string m_host;
    uint16_t m_port;
    std::string m_path;
    RawWebSocketClientStream* m_stream;
    bool m_streamConnected = false;
    bool m_requestSent = false;
    bool m_handshakeComplete = false;
    bool m_closed = false;
    bool m_endOfInput = false;
    const char* m_protocol;
    std::string m_key;
    std::vector<uint8_t> m_receive;
    size_t m_receiveCount = 0;
    std::vector<uint8_t> m_message;
    bool m_messageIsText = false;
    bool m_messageReturned = false;
    bool m_messageStarted = false;
    std::vector<uint8_t> m_sendQueue;
};
