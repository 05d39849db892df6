// The localisation screenshot harness in the running game: its alarm cycle (when each row is set
// up and each locale is shot), the texts of the screen at each capture, and a full run's files and
// end, with save.dat left as the harness found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "Object/Object_Class.h"
#include "Run/Run_Event.h"
#include "host/Folders.h"
#include "host/Png.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::TextOfValue;

const char* const kLocaleCodes[] = {"EN", "PT_BR", "DE", "ES", "FR", "IT", "RU", "ZH_CN", "ZH_TW", "JA", "KO", "VI"};

std::string LocalizationSave() { return host::Folders_Get(host::Folder::Save); }

std::string LocalizationNumber(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string LocalizationFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A rectangle of the screen in view units.
struct LocalizationBox
{
    double left, top, right, bottom;
};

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
    std::vector<std::string> Stack() { return game.Stack(qfl::Global(game::glob::gameStateManager)); }
};

TEST(GameLocalizationTest, RowsAreSetUpAndShotOnTheAlarmCycleFromEnglishToVietnamese)
{
    HarnessScene s;
    ASSERT_TRUE(s.game.Ready());
    // The player's own locale does not change where each row starts.
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(2));
    std::vector<std::string> mismatches;
    std::map<std::string, LocalizationBox> boxes;
    s.onShot = [&](const std::string& name)
    {
        const std::string code = kLocaleCodes[s.Locale()];
        if (name.rfind("0_", 0) != 0) return;
        const RValue container = qfl::Get(s.State(0), game::var::mUIContainer);
        const char* keys[] = {"start_game", "customization", "leaderboard", "stats", "settings", "credits"};
        for (int n = 0; n < 6; ++n)
            if (s.ElementText(container, n) != code + ":" + keys[n])
                mismatches.push_back(name + " element " + std::to_string(n) + ": " + s.ElementText(container, n));
        if (name != "0_EN.png" && name != "0_JA.png") return;
        // The first button's text as its Draw places it (centred, from its top), shadow included,
        // in view units.
        const RValue option =
            s.f().Call(game::fn::ds_list_find_value, qfl::Get(container, game::var::elements), qfl::Real(0));
        const double w = gamefixture::Real(
            s.f().CallMember(option, game::var::GetStringWidth, qfl::Get(option, game::var::mText)));
        const double h = gamefixture::Real(
            s.f().CallMember(option, game::var::GetStringHeight, qfl::Get(option, game::var::mText)));
        const double x = gamefixture::Real(qfl::Get(option, game::var::x));
        const double y = gamefixture::Real(qfl::Get(option, game::var::y)) +
                         gamefixture::Real(qfl::Get(option, game::var::mTextOffsetY));
        boxes[name] = {x - w / 2 - 2, y - 2, x + w / 2 + 2, y + h + 5};
    };
    // A screenshot of an earlier run is replaced.
    std::filesystem::create_directories(LocalizationSave());
    std::ofstream(LocalizationSave() + "/0_EN.png", std::ios::binary) << "an earlier run's screenshot";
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
    // Text functions at 11 + 20k; each capture a frame later, since the alarm phase counts alarm 1
    // down in the frame that Alarm 0 arms it.
    std::vector<std::pair<int, std::string>> expected;
    for (int k = 0; k < 12; ++k)
        expected.emplace_back(12 + 20 * k, std::string("0_") + kLocaleCodes[k] + ".png");
    EXPECT_EQ(s.shots, expected);
    EXPECT_TRUE(mismatches.empty()) << mismatches.front();
    // Every screenshot has the screen's size; English and Japanese differ inside the first
    // button's text (both boxes), and both frames are kept in the build folder.
    const int width = Number(Builtin("window_get_width")), height = Number(Builtin("window_get_height"));
    const RValue camera = Builtin("view_get_camera", {qfl::Real(0)});
    const double viewW = gamefixture::Real(Builtin("camera_get_view_width", {camera}));
    const double viewH = gamefixture::Real(Builtin("camera_get_view_height", {camera}));
    std::map<std::string, host::FrameImage> shots;
    for (const auto& [when, name] : expected)
    {
        std::string error;
        host::FrameImage& image = shots[name];
        ASSERT_TRUE(host::Png_Read(LocalizationSave() + "/" + name, &image, &error)) << name << ": " << error;
        EXPECT_EQ(image.width, width) << name;
        EXPECT_EQ(image.height, height) << name;
    }
    const host::FrameImage& english = shots["0_EN.png"];
    const host::FrameImage& japanese = shots["0_JA.png"];
    GLTest_WritePng(english, "0_EN");
    GLTest_WritePng(japanese, "0_JA");
    ASSERT_EQ(boxes.size(), 2u);
    const LocalizationBox& a = boxes["0_EN.png"];
    const LocalizationBox& b = boxes["0_JA.png"];
    const int left = std::max(0, static_cast<int>(std::min(a.left, b.left) * width / viewW));
    const int top = std::max(0, static_cast<int>(std::min(a.top, b.top) * height / viewH));
    const int right = std::min(width, static_cast<int>(std::max(a.right, b.right) * width / viewW) + 1);
    const int bottom = std::min(height, static_cast<int>(std::max(a.bottom, b.bottom) * height / viewH) + 1);
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    int differing = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            differing += english.Pixel(x, y) != japanese.Pixel(x, y);
    EXPECT_GT(differing, 0) << "box " << left << "," << top << " to " << right << "," << bottom;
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
        // The shots' names, offsets and the save file are read, not their pixels.
        const gamefixture::UndrawnFrames undrawn;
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

