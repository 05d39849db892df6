// The 64-slot socket table (claims, frees, servers and their clients) and the four networking event
// maps, with the data event's buffer.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "Debug/Debug_Export.h"
#include "Function/Function_DS_Internal.h"
#include "Networking/kqServer.h"
#include "PostedEvents.h"
#include "Run/Run_Async.h"
#include "SocketTest.h"

namespace
{
class SocketTableTest : public ::testing::Test
{
  protected:
    SocketTestScope scope;
};

std::set<std::string> SocketTableKeys(const PostedEvent& e)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : e.strings)
        keys.insert(key);
    for (const auto& [key, value] : e.reals)
        keys.insert(key);
    return keys;
}

// A server in a slot with `clients` accepted clients (slots of their own, owned by it) in its set.
int32_t SocketTableAddServer(int32_t clients, std::vector<int32_t>* clientIds)
{
    const int32_t id = Socket_AllocSlot();
    kqServer* server = new kqServer(false);
    server->m_listener = new kqSocket(eSocketType_tcp);
    server->m_listener->m_port = 6510;
    std::strcpy(server->m_listener->m_address, "127.0.0.1");
    server->m_socketSet = new SocketSet;
    server->SetId(id);
    g_SocketTable[id].server = server;
    for (int32_t i = 0; i < clients; ++i)
    {
        const int32_t client = Socket_AllocSlot();
        kqSocket* socket = new kqSocket(::socket(AF_INET6, SOCK_STREAM, 0), eSocketType_tcp, true);
        socket->m_id = client;
        socket->m_owner = server;
        g_SocketTable[client].socket = socket;
        g_SocketTable[client].owner = server;
        if (server->m_socketSet->Add(socket, true, false, false)) ++server->m_clientCount;
        clientIds->push_back(client);
    }
    return id;
}
} // namespace

TEST_F(SocketTableTest, ClaimsTakeTheLowestFreeSlot)
{
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
        EXPECT_EQ(Socket_AllocSlot(), i);
    EXPECT_EQ(Socket_AllocSlot(), -1);
    FreeSocket(3);
    FreeSocket(40);
    EXPECT_EQ(Socket_AllocSlot(), 3);
    EXPECT_EQ(Socket_AllocSlot(), 40);
    EXPECT_EQ(Socket_AllocSlot(), -1);
}

TEST_F(SocketTableTest, InvalidIdsChangeNothing)
{
    const int32_t id = SocketTest_AddSocket(eSocketType_udp);
    for (int32_t bad : {64, -1, 1000})
    {
        ConsoleCapture console;
        FreeSocket(bad);
        EXPECT_EQ(console.Output(), "FreeSocket: Specified socket " + std::to_string(bad) + " invalid\n");
        EXPECT_TRUE(g_SocketTable[id].inUse);
        EXPECT_EQ(Socket_GetSlot(bad), nullptr);
    }
    FreeSocket(5);
    EXPECT_TRUE(g_SocketTable[id].inUse) << "a free slot is left alone";
    EXPECT_EQ(Socket_GetSlot(5), nullptr);
    EXPECT_EQ(Socket_FreeForObject(nullptr), -1);
    kqSocket stranger(eSocketType_udp);
    EXPECT_EQ(Socket_FreeForObject(&stranger), -1);
    EXPECT_EQ(Socket_FreeForObject(g_SocketTable[id].socket), id);
    EXPECT_FALSE(g_SocketTable[id].inUse);
}

TEST_F(SocketTableTest, FreeingAServerFreesItsClientsAndAClientLeavesItsServer)
{
    const int32_t bystander = SocketTest_AddSocket(eSocketType_udp);
    std::vector<int32_t> clients;
    const int32_t server = SocketTableAddServer(3, &clients);
    kqServer* s = g_SocketTable[server].server;
    ASSERT_EQ(s->m_clientCount, 3);

    FreeSocket(clients[1]);
    EXPECT_FALSE(g_SocketTable[clients[1]].inUse);
    EXPECT_EQ(s->m_clientCount, 2);
    EXPECT_EQ(s->m_socketSet->Count(), 2);

    FreeSocket(server);
    for (int32_t id : {server, clients[0], clients[2]})
    {
        EXPECT_FALSE(g_SocketTable[id].inUse) << id;
        EXPECT_EQ(g_SocketTable[id].socket, nullptr);
        EXPECT_EQ(g_SocketTable[id].owner, nullptr);
    }
    EXPECT_TRUE(g_SocketTable[bystander].inUse);
    EXPECT_EQ(Socket_AllocSlot(), server);
}

