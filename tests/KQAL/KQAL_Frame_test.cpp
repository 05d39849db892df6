// The audio library frame: the host callback tables, the last-error text and the device-call
// error log.
#include "AudioTestWorld.h"

namespace
{
// Returns zero-filled memory, the same property the tests check on the default allocation.
void* FrameTestAllocate(size_t size)
{
    return calloc(1, size);
}
// The unnamed first argument is ignored, so the block has only the alignment calloc gives.
void* FrameTestAllocateAligned(size_t, size_t size)
{
    return calloc(1, size);
}
void FrameTestFree(void* memory)
{
    free(memory);
}
// Counts calls that reach the test's own logger; it is a global because the logger table holds
// plain function pointers, which cannot carry state.
int g_frameTestLogCalls = 0;
void FrameTestLog(int, const char*, ...)
{
    ++g_frameTestLogCalls;
}
void* FrameTestMutexCreate()
{
    return nullptr;
}
// Does nothing and fills two of the three mutex entries after Create. The mutex stubs appear only
// in a table that is expected to be refused.
void FrameTestMutex(void*) {}
// Neither runs the entry nor writes the handle, so no thread starts while this table is installed.
void FrameTestThreadCreate(void**, void (*)(void*), void*) {}
void FrameTestThreadJoin(void*) {}
void FrameTestSleep(int) {}
// Answers true at once, so a worker loop that polls it would end before its first round.
bool FrameTestShouldStop(void*)
{
    return true;
}
// Calls neither callback and returns 0, whereas the open function tested further down returns what
// its callback returned.
int FrameTestOpen(const char*, void*, int (*)(void*, void*), int (*)(void*))
{
    return 0;
}
int FrameTestClose(void*)
{
    return 0;
}
size_t FrameTestRead(void*, size_t, size_t, void*)
{
    return 0;
}
int FrameTestSeek(void*, long, int)
{
    return 0;
}
long FrameTestTell(void*)
{
    return 0;
}

class KQALFrameTest : public ::testing::Test
{
  protected:
    // Each test begins with the test tables in force, which is what lets a refused table be told
    // apart from an installed one.
    void SetUp() override { InstallAudioTestTables(); }
    // Null puts the defaults back in all five tables, so the stubs of one test cannot stay in
    // force for the next.
    void TearDown() override
    {
        KQAL_SetAllocator(nullptr);
        KQAL_SetFilesystem(nullptr);
        KQAL_SetLogger(nullptr);
        KQAL_SetMutexFunctions(nullptr);
        KQAL_SetThreadFunctions(nullptr);
    }
};
} // namespace

