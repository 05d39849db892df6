// Framed TCP and secure WebSocket messages on 127.0.0.1, each beside its plain peer in the same run.
// Framed: 200,000 packets of 100 bytes written with WriteFramed and read back through the cutter
// into data events (in bursts of 100; and once more cut without making events), beside a loop that writes and
// reads the same 112-byte records over a socket pair. WebSocket: 1 KB messages sent over wss to a local TLS
// echo server and received back, beside OpenSSL SSL_write/SSL_read of the same bytes through an echoing TLS
// peer. Prints items per second of each pair and their ratio (aim: 0.5 or more).
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include <openssl/ssl.h>

#include "BenchRatio.h"
#include "LocalServerSocket.h"
#include "LocalWebSocketServer.h"
#include "Networking/Networking.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/Networking_TLS.h"
#include "Networking/RawWebSocketClient.h"
#include "Networking/kqSocket.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MainThread.h"
#include "TestCertificates.h"

namespace
{
// Whole bursts make up the total, 200,000 / 100 = 2,000 per iteration. The loops step by the
// burst, so a total that isn't a multiple of it would send more packets than stated.
constexpr int32_t kFramingBenchPackets = 200000;
constexpr int32_t kFramingBenchBurst = 100;
constexpr int32_t kFramingBenchSize = 100;
constexpr int32_t kFramingBenchMessages = 5000;
constexpr int32_t kFramingBenchMessageSize = 1024;

// Atomic count of posted events. Each run that uses it sets it to zero after installing the
// observer, then compares it with a target taken before each send.
std::atomic<int64_t> g_framingBenchEvents{0};

// Installed as the post observer. It ignores both arguments and counts the call, so the read loops
// rely on one packet or message giving one event.
void FramingBenchCount(int32_t, int32_t)
{
    g_framingBenchEvents.fetch_add(1);
}

// Waits up to the given time for input. A timeout (0) and a failed poll (-1) both give false,
// which ends the caller's read loop. A hang-up also makes poll return 1, so the read that follows
// is what meets the end of the stream.
bool FramingBenchReadable(int fd, int milliseconds)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, milliseconds) == 1;
}

// A TCP socket listening on 127.0.0.1 at a port the system picks (in *port).
int FramingBenchListen(uint16_t* port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // Binding comes before listen, and it fills *port, which the callers need in order to connect.
    LocalBindLoopback(listener, port);
    listen(listener, 4);
    return listener;
}

void BM_FramedTCP(benchmark::State& state)
{
    Socket_SetBindAddress("127.0.0.1");
    uint16_t port = 0;
    const int listener = FramingBenchListen(&port);
    const int32_t writerId = Socket_AllocSlot();
    kqSocket* writer = new kqSocket(eSocketType_tcp);
    writer->m_id = writerId;
    g_SocketTable[writerId].socket = writer;
    // Connecting and accepting on one thread works because the kernel queues the connection on the
    // listening socket; accept below then picks it up. The listener must therefore exist before
    // this call.
    writer->Connect("127.0.0.1", port);
    const int32_t readerId = Socket_AllocSlot();
    kqSocket* reader = new kqSocket(accept(listener, nullptr, nullptr), eSocketType_tcp, true);
    reader->m_id = readerId;
    // Both sockets are reached through the table from here on. Nothing in this function deletes
    // them; Socket_FreeAll at the end clears them up.
    g_SocketTable[readerId].socket = reader;
    uint8_t payload[kFramingBenchSize];
    std::memset(payload, 'f', sizeof(payload));
    AsyncEvent_SetPostObserver(FramingBenchCount);
    g_framingBenchEvents = 0;
    for (auto _ : state)
    {
        for (int32_t sent = 0; sent < kFramingBenchPackets; sent += kFramingBenchBurst)
        {
            // The target is relative to what has arrived so far: at 250 events, the burst is
            // complete at 350. A burst cut short by the timeout therefore doesn't raise the target
            // of the next one.
            const int64_t want = g_framingBenchEvents.load() + kFramingBenchBurst;
            // The whole burst is written before anything is read, on the same thread, so it has to
            // fit in the sockets' buffers. At 112 bytes a record that is 11,200 bytes.
            for (int32_t i = 0; i < kFramingBenchBurst; ++i)
                writer->WriteFramed(payload, kFramingBenchSize);
            // TCP keeps no packet boundaries, so one read may bring many packets or part of one.
            // Reading goes on until the burst's events are counted or the socket stays quiet for
            // 100 ms.
            while (g_framingBenchEvents.load() < want && FramingBenchReadable(reader->m_descriptor, 100))
                reader->ReadStream(nullptr);
            // The events and their buffers go, as delivery would free them.
            Http_FreeAll();
        }
    }
    // Reports the events counted, not the packets sent, so a packet that gave no event lowers the
    // rate. The full figure for three iterations is 600,000.
    state.SetItemsProcessed(g_framingBenchEvents.load());
    // The observer goes before the sockets do, so events posted while they are torn down no longer
    // reach the counter.
    AsyncEvent_SetPostObserver(nullptr);
    Socket_FreeAll();
    close(listener);
}

