// The socket server against plain BSD clients on 127.0.0.1: accepting up to the maximum and
// refusing with "QF:BYE", the greeting and login, the WebSocket upgrade and client frames, and
// datagram servers. Every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleCapture.h"
#include "Networking/Networking.h"
#include "Networking/kqServer.h"
#include "PostedEvents.h"
#include "SocketTest.h"

namespace
{
// Runs a real server in the socket table and real blocking clients on one thread. Nothing reaches
// the server until Network_Update is called, so the clients' reads and the waits all go through
// ServerTest_PumpUntil, which alternates a poll with a check. Results are read from three places:
// the bytes a client receives, the list of posted events, which grows until it is cleared, and the
// captured console. Tests that loop over cases reset networking and the events first, so that
// counts start from zero.
class SocketServerTest : public ::testing::Test
{
  protected:
    SocketTestScope scope;
    PostedEvents events;
    ConsoleCapture console;
};

// A server in a table slot, opened on an ephemeral port of 127.0.0.1; its id, or -1.
int32_t ServerTest_Open(int32_t type, bool raw, int32_t maxClients)
{
    // The slot is taken before the server opens, so a failed open has to give it back along with
    // the server.
    const int32_t id = Socket_AllocSlot();
    kqServer* server = new kqServer(raw);
    // Port 0 lets the system choose, so tests read the real port from m_listener->m_port
    // afterwards.
    if (server->Open(type, 0, maxClients, false) != 0)
    {
        delete server;
        FreeSocket(id);
        return -1;
    }
    server->SetId(id);
    g_SocketTable[id].server = server;
    return id;
}

kqServer* ServerTest_Get(int32_t id)
{
    // The id is not checked; it must come from a ServerTest_Open that succeeded.
    return g_SocketTable[id].server;
}

// Runs the per-frame poll until `done` holds or twenty seconds pass.
bool ServerTest_PumpUntil(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until)
    {
        // The poll comes before the check, so even a condition that already holds is tested after
        // one more frame.
        Network_Update();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Runs the per-frame poll for a few frames.
void ServerTest_Pump()
{
    // Ten frames with 2 ms pauses, for places where the test has no event to wait for: a partial
    // message gets read, or an unwanted extra event gets the chance to appear.
    for (int i = 0; i < 10; ++i)
    {
        Network_Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A plain TCP client on 127.0.0.1.
class ServerTestClient
{
  public:
    explicit ServerTestClient(int32_t port)
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = SocketTest_Loopback(port);
        // The system completes a loopback connect from the listen queue, so this returns before
        // the server has polled. Connected() therefore does not mean that the server accepted the
        // client.
        m_connected = connect(m_fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
    }
    ~ServerTestClient() { Close(); }
    // The destructor closes the descriptor, so a copy would close it twice.
    ServerTestClient(const ServerTestClient&) = delete;
    ServerTestClient& operator=(const ServerTestClient&) = delete;

    bool Connected() const { return m_connected; }
    int32_t LocalPort() const { return SocketTest_LocalPort(m_fd); }
    bool Send(const std::string& bytes) const
    {
        // A partial send counts as failure, and MSG_NOSIGNAL turns writing to a closed connection
        // into an error instead of a signal that ends the test program. The socket blocks, and
        // this thread does not poll meanwhile, so what is sent must fit the system's socket
        // buffers.
        return send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads while the poll runs, until `count` bytes came, the peer closed or twenty seconds passed.
    std::string Read(size_t count)
    {
        std::string got;
        ServerTest_PumpUntil(
            [&]()
            {
                // The zero wait keeps this check from blocking, since the server can answer only
                // when the poll gets its turn.
                while (got.size() < count && SocketTest_WaitReadable(m_fd, 0))
                {
                    char buffer[4096];
                    // Never takes more than is still wanted, so bytes beyond `count` stay in the
                    // socket for the next Read.
                    const ssize_t r = recv(m_fd, buffer, std::min(sizeof(buffer), count - got.size()), 0);
                    // An orderly close and a receive error both end the read; what came before is
                    // still returned.
                    if (r <= 0)
                    {
                        m_closed = true;
                        return true;
                    }
                    got.append(buffer, static_cast<size_t>(r));
                }
                return got.size() >= count;
            });
        return got;
    }
    // True when the peer closes (after any bytes) within the pumped time.
    bool ReadsClose()
    {
        // Asks for 1 MiB, far more than the server sends in these tests, so the read ends by the
        // close or by the time limit.
        Read(1 << 20);
        return m_closed;
    }
    void Close()
    {
        if (m_fd >= 0) close(m_fd);
        // Resetting the descriptor lets a test close early without the destructor closing the same
        // number again.
        m_fd = -1;
    }

  private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
};

std::string ServerTest_Greeting()
{
    // The size is given explicitly, so a zero byte in the greeting would not cut it short.
    return std::string(NET_HANDSHAKE_GREETING, NET_HANDSHAKE_GREETING_SIZE);
}

std::string ServerTest_Words(std::initializer_list<uint32_t> words)
{
    std::string out;
    for (uint32_t w : words)
    {
        uint8_t b[4];
        Socket_PutWord(b, w);
        out.append(reinterpret_cast<const char*>(b), 4);
    }
    return out;
}

std::string ServerTest_Login(uint32_t first)
{
    // Four words, 16 bytes. Only the first varies, so a refusal can be traced to it alone.
    return ServerTest_Words({first, SOCKET_HANDSHAKE_WORDS_DEFAULT.login2, 16, 0});
}

// A masked client frame.
std::string ServerTest_Frame(uint8_t opcode, const std::string& payload, bool fin = true, bool mask = true)
{
    std::string out;
    out += static_cast<char>((fin ? 0x80 : 0) | opcode);
    const uint8_t maskBit = mask ? 0x80 : 0;
    // Lengths below 126 fit the second byte. Longer ones put 126 there and the length in two
    // big-endian bytes: 300 becomes 01 2c. Two bytes hold at most 65535, and the eight-byte form
    // is not built.
    if (payload.size() < 126)
        out += static_cast<char>(maskBit | payload.size());
    else
    {
        out += static_cast<char>(maskBit | 126);
        out += static_cast<char>(payload.size() >> 8);
        out += static_cast<char>(payload.size() & 0xff);
    }
    const uint8_t key[4] = {0x12, 0x34, 0x56, 0x78};
    if (mask) out.append(reinterpret_cast<const char*>(key), 4);
    // Byte i is XORed with key byte i % 4, so 'h' (0x68) goes out as 0x7a. The server must undo
    // this before the payload matches.
    for (size_t i = 0; i < payload.size(); ++i)
        out += static_cast<char>(mask ? payload[i] ^ key[i % 4] : payload[i]);
    return out;
}

std::string ServerTest_Upgrade(const std::string& connectionName = "Connection")
{
    // The header name is a parameter so that a test can send it in another case. The cookie gives
    // the failure test a value to look for in the console.
    return "GET /chat HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n" + connectionName +
           ": keep-alive, Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: "
           "13\r\nCookie: secret=hunter2\r\n\r\n";
}

// The accept value is derived from the key in ServerTest_Upgrade, so the two strings can only be
// changed together.
const char* const kServerTestResponse = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: "
                                        "Upgrade\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

std::vector<PostedEvent> ServerTest_Events(int32_t type)
{
    std::vector<PostedEvent> out;
    // Looks for the "type" key before reading it, because at() throws for an event without one.
    // The list is not consumed, so counts run from the last Clear.
    for (const PostedEvent& e : PostedEvents::List())
        if (e.kind == NETWORK_EVENT_KIND && e.reals.count("type") != 0 && e.reals.at("type") == type)
            out.push_back(e);
    return out;
}

bool ServerTest_HasEvents(int32_t type, size_t count)
{
    // At least `count`, so a wait can end with more events than asked for; tests that care compare
    // the exact size afterwards.
    return ServerTest_Events(type).size() >= count;
}
} // namespace

TEST_F(SocketServerTest, MaxClientsRefusesWithByeAndAcceptsAgainAfterOneLeaves)
{
    const int32_t id = ServerTest_Open(eSocketType_tcp, true, 2);
    ASSERT_GE(id, 0);
    const int32_t port = ServerTest_Get(id)->m_listener->m_port;
    ServerTestClient a(port), b(port);
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_Get(id)->m_clientCount == 2; }));
    ServerTestClient c(port);
    // Reading also runs the poll, and that is when the server takes the third connection and
    // refuses it.
    EXPECT_EQ(c.Read(6), "QF:BYE");
    EXPECT_TRUE(c.ReadsClose());
    EXPECT_EQ(ServerTest_Get(id)->m_clientCount, 2);
    EXPECT_TRUE(console.Contains("Client Refused: 127.0.0.1"));
    // The first two are still served.
    ASSERT_TRUE(b.Send("hello"));
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 1); }));
    EXPECT_EQ(ServerTest_Events(NETWORK_EVENT_DATA)[0].refBytes.at("buffer"), "hello");
    EXPECT_EQ(ServerTest_Events(NETWORK_EVENT_DATA)[0].reals.at("server"), id);
    // The server learns of the close from its own poll, so the count may be checked only once the
    // disconnect event is in.
    a.Close();
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DISCONNECT, 1); }));
    EXPECT_EQ(ServerTest_Get(id)->m_clientCount, 1);
    ServerTestClient d(port);
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_Get(id)->m_clientCount == 2; }));
    // Three connects for a, b and d; the refused c posted none.
    EXPECT_EQ(ServerTest_Events(NETWORK_EVENT_CONNECT).size(), 3u);
}

