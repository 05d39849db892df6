// Sounds and voices through the API: the voice pick and steal, unknown ids, play requests with
// their validation and source configuration, loop points and gains.
#include "KQALTestLibrary.h"

#include "Audio_Sound.h"

#include <functional>

namespace
{
int VoiceIndexOf(int32_t instance)
{
    for (size_t i = 0; i < Audio_Voices().size(); ++i)
        if (Audio_Voices()[i]->soundInstanceId == instance) return static_cast<int>(i);
    return -1;
}

using KQALSoundTest = KQALStartedTest;
} // namespace

TEST_F(KQALSoundTest, VoicePickAndSteal)
{
    struct Case
    {
        const char* name;
        // Adjusts the 128 playing voices (their ids in voice order); returns the voice expected to
        // be stolen, or -1 for none.
        std::function<int(std::vector<int32_t>&)> setup;
        double priority;
    };
    const Case cases[] = {
        {"a priority equal to the lowest steals nothing", [](std::vector<int32_t>&) { return -1; }, 5.0},
        {"of two voices sharing the lowest priority the earlier goes",
         [](std::vector<int32_t>& ids) {
             for (int i : {10, 20}) Audio_Voices()[static_cast<size_t>(i)]->priority = 1.0f;
             (void)ids;
             return 10;
         },
         3.0},
        {"a voice fading to a stop is not found by its id and goes first",
         [](std::vector<int32_t>& ids) {
             Audio_Voices()[40]->priority = 1.0f;
             EXPECT_EQ(KQAL_AudioStop(ids[30]), KQAL_OK);
             bool playing = true;
             EXPECT_EQ(KQAL_AudioIsPlaying(ids[30], &playing), KQAL_OK);
             EXPECT_FALSE(playing);
             float gain = 0.0f;
             EXPECT_EQ(KQAL_AudioGetGain(ids[30], &gain), KQAL_ERROR_INVALID_SOUND_INSTANCE);
             return 30;
         },
         0.0},
    };
    int32_t lastId = 400000;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KQAL_AudioStopAll(true);
        KQAL_Tick();
        std::vector<int32_t> ids;
        for (int i = 0; i < 128; ++i)
        {
            ids.push_back(KQALTestLibrary::Play(tone, 5.0));
            ASSERT_EQ(ids.back(), lastId + 1) << "ids grow by one and are never reused";
            lastId = ids.back();
        }
        KQALTestLibrary::Render(480);
        const int stolen = c.setup(ids);
        const int32_t id = KQALTestLibrary::Play(tone, c.priority);
        if (stolen < 0)
        {
            EXPECT_EQ(id, -1);
            continue;
        }
        ASSERT_EQ(id, lastId + 1);
        lastId = id;
        EXPECT_EQ(VoiceIndexOf(id), stolen);
        for (int i = 0; i < 128; ++i)
        {
            if (i == stolen) continue;
            bool playing = false;
            KQAL_AudioIsPlaying(ids[static_cast<size_t>(i)], &playing);
            EXPECT_EQ(playing, i != 30 || stolen != 30) << "voice " << i;
        }
    }
    EXPECT_EQ(Audio_Voices().size(), 128u);
}

