// Zip extraction into the save area: the entry path rule, what lands where, the size caps and
// archives that cannot be opened.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "Run/Run_Zip.h"
#include "SaveArea.h"
#include "ZipArchive.h"

namespace
{
class ZipExtract : public ::testing::Test
{
  protected:
    void TearDown() override { Zip_SetSizeLimits(-1, -1); }
    void MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries, const char* name = "a.zip")
    {
        ASSERT_TRUE(ZipArchive_Write(m_area.SavePath(name), entries));
    }
    // The files (not folders) under the save area, relative to it, sorted.
    std::vector<std::string> SavedFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_area.Save()))
            if (entry.is_regular_file() && entry.path().extension() != ".zip")
                files.push_back(std::filesystem::relative(entry.path(), m_area.Save()).string());
        std::sort(files.begin(), files.end());
        return files;
    }
    SaveArea m_area;
};

const char* const kZipSuspiciousNames[] = {"../x", "a/../../x", "..", "a/..", "..\\x",
                                           "a\\..\\..\\x", "/x", "\\x", "C:\\x"};
} // namespace

TEST(ZipPathRule, NamesInsideTheFolderOnly)
{
    struct Case
    {
        const char* path;
        bool safe;
    } cases[] = {
        {"out/a.txt", true},
        {"OUT/a.txt", true}, // the folder compares ignoring case
        {"out\\a.txt", true},
        {"out/a..b/c", true},
        {"out/..a", true},
        {"out/a/./b", true},
        {"out/dir/", true},
        {"out", false},
        {"out/", false},
        {"outer/a", false},
        {"other/a", false},
        {"out//x", false},
        {"out/\\x", false},
        {"out/C:\\x", false},
        {"out/c:x", false},
        {"out/../x", false},
        {"out/a/../../x", false},
        {"out/..", false},
        {"out/a/..", false},
        {"out/..\\x", false},
        {"out/a\\..\\..\\x", false},
        {"out/a/..\\b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Zip_IsEntryPathSafe("out", c.path), c.safe) << c.path;
    EXPECT_FALSE(Zip_IsEntryPathSafe(nullptr, "out/a"));
    EXPECT_FALSE(Zip_IsEntryPathSafe("out", nullptr));
}

TEST_F(ZipExtract, FilesLandInTheSaveAreaAndSuspiciousNamesAreSkipped)
{
    std::vector<std::pair<std::string, std::string>> entries = {
        {"top.txt", "top"}, {"sub/", ""}, {"sub/deep/b.txt", "deep bytes"}, {"a..b/c", "dots"}, {"empty.txt", ""}};
    for (const char* name : kZipSuspiciousNames)
        entries.emplace_back(name, "evil");
    entries.emplace_back("last.txt", "last");
    MakeArchive(entries);

    ConsoleCapture console;
    std::vector<char> names(16 * 4, '#');
    EXPECT_EQ(Command_Unzip("a.zip", "out", 4, 16, names.data()), static_cast<int32_t>(entries.size()));
    EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"out/a..b/c", "out/last.txt", "out/sub/deep/b.txt", "out/top.txt"}));
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("out/sub/deep/b.txt")), "deep bytes");
    EXPECT_TRUE(std::filesystem::is_directory(m_area.SavePath("out/sub")));
    EXPECT_FALSE(std::filesystem::exists(m_area.SavePath("out/empty.txt")));
    for (const char* name : kZipSuspiciousNames)
        EXPECT_NE(console.Text().find("UNZIP: Suspicious zip entry file will be ignored: out/" + std::string(name) + "\n"),
                  std::string::npos)
            << name;
    EXPECT_FALSE(std::filesystem::exists(m_area.Save() + "/../x"));
    // The names buffer: the first four full paths, cut to 15 characters.
    EXPECT_STREQ(names.data(), "out/top.txt");
    EXPECT_STREQ(names.data() + 16, "out/sub/");
    EXPECT_STREQ(names.data() + 32, "out/sub/deep/b.");
}

TEST_F(ZipExtract, ArchivesThatCannotBeOpened)
{
    SaveArea::Put(m_area.SavePath("junk.zip"), "this is no archive");
    for (const char* name : {"missing.zip", "junk.zip"})
    {
        ConsoleCapture console;
        EXPECT_EQ(Command_Unzip(name, "out", 0, 0, nullptr), 0) << name;
        EXPECT_EQ(console.Text(), "Unable to open " + std::string(name) + " for decompression\n");
    }
    EXPECT_TRUE(SavedFiles().empty());
}

TEST_F(ZipExtract, DeclaredSizesAreCappedBeforeReading)
{
    MakeArchive({{"small.txt", "12345"}, {"big.txt", std::string(100, 'b')}, {"more.txt", "67890"}});
    Zip_SetSizeLimits(50, -1);
    {
        ConsoleCapture console;
        EXPECT_EQ(Command_Unzip("a.zip", "one", 0, 0, nullptr), 3);
        EXPECT_NE(console.Text().find("one/big.txt is too large"), std::string::npos) << console.Text();
    }
    Zip_SetSizeLimits(-1, 8); // the archive's total: only the first 5 bytes fit
    EXPECT_EQ(Command_Unzip("a.zip", "two", 0, 0, nullptr), 3);
    EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"one/more.txt", "one/small.txt", "two/small.txt"}));
}

TEST_F(ZipExtract, ALinkInTheWayIsReplacedNotFollowed)
{
    SaveArea::Put(m_area.SavePath("victim.txt"), "keep me");
    std::filesystem::create_directories(m_area.SavePath("out"));
    std::filesystem::create_symlink(m_area.SavePath("victim.txt"), m_area.SavePath("out/a.txt"));
    MakeArchive({{"a.txt", "new"}});
    EXPECT_EQ(Command_Unzip("a.zip", "out", 0, 0, nullptr), 1);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("victim.txt")), "keep me");
    EXPECT_FALSE(std::filesystem::is_symlink(m_area.SavePath("out/a.txt")));
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("out/a.txt")), "new");
}

TEST_F(ZipExtract, EntriesAreReadByIndexAndCheckedWhole)
{
    // Two names that differ only in case each keep their own bytes.
    MakeArchive({{"A.txt", "upper"}, {"a.txt", "lower"}});
    EXPECT_EQ(Command_Unzip("a.zip", "case", 0, 0, nullptr), 2);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("case/A.txt")), "upper");
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("case/a.txt")), "lower");

    // A damaged entry is not written; the others are.
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i * 7919 % 1000) + "\n";
    MakeArchive({{"damaged.txt", text}, {"fine.txt", "fine"}}, "b.zip");
    std::string archive = SaveArea::Contents(m_area.SavePath("b.zip"));
    // The first entry's data follows its 30-byte local header and its name.
    const size_t data = 30 + std::string("damaged.txt").size();
    for (size_t at = data + 20; at < data + 60; ++at)
        archive[at] = static_cast<char>(archive[at] ^ 0x5A);
    SaveArea::Put(m_area.SavePath("b.zip"), archive);
    ConsoleCapture console;
    EXPECT_EQ(Command_Unzip("b.zip", "bad", 0, 0, nullptr), 2);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("bad/damaged.txt")), "<missing>");
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("bad/fine.txt")), "fine");
    EXPECT_NE(console.Text().find("UNZIP: Unable to read zip entry bad/damaged.txt"), std::string::npos) << console.Text();
}
