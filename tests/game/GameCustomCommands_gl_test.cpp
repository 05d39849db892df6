// The game's own console commands in the running game, submitted as command lines on the console's
// bus over an opened console: the command frame (closed, unpaused, the top popped; on a failure
// reopened, paused and the error in red in the history), the stacks each command leaves, and what
// each writes to the save, the globals, the instances and the bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "DebugConsoleScene.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "host/Folders.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;
using gamefixture::TextOfValue;

// The console over a stack of test states (bottom first), opened as the grave accent opens it.
struct CommandScene : gamefixture::DebugConsoleScene
{
    CommandScene()
    {
        if (game.Ready()) game.LeaveSplash();
    }
    RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    void Reset(const std::vector<std::string>& names)
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        f().Call(game::fn::ds_list_clear, states);
        for (const std::string& name : names)
            f().Call(game::fn::ds_list_add, states,
                     name == "GamePlayState" ? game.Keep(f().New(game::cls::GamePlayState))
                                             : game.State(name));
        Open();
        // The history's line 1 is cleared so that a failure shows as a new line there.
        qfl::Set(qfl::ToObject(Entry(1)), game::var::text, qfl::Text(""));
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        const int32_t n = Number(f().Call(game::fn::ds_list_size, states));
        for (int32_t i = 0; i < n; ++i)
        {
            const RValue state = f().Call(game::fn::ds_list_find_value, states, qfl::Real(i));
            const RValue name = qfl::Get(state, game::var::mName);
            const char* cls = qfl::ToObject(state)->m_className;
            const std::string text = qfl::Truth(Builtin("is_string", {name})) ? TextOfValue(name) : "";
            names.push_back(!text.empty() ? text : std::string(cls != nullptr ? cls : "?"));
        }

        return names;
    }
    RValue State(int32_t i)
    {
        return f().Call(game::fn::ds_list_find_value, qfl::Get(Manager(), game::var::mStates), qfl::Real(i));
    }
    // The failure line of the last command: the history's line 1 when it is red, else "".
    std::string Failure() { return EntryColor(1) == 255 ? EntryText(1) : std::string(); }
    // The game bus's queued events, drained.
    std::vector<RValue> DrainBus()
    {
        const RValue gm = Builtin("instance_find", {game::obj::o_GameManager.Ref(), qfl::Real(0)});
        const RValue queue = qfl::Get(qfl::Get(gm, game::var::mMessageBus), game::var::mEventQueue);
        std::vector<RValue> messages;
        while (Number(Builtin("ds_queue_size", {queue})) > 0)
            messages.push_back(Builtin("ds_queue_dequeue", {queue}));
        return messages;
    }
    std::string SaveFile()
    {
        std::ifstream in(host::Folders_Get(host::Folder::Save) + "/save.dat", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};
} // namespace