TEST_F(SocketTableTest, TheFourEventMapsCarryTheirKeys)
{
    PostedEvents events;
    std::vector<int32_t> clients;
    const int32_t server = SocketTableAddServer(1, &clients);
    const int32_t plain = SocketTest_AddSocket(eSocketType_tcp);
    std::strcpy(g_SocketTable[plain].socket->m_address, "10.0.0.9");
    g_SocketTable[plain].socket->m_port = 7000;

    Network_PostConnectEvent(server, clients[0], 6510, 50123, "127.0.0.1", true);
    Network_PostConnectEvent(server, clients[0], 6510, 50123, "127.0.0.1", false);
    EXPECT_TRUE(Network_PostDataEvent(plain, Network_MakeDataBuffer(nullptr, 0), 0, NETWORK_MESSAGE_NONE));
    EXPECT_TRUE(
        Network_PostDataEvent(clients[0], Network_MakeDataBuffer(nullptr, 0), 0, NETWORK_MESSAGE_TEXT));
    EXPECT_TRUE(Network_PostConnectResult(plain, true));
    EXPECT_TRUE(Network_PostConnectResult(clients[0], false));

    using Keys = std::set<std::string>;
    const Keys connect{"type", "id", "socket", "port", "other_port", "ip"};
    const Keys data{"type", "id", "size", "buffer", "ip", "port"};
    Keys clientData = data;
    clientData.insert({"server", "message_type"});
    const Keys result{"type", "socket", "id", "succeeded", "ip", "port"};
    const std::vector<PostedEvent>& e = PostedEvents::List();
    ASSERT_EQ(e.size(), 6u);
    for (const PostedEvent& event : e)
        EXPECT_EQ(event.kind, NETWORK_EVENT_KIND);
    EXPECT_EQ(SocketTableKeys(e[0]), connect);
    EXPECT_EQ(SocketTableKeys(e[1]), connect);
    EXPECT_EQ(SocketTableKeys(e[2]), data);
    EXPECT_EQ(SocketTableKeys(e[3]), clientData);
    EXPECT_EQ(SocketTableKeys(e[4]), result);
    EXPECT_EQ(SocketTableKeys(e[5]), result);
    // A walk of each map meets its keys as it would in a map given them one by one in the order
    // the event names them (bucket by bucket, that order within a bucket).
    const std::vector<std::string> connectNamed{"type", "id", "socket", "port", "other_port", "ip"};
    const std::vector<std::string> dataNamed{"type", "id", "size", "buffer", "ip", "port"};
    const std::vector<std::string> clientDataNamed{"type",   "id", "size", "server",
                                                   "buffer", "ip", "port", "message_type"};
    const std::vector<std::string> resultNamed{"type", "socket", "id", "succeeded", "ip", "port"};
    const std::vector<const std::vector<std::string>*> named{&connectNamed,    &connectNamed, &dataNamed,
                                                             &clientDataNamed, &resultNamed,  &resultNamed};
    for (size_t i = 0; i < e.size(); ++i)
    {
        CDsMap oneByOne;
        for (const std::string& key : *named[i])
            oneByOne.AddKeyValue(key.c_str(), nullptr, 0);
        std::vector<std::string> walk;
        for (DsMapEntry* at = oneByOne.FindFirst(); at != nullptr; at = oneByOne.FindNext(&at->key))
            walk.push_back(RValue_StringText(&at->key));
        EXPECT_EQ(e[i].keyOrder, walk) << i;
    }

    EXPECT_EQ(e[0].reals.at("type"), 1);
    EXPECT_EQ(e[1].reals.at("type"), 2);
    EXPECT_EQ(e[1].reals.at("id"), server);
    EXPECT_EQ(e[1].reals.at("socket"), clients[0]);
    EXPECT_EQ(e[1].reals.at("other_port"), 50123);
    EXPECT_EQ(e[2].strings.at("ip"), "10.0.0.9");
    EXPECT_EQ(e[2].reals.at("port"), 7000);
    // A server's client reports its server and the server's listening address.
    EXPECT_EQ(e[3].reals.at("server"), server);
    EXPECT_EQ(e[3].reals.at("message_type"), NETWORK_MESSAGE_TEXT);
    EXPECT_EQ(e[3].strings.at("ip"), "127.0.0.1");
    EXPECT_EQ(e[3].reals.at("port"), 6510);
    EXPECT_EQ(e[4].reals.at("succeeded"), 1);
    EXPECT_EQ(e[5].reals.at("succeeded"), 0);
    EXPECT_EQ(e[5].reals.at("socket"), clients[0]);
}

TEST_F(SocketTableTest, ADataEventOwnsExactlyItsBytesUntilDelivered)
{
    PostedEvents events;
    const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
    const uint8_t bytes[] = {'h', 'e', 'l', 'l', 'o'};
    const int32_t buffer = Network_MakeDataBuffer(bytes, 5);
    ASSERT_GE(buffer, 0);
    IBuffer* b = Buffer_Data(buffer);
    EXPECT_EQ(b->m_size, 5);
    EXPECT_EQ(b->m_usedSize, 5);
    EXPECT_EQ(std::memcmp(b->m_data, bytes, 5), 0);
    ASSERT_TRUE(Network_PostDataEvent(id, buffer, 5, NETWORK_MESSAGE_NONE));
    ASSERT_EQ(PostedEvents::List().size(), 1u);
    EXPECT_EQ(PostedEvents::List()[0].reals.at("size"), 5);
    EXPECT_NE(Buffer_Data(buffer), nullptr);
    Run_ProcessAsync();
    EXPECT_EQ(Buffer_Data(buffer), nullptr);

    // No socket behind the id: nothing is posted and the buffer goes at once.
    const int32_t orphan = Network_MakeDataBuffer(bytes, 5);
    EXPECT_FALSE(Network_PostDataEvent(12, orphan, 5, NETWORK_MESSAGE_NONE));
    EXPECT_FALSE(Network_PostConnectResult(12, true));
    EXPECT_FALSE(Network_PostDataEvent(-1, Network_MakeDataBuffer(bytes, 5), 5, NETWORK_MESSAGE_NONE));
    EXPECT_EQ(Buffer_Data(orphan), nullptr);
    EXPECT_EQ(PostedEvents::List().size(), 1u);
}

namespace
{
int32_t SocketTableMapsInUse()
{
    DsMutexScope lock;
    int32_t n = 0;
    for (int32_t i = 0; i < g_DsMapTable.count; ++i)
        n += g_DsMapTable.items[i] != nullptr ? 1 : 0;
    return n;
}

// The index the next buffer gets: it moves when a buffer is made and not yet freed.
int32_t SocketTableNextBuffer()
{
    const int32_t probe = Buffer_Create(1, 0, 1);
    Buffer_Free(probe);
    return probe;
}
} // namespace

