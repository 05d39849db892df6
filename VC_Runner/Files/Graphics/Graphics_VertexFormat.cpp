/*
 * Registers vertex formats in buckets by id and manages the GL buffer objects that vertex buffers
 * draw from. A format is assembled through begin, add and end; ending it derives its GL attributes
 * and hands it to a bucket, which owns it from then on. Lookups pass through a one-entry cache
 * that remembers misses too, so registering and deleting both drop a matching entry. Drawing
 * resolves a layout word to a stride by such a lookup, then cuts the count to the bytes last
 * uploaded. All of this shares one global registry without a lock.
 */
#include "Graphics/Graphics_VertexFormat.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "Buffer/Buffer_Vertex.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_DefaultShaders.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/ConsoleOutput.h"
#include "host/GLTable.h"

using host::g_GL;

namespace
{
// Must stay a power of two, since a bucket is picked by masking with the count minus 1: id
// 0x1000085 lands in bucket 5.
constexpr uint32_t kVertexFormatBuckets = 128;

struct VertexFormatRegistry
{
    std::vector<VertexFormat*> buckets[kVertexFormatBuckets];
    // The result of the last lookup, null for a miss; it means something only while cacheValid is
    // set.
    VertexFormat* cached = nullptr;
    uint32_t cachedId = 0;
    bool cacheValid = false;
    uint32_t counter = 0;
    // Under construction.
    VertexFormat* building = nullptr;
    // Doubles with each element (1, 2, 4 ...) and becomes 0 once the 32nd has shifted the bit out,
    // which is how VertexFormat_Add knows that the format is full.
    uint32_t nextSlotBit = 0;
    // Vertex buffers that hold a GL buffer.
    std::unordered_set<CVertexBuffer*> withGL;
};
VertexFormatRegistry g_vertexFormats;

// The caller must already have taken the format out of its bucket and the cache, as neither is
// touched here.
void VertexFormatFree(VertexFormat* format)
{
    VertexFormat_FreeAttribs(format);
    delete[] format->elements;
    delete format;
}

bool VertexBuffersSupported()
{
    return GR_GetCapabilities().vertexBuffers && g_GL.GenBuffers != nullptr;
}
} // namespace

VertexFormat* VertexFormat_Current()
{
    return g_vertexFormats.building;
}

bool VertexFormat_Begin()
{
    if (g_vertexFormats.building != nullptr) return false;
    g_vertexFormats.building = new VertexFormat;
    g_vertexFormats.nextSlotBit = 1;
    return true;
}

bool VertexFormat_Add(int32_t type, int32_t usage)
{
    VertexFormatRegistry& r = g_vertexFormats;
    if (r.building == nullptr || r.nextSlotBit == 0) return false;
    VertexFormat_AddElement(r.building, type, usage, r.nextSlotBit);
    r.nextSlotBit <<= 1;
    return true;
}

uint32_t VertexFormat_End()
{
    VertexFormatRegistry& r = g_vertexFormats;
    VertexFormat* format = r.building;
    if (format == nullptr) return 0;
    r.building = nullptr;
    // The added bit tells a registered id from a plain layout word: counter 5 gives 0x1000005.
    format->id = r.counter++ | VERTEX_FORMAT_ID_BIT;
    VertexFormat_BuildAttribs(format);
    r.buckets[format->id & (kVertexFormatBuckets - 1)].push_back(format);
    // A lookup of this id before it existed may have cached a miss, which would otherwise go on
    // hiding the new format.
    if (r.cacheValid && r.cachedId == format->id) r.cacheValid = false;
    return format->id;
}

