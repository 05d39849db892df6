// The save record and save.dat in the running game: a new record's members, loading with the
// member check, the repair of a bad save.dat from its backup, saving whole or not at all (failed
// writes and kills in the middle keep the previous file), the version upgrade and the merge.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GLTest.h"
#include "GameFixture.h"
#include "host/Folders.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;

// SaveFile appends names to this folder as it stands, so the folder text has to end with its
// separator.
std::string SaveDir()
{
    return host::Folders_Get(host::Folder::Save);
}
// The name may hold a subfolder: the store test passes "0/save.dat".
std::string SaveFile(const std::string& name)
{
    return SaveDir() + name;
}
// Reads the whole file in binary, so line ends and NUL bytes come back unchanged. A file that
// can't be opened gives an empty text, the same answer as an empty file; Exists tells the two
// apart.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
// Replaces whatever the file held. The stream is a temporary, so the bytes are flushed and the
// file closed by the end of the statement, and the game can open it on the very next line.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    // An output stream does not create folders, and the store test writes into a subfolder before
    // the game has run.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}
bool Exists(const std::string& path)
{
    return std::filesystem::exists(path);
}
// The save area holds exactly the files given (save.dat, .bak, .corrupt), each with its bytes.
void SetSaveArea(const std::optional<std::string>& dat, const std::optional<std::string>& bak = std::nullopt)
{
    // Removing a file that is not there is no error. The backup and the corrupt copy have to go
    // too: earlier loads leave them behind, and a stale backup would change what the next load
    // does.
    for (const char* name : {"save.dat", "save.dat.bak", "save.dat.corrupt"})
        std::filesystem::remove(SaveFile(name));
    // This tests whether a text was given, not whether it has content: an empty text still writes
    // a file of length 0, which the "empty" case of the bad files depends on.
    if (dat) WriteBytes(SaveFile("save.dat"), *dat);
    if (bak) WriteBytes(SaveFile("save.dat.bak"), *bak);
}
// The lines of console text that hold `part`.
int32_t LinesWith(const std::string& text, const std::string& part)
{
    // Counts lines, not occurrences: a line with the part twice counts once. A search for
    // "save.dat" also finds lines that name save.dat.bak or save.dat.corrupt, so a count of 0
    // means that none of the three was mentioned.
    int32_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos) ++count;
    return count;
}

// A booted game with helpers that reach records the way scripts do, through the built-in functions
// and the record's own methods. Tests make records with NewRecord, Played or Load, and compare
// them as sorted JSON or member by member.
struct SaveGame
{
    gamefixture::Game game;
    // An ASSERT returns from its function and so can't be used in a constructor; a failed boot is
    // recorded here as a plain failure and the test goes on.
    SaveGame() { EXPECT_TRUE(game.Ready()) << game.BootText(); }
    qfl::EventFrame& f() { return game.Call().frame; }
    RValue NewRecord() { return game.Keep(f().New(game::cls::GameSaveData)); }
    RValue Get(const RValue& record, const char* key) { return gamefixture::Member(record, key); }
    void Set(const RValue& record, const char* key, const RValue& value)
    {
        Builtin("variable_struct_set", {record, qfl::Text(key), value});
    }
    bool Has(const RValue& record, const char* key)
    {
        return qfl::Truth(Builtin("variable_struct_exists", {record, qfl::Text(key)}));
    }
    // Parse of Json gives a detached copy of a record: plain data with arrays of its own and
    // without the two methods. The tests use it as a snapshot before a merge and as a cloud copy.
    RValue Parse(const std::string& json)
    {
        return game.Keep(Builtin("json_parse", {qfl::Text(json.c_str())}));
    }
    // The JSON text of a value with the top-level members sorted by name: the order in which a
    // struct lists its members follows its variable slots, not the order the members were set in.
    std::string Json(const RValue& value)
    {
        return Sorted(gamefixture::TextOfValue(Builtin("json_stringify", {value})));
    }
    // Splits the text at its top-level commas and sorts the pieces. {"b":[2,1],"a":1} gives the
    // pieces "b":[2,1] and "a":1, and so {"a":1,"b":[2,1]}. Lists and nested objects keep their
    // inner order, so a changed list order still shows as a difference.
    static std::string Sorted(const std::string& text)
    {
        // The length is tested first because front() needs a non-empty text. Numbers, lists and
        // quoted texts come back as they are, which lets Json serve for single members too.
        if (text.size() < 2 || text.front() != '{') return text;
        std::vector<std::string> members;
        std::string member;
        int depth = 0;
        bool quoted = false;
        // The loop leaves out the outer braces, so depth 0 means directly inside the object.
        for (size_t i = 1; i + 1 < text.size(); ++i)
        {
            const char c = text[i];
            if (quoted && c == '\\' && i + 2 < text.size())
            {
                member += c;
                member += text[++i];
                continue;
            }
            // The quote state changes before the tests below, and those count only outside quotes:
            // the value "a,[b" neither splits a member nor changes the depth.
            if (c == '"') quoted = !quoted;
            if (!quoted && (c == '[' || c == '{')) ++depth;
            if (!quoted && (c == ']' || c == '}')) --depth;
            if (!quoted && depth == 0 && c == ',')
            {
                members.push_back(member);
                member.clear();
                continue;
            }
            member += c;
        }
        // The last member has no comma after it and is added here. For {} there is nothing to add,
        // and the result is {} again.
        if (!member.empty()) members.push_back(member);
        std::sort(members.begin(), members.end());
        std::string sorted = "{";
        for (size_t i = 0; i < members.size(); ++i)
            sorted += (i > 0 ? "," : "") + members[i];
        return sorted + "}";
    }
    // Turns the entries into doubles, so a list of int64 entries and the same list read back from
    // JSON compare equal. The order is kept, and comparing with an expected vector checks order
    // and repeats as well as content.
    std::vector<double> List(const RValue& record, const char* key)
    {
        std::vector<double> out;
        const RValue list = Get(record, key);
        const int32_t n = Number(Builtin("array_length", {list}));
        for (int32_t i = 0; i < n; ++i)
            out.push_back(Real(Builtin("array_get", {list, qfl::Real(i)})));
        return out;
    }
    // The tests count on parsed copies, where the two methods have not come through the JSON, so
    // 55 is the number of data members alone.
    int32_t KeyCount(const RValue& record)
    {
        return Number(Builtin("array_length", {Builtin("variable_struct_get_names", {record})}));
    }
    // Loads over a fresh record, so a member that the file lacks keeps its default: a file with
    // just tickets 25 gives 25 tickets and a highscore of 0.
    RValue Load()
    {
        RValue record = NewRecord();
        f().CallMember(record, game::var::LoadFromFile);
        return record;
    }
    // Without a value the method is called with no argument at all, which exercises its own
    // default, the one that posts the event; passing false asks for a save that posts nothing.
    void Save(const RValue& record, std::optional<bool> notify = std::nullopt)
    {
        if (notify)
            f().CallMember(record, game::var::SaveToFile, qfl::Bool(*notify));
        else
            f().CallMember(record, game::var::SaveToFile);
    }
    // Sets the game's global device data, which stays as set until the next call, so a test that
    // depends on it sets it before the step that reads it.
    void SetTablet(bool tablet)
    {
        Builtin("ds_map_set",
                {qfl::Global(game::glob::osInfo), qfl::Text("uiIdiom"), qfl::Real(tablet ? 1 : 0)});
    }
    // The events waiting in the game manager's bus queue.
    std::vector<int32_t> Queued()
    {
        const RValue manager =
            f().Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
        const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
        std::vector<int32_t> events;
        std::vector<RValue> messages;
        while (!qfl::Truth(f().Call(game::fn::ds_queue_empty, queue)))
            messages.push_back(f().Call(game::fn::ds_queue_dequeue, queue));
        // The queue could be read only by emptying it, so the messages go back in the order they
        // came out. A later frame still delivers them: the save test looks at the queued 85 first
        // and sees it reach the listener afterwards.
        for (const RValue& message : messages)
        {
            events.push_back(Number(qfl::Get(message, game::var::evt)));
            f().Call(game::fn::ds_queue_enqueue, queue, message);
        }
        return events;
    }
    // Drops the waiting events undelivered, so that a following Queued shows just what was posted
    // since.
    void ClearQueue()
    {
        const RValue manager =
            f().Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
        const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
        while (!qfl::Truth(f().Call(game::fn::ds_queue_empty, queue)))
            f().Call(game::fn::ds_queue_dequeue, queue);
    }
    // A record that differs from the defaults in many members, its lists about `unlocks` long.
    RValue Played(double rotos, int32_t unlocks)
    {
        // Played(40, 5) gives totalRotos 40, highscore 20, tickets 43 and the characters 0 to 4.
        RValue record = NewRecord();
        Set(record, "totalRotos", qfl::Real(rotos));
        Set(record, "highscore", qfl::Real(rotos / 2));
        Set(record, "tickets", qfl::Real(rotos + 3));
        RValue list = Builtin("array_create", {qfl::Real(0)});
        // The second bound stops at character 45, the highest the load keeps, so 46 is the longest
        // list this can make.
        for (int32_t i = 0; i < unlocks && i <= 45; ++i)
            Builtin("array_push", {list, RValue::MakeInt64(i)});
        Set(record, "unlockedCharacters", list);
        return record;
    }
};
} // namespace