// The same packets through WriteFramed and the cutter alone, without making data events: the share
// of the framing itself in the run above.
void BM_FramedTCPCutOnly(benchmark::State& state)
{
    uint16_t port = 0;
    const int listener = FramingBenchListen(&port);
    kqSocket writer(eSocketType_tcp);
    writer.Connect("127.0.0.1", port);
    kqSocket reader(accept(listener, nullptr, nullptr), eSocketType_tcp, true);
    // ReadStream is not used here, so the benchmark gives the reader its 65,536-byte receive
    // buffer itself and calls Recv on it directly.
    reader.SetRecvBuffer(1 << 16);
    uint8_t payload[kFramingBenchSize];
    std::memset(payload, 'c', sizeof(payload));
    int64_t cut = 0;
    for (auto _ : state)
    {
        for (int32_t sent = 0; sent < kFramingBenchPackets; sent += kFramingBenchBurst)
        {
            const int64_t want = cut + kFramingBenchBurst;
            for (int32_t i = 0; i < kFramingBenchBurst; ++i)
                writer.WriteFramed(payload, kFramingBenchSize);
            while (cut < want && FramingBenchReadable(reader.m_descriptor, 100))
            {
                const int32_t got = reader.Recv(reader.m_recvBuffer, reader.m_recvCapacity, 0);
                if (got <= 0) break;
                // begin restarts at the head of the buffer after each Recv. A packet split over
                // two reads thus depends on what UnpackQFS keeps in the reader it is handed.
                const uint8_t* begin = reader.m_recvBuffer;
                const uint8_t* end = begin + got;
                const uint8_t* packet = nullptr;
                int32_t length = 0;
                // One read can hold several packets, so the cutter is called until it reports no
                // further whole one. Each success counts as one packet, and its bytes are not
                // looked at.
                while (UnpackQFS(&reader, begin, end, &packet, &length))
                    ++cut;
            }
        }
    }
    state.SetItemsProcessed(cut);
    close(listener);
}

// The baseline: same burst pattern and record size, but no framing, cutting or events. Writer and
// reader share the thread, so here too a burst must fit in the socket's buffer.
void BM_PlainRecords(benchmark::State& state)
{
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    constexpr int32_t kRecord = kFramingBenchSize + 12;
    char record[kRecord];
    std::memset(record, 'p', sizeof(record));
    static char received[1 << 16];
    int64_t delivered = 0;
    for (auto _ : state)
    {
        for (int32_t sent = 0; sent < kFramingBenchPackets; sent += kFramingBenchBurst)
        {
            for (int32_t i = 0; i < kFramingBenchBurst; ++i)
                send(pair[0], record, sizeof(record), 0);
            int32_t bytes = 0;
            while (bytes < kRecord * kFramingBenchBurst)
            {
                // Each read appends after the bytes already received, since a stream may hand the
                // burst over in pieces. bytes stays below 11,200 here, so there is always room
                // left in the 65,536-byte buffer.
                const ssize_t r = recv(pair[1], received + bytes, sizeof(received) - bytes, 0);
                if (r <= 0) break;
                bytes += static_cast<int32_t>(r);
            }
            // Integer division counts whole records: 11,200 bytes give 100, while 11,199 would
            // give 99.
            delivered += bytes / kRecord;
        }
    }
    state.SetItemsProcessed(delivered);
    close(pair[0]);
    close(pair[1]);
}

