// The save-area file layer: the sandbox lists, the save-area and bundle mappings, confinement of
// every operation, and atomic whole-file writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>

#include "IO/LoadSave_Files.h"
#include "IO/LoadSave_Sandbox.h"
#include "Platform/MemoryManager.h"
#include "TempDir.h"
#include "host/Folders.h"

TEST(LoadSaveSandbox, PathsAreComparedAfterNormalising)
{
    LoadSave_ClearAllowedPaths();
    char dir[] = "/tmp/game.abc/";
    LoadSave_AddAllowedPath(&g_ReadablePaths, dir, true);
    LoadSave_AddAllowedPath(&g_ReadablePaths, "/data/options.ini", false);
    LoadSave_AddAllowedPath(&g_ReadablePaths, "saves", true);
    std::strcpy(dir, "/elsewhere/");              // the list keeps its own copy
    EXPECT_STREQ(g_ReadablePaths->path, "saves"); // added at the front

    struct Case
    {
        const char* path;
        bool allowed;
    } cases[] = {
        {"/tmp/game.abc/save.dat", true},
        {"/tmp/game.abc", true},
        {"/tmp/./game.abc//deep/er/file", true},
        {"/tmp/game.abc/sub/../x", true},
        {"\\tmp\\game.abc\\x", true},
        {"/../tmp/game.abc/x", true}, // ".." at the root stays at the root
        {"/tmp/game.abc/../etc/passwd", false},
        {"/tmp/game.abc/sub/../../x", false},
        {"/tmp/game.abcdef/x", false},
        {"/tmp", false},
        {"tmp/game.abc/x", false},
        {"/data/options.ini", true},
        {"/data/./options.ini", true},
        {"/data/options.ini/x", false},
        {"/data/other.ini", false},
        {"/data", false},
        {"saves/slot1", true},
        {"./saves/../saves/slot1", true},
        {"../saves/slot1", false},
        {"x/../../saves/slot1", false},
        {"/saves/slot1", false},
        {"/elsewhere/x", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadSave_IsPathAllowed(g_ReadablePaths, c.path), c.allowed) << (c.path ? c.path : "null");

    // The lists are separate.
    EXPECT_FALSE(LoadSave_IsPathAllowed(g_WritablePaths, "/tmp/game.abc/save.dat"));
    LoadSave_AddAllowedPath(&g_WritablePaths, "/tmp/game.abc", true);
    EXPECT_TRUE(LoadSave_IsPathAllowed(g_WritablePaths, "/tmp/game.abc/save.dat"));
    LoadSave_AddAllowedPath(nullptr, "/x", true);
    LoadSave_AddAllowedPath(&g_WritablePaths, nullptr, true);
    EXPECT_STREQ(g_WritablePaths->path, "/tmp/game.abc");

    LoadSave_ClearAllowedPaths();
    EXPECT_EQ(g_ReadablePaths, nullptr);
    EXPECT_EQ(g_WritablePaths, nullptr);
}

TEST(LoadSaveFiles, ExistenceInTheSaveAreaAndTheBundle)
{
    TempDir save, bundle;
    host::Folders_Set(host::Folder::Save, save.Path());
    host::Folders_Set(host::Folder::Bundle, bundle.Path());
    std::ofstream(save.File("slot.sav")) << "s";
    std::ofstream(bundle.File("data.win")) << "b";
    std::filesystem::create_directory(save.File("folder"));

    struct Case
    {
        std::string name;
        bool inSave, inBundle;
    } cases[] = {
        {"slot.sav", true, false}, {"data.win", false, true},
        {"folder", false, false},                                       // a folder is not a file
        {"nothing", false, false},
        {save.File("slot.sav"), true, false}, // an absolute save-area name is used as it is, and is not in the bundle
        {"", false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(LoadSave_SaveFileExists(c.name.c_str(), 0), c.inSave) << c.name;
        EXPECT_EQ(LoadSave_BundleFileExists(c.name.c_str()), c.inBundle) << c.name;
    }
    EXPECT_FALSE(LoadSave_SaveFileExists(nullptr, 0));
    EXPECT_FALSE(LoadSave_BundleFileExists(nullptr));

    host::Folders_Set(host::Folder::Save, "");
    host::Folders_Set(host::Folder::Bundle, "");
}

namespace
{
// A save area, a bundle with its games/ folder as the working directory, and a folder outside both,
// all inside one temporary root.
class LoadSaveAreas : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        LoadSave_ClearAllowedPaths();
        for (const char* folder : {"save", "bundle/games", "outside"})
            std::filesystem::create_directories(m_root.File(folder));
        host::Folders_Set(host::Folder::Save, Save());
        host::Folders_Set(host::Folder::Bundle, m_root.File("bundle"));
        LoadSave_SetWorkingDirectory(WorkingDirectory().c_str());
    }
    void TearDown() override
    {
        LoadSave_SetWorkingDirectory(nullptr);
        host::Folders_Set(host::Folder::Save, "");
        host::Folders_Set(host::Folder::Bundle, "");
    }
    std::string Save() const { return m_root.File("save"); }
    std::string WorkingDirectory() const { return m_root.File("bundle/games/"); }
    std::string Outside() const { return m_root.File("outside"); }
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The names in a folder.
    static std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir m_root;
};

std::string LoadSaveMapped(bool (*map)(char*, size_t, const char*), const char* name, bool* ok)
{
    char out[LOADSAVE_PATH_MAX];
    std::memset(out, 'x', sizeof out);
    *ok = map(out, sizeof out, name);
    return out;
}
} // namespace

