// The cheat object and the screen-capture tool in the running game: cheats and god mode in the
// shipped and the cheats data file, the splash room's unlocked save, the god-mode band and labels,
// and the capture tool's keys, captures and run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "ConsoleCapture.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "PngRead.h"
#include "Run/Run_Frame.h"
#include "host/Folders.h"

namespace
{
using gamefixture::Number;
using gamefixture::TextOfValue;

content::TestAssets CheatsFlavour()
{
    content::TestAssets assets;
    assets.flavour = content::Flavour::Cheats;
    return assets;
}

std::string CheatsSaveFolder()
{
    return host::Folders_Get(host::Folder::Save);
}

// The PNG files of the save area.
std::set<std::string> CheatsPngFiles()
{
    // With the error code a folder that cannot be opened gives an empty set instead of an
    // exception. Callers compare two such sets to find the files a capture has added.
    std::set<std::string> names;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(CheatsSaveFolder(), code))
        if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
    return names;
}

bool CheatsEndsWith(const std::string& text, const std::string& end)
{
    // The length is compared first, because text.size() - end.size() is unsigned and would wrap
    // round for a text shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

RValue CheatsInstance(gamefixture::Game& game, const game::Asset<game::AssetKind::Object>& object)
{
    return game.Call().frame.Call(game::fn::instance_find, object.Ref(), qfl::Real(0));
}

// The room is checked two frames after the request, not straight after it. A failed ASSERT here
// leaves only this helper, so the calling test still goes on and may report further failures in
// the wrong room.
void CheatsGoto(gamefixture::Game& game, const game::Asset<game::AssetKind::Room>& room)
{
    game.Call().frame.Call(game::fn::room_goto, room.Ref());
    game.Frames(2);
    ASSERT_EQ(Run_RoomIndex, room.index);
}

// A surface for o_PostProcessing's mSurface: the left half red, the right half green.
RValue CheatsPostSurface(gamefixture::Game& game)
{
    auto& f = game.Call().frame;
    const RValue surface = f.Call(game::fn::surface_create, qfl::Real(64), qfl::Real(32));
    f.Call(game::fn::surface_set_target, surface);
    // Green fills the whole surface, then the rectangle paints the left half over it, so the order
    // matters. Colours keep red in the lowest byte, which makes 255 pure red. Alpha 1 gives the
    // opaque pixels that the capture check expects.
    f.Call(game::fn::draw_clear_alpha, qfl::Real(0x00FF00), qfl::Real(1));
    f.Call(game::fn::draw_rectangle_color, qfl::Real(0), qfl::Real(0), qfl::Real(31), qfl::Real(32),
           qfl::Real(255), qfl::Real(255), qfl::Real(255), qfl::Real(255), qfl::Bool(false));
    f.Call(game::fn::surface_reset_target);
    qfl::Set(qfl::ToObject(CheatsInstance(game, game::obj::o_PostProcessing)), game::var::mSurface, surface);
    return surface;
}
} // namespace

TEST(GameCheats, WithoutTheCheatObjectBothQuestionsAnswerFalse)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();
    for (CompiledScriptFunction question :
         {game::qfl_Script_is_cheats_enabled, game::qfl_Script_is_god_mode_enabled})
    {
        const RValue answer = game.Call().frame.Call(question);
        // The kind is checked apart from the truth, since another kind of value could also count
        // as false.
        EXPECT_EQ(answer.Kind(), VALUE_BOOL);
        EXPECT_FALSE(qfl::Truth(answer));
    }
    EXPECT_FALSE(
        qfl::Truth(game.Call().frame.Call(game::fn::instance_exists, game::obj::o_ScreenCapture.Ref())));
}