// The test CA, and a leaf for 127.0.0.1 that both secure runs present.
struct FramingBenchTLS
{
    // Members are initialised in the order they are declared, so the CA must stay ahead of the
    // leaf that is made from it.
    testcert::Identity ca = testcert::MakeCA("Quillfire Bench CA");
    testcert::Identity leaf = testcert::MakeLeaf(ca, "127.0.0.1", {"IP:127.0.0.1"});
    // The process id in the name keeps two runs at the same time from overwriting or deleting each
    // other's file.
    std::string caFile = "/tmp/quillfire-bench-ca-" + std::to_string(getpid()) + ".pem";
    FramingBenchTLS()
    {
        FILE* f = std::fopen(caFile.c_str(), "w");
        const std::string pem = testcert::CertPem(ca.cert.get());
        std::fwrite(pem.data(), 1, pem.size(), f);
        // Closing flushes the certificate to disk, so the file is complete before its path is
        // registered on the next line.
        std::fclose(f);
        Network_SetExtraCAFile(caFile.c_str());
    }
    ~FramingBenchTLS()
    {
        Network_SetExtraCAFile(nullptr);
        std::remove(caFile.c_str());
    }
};

void BM_WebSocketTLS(benchmark::State& state)
{
    // Declared first and so destroyed last: the server holds a pointer to tls.leaf, and the CA
    // file has to be in place when the client connects.
    FramingBenchTLS tls;
    LocalWebSocketServer server(nullptr, {}, &tls.leaf);
    const int32_t id = Socket_AllocSlot();
    kqSocket* client = new kqSocket(eSocketType_wss);
    client->m_id = id;
    client->m_raw = true;
    g_SocketTable[id].socket = client;
    if (ConnectWrap(client, server.Url("/").c_str(), 0, false) != 0)
    {
        // The observer is not installed yet at this point, so clearing the socket table is all
        // there is to undo before leaving.
        state.SkipWithError("the secure connect failed");
        Socket_FreeAll();
        return;
    }
    uint8_t message[kFramingBenchMessageSize];
    std::memset(message, 'w', sizeof(message));
    AsyncEvent_SetPostObserver(FramingBenchCount);
    g_framingBenchEvents = 0;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kFramingBenchMessages; ++i)
        {
            // One message is under way at a time: the next send waits for this one's event, or for
            // a second without input. The rate therefore measures full round trips.
            const int64_t want = g_framingBenchEvents.load() + 1;
            client->SendWebSocket(message, kFramingBenchMessageSize, false, false);
            while (g_framingBenchEvents.load() < want && FramingBenchReadable(client->m_descriptor, 1000))
                client->ReadStream(nullptr);
            // Frees at i = 99, 199 and so on up to 4,999, 50 times per iteration, so the events of
            // at most about 100 messages pile up. The cost is part of the timed loop.
            if (i % 100 == 99) Http_FreeAll();
        }
    }
    Http_FreeAll();
    state.SetItemsProcessed(g_framingBenchEvents.load());
    AsyncEvent_SetPostObserver(nullptr);
    Socket_FreeAll();
}

