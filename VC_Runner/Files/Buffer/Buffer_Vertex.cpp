/*
 * Keeps vertex records in a table and turns ranges of their vertices into draws. A record's index
 * is its handle, and creation reuses the lowest empty slot, so an index kept after deletion may
 * later name another record. Submission cuts the asked range to what the record holds, then takes
 * one of two paths: a frozen record draws from its GL buffer, and any other is copied into the
 * vertex batch. Freezing reads the finished format and used bytes, so the contents must be
 * complete by then. The wrapping memory copy shares no state with the table.
 */
#include "Buffer/Buffer_Vertex.h"

#include <algorithm>
#include <cstring>

#include "Code/Code_Error.h"
#include "Code/Code_RefValid.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Platform/ConsoleOutput.h"

namespace
{
struct VertexBufferTable
{
    std::vector<CVertexBuffer*> slots;
};
VertexBufferTable g_vertexBufferTable;

// Submit has already made sure that n and the vertex size are at least 1 and that the range lies
// inside the bytes, so nothing is checked again here.
void VertexBufferDrawBatched(CVertexBuffer* buffer, const VertexFormat* format, int32_t type,
                             CGLTexture* texture, int32_t first, int32_t n)
{
    const std::vector<int32_t> chunks = VertexBuffer_SubmitChunks(type, format->byteSize, n);
    if (chunks.empty())
    {
        g_ConsoleOutput.Output("vertex_submit()::size exceeds maximum allowable size\n");
        return;
    }
    const int64_t size = format->byteSize;
    const uint8_t* source = buffer->bytes.data() + static_cast<int64_t>(first) * size;
    for (const int32_t piece : chunks)
    {
        // Each piece is filled before the next allocation is asked for. When an allocation fails,
        // the pieces already placed stay in the batch and the rest is dropped.
        void* out = GR_Batch_AllocVerts(type, texture, format->id, piece);
        if (out == nullptr) return;
        std::memcpy(out, source, static_cast<size_t>(piece * size));
        source += piece * size;
    }
}
} // namespace

int32_t VertexBuffer_Create(uint32_t capacity)
{
    std::vector<CVertexBuffer*>& slots = g_vertexBufferTable.slots;
    auto* buffer = new CVertexBuffer;
    buffer->bytes.assign(capacity, 0);
    auto free = std::find(slots.begin(), slots.end(), nullptr);
    if (free != slots.end())
    {
        *free = buffer;
        return static_cast<int32_t>(free - slots.begin());
    }
    // No slot is free, so the old size is the first new index: a full table of 32 grows to 64 and
    // gives 32, an empty one grows to 32 and gives 0.
    const size_t index = slots.size();
    slots.resize(slots.empty() ? VERTEX_BUFFER_TABLE_FIRST_CAPACITY : slots.size() * 2, nullptr);
    slots[index] = buffer;
    return static_cast<int32_t>(index);
}

CVertexBuffer* VertexBuffer_Get(int32_t index)
{
    const std::vector<CVertexBuffer*>& slots = g_vertexBufferTable.slots;
    if (index < 0 || static_cast<size_t>(index) >= slots.size()) return nullptr;
    return slots[static_cast<size_t>(index)];
}

bool VertexBuffer_Exists(int32_t index)
{
    return VertexBuffer_Get(index) != nullptr;
}

bool VertexBuffer_Delete(int32_t index)
{
    CVertexBuffer* buffer = VertexBuffer_Get(index);
    if (buffer == nullptr) return false;
    // The GL side goes first because it is reached through the record, which the next line frees.
    VertexBuffer_DeleteGL(buffer);
    delete buffer;
    g_vertexBufferTable.slots[static_cast<size_t>(index)] = nullptr;
    return true;
}

void VertexBuffer_FreeAll()
{
    for (size_t i = 0; i < g_vertexBufferTable.slots.size(); ++i)
        VertexBuffer_Delete(static_cast<int32_t>(i));
    g_vertexBufferTable.slots.clear();
}

int32_t VertexBuffer_Capacity()
{
    return static_cast<int32_t>(g_vertexBufferTable.slots.size());
}

bool VertexBuffer_Reserve(CVertexBuffer* buffer, uint32_t need)
{
    const uint64_t capacity = buffer->bytes.size();
    // The sum is taken in 64 bits so that it cannot wrap. With capacity 256, 250 bytes used, a
    // vertex size of 20 and a need of 20, 270 bytes are wanted and 256 + 128 + 20 = 404 are made.
    const uint64_t wanted = static_cast<uint64_t>(buffer->usedBytes) + need;
    if (capacity >= wanted) return true;
    const uint64_t grown = std::max<uint64_t>(capacity + capacity / 2 + buffer->vertexSize, wanted);
    if (grown > UINT32_MAX)
    {
        KQErrorText("VERTEX BUILDER: vertex buffer cannot grow past 4 GiB");
        return false;
    }
    // Growing may move the bytes, so a pointer into them taken before this call must be fetched
    // again.
    buffer->bytes.resize(static_cast<size_t>(grown), 0);
    return true;
}

int32_t VertexBuffer_Freeze(CVertexBuffer* buffer)
{
    if (buffer == nullptr) return -1;
    if (!VertexBuffer_InitGL(buffer, static_cast<uint32_t>(buffer->format), buffer->usedBytes, 0))
    {
        VertexBuffer_DeleteGL(buffer);
        return -1;
    }
    VertexBuffer_UploadGL(buffer, buffer->bytes.data(), buffer->usedBytes);
    // Set only after the upload, so a failed attempt does not mark the buffer frozen. The bytes
    // are kept for a later call from VertexBuffer_Submit.
    buffer->frozen = true;
    return 0;
}

