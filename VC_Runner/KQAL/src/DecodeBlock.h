// A block of decoded 16-bit PCM on its way from a decoder to a device buffer, with the markers
// that say which stream position starts where inside it, and the device-format table.
#pragma once

#include <cstdint>
#include <vector>

struct DecodeMarker
{
    uint64_t byteOffset;
    int64_t position; // frames
};

// The device format for (channels, bytes per sample), -1 when there is none.
int32_t LookupBufferFormat(int32_t channels, int32_t bytesPerSample);

struct DecodeBlock
{
    uint8_t* data = nullptr; // not owned
    uint64_t capacity = 0;
    uint64_t filled = 0;
    std::vector<DecodeMarker> markers;
    int32_t buffer = -1;
    int32_t rate = 0;
    int32_t format = -1;

    void Clear()
    {
        filled = 0;
        markers.clear();
    }
    uint64_t Room() const { return capacity - filled; }
    void Advance(uint64_t n) { filled += n; }
    void AddMarker(uint64_t offset, int64_t position) { markers.push_back({offset, position}); }
    // Stores the rate and looks the format up; a miss stores -1 and logs.
    void SetFormat(int32_t sampleRate, int32_t channels, int32_t bytesPerSample);
};
