// The script's asynchronous buffer saves and loads, frame by frame: what lands where and when, the
// group rules and their errors, the save snapshot, the users count that keeps a loading buffer
// alive, and the writable-location option.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AsyncEventGame.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "IO/LoadSave_Files.h"
#include "ScriptTest.h"

namespace
{
// Tests queue saves and loads through the script built-ins, then step frames with EventsOfFrames,
// which hands back the asynchronous events those frames raised. A check before that step is about
// queueing, one after it about the finished job. Files are placed and read through m_area, which
// gives the save folder and the bundle folder.
class BufferAsyncJobs : public asyncgame::AsyncEventTest
{
  protected:
    // A grow buffer holding the bytes.
    RValue Holding(const std::string& bytes)
    {
        // Alignment 1 and a first write at position 0 mean the used bytes are exactly the text,
        // with no padding in front.
        RValue b = Call("buffer_create", {R(16), R(buffer_grow), R(1)});
        RValue text;
        RValue_SetString(&text, bytes.c_str());
        Call("buffer_write", {b, R(eBuffer_Text), text});
        text.Release();
        return b;
    }
    // Reads m_usedSize rather than m_size, since a grow buffer's block may be larger than what was
    // written to it. "<gone>" keeps an empty slot apart from a live buffer with no bytes, which
    // gives "".
    static std::string Used(const RValue& b)
    {
        // The low 32 bits of a buffer reference are its slot index; the high half holds the
        // reference type and must be masked off.
        const IBuffer* buffer = Buffer_Data(static_cast<int32_t>(b.v64 & 0xFFFFFFFF));
        return buffer == nullptr ? "<gone>"
                                 : std::string(reinterpret_cast<const char*>(buffer->m_data),
                                               static_cast<size_t>(buffer->m_usedSize));
    }
    // A file that does not exist reads as "<missing>", so an empty result means an empty file was
    // really written.
    std::string Saved(const std::string& name) const { return SaveArea::Contents(m_area.SavePath(name)); }
};

RValue AsyncText(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}
} // namespace

TEST_F(BufferAsyncJobs, ASaveOutsideAGroupLandsInDefaultAtTheNextFrame)
{
    RValue b = Holding("hello");
    // Size -1 takes everything from the offset to the end of the used bytes. Outside a group the
    // call returns the job's id, 0 or more, and the event carries it back.
    const double id = Call("buffer_save_async", {b, AsyncText("a.dat"), R(0), R(-1)}).val;
    ASSERT_GE(id, 0);
    EXPECT_EQ(Saved("default/a.dat"), "<missing>") << "nothing is written before the asynchronous step";
    const std::vector<asyncgame::AsyncEvent> events = EventsOfFrames(1);
    EXPECT_EQ(Saved("default/a.dat"), "hello");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 72);
    // The entries are compared as a whole, so an unexpected extra key fails the test as a wrong
    // value does.
    EXPECT_EQ(events[0].entries, (asyncgame::Entries{{"error", "0"},
                                                     {"id", std::to_string(static_cast<int>(id))},
                                                     {"status", "1"}}));
    EXPECT_TRUE(EventsOfFrames(2).empty()) << "one event only";
}

TEST_F(BufferAsyncJobs, AnOffsetAndSizeSaveThatPartOfTheUsedBytes)
{
    // The range is cut to the 6 used bytes: offset 4 with size 100 leaves 2 bytes, "ef"; offset -5
    // counts as 0, giving "ab"; offset 9 lies past the end and still writes a file, an empty one.
    struct Case
    {
        int32_t offset;
        int32_t size;
        const char* saved;
    } cases[] = {{0, -1, "abcdef"}, {2, 3, "cde"}, {4, 100, "ef"}, {-5, 2, "ab"}, {9, 2, ""}};
    RValue b = Holding("abcdef");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.saved);
        Call("buffer_save_async", {b, AsyncText("part.dat"), R(c.offset), R(c.size)});
        // Every case saves to the same name, so each job must run and be checked before the next
        // one is queued.
        EventsOfFrames(1);
        EXPECT_EQ(Saved("default/part.dat"), c.saved);
    }
}

TEST_F(BufferAsyncJobs, ALoadReadsTheDefaultFolderFirstThenTheNameAlone)
{
    struct Case
    {
        const char* inDefault; // null: no such file
        const char* alone;
        const char* loaded;
        double status;
    } cases[] = {
        {"from default", "from top", "from default", 1},
        {nullptr, "from top", "from top", 1},
        {nullptr, nullptr, "", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loaded);
        // Files of the previous case must go, or its default/a.dat would answer for the cases that
        // expect none.
        std::filesystem::remove_all(m_area.Save());
        if (c.inDefault != nullptr) SaveArea::Put(m_area.SavePath("default/a.dat"), c.inDefault);
        if (c.alone != nullptr) SaveArea::Put(m_area.SavePath("a.dat"), c.alone);
        RValue b = Call("buffer_create", {R(0), R(buffer_grow), R(1)});
        ASSERT_GE(Call("buffer_load_async", {b, AsyncText("a.dat"), R(0), R(-1)}).val, 0);
        const std::vector<asyncgame::AsyncEvent> events = EventsOfFrames(1);
        ASSERT_EQ(events.size(), 1u);
        // A load that finds no file still raises its event, with status 0, and leaves the buffer
        // alive and empty.
        EXPECT_EQ(events[0].Real("status"), c.status);
        EXPECT_EQ(Used(b), c.loaded);
    }
}

