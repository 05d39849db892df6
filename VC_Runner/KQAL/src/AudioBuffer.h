// A growable block of interleaved 32-bit float samples (channel c of frame f at c + f × channels),
// allocated through the host allocator. Resizing clears it and reallocates only when a dimension
// outgrows its capacity.
#pragma once

#include <cstdint>

class AudioBuffer
{
  public:
    AudioBuffer() = default;
    virtual ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    // Each dimension is at least 1. A failed allocation leaves a buffer of 0 channels and 0 frames.
    virtual void Resize(int32_t channels, int32_t frames);
    float* GetData() { return m_data; }
    const float* GetData() const { return m_data; }
    int32_t GetChannels() const { return m_channels; }
    int32_t GetFrames() const { return m_frames; }
    // 0 outside the buffer.
    float GetSample(int32_t channel, int32_t frame) const;
    // Ignored outside the buffer.
    void SetSample(int32_t channel, int32_t frame, float value);

  protected:
    float* m_data = nullptr;
    int32_t m_capacityChannels = 0;
    int32_t m_capacityFrames = 0;
    int32_t m_channels = 0;
    int32_t m_frames = 0;
};