// Received bytes posted on the main thread with no post observer wait as bytes: their buffer and
// map are made as the event is delivered, and the game meets the same keys in the same order, the
// same values and bytes as in the event made at once for a post observer.
TEST_F(SocketTableTest, ADataEventMadeWhenDeliveredIsTheOneMadeAtOnce)
{
    std::vector<int32_t> clients;
    SocketTableAddServer(1, &clients);
    const int32_t plain = SocketTest_AddSocket(eSocketType_tcp);
    std::strcpy(g_SocketTable[plain].socket->m_address, "10.0.0.9");
    g_SocketTable[plain].socket->m_port = 7000;
    struct Case
    {
        int32_t id;
        std::string bytes;
        int32_t messageType;
    };
    const Case cases[] = {
        {plain, "hello", NETWORK_MESSAGE_NONE},
        {plain, "", NETWORK_MESSAGE_NONE},
        {clients[0], std::string("a\0b", 3), NETWORK_MESSAGE_NONE},
        {clients[0], "text", NETWORK_MESSAGE_TEXT},
        {clients[0], std::string(300, 'x'), NETWORK_MESSAGE_BINARY},
    };
    for (const Case& c : cases)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.bytes.data());
        const auto size = static_cast<int32_t>(c.bytes.size());
        PostedEvent atOnce;
        {
            PostedEvents posted;
            ASSERT_TRUE(Network_PostDataBytes(c.id, bytes, size, c.messageType));
            ASSERT_EQ(PostedEvents::List().size(), 1u);
            atOnce = PostedEvents::List()[0];
        }
        Run_ProcessAsync();

        DeliveredEvents delivered;
        const int32_t maps = SocketTableMapsInUse();
        const int32_t nextBuffer = SocketTableNextBuffer();
        ASSERT_TRUE(Network_PostDataBytes(c.id, bytes, size, c.messageType));
        EXPECT_EQ(SocketTableMapsInUse(), maps) << c.id;
        EXPECT_EQ(SocketTableNextBuffer(), nextBuffer) << c.id;
        Run_ProcessAsync();
        ASSERT_EQ(DeliveredEvents::List().size(), 1u);
        const PostedEvent& later = DeliveredEvents::List()[0];
        EXPECT_EQ(later.kind, atOnce.kind);
        EXPECT_EQ(later.keyOrder, atOnce.keyOrder) << c.id;
        EXPECT_EQ(later.strings, atOnce.strings);
        EXPECT_EQ(later.refBytes, atOnce.refBytes);
        EXPECT_EQ(later.refBytes.at("buffer"), c.bytes);
        PostedEvent withoutBuffer = later;
        PostedEvent atOnceWithoutBuffer = atOnce;
        withoutBuffer.reals.erase("buffer");
        atOnceWithoutBuffer.reals.erase("buffer");
        EXPECT_EQ(withoutBuffer.reals, atOnceWithoutBuffer.reals);
        // The map and the buffer went with the event.
        EXPECT_EQ(Buffer_Data(later.refs.at("buffer")), nullptr);
        EXPECT_EQ(SocketTableMapsInUse(), maps);
    }
}

// Events waiting as bytes keep what was read when the data arrived, whatever happens to the
// socket before they are delivered; they are delivered in the order posted, among the others.
TEST_F(SocketTableTest, WaitingDataEventsKeepTheirValuesAndOrder)
{
    DeliveredEvents delivered;
    const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
    std::strcpy(g_SocketTable[id].socket->m_address, "10.0.0.7");
    g_SocketTable[id].socket->m_port = 7100;
    const uint8_t bytes[] = {'1', '2', '3'};
    ASSERT_TRUE(Network_PostDataBytes(id, bytes, 1, NETWORK_MESSAGE_NONE));
    Network_PostConnectEvent(40, 41, 6510, 50000, "127.0.0.1", true);
    ASSERT_TRUE(Network_PostDataBytes(id, bytes + 1, 2, NETWORK_MESSAGE_NONE));
    FreeSocket(id);
    EXPECT_FALSE(Network_PostDataBytes(id, bytes, 3, NETWORK_MESSAGE_NONE));
    Run_ProcessAsync();
    const std::vector<PostedEvent>& e = DeliveredEvents::List();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].refBytes.at("buffer"), "1");
    EXPECT_EQ(e[1].reals.at("type"), NETWORK_EVENT_CONNECT);
    EXPECT_EQ(e[2].refBytes.at("buffer"), "23");
    for (const PostedEvent* data : {&e[0], &e[2]})
    {
        EXPECT_EQ(data->reals.at("id"), id);
        EXPECT_EQ(data->strings.at("ip"), "10.0.0.7");
        EXPECT_EQ(data->reals.at("port"), 7100);
    }
}

