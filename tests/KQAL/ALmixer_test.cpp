// Source mixing on the manual device: levels and panning, resampling and looping positions,
// sample formats, stereo buffers on surround layouts, distance models, cones, doppler, late
// starts and gain ramps.
#include "AudioTestWorld.h"

#include "host/Clock.h"

TEST(ALmixerTest, RelativeMonoSourceAtTheListenerIsSpreadEvenly)
{
    AudioTestWorld world;
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, std::vector<int16_t>(4800, 16384));
    const ALuint source = world.Source(buffer);
    kqalSourcei(source, AL_SOURCE_RELATIVE, 1);
    kqalSourcePlay(source);
    const std::vector<float> out = world.Render();
    // 16384 is half of 16-bit full scale, and the equal-power split gives each of the two speakers
    // 1/√2, so the squares of the two gains add up to 1. Each channel reads 0.5 × 0.7071 = 0.3536.
    const float expected = 0.5f / std::sqrt(2.0f);
    // The first, a middle and the last frame of the pass: the gain must hold from the very first
    // frame, with no ramp up from silence.
    for (int f : {0, 511, 1023})
    {
        EXPECT_NEAR(out[2 * f], expected, 1e-6) << f;
        EXPECT_NEAR(out[2 * f + 1], expected, 1e-6) << f;
    }
}

TEST(ALmixerTest, SourceSweptFromLeftToRightPansAcross)
{
    AudioTestWorld world;
    std::vector<int16_t> tone(48000);
    // 440 Hz over 48000 frames is 440 whole cycles, so the loop joins without a jump in the tone.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / 48000));
    const ALuint buffer = world.Buffer(AL_FORMAT_MONO16, tone);
    const ALuint source = world.Source(buffer);
    // 94 passes of 1024 frames are 96256 frames, just over twice the buffer, so the tone has to
    // loop to last the sweep.
    kqalSourcei(source, AL_LOOPING, 1);
    // Without attenuation the level doesn't depend on how far x is from the listener, and the
    // energies show the panning alone.
    kqalSourcei(source, AL_DISTANCE_MODEL, AL_NONE);
    kqalSource3f(source, AL_POSITION, -10.0f, 0.0f, 0.0f);
    kqalSourcePlay(source);
    std::vector<float> all;
    std::vector<std::pair<double, double>> energy; // left, right per pass
    const int passes = 94;
    for (int pass = 0; pass < passes; ++pass)
    {
        // Dividing by passes - 1 makes the sweep reach both ends: pass 0 is at -10 and pass 93 at
        // +10.
        const float x = -10.0f + 20.0f * pass / (passes - 1);
        // A z of -1 keeps the source ahead of the listener, so its direction turns smoothly and
        // never becomes undefined at x = 0.
        kqalSource3f(source, AL_POSITION, x, 0.0f, -1.0f);
        const std::vector<float> out = world.Render();
        double l = 0, r = 0;
        for (int f = 0; f < 1024; ++f)
        {
            l += out[2 * f] * out[2 * f];
            r += out[2 * f + 1] * out[2 * f + 1];
        }
        energy.emplace_back(l, r);
        all.insert(all.end(), out.begin(), out.end());
    }
    WriteAudioTestWav("KQAL_pan_sweep.wav", all, 2);
    // Passes 2 and 91 mirror each other at x = -9.57 and +9.57, so both sides are held to the same
    // limit.
    EXPECT_GT(energy[2].first, 20 * energy[2].second) << "far left";
    EXPECT_GT(energy[passes - 3].second, 20 * energy[passes - 3].first) << "far right";
    // Pass 47 is at x = 0.11, slightly right of centre, so the ratio is only near 1 and needs the
    // wide tolerance.
    const auto& middle = energy[passes / 2];
    EXPECT_NEAR(middle.first / middle.second, 1.0, 0.35);
}

