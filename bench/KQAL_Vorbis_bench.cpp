// Vorbis decoding cost: a 60-s stereo 44.1 kHz file decoded through VorbisMemoryStream::Decode into
// 16384-byte blocks (as the decoder workers do), beside a plain loop of ov_read into one buffer until
// the end. Prints MB/s of PCM and the time ratio (aim: at most 1.1). Then 32 looping streamed voices
// play on the manual device at real-time pace for 10 s, and the passes in which a playing stream had
// run dry (its source stopped or had no buffer) are counted (expected: 0).
#include <benchmark/benchmark.h>

#include "AudioEngineState.h"
#include "Audio_Main.h"
#include "Audio_Sound.h"
#include "BenchRatio.h"
#include "KQAL.h"
#include "KQOpenAL/ALinternal.h"
#include "KQOpenAL/KQOpenAL.h"
#include "VorbisStream.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int kVorbisBenchRate = 44100;
constexpr int kVorbisBenchSeconds = 60;

std::string VorbisBenchPath()
{
    return std::string(QF_BENCH_TMP_DIR) + "/vorbis_bench_" + std::to_string(getpid()) + ".ogg";
}

// The 60-s file: a few tones that move, encoded by the reference encoder's tool.
const std::vector<uint8_t>& VorbisBenchFile()
{
    static const std::vector<uint8_t> bytes = [] {
        const int64_t frames = int64_t{kVorbisBenchRate} * kVorbisBenchSeconds;
        std::vector<int16_t> pcm(static_cast<size_t>(frames * 2));
        for (int64_t f = 0; f < frames; ++f)
        {
            const double t = static_cast<double>(f) / kVorbisBenchRate;
            const double a = std::sin(2 * M_PI * (220.0 + 20.0 * std::sin(t)) * t);
            const double b = std::sin(2 * M_PI * 660.0 * t) * std::sin(2 * M_PI * 0.5 * t);
            pcm[static_cast<size_t>(f * 2)] = static_cast<int16_t>(9000 * a + 4000 * b);
            pcm[static_cast<size_t>(f * 2 + 1)] = static_cast<int16_t>(9000 * b + 4000 * a);
        }
        const std::string path = VorbisBenchPath();
        const std::string raw = path + ".raw";
        {
            std::ofstream out(raw, std::ios::binary);
            out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
        }
        const std::string command = std::string("'") + QF_OGG_ENCODE_PATH + "' '" + raw + "' '" + path + "' 2 44100";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "vorbis bench: the encoder failed\n");
        std::remove(raw.c_str());
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void BM_VorbisMemoryStream(benchmark::State& state)
{
    const std::vector<uint8_t>& file = VorbisBenchFile();
    std::vector<uint8_t> memory(16384);
    // One block used over and over, as a queue's blocks are.
    DecodeBlock block;
    block.data = memory.data();
    block.capacity = memory.size();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        VorbisMemoryStream stream(file.data(), static_cast<int64_t>(file.size()));
        stream.Open();
        while (stream.GetState() == StreamState_Open)
        {
            block.Clear();
            stream.Decode(&block);
            bytes += static_cast<int64_t>(block.filled);
        }
        benchmark::DoNotOptimize(memory.data());
        stream.Close();
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(bytes);
}

// The peer: the decoder driven directly, one read after the other into one buffer.
struct PlainImage
{
    const uint8_t* data;
    size_t size;
    size_t at;
};
size_t PlainRead(void* out, size_t size, size_t count, void* user)
{
    auto* image = static_cast<PlainImage*>(user);
    const size_t n = std::min(size * count, image->size - image->at);
    memcpy(out, image->data + image->at, n);
    image->at += n;
    return n;
}
int PlainSeek(void* user, ogg_int64_t offset, int whence)
{
    auto* image = static_cast<PlainImage*>(user);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(image->at) : static_cast<int64_t>(image->size);
    const int64_t to = base + offset;
    if (to < 0 || to > static_cast<int64_t>(image->size)) return -1;
    image->at = static_cast<size_t>(to);
    return 0;
}
int PlainClose(void*)
{
    return 0;
}
long PlainTell(void* user)
{
    return static_cast<long>(static_cast<PlainImage*>(user)->at);
}

void BM_PlainTremorLoop(benchmark::State& state)
{
    const std::vector<uint8_t>& file = VorbisBenchFile();
    std::vector<uint8_t> out(static_cast<size_t>(kVorbisBenchRate) * kVorbisBenchSeconds * 4 + 65536);
    int64_t bytes = 0;
    for (auto _ : state)
    {
        PlainImage image{file.data(), file.size(), 0};
        OggVorbis_File decoder;
        if (ov_open_callbacks(&image, &decoder, nullptr, 0, {PlainRead, PlainSeek, PlainClose, PlainTell}) != 0)
        {
            state.SkipWithError("open failed");
            return;
        }
        size_t at = 0;
        for (;;)
        {
            const long r = ov_read(&decoder, reinterpret_cast<char*>(out.data() + at), static_cast<int>(std::min<size_t>(out.size() - at, 1 << 20)), nullptr);
            if (r <= 0) break;
            at += static_cast<size_t>(r);
        }
        bytes += static_cast<int64_t>(at);
        benchmark::DoNotOptimize(out.data());
        ov_clear(&decoder);
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(bytes);
}

BENCHMARK(BM_VorbisMemoryStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTremorLoop)->Unit(benchmark::kMillisecond);

void QuietVorbisBenchLog(int, const char*, ...) {}

// 32 looping streamed voices for 10 s of real time: one 768-frame pass of the manual device and
// one library tick every 16 ms. A looping stream never ends, so a voice that stops ran dry.
void RunStreamedVoices(const std::string& path)
{
    static const KQAL_Logger quiet = {QuietVorbisBenchLog};
    KQAL_SetLogger(&quiet);
    setenv("QF_AUDIO_DEVICE", "manual", 1);
    KQAL_Init();
    int32_t stream = -1;
    KQAL_StreamCreate(path.c_str(), &stream);
    std::vector<int32_t> ids;
    for (int i = 0; i < 32; ++i)
    {
        AudioPlayParams params;
        params.soundId = stream;
        params.loop = true;
        params.offset = 1.7 * i;
        int32_t id = -1;
        KQAL_AudioPlay(&params, &id);
        ids.push_back(id);
    }
    ALCdevice* device = kqalcGetContextsDevice(kqalcGetCurrentContext());
    std::vector<float> out(768 * 2);
    int dryPasses = 0;
    int passes = 0;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    {
        next += std::chrono::milliseconds(16);
        std::this_thread::sleep_until(next);
        kqalcRenderManual(device, out.data(), 768);
        KQAL_Tick();
        ++passes;
        bool dry = false;
        ALCcontext* context = kqalcGetCurrentContext();
        {
            AudioLock lock(context->mutex);
            for (const ALsource* source : context->sources)
                if (source->sourceType == AL_STREAMING && source->state == AL_PLAYING && source->current == nullptr) dry = true;
        }
        if (passes > 3)
            for (int32_t id : ids)
            {
                bool playing = false;
                KQAL_AudioIsPlaying(id, &playing);
                if (!playing) dry = true;
            }
        dryPasses += dry ? 1 : 0;
    }
    std::printf("\n32 streamed voices, 10 s at real-time pace: %d passes, %d with a playing stream run dry (expected 0)\n",
                passes, dryPasses);
    KQAL_Quit();
    KQAL_SetLogger(nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    // With repetitions the medians stand for the runs.
    const auto nsPerByte = [&](const std::string& name) {
        const double median = reporter.NsPerItem(name + "_median");
        return median > 0 ? median : reporter.NsPerItem(name);
    };
    const double ours = nsPerByte("BM_VorbisMemoryStream");
    const double plain = nsPerByte("BM_PlainTremorLoop");
    if (ours > 0 && plain > 0)
        std::printf("\nPCM decoded: blocks of 16384 bytes %.1f MB/s, plain ov_read loop %.1f MB/s; time ratio %.3f (aim: at most 1.1)\n",
                    1e3 / ours, 1e3 / plain, ours / plain);
    VorbisBenchFile();
    RunStreamedVoices(VorbisBenchPath());
    std::remove(VorbisBenchPath().c_str());
    return 0;
}