void BM_OpenSSLEcho(benchmark::State& state)
{
    FramingBenchTLS tls;
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    SSL_CTX* serverContext = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(serverContext, tls.leaf.cert.get());
    SSL_CTX_use_PrivateKey(serverContext, tls.leaf.key.get());
    std::atomic<bool> stop{false};
    // The echoing peer on its own thread, as the WebSocket server runs.
    std::thread peer(
        [&]
        {
            // The thread uses serverContext, pair and stop by reference, so all three must stay
            // alive until the join.
            SSL* ssl = SSL_new(serverContext);
            SSL_set_fd(ssl, pair[1]);
            if (SSL_accept(ssl) == 1)
            {
                char buffer[kFramingBenchMessageSize];
                for (;;)
                {
                    const int r = SSL_read(ssl, buffer, sizeof(buffer));
                    if (r <= 0 || stop.load()) break;
                    SSL_write(ssl, buffer, r);
                }
            }
            SSL_free(ssl);
        });
    // The context comes from the engine's own function, and tls was built earlier, so the test CA
    // file is already registered when it is made.
    SSL_CTX* clientContext = Socket_CreateSSLContext();
    SSL* ssl = SSL_new(clientContext);
    // Sets the address that the peer's certificate is checked against; it matches the IP entry
    // given to the leaf.
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), "127.0.0.1");
    SSL_set_fd(ssl, pair[0]);
    int64_t echoed = 0;
    if (SSL_connect(ssl) == 1)
    {
        char message[kFramingBenchMessageSize];
        std::memset(message, 'o', sizeof(message));
        char back[kFramingBenchMessageSize];
        for (auto _ : state)
            for (int32_t i = 0; i < kFramingBenchMessages; ++i)
            {
                SSL_write(ssl, message, sizeof(message));
                int got = 0;
                // SSL_read may return less than was asked for, so the pieces are gathered until
                // all 1,024 bytes are back.
                while (got < kFramingBenchMessageSize)
                {
                    const int r = SSL_read(ssl, back + got, kFramingBenchMessageSize - got);
                    if (r <= 0) break;
                    got += r;
                }
                ++echoed;
            }
    }
    else
        state.SkipWithError("the OpenSSL handshake failed");
    stop = true;
    SSL_shutdown(ssl);
    // Ends the stream in both directions, which wakes a peer still blocked in SSL_accept or
    // SSL_read. Without it the join could wait forever, for example after a failed handshake.
    shutdown(pair[0], SHUT_RDWR);
    peer.join();
    // Freed after the join, because the peer thread makes its SSL from serverContext. SSL_set_fd
    // leaves the descriptors open, so they are closed separately below.
    SSL_free(ssl);
    SSL_CTX_free(clientContext);
    SSL_CTX_free(serverContext);
    close(pair[0]);
    close(pair[1]);
    state.SetItemsProcessed(echoed);
}

// A fixed iteration count becomes part of the reported name, as in BM_FramedTCP/iterations:3. main
// looks results up by that full name, so a change here must be made there too.
BENCHMARK(BM_FramedTCP)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FramedTCPCutOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRecords)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WebSocketTLS)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenSSLEcho)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    Quillfire_MarkMainThread();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double framed = reporter.itemsPerSecond["BM_FramedTCP/iterations:3"];
    const double cutOnly = reporter.itemsPerSecond["BM_FramedTCPCutOnly/iterations:3"];
    const double plain = reporter.itemsPerSecond["BM_PlainRecords/iterations:3"];
    const double ws = reporter.itemsPerSecond["BM_WebSocketTLS/iterations:3"];
    const double openssl = reporter.itemsPerSecond["BM_OpenSSLEcho/iterations:3"];
    // Rates of 600,000 and 1,000,000 would print 0.60. A baseline without a rate prints 0.00
    // instead of dividing by zero.
    std::printf("\nFramed TCP %.0f packets/s, plain records %.0f/s, ratio %.2f (aim >= 0.5)\n", framed, plain,
                plain > 0 ? framed / plain : 0.0);
    std::printf("Framed TCP without data events %.0f packets/s, ratio %.2f\n", cutOnly,
                plain > 0 ? cutOnly / plain : 0.0);
    std::printf(
        "WebSocket over TLS %.0f messages/s, OpenSSL SSL_write/SSL_read %.0f/s, ratio %.2f (aim >= 0.5)\n",
        ws, openssl, openssl > 0 ? ws / openssl : 0.0);
    return 0;
}