TEST_F(SocketServerTest, FullTableRefusesWithoutCounting)
{
    const int32_t id = ServerTest_Open(eSocketType_tcp, false, 54);
    ASSERT_GE(id, 0);
    // Fills every free slot. No client is connected yet and the limit is 54, so the refusal below
    // comes from the table and not from the client limit.
    while (SocketTest_AddSocket(eSocketType_tcp) >= 0)
    {
    }
    ServerTestClient c(ServerTest_Get(id)->m_listener->m_port);
    EXPECT_EQ(c.Read(6), "QF:BYE");
    EXPECT_EQ(ServerTest_Get(id)->m_clientCount, 0);
}

TEST_F(SocketServerTest, GreetingAndLogin)
{
    struct Case
    {
        uint32_t first;
        bool accepted;
    };
    for (const Case& k : {Case{SOCKET_HANDSHAKE_WORDS_DEFAULT.login1, true}, Case{0x12345678u, false}})
    {
        SocketTest_ResetNetworking();
        PostedEvents::Clear();
        const int32_t id = ServerTest_Open(eSocketType_tcp, false, 4);
        ASSERT_GE(id, 0);
        ServerTestClient c(ServerTest_Get(id)->m_listener->m_port);
        // The greeting comes first; the login is sent only after its 18 bytes have been read.
        ASSERT_EQ(c.Read(18), ServerTest_Greeting());
        ASSERT_TRUE(c.Send(ServerTest_Login(k.first)));
        if (k.accepted)
        {
            // The reply is three words, 12 bytes. The connect event must already be posted when it
            // has arrived, as the next check does not poll again.
            EXPECT_EQ(c.Read(12), ServerTest_Words({SOCKET_HANDSHAKE_WORDS_DEFAULT.reply1,
                                                    SOCKET_HANDSHAKE_WORDS_DEFAULT.reply2, 12}));
            ASSERT_EQ(ServerTest_Events(NETWORK_EVENT_CONNECT).size(), 1u);
            // A framed packet after the login arrives as its payload.
            ASSERT_TRUE(c.Send(ServerTest_Words({NET_PACKET_MAGIC, 12, 3}) + "abc"));
            ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 1); }));
            EXPECT_EQ(ServerTest_Events(NETWORK_EVENT_DATA)[0].refBytes.at("buffer"), "abc");
            // One send of more than the client's receive buffer and its growth step: every packet
            // arrives whole, in order, with the event's keys.
            std::string burst;
            std::vector<std::string> payloads;
            for (char fill : {'x', 'y', 'z'})
            {
                // Each payload is 12000 letters and a digit, 12001 bytes; with their 12-byte
                // headers the three packets make 36039 bytes in one send.
                payloads.push_back(std::string(12000, fill) + std::to_string(payloads.size()));
                burst += ServerTest_Words({NET_PACKET_MAGIC, 12, static_cast<uint32_t>(payloads.back().size())}) +
                         payloads.back();
            }
            ASSERT_TRUE(c.Send(burst));
            ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 4); }));
            const std::vector<PostedEvent> data = ServerTest_Events(NETWORK_EVENT_DATA);
            ASSERT_EQ(data.size(), 4u);
            for (size_t i = 0; i < payloads.size(); ++i)
            {
                // Skips the "abc" event, which is still at the front of the list.
                const PostedEvent& e = data[i + 1];
                EXPECT_EQ(e.refBytes.at("buffer"), payloads[i]) << i;
                EXPECT_EQ(e.reals.at("size"), static_cast<double>(payloads[i].size())) << i;
                EXPECT_EQ(e.reals.at("server"), id) << i;
                // For a stream client the event's port is the listener's, not the client's own.
                EXPECT_EQ(e.reals.at("port"), ServerTest_Get(id)->m_listener->m_port) << i;
                EXPECT_EQ(e.strings.at("ip"), data[0].strings.at("ip")) << i;
                EXPECT_EQ(e.reals.count("message_type"), 0u) << i;
            }
        }
        else
        {
            // Reads until the close, so the empty result shows that a refused login gets no reply
            // at all.
            EXPECT_EQ(c.Read(1 << 20), "");
            EXPECT_TRUE(console.Contains("ERROR: login failed"));
            EXPECT_TRUE(PostedEvents::List().empty());
            EXPECT_EQ(ServerTest_Get(id)->m_clientCount, 0);
        }
    }
}

