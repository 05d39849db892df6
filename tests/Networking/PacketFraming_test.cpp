// Framed packets over real sockets on 127.0.0.1, with the test as a scripted peer byte by byte: the
// cutter (split, joined, malformed, oversized and debugger-shaped input), datagrams, the greeting
// handshake of non-blocking connects step by step, and connects that time out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "ConsoleCapture.h"
#include "PostedEvents.h"
#include "SocketTest.h"

namespace
{
std::string FramingWord(uint32_t word)
{
    uint8_t bytes[4];
    Socket_PutWord(bytes, word);
    return std::string(reinterpret_cast<char*>(bytes), 4);
}

std::string FramingPacket(const std::string& payload)
{
    return FramingWord(NET_PACKET_MAGIC) + FramingWord(12) +
           FramingWord(static_cast<uint32_t>(payload.size())) + payload;
}

class PacketFramingTest : public ::testing::Test
{
  protected:
    ~PacketFramingTest() override
    {
        if (peer >= 0) close(peer);
    }

    // An engine TCP socket connected to the listener (a small receive buffer, so reads grow it) and
    // the peer's end of the connection.
    kqSocket* ConnectedSocket(SocketTestListener& to)
    {
        id = SocketTest_AddSocket(eSocketType_tcp);
        kqSocket* socket = g_SocketTable[id].socket;
        EXPECT_EQ(socket->Connect("127.0.0.1", to.Port()), 0);
        peer = accept(to.Fd(), nullptr, nullptr);
        socket->SetRecvBuffer(16);
        return socket;
    }
    // An asynchronous connect of `id` with the greeting handshake, and the peer's end once accepted.
    kqSocket* AsyncHandshakeSocket(SocketTestListener& to, int32_t timeoutMs)
    {
        Socket_SetAsyncConnect(true);
        Socket_SetConnectTimeout(timeoutMs);
        id = SocketTest_AddSocket(eSocketType_tcp);
        kqSocket* socket = g_SocketTable[id].socket;
        EXPECT_EQ(ConnectWrap(socket, "127.0.0.1", to.Port(), true), 0);
        EXPECT_TRUE(SocketTest_WaitReadable(to.Fd(), 20000));
        peer = accept(to.Fd(), nullptr, nullptr);
        return socket;
    }
    void PeerSend(const std::string& bytes, kqSocket* arrivesAt)
    {
        const int32_t before = arrivesAt->BytesAvailable();
        ASSERT_EQ(send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (arrivesAt->BytesAvailable() < before + static_cast<int32_t>(bytes.size()) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The bytes the peer has received within `milliseconds`.
    std::string PeerReceive(size_t count, int milliseconds = 20000)
    {
        std::string out;
        while (out.size() < count && SocketTest_WaitReadable(peer, milliseconds))
        {
            char buffer[256];
            const ssize_t n = recv(peer, buffer, std::min(sizeof(buffer), count - out.size()), 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    // The payloads of the data events posted so far.
    static std::vector<std::string> Payloads()
    {
        std::vector<std::string> out;
        for (const PostedEvent& e : PostedEvents::List())
            if (e.reals.count("type") != 0 && e.reals.at("type") == NETWORK_EVENT_DATA)
                out.push_back(e.refBytes.at("buffer"));
        return out;
    }
    // Runs the per-frame progress until a connect result is posted (its "succeeded"), or -1 when none
    // came within `milliseconds`.
    int ConnectResult(kqSocket* socket, int milliseconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until)
        {
            socket->UpdateConnect();
            for (const PostedEvent& e : PostedEvents::List())
                if (e.reals.at("type") == NETWORK_EVENT_CONNECT_RESULT)
                    return static_cast<int>(e.reals.at("succeeded"));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    }

    SocketTestScope scope;
    PostedEvents events;
    int32_t id = -1;
    int peer = -1;
};
} // namespace

TEST_F(PacketFramingTest, StreamPacketsAreCutWholeFromSplitAndJoinedReads)
{
    SocketTestListener listener;
    kqSocket* socket = ConnectedSocket(listener);
    const std::string payload = "a packet of some forty bytes, give or ta";
    const std::string packet = FramingPacket(payload);

    // Split over reads of 5, 10 and the rest: delivered once, whole, after the third.
    const size_t cuts[] = {5, 10, packet.size() - 15};
    size_t at = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        PeerSend(packet.substr(at, cuts[i]), socket);
        at += cuts[i];
        EXPECT_TRUE(socket->ReadStream(nullptr));
        EXPECT_EQ(Payloads().size(), i == 2 ? 1u : 0u) << "after read " << i + 1;
    }
    ASSERT_EQ(Payloads(), std::vector<std::string>{payload});

    // Two packets in one read (and an empty one): events in order, each with its own buffer.
    PostedEvents::Clear();
    PeerSend(FramingPacket("first") + FramingPacket("") + FramingPacket(std::string(5000, 's')), socket);
    EXPECT_TRUE(socket->ReadStream(nullptr));
    EXPECT_EQ(Payloads(), (std::vector<std::string>{"first", "", std::string(5000, 's')}));
    const std::vector<PostedEvent>& e = PostedEvents::List();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_NE(e[0].refs.at("buffer"), e[1].refs.at("buffer"));
    EXPECT_EQ(e[0].reals.at("size"), 5);
    EXPECT_EQ(e[0].reals.at("id"), id);
    EXPECT_EQ(e[0].reals.count("message_type"), 0u);

    // Bytes that do not start with the magic are dropped with the warning; the next packet arrives.
    PostedEvents::Clear();
    ConsoleCapture console;
    PeerSend("JUNK" + FramingWord(12) + FramingWord(3) + "abc", socket);
    EXPECT_TRUE(socket->ReadStream(nullptr));
    EXPECT_TRUE(Payloads().empty());
    EXPECT_TRUE(console.Contains("WARNING: Discarding malformed data on socket " + std::to_string(id) +
                                 " - are you mixing raw/non-raw network APIs?\n"));
    PeerSend(FramingPacket("after"), socket);
    EXPECT_TRUE(socket->ReadStream(nullptr));
    EXPECT_EQ(Payloads(), std::vector<std::string>{"after"});

    // Nothing waiting: nothing read. A raw socket hands on the bytes as they came.
    EXPECT_FALSE(socket->ReadStream(nullptr));
    PostedEvents::Clear();
    socket->m_raw = true;
    PeerSend("raw bytes", socket);
    EXPECT_TRUE(socket->ReadStream(nullptr));
    EXPECT_EQ(Payloads(), std::vector<std::string>{"raw bytes"});
}

TEST_F(PacketFramingTest, OversizedAndShortDebuggerHeadersNeverReadOutOfBounds)
{
    Socket_SetMaxPacketSize(4096);
    struct Case
    {
        const char* what;
        std::string bytes;
        bool closes;
        const char* line;
    } cases[] = {
        // 12 + size wraps in 32 bits: the packet would count as complete and be read far out of bounds.
        {"a size that wraps",
         FramingWord(NET_PACKET_MAGIC) + FramingWord(12) + FramingWord(0xfffffff8u) + "tail", true,
         "Packet of 4294967288 bytes is above the maximum of 4096 bytes, closing the connection.\n"},
        {"above the maximum", FramingWord(NET_PACKET_MAGIC) + FramingWord(12) + FramingWord(4097), true,
         "Packet of 4097 bytes is above the maximum"},
        // A debugger length below its own header would consume nothing, and the cutter would loop.
        {"a debugger length of 5",
         FramingWord(NET_DEBUGGER_MAGIC) + FramingWord(44) + FramingWord(5) + FramingPacket("x"), false,
         "WARNING: Discarding malformed data on socket"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PostedEvents::Clear();
        SocketTestListener listener;
        kqSocket* socket = ConnectedSocket(listener);
        ConsoleCapture console;
        PeerSend(c.bytes, socket);
        EXPECT_TRUE(socket->ReadStream(nullptr));
        EXPECT_TRUE(Payloads().empty());
        EXPECT_TRUE(console.Contains(c.line)) << console.Output();
        EXPECT_EQ(socket->m_descriptor < 0, c.closes);
        if (!c.closes)
        {
            PeerSend(FramingPacket("still open"), socket);
            EXPECT_TRUE(socket->ReadStream(nullptr));
            EXPECT_EQ(Payloads(), std::vector<std::string>{"still open"});
        }
        FreeSocket(id);
        close(peer);
        peer = -1;
    }

    // A whole debugger packet passes through with its header; one of exactly the maximum arrives.
    SocketTestListener listener;
    kqSocket* socket = ConnectedSocket(listener);
    PostedEvents::Clear();
    const std::string debugger =
        FramingWord(NET_DEBUGGER_MAGIC) + FramingWord(44) + FramingWord(20) + "8 more b";
    PeerSend(debugger + FramingPacket(std::string(4096, 'm')), socket);
    EXPECT_TRUE(socket->ReadStream(nullptr));
    EXPECT_EQ(Payloads(), (std::vector<std::string>{debugger, std::string(4096, 'm')}));
}

TEST_F(PacketFramingTest, DatagramsAreDeliveredWholeWithoutTheHeaderAndCutWithIt)
{
    int32_t udp = -1;
    kqSocket* socket = SocketTest_AddUdpSocket(false, &udp);
    SocketTestUdpPeer sender;
    const std::string datagrams[] = {"no header here", FramingPacket("framed"),
                                     FramingPacket("cut short").substr(0, 15), "short"};
    for (const std::string& d : datagrams)
        ASSERT_TRUE(sender.SendTo(socket->m_port, d));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Payloads().size() < 4 && std::chrono::steady_clock::now() < until)
    {
        socket->ReadDatagrams();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Payloads(), (std::vector<std::string>{"no header here", "framed", datagrams[2], "short"}));
    EXPECT_EQ(socket->m_port, sender.Port());
    EXPECT_STREQ(socket->m_address, "127.0.0.1");

    // With reliable UDP on, the datagram passes the reliable layer first and its payload is cut.
    PostedEvents::Clear();
    int32_t idA = -1;
    int32_t idB = -1;
    SocketTest_AddUdpSocket(true, &idA);
    kqSocket* b = SocketTest_AddUdpSocket(true, &idB);
    const int32_t buffer = Network_MakeDataBuffer(reinterpret_cast<const uint8_t*>("reliable"), 8);
    ASSERT_GT(Network_SendUDP(idA, "127.0.0.1", b->m_port, Buffer_Data(buffer), 8, true), 0);
    Buffer_Free(buffer);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Payloads().empty() && std::chrono::steady_clock::now() < limit)
    {
        b->ReadDatagrams();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Payloads(), std::vector<std::string>{"reliable"});
}

TEST_F(PacketFramingTest, FramedWritesCarryTheHeader)
{
    SocketTestListener listener;
    kqSocket* socket = ConnectedSocket(listener);
    EXPECT_EQ(socket->WriteFramed("hello", 5), 17);
    EXPECT_EQ(PeerReceive(17), FramingPacket("hello"));
    EXPECT_EQ(socket->WriteFramed(nullptr, 0), 12);
    EXPECT_EQ(PeerReceive(12), FramingPacket(""));
    EXPECT_EQ(socket->WriteFramed("x", -1), -1);
}

TEST_F(PacketFramingTest, TheGreetingHandshakeRunsStepByStep)
{
    const SocketHandshakeWords words = Socket_HandshakeWords();
    const std::string greeting(NET_HANDSHAKE_GREETING, NET_HANDSHAKE_GREETING_SIZE);
    const std::string goodReply = FramingWord(words.reply1) + FramingWord(words.reply2) + FramingWord(12);

    // The good path: greeting, login, reply.
    {
        SocketTestListener listener;
        kqSocket* socket = AsyncHandshakeSocket(listener, 5000);
        ConsoleCapture console;
        EXPECT_EQ(ConnectResult(socket, 50), -1);
        PeerSend(greeting, socket);
        EXPECT_EQ(ConnectResult(socket, 50), -1);
        EXPECT_EQ(PeerReceive(16),
                  FramingWord(words.login1) + FramingWord(words.login2) + FramingWord(16) + FramingWord(0));
        PeerSend(goodReply, socket);
        EXPECT_EQ(ConnectResult(socket, 20000), 1);
        EXPECT_TRUE(console.Contains("Socket(" + std::to_string(id) + "): Handshake step 1 completed.\n"));
        EXPECT_TRUE(console.Contains("ProcessQFSHandshakeData2 returning true " + std::to_string(id) + "\n"));
        EXPECT_TRUE(console.Contains("Socket(" + std::to_string(id) + "): Handshake completed.\n"));
        EXPECT_FALSE(socket->m_handshakePending);
        FreeSocket(id);
        close(peer);
        peer = -1;
    }
    // The words are a setting: a client with other words sends those.
    {
        PostedEvents::Clear();
        Socket_SetHandshakeWords({1, 2, 3, 4});
        SocketTestListener listener;
        kqSocket* socket = AsyncHandshakeSocket(listener, 5000);
        PeerSend(greeting, socket);
        EXPECT_EQ(ConnectResult(socket, 50), -1);
        EXPECT_EQ(PeerReceive(16), FramingWord(1) + FramingWord(2) + FramingWord(16) + FramingWord(0));
        PeerSend(FramingWord(3) + FramingWord(4) + FramingWord(12), socket);
        EXPECT_EQ(ConnectResult(socket, 20000), 1);
        Socket_SetHandshakeWords(SOCKET_HANDSHAKE_WORDS_DEFAULT);
        FreeSocket(id);
        close(peer);
        peer = -1;
    }

    const std::string sizeLine = "ProcessQFSHandshakeData2 failed SIG1 " +
                                 std::to_string(static_cast<int32_t>(words.reply1)) + " SIG2 " +
                                 std::to_string(static_cast<int32_t>(words.reply2)) + " Size 13\n";
    struct Case
    {
        const char* what;
        std::vector<std::string> sends; // each after a few frames of progress
        std::vector<std::string> lines; // "%S" stands for "Socket(<id>): "
    } cases[] = {
        // 17 bytes wait for an 18th; only a differing one fails.
        {"a greeting without its zero byte",
         {greeting.substr(0, 17), "X"},
         {"%SHandshake step 1 failed (format mismatch).\n"}},
        {"a silent server", {}, {"%SHandshake step 1 timed out (start="}},
        {"a reply whose size word is 13",
         {greeting, FramingWord(words.reply1) + FramingWord(words.reply2) + FramingWord(13)},
         {sizeLine, "%SHandshake step 2 failed (format mismatch).\n"}},
        {"a reply that never comes", {greeting}, {"%SHandshake step 2 timed out (start="}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PostedEvents::Clear();
        SocketTestListener listener;
        kqSocket* socket = AsyncHandshakeSocket(listener, 300);
        ConsoleCapture console;
        for (const std::string& bytes : c.sends)
        {
            EXPECT_EQ(ConnectResult(socket, 30), -1) << "before " << bytes.size() << " bytes";
            PeerSend(bytes, socket);
        }
        EXPECT_EQ(ConnectResult(socket, 3000), 0);
        for (std::string line : c.lines)
        {
            if (line.rfind("%S", 0) == 0) line = "Socket(" + std::to_string(id) + "): " + line.substr(2);
            EXPECT_TRUE(console.Contains(line)) << line << console.Output();
        }
        EXPECT_LT(socket->m_descriptor, 0);
        FreeSocket(id);
        close(peer);
        peer = -1;
    }
}

TEST_F(PacketFramingTest, AsynchronousConnectsThatGetNoAnswerTimeOut)
{
    // A listener whose backlog is full never completes another connect.
    SocketTestListener listener(0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_in a = SocketTest_Loopback(listener.Port());
        connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Socket_SetAsyncConnect(true);
    Socket_SetConnectTimeout(300);
    id = SocketTest_AddSocket(eSocketType_tcp);
    kqSocket* socket = g_SocketTable[id].socket;
    ConsoleCapture console;
    ASSERT_EQ(ConnectWrap(socket, "127.0.0.1", listener.Port(), false), 0);
    EXPECT_TRUE(console.Contains("ConnectWrap with g_network_async_connect setting handshake state to 0 " +
                                 std::to_string(id) + "\n"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ConnectResult(socket, 3000), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_TRUE(console.Contains("Socket(" + std::to_string(id) + "): Socket connection timed out (start="))
        << console.Output();
    EXPECT_LT(socket->m_descriptor, 0);
    const PostedEvent& result = PostedEvents::List().back();
    EXPECT_EQ(result.reals.at("socket"), id);
    for (int fd : fillers)
        close(fd);

    // A refused connect fails at once, without the time-out line.
    PostedEvents::Clear();
    ConsoleCapture refused;
    const int32_t other = SocketTest_AddSocket(eSocketType_tcp);
    kqSocket* second = g_SocketTable[other].socket;
    const int32_t r = ConnectWrap(second, "127.0.0.1", SocketTest_ClosedPort(), false);
    if (r == 0)
    {
        EXPECT_EQ(ConnectResult(second, 20000), 0);
    }
    EXPECT_FALSE(refused.Contains("timed out"));
}
