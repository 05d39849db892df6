#include "Support/Support_CSV.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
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
// One bit per byte of the sixteen at `at` (bit k for byte k) that is one of the marks; only the
// first `readable` bytes (all sixteen when it is 16 or more) are read.
template <char... Marks> uint32_t CsvMarkBits(const char* at, int64_t readable)
{
#if defined(__SSE2__)
    if (readable >= 16)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, _mm_set1_epi8(Marks)))), ...);
        return static_cast<uint32_t>(_mm_movemask_epi8(hits));
    }
#endif
    uint32_t bits = 0;
    const int64_t count = readable < 16 ? readable : 16;
    for (int64_t k = 0; k < count; ++k)
        if (((at[k] == Marks) || ...)) bits |= 1u << k;
    return bits;
}

// The same for the 64 bytes at `at`, bit k for byte k.
template <char... Marks> uint64_t CsvMarkBits64(const char* at, int64_t readable)
{
    if (readable >= 64)
        return static_cast<uint64_t>(CsvMarkBits<Marks...>(at, 64)) |
               static_cast<uint64_t>(CsvMarkBits<Marks...>(at + 16, 48)) << 16 |
               static_cast<uint64_t>(CsvMarkBits<Marks...>(at + 32, 32)) << 32 |
               static_cast<uint64_t>(CsvMarkBits<Marks...>(at + 48, 16)) << 48;
    uint64_t bits = 0;
    for (int k = 0; k < 4 && readable > 16 * k; ++k)
        bits |= static_cast<uint64_t>(CsvMarkBits<Marks...>(at + 16 * k, readable - 16 * k)) << (16 * k);
    return bits;
}

// The positions of the marks in a text, in order: the text is tested 64 bytes at a time and each
// step's marks are then taken from its bits, so a byte is looked at once.
template <char... Marks> class CsvMarkScan
{
  public:
    CsvMarkScan(const char* text, int64_t length) : m_text(text), m_length(length) {}

    // The position of the next mark, or the text's length when there is none left.
    int64_t Next()
    {
        while (m_bits == 0)
        {
            m_step += 64;
            if (m_step >= m_length) return m_length;
            m_bits = CsvMarkBits64<Marks...>(m_text + m_step, m_length - m_step);
        }
        const int64_t at = m_step + std::countr_zero(m_bits);
        m_bits &= m_bits - 1;
        return at;
    }

  private:
    const char* m_text;
    int64_t m_length;
    int64_t m_step = -64;
    uint64_t m_bits = 0;
};

// Calls visit(start, length) for every row (a non-empty line) of the text, in order; visit returns
// false to stop. Breaks inside quotes belong to their line.
template <typename Visit> void CsvForEachRow(const char* text, int64_t length, Visit visit)
{
    CsvMarkScan<'"', '\n', '\r'> marks(text, length);
    bool quoted = false;
    int64_t start = 0;
    for (;;)
    {
        const int64_t i = marks.Next();
        if (i == length)
        {
            if (i > start) visit(start, i - start);
            return;
        }
        if (text[i] == '"')
            quoted = !quoted; // a doubled quote toggles twice and stays inside
        else if (!quoted)
        {
            if (i > start && !visit(start, i - start)) return;
            start = i + 1;
        }
    }
}

// The double quotes and the line breaks ('\n', '\r') among the 64 bytes at `at` as bits, bit k for
// byte k; only the first `readable` bytes (all 64 when it is 64 or more) are read.
struct CsvBlockMarks
{
    uint64_t quotes = 0;
    uint64_t breaks = 0;
};
CsvBlockMarks CsvBlockBits(const char* at, int64_t readable)
{
    CsvBlockMarks marks;
#if defined(__SSE2__)
    if (readable >= 64)
    {
        const __m128i quote = _mm_set1_epi8('"'), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
        auto lane = [&](int k)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
            const auto q = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
            const auto b = static_cast<uint32_t>(
                _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
            marks.quotes |= static_cast<uint64_t>(q) << (16 * k);
            marks.breaks |= static_cast<uint64_t>(b) << (16 * k);
        };
        lane(0);
        lane(1);
        lane(2);
        lane(3);
        return marks;
    }
#endif
    for (int k = 0; k < 4 && readable > 16 * k; ++k)
    {
        marks.quotes |= static_cast<uint64_t>(CsvMarkBits<'"'>(at + 16 * k, readable - 16 * k)) << (16 * k);
        marks.breaks |= static_cast<uint64_t>(CsvMarkBits<'\n', '\r'>(at + 16 * k, readable - 16 * k)) << (16 * k);
    }
    return marks;
}

