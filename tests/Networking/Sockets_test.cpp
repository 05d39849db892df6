// The platform socket layer and the socket object over real sockets on 127.0.0.1: resolution (with an
// injected resolver for names), address texts, connects (refused, timed out, in progress), datagrams,
// multicast memberships, select sets, options and dumps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>

#include <chrono>
#include <memory>

#include "App/OS_Device.h"
#include "Buffer/Buffer_Table.h"
#include "ConsoleCapture.h"
#include "Option/Option.h"
#include "PostedEvents.h"
#include "ScriptTest.h"
#include "SocketTest.h"

namespace
{
// Names a test resolver answers: "v4only.test" (IPv4 only), "v6.test" (IPv6), "nothing.test" (a
// result of another family); every other name fails as unknown. Numeric texts go to the platform
// resolver, which only parses them.
addrinfo g_socketsNothingResult{};
// Both objects are static storage, not memory from getaddrinfo, so the release function has to
// recognise the result and leave it alone.
sockaddr g_socketsNothingAddress{};

// Maps the test names to numeric texts, so a case never depends on a name server. The caller's
// hints are read only for names outside the three special ones, and must not be null there.
int SocketsTestResolve(const char* host, const char* service, const addrinfo* hints, addrinfo** result)
{
    const std::string name = host;
    addrinfo numeric{};
    numeric.ai_flags = AI_NUMERICHOST;
    // Returns 0 with an AF_UNIX address, so the caller has to reject the result by its family;
    // checking the return code alone would accept it.
    if (name == "nothing.test")
    {
        g_socketsNothingAddress.sa_family = AF_UNIX;
        g_socketsNothingResult.ai_family = AF_UNIX;
        g_socketsNothingResult.ai_addr = &g_socketsNothingAddress;
        g_socketsNothingResult.ai_addrlen = sizeof(g_socketsNothingAddress);
        *result = &g_socketsNothingResult;
        return 0;
    }
    // Passes its own hints with no family set, so the IPv4 text parses to an AF_INET result
    // whatever family the caller asked for.
    if (name == "v4only.test") return getaddrinfo("10.1.2.3", service, &numeric, result);
    if (name == "v6.test") return getaddrinfo("fd00::5", service, &numeric, result);
    if ((hints->ai_flags & AI_NUMERICHOST) != 0) return getaddrinfo(host, service, hints, result);
    return EAI_NONAME;
}

// Passing the static result to freeaddrinfo would free memory that was never allocated, hence the
// pointer comparison.
void SocketsTestRelease(addrinfo* result)
{
    if (result != &g_socketsNothingResult) freeaddrinfo(result);
}

const SocketResolver kSocketsTestResolver{SocketsTestResolve, SocketsTestRelease};

// The scope member is constructed before the constructor body runs, so the test resolver is
// installed on top of whatever the scope sets up.
class SocketsTest : public ::testing::Test
{
  protected:
    SocketsTest() { Socket_SetResolver(&kSocketsTestResolver); }
    SocketTestScope scope;
};

// A failed conversion yields "(none)", which matches no expected address, so the failure shows up
// in the comparison instead of as an uninitialised buffer.
std::string SocketsAddressText(const sockaddr_in6& a)
{
    char text[SOCKET_ADDRESS_TEXT_SIZE];
    return Socket_AddressToString(reinterpret_cast<const sockaddr*>(&a), text, sizeof(text)) ? text
                                                                                             : "(none)";
}

// The getsockopt result is not checked: if the call fails, value stays -1, which differs from
// every option value the tests expect.
int SocketsIntOption(int fd, int level, int name)
{
    int value = -1;
    socklen_t n = sizeof(value);
    getsockopt(fd, level, name, &value, &n);
    return value;
}
} // namespace