// Each command line over an opened console: the stack it leaves, whether the console ended open
// and paused, and the failure it reported.
TEST(GameCustomCommands, EachCommandRunsInTheCommandFrame)
{
    CommandScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    using Names = std::vector<std::string>;
    struct LineCase
    {
        const char* line;
        Names before; // below the console's state
        Names after;
        bool open;           // mActive and pause at the end
        const char* failure; // a part of the reported text; "" none, "*" any
    } const cases[] = {
        {"tickets 5", {"bottom"}, {"bottom"}, false, ""},
        {"tickets five", {"bottom"}, {"bottom"}, true, "*"},
        {"genoutline 32", {"bottom"}, {"bottom"}, true, "*"},
        {"genoutline 32 32", {"bottom"}, {"bottom", "OutlineGenState"}, false, ""},
        {"genoutline 0 32", {"bottom"}, {"bottom"}, true, "genoutline: cell sizes must be positive"},
        {"genoutline 32 -1", {"bottom"}, {"bottom"}, true, "genoutline: cell sizes must be positive"},
        {"changestate GamePlayState x", {"bottom"}, {"GamePlayState"}, false, ""},
        {"changestate MenuState x", {"bottom"}, {"MenuState"}, false, ""},
        {"changestate NoSuch", {"bottom"}, {"bottom"}, true, "*"},
        {"changestate", {"bottom"}, {"bottom"}, true, "*"},
        {"restartgame", {"GamePlayState", "PauseState"}, {"GamePlayState"}, false, ""},
        {"restartgame", {}, {"GamePlayState"}, false, ""},
        {"bgtile 3", {"bottom"}, {"GamePlayState"}, true, ""},
        {"mergecsv", {"bottom"}, {"bottom", "MergeCSVState"}, false, ""},
        {"t", {"bottom"}, {"PhantomModeUnlockState"}, false, ""},
        {"sunray", {"bottom"}, {"SunRayState"}, false, ""},
        {"unlock 0", {"bottom"}, {"bottom"}, true, "Character already unlocked"},
        {"unlock 44", {"bottom"}, {"bottom"}, true, "Character already unlocked"},
        {"musictest", {"bottom"}, {"bottom"}, true, "*"},
        {"bgindex", {"bottom"}, {"bottom"}, true, "*"},
        {"Hype", {"bottom"}, {"bottom", "DebugConsoleState"}, true, ""},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        s.Reset(c.before);
        const RValue bottom = c.before.empty() ? qfl::Undefined() : s.State(0);
        s.Command(c.line);
        EXPECT_EQ(s.Names(), c.after);
        EXPECT_EQ(s.Active(), c.open);
        EXPECT_EQ(s.Paused(), c.open);
        const std::string failure = s.Failure();
        if (std::string(c.failure) == "*")
            EXPECT_FALSE(failure.empty());
        else if (*c.failure == '\0')
            EXPECT_EQ(failure, "");
        else
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        if (std::string(c.line) == "restartgame" && !c.before.empty())
            EXPECT_NE(qfl::ToObject(s.State(0)), qfl::ToObject(bottom)) << "a new play state";
    }
}