TEST(GameSaveData, ANewRecordHoldsTheFiftyFiveDefaultsAndItsOwnArrays)
{
    SaveGame s;
    for (bool tablet : {true, false})
    {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        // Has to come before the record is made: the default for display is chosen then, 1 on a
        // tablet and 0 on a phone.
        s.SetTablet(tablet);
        const RValue record = s.NewRecord();
        // Going through JSON shows what a save would hold, so the checks below also prove that the
        // methods stay out of the file.
        const RValue parsed = s.Parse(s.Json(record));
        EXPECT_EQ(s.KeyCount(parsed), 55);
        EXPECT_FALSE(s.Has(parsed, "SaveToFile"));
        EXPECT_FALSE(s.Has(parsed, "LoadFromFile"));
        EXPECT_EQ(Real(s.Get(parsed, "version")), 4);
        EXPECT_EQ(Real(s.Get(parsed, "barrageHighscore")), 1);
        EXPECT_EQ(Real(s.Get(parsed, "tickets")), 10);
        EXPECT_EQ(Real(s.Get(parsed, "backgroundIndex")), -1);
        EXPECT_EQ(s.List(parsed, "unlockedCharacters"), std::vector<double>{0});
        EXPECT_TRUE(s.List(parsed, "excludedCharacters").empty());
        EXPECT_EQ(Real(s.Get(parsed, "display")), tablet ? 1 : 0);
        EXPECT_EQ(Real(s.Get(parsed, "locale")), Real(s.f().Call(game::qfl_Script_get_system_locale)));
    }
    // If the default list were one array shared by all records, the 3 pushed into the first
    // record's list would turn up in the second's.
    const RValue a = s.NewRecord();
    const RValue b = s.NewRecord();
    Builtin("array_push", {s.Get(a, "unlockedCharacters"), qfl::Real(3)});
    EXPECT_EQ(s.List(a, "unlockedCharacters"), (std::vector<double>{0, 3}));
    EXPECT_EQ(s.List(b, "unlockedCharacters"), std::vector<double>{0});
}

TEST(GameSaveData, LoadTakesOnlyTheRecordsMembersFromTheFirstLine)
{
    SaveGame s;
    // A record saved by this version, with values off the defaults.
    const RValue played = s.Played(40, 5);
    const std::string same = s.Json(played);
    struct LoadCase
    {
        const char* what;
        // No value means that there is no save.dat at all, which is a different case from an empty
        // file.
        std::optional<std::string> file;
        std::function<void(SaveGame&, const RValue&)> check;
    };
    const std::vector<LoadCase> cases = {
        {"no file gives the defaults", std::nullopt,
         [](SaveGame& s, const RValue& r) { EXPECT_EQ(s.Json(r), s.Json(s.NewRecord())); }},
        {"a known key is taken, an unknown one is not", R"({"tickets":25,"zzz":1})",
         [](SaveGame& s, const RValue& r)
         {
             EXPECT_EQ(Real(s.Get(r, "tickets")), 25);
             EXPECT_FALSE(s.Has(r, "zzz"));
             EXPECT_EQ(Real(s.Get(r, "highscore")), 0);
         }},
        {"a second line is ignored", "{\"tickets\":25}\n{\"tickets\":99,\"highscore\":5}",
         [](SaveGame& s, const RValue& r)
         {
             EXPECT_EQ(Real(s.Get(r, "tickets")), 25);
             EXPECT_EQ(Real(s.Get(r, "highscore")), 0);
         }},
        {"the methods' names are no data keys", R"({"SaveToFile":5,"LoadFromFile":[],"tickets":7})",
         [](SaveGame& s, const RValue& r)
         {
             EXPECT_EQ(Real(s.Get(r, "tickets")), 7);
             // The file gave values under both method names. That this call still works shows that
             // the record kept its own method, and the file it writes has the 55 data members
             // again.
             s.Save(r, false);
             EXPECT_NE(ReadBytes(SaveFile("save.dat")).find("\"tickets\":7"), std::string::npos);
             EXPECT_EQ(s.KeyCount(s.Parse(ReadBytes(SaveFile("save.dat")))), 55);
         }},
        {"load then save of this version's file keeps its keys and values", same,
         [same](SaveGame& s, const RValue& r)
         {
             s.Save(r, false);
             const RValue before = s.Parse(same);
             const RValue after = s.Parse(ReadBytes(SaveFile("save.dat")));
             EXPECT_EQ(s.KeyCount(after), 55);
             const RValue keys = Builtin("variable_struct_get_names", {before});
             // Compares by name, because the two structs may list their members in different
             // orders. Together with the count of 55 above, this shows that a load and a save
             // neither lose, add nor change a member.
             for (int32_t i = 0; i < 55; ++i)
             {
                 const RValue key = Builtin("array_get", {keys, qfl::Real(i)});
                 const std::string name = gamefixture::TextOfValue(key);
                 EXPECT_EQ(s.Json(s.Get(after, name.c_str())), s.Json(s.Get(before, name.c_str()))) << name;
             }
         }},
    };
    for (const LoadCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetSaveArea(c.file);
        ConsoleCapture console;
        const RValue record = s.Load();
        // The capture starts after the files are set and before the load, so a count of 0 means
        // the load itself had nothing to report about the save.
        EXPECT_EQ(LinesWith(console.Text(), "save.dat"), 0) << console.Text();
        c.check(s, record);
        // A file that loaded clean is kept as the backup.
        if (c.file)
        {
            // Some checks above have already saved over save.dat. The backup still holding the
            // loaded bytes shows that it is taken by the load and left alone by a save.
            EXPECT_EQ(ReadBytes(SaveFile("save.dat.bak")), *c.file);
        }
    }
}

