// The sound wrappers over the real audio library (this program does not link the recording
// stand-in), rendered offline on the library's manual device: a buffer sound and a queued block
// keep the samples they were made from, whatever happens to the script buffer afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "EngineReset.h"
#include "KQOpenAL/KQOpenAL.h"
#include "Sound/Audio_Interface.h"

namespace
{

class AudioBufferSoundLibraryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("QF_AUDIO_DEVICE", "manual", 1);
        Audio_Init();
    }
    void TearDown() override
    {
        Audio_Quit();
        unsetenv("QF_AUDIO_DEVICE");
    }

    // A fixed buffer of `samples` signed 16-bit samples at `level`.
    static int32_t LevelBuffer(int32_t samples, int16_t level)
    {
        const int32_t index = Buffer_Create(samples * 2, buffer_fixed, 1);
        const std::vector<int16_t> pcm(static_cast<size_t>(samples), level);
        Buffer_WriteArray(index, reinterpret_cast<const uint8_t*>(pcm.data()), samples * 2);
        return index;
    }
    // Rewrites the buffer with silence and then shrinks it, so that its old block is freed.
    static void SilenceAndShrink(int32_t index)
    {
        IBuffer* buffer = Buffer_Data(index);
        std::fill(buffer->m_data, buffer->m_data + buffer->m_size, uint8_t{0});
        buffer->Resize(2);
    }
    // The loudest sample of `frames` stereo frames rendered now.
    static float RenderPeak(int frames)
    {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        kqalcRenderManual(kqalcGetContextsDevice(kqalcGetCurrentContext()), out.data(), frames);
        float peak = 0.0f;
        for (float s : out) peak = std::max(peak, std::fabs(s));
        return peak;
    }

    EngineReset m_reset;
};

} // namespace

TEST_F(AudioBufferSoundLibraryTest, ResizingTheBufferChangesNothingThatPlays)
{
    const int32_t index = LevelBuffer(48000, 16384);
    const int32_t sound = Audio_BufferSoundCreate(index, eBuffer_S16, 48000, 0, 96000, 0);
    ASSERT_EQ(sound, 100000);
    const int32_t queue = Audio_QueueCreate(eBuffer_S16, 48000, 0, true);
    ASSERT_EQ(queue, 200000);
    const int32_t queued = Audio_QueueBuffer(queue, index, 0, 9600);
    ASSERT_GT(queued, 400000);
    EXPECT_EQ(Buffer_Data(index)->m_users, 2);

    SilenceAndShrink(index);

    AudioPlayParams params = Audio_DefaultPlayParams();
    params.soundId = sound;
    const int32_t instance = Audio_SoundPlay(params);
    ASSERT_GT(instance, 400000);
    Audio_Tick();
    RenderPeak(480);
    EXPECT_GT(RenderPeak(480), 0.2f) << "the buffer sound plays the samples it was made from";
    Audio_SoundStop(instance);

    params.soundId = queue;
    ASSERT_GT(Audio_SoundPlay(params), 400000);
    Audio_Tick();
    RenderPeak(480);
    EXPECT_GT(RenderPeak(480), 0.2f) << "the queued block too";

    EXPECT_TRUE(Audio_QueueFree(queue));
    EXPECT_TRUE(Audio_BufferSoundFree(sound));
    EXPECT_EQ(Buffer_Data(index)->m_users, 0);
}
