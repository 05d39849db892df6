/*
 * Opens a WebSocket as a client over an existing socket, plain or TLS, and turns the byte stream
 * into whole messages. ProcessHandshake is polled until it stops returning 0 (pending); 1 means
 * ready and 2 failed. Bytes that arrive behind the upgrade response stay in m_receive, where
 * DecodeFrames picks them up. Outgoing frames are masked and pass through m_sendQueue when the
 * stream cannot take them at once; later sends and receives push the rest. The TLS stream runs
 * OpenSSL on an in-memory BIO pair and carries the encrypted bytes between it and the socket
 * itself, with one counted context shared by its instances.
 */
#include "Networking/RawWebSocketClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include "Networking/Networking_TLS.h"
#include "Networking/Sockets/kqSocketM.h"
#include "Networking/kqSocket.h"
#include "Platform/ConsoleOutput.h"
#include "Support/Support_Base64.h"
#include "Support/Support_SHA1.h"
#include "Support/Support_Timing.h"

namespace
{
// The WebSocket standard's fixed suffix: both ends append it to the key before hashing, so a
// changed character makes every upgrade fail the accept check.
constexpr char kWebSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr uint8_t kWebSocketOpContinuation = 0;
constexpr uint8_t kWebSocketOpText = 1;
constexpr uint8_t kWebSocketOpBinary = 2;
constexpr uint8_t kWebSocketOpClose = 8;
constexpr uint8_t kWebSocketOpPing = 9;
constexpr uint8_t kWebSocketOpPong = 10;

// The shared TLS client context and the count of streams using it.
struct WebSocketTLSShared
{
    // Made by the first TLS stream and freed with the last; null while no stream exists or when
    // creation failed.
    SSL_CTX* context = nullptr;
    int32_t users = 0;
};
WebSocketTLSShared g_webSocketTLS;

// Fresh bytes from the system's cryptographic generator (the game's own generator stays untouched).
void WebSocketRandomBytes(uint8_t* out, size_t count)
{
    if (RAND_bytes(out, static_cast<int>(count)) != 1)
    {
        // The generator failed: fall back to the clock, which still varies the key from call to call.
        uint64_t t = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (size_t i = 0; i < count; ++i)
        {
            t = t * 6364136223846793005ull + 1442695040888963407ull;
            out[i] = static_cast<uint8_t>(t >> 56);
        }
    }
}

void WebSocketPrintTLSErrors()
{
    // Printing also empties the thread's error queue. The trailing newlines of each entry are
    // stripped because the format adds its own, and returning 1 lets the next entry follow.
    ERR_print_errors_cb(
        [](const char* text, size_t length, void*) -> int
        {
            std::string line(text, length);
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            g_ConsoleOutput.Output("%s\n", line.c_str());
            return 1;
        },
        nullptr);
}

bool WebSocketIsIPLiteral(const std::string& host)
{
    ASN1_OCTET_STRING* ip = a2i_IPADDRESS(host.c_str());
    if (ip == nullptr) return false;
    ASN1_OCTET_STRING_free(ip);
    return true;
}

std::string WebSocketLower(std::string text)
{
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which a signed char above 127 would give.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string WebSocketTrim(const std::string& text)
{
    size_t a = 0;
    size_t b = text.size();
    while (a < b && (text[a] == ' ' || text[a] == '\t'))
        ++a;
    while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t' || text[b - 1] == '\r'))
        --b;
    return text.substr(a, b - a);
}
} // namespace

WebSocketURL WebSocketURL_Parse(const char* text, bool secureDefault)
{
    const std::string url = text != nullptr ? text : "";
    auto invalid = [&url]() { return std::runtime_error("Invalid WebSocket URL '" + url + "'"); };
    WebSocketURL out;
    out.secure = secureDefault ? 1 : 0;
    size_t at = 0;
    // The scheme: the first colon (the last two characters excluded) that is followed by "//".
    size_t colon = std::string::npos;
    // Only the first colon is considered. In "host:80/x" it is followed by "80", so there is no
    // scheme and the colon is left for the port. The bound also keeps two characters behind the
    // colon for the comparison.
    for (size_t i = 0; i + 2 < url.size(); ++i)
        if (url[i] == ':')
        {
            colon = i;
            break;
        }
    if (colon != std::string::npos && url.compare(colon + 1, 2, "//") == 0)
    {
        const std::string scheme = url.substr(0, colon);
        if (scheme == "ws")
            out.secure = 0;
        else if (scheme == "wss")
            out.secure = 1;
        else
            throw invalid();
        at = colon + 1;
        while (at < url.size() && url[at] == '/')
            ++at;
    }
    const size_t hostEnd = url.find_first_of("/:", at);
    out.host = url.substr(at, hostEnd == std::string::npos ? std::string::npos : hostEnd - at);
    if (out.host.empty()) throw invalid();
    at = hostEnd == std::string::npos ? url.size() : hostEnd;
    // The default port depends on `secure`, so it is chosen after the scheme has been read.
    out.port = out.secure != 0 ? 443 : 80;
    if (at < url.size() && url[at] == ':')
    {
        ++at;
        if (at >= url.size() || !std::isdigit(static_cast<unsigned char>(url[at]))) throw invalid();
        int64_t port = 0;
        while (at < url.size() && std::isdigit(static_cast<unsigned char>(url[at])))
        {
            port = port * 10 + (url[at] - '0');
            // Tested after each digit, so a long run of digits is refused before the number can
            // overflow.
            if (port > 65535) throw invalid();
            ++at;
        }
        out.port = static_cast<int32_t>(port);
    }
    if (at >= url.size())
        out.path = "/";
    else if (url[at] == '/')
        out.path = url.substr(at);
    else
        throw invalid();
    return out;
}

// Writes one complete frame with the final bit set. `size` brings in the buffer's capacity and
// leaves with the size needed, so a null buffer only measures. A masked binary frame of 200 bytes
// needs 2 + 2 + 4 + 200 = 208 and begins 0x82 0xFE 0x00 0xC8.
bool WebSocket_BuildFrameOp(uint8_t* buffer, size_t& size, uint8_t opcode, const uint8_t* bytes,
                            size_t length, bool mask)
{
    // Lengths up to 125 fit in the second byte; 126 to 65535 take two extra bytes, and larger ones
    // eight.
    const size_t lengthBytes = length <= 125 ? 0 : length <= 65535 ? 2 : 8;
    const size_t total = 2 + lengthBytes + (mask ? 4 : 0) + length;
    const size_t given = size;
    size = total;
    if (buffer == nullptr || given < total) return false;
    uint8_t* at = buffer;
    *at++ = static_cast<uint8_t>(0x80 | (opcode & 0x0f));
    const uint8_t maskBit = mask ? 0x80 : 0;
    if (lengthBytes == 0)
        *at++ = static_cast<uint8_t>(maskBit | length);
    else
    {
        *at++ = static_cast<uint8_t>(maskBit | (lengthBytes == 2 ? 126 : 127));
        // The length goes out most significant byte first. It is widened to 64 bits because the
        // shift reaches 56, which may exceed the width of size_t.
        for (size_t i = lengthBytes; i-- > 0;)
            *at++ = static_cast<uint8_t>(static_cast<uint64_t>(length) >> (8 * i));
    }
    uint8_t key[4] = {0, 0, 0, 0};
    if (mask)
    {
        WebSocketRandomBytes(key, 4);
        std::memcpy(at, key, 4);
        at += 4;
    }
    // Without masking the key is all zeros and the XOR copies the bytes unchanged, so one loop
    // serves both cases.
    for (size_t i = 0; i < length; ++i)
        at[i] = static_cast<uint8_t>(bytes[i] ^ key[i & 3]);
    return true;
}

bool WebSocket_BuildFrame(uint8_t* buffer, size_t& size, const uint8_t* bytes, size_t length, bool mask,
                          bool text)
{
    return WebSocket_BuildFrameOp(buffer, size, text ? kWebSocketOpText : kWebSocketOpBinary, bytes, length,
                                  mask);
}

std::string WebSocket_AcceptFor(const std::string& key)
{
    const std::string joined = key + kWebSocketGuid;
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, joined.data(), joined.size());
    SHA1_Result(&context);
    unsigned char digest[SHA1HashSize];
    // The hash is held in 32-bit words, taken high byte first: byte 5 is word 1 shifted right by
    // 16.
    for (int i = 0; i < SHA1HashSize; ++i)
        digest[i] = static_cast<unsigned char>(context.Intermediate_Hash[i / 4] >> (24 - 8 * (i % 4)));
    // The 20 digest bytes become 28 base64 characters, which fit with the terminator.
    char text[40];
    base64_encode(digest, SHA1HashSize, text, sizeof(text));
    return text;
}