TEST(GameSaveData, ABadSaveFileIsKeptAsideAndTheBackupOrTheDefaultsLoad)
{
    SaveGame s;
    const std::string good = s.Json(s.Played(70, 4));
    // The brackets balance, so nothing is wrong with the text but its depth and the lack of an
    // object; a parser that calls itself for each level could run out of stack on it.
    std::string nested(10'000, '[');
    nested += std::string(10'000, ']');
    // This is well-formed JSON with a known key, yet the test expects it to be turned down: its 25
    // tickets must not appear in the loaded record.
    const std::string big = "{\"tickets\":25,\"pad\":\"" + std::string(3 * 1024 * 1024, 'x') + "\"}";
    const struct
    {
        const char* what;
        // The NUL case gives its length because a plain literal would end at the first NUL. The 17
        // bytes are three leading bytes, 13 of JSON and the literal's closing NUL.
        std::string bytes;
    } bad[] = {
        {"empty", ""},
        {"cut at half its length", good.substr(0, good.size() / 2)},
        {"no JSON", "not json"},
        {"no object", "[1,2]"},
        {"10,000 nested arrays", nested},
        {"NUL and 0xFF bytes", std::string("\0\xff\xfe{\"tickets\":3}", 17)},
        {"a 3 MB line", big},
    };
    for (const auto& b : bad)
        for (bool withBackup : {true, false})
        {
            SCOPED_TRACE(std::string(b.what) + (withBackup ? ", with a backup" : ", without a backup"));
            SetSaveArea(b.bytes, withBackup ? std::optional<std::string>(good) : std::nullopt);
            ConsoleCapture console;
            RValue record;
            // A script exception that leaves the load is a failure: a bad file has to be dealt
            // with inside LoadFromFile, not by its caller.
            const qfl::Flow flow =
                qfl::TryCatch([&] { record = s.Load(); }, [&](const RValue&) { ADD_FAILURE(); });
            (void)flow;
            // The text "repaired from save.dat.bak" contains save.dat itself, so both counts can
            // be met by one line, and a second message about the file would fail here.
            EXPECT_EQ(LinesWith(console.Text(), "save.dat"), 1) << console.Text();
            EXPECT_EQ(LinesWith(console.Text(), withBackup ? "repaired from save.dat.bak" : "starting fresh"),
                      1)
                << console.Text();
            EXPECT_EQ(ReadBytes(SaveFile("save.dat.corrupt")), b.bytes);
            // The backup is parsed and written again before the comparison, so both sides have
            // gone through the same number formatting and member sorting.
            EXPECT_EQ(s.Json(record), withBackup ? s.Json(s.Parse(good)) : s.Json(s.NewRecord()));
            // The bad file never becomes the backup, and saves leave the corrupt copy alone.
            s.Save(record, false);
            // The first save replaces whatever the load left; the second runs over a save.dat that
            // this record wrote. Neither may touch the corrupt copy or the backup.
            s.Save(record, false);
            EXPECT_EQ(ReadBytes(SaveFile("save.dat.corrupt")), b.bytes);
            if (withBackup)
            {
                EXPECT_EQ(ReadBytes(SaveFile("save.dat.bak")), good);
            }
            if (!withBackup)
            {
                EXPECT_FALSE(Exists(SaveFile("save.dat.bak")));
            }
        }
}

TEST(GameSaveData, EachBadMemberIsRepairedAndTheOthersKept)
{
    SaveGame s;
    // The entries run 0 to 299 over and over, 333 full rounds and a part of one. Of the 100,000
    // just the 46 values 0 to 45 may remain, once each and in order, so both repeats and unknown
    // characters have to be dropped.
    std::string longList = "[";
    for (int32_t i = 0; i < 100'000; ++i)
        longList += std::to_string(i % 300) + (i + 1 < 100'000 ? "," : "]");
    std::vector<double> allCharacters;
    for (int32_t i = 0; i <= 45; ++i)
        allCharacters.push_back(i);
    // Asked from the game instead of written as a number, so the test does not depend on the
    // language of the machine it runs on.
    const double locale = Real(s.f().Call(game::qfl_Script_get_system_locale));
    const struct
    {
        const char* what;
        std::string member;
        // Goes into the file as it is, so a text value brings its own quotes. The marker case
        // needs the raw string delimiter x because its text contains a bracket followed by a
        // quote, which would end a plain raw string.
        std::string json;
        std::function<void(SaveGame&, const RValue&)> check;
    } cases[] = {
        {"a text for an integer", "characterIndex", R"("abc")",
         [](SaveGame& s, const RValue& r) { EXPECT_EQ(Real(s.Get(r, "characterIndex")), 0); }},
        {"a number for a list", "unlockedCharacters", "5",
         [](SaveGame& s, const RValue& r)
         { EXPECT_EQ(s.List(r, "unlockedCharacters"), std::vector<double>{0}); }},
        {"a locale outside the table", "locale", "99",
         [locale](SaveGame& s, const RValue& r) { EXPECT_EQ(Real(s.Get(r, "locale")), locale); }},
        {"a background outside -1..4", "backgroundIndex", "7",
         [](SaveGame& s, const RValue& r) { EXPECT_EQ(Real(s.Get(r, "backgroundIndex")), -1); }},
        {"a NaN marker for the tickets", "tickets", R"("@@nan$$")",
         [](SaveGame& s, const RValue& r) { EXPECT_EQ(Real(s.Get(r, "tickets")), 10); }},
        {"a negative counter", "highscore", "-5",
         [](SaveGame& s, const RValue& r) { EXPECT_EQ(Real(s.Get(r, "highscore")), 0); }},
        {"a 100,000-entry unlock list", "unlockedCharacters", longList,
         [allCharacters](SaveGame& s, const RValue& r)
         { EXPECT_EQ(s.List(r, "unlockedCharacters"), allCharacters); }},
        {"a reference marker in a list", "unlockedRotodiscs", R"x([0,"@ref ds_map(1)",4])x",
         [](SaveGame& s, const RValue& r)
         {
             EXPECT_EQ(s.List(r, "unlockedRotodiscs"), (std::vector<double>{0, 4}));
             // Searches the whole record's text, so this also relies on no member name containing
             // "ref".
             EXPECT_EQ(s.Json(r).find("ref"), std::string::npos);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // For the tickets and highscore cases the key stands in the file twice, with the bad value
        // last. The expected defaults, 10 and 0, show that the bad value is the one judged and
        // that the earlier 33 or 12 does not come back.
        SetSaveArea("{\"tickets\":33,\"highscore\":12,\"" + c.member + "\":" + c.json + "}");
        ConsoleCapture console;
        const RValue record = s.Load();
        EXPECT_EQ(LinesWith(console.Text(), c.member), 1) << console.Text();
        EXPECT_EQ(LinesWith(console.Text(), "save.dat"), 1) << console.Text();
        c.check(s, record);
        // When the bad member is the tickets themselves, the check above has already tested the
        // repaired value, and 33 would be wrong.
        if (c.member != "tickets")
        {
            EXPECT_EQ(Real(s.Get(record, "tickets")), 33);
        }
        if (c.member != "highscore")
        {
            EXPECT_EQ(Real(s.Get(record, "highscore")), 12);
        }
        // A repaired file is not taken as the backup.
        EXPECT_FALSE(Exists(SaveFile("save.dat.bak")));
    }
}

TEST(GameSaveData, SaveWritesTheRecordAndPostsEightyFiveOnlyWhenAsked)
{
    SaveGame s;
    const RValue listener = s.game.Listener();
    s.f().Call(game::qfl_Script_message_bus_subscribe, listener);
    s.game.Frames(1);
    // Whatever boot and the subscription left in the log and the queue is dropped, so the 85
    // checked below comes from the save.
    Log().clear();
    s.ClearQueue();
    const RValue record = s.Played(20, 3);

    SetSaveArea(std::nullopt);
    s.Save(record);
    const std::string bytes = ReadBytes(SaveFile("save.dat"));
    EXPECT_EQ(SaveGame::Sorted(bytes), s.Json(record));
    EXPECT_EQ(s.Queued(), std::vector<int32_t>{85});
    // The save has put its event in the queue but called no listener yet; delivery happens in the
    // frames run next.
    EXPECT_TRUE(Log().empty());
    s.game.Frames(2);
    EXPECT_EQ(Log(), std::vector<std::string>{gamefixture::TextOfValue(listener) + ":85"});

    Log().clear();
    // Clears the files again so that the bytes read below must come from this second save, not
    // from the one before.
    SetSaveArea(std::nullopt);
    s.Save(record, false);
    EXPECT_EQ(ReadBytes(SaveFile("save.dat")), bytes);
    EXPECT_TRUE(s.Queued().empty());

    // While the cheat object exists nothing is written, posted or loaded.
    const std::string before = R"({"tickets":44})";
    SetSaveArea(before);
    const RValue cheats = s.f().Call(game::fn::instance_create_depth, qfl::Real(0), qfl::Real(0),
                                     qfl::Real(0), game::obj::o_ArcadeCheats.Ref());
    // Checks the premise: if the object did not switch the cheats on, the expectations that follow
    // would not be testing them.
    ASSERT_TRUE(qfl::Truth(s.f().Call(game::qfl_Script_is_cheats_enabled)));
    const std::string recordBefore = s.Json(record);
    s.Save(record);
    EXPECT_EQ(ReadBytes(SaveFile("save.dat")), before);
    EXPECT_EQ(s.Json(record), recordBefore);
    EXPECT_TRUE(s.Queued().empty());
    // 10 is the default; 44 would mean that the file had been read.
    EXPECT_EQ(Real(s.Get(s.Load(), "tickets")), 10);
    s.f().Call(game::fn::instance_destroy, cheats);
}

TEST(GameSaveData, AFailedWriteKeepsThePreviousSaveAndPostsNothing)
{
    SaveGame s;
    const RValue record = s.Played(90, 6);
    const std::string previous = R"({"tickets":17,"highscore":4})";
    // Saves `record` in a child process under `setup` (run in the child first); the child's exit
    // code tells whether the save posted nothing and said once that the previous save is kept.
    auto saveInChild = [&](const std::function<void()>& setup)
    {
        s.ClearQueue();
        // The size limit and the change of user hold for the whole process and can't simply be
        // taken back, so they are applied in a child. It has its own copy of the game and the
        // record, but shares the disk, where the parent looks at the result.
        const pid_t child = fork();
        if (child == 0)
        {
            setup();
            ConsoleCapture console;
            s.Save(record);
            const bool quiet = s.Queued().empty();
            // A failed EXPECT in the child would be lost to the parent's test result, so the
            // findings are gathered here and travel back as the exit code.
            const bool said =
                LinesWith(console.Text(), "save.dat could not be written; the previous save is kept") == 1;
            // Leaves at once, without running the exit handlers and destructors that belong to the
            // parent's game and test runner.
            _exit(quiet && said ? 0 : 1);
        }
        // If no child could be started or waited for, the status stays -1, which does not count as
        // a normal exit, and the expectation fails.
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    };
    const std::string recordText = s.Json(record);
    {
        SCOPED_TRACE("a full disk (a file size limit below the record's size)");
        SetSaveArea(previous);
        saveInChild(
            []
            {
                // Writing past the size limit raises this signal, which by default ends the
                // process. Ignored, it lets the write fail with an error instead, the kind of
                // failure the save has to handle.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{512, 512};
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        EXPECT_EQ(ReadBytes(SaveFile("save.dat")), previous);
    }
    {
        SCOPED_TRACE("a save folder of mode 0555");
        SetSaveArea(previous);
        const std::string dir = SaveDir();
        chmod(dir.c_str(), 0555);
        saveInChild(
            []
            {
                // Root may write into a folder whatever its mode, so a test run as root gives up
                // its rights in the child. If that fails, the exit code 2 fails the case instead
                // of letting it pass without a real write error.
                if (geteuid() == 0 && setuid(65534) != 0) _exit(2);
            });
        // Restored after the child has ended and before the next case, which has to write into
        // this folder again.
        chmod(dir.c_str(), 0755);
        EXPECT_EQ(ReadBytes(SaveFile("save.dat")), previous);
    }
    {
        SCOPED_TRACE("all text handles taken");
        SetSaveArea(previous);
        std::vector<RValue> handles;
        for (int32_t i = 0; i < 64; ++i)
        {
            // Set before the call, so a throw from the open and a negative handle both end the
            // loop in the same way. The 64 is just an upper bound to keep the loop finite.
            RValue handle = qfl::Real(-1);
            try
            {
                handle = Builtin("file_text_open_write", {qfl::Text(("other" + std::to_string(i)).c_str())});
            }
            catch (...)
            {
            }
            if (Real(handle) < 0) break;
            handles.push_back(handle);
        }
        // Fixes how many text files can be opened here before the next open is refused. With fewer
        // taken, the save could still get a handle and would not fail.
        EXPECT_EQ(handles.size(), 31u);
        s.ClearQueue();
        ConsoleCapture console;
        s.Save(record);
        EXPECT_TRUE(s.Queued().empty());
        EXPECT_EQ(LinesWith(console.Text(), "save.dat could not be written; the previous save is kept"), 1)
            << console.Text();
        for (const RValue& handle : handles)
            Builtin("file_text_close", {handle});
        EXPECT_EQ(ReadBytes(SaveFile("save.dat")), previous);
    }
    // The save with no free handle ran in this process on this very record, so the comparison
    // shows that a failed save leaves the record in memory as it was.
    EXPECT_EQ(s.Json(record), recordText);
}

TEST(GameSaveData, AKilledSaveLeavesOneWholeRecord)
{
    SaveGame s;
    // Two records of about 2 KB, told apart by their tickets.
    auto big = [&](double tickets)
    {
        // 46 unlocks fill the list with 0 to 45, and the two lists below add as many again. The
        // 103 tickets that Played sets are replaced by the number that tells the records apart.
        RValue record = s.Played(100, 46);
        s.Set(record, "tickets", qfl::Real(tickets));
        for (const char* list : {"excludedCharacters", "excludedRotodiscs"})
        {
            RValue entries = Builtin("array_create", {qfl::Real(0)});
            for (int32_t i = 0; i <= 45; ++i)
                Builtin("array_push", {entries, RValue::MakeInt64(i)});
            s.Set(record, list, entries);
        }
        return record;
    };
    const RValue a = big(111), b = big(222);
    EXPECT_GT(s.Json(a).size(), 1000u);
    // A whole record is in place before the first child starts, so even a kill before any save has
    // finished must find 111.
    SetSaveArea(s.Json(a));
    // Non-blocking, so a read with nothing to report returns at once; otherwise the emptying loop
    // below would wait for a new file.
    const int notify = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(notify, 0);
    inotify_add_watch(notify, SaveDir().c_str(), IN_CREATE);
    std::mt19937 random(105);
    int32_t duringWrite = 0;
    // The counter hides the system call of the same name inside the loop, which is why the call
    // below is written with a leading ::.
    for (int32_t kill = 0; kill < 50; ++kill)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            // The child saves the two records in turn without end and never reaches the test code
            // below; the kill is its only way out.
            for (;;)
            {
                s.Save(a, false);
                s.Save(b, false);
            }
        }
        char events[4096];
        // Empties the reports left from the previous round, so that a temporary file seen below
        // belongs to this child.
        while (read(notify, events, sizeof events) > 0)
        {
        }
        // Half the kills come right after a temporary file appears, the others at a seeded moment.
        bool sawTemporary = false;
        if (kill % 2 == 0)
        {
            // Polls without sleeping so as to strike while the temporary file is still being
            // written. The bound ends the wait if none shows up; the child is then killed anyway,
            // and the round isn't counted as a hit.
            for (int32_t spin = 0; spin < 200'000 && !sawTemporary; ++spin)
            {
                const ssize_t n = read(notify, events, sizeof events);
                for (ssize_t at = 0; at < n;)
                {
                    // One read can return several reports of different lengths: a fixed header
                    // followed by len bytes of name. The step forward therefore adds both parts,
                    // and a read that returned -1 skips the loop.
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    if (event->len > 0 && std::string(event->name).rfind(".save.dat.", 0) == 0)
                        sawTemporary = true;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
        }
        else
            usleep(std::uniform_int_distribution<int>(100, 5000)(random));
        ::kill(child, SIGKILL);
        // Once this returns the child is gone, so no write can run alongside the load below.
        waitpid(child, nullptr, 0);
        if (sawTemporary) ++duringWrite;
        ConsoleCapture console;
        const RValue loaded = s.Load();
        const double tickets = Real(s.Get(loaded, "tickets"));
        EXPECT_TRUE(tickets == 111 || tickets == 222) << "kill " << kill << ": " << tickets;
        // The tickets alone would not prove a whole save.dat, because a load that fell back on the
        // backup would also give 111 or 222. No message about the file means that it was read as
        // it stood.
        EXPECT_EQ(LinesWith(console.Text(), "save.dat"), 0) << console.Text();
        // A save killed before its last step can leave its temporary file behind; these are
        // cleared so that they don't pile up over the 50 rounds.
        for (const auto& entry : std::filesystem::directory_iterator(SaveDir()))
            if (entry.path().filename().string().rfind(".save.dat.", 0) == 0)
                std::filesystem::remove(entry.path());
    }
    close(notify);
    // 25 of the 50 kills wait for a temporary file. If fewer than 10 had caught one, the test
    // would have passed without really striking during writes.
    EXPECT_GE(duringWrite, 10);
}

TEST(GameSaveData, TheUpgradeBringsOldRecordsToVersionFour)
{
    SaveGame s;
    // The table's rule: version 1 gets its locale set to 0 and its display chosen by the device;
    // versions 2 and 3 get just the display; 4, 7 and a record with no version stay as they are.
    // Version 1 on a phone with display 1 and locale 3 ends as version 4, display 0, locale 0.
    const struct
    {
        const char* what;
        RValue version;
        bool tablet;
        double display;
        double locale;
        // A wanted version of -1 stands for a record that still has no version afterwards.
        double wantVersion, wantDisplay, wantLocale;
    } cases[] = {
        {"v1 on a phone", qfl::Real(1), false, 1, 3, 4, 0, 0},
        {"v1 as an int64", RValue::MakeInt64(1), true, 0, 3, 4, 1, 0},
        {"v3 on a tablet", qfl::Real(3), true, 0, 5, 4, 1, 5},
        {"v2 on a phone", qfl::Real(2), false, 1, 5, 4, 0, 5},
        {"v4", qfl::Real(4), true, 0, 5, 4, 0, 5},
        {"v7", qfl::Real(7), true, 0, 5, 7, 0, 5},
        {"no version", qfl::Undefined(), true, 0, 5, -1, 0, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        s.SetTablet(c.tablet);
        RValue record = s.Parse(R"({"tickets":31,"display":0,"locale":0})");
        // Without a version the member is left out altogether, not set to undefined.
        if (!qfl::IsUndefined(c.version)) s.Set(record, "version", c.version);
        s.Set(record, "display", qfl::Real(c.display));
        s.Set(record, "locale", RValue::MakeInt64(static_cast<int64_t>(c.locale)));
        s.f().Call(game::qfl_Script_HandleSaveDataVersionUpgrade, record);
        if (c.wantVersion < 0)
            EXPECT_TRUE(qfl::IsUndefined(s.Get(record, "version")));
        else
            EXPECT_EQ(Real(s.Get(record, "version")), c.wantVersion);
        EXPECT_EQ(Real(s.Get(record, "display")), c.wantDisplay);
        EXPECT_EQ(Real(s.Get(record, "locale")), c.wantLocale);
        EXPECT_EQ(Real(s.Get(record, "tickets")), 31);
    }
}

TEST(GameSaveData, TheMergeKeepsTheBestOfBothCopies)
{
    SaveGame s;
    auto list = [&](std::vector<int64_t> entries)
    {
        RValue out = Builtin("array_create", {qfl::Real(0)});
        for (int64_t e : entries)
            Builtin("array_push", {out, RValue::MakeInt64(e)});
        return out;
    };
    using Edit = std::function<void(SaveGame&, RValue & source, RValue & target)>;
    // The edit changes a fresh source and a fresh target, the merge writes into the target, and
    // the check reads the result there. Members an edit leaves alone are at their defaults on both
    // sides.
    const struct
    {
        const char* what;
        Edit edit;
        std::function<void(SaveGame&, const RValue& source, const RValue& target)> check;
        // A cloud target is a plain parsed struct, while the others are records built by the game.
        // The merge treats the two differently: unknown keys are added to the parsed one and kept
        // out of the built one.
        bool cloudTarget = false;
    } cases[] = {
        {"highscore 120 into 80",
         [](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(a, "highscore", qfl::Real(120));
             s.Set(b, "highscore", qfl::Real(80));
         },
         [](SaveGame& s, const RValue&, const RValue& t) { EXPECT_EQ(Real(s.Get(t, "highscore")), 120); }},
        {"highscore 80 into 120",
         [](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(a, "highscore", qfl::Real(80));
             s.Set(b, "highscore", qfl::Real(120));
         },
         [](SaveGame& s, const RValue&, const RValue& t) { EXPECT_EQ(Real(s.Get(t, "highscore")), 120); }},
        {"playedTutorial",
         [](SaveGame& s, RValue& a, RValue&) { s.Set(a, "playedTutorial", qfl::Bool(true)); },
         [](SaveGame& s, const RValue&, const RValue& t)
         { EXPECT_TRUE(qfl::Truth(s.Get(t, "playedTutorial"))); }},
        {"unlock lists unite",
         [&](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(a, "unlockedCharacters", list({0, 3, 5}));
             s.Set(b, "unlockedCharacters", list({0, 7}));
         },
         [](SaveGame& s, const RValue&, const RValue& t) {
             // The comparison is by order and length too, so the 0 that both lists hold must
             // appear once.
             EXPECT_EQ(s.List(t, "unlockedCharacters"), (std::vector<double>{0, 3, 5, 7}));
         }},
        {"unlock lists of equal length unite",
         [&](SaveGame& s, RValue& a, RValue& b)
         {
             // Neither list is longer, so a merge that simply kept the longer one would lose the 2
             // or the 9.
             s.Set(a, "unlockedRotodiscs", list({0, 2}));
             s.Set(b, "unlockedRotodiscs", list({0, 9}));
         },
         [](SaveGame& s, const RValue&, const RValue& t) {
             EXPECT_EQ(s.List(t, "unlockedRotodiscs"), (std::vector<double>{0, 2, 9}));
         }},
        {"a later stamp takes the seven selections and the stamp",
         [&](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(a, "characterTimeStamp", qfl::Real(200));
             s.Set(b, "characterTimeStamp", qfl::Real(100));
             s.Set(a, "characterIndex", RValue::MakeInt64(4));
             s.Set(a, "rotodiscIndex", RValue::MakeInt64(5));
             s.Set(a, "gameBackgroundIndex", RValue::MakeInt64(6));
             for (const char* k : {"excludedCharacters", "excludedPremiumCharacters", "excludedRotodiscs",
                                   "excludedBackgrounds"})
                 s.Set(a, k, list({1}));
             // This list is not one of the seven that follow the stamp. It belongs with the
             // defaults, which follow the number of rotodiscs played, and so it has to stay empty
             // in the target.
             s.Set(a, "excludedPremiumRotodiscs", list({1}));
             s.Set(b, "totalRotos", qfl::Real(10)); // the target played more: default keys stay
         },
         [](SaveGame& s, const RValue&, const RValue& t)
         {
             EXPECT_EQ(Real(s.Get(t, "characterIndex")), 4);
             EXPECT_EQ(Real(s.Get(t, "rotodiscIndex")), 5);
             EXPECT_EQ(Real(s.Get(t, "gameBackgroundIndex")), 6);
             for (const char* k : {"excludedCharacters", "excludedPremiumCharacters", "excludedRotodiscs",
                                   "excludedBackgrounds"})
                 EXPECT_EQ(s.List(t, k), std::vector<double>{1}) << k;
             EXPECT_TRUE(s.List(t, "excludedPremiumRotodiscs").empty());
             EXPECT_EQ(Real(s.Get(t, "characterTimeStamp")), 200);
         }},
        {"an equal stamp keeps the target's selections",
         [](SaveGame& s, RValue& a, RValue& b)
         {
             // On a tie the target wins: its default index 0 stays, and the source's 4 is not
             // taken.
             s.Set(a, "characterTimeStamp", qfl::Real(100));
             s.Set(b, "characterTimeStamp", qfl::Real(100));
             s.Set(a, "characterIndex", RValue::MakeInt64(4));
         },
         [](SaveGame& s, const RValue&, const RValue& t) { EXPECT_EQ(Real(s.Get(t, "characterIndex")), 0); }},
        {"tickets: equal unlock sets take the larger",
         [](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(a, "tickets", qfl::Real(30));
             s.Set(b, "tickets", qfl::Real(50));
         },
         [](SaveGame& s, const RValue&, const RValue& t) { EXPECT_EQ(Real(s.Get(t, "tickets")), 50); }},
        {"tickets: a source with all of the target's unlocks and more gives its own",
         [&](SaveGame& s, RValue& a, RValue& b)
         {
             // The source has {0, 3} where the target has just {0}, so the source's 5 tickets
             // replace the target's 50. The larger count is the rule for equal unlock sets, not
             // for this case.
             s.Set(a, "tickets", qfl::Real(5));
             s.Set(b, "tickets", qfl::Real(50));
             s.Set(a, "unlockedCharacters", list({0, 3}));
         },
         [](SaveGame& s, const RValue&, const RValue& t) { EXPECT_EQ(Real(s.Get(t, "tickets")), 5); }},
        {"tickets: more characters but fewer backgrounds keep the target's",
         [&](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(a, "tickets", qfl::Real(5));
             s.Set(b, "tickets", qfl::Real(50));
             // Each side now has something that the other lacks, character 3 here and background 2
             // there, so neither covers the other and the target's 50 stays.
             s.Set(a, "unlockedCharacters", list({0, 3}));
             s.Set(b, "unlockedBackgrounds", list({0, 2}));
         },
         [](SaveGame& s, const RValue&, const RValue& t) { EXPECT_EQ(Real(s.Get(t, "tickets")), 50); }},
        {"tickets: a longer list that lacks one of the target's keeps the target's",
         [&](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(a, "tickets", qfl::Real(5));
             s.Set(b, "tickets", qfl::Real(50));
             // Three entries against two, yet the 7 is missing: the source counts as ahead when it
             // contains the target's unlocks, not when its list is longer.
             s.Set(a, "unlockedCharacters", list({0, 3, 4}));
             s.Set(b, "unlockedCharacters", list({0, 7}));
         },
         [](SaveGame& s, const RValue&, const RValue& t) { EXPECT_EQ(Real(s.Get(t, "tickets")), 50); }},
        {"the default group follows 500 rotodiscs over 400",
         [](SaveGame& s, RValue& a, RValue& b)
         {
             // The three counters are added: 300 + 150 + 50 = 500 beats 400, although totalRotos
             // alone, 300 against 400, would have chosen the target.
             s.Set(a, "totalRotos", qfl::Real(300));
             s.Set(a, "phantomTotalRotos", qfl::Real(150));
             s.Set(a, "barrageTotalRotos", qfl::Real(50));
             s.Set(b, "totalRotos", qfl::Real(400));
             s.Set(a, "playMusic", qfl::Bool(false));
             s.Set(a, "locale", RValue::MakeInt64(7));
         },
         [](SaveGame& s, const RValue&, const RValue& t)
         {
             EXPECT_FALSE(qfl::Truth(s.Get(t, "playMusic")));
             EXPECT_EQ(Real(s.Get(t, "locale")), 7);
         }},
        {"the default group keeps the target's over 400 against 500",
         [](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(b, "totalRotos", qfl::Real(300));
             s.Set(b, "phantomTotalRotos", qfl::Real(150));
             s.Set(b, "barrageTotalRotos", qfl::Real(50));
             s.Set(a, "totalRotos", qfl::Real(400));
             s.Set(a, "playMusic", qfl::Bool(false));
             s.Set(b, "locale", RValue::MakeInt64(7));
             s.Set(a, "locale", RValue::MakeInt64(2));
         },
         [](SaveGame& s, const RValue&, const RValue& t)
         {
             EXPECT_TRUE(qfl::Truth(s.Get(t, "playMusic")));
             EXPECT_EQ(Real(s.Get(t, "locale")), 7);
         }},
        {"version never drops",
         [](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(a, "version", qfl::Real(3));
             // With 50 rotodiscs against none the source wins the default group, so its version 3
             // would come along if the version were not treated separately.
             s.Set(a, "totalRotos", qfl::Real(50));
             (void)b;
         },
         [](SaveGame& s, const RValue&, const RValue& t) { EXPECT_EQ(Real(s.Get(t, "version")), 4); }},
        {"a source-only key never reaches the live record",
         [](SaveGame& s, RValue& a, RValue&) { s.Set(a, "newerKey", qfl::Real(1)); },
         [](SaveGame& s, const RValue&, const RValue& t) { EXPECT_FALSE(s.Has(t, "newerKey")); }},
        {"a source-only key reaches a cloud copy, a target-only key stays",
         [](SaveGame& s, RValue& a, RValue& b)
         {
             s.Set(a, "newerKey", qfl::Real(1));
             s.Set(b, "targetKey", qfl::Real(2));
         },
         [](SaveGame& s, const RValue&, const RValue& t)
         {
             EXPECT_EQ(Real(s.Get(t, "newerKey")), 1);
             EXPECT_EQ(Real(s.Get(t, "targetKey")), 2);
         },
         true},
        {"no array is shared afterwards",
         [&](SaveGame& s, RValue& a, RValue&)
         {
             // The rotodiscs and the stamp make the source win both groups, so the target really
             // takes over values from the source's lists, and a shared array would show.
             s.Set(a, "totalRotos", qfl::Real(50));
             s.Set(a, "characterTimeStamp", qfl::Real(9));
             s.Set(a, "excludedPremiumBackgrounds", list({1}));
             s.Set(a, "excludedCharacters", list({2}));
             s.Set(a, "unlockedCharacters", list({0, 1}));
         },
         [](SaveGame& s, const RValue& a, const RValue& t)
         {
             for (const char* k : {"excludedPremiumBackgrounds", "excludedCharacters", "unlockedCharacters"})
             {
                 // Changes the source after the merge. None of the lists held a 3, so a 3 in the
                 // target could have come only through an array that both records hold.
                 Builtin("array_push", {s.Get(a, k), RValue::MakeInt64(3)});
                 const std::vector<double> entries = s.List(t, k);
                 EXPECT_EQ(std::count(entries.begin(), entries.end(), 3.0), 0) << k;
             }
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RValue source = s.NewRecord();
        RValue target = c.cloudTarget ? s.Parse(s.Json(s.NewRecord())) : s.NewRecord();
        c.edit(s, source, target);
        // The answer is expected to be true even where the target keeps its own value, as with
        // highscore 80 into 120; it does not tell which side wins.
        EXPECT_TRUE(qfl::Truth(s.f().Call(game::qfl_Script_should_overwritten_savedata, source, target)));
        s.f().Call(game::qfl_Script_overwrite_savedata, source, target);
        c.check(s, source, target);
    }
}

TEST(GameSaveData, MergingSeededRandomRecordsNeverLosesProgress)
{
    SaveGame s;
    std::mt19937 random(1105);
    auto number = [&](int hi) { return std::uniform_int_distribution<int>(0, hi)(random); };
    auto randomRecord = [&]
    {
        RValue record = s.NewRecord();
        for (const char* k :
             {"totalRotos", "phantomTotalRotos", "barrageTotalRotos", "highscore", "phantomHighscore",
              "barrageHighscore", "totalDeaths", "tickets", "unlockCount", "sessionCount"})
            s.Set(record, k, qfl::Real(number(500)));
        // With just four possible stamps, about one pair in four ties, so the equal case is tested
        // often.
        s.Set(record, "characterTimeStamp", qfl::Real(number(3)));
        s.Set(record, "characterIndex", RValue::MakeInt64(number(45)));
        const std::pair<const char*, int> lists[] = {
            {"unlockedCharacters", 45}, {"unlockedRotodiscs", 46}, {"unlockedBackgrounds", 24}};
        for (const auto& [k, hi] : lists)
        {
            RValue l = Builtin("array_create", {qfl::Real(0)});
            // Character, rotodisc and background 0 are in every list from the start. Up to 8 draws
            // follow and repeats are skipped, so a list has 1 to 9 different entries and the
            // repair below has no input faults to report.
            std::set<int> used{0};
            Builtin("array_push", {l, RValue::MakeInt64(0)});
            for (int i = number(8); i > 0; --i)
                if (const int e = number(hi); used.insert(e).second)
                    Builtin("array_push", {l, RValue::MakeInt64(e)});
            s.Set(record, k, l);
        }
        return record;
    };
    for (int32_t pair = 0; pair < 1000; ++pair)
    {
        const RValue a = randomRecord();
        const RValue b = randomRecord();
        // The merge changes b in place, so its old values are copied first.
        const RValue before = s.Parse(s.Json(b));
        s.f().Call(game::qfl_Script_overwrite_savedata, a, b);
        // The tickets are left out on purpose: a source with more unlocks may lower them, as in
        // the case that turns 50 into 5.
        for (const char* k :
             {"totalRotos", "phantomTotalRotos", "barrageTotalRotos", "highscore", "phantomHighscore",
              "barrageHighscore", "totalDeaths", "unlockCount", "sessionCount"})
            ASSERT_GE(Real(s.Get(b, k)), std::max(Real(s.Get(a, k)), Real(s.Get(before, k))))
                << pair << " " << k;
        for (const char* k : {"unlockedCharacters", "unlockedRotodiscs", "unlockedBackgrounds"})
        {
            const std::vector<double> merged = s.List(b, k);
            // No unlock from either side may be lost; both the source and the target as it was are
            // searched for in the merged list.
            for (const RValue& input : {a, before})
                for (double e : s.List(input, k))
                    ASSERT_NE(std::find(merged.begin(), merged.end(), e), merged.end()) << pair << " " << k;
        }
        ConsoleCapture console;
        // The repair returns how many members it had to change, so 0 means that the merge of two
        // good records gives a good record.
        EXPECT_EQ(Real(s.f().Call(game::qfl_Script_repair_savedata, b)), 0) << console.Text();
        // A record merged into its own copy is unchanged.
        const RValue merged = s.Parse(s.Json(b));
        s.f().Call(game::qfl_Script_overwrite_savedata, s.Parse(s.Json(b)), b);
        const RValue keys = Builtin("variable_struct_get_names", {merged});
        for (int32_t i = 0; i < s.KeyCount(merged); ++i)
        {
            const std::string key = gamefixture::TextOfValue(Builtin("array_get", {keys, qfl::Real(i)}));
            const RValue was = s.Get(merged, key.c_str()), now = s.Get(b, key.c_str());
            // Compared by kind because the copy went through JSON: numbers by value, lists entry
            // by entry, anything else as text. The member's name ends the message, so a failure in
            // one of the 1000 pairs can be found.
            if (was.IsNumber())
                ASSERT_EQ(Real(now), Real(was)) << pair << " " << key;
            else if (was.Kind() == VALUE_ARRAY)
                ASSERT_EQ(s.List(b, key.c_str()), s.List(merged, key.c_str())) << pair << " " << key;
            else
                ASSERT_EQ(s.Json(now), s.Json(was)) << pair << " " << key;
        }
    }
}

TEST(GameSaveData, AStoreBuildKeepsTheSaveInTheStoresFolder)
{
    using game::build::Answer;
    // Forced before the game is made, because the boot already uses this answer when it decides
    // where to load the save from. The save file also has to exist by then, which is why this test
    // boots its own game instead of using SaveGame.
    game::build::ForcedBuildAnswer steam(Answer::is_targeting_steam, true);
    // The store build's first room makes the store object before the save is loaded; the stub store
    // names the folder 0.
    gamefixture::Game game({}, [](const std::string&, const std::string& save)
                           { WriteBytes(save + "/0/save.dat", R"({"tickets":25})"); });
    ASSERT_TRUE(game.Ready()) << game.BootText();
    qfl::EventFrame& f = game.Call().frame;
    EXPECT_EQ(gamefixture::TextOfValue(f.Call(game::qfl_Script_get_save_data_path)), "0/save.dat");
    const RValue saveData = qfl::Global(game::glob::saveData);
    EXPECT_EQ(Real(gamefixture::Member(saveData, "tickets")), 25);
    Builtin("variable_struct_set", {saveData, qfl::Text("tickets"), qfl::Real(26)});
    f.CallMember(saveData, game::var::SaveToFile, qfl::Bool(false));
    EXPECT_NE(ReadBytes(SaveFile("0/save.dat")).find("\"tickets\":26"), std::string::npos);
    // The save went to the store's folder and not to the usual place as well.
    EXPECT_FALSE(Exists(SaveFile("save.dat")));
    // Without the store object, and in this build, the save file is the one of every build.
    f.Call(game::fn::instance_destroy, f.Call(game::fn::instance_find, game::obj::o_Steamworks.Ref(), qfl::Real(0)));
    EXPECT_EQ(gamefixture::TextOfValue(f.Call(game::qfl_Script_get_save_data_path)), "save.dat");
    // The object is removed while the store answer is still true, so the check above tests the
    // object alone; with the answer false as well, the path has to stay the usual one.
    game::build::ForcedBuildAnswer arcade(Answer::is_targeting_steam, false);
    EXPECT_EQ(gamefixture::TextOfValue(f.Call(game::qfl_Script_get_save_data_path)), "save.dat");
}
