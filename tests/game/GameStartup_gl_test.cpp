// The game's start-up in the running game: the globals and persistent objects of room 0's code, the
// save record as save.dat leaves it (clamps, special characters, upgrades, the first session's
// save), and the text manager: its table file, its locales and fonts and the system locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "App/OS_Device.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "ScriptTest.h"
#include "host/Folders.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;

// A file that can't be opened gives the empty string, the same as an empty file, so a caller that
// needs the file must check for text first. Binary mode keeps the line ends as they are on disk.
std::string StartupReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
// Replaces what the file held and makes the folders above it first. The stream is a temporary, so
// it is flushed and closed when its statement ends and the game can read the file as soon as this
// returns.
void StartupWriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
// A game whose save area holds save.dat with `json` (none when not given) before it starts.
gamefixture::Game::Prepare StartupWithSave(std::optional<std::string> json)
{
    // The text is captured by copy because the function returned here runs later, when the game is
    // being made, and by then the parameter is gone.
    return [json](const std::string&, const std::string& save)
    {
        // No value means no file at all, which is how a fresh install starts. An empty string
        // would still write an empty save.dat.
        if (json) StartupWriteFile(save + "/save.dat", *json);
    };
}
std::string StartupSavePath(const char* name)
{
    // The name is joined with no separator, so the folder's text has to end in one.
    return host::Folders_Get(host::Folder::Save) + name;
}
RValue StartupInstance(gamefixture::Game& game, const game::Asset<game::AssetKind::Object>& object)
{
    // Index 0 is the first instance of the object. With none, instance_find gives noone (-4) and
    // not an error, so callers that need the instance should also check that there is one.
    return game.Call().frame.Call(game::fn::instance_find, object.Ref(), qfl::Real(0));
}
// The events waiting in the game manager's bus queue, oldest first.
std::vector<int32_t> StartupQueuedEvents(gamefixture::Game& game)
{
    // A queue can be read only by taking its messages out, so they are all taken, kept and put
    // back in the same order. The bus is then as it was, and a later frame still delivers them.
    auto& f = game.Call().frame;
    const RValue manager = StartupInstance(game, game::obj::o_GameManager);
    const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
    std::vector<int32_t> events;
    std::vector<RValue> messages;
    // The messages go back in a second loop. Putting each one back here would keep the queue from
    // ever becoming empty.
    while (!qfl::Truth(f.Call(game::fn::ds_queue_empty, queue)))
        messages.push_back(f.Call(game::fn::ds_queue_dequeue, queue));
    for (const RValue& message : messages)
    {
        events.push_back(Number(qfl::Get(message, game::var::evt)));
        f.Call(game::fn::ds_queue_enqueue, queue, message);
    }
    return events;
}
} // namespace

