// The "File.." family: the two file tables, the text read and write rules, the two file areas, the
// file search, file names, the INI built-ins, game-end closing and the registration.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "SaveArea.h"
#include "ScriptTest.h"

#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_String.h"
#include "Function/Function_File.h"
#include "Platform/MemoryManager.h"
#include "Runner/Runner_CommandLine.h"

namespace
{
// Gives each test a save area and a bundle to work in, with the file built-ins registered. The
// tests call the built-ins by name, as a script would, and then look at the files on disk through
// SaveArea, so both the returned value and the stored bytes are checked.
class FileFunctions : public ::testing::Test
{
  protected:
    void SetUp() override { InitFileFunctions(); }
    // Runs before the members are destroyed, so files a test left open are closed while the save
    // area still exists.
    void TearDown() override
    {
        File_CloseAll();
        Nursery_Reset();
    }
    SaveArea m_area; // made first, so that files closed by the reset still reach it
    EngineReset m_reset;
};

double FileNum(const RValue& v)
{
    return v.val;
}

// Copies by the stored length, so a zero byte would not cut the text short. A value that is not a
// string also gives "", so a test that expects "" does not prove that a string came back.
std::string FileText(const RValue& v)
{
    if ((v.kind & KIND_MASK) != VALUE_STRING || v.pString == nullptr || v.pString->text == nullptr) return "";
    return std::string(v.pString->text, static_cast<size_t>(v.pString->Length()));
}

// Passes the length along with the bytes, so the text does not depend on a terminating zero.
RValue FileBytes(const std::string& bytes)
{
    RValue v;
    RValue_SetStringLength(&v, bytes.data(), static_cast<int64_t>(bytes.size()));
    return v;
}
} // namespace

TEST_F(FileFunctions, EachTableHoldsThirtyOneFiles)
{
    // One row for each table. args builds the arguments for the i-th open, giving every file its
    // own name; the binary open also needs a mode.
    struct Table
    {
        const char* open;
        std::vector<RValue> (*args)(int i);
        const char* close;
    } tables[] = {
        {"file_text_open_write", [](int i) { return std::vector<RValue>{Str(("t" + std::to_string(i)).c_str())}; },
         "file_text_close"},
        {"file_bin_open", [](int i) { return std::vector<RValue>{Str(("b" + std::to_string(i)).c_str()), R(1)}; },
         "file_bin_close"},
    };
    for (const Table& t : tables)
    {
        SCOPED_TRACE(t.open);
        for (int i = 1; i <= 31; ++i)
            EXPECT_EQ(FileNum(Call(t.open, t.args(i))), i);
        // Slots are numbered from 1 to 31 and handed out in order, so with all of them taken the
        // 32nd open raises an error instead of returning an id.
        EXPECT_EQ(ErrorOfCall(t.open, t.args(32)), "Cannot open another file (maximum exceeded).");
        // Closing every slot also empties the table for the independence check below.
        for (int i = 1; i <= 31; ++i)
            EXPECT_EQ(FileNum(Call(t.close, {R(i)})), 1);
    }
    // The tables are independent: text slot 1 and binary slot 1 together.
    EXPECT_EQ(FileNum(Call("file_text_open_write", {Str("x")})), 1);
    EXPECT_EQ(FileNum(Call("file_bin_open", {Str("y"), R(1)})), 1);
}