// The two mappings over one table of names.
TEST_F(LoadSaveAreas, NamesMapIntoTheSaveAreaAndTheBundle)
{
    const std::string save = Save() + "/";
    const std::string wd = WorkingDirectory();
    const std::string wdA = wd + "a.txt";
    const std::string inSave = save + "x.txt";
    struct Case
    {
        bool bundle;
        const char* name;
        std::string path; // "" when refused
    } cases[] = {
        {false, "save.dat", save + "save.dat"},
        {false, "sub\\dir\\file.txt", save + "sub/dir/file.txt"},
        {false, "sub/./deep/../file.txt", save + "sub/file.txt"},
        {false, wdA.c_str(), save + "a.txt"},    // under the working directory: re-rooted
        {false, inSave.c_str(), inSave},          // already mapped: the same path again
        {true, "My File.TXT", wd + "my_file.txt"},
        {true, "../other/X.png", wd + "other/x.png"},
        {true, "Sub\\Dir Two/F.DAT", wd + "sub/dir_two/f.dat"},
        {true, inSave.c_str(), ""}, // a save-area name is not in the bundle
        {true, "/etc/passwd", ""},
        {false, nullptr, ""},
        {true, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.bundle ? "bundle " : "save ") + (c.name ? c.name : "null"));
        bool ok = false;
        EXPECT_EQ(LoadSaveMapped(c.bundle ? LoadSave_BundleFileName : LoadSave_SaveFileName, c.name, &ok), c.path);
        EXPECT_EQ(ok, !c.path.empty());
    }
    // Without a working directory the bundle names lie under the bundle root.
    LoadSave_SetWorkingDirectory(nullptr);
    bool ok = false;
    EXPECT_EQ(LoadSaveMapped(LoadSave_BundleFileName, "Games/My File.TXT", &ok), m_root.File("bundle/games/my_file.txt"));
}

// Names that climb out, absolute names elsewhere, links in the save area that lead out and names
// too long for the path buffers are refused by every reader, writer, existence test and delete;
// nothing outside is read, changed or made.
TEST_F(LoadSaveAreas, NamesOutsideTheAreasAreRefusedEverywhere)
{
    std::ofstream(Outside() + "/x") << "outside";
    std::ofstream(Outside() + "/victim") << "keep";
    std::filesystem::create_directory_symlink(Outside(), Save() + "/link");
    std::filesystem::create_symlink(Outside() + "/victim", Save() + "/linkfile");
    const std::string outsideAbsolute = Outside() + "/x";
    const std::string tooLong(3000, 'n');
    const std::string victimThroughTheLink = "link/victim";
    for (const std::string& name : {std::string("../outside/x"), std::string("..\\outside\\x"),
                                    std::string("a/../../outside/x"), std::string("/etc/x"), outsideAbsolute,
                                    victimThroughTheLink, std::string("link/new"), std::string("linkfile"), tooLong})
    {
        SCOPED_TRACE(name.substr(0, 40));
        const char* n = name.c_str();
        int32_t length = 5;
        EXPECT_EQ(LoadSave_ReadSaveFile(n, &length), nullptr);
        EXPECT_EQ(length, 0);
        EXPECT_EQ(LoadSave_ReadBundleFile(n, &length), nullptr);
        EXPECT_FALSE(LoadSave_SaveFileExists(n, 0));
        EXPECT_FALSE(LoadSave_BundleFileExists(n));
        const uint8_t bytes[3] = {'b', 'a', 'd'};
        EXPECT_FALSE(LoadSave_WriteFile(n, bytes, 3));
        EXPECT_FALSE(LoadSave_DeleteFile(n));
    }
    EXPECT_EQ(Contents(Outside() + "/x"), "outside");
    EXPECT_EQ(Contents(Outside() + "/victim"), "keep");
    EXPECT_EQ(Names(Outside()), (std::vector<std::string>{"victim", "x"}));
    EXPECT_EQ(Names(m_root.Path()), (std::vector<std::string>{"bundle", "outside", "save"}));
    EXPECT_EQ(Names(Save()), (std::vector<std::string>{"link", "linkfile"}));

    // A listed writable folder outside the save area may be written.
    LoadSave_AddAllowedPath(&g_WritablePaths, Outside().c_str(), true);
    const uint8_t ok[2] = {'o', 'k'};
    EXPECT_TRUE(LoadSave_WriteFile(outsideAbsolute.c_str(), ok, 2));
    EXPECT_EQ(Contents(Outside() + "/x"), "ok");
    LoadSave_ClearAllowedPaths();
}