// The order of the checks matters: those on globals, objects, callbacks and listeners describe the
// state before any frame, so they must stay above the first call of Frames. The state stack is
// read after one frame and the absent ad object after 21.
TEST(GameStartup, RoomZeroMakesEveryGlobalAndThePersistentObjectsInTheirOrder)
{
    gamefixture::Game game;
    // Ends the test when the game did not start, since the checks below would read globals that
    // were never made. The boot text then shows why.
    ASSERT_TRUE(game.Ready()) << game.BootText();

    // The game view has run room 0's code and its Room Start events; no frame has run yet.
    const std::pair<const qfl::GlobalName*, const char*> globals[] = {
        {&game::glob::osInfo, nullptr},
        {&game::glob::lastSelectedMode, nullptr},
        {&game::glob::saveData, "GameSaveData"},
        {&game::glob::buttonConfigManager, "ButtonConfigManager"},
        {&game::glob::gameStateManager, "GameStateManager"},
        {&game::glob::dtUpdater, "DtUpdater"},
        {&game::glob::inputManager, "InputManager"},
        {&game::glob::sfxManager, "SfxManager"},
        {&game::glob::textManager, "TextManager"},
        {&game::glob::ingameMusicManager, "IngameMusicManager"},
        {&game::glob::titleMusicManager, "TitleMusicManager"},
        {&game::glob::uiLayoutConfigManager, "UILayoutConfigManager"},
        {&game::glob::CollisionEventPool, nullptr},
        {&game::glob::Vec2EventPool, nullptr},
    };
    // An entry with no class name is checked only for being defined. The others must hold an
    // object of the named class, and the null check comes before m_className is read through the
    // pointer.
    for (const auto& [global, className] : globals)
    {
        const RValue value = qfl::Global(*global);
        ASSERT_FALSE(qfl::IsUndefined(value)) << global->name;
        if (className == nullptr) continue;
        QFLObject* object = qfl::ToObject(value);
        ASSERT_NE(object, nullptr) << global->name;
        EXPECT_STREQ(object->m_className, className) << global->name;
    }
    EXPECT_EQ(Number(qfl::Global(game::glob::lastSelectedMode)), 0);
    // Not on this build: the desktop builds' video configuration and font.
    for (const char* name : {"videoConfigManager", "dynamicFont"})
        EXPECT_FALSE(qfl::Truth(Builtin("variable_global_exists", {qfl::Text(name)}))) << name;

    // The persistent objects, one each, made in this order (ids ascend with creation).
    const game::Asset<game::AssetKind::Object> order[] = {
        game::obj::o_DebugConsole, game::obj::o_PostProcessing, game::obj::o_ScreenResizer,
        game::obj::o_GameManager,  game::obj::o_Leaderboard,    game::obj::o_CloudSaveController,
        game::obj::o_Haptics};
    // Starts below the smallest valid id, so the first object passes with any real instance. If an
    // object were missing, noone (-4) would fail the same comparison.
    int32_t previous = -1;
    for (const auto& object : order)
    {
        // The count is checked apart from the order: a second instance of an object would leave
        // the ids ascending and go unseen by the comparison below.
        EXPECT_EQ(Number(game.Call().frame.Call(game::fn::instance_number, object.Ref())), 1) << object.index;
        const int32_t instance = Number(StartupInstance(game, object));
        EXPECT_GT(instance, previous) << object.index;
        previous = instance;
    }
    EXPECT_EQ(Number(game.Call().frame.Call(game::fn::instance_number, game::obj::o_AdController.Ref())), 0);

    // The post-processing object applies no shader; the resizer calls it, then the layout manager.
    const RValue postProcessing = StartupInstance(game, game::obj::o_PostProcessing);
    EXPECT_EQ(
        Number(game.Call().frame.Call(game::fn::array_length, qfl::Get(postProcessing, game::var::mShader))),
        0);
    const RValue callbacks =
        qfl::Get(StartupInstance(game, game::obj::o_ScreenResizer), game::var::mResizeCallbacks);
    // Stops here on a wrong size, so that the reads of entries 0 and 1 stay inside the list.
    ASSERT_EQ(Number(game.Call().frame.Call(game::fn::ds_list_size, callbacks)), 2);
    // The two callbacks are of different kinds: entry 0 is an instance, compared by its id as a
    // number, and entry 1 is a struct, compared by the object it points to.
    EXPECT_EQ(Number(game.Call().frame.Call(game::fn::ds_list_find_value, callbacks, qfl::Real(0))),
              Number(postProcessing));
    EXPECT_EQ(qfl::ToObject(game.Call().frame.Call(game::fn::ds_list_find_value, callbacks, qfl::Real(1))),
              qfl::ToObject(qfl::Global(game::glob::uiLayoutConfigManager)));

    // The leaderboard and cloud-save objects listen to the bus, in the order they were made (the
    // haptics object joins when the title room starts).
    const RValue listeners = qfl::Get(StartupInstance(game, game::obj::o_GameManager), game::var::mListeners);
    ASSERT_EQ(Number(game.Call().frame.Call(game::fn::ds_list_size, listeners)), 2);
    const game::Asset<game::AssetKind::Object> heard[] = {game::obj::o_Leaderboard,
                                                          game::obj::o_CloudSaveController};
    // Entry i must be the object at place i of `heard`, so a change in the order of creation or of
    // subscribing fails here even when both are listed.
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(Number(game.Call().frame.Call(game::fn::ds_list_find_value, listeners, qfl::Real(i))),
                  Number(StartupInstance(game, heard[i])));

    // The button layout in use has its defaults; "any" is defined on the input manager.
    const RValue config =
        game.Call().frame.CallMember(qfl::Global(game::glob::buttonConfigManager), game::var::GetConfig);
    EXPECT_EQ(Real(qfl::Get(config, game::var::buttonSize)), 1);
    for (const qfl::MemberName* member : {&game::var::buttonSpace, &game::var::buttonArrowXOffset,
                                          &game::var::buttonJumpXOffset, &game::var::buttonYOffset})
        EXPECT_EQ(Real(qfl::Get(config, *member)), 0) << member->name;
    const RValue buttons = qfl::Get(qfl::Global(game::glob::inputManager), game::var::mButtons);
    EXPECT_TRUE(qfl::Truth(game.Call().frame.Call(game::fn::ds_map_exists, buttons, qfl::Text("any"))));

    // The tables are filled with the texts loaded by then.
    const RValue characters = qfl::Global(game::glob::characters);
    // Each character is itself an array: column 0 holds a plain name and column 1 a text from the
    // table. The \"@en\" ending is that of locale 0, so it shows that the table had been loaded
    // when this array was filled.
    const RValue first = game.Call().frame.Call(game::fn::array_get, characters, qfl::Real(0));
    EXPECT_EQ(gamefixture::TextOfValue(game.Call().frame.Call(game::fn::array_get, first, qfl::Real(0))),
              "DuzoredOvedez");
    EXPECT_EQ(gamefixture::TextOfValue(game.Call().frame.Call(game::fn::array_get, first, qfl::Real(1))),
              "name_duzoredovedez@en");
    const RValue disc =
        game.Call().frame.Call(game::fn::array_get, qfl::Global(game::glob::rotodiscs), qfl::Real(4));
    EXPECT_EQ(gamefixture::TextOfValue(game.Call().frame.Call(game::fn::array_get, disc, qfl::Real(0))),
              "rotoname_basketball@en");
    EXPECT_EQ(Real(game.Call().frame.Call(game::fn::array_get, disc, qfl::Real(3))), 300);

    // The first frame's stack.
    game.Frames(1);
    // The whole stack is compared, so a second state above or below this one fails too.
    EXPECT_EQ(game.Stack(qfl::Global(game::glob::gameStateManager)),
              std::vector<std::string>{"SplashVideoState"});

    // This build makes no ad object, not even after the phone builds' quarter second.
    game.Frames(20);
    // The delayed-call object is checked as well as the ad object, so a creation that was still
    // pending after these frames would also show.
    for (const auto& object : {game::obj::o_AdController, game::obj::o_DelayedFunctionCall})
        EXPECT_EQ(Number(game.Call().frame.Call(game::fn::instance_number, object.Ref())), 0) << object.index;
}

