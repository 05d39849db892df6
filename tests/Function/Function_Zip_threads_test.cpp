// Zip archives made by scripts (the loads, the archive built on a worker, the save, the one event),
// the extraction and CSV front ends, and the zip object's end on the collector's thread.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "AsyncEventLog.h"
#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "SaveArea.h"
#include "ScriptTest.h"
#include "ZipArchive.h"

#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_Nursery.h"
#include "Code/GC_ObjectTable.h"
#include "Function/Function_File.h"
#include "Function/Function_Zip.h"
#include "Support/DS_Grid.h"
#include "Support/DS_Tables.h"

namespace
{
using ZipEntries = std::map<std::string, std::string>;

// The archive's entries (name -> bytes) as libzip reads them; empty when it cannot be opened.
ZipEntries ZipRead(const std::string& path)
{
    ZipEntries entries;
    int error = 0;
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so a malformed archive fails to
    // open and comes back as an empty map.
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
    {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        std::string bytes(static_cast<size_t>(stat.size), '\0');
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        // An entry that cannot be opened keeps its zero bytes, right in length but not in content,
        // so comparing it with a text still shows the failure.
        if (file != nullptr)
        {
            zip_fread(file, bytes.data(), stat.size);
            zip_fclose(file);
        }
        entries[stat.name] = bytes;
    }
    zip_close(archive);
    return entries;
}

// True when no live buffer is held by a pending job.
bool ZipNoBufferHeld()
{
    int32_t highest = -1;
    Buffer_Count(&highest);
    // Indices can have gaps: Buffer_Data gives null for one without a buffer, and that one is
    // skipped.
    for (int32_t i = 0; i <= highest; ++i)
        if (Buffer_Data(i) != nullptr && Buffer_Data(i)->m_users != 0) return false;
    return true;
}

class ZipFunctions : public ::testing::Test
{
  protected:
    void SetUp() override { InitFileFunctions(); }
    void TearDown() override
    {
        // UnzipIntoTheSaveArea ends with the group flag set, and zip_save and zip_unzip_async
        // refuse to run while it is.
        Buffer_SetAsyncGroupActive(false);
        Nursery_Reset();
    }
    // A zip object value with the (destination, source) entries added.
    static RValue MakeZip(const std::vector<std::pair<const char*, const char*>>& entries)
    {
        RValue zip = Call("zip_create");
        // Adding does not look whether the source exists or the name is taken:
        // FailedSavesWriteNoArchive gets 0 here for both, and the save is what fails.
        for (const auto& [destination, source] : entries)
            EXPECT_EQ(Call("zip_add_file", {zip, Str(destination), Str(source)}).val, 0);
        return zip;
    }
    // Starts the save and runs frames until its event; the save id.
    static double SaveAndWait(const RValue& zip, const char* path)
    {
        // Old events go first, so that what the caller finds afterwards belongs to this save
        // alone.
        AsyncEventLog::Events().clear();
        const double id = Call("zip_save", {zip, Str(path)}).val;
        // A negative id means that no save was started, so there is no event to wait for.
        if (id >= 0)
        {
            EXPECT_TRUE(AsyncEventLog::RunUntilEvent());
        }
        for (int i = 0; i < 5; ++i) // no second event follows
            AsyncEventLog::Step();
        return id;
    }
    // Members are destroyed in reverse order: the event log first, then the engine reset, and the
    // save area last.
    SaveArea m_area;
    EngineReset m_reset;
    AsyncEventLog m_events;
};
} // namespace

