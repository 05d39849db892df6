// The buffer-backed file handles: where content is loaded from, write-back on close, the text
// conversions, and reads and seeks at the edges of the data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "IO/LoadSaveFOpen.h"
#include "IO/LoadSave_Files.h"
#include "SaveArea.h"

namespace
{
// Every byte of the handle from its position to the end.
std::string Rest(LoadSaveFile* file)
{
    std::string bytes;
    char c;
    while (LoadSave_fread(&c, 1, 1, file) == 1)
        bytes.push_back(c);
    return bytes;
}
} // namespace

TEST(LoadSaveFOpen, ClosingWritesBackToTheSaveArea)
{
    SaveArea area;
    SaveArea::Put(area.Bundle() + "/both.txt", "bundle");
    SaveArea::Put(area.SavePath("both.txt"), "save");
    SaveArea::Put(area.Bundle() + "/shipped.txt", "old");
    SaveArea::Put(area.SavePath("rw.bin"), "0123456789");

    LoadSaveFile* both = LoadSave_fopen("both.txt", "rb");
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(Rest(both), "bundle");
    EXPECT_FALSE(LoadSave_fclose(both)); // read-only: nothing written

    // "rw" without writes rewrites the same bytes; two bytes at 0 change only those two.
    LoadSaveFile* rw = LoadSave_fopen("rw.bin", "rw");
    ASSERT_NE(rw, nullptr);
    EXPECT_TRUE(LoadSave_fclose(rw));
    EXPECT_EQ(SaveArea::Contents(area.SavePath("rw.bin")), "0123456789");
    rw = LoadSave_fopen("rw.bin", "rw");
    EXPECT_EQ(LoadSave_fwrite("ab", 1, 2, rw), 2u);
    EXPECT_TRUE(LoadSave_fclose(rw));
    EXPECT_EQ(SaveArea::Contents(area.SavePath("rw.bin")), "ab23456789");

    // "a+" appends after content that came from the bundle, into the save area; the bundle stays.
    LoadSaveFile* append = LoadSave_fopen("shipped.txt", "a+");
    EXPECT_EQ(LoadSave_fputs(append, "+new"), 4u);
    EXPECT_TRUE(LoadSave_fclose(append));
    EXPECT_EQ(SaveArea::Contents(area.SavePath("shipped.txt")), "old+new");
    EXPECT_EQ(SaveArea::Contents(area.Bundle() + "/shipped.txt"), "old");

    // A read of a missing file is null; a write never fails at open, but a failed write-back is
    // reported by the close (and the file keeps its old content).
    EXPECT_EQ(LoadSave_fopen("missing.txt", "rt"), nullptr);
    LoadSave_SetWriteByteLimit(3);
    LoadSaveFile* full = LoadSave_fopen("rw.bin", "wb");
    LoadSave_fputs(full, "too long for the disk");
    EXPECT_FALSE(LoadSave_fclose(full));
    EXPECT_EQ(SaveArea::Contents(area.SavePath("rw.bin")), "ab23456789");
}

// A binary read-only handle reads its file when it is first read: its size comes without the read,
// and the bytes are those of the file at the open, also after a write has replaced the file; a
// folder, a missing name and a read of a file gone since the open behave as the whole read at the
// open did (null at the open; a deleted file is still read through its open handle).
TEST(LoadSaveFOpen, ABinaryReadHandleHoldsTheFileAsItWasOpened)
{
    SaveArea area;
    SaveArea::Put(area.SavePath("big.bin"), std::string(100000, 'a') + "end");
    LoadSaveFile* big = LoadSave_fopen("big.bin", "rb");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(LoadSave_fsize(big), 100003);
    EXPECT_EQ(LoadSave_ftell(big), 0);
    const std::string replaced = "replaced";
    ASSERT_TRUE(LoadSave_WriteFile("big.bin", reinterpret_cast<const uint8_t*>(replaced.data()),
                                   static_cast<int32_t>(replaced.size())));
    EXPECT_EQ(LoadSave_fseek(big, 100000, 0), 100000);
    EXPECT_EQ(Rest(big), "end");
    EXPECT_TRUE(LoadSave_feof(big));
    EXPECT_FALSE(LoadSave_fclose(big));

    LoadSaveFile* small = LoadSave_fopen("big.bin", "rb");
    ASSERT_NE(small, nullptr);
    EXPECT_FALSE(LoadSave_feoln(small));
    EXPECT_EQ(LoadSave_fgetc(small), 'r');
    std::string line;
    EXPECT_EQ(LoadSave_freadline(small, &line), 7u);
    EXPECT_EQ(line, "eplaced");
    EXPECT_FALSE(LoadSave_fclose(small));

    SaveArea::Put(area.SavePath("gone.bin"), "kept");
    LoadSaveFile* gone = LoadSave_fopen("gone.bin", "rb");
    ASSERT_NE(gone, nullptr);
    ASSERT_TRUE(LoadSave_DeleteFile("gone.bin"));
    EXPECT_EQ(Rest(gone), "kept");
    LoadSave_fclose(gone);

    std::filesystem::create_directories(area.SavePath("folder.bin"));
    EXPECT_EQ(LoadSave_fopen("folder.bin", "rb"), nullptr);
    EXPECT_EQ(LoadSave_fopen("missing.bin", "rb"), nullptr);
    // A handle closed before any read reads nothing.
    LoadSaveFile* unread = LoadSave_fopen("big.bin", "rb");
    ASSERT_NE(unread, nullptr);
    EXPECT_FALSE(LoadSave_fclose(unread));
}

