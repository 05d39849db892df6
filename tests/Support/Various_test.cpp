/*
 * Drives the support functions (hashing, power-of-two rounding, environment lookup, backward UTF-8
 * search, file name splitting and file lookup) with tables of inputs and expected results.
 * Functions that return text hand back a heap string, so their results go through one helper that
 * copies the text and frees it before the comparison. The environment variable and the save and
 * bundle folders are process-wide, so the tests that set them put them back before they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "Platform/MemoryManager.h"
#include "Support/Support_FileName.h"
#include "Support/Support_Files.h"
#include "Support/Support_Hash.h"
#include "Support/Support_UTF8.h"
#include "Support/Support_Various.h"
#include "TempDir.h"
#include "host/Folders.h"

namespace
{
// Takes ownership of text, so the caller must not use the pointer again. A null becomes "<null>",
// which keeps a null result from passing where an empty string is expected.
std::string Take(char* text)
{
    // The copy has to come before the free, as out would otherwise be built from released memory.
    std::string out = text == nullptr ? "<null>" : text;
    MEM_FREE(text);
    return out;
}
} // namespace

TEST(MurmurHash3, PublishedVectors)
{
    struct Case
    {
        // A std::string rather than a char pointer, because the length is part of the input: the
        // case of four zero bytes has size 4, while a C string of the same bytes would have length
        // 0.
        std::string bytes;
        uint32_t seed;
        uint32_t hash;
    } cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7},
        {"", 0xFFFFFFFF, 0x81F16F39},
        {std::string(4, '\0'), 0, 0x2362F9DE},
        {"\xFF\xFF\xFF\xFF", 0, 0x76293B50},
        {"\x21\x43\x65\x87", 0, 0xF55B516B},
        {"\x21\x43\x65", 0, 0x7E4A8634},
        {"\x21\x43", 0, 0xA0F7B07A},
        {"\x21", 0, 0x72661CF4},
        {"abc", 0, 0xB3DD93FA},
        {"hello", 0, 0x248BFA47},
        {"a", 0x9747B28C, 0x7FA09EA6},
        {"aaaa", 0x9747B28C, 0x5A97808A},
        {"abcd", 0x9747B28C, 0xF0478627},
        {"Hello, world!", 0x9747B28C, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28C, 0x2FA826CD},
    };
    // The inputs of 4, 3, 2 and 1 bytes starting with 0x21 cover one whole four-byte block and
    // then the three possible tail lengths of this hash.
    for (const auto& c : cases)
        EXPECT_EQ(MurmurHash3_32(c.bytes.data(), c.bytes.size(), c.seed), c.hash) << '"' << c.bytes << '"';
}

TEST(NextPowerOfTwo, Table)
{
    // Powers of two stay as they are and 0 stays 0. Above 0x80000000 the next power would be 2^32,
    // which does not fit in 32 bits, so the expected result is 0.
    struct Case
    {
        uint32_t in, out;
    } cases[] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {3, 4},
        {5, 8},
        {64, 64},
        {65, 128},
        {1000, 1024},
        {0x7FFFFFFF, 0x80000000},
        {0x80000000, 0x80000000},
        {0x80000001, 0},
        {0xFFFFFFFF, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextPowerOfTwo(c.in), c.out) << c.in;
}

TEST(Support, GetEnvCopiesOrGivesNull)
{
    setenv("QF_SUPPORT_TEST_VAR", "value 1", 1);
    EXPECT_EQ(Take(Support_GetEnv("QF_SUPPORT_TEST_VAR")), "value 1");
    unsetenv("QF_SUPPORT_TEST_VAR");
    // Compared as a pointer instead of through Take, since an unset variable must give null and
    // there is nothing to free.
    EXPECT_EQ(Support_GetEnv("QF_SUPPORT_TEST_VAR"), nullptr);
    EXPECT_EQ(Support_GetEnv(nullptr), nullptr);
}

TEST(UTF8, FindLastOfScansBackOverWholeCharacters)
{
    // Byte offsets for the expectations below: a 0, slash 1, é 2-3, slash 4, € 5-7, backslash 8, x
    // 9, the four-byte character 10-13, terminator 14. A match points at the first byte of the
    // character.
    const char* text = "a/\xC3\xA9/\xE2\x82\xAC\\x\xF0\x9F\x98\x80";
    EXPECT_EQ(UTF8_FindLastOf(text, '/', '\\'), text + 8);
    EXPECT_EQ(UTF8_FindLastOf(text, '/', '/'), text + 4);
    EXPECT_EQ(UTF8_FindLastOf(text, 0xE9, 0xE9), text + 2);     // é
    EXPECT_EQ(UTF8_FindLastOf(text, 0x20AC, 0), text + 14);     // the terminator is tested first
    EXPECT_EQ(UTF8_FindLastOf(text, 0x20AC, 0x20AC), text + 5); // €
    EXPECT_EQ(UTF8_FindLastOf(text, 0x1F600, 'q'), text + 10);  // a four-byte character
    EXPECT_EQ(UTF8_FindLastOf(text, 'q', 'z'), nullptr);
    EXPECT_EQ(UTF8_FindLastOf("", '/', '\\'), nullptr);
    EXPECT_EQ(UTF8_FindLastOf(nullptr, '/', '\\'), nullptr);
    // A byte that continues a character is never matched on its own.
    EXPECT_EQ(UTF8_FindLastOf("\xC2\xAF", 0x2F, 0x2F), nullptr);

    // The lead byte gives 2 << 12 = 0x2000 and the second byte 2 << 6 = 0x80. The terminator
    // stands where the third byte should be and adds nothing, so the sum is 0x2080.
    const char* cursor = "\xE2\x82";
    EXPECT_EQ(UTF8_DecodeChar(&cursor), 0x2080u); // cut-off sequence: stops at the terminator
    EXPECT_EQ(*cursor, 0);
}

TEST(Support, FileNameFunctions)
{
    struct Case
    {
        const char* path;
        // The directory with an extra of 0 stops before the last separator, and with an extra of 1
        // it includes it. For /root.cfg the separator is at offset 0, which gives an empty text
        // and "/".
        const char* dir0;
        const char* dir1;
        const char* name;
        // Runs from the last dot of the file name, dot included. A dot in a directory does not
        // count (dir.v2/readme has none), and a name that starts with its sole dot is all
        // extension.
        const char* ext;
    } cases[] = {
        {"a/b/c.txt", "a/b", "a/b/", "c.txt", ".txt"},
        {"c.txt", "", "", "c.txt", ".txt"},
        {"archive.tar.gz", "", "", "archive.tar.gz", ".gz"},
        {"README", "", "", "README", ""},
        {"/root.cfg", "", "/", "root.cfg", ".cfg"},
        {"dir\\sub\\f.bin", "dir\\sub", "dir\\sub\\", "f.bin", ".bin"},
        {"mixed/a\\b.c", "mixed/a", "mixed/a\\", "b.c", ".c"},
        {"folder/", "folder", "folder/", "", ""},
        {"dir.v2/readme", "dir.v2", "dir.v2/", "readme", ""},
        {"d\xC3\xA9j\xC3\xA0/\xE2\x82\xAC.p\xC3\xA9", "d\xC3\xA9j\xC3\xA0", "d\xC3\xA9j\xC3\xA0/",
         "\xE2\x82\xAC.p\xC3\xA9", ".p\xC3\xA9"},
        {".hidden", "", "", ".hidden", ".hidden"},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Take(Support_GetDirectory(c.path, 0)), c.dir0) << c.path;
        EXPECT_EQ(Take(Support_GetDirectory(c.path, 1)), c.dir1) << c.path;
        EXPECT_EQ(Take(Support_GetFileName(c.path)), c.name) << c.path;
        EXPECT_EQ(Take(Support_GetExtension(c.path)), c.ext) << c.path;
        EXPECT_EQ(Take(Support_GetDrive(c.path)), c.path) << c.path;
    }
    // A larger extra never reaches past the text; a negative one can empty it.
    EXPECT_EQ(Take(Support_GetDirectory("a/b", 5)), "a/b");
    // The separator is at offset 1, so an extra of -1 leaves 0 characters. An extra of 5 would ask
    // for 6 and is held to the 3 that exist.
    EXPECT_EQ(Take(Support_GetDirectory("a/b", -1)), "");
    EXPECT_EQ(Take(Support_GetDirectory(nullptr, 1)), "");
    EXPECT_EQ(Take(Support_GetFileName(nullptr)), "");
    EXPECT_EQ(Take(Support_GetExtension(nullptr)), "");
    EXPECT_EQ(Support_ReturnZero(), 0);
}

TEST(Support, FileExistsLooksInTheSaveAreaThenTheBundle)
{
    TempDir save, bundle;
    host::Folders_Set(host::Folder::Save, save.Path());
    host::Folders_Set(host::Folder::Bundle, bundle.Path());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the lookups. Each file lies in one folder alone, so finding both shows that both
    // folders are consulted.
    std::ofstream(save.File("saved.txt")) << "s";
    std::ofstream(bundle.File("shipped.txt")) << "b";

    EXPECT_TRUE(Support_FileExists("saved.txt"));
    EXPECT_TRUE(Support_FileExists("shipped.txt"));
    EXPECT_FALSE(Support_FileExists("missing.txt"));
    EXPECT_TRUE(Support_FileExists(bundle.File("shipped.txt").c_str())); // absolute names as they are
    EXPECT_FALSE(Support_FileExists(""));
    EXPECT_FALSE(Support_FileExists(nullptr));

    // The folder settings outlive this test while the two TempDir objects end with it, so the
    // paths are taken out again here.
    host::Folders_Set(host::Folder::Save, "");
    host::Folders_Set(host::Folder::Bundle, "");
}