TEST_F(ZipFunctions, SavedArchivesOpenWithTheirEntries)
{
    // The length has to be given, because the first byte is zero and a string made from the
    // literal alone would be empty.
    const std::string binary("\0\x01\xFFzip\r\n", 7);
    const std::string big(200000, 'q');
    // The sources differ in kind: plain text, bytes with a zero among them in a subfolder, a large
    // file that lies only in the bundle, and an empty file.
    SaveArea::Put(m_area.SavePath("a.txt"), "alpha");
    SaveArea::Put(m_area.SavePath("sub/b.bin"), binary);
    SaveArea::Put(m_area.Bundle() + "/big.txt", big); // read from the bundle
    SaveArea::Put(m_area.SavePath("empty.txt"), "");
    RValue zip = MakeZip({{"a.txt", "a.txt"}, {"in/b.bin", "sub/b.bin"}, {"big.txt", "big.txt"}, {"e", "empty.txt"}});

    const double id = SaveAndWait(zip, "out/made.zip");
    ASSERT_GE(id, 0);
    // An ASSERT, because the checks below index the list and must not run when it is empty.
    ASSERT_EQ(AsyncEventLog::Events().size(), 1u);
    EXPECT_EQ(AsyncEventLog::Events()[0].kind, 72);
    EXPECT_EQ(AsyncEventLog::Events()[0].id, id);
    EXPECT_EQ(AsyncEventLog::Events()[0].status, 0);
    const ZipEntries expected{{"a.txt", "alpha"}, {"in/b.bin", binary}, {"big.txt", big}, {"e", ""}};
    EXPECT_EQ(ZipRead(m_area.SavePath("out/made.zip")), expected);
    EXPECT_TRUE(ZipNoBufferHeld());

    // The object can be saved again, with a file added and a changed source, under a new id.
    SaveArea::Put(m_area.SavePath("a.txt"), "changed");
    EXPECT_EQ(Call("zip_add_file", {zip, Str("again.txt"), Str("a.txt"), R(9)}).val, 0);
    // SaveAndWait clears the events again, so the list holds just the event of the second save.
    const double second = SaveAndWait(zip, "second.zip");
    ASSERT_EQ(AsyncEventLog::Events().size(), 1u);
    EXPECT_EQ(AsyncEventLog::Events()[0].id, second);
    EXPECT_NE(second, id);
    const ZipEntries entries = ZipRead(m_area.SavePath("second.zip"));
    EXPECT_EQ(entries.size(), 5u);
    // The count check keeps at() from throwing when the entry is missing, so that the test reports
    // a mismatch instead.
    EXPECT_EQ(entries.count("again.txt") ? entries.at("again.txt") : "", "changed");
    EXPECT_TRUE(ZipNoBufferHeld());
}

TEST_F(ZipFunctions, FailedSavesWriteNoArchive)
{
    SaveArea::Put(m_area.SavePath("a.txt"), "alpha");
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> entries;
        int64_t writeLimit; // -1: writes work
        // A zip without entries is refused at once with a negative id. The other failures get a
        // valid id and show up later, through an event with status -1.
        bool event;
        const char* console;
    } cases[] = {
        {"no entries", {}, -1, false, ""},
        {"a missing second source", {{"a", "a.txt"}, {"b", "missing.txt"}}, -1, true,
         "Couldn't load file: missing.txt to add to zip: failed.zip\n"},
        {"a missing first source", {{"b", "missing.txt"}, {"a", "a.txt"}}, -1, true,
         "Couldn't load file: missing.txt to add to zip: failed.zip\n"},
        {"two entries of one name", {{"a", "a.txt"}, {"a", "a.txt"}}, -1, true, "Couldn't add a to zip: failed.zip\n"},
        {"the archive cannot be written", {{"a", "a.txt"}}, 0, true, "Couldn't write file: failed.zip\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConsoleCapture console;
        RValue zip = MakeZip(c.entries);
        // The limit covers the save alone and is put back before the ASSERT below could leave the
        // function with it still set.
        LoadSave_SetWriteByteLimit(c.writeLimit);
        const double id = SaveAndWait(zip, "failed.zip");
        LoadSave_SetWriteByteLimit(-1);
        EXPECT_EQ(id >= 0, c.event);
        ASSERT_EQ(AsyncEventLog::Events().size(), c.event ? 1u : 0u);
        if (c.event)
        {
            EXPECT_EQ(AsyncEventLog::Events()[0].id, id);
            EXPECT_EQ(AsyncEventLog::Events()[0].status, -1);
        }
        // An empty expected text is found in any output, so the row without entries puts no demand
        // on the console.
        EXPECT_NE(ConsoleCapture::Text().find(c.console), std::string::npos) << ConsoleCapture::Text();
        // "<missing>" is what Contents gives for a file that does not exist, so not even an empty
        // or partial archive may be left, also when the write itself fails.
        EXPECT_EQ(SaveArea::Contents(m_area.SavePath("failed.zip")), "<missing>");
        EXPECT_TRUE(ZipNoBufferHeld());
        // Not saving any more: a file can be added.
        EXPECT_EQ(Call("zip_add_file", {zip, Str("late"), Str("a.txt")}).val, 0);
    }
}

TEST_F(ZipFunctions, CompressionLevels)
{
    struct Case
    {
        std::vector<RValue> args;
        // Levels 5 and 9 are kept as given; 12 and -1 become 0, the level used without an
        // argument, and the warning names the refused value.
        int32_t level;
        bool reverts;
    } cases[] = {{{}, 0, false}, {{R(5)}, 5, false}, {{R(9)}, 9, false}, {{R(12)}, 0, true}, {{R(-1)}, 0, true}};
    for (const Case& c : cases)
    {
        ConsoleCapture console;
        RValue zip = Call("zip_create", c.args);
        ZipFileObject* object = Zip_ObjectOf(&zip);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_objectKind, 28);
        EXPECT_EQ(object->m_level, c.level);
        // args[0] is read only for rows that revert. The row without arguments does not, so its
        // empty list is never indexed.
        const std::string expected =
            c.reverts ? "zip_create() - compression level must be between 0 and 9 but specified value was " +
                            std::to_string(static_cast<int>(c.args[0].val)) + " - reverting to default\n"
                      : "";
        EXPECT_EQ(ConsoleCapture::Text(), expected);
    }
}