TEST_F(SocketsTest, ResolveGivesDualStackAddressesAndFailsWithoutOne)
{
    // One row per host; when text is null the lookup must fail and mapped is not looked at.
    struct Case
    {
        const char* host;
        const char* text; // null: fails
        bool mapped;
    };
    const Case cases[] = {
        {"localhost", "127.0.0.1", true},  {"127.0.0.1", "127.0.0.1", true}, {"::1", "::1", false},
        {"v4only.test", "10.1.2.3", true}, {"v6.test", "fd00::5", false},    {"unknown.test", nullptr, false},
        {"nothing.test", nullptr, false},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each row keeps the message of an earlier failure from satisfying a
        // later one.
        ConsoleCapture console;
        // Cleared first, so a positive value afterwards can only come from this lookup.
        g_socket_last_error = 0;
        const std::optional<sockaddr_in6> a = Socket_Resolve(c.host);
        if (c.text == nullptr)
        {
            EXPECT_FALSE(a.has_value()) << c.host;
            EXPECT_TRUE(console.Contains(std::string("getaddrinfo(") + c.host + ") - failed with error "))
                << c.host;
            EXPECT_GT(g_socket_last_error, 0) << c.host;
            continue;
        }
        ASSERT_TRUE(a.has_value()) << c.host;
        EXPECT_EQ(a->sin6_family, AF_INET6);
        EXPECT_EQ(IN6_IS_ADDR_V4MAPPED(&a->sin6_addr) != 0, c.mapped) << c.host;
        EXPECT_EQ(SocketsAddressText(*a), c.text);
        char text[SOCKET_ADDRESS_TEXT_SIZE];
        EXPECT_TRUE(Socket_ResolveToString(c.host, text, sizeof(text)));
        EXPECT_STREQ(text, c.text);
    }
    ConsoleCapture console;
    Socket_Resolve("unknown.test");
    // The resolver's EAI codes are negative with glibc, and the error is kept with its sign
    // turned: EAI_NONAME is -2, so 2 is stored and printed.
    EXPECT_EQ(g_socket_last_error, -EAI_NONAME);
    EXPECT_TRUE(
        console.Contains("getaddrinfo(unknown.test) - failed with error " + std::to_string(-EAI_NONAME)));
}

TEST_F(SocketsTest, AddressTextsShowMappedAddressesAsIPv4AndLinkLocalScopes)
{
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    inet_pton(AF_INET, "192.168.1.5", &v4.sin_addr);
    sockaddr_in6 linkLocal{};
    linkLocal.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "fe80::1", &linkLocal.sin6_addr);
    // The scope is what tells two interfaces with the same link-local address apart; it is printed
    // as a number after the percent sign, giving "fe80::1%3".
    linkLocal.sin6_scope_id = 3;
    sockaddr_in6 mapped{};
    mapped.sin6_family = AF_INET6;
    inet_pton(AF_INET6, "::ffff:192.168.1.5", &mapped.sin6_addr);
    sockaddr other{};
    other.sa_family = AF_UNIX;
    char text[SOCKET_ADDRESS_TEXT_SIZE];
    EXPECT_TRUE(Socket_AddressToString(reinterpret_cast<sockaddr*>(&v4), text, sizeof(text)));
    EXPECT_STREQ(text, "192.168.1.5");
    EXPECT_EQ(SocketsAddressText(mapped), "192.168.1.5");
    EXPECT_EQ(SocketsAddressText(linkLocal), "fe80::1%3");
    EXPECT_FALSE(Socket_AddressToString(&other, text, sizeof(text)));
    EXPECT_STREQ(text, "");
    // The text needs 12 bytes with its terminator, so 5 must be refused, not filled with a
    // shortened address.
    EXPECT_FALSE(Socket_AddressToString(reinterpret_cast<sockaddr*>(&v4), text, 5)) << "does not fit";
}

