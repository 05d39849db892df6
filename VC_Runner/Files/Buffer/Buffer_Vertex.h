// The vertex buffer record: the bytes a script writes through a vertex format, the vertex count,
// and the GPU side a frozen buffer keeps (its layout word, stride, usage flags and the holder of
// its GL buffer name). The GL side is the graphics core's (Graphics/Graphics_VertexFormat.h).
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t VERTEX_BUFFER_DYNAMIC = 0x2; // usage flag bit 1

struct CVertexBuffer
{
    std::vector<uint8_t> bytes; // what the script wrote
    int32_t vertexCount = 0;
    bool frozen = false;
    // The GPU object.
    uint32_t layout = 0;
    int32_t stride = 0;
    uint32_t usageFlags = 0;
    uint32_t* glBuffer = nullptr; // holder of the GL buffer name; null when none
    uint32_t glBytes = 0;         // bytes the GL buffer holds
};