TEST_F(BufferAsyncJobs, AGroupMakesOneJobInItsFolder)
{
    RValue a = Holding("first");
    RValue b = Holding("second");
    Call("buffer_async_group_begin", {AsyncText("grp")});
    // Inside a group a call only adds its file and returns -1; the one id comes from
    // buffer_async_group_end.
    EXPECT_EQ(Call("buffer_save_async", {a, AsyncText("a.dat"), R(0), R(-1)}).val, -1);
    EXPECT_EQ(Call("buffer_save_async", {b, AsyncText("b.dat"), R(0), R(-1)}).val, -1);
    EXPECT_TRUE(EventsOfFrames(1).empty()) << "nothing runs while the group is open";
    const double id = Call("buffer_async_group_end").val;
    ASSERT_GE(id, 0);
    const std::vector<asyncgame::AsyncEvent> events = EventsOfFrames(1);
    // Two files, one event: the group is reported as a single job.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Real("id"), id);
    EXPECT_EQ(events[0].Real("status"), 1);
    EXPECT_EQ(Saved("grp/a.dat"), "first");
    EXPECT_EQ(Saved("grp/b.dat"), "second");

    // The same group loads them back into two buffers.
    RValue c = Call("buffer_create", {R(0), R(buffer_grow), R(1)});
    RValue d = Call("buffer_create", {R(0), R(buffer_grow), R(1)});
    Call("buffer_async_group_begin", {AsyncText("grp")});
    EXPECT_EQ(Call("buffer_load_async", {c, AsyncText("a.dat"), R(0), R(-1)}).val, -1);
    EXPECT_EQ(Call("buffer_load_async", {d, AsyncText("b.dat"), R(0), R(-1)}).val, -1);
    ASSERT_GE(Call("buffer_async_group_end").val, 0);
    EXPECT_EQ(EventsOfFrames(1).size(), 1u);
    EXPECT_EQ(Used(c), "first");
    EXPECT_EQ(Used(d), "second");
}

TEST_F(BufferAsyncJobs, GroupRulesRaiseTheirErrors)
{
    RValue b = Holding("x");
    auto save = [&] { Call("buffer_save_async", {b, AsyncText("s.dat"), R(0), R(-1)}); };
    auto load = [&] { Call("buffer_load_async", {b, AsyncText("s.dat"), R(0), R(-1)}); };
    // Builds a step for later: the inner lambda copies the name pointer, which stays valid because
    // the names are string literals.
    auto begin = [](const char* name) { return [name] { Call("buffer_async_group_begin", {AsyncText(name)}); }; };
    auto end = [] { Call("buffer_async_group_end"); };
    const char* const kMixing = "mixing async save and loads in the same group";
    const char* const kName = "Group name should not contain whitespace or slash characters.";
    struct Case
    {
        const char* what;
        // These steps set the stage and must raise nothing; only the step after them is expected
        // to fail, with the error given.
        std::vector<std::function<void()>> before;
        std::function<void()> step;
        std::string error;
    } cases[] = {
        {"load after save", {begin("g"), save}, load, kMixing},
        {"save after load", {begin("g"), load}, save, kMixing},
        {"second begin", {begin("g")}, begin("h"), "only one buffer group at a time"},
        {"end without begin", {}, end, "no matching buffer_group_begin"},
        {"empty group", {begin("g")}, end, "no content in group to save"},
        {"blank", {}, begin("a b"), kName},
        {"tab", {}, begin("a\tb"), kName},
        {"line feed", {}, begin("a\nb"), kName},
        {"slash", {}, begin("a/b"), kName},
        {"backslash", {}, begin("a\\b"), kName},
        {"parent", {}, begin(".."), "Group name should not be . or .."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& step : c.before)
            EXPECT_EQ(ErrorOf(step), "");
        EXPECT_EQ(ErrorOf(c.step), c.error);
        // Many cases leave a group open. Without closing it here, the next case's begin would fail
        // with "only one buffer group at a time".
        Buffer_SetAsyncGroupActive(false);
    }
    EventsOfFrames(1);
    // The "save after load" case queued a load of this buffer, which raises its users count; the
    // count must be back at 0 although that group never ended normally.
    EXPECT_EQ(Buffer_Data(static_cast<int32_t>(b.v64))->m_users, 0) << "dropped group loads give the buffer back";
}

TEST_F(BufferAsyncJobs, ASaveWritesTheBytesAsTheyWereWhenAsked)
{
    RValue changed = Holding("before");
    RValue deleted = Holding("kept");
    Call("buffer_save_async", {changed, AsyncText("c.dat"), R(0), R(-1)});
    Call("buffer_save_async", {deleted, AsyncText("d.dat"), R(0), R(-1)});
    // Were the bytes read only when the job runs, c.dat would hold "Xefore".
    Call("buffer_poke", {changed, R(0), R(eBuffer_U8), R('X')});
    // The pending save must not depend on the buffer still being there.
    Call("buffer_delete", {deleted});
    EventsOfFrames(1);
    EXPECT_EQ(Saved("default/c.dat"), "before");
    EXPECT_EQ(Saved("default/d.dat"), "kept");
}

