// Buffers against their peers on the same bytes: buffer_compress / buffer_decompress against
// zlib's compress2 / uncompress on 16 MB of mixed data, CRC-32 against zlib's crc32, MD5 and SHA-1
// against OpenSSL's; then typed writes and reads per element type. Prints MB/s and the engine/peer
// time ratio of each pair (below 1: the engine is faster).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_String.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"

namespace
{
// Equals 16,777,216 bytes, so the summary in main, which divides by 1e6, counts one pass as about
// 16.8 MB.
constexpr int32_t kBenchBytes = 16 << 20;

// 16 MB of mixed data: runs of text, repeated records, small numbers and random bytes.
const std::vector<uint8_t>& BenchData()
{
    // Built once, on the first call. The seed is fixed and the output of mt19937 is set by the C++
    // standard, so every run of the program measures the same bytes.
    static const std::vector<uint8_t> data = []
    {
        std::vector<uint8_t> d(kBenchBytes);
        std::mt19937 random(7);
        const char* words[] = {"player ", "score ", "level ", "enemy ", "x=", "y=", "\n"};
        size_t i = 0;
        while (i < d.size())
        {
            const uint32_t kind = random() % 4;
            // A run is 16 to 255 bytes long and keeps one kind throughout.
            const size_t run = 16 + random() % 240;
            // The second condition cuts the last run off at the end of the vector.
            for (size_t k = 0; k < run && i < d.size(); ++k, ++i)
            {
                switch (kind)
                {
                    case 0:
                        // The word changes every 7 bytes and only its first two characters are
                        // used: i = 15 gives word 2, "level ", and character 1, 'e'. For "\n"
                        // index 1 is the terminator, so a word added here needs at least one
                        // character.
                        d[i] = static_cast<uint8_t>(words[(i / 7) % 7][i % 2]);
                        break;
                    case 1:
                        // k restarts with each run, so every such run opens at the start of the
                        // 12-byte record 0 to 11.
                        d[i] = static_cast<uint8_t>(k % 12);
                        break;
                    case 2:
                        d[i] = static_cast<uint8_t>(random() % 16);
                        break;
                    default:
                        d[i] = static_cast<uint8_t>(random());
                        break;
                }
            }
        }
        return d;
    }();
    return data;
}

// A fixed buffer holding the data, all of it used.
IBuffer* BenchBuffer()
{
    static IBuffer* buffer = []
    {
        auto* b = new IBuffer(kBenchBytes, buffer_fixed, 1);
        std::memcpy(b->m_data, BenchData().data(), BenchData().size());
        // memcpy fills m_data without touching the buffer's own bookkeeping, so the used size has
        // to be set by hand.
        b->m_usedSize = b->m_size;
        return b;
    }();
    return buffer;
}

// The data packed by zlib, not by the engine, so that both decompress benchmarks unpack the very
// same stream.
std::vector<uint8_t>& BenchPacked()
{
    static std::vector<uint8_t> packed = []
    {
        // compress2 takes the capacity in `length` and writes the packed size back into it; the
        // vector is then trimmed to that size.
        uLongf length = compressBound(kBenchBytes);
        std::vector<uint8_t> p(length);
        compress2(p.data(), &length, BenchData().data(), kBenchBytes, Z_DEFAULT_COMPRESSION);
        p.resize(length);
        return p;
    }();
    return packed;
}

// The pairs run five times each and count their fastest run: the machine may be busy, and load
// only ever slows a run down.
void BenchPair(benchmark::internal::Benchmark* b)
{
    // The name "min" must match the one BufferBenchReporter::ReportRuns looks for. The library
    // applies the statistic to counters too, where the smallest bytes_per_second belongs to the
    // slowest run; main therefore works out the pairs' MB/s from the times.
    b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void Engine_Compress(benchmark::State& state)
{
    for (auto _ : state)
    {
        int32_t length = 0;
        uint8_t* block = BenchBuffer()->Compress(0, -1, &length);
        benchmark::DoNotOptimize(block);
        // Each pass gets a block of its own and frees it inside the timed loop, so that cost is
        // part of the engine's time; the peer reuses one vector.
        MEM_FREE(block);
    }
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}
BENCHMARK(Engine_Compress)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

void Peer_Compress(benchmark::State& state)
{
    std::vector<uint8_t> out(compressBound(kBenchBytes));
    for (auto _ : state)
    {
        // Reset on every pass, because compress2 replaces the capacity with the packed size.
        uLongf length = out.size();
        compress2(out.data(), &length, BenchData().data(), kBenchBytes, Z_DEFAULT_COMPRESSION);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}
BENCHMARK(Peer_Compress)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

void Engine_Decompress(benchmark::State& state)
{
    IBuffer packed(BenchPacked().data(), static_cast<int32_t>(BenchPacked().size()), buffer_fixed, 1, false);
    packed.m_usedSize = packed.m_size;
    for (auto _ : state)
    {
        int32_t length = 0;
        uint8_t* block = packed.Decompress(&length);
        benchmark::DoNotOptimize(block);
        MEM_FREE(block);
    }
    // Counts the unpacked bytes, not the packed input, which puts this rate on the same base as
    // the compress one.
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}
BENCHMARK(Engine_Decompress)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

void Peer_Decompress(benchmark::State& state)
{
    std::vector<uint8_t> out(kBenchBytes);
    for (auto _ : state)
    {
        uLongf length = out.size();
        uncompress(out.data(), &length, BenchPacked().data(), static_cast<uLong>(BenchPacked().size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}
BENCHMARK(Peer_Decompress)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

void Engine_CRC32(benchmark::State& state)
{
    RValue out;
    for (auto _ : state)
    {
        BenchBuffer()->CRC32(&out, 0, -1);
        benchmark::DoNotOptimize(out.val);
    }
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}
BENCHMARK(Engine_CRC32)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

void Peer_CRC32(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, BenchData().data(), kBenchBytes));
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}
BENCHMARK(Peer_CRC32)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

void Engine_MD5(benchmark::State& state)
{
    RValue out;
    for (auto _ : state)
    {
        BenchBuffer()->MD5(&out, 0, -1);
        benchmark::DoNotOptimize(out.pString);
    }
    // The digest is a string held by `out`, unlike the plain number CRC32 leaves, so it is let go
    // once the loop is over.
    out.Clear();
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}
BENCHMARK(Engine_MD5)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

void BenchEvpDigest(benchmark::State& state, const EVP_MD* md)
{
    // Large enough for any digest OpenSSL offers, so one helper serves MD5 (16 bytes) and SHA-1
    // (20 bytes).
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state)
    {
        EVP_Digest(BenchData().data(), kBenchBytes, digest, &length, md, nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}

void Peer_MD5(benchmark::State& state)
{
    BenchEvpDigest(state, EVP_md5());
}
BENCHMARK(Peer_MD5)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

void Engine_SHA1(benchmark::State& state)
{
    RValue out;
    for (auto _ : state)
    {
        BenchBuffer()->SHA1(&out, 0, -1);
        benchmark::DoNotOptimize(out.pString);
    }
    out.Clear();
    state.SetBytesProcessed(state.iterations() * kBenchBytes);
}
BENCHMARK(Engine_SHA1)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

void Peer_SHA1(benchmark::State& state)
{
    BenchEvpDigest(state, EVP_sha1());
}
BENCHMARK(Peer_SHA1)->Unit(benchmark::kMillisecond)->Apply(BenchPair);

// One element type written 1 Mi times into a grow buffer, then read back.
void Typed_WriteRead(benchmark::State& state)
{
    const int32_t type = static_cast<int32_t>(state.range(0));
    constexpr int32_t kElements = 1 << 20;
    // 113.25 is exact in binary, and its whole part would fit even a signed 8-bit element.
    RValue value = RValue::MakeReal(113.25);
    if (type == eBuffer_String || type == eBuffer_Text) RValue_SetString(&value, "element");
    int64_t bytes = 0;
    for (auto _ : state)
    {
        // A new buffer of size 0 on each pass, so the cost of growing it is measured along with
        // the writes.
        IBuffer b(0, buffer_grow, 1);
        for (int32_t i = 0; i < kElements; ++i)
            b.Write(type, &value);
        // The writes leave the position behind the last element; reading has to begin at the
        // first.
        b.Seek(0, 0);
        RValue out;
        for (int32_t i = 0; i < kElements; ++i)
            b.Read(type, &out);
        out.Clear();
        // Taken from the buffer because the bytes per element depend on the type.
        bytes += b.m_usedSize;
    }
    value.Clear();
    // Doubled because each byte is written once and read once.
    state.SetBytesProcessed(bytes * 2);
    state.SetItemsProcessed(state.iterations() * kElements * 2);
}
// Yields the runs "Typed_WriteRead/1" to "Typed_WriteRead/13", the names main looks up.
BENCHMARK(Typed_WriteRead)->DenseRange(1, 13)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's result under its plain name while the console output goes on as usual.
// The maps fill during RunSpecifiedBenchmarks, and main reads them afterwards.
class BufferBenchReporter : public benchmark::ConsoleReporter
{
  public:
    // Holds the time per iteration in the benchmark's own unit, which is milliseconds for all
    // those registered here.
    std::map<std::string, double> seconds;
    std::map<std::string, double> bytesPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            // Drops the mean, median and other aggregates of the pairs; the typed runs have no
            // repetitions and pass as plain iterations.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min") continue;
            std::string name = run.run_name.str();
            // "Engine_MD5/repeats:5" becomes "Engine_MD5". Without the suffix find returns npos
            // and substr keeps the whole name.
            name = name.substr(0, name.find("/repeats:"));
            seconds[name] = run.GetAdjustedRealTime();
            auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) bytesPerSecond[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    // Comes before the benchmarks run, since the shared engine buffer is only allocated when one
    // of them first asks for it.
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    BufferBenchReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nMB/s, and engine time / peer time (below 1: the engine is faster):\n");
    for (const char* name : {"Compress", "Decompress", "CRC32", "MD5", "SHA1"})
    {
        const double engine = reporter.seconds["Engine_" + std::string(name)];
        const double peer = reporter.seconds["Peer_" + std::string(name)];
        // A benchmark left out by a filter reads as 0 from the map, so its pair is skipped and
        // nothing is divided by zero.
        if (engine <= 0 || peer <= 0) continue;
        // Times are in milliseconds per pass over the data.
        const double megabytes = kBenchBytes / 1e6;
        const bool digest = std::string(name) == "MD5" || std::string(name) == "SHA1";
        // With 8 ms for the engine and 10 ms for the peer this prints about 2097 and 1678 MB/s and
        // a ratio of 0.80. The aim is only printed and does not affect the exit status.
        std::printf("  %-12s engine %8.1f MB/s  peer %8.1f MB/s  ratio %.2f%s\n", name, megabytes / (engine / 1e3),
                    megabytes / (peer / 1e3), engine / peer, digest ? " (aim <= 1.5)" : "");
    }
    std::printf("Typed write + read, MB/s per element type:\n");
    for (int type = 1; type <= 13; ++type)
    {
        const std::string name = "Typed_WriteRead/" + std::to_string(type);
        // Types that did not run get no line.
        if (reporter.bytesPerSecond.count(name) != 0)
            std::printf("  type %2d %8.1f MB/s\n", type, reporter.bytesPerSecond[name] / 1e6);
    }
    return 0;
}
