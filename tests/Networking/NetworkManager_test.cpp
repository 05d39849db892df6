// The live-wallpaper link against a peer the test listens with on 127.0.0.1, driven with chosen
// clock values: connect errors and retries, pings, and messages cut and joined across reads.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "Function/Function_Network.h"
#include "Networking/NetworkManager.h"
#include "Variable/Variable_BuiltIn.h"
#include "SocketTest.h"

namespace
{
constexpr int64_t kSecond = 1000000;

size_t LinkCount(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string LinkMessage(const std::string& json)
{
    uint8_t length[4];
    Socket_PutWord(length, static_cast<uint32_t>(json.size()));
    return std::string(reinterpret_cast<const char*>(length), 4) + json;
}

// Reads what arrived at the peer within `milliseconds`.
std::string LinkRead(int fd, int milliseconds)
{
    std::string got;
    while (SocketTest_WaitReadable(fd, milliseconds))
    {
        char buffer[256];
        const ssize_t r = recv(fd, buffer, sizeof(buffer), 0);
        if (r <= 0) break;
        got.append(buffer, static_cast<size_t>(r));
        milliseconds = 20;
    }
    return got;
}

class NetworkManagerTest : public ::testing::Test
{
  protected:
    SocketTestScope scope;
    ConsoleCapture console;
};
} // namespace

TEST_F(NetworkManagerTest, WithoutAPeerTheConnectErrorIsLoggedAndRetriedEveryTenSeconds)
{
    NetworkManager link(SocketTest_ClosedPort());
    link.ProcessAt(10 * kSecond);
    EXPECT_EQ(link.Socket(), nullptr);
    EXPECT_TRUE(console.Contains("Error connecting socket to 127.0.0.1:"));
    link.ProcessAt(15 * kSecond);
    EXPECT_EQ(LinkCount(console.Output(), "Connecting to 127.0.0.1"), 1u);
    link.ProcessAt(20 * kSecond);
    EXPECT_EQ(LinkCount(console.Output(), "Connecting to 127.0.0.1"), 2u);
    EXPECT_EQ(LinkCount(console.Output(), "Error connecting socket"), 2u);
}

TEST_F(NetworkManagerTest, PingsAndMessagesInOrderAcrossReads)
{
    SocketTestListener listener;
    NetworkManager link(listener.Port());
    link.ProcessAt(0); // not yet due: nothing connects
    EXPECT_EQ(link.Socket(), nullptr);
    link.ProcessAt(10 * kSecond);
    ASSERT_NE(link.Socket(), nullptr);
    ASSERT_TRUE(SocketTest_WaitReadable(listener.Fd(), 1000));
    const int peer = accept(listener.Fd(), nullptr, nullptr);
    ASSERT_GE(peer, 0);
    link.ProcessAt(20 * kSecond);
    const std::string ping = LinkMessage("{\"type\": \"ping\"}");
    ASSERT_EQ(ping.size(), 20u);
    const std::string sent = LinkRead(peer, 1000);
    ASSERT_GE(sent.size(), ping.size());
    EXPECT_EQ(sent.substr(sent.size() - ping.size()), ping);

    // Two messages in one read, then one split over two frames, then one that is not JSON.
    const std::string two = LinkMessage("{\"type\": \"a\", \"value\": 1}") + LinkMessage("{\"type\": \"b\"}");
    const std::string third = LinkMessage("{\"type\": \"config_update\", \"value\": {}}");
    ASSERT_EQ(send(peer, (two + third.substr(0, 7)).data(), two.size() + 7, 0), static_cast<ssize_t>(two.size() + 7));
    usleep(20000);
    link.ProcessAt(21 * kSecond);
    EXPECT_EQ(link.HandledTypes(), (std::vector<std::string>{"a", "b"}));
    const std::string rest = third.substr(7) + LinkMessage("not json") + LinkMessage("[1]");
    ASSERT_EQ(send(peer, rest.data(), rest.size(), 0), static_cast<ssize_t>(rest.size()));
    usleep(20000);
    link.ProcessAt(22 * kSecond);
    EXPECT_EQ(link.HandledTypes(), (std::vector<std::string>{"a", "b", "config_update"}));
    EXPECT_TRUE(console.Contains("JSON parse error of packet, dropped."));
    EXPECT_TRUE(console.Contains("Unsupported structure of packet, dropped."));

    // A length outside 0 to 1 MB drops the connection.
    const std::string bad("\xff\xff\xff\xff", 4);
    ASSERT_EQ(send(peer, bad.data(), bad.size(), 0), 4);
    usleep(20000);
    link.ProcessAt(23 * kSecond);
    EXPECT_EQ(link.Socket(), nullptr);
    close(peer);
}

TEST_F(NetworkManagerTest, WallpaperBuiltinsSayNotSupportedEveryTime)
{
    Wallpaper_RegisterFunctions();
    for (const char* name : {"wallpaper_set_config", "wallpaper_set_config", "wallpaper_set_subscriptions"})
        Call(name, {R(0)});
    EXPECT_EQ(LinkCount(console.Output(), "LiveWallpaper is not supported on the current platform!\n"), 3u);
}

TEST_F(NetworkManagerTest, WhileConnectedAPingGoesEveryTenSecondsAndNotBetween)
{
    SocketTestListener listener;
    NetworkManager link(listener.Port());
    link.ProcessAt(10 * kSecond);
    ASSERT_NE(link.Socket(), nullptr);
    ASSERT_TRUE(SocketTest_WaitReadable(listener.Fd(), 1000));
    const int peer = accept(listener.Fd(), nullptr, nullptr);
    ASSERT_GE(peer, 0);
    LinkRead(peer, 50); // a ping at 10 s when the connect completed at once
    const std::string ping = LinkMessage("{\"type\": \"ping\"}");
    // Half-way between two pings nothing is sent; at each 10 s exactly one ping.
    for (int64_t second = 15; second <= 55; second += 5)
    {
        link.ProcessAt(second * kSecond);
        const std::string sent = LinkRead(peer, second % 10 == 0 ? 1000 : 50);
        EXPECT_EQ(sent, second % 10 == 0 ? ping : std::string()) << second << " s";
    }
    EXPECT_NE(link.Socket(), nullptr);
    close(peer);
}

TEST_F(NetworkManagerTest, WallpaperVariablesSayNotSupportedOnEveryReadAndYieldNothing)
{
    Variable_BuiltIn_Init();
    Wallpaper_RegisterVariables();
    for (const char* name : {"wallpaper_config", "wallpaper_subscription_data"})
    {
        const int32_t index = Variable_BuiltIn_Find(name);
        ASSERT_GE(index, 0) << name;
        EXPECT_FALSE(Variable_BuiltIn_Entry(index)->settable) << name;
        for (int read = 0; read < 2; ++read)
        {
            RValue value = RValue::MakeReal(7);
            EXPECT_TRUE(Variable_BuiltIn_Get(nullptr, index, 0, &value));
            EXPECT_EQ(value.kind, VALUE_UNSET) << name;
        }
    }
    EXPECT_EQ(LinkCount(console.Output(), "LiveWallpaper is not supported on the current platform!\n"), 4u);
    Variable_BuiltIn_Free();
}
