// The network built-ins called by name: the table limits and their messages, server client counts,
// network_set_config, the send checks, and that the poll leaves a server's clients to their server.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "Buffer/Buffer_Table.h"
#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "Function/Function_Network.h"
#include "Networking/Networking.h"
#include "Networking/kqServer.h"
#include "SocketTest.h"

namespace
{
class NetworkBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override { Network_RegisterFunctions(); }
    SocketTestScope scope;
    ConsoleCapture console;
};

RValue NetBuffer(int32_t size)
{
    return RValue::MakeRef(BUFFER_REF_TYPE, Buffer_Create(size, 1, 1));
}
} // namespace

TEST_F(NetworkBuiltins, TableLimitsAndReuse)
{
    // The table filled with sockets, then with servers (each listening on its own loopback port):
    // either way the 65th socket and the 65th server raise their own messages.
    struct Fill
    {
        const char* what;
        std::function<RValue()> make;
    };
    const Fill fills[] = {
        {"sockets", [] { return Call("network_create_socket", {R(eSocketType_tcp)}); }},
        {"servers", [] { return Call("network_create_server", {R(eSocketType_tcp), R(0), R(4)}); }},
    };
    for (const Fill& fill : fills)
    {
        for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
            ASSERT_EQ(fill.make().val, i) << fill.what;
        EXPECT_EQ(ErrorOfCall("network_create_socket", {R(eSocketType_tcp)}), "Cannot allocate any more sockets")
            << fill.what;
        EXPECT_EQ(ErrorOfCall("network_create_server", {R(eSocketType_tcp), R(0), R(4)}),
                  "Cannot allocate anymore sockets")
            << fill.what;
        Call("network_destroy", {R(3)});
        EXPECT_EQ(Call("network_create_socket", {R(eSocketType_tcp)}).val, 3) << fill.what;
        for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
            Call("network_destroy", {R(i)});
    }
}

TEST_F(NetworkBuiltins, ServerClientCountsAndKinds)
{
    struct Case
    {
        int32_t type;
        int32_t maxClients;
        std::string error; // "" when the server opens
    };
    const Case cases[] = {
        {eSocketType_tcp, 54, ""},
        {eSocketType_tcp, 55, "Maximum number of clients for server must be less than 54 on this platform"},
        {eSocketType_tcp, 0, "Maximum number of clients for server cannot be less than 1"},
        {eSocketType_bluetooth, 4, "Error: Bluetooth not yet implemented"},
        {eSocketType_wss, 4, "Error: WSS not yet implemented"},
    };
    for (const Case& k : cases)
    {
        RValue result;
        const std::string error = ErrorOf(
            [&] { result = Call("network_create_server", {R(k.type), R(0), R(k.maxClients)}); });
        EXPECT_EQ(error, k.error) << k.maxClients;
        if (k.error.empty())
        {
            ASSERT_GE(result.val, 0);
            EXPECT_EQ(g_SocketTable[static_cast<int32_t>(result.val)].server->m_maxClients, k.maxClients);
            Call("network_destroy", {result});
        }
    }
}

