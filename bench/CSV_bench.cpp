// Support_LoadCSV of a generated 10 MB file of 100,000 rows against reading the same file's bytes
// from the save area, in the same run. Prints both times per file and the ratio (the aim: at or
// below 3), the floor of what the load's result costs (the bytes read, then the same grid cells and
// string records written by a plain loop over the cells split beforehand) beside it, and the time
// destroying such a grid takes (its strings released).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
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
constexpr int32_t kCsvColumns = 10;

// The cells of the file as a load reads them (quotes taken off), one after another, and their lengths.
struct CsvBenchCells
{
    std::string text;
    std::vector<uint32_t> lengths;
};
CsvBenchCells g_cells;

// 100,000 rows of ten cells, about 100 bytes a row; every tenth row has a quoted cell with a comma.
// Its cells go to `cells`.
std::string CsvBenchText(CsvBenchCells* cells)
{
    std::string text;
    text.reserve(10'500'000);
    cells->text.reserve(9'000'000);
    char cell[32];
    for (int32_t row = 0; row < kCsvRows; ++row)
    {
        for (int32_t column = 0; column < kCsvColumns; ++column)
        {
            if (column > 0) text += ',';
            const char* read = cell;
            if (row % 10 == 0 && column == 3)
            {
                text += "\"q,\"\"x\"\"\"";
                read = "q,\"x\"";
            }
            else
            {
                std::snprintf(cell, sizeof cell, "%08d", row * 10 + column);
                text += cell;
            }
            cells->text += read;
            cells->lengths.push_back(static_cast<uint32_t>(std::strlen(read)));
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

// The floor of a load: the file's bytes read as the load reads them, then what its result must
// hold written by the plainest loop over the cells split beforehand: a 16-byte grid cell per cell,
// and a string record each (16 bytes, the text and its terminator, rounded to 8) cut from 16 KB
// memory-manager blocks, as the load's string batch cuts them.
void WriteCellsFloor(benchmark::State& state)
{
    constexpr size_t kBlockBytes = 16384;
    const size_t count = g_cells.lengths.size();
    std::vector<char*> blocks;
    for (auto _ : state)
    {
        int32_t length = 0;
        uint8_t* bytes = LoadSave_ReadSaveFile("bench.csv", &length);
        auto* cells = static_cast<RValue*>(MEM_ALLOC(count * sizeof(RValue)));
        const char* from = g_cells.text.data();
        char* next = nullptr;
        char* end = nullptr;
        for (size_t k = 0; k < count; ++k)
        {
            const size_t n = g_cells.lengths[k];
            const size_t size = (sizeof(QFLString) + n + 1 + 7) & ~size_t{7};
            if (size > static_cast<size_t>(end - next))
            {
                char* block = static_cast<char*>(MEM_ALLOC(kBlockBytes));
                blocks.push_back(block);
                next = block + 16;
                end = block + kBlockBytes;
            }
            auto* record = reinterpret_cast<QFLString*>(next);
            next += size;
            char* copy = reinterpret_cast<char*>(record + 1);
            std::memcpy(copy, from, n);
            copy[n] = 0;
            from += n;
            record->text = copy;
            record->refCount = 1;
            record->length = static_cast<uint32_t>(n) | QFLSTRING_CONSTANT;
            cells[k].pString = record;
            cells[k].flags = 0;
            cells[k].kind = VALUE_STRING;
        }
        benchmark::DoNotOptimize(cells);
        MEM_FREE(bytes);
        state.PauseTiming();
        for (char* block : blocks)
            MEM_FREE(block);
        blocks.clear();
        MEM_FREE(cells);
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
BENCHMARK(WriteCellsFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(DestroyGrid)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    char folder[] = "/tmp/qf_csv_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    host::Folders_Set(host::Folder::Save, folder);
    const std::string text = CsvBenchText(&g_cells);
    std::ofstream(std::string(folder) + "/bench.csv", std::ios::binary) << text;
    std::printf("file: %zu bytes, %d rows\n", text.size(), kCsvRows);

    ItemsPerSecondReporter reporter;
    const bool ran = Bench_RunAll(argc, argv, reporter);
    std::filesystem::remove_all(folder);
    if (!ran) return 1;
    const double read = reporter.NsPerItem("ReadBytes") / 1e6;
    const double load = reporter.NsPerItem("LoadCSV") / 1e6;
    const double floor = reporter.NsPerItem("WriteCellsFloor") / 1e6;
    const double destroy = reporter.NsPerItem("DestroyGrid") / 1e6;
    if (read > 0 && load > 0)
        std::printf("\nSupport_LoadCSV %.2f ms per file, reading the bytes %.2f ms per file, ratio %.2f (aim <= 3)\n",
                    load, read, load / read);
    if (read > 0 && floor > 0)
        std::printf(
            "floor: the bytes read and the same cells and string records written by a plain loop %.2f ms "
            "per file, ratio %.2f to reading the bytes\n",
            floor, floor / read);
    if (load > 0 && floor > 0) std::printf("the load takes %.2f times its floor\n", load / floor);
    if (destroy > 0) std::printf("destroying the grid %.2f ms per file\n", destroy);
    return 0;
}
