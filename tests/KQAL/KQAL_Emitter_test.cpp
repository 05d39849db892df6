// Emitters, the listener, listener masks and the falloff model through the API.
#include "KQALTestLibrary.h"

#include "Audio_Emitter.h"
#include "Audio_Sound.h"

namespace
{
// The voice is started with the emitter's own listener mask, since the mask is a play parameter.
// If the emitter cannot be read, the mask stays at 1.
int32_t EmitterPlayOn(int32_t emitter, int32_t sound)
{
    AudioPlayParams params;
    params.type = 2;
    params.soundId = sound;
    params.emitterIndex = emitter;
    uint32_t mask = 1;
    KQAL_EmitterGetListenerMask(emitter, &mask);
    params.listenerMask = mask;
    int32_t id = -1;
    EXPECT_EQ(KQAL_AudioPlay(&params, &id), KQAL_OK);
    return id;
}

using KQALEmitterTest = KQALStartedTest;
} // namespace

TEST_F(KQALEmitterTest, FreedEmitterSlotsAreReusedWithDefaults)
{
    // Indices are handed out from 0 upwards while no slot has been freed.
    for (int i = 0; i < 5; ++i)
    {
        int32_t index = -1;
        ASSERT_EQ(KQAL_EmitterCreate(&index), KQAL_OK);
        ASSERT_EQ(index, i);
    }
    const int32_t bus = static_cast<int32_t>(Audio_GetMixer()->CreateBus());
    // Bus, gain, position and falloff are moved away from their defaults, so that a slot reused
    // without a reset would show its old values below.
    ASSERT_EQ(KQAL_EmitterSetBus(3, bus), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterSetGain(3, 0.25), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterSetPosition(3, 1, 2, 3), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterSetFalloff(3, 1, 2, 3), KQAL_OK);
    const int32_t voice = EmitterPlayOn(3, tone);
    ASSERT_GE(voice, 400001);
    KQALTestLibrary::Render();
    ASSERT_EQ(KQAL_EmitterFree(3), KQAL_OK);
    bool playing = true;
    // No buffer or tick lies between the free and this check: the voices count as stopped at once.
    KQAL_AudioIsPlaying(voice, &playing);
    EXPECT_FALSE(playing) << "its voices fade out";
    EXPECT_EQ(KQAL_EmitterSetPosition(3, 0, 0, 0), KQAL_ERROR_INVALID_HANDLE);
    EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing audio emitter\n");

    int32_t index = -1;
    ASSERT_EQ(KQAL_EmitterCreate(&index), KQAL_OK);
    // The gap at 3 is filled before the table grows; otherwise the new index would be 5.
    EXPECT_EQ(index, 3);
    const AudioEmitter* emitter = Audio_FindEmitter(3);
    EXPECT_EQ(emitter->GetBus(), Audio_GetMixer()->GetMainBus());
    EXPECT_EQ(emitter->gain, 1.0f);
    EXPECT_EQ(emitter->pitch, 1.0f);
    EXPECT_EQ(emitter->position[0], 0.0f);
    EXPECT_EQ(emitter->falloffReference, 100.0f);
    EXPECT_EQ(emitter->falloffMax, 100000.0f);
    EXPECT_EQ(emitter->falloffFactor, 1.0f);
    int32_t handle = -1;
    ASSERT_EQ(KQAL_EmitterGetBus(3, &handle), KQAL_OK);
    EXPECT_EQ(handle, static_cast<int32_t>(Audio_GetMixer()->GetMainBus()->GetId()));

    struct Case
    {
        int32_t index;
        bool exists;
    };
    for (const Case c : {Case{-1, false}, Case{5, false}, Case{400, false}, Case{3, true}, Case{0, true}})
    {
        // Starts as the opposite of the expected answer, so a call that writes nothing fails. An
        // index outside the table is an ordinary "no" and not an error.
        bool exists = !c.exists;
        EXPECT_EQ(KQAL_EmitterExists(c.index, &exists), KQAL_OK) << c.index;
        EXPECT_EQ(exists, c.exists) << c.index;
    }
    int32_t highest = 0, size = 0, active = 0;
    ASSERT_EQ(KQAL_EngineGetNumEmitters(&highest, &size, &active), KQAL_OK);
    // The highest index is 4 for a table of 5 entries. Reusing slot 3 did not make the table
    // longer.
    EXPECT_EQ(highest, 4);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(active, 5);
}