TEST(LoadSaveFOpen, ConversionsAtTheEdgesOfTheData)
{
    SaveArea area;
    SaveArea::Put(area.SavePath("bom.txt"), "\xEF\xBB\xBFtext");

    struct Mark
    {
        const char* mode;
        const char* rest;
    } marks[] = {{"rt", "text"}, {"rb", "\xEF\xBB\xBFtext"}};
    for (const Mark& m : marks)
    {
        SCOPED_TRACE(m.mode);
        LoadSaveFile* file = LoadSave_fopen("bom.txt", m.mode);
        EXPECT_EQ(Rest(file), m.rest);
        LoadSave_fclose(file);
    }

    // LF not preceded by CR gains one; the count is of the bytes written.
    LoadSaveFile* out = LoadSave_fopen("lines.txt", "w");
    EXPECT_EQ(LoadSave_fputs(out, "a\nb\r\nc"), 7u);
    EXPECT_EQ(LoadSave_fputs(out, "\n"), 2u);
    EXPECT_EQ(LoadSave_fputs(out, ""), 0u);
    EXPECT_TRUE(LoadSave_fclose(out));
    EXPECT_EQ(SaveArea::Contents(area.SavePath("lines.txt")), "a\r\nb\r\nc\r\n");

    const std::string ten = "0123456789";
    LoadSaveFile* file = LoadSave_fopenBytes(reinterpret_cast<const uint8_t*>(ten.data()), 10);
    struct Seek
    {
        int32_t offset, origin, position;
    } seeks[] = {{3, 2, 7}, {20, 2, 0}, {-4, 2, 10}, {-5, 0, 0}, {4, 0, 4}, {-9, 1, 0}, {2, 1, 2}, {1, 7, 2}};
    for (const Seek& s : seeks)
        EXPECT_EQ(LoadSave_fseek(file, s.offset, s.origin), s.position) << s.offset << " from " << s.origin;
    LoadSave_fclose(file);

    // 0xE9 reads as -23; the end reads as -1 and steps one further; a 0xFF byte also reads as -1,
    // and only the position tells it from the end.
    const uint8_t bytes[] = {0xE9, 0xFF};
    file = LoadSave_fopenBytes(bytes, 2);
    EXPECT_EQ(LoadSave_fgetc(file), -23);
    EXPECT_FALSE(LoadSave_feof(file));
    EXPECT_EQ(LoadSave_fgetc(file), -1);
    EXPECT_TRUE(LoadSave_feof(file));
    EXPECT_EQ(LoadSave_fgetc(file), -1);
    EXPECT_EQ(LoadSave_ftell(file), 3);
    char c = 0;
    EXPECT_EQ(LoadSave_fread(&c, 1, 1, file), 0u);
    LoadSave_fclose(file);

    // A number at the very end of the data (no terminator follows it in the buffer), white space
    // before it, no number at all.
    struct Real
    {
        std::string text;
        int32_t used;
        double value;
        int32_t position;
    } reals[] = {{"12.5", 4, 12.5, 4}, {" \t\r\n-3e2x", 4, -300, 8}, {"  ", 0, 0, 2}, {"abc", 0, 0, 0}, {"", 0, 0, 0}};
    for (const Real& r : reals)
    {
        SCOPED_TRACE(r.text);
        file = LoadSave_fopenBytes(reinterpret_cast<const uint8_t*>(r.text.data()), static_cast<int32_t>(r.text.size()));
        double value = 99;
        EXPECT_EQ(LoadSave_freadreal(file, &value), r.used);
        EXPECT_EQ(value, r.value);
        EXPECT_EQ(LoadSave_ftell(file), r.position);
        LoadSave_fclose(file);
    }
}

TEST(LoadSaveFOpen, ManySmallWritesBuildTheWholeFile)
{
    SaveArea area;
    LoadSaveFile* file = LoadSave_fopen("bytes.bin", "wb");
    std::string expected;
    for (int i = 0; i < 200000; ++i)
    {
        const char byte = static_cast<char>(i * 7);
        LoadSave_fwrite(&byte, 1, 1, file);
        expected.push_back(byte);
    }
    EXPECT_EQ(LoadSave_fsize(file), 200000);
    // A seek past the end and a write there leave zeros between.
    LoadSave_fseek(file, 200002, 0);
    LoadSave_fwrite("z", 1, 1, file);
    expected += std::string(2, '\0') + "z";
    EXPECT_TRUE(LoadSave_fclose(file));
    EXPECT_EQ(SaveArea::Contents(area.SavePath("bytes.bin")), expected);
}