// What the commands write: the tickets and the save file, a fresh save, the background tile and
// index, the variables of every instance of an object, the harness instances, the hype event, the
// consumed button, the owned character's refusal and the player's collision targets.
TEST(GameCustomCommands, CommandsWriteTheSaveTheGlobalsAndTheInstances)
{
    CommandScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    QFLObject* save = qfl::ToObject(qfl::Global(game::glob::saveData));
    const double tickets = Real(qfl::Get(save, game::var::tickets));
    s.Reset({"bottom"});
    s.Command("tickets 5");
    EXPECT_EQ(Real(qfl::Get(save, game::var::tickets)), tickets + 5);
    EXPECT_NE(s.SaveFile().find("\"tickets\":" + std::to_string(static_cast<int>(tickets + 5))),
              std::string::npos)
        << s.SaveFile();
    s.Reset({"bottom"});
    s.Command("tickets five");
    EXPECT_EQ(Real(qfl::Get(save, game::var::tickets)), tickets + 5);

    s.Reset({"bottom"});
    s.Command("clearsave");
    QFLObject* fresh = qfl::ToObject(qfl::Global(game::glob::saveData));
    EXPECT_NE(fresh, save);
    EXPECT_EQ(Real(qfl::Get(fresh, game::var::tickets)), 10);
    EXPECT_NE(s.SaveFile().find("\"tickets\":10"), std::string::npos);

    s.Reset({"bottom"});
    s.Command("bgtile 3");
    EXPECT_EQ(Real(qfl::Global(game::glob::backgroundTile)),
              Real(Builtin("asset_get_index", {qfl::Text("s_BackgroundTile3")})));
    s.Reset({"bottom"});
    s.Command("bgtile nothing");
    EXPECT_EQ(Real(qfl::Global(game::glob::backgroundTile)), -1);

    s.Reset({"bottom", "middle"});
    s.Command("bgindex 2");
    EXPECT_EQ(Real(qfl::Get(s.State(0), game::var::mBgIndex)), 2);
    EXPECT_FALSE(qfl::Truth(Builtin("variable_struct_exists", {s.State(1), qfl::Text("mBgIndex")})));

    for (int i = 0; i < 2; ++i)
    {
        s.Reset({"bottom"});
        s.Command("localizetest");
    }
    EXPECT_EQ(Number(s.f().Call(game::fn::instance_number, game::obj::o_LocalizationTest.Ref())), 2);

    s.DrainBus();
    s.Reset({"bottom"});
    s.Command("hype");
    const std::vector<RValue> posted = s.DrainBus();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(Number(qfl::Get(posted[0], game::var::evt)), 23);
    const RValue parameters = qfl::Get(posted[0], game::var::parameters);
    EXPECT_TRUE(qfl::Truth(Builtin("is_struct", {parameters})));
    EXPECT_EQ(Number(Builtin("array_length", {Builtin("variable_struct_get_names", {parameters})})), 0);
    s.Reset({"bottom"});
    s.Command("Hype");
    EXPECT_TRUE(s.DrainBus().empty());

    s.Reset({"bottom"});
    s.Command("exportsave");
    EXPECT_TRUE(qfl::Truth(
        Builtin("ds_map_exists", {qfl::Get(qfl::Global(game::glob::inputManager), game::var::mConsumed),
                                  qfl::Text("select")})));

    // An owned character: the thrown text is the report, nothing more is raised, nothing changes.
    QFLObject* record = qfl::ToObject(qfl::Global(game::glob::saveData));
    const double count = Real(qfl::Get(record, game::var::unlockCount));
    s.Reset({"bottom"});
    s.Command("unlock 0");
    EXPECT_EQ(s.Failure(), "Character already unlocked");
    EXPECT_EQ(Real(qfl::Get(record, game::var::unlockCount)), count);
    s.DrainBus();
    s.Reset({"bottom"});
    s.Command("unlock 7");
    EXPECT_EQ(s.Failure(), "");
    EXPECT_EQ(Real(qfl::Get(record, game::var::unlockCount)), count + 1);
    EXPECT_TRUE(qfl::Truth(s.f().Call(game::qfl_Script_is_character_unlocked, qfl::Real(7))));
    const std::vector<RValue> unlocked = s.DrainBus();
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_EQ(Number(qfl::Get(unlocked[0], game::var::evt)), 71);

    // In the play room, with its player and a second one.
    s.f().Call(game::fn::room_goto, game::rm::play.Ref());
    s.game.Frames(2);
    s.f().Call(game::qfl_Script_instance_create, qfl::Real(40), qfl::Real(190), game::obj::o_Player.Ref());
    ASSERT_EQ(Number(s.f().Call(game::fn::instance_number, game::obj::o_Player.Ref())), 2);
    s.Reset({"bottom"});
    s.Command("setreal o_Player probe 3");
    EXPECT_EQ(s.Failure(), "");
    for (int i = 0; i < 2; ++i)
    {
        const RValue player = Builtin("instance_find", {game::obj::o_Player.Ref(), qfl::Real(i)});
        EXPECT_EQ(Real(Builtin("variable_instance_get", {player, qfl::Text("probe")})), 3);
    }
    s.Reset({"bottom"});
    s.Command("musictest");
    EXPECT_FALSE(s.Failure().empty()) << "no state holds a game timer";
    for (int i = 0; i < 2; ++i)
    {
        const RValue player = Builtin("instance_find", {game::obj::o_Player.Ref(), qfl::Real(i)});
        const RValue targets = qfl::Get(player, game::var::mCollisionTargets);
        ASSERT_EQ(Number(Builtin("array_length", {targets})), 1);
        EXPECT_EQ(Real(qfl::Get(Builtin("array_get", {targets, qfl::Real(0)}), game::var::objType)),
                  game::obj::o_Wall.index);
    }
}

