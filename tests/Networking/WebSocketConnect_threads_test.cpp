// WebSocket sockets against the local WebSocket server on 127.0.0.1 (its own threads), plain and
// TLS: the upgrade and messages both ways, server frames (control frames, fragments, close), refused
// upgrades, the greeting handshake over WebSocket messages, and the peer checks of secure sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleCapture.h"
#include "LocalWebSocketServer.h"
#include "Networking/Networking_TLS.h"
#include "Networking/RawWebSocketClient.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_String.h"
#include "Networking/Networking.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "SocketTest.h"
#include "TempDir.h"
#include "host/Log.h"

namespace
{
// Uses the socket code's own Socket_PutWord, so the bytes have the order the client expects. The
// length of 4 is explicit because a word may contain zero bytes.
std::string WsConnectWord(uint32_t word)
{
    uint8_t bytes[4];
    Socket_PutWord(bytes, word);
    return std::string(reinterpret_cast<char*>(bytes), 4);
}

// Builds a framed packet: three words, 12 bytes in all, and then the payload. For "out" the last
// word is 3 and the packet is 15 bytes long.
std::string WsConnectPacket(const std::string& payload)
{
    return WsConnectWord(NET_PACKET_MAGIC) + WsConnectWord(12) +
           WsConnectWord(static_cast<uint32_t>(payload.size())) + payload;
}

// What a session saw of the client's frames, shared with the test thread.
struct WsConnectSeen
{
    // Guards `frames`, which the server's session thread fills while the test thread reads it.
    std::mutex mutex;
    std::vector<LocalWsFrame> frames;
    void Add(const LocalWsFrame& f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(f);
    }
    // Returns a copy, so the caller can look through it without holding the lock while the session
    // goes on adding.
    std::vector<LocalWsFrame> Frames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames;
    }
};

// The networking events posted while it lives: "type", "succeeded", "message_type" and the bytes of
// the data event's buffer, read at posting time.
struct WsConnectEvent
{
    // The -1 defaults of the fields below mark a key the event did not carry, as distinct from a
    // real 0.
    int type = 0;
    int succeeded = -1;
    int messageType = -1;
    std::string bytes;
};

// Records posted events for as long as it lives. The observer is a plain static function with no
// object to refer to, so the list is static too, and there can be only one useful recorder at a
// time.
class WsConnectEvents
{
  public:
    WsConnectEvents()
    {
        // The list outlives the recorder, so events of an earlier test are dropped before the
        // observer is set.
        List().clear();
        AsyncEvent_SetPostObserver(Observe);
    }
    ~WsConnectEvents() { AsyncEvent_SetPostObserver(nullptr); }
    // A copy's destructor would remove the observer while the first recorder still needs it.
    WsConnectEvents(const WsConnectEvents&) = delete;
    WsConnectEvents& operator=(const WsConnectEvents&) = delete;

    static std::vector<WsConnectEvent>& List()
    {
        static std::vector<WsConnectEvent> events;
        return events;
    }

  private:
    static void Observe(int32_t map, int32_t)
    {
        WsConnectEvent event;
        // Held for the whole walk, so the map cannot be changed by another holder of the lock
        // between FindFirst and FindNext.
        DsMutexScope lock;
        CDsMap* m = DS_GetMap(map);
        // A null map skips the loop, and an event with the default values is still recorded.
        for (DsMapEntry* e = m != nullptr ? m->FindFirst() : nullptr; e != nullptr; e = m->FindNext(&e->key))
        {
            if (e->key.Kind() != VALUE_STRING) continue;
            const std::string key = RValue_StringText(&e->key);
            // A reference value is taken as the data buffer whatever its key is; the low 32 bits
            // are the index for Buffer_Data.
            if (e->value.Kind() == VALUE_REF)
            {
                if (const IBuffer* buffer = Buffer_Data(static_cast<int32_t>(e->value.v64 & 0xffffffff)))
                    event.bytes.assign(reinterpret_cast<const char*>(buffer->m_data),
                                       static_cast<size_t>(buffer->m_usedSize));
            }
            else if (e->value.Kind() != VALUE_STRING)
            {
                if (key == "type") event.type = static_cast<int>(e->value.val);
                if (key == "succeeded") event.succeeded = static_cast<int>(e->value.val);
                if (key == "message_type") event.messageType = static_cast<int>(e->value.val);
            }
        }
        // Each observed post adds one entry, with or without known keys, so the size of the list
        // counts posts.
        List().push_back(std::move(event));
    }
};

