// Audio groups through the API: loading on the loader thread, the load state machine, unloading
// while a sound plays, the two hand-off queues and the queries of a missing group.
#include "KQALTestLibrary.h"

#include "Audio_Sound.h"
#include "WaitUntil.h"

namespace
{
// A failed query marks the test as failed but lets it go on, and the -1 then returned equals none
// of the states expected here: 0 unloaded, 2 loaded, 3 unloading.
int32_t GroupState(int32_t group)
{
    int32_t state = -1;
    EXPECT_EQ(KQAL_GroupGetLoadState(group, &state), KQAL_OK);
    return state;
}

// Ticks until the group is loaded (the loader thread has finished).
bool TickUntilLoaded(int32_t group)
{
    // Each attempt ticks before it reads the state, because the load is completed by the library's
    // tick and not by waiting alone.
    return WaitUntil([group] {
        KQAL_Tick();
        return GroupState(group) == 2;
    });
}

class KQALGroupTest : public ::testing::Test
{
  protected:
    // Brings every test to the same point: group 0 loaded, music created but not loaded, and both
    // hand-off queues empty. The default group is made first so that music gets index 1.
    void SetUp() override
    {
        lib.DefaultGroup();
        ASSERT_EQ(KQAL_GroupCreate("audiogroup_music", &music), KQAL_OK);
        ASSERT_EQ(music, 1);
        // Slots 0..4 alternate between the groups: 0 and 2 in group 0, 1, 3 and 4 in music.
        for (int i = 0; i < 5; ++i)
        {
            const int32_t group = (i == 0 || i == 2) ? 0 : music;
            const std::string name = "snd_" + std::to_string(i);
            // 4800 mono frames last 0.1 seconds at 48000 Hz, which matches the length passed last.
            slots.push_back(lib.Sound(name.c_str(), RiffWriter::Mono16(4800, 8000), group, 101, 0.1f));
        }
        lib.Start();
        int32_t finished = -1;
        // Start-up queues group 0 as finished. Taking it out here means a later pop can only
        // return a group the test loaded itself.
        ASSERT_EQ(KQAL_GroupPopFinished(&finished), KQAL_OK);
        ASSERT_EQ(finished, 0);
        // Blocks that an earlier shut-down gave back wait for the host after the next start.
        const void* earlier = nullptr;
        // The request queue outlives a shut-down, so it is emptied until it reports no more items;
        // otherwise a test could pop a block that belongs to an earlier one.
        while (KQAL_GroupPopRequest(&earlier) == KQAL_OK)
        {
        }
    }
    KQALTestLibrary lib;
    int32_t music = -1;
    std::vector<int32_t> slots;
    // The tests compare the address that comes back, not the bytes, so the array has to outlive
    // the load.
    const uint8_t block[4] = {1, 2, 3, 4}; // the group file's data block, as the host read it
};
} // namespace

TEST_F(KQALGroupTest, LoadOnTheLoaderThreadInSlotOrder)
{
    EXPECT_EQ(KQALTestLibrary::Play(slots[1]), -1) << "not loaded yet";
    int32_t count = 0;
    ASSERT_EQ(KQAL_GroupGetAssetCount(music, &count), KQAL_OK);
    // Only slots 1, 3 and 4 were put in music, and the ids come back in ascending slot order.
    EXPECT_EQ(count, 3);
    int32_t ids[3] = {};
    ASSERT_EQ(KQAL_GroupGetAssetIds(music, ids), KQAL_OK);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 3), (std::vector<int32_t>{1, 3, 4}));

    ASSERT_EQ(KQAL_GroupLoadData(music, block), KQAL_OK);
    EXPECT_TRUE(AudioTestLog::Get().Has(5, "Audio group 1 -> Loading...\n"));
    // The state leaves unloaded as soon as the first call is accepted, so a second call is refused
    // even though no tick has run.
    EXPECT_EQ(KQAL_GroupLoadData(music, block), KQAL_ERROR_INVALID_OPERATION) << "a second load before the tick";
    EXPECT_STREQ(KQAL_GetLastError(), "Failed to load audio group\n");
    double progress = -1.0;
    ASSERT_EQ(KQAL_GroupGetLoadProgress(music, &progress), KQAL_OK);
    EXPECT_EQ(progress, 0.0) << "0 while loading";
    ASSERT_TRUE(TickUntilLoaded(music));
    ASSERT_EQ(KQAL_GroupGetLoadProgress(music, &progress), KQAL_OK);
    EXPECT_EQ(progress, 100.0);
    int32_t finished = -1;
    ASSERT_EQ(KQAL_GroupPopFinished(&finished), KQAL_OK);
    EXPECT_EQ(finished, music);
    // A finished group is queued once, however many ticks the wait needed.
    EXPECT_EQ(KQAL_GroupPopFinished(&finished), KQAL_NO_MORE_ITEMS);

    // The loader prepared the assets in slot order: their buffers were generated in that order.
    const int32_t b1 = Audio_FindAsset(1)->buffer, b3 = Audio_FindAsset(3)->buffer, b4 = Audio_FindAsset(4)->buffer;
    // Later buffers get higher numbers in this run, so comparing the numbers reveals the order in
    // which the assets were prepared.
    EXPECT_GT(b1, Audio_FindAsset(2)->buffer) << "after group 0's, which KQAL_Init prepared";
    EXPECT_LT(b1, b3);
    EXPECT_LT(b3, b4);
    EXPECT_GE(KQALTestLibrary::Play(slots[4]), 400001);
    EXPECT_EQ(KQAL_GroupLoadData(music, block), KQAL_ERROR_INVALID_OPERATION) << "already loaded";
}

