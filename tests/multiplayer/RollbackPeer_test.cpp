// Two peer processes (tests/rollback_peer) playing one rollback game over UDP on 127.0.0.1, on ports
// the test picks, each bounded in time: without delay every frame is confirmed on both with equal
// checksums; with a delay of 4 frames the same inputs give the same checksums after rollbacks; a
// desync on one peer is reported by both with the diff report. And the peer back end in this
// process: datagrams from another port, truncated ones, ones with 31 input bytes and ones with a
// wrong peer number are dropped and counted.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RollbackLibFake.h"
#include "RollbackPeerBackend.h"
#include "TempDir.h"

namespace
{
// Builds the peer program's path from the running test's own location, so the two binaries must
// sit in one directory: /build/tests/unit gives /build/tests/rollback_peer. If the link can't be
// read, rfind returns npos, npos + 1 wraps to 0 and only the bare name is left.
std::string PeerProgram()
{
    char path[4096] = {};
    // readlink writes no terminating zero, so the string is built from the returned length n.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : "";
    return self.substr(0, self.rfind('/') + 1) + "rollback_peer";
}

// A UDP socket bound to 127.0.0.1 on a free port (or on `port`); -1 on failure.
int BoundSocket(int port, int* boundPort)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port.
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return -1;
    socklen_t length = sizeof(a);
    // Reads back the address actually bound, as the kernel's choice is known only after bind. The
    // port comes in network byte order. On failure this is not reached and *boundPort keeps the
    // caller's value.
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    *boundPort = ntohs(a.sin_port);
    return s;
}

// Binds a socket only to learn a port number, then closes it so that another socket can bind that
// port. Returns 0 if the bind failed.
int FreePort()
{
    int port = 0;
    const int s = BoundSocket(0, &port);
    if (s >= 0) close(s);
    return port;
}

struct PeerRun
{
    // The exit code, or -1 if the peer did not exit by itself.
    int status = -1;
    // Checksum text by frame number. Comparing two of these maps compares both the set of frames
    // and each frame's checksum.
    std::map<int32_t, std::string> checksums;
    std::string out;
    std::string err;
};

