// Buses, effects, sync groups and audio input through the API.
#include "KQALTestLibrary.h"

#include "AudioEffect_Delay.h"
#include "AudioEffect_Filter.h"
#include "Audio_Emitter.h"

#include <functional>

namespace
{
using KQALBusTest = KQALStartedTest;

// The main bus's handle (0 in the first session of a process).
int32_t MainBus()
{
    // The handle is read from the live mixer on each call. Once KQAL_Quit has run, the tests pass
    // a literal 0 instead.
    return static_cast<int32_t>(Audio_GetMixer()->GetMainBus()->GetId());
}

// Only the pointer to the values is passed on, not their number, so the block must hold as many
// doubles as the type reads. Position in the block matches the parameter index: {0, 0.5} makes a
// gain effect whose parameter 1 is 0.5. A failed create is recorded as a test failure and gives
// the caller -1.
int32_t CreateEffect(int32_t type, std::vector<double> block)
{
    int32_t id = -1;
    EXPECT_EQ(KQAL_EffectCreate(type, block.data(), &id), KQAL_OK);
    return id;
}

int32_t PlayOn(int32_t emitter, int32_t sound)
{
    AudioPlayParams params;
    // Type 2 goes with emitterIndex. The fields not set here keep the defaults of AudioPlayParams.
    params.type = 2;
    params.soundId = sound;
    params.emitterIndex = emitter;
    int32_t id = -1;
    EXPECT_EQ(KQAL_AudioPlay(&params, &id), KQAL_OK);
    return id;
}
} // namespace

