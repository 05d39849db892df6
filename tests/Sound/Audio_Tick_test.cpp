/*
 * Drives Audio_Tick, the per-frame step that collects what the audio library has finished or
 * captured and posts it as engine events. Each test queues something in KQALFake, runs a tick, and
 * compares the event maps: 80 for ended sounds, 74 for queue buffers and 73 for recorded input.
 * Most tests call Started() first, since a tick before the start only warns. The last two cover
 * the order in which the start hands over the host functions, and the text of the log function.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AudioEvents.h"
#include "AudioFakeTest.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Networking/Networking.h"
#include "Run/Run_Async.h"

namespace
{
class AudioTick : public AudioFakeTest
{
  protected:
    AudioEventWatch m_events;
};
} // namespace

TEST_F(AudioTick, EndedSoundsPostOneEventEachInTheLibrarysOrder)
{
    // Ended sounds are queued after the start; the higher instance is pushed first, so sorting by
    // id would fail the comparison below.
    Started();
    KQALFake::PushEndOfPlayback(400003, 7, false);
    KQALFake::PushEndOfPlayback(400001, 2, true);
    Audio_Tick();
    EXPECT_EQ(AudioEventWatch::MapsOf(80), (std::vector<std::string>{"asset_id=7 sound_id=400003 was_stopped=0",
                                                                       "asset_id=2 sound_id=400001 was_stopped=1"}));
    // A failing pop ends the loop after the policy; the next sections still run.
    KQALFake::PushEndOfPlayback(400004, 1, false);
    KQALFake::QueueResult("KQAL_PopEndOfPlaybackEvent", 3, "null record\n");
    Audio_Tick();
    // The total stays at two: the failed pop posts no event for 400004.
    EXPECT_EQ(AudioEventWatch::MapsOf(80).size(), 2u);
    EXPECT_EQ(Console(), "Error: null record\n");
    // One call for each of the two ticks, so the tick with the failed pop still went on to the
    // finished groups.
    EXPECT_EQ(KQALFake::CallCount("KQAL_GroupPopFinished"), 2);
}

// Each event lowers its buffer's user count by one, including the one sent when the queue shuts
// down. The held buffer goes from 2 to 0 over its two events. The idle one has no users and goes
// to -1, which prints the message but does not hold its event back.
TEST_F(AudioTick, FinishedQueueBlocksLowerTheirBuffersUsers)
{
    const int32_t held = Buffer_Create(16, 0, 1);
    const int32_t idle = Buffer_Create(16, 0, 1);
    Buffer_Data(held)->m_users = 2;
    Started();
    KQALFake::PushQueueEvent(200000, held, false);
    KQALFake::PushQueueEvent(200000, idle, false);
    KQALFake::PushQueueEvent(200000, held, true);
    Audio_Tick();
    EXPECT_EQ(AudioEventWatch::MapsOf(74),
              (std::vector<std::string>{
                  "buffer_id=" + std::to_string(held) + " queue_id=200000 queue_shutdown=0",
                  "buffer_id=" + std::to_string(idle) + " queue_id=200000 queue_shutdown=0",
                  "buffer_id=" + std::to_string(held) + " queue_id=200000 queue_shutdown=1",
              }));
    EXPECT_EQ(Buffer_Data(held)->m_users, 0);
    EXPECT_EQ(Buffer_Data(idle)->m_users, -1) << "the event still goes out";
    EXPECT_EQ(Console(), "Decrementing buffer ref count to less than zero\n");
    // Nothing pending: no records are fetched.
    Audio_GenerateQueueEvents();
    EXPECT_EQ(KQALFake::CallCount("KQAL_GetQueueEvents"), 1);
}

TEST_F(AudioTick, CapturedInputBecomesARecordingEventWithItsBuffer)
{
    Started();
    Audio_InputHandleOpened(0);
    Audio_InputHandleOpened(1);
    KQALFake::SetInputAvailable(0, 0);
    KQALFake::SetInputAvailable(1, 882);
    Audio_Tick();
    const std::vector<std::string> maps = AudioEventWatch::MapsOf(73);
    ASSERT_EQ(maps.size(), 1u) << "an input with nothing captured posts nothing";
    // The newest buffer has the highest index, so this must be read before anything else creates a
    // buffer.
    const int32_t buffer = Buffer_Count() - 1;
    EXPECT_EQ(maps[0], "buffer_id=" + std::to_string(buffer) + " channel_index=1 data_len=882");
    IBuffer* data = Buffer_Data(buffer);
    ASSERT_NE(data, nullptr);
    // The buffer is as large as the captured data and is marked as fully used, which matches the
    // event's data_len.
    EXPECT_EQ(data->m_size, 882);
    EXPECT_EQ(data->m_usedSize, 882);
    EXPECT_EQ(data->m_data[881], 2) << "the captured bytes";
    // The event owns its buffer: delivering it frees both.
    Run_ProcessAsync();
    // The buffer is looked up again by its index, because the pointer taken above is no longer
    // valid once the event has been delivered.
    EXPECT_EQ(Buffer_Data(buffer), nullptr);
}

TEST_F(AudioTick, AFailedInputReadEndsTheTickAndReadsNoLaterInput)
{
    Started();
    for (int32_t handle : {0, 1, 2})
    {
        Audio_InputHandleOpened(handle);
        KQALFake::SetInputAvailable(handle, 64);
    }
    // The failure is tied to handle 1, so handle 0 is read before it and handle 2 would follow it.
    KQALFake::SetResult("KQAL_InputRead", 1, "capture failed\n", 1);
    const int32_t buffersBefore = Buffer_Count();
    Audio_Tick();
    EXPECT_EQ(Console(), "Error: capture failed\nError: Failed to fetch data for audio input handle 1\n");
    EXPECT_EQ(AudioEventWatch::MapsOf(73).size(), 1u) << "handle 0 only";
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_InputRead"), (std::vector<std::string>{"0 64", "1 64"}));
    // Handle 0 adds a buffer that stays with its waiting event, handle 1 adds one that is released
    // after the failure, and handle 2 is not reached: one more than before.
    EXPECT_EQ(Buffer_Count(), buffersBefore + 1) << "the failed read's buffer is freed";
}

// The tick reads the handles that were handed out, not 0 .. open count - 1: after handle 0 stops,
// handle 1 is still read and handle 0 no longer asked.
TEST_F(AudioTick, InputsAreReadByTheirHandlesNotByTheirCount)
{
    Started();
    Audio_InputHandleOpened(0);
    Audio_InputHandleOpened(1);
    Audio_InputHandleClosed(0);
    KQALFake::SetOutput("KQAL_InputGetOpenCount", 1);
    KQALFake::SetInputAvailable(1, 32);
    Audio_Tick();
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_InputGetAvailable"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(AudioEventWatch::MapsOf(73).size(), 1u);
    EXPECT_EQ(Console(), "");
}

// Started() is left out on purpose. The whole frame gives one warning, not one for each kind of
// event, and the library is not called at all, so the queued sound end stays where it is.
TEST_F(AudioTick, BeforeTheStartOneFrameWritesOneWarningAndPostsNothing)
{
    KQALFake::PushEndOfPlayback(400001, 1, false);
    Audio_Tick();
    EXPECT_EQ(Console(), "Warning: Prevented call into an uninitialised kqal from Audio_Tick\n");
    EXPECT_TRUE(AudioEventWatch::Events().empty());
    EXPECT_TRUE(KQALFake::Calls().empty());
}

// Calls Audio_Init directly so that the start itself is on record. KQAL_Init has to come last,
// since the library needs its allocator, files, logger, mutexes and threads from the host by then.
// The full list is compared, so another call during the start has to be added here too.
TEST_F(AudioTick, TheStartHandsOverTheHostTablesBeforeTheLibraryStarts)
{
    Audio_Init();
    std::vector<std::string> names;
    for (const KQALFake::Call& c : KQALFake::Calls())
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"KQAL_SetAllocator", "KQAL_SetFilesystem", "KQAL_SetLogger",
                                               "KQAL_SetMutexFunctions", "KQAL_SetThreadFunctions", "KQAL_Init"}));
    EXPECT_TRUE(g_AudioInitialised);
    Audio_Quit();
    EXPECT_FALSE(g_AudioInitialised);
}

// The arguments are formatted exactly once: the "%d" inside the inserted text must come out
// unchanged and not be taken as a format again. No prefix is added for the levels 2 and 5, and a
// text of 2000 characters is cut to its first 1023.
TEST_F(AudioTick, TheLibrarysLogTextIsPrintedAsItIs)
{
    Audio_HostLog(2, "Audio group %d -> %s\n", 3, "100%d loaded");
    EXPECT_EQ(Console(), "Audio group 3 -> 100%d loaded\n");
    ConsoleCapture::Text().clear();
    const std::string longText(2000, 'a');
    Audio_HostLog(5, "%s", longText.c_str());
    EXPECT_EQ(Console(), std::string(1023, 'a'));
}