TEST(ALmixerTest, PositionsAdvanceByPitchAndRate)
{
    struct Case
    {
        const char* name;
        int frequency;
        float pitch;
        size_t frames;
        uint32_t position;
    };
    // One pass moves 1024 × pitch × frequency / 48000 frames: the 24 kHz buffer moves 1024 × 0.5 =
    // 512. The last buffer has 300000 frames so that a move of 262144 stays inside it and the
    // source is still playing afterwards.
    const Case cases[] = {
        {"48 kHz at pitch 1", 48000, 1.0f, 4800, 1024},
        {"24 kHz at pitch 1", 24000, 1.0f, 4800, 512},
        {"48 kHz at pitch 2", 48000, 2.0f, 4800, 2048},
        // 1024 frames × 256 × 2^14 is 2^32: the position must not wrap.
        {"48 kHz at pitch 256", 48000, 256.0f, 300000, 262144},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioTestWorld world;
        const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_MONO16, std::vector<int16_t>(c.frames, 100), c.frequency));
        kqalSourcef(source, AL_PITCH, c.pitch);
        kqalSourcePlay(source);
        world.Render();
        EXPECT_EQ(world.Position(source), c.position);
        EXPECT_EQ(world.State(source), AL_PLAYING);
    }
}

TEST(ALmixerTest, SixteenBitFramesInterpolateInIntegersAtEveryPitchAndLength)
{
    struct Case
    {
        float pitch;
        int frames;
    };
    // Runs of whole groups of four frames and of leftover frames; at pitch 300 the run's read
    // positions pass 32 bits of fixed point.
    const Case cases[] = {{1.0f, 1024}, {1.1f, 1023}, {0.37f, 1021}, {2.5f, 6},  {1.1f, 3},
                          {17.25f, 999}, {256.0f, 1024}, {300.0f, 1024}, {300.0f, 9}};
    // The furthest read is at pitch 300 in frame 1023: sample 306900 and its neighbour 306901. A
    // shorter buffer would end the source before the pass is over.
    std::vector<int16_t> samples(310000);
    // A fixed seed gives the same noise on every run. The unsigned product wraps by definition,
    // and the upper 16 bits are taken because the low bits of such a generator repeat quickly.
    uint32_t seed = 12345;
    for (int16_t& sample : samples)
    {
        seed = seed * 1103515245u + 12345u;
        sample = static_cast<int16_t>(seed >> 16);
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE("pitch " + std::to_string(c.pitch) + ", " + std::to_string(c.frames) + " frames");
        AudioTestWorld world;
        const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_MONO16, samples));
        kqalSourcef(source, AL_PITCH, c.pitch);
        kqalSourcePlay(source);
        const std::vector<float> out = world.Render(c.frames);
        // The step is a position with 14 fraction bits, cut off rather than rounded: pitch 1.1
        // gives 18022, not 18022.4. The mixer has to cut it the same way, or the positions drift
        // apart over the run.
        const auto step = static_cast<uint64_t>(static_cast<double>(c.pitch) * 16384);
        int wrong = 0;
        for (int k = 0; k < c.frames; ++k)
        {
            // 64 bits are needed here: at pitch 300 frame 1023 is at 1023 × 4915200 = 5028249600,
            // above 2^32.
            const uint64_t at = static_cast<uint64_t>(k) * step;
            const int32_t a = samples[at >> 14], b = samples[(at >> 14) + 1], f = static_cast<int32_t>(at & 16383);
            // The interpolation stays in 32-bit integers, since the result lies between a × 16384
            // and b × 16384 and so within 2^29. It becomes a float once and is then scaled by
            // 2^-29, which is why the results can be compared exactly. With a = 100, b = 200 and f
            // = 8192 the sum is 2457600, which is 150 / 32768.
            const float expected = static_cast<float>(a * 16384 + (b - a) * f) * (1.0f / (32768.0f * 16384.0f));
            if (out[2 * static_cast<size_t>(k)] != expected || out[2 * static_cast<size_t>(k) + 1] != expected)
                ++wrong;
        }
        // Counting the mismatches gives one failure per case instead of one for each wrong frame.
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ALmixerTest, LoopingSourceMovedByALargeStepLandsInsideItsLoop)
{
    // At 1000 Hz on a 48 kHz device one pass moves pitch × 21.33 buffer frames: 213 at pitch 10
    // and 8533 at pitch 400. Each is more than the 100 frames of the loop, so taking off the loop
    // length once isn't enough at the higher pitches.
    for (float pitch : {10.0f, 50.0f, 47.3f, 400.0f})
    {
        SCOPED_TRACE(pitch);
        AudioTestWorld world;
        // 1000 Hz: 0.1 s is frame 100.
        std::vector<int16_t> ramp(1000);
        // Each sample holds its frame number plus one, so the output tells which frame was read,
        // and frame 0 can't be mistaken for silence.
        for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i + 1);
        const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_MONO16, ramp, 1000));
        kqalSourcei(source, AL_LOOPING, 1);
        kqalSourcef(source, AL_PITCH, pitch);
        kqalSourced(source, AL_LOOP_END_SECONDS, 0.2);
        kqalSourced(source, AL_LOOP_START_SECONDS, 0.1);
        // Playback starts at frame 0, ahead of the loop. At pitch 10 the first pass moves 213
        // frames, runs over the end at 200 and must land on 113.
        kqalSourcePlay(source);
        for (int pass = 0; pass < 3; ++pass)
        {
            const std::vector<float> out = world.Render();
            EXPECT_EQ(world.State(source), AL_PLAYING);
            const uint32_t position = world.Position(source);
            EXPECT_GE(position, 100u);
            EXPECT_LE(position, 199u);
            // Every frame of the pass reads inside the loop (or the start before it).
            for (int f = 0; f < 1024; ++f)
            {
                // Scaling by 32768 brings back the frame number plus one. The lower bound rules
                // out silence, and the upper one leaves room for frame 199 interpolated towards
                // frame 200, whose value is 201.
                const float v = out[2 * f] * 32768.0f;
                ASSERT_GT(v, 0.5f) << f;
                ASSERT_LT(v, 201.5f) << f;
            }
        }
    }
}

