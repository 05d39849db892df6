// Feeds arbitrary text to the comma-separated reader: counting, splitting and filling a grid of the
// counted size never reach outside the text or the grid, and the count and the split find the same
// rows.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"
#include "Support/Support_CSV.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const int64_t length = static_cast<int64_t>(size);
    int32_t rows = 0;
    int32_t columns = 0;
    Support_CountCSV(text.data(), length, &rows, &columns);
    if (rows <= 0) return 0;
    if (columns < 1 || rows > length) __builtin_trap();
    // The count, made 64 bytes at a time, agrees with the split's walk of the rows: a line for every
    // row and none more.
    char** lines = Support_SplitCSVLines(text.data(), rows + 1, length);
    if (lines == nullptr) return 0;
    if (lines[rows - 1] == nullptr || lines[rows] != nullptr) __builtin_trap();
    const int32_t grid = DsGrid_CreateSlot(columns, rows);
    if (grid >= 0)
    {
        Support_FillGridFromCSV(lines, rows, grid);
        delete g_DsGridTable.items[grid];
        DsTable_Free(&g_DsGridTable, grid);
    }
    MEM_FREE(lines);
    return 0;
}