// The harness's alarms performed by the test in the order its cycle runs them (Alarm 0, and Alarm 1
// after every Alarm 0 that armed it), with three frames after each set-up (for the room changes,
// room starts and bus messages of its screens; no text waits for a tween) and none between
// locales: the whole run of 33 rows in about a hundred frames instead of about 8,500. Beside it
// the drive keeps the clock of a real run, in which each Alarm 0 comes WAIT_TIME frames after the
// one before and the capture a frame after its text function (the alarm phase counts alarm 1 down
// in the frame Alarm 0 arms it).
struct HarnessDrive
{
    HarnessDrive(HarnessScene& scene, QFLObject* instance) : s(scene), harness(instance) {}

    HarnessScene& s;
    QFLObject* harness;
    int clock = 1; // the frame of a real run in which the next Alarm 0 runs
    std::vector<std::pair<int, std::string>> realShots;
    int shotClock = 0;

    bool Alive() { return s.Harnesses() > 0; }
    int Get(const qfl::MemberName& member) { return Number(qfl::Get(harness, member)); }
    RValue Alarm(const char* builtin, std::vector<RValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_Find(builtin, &id)) << builtin;
        RValue result;
        Code_Function_Call(id, &result, harness, harness, static_cast<int32_t>(args.size()), args.data());
        return result;
    }
    // The event as the alarm phase runs it; both alarms are off again afterwards (the test is the clock).
    void Perform(int alarm)
    {
        try
        {
            PerformEventOnInstance(harness, harness, EVENT_ALARM, alarm);
        }
        catch (const std::exception& e)
        {
            ADD_FAILURE() << "row " << Get(game::var::mIndex) << " alarm " << alarm << ": " << e.what();
        }
    }
    // One Alarm 0 outside the run's clock: whether it armed the capture.
    bool Poll()
    {
        Perform(0);
        Alarm("alarm_set", {qfl::Real(0), qfl::Real(-1)});
        return Number(Alarm("alarm_get", {qfl::Real(1)})) >= 0;
    }
    // One Alarm 0, then the capture when it armed one. False once the run has ended.
    bool Step()
    {
        const int at = clock;
        Perform(0);
        if (!Alive()) return false;
        const bool armed = Number(Alarm("alarm_get", {qfl::Real(1)})) == 2;
        clock += Number(Alarm("alarm_get", {qfl::Real(0)}));
        Alarm("alarm_set", {qfl::Real(0), qfl::Real(-1)});
        if (armed)
        {
            shotClock = at + 1;
            Perform(1);
            Alarm("alarm_set", {qfl::Real(1), qfl::Real(-1)});
        }
        return true;
    }
};