TEST_F(KQALEmitterTest, GainPitchAndPositionReachTheSources)
{
    int32_t emitter = -1;
    ASSERT_EQ(KQAL_EmitterCreate(&emitter), KQAL_OK);
    const int32_t voice = EmitterPlayOn(emitter, tone);
    ALsource* source = SourceOfInstance(voice);
    ASSERT_NE(source, nullptr);
    std::vector<float> heard = KQALTestLibrary::Render();
    EXPECT_GT(KQALTestLibrary::Peak(heard), 0.1f);

    // Gain below 0 is stored as 0; the next buffer ramps to silence without a tick.
    ASSERT_EQ(KQAL_EmitterSetGain(emitter, -2.0), KQAL_OK);
    float gain = -1.0f;
    ASSERT_EQ(KQAL_EmitterGetGain(emitter, &gain), KQAL_OK);
    EXPECT_EQ(gain, 0.0f);
    const std::vector<float> ramp = KQALTestLibrary::Render();
    // The buffer holds stereo pairs, so these 8 values are the first 4 frames, still near the old
    // level. The last 2 values checked below are the final frame of the ramp.
    EXPECT_GT(KQALTestLibrary::Peak({ramp.begin(), ramp.begin() + 8}), 0.1f) << "it ramps, it does not jump";
    EXPECT_LT(KQALTestLibrary::Peak({ramp.end() - 2, ramp.end()}), 1e-3f);
    const std::vector<float> after = KQALTestLibrary::Render();
    EXPECT_EQ(KQALTestLibrary::Peak(after), 0.0f);
    heard.insert(heard.end(), ramp.begin(), ramp.end());
    heard.insert(heard.end(), after.begin(), after.end());
    WriteAudioTestWav("KQAL_EmitterGainToSilence.wav", heard, 2);

    ASSERT_EQ(KQAL_EmitterSetPitch(emitter, 0.0), KQAL_OK);
    float pitch = 0.0f;
    ASSERT_EQ(KQAL_EmitterGetPitch(emitter, &pitch), KQAL_OK);
    // A pitch of 0 is stored as the smallest normal float, so the getter does not return 0. The
    // source takes its own lower bound of 1/256 right away, without a tick.
    EXPECT_EQ(pitch, 1.1754944e-38f);
    EXPECT_FLOAT_EQ(source->pitch, 1.0f / 256.0f) << "the effective pitch is clipped";

    // Positions reach the sources once per tick.
    ASSERT_EQ(KQAL_EmitterSetPosition(emitter, 5, 6, 7), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterSetVelocity(emitter, 1, 0, 0), KQAL_OK);
    EXPECT_EQ(source->position[0], 0.0f);
    // A second position before the tick replaces the first: the source goes straight from 0 to 8
    // and never sees 5.
    ASSERT_EQ(KQAL_EmitterSetPosition(emitter, 8, 9, 10), KQAL_OK);
    KQAL_Tick();
    EXPECT_EQ(source->position[0], 8.0f);
    EXPECT_EQ(source->position[2], 10.0f);
    EXPECT_EQ(source->velocity[0], 1.0f);
    float position[3] = {};
    ASSERT_EQ(KQAL_EmitterGetPosition(emitter, position), KQAL_OK);
    EXPECT_EQ(position[1], 9.0f);

    // Falloff and mask go to the sources at once.
    ASSERT_EQ(KQAL_EmitterSetFalloff(emitter, 3, 30, 0.5), KQAL_OK);
    EXPECT_EQ(source->referenceDistance, 3.0f);
    EXPECT_EQ(source->maxDistance, 30.0f);
    EXPECT_EQ(source->rolloffFactor, 0.5f);
    // The mask reaches both the source and the voice's own record, so a later query of the voice
    // agrees with what the device uses.
    ASSERT_EQ(KQAL_EmitterSetListenerMask(emitter, 6), KQAL_OK);
    EXPECT_EQ(source->mask, 6u);
    uint32_t mask = 0;
    ASSERT_EQ(KQAL_AudioGetListenerMask(voice, &mask), KQAL_OK);
    EXPECT_EQ(mask, 6u);
}