// Writes a small file, checks its exact bytes, then reads it back one call at a time to fix where
// each call leaves the read position.
TEST_F(FileFunctions, TextRoundTripsWithCrLfLineEnds)
{
    const int32_t out = static_cast<int32_t>(FileNum(Call("file_text_open_write", {Str("lines.txt")})));
    Call("file_text_write_string", {R(out), Str("a\nb")});
    Call("file_text_writeln", {R(out)});
    Call("file_text_write_real", {R(out), R(2.5)});
    EXPECT_EQ(FileNum(Call("file_text_close", {R(out)})), 1);
    // The line feed inside the written string becomes CR LF, just like the one from
    // file_text_writeln, and a real is followed by one space.
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("lines.txt")), "a\r\nb\r\n2.5 ");

    const int32_t in = static_cast<int32_t>(FileNum(Call("file_text_open_read", {Str("lines.txt")})));
    // The order of the steps matters, since each read moves the position. Reading a string stops
    // before the line end, so a second read gives "" until file_text_readln passes over it. After
    // 2.5 the trailing space is still unread, which is why eof stays 0 until the next string read
    // takes it. Past the end, reads give "" or 0 and both end tests give 1.
    struct Step
    {
        const char* call;
        std::string text; // for strings
        double number;    // for numbers
    } steps[] = {
        {"file_text_read_string", "a", 0}, {"file_text_eoln", "", 1},         {"file_text_read_string", "", 0},
        {"file_text_readln", "\r\n", 0},   {"file_text_read_string", "b", 0}, {"file_text_eof", "", 0},
        {"file_text_readln", "\r\n", 0},   {"file_text_read_real", "", 2.5},  {"file_text_eof", "", 0},
        {"file_text_read_string", " ", 0}, {"file_text_eof", "", 1},          {"file_text_readln", "", 0},
        {"file_text_read_real", "", 0},    {"file_text_eoln", "", 1},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.call);
        RValue v = Call(s.call, {R(in)});
        // The kind of the returned value picks the column to compare; the other column of the row
        // is just a filler.
        if ((v.kind & KIND_MASK) == VALUE_STRING)
            EXPECT_EQ(FileText(v), s.text);
        else
            EXPECT_EQ(FileNum(v), s.number);
    }
    Call("file_text_close", {R(in)});
}

// Covers input that a careless reader would cut short or overrun: bytes of 0xFF, a lone line feed
// and data that ends without a line end. It then covers calls on a slot in the wrong state.
TEST_F(FileFunctions, ReadingKeepsEveryByteWithinTheData)
{
    // A byte-order mark is passed over in files; a text opened from a string is taken as it is.
    SaveArea::Put(m_area.SavePath("bom.txt"), "\xEF\xBB\xBFhi");
    const int32_t bom = static_cast<int32_t>(FileNum(Call("file_text_open_read", {Str("bom.txt")})));
    EXPECT_EQ(FileText(Call("file_text_read_string", {R(bom)})), "hi");

    // 0xFF bytes are kept; a number at the very end of the data is read within it.
    const std::string data = std::string("x\xFF\xFFy\xFF") + "\r\n" + "\xFF" + "\n" + "42";
    const int32_t s = static_cast<int32_t>(FileNum(Call("file_text_open_from_string", {FileBytes(data)})));
    EXPECT_EQ(FileText(Call("file_text_read_string", {R(s)})), "x\xFF\xFFy\xFF");
    Call("file_text_readln", {R(s)});
    // The line comes back together with its own ending, so the bare LF is not turned into CR LF.
    EXPECT_EQ(FileText(Call("file_text_readln", {R(s)})), "\xFF\n");
    EXPECT_EQ(FileNum(Call("file_text_read_real", {R(s)})), 42);
    EXPECT_EQ(FileNum(Call("file_text_eof", {R(s)})), 1);
    // Reading a number at the end of the data gives 0 and raises no error.
    EXPECT_EQ(FileNum(Call("file_text_read_real", {R(s)})), 0);

    // The slot of a text from a string is never written.
    EXPECT_EQ(FileNum(Call("file_text_close", {R(s)})), 0);
    EXPECT_EQ(ErrorOfCall("file_text_read_string", {R(s)}), "File is not opened for reading.");
    // The slot is in use but open for reading, and that is refused as well.
    EXPECT_EQ(ErrorOfCall("file_text_write_string", {R(bom), Str("x")}), "File not opened for writing.");
    EXPECT_EQ(ErrorOfCall("file_text_close", {R(0)}), "Trying to close text file that has not been opened.");
    // 40 lies beyond the last slot, 31, and gets the same error as a slot that is not open.
    EXPECT_EQ(ErrorOfCall("file_text_eof", {R(40)}), "File is not opened for reading.");

    ConsoleCapture console;
    // A number is no text to read from; this is reported on the console and by -1, not by a script
    // error. The capture must start before the call.
    EXPECT_EQ(FileNum(Call("file_text_open_from_string", {R(3)})), -1);
    EXPECT_NE(console.Text().find("ERROR!!! :: wrong type for filename\n"), std::string::npos);
}