// A logged-in client's reads are cut as any framed stream's: whole packets in one read, a packet
// split over two reads after them (its head kept), junk after a whole packet (dropped with the
// warning), and a size past the maximum after a whole packet (the packet before arrives, the client
// is closed with the message and its disconnect event).
TEST_F(SocketServerTest, LoggedInClientReadsAreCutAsFramedStreams)
{
    // The limit counts the payload without its header: 4096 bytes pass below, and a header
    // announcing 4097 closes the client.
    Socket_SetMaxPacketSize(4096);
    const int32_t id = ServerTest_Open(eSocketType_tcp, false, 4);
    ASSERT_GE(id, 0);
    ServerTestClient c(ServerTest_Get(id)->m_listener->m_port);
    ASSERT_EQ(c.Read(18), ServerTest_Greeting());
    ASSERT_TRUE(c.Send(ServerTest_Login(SOCKET_HANDSHAKE_WORDS_DEFAULT.login1)));
    ASSERT_EQ(c.Read(12).size(), 12u);
    const auto packet = [](const std::string& payload) {
        return ServerTest_Words({NET_PACKET_MAGIC, 12, static_cast<uint32_t>(payload.size())}) + payload;
    };
    const auto payloads = []()
    {
        std::vector<std::string> out;
        for (const PostedEvent& e : ServerTest_Events(NETWORK_EVENT_DATA))
            out.push_back(e.refBytes.at("buffer"));
        return out;
    };

    // The split packet's payload is itself a framed packet: the second read starts with a header,
    // which belongs to the kept head's payload.
    const std::string inner = packet("inner");
    // 12 bytes of header and 5 of "inner" make 17, and the outer header brings the split packet to
    // 29.
    const std::string split = packet(inner);
    // Three whole packets, one of them empty, then only the 12-byte header of the split one. An
    // empty payload is still an event.
    ASSERT_TRUE(c.Send(packet("one") + packet("") + packet(std::string(4096, 'm')) + split.substr(0, 12)));
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 3); }));
    ServerTest_Pump();
    EXPECT_EQ(payloads(), (std::vector<std::string>{"one", "", std::string(4096, 'm')}));
    ASSERT_TRUE(c.Send(split.substr(12) + packet("after")));
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 5); }));
    ServerTest_Pump();
    EXPECT_EQ(payloads(), (std::vector<std::string>{"one", "", std::string(4096, 'm'), inner, "after"}));

    PostedEvents::Clear();
    // The junk is laid out like a packet, but with "JUNK" in place of the magic word.
    ASSERT_TRUE(c.Send(packet("before junk") + "JUNK" + ServerTest_Words({12, 3}) + "abc"));
    // Waits for the warning before sending more; otherwise the next packet could land in the same
    // read as the junk and be discarded with it.
    ASSERT_TRUE(
        ServerTest_PumpUntil([&]() { return console.Contains("WARNING: Discarding malformed data"); }));
    ASSERT_TRUE(c.Send(packet("after junk")));
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 2); }));
    EXPECT_EQ(payloads(), (std::vector<std::string>{"before junk", "after junk"}));

    PostedEvents::Clear();
    // Only the header is sent, so the server must refuse the size without waiting for any payload.
    ASSERT_TRUE(c.Send(packet("before the size") + ServerTest_Words({NET_PACKET_MAGIC, 12, 4097})));
    ASSERT_TRUE(c.ReadsClose());
    EXPECT_TRUE(console.Contains(
        "Packet of 4097 bytes is above the maximum of 4096 bytes, closing the connection.\n"));
    EXPECT_EQ(payloads(), std::vector<std::string>{"before the size"});
    EXPECT_EQ(ServerTest_Events(NETWORK_EVENT_DISCONNECT).size(), 1u);
    EXPECT_EQ(ServerTest_Get(id)->m_clientCount, 0);
}

