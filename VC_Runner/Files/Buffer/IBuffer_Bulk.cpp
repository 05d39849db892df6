// The bulk operations of IBuffer: files, base64, digests, fill, surface pixels and zlib
// compression. Every range is clamped to the bytes that exist before anything is touched.
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Buffer/IBuffer.h"
#include "Code/Code_String.h"
#include "Platform/CRC32.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Base64.h"
#include "Support/Support_MD5.h"
#include "Support/Support_SHA1.h"

namespace
{
constexpr int32_t kBulkDefaultDecompressLimit = 256 * 1024 * 1024;

// One state serves every buffer in the process, so installing an access or changing the limit
// affects all of them from their next call on.
struct BufferBulkState
{
    // Empty braces make the function pointers null, which is how Save, Load and the surface
    // operations recognise that nothing is installed.
    BufferFileAccess files{};
    BufferSurfaceAccess surfaces{};
    int32_t decompressLimit = kBulkDefaultDecompressLimit;
};
BufferBulkState g_BufferBulk;

// A range [offset, offset + count) of the bytes; empty when count is 0.
struct BulkRange
{
    // Both members are 64-bit so that sums of an offset and a count cannot overflow before they
    // are clamped.
    int64_t offset = 0;
    int64_t count = 0;
};

// The part of the used bytes that Save, Base64Encode and Compress take. An empty buffer gives an
// empty part before the offset is clamped (clamping into "used size - 1" would give -1).
BulkRange BulkUsedPart(int32_t usedSize, int32_t offset, int32_t count)
{
    BulkRange r;
    if (usedSize <= 0) return r;
    // An offset past the end is pulled back to the last used byte, so the part still holds one
    // byte. With 10 used bytes, offset 20 gives offset 9, count 1; offset 8 with count -1 gives
    // count 10, then cut to 2.
    r.offset = std::clamp<int64_t>(offset, 0, usedSize - 1);
    r.count = count < 0 ? usedSize : count;
    r.count = std::min<int64_t>(r.count, usedSize - r.offset);
    return r;
}

// The range of the digests, over the size: a wrap buffer may run over its start (count is not cut);
// other kinds are clamped to the block.
BulkRange BulkDigestRange(const IBuffer* b, int32_t offset, int32_t count)
{
    BulkRange r;
    if (b->m_size <= 0 || b->m_data == nullptr) return r;
    const int64_t size = b->m_size;
    r.count = count < 0 ? size : count;
    if (b->m_kind == buffer_wrap)
    {
        // The second modulo brings negative offsets into range, since % keeps the sign of the
        // dividend: with size 10, offset -3 gives -3, then 7, then 7.
        r.offset = ((offset % size) + size) % size;
    }
    else
    {
        r.offset = std::clamp<int64_t>(offset, 0, size - 1);
        r.count = std::min<int64_t>(r.count, size - r.offset);
    }
    return r;
}

// Calls `take(bytes, n)` over the range, in pieces that end at the block's end.
template <typename Take> void ForEachDigestPiece(const IBuffer* b, BulkRange r, Take take)
{
    // An empty range skips the loop, so the modulo by the size is never reached for an empty
    // buffer. Otherwise the offset must already lie inside the block, as BulkDigestRange ensures.
    int64_t at = r.offset;
    while (r.count > 0)
    {
        // With size 10, offset 7 and count 25 the pieces are 3, 10, 10 and 2 bytes. A count above
        // the size therefore digests some bytes more than once.
        const int64_t piece = std::min<int64_t>(r.count, b->m_size - at);
        take(b->m_data + at, static_cast<size_t>(piece));
        r.count -= piece;
        at = (at + piece) % b->m_size;
    }
}

// The name must not be null. The match is case-sensitive and looks at the start of the name only.
bool BulkIsRemoteName(const char* name)
{
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}
} // namespace

void Buffer_SetFileAccess(const BufferFileAccess& access)
{
    g_BufferBulk.files = access;
}

void Buffer_SetSurfaceAccess(const BufferSurfaceAccess& access)
{
    g_BufferBulk.surfaces = access;
}