// One line must survive however long it is and whatever bytes it holds, as a buffer of fixed size
// or a stop at an unusual byte would damage a save.
TEST_F(FileFunctions, SaveDataRoundTripsByteForByte)
{
    // A save line as the game writes it: one long text with every byte but CR and LF.
    std::string line = "{\"progress\":[";
    // The values run through 0 to 999 twenty times, which makes 77,800 bytes with the commas.
    for (int i = 0; i < 20000; ++i)
        line += std::to_string(i * 37 % 1000) + ",";
    // CR and LF are left out because either would end the line and split the text that is read
    // back.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n') line.push_back(static_cast<char>(b));
    line += "]}";

    const int32_t out = static_cast<int32_t>(FileNum(Call("file_text_open_write", {Str("save.dat")})));
    Call("file_text_write_string", {R(out), FileBytes(line)});
    EXPECT_EQ(FileNum(Call("file_text_close", {R(out)})), 1);
    EXPECT_EQ(FileNum(Call("file_exists", {Str("save.dat")})), 1);
    const int32_t in = static_cast<int32_t>(FileNum(Call("file_text_open_read", {Str("save.dat")})));
    EXPECT_EQ(FileText(Call("file_text_read_string", {R(in)})), line);
    // The text was written without a line end, so one read takes the whole file.
    EXPECT_EQ(FileNum(Call("file_text_eof", {R(in)})), 1);
}

// Follows one file through modes 1, 0 and 2, checking its bytes on disk after each close that
// wrote, and ends with failed opens and bad slots.
TEST_F(FileFunctions, BinaryFiles)
{
    const int32_t out = static_cast<int32_t>(FileNum(Call("file_bin_open", {Str("sub/data.bin"), R(1)})));
    // Only the low eight bits are stored: 0x1FF is written as 0xFF.
    for (int b : {1, 2, 0x1FF})
        Call("file_bin_write_byte", {R(out), R(b)});
    // The position counts from zero, so after three writes it equals the size and stands just past
    // the last byte.
    EXPECT_EQ(FileNum(Call("file_bin_size", {R(out)})), 3);
    EXPECT_EQ(FileNum(Call("file_bin_position", {R(out)})), 3);
    EXPECT_EQ(ErrorOfCall("file_bin_read_byte", {R(out)}), "Error reading byte.");
    EXPECT_EQ(FileNum(Call("file_bin_close", {R(out)})), 1);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("sub/data.bin")), std::string("\x01\x02\xFF"));

    const int32_t in = static_cast<int32_t>(FileNum(Call("file_bin_open", {Str("sub/data.bin"), R(0)})));
    // Position 2 is the third and last byte; the read moves on to 3, where the next read fails.
    Call("file_bin_seek", {R(in), R(2)});
    EXPECT_EQ(FileNum(Call("file_bin_read_byte", {R(in)})), 255);
    EXPECT_EQ(ErrorOfCall("file_bin_read_byte", {R(in)}), "Error reading byte.");
    Call("file_bin_write_byte", {R(in), R(9)}); // mode 0: ignored
    // The ignored write left nothing to save, so closing gives 0 rather than 1.
    EXPECT_EQ(FileNum(Call("file_bin_close", {R(in)})), 0);

    // Mode 2 changes bytes in place; a rewrite empties the file.
    const int32_t rw = static_cast<int32_t>(FileNum(Call("file_bin_open", {Str("sub/data.bin"), R(2)})));
    Call("file_bin_write_byte", {R(rw), R(7)});
    // Reads and writes share one position: writing 7 over the first byte moved it to 1, where the
    // 2 is.
    EXPECT_EQ(FileNum(Call("file_bin_read_byte", {R(rw)})), 2);
    EXPECT_EQ(FileNum(Call("file_bin_close", {R(rw)})), 1);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("sub/data.bin")), std::string("\x07\x02\xFF"));
    const int32_t again = static_cast<int32_t>(FileNum(Call("file_bin_open", {Str("sub/data.bin"), R(2)})));
    // Without this call the write would change the first byte only and leave 02 FF behind it.
    Call("file_bin_rewrite", {R(again)});
    Call("file_bin_write_byte", {R(again), R(5)});
    EXPECT_EQ(FileNum(Call("file_bin_close", {R(again)})), 1);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("sub/data.bin")), "\x05");

    ConsoleCapture console;
    EXPECT_EQ(FileNum(Call("file_bin_open", {Str("nowhere.bin"), R(0)})), -1);
    EXPECT_NE(console.Text().find("Error opening binary file nowhere.bin\n"), std::string::npos);
    // Slots 3 and 5 are valid numbers with no open file, while 0, 32 and -1 fall outside the
    // table; none of them may reach a file. Closing and rewriting have messages of their own.
    struct Misuse
    {
        const char* call;
        std::vector<RValue> args;
        const char* error;
    } misuses[] = {
        {"file_bin_close", {R(3)}, "Trying to close unopened file."},
        {"file_bin_rewrite", {R(3)}, "Trying to rewrite unopened file."},
        {"file_bin_position", {R(0)}, "File is not opened."},
        {"file_bin_size", {R(32)}, "File is not opened."},
        {"file_bin_seek", {R(-1), R(0)}, "File is not opened."},
        {"file_bin_read_byte", {R(5)}, "File is not opened."},
        {"file_bin_write_byte", {R(5), R(1)}, "File is not opened."},
    };
    for (Misuse& m : misuses)
        EXPECT_EQ(ErrorOfCall(m.call, m.args), m.error) << m.call;
}

