#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"

#include "Graphics/Graphics_VertexFormat.h"

#include <cstring>
#include <vector>

#include "Graphics_API/CommonOpenGL/Graphics_DefaultShaders.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
// The buffer's first size: a frame of sprites fits before it ever needs to grow.
constexpr uint32_t kBatchFirstBytes = 65536;
// The index list's first size, in indices: the quads of the first buffer.
constexpr int32_t kBatchFirstIndices = 8192;
constexpr int32_t kBatchTriangleList = 4;

struct BatchState
{
    int32_t type = -1;
    CGLTexture* texture = nullptr;
    uint32_t layout = 0;
    int32_t stride = 24;
    int32_t count = 0;
    int32_t join = 0;
    uint8_t* buffer = nullptr;
    uint32_t bytes = 0;
    int32_t capacity = 0;
    bool flushing = false;
    GRBatchStats stats;
    // Four floats per vertex while the current shader takes a uniform per vertex: its value when
    // the vertex was reserved.
    std::vector<float> perDraw;
    size_t perDrawFilled = 0;
    // Once a quad joins the triangle list: its triangles by vertex index, `indexCount` of them.
    uint16_t* indices = nullptr;
    int32_t indexCount = 0;
    int32_t indexCapacity = 0;
    bool indexed = false;
};
BatchState g_batch;

uint32_t BatchNextPowerOfTwo(uint64_t n)
{
    uint64_t size = 1;
    while (size < n)
        size <<= 1;
    return static_cast<uint32_t>(size);
}

void BatchGrow(uint64_t bytes)
{
    BatchState& b = g_batch;
    if (bytes <= b.bytes) return;
    const uint32_t size = BatchNextPowerOfTwo(bytes < kBatchFirstBytes ? kBatchFirstBytes : bytes);
    b.buffer = static_cast<uint8_t*>(
        MemoryManager::Reallocate(b.buffer, size, "../Files/Instance/../Base/../../Platform/MemoryManager.h", 0));
    b.bytes = size;
    b.capacity = static_cast<int32_t>(size / static_cast<uint32_t>(b.stride));
    ++b.stats.bufferGrowths;
    b.stats.bufferBytes = size;
}

void BatchGrowIndices(int32_t count)
{
    BatchState& b = g_batch;
    if (count <= b.indexCapacity) return;
    const uint32_t size = BatchNextPowerOfTwo(static_cast<uint64_t>(count < kBatchFirstIndices ? kBatchFirstIndices : count));
    b.indices = static_cast<uint16_t*>(
        MemoryManager::Reallocate(b.indices, size * sizeof(uint16_t), __FILE__, __LINE__));
    b.indexCapacity = static_cast<int32_t>(size);
}

// Indices in order for the `count` vertices from `first` (triangles of a list drawn by index).
void BatchIndexInOrder(int32_t first, int32_t count)
{
    BatchState& b = g_batch;
    BatchGrowIndices(b.indexCount + count);
    for (int32_t k = 0; k < count; ++k)
        b.indices[b.indexCount + k] = static_cast<uint16_t>(first + k);
    b.indexCount += count;
}

// The two triangles of each of `quads` quads from vertex `first`; the list's vertices before them
// are indexed in order when it was drawn in order so far.
void BatchIndexQuads(int32_t first, int32_t quads, const uint8_t corners[6])
{
    BatchState& b = g_batch;
    if (!b.indexed)
    {
        b.indexed = true;
        b.indexCount = 0;
        BatchIndexInOrder(0, first);
    }
    BatchGrowIndices(b.indexCount + quads * 6);
    uint16_t* out = b.indices + b.indexCount;
    for (int32_t q = 0; q < quads; ++q, out += 6)
    {
        const int32_t corner = first + q * 4;
        for (int32_t k = 0; k < 6; ++k)
            out[k] = static_cast<uint16_t>(corner + corners[k]);
    }
    b.indexCount += quads * 6;
}

void BatchCopyVertex(int32_t to, int32_t from)
{
    const size_t stride = static_cast<size_t>(g_batch.stride);
    std::memcpy(g_batch.buffer + static_cast<size_t>(to) * stride, g_batch.buffer + static_cast<size_t>(from) * stride,
                stride);
}