TEST_F(SocketsTest, ConnectUsesTheMappedLoopbackAndTheDataEventReportsIPv4)
{
    SocketTestListener listener;
    for (const char* host : {"localhost", "127.0.0.1"})
    {
        // Declared inside the loop, because each pass expects exactly one posted event.
        PostedEvents events;
        const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
        kqSocket* socket = g_SocketTable[id].socket;
        ASSERT_EQ(socket->Connect(host, listener.Port()), 0) << host;
        EXPECT_STREQ(socket->m_address, "127.0.0.1");
        EXPECT_EQ(socket->m_port, listener.Port());
        sockaddr_in6 peer{};
        socklen_t n = sizeof(peer);
        ASSERT_EQ(getpeername(socket->m_descriptor, reinterpret_cast<sockaddr*>(&peer), &n), 0);
        EXPECT_EQ(peer.sin6_family, AF_INET6);
        EXPECT_TRUE(IN6_IS_ADDR_V4MAPPED(&peer.sin6_addr));
        EXPECT_EQ(SocketsIntOption(socket->m_descriptor, IPPROTO_TCP, TCP_NODELAY), 1);
        EXPECT_EQ(SocketsIntOption(socket->m_descriptor, IPPROTO_IPV6, IPV6_V6ONLY), 0);

        const uint8_t bytes[] = {1, 2, 3};
        ASSERT_TRUE(Network_PostDataEvent(id, Network_MakeDataBuffer(bytes, 3), 3, NETWORK_MESSAGE_NONE));
        ASSERT_EQ(PostedEvents::List().size(), 1u);
        // The event carries the plain IPv4 text, not the mapped form that getpeername returned
        // above.
        EXPECT_EQ(PostedEvents::List()[0].strings.at("ip"), "127.0.0.1");
        EXPECT_EQ(PostedEvents::List()[0].reals.at("port"), listener.Port());
        FreeSocket(id);
    }
}

TEST_F(SocketsTest, BlockingConnectFailsAtOnceOnAClosedPortAndTimesOutOnAFullBacklog)
{
    {
        ConsoleCapture console;
        kqSocket socket(eSocketType_tcp);
        const auto start = std::chrono::steady_clock::now();
        // Loopback refuses a closed port immediately, so this must end well before any timeout and
        // return -1, not the -5 of a timeout. The descriptor is gone afterwards.
        EXPECT_EQ(socket.Connect("127.0.0.1", SocketTest_ClosedPort()), -1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(socket.m_descriptor, -1);
        EXPECT_EQ(g_socket_last_error, -1);
        EXPECT_TRUE(console.Contains("Connection to 127.0.0.1 failed: Connection refused\n"))
            << console.Output();
    }
    // A listener that never accepts, its queue filled by plain connects until one stays pending.
    SocketTestListener listener(0);
    std::vector<int> fillers;
    // Each connect is non-blocking, then polled for 300 ms. A poll result of 0 means that connect
    // is still pending, so the queue is full and the next one will hang too. Eight attempts bound
    // the loop.
    for (int i = 0; i < 8; ++i)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_in a = SocketTest_Loopback(listener.Port());
        connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
        fillers.push_back(fd);
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, 300) == 0) break;
    }
    ConsoleCapture console;
    Socket_SetConnectTimeout(400);
    // Declared after the filler loop because a variable with this name hides the socket() function
    // that the loop calls.
    kqSocket socket(eSocketType_tcp);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.Connect("127.0.0.1", listener.Port()), -5);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound leaves 10 ms of tolerance under the 400 ms limit; the upper one only shows
    // that the limit was applied, not the much longer system default.
    EXPECT_GE(waited, std::chrono::milliseconds(390));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(console.Output(), "Socket timeout connecting\n");
    EXPECT_EQ(socket.m_descriptor, -1);
    // The fillers stay open until the timed connect is over, so that they keep the queue full.
    for (int fd : fillers)
        close(fd);
}

