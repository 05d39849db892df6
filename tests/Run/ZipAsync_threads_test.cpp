// Asynchronous zip extraction: the archive loads on the main thread, extracts on a worker, and its
// files are saved on the main thread; exactly one event 72 reports the request's end.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AsyncEventLog.h"
#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Table.h"
#include "Code/Code_Error.h"
#include "EngineReset.h"
#include "Networking/Networking.h"
#include "Platform/JobManager.h"
#include "Run/Run_Async.h"
#include "Run/Run_Zip.h"
#include "SaveArea.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "WaitUntil.h"
#include "ZipArchive.h"

namespace
{
class ZipAsync : public ::testing::Test
{
  protected:
    void TearDown() override { Buffer_SetAsyncGroupActive(false); }
    static std::vector<AsyncEventRecord>& ZipAsyncEvents() { return AsyncEventLog::Events(); }
    static bool RunUntilEvent() { return AsyncEventLog::RunUntilEvent(); }
    // After the event: every buffer of the request is gone.
    void ExpectNoBuffersLeft()
    {
        Run_ProcessAsync(); // delivers the posted event
        EXPECT_EQ(Buffer_Count(), 0);
    }
    EngineReset m_reset;
    SaveArea m_area;
    AsyncEventLog m_events;
};
} // namespace

TEST_F(ZipAsync, OneEventEndsEachRequest)
{
    ASSERT_TRUE(ZipArchive_Write(m_area.SavePath("files.zip"),
                                 {{"a.txt", "alpha"}, {"d/", ""}, {"d/b.txt", std::string(5000, 'b')}, {"../x", "no"}}));
    ASSERT_TRUE(ZipArchive_Write(m_area.SavePath("dirs.zip"), {{"d/", ""}, {"d/e/", ""}}));
    SaveArea::Put(m_area.SavePath("junk.zip"), "no archive");
    struct Case
    {
        const char* archive;
        int64_t writeLimit; // -1: writes work
        double status;
        std::vector<std::string> files;
    } cases[] = {
        {"files.zip", -1, 0, {"a.txt", "d/b.txt"}},
        {"dirs.zip", -1, 0, {}},
        {"missing.zip", -1, -1, {}},
        {"junk.zip", -1, -1, {}},
        {"files.zip", 0, -1, {}}, // every write fails
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.archive);
        ZipAsyncEvents().clear();
        LoadSave_SetWriteByteLimit(c.writeLimit);
        const std::string out = "out" + std::to_string(n++);
        const int32_t id = Command_UnzipAsync(c.archive, out.c_str());
        ASSERT_GE(id, 0);
        ASSERT_TRUE(RunUntilEvent());
        LoadSave_SetWriteByteLimit(-1);
        // No second event follows.
        for (int i = 0; i < 5; ++i)
        {
            AsyncEventLog::Step();
        }
        ASSERT_EQ(ZipAsyncEvents().size(), 1u);
        EXPECT_EQ(ZipAsyncEvents()[0].kind, 72);
        EXPECT_EQ(ZipAsyncEvents()[0].id, id);
        EXPECT_EQ(ZipAsyncEvents()[0].status, c.status);
        for (const std::string& file : c.files)
            EXPECT_NE(SaveArea::Contents(m_area.SavePath(out + "/" + file)), "<missing>") << file;
        if (c.status == 0 && !c.files.empty())
        {
            EXPECT_EQ(SaveArea::Contents(m_area.SavePath(out + "/d/b.txt")), std::string(5000, 'b'));
        }
        EXPECT_EQ(SaveArea::Contents(m_area.Save() + "/x"), "<missing>");
        ExpectNoBuffersLeft();
    }
}

TEST_F(ZipAsync, InsideABufferGroupIsAScriptError)
{
    Buffer_SetAsyncGroupActive(true);
    ErrorQuietScope quiet;
    Error_ClearMarked();
    EXPECT_EQ(Command_UnzipAsync("files.zip", "out"), -1);
    EXPECT_TRUE(Error_IsMarked());
    Error_ClearMarked();
    EXPECT_TRUE(ZipAsyncEvents().empty());
    EXPECT_EQ(Buffer_Count(), 0);
}

TEST_F(ZipAsync, TheArchiveBufferCannotBeDeletedWhileItIsRead)
{
    ASSERT_TRUE(ZipArchive_Write(m_area.SavePath("files.zip"), {{"a.txt", "alpha"}}));
    const int32_t id = Command_UnzipAsync("files.zip", "out");
    ASSERT_GE(id, 0);
    int32_t highest = -1;
    Buffer_Count(&highest);
    ASSERT_GE(highest, 0);
    EXPECT_GE(Buffer_Delete(highest), 1); // the pending load holds it
    ASSERT_TRUE(RunUntilEvent());
    EXPECT_EQ(ZipAsyncEvents()[0].status, 0);
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("out/a.txt")), "alpha");
    ExpectNoBuffersLeft();
}
