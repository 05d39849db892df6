// Vertex buffers: the bytes a script writes through a vertex format between vertex_begin and
// vertex_end, the vertex count, and the GPU side a frozen buffer draws from (its layout word,
// stride, usage flags and the holder of its GL buffer name; the GL side is the graphics core's,
// Graphics/Graphics_VertexFormat.h). The table of vertex buffers by index, creation, freezing and
// submission through the vertex batch or the GL buffer. Main thread only: the table has no lock.
#pragma once

#include <cstdint>
#include <vector>

struct VertexFormat;

constexpr uint32_t VERTEX_BUFFER_DYNAMIC = 0x2; // usage flag bit 1
// The reference type of vertex buffers ("vertex_buffer").
constexpr int32_t VERTEX_BUFFER_REF_TYPE = 0x08000002;
// The first table capacity; each growth doubles it.
constexpr int32_t VERTEX_BUFFER_TABLE_FIRST_CAPACITY = 32;
// vertex_create_buffer's capacity, and the least capacity of any vertex buffer.
constexpr uint32_t VERTEX_BUFFER_DEFAULT_CAPACITY = 32768;
constexpr uint32_t VERTEX_BUFFER_MIN_CAPACITY = 256;

struct CVertexBuffer
{
    // The vertex bytes; its size is the capacity. A frozen buffer keeps them, so that its GL buffer
    // can be made again after the device let it go.
    std::vector<uint8_t> bytes;
    // Bytes of finished vertices (the unchecked writers count the elements of the vertex being
    // written too).
    uint32_t usedBytes = 0;
    int32_t elementCounter = 0; // elements of the current vertex (unchecked writers)
    int32_t elementCount = 0;   // elements per vertex of the format being written
    uint32_t writtenMask = 0;   // element bits of the current vertex (checked writers)
    int32_t vertexCount = 0;
    bool frozen = false;
    int32_t buildingFormat = -1; // the format id between vertex_begin and vertex_end, else -1
    int32_t format = -1;         // the format id of the finished contents, -1 when none
    const VertexFormat* buildingRecord = nullptr;
    uint32_t vertexSize = 0; // the byte size of a vertex of the format being written
    // The GPU object.
    uint32_t layout = 0;
    int32_t stride = 0;
    uint32_t usageFlags = 0;
    uint32_t* glBuffer = nullptr; // holder of the GL buffer name; null when none
    uint32_t glBytes = 0;         // bytes the GL buffer holds
};

// A new vertex buffer of `capacity` zeroed bytes in the first free slot; its index.
int32_t VertexBuffer_Create(uint32_t capacity);
// The record of the slot; null for an index outside the table or an empty slot.
CVertexBuffer* VertexBuffer_Get(int32_t index);
bool VertexBuffer_Exists(int32_t index);
// Installs the checks of vertex buffer and vertex format references: the buffer or format exists.
void VertexBuffer_InstallRefValidators();
// Frees the record, its bytes and its GL buffer; the slot becomes free. False for no record.
bool VertexBuffer_Delete(int32_t index);
// Every vertex buffer freed and the table forgotten (game end, restart).
void VertexBuffer_FreeAll();
int32_t VertexBuffer_Capacity();

// Makes the GL buffer and uploads the used bytes with static usage; the buffer is frozen from then
// on. 0, or -1 (the buffer stays as it was) when no GL buffer can be made.
int32_t VertexBuffer_Freeze(CVertexBuffer* buffer);
// Draws `count` vertices (negative: all) from `first` as primitives of `type`, with `texture` (null:
// none): frozen buffers from their GL buffer (made again when the device dropped it), others
// through the vertex batch, in chunks for point, line and triangle lists. The caller has checked
// the arguments; an index outside the table raises "Vertex Submit being passed an invalid buffer
// index".
class CGLTexture;
void VertexBuffer_Submit(int32_t index, int32_t type, CGLTexture* texture, int32_t first, int32_t count);
// The batch allocations a submission of `count` vertices of `vertexSize` bytes makes: one when it
// fits the batch limits (fewer than 16,384 vertices and 589,824 bytes), else, for point, line and
// triangle lists, chunks of min(589,824 / size, 16,384) vertices cut to whole primitives; none
// for a strip or fan that does not fit.
std::vector<int32_t> VertexBuffer_SubmitChunks(int32_t type, int32_t vertexSize, int32_t count);
// Deletes every vertex buffer's GL buffer (the device tears down); frozen buffers stay frozen and
// get a new GL buffer at their next submit.
void VertexBuffer_ReleaseAllGL();

// The block grows, when fewer than `need` bytes are left after the used bytes, to capacity +
// capacity / 2 + the vertex size (and at least to hold `need` more). False (with a script error)
// when the block would pass 4 GiB.
bool VertexBuffer_Reserve(CVertexBuffer* buffer, uint32_t need);

// IBuffer::CopyMemory's copy on plain memory: `count` bytes (negative: the source length) from
// `sourceOffset` to `destOffset`, offsets wrapped (when that side wraps) or clamped, the copy cut at
// the end of a side that does not wrap. The destination position after the last byte; -1 for null
// pointers or lengths below 1.
int64_t Memory_CopyWrapped(uint8_t* destination, int64_t destLength, const uint8_t* source,
                           int64_t sourceLength, int64_t sourceOffset, int64_t count, int64_t destOffset,
                           bool destWraps, bool sourceWraps);