// The degenerate triangles that join the previous strip to the new one.
void BatchCompleteJoin()
{
    BatchState& b = g_batch;
    const int32_t j = b.join;
    if (j == 0) return;
    b.join = 0;
    if (j + 3 >= b.count + (j % 2 == 0 ? 1 : 0)) return; // the new strip was given back unwritten
    BatchCopyVertex(j, j - 1);
    if (j % 2 == 0)
        BatchCopyVertex(j + 1, j + 2);
    else
    {
        BatchCopyVertex(j + 1, j + 3);
        BatchCopyVertex(j + 2, j + 3);
    }
}

// A reservation of `count` vertices; with `corners`, quads of four vertices each, drawn by index.
void* BatchReserve(int32_t type, CGLTexture* texture, uint32_t layout, int32_t count, const uint8_t* corners)
{
    BatchState& b = g_batch;
    if (count < 0) count = 0;
    const bool full = b.count + count > b.capacity - 3;
    const bool indexFull = (corners != nullptr || (b.indexed && type == kBatchTriangleList)) &&
                           b.count + count > BATCH_MAX_INDEXED_VERTS;
    if (type != b.type || texture != b.texture || layout != b.layout || type == 3 || type == 6 || full ||
        indexFull || g_RenderStateManager.AnyDirty() || Shader_IsChangePending() || ShaderManager_IsChangePending())
    {
        const int32_t previous = b.count;
        GR_Batch_Flush();
        b.type = type;
        b.texture = texture;
        if (layout != b.layout || b.stride <= 0)
        {
            b.layout = layout;
            b.stride = GR_Batch_GetStride(layout);
            b.capacity = b.bytes / static_cast<uint32_t>(b.stride);
        }
        if (full)
        {
            const int64_t hint = previous + count <= BATCH_MAX_VERTS ? previous + count : count;
            BatchGrow(static_cast<uint64_t>(hint + 3) * static_cast<uint64_t>(b.stride));
        }
    }
    if (type == 5)
    {
        BatchCompleteJoin();
        if (b.count > 0)
        {
            b.join = b.count;
            const int32_t joining = (b.count & 1) != 0 ? 3 : 2;
            BatchGrow(static_cast<uint64_t>(b.count + joining + count) * static_cast<uint64_t>(b.stride));
            b.count += joining;
        }
    }
    BatchGrow(static_cast<uint64_t>(b.count + count) * static_cast<uint64_t>(b.stride));
    void* first = b.buffer + static_cast<size_t>(b.count) * static_cast<size_t>(b.stride);
    if (corners != nullptr)
        BatchIndexQuads(b.count, count / 4, corners);
    else if (b.indexed)
        BatchIndexInOrder(b.count, count);
    b.count += count;
    if (const float* value = Shader_GetPerDrawValue())
    {
        // From the first vertex not yet given a value (the strip join's too), up to the end.
        const size_t filled = b.perDrawFilled;
        if (b.perDraw.size() < static_cast<size_t>(b.count) * 4)
            b.perDraw.resize(static_cast<size_t>(b.count) * 4);
        for (size_t k = filled; k < static_cast<size_t>(b.count); ++k)
            std::memcpy(&b.perDraw[k * 4], value, sizeof(float) * 4);
        b.perDrawFilled = static_cast<size_t>(b.count);
    }
    return first;
}
} // namespace

int32_t GR_Batch_GetStride(uint32_t layout)
{
    return VertexFormat_Stride(layout);
}

void* GR_Batch_AllocVerts(int32_t type, CGLTexture* texture, uint32_t layout, int32_t count)
{
    return BatchReserve(type, texture, layout, count, nullptr);
}

void* GR_Batch_AllocQuads(CGLTexture* texture, uint32_t layout, int32_t quads, const uint8_t corners[6])
{
    return BatchReserve(kBatchTriangleList, texture, layout, quads < 0 ? 0 : quads * 4, corners);
}

