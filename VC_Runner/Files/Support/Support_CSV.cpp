#include "Support/Support_CSV.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// too), or `length` when there is none. Sixteen bytes are tested at a time (eight without SSE2).
int64_t CsvNextSpecial(const char* text, int64_t from, int64_t length, bool quoted)
{
    if (quoted)
    {
        const void* at = from < length ? std::memchr(text + from, '"', static_cast<size_t>(length - from)) : nullptr;
        return at != nullptr ? static_cast<const char*>(at) - text : length;
    }
    int64_t i = from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; i + 16 <= length; i += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const int hits = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, cr)));
        if (hits != 0) return i + std::countr_zero(static_cast<unsigned>(hits));
    }
#endif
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

// The first ',', '"' or NUL in [at, end), or `end` when there is none. Sixteen bytes are tested at
// a time while they lie before `readable` (the end of the bytes that may be read).
const char* CsvNextCellMark(const char* at, const char* end, const char* readable)
{
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"'), zero = _mm_setzero_si128();
    for (; at < end && at + 16 <= readable; at += 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const int hits = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, quote)), _mm_cmpeq_epi8(v, zero)));
        if (hits != 0)
        {
            const char* mark = at + std::countr_zero(static_cast<unsigned>(hits));
            return mark < end ? mark : end;
        }
    }
    if (at >= end) return end;
#else
    (void)readable;
#endif
    while (at < end && *at != ',' && *at != '"' && *at != '\0')
        ++at;
    return at;
}

// Stores the cells of one row, [at, end) up to its first NUL, in the grid's row `row`: cell j at
// column j, cells beyond the grid dropped, columns beyond the row's cells left as they are. A cell
// without quotes is taken as it stands; one with quotes is unquoted into `cell`. Bytes up to
// `readable` (at or after `end`) may be read.
void CsvFillRow(CDsGrid* grid, int32_t gridIndex, int32_t row, const char* at, const char* end,
                const char* readable, std::string* cell)
{
    RValue* cells = grid->Cell(0, row);
    for (int32_t column = 0; column < grid->m_width; ++column)
    {
        const char* start = at;
        at = CsvNextCellMark(at, end, readable);
        const char* text = start;
        int64_t length = at - start;
        if (at < end && *at == '"')
        {
            cell->assign(start, static_cast<size_t>(length));
            bool quoted = false;
            for (; at < end && *at != '\0' && (quoted || *at != ','); ++at)
            {
                if (*at != '"')
                    cell->push_back(*at);
                else if (quoted && at + 1 < end && at[1] == '"')
                {
                    cell->push_back('"');
                    ++at;
                }
                else
                    quoted = !quoted;
            }
            text = cell->data();
            length = static_cast<int64_t>(cell->size());
        }
        RValue* slot = cells + column;
        if ((slot->kind & KIND_MASK) == VALUE_REAL)
            RValue_SetStringLength(slot, text, length); // a number holds nothing to release
        else
        {
            RValue value;
            RValue_SetStringLength(&value, text, length);
            DsGrid_Set(gridIndex, column, row, &value);
        }
        if (at >= end || *at == '\0') break;
        ++at; // the comma
    }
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
        const char* end = at + std::strlen(at);
        CsvFillRow(grid, gridIndex, row, at, end, end, &cell);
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
    // The rows are walked again as the count walked them, each filled where it stands: no table of
    // line starts, and the text is not changed. A text starting with NUL holds no row.
    if (rows > 0 && text[0] != '\0')
    {
        grid = DsGrid_CreateSlot(columns, rows);
        if (grid >= 0)
        {
            CDsGrid* cells = DsTable_Get(&g_DsGridTable, grid);
            std::string cell;
            int32_t row = 0;
            CsvForEachRow(text, length, [&](int64_t start, int64_t rowLength) {
                CsvFillRow(cells, grid, row, text + start, text + start + rowLength, text + length, &cell);
                return ++row < rows;
            });
        }
    }
    MEM_FREE(bytes);
    return grid;
}