TEST_F(BufferAsyncJobs, APendingLoadKeepsItsBufferUntilTheEvent)
{
    SaveArea::Put(m_area.SavePath("default/a.dat"), "abc");
    RValue b = Call("buffer_create", {R(0), R(buffer_grow), R(1)});
    Call("buffer_load_async", {b, AsyncText("a.dat"), R(0), R(-1)});
    // The queued load counts as one user. Deleting the buffer now would leave the job without a
    // place to put its bytes.
    EXPECT_EQ(ErrorOfCall("buffer_delete", {b}), "Cannot delete buffer, it's in use by 1 others");
    EventsOfFrames(1);
    EXPECT_EQ(ErrorOfCall("buffer_delete", {b}), "");
    EXPECT_EQ(Buffer_Data(static_cast<int32_t>(b.v64)), nullptr);
}

// A refused group used to keep the users count its loads raised, so its buffers could never go.
TEST_F(BufferAsyncJobs, ALoadGroupMixingBundleAndSaveFilesIsRefusedAndLetsItsBuffersGo)
{
    // Each file exists in one place only, so one load resolves to the bundle and the other to the
    // group's save folder.
    SaveArea::Put(m_area.Bundle() + "/shipped.dat", "bundle");
    SaveArea::Put(m_area.SavePath("grp/saved.dat"), "save");
    RValue a = Call("buffer_create", {R(0), R(buffer_grow), R(1)});
    RValue b = Call("buffer_create", {R(0), R(buffer_grow), R(1)});
    ConsoleCapture console;
    Call("buffer_async_group_begin", {AsyncText("grp")});
    Call("buffer_load_async", {a, AsyncText("saved.dat"), R(0), R(-1)});
    Call("buffer_load_async", {b, AsyncText("shipped.dat"), R(0), R(-1)});
    // The mix is reported when the group ends, not by the load calls.
    EXPECT_EQ(ErrorOfCall("buffer_async_group_end", {}), "Do not mix buffer loads from bundle and savedata in one group.");
    EXPECT_NE(console.Text().find("LOAD: numFiles 2, numBundleFiles 1\n"), std::string::npos) << console.Text();
    // The refusal also closes the group, so a later begin is not blocked by it.
    EXPECT_FALSE(Buffer_AsyncGroupOpen());
    EXPECT_TRUE(EventsOfFrames(1).empty());
    EXPECT_EQ(ErrorOfCall("buffer_delete", {a}), "");
    EXPECT_EQ(ErrorOfCall("buffer_delete", {b}), "");
}

TEST_F(BufferAsyncJobs, OnlyASaveAreaFolderBecomesAWritableLocation)
{
    // A sibling of the save folder, so "../outside" and the absolute path name the same place by
    // two routes.
    const std::filesystem::path outside = std::filesystem::path(m_area.Save()).parent_path() / "outside";
    struct Case
    {
        // Folders below the save area are taken, nested ones too; "" and "." name no folder below
        // it and are refused.
        std::string folder;
        bool taken;
    } cases[] = {
        {"sub", true}, {"sub/deeper", true}, {"..", false}, {"../outside", false}, {outside.string(), false},
        {"", false},   {".", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        ConsoleCapture console;
        // The call returns 0 whether the folder is taken or not, so the console text is the only
        // sign: silence means taken.
        EXPECT_EQ(Call("buffer_async_group_option", {AsyncText("temprloc"), AsyncText(c.folder.c_str())}).val, 0);
        EXPECT_EQ(console.Text().empty(), c.taken) << console.Text();
    }
    // The refused folder stays unwritable.
    EXPECT_FALSE(LoadSave_WriteFile((outside / "f.dat").c_str(), reinterpret_cast<const uint8_t*>("x"), 1));
    EXPECT_FALSE(std::filesystem::exists(outside / "f.dat"));
}

TEST_F(BufferAsyncJobs, GroupOptionsAnswerByTheirKind)
{
    // The result alone cannot tell a known option from an unknown one, as "savepadindex" also
    // gives 0; the printed message makes the difference.
    struct Case
    {
        const char* option;
        double result;
        bool printed;
    } cases[] = {{"subtitle", 1, false},     {"slottitle", 1, false},   {"ps5_fingerprint", 1, false},
                 {"showdialog", 1, false},   {"savepadindex", 0, false}, {"ps5_nospace_dialog", 0, false},
                 {"no such option", 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option);
        // A new capture for each case keeps one option's message from counting for the next.
        ConsoleCapture console;
        EXPECT_EQ(Call("buffer_async_group_option", {AsyncText(c.option), R(1)}).val, c.result);
        EXPECT_EQ(console.Text().find("unknown option") != std::string::npos, c.printed);
    }
}