TEST_F(KQALSoundTest, UnknownIds)
{
    const AudioAssetDesc desc = {"snd_unknown_length", nullptr, 101, 1.0f, 0, 99, -1.0f};
    int32_t unknownLength = -1;
    ASSERT_EQ(KQAL_AssetCreate(&desc, &unknownLength), KQAL_OK);
    const int32_t playing = KQALTestLibrary::Play(tone);
    ASSERT_GE(playing, 400001);
    bool flag = true;
    float seconds = 0.0f;
    int32_t slot = -1;
    const char* name = nullptr;
    struct Case
    {
        const char* name;
        std::function<int()> call;
        int result;
    };
    const Case cases[] = {
        {"stop", [] { return KQAL_AudioStop(450000); }, KQAL_OK},
        {"stop asset", [] { return KQAL_AudioStop(77); }, KQAL_OK},
        {"is playing", [&] { return KQAL_AudioIsPlaying(450000, &flag); }, KQAL_OK},
        {"is paused", [&] { return KQAL_AudioIsPaused(450000, &flag); }, KQAL_ERROR_INVALID_SOUND_INSTANCE},
        {"position of -1", [&] { return KQAL_AudioGetPlaybackPosition(-1, &seconds); },
         KQAL_ERROR_INVALID_SOUND_INSTANCE},
        {"position of a missing asset", [&] { return KQAL_AudioGetPlaybackPosition(77, &seconds); },
         KQAL_ERROR_INVALID_HANDLE},
        {"seek 0 without a duration", [&] { return KQAL_AudioSetPlaybackPosition(unknownLength, 0.0f); },
         KQAL_ERROR_INVALID_VALUE},
        {"seek 100 without a duration", [&] { return KQAL_AudioSetPlaybackPosition(unknownLength, 100.0f); },
         KQAL_ERROR_INVALID_VALUE},
        {"find", [&] { return KQAL_Find("snd_nothing", &slot); }, KQAL_ERROR_INVALID_VALUE},
        {"name of an instance", [&] { return KQAL_AudioGetName(playing, &name); }, KQAL_OK},
        {"name of a buffer-sound id", [&] { return KQAL_AudioGetName(100000, &name); }, KQAL_OK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        flag = true;
        name = "unset";
        EXPECT_EQ(c.call(), c.result);
        if (std::string(c.name) == "is playing")
        {
            EXPECT_FALSE(flag);
        }
        if (std::string(c.name) == "name of an instance")
        {
            EXPECT_STREQ(name, "snd_tone");
        }
        if (std::string(c.name) == "name of a buffer-sound id")
        {
            EXPECT_EQ(name, nullptr);
        }
    }
    EXPECT_STREQ(KQAL_GetLastError(), "Name did not map to an existing audio asset\n");
    EXPECT_EQ(KQAL_AudioSetPlaybackPosition(tone, 1.5f), KQAL_OK);
    ASSERT_EQ(KQAL_AudioGetPlaybackPosition(tone, &seconds), KQAL_OK);
    EXPECT_FLOAT_EQ(seconds, 1.5f);
}

TEST_F(KQALSoundTest, PlayRequestValidation)
{
    int32_t music = -1;
    ASSERT_EQ(KQAL_GroupCreate("audiogroup_music", &music), KQAL_OK);
    const int32_t track = lib.Sound("snd_track", RiffWriter::Mono16(480, 100), music);
    int32_t emitter = -1;
    ASSERT_EQ(KQAL_EmitterCreate(&emitter), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterFree(emitter), KQAL_OK);
    AudioTestLog::Get().Clear();

    EXPECT_EQ(KQALTestLibrary::Play(track), -1);
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Audio group for snd_track (1) is not loaded\n"));
    EXPECT_GE(KQALTestLibrary::Play(tone), 400001);
    for (int32_t index : {emitter, 7})
    {
        AudioPlayParams params;
        params.type = 2;
        params.soundId = tone;
        params.emitterIndex = index;
        int32_t id = 0;
        ASSERT_EQ(KQAL_AudioPlay(&params, &id), KQAL_OK);
        EXPECT_EQ(id, -1);
        EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: No emitter found for index " + std::to_string(index) + "\n"));
    }
    EXPECT_EQ(AudioTestLog::Get().Count("Error: Audio group for snd_tone (0) is not loaded\n"), 0);
    EXPECT_EQ(AudioTestLog::Get().Lines().size(), 3u);
}

TEST_F(KQALSoundTest, SourceConfigurationFromTheRequest)
{
    AudioPlayParams params;
    params.soundId = tone;
    params.pitch = 0.0;
    int32_t clipped = -1;
    ASSERT_EQ(KQAL_AudioPlay(&params, &clipped), KQAL_OK);
    EXPECT_TRUE(AudioTestLog::Get().Has(3, "Warning: Source pitch was clipped to 0.003906\n"));
    EXPECT_FLOAT_EQ(SourceOfInstance(clipped)->pitch, 1.0f / 256.0f);

    AudioTestLog::Get().Clear();
    params.pitch = 10.0;
    int32_t plain = -1;
    ASSERT_EQ(KQAL_AudioPlay(&params, &plain), KQAL_OK);
    EXPECT_TRUE(AudioTestLog::Get().Lines().empty()) << "10 is inside the uncompressed limit";
    const ALsource* source = SourceOfInstance(plain);
    EXPECT_FLOAT_EQ(source->pitch, 10.0f);
    EXPECT_TRUE(source->relative);
    EXPECT_EQ(source->maxDistance, 100000.0f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(source->position[k], 0.0f);
    EXPECT_EQ(source->distanceModel, AL_INVERSE_DISTANCE_CLAMPED) << "a plain sound keeps the source's model";
    EXPECT_EQ(source->bus, Audio_GetMixer()->GetMainBus());

    ASSERT_EQ(KQAL_EngineSetFalloffModel(3), KQAL_OK);
    params = AudioPlayParams{};
    params.type = 1;
    params.soundId = tone;
    params.x = 10.0f;
    params.falloffReference = 5.0f;
    params.falloffMax = 50.0f;
    params.falloffFactor = 2.0f;
    int32_t positional = -1;
    ASSERT_EQ(KQAL_AudioPlay(&params, &positional), KQAL_OK);
    source = SourceOfInstance(positional);
    EXPECT_FALSE(source->relative);
    EXPECT_EQ(source->position[0], 10.0f);
    EXPECT_EQ(source->referenceDistance, 5.0f);
    EXPECT_EQ(source->maxDistance, 50.0f);
    EXPECT_EQ(source->rolloffFactor, 2.0f);
    EXPECT_EQ(source->distanceModel, AL_LINEAR_DISTANCE);
}

TEST_F(KQALSoundTest, LoopPointsOnAssetsAndVoices)
{
    const int32_t longTone = lib.Sound("snd_long", RiffWriter::Mono16(5 * 48000, 100), 0, 101, 5.0f);
    int32_t unused = -1;
    ASSERT_EQ(KQAL_Find("snd_long", &unused), KQAL_OK);
    Prepare(Audio_FindAsset(longTone)); // group 0 is loaded: a sound added later is prepared by hand
    struct Case
    {
        const char* name;
        int32_t sound;
        double presetStart; // set silently first when above 0
        double start;       // then set when not NaN
        double end;         // then set when not NaN
        double wantStart;
        double wantEnd;
        std::string warning; // empty: none
    };
    const double none = std::nan("");
    const Case cases[] = {
        {"start -1 becomes 0", tone, 0.0, -1.0, none, 0.0, 0.0,
         "Warning: Loop start was clipped to 0.000000 as it cannot be negative (-1.000000)\n"},
        {"start 5 on a 3-s sound without an end becomes 3", tone, 0.0, 5.0, none, 3.0, 0.0,
         "Warning: Loop start (5.000000) was clipped to 3.000000 as it cannot be greater than the loop end "
         "(3.000000)\n"},
        {"end 0 stays 0", tone, 0.0, none, 0.0, 0.0, 0.0, ""},
        {"end 2 with start 4 becomes 4", longTone, 4.0, none, 2.0, 4.0, 4.0,
         "Warning: Loop end (2.000000) was clipped to 4.000000 as it cannot be less than the loop start "
         "(4.000000)\n"},
        {"end 5 on a 3-s sound becomes 3", tone, 0.0, none, 5.0, 0.0, 3.0,
         "Warning: Loop end (5.000000) was clipped to 3.000000 as it cannot be greater than the duration\n"},
    };
    for (bool onVoice : {false, true})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (onVoice ? " (voice)" : " (asset)"));
            ASSERT_EQ(KQAL_LoopSetEnd(c.sound, 0.0), KQAL_OK);
            ASSERT_EQ(KQAL_LoopSetStart(c.sound, 0.0), KQAL_OK);
            const int32_t id = onVoice ? KQALTestLibrary::Play(c.sound) : c.sound;
            ASSERT_GE(id, 0);
            if (c.presetStart > 0.0)
            {
                ASSERT_EQ(KQAL_LoopSetStart(id, c.presetStart), KQAL_OK);
            }
            AudioTestLog::Get().Clear();
            if (!std::isnan(c.start))
            {
                ASSERT_EQ(KQAL_LoopSetStart(id, c.start), KQAL_OK);
            }
            if (!std::isnan(c.end))
            {
                ASSERT_EQ(KQAL_LoopSetEnd(id, c.end), KQAL_OK);
            }
            double start = -1.0, end = -1.0;
            ASSERT_EQ(KQAL_LoopGetStart(id, &start), KQAL_OK);
            ASSERT_EQ(KQAL_LoopGetEnd(id, &end), KQAL_OK);
            EXPECT_EQ(start, c.wantStart);
            EXPECT_EQ(end, c.wantEnd);
            const auto lines = AudioTestLog::Get().Lines();
            if (c.warning.empty())
            {
                EXPECT_TRUE(lines.empty());
            }
            else
            {
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].level, 3);
                EXPECT_EQ(lines[0].text, c.warning);
            }
            if (onVoice) KQAL_AudioStop(id);
        }
    }
    double start = 0.0;
    EXPECT_EQ(KQAL_LoopSetStart(longTone + 50, 1.0), KQAL_ERROR_INVALID_HANDLE);
    EXPECT_EQ(KQAL_LoopGetStart(450000, &start), KQAL_ERROR_INVALID_SOUND_INSTANCE);
}

