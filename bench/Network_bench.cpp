// The socket server under load on 127.0.0.1, driven by the per-frame poll (Network_ProcessServers),
// its events delivered by the asynchronous phase (Run_ProcessAsync) and counted as they are delivered.
// Load (also the ctest "Network_load", label "load"; --load-only runs it alone, --no-load skips it,
// as for profiling the messages part): (a) 1,000 clients
// connect at once to a framed TCP server of 54 clients: exactly 54 are served, 946 refused with
// "QF:BYE", none is left without an answer and no slot leaks; (b) 1,000 clients in waves of 54,
// each logging in, sending 100 numbered packets and leaving: every packet delivered once and in
// order per client, 1,000 connect and 1,000 disconnect events. It stops by itself and fails after
// 60 s. Messages per second: 54 clients stream 100-byte framed packets to the server, beside a plain
// poll loop that reads and cuts the same streams from 54 plain connections; prints the ratio (aim
// 0.5 or more). On both sides the clients' bytes are sent, and waiting whole in the server's
// sockets, before the clock starts: the timed work is the server's reading, cutting and delivering
// alone. (A writer sending inside the timed region adds its own kernel time to both sides, and
// whether it runs beside the reader or before it depends on the free cores, which moved the ratio
// from 0.15 on two cores to 0.28 on one.) The delivery floor beside them makes and delivers the same
// data events with no socket at all (their records, maps, buffers and delivery as the game sees
// them) and prints its cost a packet against the plain loop's: the most the server's ratio can be
// while the game sees the same events.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchRatio.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_CompiledValues.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Networking/Networking.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/Sockets/kqSocketM.h"
#include "Networking/kqServer.h"
#include "Networking/kqSocket.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Async.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "host/Log.h"