// ---- the plain stream

int32_t RawWebSocketClientPlainStream::Read(uint8_t* buffer, int32_t size)
{
    return m_socket->Recv(buffer, size, 0);
}

bool RawWebSocketClientPlainStream::HasData()
{
    return m_socket->BytesAvailable() > 0;
}

int32_t RawWebSocketClientPlainStream::Write(const uint8_t* bytes, int32_t size)
{
    return m_socket->Send(bytes, size);
}

// ---- the TLS stream

SSL_CTX* Socket_CreateSSLContext()
{
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr)
    {
        g_ConsoleOutput.Output("Unable to create SSL_CTX.\n");
        WebSocketPrintTLSErrors();
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // This replaces OpenSSL's own chain check; together with SSL_VERIFY_PEER, a 0 from the
    // callback ends the handshake.
    SSL_CTX_set_cert_verify_callback(context, verifySSLCertificateChainApple, nullptr);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    return context;
}

RawWebSocketClientSSLStream::RawWebSocketClientSSLStream(kqSocket* socket, const std::string& host)
    : m_socket(socket), m_host(host)
{
    // Creation may fail and leave the context null; the stream is counted all the same, and SetUp
    // later reports the failure.
    if (g_webSocketTLS.users == 0 && g_webSocketTLS.context == nullptr)
        g_webSocketTLS.context = Socket_CreateSSLContext();
    ++g_webSocketTLS.users;
    m_counted = true;
}