// The new element starts where the format ended so far: a FLOAT3 followed by a COLOUR gets offsets
// 0 and 12, and the byte size becomes 16. The attributes are not updated, so
// VertexFormat_BuildAttribs has to run after the last element.
void VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t slotBit)
{
    VertexElement* grown = new VertexElement[static_cast<size_t>(format->elementCount) + 1];
    if (format->elementCount > 0)
        std::memcpy(grown, format->elements, sizeof(VertexElement) * static_cast<size_t>(format->elementCount));
    grown[format->elementCount] = {format->byteSize, type, usage, slotBit};
    delete[] format->elements;
    format->elements = grown;
    ++format->elementCount;
    format->byteSize += VertexFormat_TypeSize(type);
    format->slotBits |= slotBit;
    // A usage outside 0..31 is still stored in the element but gets no mask bit, because a shift
    // that wide is undefined.
    if (usage >= 0 && usage < 32) format->usageMask |= 1u << usage;
}

void VertexFormat_BuildAttribs(VertexFormat* format)
{
    if (format == nullptr) return;
    VertexFormat_FreeAttribs(format);
    format->attribs = new VertexAttrib[static_cast<size_t>(format->elementCount) + 1];
    for (int32_t i = 0; i < format->elementCount; ++i)
    {
        const VertexElement& e = format->elements[i];
        VertexAttrib& a = format->attribs[i];
        // Both packed types are read as four unsigned bytes; only the colour is normalised, so a
        // byte of 255 arrives as 1.0 there and as 255 for UBYTE4.
        const bool bytes = e.type == VERTEX_TYPE_COLOUR || e.type == VERTEX_TYPE_UBYTE4;
        a.glType = bytes ? GL_UNSIGNED_BYTE : GL_FLOAT;
        a.components = bytes ? 4 : e.type >= 1 && e.type <= 4 ? e.type : 0;
        a.normalised = e.type == VERTEX_TYPE_COLOUR;
        a.usageIndex = 0;
        // Counts the earlier elements of the same usage: position, texcoord, texcoord get the
        // indices 0, 0, 1.
        for (int32_t k = 0; k < i; ++k)
            if (format->elements[k].usage == e.usage) ++a.usageIndex;
    }
}

void VertexFormat_FreeAttribs(VertexFormat* format)
{
    if (format == nullptr) return;
    delete[] format->attribs;
    format->attribs = nullptr;
}

VertexFormat* VertexFormat_Get(uint32_t id)
{
    VertexFormatRegistry& r = g_vertexFormats;
    if (r.cacheValid && r.cachedId == id) return r.cached;
    VertexFormat* found = nullptr;
    for (VertexFormat* format : r.buckets[id & (kVertexFormatBuckets - 1)])
        if (format->id == id)
        {
            found = format;
            break;
        }
    // A miss is cached as null as well, so repeated lookups of an unknown id skip the bucket
    // search.
    r.cached = found;
    r.cachedId = id;
    r.cacheValid = true;
    return found;
}