TEST_F(SocketsTest, AsynchronousConnectReturnsAtOnceInProgress)
{
    SocketTestListener listener(0);
    Socket_SetAsyncConnect(true);
    kqSocket socket(eSocketType_tcp);
    // Here 0 means the attempt was started, not that it is connected; m_connectPending tells the
    // two apart, and the descriptor stays non-blocking.
    EXPECT_EQ(socket.Connect("localhost", listener.Port()), 0);
    EXPECT_TRUE(socket.m_connectPending);
    EXPECT_GE(socket.m_descriptor, 0);
    EXPECT_NE(fcntl(socket.m_descriptor, F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(SocketsTest, CreateGivesDescriptorsOnlyToRealKindsWithTheirOptions)
{
    // These types never get a descriptor: Create returns -1 and m_descriptor stays -1.
    for (int32_t type : {2, 3, 4, 5, 8})
    {
        kqSocket socket(type);
        EXPECT_EQ(socket.Create(), -1) << type;
        EXPECT_EQ(socket.m_descriptor, -1) << type;
    }
    kqSocket udp(eSocketType_udp);
    ASSERT_EQ(udp.Create(), 0);
    EXPECT_EQ(SocketsIntOption(udp.m_descriptor, SOL_SOCKET, SO_TYPE), SOCK_DGRAM);
    EXPECT_NE(fcntl(udp.m_descriptor, F_GETFL) & O_NONBLOCK, 0);
    timeval limit{};
    socklen_t n = sizeof(limit);
    getsockopt(udp.m_descriptor, SOL_SOCKET, SO_RCVTIMEO, &limit, &n);
    // Create itself sets the receive limit: 0 s and 120000 us make 120 ms.
    EXPECT_EQ(limit.tv_sec * 1000 + limit.tv_usec / 1000, 120);
    // The second argument is the send limit, which is the one read back below as 300 ms.
    EXPECT_EQ(udp.SetTimeouts(250, 300), 0);
    getsockopt(udp.m_descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, &n);
    EXPECT_EQ(limit.tv_sec * 1000 + limit.tv_usec / 1000, 300);

    for (bool debugger : {false, true})
    {
        kqSocket tcp(eSocketType_tcp);
        // Set before Create, which picks the linger option from it. Linger on with 0 seconds makes
        // close drop unsent data and reset the connection; an ordinary socket keeps linger off.
        tcp.m_debuggerLink = debugger;
        ASSERT_EQ(tcp.Create(), 0);
        linger l{};
        socklen_t ln = sizeof(l);
        getsockopt(tcp.m_descriptor, SOL_SOCKET, SO_LINGER, &l, &ln);
        EXPECT_EQ(l.l_onoff != 0, debugger);
        EXPECT_EQ(l.l_linger, 0);
    }

    ConsoleCapture console;
    kqSocket first(eSocketType_udp);
    kqSocket second(eSocketType_udp);
    first.Create();
    second.Create();
    // Port 0 lets the system pick a free port, so its number is read back from the descriptor and
    // then used to provoke the clash with the second socket.
    ASSERT_EQ(first.BindPort(0), 0);
    EXPECT_LT(second.BindPort(SocketTest_LocalPort(first.m_descriptor)), 0);
    EXPECT_TRUE(
        console.Contains("Error: Socket " + std::to_string(second.m_descriptor) + " Can't bind port -1 -- "));
}

TEST_F(SocketsTest, DatagramsCarryTheFramingHeaderAndArriveTruncatedToTheBuffer)
{
    SocketTestUdpPeer peer;
    kqSocket socket(eSocketType_udp);
    ASSERT_EQ(socket.Create(), 0);
    ASSERT_EQ(socket.BindPort(0), 0);
    const int32_t port = SocketTest_LocalPort(socket.m_descriptor);

    // The return value counts the header: 12 bytes of header and 3 of payload make 15, against 3
    // for the unframed send.
    EXPECT_EQ(socket.SendUDP("127.0.0.1", peer.Port(), "abc", 3, true), 15);
    EXPECT_EQ(socket.SendUDP("localhost", peer.Port(), "abc", 3, false), 3);
    std::string framed, plain;
    ASSERT_TRUE(peer.Receive(&framed));
    ASSERT_TRUE(peer.Receive(&plain));
    // The header is three little-endian 32-bit words: 0xdeadc0de, then 12, equal to the header's
    // own size, then 3, equal to the payload's. The explicit length 15 is needed because the text
    // contains zero bytes.
    EXPECT_EQ(framed, std::string("\xde\xc0\xad\xde\x0c\0\0\0\x03\0\0\0abc", 15));
    EXPECT_EQ(plain, "abc");
    {
        ConsoleCapture console;
        EXPECT_EQ(socket.SendUDP("unknown.test", peer.Port(), "abc", 3, true), -1);
    }

    // The receive path grows the buffer by 32 KB for a larger datagram; one larger still is cut.
    socket.SetRecvBuffer(4096);
    // 4096 + 32768 + 1000 = 37864 bytes, so even the grown buffer of 36864 is 1000 bytes short.
    const std::string big(4096 + 32768 + 1000, 'x');
    ASSERT_TRUE(peer.SendTo(port, big));
    // The socket is non-blocking, so the datagram must have arrived before its size is asked for.
    ASSERT_TRUE(SocketTest_WaitReadable(socket.m_descriptor, 1000));
    const int32_t waiting = socket.BytesAvailable();
    EXPECT_EQ(waiting, static_cast<int32_t>(big.size()));
    if (waiting > socket.m_recvCapacity) socket.SetRecvBuffer(socket.m_recvCapacity + 32768);
    const char* from = nullptr;
    int32_t fromPort = 0;
    EXPECT_EQ(socket.RecvFrom(socket.m_recvBuffer, socket.m_recvCapacity, 0, &from, &fromPort), 4096 + 32768);
    EXPECT_STREQ(from, "127.0.0.1");
    EXPECT_EQ(fromPort, peer.Port());
    // A datagram is consumed whole by one receive: the 1000 bytes that did not fit are lost, not
    // left for the next call.
    EXPECT_EQ(socket.BytesAvailable(), 0);
}

TEST_F(SocketsTest, MulticastJoinsOnlyForUdpAndRemembersOnlySuccessfulJoins)
{
    // The loopback interface only (no traffic leaves the host), and an index that does not exist.
    constexpr uint32_t kMissing = 999999;
    Socket_RefreshInterfaces({1, kMissing});

    kqSocket tcp(eSocketType_tcp);
    tcp.Create();
    // On a TCP socket the flag is still set, but no group is joined and the set of memberships
    // stays empty.
    tcp.SetMulticast(true);
    EXPECT_TRUE(tcp.m_multicast);
    EXPECT_TRUE(tcp.m_multicastInterfaces.empty());

    ConsoleCapture console;
    kqSocket udp(eSocketType_udp);
    udp.m_id = 7;
    udp.Create();
    udp.SetMulticast(true);
    EXPECT_TRUE(udp.m_multicast);
    // Both interfaces are tried; only index 1 is remembered, while the failed join is logged with
    // the socket's id and the interface index.
    EXPECT_EQ(udp.m_multicastInterfaces, std::set<uint32_t>{1});
    EXPECT_TRUE(console.Contains("[Socket 7] Failed to join multicast group FF02::1%999999: "));
    // An empty set leaves every group joined so far. Turning multicast on again rejoins, so the
    // final switch-off has a membership to drop.
    udp.SetMulticastInterfaces({});
    EXPECT_TRUE(udp.m_multicastInterfaces.empty());
    udp.SetMulticast(true);
    udp.SetMulticast(false);
    EXPECT_FALSE(udp.m_multicast);
    EXPECT_TRUE(udp.m_multicastInterfaces.empty());

    // The interface list holds multicast interfaces with IPv6 addresses, each once.
    for (uint32_t index : Socket_GetMulticastInterfaces())
        EXPECT_GT(index, 0u);
    // Emptying the list first means the equality at the end holds through the timed rebuild, not
    // through leftovers of the two indices set above.
    Socket_RefreshInterfaces({});
    EXPECT_TRUE(Socket_RefreshInterfacesTimed());
    EXPECT_FALSE(Socket_RefreshInterfacesTimed()) << "rebuilt at most every 5 s";
    EXPECT_EQ(Socket_GetInterfaceSet(), Socket_GetMulticastInterfaces());
}

TEST_F(SocketsTest, BroadcastNeedsTheGameOptionAndReportsARefusedOption)
{
    // The options are global, so they are cleared here to start from broadcast disabled, and again
    // at the end so that the enabled flag does not reach later tests.
    Option_ClearIOSOptions();
    kqSocket udp(eSocketType_udp);
    udp.Create();
    EXPECT_EQ(ErrorOf([&] { udp.SendBroadcast(9, "x", 1); }),
              "Attempted to send broadcast packet, but broadcast networking is not enabled in game options");
    // The refusal comes before the socket is touched: SO_BROADCAST is still off.
    EXPECT_EQ(SocketsIntOption(udp.m_descriptor, SOL_SOCKET, SO_BROADCAST), 0);

    g_IOSOptions.broadcastEnabled = true;
    ConsoleCapture console;
    // Type 4 has no descriptor, so setting the option must fail; the send then returns -1 and
    // m_broadcastEnabled stays false instead of claiming an option that was not set.
    kqSocket none(4);
    EXPECT_EQ(none.SendBroadcast(9, "x", 1), -1);
    EXPECT_TRUE(console.Contains("Error setting SO_BROADCAST option: "));
    EXPECT_FALSE(none.m_broadcastEnabled);
    Option_ClearIOSOptions();
}

TEST_F(SocketsTest, SocketSetsHoldAtMost64DescriptorsBelow1024)
{
    const int base = socket(AF_INET, SOCK_DGRAM, 0);
    std::vector<std::unique_ptr<kqSocket>> sockets;
    // Duplicates of one descriptor are enough, since the set only needs 65 distinct numbers.
    for (int i = 0; i < 65; ++i)
        sockets.push_back(std::make_unique<kqSocket>(dup(base), eSocketType_udp, false));
    SocketSet set;
    for (int i = 0; i < 64; ++i)
        EXPECT_TRUE(set.Add(sockets[i].get(), true, false, false)) << i;
    EXPECT_FALSE(set.Add(sockets[64].get(), true, false, false));
    EXPECT_EQ(set.Count(), 64);
    EXPECT_TRUE(set.Remove(sockets[0].get()));
    // Removal moves a member, so indices taken earlier are not stable: after removing index 0, the
    // socket from index 63 is found there.
    EXPECT_EQ(set.Get(0), sockets[63].get()) << "the last member takes the freed place";
    EXPECT_FALSE(set.Remove(sockets[0].get()));

    SocketSet high;
    // An fd_set covers descriptors 0 to 1023, so 1500 cannot be represented. The process must be
    // allowed more than 1500 open descriptors for dup2 to succeed.
    ASSERT_EQ(dup2(base, 1500), 1500);
    kqSocket raised(1500, eSocketType_udp, false);
    EXPECT_FALSE(high.Add(&raised, true, false, false));
    // Create was not called, so the descriptor is -1 and must be refused as well.
    kqSocket none(eSocketType_udp);
    EXPECT_FALSE(high.Add(&none, true, false, false));
    EXPECT_EQ(high.Count(), 0);
    close(base);

    // Readiness: a socket with a datagram waiting is readable, one without is not.
    SocketTestUdpPeer peer;
    kqSocket quiet(eSocketType_udp), busy(eSocketType_udp);
    quiet.Create();
    busy.Create();
    quiet.BindPort(0);
    busy.BindPort(0);
    ASSERT_TRUE(peer.SendTo(SocketTest_LocalPort(busy.m_descriptor), "ping"));
    // The set is polled without waiting below, so the datagram has to be there already.
    ASSERT_TRUE(SocketTest_WaitReadable(busy.m_descriptor, 1000));
    SocketSet ready;
    ready.Add(&quiet, true, false, false);
    ready.Add(&busy, true, false, false);
    EXPECT_EQ(ready.Wait(0), 1);
    // Indices follow the order of Add: quiet is 0 and busy is 1. Index 2 is past the end and reads
    // as not readable.
    EXPECT_FALSE(ready.IsReadable(0));
    EXPECT_TRUE(ready.IsReadable(1));
    EXPECT_FALSE(ready.IsReadable(2));
}

TEST_F(SocketsTest, HexDumpAndNetworkStatus)
{
    ConsoleCapture console;
    // 18 bytes fill one row of 16 and leave 2 for a second, whose offset prints in hex as
    // 00000010. The text column keeps letters and digits; the colon, the space and the other bytes
    // become dots.
    const uint8_t bytes[18] = {'Q', 'F', ':', 0, 0xff, 'a', 'Z', '9', ' ', 1, 2, 3, 4, 5, 6, 7, 0x10, 'k'};
    Socket_HexDump(nullptr, bytes, 18);
    EXPECT_EQ(console.Output(),
              "00000000 ::  51 46 3a 00 ff 61 5a 39 20 01 02 03 04 05 06 07\t Q F . . . a Z 9 . . . . "
              ". . . .\n00000010 ::  10 6b\t . k\n");

    Network_SetInternetAvailable(false);
    // The status is not a plain boolean: it is 0 without internet and 2 with it.
    EXPECT_EQ(Socket_IsNetworkConnected(), 0);
    Network_SetInternetAvailable(true);
    EXPECT_EQ(Socket_IsNetworkConnected(), 2);
}