// A row's text at capture: element `first` + i of the container (or, with `first` -1, the
// container's own `field`) reads the locale's code, ":" and key i.
struct HarnessTexts
{
    int row;
    int state;
    std::string path; // members of the state from the state down; "page <n>" a page of its mPages
    int first;
    std::vector<std::string> keys;
    const char* field = "mText";
};
const HarnessTexts kHarnessTexts[] = {
    {0, 0, "mUIContainer", 0, {"start_game", "customization", "leaderboard", "stats", "settings", "credits"}},
    {1, 1, "mUIContainer", 0, {"resume", "restart", "return_to_menu"}},
    {2, 0, "", -1, {"tutorial_1"}, "mInstructionText"},
    {3, 0, "", -1, {"tutorial_2"}, "mInstructionText"},
    {4, 0, "", -1, {"tutorial_3"}, "mInstructionText"},
    {5, 0, "", -1, {"tutorial_4"}, "mInstructionText"},
    {6, 0, "", -1, {"tutorial_5"}, "mInstructionText"},
    {8, 0, "mUIContainer", 0, {"play_ad"}},
    {9, 1, "mCharacterUnlockPage mNewItemLabel", -1, {"new_character"}},
    {9, 1, "mCharacterUnlockPage mUnlockButton", 0, {"unlock"}},
    {10, 1, "mCharacterUnlockPage mNewItemLabel", -1, {"out_of_order"}},
    {10, 1, "mCharacterUnlockPage mUnlockButton", 0, {"unlock"}},
    {11, 1, "page 1", 3, {"characters"}},
    {11, 1, "mCharacterSelectPage mChangeButton", 0, {"change_character"}},
    {12, 1, "mRotodiscUnlockPage mNewItemLabel", -1, {"new_rotodisc"}},
    {13, 1, "mRotodiscUnlockPage mNewItemLabel", -1, {"out_of_order"}},
    {14, 1, "page 3", 3, {"rotodiscs"}},
    {14, 1, "mRotodiscSelectPage mChangeButton", 0, {"change_character"}},
    {15, 1, "mBackgroundUnlockPage mNewItemLabel", -1, {"new_background"}},
    {16, 1, "mBackgroundUnlockPage mNewItemLabel", -1, {"out_of_order"}},
    {16, 1, "mBackgroundUnlockPage mUnlockButton", 0, {"unlock"}},
    {17, 1, "page 5", 3, {"background_full"}},
    {17, 1, "mBackgroundSelectPage mChangeButton", 0, {"change_character"}},
    {18, 1, "page 6", 0, {"return_to_menu"}},
    {19, 2, "mText", -1, {"not_enough_tickets"}},
    {20, 1, "mOptions", 0, {"leaderboard", "achievements", "back"}},
    {21, 1, "mOptions", 0, {"audio", "gameplay", "controls"}},
    {21, 1, "mOptions", 5, {"cloud_save", "language", "feedback", "back"}},
    {22,
     2,
     "mOptions",
     0,
     {"camera", "score_display", "timeup_display", "background_fx", "phantom_fx", "", "play_tutorial"}},
    {23, 3, "mOptions", 1, {"pos_size", "reset_displayscore", "back"}},
    {25, 2, "page 0", 1, {"rank"}},
    {26, 2, "page 1", 0, {"highscore", "", "total_rotos", "", "total_rounds"}},
    {27, 2, "page 2", 0, {"phantom_mode_requirement2"}},
    {28, 2, "page 2", 0, {"phantom_mode_requirement"}},
    {29, 2, "page 2", 0, {"highscore", "", "total_rotos", "", "total_rounds"}},
    {30, 1, "mUIContainer", 0, {"restart", "leaderboard", "quit"}},
    {31, 1, "mLeaderboardContainer", 0, {"all_time", "daily", "back"}},
    {32, 0, "mUIContainer", 0, {"new_mode_unlock", "phantom_mode_description", "", "mode_phantom"}},
};