TEST(ALmixerTest, SampleFormatsDecodeToTheirLevels)
{
    struct Case
    {
        const char* name;
        ALenum format;
        std::vector<uint8_t> bytes;
        float level;
    };
    // Repeats the bytes of one value `count` times, so that a single table can hold 8-bit, 16-bit
    // and float samples.
    auto bytesOf = [](auto value, size_t count) {
        std::vector<uint8_t> out(sizeof(value) * count);
        for (size_t i = 0; i < count; ++i) memcpy(out.data() + i * sizeof(value), &value, sizeof(value));
        return out;
    };
    // 8-bit samples are unsigned around 128, so 192 reads (192 - 128) / 128 = 0.5; 16-bit -8192
    // reads -8192 / 32768 = -0.25. All the levels are exact in binary, which allows the comparison
    // without a tolerance.
    const Case cases[] = {
        {"8-bit 128 is silence", AL_FORMAT_MONO8, bytesOf(uint8_t{128}, 4800), 0.0f},
        {"8-bit 192", AL_FORMAT_MONO8, bytesOf(uint8_t{192}, 4800), 0.5f},
        {"16-bit -8192", AL_FORMAT_MONO16, bytesOf(int16_t{-8192}, 4800), -0.25f},
        {"float 0.125", AL_FORMAT_MONO_FLOAT32, bytesOf(0.125f, 4800), 0.125f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioTestWorld world;
        const ALuint source = world.FlatSource(world.Buffer(c.format, c.bytes));
        kqalSourcePlay(source);
        const std::vector<float> out = world.Render();
        // Index 0 is the first left sample, 777 the right sample of frame 388 and 2047 the last
        // right sample of the pass.
        for (int i : {0, 777, 2047}) EXPECT_EQ(out[i], c.level);
    }
}

// Doubles can be put in a buffer but not mixed. The source must stay silent yet keep its timing,
// so that it ends when it would have ended if heard.
TEST(ALmixerTest, FormatWithoutResamplerIsLoggedEveryPassAndStillAdvances)
{
    AudioTestWorld world;
    const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_MONO_DOUBLE_EXT, std::vector<double>(4800, 0.5)));
    kqalSourcePlay(source);
    const std::string message = "no mixing function for 1 source channels 8 source bytes\n";
    for (int pass = 1; pass <= 3; ++pass)
    {
        const std::vector<float> out = world.Render();
        EXPECT_EQ(out[10], 0.0f);
        // The log keeps adding up over the passes, so a count equal to `pass` means exactly one
        // message for each.
        EXPECT_EQ(AudioTestLog::Get().Count(message), pass);
        EXPECT_TRUE(AudioTestLog::Get().Has(2, message));
        // Three passes reach frame 3072 of 4800, so the end of the buffer plays no part.
        EXPECT_EQ(world.Position(source), 1024u * pass);
    }
}