// Shipped files can be read but not changed, and everything a script writes goes to the save area.
// The steps build on each other, so their order matters: the append below creates the save file
// that is copied later.
TEST_F(FileFunctions, TheTwoAreas)
{
    SaveArea::Put(m_area.Bundle() + "/shipped.txt", "from the bundle");
    SaveArea::Put(m_area.Bundle() + "/both.sav", "b");
    SaveArea::Put(m_area.SavePath("both.sav"), "s");
    SaveArea::Put(m_area.SavePath("own.sav"), "s");

    EXPECT_EQ(FileNum(Call("file_exists", {Str("shipped.txt")})), 1);
    // The file exists for scripts, but only in the bundle, so the delete reports 0 and leaves it
    // there.
    EXPECT_EQ(FileNum(Call("file_delete", {Str("shipped.txt")})), 0);
    EXPECT_EQ(SaveArea::Contents(m_area.Bundle() + "/shipped.txt"), "from the bundle");
    EXPECT_EQ(FileNum(Call("file_exists", {Str("nothing.txt")})), 0);

    // Reading prefers the save area; appending to a shipped file copies it there first.
    const int32_t in = static_cast<int32_t>(FileNum(Call("file_text_open_read", {Str("both.sav")})));
    EXPECT_EQ(FileText(Call("file_text_read_string", {R(in)})), "s");
    const int32_t add = static_cast<int32_t>(FileNum(Call("file_text_open_append", {Str("shipped.txt")})));
    Call("file_text_write_string", {R(add), Str("!")});
    EXPECT_EQ(FileNum(Call("file_text_close", {R(add)})), 1);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("shipped.txt")), "from the bundle!");

    // A name in both areas is listed once, the save area's matches first.
    std::vector<std::string> found;
    // The search has no separate end signal: an empty name ends the loop.
    for (RValue v = Call("file_find_first", {Str("*.sav"), R(0)}); !FileText(v).empty(); v = Call("file_find_next"))
        found.push_back(FileText(v));
    EXPECT_EQ(found, (std::vector<std::string>{"both.sav", "own.sav"}));
    Call("file_find_close");
    // With the search closed, asking for the next name gives the empty string instead of an error.
    EXPECT_EQ(FileText(Call("file_find_next")), "");

    // Whole-file operations stay in the save area.
    EXPECT_EQ(FileNum(Call("file_copy", {Str("shipped.txt"), Str("copies/c.txt")})), 0);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("copies/c.txt")), "from the bundle!");
    EXPECT_EQ(FileNum(Call("file_rename", {Str("copies/c.txt"), Str("copies/d.txt")})), 1);
    // The first rename already moved c.txt away, so there is no source left.
    EXPECT_EQ(FileNum(Call("file_rename", {Str("copies/c.txt"), Str("copies/e.txt")})), 0);
    EXPECT_EQ(FileNum(Call("file_delete", {Str("copies/d.txt")})), 1);
    // Deleting the last file in a folder does not remove the folder.
    EXPECT_EQ(FileNum(Call("directory_exists", {Str("copies")})), 1);
    // Both levels are made by one call.
    EXPECT_EQ(FileNum(Call("directory_create", {Str("made/deep")})), 1);
    EXPECT_EQ(FileNum(Call("directory_exists", {Str("made/deep")})), 1);

    ConsoleCapture console;
    EXPECT_EQ(FileNum(Call("file_text_open_read", {Str("absent.txt")})), -1);
    EXPECT_EQ(FileNum(Call("file_copy", {Str("absent.txt"), Str("x.txt")})), -1);
    EXPECT_NE(console.Text().find("ERROR!!! :: Failed to open file: absent.txt\n"), std::string::npos);
    EXPECT_NE(console.Text().find("Unable to open source file absent.txt\n"), std::string::npos);
    // Names that leave the save area are refused.
    EXPECT_EQ(FileNum(Call("file_text_open_write", {Str("../../escape.txt")})), -1);
    EXPECT_EQ(FileNum(Call("file_copy", {Str("own.sav"), Str("../../escape.txt")})), -1);
}