// Logged-in clients of one server read one after another through the same buffer: each client's
// packet split over two reads, the halves of two clients sent in turn, arrives whole as its own,
// also when the second client's read is larger than anything read before it.
TEST_F(SocketServerTest, LoggedInClientsKeepTheirOwnUnfinishedPackets)
{
    const int32_t id = ServerTest_Open(eSocketType_tcp, false, 4);
    ASSERT_GE(id, 0);
    const int32_t port = ServerTest_Get(id)->m_listener->m_port;
    ServerTestClient a(port), b(port);
    for (ServerTestClient* c : {&a, &b})
    {
        ASSERT_EQ(c->Read(18), ServerTest_Greeting());
        ASSERT_TRUE(c->Send(ServerTest_Login(SOCKET_HANDSHAKE_WORDS_DEFAULT.login1)));
        ASSERT_EQ(c->Read(12).size(), 12u);
    }
    const auto packet = [](const std::string& payload) {
        return ServerTest_Words({NET_PACKET_MAGIC, 12, static_cast<uint32_t>(payload.size())}) + payload;
    };
    // With their headers these are 3012 and 60012 bytes. The first send for each client also
    // carries a short whole packet, whose event shows that the read took place.
    const std::string first = packet(std::string(3000, 'a'));
    const std::string second = packet(std::string(60000, 'b'));
    // Returns a condition that holds its own copy of the count, as it is called after this lambda
    // has returned.
    const auto sent = [](size_t count)
    { return [count]() { return ServerTest_Events(NETWORK_EVENT_DATA).size() >= count; }; };
    ASSERT_TRUE(a.Send(packet("a0") + first.substr(0, 1000)));
    ASSERT_TRUE(ServerTest_PumpUntil(sent(1)));
    ASSERT_TRUE(b.Send(packet("b0") + second.substr(0, 100)));
    ASSERT_TRUE(ServerTest_PumpUntil(sent(2)));
    // Each send waits for the event of the one before, which forces the order a, b, a, b. A
    // remainder kept per server instead of per client would mix the two streams here.
    ASSERT_TRUE(a.Send(first.substr(1000)));
    ASSERT_TRUE(ServerTest_PumpUntil(sent(3)));
    ASSERT_TRUE(b.Send(second.substr(100)));
    ASSERT_TRUE(ServerTest_PumpUntil(sent(4)));
    ServerTest_Pump();
    const std::vector<PostedEvent> data = ServerTest_Events(NETWORK_EVENT_DATA);
    ASSERT_EQ(data.size(), 4u);
    const std::string wanted[] = {"a0", "b0", std::string(3000, 'a'), std::string(60000, 'b')};
    for (size_t i = 0; i < data.size(); ++i)
        EXPECT_EQ(data[i].refBytes.at("buffer"), wanted[i]) << i;
    // Both packets of one client carry the same id, and the two clients' ids differ.
    EXPECT_EQ(data[0].reals.at("id"), data[2].reals.at("id"));
    EXPECT_EQ(data[1].reals.at("id"), data[3].reals.at("id"));
    EXPECT_NE(data[0].reals.at("id"), data[1].reals.at("id"));
}

