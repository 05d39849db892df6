// The WebSocket client over a scripted byte stream: URL parsing, the upgrade request and the
// verdict on the response (the accept value checked), the frames it sends, and the frames it decodes
// (fragments, control frames, close codes, frames and messages above the maximum size).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ConsoleCapture.h"
#include "Networking/RawWebSocketClient.h"
#include "SocketTest.h"

namespace
{
// A byte stream the test writes the peer's side of: reads come from `input` (the end of input once
// `ended` is set and it is empty); every write is kept in `written`.
class WebSocketScriptedStream : public RawWebSocketClientStream
{
  public:
    // The result is whatever the test put in `connectResult`, so a test can make the handshake
    // stop before any request is written.
    int32_t Connect() override { return connectResult; }
    int32_t Read(uint8_t* buffer, int32_t size) override
    {
        // The two empty cases must stay apart: -1 means nothing has arrived yet and the client
        // should try again, while 0 is the end of the stream. Input still queued is handed over
        // before the end is reported.
        if (input.empty()) return ended ? 0 : -1;
        // A read gives at most `size` bytes and leaves the rest queued, so what a test assigns to
        // `input` at once may still take the client several reads.
        const size_t n = std::min(input.size(), static_cast<size_t>(size));
        std::memcpy(buffer, input.data(), n);
        input.erase(0, n);
        return static_cast<int32_t>(n);
    }
    // An ended stream counts as having data, so that a client that asks here first still makes the
    // read that returns 0 and learns of the end.
    bool HasData() override { return !input.empty() || ended; }
    // Each write is taken whole, so `written` holds the client's bytes in order and the helpers
    // below can parse it from offset 0.
    int32_t Write(const uint8_t* bytes, int32_t size) override
    {
        written.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
        return size;
    }

    // 1 lets the handshake go on to send its request; the verdict test sets 2 for a stream that
    // cannot connect.
    int32_t connectResult = 1;
    std::string input;
    bool ended = false;
    std::string written;
};

std::string WebSocketRequestHeader(const std::string& request, const std::string& name)
{
    // The leading line break ties the match to the start of a line, so a name that is only the
    // tail of a longer header name is not found.
    const size_t at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos) return "<none>";
    // The 4 covers the line break before the name and the colon and space after it: for "Host" the
    // value starts 8 bytes past `at`.
    const size_t from = at + 4 + name.size();
    return request.substr(from, request.find("\r\n", from) - from);
}

// An unmasked server frame.
std::string WebSocketServerFrame(uint8_t opcode, const std::string& payload, bool fin = true)
{
    // FIN is the top bit and the opcode the low four: a whole text frame starts with 0x81, the
    // first part of a fragmented binary message with 0x02.
    std::string out(1, static_cast<char>((fin ? 0x80 : 0) | opcode));
    const uint64_t n = payload.size();
    // The shortest length form that fits is used: 125 goes straight into the second byte, while
    // 300 becomes 126 followed by 0x01 0x2c.
    if (n <= 125)
        out += static_cast<char>(n);
    else if (n <= 65535)
        out += std::string{static_cast<char>(126), static_cast<char>(n >> 8), static_cast<char>(n & 0xff)};
    else
    {
        out += static_cast<char>(127);
        // The eight length bytes go out highest first, so 70000 ends in 01 11 70 after five zero
        // bytes.
        for (int i = 7; i >= 0; --i)
            out += static_cast<char>((n >> (8 * i)) & 0xff);
    }
    return out + payload;
}