void VertexFormat_Delete(VertexFormat* format)
{
    if (format == nullptr) return;
    VertexFormatRegistry& r = g_vertexFormats;
    // Without this the next lookup of the id would return the freed format.
    if (r.cacheValid && r.cachedId == format->id) r.cacheValid = false;
    std::vector<VertexFormat*>& bucket = r.buckets[format->id & (kVertexFormatBuckets - 1)];
    for (size_t i = 0; i < bucket.size(); ++i)
        if (bucket[i] == format)
        {
            bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    VertexFormatFree(format);
}

void VertexFormat_FreeAll()
{
    // Queued vertices go out while the formats still exist.
    GR_Batch_Flush();
    VertexFormatRegistry& r = g_vertexFormats;
    for (std::vector<VertexFormat*>& bucket : r.buckets)
    {
        for (VertexFormat* format : bucket)
            VertexFormatFree(format);
        bucket.clear();
    }
    // A format begun but never ended is in no bucket, so it is freed on its own.
    if (r.building != nullptr) VertexFormatFree(r.building);
    r.building = nullptr;
    r.cacheValid = false;
    r.cached = nullptr;
}

// Setting the counter back while formats are still registered can give an id twice;
// VertexFormat_Get then finds the older one, which comes first in the bucket.
void VertexFormat_SetNextCounter(uint32_t counter)
{
    g_vertexFormats.counter = counter;
}

// Compares the layout and leaves the ids out; the order of the elements counts, and null equals
// nothing, not even another null.
bool VertexFormat_Equal(const VertexFormat* a, const VertexFormat* b)
{
    if (a == nullptr || b == nullptr || a->elementCount != b->elementCount) return false;
    for (int32_t i = 0; i < a->elementCount; ++i)
    {
        const VertexElement& x = a->elements[i];
        const VertexElement& y = b->elements[i];
        if (x.offset != y.offset || x.type != y.type || x.usage != y.usage || x.slotBit != y.slotBit) return false;
    }
    return true;
}

int32_t VertexFormat_ElementWordSize(int32_t type)
{
    return type >= 1 && type <= 6 ? 4 : 0;
}

int32_t VertexFormat_TypeSize(int32_t type)
{
    return 4 * VertexFormat_TypeWords(type);
}

int32_t VertexFormat_TypeWords(int32_t type)
{
    return type >= 1 && type <= 4 ? type : type == 5 || type == 6 ? 1 : 0;
}

// The fallback of 1 also covers a registered format without elements, and being non-zero it lets
// GR_VertexBuffer_Draw divide by the result.
int32_t VertexFormat_Stride(uint32_t layout)
{
    if ((layout & VERTEX_FORMAT_ID_BIT) == 0) return static_cast<int32_t>(layout);
    if (const VertexFormat* format = VertexFormat_Get(layout))
        if (format->byteSize > 0) return format->byteSize;
    g_ConsoleOutput.Output("Invalid vertex format: 0x%x\n", layout);
    return 1;
}

void VertexFormat_SwapEndian(const VertexFormat* format, uint8_t* bytes, int32_t vertexCount, int32_t start,
                             int32_t bufferSize, uint32_t flags)
{
    const bool wrap = (flags & 1) != 0;
    if (format == nullptr || bytes == nullptr || (wrap && bufferSize < 0)) return;
    const int64_t stride = format->byteSize;
    if (stride <= 0 || vertexCount <= 0 || start < 0) return;
    // A negative size without wrapping sets no limit, so the caller then answers for the range.
    // With a size of 100, a start of 20 and a stride of 16, at most (100 - 20) / 16 = 5 vertices
    // are swapped.
    int64_t count = vertexCount;
    if (wrap)
    {
        if (bufferSize == 0) return;
        count = std::min<int64_t>(count, bufferSize / stride);
    }
    else if (bufferSize >= 0)
        count = std::min<int64_t>(count, start > bufferSize ? 0 : (bufferSize - start) / stride);
    for (int64_t v = 0; v < count; ++v)
        for (int32_t e = 0; e < format->elementCount; ++e)
        {
            const VertexElement& element = format->elements[e];
            for (int32_t w = 0; w < VertexFormat_TypeWords(element.type); ++w)
            {
                // Each byte position is wrapped by itself, so a word may straddle the end: in a
                // 16-byte buffer a word at 14 uses the bytes 14, 15, 0 and 1.
                int64_t at[4];
                for (int32_t b = 0; b < 4; ++b)
                {
                    at[b] = start + v * stride + element.offset + 4 * w + b;
                    if (wrap) at[b] %= bufferSize;
                }
                std::swap(bytes[at[0]], bytes[at[3]]);
                std::swap(bytes[at[1]], bytes[at[2]]);
            }
        }
}

// --- vertex buffers -----------------------------------------------------------------------------

bool VertexBuffer_InitGL(CVertexBuffer* buffer, uint32_t layout, uint32_t size, uint32_t usageFlags)
{
    if (buffer == nullptr) return false;
    // The layout and stride are set before the support check, so a buffer has them even when no GL
    // buffer can be made.
    buffer->layout = layout;
    buffer->stride = VertexFormat_Stride(layout);
    buffer->usageFlags = usageFlags;
    buffer->glBytes = 0;
    (void)size;
    if (!VertexBuffersSupported()) return false;
    // Releases the GL buffer of an earlier set-up, whose name would be lost when the pointer is
    // replaced.
    VertexBuffer_DeleteGL(buffer);
    GR_Batch_Flush();
    buffer->glBuffer = new uint32_t(0);
    g_GL.GenBuffers(1, buffer->glBuffer);
    g_vertexFormats.withGL.insert(buffer);
    return true;
}

void VertexBuffer_UploadGL(CVertexBuffer* buffer, const uint8_t* bytes, uint32_t byteCount)
{
    if (!VertexBuffer_HasGL(buffer)) return;
    // Draws already queued must go out before the contents are replaced.
    GR_Batch_Flush();
    const bool dynamic = (buffer->usageFlags & VERTEX_BUFFER_DYNAMIC) != 0;
    const GLenum usage = dynamic ? (g_GraphicsApi == 1 ? GL_STREAM_DRAW : GL_DYNAMIC_DRAW) : GL_STATIC_DRAW;
    g_GL.BindBuffer(GL_ARRAY_BUFFER, *buffer->glBuffer);
    g_GL.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(byteCount), bytes, usage);
    // With a buffer left bound, GL would read later client-memory vertex pointers as offsets into
    // it.
    g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
    buffer->glBytes = byteCount;
}