// Each case starts a game of its own on its own save.dat and looks at the loaded record before any
// frame runs. The records give just the keys a case is about, and the others keep their defaults.
TEST(GameStartup, TheSaveFileIsLoadedClampedAndUpgradedBeforeTheFirstFrame)
{
    struct SaveCase
    {
        const char* what;
        std::optional<std::string> json;
        std::function<void(gamefixture::Game&, QFLObject* save)> check;
    };
    // Reads a member as a real, so that the cases can compare it with plain numbers.
    auto member = [](QFLObject* save, const qfl::MemberName& name) { return Real(qfl::Get(save, name)); };
    // The display a device gets from the upgrade: 1 on a tablet, else 0.
    auto deviceDisplay = [](gamefixture::Game& game)
    { return qfl::Truth(game.Call().frame.Call(game::qfl_Script_is_ipad)) ? 1.0 : 0.0; };
    // Asks the resizer and not the record, which shows that the saved display had been loaded when
    // that object took its mode.
    auto tate = [](gamefixture::Game& game)
    { return qfl::Truth(qfl::Get(StartupInstance(game, game::obj::o_ScreenResizer), game::var::mTateMode)); };
    // The checks capture the helpers above by reference, which holds because the table is used up
    // within this test. The clamps have uneven ends: characterIndex runs from -2 to 45, so 99
    // gives 45 and -7 gives -2. The special flags replace the saved index instead of limiting it:
    // a saved 3 becomes 44.
    const std::vector<SaveCase> cases = {
        {"characterIndex 99 is clamped to 45", R"({"characterIndex":99})",
         [&](auto&, QFLObject* s) { EXPECT_EQ(member(s, game::var::characterIndex), 45); }},
        {"characterIndex -7 is clamped to -2", R"({"characterIndex":-7})",
         [&](auto&, QFLObject* s) { EXPECT_EQ(member(s, game::var::characterIndex), -2); }},
        {"rotodiscIndex 50 is clamped to 46", R"({"rotodiscIndex":50})",
         [&](auto&, QFLObject* s) { EXPECT_EQ(member(s, game::var::rotodiscIndex), 46); }},
        {"gameBackgroundIndex -3 is clamped to -1", R"({"gameBackgroundIndex":-3})",
         [&](auto&, QFLObject* s) { EXPECT_EQ(member(s, game::var::gameBackgroundIndex), -1); }},
        {"isPlayingDoriziRazaz gives 44 whatever was saved",
         R"({"isPlayingDoriziRazaz":true,"characterIndex":3})",
         [&](auto&, QFLObject* s) { EXPECT_EQ(member(s, game::var::characterIndex), 44); }},
        {"both special flags give 44", R"({"isPlayingDoriziRazaz":true,"isPlayingDeVuziro":true})",
         [&](auto&, QFLObject* s) { EXPECT_EQ(member(s, game::var::characterIndex), 44); }},
        {"isPlayingDeVuziro alone gives 45", R"({"isPlayingDeVuziro":true,"characterIndex":2})",
         [&](auto&, QFLObject* s) { EXPECT_EQ(member(s, game::var::characterIndex), 45); }},
        {"display 1 starts in tate mode", R"({"display":1})",
         [&](auto& g, QFLObject* s)
         {
             // The upgrade would give 0 on a device that is no tablet, so the kept 1 shows there
             // that a record without a version is not taken for an old one.
             EXPECT_EQ(member(s, game::var::display), 1);
             EXPECT_TRUE(tate(g));
         }},
        {"display 0 does not", R"({"display":0})", [&](auto& g, QFLObject*) { EXPECT_FALSE(tate(g)); }},
        {"version 1 passes every step: locale 0, display from the device",
         R"({"version":1,"locale":3,"display":1,"tickets":7})",
         [&](auto& g, QFLObject* s)
         {
             EXPECT_EQ(member(s, game::var::version), 4);
             // The saved 3 is replaced, while tickets stays at 7: the steps change what they are
             // for and keep the rest of the player's record.
             EXPECT_EQ(member(s, game::var::locale), 0);
             EXPECT_EQ(member(s, game::var::display), deviceDisplay(g));
             EXPECT_EQ(member(s, game::var::tickets), 7);
             // The mode must follow the upgraded display and not the saved 1, so the upgrade has
             // to come before the resizer reads it.
             EXPECT_EQ(tate(g), deviceDisplay(g) == 1);
         }},
        {"version 2 keeps its locale and gets its display from the device",
         R"({"version":2,"locale":5,"display":1})",
         [&](auto& g, QFLObject* s)
         {
             EXPECT_EQ(member(s, game::var::version), 4);
             // The step that sets the locale to 0 belongs to version 1. A record that starts at
             // version 2 is past it and keeps its 5, but still goes through the display step.
             EXPECT_EQ(member(s, game::var::locale), 5);
             EXPECT_EQ(member(s, game::var::display), deviceDisplay(g));
         }},
        {"version 4 is left alone", R"({"version":4,"locale":5,"display":1})",
         [&](auto&, QFLObject* s)
         {
             EXPECT_EQ(member(s, game::var::locale), 5);
             // With the version 2 record above, the same saved 1 gives way to the device's
             // display. Here it stays, because version 4 is the current one and no step runs.
             EXPECT_EQ(member(s, game::var::display), 1);
         }},
        {"a key the record lacks is ignored", R"({"tickets":25,"stranger":1})",
         [&](auto& g, QFLObject* s)
         {
             EXPECT_EQ(member(s, game::var::tickets), 25);
             // Loading fills members the record already has and adds none, so an unknown key does
             // not come back when the record is written.
             EXPECT_FALSE(qfl::Truth(g.Call().frame.Call(game::fn::variable_struct_exists, qfl::Object(s),
                                                         qfl::Text("stranger"))));
             // The file does not name this member, so it keeps its default of 1.
             EXPECT_EQ(member(s, game::var::barrageHighscore), 1);
         }},
        {"only the first line is read", "{\"tickets\":3}\n{\"tickets\":4}",
         [&](auto&, QFLObject* s) { EXPECT_EQ(member(s, game::var::tickets), 3); }},
        {"a line that is no JSON keeps the defaults", "not a record",
         [&](auto&, QFLObject* s)
         {
             EXPECT_EQ(member(s, game::var::tickets), 10);
             // The value is that of a first session. Had a count of 1 been read from the file, it
             // would be 2 by now, as the second session in the next test shows.
             EXPECT_EQ(member(s, game::var::sessionCount), 1);
         }},
    };
    for (const SaveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The game is made anew in each round and ends with it, so no case sees the globals of the
        // one before. The file is written in the prepare step, before the game loads it.
        gamefixture::Game game({}, StartupWithSave(c.json));
        ASSERT_TRUE(game.Ready()) << game.BootText();
        const gamefixture::UndrawnFrames undrawn; // states, bus and calls are read
        QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
        // The checks read through this pointer, so a missing record must stop the test here.
        ASSERT_NE(save, nullptr);
        c.check(game, save);
    }
}

