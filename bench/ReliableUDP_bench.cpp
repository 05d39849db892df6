// Reliable UDP on 127.0.0.1 beside plain datagrams: 100,000 packets of 64 bytes from one socket to
// another, in bursts of 100; the reliable run checks each CRC, registers each sequence number and
// sends the acknowledgements back (every 254 packets, and the rest by the timers), which the sender
// takes off its resend list. The plain run sends the same datagrams with sendto/recvfrom. Prints
// packets per second of both and the ratio reliable / plain (aim: 0.5 or more).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "BenchRatio.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/ReliableUDP.h"
#include "Networking/kqSocket.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MainThread.h"

namespace
{
// The packet count is a whole multiple of the burst, so each iteration sends exactly 1,000 bursts.
// Both runs step by whole bursts, so a count of 250 would send 300 packets.
constexpr int32_t kReliableBenchPackets = 100000;
constexpr int32_t kReliableBenchBurst = 100;
constexpr int32_t kReliableBenchSize = 64;

int32_t ReliableBenchPort(int fd)
{
    // The port field sits at the same offset in sockaddr_in and sockaddr_in6, so the larger struct
    // serves a socket of either family.
    sockaddr_in6 a{};
    socklen_t n = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin6_port);
}

bool ReliableBenchReadable(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both count as not readable; a wait of 0 only looks and
    // returns at once.
    return poll(&p, 1, milliseconds) == 1;
}

kqSocket* ReliableBenchSocket(int32_t* id)
{
    *id = Socket_AllocSlot();
    kqSocket* socket = new kqSocket(eSocketType_udp);
    socket->m_id = *id;
    g_SocketTable[*id].socket = socket;
    socket->Create();
    // Port 0 lets the system pick a free port, which is why the sender has to ask for it through
    // ReliableBenchPort.
    socket->BindPort(0);
    socket->SetRecvBuffer(65536);
    socket->m_reliableUDP = true;
    // Asks for 4,194,304 bytes, as the plain run does for its receiver, so that a whole burst can
    // queue before anything reads it. The option needs the descriptor, hence its place after
    // Create.
    const int size = 4 << 20;
    setsockopt(socket->m_descriptor, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    return socket;
}

// Reads what waits on the socket through the reliable layer; the payloads delivered.
int32_t ReliableBenchDrain(kqSocket* socket, int wait)
{
    int32_t delivered = 0;
    while (ReliableBenchReadable(socket->m_descriptor, wait))
    {
        // Only the first poll may wait; later passes take what is already queued, so the drain
        // ends once the socket is empty.
        wait = 0;
        const char* from = nullptr;
        int32_t port = 0;
        const int32_t n = socket->RecvFrom(socket->m_recvBuffer, socket->m_recvCapacity, 0, &from, &port);
        if (n < 0) break;
        // A datagram for which the reliable layer returns null is still consumed but not counted,
        // so the result can be lower than the number of datagrams read.
        if (ReliableUDP_Receive(socket->m_id, socket->m_recvBuffer, n, from, port) != nullptr) ++delivered;
    }
    return delivered;
}

void BM_ReliableUDP(benchmark::State& state)
{
    Socket_SetBindAddress("127.0.0.1");
    int32_t idA = -1, idB = -1;
    kqSocket* a = ReliableBenchSocket(&idA);
    kqSocket* b = ReliableBenchSocket(&idB);
    const int32_t portB = ReliableBenchPort(b->m_descriptor);
    const int32_t bufferIndex = Buffer_Create(kReliableBenchSize, 3, 1);
    IBuffer* buffer = Buffer_Data(bufferIndex);
    std::memset(buffer->m_data, 'r', kReliableBenchSize);
    int64_t delivered = 0;
    for (auto _ : state)
    {
        for (int32_t sent = 0; sent < kReliableBenchPackets; sent += kReliableBenchBurst)
        {
            for (int32_t i = 0; i < kReliableBenchBurst; ++i)
                Network_SendUDP(idA, "127.0.0.1", portB, buffer, kReliableBenchSize, true);
            int32_t got = 0;
            // Ends when the burst is in, or after 100 ms with nothing to read, so a lost datagram
            // delays the run instead of hanging it. A drain is not limited to one burst, so got
            // can pass 100.
            while (got < kReliableBenchBurst && ReliableBenchReadable(b->m_descriptor, 100))
                got += ReliableBenchDrain(b, 0);
            delivered += got;
            // The sender's incoming datagrams are handled after every burst, inside the timed
            // loop, so their cost is part of the measured rate. The count is dropped because only
            // deliveries to b matter.
            ReliableBenchDrain(a, 0);
        }
    }
    state.SetItemsProcessed(delivered);
    // Has to be read before the sockets and the reliable layer's state are freed below.
    state.counters["pending"] = ReliableUDP_PendingCount(idA, RELIABLE_UDP_DATA);
    Buffer_Free(bufferIndex);
    Socket_FreeAll();
    ReliableUDP_FreeAll();
}

void BM_PlainUDP(benchmark::State& state)
{
    const int a = socket(AF_INET, SOCK_DGRAM, 0);
    const int b = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(a, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    bind(b, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int size = 4 << 20;
    setsockopt(b, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    socklen_t n = sizeof(address);
    // Until here the port was 0 for both binds; this overwrites it with b's own port, making the
    // same struct the destination of every sendto.
    getsockname(b, reinterpret_cast<sockaddr*>(&address), &n);
    char packet[kReliableBenchSize];
    std::memset(packet, 'p', sizeof(packet));
    char received[65536];
    int64_t delivered = 0;
    for (auto _ : state)
    {
        for (int32_t sent = 0; sent < kReliableBenchPackets; sent += kReliableBenchBurst)
        {
            for (int32_t i = 0; i < kReliableBenchBurst; ++i)
                sendto(a, packet, sizeof(packet), 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
            int32_t got = 0;
            while (got < kReliableBenchBurst && ReliableBenchReadable(b, 100))
            {
                sockaddr_in from{};
                // recvfrom overwrites the length, so it is set afresh for each datagram.
                socklen_t fromLength = sizeof(from);
                // Readiness from poll does not guarantee a datagram, so MSG_DONTWAIT keeps the
                // call from blocking; a failed read ends this burst's wait.
                if (recvfrom(b, received, sizeof(received), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                             &fromLength) < 0)
                    break;
                ++got;
            }
            delivered += got;
        }
    }
    state.SetItemsProcessed(delivered);
    close(a);
    close(b);
}

// The fixed iteration count becomes part of the reported name, "BM_ReliableUDP/iterations:3",
// which main looks up; change both together.
BENCHMARK(BM_ReliableUDP)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainUDP)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    Quillfire_MarkMainThread();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double reliable = reporter.itemsPerSecond["BM_ReliableUDP/iterations:3"];
    const double plain = reporter.itemsPerSecond["BM_PlainUDP/iterations:3"];
    // For example, 300,000 against 500,000 packets/s prints 0.60; a plain rate of 0 prints 0.00
    // instead of dividing. The aim is only printed: a lower ratio still exits with 0.
    std::printf(
        "\nReliable UDP %.0f packets/s, plain sendto/recvfrom %.0f packets/s, ratio %.2f (aim >= 0.5)\n",
        reliable, plain, plain > 0 ? reliable / plain : 0.0);
    return 0;
}
