// The other builds' cloud-save handlers in the running game, over the extension stub fake: the
// Android handler's listing, opening and commits (with its bounded retries and the save made while
// the slot is closed), the cover image it writes, the desktop-store handler's cloud file (read and
// merged before the first write) and the test handler's local file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "ExtensionStubFake.h"
#include "GameSurface.h"
#include "PngRead.h"
#include "ServiceGame.h"
#include "host/Folders.h"

namespace
{
using gamefixture::Log;
using gamefixture::Real;
using servicegame::Fields;
using servicegame::ServiceGame;
using Map = std::vector<std::pair<std::string, ExtensionStubFake::MapValue>>;

// Adds to the service fixture what the handler tests share: swapping the controller's handler,
// building save records and reading them back. Records come from the game's own constructor and
// JSON functions, so a test names only the fields it cares about.
struct HandlersGame : ServiceGame
{
    // The handler given the controller's asynchronous events, its flags as the test set them.
    RValue Use(qfl::StructClass& cls)
    {
        // A new handler is made on each call, so a loaded status or cached record from an earlier
        // case does not carry over.
        const RValue handler = game.Keep(F().New(cls));
        QFLObject* controller = qfl::ToObject(
            F().Call(game::fn::instance_find, game::obj::o_CloudSaveController.Ref(), qfl::Real(0)));
        qfl::Set(controller, game::var::mCloudSaveHandler, handler);
        return handler;
    }
    std::string RecordText(const Fields& fields)
    {
        // Fields the caller leaves out keep the values the constructor gives them; the text is a
        // whole record, not just the named fields.
        const RValue record = game.Keep(F().New(game::cls::GameSaveData));
        for (const auto& [name, value] : fields)
            gamefixture::Builtin("variable_struct_set", {record, qfl::Text(name.c_str()), value});
        return TextOf(F().Call(game::fn::json_stringify, record));
    }
    RValue Record(const Fields& fields)
    {
        // The record goes through its JSON text and back, so the handler gets a struct parsed from
        // text, separate from the object RecordText built.
        return game.Keep(F().Call(game::fn::json_parse, qfl::Text(RecordText(fields).c_str())));
    }
    double Highscore(const std::string& text)
    {
        return Real(qfl::Get(F().Call(game::fn::json_parse, qfl::Text(text.c_str())), game::var::highscore));
    }
    static std::string SaveFile(const char* name)
    {
        // The folder is looked up on each call, so the path follows the save folder set at that
        // moment.
        return host::Folders_Get(host::Folder::Save) + "/" + name;
    }
};
} // namespace