TEST_F(NetworkBuiltins, SetConfigParametersAndIds)
{
    const RValue server = Call("network_create_server", {R(eSocketType_udp), R(0), R(4)});
    ASSERT_GE(server.val, 0);
    const RValue socket = Call("network_create_socket", {R(eSocketType_udp)});
    EXPECT_EQ(ErrorOfCall("network_set_config", {R(2), server}),
              "unable to enable reliable UDP on a server it must be a socket");
    EXPECT_EQ(ErrorOfCall("network_set_config", {R(5), server, Str("p")}),
              "unable to set WS Protocol on a server it must be a socket");
    EXPECT_EQ(ErrorOfCall("network_set_config", {R(9), R(0)}), "network_set_config : unknown parameter");
    Call("network_set_config", {R(2), socket});
    EXPECT_TRUE(g_SocketTable[static_cast<int32_t>(socket.val)].socket->m_reliableUDP);
    Call("network_set_config", {R(0), R(2000)});
    EXPECT_EQ(g_network_connect_timeout, 2000);
    // Ids outside the table or of free slots are refused by every id-taking built-in.
    for (int32_t bad : {-1, 64, 40})
    {
        EXPECT_EQ(ErrorOfCall("network_set_config", {R(3), R(bad)}), "Illegal socket index") << bad;
        EXPECT_EQ(ErrorOfCall("network_set_timeout", {R(bad), R(1), R(1)}), "Illegal socket index") << bad;
        EXPECT_EQ(ErrorOfCall("network_connect", {R(bad), Str("127.0.0.1"), R(1)}),
                  "Illegal socket index");
        EXPECT_EQ(ErrorOfCall("network_send_packet", {R(bad), NetBuffer(4), R(4)}), "Illegal socket index");
    }
    // A server's id is not a socket for the connect and send built-ins.
    EXPECT_EQ(ErrorOfCall("network_send_raw", {server, NetBuffer(4), R(4)}), "Illegal socket index");
}

TEST_F(NetworkBuiltins, SendChecksOptionsAndSizes)
{
    const RValue tcp = Call("network_create_socket", {R(eSocketType_tcp)});
    const RValue ws = Call("network_create_socket", {R(eSocketType_ws)});
    EXPECT_EQ(ErrorOfCall("network_send_raw", {tcp, NetBuffer(4), R(4), R(1)}),
              "network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
    EXPECT_EQ(ErrorOfCall("network_send_raw", {tcp, NetBuffer(4), R(4), R(2)}),
              "network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
    EXPECT_EQ(ErrorOfCall("network_send_raw", {ws, NetBuffer(4), R(4), R(3)}),
              "network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
    EXPECT_EQ(ErrorOfCall("network_send_raw", {ws, NetBuffer(4), R(4), R(4)}),
              "network_send_raw() - Invalid 'options' parameter");
    // Sizes past the buffer's end (which would send heap bytes) or below 0 are refused.
    for (int32_t size : {5, -1})
        EXPECT_NE(ErrorOfCall("network_send_packet", {tcp, NetBuffer(4), R(size)}).find("outside the buffer"),
                  std::string::npos)
            << size;
}

TEST_F(NetworkBuiltins, BlockingConnectGivesUpAfterTheConfiguredTime)
{
    // A listener whose backlog is full never completes a further connect.
    SocketTestListener listener(0);
    std::vector<std::unique_ptr<SocketTestListener>> none;
    std::vector<int> fillers;
    for (int i = 0; i < 8; ++i)
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_in a = SocketTest_Loopback(listener.Port());
        connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
        fillers.push_back(fd);
    }
    // Both blocking connects, framed and raw, give up after the configured 300 ms.
    Call("network_set_config", {R(0), R(300)});
    for (const char* connect : {"network_connect", "network_connect_raw"})
    {
        const RValue s = Call("network_create_socket", {R(eSocketType_tcp)});
        const auto start = std::chrono::steady_clock::now();
        const RValue r = Call(connect, {s, Str("127.0.0.1"), R(listener.Port())});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(r.val, 0) << connect;
        EXPECT_GT(seconds, 0.2) << connect;
        EXPECT_LT(seconds, 3.0) << connect;
        Call("network_destroy", {s});
    }
    for (int fd : fillers)
        close(fd);
}

TEST_F(NetworkBuiltins, PollLeavesServerClientsToTheirServer)
{
    const RValue server = Call("network_create_server_raw", {R(eSocketType_tcp), R(0), R(4)});
    ASSERT_GE(server.val, 0);
    kqServer* s = g_SocketTable[static_cast<int32_t>(server.val)].server;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = SocketTest_Loopback(s->m_listener->m_port);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)), 0);
    for (int i = 0; i < 200 && s->m_clientCount == 0; ++i)
    {
        Network_Update();
        usleep(2000);
    }
    ASSERT_EQ(s->m_clientCount, 1);
    kqSocket* client = s->m_socketSet->Get(1);
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(client->ReadStream(nullptr));
    close(fd);
}