// The two blocks are two separate runs: the first game is gone before the second one starts. The
// first writes the save and queues an event, the second does neither.
TEST(GameStartup, TheFirstSessionWritesTheSaveFileAndItsEventWaitsForTheFirstStep)
{
    {
        SCOPED_TRACE("a fresh install");
        gamefixture::Game game;
        ASSERT_TRUE(game.Ready()) << game.BootText();
        QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
        EXPECT_EQ(Real(qfl::Get(save, game::var::sessionCount)), 1);
        // save.dat holds the record as one JSON line: its 55 members, nothing else.
        const std::string text = StartupReadFile(StartupSavePath("save.dat"));
        // A file that was never written also reads as the empty string, so this line is the one
        // that proves the save took place.
        ASSERT_FALSE(text.empty());
        // The loader reads the first line only, so a line feed inside the record would cut it off
        // at the next start.
        EXPECT_EQ(text.find('\n'), std::string::npos);
        const RValue parsed = Builtin("json_parse", {qfl::Text(text.c_str())});
        // Together with the parse this pins the size of the record: adding or removing a saved
        // member means changing the 55 here and in the comment above.
        EXPECT_EQ(Number(Builtin("array_length", {Builtin("variable_struct_get_names", {parsed})})), 55);
        EXPECT_EQ(Real(gamefixture::Member(parsed, "version")), 4);
        EXPECT_EQ(Real(gamefixture::Member(parsed, "sessionCount")), 1);
        EXPECT_EQ(Real(gamefixture::Member(parsed, "backgroundIndex")), -1);
        // A new save gets its display by the rule the upgrade uses: 1 on a tablet, else 0.
        EXPECT_EQ(Real(gamefixture::Member(parsed, "display")),
                  qfl::Truth(game.Call().frame.Call(game::qfl_Script_is_ipad)) ? 1 : 0);
        EXPECT_EQ(Number(Builtin("array_length", {gamefixture::Member(parsed, "unlockedCharacters")})), 1);
        EXPECT_EQ(Number(Builtin("array_length", {gamefixture::Member(parsed, "excludedCharacters")})), 0);
        // The written save's event is queued, and delivered in the first frame's Step.
        EXPECT_EQ(StartupQueuedEvents(game), std::vector<int32_t>{85});
        const RValue listener = game.Listener();
        // The listener joins after the event was queued and must still hear it, since the queue is
        // handed out in the frame's Step and not when the event is sent.
        game.Call().frame.Call(game::qfl_Script_message_bus_subscribe, listener);
        game.Frames(1);
        // The log must hold exactly this entry, the listener followed by the event's number, so a
        // second delivery would fail as well.
        EXPECT_EQ(Log(), std::vector<std::string>{gamefixture::TextOfValue(listener) + ":85"});
    }
    {
        SCOPED_TRACE("a second session");
        const std::string saved = R"({"sessionCount":1,"tickets":12})";
        gamefixture::Game game({}, StartupWithSave(saved));
        ASSERT_TRUE(game.Ready()) << game.BootText();
        EXPECT_EQ(Real(qfl::Get(qfl::Global(game::glob::saveData), game::var::sessionCount)), 2);
        // The file is still the short text written before the start, byte for byte. The count of 2
        // is in memory only: a save at start-up would have replaced this text with the full
        // record.
        EXPECT_EQ(StartupReadFile(StartupSavePath("save.dat")), saved);
        EXPECT_TRUE(StartupQueuedEvents(game).empty());
    }
}

