// The CPU time of the calling thread, and the CPU seconds one frame of work takes (one warm-up
// frame first, then the mean over `frames`), for the benchmarks that time a side against a peer.
#pragma once

#include <time.h>

#include <cstdint>

inline double Bench_ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename Frame> double Bench_CpuSecondsPerFrame(Frame frame, int32_t frames)
{
    frame(); // warm: the buffers grown
    const double start = Bench_ThreadSeconds();
    for (int32_t i = 0; i < frames; ++i)
        frame();
    return (Bench_ThreadSeconds() - start) / frames;
}