TEST_F(ZipFunctions, ScriptErrors)
{
    SaveArea::Put(m_area.SavePath("a.txt"), "alpha");
    // The same zip serves the cases below, so a refused call must not change it: the archive saved
    // at the end still holds "a" alone.
    RValue zip = MakeZip({{"a", "a.txt"}});
    RValue plain = NewPlainStruct();
    struct Case
    {
        const char* call;
        std::vector<RValue> args;
        const char* error;
    } cases[] = {
        {"zip_add_file", {zip, Str("d")}, "zip_add_file() - wrong number of arguments passed to function"},
        {"zip_add_file", {plain, Str("d"), Str("s")}, "zip_add_file() - first argument should be zip file object"},
        {"zip_add_file", {R(1), Str("d"), Str("s")}, "zip_add_file() - first argument should be zip file object"},
        {"zip_add_file", {zip, R(1), Str("s")},
         "zip_add_file() - second argument should be path to destination location in zip file"},
        {"zip_add_file", {zip, Str("d"), R(1)}, "zip_add_file() - third argument should be path to source file"},
        {"zip_save", {zip}, "zip_save() - wrong number of arguments passed to function"},
        {"zip_save", {zip, Str("o"), Str("x")}, "zip_save() - wrong number of arguments passed to function"},
        {"zip_save", {plain, Str("o")}, "zip_save() - first argument should be zip file object"},
        {"zip_save", {zip, R(3)}, "zip_save() - second argument should be output path"},
        {"load_csv", {R(1)}, "load_csv - parameter should be a filename"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ErrorOfCall(c.call, c.args), c.error);
    }
    // The arguments are valid here, so the open group alone causes the refusal. The flag is
    // cleared right after, because the save below has to start.
    Buffer_SetAsyncGroupActive(true);
    EXPECT_EQ(ErrorOfCall("zip_save", {zip, Str("o")}),
              "zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    Buffer_SetAsyncGroupActive(false);

    // While a save runs, the object takes neither another save nor a file; the save still ends.
    AsyncEventLog::Events().clear();
    // The test runs no frame between this start and the two refused calls, so the save still
    // counts as in progress for both.
    const double id = Call("zip_save", {zip, Str("busy.zip")}).val;
    ASSERT_GE(id, 0);
    EXPECT_EQ(ErrorOfCall("zip_save", {zip, Str("busy.zip")}),
              "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
    EXPECT_EQ(ErrorOfCall("zip_add_file", {zip, Str("d"), Str("a.txt")}),
              "zip_add_file() - can't add new file as specified zip file is currently being saved");
    ASSERT_TRUE(AsyncEventLog::RunUntilEvent());
    EXPECT_EQ(AsyncEventLog::Events()[0].status, 0);
    EXPECT_EQ(ZipRead(m_area.SavePath("busy.zip")), (ZipEntries{{"a", "alpha"}}));
}

TEST_F(ZipFunctions, UnzipIntoTheSaveArea)
{
    ASSERT_TRUE(ZipArchive_Write(m_area.Bundle() + "/packed.zip", {{"x.txt", "from the bundle"}, {"d/y.txt", "y"}}));
    // The archive is found in the bundle, but its files are written to the save area and the
    // bundle gets none. The result is the number of entries, 2.
    EXPECT_EQ(Call("zip_unzip", {Str("packed.zip"), Str("into")}).val, 2);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("into/x.txt")), "from the bundle");
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("into/d/y.txt")), "y");
    EXPECT_EQ(SaveArea::Contents(m_area.Bundle() + "/into/x.txt"), "<missing>");
    EXPECT_EQ(Call("zip_unzip", {Str("missing.zip"), Str("into")}).val, 0);

    // Names that would leave the destination are skipped by both forms; the rest is written.
    const std::filesystem::path outside = std::filesystem::path(m_area.Save()).parent_path() / "abs";
    ASSERT_TRUE(ZipArchive_Write(m_area.SavePath("evil.zip"), {{"../e", "up"},
                                                               {"..\\e", "up"},
                                                               {"/abs/e", "root"},
                                                               {"d/../../e", "up"},
                                                               {"ok.txt", "fine"}}));
    AsyncEventLog::Events().clear();
    // The result counts the archive's entries, skipped ones too: 5, although only ok.txt is
    // written.
    EXPECT_EQ(Call("zip_unzip", {Str("evil.zip"), Str("dest")}).val, 5);
    // A separate destination, so that files written by the first form cannot hide a failure of
    // this one.
    const double id = Call("zip_unzip_async", {Str("evil.zip"), Str("dest2")}).val;
    ASSERT_GE(id, 0);
    ASSERT_TRUE(AsyncEventLog::RunUntilEvent());
    EXPECT_EQ(AsyncEventLog::Events()[0].id, id);
    for (const char* dest : {"dest", "dest2"})
    {
        SCOPED_TRACE(dest);
        EXPECT_EQ(SaveArea::Contents(m_area.SavePath(std::string(dest) + "/ok.txt")), "fine");
        // The whole tree is listed, so a file that ended up under another name or in a subfolder
        // is found as well.
        std::vector<std::string> written;
        for (const auto& file : std::filesystem::recursive_directory_iterator(m_area.SavePath(dest)))
            if (file.is_regular_file()) written.push_back(file.path().filename().string());
        EXPECT_EQ(written, std::vector<std::string>{"ok.txt"});
    }
    // Places the skipped names could have reached: from "dest", both "../e" and "d/../../e" lead
    // to e in the save area, and "/abs/e" could land in abs there, in abs beside the save area or
    // at the file system's root.
    for (const std::string& path : {m_area.SavePath("e"), m_area.Save() + "/../e", m_area.SavePath("abs/e"),
                                    outside.string() + "/e", std::string("/abs/e")})
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    Buffer_SetAsyncGroupActive(true);
    EXPECT_EQ(ErrorOfCall("zip_unzip_async", {Str("evil.zip"), Str("dest3")}),
              "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
}

