// The localisation screenshot harness in the running game: its alarm cycle (when each row is set
// up and each locale is shot), the texts of the screen at each capture, and a full run's files and
// end, with save.dat left as the harness found it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "host/Folders.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::TextOfValue;

const char* const kLocaleCodes[] = {"EN", "PT_BR", "DE", "ES", "FR", "IT", "RU", "ZH_CN", "ZH_TW", "JA", "KO", "VI"};

std::string LocalizationSave() { return host::Folders_Get(host::Folder::Save); }

std::string LocalizationFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The game after its splash, with text tables in which every text of locale i reads
// "<code i>:<key>", and a frame counter the screenshot recorder reads.
struct HarnessScene
{
    gamefixture::Game game;
    BuiltinRecorder recorder{{"screen_save", "game_restart"}};
    int frame = 0;
    std::vector<std::pair<int, std::string>> shots;
    std::function<void(const std::string&)> onShot;

    HarnessScene()
    {
        if (!game.Ready()) return;
        game.LeaveSplash();
        const RValue texts = qfl::Get(qfl::Global(game::glob::textManager), game::var::mTexts);
        for (int i = 0; i < 12; ++i)
        {
            const RValue map = f().Call(game::fn::array_get, texts, qfl::Real(i));
            std::vector<RValue> keys;
            for (RValue key = Builtin("ds_map_find_first", {map}); !qfl::IsUndefined(key);
                 key = Builtin("ds_map_find_next", {map, key}))
                keys.push_back(key);
            for (const RValue& key : keys)
                f().Call(game::fn::ds_map_set, map, key,
                         qfl::Text((std::string(kLocaleCodes[i]) + ":" + TextOfValue(key)).c_str()));
        }
        recorder.Answer("screen_save",
                        [this](const BuiltinRecorder::Call& call, RValue*)
                        {
                            shots.emplace_back(frame, call.Text(0));
                            if (onShot) onShot(call.Text(0));
                            return false; // and then saved
                        });
    }
    const qfl::Frame& f() { return game.Call().frame; }
    QFLObject* Start()
    {
        RValue id = f().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                             game::obj::o_LocalizationTest.Ref());
        frame = 0;
        return qfl::ToObject(id);
    }
    void Step()
    {
        ++frame;
        game.Frames(1);
    }
    int Harnesses() { return Number(f().Call(game::fn::instance_number, game::obj::o_LocalizationTest.Ref())); }
    RValue State(int32_t p)
    {
        return f().Call(game::fn::ds_list_find_value,
                        qfl::Get(qfl::Global(game::glob::gameStateManager), game::var::mStates), qfl::Real(p));
    }
    std::string ElementText(const RValue& container, int32_t n)
    {
        return TextOfValue(
            qfl::Get(f().Call(game::fn::ds_list_find_value, qfl::Get(container, game::var::elements), qfl::Real(n)),
                     game::var::mText));
    }
    int Locale() { return Number(qfl::Get(qfl::Global(game::glob::textManager), game::var::mLocale)); }
};

TEST(GameLocalizationTest, RowsAreSetUpAndShotOnTheAlarmCycleFromEnglishToVietnamese)
{
    HarnessScene s;
    ASSERT_TRUE(s.game.Ready());
    // The player's own locale does not change where each row starts.
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(2));
    std::vector<std::string> mismatches;
    s.onShot = [&](const std::string& name)
    {
        const std::string code = kLocaleCodes[s.Locale()];
        if (name.rfind("0_", 0) != 0) return;
        const RValue container = qfl::Get(s.State(0), game::var::mUIContainer);
        const char* keys[] = {"start_game", "customization", "leaderboard", "stats", "settings", "credits"};
        for (int n = 0; n < 6; ++n)
            if (s.ElementText(container, n) != code + ":" + keys[n])
                mismatches.push_back(name + " element " + std::to_string(n) + ": " + s.ElementText(container, n));
    };
    QFLObject* harness = s.Start();
    ASSERT_NE(harness, nullptr);
    EXPECT_EQ(Number(qfl::Get(harness, game::var::mIndex2)), 0);
    s.Step();
    EXPECT_EQ(s.game.Stack(qfl::Global(game::glob::gameStateManager)), std::vector<std::string>{"MenuState"});
    EXPECT_EQ(Number(qfl::Get(harness, game::var::mIndex2)), 1);
    EXPECT_EQ(s.Locale(), 0);
    while (s.frame < 241)
    {
        if (s.frame == 240)
        {
            EXPECT_EQ(Number(qfl::Get(harness, game::var::mIndex)), 0);
        }
        s.Step();
    }
    EXPECT_EQ(Number(qfl::Get(harness, game::var::mIndex)), 1);
    EXPECT_EQ(Number(qfl::Get(harness, game::var::mIndex2)), 1);
    EXPECT_EQ(s.game.Stack(qfl::Global(game::glob::gameStateManager)),
              (std::vector<std::string>{"GamePlayState", "PauseState"}));
    std::vector<std::pair<int, std::string>> expected;
    for (int k = 0; k < 12; ++k)
        expected.emplace_back(12 + 20 * k, std::string("0_") + kLocaleCodes[k] + ".png");
    EXPECT_EQ(s.shots, expected);
    EXPECT_TRUE(mismatches.empty()) << mismatches.front();
    for (const auto& [when, name] : expected)
        EXPECT_TRUE(std::filesystem::exists(LocalizationSave() + "/" + name)) << name;
    // The two screenshots differ in the first button's text.
    EXPECT_NE(LocalizationFileBytes(LocalizationSave() + "/0_EN.png"),
              LocalizationFileBytes(LocalizationSave() + "/0_JA.png"));
}