TEST_F(SocketServerTest, WebSocketUpgradeFramesPingAndClose)
{
    const int32_t id = ServerTest_Open(eSocketType_ws, true, 4);
    ASSERT_GE(id, 0);
    ServerTestClient c(ServerTest_Get(id)->m_listener->m_port);
    // The request split over two writes is answered once whole.
    const std::string request = ServerTest_Upgrade();
    ASSERT_TRUE(c.Send(request.substr(0, 40)));
    // Lets the server read the first 40 bytes alone, so that it has to keep them until the rest
    // comes.
    ServerTest_Pump();
    ASSERT_TRUE(c.Send(request.substr(40)));
    EXPECT_EQ(c.Read(std::strlen(kServerTestResponse)), kServerTestResponse);
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_CONNECT, 1); }));

    // Three fragments make one message.
    ASSERT_TRUE(c.Send(ServerTest_Frame(1, "one ", false) + ServerTest_Frame(0, "two ", false)));
    ServerTest_Pump();
    ASSERT_TRUE(c.Send(ServerTest_Frame(0, "three")));
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 1); }));
    EXPECT_EQ(ServerTest_Events(NETWORK_EVENT_DATA)[0].refBytes.at("buffer"), "one two three");
    EXPECT_EQ(ServerTest_Events(NETWORK_EVENT_DATA)[0].reals.at("message_type"), NETWORK_MESSAGE_TEXT);

    // A ping is answered with its payload, and the data frame after it in the same read is decoded.
    ASSERT_TRUE(c.Send(ServerTest_Frame(9, "hi") + ServerTest_Frame(2, std::string(300, 'x'))));
    // 0x8a is a final pong frame and 02 its length; the server's frames carry no mask.
    EXPECT_EQ(c.Read(4), std::string("\x8a\x02hi", 4));
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 2); }));
    EXPECT_EQ(ServerTest_Events(NETWORK_EVENT_DATA)[1].refBytes.at("buffer"), std::string(300, 'x'));
    EXPECT_EQ(ServerTest_Events(NETWORK_EVENT_DATA)[1].reals.at("message_type"), NETWORK_MESSAGE_BINARY);

    // A close is answered and the client dropped with the disconnect event.
    ASSERT_TRUE(c.Send(ServerTest_Frame(8, std::string("\x03\xe8", 2))));
    EXPECT_EQ(c.Read(4), std::string("\x88\x02\x03\xe8", 4));
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DISCONNECT, 1); }));
    EXPECT_EQ(ServerTest_Get(id)->m_clientCount, 0);
    EXPECT_TRUE(console.Contains("Connection closed, error code 1000."));
}