RawWebSocketClientSSLStream::~RawWebSocketClientSSLStream()
{
    FreeConnection();
    if (m_counted && --g_webSocketTLS.users == 0)
    {
        SSL_CTX_free(g_webSocketTLS.context);
        g_webSocketTLS.context = nullptr;
    }
}

// Serves both the destructor and a failed SetUp. Everything is reset to null or zero, so a second
// call finds nothing to free.
void RawWebSocketClientSSLStream::FreeConnection()
{
    delete[] m_inbound;
    m_inbound = nullptr;
    m_inboundCapacity = m_inboundCount = 0;
    delete[] m_outbound;
    m_outbound = nullptr;
    m_outboundCapacity = m_outboundCount = 0;
    if (m_networkBio != nullptr) BIO_free(m_networkBio);
    m_networkBio = nullptr;
    // The connection owns its side of the pair.
    if (m_ssl != nullptr) SSL_free(m_ssl);
    m_ssl = nullptr;
}

// Builds the connection without exchanging any bytes. Returns 0 on success, since the handshake
// itself starts with the next Connect, and 2 on failure with everything freed, so that later calls
// find m_ssl null.
int32_t RawWebSocketClientSSLStream::SetUp()
{
    const int32_t id = m_socket->m_id;
    // Each message passed here must hold exactly one %d, filled with the socket's id.
    auto fail = [this, id](const char* message)
    {
        FreeConnection();
        g_ConsoleOutput.Output(message, id);
        return 2;
    };
    m_ssl = g_webSocketTLS.context != nullptr ? SSL_new(g_webSocketTLS.context) : nullptr;
    if (m_ssl == nullptr) return fail("Socket(%d): Unable to create SSL instance.\n");
    // Server names carry no IP literals (RFC 6066), so an address is only checked, never sent.
    const bool ipLiteral = WebSocketIsIPLiteral(m_host);
    if (!ipLiteral && SSL_set_tlsext_host_name(m_ssl, m_host.c_str()) != 1)
        return fail("Socket(%d): Unable to set SSL connection hostname.\n");
    SSL_set_verify(m_ssl, SSL_VERIFY_PEER, nullptr);
    SSL_set_hostflags(m_ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    X509_VERIFY_PARAM* param = SSL_get0_param(m_ssl);
    // This is the identity verifySSLCertificateChainApple reads back during the handshake. Without
    // it a trusted certificate for another name would pass, so failing to set it ends the
    // connection.
    const bool identitySet = ipLiteral ? X509_VERIFY_PARAM_set1_ip_asc(param, m_host.c_str()) == 1
                                       : SSL_set1_host(m_ssl, m_host.c_str()) == 1;
    if (!identitySet) return fail("Socket(%d): Unable to set X509 host for cerificate verification.\n");
    BIO* sslBio = nullptr;
    if (BIO_new_bio_pair(&sslBio, WEBSOCKET_TLS_BUFFER_SIZE, &m_networkBio, WEBSOCKET_TLS_BUFFER_SIZE) != 1)
    {
        m_networkBio = nullptr;
        return fail("Socket(%d): Unable to create BIO pair for SSL connection.\n");
    }
    // Ownership of sslBio passes to m_ssl here, which is why FreeConnection frees only the network
    // side of the pair itself.
    SSL_set_bio(m_ssl, sslBio, sslBio);
    SSL_set_connect_state(m_ssl);
    m_inbound = new uint8_t[WEBSOCKET_TLS_BUFFER_SIZE];
    m_inboundCapacity = WEBSOCKET_TLS_BUFFER_SIZE;
    m_outbound = new uint8_t[WEBSOCKET_TLS_BUFFER_SIZE];
    m_outboundCapacity = WEBSOCKET_TLS_BUFFER_SIZE;
    return 0;
}

// Advances the handshake by one step for each call: the first call only records the start and sets
// up, and later ones move bytes and let OpenSSL continue. Returns 0 while pending, 1 when done, 2
// on failure or timeout.
int32_t RawWebSocketClientSSLStream::Connect()
{
    const int32_t id = m_socket->m_id;
    if (m_handshakeStart < 0)
    {
        m_handshakeStart = Timing_GetTime();
        return SetUp();
    }
    if (m_ssl == nullptr) return 2;
    const int64_t now = Timing_GetTime();
    if ((now - m_handshakeStart) / 1000 >= g_network_connect_timeout)
    {
        g_ConsoleOutput.Output("Socket(%d): SSL handshake expired (start=%lld, now=%lld).\n", id,
                               static_cast<long long>(m_handshakeStart), static_cast<long long>(now));
        return 2;
    }
    PumpInbound();
    // SSL_get_error looks at the thread's error queue, so an old entry could turn a plain "want
    // read" into a failure.
    ERR_clear_error();
    const int r = SSL_do_handshake(m_ssl);
    if (r == 1)
    {
        // The client's last handshake bytes are still in the BIO pair; unless they are sent, the
        // server keeps waiting.
        FlushOutbound();
        return 1;
    }
    const int error = SSL_get_error(m_ssl, r);
    // Both results just mean that more bytes must travel. What OpenSSL has produced so far must go
    // out, or the peer has nothing to answer.
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
    {
        FlushOutbound();
        return 0;
    }
    g_ConsoleOutput.Output("Socket(%d): SSL handshake failed.\n", id);
    WebSocketPrintTLSErrors();
    return 2;
}

// Moves encrypted bytes from the socket through m_inbound into the BIO pair until neither step
// makes progress: the socket has nothing waiting, or the buffers are full. Returns whether
// anything moved.
bool RawWebSocketClientSSLStream::PumpInbound()
{
    bool movedAny = false;
    bool moved = true;
    while (moved)
    {
        moved = false;
        if (m_inboundCount > 0)
        {
            const int written = BIO_write(m_networkBio, m_inbound, m_inboundCount);
            if (written > 0)
            {
                // The pair may take only part; the remainder moves to the front so that the bytes
                // keep their order.
                std::memmove(m_inbound, m_inbound + written, static_cast<size_t>(m_inboundCount - written));
                m_inboundCount -= written;
                moved = true;
            }
        }
        const int32_t room = m_inboundCapacity - m_inboundCount;
        if (room > 0 && m_socket->BytesAvailable() > 0)
        {
            const int32_t got = m_socket->Recv(m_inbound + m_inboundCount, room, 0);
            if (got > 0)
            {
                m_inboundCount += got;
                moved = true;
            }
        }
        movedAny = movedAny || moved;
    }
    return movedAny;
}

// The opposite direction: sends what m_outbound holds, then refills it from the BIO pair. With 300
// bytes in the pair and a willing socket, the first round fetches them, the second sends them and
// the third finds nothing and stops. Bytes the socket refuses stay for the next call.
void RawWebSocketClientSSLStream::FlushOutbound()
{
    bool moved = true;
    while (moved)
    {
        moved = false;
        if (m_outboundCount > 0)
        {
            const int32_t sent = m_socket->Send(m_outbound, m_outboundCount);
            if (sent > 0)
            {
                std::memmove(m_outbound, m_outbound + sent, static_cast<size_t>(m_outboundCount - sent));
                m_outboundCount -= sent;
                moved = true;
            }
        }
        const int32_t room = m_outboundCapacity - m_outboundCount;
        if (room > 0)
        {
            const int got = BIO_read(m_networkBio, m_outbound + m_outboundCount, room);
            if (got > 0)
            {
                m_outboundCount += got;
                moved = true;
            }
        }
    }
}

int32_t RawWebSocketClientSSLStream::Read(uint8_t* buffer, int32_t size)
{
    if (m_ssl == nullptr)
    {
        g_ConsoleOutput.Output(
            "RawWebSocketClientSSLStream::Read() called with null m_ssl - connection not ready?\n");
        return -1;
    }
    PumpInbound();
    const int32_t r = SSL_read(m_ssl, buffer, size);
    // A read may make the engine answer (a key update, a renegotiation refusal).
    FlushOutbound();
    return r;
}

// Tells whether a Read would yield something, without consuming any decrypted data.
bool RawWebSocketClientSSLStream::HasData()
{
    if (m_ssl == nullptr) return false;
    PumpInbound();
    if (SSL_pending(m_ssl) > 0) return true;
    uint8_t peek[4];
    ERR_clear_error();
    // SSL_pending counts only bytes already decrypted. The peek makes OpenSSL process a waiting
    // record and leaves its contents in place, so the second SSL_pending below can see them.
    SSL_peek(m_ssl, peek, sizeof(peek));
    FlushOutbound();
    // A close alert or a dead connection counts as data: the read then reports the end.
    const int shutdown = SSL_get_shutdown(m_ssl);
    return SSL_pending(m_ssl) > 0 || (shutdown & SSL_RECEIVED_SHUTDOWN) != 0;
}

int32_t RawWebSocketClientSSLStream::Write(const uint8_t* bytes, int32_t size)
{
    if (m_ssl == nullptr) return -1;
    // Emptying the BIO pair first makes room for the record SSL_write is about to produce.
    FlushOutbound();
    const int32_t r = SSL_write(m_ssl, bytes, size);
    if (r > 0) FlushOutbound();
    return r;
}

// ---- the client

RawWebSocketClient::RawWebSocketClient(int32_t socketId, const WebSocketURL& url,
                                       RawWebSocketClientStream* stream, const char* protocol)
    : m_socketId(socketId), m_secure(url.secure), m_host(url.host), m_port(static_cast<uint16_t>(url.port)),
      m_path(url.path), m_stream(stream), m_protocol(protocol)
{
}

// The client owns the stream it was constructed with.
RawWebSocketClient::~RawWebSocketClient()
{
    delete m_stream;
}

bool RawWebSocketClient::IsClosed()
{
    return m_closed;
}

// Appends up to WEBSOCKET_READ_STEP bytes. The vector's size is only storage; m_receiveCount says
// how many bytes are valid. Returns false when the read gives zero or less, which the callers take
// as the end of input.
bool RawWebSocketClient::ReadMore()
{
    if (m_receive.size() < m_receiveCount + WEBSOCKET_READ_STEP)
        m_receive.resize(m_receiveCount + WEBSOCKET_READ_STEP);
    const int32_t got = m_stream->Read(m_receive.data() + m_receiveCount, WEBSOCKET_READ_STEP);
    if (got <= 0) return false;
    m_receiveCount += static_cast<size_t>(got);
    return true;
}

// Resumes where the previous call stopped: m_streamConnected, m_requestSent and m_endOfInput
// record the steps already done, so it can be polled without repeating any.
int32_t RawWebSocketClient::ProcessHandshake()
{
    if (m_handshakeComplete) return 1;
    if (!m_streamConnected)
    {
        const int32_t r = m_stream->Connect();
        if (r != 1) return r;
        m_streamConnected = true;
    }
    if (!m_requestSent)
    {
        uint8_t nonce[16];
        WebSocketRandomBytes(nonce, sizeof(nonce));
        char key[32];
        base64_encode(nonce, sizeof(nonce), key, sizeof(key));
        // The key is kept because CheckResponse must derive the expected accept value from it.
        m_key = key;
        std::string request = "GET " + m_path + " HTTP/1.1\r\n";
        // Only port 80 is left out of the header; a secure connection on 443 still names its port.
        request += m_port == 80 ? "Host: " + m_host + "\r\n"
                                : "Host: " + m_host + ":" + std::to_string(m_port) + "\r\n";
        request += "User-Agent: Quillfire\r\n";
        request += "Upgrade: websocket\r\n";
        request += "Connection: Upgrade\r\n";
        request += "Sec-WebSocket-Key: " + m_key + "\r\n";
        request += "Sec-WebSocket-Version: 13\r\n";
        if (m_protocol != nullptr) request += std::string("Sec-WebSocket-Protocol: ") + m_protocol + "\r\n";
        request += "\r\n";
        // Set before the write, so the request is not sent twice. It does not go through the send
        // queue, hence a partial write counts as failure.
        m_requestSent = true;
        const int32_t written = m_stream->Write(reinterpret_cast<const uint8_t*>(request.data()),
                                                static_cast<int32_t>(request.size()));
        if (written < static_cast<int32_t>(request.size())) return 2;
    }
    if (!m_endOfInput)
    {
        if (!m_stream->HasData()) return 0;
        // The end of input is not yet a failure: the bytes already held may contain the whole
        // response. From then on the outcome is 1 or 2, never pending.
        if (!ReadMore()) m_endOfInput = true;
    }
    static const char kEnd[] = "\r\n\r\n";
    const uint8_t* begin = m_receive.data();
    // The array also holds a terminator, so the search pattern ends at kEnd + 4.
    const uint8_t* found = std::search(begin, begin + m_receiveCount, kEnd, kEnd + 4);
    if (found == begin + m_receiveCount)
    {
        // A response header that never ends is refused once it passes the maximum size.
        if (static_cast<int64_t>(m_receiveCount) > Socket_MaxPacketSize()) return 2;
        return m_endOfInput ? 2 : 0;
    }
    return CheckResponse(static_cast<size_t>(found - begin) + 4);
}

// Judges the response whose header, blank line included, takes the first headerEnd bytes. Status
// 101 with the right accept value completes the handshake; anything else is printed with its body
// and fails. Returns 0 only while that body is still arriving.
int32_t RawWebSocketClient::CheckResponse(size_t headerEnd)
{
    const std::string header(reinterpret_cast<const char*>(m_receive.data()), headerEnd);
    std::vector<std::string> lines;
    for (size_t at = 0; at < header.size();)
    {
        const size_t end = header.find("\r\n", at);
        if (end == std::string::npos || end == at) break;
        lines.push_back(header.substr(at, end - at));
        at = end + 2;
    }
    // Finds the first header of that name, skipping the status line. Names from the response are
    // lowered before the comparison, so `name` must be given in lower case.
    auto headerValue = [&lines](const char* name, std::string* value)
    {
        const std::string wanted = name;
        for (size_t i = 1; i < lines.size(); ++i)
        {
            const size_t colon = lines[i].find(':');
            if (colon == std::string::npos) continue;
            if (WebSocketLower(WebSocketTrim(lines[i].substr(0, colon))) != wanted) continue;
            *value = WebSocketTrim(lines[i].substr(colon + 1));
            return true;
        }
        return false;
    };
    if (header.compare(0, 12, "HTTP/1.1 101") == 0)
    {
        std::string accept;
        // A matching value shows that the peer processed this very key as a WebSocket server,
        // rather than replaying or inventing a 101.
        if (!headerValue("sec-websocket-accept", &accept) || accept != WebSocket_AcceptFor(m_key))
        {
            g_ConsoleOutput.Output(
                "Socket(%d): WebSocket upgrade refused: Sec-WebSocket-Accept is missing or "
                "wrong.\n",
                m_socketId);
            return 2;
        }
        // Only the header is removed: the server may have sent its first frames right behind it,
        // and DecodeFrames needs them.
        m_receive.erase(m_receive.begin(), m_receive.begin() + static_cast<std::ptrdiff_t>(headerEnd));
        m_receiveCount -= headerEnd;
        m_handshakeComplete = true;
        return 1;
    }
    size_t bodyLength = m_receiveCount - headerEnd;
    std::string lengthText;
    if (headerValue("content-length", &lengthText))
    {
        const unsigned long long wanted = std::strtoull(lengthText.c_str(), nullptr, 10);
        if (wanted > bodyLength)
        {
            // With a length of 500 and 200 bytes held, it waits for more, unless the input has
            // ended or the maximum size is passed; then the partial body is printed.
            if (static_cast<int64_t>(m_receiveCount) <= Socket_MaxPacketSize() && !m_endOfInput) return 0;
        }
        else
            bodyLength = static_cast<size_t>(wanted);
    }
    g_ConsoleOutput.Output("Socket(%d): %s\n", m_socketId, lines.empty() ? "" : lines[0].c_str());
    const std::string body(reinterpret_cast<const char*>(m_receive.data()) + headerEnd, bodyLength);
    for (size_t at = 0; at < body.size();)
    {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        g_ConsoleOutput.Output("Socket(%d): %s\n", m_socketId, line.c_str());
        at = end + 1;
    }
    return 2;
}

// Polls the handshake every 50 milliseconds, without limit for a negative time. The clock is read
// after each sleep, so a limit of 120 tries at about 0, 50 and 100 and gives up near 150,
// returning 0.
int32_t RawWebSocketClient::WaitForHandshake(int32_t milliseconds)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        const int32_t r = ProcessHandshake();
        if (r != 0) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (milliseconds >= 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(milliseconds))
            return 0;
    }
}

