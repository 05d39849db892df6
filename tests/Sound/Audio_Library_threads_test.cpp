// The engine's audio side over the real audio library (this program does not link the recording
// stand-in): the library runs on the engine's host tables, its output on the silent device, whose
// mixing thread the engine's thread functions start and join.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "AudioEvents.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "KQAL/src/KQAL.h"
#include "Platform/Mutex.h"
#include "Platform/Thread.h"
#include "RiffWriter.h"
#include "Sound/Audio_Interface.h"
#include "WaitUntil.h"

namespace
{
// The bytes of a game data file with one group and one short sound of group 0, and where its
// three audio chunks lie.
struct AudioLibraryGame
{
    std::vector<uint8_t> bytes;
    datafile::ChunkInfo groups, sounds, data;

    explicit AudioLibraryGame(double seconds)
    {
        const int frames = static_cast<int>(seconds * 48000);
        datafile::Writer w;
        groups = w.AGRP({datafile::AudioGroupEntry{"audiogroup_default"}});
        sounds = w.SOND({datafile::SoundEntry{"snd_beep", 101, std::nullopt, 1.0f, 0, 0, static_cast<float>(seconds)}});
        data = w.AUDO({RiffWriter().Format(1, 1, 48000, 16).Data16(std::vector<int16_t>(static_cast<size_t>(frames), 8000)).Image()});
        bytes = w.Finish();
    }
    bool Load() const
    {
        const uint8_t* file = bytes.data();
        return Audio_LoadGroups(file + groups.bodyOffset, groups.size, file, bytes.size()) &&
               Audio_LoadSounds(file + sounds.bodyOffset, sounds.size, file, bytes.size()) &&
               Audio_LoadAudioData(file + data.bodyOffset, data.size, file, bytes.size(), 0);
    }
};
} // namespace

TEST(AudioLibrary, ASoundPlaysToItsEndAndPostsItsEndedEvent)
{
    EngineReset reset;
    ConsoleCapture console;
    Audio_SetDisabled(false);
    const AudioLibraryGame game(0.05);
    ASSERT_TRUE(game.Load());
    Audio_Init();
    ASSERT_TRUE(g_AudioInitialised);
    EXPECT_TRUE(Audio_EngineIsAvailable());
    {
        AudioEventWatch events;
        AudioPlayParams params;
        params.soundId = 0;
        int32_t instance = -1;
        ASSERT_EQ(KQAL_AudioPlay(&params, &instance), KQAL_OK);
        ASSERT_GE(instance, 400000);
        EXPECT_TRUE(WaitUntil(
            [] {
                Audio_Tick();
                return !AudioEventWatch::MapsOf(80).empty();
            },
            10));
        EXPECT_EQ(AudioEventWatch::MapsOf(80),
                  (std::vector<std::string>{"asset_id=0 sound_id=" + std::to_string(instance) + " was_stopped=0"}));
    }
    Audio_Quit();
    EXPECT_FALSE(g_AudioInitialised);
    // The library's log reaches the console through the engine's logger.
    EXPECT_NE(ConsoleCapture::Text().find("Audio group 0 -> Loaded\n"), std::string::npos) << ConsoleCapture::Text();
}

namespace
{
// A worker that sleeps on its wake condition until it is told to stop, testing the flag under its
// wake lock (so that a wake between the test and the sleep cannot be missed).
struct AudioLibraryWorker
{
    void* handle = nullptr;
    std::atomic<bool> ended{false};

    static void Run(void* user)
    {
        AudioLibraryWorker* self = static_cast<AudioLibraryWorker*>(user);
        EngineThread* thread = static_cast<EngineThread*>(self->handle);
        for (;;)
        {
            thread->LockWake();
            if (Audio_HostThreadShouldStop(self->handle))
            {
                thread->UnlockWake();
                break;
            }
            thread->WaitForWake(-1);
        }
        self->ended = true;
    }
};
} // namespace

// A join that woke the thread before setting its stop flag lost the wake: the worker woke, found
// no flag and slept again for ever. The flag is set first (under the thread's stop lock), then the
// thread is woken: while the test holds the stop lock, the join cannot have woken the worker yet.
TEST(AudioLibrary, AJoinSetsTheStopFlagBeforeItWakesTheThread)
{
    AudioLibraryWorker worker;
    Audio_HostThreadCreate(&worker.handle, AudioLibraryWorker::Run, &worker);
    ASSERT_NE(worker.handle, nullptr);
    EngineThread* thread = static_cast<EngineThread*>(worker.handle);
    ASSERT_TRUE(WaitUntil([thread] { return thread->IsSleeping(); }, 10));
    thread->stopLock->Lock();
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        Audio_HostThreadJoin(worker.handle);
        joined = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(thread->IsSleeping()) << "woken before its stop flag was set";
    thread->stopLock->Unlock();
    EXPECT_TRUE(WaitUntil([&] { return joined.load(); }, 10));
    if (!joined)
    {
        // A lost wake: wake the worker until the join ends, so that the program can end.
        while (!joined)
        {
            thread->Wake();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    joiner.join();
    EXPECT_TRUE(worker.ended);
}