class WebSocketConnectTest : public ::testing::Test
{
  protected:
    // The extra CA file is a setting outside the fixture, so it is cleared here and a later test
    // does not inherit it.
    ~WebSocketConnectTest() override { Network_SetExtraCAFile(nullptr); }

    // With `raw` set, the connect ends with the upgrade and messages are passed on as they are.
    // Without it, the greeting handshake and packet headers are used on top. `id` follows the
    // newest socket, so Id() refers to that one.
    kqSocket* NewSocket(int32_t type, bool raw)
    {
        id = SocketTest_AddSocket(type);
        kqSocket* socket = g_SocketTable[id].socket;
        socket->m_raw = raw;
        return socket;
    }
    // (message type, payload) of each data event so far.
    static std::vector<std::pair<int, std::string>> Messages()
    {
        std::vector<std::pair<int, std::string>> out;
        // Connect results land in the same list and are left out here.
        for (const WsConnectEvent& e : WsConnectEvents::List())
            if (e.type == NETWORK_EVENT_DATA) out.emplace_back(e.messageType, e.bytes);
        return out;
    }
    // Reads the socket until `count` data events were posted or it closed, within 5 seconds.
    static void ReadUntil(kqSocket* socket, size_t count)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Messages().size() < count && std::chrono::steady_clock::now() < until &&
               !(socket->m_webSocketClient != nullptr && socket->m_webSocketClient->IsClosed()))
        {
            socket->ReadStream(nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string Id() const { return std::to_string(id); }

    // Members are destroyed in reverse order, so the observer is removed before the socket scope
    // ends.
    SocketTestScope scope;
    WsConnectEvents events;
    int32_t id = -1;
};
} // namespace

TEST_F(WebSocketConnectTest, TheUpgradeCompletesAndMessagesRoundTrip)
{
    // Declared before the server, so it is still there while the server and its session are being
    // torn down.
    WsConnectSeen seen;
    LocalWebSocketServer server(
        [&seen](LocalWsPeer& peer)
        {
            LocalWsFrame frame;
            // The session ends at a close frame or when no frame comes within 5 seconds.
            while (peer.ReadFrame(&frame, 5000) && frame.opcode != 8)
            {
                // Recording comes before the echo, so once the echo has arrived the frame is sure
                // to be in the list. The checks at the end rely on this order.
                seen.Add(frame);
                peer.SendFrame(frame.opcode, frame.payload);
            }
        });
    kqSocket* socket = NewSocket(eSocketType_ws, true);
    ConsoleCapture console;
    // The synchronous connect returns only after the upgrade, so the request can be inspected at
    // once.
    ASSERT_EQ(ConnectWrap(socket, server.Url("/chat").c_str(), 0, false), 0) << console.Output();
    EXPECT_TRUE(console.Contains("Socket(" + Id() +
                                 "): Waiting for synchronous connection to 127.0.0.1 to complete...\n"));
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string request = server.Requests()[0];
    EXPECT_EQ(request.rfind("GET /chat HTTP/1.1\r\n", 0), 0u);
    // The server's port is not the default one, so it has to appear in the Host line.
    EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
              std::string::npos);

    const std::string text(200, 't');
    // 70000 bytes are more than a 16-bit length can tell. Multiples of 7 run through all 256 byte
    // values, zero included, so text handling of binary data would show.
    std::string binary(70000, '\0');
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7);
    // The result counts payload bytes, not the larger frame on the wire. The last two arguments
    // choose the packet header and the text type.
    EXPECT_EQ(socket->SendWebSocket(text.data(), 200, false, true), 200);
    EXPECT_EQ(socket->SendWebSocket(binary.data(), 70000, false, false), 70000);
    ReadUntil(socket, 2);
    const std::vector<std::pair<int, std::string>> expected{{NETWORK_MESSAGE_TEXT, text},
                                                            {NETWORK_MESSAGE_BINARY, binary}};
    EXPECT_EQ(Messages(), expected);
    const std::vector<LocalWsFrame> frames = seen.Frames();
    // ASSERT, because the lines below index both frames.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].masked && frames[0].fin);
    EXPECT_EQ(frames[0].lengthCode, 126);
    EXPECT_EQ(frames[0].opcode, 1);
    EXPECT_TRUE(frames[1].masked);
    EXPECT_EQ(frames[1].lengthCode, 127);
    EXPECT_EQ(frames[1].opcode, 2);
    EXPECT_EQ(frames[1].payload, binary);
}

