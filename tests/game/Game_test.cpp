// The game library: its lists make its link record and the data-file lists; the main program links
// it and registers it at start-up, and runs a data file made from its lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DataFile/CompiledGameLists.h"
#include "Game.h"
#include "GameContent.h"
#include "RunnerProcess.h"
#include "TempDir.h"

TEST(Game, TheMainProgramRegistersTheGameAndRunsAFileMadeFromItsLists)
{
    // The whole bundle: start-up reads the text table beside the data file.
    TempDir root;
    std::string error;
    ASSERT_TRUE(content::WriteBundle(root.File("bundle"), &error)) << error;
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

TEST(Game, AFileOfTheGamesIdWithAnotherCodeCountIsRefusedAtLoad)
{
    // One CODE entry more than the compiled table, and one fewer: code index i would run another
    // function than the file means, or none.
    for (const int extra : {1, -1})
    {
        SCOPED_TRACE(extra);
        datafile::GameFile game;
        game.header = datafile::Gen8Header{};
        game.header->gameId = game::kGameId;
        game.header->roomOrder = {0};
        datafile::RoomEntry room;
        room.name = "rm_start";
        game.rooms = std::vector<std::optional<datafile::RoomEntry>>{room};
        datafile::AddCompiledGame(&game, game::kFunctionList);
        if (extra > 0)
        {
            datafile::CodeEntry stranger;
            stranger.name = "qfl_Script_stranger";
            game.code->push_back(stranger);
        }
        else
            game.code->pop_back();
        const int entries = static_cast<int>(game.code->size());
        TempDir root;
        const std::filesystem::path file = root.File("bundle/games/game.ios");
        std::filesystem::create_directories(file.parent_path());
        const std::vector<uint8_t> bytes = datafile::Build(game);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const RunnerProcessResult run = RunnerProcess_Run("--bundle " + root.File("bundle") + " --save " +
                                                          root.File("save") + " --headless --frames 2");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("The data file has " + std::to_string(entries) +
                                  " code entries, the compiled game " + std::to_string(game::code::kCount) +
                                  " functions"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("Failed to load the game"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Entering main loop."), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;
    }
}

TEST(Game, AMissingTextTableStopsStartUpWithTheRoomCodesUnhandledError)
{
    TempDir root;
    std::string error;
    ASSERT_TRUE(content::WriteBundle(root.File("bundle"), &error)) << error;
    std::filesystem::remove(root.File("bundle/games/gametext.csv"));
    const RunnerProcessResult run = RunnerProcess_Run("--bundle " + root.File("bundle") + " --save " +
                                                      root.File("save") + " --headless --frames 2");
    // The error the text manager raises is not caught: the engine reports it and ends the run.
    const std::string& output = run.output;
    EXPECT_NE(run.status, 0) << output;
    const size_t reported = output.find("ERROR!!! :: gameText.csv does not exists");
    EXPECT_NE(reported, std::string::npos) << output;
    EXPECT_EQ(output.find("summary: frames"), std::string::npos) << output;
}
