// Comma-separated files into grids: quoting, line ends, rows and columns, where the file is read
// from, and files that give no grid.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Code/Code_String.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"
#include "Support/Support_CSV.h"
#include "SaveArea.h"

namespace
{
using CsvRows = std::vector<std::vector<std::string>>;

// The grid's cells row by row ("<0>" for a cell left at the real 0), then the grid is destroyed.
CsvRows CsvTakeGrid(int32_t index)
{
    CsvRows rows;
    CDsGrid* grid = DsTable_Get(&g_DsGridTable, index);
    if (grid == nullptr) return rows;
    for (int32_t y = 0; y < grid->m_height; ++y)
    {
        rows.emplace_back();
        for (int32_t x = 0; x < grid->m_width; ++x)
        {
            const RValue* cell = grid->Cell(x, y);
            rows.back().push_back((cell->kind & KIND_MASK) == VALUE_STRING ? RValue_StringText(cell) : "<0>");
            if ((cell->kind & KIND_MASK) == VALUE_STRING) { EXPECT_EQ(cell->pString->refCount, 1); }
        }
    }
    delete grid;
    DsTable_Free(&g_DsGridTable, index);
    return rows;
}

class CsvFiles : public ::testing::Test
{
  protected:
    int32_t Load(const std::string& text)
    {
        SaveArea::Put(m_area.SavePath("t.csv"), text);
        return Support_LoadCSV("t.csv");
    }
    SaveArea m_area;
};
} // namespace