namespace
{
constexpr int32_t kNetBenchClients = 1000;
constexpr int32_t kNetBenchServed = SERVER_MAX_CLIENTS;
constexpr int32_t kNetBenchPackets = 100;
constexpr int32_t kNetBenchPayload = 100;
constexpr int32_t kNetBenchStreamPackets = 400; // per client and run of the messages benchmark
constexpr int64_t kNetBenchLimitSeconds = 60;

using NetBenchClock = std::chrono::steady_clock;
NetBenchClock::time_point g_netBenchStart;

bool NetBenchOutOfTime()
{
    return NetBenchClock::now() - g_netBenchStart > std::chrono::seconds(kNetBenchLimitSeconds);
}

// ---- What the server posts

struct NetBenchEvents
{
    std::atomic<int64_t> connects{0};
    std::atomic<int64_t> disconnects{0};
    std::atomic<int64_t> data{0};
    std::atomic<int64_t> misordered{0};
    bool checkOrder = false;
    std::vector<int32_t> nextOf; // per client number: the next packet number expected
};
NetBenchEvents g_netBenchEvents;
double g_netBenchAllocationsPerEvent = 0; // engine allocations per data event of the messages run
double g_netBenchFloorAllocationsPerEvent = 0; // the same of the delivery floor
int64_t g_netBenchMostLiveBytes = 0;     // the engine's live bytes after a poll, most of the messages run, less before
int64_t g_netBenchPoolGrowth = 0;        // free bytes the pools held after the messages run, less before

// The value of a key, looked up as a script's async_load[? key] looks it up: compiled code keeps
// its constant keys for the run with their hashes (qfl::MapKey), so the key is neither made nor
// hashed again for each event.
double NetBenchMapReal(CDsMap* m, const qfl::MapKeyText& key, RValue* out)
{
    const DsMapEntry* e = m->FindHashed(&key.key, key.hash);
    if (e == nullptr) return -1;
    if (out != nullptr) *out = e->value;
    return RValue_ToReal(&e->value);
}

void NetBenchObserve(int32_t map, int32_t)
{
    DsMutexScope lock;
    CDsMap* m = DS_GetMap(map);
    if (m == nullptr) return;
    const int32_t type = static_cast<int32_t>(NetBenchMapReal(m, qfl::MapKey<"type">(), nullptr));
    if (type == 1) ++g_netBenchEvents.connects;
    if (type == 2) ++g_netBenchEvents.disconnects;
    if (type != 3) return;
    ++g_netBenchEvents.data;
    if (!g_netBenchEvents.checkOrder) return;
    RValue buffer;
    NetBenchMapReal(m, qfl::MapKey<"buffer">(), &buffer);
    IBuffer* b = Buffer_Data(static_cast<int32_t>(buffer.v64 & 0xFFFFFFFF));
    if (b == nullptr || b->m_size < 8)
    {
        ++g_netBenchEvents.misordered;
        return;
    }
    uint32_t client, number;
    std::memcpy(&client, b->m_data, 4);
    std::memcpy(&number, b->m_data + 4, 4);
    if (client >= g_netBenchEvents.nextOf.size() ||
        static_cast<int32_t>(number) != g_netBenchEvents.nextOf[client]++)
        ++g_netBenchEvents.misordered;
}

// ---- Clients

int NetBenchConnect(uint16_t port, bool blocking)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (!blocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    return fd;
}

bool NetBenchReceive(int fd, void* out, size_t n)
{
    size_t got = 0;
    while (got < n && !NetBenchOutOfTime())
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const ssize_t r = recv(fd, static_cast<uint8_t*>(out) + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return got == n;
}

bool NetBenchSendAll(int fd, const void* bytes, size_t n)
{
    size_t sent = 0;
    while (sent < n)
    {
        const ssize_t r = send(fd, static_cast<const uint8_t*>(bytes) + sent, n - sent, MSG_NOSIGNAL);
        if (r <= 0) return false;
        sent += static_cast<size_t>(r);
    }
    return true;
}

// Each client sends its whole stream; then true once every server-side descriptor holds its whole
// stream unread (the kernel queues a stream of this size without a reader).
bool NetBenchSendAndQueue(const std::vector<int>& clients, const std::vector<int>& serverSide,
                          const std::vector<std::vector<uint8_t>>& streams)
{
    // A thread of its own, so that a send the kernel would hold back cannot stop the run.
    std::thread writer([&] {
        for (size_t i = 0; i < clients.size(); ++i)
            NetBenchSendAll(clients[i], streams[i].data(), streams[i].size());
    });
    writer.join();
    for (size_t i = 0; i < serverSide.size(); ++i)
    {
        int queued = 0;
        while (ioctl(serverSide[i], FIONREAD, &queued) == 0 && static_cast<size_t>(queued) < streams[i].size())
        {
            if (NetBenchOutOfTime()) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
    return true;
}

bool NetBenchLogIn(int fd)
{
    uint8_t greeting[NET_HANDSHAKE_GREETING_SIZE];
    if (!NetBenchReceive(fd, greeting, sizeof(greeting))) return false;
    const SocketHandshakeWords& w = Socket_HandshakeWords();
    const uint32_t login[4] = {w.login1, w.login2, NET_HANDSHAKE_LOGIN_SIZE, 0};
    if (!NetBenchSendAll(fd, login, sizeof(login))) return false;
    uint8_t reply[NET_HANDSHAKE_REPLY_SIZE];
    return NetBenchReceive(fd, reply, sizeof(reply));
}

// The framed packets {client number, packet number, filler} of one client, back to back.
std::vector<uint8_t> NetBenchPackets(uint32_t client, int32_t count)
{
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(count) * (NET_PACKET_HEADER_SIZE + kNetBenchPayload));
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t header[3] = {NET_PACKET_MAGIC, NET_PACKET_HEADER_SIZE, kNetBenchPayload};
        uint8_t payload[kNetBenchPayload];
        std::memset(payload, 'p', sizeof(payload));
        const uint32_t number = static_cast<uint32_t>(i);
        std::memcpy(payload, &client, 4);
        std::memcpy(payload + 4, &number, 4);
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + 12);
        out.insert(out.end(), payload, payload + kNetBenchPayload);
    }
    return out;
}

// ---- The server in the socket table

struct NetBenchServer
{
    int32_t slot = -1;
    kqServer* server = nullptr;
    uint16_t port = 0;
};

NetBenchServer NetBenchOpen()
{
    NetBenchServer s;
    s.server = new kqServer(false);
    if (s.server->Open(eSocketType_tcp, 0, kNetBenchServed, false) != 0) return s;
    s.slot = Socket_AllocSlot();
    g_SocketTable[s.slot].server = s.server;
    s.server->SetId(s.slot);
    s.port = static_cast<uint16_t>(s.server->m_listener->m_port);
    return s;
}

int32_t NetBenchSlotsInUse()
{
    int32_t n = 0;
    for (const SocketSlot& slot : g_SocketTable)
        n += slot.inUse ? 1 : 0;
    return n;
}

// One frame's network phase, then its asynchronous phase: every posted event delivered as a game's
// frame delivers it (no object listens), its map and buffer freed after it. `mostLive`, when given,
// is raised to the engine's live bytes between the two, when all the frame's events are posted.
void NetBenchFrame(int64_t* mostLive = nullptr)
{
    Network_ProcessServers();
    if (mostLive != nullptr)
    {
        int64_t live = 0;
        MemoryManager::LiveFigures(&live, nullptr);
        *mostLive = std::max(*mostLive, live);
    }
    Run_ProcessAsync();
}

bool NetBenchRaiseDescriptorLimit(rlim_t want)
{
    rlimit l{};
    getrlimit(RLIMIT_NOFILE, &l);
    if (l.rlim_cur >= want) return true;
    l.rlim_cur = want <= l.rlim_max ? want : l.rlim_max;
    setrlimit(RLIMIT_NOFILE, &l);
    getrlimit(RLIMIT_NOFILE, &l);
    return l.rlim_cur >= want;
}

// (a) 1,000 clients at once.
bool NetBenchAllAtOnce()
{
    NetBenchServer s = NetBenchOpen();
    if (s.slot < 0) return false;
    std::atomic<int32_t> served{0}, refused{0}, unanswered{0};
    std::atomic<bool> answered{false}, release{false};
    std::thread clients([&] {
        std::vector<int> fds;
        for (int32_t i = 0; i < kNetBenchClients; ++i)
            fds.push_back(NetBenchConnect(s.port, false));
        // Each client's first answer: the greeting or the refusal.
        std::vector<bool> done(fds.size(), false);
        int32_t left = kNetBenchClients;
        while (left > 0 && !NetBenchOutOfTime())
        {
            std::vector<pollfd> p;
            std::vector<size_t> which;
            for (size_t i = 0; i < fds.size(); ++i)
                if (!done[i])
                {
                    p.push_back({fds[i], POLLIN, 0});
                    which.push_back(i);
                }
            if (poll(p.data(), p.size(), 50) <= 0) continue;
            for (size_t k = 0; k < p.size(); ++k)
            {
                if ((p[k].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                char text[32] = {};
                const ssize_t r = recv(p[k].fd, text, sizeof(text) - 1, 0);
                if (r <= 0 && errno == EAGAIN) continue;
                done[which[k]] = true;
                --left;
                if (r > 0 && std::strncmp(text, NET_HANDSHAKE_REFUSAL, std::strlen(NET_HANDSHAKE_REFUSAL)) == 0)
                    ++refused;
                else if (r > 0 && std::strncmp(text, NET_HANDSHAKE_GREETING, std::strlen(NET_HANDSHAKE_GREETING)) == 0)
                    ++served;
                else
                    ++unanswered;
            }
        }
        unanswered += left;
        answered = true;
        while (!release && !NetBenchOutOfTime())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (int fd : fds)
            close(fd);
    });
    while (!answered && !NetBenchOutOfTime())
        NetBenchFrame();
    const int32_t countWhileFull = s.server->m_clientCount;
    release = true;
    clients.join();
    // The served clients leave: the count goes back to 0 and only the server's slot stays used.
    for (int i = 0; i < 2000 && s.server->m_clientCount > 0 && !NetBenchOutOfTime(); ++i)
    {
        NetBenchFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int32_t slotsAfter = NetBenchSlotsInUse();
    std::printf("(a) 1,000 at once: %d served, %d refused with QF:BYE, %d unanswered; %d counted while full, "
                "%d after they left, %d slots in use after\n",
                served.load(), refused.load(), unanswered.load(), countWhileFull, s.server->m_clientCount, slotsAfter);
    const bool ok = served == kNetBenchServed && refused == kNetBenchClients - kNetBenchServed && unanswered == 0 &&
                    countWhileFull == kNetBenchServed && s.server->m_clientCount == 0 && slotsAfter == 1;
    Socket_FreeAll();
    Http_FreeAll();
    return ok;
}

// (b) 1,000 clients in waves of 54, each logging in, sending 100 packets and leaving.
bool NetBenchWaves()
{
    NetBenchServer s = NetBenchOpen();
    if (s.slot < 0) return false;
    g_netBenchEvents.connects = g_netBenchEvents.disconnects = g_netBenchEvents.data = 0;
    g_netBenchEvents.misordered = 0;
    g_netBenchEvents.nextOf.assign(kNetBenchClients, 0);
    g_netBenchEvents.checkOrder = true;
    AsyncEvent_SetDeliverObserver(NetBenchObserve);
    std::atomic<bool> finished{false};
    std::atomic<int32_t> failedLogins{0};
    std::thread clients([&] {
        for (int32_t first = 0; first < kNetBenchClients && !NetBenchOutOfTime(); first += kNetBenchServed)
        {
            const int32_t wave = std::min(kNetBenchServed, kNetBenchClients - first);
            // The server counts a client out only once it has seen it leave: the next wave waits.
            while (s.server->m_clientCount > 0 && !NetBenchOutOfTime())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::vector<int> fds;
            for (int32_t i = 0; i < wave; ++i)
                fds.push_back(NetBenchConnect(s.port, true));
            for (int32_t i = 0; i < wave; ++i)
            {
                if (!NetBenchLogIn(fds[static_cast<size_t>(i)]))
                {
                    ++failedLogins;
                    continue;
                }
                const std::vector<uint8_t> packets = NetBenchPackets(static_cast<uint32_t>(first + i), kNetBenchPackets);
                NetBenchSendAll(fds[static_cast<size_t>(i)], packets.data(), packets.size());
            }
            // Everything sent is read before the clients go.
            const int64_t want = static_cast<int64_t>(first + wave) * kNetBenchPackets;
            while (g_netBenchEvents.data < want && !NetBenchOutOfTime())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            for (int fd : fds)
                close(fd);
        }
        finished = true;
    });
    while ((!finished || s.server->m_clientCount > 0) && !NetBenchOutOfTime())
        NetBenchFrame();
    clients.join();
    AsyncEvent_SetDeliverObserver(nullptr);
    g_netBenchEvents.checkOrder = false;
    std::printf("(b) waves of 54: %lld packets delivered (%lld out of order), %lld connect and %lld disconnect "
                "events, %d failed logins\n",
                static_cast<long long>(g_netBenchEvents.data.load()), static_cast<long long>(g_netBenchEvents.misordered.load()),
                static_cast<long long>(g_netBenchEvents.connects.load()),
                static_cast<long long>(g_netBenchEvents.disconnects.load()), failedLogins.load());
    const bool ok = g_netBenchEvents.data == int64_t{kNetBenchClients} * kNetBenchPackets &&
                    g_netBenchEvents.misordered == 0 && g_netBenchEvents.connects == kNetBenchClients &&
                    g_netBenchEvents.disconnects == kNetBenchClients && failedLogins == 0;
    Socket_FreeAll();
    Http_FreeAll();
    return ok;
}

bool NetBenchLoad()
{
    g_netBenchStart = NetBenchClock::now();
    if (!NetBenchRaiseDescriptorLimit(2 * kNetBenchClients + 256))
    {
        std::printf("load: the descriptor limit cannot be raised far enough\n");
        return false;
    }
    const bool atOnce = NetBenchAllAtOnce();
    const bool waves = NetBenchWaves();
    const bool inTime = !NetBenchOutOfTime();
    std::printf("load: %s (%.1f s)\n", atOnce && waves && inTime ? "passed" : "FAILED",
                std::chrono::duration<double>(NetBenchClock::now() - g_netBenchStart).count());
    return atOnce && waves && inTime;
}

// ---- Messages per second

// The timed work of one run of each line, a function of its own so that a profile can take it alone.

// Frames until every packet of the streams became a data event.
[[gnu::noinline]] void NetBenchServerRound(int64_t* mostLive)
{
    const int64_t want = int64_t{kNetBenchServed} * kNetBenchStreamPackets;
    while (g_netBenchEvents.data < want && !NetBenchOutOfTime())
        NetBenchFrame(mostLive);
}

// Polls, reads and cuts until every packet of the streams was copied out; the count cut.
[[gnu::noinline]] int64_t NetBenchPlainRound(const std::vector<int>& accepted,
                                             std::vector<std::vector<uint8_t>>& kept,
                                             std::vector<uint8_t>& chunk)
{
    int64_t cut = 0;
    const int64_t want = int64_t{kNetBenchServed} * kNetBenchStreamPackets;
    std::vector<pollfd> p;
    for (int fd : accepted)
        p.push_back({fd, POLLIN, 0});
    while (cut < want && !NetBenchOutOfTime())
    {
        if (poll(p.data(), p.size(), 0) < 0) break;
        for (size_t i = 0; i < p.size(); ++i)
        {
            if ((p[i].revents & POLLIN) == 0) continue;
            const ssize_t r = recv(p[i].fd, chunk.data(), chunk.size(), 0);
            if (r <= 0) continue;
            std::vector<uint8_t>& k = kept[i];
            k.insert(k.end(), chunk.begin(), chunk.begin() + r);
            size_t at = 0;
            while (k.size() - at >= static_cast<size_t>(NET_PACKET_HEADER_SIZE))
            {
                uint32_t size;
                std::memcpy(&size, k.data() + at + 8, 4);
                if (k.size() - at < NET_PACKET_HEADER_SIZE + size) break;
                // The packet is copied out, as the server copies it into its data buffer.
                std::vector<uint8_t> packet(k.begin() + static_cast<long>(at + NET_PACKET_HEADER_SIZE),
                                            k.begin() +
                                                static_cast<long>(at + NET_PACKET_HEADER_SIZE + size));
                benchmark::DoNotOptimize(packet.data());
                at += NET_PACKET_HEADER_SIZE + size;
                ++cut;
            }
            k.erase(k.begin(), k.begin() + static_cast<long>(at));
        }
    }
    return cut;
}

// The data events of the streams made from their bytes, each client's packets one after another as
// the poll reads them, and delivered, with no socket at all: the event values given outright (the
// client's id, its server's, the address text and port), the packets' places in each stream known.
// What is left is what every data event costs whatever reads it: its record on the request list,
// the map and buffer made when it is delivered, its delivery, and the map and buffer going after
// it.
[[gnu::noinline]] void NetBenchFloorRound(const std::vector<std::vector<uint8_t>>& streams)
{
    {
        SocketMutexScope lock;
        HttpAppendBatchScope batch;
        for (size_t i = 0; i < streams.size(); ++i)
        {
            NetworkDataPoster poster(static_cast<int32_t>(i + 1), 0, 6510, "127.0.0.1");
            const std::vector<uint8_t>& stream = streams[i];
            constexpr size_t kStep = NET_PACKET_HEADER_SIZE + kNetBenchPayload;
            for (size_t at = 0; at + kStep <= stream.size(); at += kStep)
                poster.Post(stream.data() + at + NET_PACKET_HEADER_SIZE, kNetBenchPayload,
                            NETWORK_MESSAGE_NONE);
        }
    }
    Run_ProcessAsync();
}

// 54 logged-in clients of the server, each with its packets sent and waiting in the server's socket,
// read by the per-frame poll until every packet became a data event.
void BM_ServerPoll(benchmark::State& state)
{
    g_netBenchStart = NetBenchClock::now();
    NetBenchServer s = NetBenchOpen();
    std::vector<int> fds;
    std::atomic<int32_t> loggedIn{0};
    std::thread login([&] {
        for (int32_t i = 0; i < kNetBenchServed; ++i)
        {
            fds.push_back(NetBenchConnect(s.port, true));
            if (NetBenchLogIn(fds.back())) ++loggedIn;
        }
    });
    while (loggedIn + 0 < kNetBenchServed && fds.size() < static_cast<size_t>(kNetBenchServed) + 1 && !NetBenchOutOfTime())
    {
        NetBenchFrame();
        if (loggedIn == kNetBenchServed) break;
    }
    login.join();
    for (int i = 0; i < 100; ++i)
        NetBenchFrame(); // the last logins' answers
    std::vector<std::vector<uint8_t>> streams;
    for (int32_t i = 0; i < kNetBenchServed; ++i)
        streams.push_back(NetBenchPackets(static_cast<uint32_t>(i), kNetBenchStreamPackets));
    AsyncEvent_SetDeliverObserver(NetBenchObserve);
    int64_t total = 0;
    int64_t liveBefore = 0;
    MemoryManager::LiveFigures(&liveBefore, nullptr);
    int64_t mostLive = liveBefore;
    const int64_t poolBefore = MemoryManager::PoolBytes();
    const int64_t allocationsBefore = MemoryManager::AllocationCount();
    // The server's own descriptors of its clients, in the order they were accepted (that of `fds`).
    std::vector<int> serverSide;
    for (int32_t i = 0; i < SOCKET_TABLE_SIZE; ++i)
        if (g_SocketTable[i].inUse && g_SocketTable[i].owner == s.server && g_SocketTable[i].socket != nullptr)
            serverSide.push_back(g_SocketTable[i].socket->m_descriptor);
    for (auto _ : state)
    {
        state.PauseTiming();
        g_netBenchEvents.data = 0;
        if (serverSide.size() != fds.size() || !NetBenchSendAndQueue(fds, serverSide, streams))
        {
            state.SkipWithError("the streams did not reach the server");
            break;
        }
        state.ResumeTiming();
        NetBenchServerRound(&mostLive);
        total += g_netBenchEvents.data;
    }
    // The clients' sends allocate nothing: the count is the server's, its events' and their frees'.
    if (total > 0)
        g_netBenchAllocationsPerEvent =
            static_cast<double>(MemoryManager::AllocationCount() - allocationsBefore) /
            static_cast<double>(total);
    g_netBenchMostLiveBytes = mostLive - liveBefore;
    g_netBenchPoolGrowth = MemoryManager::PoolBytes() - poolBefore;
    state.SetItemsProcessed(total);
    AsyncEvent_SetDeliverObserver(nullptr);
    for (int fd : fds)
        close(fd);
    Socket_FreeAll();
    Http_FreeAll();
}

// The same streams from 54 plain connections, waiting as on the server's side, read by one poll loop
// and cut by the framing header.
void BM_PlainPoll(benchmark::State& state)
{
    g_netBenchStart = NetBenchClock::now();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t length = sizeof(a);
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
    listen(listener, 64);
    std::vector<int> clients, accepted;
    for (int32_t i = 0; i < kNetBenchServed; ++i)
    {
        clients.push_back(NetBenchConnect(ntohs(a.sin_port), true));
        accepted.push_back(accept(listener, nullptr, nullptr));
    }
    std::vector<std::vector<uint8_t>> streams;
    for (int32_t i = 0; i < kNetBenchServed; ++i)
        streams.push_back(NetBenchPackets(static_cast<uint32_t>(i), kNetBenchStreamPackets));
    std::vector<std::vector<uint8_t>> kept(accepted.size());
    std::vector<uint8_t> chunk(65536);
    int64_t total = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!NetBenchSendAndQueue(clients, accepted, streams))
        {
            state.SkipWithError("the streams did not reach the server");
            break;
        }
        state.ResumeTiming();
        total += NetBenchPlainRound(accepted, kept, chunk);
    }
    state.SetItemsProcessed(total);
    for (int fd : clients)
        close(fd);
    for (int fd : accepted)
        close(fd);
    close(listener);
}

// The delivery floor: the same streams' data events made and delivered with no socket, counted by
// the same observer.
void BM_DeliveryFloor(benchmark::State& state)
{
    g_netBenchStart = NetBenchClock::now();
    std::vector<std::vector<uint8_t>> streams;
    for (int32_t i = 0; i < kNetBenchServed; ++i)
        streams.push_back(NetBenchPackets(static_cast<uint32_t>(i), kNetBenchStreamPackets));
    AsyncEvent_SetDeliverObserver(NetBenchObserve);
    const int64_t allocationsBefore = MemoryManager::AllocationCount();
    int64_t total = 0;
    for (auto _ : state)
    {
        g_netBenchEvents.data = 0;
        NetBenchFloorRound(streams);
        total += g_netBenchEvents.data;
    }
    if (total > 0)
        g_netBenchFloorAllocationsPerEvent =
            static_cast<double>(MemoryManager::AllocationCount() - allocationsBefore) /
            static_cast<double>(total);
    state.SetItemsProcessed(total);
    AsyncEvent_SetDeliverObserver(nullptr);
    Socket_FreeAll();
    Http_FreeAll();
}

BENCHMARK(BM_ServerPoll)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPoll)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeliveryFloor)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The engine's allocator as the main program sets it up: pooled small blocks.
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    Socket_SetBindAddress("127.0.0.1");
    // A thousand clients connecting and leaving print two lines each: they are not shown.
    host::Log_SetCapture([](std::string_view) {});
    bool loadOnly = false;
    bool noLoad = false;
    for (int i = 1; i < argc;)
    {
        const bool only = std::strcmp(argv[i], "--load-only") == 0;
        const bool skip = std::strcmp(argv[i], "--no-load") == 0;
        if (!only && !skip)
        {
            ++i;
            continue;
        }
        loadOnly = loadOnly || only;
        noLoad = noLoad || skip;
        for (int k = i; k + 1 < argc; ++k)
            argv[k] = argv[k + 1];
        --argc;
    }
    const bool load = noLoad || NetBenchLoad();
    if (loadOnly) return load ? 0 : 1;
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double server = reporter.itemsPerSecond["BM_ServerPoll/iterations:5/real_time"];
    const double plain = reporter.itemsPerSecond["BM_PlainPoll/iterations:5/real_time"];
    std::printf("\nServer by the per-frame poll %.0f packets/s, plain poll loop %.0f/s, ratio %.2f (aim >= 0.5)\n",
                server, plain, plain > 0 ? server / plain : 0.0);
    const double floor = reporter.itemsPerSecond["BM_DeliveryFloor/iterations:5/real_time"];
    if (floor > 0 && plain > 0)
        std::printf(
            "Delivery floor %.0f ns a packet (the data events alone, no socket), plain poll loop %.0f ns a "
            "packet, ratio %.2f\n",
            1e9 / floor, 1e9 / plain, floor / plain);
    std::printf("Engine allocations per data event: %.2f (delivery floor %.2f)\n",
                g_netBenchAllocationsPerEvent, g_netBenchFloorAllocationsPerEvent);
    std::printf("Engine live bytes after a poll, most, above those before the run: %.1f MB; free bytes the pools "
                "kept after the run: %+.1f MB\n",
                static_cast<double>(g_netBenchMostLiveBytes) / 1e6, static_cast<double>(g_netBenchPoolGrowth) / 1e6);
    return load ? 0 : 1;
}