TEST(ALmixerTest, StereoBufferOnSurroundLayouts)
{
    // Left 0.25, right 0.5, on the device's own channel order.
    const std::vector<float> stereo = [] {
        std::vector<float> s;
        for (int f = 0; f < 4800; ++f)
        {
            s.push_back(0.25f);
            s.push_back(0.5f);
        }
        return s;
    }();
    // A speaker fed by both source channels gets each at 0.707: 0.707 × 0.75 = 0.53.
    const float both = 0.707f * 0.25f + 0.707f * 0.5f;
    struct Case
    {
        const char* name;
        ALenum format;
        std::vector<float> frame;
    };
    // Front and back speakers take their own side unchanged, the centre takes both sides, the 7.1
    // side speakers take half of theirs, and the LFE stays silent.
    const Case cases[] = {
        {"mono", AL_FORMAT_MONO_FLOAT32, {both}},
        {"stereo", AL_FORMAT_STEREO_FLOAT32, {0.25f, 0.5f}},
        {"quad FL FR BL BR", AL_FORMAT_QUAD32, {0.25f, 0.5f, 0.25f, 0.5f}},
        {"5.1 FL FR FC LFE BL BR", AL_FORMAT_51CHN32, {0.25f, 0.5f, both, 0.0f, 0.25f, 0.5f}},
        {"7.1 FL FR FC LFE BL BR SL SR", AL_FORMAT_71CHN32,
         {0.25f, 0.5f, both, 0.0f, 0.25f, 0.5f, 0.125f, 0.25f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioTestWorld world(c.format);
        const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_STEREO_FLOAT32, stereo));
        kqalSourcePlay(source);
        const std::vector<float> out = world.Render();
        const size_t channels = c.frame.size();
        ASSERT_EQ(world.Channels(), static_cast<int>(channels));
        for (size_t ch = 0; ch < channels; ++ch) EXPECT_NEAR(out[100 * channels + ch], c.frame[ch], 1e-6) << ch;
    }
}

TEST(ALmixerTest, DistanceModelsMatchTheirFormulas)
{
    struct Case
    {
        ALenum model;
        float near6, far20;
    };
    // Reference 2, max 10, rolloff 1.5; at distance 6 and at 20 (past the max).
    const Case cases[] = {
        {AL_NONE, 1.0f, 1.0f},
        {AL_INVERSE_DISTANCE, 0.25f, 0.068965517f},
        {AL_INVERSE_DISTANCE_CLAMPED, 0.25f, 0.142857143f},
        {AL_LINEAR_DISTANCE, 0.25f, -0.5f},
        {AL_LINEAR_DISTANCE_CLAMPED, 0.25f, -0.5f},
        {AL_EXPONENT_DISTANCE, 0.192450090f, 0.031622777f},
        {AL_EXPONENT_DISTANCE_CLAMPED, 0.192450090f, 0.089442719f},
        {AL_INVERSE_DISTANCE_SCALED, 0.164938489f, 0.0f},
        {AL_EXPONENT_DISTANCE_SCALED, 0.126969708f, 0.0f},
        {0xD00F, 1.0f, 1.0f},
    };
    // With reference 2, rolloff 1.5 and distance 6, the inverse model gives 2 / (2 + 1.5 × 4) =
    // 0.25, the linear one 1 - 1.5 × 4 / 8 = 0.25 and the exponent one 3^-1.5 = 0.192. Clamping
    // puts distance 20 at 10, so inverse gives 2 / 14. Both linear models stop at the max distance
    // and may go below zero: 1 - 1.5 = -0.5. The scaled models lower the plain result, by the same
    // factor of 0.66 at distance 6, and are zero past the max. An unknown model leaves the gain at
    // 1.
    for (const Case& c : cases)
    {
        EXPECT_NEAR(AL_Attenuation(c.model, 6.0f, 2.0f, 10.0f, 1.5f), c.near6, 1e-6) << std::hex << c.model;
        EXPECT_NEAR(AL_Attenuation(c.model, 20.0f, 2.0f, 10.0f, 1.5f), c.far20, 1e-6) << std::hex << c.model;
    }

    // The mix pass applies the source's own model.
    AudioTestWorld world;
    const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4800, 0.5f)));
    kqalSourcei(source, AL_DISTANCE_MODEL, AL_INVERSE_DISTANCE);
    kqalSourcef(source, AL_REFERENCE_DISTANCE, 2.0f);
    kqalSourcef(source, AL_MAX_DISTANCE, 10.0f);
    kqalSourcef(source, AL_ROLLOFF_FACTOR, 1.5f);
    // Six units straight up is the table's near distance, so the gain is 0.25 and the 0.5 samples
    // come out at 0.125.
    kqalSource3f(source, AL_POSITION, 0.0f, 6.0f, 0.0f);
    kqalSourcePlay(source);
    EXPECT_NEAR(world.Render()[0], 0.5f * 0.25f, 1e-6);
}

