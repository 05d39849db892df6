#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "IO/LoadSave_Sandbox.h"
#include "Support/Support_Directory.h"
#include "TempDir.h"
#include "host/Folders.h"
#include "host/Log.h"

namespace
{
class DirectoryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_oldMask = umask(022);
        LoadSave_ClearAllowedPaths();
        Support_ForgetDirectories();
    }
    void TearDown() override
    {
        umask(m_oldMask);
        LoadSave_ClearAllowedPaths();
        Support_ForgetDirectories();
        Support_SetProjectName("");
        host::Folders_Set(host::Folder::Temp, "");
        host::Folders_Set(host::Folder::Cache, "");
    }

    static int Mode(const std::string& path)
    {
        struct stat st
        {
        };
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
        return st.st_mode & 0777;
    }

    static bool InBothLists(const std::string& path)
    {
        return LoadSave_IsPathAllowed(g_ReadablePaths, path.c_str()) &&
               LoadSave_IsPathAllowed(g_WritablePaths, path.c_str());
    }

    TempDir m_dir;
    host::LogCollector m_log;

  private:
    mode_t m_oldMask = 0;
};
} // namespace

TEST_F(DirectoryTest, CreateDirectoryTreeMakesEveryLevelWithMode0755)
{
    std::string deep = m_dir.File("x/y/z");
    ASSERT_TRUE(Support_CreateDirectoryTree(deep.c_str()));
    for (const char* level : {"x", "x/y", "x/y/z"})
        EXPECT_EQ(Mode(m_dir.File(level)), 0755) << level;

    // Again: true, nothing new, nothing printed.
    EXPECT_TRUE(Support_CreateDirectoryTree(deep.c_str()));
    EXPECT_TRUE(Support_CreateDirectoryTree((deep + "/").c_str()));
    EXPECT_TRUE(Support_CreateDirectoryTree(m_dir.File("x/w/").c_str()));
    EXPECT_EQ(Mode(m_dir.File("x/w")), 0755);
    EXPECT_EQ(m_log.Text(), "");

    EXPECT_FALSE(Support_CreateDirectoryTree(nullptr));
    EXPECT_FALSE(Support_CreateDirectoryTree(""));
    Support_RemoveDirectory(deep.c_str()); // no effect on this platform
    EXPECT_EQ(Mode(deep), 0755);
}

TEST_F(DirectoryTest, CreateDirectoryTreeFailsWhereAFileIsInTheWay)
{
    std::ofstream(m_dir.File("plain")) << "not a folder";
    // The name itself is a file: "already exists" is no success.
    EXPECT_FALSE(Support_CreateDirectoryTree(m_dir.File("plain").c_str()));
    EXPECT_TRUE(m_log.Contains("Error creating directory " + m_dir.File("plain") + ": File exists"));
    // A parent is a file: the walk up stops there.
    m_log.Clear();
    EXPECT_FALSE(Support_CreateDirectoryTree(m_dir.File("plain/sub/leaf").c_str()));
    EXPECT_EQ(m_log.Text(), "Error creating directory " + m_dir.File("plain") + ": File exists\n");
    EXPECT_EQ(Mode(m_dir.File("plain/sub/leaf")), -1);

    // A path too long for the system is refused before anything is made.
    std::string longPath = m_dir.File(std::string(5000, 'a'));
    EXPECT_FALSE(Support_CreateDirectoryTree(longPath.c_str()));
}

TEST_F(DirectoryTest, TempFolderNameIsOneSafeComponentInsideTheTempFolder)
{
    host::Folders_Set(host::Folder::Temp, m_dir.Path());
    struct Case
    {
        std::string project;
        std::string stem;
    } cases[] = {
        {"", "Quillfire"},
        {"My Game", "My Game"},
        {"../../etc/x", "_._etc_x"},
        {"/abs/path", "_abs_path"},
        {"..\\..\\win", "_._win"},
        {"...", "Quillfire"},
        {".hidden", "hidden"},
        {"a..b.", "a.b"},
        {"tab\there", "tab_here"},
        {std::string(300, 'n'), std::string(248, 'n')},
        {"d\xC3\xA9j\xC3\xA0", "d\xC3\xA9j\xC3\xA0"},
    };
    for (const auto& c : cases)
    {
        Support_SetProjectName(c.project.c_str());
        ASSERT_TRUE(Support_CreateTempDirectory()) << c.project;
        std::string made = Support_GetTempDirectory();
        ASSERT_EQ(made.back(), '/');
        std::filesystem::path dir(made.substr(0, made.size() - 1));
        EXPECT_EQ(dir.parent_path(), std::filesystem::path(m_dir.Path())) << c.project;
        std::string name = dir.filename().string();
        ASSERT_EQ(name.size(), c.stem.size() + 7) << c.project;
        EXPECT_EQ(name.substr(0, c.stem.size() + 1), c.stem + ".") << c.project;
        EXPECT_NE(Mode(dir.string()), -1);
        EXPECT_TRUE(InBothLists(made + "file.dat")) << c.project;
        EXPECT_TRUE(g_ReadablePaths->directory);
        EXPECT_STREQ(g_WritablePaths->path, made.c_str());
    }
    EXPECT_EQ(m_log.Text(), "");
}