// The Android handler, one row per answer after a fetch: the stub calls made, the bus events and
// the loaded status; then what a save does in each state of the slot.
TEST(GameCloudHandlers, TheAndroidHandlerListsOpensAndCommits)
{
    HandlersGame s;
    ASSERT_TRUE(s.Ready());
    ExtensionStubFake stub;
    const std::string record = s.RecordText({{"highscore", qfl::Real(60)}});
    struct Case
    {
        const char* what;
        std::vector<Map> answers;
        // Stub calls made in reply to the answers; the listing call of the fetch itself is checked
        // and cleared before them.
        std::vector<std::string> roles;
        std::vector<std::string> bus;
        // Expected mDataLoadedStatus: -1 after a listing without "savegame", 1 once data was
        // opened, 0 when the listing, the opening or the parsing failed.
        double status;
    };
    // One failed opening. Posted four times, the first three each cause another listing and the
    // fourth ends the fetch with 88, so the row expects three loads on top of the fetch's own.
    const Map openFailed = {{"type", std::string("GooglePlayServices_SavedGames_Open")}, {"success", 0.0}};
    // In "found and opened" the listing causes one open call, and the same Open answer then
    // arrives twice: the expected list has a single 86, so the second answer must not announce the
    // data again.
    const std::vector<Case> cases = {
        {"three others",
         {{{"type", std::string("GooglePlayServices_SavedGames_Load")},
           {"success", 1.0},
           {"snapshots",
            std::string("[{\"uniqueName\":\"a\"},{\"uniqueName\":\"b\"},{\"uniqueName\":\"c\"}]")}}},
         {},
         {"bus:88 -4.0"},
         -1},
        {"listing failed",
         {{{"type", std::string("GooglePlayServices_SavedGames_Load")}, {"success", 0.0}}},
         {},
         {"bus:88 -4.0"},
         0},
        {"found and opened",
         {{{"type", std::string("GooglePlayServices_SavedGames_Load")},
           {"success", 1.0},
           {"snapshots", std::string("[{\"uniqueName\":\"savegame\"}]")}},
          {{"type", std::string("GooglePlayServices_SavedGames_Open")}, {"success", 1.0}, {"data", record}},
          {{"type", std::string("GooglePlayServices_SavedGames_Open")}, {"success", 1.0}, {"data", record}}},
         {"gps_saved_games_open"},
         {"bus:86 -4.0"},
         1},
        {"data no JSON",
         {{{"type", std::string("GooglePlayServices_SavedGames_Open")},
           {"success", 1.0},
           {"data", std::string("{")}}},
         {},
         {"bus:89"},
         0},
        {"open fails four times",
         {openFailed, openFailed, openFailed, openFailed},
         {"gps_saved_games_load", "gps_saved_games_load", "gps_saved_games_load"},
         {"bus:88 -4.0"},
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue handler = s.Use(game::cls::GooglePlayCloudSave);
        // Drops whatever calls making the handler caused, so the next check sees those of SaveGame
        // alone.
        stub.Clear();
        s.F().CallMember(handler, game::var::SaveGame, qfl::Global(game::glob::saveData));
        EXPECT_TRUE(stub.Calls().empty()) << "no save before a listing has answered";
        s.F().CallMember(handler, game::var::FetchSaveData);
        EXPECT_EQ(stub.Roles(), (std::vector<std::string>{"gps_saved_games_load"}));
        // From here the stub and the log hold just what the answers cause.
        stub.Clear();
        Log().clear();
        ConsoleCapture console;
        for (const Map& answer : c.answers)
        {
            // A frame runs after each answer, so a retry's new listing is requested before the
            // next failure arrives.
            ExtensionStubFake::Post(answer);
            s.game.Frames(1);
        }
        s.game.Frames(1);
        EXPECT_EQ(stub.Roles(), c.roles);
        std::vector<std::string> bus = ServiceGame::LogOf("bus:8");
        // For rows that expect a bare "bus:89" the line is cut to its first six characters; the
        // message behind the number is not compared.
        if (c.bus == std::vector<std::string>{"bus:89"})
            for (std::string& line : bus)
                line = line.substr(0, 6);
        EXPECT_EQ(bus, c.bus);
        EXPECT_EQ(Real(qfl::Get(handler, game::var::mDataLoadedStatus)), c.status);
        EXPECT_EQ(console.Text().find("ERROR"), std::string::npos);
    }

    // Saves: a new saved game after an empty listing; into the open slot; while the slot is closed,
    // the opened data merged with the save.
    const RValue handler = s.Use(game::cls::GooglePlayCloudSave);
    // Puts the handler by hand into the state the "three others" row ends in, without running a
    // fetch.
    qfl::Set(qfl::ToObject(handler), game::var::mDataLoadedStatus, qfl::Real(-1));
    stub.Clear();
    s.F().CallMember(handler, game::var::SaveGame, s.Record({{"highscore", qfl::Real(5)}}));
    // An assertion that stops the test, because the lines below index the first call.
    ASSERT_EQ(stub.Roles(), (std::vector<std::string>{"gps_saved_games_commit_new"}));
    EXPECT_EQ(stub.Calls()[0].Text(0), "savegame");
    EXPECT_EQ(stub.Calls()[0].Text(1), "save game");
    EXPECT_EQ(stub.Calls()[0].Text(3), "save_thumbnail.png");
    // The status says loaded, but no Open answer has reached this handler, so the slot still
    // counts as closed and a save has to request an opening first.
    qfl::Set(qfl::ToObject(handler), game::var::mDataLoadedStatus, qfl::Real(1));
    stub.Clear();
    s.F().CallMember(handler, game::var::SaveGame, s.Record({{"highscore", qfl::Real(8)}}));
    EXPECT_EQ(stub.Roles(), (std::vector<std::string>{"gps_saved_games_open"}));
    stub.Clear();
    // The waiting save has a high score of 8 and the opened data 3, so 8 is committed; the save
    // did not set totalRotos, so the 40 must come from the opened data.
    ExtensionStubFake::Post(
        {{"type", std::string("GooglePlayServices_SavedGames_Open")},
         {"success", 1.0},
         {"data", s.RecordText({{"highscore", qfl::Real(3)}, {"totalRotos", qfl::Real(40)}})}});
    s.game.Frames(1);
    ASSERT_EQ(stub.Roles(), (std::vector<std::string>{"gps_saved_games_commit_and_close"}));
    const RValue committed = s.F().Call(game::fn::json_parse, qfl::Text(stub.Calls()[0].Text(2).c_str()));
    EXPECT_EQ(Real(qfl::Get(committed, game::var::highscore)), 8) << "the save made while closed";
    EXPECT_EQ(Real(qfl::Get(committed, game::var::totalRotos)), 40) << "the opened data";
    stub.Clear();
    // No Open answer is posted between the two commits; this save must commit directly, without
    // another open call.
    s.F().CallMember(handler, game::var::SaveGame, s.Record({{"highscore", qfl::Real(9)}}));
    EXPECT_EQ(stub.Roles(), (std::vector<std::string>{"gps_saved_games_commit_and_close"}))
        << "the slot is open";
}

// The cover image: a 64 x 64 PNG equal to the sprite's frame, its transparent corner at alpha 0.
TEST(GameCloudHandlers, TheCoverImageIsTheSpritesFrame)
{
    HandlersGame s;
    ASSERT_TRUE(s.Ready());
    s.F().Call(game::qfl_Script_sprite_save_w, game::spr::spr_android_cover.Ref(), qfl::Real(0),
               qfl::Text("cover.png"));
    const PngPixels png = ReadPngPixels(HandlersGame::SaveFile("cover.png"));
    // The size is asserted first because the loop below reads 64 * 64 pixels from the file's
    // image.
    ASSERT_EQ(png.width, 64);
    ASSERT_EQ(png.height, 64);
    const host::FrameImage frame = gamesurface::Draw(
        64, 64,
        [&]
        {
            // Drawing at (32, 32), the middle of the surface, makes a 64 x 64 frame fill it
            // exactly when the sprite's origin is its centre.
            gamefixture::Builtin("draw_sprite", {game::spr::spr_android_cover.Ref(), qfl::Real(0),
                                                 qfl::Real(32), qfl::Real(32)});
        },
        "cover", true);
    int32_t differ = 0;
    for (int32_t i = 0; i < 64 * 64; ++i)
    {
        // The four bytes are copied into one integer to compare a pixel at a time; on a
        // little-endian machine the last byte, alpha, lands in the top eight bits, where the
        // checks below look for it.
        uint32_t texel = 0;
        std::memcpy(&texel, &frame.rgba[static_cast<size_t>(i) * 4], 4);
        if (png.pixels[static_cast<size_t>(i)] != texel) ++differ;
    }
    EXPECT_EQ(differ, 0);
    // Index 63 * 64 + 63 = 4095 is the last pixel, the bottom right one.
    EXPECT_EQ(png.pixels[63 * 64 + 63] >> 24, 0u) << "the transparent corner";
    // An opaque first pixel rules out an image that is transparent throughout.
    EXPECT_EQ(png.pixels[0] >> 24, 255u);
}

// The desktop-store handler over the stub fake and the test handler over its file, one group each.
TEST(GameCloudHandlers, TheStoreAndTestHandlersKeepTheirFiles)
{
    HandlersGame s;
    ASSERT_TRUE(s.Ready());
    {
        ExtensionStubFake stub;
        RValue store = s.Use(game::cls::SteamCloudSave);
        Log().clear();
        s.F().CallMember(store, game::var::FetchSaveData);
        s.F().CallMember(store, game::var::SaveGame, qfl::Global(game::glob::saveData));
        s.game.Frames(1);
        EXPECT_EQ(ServiceGame::LogOf("bus:8"), (std::vector<std::string>{"bus:88 -4.0"}))
            << "without the store";
        // The stub was not cleared after the handler was made, so this covers its whole life: one
        // question about the account, then no file call from either the fetch or the save.
        EXPECT_EQ(stub.Roles(), (std::vector<std::string>{"steam_is_cloud_enabled_for_account"}));

        // The answers must be set before the handler is made: the save below asks nothing about
        // availability again. Clearing the stub drops recorded calls but keeps these answers.
        stub.Answer("steam_is_cloud_enabled_for_account", qfl::Real(1));
        stub.Answer("steam_is_cloud_enabled_for_app", qfl::Real(1));
        stub.Answer("steam_file_exists", qfl::Real(1));
        stub.Answer("steam_file_read", qfl::Text(s.RecordText({{"highscore", qfl::Real(500)}}).c_str()));
        store = s.Use(game::cls::SteamCloudSave);
        stub.Clear();
        s.F().CallMember(store, game::var::SaveGame,
                         s.Record({{"highscore", qfl::Real(10)}, {"totalRotos", qfl::Real(7)}}));
        ASSERT_EQ(stub.Roles(),
                  (std::vector<std::string>{"steam_file_exists", "steam_file_read", "steam_file_write"}));
        const auto write = stub.Calls()[2];
        EXPECT_EQ(write.Text(0), "save.dat");
        // The save brings 10 and the cloud file 500, so 500 is written, while the save's
        // totalRotos of 7 survives the same merge.
        EXPECT_EQ(s.Highscore(write.Text(1)), 500) << "the cloud file's progress is kept";
        EXPECT_EQ(Real(qfl::Get(s.F().Call(game::fn::json_parse, qfl::Text(write.Text(1).c_str())),
                                game::var::totalRotos)),
                  7);
        // The third argument is the length of the text in bytes.
        EXPECT_EQ(write.Real(2), static_cast<double>(write.Text(1).size()));

        // The file is now reported missing, yet the same handler still ends its fetch with 86,
        // from the record it kept at the save.
        stub.Answer("steam_file_exists", qfl::Real(0));
        Log().clear();
        s.F().CallMember(store, game::var::FetchSaveData);
        s.game.Frames(1);
        EXPECT_EQ(ServiceGame::LogOf("bus:8"), (std::vector<std::string>{"bus:86 -4.0"}))
            << "the cached record";

        stub.Answer("steam_file_exists", qfl::Real(1));
        stub.Answer("steam_file_read", qfl::Text("{not json"));
        // A new handler has no kept record to fall back on, so the unreadable file shows as 89.
        store = s.Use(game::cls::SteamCloudSave);
        Log().clear();
        ConsoleCapture console;
        s.F().CallMember(store, game::var::FetchSaveData);
        s.game.Frames(1);
        ASSERT_EQ(ServiceGame::LogOf("bus:8").size(), 1u);
        EXPECT_EQ(ServiceGame::LogOf("bus:8")[0].substr(0, 6), "bus:89");
        EXPECT_EQ(console.Text().find("ERROR"), std::string::npos);
    }

    // Cleared before the handler is made, since the sign-in event checked below comes without any
    // call from the test.
    Log().clear();
    RValue test = s.Use(game::cls::TestCloudSave);
    s.game.Frames(1);
    EXPECT_EQ(ServiceGame::LogOf("bus:61"), (std::vector<std::string>{"bus:61 {\"success\":true}"}));
    // A file left in the folder would make the check below fail; the result is ignored because
    // there may be none.
    std::remove(HandlersGame::SaveFile("cloudsavegame").c_str());
    s.F().CallMember(test, game::var::SaveGame, s.Record({{"highscore", qfl::Real(4)}}));
    EXPECT_FALSE(std::ifstream(HandlersGame::SaveFile("cloudsavegame")).good()) << "nothing before a fetch";
    Log().clear();
    // The first fetch finds no file and gives 88, which lets the save write; the second reads that
    // file and gives 86.
    s.F().CallMember(test, game::var::FetchSaveData);
    s.F().CallMember(test, game::var::SaveGame, s.Record({{"highscore", qfl::Real(4)}}));
    s.F().CallMember(test, game::var::FetchSaveData);
    s.game.Frames(1);
    EXPECT_EQ(ServiceGame::LogOf("bus:8"), (std::vector<std::string>{"bus:88 -4.0", "bus:86 -4.0"}));
    EXPECT_EQ(Real(qfl::Get(s.F().CallMember(test, game::var::GetSaveGame), game::var::highscore)), 4);
    // The temporary stream closes at the end of the statement, so the cut-off JSON has replaced
    // the good record before the fetch reads it.
    std::ofstream(HandlersGame::SaveFile("cloudsavegame")) << "{\"highscore\":";
    Log().clear();
    ConsoleCapture console;
    // This handler already loaded a good record, but the fetch reads the file again and must
    // report 89 instead of answering from what it holds.
    s.F().CallMember(test, game::var::FetchSaveData);
    s.game.Frames(1);
    ASSERT_EQ(ServiceGame::LogOf("bus:8").size(), 1u);
    EXPECT_EQ(ServiceGame::LogOf("bus:8")[0].substr(0, 6), "bus:89");
    EXPECT_EQ(console.Text().find("ERROR"), std::string::npos);
}