TEST(GameCheats, TheCheatsFileNeverTouchesTheSaveAndUnlocksEverythingAtTheSplash)
{
    const std::string kept = "{\"highscore\":7}\n";
    gamefixture::Game game(CheatsFlavour(),
                           [&](const std::string&, const std::string& save)
                           {
                               // The folder has to exist before the file is opened, because
                               // ofstream creates files but not folders. Without it the save would
                               // silently not be written and the comparison with kept would fail.
                               std::filesystem::create_directories(save);
                               std::ofstream(save + "/save.dat") << kept;
                           });
    ASSERT_TRUE(game.Ready()) << game.BootText();
    auto& f = game.Call().frame;
    EXPECT_TRUE(qfl::Truth(f.Call(game::qfl_Script_is_cheats_enabled)));
    const RValue god = f.Call(game::qfl_Script_is_god_mode_enabled);
    EXPECT_EQ(god.Kind(), VALUE_BOOL);
    EXPECT_FALSE(qfl::Truth(god));
    EXPECT_TRUE(qfl::Truth(f.Call(game::fn::instance_exists, game::obj::o_ScreenCapture.Ref())));

    const RValue save = qfl::Global(game::glob::saveData);
    f.CallMember(save, game::var::SaveToFile);
    f.CallMember(save, game::var::LoadFromFile);
    // The file is read anew on each call. A missing file gives an empty string, so deleting the
    // save would fail the comparison just as changing it would.
    auto contents = []
    {
        std::ifstream in(CheatsSaveFolder() + "/save.dat");
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(contents(), kept);

    // The first frame enters the splash room, whose start prepares the unlocked save; a second
    // start assigns the same values.
    game.Frames(1);
    ASSERT_EQ(Run_RoomIndex, game::rm::splash.index);
    const RValue cheats = CheatsInstance(game, game::obj::o_ArcadeCheats);
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        EXPECT_EQ(Number(qfl::Get(save, game::var::sessionCount)), 2);
        EXPECT_EQ(Number(qfl::Get(save, game::var::unlockedModes)), 3);
        EXPECT_TRUE(qfl::Truth(qfl::Get(save, game::var::playedTutorial)));
        EXPECT_EQ(Number(qfl::Get(save, game::var::totalDeaths)), 1000);
        EXPECT_EQ(Number(qfl::Get(save, game::var::highscore)), 40);
        const std::pair<const qfl::MemberName*, int> unlocks[] = {{&game::var::unlockedCharacters, 46},
                                                                  {&game::var::unlockedRotodiscs, 47},
                                                                  {&game::var::unlockedBackgrounds, 25}};
        for (const auto& [member, count] : unlocks)
        {
            const RValue list = qfl::Get(save, *member);
            // The list may be longer than count, but its first count entries must be 0, 1, 2 and
            // so on. The length is asserted first so that the loop never reads past the end.
            ASSERT_GE(Number(f.Call(game::fn::array_length, list)), count);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(Number(f.Call(game::fn::array_get, list, qfl::Real(i))), i);
        }
        // Three values are spoiled before the room start event is run by hand. The second pass
        // then finds 40, 2 and 3 again only if the event assigns them afresh. A start that added
        // to them or ran just once would fail there.
        QFLObject* record = qfl::ToObject(save);
        qfl::Set(record, game::var::highscore, qfl::Real(900));
        qfl::Set(record, game::var::sessionCount, qfl::Real(9));
        qfl::Set(record, game::var::unlockedModes, qfl::Real(0));
        QFLObject* self = qfl::ToObject(cheats);
        game::qfl_Object_o_ArcadeCheats_Other_4(self, self);
    }
    EXPECT_EQ(contents(), kept);
}

TEST(GameCheats, TheBandSwitchesGodModeInTheMenuRoomOnly)
{
    gamefixture::Game game(CheatsFlavour());
    ASSERT_TRUE(game.Ready()) << game.BootText();
    game.Frames(1);
    auto god = [&] { return qfl::Truth(game.Call().frame.Call(game::qfl_Script_is_god_mode_enabled)); };
    // Down and up each get a frame of their own, so the game can see the press before the release.
    // One call is therefore one full tap, and two calls must bring god mode back to where it was.
    auto press = [&]
    {
        game.Touch(host::HostInputType::FingerDown, gamefixture::Real(qfl::Real(content::kWindowWidth / 2)),
                   6);
        game.Frames(1);
        game.Touch(host::HostInputType::FingerUp, content::kWindowWidth / 2, 6);
        game.Frames(1);
    };
    // Runs one frame of its own and collects the texts drawn in it; argument 2 is the string,
    // after x and y. Each call therefore moves the game on by a frame. The set drops repeats, so a
    // count is 0 or 1.
    auto labels = [&]
    {
        BuiltinRecorder recorder({"draw_text_transformed_color"});
        game.Frames(1);
        std::set<std::string> texts;
        for (const BuiltinRecorder::Call& call : recorder.CallsOf("draw_text_transformed_color"))
            texts.insert(call.Text(2));
        return texts;
    };

    CheatsGoto(game, game::rm::menu);
    EXPECT_EQ(labels().count("GOD MODE: OFF"), 1u);
    press();
    EXPECT_TRUE(god());
    EXPECT_EQ(labels().count("GOD MODE: ON"), 1u);
    press();
    EXPECT_FALSE(god());
    EXPECT_EQ(labels().count("GOD MODE: OFF"), 1u);

    CheatsGoto(game, game::rm::title);
    EXPECT_EQ(labels().count("v1.30.0_DEBUG"), 1u);
    // God mode was switched off again in the menu room, so the same tap here would turn it on if
    // the band also worked in the title room.
    press();
    EXPECT_FALSE(god());
}