// A copy onto a file that already holds the same bytes leaves that file in place (no rewrite); every
// other destination receives the source's bytes.
TEST_F(FileFunctions, CopyRewritesOnlyADestinationThatDiffers)
{
    // Tells whether a file was replaced: the test expects a copy that writes to leave a new file
    // with another inode number, and a skipped copy to leave the old number. A missing file gives
    // 0, so creating one also counts as a change.
    auto inode = [](const std::string& path)
    {
        // The struct keyword is needed because stat is also the name of the function called below.
        struct stat st
        {
        };
        return stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    SaveArea::Put(m_area.SavePath("from.sav"), "same bytes");
    // The rows rule out shortcuts in the comparison: equal sizes with different bytes, and files
    // where one is only the beginning of the other, must all be rewritten.
    const struct
    {
        const char* what;
        const char* before; // null: no destination yet
        bool kept;
    } cases[] = {
        {"the same bytes", "same bytes", true},
        {"other bytes of the same size", "SAME BYTES", false},
        {"a longer file", "same bytes and more", false},
        {"a shorter file", "same", false},
        {"an empty file", "", false},
        {"no file", nullptr, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string to = m_area.SavePath("to.sav");
        // Removes the previous row's result, which holds the source's bytes; otherwise the row
        // with no destination would find a file.
        std::remove(to.c_str());
        if (c.before != nullptr) SaveArea::Put(to, c.before);
        const ino_t before = inode(to);
        EXPECT_EQ(FileNum(Call("file_copy", {Str("from.sav"), Str("to.sav")})), 0);
        EXPECT_EQ(SaveArea::Contents(to), "same bytes");
        EXPECT_EQ(inode(to) == before, c.kept);
    }
    // A shipped file copied onto a save file that holds its bytes leaves that file too.
    SaveArea::Put(m_area.Bundle() + "/shipped.sav", "same bytes");
    // Makes sure that no save file hides the bundle's copy, so the source really is the shipped
    // file. to.sav still holds the same bytes from the last row.
    std::remove(m_area.SavePath("shipped.sav").c_str());
    const ino_t before = inode(m_area.SavePath("to.sav"));
    EXPECT_EQ(FileNum(Call("file_copy", {Str("shipped.sav"), Str("to.sav")})), 0);
    EXPECT_EQ(inode(m_area.SavePath("to.sav")), before);
}

// Names are split as plain text first, and the areas are asked only for a name without a folder.
// Command-line arguments and environment variables follow.
TEST_F(FileFunctions, FileNames)
{
    // Rules the rows fix: the extension starts at the last dot after the last slash or backslash,
    // so the dot in "dir.d/file" does not count. An old extension is replaced together with its
    // dot and the new one is added as given, so "a.txt" with "png" becomes "apng". A name without
    // an extension gets a dot if the new one lacks it. filename_path keeps the final separator and
    // filename_dir drops it.
    struct Case
    {
        const char* call;
        const char* name;
        const char* extra; // the second argument, when there is one
        const char* expected;
    } cases[] = {
        {"filename_change_ext", "a.b.txt", ".png", "a.b.png"},
        {"filename_change_ext", "a", "png", "a.png"},
        {"filename_change_ext", "a", ".png", "a.png"},
        {"filename_change_ext", "a.txt", "png", "apng"},
        {"filename_change_ext", "a", "", "a"},
        {"filename_change_ext", "dir.d/file", ".png", "dir.d/file.png"},
        {"filename_change_ext", "dir.d\\f.txt", ".png", "dir.d\\f.png"},
        {"filename_ext", "dir.d/file", nullptr, ""},
        {"filename_ext", "dir\\x.tar.gz", nullptr, ".gz"},
        {"filename_ext", "noext", nullptr, ""},
        {"filename_name", "a/b\\c.txt", nullptr, "c.txt"},
        {"filename_name", "c.txt", nullptr, "c.txt"},
        {"filename_path", "a/b\\c.txt", nullptr, "a/b\\"},
        {"filename_path", "", nullptr, ""},
        {"filename_path", "unknown.txt", nullptr, ""},
        {"filename_dir", "a/b/c.txt", nullptr, "a/b"},
        {"filename_dir", "/c.txt", nullptr, ""},
        {"filename_drive", "x/y", nullptr, "x/y"},
    };
    for (const Case& c : cases)
    {
        std::vector<RValue> args{Str(c.name)};
        if (c.extra != nullptr) args.push_back(Str(c.extra));
        EXPECT_EQ(FileText(Call(c.call, args)), c.expected) << c.call << "(" << c.name << ")";
    }
    // A name without a folder is looked up in the areas.
    SaveArea::Put(m_area.SavePath("here.txt"), "x");
    // The file exists in the save area, so its folder is given; "unknown.txt" in the table exists
    // in neither area and gives "".
    EXPECT_EQ(FileText(Call("filename_path", {Str("here.txt")})), m_area.Save() + "/");
    EXPECT_EQ(FileText(Call("filename_dir", {Str("here.txt")})), m_area.Save());
    // A string value with no text at all is an error, unlike the empty name in the table, which
    // gives "".
    RValue nothing;
    RValue_SetStringLength(&nothing, nullptr, 0);
    EXPECT_EQ(ErrorOfCall("filename_path", {nothing}), "null string passed to filename_path");

    EXPECT_EQ(FileText(Call("parameter_string", {R(-1)})), "");
    EXPECT_EQ(FileText(Call("parameter_string", {Call("parameter_count")})), "");
    CommandLine_ParseTokens({"game", "-debugconsole"});
    // Index 0 is "game", the first token, so the switch is at 1 and index 2 is past the end.
    EXPECT_EQ(FileText(Call("parameter_string", {R(1)})), "-debugconsole");
    EXPECT_EQ(FileText(Call("parameter_string", {R(2)})), "");
    // A game reads its switches every frame: once made, an argument's string allocates nothing.
    {
        int32_t id = -1;
        // The id and the argument are prepared before counting, and the function is called
        // directly, so that only its own allocations can show up.
        ASSERT_TRUE(Code_Function_Find("parameter_string", &id));
        RValue index = R(1);
        // All ten results are alive at once, so the same text must be handed out repeatedly
        // without being released in between.
        RValue results[10];
        // The string for index 1 was already made by the earlier call; counting from there
        // measures repeated reads only.
        const int64_t before = MemoryManager::AllocationCount();
        for (RValue& result : results)
            Code_Function_Call(id, &result, nullptr, nullptr, 1, &index);
        EXPECT_EQ(MemoryManager::AllocationCount(), before);
        for (const RValue& result : results)
            EXPECT_EQ(FileText(result), "-debugconsole");
    }
    // A new command line gives its own texts, and a string kept from the old one keeps its text.
    const RValue kept = Call("parameter_string", {R(1)});
    CommandLine_ParseTokens({"game", "-other"});
    EXPECT_EQ(FileText(Call("parameter_string", {R(1)})), "-other");
    EXPECT_EQ(FileText(kept), "-debugconsole");
    // Clears the tokens so that they do not carry over into later tests.
    CommandLine_Clear();
    setenv("QF_FILE_TEST_VARIABLE", "set", 1);
    EXPECT_EQ(FileText(Call("environment_get_variable", {Str("QF_FILE_TEST_VARIABLE")})), "set");
    EXPECT_EQ(FileText(Call("environment_get_variable", {Str("QF_FILE_TEST_UNSET")})), "");
}

// An INI file is changed in memory and reaches the disk only by the flush command or by closing.
// The test checks the file at each of these points, then does the same work on an INI that came
// from a string.
TEST_F(FileFunctions, IniBuiltins)
{
    // Nothing open: reads, writes and changes are refused; closing gives the empty string.
    struct Refusal
    {
        const char* call;
        std::vector<RValue> args;
        const char* error;
    } refusals[] = {
        {"ini_read_string", {Str("s"), Str("k"), R(0)}, "Trying to read from undefined INI file"},
        {"ini_read_real", {Str("s"), Str("k"), R(0)}, "Trying to read from undefined INI file"},
        {"ini_key_exists", {Str("s"), Str("k")}, "Trying to read from undefined INI file"},
        {"ini_section_exists", {Str("s")}, "Trying to read from undefined INI file"},
        {"ini_write_string", {Str("s"), Str("k"), Str("v")}, "Trying to write to undefined INI file"},
        {"ini_write_real", {Str("s"), Str("k"), R(1)}, "Trying to write to undefined INI file"},
        {"ini_key_delete", {Str("s"), Str("k")}, "Trying to change undefined INI file"},
        {"ini_section_delete", {Str("s")}, "Trying to change undefined INI file"},
    };
    for (Refusal& r : refusals)
        EXPECT_EQ(ErrorOfCall(r.call, r.args), r.error) << r.call;
    EXPECT_EQ(FileText(Call("ini_close")), "");

    SaveArea::Put(m_area.Bundle() + "/settings.ini", "[audio]\r\nvolume=\"0.5\"\r\n");
    Call("ini_open", {Str("settings.ini")});
    Call("ini_open", {Str("")}); // leaves it open
    // The quotes around the stored value are not part of it, so it still reads as a number, and
    // the default of 1 is not used.
    EXPECT_EQ(FileNum(Call("ini_read_real", {Str("audio"), Str("volume"), R(1)})), 0.5);
    // A missing key gives the default, here turned into text because the string form of the read
    // was called.
    EXPECT_EQ(FileText(Call("ini_read_string", {Str("audio"), Str("missing"), R(7)})), "7");
    EXPECT_EQ(FileNum(Call("ini_read_real", {Str("audio"), Str("missing"), R(3)})), 3);
    Call("ini_write_real", {Str("audio"), Str("music"), R(1.5)});
    Call("ini_write_string", {Str("game"), Str("name"), Str("quill")});
    EXPECT_EQ(FileNum(Call("ini_key_exists", {Str("audio"), Str("music")})), 1);
    EXPECT_EQ(FileNum(Call("ini_section_exists", {Str("game")})), 1);
    Call("ini_key_delete", {Str("audio"), Str("volume")});
    // Three changes have been made by now, yet the save area has no file, because none of them
    // writes to disk.
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("settings.ini")), "<missing>"); // in memory only

    // The flush command writes at once and stores no key.
    Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("INI_FILE_FLUSH"), Str("NOW")});
    // Reals are stored with six decimals, so 1.5 becomes "1.500000". The deleted volume key is
    // gone, and sections and keys keep their order.
    const std::string written = "[audio]\r\nmusic=\"1.500000\"\r\n[game]\r\nname=\"quill\"\r\n";
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("settings.ini")), written);
    EXPECT_EQ(FileNum(Call("ini_section_exists", {Str("SYSTEM_COMMAND")})), 0);

    Call("ini_section_delete", {Str("game")});
    // Closing returns the whole text and also writes it, which is why the file checked next
    // matches.
    EXPECT_EQ(FileText(Call("ini_close")), "[audio]\r\nmusic=\"1.500000\"\r\n");
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("settings.ini")), "[audio]\r\nmusic=\"1.500000\"\r\n");

    // A text INI is never written.
    Call("ini_open_from_string", {Str("[s]\nk=v\n")});
    Call("ini_write_string", {Str("s"), Str("j"), Str("w")});
    EXPECT_EQ(FileText(Call("ini_close")), "[s]\r\nk=\"v\"\r\nj=\"w\"\r\n");
}

