/*
 * Checks the engine's audio switches and value queries against KQALFake, which gives prepared
 * answers and records the calls it receives. A test usually brings the audio side up with
 * Started(), prepares an output or a failure, calls a wrapper, and then compares the returned
 * value, the recorded arguments and the console text. Posted events are read through the watch in
 * the fixture. The console text grows through a test, so a comparison at its end covers the
 * messages of all earlier steps in order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AudioEvents.h"
#include "AudioFakeTest.h"
#include "Debug/Debug_Overlay.h"
#include "KQAL/src/KQAL.h"

namespace
{
class AudioSettings : public AudioFakeTest
{
  protected:
    AudioEventWatch m_events;
};
} // namespace

TEST_F(AudioSettings, TheDebugViewReplacesTheWholeOverlayWord)
{
    Started();
    Audio_EngineDebug(true);
    EXPECT_EQ(g_DebugFlags, 0x40000010u);
    Audio_EngineDebug(false);
    EXPECT_EQ(g_DebugFlags, 0u);
    EXPECT_TRUE(KQALFake::Calls().empty()) << "the library is not asked";
}

// Started() comes only in the last case, because the two cases before it need audio that does not
// run yet.
TEST_F(AudioSettings, TheSystemStatusEventSaysWhetherAudioRuns)
{
    struct Case
    {
        bool disabled;
        bool started;
        const char* status;
    } cases[] = {
        {true, false, "unavailable"},
        {false, false, "unavailable"},
        {false, true, "available"},
    };
    for (const Case& c : cases)
    {
        AudioEventWatch::Events().clear();
        Audio_SetDisabled(c.disabled);
        if (c.started) Started();
        // The library claims to be available in all three cases, so "unavailable" has to come from
        // the engine's own state.
        KQALFake::SetOutput("KQAL_EngineIsAvailable", 1);
        Audio_PostSystemStatus();
        EXPECT_EQ(AudioEventWatch::MapsOf(75),
                  (std::vector<std::string>{std::string("event_type=audio_system_status status=") + c.status}));
        EXPECT_EQ(Console(), "");
    }
    Audio_SetDisabled(false);
}

TEST_F(AudioSettings, ValueQueriesGiveTheLibrarysValueOrTheirPreset)
{
    Started();
    EXPECT_EQ(Audio_LinToDb(1.0), 0.0);
    EXPECT_EQ(Audio_LinToDb(0.0), -INFINITY);
    EXPECT_NEAR(Audio_DbToLin(-20.0), 0.1, 1e-12);
    KQALFake::SetResult("KQAL_LinToDb", 3, "no output\n");
    EXPECT_EQ(Audio_LinToDb(1.0), -INFINITY) << "a refused call keeps the preset";

    KQALFake::SetOutput("KQAL_EngineGetNumEmitters.highest", 4);
    KQALFake::SetOutput("KQAL_EngineGetNumEmitters.size", 8);
    KQALFake::SetOutput("KQAL_EngineGetNumEmitters", 3);
    // The starting values of -9 show that the wrapper really writes both outputs.
    int32_t highest = -9, size = -9;
    EXPECT_EQ(Audio_EngineGetNumEmitters(&highest, &size), 3);
    EXPECT_EQ(highest, 4);
    EXPECT_EQ(size, 8);

    EXPECT_EQ(Audio_SyncGroupCreate(1), -1) << "nothing written: the preset";
    KQALFake::SetOutput("KQAL_SyncGroupCreate", 2, 1);
    EXPECT_EQ(Audio_SyncGroupCreate(1), 2);
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_SyncGroupCreate"), (std::vector<std::string>{"1", "1"}));

    // From here on a refused call prints its text and returns its preset.
    Audio_SetThrowOnError(false);
    KQALFake::SetResult("KQAL_SyncGroupAddSound", 4, "Audio group for asset has not been loaded\n");
    EXPECT_EQ(Audio_SyncGroupAddSound(0, 5), -1);
    KQALFake::SetResult("KQAL_BusGetParameter", 4, "Attempted to get unknown bus parameter\n");
    EXPECT_EQ(Audio_BusGetParameter(0, 2), 0.0);
    EXPECT_EQ(Console(), "Error: no output\nError: Audio group for asset has not been loaded\nError: Attempted to get unknown bus parameter\n");
}

// Asking to destroy the main bus is ignored without a message; only handle 3 reaches the library.
TEST_F(AudioSettings, TheMainBusIsNeverDestroyed)
{
    Started();
    Audio_BusDestroyHandle(AUDIO_MAIN_BUS_HANDLE);
    Audio_BusDestroyHandle(3);
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_BusDestroy"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Console(), "");
}

TEST_F(AudioSettings, DebugRecordsComeAsOneArrayOrNone)
{
    Started();
    int32_t count = -1;
    EXPECT_EQ(Audio_EngineGetDebugInfo(&count), nullptr);
    EXPECT_EQ(count, 0);
    KQALFake::SetOutput("KQAL_EngineGetDebugInfoCount", 3);
    // The caller owns the returned array and frees it with delete[].
    KQAL_DebugInfo* records = Audio_EngineGetDebugInfo(&count);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(records[2].source, 2);
    delete[] records;
    KQALFake::SetResult("KQAL_EngineGetDebugInfo", 8);
    // The count is still set to 3, so the null comes from the result code and not from an empty
    // list.
    EXPECT_EQ(Audio_EngineGetDebugInfo(&count), nullptr) << "only code 0 hands the records over";
}