// The table pins down which check comes first as well as each code. Clearing slot 8 of bus 999
// gives 7 and slot 3 of bus 999 gives 5, so the upper slot limit is tested before the bus is
// looked up. Slot -1 does not fall under that limit: it is reported as an empty slot with 4.
TEST_F(KQALBusTest, BusAndEffectFunctionsCheckTheirArguments)
{
    int32_t bus = -1;
    ASSERT_EQ(KQAL_BusCreate(&bus), KQAL_OK);
    const int32_t gain = CreateEffect(AUDIO_EFFECT_GAIN, {0, 0.5});
    const int32_t eq = CreateEffect(AUDIO_EFFECT_EQ, {0});
    // The lambdas below capture value and handle by reference, so both must stay alive and in
    // scope until the loop over the cases has run.
    double value = -1.0;
    int32_t handle = -2;
    struct Case
    {
        const char* what;
        std::function<int()> call;
        int result;
        const char* text; // null: not checked
    };
    const double block[2] = {0, 1};
    const Case cases[] = {
        {"clear slot 8 of a missing bus", [] { return KQAL_BusClearEffect(999, 8); }, 7,
         "Attempted to clear a non-existent effect slot\n"},
        {"clear a slot of a missing bus", [] { return KQAL_BusClearEffect(999, 3); }, 5,
         "Handle did not map to an existing audio bus\n"},
        {"clear an empty slot", [] { return KQAL_BusClearEffect(MainBus(), 3); }, 4, "Attempted to clear an empty bus slot\n"},
        {"clear a negative slot", [] { return KQAL_BusClearEffect(MainBus(), -1); }, 4, "Attempted to clear an empty bus slot\n"},
        {"destroy the main bus", [] { return KQAL_BusDestroy(0); }, 4, "Cannot free main audio bus\n"},
        {"destroy a missing bus", [] { return KQAL_BusDestroy(999); }, 5, "Handle did not map to an existing audio bus\n"},
        {"get parameter 2", [&] { return KQAL_BusGetParameter(MainBus(), 2, &value); }, 4, "Attempted to get unknown bus parameter\n"},
        {"set parameter 2", [] { return KQAL_BusSetParameter(MainBus(), 2, 1.0); }, 4, "Attempted to set unknown bus parameter\n"},
        {"get a parameter into null", [] { return KQAL_BusGetParameter(MainBus(), 0, nullptr); }, 3, "A given parameter was nullptr\n"},
        {"clear the main bus's emitters", [] { return KQAL_BusClearEmitters(MainBus()); }, 4,
         "Cannot clear emitters on the main audio bus\n"},
        {"clear a missing bus's emitters", [] { return KQAL_BusClearEmitters(999); }, 5, nullptr},
        {"slot -1", [&] { return KQAL_BusGetEffect(MainBus(), -1, &handle); }, 0, nullptr},
        {"slot 8", [&] { return KQAL_BusGetEffect(MainBus(), 8, &handle); }, 0, nullptr},
        {"set a missing effect", [] { return KQAL_BusSetEffect(MainBus(), 3, 9999); }, 5,
         "Handle did not map to an existing audio effect\n"},
        {"set into slot 9", [&] { return KQAL_BusSetEffect(MainBus(), 9, gain); }, 0, nullptr},
        {"parameter of a missing effect", [] { return KQAL_EffectSetParam(9999, 1, 0.0); }, 5,
         "Handle did not map to an existing audio effect\n"},
        {"band 8", [&] { return KQAL_EQEffectSetBand(eq, 8, gain); }, 7, nullptr},
        {"band -1", [&] { return KQAL_EQEffectSetBand(eq, -1, gain); }, 7, nullptr},
        {"band of an effect that is no equaliser", [&] { return KQAL_EQEffectSetBand(gain, 0, gain); }, 5, nullptr},
        {"an unknown effect type", [&] { return KQAL_EffectCreate(12, block, &handle); }, 7, nullptr},
        {"destroy a missing effect", [] { return KQAL_EffectDestroy(9999); }, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // Plants a known text, so a call that returns the right code but sets no message fails the
        // comparison and cannot pass on the text of the case before it.
        KQAL_SetError(0, "untouched");
        // With -2 as the starting value, a -1 afterwards proves that the call wrote the handle
        // itself.
        handle = -2;
        EXPECT_EQ(c.call(), c.result) << c.what;
        if (c.text != nullptr)
        {
            EXPECT_STREQ(KQAL_GetLastError(), c.text) << c.what;
        }
        // Picks the cases whose description begins with "slot", which are the two reads outside
        // the range. They return 0 and report -1 as for an empty slot. "set into slot 9" does not
        // match, because the word is not at its start.
        if (strncmp(c.what, "slot", 4) == 0)
        {
            EXPECT_EQ(handle, -1) << c.what;
        }
    }
    // Setting slot 9 returned 0, so the code alone cannot show that it was ignored. Reading all
    // eight slots does, and it also shows that the refused effect 9999 left slot 3 empty.
    for (int32_t slot = 0; slot < 8; ++slot)
    {
        ASSERT_EQ(KQAL_BusGetEffect(MainBus(), slot, &handle), KQAL_OK);
        EXPECT_EQ(handle, -1) << "slot 9 changed nothing";
    }

    // Parameters read back: the bypass as 0 or 1, the gain as set.
    for (auto [set, expected] : {std::pair<double, double>{0.5, 1}, {-3, 1}, {0, 0}})
    {
        // What counts is whether the value differs from 0, not its sign or its whole part: 0.5
        // would come back as 0 if it were cut to an integer, and here it comes back as 1.
        ASSERT_EQ(KQAL_BusSetParameter(bus, 0, set), KQAL_OK);
        ASSERT_EQ(KQAL_BusGetParameter(bus, 0, &value), KQAL_OK);
        EXPECT_EQ(value, expected) << set;
    }
    ASSERT_EQ(KQAL_BusSetParameter(bus, 1, 0.25), KQAL_OK);
    ASSERT_EQ(KQAL_BusGetParameter(bus, 1, &value), KQAL_OK);
    // 0.25 is exact in binary, so an exact comparison holds whether the gain is kept as float or
    // double.
    EXPECT_EQ(value, 0.25);

    // Slots hold effects until cleared.
    ASSERT_EQ(KQAL_BusSetEffect(bus, 7, gain), KQAL_OK);
    ASSERT_EQ(KQAL_BusGetEffect(bus, 7, &handle), KQAL_OK);
    EXPECT_EQ(handle, gain);
    EXPECT_EQ(KQAL_BusClearEffect(bus, 7), KQAL_OK);
    // The first clear emptied the slot, so the same call now gives the empty-slot error.
    EXPECT_EQ(KQAL_BusClearEffect(bus, 7), 4);

    // Without a mixer.
    KQAL_Quit();
    // Destroying succeeds quietly without a mixer, even for bus 0, which gave 4 while the mixer
    // existed. Clean-up code may therefore run after KQAL_Quit. The calls below that create or
    // change something give 2.
    EXPECT_EQ(KQAL_BusDestroy(bus), KQAL_OK);
    EXPECT_EQ(KQAL_BusDestroy(0), KQAL_OK);
    EXPECT_EQ(KQAL_EffectDestroy(gain), KQAL_OK);
    EXPECT_EQ(KQAL_BusCreate(&handle), 2);
    EXPECT_STREQ(KQAL_GetLastError(), "Audio mixer has not been initialised\n");
    // With a mixer, slot 8 gave 7. Here it gives 2, so the check for the mixer comes before the
    // check of the slot.
    EXPECT_EQ(KQAL_BusClearEffect(0, 8), 2);
    EXPECT_EQ(KQAL_EffectSetParam(gain, 1, 1.0), 2);
    EXPECT_EQ(KQAL_EffectCreate(AUDIO_EFFECT_GAIN, block, &handle), 2);
}

TEST_F(KQALBusTest, EffectsInSlotsOutliveTheRegistryAndShareTheirState)
{
    // The inner parentheses make the comma an operator: the sound is started first, its id is
    // dropped, and the peak is taken of the rendered buffer. This is the level without any effect,
    // which the later peaks are measured against.
    const float loud = KQALTestLibrary::Peak((KQALTestLibrary::Play(tone), KQALTestLibrary::Render(1024)));
    // Needed for the comparisons below: with silence, loud * 0.5 would be 0 and the halved level
    // would match without any effect at work.
    ASSERT_GT(loud, 0.1f);

    // Destroyed while in a slot: it keeps working there, but the API no longer finds it.
    const int32_t half = CreateEffect(AUDIO_EFFECT_GAIN, {0, 0.5});
    ASSERT_EQ(KQAL_BusSetEffect(MainBus(), 2, half), KQAL_OK);
    ASSERT_EQ(KQAL_EffectDestroy(half), KQAL_OK);
    // The lookup by handle fails with 5, yet the next render still comes out at half level. The
    // slot does not depend on the registry to reach its effect.
    EXPECT_EQ(KQAL_EffectSetParam(half, 1, 1.0), 5);
    EXPECT_NEAR(KQALTestLibrary::Peak(KQALTestLibrary::Render(1024)), loud * 0.5f, 1e-4);
    int32_t handle = -1;
    ASSERT_EQ(KQAL_BusGetEffect(MainBus(), 2, &handle), KQAL_OK);
    // The slot goes on reporting the old handle, although that handle can no longer be used to
    // change the effect.
    EXPECT_EQ(handle, half);
    ASSERT_EQ(KQAL_BusClearEffect(MainBus(), 2), KQAL_OK);
    EXPECT_NEAR(KQALTestLibrary::Peak(KQALTestLibrary::Render(1024)), loud, 1e-4);

    // One tremolo on two buses runs twice per buffer with one set of oscillators.
    int32_t bus = -1, emitter = -1;
    ASSERT_EQ(KQAL_BusCreate(&bus), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterCreate(&emitter), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterSetBus(emitter, bus), KQAL_OK);
    const int32_t tremolo = CreateEffect(AUDIO_EFFECT_TREMOLO, {0, 1, 1, 0, 1});
    // The cast gives null if the handle maps to another effect class, which the assertion catches
    // before the phase is read through the pointer. Holding the shared pointer keeps the effect
    // alive for that read.
    auto shared = std::dynamic_pointer_cast<TremoloEffect>(Audio_GetMixer()->FindEffect(tremolo));
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(KQAL_BusSetEffect(bus, 0, tremolo), KQAL_OK);
    ASSERT_EQ(KQAL_BusSetEffect(MainBus(), 5, tremolo), KQAL_OK);
    KQALTestLibrary::Render(1200);
    // One pass over 1200 frames at 48 kHz moves the phase by 1200 / 48000 = 0.025. Both buses run
    // the same object, so it ends at 0.05. Separate state per bus would leave it at 0.025.
    EXPECT_NEAR(shared->GetLfo(0).phase, 2 * 1200 / 48000.0, 1e-9);
}

TEST_F(KQALBusTest, DestroyedBusHandsItsEmittersToTheMainBus)
{
    int32_t bus = -1, emitter = -1, other = -1;
    ASSERT_EQ(KQAL_BusCreate(&bus), KQAL_OK);
    // This emitter stays on the main bus at first. It accounts for one of the two emitters counted
    // there after the other bus is destroyed.
    ASSERT_EQ(KQAL_EmitterCreate(&other), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterCreate(&emitter), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterSetBus(emitter, bus), KQAL_OK);
    int32_t count = -1;
    ASSERT_EQ(KQAL_BusGetEmitterCount(bus, &count), KQAL_OK);
    EXPECT_EQ(count, 1);
    // The call is given no array size, so the caller has to provide room for as many ids as
    // KQAL_BusGetEmitterCount reports. The count is 1 here, and the -1 entries mark places that
    // were not written.
    int32_t ids[4] = {-1, -1, -1, -1};
    ASSERT_EQ(KQAL_BusGetEmitterIds(bus, ids), KQAL_OK);
    EXPECT_EQ(ids[0], emitter);

    const int32_t voice = PlayOn(emitter, tone);
    ASSERT_GE(voice, 400001);
    // Silence the new bus to hear that the voice really mixes there.
    ASSERT_EQ(KQAL_BusSetParameter(bus, 1, 0.0), KQAL_OK);
    // The first buffer after the gain change is thrown away, so a fade inside it does not matter.
    // The second one has to be exactly 0.
    KQALTestLibrary::Render(1024);
    EXPECT_EQ(KQALTestLibrary::Peak(KQALTestLibrary::Render(1024)), 0.0f);

    ASSERT_EQ(KQAL_BusDestroy(bus), KQAL_OK);
    EXPECT_EQ(KQAL_BusGetEmitterCount(bus, &count), 5);
    // The variable count receives a bus handle here, not a number of emitters.
    ASSERT_EQ(KQAL_EmitterGetBus(emitter, &count), KQAL_OK);
    EXPECT_EQ(count, MainBus());
    ASSERT_EQ(KQAL_BusGetEmitterCount(MainBus(), &count), KQAL_OK);
    EXPECT_EQ(count, 2);
    bool playing = false;
    // The voice has to survive the move without being started again. It is heard once more because
    // the main bus was not silenced, unlike the destroyed one.
    ASSERT_EQ(KQAL_AudioIsPlaying(voice, &playing), KQAL_OK);
    EXPECT_TRUE(playing);
    EXPECT_GT(KQALTestLibrary::Peak(KQALTestLibrary::Render(1024)), 0.1f);

    // Clearing a bus moves its emitters back as well.
    ASSERT_EQ(KQAL_BusCreate(&bus), KQAL_OK);
    ASSERT_EQ(KQAL_EmitterSetBus(other, bus), KQAL_OK);
    ASSERT_EQ(KQAL_BusClearEmitters(bus), KQAL_OK);
    // Unlike a destroyed bus, a cleared one keeps its handle: the count call succeeds and gives 0.
    ASSERT_EQ(KQAL_BusGetEmitterCount(bus, &count), KQAL_OK);
    EXPECT_EQ(count, 0);
}

// A band behaves differently from a bus slot: a slot keeps a destroyed effect running, while a
// band drops it. The effect is processed directly on a buffer, so no voice or device takes part.
TEST_F(KQALBusTest, EqualiserBandDestroyedThroughTheApiIsSkipped)
{
    const int32_t eq = CreateEffect(AUDIO_EFFECT_EQ, {0});
    const int32_t eq2 = CreateEffect(AUDIO_EFFECT_PEAKEQ, {0, 1000, 1, 4});
    ASSERT_EQ(KQAL_EQEffectSetBand(eq, 3, eq2), KQAL_OK);
    // An unknown handle is accepted here with KQAL_OK, whereas KQAL_BusSetEffect answers one with
    // 5.
    ASSERT_EQ(KQAL_EQEffectSetBand(eq, 4, 9999), KQAL_OK) << "an unknown effect empties the band";
    std::shared_ptr<AudioEffect> equaliser = Audio_GetMixer()->FindEffect(eq);
    std::vector<float> sine(4800);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<float>(0.25 * std::sin(2 * M_PI * 1000 * i / 48000.0));
    // Process works in place, so the input is copied to keep the original for the second run and
    // for the comparison at the end.
    std::vector<float> samples = sine;
    equaliser->Process(samples.data(), 1, 4800);
    // The sine lies at the filter's 1000 Hz and has an amplitude of 0.25. A gain of 4 is about 12
    // dB, so the peak approaches 0.25 * 4 = 1.0. The first 2400 samples are left out because the
    // filter is still settling there.
    EXPECT_GT(KQALTestLibrary::Peak({samples.begin() + 2400, samples.end()}), 0.9f) << "raised by 12 dB";

    ASSERT_EQ(KQAL_EffectDestroy(eq2), KQAL_OK);
    samples = sine;
    equaliser->Process(samples.data(), 1, 4800);
    // Exact equality is intended: with the band's effect gone, no sample may be touched, not even
    // by rounding.
    EXPECT_EQ(samples, sine);
}

// Follows a group from creation to release. The same sound may be added twice and gets a track of
// its own each time, numbered from 0.
TEST_F(KQALBusTest, SyncGroupFunctions)
{
    int32_t group = -1, track = -1;
    ASSERT_EQ(KQAL_SyncGroupCreate(true, &group), KQAL_OK);
    ASSERT_EQ(KQAL_SyncGroupAddSound(group, tone, &track), KQAL_OK);
    EXPECT_EQ(track, 0);
    ASSERT_EQ(KQAL_SyncGroupAddSound(group, tone, &track), KQAL_OK);
    EXPECT_EQ(track, 1);

    int32_t music = -1;
    ASSERT_EQ(KQAL_GroupCreate("audiogroup_music", &music), KQAL_OK);
    // The sound exists, but its group was only created and never loaded. That gives 4, while an
    // index without any sound gives 5.
    const int32_t unloaded = lib.Sound("snd_unloaded", RiffWriter::Mono16(480, 1), music);
    EXPECT_EQ(KQAL_SyncGroupAddSound(group, unloaded, &track), 4);
    EXPECT_STREQ(KQAL_GetLastError(), "Audio group for asset has not been loaded\n");
    EXPECT_EQ(KQAL_SyncGroupAddSound(group, 99999, &track), 5);
    EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing audio asset\n");
    EXPECT_EQ(KQAL_SyncGroupAddSound(77, tone, &track), 5);
    // An unknown group and an unknown sound share code 5, so only the message tells which of the
    // two arguments was refused.
    EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing audio sync group\n");

    bool playing = true, paused = true;
    ASSERT_EQ(KQAL_SyncGroupIsPlaying(group, &playing), KQAL_OK);
    EXPECT_FALSE(playing);
    ASSERT_EQ(KQAL_SyncGroupPlay(group), KQAL_OK);
    KQALTestLibrary::Render();
    ASSERT_EQ(KQAL_SyncGroupPause(group), KQAL_OK);
    ASSERT_EQ(KQAL_SyncGroupIsPlaying(group, &playing), KQAL_OK);
    ASSERT_EQ(KQAL_SyncGroupIsPaused(group, &paused), KQAL_OK);
    EXPECT_TRUE(playing) << "a paused group counts as playing";
    EXPECT_TRUE(paused);
    float position = -1.0f;
    ASSERT_EQ(KQAL_SyncGroupGetPlaybackPosition(group, &position), KQAL_OK);
    // One default buffer was rendered before the pause, and the position is 480 / 48000 = 0.01 s.
    // The tolerance of 1e-3 s equals 48 frames.
    EXPECT_NEAR(position, 480 / 48000.0f, 1e-3);
    ASSERT_EQ(KQAL_SyncGroupResume(group), KQAL_OK);
    ASSERT_EQ(KQAL_SyncGroupIsPaused(group, &paused), KQAL_OK);
    EXPECT_FALSE(paused);
    ASSERT_EQ(KQAL_SyncGroupStop(group), KQAL_OK);
    ASSERT_EQ(KQAL_SyncGroupFree(group), KQAL_OK);
    // Once freed, the old index is treated like one that never existed, and so is -1. The
    // temporary vector lives until the loop ends, and the captured locals outlive it.
    for (const std::function<int()>& call : std::vector<std::function<int()>>{
             [&] { return KQAL_SyncGroupFree(group); }, [&] { return KQAL_SyncGroupPlay(group); },
             [&] { return KQAL_SyncGroupIsPlaying(group, &playing); }, [&] { return KQAL_SyncGroupResume(-1); }})
    {
        EXPECT_EQ(call(), 5);
        EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing audio sync group\n");
    }
}

namespace
{
class KQALInputTest : public KQALBusTest
{
  protected:
    void SetUp() override
    {
        // The fake source has to be in place before the base class sets the library up, so that
        // the library finds a capture device.
        kqalcCaptureUseFakeSource(16000);
        KQALBusTest::SetUp();
    }
    void TearDown() override
    {
        // The library is shut down while its capture device still exists; only then is the source
        // set back. The setting does not belong to the fixture object, so it would otherwise carry
        // over into later tests.
        KQAL_Quit();
        kqalcCaptureUseFakeSource(0);
    }
};
} // namespace

TEST_F(KQALInputTest, InputFunctions)
{
    int32_t count = -1;
    ASSERT_EQ(KQAL_InputGetCount(&count), KQAL_OK);
    ASSERT_EQ(count, 1);
    const char* name = nullptr;
    ASSERT_EQ(KQAL_InputGetInfo(0, &name), KQAL_OK);
    EXPECT_STREQ(name, "default");
    const char* again = nullptr;
    ASSERT_EQ(KQAL_InputGetCount(&count), KQAL_OK);
    ASSERT_EQ(KQAL_InputGetInfo(0, &again), KQAL_OK);
    // This compares the two pointers, not the characters. A list built anew with the same name
    // would normally fail here, so a name pointer stays usable across a count call while the
    // devices do not change.
    EXPECT_EQ(again, name) << "an unchanged set of devices keeps the cached list";
    EXPECT_EQ(KQAL_InputGetInfo(1, &name), 5);
    EXPECT_STREQ(KQAL_GetLastError(), "Index did not map to an existing audio input device\n");
    int32_t handle = -1;
    EXPECT_EQ(KQAL_InputStart(1, &handle), 5);
    // Start and GetInfo word this error differently, "does not" against "did not", and both texts
    // are compared to the letter.
    EXPECT_STREQ(KQAL_GetLastError(), "Index does not map to an existing audio input device\n");

    ASSERT_EQ(KQAL_InputStart(0, &handle), KQAL_OK);
    EXPECT_EQ(handle, 0);
    int32_t second = -1;
    EXPECT_EQ(KQAL_InputStart(0, &second), 4);
    EXPECT_STREQ(KQAL_GetLastError(), "Audio input device is already active\n");
    ASSERT_EQ(KQAL_InputGetOpenCount(&count), KQAL_OK);
    EXPECT_EQ(count, 1);

    // Stopping a handle that never started touches no device: the real one goes on capturing.
    AudioTestLog::Get().Clear();
    EXPECT_EQ(KQAL_InputStop(5), 1);
    EXPECT_STREQ(KQAL_GetLastError(), "Failed to close audio input device\n");
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Audio input device '' is not currently capturing\n"));
    // Opening the device again gives the test a pointer to the one the library captures from: what
    // is fed in here shows up in KQAL_InputGetAvailable.
    ALCdevice* device = kqalcCaptureOpenDevice(nullptr, 16000, 0x1101, 16000);
    // Feeds 160 samples that start at 100 and rise by 3 each.
    kqalcCaptureFakeFeed(device, 100, 3, 160);
    int32_t bytes = -1;
    ASSERT_EQ(KQAL_InputGetAvailable(handle, &bytes), KQAL_OK);
    // The amount is in bytes, not samples: 160 samples of 2 bytes make 320.
    EXPECT_EQ(bytes, 320);

    int16_t out[160] = {};
    // The rules for a read: the byte count must be even and not negative, else 7; the destination
    // must not be null, else 3; and the handle must be active, else 5.
    struct ReadCase
    {
        int32_t handle;
        void* destination;
        int32_t bytes;
        int result;
    };
    for (const ReadCase c : {ReadCase{handle, out, 3, 7}, ReadCase{handle, out, -2, 7}, ReadCase{handle, nullptr, 2, 3},
                             ReadCase{9, out, 2, 5}})
        EXPECT_EQ(KQAL_InputRead(c.handle, c.destination, c.bytes), c.result) << c.handle << " " << c.bytes;
    EXPECT_EQ(KQAL_InputGetAvailable(9, &bytes), 5);
    EXPECT_STREQ(KQAL_GetLastError(), "Handle did not map to an active audio input\n");
    // The refused reads above took nothing from the queue, so all 320 bytes are still there and
    // fill the array exactly.
    ASSERT_EQ(KQAL_InputRead(handle, out, 320), KQAL_OK);
    // The capture converter hands the ramp on one sample late at 16 kHz, its first sample twice.
    EXPECT_EQ(out[0], 100);
    // Sample 1 repeats 100, sample 2 is 103 and sample 159 is 100 + 3 * 158 = 574. ASSERT stops at
    // the first mismatch, so a shifted ramp does not report every sample.
    for (int i = 1; i < 160; ++i) ASSERT_EQ(out[i], 100 + 3 * (i - 1)) << i;

    // Stopped and started again: the freed handle comes back.
    ASSERT_EQ(KQAL_InputStop(handle), KQAL_OK);
    ASSERT_EQ(KQAL_InputGetOpenCount(&count), KQAL_OK);
    EXPECT_EQ(count, 0);
    // Stopping twice gives the same 1 as a handle that never started.
    EXPECT_EQ(KQAL_InputStop(handle), 1);
    ASSERT_EQ(KQAL_InputStart(0, &second), KQAL_OK);
    EXPECT_EQ(second, handle);
}
