#include "Support/Support_CSV.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "IO/LoadSave_Files.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"

namespace
{
inline bool CsvIsBreak(char c)
{
    return c == '\n' || c == '\r';
}

// Bytes of `word` equal to `byte` get their high bit set (exactly: no false positives).
inline uint64_t CsvMatchBytes(uint64_t word, char byte)
{
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t x = word ^ (0x0101010101010101ull * static_cast<uint8_t>(byte));
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The position of the first quote at or after `from` (and, outside quotes, of the first line break
// too), or `length` when there is none. Eight bytes are tested at a time.
int64_t CsvNextSpecial(const char* text, int64_t from, int64_t length, bool quoted)
{
    if (quoted)
    {
        const void* at = from < length ? std::memchr(text + from, '"', static_cast<size_t>(length - from)) : nullptr;
        return at != nullptr ? static_cast<const char*>(at) - text : length;
    }
    int64_t i = from;
    for (; i + 8 <= length; i += 8)
    {
        uint64_t word;
        std::memcpy(&word, text + i, sizeof word);
        const uint64_t hits = CsvMatchBytes(word, '"') | CsvMatchBytes(word, '\n') | CsvMatchBytes(word, '\r');
        if (hits != 0)
        {
            if constexpr (std::endian::native == std::endian::little)
                return i + std::countr_zero(hits) / 8;
            else
                return i + std::countl_zero(hits) / 8;
        }
    }
    for (; i < length; ++i)
        if (text[i] == '"' || CsvIsBreak(text[i])) return i;
    return length;
}

// Calls visit(start, length) for every row (a non-empty line) of the text, in order; visit returns
// false to stop. Breaks inside quotes belong to their line.
template <typename Visit> void CsvForEachRow(const char* text, int64_t length, Visit visit)
{
    bool quoted = false;
    int64_t start = 0;
    for (int64_t i = 0;;)
    {
        i = CsvNextSpecial(text, i, length, quoted);
        if (i == length)
        {
            if (i > start) visit(start, i - start);
            return;
        }
        if (text[i] == '"')
            quoted = !quoted; // a doubled quote toggles twice and stays inside
        else
        {
            if (i > start && !visit(start, i - start)) return;
            start = i + 1;
        }
        ++i;
    }
}

// The commas outside quotes of one line, plus one.
int32_t CsvCellCount(const char* line, int64_t length)
{
    int32_t cells = 1;
    bool quoted = false;
    for (int64_t i = 0; i < length; ++i)
    {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ',' && !quoted)
            ++cells;
    }
    return cells;
}
} // namespace

void Support_CountCSV(const char* text, int64_t textLength, int32_t* rows, int32_t* columns)
{
    *rows = 0;
    *columns = 0;
    if (text == nullptr) return;
    int64_t count = 0;
    CsvForEachRow(text, textLength, [&](int64_t start, int64_t length) {
        if (count == 0) *columns = CsvCellCount(text + start, length);
        ++count;
        return count < INT32_MAX;
    });
    *rows = static_cast<int32_t>(count);
}

char** Support_SplitCSVLines(char* text, int32_t lineCount, int64_t textLength)
{
    if (text == nullptr || textLength <= 0 || text[0] == '\0' || lineCount < 1) return nullptr;
    char** lines = static_cast<char**>(MEM_ALLOC(static_cast<size_t>(lineCount) * sizeof(char*)));
    if (lines == nullptr) return nullptr;
    int32_t recorded = 0;
    CsvForEachRow(text, textLength, [&](int64_t start, int64_t length) {
        lines[recorded++] = text + start;
        if (start + length < textLength) text[start + length] = '\0';
        return recorded < lineCount;
    });
    for (int32_t i = recorded; i < lineCount; ++i)
        lines[i] = nullptr;
    return lines;
}

bool Support_FillGridFromCSV(char** lines, int32_t lineCount, int32_t gridIndex)
{
    CDsGrid* grid = DsTable_Get(&g_DsGridTable, gridIndex);
    if (grid == nullptr) return false;
    std::string cell;
    for (int32_t row = 0; row < lineCount && row < grid->m_height; ++row)
    {
        const char* at = lines[row];
        if (at == nullptr) break;
        for (int32_t column = 0; column < grid->m_width; ++column)
        {
            // A piece without quotes is taken as it stands; one with quotes is unquoted into `cell`.
            const char* start = at;
            while (*at != '\0' && *at != ',' && *at != '"')
                ++at;
            const char* text = start;
            int64_t length = at - start;
            if (*at == '"')
            {
                cell.assign(start, static_cast<size_t>(length));
                bool quoted = false;
                for (; *at != '\0' && (quoted || *at != ','); ++at)
                {
                    if (*at != '"')
                        cell.push_back(*at);
                    else if (quoted && at[1] == '"')
                    {
                        cell.push_back('"');
                        ++at;
                    }
                    else
                        quoted = !quoted;
                }
                text = cell.data();
                length = static_cast<int64_t>(cell.size());
            }
            RValue* slot = grid->Cell(column, row);
            if ((slot->kind & KIND_MASK) == VALUE_REAL)
                RValue_SetStringLength(slot, text, length); // a number holds nothing to release
            else
            {
                RValue value;
                RValue_SetStringLength(&value, text, length);
                DsGrid_Set(gridIndex, column, row, &value);
            }
            if (*at == '\0') break;
            ++at; // the comma
        }
    }
    return true;
}

int32_t Support_LoadCSV(const char* name)
{
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &length);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &length);
    if (bytes == nullptr) return -1;
    char* text = reinterpret_cast<char*>(bytes);
    int32_t rows = 0;
    int32_t columns = 0;
    Support_CountCSV(text, length, &rows, &columns);
    int32_t grid = -1;
    if (rows > 0)
    {
        char** lines = Support_SplitCSVLines(text, rows, length);
        if (lines != nullptr)
        {
            grid = DsGrid_CreateSlot(columns, rows);
            if (grid >= 0 && !Support_FillGridFromCSV(lines, rows, grid))
            {
                delete g_DsGridTable.items[grid];
                DsTable_Free(&g_DsGridTable, grid);
                grid = -1;
            }
            MEM_FREE(lines);
        }
    }
    MEM_FREE(bytes);
    return grid;
}