// Both pointers are required: an access with just one of them set counts as not installed, so
// callers may use either after this check.
bool Buffer_SurfaceAccessInstalled()
{
    return g_BufferBulk.surfaces.read != nullptr && g_BufferBulk.surfaces.write != nullptr;
}

// Asks for the description without pixels, so there is no pixel block to free. The installed check
// comes first because `read` may be null.
bool Buffer_SurfaceExists(int32_t surface)
{
    BufferSurfacePixels info;
    return Buffer_SurfaceAccessInstalled() && g_BufferBulk.surfaces.read(surface, &info, false);
}

// GetSurface steps through the pixel rows with this value and SetSurface sizes its upload by it,
// so it has to agree with the layout the installed access uses. Formats not listed count as one
// byte per pixel.
int32_t Buffer_SurfaceBytesPerPixel(int32_t format)
{
    switch (format)
    {
        case 6:
        case 8:
        case 10:
            return 4;
        case 9:
        case 11:
        case 13:
            return 2;
        case 14:
            return 8;
        case 15:
            return 16;
        default:
            return 1;
    }
}

// Decompress reads the limit once at its start, so a new value applies to later calls.
void Buffer_SetDecompressLimit(int32_t bytes)
{
    g_BufferBulk.decompressLimit = bytes < 1 ? kBulkDefaultDecompressLimit : bytes;
}

int32_t Buffer_DecompressLimit()
{
    return g_BufferBulk.decompressLimit;
}

bool IBuffer::Save(const char* name, int32_t offset, int32_t count)
{
    if (name == nullptr) return false;
    if (g_BufferBulk.files.write == nullptr)
    {
        g_ConsoleOutput.Output("Buffer save of %s: the file layer is not installed\n", name);
        return false;
    }
    const BulkRange part = BulkUsedPart(m_usedSize, offset, count);
    static const uint8_t kNoBytes[1] = {0};
    // An empty part still reaches the file layer, as length 0 with a non-null pointer.
    const uint8_t* bytes = part.count > 0 ? m_data + part.offset : kNoBytes;
    return g_BufferBulk.files.write(name, bytes, static_cast<int32_t>(part.count));
}

int32_t IBuffer::Load(const char* name, int32_t srcOffset, int32_t count, int32_t destOffset)
{
    if (name == nullptr || BulkIsRemoteName(name)) return 0;
    if (g_BufferBulk.files.read == nullptr)
    {
        g_ConsoleOutput.Output("Buffer load of %s: the file layer is not installed\n", name);
        return 0;
    }
    int32_t length = 0;
    uint8_t* file = g_BufferBulk.files.read(name, &length);
    if (file == nullptr) return 0;
    // The result of the copy is not looked at: once the file has been read, Load returns 1 even if
    // no byte landed in the buffer. A buffer of size 0 may grow whatever its kind.
    CopyMemory(this, file, length, srcOffset, count, destOffset, m_kind == buffer_grow || m_size == 0,
               m_kind == buffer_wrap, false);
    MEM_FREE(file);
    return 1;
}

void IBuffer::Base64Encode(RValue* out, int32_t offset, int32_t count)
{
    const BulkRange part = BulkUsedPart(m_usedSize, offset, count);
    // Four characters for each started group of three bytes, plus the zero byte: 5 bytes need 7 /
    // 3 * 4 + 1 = 9, and an empty part needs 1.
    const int64_t capacity = (part.count + 2) / 3 * 4 + 1;
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(capacity)));
    // The encoder is skipped for an empty part, so this zero byte makes the result an empty
    // string.
    text[0] = 0;
    if (part.count > 0)
        base64_encode(m_data + part.offset, static_cast<int>(part.count), text, static_cast<int>(capacity));
    out->Clear();
    RValue_SetString(out, text);
    MEM_FREE(text);
}