TEST_F(KQALGroupTest, UnloadWaitsForTheFadedVoice)
{
    // Group 0 cannot be unloaded even though it is loaded, and the refusal leaves its state at 2.
    EXPECT_EQ(KQAL_GroupUnload(0), KQAL_ERROR_INVALID_OPERATION);
    EXPECT_STREQ(KQAL_GetLastError(), "Failed to unload audio group\n");
    EXPECT_EQ(GroupState(0), 2);
    EXPECT_EQ(KQAL_GroupUnload(music), KQAL_ERROR_INVALID_OPERATION) << "not loaded";

    ASSERT_EQ(KQAL_GroupLoadData(music, block), KQAL_OK);
    ASSERT_TRUE(TickUntilLoaded(music));
    const int32_t voice = KQALTestLibrary::Play(slots[3]);
    ASSERT_GE(voice, 400001);
    // Mixes part of the sound first, so the unload meets a voice that is audible and has to fade
    // out.
    KQALTestLibrary::Render(480);
    ASSERT_EQ(KQAL_GroupUnload(music), KQAL_OK);
    EXPECT_TRUE(AudioTestLog::Get().Has(5, "Audio group 1 -> Unloading...\n"));
    KQAL_Tick();
    // The unload only begins with the call. A tick cannot finish it while a voice still reads the
    // group's buffers, so the state stays at 3.
    EXPECT_EQ(GroupState(music), 3) << "the voice still fades";
    const void* released = nullptr;
    // The data block is held back for the same reason: the host gets it only once the unload is
    // complete.
    EXPECT_EQ(KQAL_GroupPopRequest(&released), KQAL_NO_MORE_ITEMS);

    KQALTestLibrary::Render(480); // the fade ends
    // The order matters: rendering lets the fade reach its end, and the tick after it notices the
    // stopped voice and completes the unload.
    KQAL_Tick();
    EXPECT_EQ(GroupState(music), 0);
    EXPECT_TRUE(AudioTestLog::Get().Has(5, "Audio group 1 -> Unloaded\n"));
    ASSERT_EQ(KQAL_GroupPopRequest(&released), KQAL_OK);
    EXPECT_EQ(released, block);
    EXPECT_EQ(KQAL_GroupPopRequest(&released), KQAL_NO_MORE_ITEMS);
    EXPECT_EQ(Audio_FindAsset(3)->buffer, -1) << "its buffers are released";
    EXPECT_EQ(KQALTestLibrary::Play(slots[3]), -1);
    const auto events = KQALTestLibrary::PopEvents();
    ASSERT_EQ(events.size(), 1u);
    // The play was cut short by the unload, so its one end event reports a stop and not a natural
    // end.
    EXPECT_TRUE(events[0].wasStopped);
}

TEST_F(KQALGroupTest, MissingGroups)
{
    double progress = -1.0;
    // Progress and name answer a missing group with a default and success, whereas the state,
    // asset count and gain calls report an invalid handle.
    EXPECT_EQ(KQAL_GroupGetLoadProgress(7, &progress), KQAL_OK);
    EXPECT_EQ(progress, 0.0);
    ASSERT_EQ(KQAL_GroupGetLoadProgress(0, &progress), KQAL_OK);
    EXPECT_EQ(progress, 100.0);
    const char* name = nullptr;
    ASSERT_EQ(KQAL_GroupGetName(7, &name), KQAL_OK);
    EXPECT_STREQ(name, "<undefined>");
    ASSERT_EQ(KQAL_GroupGetName(music, &name), KQAL_OK);
    EXPECT_STREQ(name, "audiogroup_music");
    int32_t value = 0;
    EXPECT_EQ(KQAL_GroupGetLoadState(7, &value), KQAL_ERROR_INVALID_HANDLE);
    EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing audio group\n");
    EXPECT_EQ(KQAL_GroupGetAssetCount(7, &value), KQAL_ERROR_INVALID_HANDLE);
    EXPECT_EQ(KQAL_GroupSetGain(7, 0, 1.0f), KQAL_ERROR_INVALID_HANDLE);
    // Loading reports an invalid operation for a missing group too, the same code as for a group
    // in the wrong state.
    EXPECT_EQ(KQAL_GroupLoadData(7, block), KQAL_ERROR_INVALID_OPERATION);
    int32_t empty = -1;
    ASSERT_EQ(KQAL_GroupCreate("audiogroup_empty", &empty), KQAL_OK);
    // The group exists but has nothing to prepare, so the load is refused.
    EXPECT_EQ(KQAL_GroupLoadData(empty, block), KQAL_ERROR_INVALID_OPERATION) << "a group without assets";
}

TEST_F(KQALGroupTest, ShutDownGivesALoadedGroupsBlockBack)
{
    ASSERT_EQ(KQAL_GroupLoadData(music, block), KQAL_OK);
    ASSERT_TRUE(TickUntilLoaded(music));
    ASSERT_EQ(KQAL_GroupSetGain(music, 1000, 0.5f), KQAL_OK);
    // Shuts down without unloading first, so the library still holds the block at this point.
    ASSERT_EQ(KQAL_Quit(), KQAL_OK);
    ASSERT_EQ(KQAL_Init(), KQAL_OK);
    const void* released = nullptr;
    // The new start has empty group tables, yet the block is still queued, exactly once, for the
    // host to collect.
    ASSERT_EQ(KQAL_GroupPopRequest(&released), KQAL_OK) << "the block is not lost";
    EXPECT_EQ(released, block);
    EXPECT_EQ(KQAL_GroupPopRequest(&released), KQAL_NO_MORE_ITEMS);
}