void RawWebSocketClient::FlushSendQueue()
{
    if (m_sendQueue.empty()) return;
    const size_t offered = std::min<size_t>(m_sendQueue.size(), INT32_MAX);
    const int32_t taken = m_stream->Write(m_sendQueue.data(), static_cast<int32_t>(offered));
    // Only what the stream accepted is removed; on zero or an error the queue stays as it was for
    // the next attempt.
    if (taken > 0) m_sendQueue.erase(m_sendQueue.begin(), m_sendQueue.begin() + taken);
}

// Returns 1 once the frame is queued, which does not mean it has been sent. A negative length
// sends an empty message.
int32_t RawWebSocketClient::SendMessage(const uint8_t* bytes, int32_t length, bool text)
{
    if (length < 0) length = 0;
    size_t size = 0;
    // The null buffer makes this call measure only, so the second one can build the frame directly
    // at the end of the queue.
    WebSocket_BuildFrame(nullptr, size, bytes, static_cast<size_t>(length), true, text);
    const size_t at = m_sendQueue.size();
    m_sendQueue.resize(at + size);
    WebSocket_BuildFrame(m_sendQueue.data() + at, size, bytes, static_cast<size_t>(length), true, text);
    FlushSendQueue();
    return 1;
}

void RawWebSocketClient::SendControl(uint8_t opcode, const uint8_t* bytes, size_t length)
{
    uint8_t frame[2 + 4 + WEBSOCKET_CONTROL_MAX];
    size_t size = sizeof(frame);
    WebSocket_BuildFrameOp(frame, size, opcode, bytes, std::min<size_t>(length, WEBSOCKET_CONTROL_MAX), true);
    // Frames waiting in the queue go first, so the control frame never lands inside one of them.
    FlushSendQueue();
    if (m_sendQueue.empty())
    {
        const int32_t taken = m_stream->Write(frame, static_cast<int32_t>(size));
        if (taken >= static_cast<int32_t>(size)) return;
        const size_t rest = taken > 0 ? static_cast<size_t>(taken) : 0;
        // Part of the frame is already out, so its rest must be the next thing written. Queueing
        // it ensures that, because other frames are sent behind the queue.
        m_sendQueue.insert(m_sendQueue.end(), frame + rest, frame + size);
        return;
    }
    m_sendQueue.insert(m_sendQueue.end(), frame, frame + size);
}

