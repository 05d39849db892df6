// The engine's main program, run as a subprocess.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "RunnerProcess.h"
#include "TempDir.h"

namespace
{
// Puts the bytes at `path`, replacing a file already there. Whether the write worked is not
// reported here; the tests see it only through what the run prints and its exit status.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // An output stream creates the file but not its folders, so bundle/games must exist before the
    // open. Folders already there are no error.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Binary mode keeps each byte as built, with no newline translation that could change the
    // file's length.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The text goes out byte for byte, without a terminating zero or an added newline, so callers
// write their own line ends.
void WriteText(const std::string& path, const std::string& text)
{
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A game of one object and one room.
datafile::GameFile SmallGame()
{
    datafile::GameFile game;
    // The header has to be set before the lines below reach into it.
    game.header = datafile::Gen8Header{};
    // Room 0 is rm_start, the single entry of game.rooms below; a test adding rooms has to extend
    // this order too.
    game.header->roomOrder = {0};
    game.header->gameSpeed = 1000.0f; // frames do not wait long
    datafile::ObjectEntry player;
    player.name = "obj_player";
    game.objects = std::vector<std::optional<datafile::ObjectEntry>>{player};
    datafile::RoomEntry room;
    room.name = "rm_start";
    game.rooms = std::vector<std::optional<datafile::RoomEntry>>{room};
    return game;
}

// The switches that point the main program at the folders of `root`.
std::string Folders(const TempDir& root)
{
    // The paths are put in without quotes, so this suits only a root whose path has no blanks. The
    // test with blanks in its folder name quotes it itself.
    return "--bundle " + root.File("bundle") + " --save " + root.File("save");
}

// Answers npos, the largest size_t, when the text is missing. In an order check such as
// EXPECT_LT(Find(a), b) a missing left text therefore fails, while a missing right text would pass
// and needs its own check.
size_t Find(const std::string& output, const std::string& text, size_t from = 0)
{
    return output.find(text, from);
}
} // namespace

TEST(Runner, WithoutAGameFilePrintsTheBannerAndFailsWithStatus1)
{
    TempDir bundle;
    // The bundle folder exists but holds no game, and no -game switch is given, so the expected
    // command line shows the default path the program fills in.
    RunnerProcessResult r = RunnerProcess_Run("--bundle " + bundle.Path() + " --save " + bundle.File("save"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("iPad Runner V0.1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("CommandLine: -game \"" + bundle.Path() + "/games/game.ios\""), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("MemoryManager allocated: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Unable to find game!!: " + bundle.Path() + "/games/game.ios"), std::string::npos)
        << r.output;
}

TEST(Runner, AFolderSwitchWithoutItsValueIsRejected)
{
    RunnerProcessResult r = RunnerProcess_Run("--bundle");
    // Status 2 stands for a rejected command line, 1 for a start that failed, as with a missing
    // game.
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--bundle needs a folder"), std::string::npos) << r.output;
}

TEST(Runner, ABundlePathWithBlanksAndQuotesArrivesWhole)
{
    TempDir root;
    // The blanks, the double quotes and the ending that looks like a switch would each cut the
    // path short if it were split or unquoted again on the way.
    const std::string bundle = root.File("my \"quoted\" bundle -debug");
    // The single quotes are for the shell, which then passes the double quotes through. The folder
    // is never created: the error message repeating the whole path is the proof.
    RunnerProcessResult r = RunnerProcess_Run("--bundle '" + bundle + "' --save " + root.File("save"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Unable to find game!!: " + bundle + "/games/game.ios"), std::string::npos)
        << r.output;
}

TEST(Runner, AGeneratedGameEntersItsMainLoopAndStopsAfterTheFrameCap)
{
    TempDir root;
    WriteFile(root.File("bundle/games/game.ios"), datafile::Build(SmallGame()));
    RunnerProcessResult r = RunnerProcess_Run(Folders(root) + " --frames 3");
    EXPECT_EQ(r.status, 0) << r.output;
    const size_t entering = Find(r.output, "Entering main loop.");
    EXPECT_NE(entering, std::string::npos) << r.output;
    EXPECT_NE(Find(r.output, "Done ObjectLists"), std::string::npos) << r.output;
    EXPECT_LT(Find(r.output, "Finished PrepareGame()"), entering) << r.output;
    // The silent log stays silent without -debugoutput.
    EXPECT_EQ(Find(r.output, "RunnerLoadGame"), std::string::npos) << r.output;
}

TEST(Runner, DebugOutputPrintsTheLoadStepsAndTheBuiltinFamiliesInOrder)
{
    TempDir root;
    WriteFile(root.File("bundle/games/game.ios"), datafile::Build(SmallGame()));
    WriteText(root.File("bundle/games/options.ini"), "[iOS]\nLandscape=1\n");
    RunnerProcessResult r = RunnerProcess_Run(Folders(root) + " --frames 1 -debugoutput log.txt");
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string game = root.File("bundle") + "/games/game.ios";
    EXPECT_NE(Find(r.output, "RunnerLoadGame() - " + game), std::string::npos) << r.output;
    EXPECT_NE(Find(r.output, "INIFile " + root.File("bundle") + "/games/options.ini Exists, loading...."),
              std::string::npos)
        << r.output;
    // The match stops at the opening bracket, leaving what follows it unchecked.
    EXPECT_NE(Find(r.output, "Loaded File " + game + "("), std::string::npos) << r.output;
    EXPECT_EQ(Find(r.output, "not in bundle"), std::string::npos) << r.output;

    // Each label is a line of its own; the chunk line goes on with the chunk's size.
    const char* labels[] = {"InitQFLFunctions\n",
                            "HighScore..\n",
                            "Game..\n",
                            "Math..\n",
                            "Graphic..\n",
                            "File..\n",
                            "Resource..\n",
                            "Interaction..\n",
                            "3D..\n",
                            "Particle..\n",
                            "Misc..\n",
                            "Time..\n",
                            "DS..\n",
                            "Sound..\n",
                            "Physics..\n",
                            "Gamepad..\n",
                            "Buffers..\n",
                            "Networking..\n",
                            "Shaders..\n",
                            "Kelquo..\n",
                            "Multiplayer..\n",
                            "Fini\n",
                            "Process Chunk: ROOM ",
                            "Entering main loop.\n"};
    size_t at = 0;
    for (const char* label : labels)
    {
        const size_t found = Find(r.output, label, at);
        // This has to stop the test: after a miss, npos + 1 would wrap to 0 and the next label
        // would be searched from the top again.
        ASSERT_NE(found, std::string::npos) << label << " missing or out of order:\n" << r.output;
        // The next search starts one past this hit, so a label found at 100 makes the next one
        // count only from 101 on. That is what checks the order.
        at = found + 1;
    }
}

TEST(Runner, AGameInTheSaveAreaIsLoadedAndValidatedLikeOneInTheBundle)
{
    struct Case
    {
        const char* what;
        bool intact;
        int status;
        const char* expected;
    };
    const Case cases[] = {
        {"an intact file runs", true, 0, "Entering main loop."},
        {"a file whose FORM size is off is refused", false, 1,
         "Error attempting to load wad file with unexpected size"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new root for each case, so no file of the case before is left in either folder.
        TempDir root;
        std::vector<uint8_t> file = datafile::Build(SmallGame());
        // One byte more than the FORM size accounts for is enough to have the file refused.
        if (!c.intact) file.push_back(0);
        WriteFile(root.File("save/games/game.ios"), file);
        // The bundle exists but stays empty, so the relative -game path can only be found in the
        // save area.
        std::filesystem::create_directories(root.File("bundle"));
        RunnerProcessResult r = RunnerProcess_Run(Folders(root) + " --frames 2 -debugoutput x -game games/game.ios");
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(Find(r.output, "not in bundle"), std::string::npos) << r.output;
        EXPECT_NE(Find(r.output, c.expected), std::string::npos) << r.output;
    }
}

TEST(Runner, ARoomWithAnInstanceEntryIsEnteredWithItsInstance)
{
    TempDir root;
    datafile::GameFile game = SmallGame();
    (*game.rooms)[0]->instances.resize(1);
    (*game.rooms)[0]->instances[0].id = 100001;
    WriteFile(root.File("bundle/games/game.ios"), datafile::Build(game));
    RunnerProcessResult r = RunnerProcess_Run(Folders(root) + " --frames 3");
    EXPECT_EQ(r.status, 0) << r.output;
    // This would also hold for a run that printed nothing; the two checks after it show that the
    // room was really entered.
    EXPECT_EQ(Find(r.output, "not part of this build"), std::string::npos) << r.output;
    EXPECT_NE(Find(r.output, "Entering main loop."), std::string::npos) << r.output;
    EXPECT_NE(Find(r.output, "instances 1"), std::string::npos) << r.output;
}

TEST(Runner, TheFrameCapNeedsACount)
{
    // In turn: no value, no number, a negative count in the form with an equals sign, and a number
    // with a letter after it, where the leading 3 must not be taken as the count.
    for (const char* args : {"--frames", "--frames x", "--frames=-1", "--frames 3z"})
    {
        SCOPED_TRACE(args);
        RunnerProcessResult r = RunnerProcess_Run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(Find(r.output, "--frames needs a count"), std::string::npos) << r.output;
    }
}