TEST(GameStartup, TheTextManagerReadsItsTableFile)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();
    auto& f = game.Call().frame;
    struct TextCase
    {
        const char* what;
        std::vector<std::string> files; // loaded in order, each written into the save area
        // key, locale, the text expected (nullopt: undefined)
        std::vector<std::tuple<std::string, int32_t, std::optional<std::string>>> lookups;
    };
    // The first column is the key's and has no name. The place of a name after it is its locale
    // number: en is 0, es is 3, jp is 9 and vi is 11.
    const std::string header = "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi\n";
    // Gives a full row whose texts end in their locale number: key \"k\" and stem \"t\" make
    // \"k|t0|t1\" and so on up to \"t11\". The text a lookup returns then tells which row and
    // which column it came from.
    auto row = [](const std::string& key, const std::string& stem)
    {
        std::string line = key;
        for (int32_t i = 0; i < 12; ++i)
            line += "|" + stem + std::to_string(i);
        return line + "\n";
    };
    // An absent text and an empty one differ: \"k|en||de\" gives \"en\", the empty string and
    // \"de\" for locales 0 to 2, and undefined from 3 on. In the case of spaces, \"vi\" loses its
    // two spaces and the carriage return, while \" en \" keeps both of its own. In the case of
    // extra fields, the line feed is cut off the row first, so that the added fields stay on the
    // same line.
    const std::vector<TextCase> cases = {
        {"the header line is skipped unread",
         {"k0|header\nk1|one\n"},
         {{"k0", 0, std::nullopt}, {"k1", 0, "one"}}},
        {"a backslash and n become a line feed", {header + "k|one\\ntwo\n"}, {{"k", 0, "one\ntwo"}}},
        {"trailing spaces go from the last column only, leading spaces stay, the key's too",
         {header + " k| en |br |de|es|fr|it|ru|cn|tw|jp|kr|vi  \r\n"},
         {{" k", 0, " en "}, {" k", 1, "br "}, {" k", 11, "vi"}, {"k", 0, std::nullopt}}},
        {"the later of two rows with one key wins in all 12 maps",
         {header + row("k", "first") + row("k", "second")},
         {{"k", 0, "second0"}, {"k", 5, "second5"}, {"k", 11, "second11"}}},
        {"a short row gives undefined for the missing locales",
         {header + "k|en|br\n"},
         {{"k", 1, "br"}, {"k", 2, std::nullopt}, {"k", 11, std::nullopt}}},
        {"extra fields are ignored",
         {header + row("k", "t").substr(0, row("k", "t").size() - 1) + "|extra|more\n"},
         {{"k", 11, "t11"}}},
        {"an empty field is the empty string",
         {header + "k|en||de\nend|\n"},
         {{"k", 1, ""}, {"k", 2, "de"}, {"end", 0, ""}, {"end", 1, std::nullopt}}},
        {"a blank line adds nothing",
         {header + "\n" + row("k", "t")},
         {{"", 0, std::nullopt}, {"k", 0, "t0"}}},
        {"a header-only file gives undefined everywhere",
         {header},
         {{"k", 0, std::nullopt}, {"", 0, std::nullopt}}},
        {"a second Load keeps the keys of the first and replaces those it has again",
         {header + row("a", "a") + row("b", "b"), header + row("b", "B") + row("c", "c")},
         {{"a", 0, "a0"}, {"b", 3, "B3"}, {"c", 11, "c11"}}},
    };
    // Counts on through all cases, so each file gets a name of its own, table0.csv to table10.csv,
    // and no Load can meet the text of an earlier case.
    int32_t fileNumber = 0;
    for (const TextCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue manager = game.Keep(f.New(game::cls::TextManager));
        for (const std::string& file : c.files)
        {
            const std::string name = "table" + std::to_string(fileNumber++) + ".csv";
            StartupWriteFile(StartupSavePath(name.c_str()), file);
            // All files of a case go into the same manager, which is what the case of the second
            // Load depends on.
            f.CallMember(manager, game::var::Load, qfl::Text(name.c_str()));
        }
        for (const auto& [key, locale, expected] : c.lookups)
        {
            SCOPED_TRACE(key + " in locale " + std::to_string(locale));
            const RValue text =
                f.CallMember(manager, game::var::GetTextExt, qfl::Text(key.c_str()), qfl::Real(locale));
            // The two outcomes are kept apart on purpose: a found empty text must not pass for a
            // missing one, nor the other way round.
            if (expected)
                EXPECT_EQ(gamefixture::TextOfValue(text), *expected);
            else
                EXPECT_TRUE(qfl::IsUndefined(text)) << gamefixture::TextOfValue(text);
        }
        // Every key read is in all 12 maps (undefined where the row was short).
        const RValue texts = qfl::Get(manager, game::var::mTexts);
        const RValue english = f.Call(game::fn::array_get, texts, qfl::Real(0));
        // The English map is the measure for the other eleven. After the row \"k|en|br\" each map
        // must have one entry, although ten of them hold undefined for it; after a file with only
        // a header each has none.
        for (int32_t i = 1; i < 12; ++i)
            EXPECT_EQ(Number(f.Call(game::fn::ds_map_size, f.Call(game::fn::array_get, texts, qfl::Real(i)))),
                      Number(f.Call(game::fn::ds_map_size, english)));
        // Comes after the last read, because the manager's maps are no longer valid once it is
        // destroyed.
        f.CallMember(manager, game::var::Destroy);
    }

    // A copy of the table in the save area wins over the bundle's.
    {
        const RValue manager = game.Keep(f.New(game::cls::TextManager));
        // The bundle's text for this key is \"settings@en\", so the different text here shows
        // which of the two files was read.
        StartupWriteFile(StartupSavePath("gameText.csv"), header + "settings|Saved settings\n");
        f.CallMember(manager, game::var::Load, qfl::Text("gameText.csv"));
        EXPECT_EQ(gamefixture::TextOfValue(f.CallMember(manager, game::var::GetText, qfl::Text("settings"))),
                  "Saved settings");
        // Takes the copy away again, so that a later Load of this name does not pick it up.
        std::filesystem::remove(StartupSavePath("gameText.csv"));
    }
    // A missing file raises "<name> does not exists".
    {
        const RValue manager = game.Keep(f.New(game::cls::TextManager));
        std::string raised;
        // The error's value is turned into text in the second function. When nothing is raised,
        // `raised` stays empty and the comparison below fails.
        qfl::TryCatch([&] { f.CallMember(manager, game::var::Load, qfl::Text("absent.csv")); },
                      [&](const RValue& error) { raised = gamefixture::TextOfValue(error); });
        EXPECT_EQ(raised, "absent.csv does not exists");
    }
    // A lookup in a destroyed table raises the map built-in's error, in either form.
    {
        const RValue manager = game.Keep(f.New(game::cls::TextManager));
        f.CallMember(manager, game::var::Destroy);
        const std::string error = "ds_map_find_value argument 1 invalid reference to (ds_map)";
        const RValue key = qfl::Text("settings");
        const std::string byLocale = ErrorOf([&] { f.CallMember(manager, game::var::GetText, key); });
        const std::string byArgument =
            ErrorOf([&] { f.CallMember(manager, game::var::GetTextExt, key, qfl::Real(3)); });
        // Searching from position 0 backwards finds the text only at the very start, so this asks
        // whether the message begins with `error` and leaves open what follows it.
        EXPECT_EQ(byLocale.rfind(error, 0), 0u) << byLocale;
        EXPECT_EQ(byArgument.rfind(error, 0), 0u) << byArgument;
    }
}