TEST_F(CsvFiles, CellsRowsAndQuoting)
{
    struct Case
    {
        const char* text;
        CsvRows rows;
    } cases[] = {
        {"a,b,c\n1,2,3", {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"\"x,y\",z", {{"x,y", "z"}}},
        {"\"he said, \"\"hi\"\"\"", {{"he said, \"hi\""}}},
        {"a\n\n\nb", {{"a"}, {"b"}}},
        {"\"a\nb\",c\nd", {{"a\nb", "c"}, {"d", "<0>"}}},
        {"\"only\"", {{"only"}}},
        {"a\"b,c\"d,e", {{"ab,cd", "e"}}},
        {"a,b\n1,2,3\n4", {{"a", "b"}, {"1", "2"}, {"4", "<0>"}}},
        {"a,\n,", {{"a", ""}, {"", ""}}}, // the piece after the last comma is a cell
        // The three line ends, and a break at the end.
        {"a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"\r\n\r\na\r\r\n", {{"a"}}},
    };
    for (const Case& c : cases)
    {
        const int32_t grid = Load(c.text);
        ASSERT_GE(grid, 0) << c.text;
        EXPECT_EQ(CsvTakeGrid(grid), c.rows) << c.text;
    }
}

// Quotes and line breaks at every position within the eight-byte steps of the scan.
TEST_F(CsvFiles, QuotesAndBreaksAtEveryOffset)
{
    for (size_t pad = 0; pad < 17; ++pad)
    {
        const std::string x(pad, 'x');
        const std::string y(pad % 7, 'y');
        const std::string text = x + ",\"q\nr\"\"s\"" + y + "\r\n" + "z" + x + "\n\n" + y + "\"" + x + "\r\"";
        const int32_t grid = Load(text);
        ASSERT_GE(grid, 0) << pad;
        EXPECT_EQ(CsvTakeGrid(grid), (CsvRows{{x, "q\nr\"s" + y}, {"z" + x, "<0>"}, {y + x + "\r", "<0>"}}))
            << pad;
    }
}

// Rows are counted 64 bytes at a time: quoted cells holding doubled quotes, commas and line breaks,
// empty lines and the text's end fall at every offset of those blocks and across them, and a quoted
// cell longer than a block carries its quotes into the next ones.
TEST_F(CsvFiles, RowsCountedAcrossTheBlocksOfTheCount)
{
    const std::string longCell = std::string(70, '\n') + "\"\"" + std::string(60, '\r') + ",";
    for (size_t pad = 0; pad < 140; ++pad)
    {
        const std::string x(pad, 'x');
        const std::string text = x + ",\"a\r\nb\"\"c,d\"\r\n\r\n\n" + "\"" + longCell + "\",y\r" + x + "\n\r\n\"q\"";
        const int32_t grid = Load(text);
        ASSERT_GE(grid, 0) << pad;
        const CsvRows rows{{x, "a\r\nb\"c,d"}, {longCell.substr(0, 70) + "\"" + longCell.substr(72), "y"}, {x, "<0>"},
                           {"q", "<0>"}};
        // Without the padding the third line is empty.
        const CsvRows expected = pad == 0 ? CsvRows{rows[0], rows[1], rows[3]} : rows;
        EXPECT_EQ(CsvTakeGrid(grid), expected) << pad;
    }
}

// A NUL byte ends its row's cells wherever it falls within the sixteen-byte steps of the cell scan;
// the rows after it and the column count (the first row's commas, past the NUL too) stay.
TEST_F(CsvFiles, ANulEndsItsRow)
{
    for (size_t pad = 0; pad < 33; ++pad)
    {
        const std::string x(pad, 'x');
        const std::string text = x + "," + x + std::string(1, '\0') + "b,c\n" + x + "\"q" + std::string(1, '\0') +
                                 "\",e\n" + "f";
        const int32_t grid = Load(text);
        ASSERT_GE(grid, 0) << pad;
        EXPECT_EQ(CsvTakeGrid(grid), (CsvRows{{x, x, "<0>"}, {x + "q", "<0>", "<0>"}, {"f", "<0>", "<0>"}}))
            << pad;
    }
}

// Quoted cells are unquoted inside the file's own bytes, behind the scan: doubled quotes at every
// offset of its sixteen-byte steps, with the cells after them read where they stand.
TEST_F(CsvFiles, QuotedCellsUnquotedAtEveryOffset)
{
    for (size_t pad = 0; pad < 40; ++pad)
    {
        const std::string x(pad, 'x');
        const std::string y(20, 'y');
        const std::string text = "a,\"" + x + "\"\"" + y + "\"\"\"," + x + "\n\"\"\"\"" + x + ",\"" + y + "\"z,c";
        const int32_t grid = Load(text);
        ASSERT_GE(grid, 0) << pad;
        EXPECT_EQ(CsvTakeGrid(grid), (CsvRows{{"a", x + "\"" + y + "\"", x}, {"\"" + x, y + "z", "c"}})) << pad;
    }
}

// The cell scan takes 64 bytes a step: a quoted cell holding a doubled quote, a comma and a line
// break, a NUL ending its row, short cells and the text's end (where fewer than sixteen bytes are
// left to read) fall at every offset of those steps and across them.
TEST_F(CsvFiles, MarksAtEveryOffsetOfTheCellScansSteps)
{
    for (size_t pad = 0; pad < 130; ++pad)
    {
        const std::string x(pad, 'x');
        const std::string text =
            x + ",\"a\"\"b,\r\n\"," + x + std::string(1, '\0') + "q,r\n" + "c" + x + "\n\"\"\"\"";
        const int32_t grid = Load(text);
        ASSERT_GE(grid, 0) << pad;
        EXPECT_EQ(CsvTakeGrid(grid), (CsvRows{{x, "a\"b,\r\n", x, "<0>"},
                                              {"c" + x, "<0>", "<0>", "<0>"},
                                              {"\"", "<0>", "<0>", "<0>"}}))
            << pad;
    }
}

// The cells' strings share blocks of 16 KB: cells up to a kilobyte are cut from them, longer ones
// (counted after unquoting) get a record of their own, and a cell that does not fit a block's rest
// starts the next block. Every cell is still its own string of one reference (CsvTakeGrid checks)
// with the file's bytes, whatever they are.
TEST_F(CsvFiles, CellsOfEveryKindAreStringsOfTheirOwn)
{
    const std::string k(1024, 'k');
    const std::string over(1025, 'o');
    const std::string quotes(600, '"'); // 1200 quotes inside quotes: 600 of them after unquoting
    const std::string utf8 = "\xC3\xA9t\xC3\xA9,\xE6\x97\xA5\xE6\x9C\xAC,\xF0\x9F\x8E\xB2";
    struct Case
    {
        std::string text;
        CsvRows rows;
    } cases[] = {
        {"\"a,b\",\"\"\"\",\"\"\r\n\"x\r\ny\",z", {{"a,b", "\"", ""}, {"x\r\ny", "z", "<0>"}}},
        {",,\r\n,x,", {{"", "", ""}, {"", "x", ""}}},
        {"a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"a\r\nb\n", {{"a"}, {"b"}}},
        {utf8 + "\r\n\xEF\xBB\xBF" + "bom",
         {{"\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x8E\xB2"},
          {std::string("\xEF\xBB\xBF") + "bom", "<0>", "<0>"}}},
        {k + "," + over + "\n" + over + "," + k, {{k, over}, {over, k}}},
        {"\"" + quotes + quotes + "\"," + std::string(1030, 'q') + "\"\"",
         {{quotes, std::string(1030, 'q')}}},
        {std::string(1, '\0') + "a,b", {}},
    };
    for (const Case& c : cases)
    {
        const int32_t grid = Load(c.text);
        if (c.rows.empty())
        {
            EXPECT_EQ(grid, -1) << c.text;
            continue;
        }
        ASSERT_GE(grid, 0) << c.text;
        EXPECT_EQ(CsvTakeGrid(grid), c.rows) << c.text;
    }

    // Cells of every length from 0 to 40 and back, 20,000 of them, fill many blocks and cross from
    // one into the next at every offset.
    std::string text;
    CsvRows rows;
    for (int32_t row = 0; row < 2000; ++row)
    {
        rows.emplace_back();
        for (int32_t column = 0; column < 10; ++column)
        {
            const int32_t length = (row * 10 + column) % 81;
            std::string cell(static_cast<size_t>(length < 41 ? length : 80 - length),
                             static_cast<char>('a' + column));
            if (column > 0) text += ',';
            text += cell;
            rows.back().push_back(cell);
        }
        text += "\r\n";
    }
    const int32_t grid = Load(text);
    ASSERT_GE(grid, 0);
    EXPECT_EQ(CsvTakeGrid(grid), rows);

    // A folder where the file should be is no file.
    std::filesystem::create_directories(m_area.SavePath("folder.csv"));
    EXPECT_EQ(Support_LoadCSV("folder.csv"), -1);
}

// A grid's cells are released together when it is freed or resized: strings kept elsewhere (cells
// copied out of many of the shared blocks, and cells a resize keeps) outlive it, cells replaced
// before are not released twice, and every block is freed once its last string is (the sanitizer
// build sees a block freed too early or never).
TEST_F(CsvFiles, StringsKeptPastTheirGrid)
{
    std::string text;
    auto cellText = [](int32_t row, int32_t column)
    { return "cell " + std::to_string(row * 4 + column) + " of the grid"; };
    for (int32_t row = 0; row < 3000; ++row)
        text += cellText(row, 0) + "," + cellText(row, 1) + "," + cellText(row, 2) + "," + cellText(row, 3) + "\n";
    const int32_t grid = Load(text);
    ASSERT_GE(grid, 0);
    CDsGrid* cells = DsTable_Get(&g_DsGridTable, grid);
    std::vector<RValue> kept;
    std::vector<std::string> keptTexts;
    for (int32_t cell = 0; cell < 12000; cell += 7)
    {
        kept.push_back(*cells->Cell(cell % 4, cell / 4));
        keptTexts.push_back(cellText(cell / 4, cell % 4));
    }
    RValue number;
    number.SetReal(5);
    for (int32_t row = 0; row < 3000; row += 11)
        DsGrid_Set(grid, 1, row, &number);
    // Halving the grid frees the old block of cells; the kept half are copies of their own.
    ASSERT_TRUE(cells->Resize(2, 1500));
    EXPECT_STREQ(RValue_StringText(cells->Cell(0, 1499)), cellText(1499, 0).c_str());
    EXPECT_EQ(cells->Cell(0, 1499)->pString->refCount, 1);
    delete cells;
    DsTable_Free(&g_DsGridTable, grid);
    for (size_t i = 0; i < kept.size(); ++i)
    {
        ASSERT_EQ((kept[i].kind & KIND_MASK), VALUE_STRING);
        EXPECT_EQ(kept[i].pString->refCount, 1) << i;
        EXPECT_EQ(RValue_StringText(&kept[i]), keptTexts[i]) << i;
    }
}

TEST_F(CsvFiles, FilesWithoutAGrid)
{
    for (const char* text : {"", "\n", "\r\n\r\n\r"})
        EXPECT_EQ(Load(text), -1) << text;
    EXPECT_EQ(Support_LoadCSV("missing.csv"), -1);
    // 65536 columns x 65537 rows: the cell count wraps to 65536 in 32 bits.
    std::string huge(65535, ',');
    for (int i = 0; i < 65536; ++i)
        huge += "\nx";
    EXPECT_EQ(Load(huge), -1);
}

TEST_F(CsvFiles, TheSaveAreaWinsOverTheBundle)
{
    SaveArea::Put(m_area.Bundle() + "/both.csv", "bundle");
    SaveArea::Put(m_area.Bundle() + "/bundle.csv", "only,bundle");
    SaveArea::Put(m_area.SavePath("both.csv"), "save");
    EXPECT_EQ(CsvTakeGrid(Support_LoadCSV("both.csv")), (CsvRows{{"save"}}));
    EXPECT_EQ(CsvTakeGrid(Support_LoadCSV("bundle.csv")), (CsvRows{{"only", "bundle"}}));
}

// Filling from split lines leaves the lines as they were and replaces the strings the grid held.
TEST(CsvLines, FillingReplacesCellsAndKeepsTheLines)
{
    char text[] = "a,\"b\"\"c\"\n\"d\re\",f,g";
    char** lines = Support_SplitCSVLines(text, 2, sizeof text - 1);
    ASSERT_NE(lines, nullptr);
    const int32_t grid = DsGrid_CreateSlot(2, 3);
    for (int32_t cell = 0; cell < 6; ++cell)
    {
        RValue old;
        RValue_SetString(&old, "old");
        DsGrid_Set(grid, cell % 2, cell / 2, &old);
    }
    ASSERT_TRUE(Support_FillGridFromCSV(lines, 2, grid));
    EXPECT_STREQ(lines[0], "a,\"b\"\"c\"");
    EXPECT_STREQ(lines[1], "\"d\re\",f,g");
    MEM_FREE(lines);
    EXPECT_EQ(CsvTakeGrid(grid), (CsvRows{{"a", "b\"c"}, {"d\re", "f"}, {"old", "old"}}));
}

TEST(CsvLines, SplittingRecordsRowsAndEndsThem)
{
    char text[] = "a,\"b\nc\"\r\n\nd\re";
    char** lines = Support_SplitCSVLines(text, 2, sizeof text - 1);
    ASSERT_NE(lines, nullptr);
    EXPECT_STREQ(lines[0], "a,\"b\nc\"");
    EXPECT_STREQ(lines[1], "d");
    MEM_FREE(lines);
    EXPECT_EQ(Support_SplitCSVLines(nullptr, 2, 0), nullptr);
    EXPECT_EQ(Support_SplitCSVLines(text, 0, sizeof text - 1), nullptr);
    char empty[] = "";
    EXPECT_EQ(Support_SplitCSVLines(empty, 1, 0), nullptr);
    EXPECT_FALSE(Support_FillGridFromCSV(nullptr, 0, 12345));
}