// The map a data event leaves unchanged serves the next one of the same keys; one its event code
// changed in any way (or destroyed, or replaced with a map of its own) is destroyed as before, and
// the next event's map holds exactly its own keys and values, whether the two were posted alone or in
// one append batch (as the per-frame poll posts a read's packets).
TEST_F(SocketTableTest, ADataEventMapChangedByItsEventIsNotUsedAgain)
{
    std::vector<int32_t> clients;
    SocketTableAddServer(1, &clients);
    const int32_t plain = SocketTest_AddSocket(eSocketType_tcp);
    std::strcpy(g_SocketTable[plain].socket->m_address, "10.0.0.9");
    g_SocketTable[plain].socket->m_port = 7000;
    struct Case
    {
        const char* name;
        void (*during)(int32_t map);
    };
    static int32_t ownMap;
    const Case cases[] = {
        {"unchanged", [](int32_t) {}},
        {"a key added",
         [](int32_t map)
         {
             DsMutexScope lock;
             RValue k;
             RValue_SetString(&k, "extra");
             const RValue v = RValue::MakeReal(1);
             DS_GetMap(map)->Add(&k, &v);
         }},
        {"a value replaced",
         [](int32_t map)
         {
             DsMutexScope lock;
             RValue k;
             RValue_SetString(&k, "size");
             const RValue v = RValue::MakeReal(99);
             DS_GetMap(map)->Replace(&k, &v);
         }},
        {"a value the next event shares replaced",
         [](int32_t map)
         {
             DsMutexScope lock;
             RValue k;
             RValue_SetString(&k, "port");
             const RValue v = RValue::MakeReal(-1);
             DS_GetMap(map)->Replace(&k, &v);
         }},
        // The value the next event shares, changed by each way a game's code writes a map: the
        // built-ins (which the interpreter and compiled code call), a copy over it, a read into it
        // and the debugger's store.
        {"a value the next event shares set by ds_map_set",
         [](int32_t map) { Call("ds_map_set", {R(map), Str("port"), R(-1)}); }},
        {"a value the next event shares replaced by ds_map_replace",
         [](int32_t map) { Call("ds_map_replace", {R(map), Str("port"), R(-1)}); }},
        {"a value the next event shares raised by ds_map_set_pre",
         [](int32_t map) { Call("ds_map_set_pre", {R(map), Str("port"), R(1)}); }},
        {"a value the next event shares set by ds_map_copy",
         [](int32_t map)
         {
             const RValue copy = Call("ds_map_create");
             Call("ds_map_copy", {copy, R(map)});
             Call("ds_map_replace", {copy, Str("port"), R(-1)});
             Call("ds_map_copy", {R(map), copy});
             Call("ds_map_destroy", {copy});
         }},
        {"a value the next event shares set by ds_map_read",
         [](int32_t map)
         {
             const RValue copy = Call("ds_map_create");
             Call("ds_map_copy", {copy, R(map)});
             Call("ds_map_replace", {copy, Str("port"), R(-1)});
             RValue text = Call("ds_map_write", {copy});
             Call("ds_map_read", {R(map), text});
             text.Release();
             Call("ds_map_destroy", {copy});
         }},
        {"a value the next event shares set by the debugger",
         [](int32_t map)
         {
             int32_t position = 0;
             {
                 DsMutexScope lock;
                 const CDsMap* m = DS_GetMap(map);
                 for (const DsMapEntry* e = m->FindFirst(); e != nullptr; e = m->FindNext(&e->key), ++position)
                     if (TextOf(e->key) == "port") break;
             }
             const RValue v = RValue::MakeReal(-1);
             EXPECT_EQ(Debug_SetDSMap(map, position, &v), 1);
         }},
        {"a key deleted and added again",
         [](int32_t map)
         {
             DsMutexScope lock;
             RValue k;
             RValue_SetString(&k, "type");
             DS_GetMap(map)->Delete(&k);
             const RValue v = RValue::MakeReal(NETWORK_EVENT_DATA);
             DS_GetMap(map)->Add(&k, &v);
         }},
        {"the map destroyed and another made in its place",
         [](int32_t map)
         {
             DsMap_Destroy(map);
             ownMap = DsMap_CreateFromTriples(1, "own", 1.0, nullptr);
         }},
    };
    DS_RegisterMapFunctions();
    for (const Case& c : cases)
        for (const int32_t id : {plain, clients[0]})
            for (const bool batched : {false, true})
            {
                SCOPED_TRACE(batched ? "posted in one batch" : "posted alone");
                DeliveredEvents delivered;
                ownMap = -1;
                const int32_t maps = SocketTableMapsInUse();
                const uint8_t bytes[] = {'a', 'b', 'c'};
                DeliveredEvents::duringEvent = c.during;
                {
                    std::optional<HttpAppendBatchScope> batch;
                    if (batched) batch.emplace();
                    ASSERT_TRUE(Network_PostDataBytes(id, bytes, 1, NETWORK_MESSAGE_NONE));
                    ASSERT_TRUE(Network_PostDataBytes(id, bytes + 1, 2, NETWORK_MESSAGE_NONE));
                }
                Run_ProcessAsync();
                DeliveredEvents::duringEvent = nullptr;
                ASSERT_TRUE(Network_PostDataBytes(id, bytes, 3, NETWORK_MESSAGE_TEXT));
                Run_ProcessAsync();
                const std::vector<PostedEvent>& e = DeliveredEvents::List();
                ASSERT_EQ(e.size(), 3u) << c.name;
                // The second and third events as a map made for each would hold them.
                for (size_t i = 1; i < e.size(); ++i)
                {
                    PostedEvent atOnce;
                    {
                        PostedEvents posted;
                        ASSERT_TRUE(
                            Network_PostDataBytes(id, bytes + (i == 1 ? 1 : 0), i == 1 ? 2 : 3,
                                                  i == 1 ? NETWORK_MESSAGE_NONE : NETWORK_MESSAGE_TEXT));
                        atOnce = PostedEvents::List()[0];
                    }
                    Http_FreeAll();
                    EXPECT_EQ(e[i].keyOrder, atOnce.keyOrder) << c.name << " " << i;
                    EXPECT_EQ(e[i].strings, atOnce.strings) << c.name << " " << i;
                    EXPECT_EQ(e[i].refBytes, atOnce.refBytes) << c.name << " " << i;
                    std::map<std::string, double> reals = e[i].reals;
                    reals.erase("buffer");
                    atOnce.reals.erase("buffer");
                    EXPECT_EQ(reals, atOnce.reals) << c.name << " " << i;
                }
                // Every event's map is gone, the one made in the first event's place too.
                EXPECT_EQ(SocketTableMapsInUse(), maps) << c.name;
                if (ownMap >= 0)
                {
                    DsMutexScope lock;
                    EXPECT_EQ(DS_GetMap(ownMap), nullptr) << c.name;
                }
            }
}