TEST_F(DirectoryTest, TempFolderFailureIsReportedAndLeavesNoPath)
{
    host::Folders_Set(host::Folder::Temp, m_dir.File("missing"));
    Support_InitTempDirectory();
    EXPECT_EQ(Support_GetTempDirectory(), nullptr);
    EXPECT_TRUE(m_log.Contains("Unable to create temporary directory - No such file or directory"));
    EXPECT_EQ(g_ReadablePaths, nullptr);
    EXPECT_EQ(g_WritablePaths, nullptr);

    // A temporary folder path that cannot fit the 1,024-byte path.
    m_log.Clear();
    host::Folders_Set(host::Folder::Temp, "/" + std::string(1100, 't'));
    EXPECT_FALSE(Support_CreateTempDirectory());
    EXPECT_TRUE(m_log.Contains("Unable to create temporary directory - File name too long"));
}

TEST_F(DirectoryTest, CacheFolderIsCreatedOnFirstUseAndRetriedAfterFailure)
{
    std::ofstream(m_dir.File("blocker")) << "x";
    host::Folders_Set(host::Folder::Cache, m_dir.File("blocker/cache"));
    EXPECT_EQ(Support_GetCacheDirectory(), nullptr);
    EXPECT_EQ(Support_GetCacheDirectory(), nullptr); // still not there: not remembered as made
    EXPECT_EQ(g_ReadablePaths, nullptr);

    std::filesystem::remove(m_dir.File("blocker"));
    const char* cache = Support_GetCacheDirectory();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(std::string(cache), m_dir.File("blocker/cache/"));
    EXPECT_EQ(Mode(m_dir.File("blocker/cache")), 0755);
    EXPECT_TRUE(InBothLists(std::string(cache) + "a/b.png"));

    // Remembered: later changes of the platform folder do not move it.
    host::Folders_Set(host::Folder::Cache, m_dir.File("other"));
    EXPECT_EQ(Support_GetCacheDirectory(), cache);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("other")));
}

TEST_F(DirectoryTest, DeletingTheTempFolderRemovesItsContentsAndNothingOutside)
{
    host::Folders_Set(host::Folder::Temp, m_dir.Path());
    std::ofstream(m_dir.File("outside.txt")) << "keep";
    ASSERT_TRUE(Support_CreateTempDirectory());
    std::string temp = Support_GetTempDirectory();
    ASSERT_TRUE(Support_CreateDirectoryTree((temp + "sub/deeper").c_str()));
    std::ofstream(temp + "sub/deeper/file.bin") << "scratch";
    // A link to a file outside: the link goes, its target stays.
    std::filesystem::create_symlink(m_dir.File("outside.txt"), temp + "link");

    Support_DeleteTempDirectory();
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_EQ(Support_GetTempDirectory(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("outside.txt")));
    EXPECT_EQ(m_log.Text(), "");

    // Nothing made: nothing to do, twice over.
    Support_DeleteTempDirectory();
    Support_DeleteTempDirectory();
    EXPECT_EQ(m_log.Text(), "");

    // A second start-up in the same process replaces the first folder instead of leaving it behind.
    ASSERT_TRUE(Support_CreateTempDirectory());
    std::string first = Support_GetTempDirectory();
    std::ofstream(first + "scratch.bin") << "scratch";
    ASSERT_TRUE(Support_CreateTempDirectory());
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(Support_GetTempDirectory()));
    EXPECT_EQ(m_log.Text(), "");
}

TEST_F(DirectoryTest, AForkedChildLeavesTheParentsTempFolderAndAPlainExitRemovesItsOwn)
{
    host::Folders_Set(host::Folder::Temp, m_dir.Path());
    ASSERT_TRUE(Support_CreateTempDirectory());
    const std::string parents = Support_GetTempDirectory();
    // The child replaces the folder it inherited (its own start-up) and ends by a plain exit: its
    // own folder goes at exit, the parent's stays.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
    {
        // The leak checker reports at exit what the parent's earlier tests still hold; the
        // child's verdict is the folders it leaves and its own status 3, not that report.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, 2);
        Support_DeleteTempDirectory();
        bool made = Support_CreateTempDirectory();
        std::exit(made && Support_GetTempDirectory() != parents ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 3);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        left.push_back(entry.path().string() + "/");
    EXPECT_EQ(left, std::vector<std::string>{parents});
    Support_DeleteTempDirectory();
    EXPECT_FALSE(std::filesystem::exists(parents));
}