void VertexBuffer_Submit(int32_t index, int32_t type, CGLTexture* texture, int32_t first, int32_t count)
{
    CVertexBuffer* buffer = VertexBuffer_Get(index);
    if (buffer == nullptr)
    {
        KQError("Vertex Submit being passed an invalid buffer index");
        return;
    }
    if (first < 0 || type < 1 || type > 6) return;
    // With 100 vertices and first 90, a count of -1 or 20 both come to 10. With first 120 the
    // result is negative and nothing is drawn.
    int64_t n = count < 0 ? buffer->vertexCount - static_cast<int64_t>(first) : count;
    if (static_cast<int64_t>(first) + n > buffer->vertexCount)
        n = buffer->vertexCount - static_cast<int64_t>(first);
    if (n < 1) return;
    const VertexFormat* format = VertexFormat_Get(static_cast<uint32_t>(buffer->format));
    if (format == nullptr || format->byteSize <= 0)
    {
        KQError("vertex_submit: vertex format invalid");
        return;
    }
    // Never past the bytes held, whatever the unchecked writers counted.
    n = std::min<int64_t>(n, static_cast<int64_t>(buffer->bytes.size()) / format->byteSize - first);
    if (n < 1) return;
    if (buffer->frozen)
    {
        if (!VertexBuffer_HasGL(buffer) && VertexBuffer_Freeze(buffer) != 0) return;
        // Vertices already waiting in the batch must be drawn before this direct draw, or the
        // drawing order would change.
        GR_Batch_Flush();
        // The byte offset fits 32 bits because the range was cut to the bytes held.
        GR_VertexBuffer_Draw(type, static_cast<int32_t>(n), static_cast<uint32_t>(first) * format->byteSize,
                             format->id, texture, buffer);
        return;
    }
    VertexBufferDrawBatched(buffer, format, type, texture, first, static_cast<int32_t>(n));
}

std::vector<int32_t> VertexBuffer_SubmitChunks(int32_t type, int32_t vertexSize, int32_t count)
{
    std::vector<int32_t> chunks;
    if (count < 1 || vertexSize < 1) return chunks;
    if (static_cast<int64_t>(count) * vertexSize < BATCH_MAX_BYTES && count < BATCH_MAX_VERTS)
    {
        chunks.push_back(count);
        return chunks;
    }
    // Strips and fans share vertices between neighbouring primitives, so they cannot be cut into
    // independent pieces.
    if (type != 1 && type != 2 && type != 4) return chunks;
    // For 24-byte vertices the vertex limit of 16,384 decides, and triangles bring it down to
    // 16,383. 40,000 vertices then give 16,383, 16,383 and 7,234.
    int32_t chunk = std::min(BATCH_MAX_BYTES / vertexSize, BATCH_MAX_VERTS);
    if (type == 2) chunk -= chunk % 2;
    if (type == 4) chunk -= chunk % 3;
    // Not even one primitive fits; a chunk of 0 would also keep the loop below from ending.
    if (chunk < 1) return chunks;
    for (int32_t done = 0; done < count; done += chunk)
        chunks.push_back(std::min(chunk, count - done));
    return chunks;
}

void VertexBuffer_ReleaseAllGL()
{
    VertexBuffer_FreeAllGL();
}

int64_t Memory_CopyWrapped(uint8_t* destination, int64_t destLength, const uint8_t* source,
                           int64_t sourceLength, int64_t sourceOffset, int64_t count, int64_t destOffset,
                           bool destWraps, bool sourceWraps)
{
    if (destination == nullptr || source == nullptr || destLength < 1 || sourceLength < 1) return -1;
    int64_t n = count < 0 ? sourceLength : count;
    int64_t s = sourceOffset;
    // Adding the length after the first remainder brings negative offsets into range: -3 in 10
    // bytes becomes 7.
    if (sourceWraps)
        s = ((s % sourceLength) + sourceLength) % sourceLength;
    else
    {
        s = std::clamp<int64_t>(s, 0, sourceLength - 1);
        n = std::min<int64_t>(n, sourceLength - s);
    }
    int64_t d = std::max<int64_t>(destOffset, 0);
    if (destWraps)
        d %= destLength;
    else
    {
        if (d >= destLength) return -1;
        n = std::min<int64_t>(n, destLength - d);
    }
    while (n > 0)
    {
        // Each piece stops at the nearer end of a wrapping side. Copying 10 bytes from a wrapping
        // source of 4 to offset 8 of a wrapping destination of 10 takes pieces of 2, 2, 4 and 2,
        // and returns 8.
        int64_t piece = std::min<int64_t>(n, destLength - d);
        if (sourceWraps) piece = std::min<int64_t>(piece, sourceLength - s);
        std::memmove(destination + d, source + s, static_cast<size_t>(piece));
        n -= piece;
        d += piece;
        s += piece;
        if (d >= destLength && destWraps) d = 0;
        if (sourceWraps && s >= sourceLength) s = 0;
        if (d >= destLength) break;
    }
    return d;
}

void VertexBuffer_InstallRefValidators()
{
    Ref_SetValidator(REF_GROUP_VERTEX_BUFFER, [](int32_t, int32_t index) { return VertexBuffer_Exists(index); });
    // The sign is tested before the cast, which would turn a negative index into a large unsigned
    // one.
    Ref_SetValidator(REF_GROUP_VERTEX_FORMAT, [](int32_t, int32_t index)
                     { return index >= 0 && VertexFormat_Get(static_cast<uint32_t>(index)) != nullptr; });
}
