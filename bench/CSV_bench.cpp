// Support_LoadCSV of a generated 10 MB file of 100,000 rows against reading the same file's bytes
// from the save area, in the same run. Prints both times per file and the ratio (the aim: at or
// below 3), and the time destroying such a grid takes (its strings released).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchRatio.h"
#include "IO/LoadSave_Files.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"
#include "Support/Support_CSV.h"
#include "host/Folders.h"

namespace
{
constexpr int32_t kCsvRows = 100000;

// 100,000 rows of ten cells, about 100 bytes a row; every tenth row has a quoted cell with a comma.
std::string CsvBenchText()
{
    std::string text;
    text.reserve(10'500'000);
    char cell[32];
    for (int32_t row = 0; row < kCsvRows; ++row)
    {
        for (int32_t column = 0; column < 10; ++column)
        {
            if (column > 0) text += ',';
            if (row % 10 == 0 && column == 3)
                text += "\"q,\"\"x\"\"\"";
            else
            {
                std::snprintf(cell, sizeof cell, "%08d", row * 10 + column);
                text += cell;
            }
        }
        text += "\r\n";
    }
    return text;
}

void ReadBytes(benchmark::State& state)
{
    for (auto _ : state)
    {
        int32_t length = 0;
        uint8_t* bytes = LoadSave_ReadSaveFile("bench.csv", &length);
        benchmark::DoNotOptimize(bytes);
        MEM_FREE(bytes);
    }
    state.SetItemsProcessed(state.iterations());
}

void LoadCSV(benchmark::State& state)
{
    for (auto _ : state)
    {
        const int32_t grid = Support_LoadCSV("bench.csv");
        if (grid < 0)
        {
            state.SkipWithError("no grid");
            break;
        }
        state.PauseTiming();
        delete g_DsGridTable.items[grid];
        DsTable_Free(&g_DsGridTable, grid);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

// Destroying the grid a load made: every cell's string released, then the grid.
void DestroyGrid(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const int32_t grid = Support_LoadCSV("bench.csv");
        state.ResumeTiming();
        if (grid < 0)
        {
            state.SkipWithError("no grid");
            break;
        }
        delete g_DsGridTable.items[grid];
        DsTable_Free(&g_DsGridTable, grid);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ReadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadCSV)->Unit(benchmark::kMillisecond);
BENCHMARK(DestroyGrid)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    char folder[] = "/tmp/qf_csv_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    host::Folders_Set(host::Folder::Save, folder);
    const std::string text = CsvBenchText();
    std::ofstream(std::string(folder) + "/bench.csv", std::ios::binary) << text;
    std::printf("file: %zu bytes, %d rows\n", text.size(), kCsvRows);

    ItemsPerSecondReporter reporter;
    const bool ran = Bench_RunAll(argc, argv, reporter);
    std::filesystem::remove_all(folder);
    if (!ran) return 1;
    const double read = reporter.NsPerItem("ReadBytes") / 1e6;
    const double load = reporter.NsPerItem("LoadCSV") / 1e6;
    const double destroy = reporter.NsPerItem("DestroyGrid") / 1e6;
    if (read > 0 && load > 0)
        std::printf("\nSupport_LoadCSV %.2f ms per file, reading the bytes %.2f ms per file, ratio %.2f (aim <= 3)\n",
                    load, read, load / read);
    if (destroy > 0) std::printf("destroying the grid %.2f ms per file\n", destroy);
    return 0;
}