bool IBuffer::Base64Decode(const char* text, int32_t destOffset, int32_t count)
{
    if (text == nullptr) return false;
    const int length = base64_decoded_length(text);
    if (length <= 0) return false;
    auto* bytes = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(length)));
    const int decoded = base64_decode(text, length, bytes, false);
    // The value -1 covers both failures, a text that decodes to nothing and a copy that moves
    // nothing, so the temporary block is freed on one path.
    const int32_t end = decoded > 0 ? CopyMemory(this, bytes, decoded, 0, count, destOffset,
                                                 m_kind == buffer_grow || m_size == 0, m_kind == buffer_wrap, false)
                                    : -1;
    MEM_FREE(bytes);
    return end >= 0;
}

void IBuffer::MD5(RValue* out, int32_t offset, int32_t count)
{
    // An empty buffer leaves `out` untouched here, whereas SHA1 and CRC32 go on and store the
    // result for zero bytes.
    if (m_size <= 0) return;
    MD5Context context;
    MD5_Init(&context);
    ForEachDigestPiece(this, BulkDigestRange(this, offset, count),
                       [&](const uint8_t* bytes, size_t n) { MD5_Update(&context, bytes, n); });
    MD5_Final(&context);
    char hex[33];
    MD5_DigestToHex(context.digest, hex);
    out->Clear();
    RValue_SetString(out, hex);
}

void IBuffer::SHA1(RValue* out, int32_t offset, int32_t count)
{
    SHA1Context context;
    SHA1_Reset(&context);
    ForEachDigestPiece(this, BulkDigestRange(this, offset, count),
                       [&](const uint8_t* bytes, size_t n) { SHA1_Input(&context, bytes, n); });
    SHA1_Result(&context);
    char hex[41];
    SHA1_DigestToHex(&context, hex);
    out->Clear();
    RValue_SetString(out, hex);
}

void IBuffer::CRC32(RValue* out, int32_t offset, int32_t count)
{
    const BulkRange range = BulkDigestRange(this, offset, count);
    // The register is carried from piece to piece, so a range that wraps gives the same value as
    // the same bytes in one run. An empty range leaves the start value, 4294967295.
    uint32_t crc = 0xFFFFFFFFu;
    ForEachDigestPiece(this, range,
                       [&](const uint8_t* bytes, size_t n) { crc = CRC32_Update(crc, bytes, static_cast<int32_t>(n)); });
    out->Clear();
    // A double holds every 32-bit unsigned value exactly.
    out->SetReal(static_cast<double>(crc));
}