// Sends a close frame and drops all received data. The code goes out high byte first, so 1009
// becomes 0x03 0xF1.
void RawWebSocketClient::CloseTooBig(const char* what, uint64_t size)
{
    g_ConsoleOutput.Output("Socket(%d): WebSocket %s of %llu bytes is above the maximum of %lld bytes, "
                           "closing (1009).\n",
                           m_socketId, what, static_cast<unsigned long long>(size),
                           static_cast<long long>(Socket_MaxPacketSize()));
    const uint8_t code[2] = {WEBSOCKET_CLOSE_TOO_BIG >> 8, WEBSOCKET_CLOSE_TOO_BIG & 0xff};
    SendControl(kWebSocketOpClose, code, 2);
    m_closed = true;
    m_receiveCount = 0;
    m_message.clear();
    m_messageStarted = false;
}

// Consumes frames from the front of m_receive until one message is whole, the connection closes or
// the next frame is incomplete. Returns true when m_message holds a whole message; later frames
// stay buffered for the next call.
bool RawWebSocketClient::DecodeFrames()
{
    size_t at = 0;
    bool whole = false;
    const uint64_t maxSize = static_cast<uint64_t>(Socket_MaxPacketSize());
    while (!whole && !m_closed && m_receiveCount - at >= 2)
    {
        uint8_t* frame = m_receive.data() + at;
        const size_t held = m_receiveCount - at;
        const bool fin = (frame[0] & 0x80) != 0;
        const uint8_t opcode = frame[0] & 0x0f;
        const bool masked = (frame[1] & 0x80) != 0;
        // Values 126 and 127 announce a longer length field: 0x7E followed by 0x01 0x00 means 256
        // bytes.
        uint64_t length = frame[1] & 0x7f;
        size_t headerSize = 2;
        if (length == 126)
        {
            if (held < 4) break;
            length = static_cast<uint64_t>(frame[2]) << 8 | frame[3];
            headerSize = 4;
        }
        else if (length == 127)
        {
            if (held < 10) break;
            length = 0;
            for (int i = 0; i < 8; ++i)
                length = length << 8 | frame[2 + i];
            headerSize = 10;
        }
        // Judged from the header alone, before waiting for a payload that would fill the buffer.
        if (length > maxSize)
        {
            CloseTooBig("frame", length);
            return false;
        }
        const size_t keyAt = headerSize;
        if (masked) headerSize += 4;
        // An incomplete frame is left untouched and parsed again later. This must precede the
        // unmasking, which works in place: a second pass would scramble the bytes. The subtraction
        // cannot wrap because the header size is tested first.
        if (held < headerSize || held - headerSize < length) break;
        uint8_t* payload = frame + headerSize;
        const size_t count = static_cast<size_t>(length);
        if (masked)
            for (size_t i = 0; i < count; ++i)
                payload[i] ^= frame[keyAt + (i & 3)];
        at += headerSize + count;
        switch (opcode)
        {
            case kWebSocketOpText:
            case kWebSocketOpBinary:
                m_messageIsText = opcode == kWebSocketOpText;
                m_message.assign(payload, payload + count);
                m_messageStarted = true;
                // An unfinished message lets the loop go on to its continuations; a finished one
                // stops it, so the next frame cannot overwrite m_message.
                whole = fin;
                break;
            case kWebSocketOpContinuation:
                // The frame check above limits single frames; this one limits the sum of a
                // message's fragments.
                if (m_message.size() + count > maxSize)
                {
                    CloseTooBig("message", m_message.size() + count);
                    // Leaving directly is necessary: CloseTooBig has set m_receiveCount to 0, and
                    // the move at the end would subtract `at` from it.
                    return false;
                }
                m_message.insert(m_message.end(), payload, payload + count);
                // A final continuation completes a message only if a text or binary frame opened
                // one.
                whole = fin && m_messageStarted;
                break;
            case kWebSocketOpClose:
                if (count < 2)
                    g_ConsoleOutput.Output("WebSocket connection closed, no error.\n");
                else
                    g_ConsoleOutput.Output("WebSocket connection closed, error code %d.\n",
                                           payload[0] << 8 | payload[1]);
                m_closed = true;
                break;
            case kWebSocketOpPing:
                // The pong returns the ping's payload. m_message is not touched, so a ping may
                // arrive between the fragments of a message.
                SendControl(kWebSocketOpPong, payload, count);
                break;
            case kWebSocketOpPong:
                break;
            default:
                g_ConsoleOutput.Output("Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", opcode,
                                       frame[0], static_cast<int32_t>(count));
                break;
        }
        if (whole) m_messageStarted = false;
    }
    if (at > 0)
    {
        std::memmove(m_receive.data(), m_receive.data() + at, m_receiveCount - at);
        m_receiveCount -= at;
    }
    return whole;
}

