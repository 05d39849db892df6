// Two rollback peers over UDP on 127.0.0.1, each in a process of its own forked from this one: the
// engine frame of a run whose datagrams are held back 4 frames (with the rollbacks and replays that
// brings) against the frame of a run without delay, the same inputs and length, both peers in each
// run. Prints µs per frame, rollbacks per frame and the ratio (the aim: at most 4).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchRatio.h"
#include "RollbackPeerGame.h"

namespace
{
constexpr int32_t kPeerFrames = 300;

int FreeUdpPort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t length = sizeof(a);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return 0;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    close(s);
    return ntohs(a.sin_port);
}

struct PeerFigures
{
    double seconds = 0;
    int32_t rollbacks = 0;
    int32_t status = 0;
};

// Plays one run: two forked peers; their time per run and rollbacks come back through pipes.
bool PlayRun(int32_t delay, PeerFigures figures[2])
{
    const int ports[2] = {FreeUdpPort(), FreeUdpPort()};
    pid_t pids[2];
    int pipes[2][2];
    for (int p = 0; p < 2; ++p)
    {
        if (pipe(pipes[p]) != 0) return false;
        pids[p] = fork();
        if (pids[p] == 0)
        {
            RollbackPeerConfig config;
            config.player = p;
            config.localPort = ports[p];
            config.remotePort = ports[1 - p];
            config.delay = delay;
            config.frames = kPeerFrames;
            for (int32_t f = 0; f < kPeerFrames; ++f)
                config.inputs.push_back({static_cast<uint8_t>(((f / (3 + p)) * (5 + 2 * p)) % 16), 0});
            RollbackPeerResult result;
            PeerFigures out;
            out.status = RollbackPeerGame_Run(config, -1, 30, &result);
            out.seconds = result.seconds;
            out.rollbacks = result.counts.rollbacks;
            if (write(pipes[p][1], &out, sizeof(out)) != static_cast<ssize_t>(sizeof(out))) _exit(1);
            _exit(0);
        }
        close(pipes[p][1]);
    }
    bool ok = true;
    for (int p = 0; p < 2; ++p)
    {
        ok &= read(pipes[p][0], &figures[p], sizeof(PeerFigures)) == static_cast<ssize_t>(sizeof(PeerFigures));
        close(pipes[p][0]);
        int status = 0;
        waitpid(pids[p], &status, 0);
        ok &= figures[p].status == 0;
    }
    return ok;
}

double g_rollbacksPerFrame[2] = {0, 0};

// Manual time: the slower peer's time from its first frame until both confirmed every frame.
void PeerFrames(benchmark::State& state)
{
    const int32_t delay = static_cast<int32_t>(state.range(0));
    int64_t frames = 0, rollbacks = 0;
    for (auto _ : state)
    {
        PeerFigures figures[2];
        if (!PlayRun(delay, figures))
        {
            state.SkipWithError("a peer failed");
            return;
        }
        state.SetIterationTime(std::max(figures[0].seconds, figures[1].seconds));
        frames += kPeerFrames;
        rollbacks += figures[0].rollbacks + figures[1].rollbacks;
    }
    g_rollbacksPerFrame[delay == 0 ? 0 : 1] = frames > 0 ? static_cast<double>(rollbacks) / (2.0 * frames) : 0;
    state.SetItemsProcessed(frames);
}
BENCHMARK(PeerFrames)->Arg(0)->Arg(4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double direct = reporter.NsPerItem("PeerFrames/0/iterations:3/manual_time") / 1e3;
    const double delayed = reporter.NsPerItem("PeerFrames/4/iterations:3/manual_time") / 1e3;
    std::printf("peer frame over 127.0.0.1 (%d frames): delay 0 %.1f us (%.3f rollbacks per frame), delay 4 %.1f us "
                "(%.3f rollbacks per frame), ratio %.2f (aim <= 4)\n",
                kPeerFrames, direct, g_rollbacksPerFrame[0], delayed, g_rollbacksPerFrame[1],
                direct > 0 ? delayed / direct : 0.0);
    return 0;
}