// Event code that deletes the event's buffer leaves the event nothing to free, and one that
// resizes it keeps its bytes in a block of its own, freed with the event; events never delivered
// go with their bytes.
TEST_F(SocketTableTest, AWaitingDataEventsBufferMayBeDeletedOrResizedByItsEvent)
{
    DeliveredEvents delivered;
    const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
    const uint8_t bytes[] = {'z', 'y'};
    static std::string resized;
    struct Case
    {
        void (*during)(int32_t map);
        std::string seen;
    };
    const Case cases[] = {
        {[](int32_t) { Buffer_Free(DeliveredEvents::List().back().refs.at("buffer")); }, ""},
        {[](int32_t)
         {
             IBuffer* b = Buffer_Data(DeliveredEvents::List().back().refs.at("buffer"));
             b->Resize(4096);
             resized.assign(reinterpret_cast<const char*>(b->m_data), 2);
         },
         "zy"},
    };
    for (const Case& c : cases)
    {
        DeliveredEvents::List().clear();
        resized.clear();
        DeliveredEvents::duringEvent = c.during;
        const int32_t nextBuffer = SocketTableNextBuffer();
        ASSERT_TRUE(Network_PostDataBytes(id, bytes, 2, NETWORK_MESSAGE_NONE));
        Run_ProcessAsync();
        ASSERT_EQ(DeliveredEvents::List().size(), 1u);
        EXPECT_EQ(resized, c.seen);
        EXPECT_EQ(Buffer_Data(DeliveredEvents::List()[0].refs.at("buffer")), nullptr);
        EXPECT_EQ(SocketTableNextBuffer(), nextBuffer);
    }

    DeliveredEvents::List().clear();
    ASSERT_TRUE(Network_PostDataBytes(id, bytes, 2, NETWORK_MESSAGE_NONE));
    Http_FreeAll();
    Run_ProcessAsync();
    EXPECT_TRUE(DeliveredEvents::List().empty());
}

// The buffer object of a data event that is over is built anew for the next event: whatever the
// event before did with its own buffer (moved its position, wrote into it, resized it, held it for
// a job, made a buffer of its own), the next event's buffer is the one a new buffer would be, in
// the slot a new buffer would take, over exactly its bytes.
TEST_F(SocketTableTest, ADataEventsBufferIsNewWhateverTheEventBeforeDidWithItsOwn)
{
    DeliveredEvents delivered;
    const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
    struct Seen
    {
        int32_t index = -1;
        int32_t size = -1, usedSize = -1, position = -1, kind = -1, alignment = -1, phase = -1, users = -1;
        bool ownsMemory = true;
        std::string bytes;
    };
    static Seen seen;
    static int32_t own;
    struct Case
    {
        const char* name;
        void (*during)(int32_t map);
    };
    const Case cases[] = {
        {"left as given", [](int32_t) {}},
        {"read, written and moved",
         [](int32_t)
         {
             IBuffer* b = Buffer_Data(DeliveredEvents::List().back().refs.at("buffer"));
             RValue out;
             b->Read(eBuffer_U8, &out);
             const RValue v = RValue::MakeReal(7);
             b->Seek(0, 2);
             b->Write(eBuffer_U8, &v);
         }},
        {"resized",
         [](int32_t) { Buffer_Data(DeliveredEvents::List().back().refs.at("buffer"))->Resize(4096); }},
        {"held for a job",
         [](int32_t) { Buffer_Data(DeliveredEvents::List().back().refs.at("buffer"))->m_users = 1; }},
        {"a buffer of its own made", [](int32_t) { own = Buffer_Create(8, buffer_grow, 1); }},
    };
    for (const Case& c : cases)
    {
        DeliveredEvents::List().clear();
        own = -1;
        const uint8_t first[] = {'o', 'n', 'e', '!'};
        DeliveredEvents::duringEvent = c.during;
        ASSERT_TRUE(Network_PostDataBytes(id, first, 4, NETWORK_MESSAGE_NONE));
        Run_ProcessAsync();
        const std::string second = "second";
        const int32_t nextBuffer = SocketTableNextBuffer();
        DeliveredEvents::duringEvent = [](int32_t)
        {
            seen.index = DeliveredEvents::List().back().refs.at("buffer");
            const IBuffer* b = Buffer_Data(seen.index);
            seen = {seen.index,
                    b->m_size,
                    b->m_usedSize,
                    b->m_position,
                    b->m_kind,
                    b->m_alignment,
                    b->m_phase,
                    b->m_users,
                    b->m_ownsMemory,
                    std::string(reinterpret_cast<const char*>(b->m_data), static_cast<size_t>(b->m_size))};
        };
        ASSERT_TRUE(Network_PostDataBytes(id, reinterpret_cast<const uint8_t*>(second.data()), 6,
                                          NETWORK_MESSAGE_NONE));
        Run_ProcessAsync();
        DeliveredEvents::duringEvent = nullptr;
        ASSERT_EQ(DeliveredEvents::List().size(), 2u) << c.name;
        EXPECT_EQ(seen.index, nextBuffer) << c.name;
        EXPECT_EQ(seen.size, 6) << c.name;
        EXPECT_EQ(seen.usedSize, 6) << c.name;
        EXPECT_EQ(seen.position, 0) << c.name;
        EXPECT_EQ(seen.kind, buffer_fixed) << c.name;
        EXPECT_EQ(seen.alignment, 1) << c.name;
        EXPECT_EQ(seen.phase, 0) << c.name;
        EXPECT_EQ(seen.users, 0) << c.name;
        EXPECT_FALSE(seen.ownsMemory) << c.name;
        EXPECT_EQ(seen.bytes, second) << c.name;
        // Both events' buffers are gone; the game's own stays until the game frees it.
        for (const PostedEvent& e : DeliveredEvents::List())
            EXPECT_EQ(Buffer_Data(e.refs.at("buffer")), nullptr) << c.name;
        if (own >= 0)
        {
            EXPECT_NE(Buffer_Data(own), nullptr) << c.name;
            Buffer_Free(own);
        }
        EXPECT_EQ(SocketTableNextBuffer(), nextBuffer) << c.name;
    }
}