// A client frame's payload, unmasked, from `at`; its opcode and length field into the outs.
std::string WebSocketClientPayload(const std::string& bytes, size_t* at, int* opcode, int* lengthCode)
{
    // The cast matters where char is signed: a masked frame's second byte is 0x80 or more and
    // would otherwise turn negative.
    const uint8_t b1 = static_cast<uint8_t>(bytes[*at + 1]);
    *opcode = static_cast<uint8_t>(bytes[*at]) & 0x0f;
    *lengthCode = b1 & 0x7f;
    uint64_t length = b1 & 0x7f;
    size_t header = 2;
    if (length == 126)
    {
        // Two bytes, high one first: a 200 byte payload has the code 126 and then 00 c8, which
        // gives 200 back.
        length = static_cast<uint64_t>(static_cast<uint8_t>(bytes[*at + 2])) << 8 |
                 static_cast<uint8_t>(bytes[*at + 3]);
        // Two fixed bytes plus the two length bytes; the 64-bit form below adds eight and comes to
        // 10.
        header = 4;
    }
    else if (length == 127)
    {
        length = 0;
        for (int i = 0; i < 8; ++i)
            length = length << 8 | static_cast<uint8_t>(bytes[*at + 2 + i]);
        header = 10;
    }
    // EXPECT is used because gtest's ASSERT macros need a function that returns void. After a
    // failure here the parsing still goes on as if a mask key were present.
    EXPECT_NE(b1 & 0x80, 0) << "client frames are masked";
    // The four mask bytes follow the length field, and the payload starts right after them.
    const size_t key = *at + header;
    std::string payload = bytes.substr(key + 4, static_cast<size_t>(length));
    // XOR with the repeating four byte key undoes the masking, since applying the same key twice
    // gives the original byte.
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] ^= bytes[key + (i & 3)];
    *at = key + 4 + static_cast<size_t>(length);
    // `*at` now stands just past this frame. Callers compare it with the size of `written` to show
    // that exactly one frame was sent.
    return payload;
}

// Holds one client and the scripted stream under it. The stream is created with new and handed to
// the client; the fixture keeps a plain pointer to script input and look at output, and does not
// delete it. Each call of Upgrade replaces both.
class WebSocketClientTest : public ::testing::Test
{
  protected:
    // A client whose upgrade completed (with `after` arriving in the same read as the response).
    void Upgrade(const std::string& after = "")
    {
        WebSocketURL url;
        url.host = "example.test";
        url.port = 8080;
        url.path = "/chat";
        stream = new WebSocketScriptedStream;
        client = std::make_unique<RawWebSocketClient>(3, url, stream, nullptr);
        // The first step connects and writes the request, and 0 says the verdict is still open.
        // The response cannot be scripted earlier, because its accept value is computed from the
        // key in this request.
        ASSERT_EQ(client->ProcessHandshake(), 0);
        const std::string key = WebSocketRequestHeader(stream->written, "Sec-WebSocket-Key");
        // `after` follows the blank line directly, so frame bytes can reach the client together
        // with the header and must not be lost when the header is cut off.
        stream->input = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nSec-WebSocket-Accept: " +
                        WebSocket_AcceptFor(key) + "\r\n\r\n" + after;
        ASSERT_EQ(client->ProcessHandshake(), 1);
        // The request is dropped, so `written` holds nothing but frames when the test body starts.
        stream->written.clear();
    }
    std::string Receive()
    {
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
        bool text = false;
        if (client->ReceiveMessage(&bytes, &length, &text) == 0) return "<none>";
        // The length is passed on explicitly, so payloads with zero bytes are compared in full.
        return std::string(text ? "T:" : "B:") + std::string(reinterpret_cast<const char*>(bytes), length);
    }

    // Being declared first, it is destroyed last, after the client is gone.
    SocketTestScope scope;
    WebSocketScriptedStream* stream = nullptr;
    std::unique_ptr<RawWebSocketClient> client;
};
} // namespace

