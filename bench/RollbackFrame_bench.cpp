// The frame ring's Fletcher-32 checksum against zlib's adler32 over the same 64 KB state-like blob,
// in the same run. Prints both times per blob and the ratio (the aim: at most 2).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include <zlib.h>

#include "BenchRatio.h"
#include "multiplayer/lib/sync.h"

namespace
{
constexpr int32_t kBlobBytes = 64 * 1024;

const std::vector<uint8_t>& Blob()
{
    static const std::vector<uint8_t> blob = [] {
        std::vector<uint8_t> bytes(kBlobBytes);
        uint32_t x = 12345;
        for (uint8_t& b : bytes)
        {
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 16);
        }
        return bytes;
    }();
    return blob;
}

void Fletcher(benchmark::State& state)
{
    const std::vector<uint8_t>& blob = Blob();
    for (auto _ : state)
        benchmark::DoNotOptimize(Sync_Checksum(blob.data(), static_cast<int32_t>(blob.size())));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Fletcher);

void Adler32(benchmark::State& state)
{
    const std::vector<uint8_t>& blob = Blob();
    for (auto _ : state)
        benchmark::DoNotOptimize(adler32(1L, blob.data(), static_cast<uInt>(blob.size())));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Adler32);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    const double fletcher = reporter.NsPerItem("Fletcher") / 1e3;
    const double adler = reporter.NsPerItem("Adler32") / 1e3;
    std::printf("checksum of 64 KB: Fletcher-32 %.2f us, adler32 %.2f us, ratio %.2f (aim <= 2)\n", fletcher, adler,
                adler > 0 ? fletcher / adler : 0.0);
    return 0;
}