// Data events posted in one append batch, as the per-frame poll posts the packets of its reads, are
// delivered one by one in the order posted among the other events: whatever an event did with its
// own buffer, the next event's buffer is the one a new buffer would be, in the slot a new buffer
// would take, over exactly its bytes. A batch of more bytes than one chunk holds delivers every
// event whole; one freed undelivered delivers nothing and leaves nothing behind.
TEST_F(SocketTableTest, DataEventsOfOneBatchAreEachTheEventMadeAlone)
{
    DeliveredEvents delivered;
    const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
    struct Seen
    {
        int32_t index, size, usedSize, position, kind, users;
        bool ownsMemory;
        std::string bytes;
    };
    static std::vector<Seen> seen;
    static int32_t own;
    static void (*duringFirst)(int32_t map);
    struct Case
    {
        const char* name;
        void (*during)(int32_t map);
    };
    const Case cases[] = {
        {"left as given", [](int32_t) {}},
        {"written and moved",
         [](int32_t)
         {
             IBuffer* b = Buffer_Data(DeliveredEvents::List().back().refs.at("buffer"));
             const RValue v = RValue::MakeReal(7);
             b->Seek(0, 2);
             b->Write(eBuffer_U8, &v);
         }},
        {"resized",
         [](int32_t) { Buffer_Data(DeliveredEvents::List().back().refs.at("buffer"))->Resize(4096); }},
        {"held for a job",
         [](int32_t) { Buffer_Data(DeliveredEvents::List().back().refs.at("buffer"))->m_users = 1; }},
        {"deleted", [](int32_t) { Buffer_Free(DeliveredEvents::List().back().refs.at("buffer")); }},
        {"a buffer of its own made", [](int32_t) { own = Buffer_Create(8, buffer_grow, 1); }},
    };
    const std::string texts[] = {"one!", "second", "3rd"};
    for (const Case& c : cases)
    {
        DeliveredEvents::List().clear();
        seen.clear();
        own = -1;
        duringFirst = c.during;
        DeliveredEvents::duringEvent = [](int32_t map)
        {
            const PostedEvent& e = DeliveredEvents::List().back();
            if (e.reals.at("type") != NETWORK_EVENT_DATA) return;
            const int32_t index = e.refs.at("buffer");
            const IBuffer* b = Buffer_Data(index);
            seen.push_back(
                {index, b->m_size, b->m_usedSize, b->m_position, b->m_kind, b->m_users, b->m_ownsMemory,
                 std::string(reinterpret_cast<const char*>(b->m_data), static_cast<size_t>(b->m_size))});
            if (seen.size() == 1) duringFirst(map);
        };
        {
            HttpAppendBatchScope batch;
            for (int32_t i = 0; i < 2; ++i)
                ASSERT_TRUE(Network_PostDataBytes(id, reinterpret_cast<const uint8_t*>(texts[i].data()),
                                                  static_cast<int32_t>(texts[i].size()),
                                                  NETWORK_MESSAGE_NONE));
            Network_PostConnectEvent(40, 41, 6510, 50000, "127.0.0.1", true);
            ASSERT_TRUE(Network_PostDataBytes(id, reinterpret_cast<const uint8_t*>(texts[2].data()), 3,
                                              NETWORK_MESSAGE_TEXT));
        }
        Run_ProcessAsync();
        DeliveredEvents::duringEvent = nullptr;
        const std::vector<PostedEvent>& e = DeliveredEvents::List();
        ASSERT_EQ(e.size(), 4u) << c.name;
        EXPECT_EQ(e[2].reals.at("type"), NETWORK_EVENT_CONNECT) << c.name;
        EXPECT_EQ(e[3].reals.at("message_type"), NETWORK_MESSAGE_TEXT) << c.name;
        EXPECT_EQ(e[0].refBytes.at("buffer"), texts[0]) << c.name;
        ASSERT_EQ(seen.size(), 3u) << c.name;
        // Every event's buffer is gone; the game's own stays until the game frees it.
        for (const PostedEvent* data : {&e[0], &e[1], &e[3]})
            EXPECT_EQ(Buffer_Data(data->refs.at("buffer")), nullptr) << c.name;
        if (own >= 0)
        {
            EXPECT_NE(Buffer_Data(own), nullptr) << c.name;
        }
        const int32_t nextBuffer = SocketTableNextBuffer();
        for (size_t i = 1; i < seen.size(); ++i)
        {
            const std::string& text = texts[i];
            EXPECT_EQ(seen[i].index, nextBuffer) << c.name << " " << i;
            EXPECT_EQ(seen[i].size, static_cast<int32_t>(text.size())) << c.name << " " << i;
            EXPECT_EQ(seen[i].usedSize, static_cast<int32_t>(text.size())) << c.name << " " << i;
            EXPECT_EQ(seen[i].position, 0) << c.name << " " << i;
            EXPECT_EQ(seen[i].kind, buffer_fixed) << c.name << " " << i;
            EXPECT_EQ(seen[i].users, 0) << c.name << " " << i;
            EXPECT_FALSE(seen[i].ownsMemory) << c.name << " " << i;
            EXPECT_EQ(seen[i].bytes, text) << c.name << " " << i;
        }
        if (own >= 0) Buffer_Free(own);
    }

    // 400 events of 200 bytes: more than one chunk of the record.
    constexpr int32_t kMany = 400;
    auto postMany = [&]
    {
        HttpAppendBatchScope batch;
        for (int32_t i = 0; i < kMany; ++i)
        {
            const std::string bytes(200, static_cast<char>('a' + i % 26));
            ASSERT_TRUE(Network_PostDataBytes(id, reinterpret_cast<const uint8_t*>(bytes.data()), 200,
                                              NETWORK_MESSAGE_NONE));
        }
    };
    DeliveredEvents::List().clear();
    postMany();
    Run_ProcessAsync();
    ASSERT_EQ(DeliveredEvents::List().size(), static_cast<size_t>(kMany));
    for (int32_t i = 0; i < kMany; ++i)
        EXPECT_EQ(DeliveredEvents::List()[static_cast<size_t>(i)].refBytes.at("buffer"),
                  std::string(200, static_cast<char>('a' + i % 26)))
            << i;
    DeliveredEvents::List().clear();
    postMany();
    Http_FreeAll();
    Run_ProcessAsync();
    EXPECT_TRUE(DeliveredEvents::List().empty());
}

