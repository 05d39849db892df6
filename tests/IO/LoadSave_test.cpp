#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "IO/LoadSave_Files.h"
#include "IO/LoadSave_Sandbox.h"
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
        {"nothing", false, false}, {save.File("slot.sav"), true, true}, // absolute names are used as they are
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