TEST_F(ZipFunctions, LoadCsvMakesAGridOfStrings)
{
    // One line ends in CRLF and the other in LF; neither leaves a character in a cell, and the
    // last one starts no third row. Quotes keep the comma of "x,y" inside one cell, and a doubled
    // quote within quotes stands for one, so the last cell is q followed by a quote mark.
    SaveArea::Put(m_area.SavePath("t.csv"), "a,b,c\r\n\"x,y\",2,\"q\"\"\"\n");
    const int32_t index = static_cast<int32_t>(Call("load_csv", {Str("t.csv")}).val);
    CDsGrid* grid = DsTable_Get(&g_DsGridTable, index);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->m_width, 3);
    EXPECT_EQ(grid->m_height, 2);
    // This table is indexed by row first, Cell by column first.
    const char* cells[2][3] = {{"a", "b", "c"}, {"x,y", "2", "q\""}};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
        {
            const RValue* cell = grid->Cell(x, y);
            // The mask leaves just the type part of kind. The cell "2" has to be a string as well,
            // not a number.
            ASSERT_EQ(cell->kind & KIND_MASK, VALUE_STRING);
            EXPECT_STREQ(RValue_StringText(cell), cells[y][x]);
        }
    EXPECT_EQ(Call("load_csv", {Str("missing.csv")}).val, -1);
}

// The collector frees a dead zip object on its own thread (taken out of the collector table first,
// as the collector does): the buffers the object owns are deleted only on the main thread, when it
// finishes the thread's batch, or by the main-thread job a destruction off the main thread queues.
TEST_F(ZipFunctions, BuffersOfAnObjectFreedOffTheMainThreadGoOnTheMainThread)
{
    SaveArea::Put(m_area.SavePath("a.txt"), "alpha");
    struct Case
    {
        const char* name;
        bool batch; // freed into a batch, else destroyed on the thread
    } cases[] = {{"into the collector's batch", true}, {"destroyed on the thread", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RValue zip = MakeZip({{"a", "a.txt"}, {"b", "a.txt"}});
        // The save has to finish first: the archive and work buffers counted below come from it.
        ASSERT_GE(SaveAndWait(zip, "gc.zip"), 0);
        ASSERT_EQ(Buffer_Count(), 4); // two entries, the archive and the work buffer
        QFLObject* object = zip.pObj;
        GC_ReleaseIndex(&g_GCObjectTable, object->m_gcIndex);
        object->m_gcIndex = -1;
        // The batch lives on the main thread's stack and outlives the collector thread, which only
        // fills it by reference.
        GCFreeBatch batch;
        std::thread collector([&] {
            if (c.batch)
                object->FreeMembersInto(false, &batch);
            else
                object->FreeMembers(false);
        });
        // The join comes before the counts are read and before batch is finished, so the two
        // threads never touch the object or the batch at the same time.
        collector.join();
        EXPECT_EQ(Buffer_Count(), 4); // the thread deleted none
        // Both steps run in both cases. Finish deletes the buffers when the object was freed into
        // the batch; when it was destroyed on the thread, the batch is empty and the queued
        // main-thread job deletes them.
        batch.Finish();
        g_JobManager->RunMainThreadJobs(1000);
        EXPECT_EQ(Buffer_Count(), 0);
        batch.Free();
    }
}