TEST_F(WebSocketClientTest, URLsGiveSchemeHostPortAndPathOrAreRefused)
{
    // `secureDefault` decides for texts without a scheme: "game.test" gives 443 when it is true,
    // and "game.test/x?y=1" gives 80 when it is false. A missing path becomes "/", and a query
    // stays part of the path. The refused rows cover a foreign or empty scheme, a port above
    // 65535, a port with a letter or no digits, and an empty host.
    struct Case
    {
        const char* text;
        bool secureDefault;
        bool valid;
        int32_t secure;
        const char* host;
        int32_t port;
        const char* path;
    } cases[] = {
        {"ws://game.test:8080/chat", false, true, 0, "game.test", 8080, "/chat"},
        {"wss://game.test", false, true, 1, "game.test", 443, "/"},
        {"game.test", true, true, 1, "game.test", 443, "/"},
        {"game.test/x?y=1", false, true, 0, "game.test", 80, "/x?y=1"},
        {"ws://127.0.0.1:65535", false, true, 0, "127.0.0.1", 65535, "/"},
        {"http://game.test/", false, false, 0, "", 0, ""},
        {"://game.test", false, false, 0, "", 0, ""},
        {"ws://game.test:99999/", false, false, 0, "", 0, ""},
        {"ws://game.test:80x", false, false, 0, "", 0, ""},
        {"ws://game.test:/", false, false, 0, "", 0, ""},
        {"ws://:80/", false, false, 0, "", 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        if (!c.valid)
        {
            // The exception is caught by hand because its text is compared as well; the failure
            // line is reached only if the parser returned normally.
            try
            {
                WebSocketURL_Parse(c.text, c.secureDefault);
                ADD_FAILURE() << "accepted";
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_EQ(std::string(e.what()), std::string("Invalid WebSocket URL '") + c.text + "'");
            }
            // In refused rows the fields after `valid` are only fillers, so they must not be
            // compared.
            continue;
        }
        const WebSocketURL url = WebSocketURL_Parse(c.text, c.secureDefault);
        EXPECT_EQ(url.secure, c.secure);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
    }

    // A type 7 socket given a ws URL without a port connects securely on 443; a bad URL is refused.
    Socket_SetAsyncConnect(true);
    // No server runs for this part. The test looks only at the URL that ConnectWrap leaves in
    // `m_url` and at the console.
    const int32_t id = SocketTest_AddSocket(eSocketType_wss);
    kqSocket* socket = g_SocketTable[id].socket;
    ConsoleCapture console;
    // The port argument is 0 and the URL names none. The type turns ws into secure before the
    // default port is picked, hence 443 and not 80.
    ConnectWrap(socket, "ws://127.0.0.1/lobby", 0, false);
    ASSERT_NE(socket->m_url, nullptr);
    EXPECT_EQ(socket->m_url->secure, 1);
    EXPECT_EQ(socket->m_url->port, 443);
    EXPECT_EQ(socket->m_url->path, "/lobby");
    EXPECT_TRUE(
        console.Contains("Socket type is eSocketType_wss, but URL (ws://127.0.0.1/lobby) is insecure - "
                         "upgrading to wss://\n"));
    // The parser throws on such a scheme, but a caller of ConnectWrap sees -1 and a console line
    // instead.
    EXPECT_EQ(ConnectWrap(socket, "ftp://127.0.0.1/", 0, false), -1);
    EXPECT_TRUE(console.Contains("Unable to parse WebSocket URL 'ftp://127.0.0.1/'\n"));
}

TEST_F(WebSocketClientTest, TheUpgradeRequestNamesHostPortKeyAndProtocol)
{
    // Port 80 is the default for an insecure URL and is left out of the Host line, while 8080 is
    // appended. A null protocol must leave its header out altogether, not send it empty.
    struct Case
    {
        int32_t port;
        const char* protocol;
        const char* hostLine;
    } cases[] = {{80, nullptr, "example.test"}, {8080, "game-v2", "example.test:8080"}};
    for (const Case& c : cases)
    {
        WebSocketURL url;
        url.host = "example.test";
        url.port = c.port;
        url.path = "/chat";
        auto* s = new WebSocketScriptedStream;
        RawWebSocketClient client(1, url, s, c.protocol);
        EXPECT_EQ(client.ProcessHandshake(), 0);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(s->written.rfind("GET /chat HTTP/1.1\r\n", 0), 0u);
        EXPECT_EQ(WebSocketRequestHeader(s->written, "Host"), c.hostLine);
        EXPECT_EQ(WebSocketRequestHeader(s->written, "Upgrade"), "websocket");
        EXPECT_EQ(WebSocketRequestHeader(s->written, "Connection"), "Upgrade");
        EXPECT_EQ(WebSocketRequestHeader(s->written, "Sec-WebSocket-Version"), "13");
        // The key is 16 bytes in base64, which comes to 24 characters with padding.
        EXPECT_EQ(WebSocketRequestHeader(s->written, "Sec-WebSocket-Key").size(), 24u);
        EXPECT_EQ(WebSocketRequestHeader(s->written, "Sec-WebSocket-Protocol"),
                  c.protocol ? c.protocol : "<none>");
        // The blank line must be the last thing written, because the client may send nothing more
        // until the server has answered.
        EXPECT_EQ(s->written.substr(s->written.size() - 4), "\r\n\r\n");
    }
}

TEST_F(WebSocketClientTest, TheResponseVerdictChecksStatusAcceptAndBody)
{
    // Result 1 is an accepted upgrade and 2 a refused one. `lines` are pieces of console output,
    // and the 4 in them is the id given to the client's constructor. The 403 body counts 8 + 2 + 7
    // = 17 bytes, so it is complete and is printed line by line; the 500 row promises 99 bytes and
    // delivers 4.
    struct Case
    {
        const char* what;
        std::string status;  // the status line
        std::string headers; // "%ACCEPT%" stands for the right accept value
        std::string body;
        bool endAfter;
        int32_t result;
        std::vector<std::string> lines;
    } cases[] = {
        {"good", "HTTP/1.1 101 Switching Protocols", "Sec-WebSocket-Accept: %ACCEPT%\r\n", "", false, 1, {}},
        {"header name in any case",
         "HTTP/1.1 101 OK",
         "sec-websocket-accept:   %ACCEPT%\r\n",
         "",
         false,
         1,
         {}},
        {"wrong accept",
         "HTTP/1.1 101 Switching Protocols",
         "Sec-WebSocket-Accept: dGhlIHNhbXBsZSBub25jZQ==\r\n",
         "",
         false,
         2,
         {"Socket(4): WebSocket upgrade refused: Sec-WebSocket-Accept is missing or wrong.\n"}},
        {"no accept",
         "HTTP/1.1 101 Switching Protocols",
         "",
         "",
         false,
         2,
         {"Socket(4): WebSocket upgrade refused"}},
        {"403 with a body",
         "HTTP/1.1 403 Forbidden",
         "Content-Length: 17\r\n",
         "no entry\r\ngo away",
         false,
         2,
         {"Socket(4): HTTP/1.1 403 Forbidden\n", "Socket(4): no entry\n", "Socket(4): go away\n"}},
        {"body cut short by the end",
         "HTTP/1.1 500 Oops",
         "Content-Length: 99\r\n",
         "half",
         true,
         2,
         {"Socket(4): HTTP/1.1 500 Oops\n", "Socket(4): half\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WebSocketURL url;
        url.host = "127.0.0.1";
        url.port = 9000;
        auto* s = new WebSocketScriptedStream;
        RawWebSocketClient client(4, url, s, nullptr);
        ConsoleCapture console;
        ASSERT_EQ(client.ProcessHandshake(), 0);
        std::string headers = c.headers;
        // The right accept value exists only after the request has been written, so the marker, 8
        // characters long, is swapped for it here.
        const size_t mark = headers.find("%ACCEPT%");
        if (mark != std::string::npos)
            headers.replace(mark, 8,
                            WebSocket_AcceptFor(WebSocketRequestHeader(s->written, "Sec-WebSocket-Key")));
        // Each header row brings its own line break, so the extra one forms the blank line that
        // ends the header, also when `headers` is empty.
        s->input = c.status + "\r\n" + headers + "\r\n" + c.body;
        s->ended = c.endAfter;
        int32_t r = 0;
        // A verdict may need several calls: the cut body is read first, and only a later read
        // finds the end. The limit of 4 turns a handshake that never decides into a failed
        // comparison instead of an endless loop.
        for (int i = 0; r == 0 && i < 4; ++i)
            r = client.ProcessHandshake();
        EXPECT_EQ(r, c.result);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(console.Contains(line)) << console.Output();
    }

    // A response that waits for its body answers later; one that never ends its header fails at the end.
    WebSocketURL url;
    auto* s = new WebSocketScriptedStream;
    RawWebSocketClient client(5, url, s, nullptr);
    EXPECT_EQ(client.ProcessHandshake(), 0);
    // Only 3 of the 6 promised body bytes are there, so the refusal is held back until "def"
    // completes them.
    s->input = "HTTP/1.1 404 Not Found\r\nContent-Length: 6\r\n\r\nabc";
    EXPECT_EQ(client.ProcessHandshake(), 0);
    s->input = "def";
    EXPECT_EQ(client.ProcessHandshake(), 2);
    auto* cut = new WebSocketScriptedStream;
    RawWebSocketClient unfinished(6, url, cut, nullptr);
    EXPECT_EQ(unfinished.ProcessHandshake(), 0);
    // The first call takes the partial status line and still answers 0; the next one reads the end
    // of the stream and fails.
    cut->input = "HTTP/1.1 101 Switching";
    cut->ended = true;
    EXPECT_EQ(unfinished.ProcessHandshake(), 0);
    EXPECT_EQ(unfinished.ProcessHandshake(), 2);
    // A stream that cannot connect fails the handshake with it.
    auto* refused = new WebSocketScriptedStream;
    // The failure shows on the very first call, with no response involved.
    refused->connectResult = 2;
    RawWebSocketClient never(7, url, refused, nullptr);
    EXPECT_EQ(never.ProcessHandshake(), 2);
}

TEST_F(WebSocketClientTest, SentFramesAreMaskedWithTheLengthFormTheirSizeNeeds)
{
    Upgrade();
    // The lengths sit at the edges of the forms: 125 is the last to fit the second byte, 65535 the
    // last for two extra bytes, and 70000 needs eight. The opcode is 1 for text and 2 for binary.
    struct Case
    {
        size_t length;
        bool text;
        int opcode;
        int lengthCode;
    } cases[] = {{0, true, 1, 0},
                 {125, false, 2, 125},
                 {200, true, 1, 126},
                 {65535, false, 2, 126},
                 {70000, true, 1, 127}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        std::string payload(c.length, '\0');
        // Neighbouring bytes differ, so a payload shifted by a wrong header size or unmasked out
        // of step would not compare equal.
        for (size_t i = 0; i < c.length; ++i)
            payload[i] = static_cast<char>('a' + i % 26);
        stream->written.clear();
        EXPECT_EQ(client->SendMessage(reinterpret_cast<const uint8_t*>(payload.data()),
                                      static_cast<int32_t>(c.length), c.text),
                  1);
        // The mask 0xf0 keeps FIN and the three reserved bits, so 0x80 means a final frame with
        // none of those set.
        EXPECT_EQ(static_cast<uint8_t>(stream->written[0]) & 0xf0, 0x80) << "FIN, no extension bits";
        size_t at = 0;
        int opcode = 0;
        int lengthCode = 0;
        EXPECT_EQ(WebSocketClientPayload(stream->written, &at, &opcode, &lengthCode), payload);
        EXPECT_EQ(at, stream->written.size());
        EXPECT_EQ(opcode, c.opcode);
        EXPECT_EQ(lengthCode, c.lengthCode);
    }

    // The builder tells the size it needs and writes only into a block that holds it.
    const uint8_t bytes[3] = {1, 2, 3};
    // `size` goes in as the room available and comes back as the room needed, so it is set again
    // before each call. Here 2 header bytes and 3 payload bytes make 5, with no mask key.
    size_t size = 0;
    EXPECT_FALSE(WebSocket_BuildFrame(nullptr, size, bytes, 3, false, false));
    EXPECT_EQ(size, 5u);
    uint8_t small[4] = {9, 9, 9, 9};
    size = sizeof(small);
    // Four bytes are one too few, and the untouched 9 shows that not even the header was begun.
    EXPECT_FALSE(WebSocket_BuildFrame(small, size, bytes, 3, false, false));
    EXPECT_EQ(small[0], 9);
    uint8_t block[5];
    size = sizeof(block);
    ASSERT_TRUE(WebSocket_BuildFrame(block, size, bytes, 3, false, false));
    // 0x82 is FIN with the binary opcode, and 0x03 is the length with the mask bit clear.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 5), std::string("\x82\x03\x01\x02\x03", 5));
}

TEST_F(WebSocketClientTest, DecodedFramesGiveWholeMessagesAndAnswerControlFrames)
{
    // Frames that came with the upgrade response are decoded too.
    Upgrade(WebSocketServerFrame(1, "early"));
    EXPECT_EQ(Receive(), "T:early");

    // Three fragments: one whole message, once the last arrives.
    stream->input = WebSocketServerFrame(2, "one ", false) + WebSocketServerFrame(0, "two ", false);
    // The first fragment carries the message type and the continuation has opcode 0. Both are
    // consumed here, but nothing is given out before a frame with FIN.
    EXPECT_EQ(Receive(), "<none>");
    stream->input = WebSocketServerFrame(0, "three");
    EXPECT_EQ(Receive(), "B:one two three");

    // A ping in the same read as a data frame: answered with its payload, and the data still decoded.
    ConsoleCapture console;
    stream->input = WebSocketServerFrame(9, "are you there") + WebSocketServerFrame(1, "payload") +
                    WebSocketServerFrame(10, "stray pong") + WebSocketServerFrame(5, "xyz");
    // This call stops at the first whole message; the stray pong and the unknown opcode stay
    // queued for the next Receive below.
    EXPECT_EQ(Receive(), "T:payload");
    size_t at = 0;
    int opcode = 0;
    int lengthCode = 0;
    EXPECT_EQ(WebSocketClientPayload(stream->written, &at, &opcode, &lengthCode), "are you there");
    EXPECT_EQ(opcode, 10);
    // The pong is the only thing sent, so the data frame drew no reply.
    EXPECT_EQ(at, stream->written.size());
    EXPECT_EQ(Receive(), "<none>");
    // 0x85 is FIN plus opcode 5. Such a frame is reported and skipped, and the client stays open
    // for the frames that follow.
    EXPECT_TRUE(console.Contains("Unknown WebSocket opcode 5 (header is 0x85, length is 3)\n"));

    // A frame split over reads, with a 16-bit length and masked by the server (unmasked on arrival).
    const std::string big(300, 'q');
    // 0xfe is the mask bit plus 126, 0x012c is 300, and the mask key is 1, 2, 3, 4, which the loop
    // below writes as 1 + (i & 3).
    std::string masked = std::string("\x81\xfe\x01\x2c", 4) + "\x01\x02\x03\x04";
    for (size_t i = 0; i < big.size(); ++i)
        masked += static_cast<char>(big[i] ^ (1 + (i & 3)));
    // The first cut falls inside the length field and the second, at byte 103, inside the payload.
    // The client has to keep partial headers as well as partial payloads between calls.
    stream->input = masked.substr(0, 3);
    EXPECT_EQ(Receive(), "<none>");
    stream->input = masked.substr(3, 100);
    EXPECT_EQ(Receive(), "<none>");
    stream->input = masked.substr(103);
    EXPECT_EQ(Receive(), "T:" + big);

    // A close with code 1000 ends the client.
    stream->input =
        WebSocketServerFrame(8, std::string("\x03\xe8", 2) + "bye") + WebSocketServerFrame(1, "late");
    // 0x03 0xe8 is 1000, high byte first. The text frame behind the close is never delivered, not
    // even by the later Receive.
    EXPECT_EQ(Receive(), "<none>");
    EXPECT_TRUE(console.Contains("WebSocket connection closed, error code 1000.\n"));
    EXPECT_TRUE(client->IsClosed());
    EXPECT_EQ(Receive(), "<none>");

    // A close without a code, and the end of the stream, close too.
    Upgrade();
    // An empty payload has no room for the two byte code and is reported as a close without error.
    stream->input = WebSocketServerFrame(8, "");
    EXPECT_EQ(Receive(), "<none>");
    EXPECT_TRUE(console.Contains("WebSocket connection closed, no error.\n"));
    Upgrade();
    // With no input left, the next read returns 0, and that alone closes the client.
    stream->ended = true;
    EXPECT_EQ(Receive(), "<none>");
    EXPECT_TRUE(client->IsClosed());
}

TEST_F(WebSocketClientTest, FramesAndMessagesAboveTheMaximumCloseWith1009)
{
    Socket_SetMaxPacketSize(1000);
    // The first length is 2^32 + 5. Cut to 32 bits it would be 5 and match "abcde", so the row
    // catches a truncated length. The second row has no payload at all, so 1024 must be refused
    // from the header alone. In the third, each frame of 600 is within the limit and only the sum
    // of 1200 is not.
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"a 64-bit length past 32 bits",
         std::string("\x82\x7f\x00\x00\x00\x01\x00\x00\x00\x05", 10) + "abcde",
         "WebSocket frame of 4294967301 bytes"},
        {"a 16-bit length above the maximum", std::string("\x82\x7e\x04\x00", 4),
         "WebSocket frame of 1024 bytes"},
        {"fragments adding up past it",
         WebSocketServerFrame(2, std::string(600, 'a'), false) +
             WebSocketServerFrame(0, std::string(600, 'b')),
         "WebSocket message of 1200 bytes"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous row left its client closed, so each row needs a fresh one.
        Upgrade();
        ConsoleCapture console;
        stream->input = c.bytes;
        EXPECT_EQ(Receive(), "<none>");
        EXPECT_TRUE(client->IsClosed());
        EXPECT_TRUE(console.Contains(c.line)) << console.Output();
        size_t at = 0;
        int opcode = 0;
        int lengthCode = 0;
        // 0x03 0xf1 is 3 * 256 + 241 = 1009, the code for a message too big, sent as the payload
        // of a close frame.
        EXPECT_EQ(WebSocketClientPayload(stream->written, &at, &opcode, &lengthCode),
                  std::string("\x03\xf1", 2));
        EXPECT_EQ(opcode, 8);
    }
    // Exactly the maximum still arrives.
    Upgrade();
    // The limit is inclusive: 1000 bytes pass.
    stream->input = WebSocketServerFrame(2, std::string(1000, 'm'));
    EXPECT_EQ(Receive(), "B:" + std::string(1000, 'm'));
}

TEST_F(WebSocketClientTest, ReceivingBeforeTheUpgradeWarnsAndGivesNothing)
{
    WebSocketURL url;
    auto* s = new WebSocketScriptedStream;
    RawWebSocketClient early(8, url, s, nullptr);
    ConsoleCapture console;
    // The null outs show that the call returns before it writes through them.
    EXPECT_EQ(early.ReceiveMessage(nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(console.Contains(
        "WARNING: RawWebSocketClient::ReceiveMessage() called before handshake completed\n"));
}