TEST_F(KQALEmitterTest, FalloffModelAndGlobalMask)
{
    // Without a model a distant emitter is heard as loud as a plain sound.
    const float plain = KQALTestLibrary::Peak([&] {
        const int32_t id = KQALTestLibrary::Play(tone);
        const std::vector<float> out = KQALTestLibrary::Render();
        KQAL_AudioStop(id);
        // Lets the stopped voice fade out, so that it adds nothing to the next peak measured.
        KQALTestLibrary::Render();
        return out;
    }());
    int32_t far = -1;
    ASSERT_EQ(KQAL_EmitterCreate(&far), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterSetPosition(far, 0, 0, 5000), KQAL_OK);
    int32_t id = EmitterPlayOn(far, tone);
    EXPECT_FLOAT_EQ(KQALTestLibrary::Peak(KQALTestLibrary::Render()), plain);
    EXPECT_EQ(SourceOfInstance(id)->distanceModel, AL_NONE);
    KQAL_AudioStop(id);
    KQALTestLibrary::Render();

    ASSERT_EQ(KQAL_EngineSetFalloffModel(1), KQAL_OK);
    EXPECT_EQ(KQAL_EngineSetFalloffModel(9), KQAL_ERROR_INVALID_VALUE);
    EXPECT_STREQ(KQAL_GetLastError(), "Value does not map to an audio falloff model\n");
    EXPECT_EQ(KQAL_EngineSetFalloffModel(-1), KQAL_ERROR_INVALID_VALUE);
    // A refused value leaves the model as it was, so the voice started next still gets model 1.
    EXPECT_EQ(Audio_FalloffModel(), 1);
    id = EmitterPlayOn(far, tone);
    EXPECT_EQ(SourceOfInstance(id)->distanceModel, AL_INVERSE_DISTANCE);
    // With the default reference of 100 and factor of 1, the inverse model gives 100 / (100 +
    // (5000 - 100)) = 0.02, well below the limit of 0.1.
    EXPECT_LT(KQALTestLibrary::Peak(KQALTestLibrary::Render()), plain * 0.1f);

    // The global mask: new emitters and their voices take it, old ones keep theirs.
    const int32_t oldVoice = id;
    ASSERT_EQ(KQAL_ListenerSetGlobalMask(2), KQAL_OK);
    uint32_t mask = 0;
    ASSERT_EQ(KQAL_ListenerGetGlobalMask(&mask), KQAL_OK);
    EXPECT_EQ(mask, 2u);
    int32_t late = -1;
    ASSERT_EQ(KQAL_EmitterCreate(&late), KQAL_OK);
    // The voice gets mask 2 by way of its emitter, which took the global mask when it was created.
    const int32_t newVoice = EmitterPlayOn(late, tone);
    ASSERT_EQ(KQAL_AudioGetListenerMask(newVoice, &mask), KQAL_OK);
    EXPECT_EQ(mask, 2u);
    KQALTestLibrary::Render();
    EXPECT_EQ(SourceOfInstance(newVoice)->mask, 2u);
    ASSERT_EQ(KQAL_AudioGetListenerMask(oldVoice, &mask), KQAL_OK);
    EXPECT_EQ(mask, 1u);
    ASSERT_EQ(KQAL_EmitterGetListenerMask(far, &mask), KQAL_OK);
    EXPECT_EQ(mask, 1u);
    // Puts the mask back to the value that the earlier emitter and voice still carry.
    KQAL_ListenerSetGlobalMask(1);
}

TEST_F(KQALEmitterTest, Listener)
{
    EXPECT_EQ(KQAL_ListenerSetPosition(1, 0, 0, 0), KQAL_ERROR_INVALID_HANDLE);
    EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing audio listener\n");
    ASSERT_EQ(KQAL_ListenerSetPosition(0, 1, 2, 3), KQAL_OK);
    ASSERT_EQ(KQAL_ListenerSetOrientation(0, 0, 0, -1, 0, 1, 0), KQAL_OK);
    float data[12] = {};
    ASSERT_EQ(KQAL_ListenerGetData(0, data), KQAL_OK);
    EXPECT_EQ(data[0], 1.0f);
    // The array holds the position from index 0, the viewing direction at 6 to 8 and the up
    // direction at 9 to 11. The z of -1 therefore lands at 8 and the y of 1 at 10.
    EXPECT_EQ(data[8], -1.0f);
    EXPECT_EQ(data[10], 1.0f);
    const ALCcontext* context = kqalcGetCurrentContext();
    EXPECT_EQ(context->listenerPosition[0], 0.0f) << "the device hears of it at the tick";
    KQAL_Tick();
    EXPECT_EQ(context->listenerPosition[2], 3.0f);
    EXPECT_EQ(context->listenerAt[2], -1.0f);
    ASSERT_EQ(KQAL_ListenerSetGain(0, -1.0f), KQAL_OK);
    // The gain does not wait for a tick as position and orientation do, and a negative value is
    // raised to 0.
    EXPECT_EQ(context->listenerGain, 0.0f) << "at once";

    KQAL_ListenerInfo info = {nullptr, 0};
    ASSERT_EQ(KQAL_ListenerGetInfo(0, &info), KQAL_OK);
    EXPECT_STREQ(info.name, "default");
    EXPECT_EQ(info.mask, 1);
    EXPECT_EQ(KQAL_ListenerGetInfo(1, &info), KQAL_ERROR_INVALID_HANDLE);
    int32_t count = 0;
    ASSERT_EQ(KQAL_ListenerGetCount(&count), KQAL_OK);
    EXPECT_EQ(count, 1);
}

TEST(KQALListenerBeforeInitTest, NoListenerGivesTwoWhateverTheIndex)
{
    // The library is left unstarted on purpose. Index 0 is valid after the start, yet here it
    // gives the same error as 1 and -3, so the check for a listener comes before the check of the
    // index.
    KQALTestLibrary lib;
    for (int32_t index : {0, 1, -3})
    {
        EXPECT_EQ(KQAL_ListenerSetPosition(index, 0, 0, 0), KQAL_ERROR_NOT_INITIALISED) << index;
        float gain = 0.0f;
        EXPECT_EQ(KQAL_ListenerGetGain(index, &gain), KQAL_ERROR_NOT_INITIALISED) << index;
    }
    EXPECT_STREQ(KQAL_GetLastError(), "Audio listener has not been initialised\n");
}