TEST(ALmixerTest, ConeDopplerAndNoPanning)
{
    AudioTestWorld world(AL_FORMAT_51CHN32);
    // The source is a plain struct handed to CalcSourceParams directly, so the gains can be read
    // without a mix pass or a source id.
    ALsource source;
    source.relative = true;
    source.distanceModel = AL_NONE;
    source.noPanning = true;
    source.position[2] = 5.0f;
    source.direction[2] = 1.0f; // facing away: 180 degrees off the listener
    source.coneOuterGain = 0.25f;
    struct Cone
    {
        float inner, outer, gain;
    };
    // The 180 degrees are compared with the cone angles as they stand, without halving them. In
    // the second case that is (180 - 60) / (240 - 60), two thirds of the way from 1 to the outer
    // gain of 0.25, which gives 0.5.
    const Cone cones[] = {
        {360.0f, 360.0f, 1.0f},                               // no cone
        {60.0f, 240.0f, 1.0f - 0.75f * 120.0f / 180.0f},      // inside: interpolated
        {30.0f, 90.0f, 0.25f},                                // outside: the outer gain
    };
    // Shared by all the calls below, so each call has to overwrite whatever the one before left in
    // it.
    ALparams params;
    for (const Cone& cone : cones)
    {
        source.coneInnerAngle = cone.inner;
        source.coneOuterAngle = cone.outer;
        // The last argument is a gain that multiplies the cone's: 0.8 × 0.5 = 0.4 on every channel
        // in the second case.
        CalcSourceParams(&source, world.context, world.device, &params, 1, 0.8f);
        // Not panned: the same gain on all six channels, the LFE included, and none beyond.
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(params.gains[k], 0.8f * cone.gain, 1e-6) << cone.inner << " " << k;
        for (int k = 6; k < AL_SPEAKER_COUNT; ++k) EXPECT_EQ(params.gains[k], 0.0f);
        EXPECT_EQ(params.pitchFactor, 1.0f);
    }

    // Approaching at a tenth of the speed of sound raises the pitch by 1 / 0.9.
    ALsource moving;
    moving.relative = true;
    moving.position[0] = 10.0f;
    // The listener is at the origin, so a negative x velocity from x = 10 heads straight towards
    // it.
    moving.velocity[0] = -34.33f;
    CalcSourceParams(&moving, world.context, world.device, &params, 1, 1.0f);
    EXPECT_NEAR(params.pitchFactor, 343.3f / (343.3f - 34.33f), 1e-5);
    // A doppler factor of 0 turns the shift off although the source is still moving.
    moving.dopplerFactor = 0.0f;
    CalcSourceParams(&moving, world.context, world.device, &params, 1, 1.0f);
    EXPECT_EQ(params.pitchFactor, 1.0f);
}

TEST(ALmixerTest, DopplerPitchMovesTheSource)
{
    AudioTestWorld world;
    const ALuint source = world.Source(world.Buffer(AL_FORMAT_MONO16, std::vector<int16_t>(48000, 100)));
    kqalSourcei(source, AL_SOURCE_RELATIVE, 1);
    kqalSource3f(source, AL_POSITION, 10.0f, 0.0f, 0.0f);
    kqalSource3f(source, AL_VELOCITY, -34.33f, 0.0f, 0.0f);
    kqalSourcePlay(source);
    world.Render();
    // The raised pitch moves the position by 1024 / 0.9 = 1137.8 frames instead of 1024; the
    // tolerance covers either way of getting a whole frame.
    EXPECT_NEAR(world.Position(source), 1024.0 / 0.9, 1.0);
}

