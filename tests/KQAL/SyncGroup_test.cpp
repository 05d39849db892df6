// Sync groups through the engine state: the sample-aligned start, pause and the fade-out stop
// with its end events, the slot table, and a failed play that gives its voices back.
#include "KQALTestLibrary.h"

#include "AudioEngineState.h"
#include "Audio_Sound.h"

namespace
{
class SyncGroupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        tone = lib.Tone("snd_drums", 2.0);
        bass = lib.Tone("snd_bass", 2.0);
        lib.Start();
        state = AudioEngineState::Get();
    }
    KQALTestLibrary lib;
    int32_t tone = -1;
    int32_t bass = -1;
    AudioEngineState* state = nullptr;
};
} // namespace

TEST_F(SyncGroupTest, OneTrackPlaysAlone)
{
    SyncGroup* group = state->GetSyncGroup(state->CreateSyncGroup(0));
    ASSERT_NE(group, nullptr);
    group->AddTrack(tone);
    group->Play();
    EXPECT_EQ(group->GetState(), SyncGroup_Playing);
    ASSERT_EQ(group->sources.size(), 1u);
    ALsource* source = SourceById(group->sources[0]);
    EXPECT_EQ(source->syncMaster, nullptr);
    EXPECT_TRUE(source->followers.empty());
    EXPECT_GT(KQALTestLibrary::Peak(KQALTestLibrary::Render()), 0.1f);
    EXPECT_EQ(source->state, AL_PLAYING);
}

TEST_F(SyncGroupTest, StopFadesEveryTrackAndEndsWithOneEventEach)
{
    SyncGroup* group = state->GetSyncGroup(state->CreateSyncGroup(1));
    group->Pause();
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Cannot pause a sync group that isn't playing\n"));
    EXPECT_EQ(group->GetState(), SyncGroup_Stopped);
    group->Play();
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Cannot play a sync group that contains no tracks\n"));

    group->AddTrack(tone);
    group->AddTrack(bass);
    group->Play();
    ASSERT_EQ(group->sources.size(), 2u);
    EXPECT_EQ(SourceById(group->sources[1])->syncMaster, SourceById(group->sources[0]));
    KQALTestLibrary::Render();
    EXPECT_EQ(SourceById(group->sources[0])->state, AL_PLAYING) << "both start in the same pass";
    EXPECT_EQ(SourceById(group->sources[1])->state, AL_PLAYING);
    group->AddTrack(tone);
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Cannot add assets to a sync group that isn't stopped\n"));
    EXPECT_EQ(group->GetTrackCount(), 2);
    const int32_t ids[2] = {group->tracks[0].instanceId, group->tracks[1].instanceId};

    group->Stop();
    EXPECT_EQ(group->GetState(), SyncGroup_Stopping);
    KQALTestLibrary::Render();
    KQAL_Tick();
    EXPECT_EQ(group->GetState(), SyncGroup_Stopped);
    EXPECT_EQ(group->tracks[0].voice, nullptr);
    EXPECT_EQ(group->tracks[0].instanceId, -1);
    EXPECT_TRUE(group->sources.empty());
    const auto events = KQALTestLibrary::PopEvents();
    ASSERT_EQ(events.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(events[i].soundInstanceId, ids[i]);
        EXPECT_TRUE(events[i].wasStopped);
    }
}

TEST_F(SyncGroupTest, FreedSlotsAreReused)
{
    for (int i = 0; i < 3; ++i) EXPECT_EQ(state->CreateSyncGroup(0), i);
    EXPECT_TRUE(state->FreeSyncGroup(0));
    EXPECT_FALSE(state->FreeSyncGroup(0));
    EXPECT_FALSE(state->FreeSyncGroup(-1));
    EXPECT_FALSE(state->FreeSyncGroup(3));
    EXPECT_EQ(state->GetSyncGroup(0), nullptr);
    EXPECT_EQ(state->GetSyncGroup(9), nullptr);
    EXPECT_EQ(state->CreateSyncGroup(0), 0);
    EXPECT_EQ(state->CreateSyncGroup(0), 3);
}

TEST_F(SyncGroupTest, AFailedPlayGivesTheEarlierTracksVoicesBack)
{
    ASSERT_EQ(KQAL_EngineSetNumVoices(2), KQAL_OK);
    SyncGroup* group = state->GetSyncGroup(state->CreateSyncGroup(0));
    for (int32_t track : {tone, bass, tone}) group->AddTrack(track);
    group->Play();
    EXPECT_TRUE(AudioTestLog::Get().Has(
        2, "Error: Failed to play sync group - could not acquire voice for channel\n"));
    EXPECT_EQ(group->GetState(), SyncGroup_Stopped);
    EXPECT_TRUE(group->sources.empty());
    for (const AudioNoise* voice : Audio_Voices()) EXPECT_FALSE(voice->active);
    KQALTestLibrary::Render();
    KQAL_Tick();
    auto events = KQALTestLibrary::PopEvents();
    ASSERT_EQ(events.size(), 2u) << "the two prepared plays end";
    for (const auto& event : events) EXPECT_TRUE(event.wasStopped);

    // The voices serve new plays, whose end events carry the new ids.
    const int32_t later = KQALTestLibrary::Play(tone);
    ASSERT_GE(later, 400001);
    KQAL_AudioStop(later);
    KQALTestLibrary::Render();
    KQAL_Tick();
    events = KQALTestLibrary::PopEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].soundInstanceId, later);

    // An invalid track fails the same way.
    int32_t music = -1;
    ASSERT_EQ(KQAL_GroupCreate("audiogroup_music", &music), KQAL_OK);
    const int32_t unloaded = lib.Sound("snd_unloaded", RiffWriter::Mono16(480, 1), music);
    SyncGroup* other = state->GetSyncGroup(state->CreateSyncGroup(0));
    other->AddTrack(tone);
    other->AddTrack(unloaded);
    other->Play();
    EXPECT_TRUE(AudioTestLog::Get().Has(
        2, "Error: Failed to play sync group - playback configuration was invalid\n"));
    for (const AudioNoise* voice : Audio_Voices()) EXPECT_FALSE(voice->active);

    // A compressed track plays through a decoding task beside the uncompressed one.
    const AudioAssetDesc vorbis = {"snd_vorbis", nullptr, 102, 1.0f, 0, 40, 1.0f};
    int32_t compressed = -1;
    ASSERT_EQ(KQAL_AssetCreate(&vorbis, &compressed), KQAL_OK);
    SyncGroup* third = state->GetSyncGroup(state->CreateSyncGroup(0));
    third->AddTrack(tone);
    third->AddTrack(compressed);
    third->Play();
    EXPECT_EQ(third->GetState(), SyncGroup_Playing);
    int decoded = 0;
    for (const AudioNoise* voice : Audio_Voices()) decoded += voice->active && voice->decoded ? 1 : 0;
    EXPECT_EQ(decoded, 1);
    third->ForceStop();
}
