// zip_save of 200 files of 64 KB from the save area, frames (the asynchronous phase and the
// main-thread jobs) driven back to back until its event, against libzip alone reading the same files,
// building the archive in memory and writing it, in the same run. Prints both times per archive and
// the ratio (the aim: at or below 1.5).
#include <benchmark/benchmark.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Function/Function_File.h"
#include "Networking/Networking.h"
#include "Platform/JobManager.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Async.h"
#include "host/Folders.h"

namespace
{
constexpr int32_t kZipFiles = 200;
constexpr size_t kZipFileBytes = 64 * 1024;
std::string g_zipBenchFolder;

// Both sides use this name for the file on disk and for the entry in the archive.
std::string ZipBenchName(int32_t i)
{
    return "f" + std::to_string(i) + ".bin";
}

// Bytes that compress somewhat, as game data does: runs of a pattern with a varying byte.
std::string ZipBenchBytes(int32_t seed)
{
    std::string bytes(kZipFileBytes, '\0');
    // A shift-and-xor generator would stay at zero forever if it started there; none of the seeds
    // used here gives zero. The fixed start makes file `i` the same in every run.
    uint32_t state = 2463534242u + static_cast<uint32_t>(seed);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // In each block of 64 bytes the first 32 are letters from 'a' to 'g' and the other 32 are
        // generator bytes. Since 64 isn't a multiple of 7 the letters shift: the first block
        // starts with 'a', the next with 'b'.
        bytes[i] = static_cast<char>((i % 64 < 32) ? 'a' + (i % 7) : state & 0xFF);
    }
    return bytes;
}

RValue ZipBenchCall(const char* name, std::vector<RValue> args)
{
    int32_t id = -1;
    Code_Function_Find(name, &id);
    RValue result;
    Code_Function_Call(id, &result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    return result;
}

RValue ZipBenchString(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}

bool g_zipBenchEvent = false;
void ZipBenchObserve(int32_t, int32_t kind)
{
    if (kind == 72) g_zipBenchEvent = true;
}

void EngineZipSave(benchmark::State& state)
{
    // The list of files is built once, outside the timing; each iteration saves the same zip
    // again.
    RValue zip = ZipBenchCall("zip_create", {});
    for (int32_t i = 0; i < kZipFiles; ++i)
        ZipBenchCall("zip_add_file", {zip, ZipBenchString(ZipBenchName(i).c_str()),
                                      ZipBenchString(ZipBenchName(i).c_str())});
    AsyncEvent_SetPostObserver(ZipBenchObserve);
    for (auto _ : state)
    {
        // Cleared before zip_save: clearing it afterwards could wipe out an event already posted,
        // and the loop below would wait forever.
        g_zipBenchEvent = false;
        if (ZipBenchCall("zip_save", {zip, ZipBenchString("engine.zip")}).val < 0)
        {
            // Leaves the loop at once, as a save that didn't start gives the wait below nothing to
            // end on.
            state.SkipWithError("no save");
            break;
        }
        // Turns without sleeping, so the time isn't rounded up to the length of a game frame.
        while (!g_zipBenchEvent)
        {
            Run_ProcessAsync();
            g_JobManager->RunMainThreadJobs(1000);
        }
    }
    AsyncEvent_SetPostObserver(nullptr);
    Run_ProcessAsync(); // delivers the last event
    state.SetItemsProcessed(state.iterations());
}

// libzip alone: the same files read, the archive built over a memory source, written to a file.
void LibzipSave(benchmark::State& state)
{
    const std::string out = g_zipBenchFolder + "/libzip.zip";
    for (auto _ : state)
    {
        // libzip gets pointers into these strings, not copies, and reads them only in zip_close,
        // so they must stay unchanged until then.
        std::vector<std::string> files(kZipFiles);
        for (int32_t i = 0; i < kZipFiles; ++i)
        {
            std::ifstream in(g_zipBenchFolder + "/" + ZipBenchName(i), std::ios::binary);
            files[static_cast<size_t>(i)].assign(std::istreambuf_iterator<char>(in), {});
        }
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_t* archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
        // zip_close gives up the archive's hold on the source. This extra reference keeps the
        // finished bytes readable afterwards, and zip_source_free below releases it.
        zip_source_keep(source);
        for (int32_t i = 0; i < kZipFiles; ++i)
        {
            const std::string& bytes = files[static_cast<size_t>(i)];
            zip_file_add(archive, ZipBenchName(i).c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0),
                         ZIP_FL_ENC_UTF_8);
        }
        // The entries are compressed and the archive is written into the memory source here, so
        // its size can only be asked for after this.
        zip_close(archive);
        zip_stat_t stat;
        zip_stat_init(&stat);
        zip_source_stat(source, &stat);
        std::vector<char> result(static_cast<size_t>(stat.size));
        zip_source_open(source);
        zip_source_read(source, result.data(), stat.size);
        zip_source_close(source);
        zip_source_free(source);
        zip_error_fini(&error);
        // The temporary stream closes at the end of the statement, so the file write is inside the
        // measured time.
        std::ofstream(out, std::ios::binary).write(result.data(), static_cast<std::streamsize>(result.size()));
    }
    state.SetItemsProcessed(state.iterations());
}

// Wall time, because work done on other threads wouldn't show in the main thread's CPU time. It
// also adds "/real_time" to the names, which main uses to look up the results.
BENCHMARK(EngineZipSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LibzipSave)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    char folder[] = "/tmp/qf_zip_bench.XXXXXX";
    // mkdtemp writes the final name into the array, so it can't be a string literal.
    if (mkdtemp(folder) == nullptr) return 1;
    g_zipBenchFolder = folder;
    // Points the engine's save area at the folder libzip reads from, so both sides pack the same
    // files.
    host::Folders_Set(host::Folder::Save, folder);
    for (int32_t i = 0; i < kZipFiles; ++i)
        std::ofstream(g_zipBenchFolder + "/" + ZipBenchName(i), std::ios::binary) << ZipBenchBytes(i);
    JobManager_Start();
    InitFileFunctions();
    std::printf("%d files of %zu bytes\n", kZipFiles, kZipFileBytes);

    ItemsPerSecondReporter reporter;
    // The result is kept, not acted on yet, so that the temporary folder is removed after a failed
    // run too.
    const bool ran = Bench_RunAll(argc, argv, reporter);
    Http_FreeAll();
    Buffer_FreeAll();
    std::filesystem::remove_all(folder);
    if (!ran) return 1;
    // One item is one archive, so nanoseconds per item divided by 1e6 are milliseconds per
    // archive.
    const double engine = reporter.NsPerItem("EngineZipSave/real_time") / 1e6;
    const double peer = reporter.NsPerItem("LibzipSave/real_time") / 1e6;
    if (engine > 0 && peer > 0)
        std::printf("\nzip_save %.2f ms per archive, libzip alone %.2f ms per archive, ratio %.2f (aim <= 1.5)\n",
                    engine, peer, engine / peer);
    return 0;
}
