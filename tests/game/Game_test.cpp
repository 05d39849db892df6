// The game library: its lists make its link record and the data-file lists; the main program links
// it and registers it at start-up, and runs a data file made from its lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Game.h"
#include "GameContent.h"
#include "RunnerProcess.h"
#include "TempDir.h"

TEST(Game, TheMainProgramRegistersTheGameAndRunsAFileMadeFromItsLists)
{
    TempDir root;
    const std::filesystem::path file = root.File("bundle/games/game.ios");
    std::filesystem::create_directories(file.parent_path());
    const std::vector<uint8_t> bytes = content::GameDataFile();
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const RunnerProcessResult run =
        RunnerProcess_Run("--bundle " + root.File("bundle") + " --save " + root.File("save") + " --frames 2");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;
    const size_t registered =
        output.find("Compiled game: " + std::to_string(game::code::kCount) + " functions");
    const size_t entering = output.find("Entering main loop.");
    ASSERT_NE(registered, std::string::npos) << output;
    ASSERT_NE(entering, std::string::npos) << output;
    EXPECT_LT(registered, entering);
    EXPECT_EQ(output.find("Unable to find function"), std::string::npos) << output;
    EXPECT_EQ(output.find("has no compiled function"), std::string::npos) << output;
    EXPECT_EQ(output.find("COMPILATION ERROR"), std::string::npos) << output;
}