// Each case leaves exactly one entry null and fills the others, so the refusal can only come from
// that entry.
TEST_F(KQALFrameTest, TableWithANullEntryIsRefusedAndThePreviousTableStays)
{
    struct Case
    {
        const char* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer and
        // one loop can run all five setters.
        int (*install)();
        const char* text;
    };
    const Case cases[] = {
        {"allocator",
         [] {
             KQAL_Allocator t{FrameTestAllocate, nullptr, FrameTestFree};
             return KQAL_SetAllocator(&t);
         },
         "Required allocator function was not supplied\n"},
        {"filesystem",
         [] {
             KQAL_Filesystem t{FrameTestOpen, FrameTestClose, FrameTestRead, nullptr, FrameTestTell};
             return KQAL_SetFilesystem(&t);
         },
         "Required filesystem function was not supplied\n"},
        {"logger",
         [] {
             KQAL_Logger t{nullptr};
             return KQAL_SetLogger(&t);
         },
         "Required logging function was not supplied\n"},
        {"mutex",
         [] {
             KQAL_MutexFunctions t{FrameTestMutexCreate, FrameTestMutex, nullptr, FrameTestMutex};
             return KQAL_SetMutexFunctions(&t);
         },
         "Required mutex function was not supplied\n"},
        {"thread",
         [] {
             KQAL_ThreadFunctions t{FrameTestThreadCreate, FrameTestThreadJoin, FrameTestSleep, nullptr};
             return KQAL_SetThreadFunctions(&t);
         },
         "Required thread function was not supplied\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.install(), KQAL_ERROR_NULL_ARGUMENT);
        // The five texts differ, so a text left over from the previous case cannot satisfy this
        // check.
        EXPECT_STREQ(KQAL_GetLastError(), c.text);
    }
    // The logger in force is still the test's: a log line reaches it.
    Audio_Log(4, "still here\n");
    // The refused logger table had a null function; had it replaced the previous one, this line
    // would not have reached the test's log.
    EXPECT_TRUE(AudioTestLog::Get().Has(4, "still here\n"));
}

TEST_F(KQALFrameTest, CompleteTablesAreInstalledAndNullInstallsTheDefaults)
{
    KQAL_Allocator allocator{FrameTestAllocate, FrameTestAllocateAligned, FrameTestFree};
    KQAL_Filesystem filesystem{FrameTestOpen, FrameTestClose, FrameTestRead, FrameTestSeek, FrameTestTell};
    KQAL_Logger logger{FrameTestLog};
    KQAL_ThreadFunctions threads{FrameTestThreadCreate, FrameTestThreadJoin, FrameTestSleep, FrameTestShouldStop};
    EXPECT_EQ(KQAL_SetAllocator(&allocator), KQAL_OK);
    EXPECT_EQ(KQAL_SetFilesystem(&filesystem), KQAL_OK);
    EXPECT_EQ(KQAL_SetLogger(&logger), KQAL_OK);
    EXPECT_EQ(KQAL_SetThreadFunctions(&threads), KQAL_OK);
    // One entry of each table is compared with its stub to show that the accessors return the new
    // functions.
    EXPECT_EQ(Audio_Allocator().Allocate, &FrameTestAllocate);
    EXPECT_EQ(Audio_Filesystem().Seek, &FrameTestSeek);
    EXPECT_EQ(Audio_Threads().ShouldStop, &FrameTestShouldStop);
    // Reset just before the call, so that anything logged since the table was installed is not
    // counted.
    g_frameTestLogCalls = 0;
    Audio_Log(2, "Error: x\n");
    EXPECT_EQ(g_frameTestLogCalls, 1);

    EXPECT_EQ(KQAL_SetLogger(nullptr), KQAL_OK);
    EXPECT_EQ(KQAL_SetAllocator(nullptr), KQAL_OK);
    // These checks come before the allocation because the stub also returns zeroed memory; the
    // loop below would pass with the stub still installed.
    EXPECT_NE(Audio_Logger().Log, &FrameTestLog);
    EXPECT_NE(Audio_Allocator().Allocate, &FrameTestAllocate);
    // The default allocation is zero-filled.
    auto* bytes = static_cast<unsigned char*>(Audio_Allocate(64));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0);
    Audio_Free(bytes);
}

TEST_F(KQALFrameTest, DefaultFilesystemCallsTheOpenedOrFailedCallback)
{
    struct Seen
    {
        int opened = 0, failed = 0;
    } seen;
    // The callback owns the opened file and closes it itself. It answers 7 only when Close reports
    // 0, so a failed close shows up as -1 in the result of Open.
    auto onOpened = [](void* file, void* user) {
        ++static_cast<Seen*>(user)->opened;
        return Audio_Filesystem().Close(file) == 0 ? 7 : -1;
    };
    auto onFailed = [](void* user) {
        ++static_cast<Seen*>(user)->failed;
        return 9;
    };
    // Open passes on the result of whichever callback it ran: 7 for a file that Linux provides for
    // every process, 9 for a path that does not exist.
    EXPECT_EQ(Audio_Filesystem().Open("/proc/self/status", &seen, onOpened, onFailed), 7);
    EXPECT_EQ(Audio_Filesystem().Open("/nonexistent/audio.ogg", &seen, onOpened, onFailed), 9);
    // One call each over both opens: the success did not also report a failure, nor the failure a
    // success.
    EXPECT_EQ(seen.opened, 1);
    EXPECT_EQ(seen.failed, 1);
}