TEST(GameCheats, PageDownSetsUpTheShapesAndEndCapturesTheLastOne)
{
    constexpr int32_t kHidPageDown = 0x4E, kHidEnd = 0x4D;
    gamefixture::Game game(CheatsFlavour());
    ASSERT_TRUE(game.Ready()) << game.BootText();
    game.Frames(1);
    CheatsPostSurface(game);
    const RValue tool = CheatsInstance(game, game::obj::o_ScreenCapture);
    auto key = [&](int32_t hid)
    {
        game.Key(true, hid);
        game.Frames(1);
        game.Key(false, hid);
        game.Frames(1);
    };
    {
        BuiltinRecorder recorder({"window_set_size"});
        ConsoleCapture console;
        for (int i = 0; i < 3; ++i)
            key(kHidPageDown);
        const std::vector<BuiltinRecorder::Call> sizes = recorder.CallsOf("window_set_size");
        ASSERT_EQ(sizes.size(), 3u);
        // Each width is the target's shape scaled to a height of 1024 and rounded up: 1242 x 2688
        // gives 473.1 and so 474, 1242 x 2208 exactly 576, and 2048 x 2732 gives 767.6 and so 768.
        const int widths[] = {474, 576, 768};
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(sizes[i].Real(0), widths[i]);
            EXPECT_EQ(sizes[i].Real(1), 1024);
        }
        const std::string text = console.Text();
        const size_t a = text.find("SET SCREEN SIZE 0"), b = text.find("SET SCREEN SIZE 1"),
                     c = text.find("SET SCREEN SIZE 2");
        // npos is the largest value, so a missing first or second text already breaks the order:
        // nothing is greater than npos. Only the last position needs its own npos check besides
        // the first.
        EXPECT_TRUE(a != std::string::npos && a < b && b < c && c != std::string::npos) << text;
        // index names the target that the next Page Down sets up, and after three presses it has
        // wrapped round to 0. End captures the one before it, which at index 0 is target 2.
        EXPECT_EQ(Number(qfl::Get(tool, game::var::index)), 0);
    }

    struct CaptureCase
    {
        const char* what;
        std::function<void()> act;
        std::string ending;
        int width, height;
    };
    // The rows run in order on one tool and build on each other. The first starts at index 0; the
    // two Page Downs of the second set up targets 0 and 1 and leave index 2, so End takes target
    // 1.
    const CaptureCase cases[] = {
        {"End at index 0 captures target 2", [&] { key(kHidEnd); }, "_2.png", 2048, 2732},
        {"End after the Page Down that set up target 1",
         [&]
         {
             key(kHidPageDown);
             key(kHidPageDown);
             key(kHidEnd);
         },
         "_1.png", 1242, 2208},
        {"Capture with an empty name",
         [&]
         {
             // View 0 draws the room into the post-processing surface every frame: the picture is
             // put back just before the capture.
             gamefixture::Builtin("surface_free", {qfl::Get(CheatsInstance(game, game::obj::o_PostProcessing), game::var::mSurface)});
             // The old surface is freed before its handle is replaced. No frame may run between
             // this call and Capture, or the room would be drawn over the red and green.
             CheatsPostSurface(game);
             game.Call().frame.CallMember(tool, game::var::Capture, qfl::Text(""), qfl::Real(0));
         },
         "default_0.png", 1242, 2688},
    };
    for (const CaptureCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::set<std::string> before = CheatsPngFiles();
        c.act();
        std::vector<std::string> made;
        for (const std::string& name : CheatsPngFiles())
            if (before.count(name) == 0) made.push_back(name);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_TRUE(CheatsEndsWith(made[0], c.ending)) << made[0];
        const PngPixels png = ReadPngPixels(CheatsSaveFolder() + "/" + made[0]);
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
        if (c.ending == "default_0.png")
        {
            // Left quarter red, right quarter green, opaque.
            ASSERT_FALSE(png.pixels.empty());
            // The samples lie in the middle row at one and seven eighths of the width, columns 155
            // and 1086, well away from the border between the colours, where scaling could blend
            // them.
            const uint32_t left = png.pixels[static_cast<size_t>(png.height / 2) * png.width + png.width / 8];
            const uint32_t right =
                png.pixels[static_cast<size_t>(png.height / 2) * png.width + png.width * 7 / 8];
            EXPECT_EQ(left, 0xFF0000FFu);
            EXPECT_EQ(right, 0xFF00FF00u);
        }
    }
}