// The areas are checked against their roots as the folders stand at each operation: a save root
// replaced by a link after it was used is resolved anew, so names land where the root now leads.
TEST_F(LoadSaveAreas, ARootReplacedAfterUseIsResolvedAgain)
{
    const uint8_t bytes[2] = {'o', 'k'};
    ASSERT_TRUE(LoadSave_WriteFile("first.txt", bytes, 2));
    EXPECT_TRUE(LoadSave_SaveFileExists("first.txt"));
    std::filesystem::rename(Save(), m_root.File("old-save"));
    std::filesystem::create_directory_symlink(Outside(), Save());
    EXPECT_FALSE(LoadSave_SaveFileExists("first.txt"));
    ASSERT_TRUE(LoadSave_WriteFile("second.txt", bytes, 2));
    EXPECT_EQ(Contents(Outside() + "/second.txt"), "ok");
    EXPECT_EQ(Names(m_root.File("old-save")), std::vector<std::string>{"first.txt"});
    int32_t length = 0;
    uint8_t* read = LoadSave_ReadSaveFile("second.txt", &length);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(length, 2);
    MEM_FREE(read);
}

// Writes make the missing folders (0755), leave no temporary file, and read back whole; an empty
// file reads as a block of one zero byte.
TEST_F(LoadSaveAreas, WritesReadsAndDeletes)
{
    const uint8_t text[5] = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_TRUE(LoadSave_WriteFile("a/b/c.txt", text, 5));
    for (const char* folder : {"/a", "/a/b"})
    {
        struct stat st
        {
        };
        ASSERT_EQ(stat((Save() + folder).c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0755u) << folder;
    }
    EXPECT_EQ(Names(Save() + "/a/b"), std::vector<std::string>{"c.txt"});
    ASSERT_TRUE(LoadSave_WriteFile("a/b/c.txt", text, 2)); // over an existing file
    int32_t length = 0;
    uint8_t* block = LoadSave_ReadSaveFile("a\\b\\c.txt", &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(std::memcmp(block, "he", 3), 0); // and the extra zero byte
    MEM_FREE(block);

    ASSERT_TRUE(LoadSave_WriteFile("empty.txt", nullptr, 0));
    length = 7;
    block = LoadSave_ReadSaveFile("empty.txt", &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(block[0], 0);
    MEM_FREE(block);

    std::ofstream(WorkingDirectory() + "my_file.txt") << "bundled";
    block = LoadSave_ReadBundleFile("My File.TXT", &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block)), "bundled");
    MEM_FREE(block);

    EXPECT_TRUE(LoadSave_DeleteFile("empty.txt"));
    EXPECT_FALSE(LoadSave_DeleteFile("empty.txt"));
    EXPECT_FALSE(LoadSave_WriteFile("bad.txt", nullptr, 3));
    EXPECT_FALSE(LoadSave_WriteFile("bad.txt", text, -1));
    EXPECT_FALSE(LoadSave_WriteFile(nullptr, text, 1));
    EXPECT_FALSE(LoadSave_DeleteFile(nullptr));
}

// A write killed half-way leaves the old file or the new one, whole; a write that the file-size
// limit cuts short reports false and keeps the old file.
TEST_F(LoadSaveAreas, WritesAreAtomic)
{
    const std::string target = Save() + "/save.dat";
    const std::vector<uint8_t> oldBytes(1000, 'o');
    ASSERT_TRUE(LoadSave_WriteFile("save.dat", oldBytes.data(), 1000));
    const std::vector<uint8_t> newBytes(128 << 20, 'n');

    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0)
    {
        LoadSave_WriteFile("save.dat", newBytes.data(), static_cast<int32_t>(newBytes.size()));
        _exit(0);
    }
    // Kill it once the temporary file has grown a little.
    for (int i = 0; i < 20000; ++i)
    {
        bool started = false;
        for (const std::string& name : Names(Save()))
            if (name != "save.dat" && std::filesystem::file_size(Save() + "/" + name) > 4096) started = true;
        if (started) break;
        usleep(100);
    }
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    const std::string after = Contents(target);
    EXPECT_TRUE(after == std::string(1000, 'o') || after == std::string(newBytes.size(), 'n')) << after.size();

    const pid_t limited = fork();
    ASSERT_GE(limited, 0);
    if (limited == 0)
    {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::vector<uint8_t> more(10000, 'm');
        _exit(LoadSave_WriteFile("save.dat", more.data(), 10000) ? 1 : 0);
    }
    waitpid(limited, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write was reported as saved";
    EXPECT_EQ(Contents(target), after);

    // A successful write leaves only its file (the killed writer's temporary aside).
    for (const std::string& name : Names(Save()))
        if (name != "save.dat") std::filesystem::remove(Save() + "/" + name);
    ASSERT_TRUE(LoadSave_WriteFile("save.dat", oldBytes.data(), 10));
    EXPECT_EQ(Names(Save()), std::vector<std::string>{"save.dat"});
    EXPECT_EQ(Contents(target), std::string(10, 'o'));
}