namespace
{
void CommandsPut(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path path = host::Folders_Get(host::Folder::Save) + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
std::string CommandsRead(const std::string& name)
{
    std::ifstream in(host::Folders_Get(host::Folder::Save) + "/" + name, std::ios::binary);
    if (!in) return "<none>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace

// The CSV merge through "mergecsv", with the dialogs' answers scripted: the import of a locale file
// named after its last backslash, the merged table written line by line, and the failures.
TEST(GameCustomCommands, TheCsvMergeImportsALocaleAndWritesTheMergedTable)
{
    CommandScene s;
    ASSERT_TRUE(s.game.Ready()) << s.game.BootText();
    BuiltinRecorder dialogs({"get_open_filename", "get_save_filename"});
    auto table = [&](int32_t locale)
    {
        return s.f().Call(game::fn::array_get,
                          qfl::Get(qfl::Global(game::glob::textManager), game::var::mTexts),
                          qfl::Real(locale));
    };
    auto text = [&](int32_t locale, const char* key)
    { return s.f().Call(game::fn::ds_map_find_value, table(locale), qfl::Text(key)); };
    auto merge = [&](const char* open, const char* save)
    {
        dialogs.Script("get_open_filename", qfl::Text(open));
        dialogs.Script("get_save_filename", qfl::Text(save));
        s.Reset({"bottom"});
        s.Command("mergecsv");
        s.game.Frames(1);
    };
    CommandsPut("tr/de.csv", "menu_play,\"Spielen, jetzt\"\nconfirm,a\\nb\nonly_here,x\n");
    Builtin("ds_map_delete", {table(10), qfl::Text("back")});
    merge("tr\\de.csv", "merged.csv");
    EXPECT_EQ(s.Failure(), "");
    EXPECT_EQ(s.Names(), std::vector<std::string>{"bottom"}) << "the tool popped itself";
    EXPECT_EQ(TextOfValue(text(2, "menu_play")), "Spielen, jetzt");
    EXPECT_EQ(TextOfValue(text(2, "confirm")), "a\nb");
    EXPECT_EQ(dialogs.CallsOf("get_open_filename").at(0).Text(0), "CSV file|*.csv");

    const std::string merged = CommandsRead("merged.csv");
    // Each line ends as file_text_writeln ends it, with CR LF in the text file.
    const std::string header = "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi\r\n";
    ASSERT_EQ(merged.substr(0, header.size()), header);
    const int32_t english = Number(Builtin("ds_map_size", {table(0)}));
    EXPECT_EQ(std::count(merged.begin(), merged.end(), '\n'), english + 1);
    EXPECT_NE(merged.find("\nconfirm|confirm@en|confirm@br|a\\nb|confirm@es|confirm@fr|confirm@it|confirm@ru|"
                          "confirm@cn|confirm@tw|confirm@jp|confirm@kr|confirm@vi\r\n"),
              std::string::npos);
    EXPECT_NE(merged.find("\nback|back@en|back@br|back@de|back@es|back@fr|back@it|back@ru|back@cn|back@tw|"
                          "back@jp|undefined|back@vi\r\n"),
              std::string::npos);
    EXPECT_EQ(merged.find("only_here"), std::string::npos) << "keys of a locale alone are not written";

    // A path with forward slashes only: no import, the export still runs.
    CommandsPut("tr/pt_br.csv", "confirm,Confirmar\n");
    merge("tr/pt_br.csv", "second.csv");
    EXPECT_EQ(TextOfValue(text(1, "confirm")), "confirm@br");
    EXPECT_NE(CommandsRead("second.csv"), "<none>");
    // With the backslash it imports into table 1; a cancelled save keeps the import, writes nothing.
    merge("tr\\pt_br.csv", "");
    EXPECT_EQ(TextOfValue(text(1, "confirm")), "Confirmar");
    EXPECT_EQ(dialogs.CallsOf("get_save_filename").size(), 3u);
    // A cancelled open: nothing read, no save dialog.
    merge("", "third.csv");
    EXPECT_EQ(dialogs.CallsOf("get_save_filename").size(), 3u);
    EXPECT_EQ(CommandsRead("third.csv"), "<none>");

    // English has no locale file: the command reports the script error, the file is closed.
    const RValue probe = Builtin("file_text_open_read", {qfl::Text("tr/de.csv")});
    Builtin("file_text_close", {probe});
    CommandsPut("tr/en.csv", "confirm,English\n");
    merge("tr\\en.csv", "fourth.csv");
    EXPECT_FALSE(s.Failure().empty());
    EXPECT_EQ(CommandsRead("fourth.csv"), "<none>");
    const RValue next = Builtin("file_text_open_read", {qfl::Text("tr/de.csv")});
    EXPECT_EQ(Real(next), Real(probe)) << "the file table has no file left open";
    Builtin("file_text_close", {next});
}
