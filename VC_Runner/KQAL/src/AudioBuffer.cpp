/*
 * Keeps one block of interleaved samples that can be reshaped in place. The sample stride is the
 * current channel count, not the capacity.
 */
#include "AudioBuffer.h"

#include "Audio_Main.h"

#include <algorithm>
#include <cstring>

AudioBuffer::~AudioBuffer()
{
    Audio_Free(m_data);
}

void AudioBuffer::Resize(int32_t channels, int32_t frames)
{
    channels = std::max(channels, 1);
    frames = std::max(frames, 1);
    // Each dimension is compared on its own: going from 2 x 100 to 1 x 150 reallocates, although
    // 200 samples would hold 150, and leaves a channel capacity of 1.
    if (m_data == nullptr || m_capacityChannels < channels || m_capacityFrames < frames)
    {
        Audio_Free(m_data);
        m_data = static_cast<float*>(Audio_Allocate(sizeof(float) * static_cast<size_t>(channels) * frames));
        if (m_data == nullptr)
        {
            m_capacityChannels = m_capacityFrames = m_channels = m_frames = 0;
            return;
        }
        m_capacityChannels = channels;
        m_capacityFrames = frames;
    }
    m_channels = channels;
    m_frames = frames;
    // Clears only the current shape, not the spare capacity behind it.
    memset(m_data, 0, sizeof(float) * static_cast<size_t>(channels) * frames);
}

float AudioBuffer::GetSample(int32_t channel, int32_t frame) const
{
    if (channel >= m_channels || frame >= m_frames) return 0.0f;
    return m_data[channel + frame * m_channels];
}

void AudioBuffer::SetSample(int32_t channel, int32_t frame, float value)
{
    if (channel >= m_channels || frame >= m_frames) return;
    m_data[channel + frame * m_channels] = value;
}