TEST_F(KQALSoundTest, GainsReachTheSources)
{
    const int32_t id = KQALTestLibrary::Play(tone);
    ALsource* source = SourceOfInstance(id);
    ASSERT_NE(source, nullptr);

    // Duration 0: at once, on the instance and on the asset.
    ASSERT_EQ(KQAL_AudioSetGain(id, 0, 0.5f), KQAL_OK);
    EXPECT_FLOAT_EQ(source->gain, 0.5f);
    ASSERT_EQ(KQAL_AudioSetGain(tone, 0, 0.5f), KQAL_OK);
    EXPECT_FLOAT_EQ(source->gain, 0.25f);

    // A positive duration: the source follows from the next tick on.
    ASSERT_EQ(KQAL_AudioSetGain(id, 1000, 1.0f), KQAL_OK);
    EXPECT_FLOAT_EQ(source->gain, 0.25f);
    lib.clock.Advance(500000);
    EXPECT_FLOAT_EQ(source->gain, 0.25f);
    KQAL_Tick();
    EXPECT_FLOAT_EQ(source->gain, 0.375f) << "0.75 x 0.5";
    float gain = 0.0f;
    ASSERT_EQ(KQAL_AudioGetGain(id, &gain), KQAL_OK);
    EXPECT_FLOAT_EQ(gain, 0.75f);
    lib.clock.Advance(600000);
    KQAL_Tick();
    EXPECT_FLOAT_EQ(source->gain, 0.5f);
    EXPECT_EQ(KQAL_AudioSetGain(id, 0, -3.0f), KQAL_OK);
    ASSERT_EQ(KQAL_AudioGetGain(id, &gain), KQAL_OK);
    EXPECT_EQ(gain, 0.0f);

    // Voice x asset x emitter x group.
    int32_t emitter = -1;
    ASSERT_EQ(KQAL_EmitterCreate(&emitter), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterSetGain(emitter, 0.5), KQAL_OK);
    ASSERT_EQ(KQAL_GroupSetGain(0, 0, 0.5f), KQAL_OK);
    AudioPlayParams params;
    params.type = 2;
    params.soundId = tone;
    params.emitterIndex = emitter;
    params.gain = 0.5;
    int32_t onEmitter = -1;
    ASSERT_EQ(KQAL_AudioPlay(&params, &onEmitter), KQAL_OK);
    KQAL_Tick();
    EXPECT_FLOAT_EQ(SourceOfInstance(onEmitter)->gain, 0.0625f);
}