void GR_Batch_ReleaseVerts(int32_t count)
{
    BatchState& b = g_batch;
    b.count -= count;
    if (b.count < 0) b.count = 0;
    if (b.indexed) b.indexCount = b.indexCount > count ? b.indexCount - count : 0;
    if (b.perDrawFilled > static_cast<size_t>(b.count)) b.perDrawFilled = static_cast<size_t>(b.count);
}

void GR_Batch_ReleaseQuads(int32_t quads)
{
    BatchState& b = g_batch;
    b.count -= quads * 4;
    if (b.count < 0) b.count = 0;
    b.indexCount = b.indexCount > quads * 6 ? b.indexCount - quads * 6 : 0;
    if (b.perDrawFilled > static_cast<size_t>(b.count)) b.perDrawFilled = static_cast<size_t>(b.count);
}

namespace
{
// The draw of a flush with vertices reserved on a ready device: the texture bound, the batch drawn
// and counted. Out of the flush's own body, so that a flush with nothing to draw (one per state
// change) keeps no registers.
[[gnu::noinline]] void BatchDraw()
{
    BatchState& b = g_batch;
    const int32_t drawn = GR_Batch_GetPendingCount();
    if (drawn > b.stats.largestBatch) b.stats.largestBatch = drawn;
    BatchCompleteJoin();
    const int32_t stage = Shader_GetCurrent() != nullptr ? Shader_GetBaseTextureStage() : 0;
    if (stage >= 0) SetTexture(stage, b.texture);
    if (b.count > 0)
    {
        if (b.type == 1 || b.type >= 4) b.stats.primitiveVertices += drawn;
        const bool perDraw = Shader_GetPerDrawValue() != nullptr && b.perDrawFilled >= static_cast<size_t>(b.count);
        GR_Batch_SetPerDrawStream(perDraw ? b.perDraw.data() : nullptr);
        if (b.indexed)
            GR_Batch_DrawIndexed(b.type, b.indexCount, b.indices, b.buffer, b.layout);
        else
            GR_Batch_DrawArrays(b.type, b.count, 0, b.buffer, b.layout);
        GR_Batch_SetPerDrawStream(nullptr);
    }
    ++b.stats.batches;
}
} // namespace

void GR_Batch_Flush()
{
    BatchState& b = g_batch;
    // A flush reached from inside a flush (a uniform setter, a texture upload) has nothing to add.
    if (b.flushing) return;
    b.flushing = true;
    if (b.type != -1 && GR_IsDeviceReady()) BatchDraw();
    b.type = -1;
    b.count = 0;
    b.join = 0;
    b.perDrawFilled = 0;
    b.indexed = false;
    b.indexCount = 0;
    if (GR_IsDeviceReady())
    {
        g_RenderStateManager.FlushOnReadyDevice();
        if (g_GraphicsApi == 1) ShaderManager_Apply();
    }
    b.flushing = false;
}

void GR_Batch_FlushIfUsing(const CGLTexture* texture)
{
    if (texture != nullptr && g_batch.type != -1 && g_batch.texture == texture) GR_Batch_Flush();
    // An empty batch may still name it: the next reservation must not match a new texture at the
    // same address.
    if (g_batch.texture == texture) g_batch.texture = nullptr;
}

void GR_Batch_Reset()
{
    g_batch.type = -1;
    g_batch.count = 0;
    g_batch.join = 0;
    g_batch.perDrawFilled = 0;
    g_batch.indexed = false;
    g_batch.indexCount = 0;
    g_batch.stats.primitiveVertices = 0;
    g_batch.stats.batches = 0;
}

int32_t GR_Batch_GetMaxVerts()
{
    return BATCH_MAX_VERTS;
}

int32_t GR_Batch_GetMaxBytes()
{
    return BATCH_MAX_BYTES;
}

const GRBatchStats& GR_Batch_GetStats()
{
    return g_batch.stats;
}

int32_t GR_Batch_GetPendingCount()
{
    return g_batch.indexed ? g_batch.indexCount : g_batch.count;
}

const void* GR_Batch_GetPendingVertices()
{
    return g_batch.buffer;
}

const uint16_t* GR_Batch_GetPendingIndices()
{
    return g_batch.indexed ? g_batch.indices : nullptr;
}

int32_t GR_Batch_GetType()
{
    return g_batch.type;
}