// From here on positions count from `start`, and `consumed` is how much of the region has been
// passed. Only `put` turns such a position into a block index, wrapping it for wrap buffers.
void IBuffer::Fill(int32_t offset, int32_t count, int32_t type, const RValue* value, int32_t stride, bool zeroGaps)
{
    if (m_size <= 0 || type < eBuffer_U8 || type > eBuffer_Text) return;
    const int64_t size = m_size;
    int64_t start = offset;
    int64_t region = count < 0 ? size : count;
    if (m_kind == buffer_wrap)
    {
        start = ((start % size) + size) % size;
    }
    else
    {
        if (start < 0 || start >= size) return;
        // Only the other kinds are cut to the block. In a wrap buffer a count above the size goes
        // round again and overwrites earlier elements.
        region = std::min<int64_t>(region, size - start);
    }
    StringBuilder printed;
    IBufferElement element;
    if (!IBuffer_EncodeElement(type, value, &printed, &element))
    {
        StringBuilder_Free(&printed);
        return;
    }
    // The stored bytes of the element (a string's zero byte included), cut to the stride.
    int64_t length = element.stored;
    // A stride shorter than the element keeps only its first bytes: a 4-byte element with stride 2
    // writes its two low bytes each time.
    if (stride >= 1) length = std::min<int64_t>(length, stride);
    // Index element.length is reached only for a string element, whose stored size includes the
    // zero byte.
    auto byteAt = [&](int64_t i) -> uint8_t { return i < element.length ? element.source[i] : 0; };
    auto put = [&](int64_t at, uint8_t byte)
    {
        m_data[m_kind == buffer_wrap ? (start + at) % size : start + at] = byte;
    };
    const int64_t alignment = m_alignment;
    auto nextStart = [&](int64_t elementStart, int64_t consumed)
    {
        // Alignment is measured from the start of the block, not of the region: with start 2,
        // alignment 4 and 3 bytes consumed, 5 rounds up to 8, which is position 6. Both results
        // stop at the region's end.
        if (stride >= 1) return std::min<int64_t>(elementStart + stride, region);
        const int64_t absolute = start + consumed;
        return std::min<int64_t>((absolute + alignment - 1) / alignment * alignment - start, region);
    };
    int64_t consumed = 0;
    // An empty text must not enter the loop, which would never advance with no stride. An element
    // longer than the region writes nothing and leaves the used size alone.
    if (length >= 1 && length <= region)
    {
        // Without a stride even the first element is aligned: start 6 with alignment 4 skips 2
        // bytes. With a stride it begins exactly at the offset.
        if (stride < 1 && start % alignment != 0)
        {
            const int64_t gapEnd = nextStart(0, 0);
            for (; consumed < gapEnd; ++consumed)
                if (zeroGaps) put(consumed, 0);
        }
        // Only whole elements are written: 4-byte elements in a region of 9, at start 0 and
        // alignment 4, fill 8 bytes and leave the last one as it was.
        while (region - consumed >= length)
        {
            const int64_t elementStart = consumed;
            for (int64_t i = 0; i < length; ++i)
                put(consumed++, byteAt(i));
            const int64_t gapEnd = nextStart(elementStart, consumed);
            // The position advances over the gap in either case; without `zeroGaps` the old bytes
            // stay.
            for (; consumed < gapEnd; ++consumed)
                if (zeroGaps) put(consumed, 0);
        }
    }
    StringBuilder_Free(&printed);
    // Gaps passed count as used too. A run over the end of a wrap buffer marks the whole block as
    // used.
    if (consumed > 0) CoverUsed(m_kind == buffer_wrap && start + consumed > size ? size : start + consumed);
}

void IBuffer::GetSurface(int32_t surface)
{
    if (!Buffer_SurfaceAccessInstalled())
    {
        g_ConsoleOutput.Output("buffer_get_surface: surface pixels are not available in this build\n");
        return;
    }
    BufferSurfacePixels image;
    if (!g_BufferBulk.surfaces.read(surface, &image, true) || image.pixels == nullptr) return;
    const int64_t row = static_cast<int64_t>(image.width) * Buffer_SurfaceBytesPerPixel(image.format);
    // WriteArray takes a 32-bit count, so a wider row is not written at all.
    if (row > 0 && row <= INT32_MAX)
    {
        // Stops at the first row that is refused; the rows before it stay in the buffer.
        for (int32_t y = 0; y < image.height; ++y)
            if (WriteArray(eBuffer_U8, image.pixels + y * row, static_cast<int32_t>(row)) != BUFFER_OK) break;
    }
    MEM_FREE(image.pixels);
}

bool IBuffer::GetSurfaceDepth(int32_t)
{
    return false;
}

void IBuffer::SetSurface(int32_t surface, int32_t offset)
{
    if (!Buffer_SurfaceAccessInstalled())
    {
        g_ConsoleOutput.Output("buffer_set_surface: surface pixels are not available in this build\n");
        return;
    }
    BufferSurfacePixels image;
    if (!g_BufferBulk.surfaces.read(surface, &image, false)) return;
    // A negative offset would upload the heap before the block; the product is taken in 64 bits.
    if (offset < 0 || image.width <= 0 || image.height <= 0 || m_data == nullptr) return;
    const int64_t bytes =
        static_cast<int64_t>(image.width) * image.height * Buffer_SurfaceBytesPerPixel(image.format);
    // The whole image must fit within the capacity, not just the used size; otherwise nothing is
    // uploaded. A 4 x 4 surface at 4 bytes per pixel needs 64 bytes from the offset.
    if (static_cast<int64_t>(offset) + bytes > m_size) return;
    g_BufferBulk.surfaces.write(surface, m_data + offset, image.width, image.height);
}