TEST_F(KQALFrameTest, DefaultThreadRunsItsEntryUntilJoinAsksItToStop)
{
    struct Worker
    {
        void* handle = nullptr;
        // Atomic because the worker increments it while the test thread reads it.
        std::atomic<int> rounds{0};
    } worker;
    Audio_Threads().Create(
        &worker.handle,
        [](void* user) {
            auto* w = static_cast<Worker*>(user);
            // The worker ends only when ShouldStop answers true for its own handle, so Join has to
            // make that happen or it would wait forever.
            while (!Audio_Threads().ShouldStop(w->handle))
            {
                ++w->rounds;
                Audio_Threads().SleepMs(1);
            }
        },
        &worker);
    while (worker.rounds.load() < 2) Audio_Threads().SleepMs(1);
    // Must return before the test does, since the worker reads and writes a struct on this stack
    // frame.
    Audio_Threads().Join(worker.handle);
    const int rounds = worker.rounds.load();
    Audio_Threads().SleepMs(5);
    // A worker still running would add a round about every millisecond, so an unchanged count
    // after 5 ms shows that Join waited for its end.
    EXPECT_EQ(worker.rounds.load(), rounds);
}

TEST_F(KQALFrameTest, LastErrorIsCutTo1023CharactersAndKeptBySuccessfulCalls)
{
    const std::string longText(3000, 'x');
    // KQAL_SetError returns the code it was given, which lets a failing call set its text and
    // return in one statement. The 3000 characters are cut to the first 1023.
    EXPECT_EQ(KQAL_SetError(KQAL_ERROR_INVALID_VALUE, "%s", longText.c_str()), KQAL_ERROR_INVALID_VALUE);
    EXPECT_EQ(std::string(KQAL_GetLastError()), std::string(1023, 'x'));

    KQAL_SetError(KQAL_ERROR_FAILED, "Failed to create audio group\n");
    // Sets a known text that the two successful conversions below must leave alone.
    double out = 0;
    EXPECT_EQ(KQAL_LinToDb(&out, 0.5), KQAL_OK);
    // Amplitude decibels: 20 * log10(0.5) is about -6.0206, and the next call turns that back into
    // 0.5.
    EXPECT_NEAR(out, -6.0206, 1e-4);
    EXPECT_EQ(KQAL_DbToLin(&out, -6.0206), KQAL_OK);
    EXPECT_NEAR(out, 0.5, 1e-5);
    EXPECT_STREQ(KQAL_GetLastError(), "Failed to create audio group\n");
    // A failing call does replace the text, unlike the successful ones before it.
    EXPECT_EQ(KQAL_LinToDb(nullptr, 1.0), KQAL_ERROR_NULL_ARGUMENT);
    EXPECT_STREQ(KQAL_GetLastError(), "A given parameter was nullptr\n");
}

TEST(KQALFrameDeviceErrorTest, PendingDeviceErrorIsLoggedOnceAndTheSlotReadsZero)
{
    AudioTestWorld world;
    // 0x1234 is not a distance model, so the call leaves an invalid-value error pending for the
    // next check to collect.
    kqalDistanceModel(0x1234);
    // The logged message holds the line of the first check, so that check has to stay directly
    // below this statement; anything put between them makes the expected text wrong.
    const int line = __LINE__ + 1;
    EXPECT_EQ(AUDIO_CHECK_AL("Setting distance model"), AL_INVALID_VALUE);
    // The first check took the pending error, so the second finds none and logs nothing; that is
    // why a single log line is expected below.
    EXPECT_EQ(AUDIO_CHECK_AL("Setting distance model"), AL_NO_ERROR);
    EXPECT_EQ(kqalGetError(), AL_NO_ERROR);

    char expected[1024];
    // The function name is TestBody because GoogleTest turns the body of a TEST into a method of
    // that name.
    snprintf(expected, sizeof(expected),
             "OpenAL Error: %d (Invalid value)\n    After: Setting distance model\n    In file: %s\n"
             "    In function: %s\n    On line: %d\n",
             AL_INVALID_VALUE, __FILE__, "TestBody", line);
    const std::vector<AudioLogLine> lines = AudioTestLog::Get().Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[0].text, expected);
}

TEST(KQALFrameDeviceErrorTest, ErrorStringsNameEachCode)
{
    // The codes 0xA001 to 0xA005 are OpenAL's error values; 0xA006 lies just past them and
    // exercises the fallback text.
    const std::pair<ALenum, const char*> cases[] = {
        {0, "No error"},           {0xA001, "Invalid name"},      {0xA002, "Invalid enum"},
        {0xA003, "Invalid value"}, {0xA004, "Invalid operation"}, {0xA005, "Out of memory"},
        {0xA006, "Unknown error"},
    };
    for (const auto& [code, text] : cases) EXPECT_STREQ(kqalGetErrorString(code), text) << code;
}