// Leaves a text file and a binary file open on purpose, so their contents can only reach the disk
// through File_CloseAll.
TEST_F(FileFunctions, GameEndWritesOpenFiles)
{
    const int32_t text = static_cast<int32_t>(FileNum(Call("file_text_open_write", {Str("pending.txt")})));
    Call("file_text_write_string", {R(text), Str("kept")});
    const int32_t bin = static_cast<int32_t>(FileNum(Call("file_bin_open", {Str("pending.bin"), R(1)})));
    // 65 is the character code of "A", the content expected below.
    Call("file_bin_write_byte", {R(bin), R(65)});
    File_CloseAll();
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("pending.txt")), "kept");
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("pending.bin")), "A");
    // Both tables are free again.
    EXPECT_EQ(FileNum(Call("file_text_open_write", {Str("next.txt")})), 1);
    EXPECT_EQ(FileNum(Call("file_bin_open", {Str("next.bin"), R(1)})), 1);
}

// Script code finds these functions by id, so a name that moves or goes missing would shift those
// after it. Both the sequence and the argument counts are fixed here.
TEST_F(FileFunctions, RegistrationOrder)
{
    // Pairs of name and argument count, in the order in which the functions must be registered.
    const std::pair<const char*, int32_t> order[] = {
        {"file_bin_open", 2}, {"file_bin_rewrite", 1}, {"file_bin_close", 1}, {"file_bin_position", 1},
        {"file_bin_size", 1}, {"file_bin_seek", 2}, {"file_bin_read_byte", 1}, {"file_bin_write_byte", 2},
        {"file_text_open_from_string", 1}, {"file_text_open_read", 1}, {"file_text_open_write", 1},
        {"file_text_open_append", 1}, {"file_text_close", 1}, {"file_text_read_string", 1},
        {"file_text_read_real", 1}, {"file_text_readln", 1}, {"file_text_eof", 1}, {"file_text_eoln", 1},
        {"file_text_write_string", 2}, {"file_text_write_real", 2}, {"file_text_writeln", 1}, {"file_exists", 1},
        {"file_delete", 1}, {"file_rename", 2}, {"file_copy", 2}, {"directory_exists", 1},
        {"directory_create", 1}, {"directory_destroy", 1}, {"file_find_first", 2}, {"file_find_next", 0},
        {"file_find_close", 0}, {"file_attributes", 2}, {"filename_name", 1}, {"filename_path", 1},
        {"filename_dir", 1}, {"filename_drive", 1}, {"filename_ext", 1}, {"filename_change_ext", 2},
        {"parameter_count", 0}, {"parameter_string", 1}, {"environment_get_variable", 1}, {"ini_open", 1},
        {"ini_open_from_string", 1}, {"ini_close", 0}, {"ini_read_string", 3}, {"ini_read_real", 3},
        {"ini_write_string", 3}, {"ini_write_real", 3}, {"ini_key_exists", 2}, {"ini_section_exists", 1},
        {"ini_key_delete", 2}, {"ini_section_delete", 1}, {"http_get", 1}, {"http_post_string", 2},
        {"http_get_file", 2}, {"http_request", 4}, {"http_get_connect_timeout", 0},
        {"http_set_connect_timeout", 1}, {"http_get_request_crossorigin", 0}, {"http_set_request_crossorigin", 1},
        {"json_stringify", -1}, {"json_parse", 1}, {"json_encode", -1}, {"json_decode", 1}, {"zip_unzip", 2},
        {"zip_unzip_async", 2}, {"zip_create", -1}, {"zip_add_file", 3}, {"zip_save", 2}, {"load_csv", 1},
    };
    // Adding or removing a row means changing this number as well.
    ASSERT_EQ(std::size(order), 70u);
    // Ids are compared with that of the first name, so the test does not depend on what was
    // registered earlier: file_bin_close, at index 2, must have first + 2.
    int32_t first = -1;
    ASSERT_TRUE(Code_Function_Find(order[0].first, &first));
    for (size_t i = 0; i < std::size(order); ++i)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(order[i].first, &id)) << order[i].first;
        EXPECT_EQ(id, first + static_cast<int32_t>(i)) << order[i].first;
        // Starts at a value that no row expects, so a lookup that leaves it unset fails the
        // comparison.
        int32_t argc = -2;
        Code_Function_GetEntry(id, nullptr, nullptr, &argc);
        EXPECT_EQ(argc, order[i].second) << order[i].first;
    }
    // The zip, CSV and HTTP built-ins have their bodies.
    for (const char* name : {"zip_unzip", "zip_create", "zip_add_file", "zip_save", "load_csv", "http_get"})
        EXPECT_EQ(ErrorOfCall(name, {Str("x")}).find("is not part of this build"), std::string::npos) << name;
}