TEST(ALmixerTest, SourcePlayedAfterTheLastPassStartsLateByDeviceFrames)
{
    // Declared before the world, so it is destroyed after it.
    host::TestClock clock;
    AudioTestWorld world;
    const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_MONO16, std::vector<int16_t>(24000, 16384), 24000));
    // The order matters: a tick and a pass at the same time, then 10 ms, then a new tick before
    // the play call. The source is thus 10 ms later than the last pass, which is 480 frames at 48
    // kHz.
    Audio_RecordTickTime();
    world.Render();
    clock.Advance(10'000); // 10 ms
    Audio_RecordTickTime();
    kqalSourcePlay(source);
    const std::vector<float> out = world.Render();
    // Frame 479 is the last silent one and 480 the first heard, at full level with no ramp.
    EXPECT_EQ(out[2 * 479], 0.0f);
    EXPECT_EQ(out[2 * 480], 0.5f);
    EXPECT_EQ(out[2 * 1023], 0.5f);
    // It played 544 device frames: 272 frames of its 24 kHz buffer.
    EXPECT_EQ(world.Position(source), 272u);
    // Played before the last pass, it starts at its first frame.
    const ALuint early = world.FlatSource(world.Buffer(AL_FORMAT_MONO16, std::vector<int16_t>(24000, 8192), 24000));
    kqalSourcePlay(early);
    clock.Advance(5'000);
    // No tick is recorded after the last pass, so the clock's further 5 ms delay nothing. The
    // first source still plays at 0.5 and the early one adds 8192 / 32768 = 0.25 from frame 0.
    EXPECT_EQ(world.Render()[0], 0.5f + 0.25f);
}

TEST(ALmixerTest, TwoSourceChannelsOnOneSpeakerFadeAlike)
{
    AudioTestWorld world(AL_FORMAT_MONO_FLOAT32);
    const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_STEREO_FLOAT32, std::vector<float>(9600, 0.5f)));
    kqalSourcePlay(source);
    // Both source channels land on the one speaker: 0.5 × 0.707 twice.
    EXPECT_NEAR(world.Render()[0], 0.707f, 1e-6);
    kqalSourceStopFade(source, nullptr);
    const std::vector<float> out = world.Render();
    // Both channels must fade together: frame 512 reads half of 0.707, which is 0.354. If one of
    // them kept its gain, the frame would read 0.53.
    for (int f : {0, 256, 512, 1000}) EXPECT_NEAR(out[f], 0.707f * (1.0f - f / 1024.0f), 1e-5) << f;
    EXPECT_EQ(world.State(source), AL_STOPPED);
}

TEST(ALmixerTest, GainChangeRampsAcrossOnePass)
{
    AudioTestWorld world;
    const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_MONO_FLOAT32, std::vector<float>(9600, 1.0f)));
    kqalSourcePlay(source);
    // This pass settles the gain at 1, so that the change below has a level to ramp from.
    world.Render();
    kqalSourcef(source, AL_GAIN, 0.5f);
    const std::vector<float> out = world.Render();
    EXPECT_NEAR(out[0], 1.0f, 1e-6);
    // The gain falls in a straight line from 1 to 0.5 over the 1024 frames, so halfway it is 1 -
    // 0.5 × 512 / 1024 = 0.75. The next pass starts at the new gain.
    EXPECT_NEAR(out[2 * 512], 0.75f, 1e-5);
    EXPECT_NEAR(world.Render()[0], 0.5f, 1e-6);
    float gain = 0;
    kqalGetSourcef(source, AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.5f);
}

TEST(ALmixerTest, SourceMaskMustShareABitWithTheDevice)
{
    AudioTestWorld world;
    const ALuint source = world.FlatSource(world.Buffer(AL_FORMAT_MONO_FLOAT32, std::vector<float>(9600, 1.0f)));
    // The device now has only bit 2 set, which the source's initial mask doesn't share.
    kqalSetPlayMask(2);
    kqalSourcePlay(source);
    EXPECT_EQ(world.Render()[0], 0.0f);
    EXPECT_EQ(world.Position(source), 1024u) << "it still advances";
    kqalSourceSetMask(source, 3);
    // 3 shares bit 2 with the device. The source is back at full level on the first frame: unlike
    // a gain change, the mask causes no ramp.
    EXPECT_EQ(world.Render()[0], 1.0f);
}