TEST_F(WebSocketConnectTest, ServerFramesGiveWholeMessagesPongsAndTheCloseCode)
{
    WsConnectSeen seen;
    LocalWebSocketServer server(
        [&seen](LocalWsPeer& peer)
        {
            LocalWsFrame frame;
            // Waits for the client's "go", so that no frame is sent before the test has finished
            // connecting.
            if (!peer.ReadFrame(&frame)) return;
            // A ping in the same write as a data frame.
            peer.Send(LocalWsPeer::Frame(9, "ping-data") + LocalWsPeer::Frame(1, "after ping"));
            for (const char* part : {"one ", "two ", "three"})
            {
                // The pauses make it likely that the fragments reach the client in separate reads.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // Only "one " carries the binary opcode, the others are continuations with opcode
                // 0, and only "three" has FIN.
                peer.SendFrame(std::string(part) == "one " ? 2 : 0, part, std::string(part) == "three");
            }
            // The next frame from the client has to be the pong, since the test sends nothing
            // after "go".
            if (peer.ReadFrame(&frame)) seen.Add(frame);
            peer.SendFrame(8, std::string("\x03\xe8", 2));
            peer.WaitForClose(2000);
        });
    kqSocket* socket = NewSocket(eSocketType_ws, true);
    ASSERT_EQ(ConnectWrap(socket, server.Url("/").c_str(), 0, false), 0);
    ConsoleCapture console;
    socket->SendWebSocket("go", 2, false, true);
    // Only two data events will come. Asking for three keeps the loop reading until the close
    // frame has been handled, which the console check below depends on.
    ReadUntil(socket, 3);
    const std::vector<std::pair<int, std::string>> expected{{NETWORK_MESSAGE_TEXT, "after ping"},
                                                            {NETWORK_MESSAGE_BINARY, "one two three"}};
    EXPECT_EQ(Messages(), expected);
    const std::vector<LocalWsFrame> frames = seen.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].opcode, 10);
    EXPECT_EQ(frames[0].payload, "ping-data");
    EXPECT_TRUE(console.Contains("WebSocket connection closed, error code 1000.\n")) << console.Output();
}