bool IBuffer::SetSurfaceDepth(int32_t, int32_t)
{
    return false;
}

uint8_t* IBuffer::Compress(int32_t offset, int32_t count, int32_t* length)
{
    if (length != nullptr) *length = 0;
    const BulkRange part = BulkUsedPart(m_usedSize, offset, count);
    if (part.count <= 0) return nullptr;
    // compressBound gives the worst-case size, so one compress2 call is enough; that call then
    // replaces `capacity` with the real length.
    uLongf capacity = compressBound(static_cast<uLong>(part.count));
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(capacity));
    if (compress2(block, &capacity, m_data + part.offset, static_cast<uLong>(part.count), Z_DEFAULT_COMPRESSION) !=
            Z_OK ||
        capacity > INT32_MAX)
    {
        MEM_FREE(block);
        return nullptr;
    }
    // Shrinks the block to the stream's length; the block may move, so the returned pointer is the
    // one to keep.
    block = static_cast<uint8_t*>(MEM_REALLOC(block, capacity));
    if (length != nullptr) *length = static_cast<int32_t>(capacity);
    return block;
}

uint8_t* IBuffer::Decompress(int32_t* length)
{
    if (length != nullptr) *length = 0;
    if (m_data == nullptr || m_usedSize < 1) return nullptr;
    // Zeroed fields make zlib use its own allocators and start with no input.
    z_stream stream{};
    const int init = inflateInit(&stream);
    if (init != Z_OK)
    {
        g_ConsoleOutput.Output("inflateInit failed with error:%d\n", init);
        return nullptr;
    }
    const int64_t limit = g_BufferBulk.decompressLimit;
    // The first guess is twice the input, at least 8192 and at most the limit: 1000 used bytes
    // start with 8192, 10000 with 20000.
    int64_t capacity = std::min<int64_t>(std::max<int64_t>(2 * static_cast<int64_t>(m_usedSize), 8192), limit);
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(capacity)));
    stream.next_in = m_data;
    stream.avail_in = static_cast<uInt>(m_usedSize);
    stream.next_out = block;
    stream.avail_out = static_cast<uInt>(capacity);
    int status = Z_OK;
    for (;;)
    {
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR with a full output block only means more room is needed; any other status
        // but Z_OK ends the loop as a failure.
        if (status != Z_OK && !(status == Z_BUF_ERROR && stream.avail_out == 0)) break;
        if (stream.avail_out == 0)
        {
            // Out of room: grow geometrically, never past the limit (a small stream may inflate to
            // gigabytes).
            if (capacity >= limit)
            {
                g_ConsoleOutput.Output("inflate failed: output larger than the limit of %d bytes\n",
                                       static_cast<int32_t>(limit));
                inflateEnd(&stream);
                MEM_FREE(block);
                return nullptr;
            }
            const int64_t grown = std::min<int64_t>(capacity * 2, limit);
            block = static_cast<uint8_t*>(MEM_REALLOC(block, static_cast<size_t>(grown)));
            // The block may have moved, so the output pointer is rebuilt from its new base; only
            // the added bytes are offered as room.
            stream.next_out = block + capacity;
            stream.avail_out = static_cast<uInt>(grown - capacity);
            capacity = grown;
        }
        else if (stream.avail_in == 0)
        {
            // Input ended before the stream did.
            status = Z_BUF_ERROR;
            break;
        }
    }
    if (status != Z_STREAM_END)
    {
        g_ConsoleOutput.Output("inflate failed with error:%d %s\n", status, stream.msg != nullptr ? stream.msg : "");
        inflateEnd(&stream);
        MEM_FREE(block);
        return nullptr;
    }
    // A stream that inflates to nothing succeeds with length 0 and a non-null block, so callers
    // must test the pointer. Used bytes after the end of the stream are ignored.
    if (length != nullptr) *length = static_cast<int32_t>(stream.total_out);
    inflateEnd(&stream);
    return block;
}