TEST(ALmixerTest, FarSourcesPanBetweenTheirNeighbouringSpeakers)
{
    struct Case
    {
        const char* name;
        ALenum format;
        float x, z;
        std::vector<float> frame; // the device's channel order
    };
    // -90 is 20 degrees from BL and 60 from FL, a quarter of the 80 between them. A quarter of the
    // 90-degree pan curve is π/8, so BL gets cos(π/8) = 0.924 and FL sin(π/8) = 0.383; their
    // squares add up to 1.
    const float c8 = std::cos(3.1415927f / 8), s8 = std::sin(3.1415927f / 8);
    const Case cases[] = {
        {"stereo, ahead", AL_FORMAT_STEREO_FLOAT32, 0, -10, {0.70710677f, 0.70710677f}},
        {"stereo, right", AL_FORMAT_STEREO_FLOAT32, 10, 0, {0, 1}},
        {"5.1, ahead", AL_FORMAT_51CHN32, 0, -10, {0, 0, 1, 1, 0, 0}},
        // -90 degrees lies between BL (-110) and FL (-30); the LFE always gets the gain.
        {"5.1, left", AL_FORMAT_51CHN32, -10, 0, {s8, 0, 0, 1, c8, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AudioTestWorld world(c.format);
        const ALuint source = world.Source(world.Buffer(AL_FORMAT_MONO_FLOAT32, std::vector<float>(4800, 1.0f)));
        kqalSourcei(source, AL_DISTANCE_MODEL, AL_NONE);
        kqalSource3f(source, AL_POSITION, c.x, 0.0f, c.z);
        kqalSourcePlay(source);
        const std::vector<float> out = world.Render();
        // Frame 200 of the interleaved output, one sample for each speaker.
        for (size_t ch = 0; ch < c.frame.size(); ++ch) EXPECT_NEAR(out[200 * c.frame.size() + ch], c.frame[ch], 1e-5) << ch;
    }
}

TEST(ALmixerTest, SpeakerLayoutOption)
{
    // There is no AudioTestWorld in this test, so the tables are installed here and the logger and
    // allocator reset by hand at the end.
    InstallAudioTestTables();
    float angles[3] = {-1.0f, 0.0f, 1.0f};
    int32_t order[3] = {AL_SPEAKER_FL, AL_SPEAKER_FC, AL_SPEAKER_FR};
    SetSpeakerArrangement("", angles, order, 3);
    EXPECT_EQ(angles[0], -1.0f);
    // One string covers the parser's cases: spaces around names and values, an empty entry, a
    // short and a long speaker name, an unknown name, an angle out of range, an entry without a
    // value, and a speaker this layout doesn't have. A bad entry is passed over and the rest still
    // apply.
    SetSpeakerArrangement(" fr = -60,,front-left=60, xx=10, fc=200, noequals, bc=5", angles, order, 3);
    EXPECT_TRUE(AudioTestLog::Get().Has(3, "Unknown speaker for layout: \"xx\"\n"));
    EXPECT_TRUE(AudioTestLog::Get().Has(3, "Invalid angle for speaker \"fc\": 200\n"));
    // Sorted by angle: FR now leftmost, FL rightmost; FC kept its angle.
    const int32_t expectedOrder[3] = {AL_SPEAKER_FR, AL_SPEAKER_FC, AL_SPEAKER_FL};
    // Angles and order are parallel arrays and must be sorted together, or a speaker would end up
    // with another one's angle.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(order[k], expectedOrder[k]) << k;
    EXPECT_NEAR(angles[0], -60 * 3.1415927f / 180, 1e-6);
    EXPECT_EQ(angles[1], 0.0f);
    EXPECT_NEAR(angles[2], 60 * 3.1415927f / 180, 1e-6);
    KQAL_SetLogger(nullptr);
    KQAL_SetAllocator(nullptr);
}