// The save values a row has written by its first capture: the length of a list, or a number.
struct HarnessSaved
{
    int row;
    const char* field;
    double value;
};
const HarnessSaved kHarnessSaved[] = {
    {9, "unlockedCharacters", 1},
    {9, "tickets", 1000},
    {9, "unlockCount", 0},
    {10, "unlockedCharacters", 44},
    {10, "tickets", 1000},
    {10, "unlockCount", 43},
    {12, "unlockedRotodiscs", 1},
    {12, "tickets", 1000},
    {13, "unlockedRotodiscs", 47},
    {13, "tickets", 1000},
    {15, "unlockedBackgrounds", 1},
    {15, "tickets", 1000},
    {16, "unlockedBackgrounds", 25},
    {16, "tickets", 1000},
    {27, "unlockedModes", 1},
    {27, "highscore", 0},
    {27, "totalRotos", 0},
    {28, "unlockedModes", 1},
    {28, "highscore", 0},
    {28, "totalRotos", 1000},
    {29, "unlockedModes", 3},
    {29, "highscore", 100},
    {29, "totalRotos", 1000},
};

// A whole run in every locale: each row's screen and texts at each capture (the composite lines
// with both of their values), the save values rows write, the 396 files and the end.
TEST(GameLocalizationTest, AFullRunShootsEveryRowInEveryLocaleWithItsTexts)
{
    HarnessScene s;
    ASSERT_TRUE(s.game.Ready());
    // The texts, states, saves and the shots' names are read, not the shots' pixels.
    const gamefixture::UndrawnFrames undrawn;
    QFLObject* record = qfl::ToObject(qfl::Global(game::glob::saveData));
    qfl::Set(record, game::var::highscore, qfl::Real(321));
    qfl::Set(record, game::var::totalRotos, qfl::Real(55));
    // Every mode open and the tutorial played: the gameplay screen shows all its options.
    qfl::Set(record, game::var::unlockedModes, qfl::Real(7));
    qfl::Set(record, game::var::playedTutorial, qfl::Bool(true));
    QFLObject* harness = s.Start();
    ASSERT_NE(harness, nullptr);
    HarnessDrive drive(s, harness);
    auto member = [&](const RValue& from, const std::string& name)
    {
        if (name.rfind("page ", 0) == 0)
            return s.f().Call(game::fn::ds_list_find_value,
                              qfl::Get(qfl::Get(from, game::var::mPages), game::var::mPages),
                              qfl::Real(std::stoi(name.substr(5))));
        return Builtin("variable_struct_get", {from, qfl::Text(name.c_str())});
    };
    auto resolve = [&](const HarnessTexts& t)
    {
        RValue at = s.State(t.state);
        std::string rest = t.path;
        while (!rest.empty())
        {
            const size_t cut = rest.rfind("page ", 0) == 0 ? rest.find(' ', 5) : rest.find(' ');
            at = member(at, rest.substr(0, cut));
            rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
        }
        return at;
    };
    std::vector<std::string> failures;
    std::map<int, int> checkedRows;
    bool restarted = false;
    double highscoreAtRestart = -1, rotosAtRestart = -1;
    s.recorder.Answer("game_restart",
                      [&](const BuiltinRecorder::Call&, RValue*)
                      {
                          restarted = true;
                          highscoreAtRestart = gamefixture::Real(qfl::Get(record, game::var::highscore));
                          rotosAtRestart = gamefixture::Real(qfl::Get(record, game::var::totalRotos));
                          return false;
                      });
    s.onShot = [&](const std::string& name)
    {
        drive.realShots.emplace_back(drive.shotClock, name);
        const int row = drive.Get(game::var::mIndex);
        const int locale = s.Locale();
        const std::string code = kLocaleCodes[locale];
        auto expect = [&](const std::string& what, const std::string& seen, const std::string& wanted)
        {
            if (seen != wanted)
                failures.push_back(name + " " + what + ": \"" + seen + "\", not \"" + wanted + "\"");
        };
        auto text = [&](const std::string& key) { return code + ":" + key; };
        for (const HarnessTexts& t : kHarnessTexts)
        {
            if (t.row != row) continue;
            ++checkedRows[row];
            const RValue container = resolve(t);
            for (size_t i = 0; i < t.keys.size(); ++i)
            {
                if (t.keys[i].empty()) continue;
                const std::string seen =
                    t.first < 0 ? TextOfValue(Builtin("variable_struct_get", {container, qfl::Text(t.field)}))
                                : s.ElementText(container, t.first + static_cast<int32_t>(i));
                expect(t.path + " " + std::to_string(t.first + static_cast<int>(i)), seen, text(t.keys[i]));
            }
        }
        QFLObject* state0 = qfl::ToObject(s.State(0));
        if (row == 5 || row == 6)
            expect("left button held",
                   std::to_string(
                       qfl::Truth(qfl::Get(qfl::Get(state0, game::var::mLeftButton), game::var::isDown))),
                   "1");
        if (row == 7)
        {
            expect("mElapsed", std::to_string(Number(qfl::Get(state0, game::var::mElapsed))), "0");
            expect("ad asked for", std::to_string(qfl::Truth(qfl::Get(state0, game::var::mAdTriggered))),
                   "0");
        }
        if (row == 7 || row == 8)
            expect("room", std::to_string(Number(qfl::GetBuiltin(g_pGlobal, game::builtin::room))),
                   std::to_string(game::rm::sponsor.index));
        if (row == 22)
        {
            // The gameplay screen's list ends with "back" whatever switches it shows.
            const RValue options = qfl::Get(s.State(2), game::var::mOptions);
            const int last = Number(Builtin("ds_list_size", {qfl::Get(options, game::var::elements)})) - 1;
            expect("last option", s.ElementText(options, last), text("back"));
        }
        // The composite lines, then the save value they read turned over for the next locale.
        if (row == 21)
        {
            const RValue options = qfl::Get(s.State(1), game::var::mOptions);
            const bool tablet = qfl::Truth(qfl::Get(record, game::var::display));
            expect("mode line", s.ElementText(options, 3),
                   text("mode") + ": " + text(tablet ? "tablet" : "phone"));
            const int index = Number(qfl::Get(record, game::var::backgroundIndex));
            const std::string tile =
                index == -1 ? text("random")
                            : TextOfValue(qfl::At(qfl::Get(qfl::At(qfl::Global(game::glob::backgrounds), 0),
                                                           game::var::checkeredSpriteNames),
                                                  index));
            expect("background line", s.ElementText(options, 4), text("background") + ": " + tile);
            qfl::Set(record, game::var::display, qfl::Bool(!tablet));
            qfl::Set(record, game::var::backgroundIndex, qfl::Real(index == -1 ? 1 : -1));
        }
        if (row == 23)
        {
            const bool on = qfl::Truth(qfl::Get(record, game::var::scoreDisplay));
            expect("visibility line", s.ElementText(qfl::Get(s.State(3), game::var::mOptions), 0),
                   text("visibility") + (on ? ": ON" : ": OFF"));
            qfl::Set(record, game::var::scoreDisplay, qfl::Bool(!on));
        }
        if (locale == 0)
            for (const HarnessSaved& saved : kHarnessSaved)
            {
                if (saved.row != row) continue;
                const RValue value = Builtin("variable_struct_get",
                                             {qfl::Global(game::glob::saveData), qfl::Text(saved.field)});
                const double seen = qfl::Truth(Builtin("is_array", {value}))
                                        ? Number(Builtin("array_length", {value}))
                                        : gamefixture::Real(value);
                expect(saved.field, LocalizationNumber(seen), LocalizationNumber(saved.value));
            }
    };
    int polls30 = 0, polls31 = 0;
    for (int calls = 0; calls < 2000; ++calls)
    {
        const int row = drive.Get(game::var::mIndex);
        const int member = drive.Get(game::var::mIndex2);
        if (row == 30 && member == 1 && ++polls30 == 4)
        {
            // Play ends after three polls that found the play state alone: the player's death and
            // fall, which push the game-over state.
            for (const double evt : {14.0, 15.0})
            {
                RValue parameters;
                RValue_NewStruct(&parameters);
                s.f().Call(game::qfl_Script_trigger_event, qfl::Real(evt), parameters);
            }
            for (int i = 0; i < 5 && s.Stack().size() < 2; ++i)
                s.Step();
            ASSERT_EQ(s.Stack().size(), 2u);
            EXPECT_EQ(s.Stack()[1], "GameOverState");
            EXPECT_EQ(s.shots.size(), 360u);
        }
        if (row == 31 && member == 1 && polls31++ == 0)
        {
            // With the states above the play state taken off the list, the leaderboard row waits.
            const RValue states = qfl::Get(qfl::Global(game::glob::gameStateManager), game::var::mStates);
            std::vector<RValue> above;
            while (s.Stack().size() > 1)
            {
                above.push_back(s.State(1));
                Builtin("ds_list_delete", {states, qfl::Real(1)});
            }
            EXPECT_FALSE(drive.Poll());
            EXPECT_EQ(drive.Get(game::var::mIndex2), 1);
            for (const RValue& state : above)
                Builtin("ds_list_add", {states, state});
        }
        if (!drive.Step()) break;
        const int now = drive.Get(game::var::mIndex);
        if (member == 0 || now != row)
        {
            // A set-up ran: its screens come in, the harness persisting.
            EXPECT_EQ(drive.Get(game::var::mIndex2), 1) << "row " << now;
            EXPECT_EQ(s.Locale(), 0) << "row " << now;
            if (now == 31)
            {
                EXPECT_EQ(s.Stack().size(), 2u) << "row 31 stands on the game-over screen";
            }
            for (int i = 0; i < std::min(drive.Get(game::var::WAIT_TIME), 3); ++i)
                s.Step();
            EXPECT_EQ(s.Harnesses(), 1) << "row " << now;
        }
    }
    EXPECT_EQ(s.Harnesses(), 0);
    EXPECT_TRUE(failures.empty()) << failures.size() << " differences, the first: " << failures.front();
    for (const HarnessTexts& t : kHarnessTexts)
        EXPECT_GE(checkedRows[t.row], 12) << "row " << t.row << " was not shot in every locale";
    // Row 30: three polls before play ended, then the 20th poll that found the game-over state
    // armed; every later locale at its first poll. Row 31 armed at its first poll with both states.
    EXPECT_EQ(polls30, 3 + 20 + 11);
    EXPECT_EQ(polls31, 12);

    // The 396 files in order, and nothing else in the save area but save.dat.
    std::vector<std::string> expected, written;
    for (int row = 0; row < 33; ++row)
        for (const char* code : kLocaleCodes)
            expected.push_back(std::to_string(row) + "_" + code + ".png");
    std::vector<std::string> names;
    for (const auto& shot : s.shots)
        names.push_back(shot.second);
    EXPECT_EQ(names, expected);
    for (const auto& entry : std::filesystem::directory_iterator(LocalizationSave()))
        if (entry.path().extension() == ".png") written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);

    // The clock of a real run: rows 20 frames per locale and 240 per row, row 8 150 more (three
    // gaps of 60), row 30 ten more for each poll that did not arm (3 + 19), row 32 190 more (19).
    ASSERT_EQ(drive.realShots.size(), 396u);
    std::map<std::string, int> at;
    for (const auto& [frame, name] : drive.realShots)
        at[name] = frame;
    EXPECT_EQ(at["0_EN.png"], 12);
    EXPECT_EQ(at["7_VI.png"], 1 + 240 * 7 + 231);
    EXPECT_EQ(at["8_EN.png"], 1 + 240 * 8 + 61);
    EXPECT_EQ(at["8_PT_BR.png"], 1 + 240 * 8 + 181);
    EXPECT_EQ(at["9_EN.png"], 1 + 240 * 9 + 150 + 11);
    EXPECT_EQ(at["31_EN.png"], 1 + 240 * 31 + 150 + 220 + 11);
    EXPECT_EQ(at["32_VI.png"], 1 + 240 * 32 + 150 + 220 + 190 + 231);
    EXPECT_EQ(drive.clock, at["32_VI.png"] - 1 + 10) << "the end comes with the last NextState";

    EXPECT_TRUE(restarted);
    EXPECT_EQ(highscoreAtRestart, 321);
    EXPECT_EQ(rotosAtRestart, 55);
}
// The sponsor row waits 60 frames until its second text function, which sets the wait back to 10;
// the harness goes with the screen into its room, and puts save.dat back when the game ends under it.
TEST(GameLocalizationTest, TheSponsorRowWaitsSixtyFramesUntilItsSecondLocale)
{
    HarnessScene s;
    ASSERT_TRUE(s.game.Ready());
    // The shots' names, rooms and texts are read, not their pixels.
    const gamefixture::UndrawnFrames undrawn;
    const std::string savePath = LocalizationSave() + "/save.dat";
    const std::string before = LocalizationFileBytes(savePath);
    ASSERT_FALSE(before.empty());
    QFLObject* harness = s.Start();
    ASSERT_NE(harness, nullptr);
    qfl::Set(harness, game::var::mIndex, qfl::Real(8));
    // The sponsor screen's room: the harness lives on in it, and each capture shows the screen's
    // entry in the capture's locale.
    std::vector<std::string> seen;
    s.onShot = [&](const std::string& name)
    {
        const RValue container = qfl::Get(s.State(0), game::var::mUIContainer);
        seen.push_back(name + " " + std::to_string(Number(qfl::GetBuiltin(g_pGlobal, game::builtin::room))) +
                       " " + s.ElementText(container, 0));
    };
    while (s.shots.size() < 3 && s.frame < 400)
        s.Step();
    const std::string room = " " + std::to_string(game::rm::sponsor.index) + " ";
    EXPECT_EQ(seen, (std::vector<std::string>{"8_EN.png" + room + "EN:play_ad",
                                              "8_PT_BR.png" + room + "PT_BR:play_ad",
                                              "8_DE.png" + room + "DE:play_ad"}));
    EXPECT_EQ(s.Stack(), std::vector<std::string>{"SponsorState"});
    std::vector<int> frames;
    for (const auto& shot : s.shots)
        frames.push_back(shot.first);
    // Set up at 1; text functions at 61, 181 and 201, each shot a frame after its alarm runs out.
    EXPECT_EQ(frames, (std::vector<int>{62, 182, 202}));
    EXPECT_EQ(Number(qfl::Get(harness, game::var::WAIT_TIME)), 10);
    // A game that ends under the run (its Game End event) gets save.dat back as the run found it.
    std::ofstream(savePath, std::ios::binary | std::ios::trunc) << "written by a screen of the run";
    PerformEventOnInstance(harness, harness, EVENT_OTHER, EVENT_OTHER_GAME_END);
    EXPECT_EQ(LocalizationFileBytes(savePath), before);
    Builtin("instance_destroy", {game::obj::o_LocalizationTest.Ref()});
}
} // namespace