// A file that can't be opened gives an empty string, so a peer that wrote nothing shows up in the
// expectations and not here.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts both peers and waits for them (at most 60 s, then they are killed).
std::vector<PeerRun> RunPeers(const TempDir& dir, const std::string& tag, int32_t frames, int32_t delay,
                              int32_t desyncOnPeer1)
{
    const int ports[2] = {FreePort(), FreePort()};
    pid_t pids[2] = {-1, -1};
    for (int p = 0; p < 2; ++p)
    {
        // The tag keeps the output files of several runs in one folder apart. The input files have
        // no tag, so each run in a test reads the same inputs.
        const std::string base = dir.File(tag + "-peer" + std::to_string(p));
        std::vector<std::string> args = {PeerProgram(),
                                         "--player", std::to_string(p),
                                         "--ports", std::to_string(ports[p]) + "," + std::to_string(ports[1 - p]),
                                         "--frames", std::to_string(frames),
                                         "--delay", std::to_string(delay),
                                         "--inputs", dir.File("inputs" + std::to_string(p) + ".txt"),
                                         "--out", base + ".sums",
                                         "--folder", dir.Path(),
                                         "--timeout", "40"};
        if (p == 1 && desyncOnPeer1 >= 0)
        {
            args.push_back("--desync");
            args.push_back(std::to_string(desyncOnPeer1));
        }
        // Both peers are started before either is waited for, because they have to run at the same
        // time to play each other.
        pids[p] = fork();
        if (pids[p] == 0)
        {
            const int out = open((base + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open((base + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            // argv points into the strings of args, so args must stay unchanged until execv. The
            // list has to end with a null pointer.
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only if execv failed. _exit skips the exit handlers and stream flushing
            // inherited from the test process; the 127 then appears as the peer's status.
            _exit(127);
        }
    }
    std::vector<PeerRun> runs(2);
    // One deadline covers both peers, so time spent waiting for peer 0 also counts against peer 1.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int p = 0; p < 2; ++p)
    {
        int status = 0;
        while (waitpid(pids[p], &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill(pids[p], SIGKILL);
                // Collects the killed child so that no zombie is left. Its status then says it was
                // signalled, which becomes -1 below.
                waitpid(pids[p], &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        runs[p].status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::string base = dir.File(tag + "-peer" + std::to_string(p));
        std::ifstream sums(base + ".sums");
        int32_t frame = 0;
        std::string checksum;
        while (sums >> frame >> checksum) runs[p].checksums[frame] = checksum;
        runs[p].out = ReadFile(base + ".out");
        runs[p].err = ReadFile(base + ".err");
    }
    return runs;
}

// Takes the number after "rollbacks " (10 characters) in a peer's output: "rollbacks 12" gives 12.
// Without that text the result is -1, so a check for more than 0 fails then too.
int Rollbacks(const std::string& out)
{
    const size_t at = out.find("rollbacks ");
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 10);
}

class RollbackPeer : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Each peer's input changes every few frames, differently per peer.
        for (int p = 0; p < 2; ++p)
        {
            std::ofstream inputs(m_dir.File("inputs" + std::to_string(p) + ".txt"));
            for (int f = 0; f < kFrames; ++f)
            {
                char line[8];
                // The value holds for 3 frames on peer 0 and 4 on peer 1. At frame 7 peer 0 has 7
                // / 3 * 5 = 10, written 0a00, and peer 1 has 7 / 4 * 7 = 7, written 0700. The
                // factors 5 and 7 are odd, so each step modulo 16 gives a new value.
                std::snprintf(line, sizeof(line), "%02x00\n", ((f / (3 + p)) * (5 + 2 * p)) % 16);
                inputs << line;
            }
        }
    }
    // Also the number of lines in each input file; the tests ask for at most this many frames.
    static constexpr int32_t kFrames = 300;
    TempDir m_dir;
};

TEST_F(RollbackPeer, DelayedPeersConfirmTheSameChecksumsAsUndelayedOnes)
{
    const std::vector<PeerRun> direct = RunPeers(m_dir, "delay0", kFrames, 0, -1);
    for (int p = 0; p < 2; ++p)
    {
        EXPECT_EQ(direct[p].status, 0) << direct[p].out << direct[p].err;
        EXPECT_EQ(direct[p].checksums.size(), static_cast<size_t>(kFrames)) << "every frame confirmed on peer " << p;
    }
    EXPECT_EQ(direct[0].checksums, direct[1].checksums);
    ASSERT_EQ(direct[0].checksums.count(kFrames - 1), 1u);

    const std::vector<PeerRun> delayed = RunPeers(m_dir, "delay4", kFrames, 4, -1);
    for (int p = 0; p < 2; ++p)
    {
        EXPECT_EQ(delayed[p].status, 0) << delayed[p].out << delayed[p].err;
        EXPECT_EQ(delayed[p].checksums, direct[0].checksums) << "peer " << p << " frame for frame";
        // Without this check, a run that never rolled back would pass on equal checksums alone and
        // prove nothing about rollbacks.
        EXPECT_GT(Rollbacks(delayed[p].out), 0) << delayed[p].out;
    }
}

TEST_F(RollbackPeer, ADesyncIsReportedByBothPeersWithTheDiff)
{
    const std::vector<PeerRun> runs = RunPeers(m_dir, "desync", 200, 2, 120);
    for (int p = 0; p < 2; ++p)
    {
        EXPECT_EQ(runs[p].status, 3) << runs[p].out << runs[p].err;
        EXPECT_NE(runs[p].err.find("Desync at frame 120:"), std::string::npos) << runs[p].err;
        // The engine's console lines go to standard error.
        EXPECT_NE(runs[p].err.find("============= Diff ============="), std::string::npos) << runs[p].err;
        EXPECT_NE(runs[p].err.find("diff in varMap.score: "), std::string::npos) << runs[p].err;
        // Equal up to the desync.
        for (int32_t f = 0; f < 120; ++f)
        {
            // Only frames that both peers wrote are compared, as a run ended by the desync need
            // not have the same frames on both sides.
            if (runs[0].checksums.count(f) != 0 && runs[1].checksums.count(f) != 0)
            {
                EXPECT_EQ(runs[0].checksums.at(f), runs[1].checksums.at(f)) << f;
            }
        }
    }
}

TEST(RollbackPeerDatagrams, OnlyWellFormedDatagramsOfThePeerAreTaken)
{
    int remotePort = 0, otherPort = 0;
    // The backend is told this socket's port as its remote port, so the sender's port is all that
    // differs between the two sends of the same good datagram below.
    const int remote = BoundSocket(0, &remotePort);
    const int other = BoundSocket(0, &otherPort);
    ASSERT_GE(remote, 0);
    ASSERT_GE(other, 0);
    rollbacklib::FakeCallbacks callbacks;
    RollbackPeerConfig config;
    config.player = 0;
    config.localPort = FreePort();
    config.remotePort = remotePort;
    config.frames = 10;
    RollbackPeerBackend backend(&callbacks, config);
    ASSERT_TRUE(backend.Open());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(config.localPort));
    auto send = [&](int from, const std::vector<uint8_t>& bytes) {
        sendto(from, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    };
    // The second argument is the sender's player number: 1, since the backend here is player 0.
    const std::vector<uint8_t> good = RollbackPeerBackend::Encode(ROLLBACK_PEER_MAGIC, 1, 0, -1, {1, 0}, -1, 0, -1);
    send(remote, good);
    send(other, good);
    send(remote, std::vector<uint8_t>(good.begin(), good.begin() + 10));
    send(remote, std::vector<uint8_t>(good.begin(), good.end() - 1));
    send(remote, RollbackPeerBackend::Encode(ROLLBACK_PEER_MAGIC, 1, 1, -1, std::vector<uint8_t>(31, 7), -1, 0, -1));
    // Player 0 is the backend's own number, so this counts as wrongPeer though it comes from the
    // right port.
    send(remote, RollbackPeerBackend::Encode(ROLLBACK_PEER_MAGIC, 0, 2, -1, {1, 0}, -1, 0, -1));
    // A wrong magic number is also counted under wrongPeer, not malformed, which makes that count
    // 2.
    send(remote, RollbackPeerBackend::Encode(0x1234, 1, 3, -1, {1, 0}, -1, 0, -1));
    // Gives the datagrams time to reach the backend's socket, because the single DoPoll below has
    // to take in all seven.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    backend.DoPoll();
    const RollbackPeerCounts& c = backend.Counts();
    // The four counts add up to the seven datagrams sent, 1 + 1 + 3 + 2, so each one lands in
    // exactly one of them.
    EXPECT_EQ(c.accepted, 1);
    EXPECT_EQ(c.foreign, 1);
    EXPECT_EQ(c.malformed, 3) << "two truncated, one with 31 input bytes";
    EXPECT_EQ(c.wrongPeer, 2);
    close(remote);
    close(other);
}
} // namespace