// The rows of the text (its non-empty lines, breaks inside quotes belonging to their line), counted
// 64 bytes at a time: a row ends where a break follows a byte that is none. In a block holding
// quotes, the bytes inside quotes are those with an odd number of quotes up to them, the quotes from
// before the block counted.
int64_t CsvCountRows(const char* text, int64_t length)
{
    int64_t rows = 0;
    uint64_t inside = 0; // all ones when the block starts inside quotes
    uint64_t before = 1; // 1 when the byte before the block is a break (or the text starts there)
    uint64_t breaks = 0;
    int64_t at = 0;
    for (; at < length; at += 64)
    {
        const CsvBlockMarks marks = CsvBlockBits(text + at, length - at);
        breaks = marks.breaks;
        if ((marks.quotes | inside) != 0)
        {
            uint64_t odd = marks.quotes;
            for (int shift = 1; shift < 64; shift *= 2)
                odd ^= odd << shift;
            odd ^= inside;
            breaks &= ~odd;
            inside = (odd >> 63) != 0 ? ~uint64_t{0} : 0;
        }
        // A few rows end in a block: counted one by one rather than by a bit count, which this
        // instruction set does without.
        for (uint64_t ends = breaks & ~((breaks << 1) | before); ends != 0; ends &= ends - 1)
            ++rows;
        before = breaks >> 63;
    }
    // The last row, when the text does not end in a break (outside quotes).
    if (length > 0 && ((breaks >> ((length - 1) & 63)) & 1) == 0) ++rows;
    return rows;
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

// A cell being read: where it starts in the text and, once it holds quotes, how far it is unquoted.
struct CsvCell
{
    int64_t start = 0;
    int64_t piece = -1; // the start of the bytes not yet unquoted; -1 before the cell's first quote
    char* put = nullptr; // where they go

    // Unquotes the cell's bytes up to the quote at `quote` into `out` at the cell's offset.
    void Unquote(const char* text, char* out, int64_t quote)
    {
        if (piece < 0)
        {
            if (out != text) std::memcpy(out + start, text + start, static_cast<size_t>(quote - start));
            put = out + quote;
            return;
        }
        std::memmove(put, text + piece, static_cast<size_t>(quote - piece));
        put += quote - piece;
    }
    // The cell's text, ending at `end`: in the text, or unquoted into `out` when it holds quotes.
    std::string_view Finish(const char* text, char* out, int64_t end)
    {
        if (piece < 0) return {text + start, static_cast<size_t>(end - start)};
        std::memmove(put, text + piece, static_cast<size_t>(end - piece));
        put += end - piece;
        piece = -1;
        return {out + start, static_cast<size_t>(put - (out + start))};
    }
};

// A fill of a grid's rows: its string batch ends with it. A fill of cells never written writes them
// in order, from the first, and sets the cells it had not reached when it ends to real 0, also when
// it ends part way (a failed allocation raises an error), so that the grid holds only the values
// read so far.
struct CsvFill
{
    RValue* unwritten = nullptr; // the first cell not yet written; null when the cells were set
    RValue* end = nullptr;       // the end of the cells the fill writes
    const char* textEnd = nullptr; // the end of the bytes a cell's text may be read up to, 16 at a time
    StringBatch strings;

    CsvFill() = default;
    // A fill of the whole grid, whose cells were never written.
    explicit CsvFill(CDsGrid* grid)
        : unwritten(grid->m_cells), end(grid->m_cells + static_cast<int64_t>(grid->m_width) * grid->m_height)
    {
    }
    CsvFill(const CsvFill&) = delete;
    CsvFill& operator=(const CsvFill&) = delete;
    ~CsvFill()
    {
        StringBatch_End(&strings);
        if (unwritten < end)
            std::memset(static_cast<void*>(unwritten), 0, static_cast<size_t>(end - unwritten) * sizeof(RValue));
    }
};

// Stores a cell's text in the grid's cell `slot` at (column, row), as a new string of the batch.
// With `WritesRows` the cell was never written and `fill` follows the first cell not written.
template <bool WritesRows>
inline void CsvStoreCell(RValue* slot, CsvFill* fill, int32_t gridIndex, int32_t column, int32_t row,
                         std::string_view cell)
{
    const int64_t length = static_cast<int64_t>(cell.size());
    if constexpr (WritesRows)
    {
        QFLString* const record = fill->textEnd - cell.data() >= 16
                                      ? StringBatch_CutShort(&fill->strings, cell.data(), length)
                                      : nullptr;
        if (record != nullptr)
        {
            // The cell in one write: the record, then flags 0 and the string kind.
            const struct
            {
                QFLString* record;
                uint32_t flags;
                uint32_t kind;
            } written{record, 0, VALUE_STRING};
            static_assert(sizeof written == sizeof(RValue));
            std::memcpy(static_cast<void*>(slot), &written, sizeof written);
        }
        else
        {
            slot->flags = 0;
            RValue_SetBatchString(slot, &fill->strings, cell.data(), length);
        }
        fill->unwritten = slot + 1;
    }
    else if ((slot->kind & KIND_MASK) == VALUE_REAL)
        RValue_SetBatchString(slot, &fill->strings, cell.data(), length); // a number holds nothing to release
    else
    {
        RValue value;
        RValue_SetBatchString(&value, &fill->strings, cell.data(), length);
        DsGrid_Set(gridIndex, column, row, &value);
    }
}

// Stores the cells of the text's rows in the grid's rows `row` up to `rowEnd`: cell j of a row at
// column j, cells beyond the grid dropped, columns beyond the row's cells left as they are, a row's
// cells ending at its first NUL. A cell without quotes is taken as it stands in the text; one with
// quotes is unquoted into `out` at the cell's own offset. `out` may be the text itself, as the
// unquoted bytes never pass the ones still to be read. With `BreaksEndRows` false the whole text is
// one row and its line breaks are bytes of its cells. With `WritesRows` the rows' cells were never
// written: each cell is written once, in order, and the columns a row's cells do not reach are set
// to real 0 at its end (the rest, from the last row's, when the fill ends).
template <bool BreaksEndRows, bool WritesRows>
void CsvFillRows(CDsGrid* grid, int32_t gridIndex, int32_t row, int32_t rowEnd, const char* text,
                 int64_t length, char* out, CsvFill* fill)
{
    const int32_t width = grid->m_width;
    if (row >= rowEnd || width <= 0) return;
    // Sets the columns from the first not written to the row's end to real 0. (Captured by default:
    // a fill of cells that were set uses none of them.)
    auto endRow = [=](RValue* rowCells)
    {
        if constexpr (WritesRows)
        {
            RValue* const next = rowCells + width;
            if (fill->unwritten < next)
            {
                std::memset(static_cast<void*>(fill->unwritten), 0,
                            static_cast<size_t>(next - fill->unwritten) * sizeof(RValue));
                fill->unwritten = next;
            }
        }
    };
    CsvMarkScan<',', '"', '\n', '\r', '\0'> marks(text, length);
    RValue* cells = grid->Cell(0, row);
    RValue* slot = cells;             // the cell of the row's next column
    RValue* cellsEnd = cells + width; // the end of the row's cells
    int64_t lineStart = 0;
    CsvCell cell;
    bool quoted = false;
    bool cellsEnded = false; // at a NUL or past the grid's last column
    // Stores the cell ending at `end` in the row's next column.
    auto store = [&](int64_t end)
    {
        CsvStoreCell<WritesRows>(slot, fill, gridIndex, static_cast<int32_t>(slot - cells), row,
                                 cell.Finish(text, out, end));
    };
    for (;;)
    {
        const int64_t i = marks.Next();
        if (i == length)
        {
            if (!cellsEnded && (!BreaksEndRows || i > lineStart)) store(i);
            return;
        }
        const char c = text[i];
        if (c == ',')
        {
            // Inside quotes a comma belongs to the cell.
            if (quoted || cellsEnded) continue;
            store(i);
            cell.start = i + 1;
            cellsEnded = ++slot == cellsEnd;
        }
        else if (c == '"')
        {
            if (!cellsEnded)
            {
                cell.Unquote(text, out, i);
                if (quoted && i + 1 < length && text[i + 1] == '"')
                {
                    // Two quotes inside quotes stand for one, and the cell stays inside.
                    *cell.put++ = '"';
                    cell.piece = i + 2;
                    marks.Next();
                    continue;
                }
                cell.piece = i + 1;
            }
            quoted = !quoted;
        }
        else if (c == '\0')
        {
            if (!cellsEnded) store(i);
            cellsEnded = true;
        }
        else if (BreaksEndRows && !quoted) // a break inside quotes belongs to the cell
        {
            if (i > lineStart)
            {
                if (!cellsEnded) store(i);
                endRow(cells);
                if (++row == rowEnd) return;
                cells = cellsEnd;
                slot = cells;
                cellsEnd += width;
                cellsEnded = false;
            }
            lineStart = cell.start = i + 1;
        }
    }
}
} // namespace