TEST(GameCheats, ACaptureRunWritesEachTargetOnceAndPopsItself)
{
    constexpr int32_t kHidP = 0x13;
    gamefixture::Game game(CheatsFlavour());
    ASSERT_TRUE(game.Ready()) << game.BootText();
    game.Frames(1);
    CheatsPostSurface(game);
    auto& f = game.Call().frame;
    const RValue tool = CheatsInstance(game, game::obj::o_ScreenCapture);
    // Starting at 1 rather than 0 makes the run's order visible: it begins at the current index
    // and wraps round, 1, 2, 0. The index must be 1 again at the end.
    qfl::Set(qfl::ToObject(tool), game::var::index, qfl::Real(1));
    // The wall serves as a witness for the freeze: its image_speed has to be 0 at some point
    // during the run and 1 again after it.
    const RValue body =
        f.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_Wall.Ref());
    const size_t depth = game.Stack(qfl::Global(game::glob::gameStateManager)).size();

    BuiltinRecorder recorder({"window_set_size"});
    game.Key(true, kHidP);
    game.Frames(1);
    game.Key(false, kHidP);
    std::vector<std::string> order;
    std::set<std::string> seen = CheatsPngFiles();
    bool frozen = false;
    for (int frame = 0;
         frame < 200 && game.Stack(qfl::Global(game::glob::gameStateManager)).size() > depth - 0; ++frame)
    {
        game.Frames(1);
        // The folder is read after each frame, and insert reports true only for a name not seen
        // before, so order lists the files in the sequence they were written. Files from earlier
        // frames are already in seen.
        for (const std::string& name : CheatsPngFiles())
            if (seen.insert(name).second) order.push_back(name);
        if (gamefixture::Real(qfl::GetBuiltin(qfl::ToObject(body), game::builtin::image_speed)) == 0)
            frozen = true;
        if (game.Stack(qfl::Global(game::glob::gameStateManager)).size() == depth) break;
    }
    EXPECT_EQ(game.Stack(qfl::Global(game::glob::gameStateManager)).size(), depth);
    EXPECT_TRUE(frozen);
    EXPECT_EQ(gamefixture::Real(qfl::GetBuiltin(qfl::ToObject(body), game::builtin::image_speed)), 1);
    ASSERT_EQ(order.size(), 3u);
    const char* const endings[] = {"_1.png", "_2.png", "_0.png"};
    const int heights[] = {2208, 2732, 2688};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(CheatsEndsWith(order[i], endings[i])) << order[i];
        // The last six characters, such as _1.png, are cut off. What remains must be the same for
        // all three files, so one run shares one name.
        EXPECT_EQ(order[i].substr(0, order[i].size() - 6), order[0].substr(0, order[0].size() - 6));
        EXPECT_EQ(ReadPngPixels(CheatsSaveFolder() + "/" + order[i]).height, heights[i]);
    }
    const std::vector<BuiltinRecorder::Call> sizes = recorder.CallsOf("window_set_size");
    // Three resizes belong to the targets and the fourth puts the window back: 576 is the width
    // for target 1, the index the run started from.
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes.back().Real(0), 576);
    EXPECT_EQ(Number(qfl::Get(tool, game::var::index)), 1);

    // The interval is strict: elapsed of exactly 0.25 does not trigger, the next bit of time does.
    const RValue state = game.Keep(f.New(game::cls::ScreenCaptureState));
    QFLObject* s = qfl::ToObject(state);
    // With dt2 at 0 the update adds no time, so elapsed is compared at exactly 0.25, a value that
    // binary holds without error. The next update reaches 0.251 and triggers, which also raises
    // counter to 1.
    qfl::SetGlobal(game::glob::dt2, qfl::Real(0));
    qfl::Set(s, game::var::elapsed, qfl::Real(0.25));
    f.CallMember(state, game::var::OnUpdate);
    EXPECT_FALSE(qfl::Truth(qfl::Get(s, game::var::toUpdate)));
    qfl::SetGlobal(game::glob::dt2, qfl::Real(0.001));
    f.CallMember(state, game::var::OnUpdate);
    EXPECT_TRUE(qfl::Truth(qfl::Get(s, game::var::toUpdate)));
    EXPECT_EQ(Number(qfl::Get(s, game::var::counter)), 1);
}
