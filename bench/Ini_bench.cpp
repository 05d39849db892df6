// INI files of 1,000 keys: reading one (IniFile over a named save-area file) and writing one
// (Serialise of a changed INI, which writes the file), against reading and writing the same bytes
// whole through the save-area file layer alone, in the same run. Prints the times per file and the
// ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchRatio.h"
#include "IO/IniFile.h"
#include "IO/LoadSave_Files.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "host/Folders.h"

namespace
{
// Keep this a multiple of 50: the section count is an integer division, so 1020 would still write
// 20 sections and 1,000 keys while the report said 1020.
constexpr int32_t kIniKeys = 1000;

// 20 sections of 50 keys, values of a few words.
std::string IniBenchText()
{
    std::string text;
    char line[128];
    for (int32_t s = 0; s < kIniKeys / 50; ++s)
    {
        std::snprintf(line, sizeof line, "[section_%02d]\r\n", s);
        text += line;
        for (int32_t k = 0; k < 50; ++k)
        {
            // The value carries a running number: key_025 of section_10, the key that the
            // benchmarks use, holds "value 525 of section 10".
            std::snprintf(line, sizeof line, "key_%03d=\"value %d of section %d\"\r\n", k, s * 50 + k, s);
            text += line;
        }
    }
    return text;
}

void IniRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Constructed inside the loop, so each iteration pays for loading and tearing down the
        // INI, plus one lookup.
        IniFile ini("bench.ini", false);
        benchmark::DoNotOptimize(ini.GetKey("section_10", "key_025"));
    }
    state.SetItemsProcessed(state.iterations());
}

void IniWrite(benchmark::State& state)
{
    // Loaded once, outside the timing; the loop measures the change and the writing.
    IniFile ini("bench.ini", false);
    for (auto _ : state)
    {
        ini.SetKey("section_10", "key_025", "changed");
        char* text = ini.Serialise(true);
        // The serialised text belongs to the caller and is freed in each pass.
        MEM_FREE(text);
    }
    state.SetItemsProcessed(state.iterations());
}

// Baseline for IniRead: the same file through the same layer with no parsing, including the
// release of the buffer.
void BytesRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        int32_t length = 0;
        uint8_t* bytes = LoadSave_ReadSaveFile("bench.ini", &length);
        benchmark::DoNotOptimize(bytes);
        MEM_FREE(bytes);
    }
    state.SetItemsProcessed(state.iterations());
}

void BytesWrite(benchmark::State& state)
{
    // Built before the loop so that only the write is timed. It goes to a file of its own and
    // leaves bench.ini alone.
    const std::string text = IniBenchText();
    for (auto _ : state)
        LoadSave_WriteFile("bench_copy.ini", reinterpret_cast<const uint8_t*>(text.data()),
                           static_cast<int32_t>(text.size()));
    state.SetItemsProcessed(state.iterations());
}

// Benchmarks run in the order of registration. Both reads come before IniWrite, which rewrites
// bench.ini, so they see the text that main wrote.
BENCHMARK(IniRead);
BENCHMARK(BytesRead);
BENCHMARK(IniWrite);
BENCHMARK(BytesWrite);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    // A writable array, because mkdtemp puts the generated name over the X characters in place.
    char folder[] = "/tmp/qf_ini_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    // Has to be set before the first write, or bench.ini would not land in the temporary folder.
    host::Folders_Set(host::Folder::Save, folder);
    const std::string text = IniBenchText();
    LoadSave_WriteFile("bench.ini", reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));

    ItemsPerSecondReporter reporter;
    const bool ran = Bench_RunAll(argc, argv, reporter);
    // Removed before the result is checked, so a failed run leaves no folder behind.
    std::filesystem::remove_all(folder);
    if (!ran) return 1;
    const double read = reporter.NsPerItem("IniRead"), bytesRead = reporter.NsPerItem("BytesRead");
    const double write = reporter.NsPerItem("IniWrite"), bytesWrite = reporter.NsPerItem("BytesWrite");
    // Times arrive in nanoseconds and are printed in microseconds. A baseline of 0 prints a ratio
    // of 0 instead of dividing by it.
    std::printf("INI of %d keys (%zu bytes): read %.1f us (file alone %.1f us, ratio %.2f, aim <= 2), write %.1f us "
                "(file alone %.1f us, ratio %.2f)\n",
                kIniKeys, text.size(), read / 1000, bytesRead / 1000, bytesRead > 0 ? read / bytesRead : 0.0,
                write / 1000, bytesWrite / 1000, bytesWrite > 0 ? write / bytesWrite : 0.0);
    return 0;
}