TEST(GainFadeTest, LinearFadeAndTheActiveList)
{
    host::TestClock clock;
    GainFade fade;
    fade.Init(0.5f);
    fade.Set(1000, 1.0f);
    EXPECT_TRUE(GainFade_IsActive(&fade));
    clock.Advance(500000);
    GainFade_UpdateActive();
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.75f);
    // Restarted while running: from the current value.
    fade.Set(1000, 0.75f);
    clock.Advance(500000);
    GainFade_UpdateActive();
    EXPECT_FLOAT_EQ(fade.GetValue(), 0.75f);
    fade.Set(0, 0.5f);
    EXPECT_FALSE(GainFade_IsActive(&fade));
    EXPECT_EQ(fade.GetValue(), 0.5f);
    fade.Set(10, 0.0f);
    clock.Advance(20000);
    GainFade_UpdateActive();
    EXPECT_EQ(fade.GetValue(), 0.0f);
    EXPECT_FALSE(GainFade_IsActive(&fade)) << "an ended fade leaves the list";
}

TEST_F(KQALSoundTest, AssetKindsAndTheAssetQueries)
{
    struct Case
    {
        const char* name;
        const char* path;
        int32_t kind;
        int32_t type;
    };
    const Case cases[] = {
        {"snd_stream", "music/theme.ogg", 100, 1},
        {"snd_old_stream", "music/old.ogg", 5, 1},
        {"snd_vorbis", nullptr, 102, 0},
        {"snd_wav_kind_0", nullptr, 0, 0},
        {"snd_kind_200", nullptr, 200, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const AudioAssetDesc desc = {c.name, c.path, c.kind, 1.0f, 0, 50, 2.0f};
        int32_t slot = -1;
        ASSERT_EQ(KQAL_AssetCreate(&desc, &slot), KQAL_OK);
        int32_t type = -1;
        ASSERT_EQ(KQAL_AudioGetType(slot, &type), KQAL_OK);
        EXPECT_EQ(type, c.type);
        const char* path = "unset";
        ASSERT_EQ(KQAL_AssetGetPath(slot, &path), KQAL_OK);
        if (c.path == nullptr)
        {
            EXPECT_EQ(path, nullptr);
        }
        else
        {
            EXPECT_STREQ(path, c.path);
        }
        // Nothing here has data to play: an uncompressed sound does not start; a compressed or
        // streamed one starts and fails in its decoding task.
        const int32_t instance = KQALTestLibrary::Play(slot);
        if (Audio_FindAsset(slot)->NeedsDecoding())
        {
            EXPECT_GT(instance, 400000);
        }
        else
        {
            EXPECT_EQ(instance, -1);
        }
        int32_t found = -1;
        ASSERT_EQ(KQAL_Find(c.name, &found), KQAL_OK);
        EXPECT_EQ(found, slot);
    }
    int32_t count = 0;
    ASSERT_EQ(KQAL_AudioListCount(&count), KQAL_OK);
    EXPECT_EQ(count, 6);
    std::vector<int32_t> ids(static_cast<size_t>(count));
    ASSERT_EQ(KQAL_AudioList(ids.data()), KQAL_OK);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    bool exists = false;
    ASSERT_EQ(KQAL_AudioExists(5, &exists), KQAL_OK);
    EXPECT_TRUE(exists);
    ASSERT_EQ(KQAL_AudioExists(6, &exists), KQAL_OK);
    EXPECT_FALSE(exists);
    const int32_t id = KQALTestLibrary::Play(tone);
    ASSERT_EQ(KQAL_AudioExists(id, &exists), KQAL_OK);
    EXPECT_TRUE(exists);
    float duration = 0.0f;
    ASSERT_EQ(KQAL_AudioGetDuration(id, &duration), KQAL_OK);
    EXPECT_EQ(duration, 3.0f);
    int32_t asset = -1;
    ASSERT_EQ(KQAL_AudioGetIdFromVoice(id, &asset), KQAL_OK);
    EXPECT_EQ(asset, tone);
    int32_t group = -1;
    ASSERT_EQ(KQAL_AudioGetGroupId(id, &group), KQAL_OK);
    EXPECT_EQ(group, 0);
    ASSERT_EQ(KQAL_AudioPause(id), KQAL_OK);
    bool paused = false;
    ASSERT_EQ(KQAL_AudioIsPaused(id, &paused), KQAL_OK);
    EXPECT_TRUE(paused) << "paused while its start is pending";
    ASSERT_EQ(KQAL_AudioResume(id), KQAL_OK);
    KQALTestLibrary::Render();
    ASSERT_EQ(KQAL_AudioIsPaused(tone, &paused), KQAL_OK);
    EXPECT_FALSE(paused);
    ASSERT_EQ(KQAL_AudioPauseAll(), KQAL_OK);
    ASSERT_EQ(KQAL_AudioIsPaused(tone, &paused), KQAL_OK);
    EXPECT_TRUE(paused);
}