TEST(GameStartup, GetTextGivesWhatItsMethodCallGivesWhateverTheManagerHolds)
{
    // get_text answers in place while its manager holds what the class made; any other manager,
    // method, locale, table or key gives what the method call gives, its errors included. Each case
    // runs on a new manager that is the global one, looked up twice (the method's cache is filled by
    // the first call).
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();
    auto& f = game.Call().frame;
    // Kept because each case puts another manager in the global, and the last one leaves it
    // undefined.
    const RValue original = qfl::Global(game::glob::textManager);
    const std::string header = "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi\n";
    auto row = [](const std::string& key, const std::string& stem)
    {
        std::string line = key;
        for (int32_t i = 0; i < 12; ++i)
            line += "|" + stem + std::to_string(i);
        return line + "\n";
    };
    // The stems tell the source of an answer: \"s\" and \"long\" come from this table, \"bound\"
    // from the other one, and the digits after them are the locale that was read.
    StartupWriteFile(StartupSavePath("in_place.csv"),
                     header + row("settings", "s") + row("a_key_of_twenty_one_", "long") + row("k", "one"));
    StartupWriteFile(StartupSavePath("bound.csv"), header + row("settings", "bound"));
    auto newManager = [&](const char* table)
    {
        const RValue manager = game.Keep(f.New(game::cls::TextManager));
        f.CallMember(manager, game::var::Load, qfl::Text(table));
        // A manager starts each case in locale 3, so \"settings\" reads \"s3\" unless the case
        // changes something. An answer of \"s0\" therefore means that the locale fell back to
        // English.
        qfl::Set(qfl::ToObject(manager), game::var::mLocale, qfl::Real(3));
        return manager;
    };
    // A result as "text:...", "undefined" or "error:..." (the message's first line).
    auto outcome = [](const std::function<RValue()>& call)
    {
        RValue result;
        const std::string error = ErrorOf([&] { result = call(); });
        // Without a line feed, find gives npos and substr keeps the whole message.
        if (!error.empty()) return "error:" + error.substr(0, error.find('\n'));
        if (qfl::IsUndefined(result)) return std::string("undefined");
        return "text:" + gamefixture::TextOfValue(result);
    };
    // Makes a method value from a script function. With a null object it is bound to nothing,
    // otherwise it runs on the object given.
    auto method = [](QFLObject* bound, CompiledScriptFunction function)
    {
        RValue value;
        qfl::MakeMethod(&value, function, bound);
        return value;
    };
    struct InPlaceCase
    {
        const char* what;
        std::function<RValue()> key;
        std::function<void(const RValue& manager)> change; // on the manager after its Load
        const char* expected;                              // the start of the outcome
    };
    // A locale as a 64-bit integer counts as a number and gives \"s7\", while the text \"5\" does
    // not and falls back to \"s0\". An mTexts of length 2 has no entry 3, so the map built-in is
    // handed undefined and complains of the type; a destroyed map is still a reference, hence the
    // other message.
    const std::vector<InPlaceCase> cases = {
        {"the class's manager", [] { return qfl::Text("settings"); }, [](const RValue&) {}, "text:s3"},
        {"a one-byte key", [] { return qfl::Text("k"); }, [](const RValue&) {}, "text:one3"},
        {"a key past sixteen bytes", [] { return qfl::Text("a_key_of_twenty_one_"); }, [](const RValue&) {},
         "text:long3"},
        {"an absent key", [] { return qfl::Text("settingz"); }, [](const RValue&) {}, "undefined"},
        {"a number key", [] { return qfl::Real(3); }, [](const RValue&) {}, "undefined"},
        {"a locale past 11", [] { return qfl::Text("settings"); },
         [](const RValue& m) { qfl::Set(qfl::ToObject(m), game::var::mLocale, qfl::Real(12)); }, "text:s0"},
        {"a locale as a text", [] { return qfl::Text("settings"); },
         [](const RValue& m) { qfl::Set(qfl::ToObject(m), game::var::mLocale, qfl::Text("5")); }, "text:s0"},
        {"a locale as a 64-bit integer", [] { return qfl::Text("settings"); },
         [](const RValue& m) { qfl::Set(qfl::ToObject(m), game::var::mLocale, RValue::MakeInt64(7)); },
         "text:s7"},
        {"GetText replaced by GetTextExt, whose missing locale is English",
         [] { return qfl::Text("settings"); },
         [&](const RValue& m)
         {
             // GetText's caller passes the key alone, so GetTextExt runs without its locale
             // argument and takes English: \"s0\", although the manager's locale is 3.
             qfl::Set(
                 qfl::ToObject(m), game::var::GetText,
                 method(nullptr, game::qfl_Script_GetTextExt_40_anon_40_200_40_TextManager_40_TextManager));
         },
         "text:s0"},
        {"GetText bound to another manager", [] { return qfl::Text("settings"); },
         [&](const RValue& m)
         {
             const RValue other = newManager("bound.csv");
             // Set to 5 so that it differs from the 3 of the calling manager: \"bound5\" proves
             // that both the table and the locale come from the object the method is bound to.
             qfl::Set(qfl::ToObject(other), game::var::mLocale, qfl::Real(5));
             qfl::Set(qfl::ToObject(m), game::var::GetText,
                      method(qfl::ToObject(other),
                             game::qfl_Script_GetText_40_anon_40_100_40_TextManager_40_TextManager));
         },
         "text:bound5"},
        {"mTexts shorter than the locale", [] { return qfl::Text("settings"); },
         [&](const RValue& m)
         { qfl::Set(qfl::ToObject(m), game::var::mTexts, f.Call(game::fn::array_create, qfl::Real(2))); },
         "error:ds_map_find_value argument 1 incorrect type (undefined) expecting a ds_map"},
        {"the locale's map destroyed", [] { return qfl::Text("settings"); },
         [&](const RValue& m)
         { f.Call(game::fn::ds_map_destroy, qfl::At(qfl::Get(qfl::ToObject(m), game::var::mTexts), 3)); },
         "error:ds_map_find_value argument 1 invalid reference to (ds_map)"},
        {"no manager", [] { return qfl::Text("settings"); },
         [](const RValue&) { qfl::SetGlobal(game::glob::textManager, RValue()); },
         "error:Unable to find instance for undefined"},
    };
    for (const InPlaceCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue manager = newManager("in_place.csv");
        qfl::SetGlobal(game::glob::textManager, manager);
        // The change follows the assignment of the global. The other way round, the case that
        // clears the global would have its work undone and run with a manager.
        c.change(manager);
        const RValue key = c.key();
        const std::string byCall = outcome(
            [&] { return f.CallMember(qfl::Global(game::glob::textManager), game::var::GetText, key); });
        // The method call is the measure for get_text, and only its beginning is fixed by the
        // table. This check makes sure that the case reaches the behaviour it is named for, so
        // that two equal but wrong answers don't pass.
        EXPECT_EQ(byCall.rfind(c.expected, 0), 0u) << byCall;
        for (int32_t round = 0; round < 2; ++round)
            EXPECT_EQ(outcome([&] { return f.Call(game::qfl_Script_get_text, key); }), byCall) << round;
    }
    qfl::SetGlobal(game::glob::textManager, original);
    // Shows that get_text follows the global back to the game's own manager and has kept nothing
    // from the cases.
    EXPECT_EQ(gamefixture::TextOfValue(f.Call(game::qfl_Script_get_text, qfl::Text("settings"))),
              "settings@en");
}