bool VertexBuffer_HasGL(const CVertexBuffer* buffer)
{
    return buffer != nullptr && buffer->glBuffer != nullptr && VertexBuffersSupported();
}

// The registry's set holds plain pointers, so a vertex buffer with a GL buffer has to pass through
// here before it is destroyed.
void VertexBuffer_DeleteGL(CVertexBuffer* buffer)
{
    if (buffer == nullptr || buffer->glBuffer == nullptr) return;
    GR_Batch_Flush();
    if (g_GL.DeleteBuffers != nullptr) g_GL.DeleteBuffers(1, buffer->glBuffer);
    delete buffer->glBuffer;
    buffer->glBuffer = nullptr;
    buffer->glBytes = 0;
    g_vertexFormats.withGL.erase(buffer);
}

void VertexBuffer_FreeAllGL()
{
    // Works on a copy, because each deletion erases from the set and would invalidate the loop's
    // iterator.
    const std::unordered_set<CVertexBuffer*> buffers = g_vertexFormats.withGL;
    for (CVertexBuffer* buffer : buffers)
        VertexBuffer_DeleteGL(buffer);
}

bool GR_VertexBuffer_CanUseGL()
{
    return true;
}

void GR_VertexBuffer_Draw(int32_t type, int32_t count, uint32_t byteOffset, uint32_t layout, CGLTexture* texture,
                          CVertexBuffer* buffer)
{
    if (count < 1 || !VertexBuffer_HasGL(buffer)) return;
    const int64_t stride = VertexFormat_Stride(layout);
    // An offset inside a vertex rounds down to that vertex: stride 24 and offset 50 give first 2.
    // If 240 bytes are held, 8 vertices remain and a count of 20 is cut to 8.
    const int64_t first = byteOffset / stride;
    // A script's count or offset never makes GL read past the buffer.
    const int64_t held = buffer->glBytes / stride - first;
    if (held <= 0) return;
    if (count > held) count = static_cast<int32_t>(held);
    // The queued vertices are drawn first so that they keep their own texture and their place in
    // the drawing order.
    GR_Batch_Flush();
    SetTexture(0, texture);
    g_GL.BindBuffer(GL_ARRAY_BUFFER, *buffer->glBuffer);
    GR_Batch_DrawArrays(type, count, static_cast<int32_t>(first), nullptr, layout);
    g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
}