TEST_F(SocketServerTest, WebSocketFailuresCloseTheClient)
{
    struct Case
    {
        std::string bytes;
        std::string expectRead; // what the client reads before the close
        std::string message;
    };
    const std::string unmasked = ServerTest_Frame(2, "abc", true, false);
    // The case changing only the letter case of "Connection" fails as if the header were missing.
    // The unmasked frame follows a good upgrade, so the client reads the response and then a close
    // with code 03 ea, 1002. The last case stops two bytes into the four-byte mask key, so its
    // frame cannot be decoded yet.
    const Case cases[] = {
        {ServerTest_Upgrade("connection"), "", "WS handshake failed ('Connection' was not sent)."},
        {"POST / HTTP/1.1\r\n\r\n", "", "WS handshake failed (first packet isn't a HTTP request)."},
        {ServerTest_Upgrade() + unmasked, std::string(kServerTestResponse) + std::string("\x88\x02\x03\xea", 4),
         "Unmasked WebSocket frame"},
        {ServerTest_Upgrade() + ServerTest_Frame(2, std::string(70000, 'a')).substr(0, 4) +
             std::string("\xff\xff", 2),
         std::string(kServerTestResponse), ""},
    };
    for (const Case& k : cases)
    {
        SocketTest_ResetNetworking();
        PostedEvents::Clear();
        console.Text().clear();
        const int32_t id = ServerTest_Open(eSocketType_ws, true, 4);
        ASSERT_GE(id, 0);
        ServerTestClient c(ServerTest_Get(id)->m_listener->m_port);
        ASSERT_TRUE(c.Send(k.bytes));
        if (k.message.empty())
        {
            // A frame still arriving keeps the client waiting.
            EXPECT_EQ(c.Read(k.expectRead.size()), k.expectRead);
            EXPECT_EQ(ServerTest_Get(id)->m_clientCount, 1);
            continue;
        }
        EXPECT_EQ(c.Read(1 << 20), k.expectRead) << k.message;
        EXPECT_TRUE(console.Contains(k.message)) << console.Output();
        // The failed upgrades carry the cookie, so this catches a message that prints the
        // request's headers.
        EXPECT_FALSE(console.Contains("hunter2"));
        EXPECT_EQ(ServerTest_Get(id)->m_clientCount, 0);
    }
}