TEST(GameStartup, LocalesFontsAndTheSystemLocale)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready()) << game.BootText();
    auto& f = game.Call().frame;
    QFLObject* manager = qfl::ToObject(qfl::Global(game::glob::textManager));
    ASSERT_NE(manager, nullptr);
    // Writes the field directly and checks no range, which is how the cases below get 12, -1 and
    // 2.5 into it.
    auto setLocale = [&](double locale) { qfl::Set(manager, game::var::mLocale, qfl::Real(locale)); };
    auto locale = [&] { return Number(qfl::Get(manager, game::var::mLocale)); };

    // SetToNextLocale wraps 11 to 0 and steps 0 to 1.
    setLocale(11);
    f.CallMember(manager, game::var::SetToNextLocale);
    EXPECT_EQ(locale(), 0);
    f.CallMember(manager, game::var::SetToNextLocale);
    EXPECT_EQ(locale(), 1);

    // get_text follows the locale; get_text_ext without a locale is English; the font per locale;
    // a locale outside 0..11 reads locale 0 everywhere.
    struct LocaleCase
    {
        double locale;
        const char* text;
        int32_t font;
    };
    // A fraction is dropped, so 2.5 reads locale 2, \"de\". The values 12 and -1 lie on either
    // side of the range and both give English with its font 1.
    const LocaleCase cases[] = {{0, "settings@en", 1},  {1, "settings@br", 3},  {7, "settings@cn", 4},
                                {9, "settings@jp", 4},  {10, "settings@kr", 3}, {11, "settings@vi", 2},
                                {12, "settings@en", 1}, {-1, "settings@en", 1}, {2.5, "settings@de", 3}};
    for (const LocaleCase& c : cases)
    {
        SCOPED_TRACE(c.locale);
        setLocale(c.locale);
        EXPECT_EQ(gamefixture::TextOfValue(f.Call(game::qfl_Script_get_text, qfl::Text("settings"))), c.text);
        // Asked without a locale, this form must stay English in every round, whatever the
        // manager's field says.
        EXPECT_EQ(gamefixture::TextOfValue(f.Call(game::qfl_Script_get_text_ext, qfl::Text("settings"))),
                  "settings@en");
        EXPECT_EQ(Number(f.CallMember(manager, game::var::GetFont)), c.font);
        f.Call(game::qfl_Script_draw_set_font_localized);
        // Reads the drawing state back, so it checks that the script really set the font, where
        // the line on GetFont checks only the choice.
        EXPECT_EQ(Number(Builtin("draw_get_font")), c.font);
    }
    // The field says 3 and the call asks for 9: the answer \"settings@jp\" shows that the argument
    // wins.
    setLocale(3);
    EXPECT_EQ(
        gamefixture::TextOfValue(f.Call(game::qfl_Script_get_text_ext, qfl::Text("settings"), qfl::Real(9))),
        "settings@jp");
    // A key the table lacks gives undefined, not the key's own name and not an empty text.
    EXPECT_TRUE(qfl::IsUndefined(f.Call(game::qfl_Script_get_text, qfl::Text("no_such_key"))));

    // The locale of a new save, from the device's language and region.
    const char* before = std::getenv("LC_ALL");
    const std::string saved = before != nullptr ? before : "";
    // For Chinese the region decides: TW gives 8, while CN and HK give 7. A language the game has
    // no texts for, such as nl, gives 0, and so does the plain \"C\" locale.
    const std::pair<const char*, int64_t> languages[] = {
        {"pt_BR.UTF-8", 1}, {"zh_TW.UTF-8", 8}, {"zh_CN.UTF-8", 7}, {"zh_HK.UTF-8", 7}, {"ja_JP.UTF-8", 9},
        {"ko_KR", 10},      {"vi_VN", 11},      {"de_DE", 2},       {"nl_NL.UTF-8", 0}, {"C", 0}};
    for (const auto& [tag, expected] : languages)
    {
        SCOPED_TRACE(tag);
        setenv("LC_ALL", tag, 1);
        // Follows each change of LC_ALL, here and at the end of the test, and must come before the
        // lookup that depends on the tag.
        OS_ResetLocale();
        const RValue result = f.Call(game::qfl_Script_get_system_locale);
        // The kind is checked on its own because the number alone would not tell an integer from a
        // real of the same value.
        EXPECT_EQ(result.kind, VALUE_INT64);
        EXPECT_EQ(Number(result), expected);
    }
    // The environment belongs to the whole process, so it is put back for the tests that follow. A
    // variable that was not set is removed again, as an empty one would not be the same. The loop
    // above uses no ASSERT, so a failed check in it still reaches this point.
    if (before != nullptr)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    OS_ResetLocale();
}