// Data events posted in one append batch each get their map and buffer at the indices a new map and
// a new buffer would take, whatever the event before did with the tables (the lowest free ones once
// that event's map and buffer are gone), with the values of their own, and every event's map is
// gone after it. The events are alike but for where their map and buffer land.
TEST_F(SocketTableTest, DataEventsOfOneBatchTakeTheIndicesNewOnesWould)
{
    DeliveredEvents delivered;
    const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
    struct Expected
    {
        int32_t map, buffer;
    };
    static std::vector<int32_t> seenMaps;
    static std::vector<Expected> expected;
    static int32_t own, below, belowBuffer;
    static void (*duringFirst)(int32_t map);
    struct Case
    {
        const char* name;
        void (*during)(int32_t map);
        int32_t mapsAfter; // maps in use after, against before
    };
    const Case cases[] = {
        {"left as given", [](int32_t) {}, 0},
        {"a map of its own made", [](int32_t) { own = DsMap_CreateFromTriples(1, "own", 1.0, nullptr); }, 1},
        {"a map below it destroyed", [](int32_t) { DsMap_Destroy(below); }, -1},
        {"a buffer below it freed", [](int32_t) { Buffer_Free(belowBuffer); }, 0},
        {"its map destroyed", [](int32_t map) { DsMap_Destroy(map); }, 0},
        // The one made in its place goes as the event's map.
        {"its map destroyed and another made in its place",
         [](int32_t map)
         {
             DsMap_Destroy(map);
             own = DsMap_CreateFromTriples(1, "own", 1.0, nullptr);
         },
         0},
    };
    for (const Case& c : cases)
    {
        DeliveredEvents::List().clear();
        seenMaps.clear();
        expected.clear();
        own = -1;
        // A map and a buffer made before the events, below theirs.
        below = DsMap_CreateFromTriples(1, "below", 1.0, nullptr);
        belowBuffer = Buffer_Create(1, buffer_fixed, 1);
        const int32_t maps = SocketTableMapsInUse();
        duringFirst = c.during;
        DeliveredEvents::duringEvent = [](int32_t map)
        {
            seenMaps.push_back(map);
            const int32_t buffer = DeliveredEvents::List().back().refs.at("buffer");
            if (seenMaps.size() == 1) duringFirst(map);
            // The indices the next event's map and buffer would take once this one's are gone.
            Expected next{0, 0};
            {
                DsMutexScope lock;
                while (next.map < g_DsMapTable.count && g_DsMapTable.items[next.map] != nullptr &&
                       next.map != map)
                    ++next.map;
            }
            while (Buffer_Data(next.buffer) != nullptr && next.buffer != buffer)
                ++next.buffer;
            expected.push_back(next);
        };
        {
            HttpAppendBatchScope batch;
            const uint8_t bytes[] = {'a', 'b', 'c'};
            for (int32_t i = 0; i < 3; ++i)
                ASSERT_TRUE(Network_PostDataBytes(id, bytes, 3, NETWORK_MESSAGE_NONE));
        }
        Run_ProcessAsync();
        DeliveredEvents::duringEvent = nullptr;
        // The map tables' lock is free again for the other threads.
        EXPECT_FALSE(DsMutex_HeldHere()) << c.name;
        const std::vector<PostedEvent>& e = DeliveredEvents::List();
        ASSERT_EQ(e.size(), 3u) << c.name;
        for (size_t i = 1; i < e.size(); ++i)
        {
            EXPECT_EQ(seenMaps[i], expected[i - 1].map) << c.name << " " << i;
            EXPECT_EQ(e[i].refs.at("buffer"), expected[i - 1].buffer) << c.name << " " << i;
            EXPECT_EQ(e[i].refBytes.at("buffer"), "abc") << c.name << " " << i;
            EXPECT_EQ(e[i].reals.at("size"), 3) << c.name << " " << i;
            EXPECT_EQ(e[i].keyOrder, e[0].keyOrder) << c.name << " " << i;
        }
        EXPECT_EQ(SocketTableMapsInUse(), maps + c.mapsAfter) << c.name;
        {
            DsMutexScope lock;
            for (const int32_t map : seenMaps)
                EXPECT_TRUE(DS_GetMap(map) == nullptr || map == own || map == below) << c.name;
        }
        for (const PostedEvent& data : e)
            EXPECT_TRUE(Buffer_Data(data.refs.at("buffer")) == nullptr ||
                        data.refs.at("buffer") == belowBuffer)
                << c.name;
        if (own >= 0) DsMap_Destroy(own);
        DsMap_Destroy(below);
        Buffer_Free(belowBuffer);
    }
}