// Returns 1 with the next whole message, or 0 when none is ready or the connection has closed. The
// bytes belong to m_message and stay valid only until the next call, which clears them.
int32_t RawWebSocketClient::ReceiveMessage(const uint8_t** bytes, int32_t* length, bool* text)
{
    if (!m_handshakeComplete)
    {
        g_ConsoleOutput.Output(
            "WARNING: RawWebSocketClient::ReceiveMessage() called before handshake completed\n");
        return 0;
    }
    if (m_messageReturned)
    {
        m_message.clear();
        m_messageReturned = false;
    }
    // Done even when nothing was received, and before the closed check, so a close frame still in
    // the queue gets further chances to go out.
    FlushSendQueue();
    if (m_closed) return 0;
    for (;;)
    {
        // Decoding comes before reading, because an earlier read may have brought several messages
        // and the stream may have nothing new.
        if (DecodeFrames())
        {
            m_messageReturned = true;
            if (bytes != nullptr) *bytes = m_message.data();
            if (length != nullptr) *length = static_cast<int32_t>(m_message.size());
            if (text != nullptr) *text = m_messageIsText;
            return 1;
        }
        if (m_closed) return 0;
        // A frame still growing past the maximum size closes the connection before it is all read.
        if (static_cast<int64_t>(m_receiveCount) > Socket_MaxPacketSize() + 14)
        {
            CloseTooBig("frame", m_receiveCount);
            return 0;
        }
        if (!m_stream->HasData()) return 0;
        // HasData reported something, yet the read gave no bytes: this is how the end of the
        // connection shows.
        if (!ReadMore())
        {
            m_closed = true;
            return 0;
        }
    }
}