TEST_F(WebSocketConnectTest, RefusedUpgradesFailTheConnect)
{
    // An empty answer gives the normal 101. The refused rows differ in status and body, and the
    // last one has the right status but a wrong accept value, so the status alone must not be
    // enough.
    struct Case
    {
        const char* what;
        LocalWsAnswer answer;
        int32_t result;
        std::vector<std::string> lines; // after "Socket(<id>): "
    } cases[] = {
        {"101", {}, 0, {}},
        {"403 with a body",
         {403, "Forbidden", "denied\nreason two"},
         -1,
         {"HTTP/1.1 403 Forbidden\n", "denied\n", "reason two\n"}},
        {"404", {404, "Not Found", ""}, -1, {"HTTP/1.1 404 Not Found\n"}},
        {"101 with a wrong accept",
         {101, "Switching Protocols", "", true},
         -1,
         {"WebSocket upgrade refused: Sec-WebSocket-Accept is missing or wrong.\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LocalWebSocketServer server(nullptr, c.answer);
        kqSocket* socket = NewSocket(eSocketType_ws, true);
        ConsoleCapture console;
        EXPECT_EQ(ConnectWrap(socket, server.Url("/").c_str(), 0, false), c.result);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(console.Contains("Socket(" + Id() + "): " + line)) << console.Output();
        // A refused connect leaves neither a descriptor nor a client on the socket, while a
        // successful one leaves both.
        EXPECT_EQ(socket->m_descriptor >= 0, c.result == 0);
        EXPECT_EQ(socket->m_webSocketClient != nullptr, c.result == 0);

        // The same through the per-frame progress of an asynchronous connect.
        WsConnectEvents::List().clear();
        Socket_SetAsyncConnect(true);
        kqSocket* later = NewSocket(eSocketType_ws, true);
        // This returns 0 for the refused rows too, because the verdict arrives later as an event.
        ASSERT_EQ(ConnectWrap(later, server.Url("/").c_str(), 0, false), 0);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // UpdateConnect is what moves the connect forward, so the loop has to keep calling it
        // until the result is posted or 5 seconds have passed.
        while (WsConnectEvents::List().empty() && std::chrono::steady_clock::now() < until)
        {
            later->UpdateConnect();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(WsConnectEvents::List().size(), 1u);
        EXPECT_EQ(WsConnectEvents::List()[0].type, NETWORK_EVENT_CONNECT_RESULT);
        EXPECT_EQ(WsConnectEvents::List()[0].succeeded, c.result == 0 ? 1 : 0);
        // Set back because the next row begins with a synchronous connect; both sockets of this
        // row are freed while its server still exists.
        Socket_SetAsyncConnect(false);
        Socket_FreeAll();
    }
}

TEST_F(WebSocketConnectTest, FramedConnectsNeedTheGreetingOverMessages)
{
    // A WebSocket server that is not an engine server never greets: the connect fails after the time-out.
    {
        LocalWebSocketServer echo;
        // Short, because this case has to wait the time-out out in full.
        Socket_SetConnectTimeout(400);
        // `raw` is false here, so a completed upgrade is not enough and the connect goes on to
        // wait for the greeting.
        kqSocket* socket = NewSocket(eSocketType_ws, false);
        ConsoleCapture console;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ConnectWrap(socket, echo.Url("/").c_str(), 0, true), -1);
        // 20 ms less than the time-out leaves room for coarse timing, yet still rules out an early
        // failure.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(380));
        EXPECT_TRUE(console.Contains("Socket(" + Id() + "): Handshake step 1 timed out (start="))
            << console.Output();
        EXPECT_LT(socket->m_descriptor, 0);
        Socket_FreeAll();
    }
    // An engine-like server: greeting, login and reply as binary messages, then framed packets.
    const SocketHandshakeWords words = Socket_HandshakeWords();
    WsConnectSeen seen;
    // The order is fixed: greeting, then the client's login, then the three word reply, and only
    // then packets. These packets follow without waiting, so they may already be queued when the
    // client finishes its handshake.
    LocalWebSocketServer engine(
        [&](LocalWsPeer& peer)
        {
            peer.SendFrame(2, std::string(NET_HANDSHAKE_GREETING, NET_HANDSHAKE_GREETING_SIZE));
            LocalWsFrame login;
            if (!peer.ReadFrame(&login)) return;
            seen.Add(login);
            peer.SendFrame(2, WsConnectWord(words.reply1) + WsConnectWord(words.reply2) + WsConnectWord(12));
            peer.SendFrame(2, WsConnectPacket("binary packet"));
            peer.SendFrame(1, "not a framed packet");
            // The size word says 11, the length of "text packet", so the bytes after it are not
            // part of the payload.
            peer.SendFrame(1, WsConnectPacket("text packet") + "ignored tail");
            LocalWsFrame sent;
            if (peer.ReadFrame(&sent)) seen.Add(sent);
        });
    // Replaces the 400 ms of the first case, so a slow machine does not fail this one.
    Socket_SetConnectTimeout(5000);
    kqSocket* socket = NewSocket(eSocketType_ws, false);
    ConsoleCapture console;
    ASSERT_EQ(ConnectWrap(socket, engine.Url("/game").c_str(), 0, true), 0) << console.Output();
    EXPECT_TRUE(console.Contains("Socket(" + Id() + "): Handshake completed.\n"));
    // Two, not three: the message without a packet header is dropped and posts no event.
    ReadUntil(socket, 2);
    const std::vector<std::pair<int, std::string>> expected{{NETWORK_MESSAGE_BINARY, "binary packet"},
                                                            {NETWORK_MESSAGE_TEXT, "text packet"}};
    EXPECT_EQ(Messages(), expected);
    EXPECT_TRUE(console.Contains("Got a WebSocket message, but UnpackQFS() didn't like it, dropping!\n"));
    // The header is added on the way out but not counted, so 3 comes back for "out".
    EXPECT_EQ(socket->SendWebSocket("out", 3, true, false), 3);
    // Sending does not wait for the server, whose thread may record the frame a little later,
    // hence the polling with a limit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen.Frames().size() < 2 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::vector<LocalWsFrame> frames = seen.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].opcode, 2);
    // The login is one binary message of four words, 16 bytes.
    EXPECT_EQ(frames[0].payload, WsConnectWord(words.login1) + WsConnectWord(words.login2) +
                                     WsConnectWord(16) + WsConnectWord(0));
    EXPECT_EQ(frames[1].payload, WsConnectPacket("out"));
}

TEST_F(WebSocketConnectTest, SecureSocketsVerifyThePeerAndTimeOutAStalledHandshake)
{
    const testcert::Identity ca = testcert::MakeCA("Quillfire Test CA");
    TempDir dir;
    const std::string caFile = dir.File("ca.pem");
    // The temporary stream is closed at the end of this statement, so the certificate is
    // completely on disk before its path is handed over.
    std::ofstream(caFile) << testcert::CertPem(ca.cert.get());
    Network_SetExtraCAFile(caFile.c_str());
    // Each attempt of a blocking WebSocket connect is followed by a 50 ms sleep: a TLS handshake
    // takes a few of them, and on a loaded machine many more. The stalled handshake's case gives up
    // at 1.5 s; the others have time to finish theirs.

    struct Case
    {
        const char* what;
        testcert::Identity identity;
        bool stall;
        int32_t result;
        std::string console; // after "Socket(<id>): "
        std::string log;
    } cases[] = {
        {"a leaf for 127.0.0.1 from the test CA", testcert::MakeLeaf(ca, "127.0.0.1", {"IP:127.0.0.1"}),
         false, 0, "", ""},
        {"a self-signed certificate", testcert::MakeSelfSigned("127.0.0.1", {"IP:127.0.0.1"}), false, -1,
         "SSL handshake failed.\n", "Certificate not trusted"},
        {"a trusted leaf for another name", testcert::MakeLeaf(ca, "other.test", {"DNS:other.test"}), false,
         -1, "SSL handshake failed.\n", "Certificate trusted, but ID check failed"},
        {"a stalled handshake", testcert::MakeLeaf(ca, "127.0.0.1", {"IP:127.0.0.1"}), true, -1, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WsConnectEvents::List().clear();
        LocalWsAnswer answer;
        answer.stallTls = c.stall;
        LocalWebSocketServer server(nullptr, answer, &c.identity);
        Socket_SetConnectTimeout(c.stall ? 1500 : 20000);
        kqSocket* socket = NewSocket(eSocketType_wss, true);
        ConsoleCapture console;
        host::LogCollector log;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(
            ConnectWrap(socket, ("127.0.0.1:" + std::to_string(server.Port()) + "/secure").c_str(), 0, false),
            c.result)
            << console.Output() << log.Text();
        if (c.stall)
        {
            // The margin of 50 ms below 1500 allows for timing differences while still showing
            // that the connect waited.
            EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1450));
        }
        if (!c.console.empty())
        {
            EXPECT_TRUE(console.Contains("Socket(" + Id() + "): " + c.console)) << console.Output();
        }
        if (!c.log.empty())
        {
            EXPECT_TRUE(log.Contains(c.log)) << log.Text();
        }
        if (c.result == 0)
        {
            // A round trip after the handshake shows that messages pass through the TLS stream in
            // both directions.
            EXPECT_EQ(socket->SendWebSocket("secure hello", 12, false, true), 12);
            ReadUntil(socket, 1);
            EXPECT_EQ(Messages(),
                      (std::vector<std::pair<int, std::string>>{{NETWORK_MESSAGE_TEXT, "secure hello"}}));
        }
        // Frees the socket before the row's server goes out of scope.
        Socket_FreeAll();
    }

    // Spread over frames, a stalled handshake ends with succeeded 0 once the time-out passes: the TLS
    // stream's own expiry or the WebSocket time-out, whichever is seen first.
    Socket_SetConnectTimeout(300);
    Socket_SetAsyncConnect(true);
    LocalWsAnswer stall;
    stall.stallTls = true;
    // Kept in a variable declared before the server, which is given its address and so is
    // destroyed first.
    const testcert::Identity leaf = testcert::MakeLeaf(ca, "127.0.0.1", {"IP:127.0.0.1"});
    LocalWebSocketServer server(nullptr, stall, &leaf);
    // Cleared so that the count below covers this connect only.
    WsConnectEvents::List().clear();
    kqSocket* socket = NewSocket(eSocketType_wss, true);
    ConsoleCapture console;
    // Starting the connect succeeds even though the handshake will stall; the failure can come
    // only through UpdateConnect.
    ASSERT_EQ(ConnectWrap(socket, server.Url("/").c_str(), 0, false), 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (WsConnectEvents::List().empty() && std::chrono::steady_clock::now() < until)
    {
        socket->UpdateConnect();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(WsConnectEvents::List().size(), 1u);
    EXPECT_EQ(WsConnectEvents::List()[0].succeeded, 0);
    EXPECT_TRUE(console.Contains("Socket(" + Id() + "): WebSocket connection timed out (start=") ||
                console.Contains("Socket(" + Id() + "): SSL handshake expired (start="))
        << console.Output();
    // The failed connect has dropped its client, just as a refused upgrade does.
    EXPECT_EQ(socket->m_webSocketClient, nullptr);
}