// The last row and the end of the run, with save.dat present or absent at creation. A screen the
// run opens writes the save file (as the settings screens do when left); the end puts it back.
TEST(GameLocalizationTest, TheEndShootsTheLastRowAndPutsTheSaveFileBackAsFound)
{
    for (const bool present : {true, false})
    {
        SCOPED_TRACE(present ? "save.dat present" : "no save.dat");
        HarnessScene s;
        ASSERT_TRUE(s.game.Ready());
        const std::string savePath = LocalizationSave() + "/save.dat";
        // The game's start wrote the player's record; the run starts without a file in the second case.
        ASSERT_TRUE(std::filesystem::exists(savePath));
        if (!present) std::filesystem::remove(savePath);
        const std::string before = LocalizationFileBytes(savePath);
        QFLObject* record = qfl::ToObject(qfl::Global(game::glob::saveData));
        const double highscore = gamefixture::Real(qfl::Get(record, game::var::highscore));
        std::vector<std::string> offsets;
        s.onShot = [&](const std::string&)
        {
            // The description's y offset: 7, and 3 for JA and KO.
            const RValue container = qfl::Get(s.State(0), game::var::mUIContainer);
            const RValue element =
                s.f().Call(game::fn::ds_list_find_value, qfl::Get(container, game::var::elements), qfl::Real(1));
            offsets.push_back(std::to_string(Number(qfl::At(qfl::Get(element, game::var::offset), 1))));
            std::ofstream(savePath, std::ios::binary) << "written by a screen of the run";
            qfl::Set(record, game::var::highscore, qfl::Real(highscore + 5));
        };
        bool restarted = false, foundAtRestart = false;
        std::string bytesAtRestart;
        s.recorder.Answer("game_restart",
                          [&](const BuiltinRecorder::Call&, RValue*)
                          {
                              restarted = true;
                              foundAtRestart = std::filesystem::exists(savePath);
                              bytesAtRestart = LocalizationFileBytes(savePath);
                              return false;
                          });
        QFLObject* harness = s.Start();
        ASSERT_NE(harness, nullptr);
        qfl::Set(harness, game::var::mIndex, qfl::Real(32));
        while (s.Harnesses() > 0 && s.frame < 1000)
        {
            s.Step();
            // While the text function returns without arming, nothing is shot.
            if (s.frame == 150)
            {
                EXPECT_EQ(Number(qfl::Get(harness, game::var::mIndex2)), 1);
                EXPECT_TRUE(s.shots.empty());
            }
        }
        EXPECT_EQ(offsets, (std::vector<std::string>{"7", "7", "7", "7", "7", "7", "7", "7", "7", "3", "3", "7"}));
        EXPECT_EQ(s.Harnesses(), 0);
        std::vector<std::string> names;
        for (const auto& shot : s.shots)
            names.push_back(shot.second);
        std::vector<std::string> expected;
        for (const char* code : kLocaleCodes)
            expected.push_back(std::string("32_") + code + ".png");
        EXPECT_EQ(names, expected);
        // The first capture waits for the 20th poll of the text function.
        ASSERT_FALSE(s.shots.empty());
        EXPECT_EQ(s.shots[0].first, 1 + 200 + 1);
        EXPECT_TRUE(restarted);
        EXPECT_EQ(foundAtRestart, present);
        EXPECT_EQ(bytesAtRestart, before);
        // The restarted game loads the player's own record (a fresh one when there was no file).
        s.game.Frames(3);
        EXPECT_EQ(gamefixture::Real(qfl::Get(qfl::Global(game::glob::saveData), game::var::highscore)), highscore);
    }
}
// Every row's set-up and text function, called as Alarm 0 calls them, in locale 3 ("ES"): the
// screen comes up, the capture is armed and the listed texts read "ES:<key>".
TEST(GameLocalizationTest, EachRowBuildsItsScreenAndWritesItsTexts)
{
    HarnessScene s;
    ASSERT_TRUE(s.game.Ready());
    QFLObject* harness = s.Start();
    ASSERT_NE(harness, nullptr);
    // Calls member n of the row from inside the harness, as its Alarm 0 does.
    auto call = [&](int row, int n)
    {
        qfl::Frame& frame = s.game.Call().frame;
        try
        {
            for (qfl::With with(frame, qfl::Object(harness)); with.Next();)
                frame.CallMethod(qfl::At(qfl::At(qfl::Get(harness, game::var::func), row), n));
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << "row " << row << " member " << n << ": " << e.what();
        }
    };
    // The harness's own cycle is stopped; the test calls its rows.
    {
        qfl::Frame& frame = s.game.Call().frame;
        for (qfl::With with(frame, qfl::Object(harness)); with.Next();)
            frame.Call(game::fn::alarm_set, qfl::Real(0), qfl::Real(-1));
    }
    struct Texts
    {
        int row;
        int state;
        const char* container; // a member of the state, or "page <n>"
        int first;
        std::vector<std::string> keys;
    };
    const Texts table[] = {
        {0, 0, "mUIContainer", 0, {"start_game", "customization", "leaderboard", "stats", "settings", "credits"}},
        {1, 1, "mUIContainer", 0, {"resume", "restart", "return_to_menu"}},
        {11, 1, "page 1", 3, {"characters"}},
        {14, 1, "page 3", 3, {"rotodiscs"}},
        {17, 1, "page 5", 3, {"background_full"}},
        {18, 1, "page 6", 0, {"return_to_menu"}},
        {20, 1, "mOptions", 0, {"leaderboard", "achievements", "back"}},
        {22, 2, "mOptions", 0, {"camera", "score_display", "timeup_display", "background_fx", "phantom_fx", "back"}},
        {23, 3, "mOptions", 1, {"pos_size", "reset_displayscore", "back"}},
        {25, 2, "page 0", 1, {"rank"}},
        {26, 2, "page 1", 0, {"highscore"}},
        {27, 2, "page 2", 0, {"phantom_mode_requirement2"}},
        {28, 2, "page 2", 0, {"phantom_mode_requirement"}},
        {29, 2, "page 2", 0, {"highscore"}},
    };
    for (int row = 0; row < 30; ++row)
    {
        SCOPED_TRACE("row " + std::to_string(row));
        qfl::Set(harness, game::var::mIndex, qfl::Real(row));
        call(row, 0);
        EXPECT_EQ(Number(qfl::Get(harness, game::var::mIndex2)), 1);
        EXPECT_EQ(s.Locale(), 0);
        // As long as the harness waits before the text function.
        s.game.Frames(Number(qfl::Get(harness, game::var::WAIT_TIME)));
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(3));
        call(row, 1);
        EXPECT_EQ(Number(qfl::Get(harness, game::var::mIndex2)), 2);
        for (const Texts& t : table)
        {
            if (t.row != row) continue;
            // Rows over the settings hub stand one lower while the hub is left out.
            const bool hub = t.row < 21 || TextOfValue(qfl::Get(s.State(1), game::var::mName)) == "SettingsState";
            const RValue state = s.State(!hub ? t.state - 1 : t.state);
            const std::string name = t.container;
            const RValue container =
                name.rfind("page ", 0) == 0
                    ? s.f().Call(game::fn::ds_list_find_value,
                                 qfl::Get(qfl::Get(state, game::var::mPages), game::var::mPages),
                                 qfl::Real(std::stoi(name.substr(5))))
                    : Builtin("variable_struct_get", {state, qfl::Text(t.container)});
            for (size_t i = 0; i < t.keys.size(); ++i)
                EXPECT_EQ(s.ElementText(container, t.first + static_cast<int32_t>(i)), "ES:" + t.keys[i]);
        }
    }
    Builtin("instance_destroy", {game::obj::o_LocalizationTest.Ref()});
}
// The sponsor row waits 60 frames until its second text function, which sets the wait back to 10.
TEST(GameLocalizationTest, TheSponsorRowWaitsSixtyFramesUntilItsSecondLocale)
{
    HarnessScene s;
    ASSERT_TRUE(s.game.Ready());
    QFLObject* harness = s.Start();
    ASSERT_NE(harness, nullptr);
    qfl::Set(harness, game::var::mIndex, qfl::Real(8));
    while (s.shots.size() < 3 && s.frame < 400)
        s.Step();
    std::vector<int> frames;
    for (const auto& shot : s.shots)
        frames.push_back(shot.first);
    // Set up at 1; text functions at 61, 181 and 201, each shot a frame after its alarm runs out.
    EXPECT_EQ(frames, (std::vector<int>{62, 182, 202}));
    EXPECT_EQ(Number(qfl::Get(harness, game::var::WAIT_TIME)), 10);
    Builtin("instance_destroy", {game::obj::o_LocalizationTest.Ref()});
}
} // namespace