void Support_CountCSV(const char* text, int64_t textLength, int32_t* rows, int32_t* columns)
{
    *rows = 0;
    *columns = 0;
    if (text == nullptr) return;
    CsvForEachRow(text, textLength, [&](int64_t start, int64_t length) {
        *columns = CsvCellCount(text + start, length);
        return false;
    });
    const int64_t count = CsvCountRows(text, textLength);
    *rows = static_cast<int32_t>(count < INT32_MAX ? count : INT32_MAX);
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
    // The cells that hold numbers take their strings here, not through the grid's stores.
    grid->NoteCounted();
    // The caller's lines stay as they are: quoted cells are unquoted into a buffer of their own.
    std::string unquoted;
    CsvFill fill;
    for (int32_t row = 0; row < lineCount && row < grid->m_height; ++row)
    {
        const char* line = lines[row];
        if (line == nullptr) break;
        const int64_t length = static_cast<int64_t>(std::strlen(line));
        unquoted.resize(static_cast<size_t>(length));
        CsvFillRows<false, false>(grid, gridIndex, row, row + 1, line, length, unquoted.data(), &fill);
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
    // line starts, and quoted cells are unquoted in place, as the text is ours and read once more.
    // A text starting with NUL holds no row.
    if (rows > 0 && text[0] != '\0')
    {
        grid = DsGrid_CreateSlotUnwritten(columns, rows);
        if (grid >= 0)
        {
            CDsGrid* cells = DsTable_Get(&g_DsGridTable, grid);
            CsvFill fill(cells);
            fill.textEnd = text + length;
            CsvFillRows<true, true>(cells, grid, 0, rows, text, length, text, &fill);
        }
    }
    MEM_FREE(bytes);
    return grid;
}
