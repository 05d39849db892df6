// Reliable UDP between two table sockets on 127.0.0.1, through a relay the test runs that can drop,
// duplicate or corrupt datagrams; the engine clock is the test clock, so resends and
// acknowledgements come exactly when it is advanced past their times.
#include <gtest/gtest.h>

#include <functional>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "ConsoleCapture.h"
#include "Platform/CRC32.h"
#include "SocketTest.h"
#include "host/Clock.h"

namespace
{
// Drives the reliable layer step by step. A test sends from socket A, Relay forwards or damages
// what waits at the peer in the middle, Pump feeds what reached a socket into ReliableUDP_Receive,
// and Frame moves the clock and runs the timers. Nothing is forwarded, read or resent between
// these calls, so their order is the scenario. A sends to the relay's port and B sees the relay as
// the source, so B's acknowledgements come back through the relay as well. Some tests skip the
// relay and send straight to B, or hand built packets directly to ReliableUDP_Receive.
enum class RelayAction
{
    Pass,
    Drop,
    Duplicate,
    Corrupt,
};

// Reads a little-endian word: bytes 01 02 00 00 give 513. Each char goes through uint8_t first, as
// a negative char would otherwise spread its sign over the higher bytes, and the top byte is
// widened to unsigned before the shift by 24. The caller must leave four bytes from `at`.
uint32_t ReliableTestWord(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// A reliable packet with a correct CRC: type, sequence (types 1 and 2) and payload.
std::string ReliableTestPacket(uint32_t type, uint32_t sequence, const std::string& payload,
                               bool withSequence = true)
{
    // The first four bytes are held for the CRC, which can be written only once everything it
    // covers is in place.
    std::string p(4, '\0');
    auto word = [&p](uint32_t w)
    {
        for (int i = 0; i < 4; ++i)
            p.push_back(static_cast<char>(w >> (8 * i)));
    };
    word(type);
    if (withSequence) word(sequence);
    p += payload;
    // The CRC starts at the type, so a change to type, sequence or payload breaks it. With a
    // sequence and "abcd" the packet has 16 bytes and the CRC covers 12.
    const uint32_t crc = CRC32_Buffer(p.data() + 4, static_cast<int32_t>(p.size() - 4));
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>(crc >> (8 * i));
    return p;
}

class ReliableUDPTest : public ::testing::Test
{
  protected:
    ReliableUDPTest()
    {
        // Members are constructed before this body runs, so the test scope is already in place
        // when the sockets are added.
        a = SocketTest_AddUdpSocket(true, &idA);
        b = SocketTest_AddUdpSocket(true, &idB);
    }

    // Sends the text from A (reliable) to the port.
    int32_t SendFromA(const std::string& text, int32_t port)
    {
        const int32_t buffer = Buffer_Create(static_cast<int32_t>(text.size()), 3, 1);
        IBuffer* data = Buffer_Data(buffer);
        std::memcpy(data->m_data, text.data(), text.size());
        const int32_t sent =
            Network_SendUDP(idA, "127.0.0.1", port, data, static_cast<int32_t>(text.size()), true);
        // The buffer is gone before any resend, so a packet resent seconds later has to come from
        // bytes the reliable layer kept itself.
        Buffer_Free(buffer);
        return sent;
    }

    // Reads every datagram waiting on the socket (waiting up to `waitMs` for the first) through the
    // reliable layer, as the receive path does; the delivered payloads are appended.
    void Pump(kqSocket* socket, int32_t id, std::vector<std::string>* delivered, int waitMs = 200)
    {
        int wait = waitMs;
        while (SocketTest_WaitReadable(socket->m_descriptor, wait))
        {
            // Only the first datagram gets the long wait; after it, 20 ms of silence ends the
            // loop.
            wait = 20;
            const char* from = nullptr;
            int32_t port = 0;
            const int32_t n = socket->RecvFrom(socket->m_recvBuffer, socket->m_recvCapacity, 0, &from, &port);
            if (n < 0) break;
            int32_t length = 0;
            const uint8_t* payload = ReliableUDP_Receive(id, socket->m_recvBuffer, n, from, port, &length);
            // A corrupt packet or a repeated one yields null and adds nothing. A non-null payload
            // of length 0 would still add an empty string.
            if (payload != nullptr && delivered != nullptr)
                delivered->emplace_back(reinterpret_cast<const char*>(payload), static_cast<size_t>(length));
        }
    }

    // Forwards what waits at the relay: from A to B and from B to A, as the action for each says.
    void Relay(const std::function<RelayAction(const std::string&, bool fromA)>& action, int waitMs = 200)
    {
        std::string bytes;
        int32_t from = 0;
        int wait = waitMs;
        while (relay.Receive(&bytes, &from, wait))
        {
            wait = 20;
            // The source port alone decides the direction: whatever does not come from A's port is
            // taken as B's and goes to A.
            const bool fromA = from == a->m_port;
            const int32_t to = fromA ? b->m_port : a->m_port;
            switch (action(bytes, fromA))
            {
                case RelayAction::Pass:
                    relay.SendTo(to, bytes);
                    break;
                case RelayAction::Drop:
                    break;
                case RelayAction::Duplicate:
                    relay.SendTo(to, bytes);
                    relay.SendTo(to, bytes);
                    break;
                case RelayAction::Corrupt:
                    // Only the last byte changes and the CRC stays as sent, so the two no longer
                    // agree: the final 'o' of "hello" (0x6f) becomes '5' (0x35).
                    bytes.back() ^= 0x5a;
                    relay.SendTo(to, bytes);
                    break;
            }
        }
    }

    // Runs the relay (passing everything) and both sockets until the traffic dies down.
    void Settle(std::vector<std::string>* deliveredB)
    {
        // A is pumped before B, so anything B sends while reading in one round is forwarded and
        // read by A in the next. One round would leave such replies at the relay.
        for (int round = 0; round < 4; ++round)
        {
            Relay([](const std::string&, bool) { return RelayAction::Pass; }, 50);
            Pump(a, idA, nullptr, 20);
            Pump(b, idB, deliveredB, 20);
        }
    }

    // Advances the clock and runs the per-frame timers.
    void Frame(int64_t micros)
    {
        // The clock moves first so that the timers see the new time. A bare ReliableUDP_Update()
        // is therefore one more frame at the same instant.
        clock.Advance(micros);
        ReliableUDP_Update();
    }

    // Counts data packets still waiting for an acknowledgement; a fall to 0 is how the tests see
    // that one got back to the sender.
    int32_t DataPendingOf(int32_t id) { return ReliableUDP_PendingCount(id, RELIABLE_UDP_DATA); }

    // Declared first, so destroyed last: the relay and the clock are gone before the scope ends.
    SocketTestScope scope;
    host::TestClock clock;
    SocketTestUdpPeer relay;
    int32_t idA = -1;
    int32_t idB = -1;
    kqSocket* a = nullptr;
    kqSocket* b = nullptr;
};
} // namespace

TEST_F(ReliableUDPTest, PacketsCarryTheEngineCRCOfTheirHeaderAndPayload)
{
    // The usual CRC-32 of these nine digits is 0xCBF43926 and this is its bitwise complement, so a
    // stock routine matches CRC32_Buffer only after its result is inverted.
    EXPECT_EQ(CRC32_Buffer("123456789", 9), 0x340BC6D9u);
    // The result counts the 7 payload bytes, not the 19 that go out.
    EXPECT_EQ(SendFromA("payload", relay.Port()), 7);
    std::string packet;
    ASSERT_TRUE(relay.Receive(&packet));
    // 4 bytes of CRC, 4 of type, 4 of sequence and 7 of payload make 19; the CRC covers the last
    // 15.
    ASSERT_EQ(packet.size(), 19u);
    EXPECT_EQ(ReliableTestWord(packet, 0), CRC32_Buffer(packet.data() + 4, 15));
    EXPECT_EQ(ReliableTestWord(packet, 4), 1u);
    EXPECT_EQ(ReliableTestWord(packet, 8), 1u) << "the first sequence number";
    EXPECT_EQ(packet.substr(12), "payload");
    EXPECT_EQ(DataPendingOf(idA), 1);
}

TEST_F(ReliableUDPTest, ACorruptedPacketFailsItsCRCAndArrivesOnceAfterTheResend)
{
    ConsoleCapture console;
    std::vector<std::string> delivered;
    SendFromA("hello", relay.Port());
    Relay([](const std::string&, bool) { return RelayAction::Corrupt; });
    Pump(b, idB, &delivered);
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(console.Contains("RELY: crc on incoming packet from 127.0.0.1:" +
                                 std::to_string(relay.Port()) + " does not match, discarding!\n"));

    // 2.9 s after the send, just short of the 3 s resend time; the 0.2 s further down brings it to
    // 3.1 s.
    Frame(2900000);
    Relay([](const std::string&, bool) { return RelayAction::Pass; }, 50);
    Pump(b, idB, &delivered, 50);
    EXPECT_TRUE(delivered.empty()) << "not resent before 3 s";
    Frame(200000);
    Settle(&delivered);
    EXPECT_EQ(delivered, std::vector<std::string>{"hello"});
    // B holds its acknowledgement back for a while, so the clock has to move again before A's
    // pending count can fall.
    Frame(1100000);
    Settle(&delivered);
    EXPECT_EQ(DataPendingOf(idA), 0) << "acknowledged";
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(ReliableUDPTest, ADuplicateIsDeliveredOnceAndAcknowledgedAgain)
{
    ConsoleCapture console;
    std::vector<std::string> delivered;
    SendFromA("twice", relay.Port());
    // Both copies wait at B together: the first is delivered, the second only logs the message.
    Relay([](const std::string&, bool) { return RelayAction::Duplicate; });
    Pump(b, idB, &delivered);
    EXPECT_EQ(delivered, std::vector<std::string>{"twice"});
    const std::string message =
        "Already received packet 1 from 127.0.0.1:" + std::to_string(relay.Port()) + "\n";
    EXPECT_TRUE(console.Contains(message));

    // B's acknowledgement is lost: A resends after 3 s, B drops the copy and acknowledges it again.
    Frame(1100000);
    Relay([](const std::string&, bool fromA) { return fromA ? RelayAction::Pass : RelayAction::Drop; });
    EXPECT_EQ(DataPendingOf(idA), 1);
    // Cleared so that the message checked below can come only from the resent copy, not from the
    // first duplicate.
    console.Text().clear();
    // 1.1 s and 2 s make 3.1 s since the send, so A resends the packet whose acknowledgement was
    // dropped.
    Frame(2000000);
    Settle(&delivered);
    EXPECT_TRUE(console.Contains(message));
    EXPECT_EQ(delivered.size(), 1u);
    Frame(1100000);
    Settle(&delivered);
    EXPECT_EQ(DataPendingOf(idA), 0);
    EXPECT_EQ(delivered.size(), 1u);
}

TEST_F(ReliableUDPTest, ThreeHundredPacketsInASecondAreAllAcknowledged)
{
    std::vector<std::string> delivered;
    for (int batch = 0; batch < 6; ++batch)
    {
        // The packets go straight to B, and B is read after every 50, so no more than one batch
        // waits in its socket. The clock stands still throughout, so no acknowledgement goes out
        // by time.
        for (int i = 0; i < 50; ++i)
        {
            const std::string text = "packet " + std::to_string(batch * 50 + i);
            ASSERT_EQ(SendFromA(text, b->m_port), static_cast<int32_t>(text.size()));
        }
        Pump(b, idB, &delivered);
    }
    EXPECT_EQ(delivered.size(), 300u);
    EXPECT_EQ(delivered.front(), "packet 0");
    EXPECT_EQ(delivered.back(), "packet 299");
    // At 254 waiting numbers B acknowledged at once, without the clock moving.
    Pump(a, idA, nullptr);
    // The 254 acknowledged at once leave 46 of the 300, which go only after the 1.1 s below.
    EXPECT_EQ(DataPendingOf(idA), 300 - 254);
    Frame(1100000);
    Pump(a, idA, nullptr);
    EXPECT_EQ(DataPendingOf(idA), 0);
}

TEST_F(ReliableUDPTest, ASilentPeerGetsItsOldestPacketResentOnePerFrame)
{
    SocketTestUdpPeer silent;
    std::vector<std::string> first;
    // The sends fall at 0, 0.1 and 0.2 s, so the resends are due at 3.0, 3.1 and 3.2 s. Whole
    // datagrams are kept, so the comparisons below also demand the same sequence and CRC.
    for (int i = 0; i < 3; ++i)
    {
        SendFromA("p" + std::to_string(i), silent.Port());
        std::string bytes;
        ASSERT_TRUE(silent.Receive(&bytes));
        first.push_back(bytes);
        clock.Advance(100000);
    }
    // Now 0.3 s after the first send; 3.15 s after it the first two are due.
    auto resent = [&silent]()
    {
        std::string bytes;
        return silent.Receive(&bytes, nullptr, 100) ? bytes : std::string("(none)");
    };
    // 0.3 s and 2.85 s make 3.15 s: two packets are due, yet one update sends just the older.
    Frame(2850000);
    EXPECT_EQ(resent(), first[0]);
    ReliableUDP_Update();
    EXPECT_EQ(resent(), first[1]);
    ReliableUDP_Update();
    EXPECT_EQ(resent(), "(none)");
    // Now 3.25 s, past the third packet's time. The first two were resent 0.1 s ago and wait
    // afresh, so the next update sends nothing.
    Frame(100000);
    EXPECT_EQ(resent(), first[2]);
    ReliableUDP_Update();
    EXPECT_EQ(resent(), "(none)");
    // Resending does not settle a packet; all three still wait for an acknowledgement.
    EXPECT_EQ(DataPendingOf(idA), 3);
}

TEST_F(ReliableUDPTest, PlainDatagramsFailTheCRCAndMalformedOnesAreDropped)
{
    ConsoleCapture console;
    std::vector<std::string> delivered;
    int32_t rawId = -1;
    kqSocket* raw = SocketTest_AddUdpSocket(false, &rawId);
    const int32_t buffer = Buffer_Create(14, 3, 1);
    std::memcpy(Buffer_Data(buffer)->m_data, "plain datagram", 14);
    EXPECT_EQ(Network_SendUDP(rawId, "127.0.0.1", b->m_port, Buffer_Data(buffer), 14, false), 14);
    Pump(b, idB, &delivered);
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(console.Contains("RELY: crc on incoming packet from 127.0.0.1:" +
                                 std::to_string(raw->m_port) + " does not match, discarding!\n"));
    Buffer_Free(buffer);

    struct Case
    {
        std::string bytes;
        const char* why; // null: accepted
    };
    const std::string full = ReliableTestPacket(1, 40, "abcd");
    // The packets built by ReliableTestPacket carry a correct CRC, so they get as far as the
    // header checks. Type 1 needs 12 bytes before its payload, and "abc" without a sequence makes
    // 11. Type 2 carries whole sequence words, so five bytes leave a partial one. A bare type 0 of
    // 8 bytes is accepted with an empty payload.
    const Case cases[] = {
        {"", "too short"},
        {full.substr(0, 7), "too short"},
        {ReliableTestPacket(1, 0, "", false), "too short"},
        {ReliableTestPacket(1, 0, "abc", false), "too short"},
        {ReliableTestPacket(2, 41, "12345"), "partial sequence number"},
        {ReliableTestPacket(3, 42, "abcd"), "unknown type"},
        {ReliableTestPacket(0, 0, "", false), nullptr},
        {full, nullptr},
    };
    for (const Case& c : cases)
    {
        console.Text().clear();
        int32_t length = -1;
        const uint8_t* payload =
            ReliableUDP_Receive(idB, reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                static_cast<int32_t>(c.bytes.size()), "127.0.0.1", 9, &length);
        if (c.why == nullptr)
        {
            EXPECT_NE(payload, nullptr) << c.bytes.size();
            EXPECT_EQ(length, c.bytes.size() == 8 ? 0 : 4);
            continue;
        }
        EXPECT_EQ(payload, nullptr) << c.bytes.size();
        // Compares the whole output, so a second line for the same packet would fail too.
        EXPECT_EQ(console.Output(),
                  std::string("RELY: malformed packet from 127.0.0.1:9 (") + c.why + ").  discarding!\n");
    }
}

TEST_F(ReliableUDPTest, OnlyTheAddresseeCanAcknowledgeAPacket)
{
    EXPECT_EQ(SendFromA("mine", b->m_port), 4);
    std::string ack(4, '\0');
    ack[0] = 1; // acknowledges sequence 1
    struct Case
    {
        int32_t socketId;
        const char* address;
        int32_t port;
        int32_t pendingAfter;
    };
    // The addressee has to come last: once its acknowledgement brings the count to 0, a wrongly
    // accepted one could no longer be told apart.
    const Case cases[] = {
        {idA, "127.0.0.1", b->m_port + 1, 1}, // another port
        {idA, "10.0.0.1", b->m_port, 1},      // another host
        {idB, "127.0.0.1", b->m_port, 1},     // another receiving socket
        {idA, "127.0.0.1", b->m_port, 0},     // the addressee
    };
    // Each packet gets a new sequence number, so none is turned away as a duplicate before its
    // acknowledgement is looked at.
    uint32_t sequence = 100;
    for (const Case& c : cases)
    {
        const std::string packet = ReliableTestPacket(2, sequence++, ack);
        ReliableUDP_Receive(c.socketId, reinterpret_cast<const uint8_t*>(packet.data()),
                            static_cast<int32_t>(packet.size()), c.address, c.port);
        EXPECT_EQ(DataPendingOf(idA), c.pendingAfter) << c.address << ":" << c.port;
    }
}

TEST_F(ReliableUDPTest, PeersAreCappedAndForgottenWhenQuiet)
{
    // Sources on a socket id with no slot: their acknowledgements cannot go out.
    constexpr int32_t kNoSlot = 60;
    // Registering goes on succeeding past the cap, while the count below stays at the cap: new
    // sources take the place of remembered ones.
    for (int32_t i = 0; i < RELIABLE_UDP_MAX_PEERS + 44; ++i)
        EXPECT_TRUE(ReliableUDP_Register(kNoSlot, "127.0.0.1", 20000 + i, 7));
    EXPECT_EQ(ReliableUDP_PeerCount(), RELIABLE_UDP_MAX_PEERS);
    // This is the last source of the loop with the same sequence, so it must still be remembered
    // and the number reported as already seen.
    EXPECT_FALSE(ReliableUDP_Register(kNoSlot, "127.0.0.1", 20000 + RELIABLE_UDP_MAX_PEERS + 43, 7));
    Frame(RELIABLE_UDP_PEER_EXPIRY + 1000000);
    // A second update at the same clock time; the count is checked only after both.
    ReliableUDP_Update();
    EXPECT_EQ(ReliableUDP_PeerCount(), 0);
}