// Waiting data events of one batch from sources whose addresses alternate keep each its own
// address, however the sources change or go before the events are delivered, through either way
// of posting (by id, or through a poster of the source); a batch freed undelivered takes them
// with it.
TEST_F(SocketTableTest, WaitingDataEventsOfAlternatingSourcesKeepTheirAddresses)
{
    const int32_t a = SocketTest_AddSocket(eSocketType_tcp);
    const int32_t b = SocketTest_AddSocket(eSocketType_tcp);
    std::strcpy(g_SocketTable[a].socket->m_address, "10.0.0.1");
    std::strcpy(g_SocketTable[b].socket->m_address, "10.0.0.22");
    const int32_t order[] = {a, a, b, a, b, b, a};
    const uint8_t bytes[] = {'x'};
    for (const bool byPoster : {false, true})
        for (const bool delivered : {true, false})
        {
            DeliveredEvents events;
            {
                HttpAppendBatchScope batch;
                for (const int32_t id : order)
                {
                    if (byPoster)
                    {
                        NetworkDataPoster poster(id);
                        ASSERT_TRUE(poster.Post(bytes, 1, NETWORK_MESSAGE_NONE));
                    }
                    else
                    {
                        ASSERT_TRUE(Network_PostDataBytes(id, bytes, 1, NETWORK_MESSAGE_NONE));
                    }
                }
            }
            // The sources' addresses change before delivery: the events keep those read on posting.
            std::strcpy(g_SocketTable[a].socket->m_address, "10.9.9.9");
            std::strcpy(g_SocketTable[b].socket->m_address, "10.8.8.8");
            if (!delivered) Http_FreeAll();
            Run_ProcessAsync();
            std::strcpy(g_SocketTable[a].socket->m_address, "10.0.0.1");
            std::strcpy(g_SocketTable[b].socket->m_address, "10.0.0.22");
            const std::vector<PostedEvent>& e = DeliveredEvents::List();
            if (!delivered)
            {
                EXPECT_TRUE(e.empty()) << byPoster;
                continue;
            }
            ASSERT_EQ(e.size(), std::size(order)) << byPoster;
            for (size_t i = 0; i < e.size(); ++i)
            {
                EXPECT_EQ(e[i].reals.at("id"), order[i]) << byPoster << " " << i;
                EXPECT_EQ(e[i].strings.at("ip"), order[i] == a ? "10.0.0.1" : "10.0.0.22")
                    << byPoster << " " << i;
            }
        }
}

// A poster's run of framed packets: each whole packet with the framing magic, the header size and a
// payload size up to the maximum is one data event of exactly its payload, in order, whether the
// events wait to be delivered or are made at once (watched as they are posted), and a run longer
// than a record's chunk is delivered whole; the cut stops at the first packet that is not whole, not
// framed or past the maximum, and a poster of no socket posts nothing but cuts the same.
TEST_F(SocketTableTest, APosterCutsARunOfFramedPacketsIntoDataEvents)
{
    const int32_t id = SocketTest_AddSocket(eSocketType_tcp);
    std::strcpy(g_SocketTable[id].socket->m_address, "10.0.0.5");
    constexpr uint64_t kMost = 500;
    const auto header = [](uint32_t magic, uint32_t headerSize, uint32_t size)
    {
        std::string h(NET_PACKET_HEADER_SIZE, '\0');
        Socket_PutWord(reinterpret_cast<uint8_t*>(h.data()), magic);
        Socket_PutWord(reinterpret_cast<uint8_t*>(h.data()) + 4, headerSize);
        Socket_PutWord(reinterpret_cast<uint8_t*>(h.data()) + 8, size);
        return h;
    };
    const auto framed = [&](const std::string& payload)
    { return header(NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE, static_cast<uint32_t>(payload.size())) + payload; };
    std::vector<std::string> many;
    for (int32_t i = 0; i < 400; ++i)
        many.push_back(std::string(100, static_cast<char>('a' + i % 26)) + std::to_string(i));
    struct Case
    {
        const char* name;
        std::vector<std::string> payloads; // the whole packets, cut
        std::string tail;                  // the bytes left after them
    };
    const Case cases[] = {
        {"whole packets", {"a", "", "xyz", std::string(kMost, 'm')}, ""},
        {"a packet not whole", {"one"}, header(NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE, 10) + "abc"},
        {"a header not whole", {"two"}, header(NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE, 1).substr(0, 8)},
        {"another magic", {"three"}, header(NET_DEBUGGER_MAGIC, NET_PACKET_HEADER_SIZE, 1) + "d"},
        {"another header size", {"four"}, header(NET_PACKET_MAGIC, 16, 1) + "e"},
        {"a size past the maximum", {"five"}, framed(std::string(kMost + 1, 'f'))},
        {"more than a chunk", many, ""},
    };
    enum Mode
    {
        eWaiting,
        eAtOnce,
        eNoSocket
    };
    for (const Case& c : cases)
        for (const Mode mode : {eWaiting, eAtOnce, eNoSocket})
        {
            std::string stream;
            for (const std::string& payload : c.payloads)
                stream += framed(payload);
            const size_t whole = stream.size();
            stream += c.tail;
            const auto* begin = reinterpret_cast<const uint8_t*>(stream.data());
            std::optional<DeliveredEvents> delivered;
            std::optional<PostedEvents> posted;
            if (mode == eAtOnce)
                posted.emplace();
            else
                delivered.emplace();
            const uint8_t* cut = nullptr;
            {
                HttpAppendBatchScope batch;
                NetworkDataPoster poster(mode == eNoSocket ? id + 1 : id);
                cut = poster.PostFramed(begin, begin + stream.size(), kMost);
            }
            Run_ProcessAsync();
            EXPECT_EQ(cut - begin, static_cast<ptrdiff_t>(whole)) << c.name << " " << mode;
            const std::vector<PostedEvent>& e = mode == eAtOnce ? PostedEvents::List() : DeliveredEvents::List();
            ASSERT_EQ(e.size(), mode == eNoSocket ? 0 : c.payloads.size()) << c.name << " " << mode;
            for (size_t i = 0; i < e.size(); ++i)
            {
                EXPECT_EQ(e[i].reals.at("type"), NETWORK_EVENT_DATA) << c.name << " " << mode << " " << i;
                EXPECT_EQ(e[i].reals.at("id"), id) << c.name << " " << mode << " " << i;
                EXPECT_EQ(e[i].strings.at("ip"), "10.0.0.5") << c.name << " " << mode << " " << i;
                EXPECT_EQ(e[i].reals.at("size"), static_cast<double>(c.payloads[i].size()))
                    << c.name << " " << mode << " " << i;
                EXPECT_EQ(e[i].refBytes.at("buffer"), c.payloads[i]) << c.name << " " << mode << " " << i;
                EXPECT_EQ(e[i].reals.count("message_type"), 0u) << c.name << " " << mode << " " << i;
            }
        }
}
