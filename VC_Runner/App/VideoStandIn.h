// The video stand-in's file format, one definition for the player that reads it and the content
// generator that writes the splash clips: the 8 bytes "FAKEVID1", then the picture's width, height
// and frame count as little-endian 32-bit integers. A clip plays at 30 frames a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

inline constexpr char VIDEO_STANDIN_MAGIC[8] = {'F', 'A', 'K', 'E', 'V', 'I', 'D', '1'};
inline constexpr size_t VIDEO_STANDIN_HEADER_SIZE = 20;
inline constexpr double VIDEO_STANDIN_FRAMES_PER_SECOND = 30;
// The largest side and frame count a header may give; a header beyond them is no stand-in clip.
inline constexpr int32_t VIDEO_STANDIN_MAX_SIDE = 4096;
inline constexpr int32_t VIDEO_STANDIN_MAX_FRAMES = 30 * 60 * 10;

struct VideoStandInHeader
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t frames = 0;
};

// The file's bytes for a header.
inline std::vector<uint8_t> VideoStandIn_Write(const VideoStandInHeader& header)
{
    std::vector<uint8_t> bytes(VIDEO_STANDIN_MAGIC, VIDEO_STANDIN_MAGIC + sizeof(VIDEO_STANDIN_MAGIC));
    for (int32_t value : {header.width, header.height, header.frames})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>((static_cast<uint32_t>(value) >> shift) & 0xFF));
    return bytes;
}

// Reads a header from the first `size` bytes of a file: false (and `out` untouched) when they are
// too few, do not start with the magic, or give a side or frame count outside 1 .. the maximum.
inline bool VideoStandIn_Read(const uint8_t* data, size_t size, VideoStandInHeader* out)
{
    if (data == nullptr || size < VIDEO_STANDIN_HEADER_SIZE) return false;
    if (std::memcmp(data, VIDEO_STANDIN_MAGIC, sizeof(VIDEO_STANDIN_MAGIC)) != 0) return false;
    int32_t values[3];
    for (int i = 0; i < 3; ++i)
    {
        const uint8_t* p = data + sizeof(VIDEO_STANDIN_MAGIC) + 4 * i;
        values[i] = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
    }
    if (values[0] < 1 || values[0] > VIDEO_STANDIN_MAX_SIDE || values[1] < 1 || values[1] > VIDEO_STANDIN_MAX_SIDE ||
        values[2] < 1 || values[2] > VIDEO_STANDIN_MAX_FRAMES)
        return false;
    *out = VideoStandInHeader{values[0], values[1], values[2]};
    return true;
}