TEST_F(SocketServerTest, DatagramServerReportsEachSender)
{
    const int32_t id = ServerTest_Open(eSocketType_udp, true, 4);
    ASSERT_GE(id, 0);
    const int32_t port = ServerTest_Get(id)->m_listener->m_port;
    SocketTestUdpPeer one, two;
    ASSERT_TRUE(one.SendTo(port, "from one"));
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 1); }));
    // The second datagram has a packet header; the event holds only "two", so the header is taken
    // off even on a server opened as raw.
    ASSERT_TRUE(two.SendTo(port, ServerTest_Words({NET_PACKET_MAGIC, 12, 3}) + "two"));
    ASSERT_TRUE(ServerTest_PumpUntil([&]() { return ServerTest_HasEvents(NETWORK_EVENT_DATA, 2); }));
    const auto data = ServerTest_Events(NETWORK_EVENT_DATA);
    EXPECT_EQ(data[0].refBytes.at("buffer"), "from one");
    // For datagrams the port is the sender's, which is how the two peers are told apart.
    EXPECT_EQ(data[0].reals.at("port"), one.Port());
    EXPECT_EQ(data[0].strings.at("ip"), "127.0.0.1");
    EXPECT_EQ(data[1].refBytes.at("buffer"), "two");
    EXPECT_EQ(data[1].reals.at("port"), two.Port());
}

TEST_F(SocketServerTest, UpgradeParserMatchesNamesExactlyAndStaysInBounds)
{
    struct Case
    {
        std::string request;
        eUpgradeParse status;
        std::string reasonOrKey;
    };
    // Bare line feeds and a missing space after the colon are accepted, while header names must
    // match in case. A request without its closing blank line asks for more, even when it ends
    // inside a header, until it passes SERVER_UPGRADE_REQUEST_CAP. The x's alone fill that cap, so
    // the text before them takes the request over it.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n",
         eUpgradeParse_ok, "k"},
        {"GET / HTTP/1.1\nUpgrade:websocket\nConnection:Upgrade\nSec-WebSocket-Key:k2\n\n", eUpgradeParse_ok, "k2"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n", eUpgradeParse_more, ""},
        {"GE", eUpgradeParse_more, ""},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n\r\n", eUpgradeParse_failed,
         "'Sec-WebSocket-Key' was not sent"},
        {"GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: close\r\n\r\n", eUpgradeParse_failed,
         "'Connection' does not contain 'Upgrade'"},
        {"GET / HTTP/1.1\r\nUpgrade: h2c\r\n\r\n", eUpgradeParse_failed, "'Upgrade' is not 'websocket'"},
        {"GET / HTTP/1.1\r\nupgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: k\r\n\r\n",
         eUpgradeParse_failed, "'Upgrade' was not sent"},
        {"GET / HTTP/1.1\r\nSec-WebSocket-Key: " + std::string(300, 'k') + "\r\n\r\n", eUpgradeParse_failed,
         "'Sec-WebSocket-Key' is too long"},
        {"GET / HTTP/1.1\r\nX: " + std::string(SERVER_UPGRADE_REQUEST_CAP, 'x'), eUpgradeParse_failed,
         "request too long"},
        {"GET / HTTP/1.1\r\nConnection:", eUpgradeParse_more, ""},
    };
    for (const Case& k : cases)
    {
        // A copy of exactly the request's bytes, so that reading past them is caught by the sanitizers.
        std::vector<uint8_t> bytes(k.request.begin(), k.request.end());
        const UpgradeParseResult r = WebSocketUpgrade_Parse(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_EQ(r.status, k.status) << k.request.substr(0, 60);
        // The key means something only on success and the reason only on failure; when more bytes
        // are needed, neither is looked at.
        if (k.status == eUpgradeParse_ok) { EXPECT_EQ(r.key, k.reasonOrKey); }
        if (k.status == eUpgradeParse_failed) { EXPECT_STREQ(r.reason, k.reasonOrKey.c_str()); }
    }
}
