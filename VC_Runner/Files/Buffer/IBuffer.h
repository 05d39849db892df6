// IBuffer: the engine's binary buffer. A block of bytes with a seek position, a high-water mark of
// the bytes written, a kind that decides what happens at the end of the block, and an alignment
// that every typed read and write respects. All multi-byte elements are little-endian and stored
// unaligned within the element. Buffers run on the caller's thread and take no lock.
#pragma once

#include <cstdint>
#include <new>

#include "Code/Code_Value.h"

// What happens at the end of the block.
enum BufferKind : int32_t
{
    buffer_fixed = 0,   // writes that do not fit fail with -2
    buffer_grow = 1,    // the block doubles; reads past the end fail
    buffer_wrap = 2,    // positions wrap to the start
    buffer_fast = 3,    // fixed size, byte elements only
    buffer_vbuffer = 4, // behaves as fixed
};

// Element types (the codes that scripts pass).
enum BufferType : int32_t
{
    eBuffer_U8 = 1,
    eBuffer_S8 = 2,
    eBuffer_U16 = 3,
    eBuffer_S16 = 4,
    eBuffer_U32 = 5,
    eBuffer_S32 = 6,
    eBuffer_F16 = 7,
    eBuffer_F32 = 8,
    eBuffer_F64 = 9,
    eBuffer_Bool = 10,
    eBuffer_String = 11, // text and its zero byte
    eBuffer_U64 = 12,
    eBuffer_Text = 13, // text without a zero byte
};

// Status codes of the element reads and writes.
constexpr int32_t BUFFER_OK = 0;
constexpr int32_t BUFFER_BAD_TYPE = -1; // also: a string element without text, a read at the end
constexpr int32_t BUFFER_NO_ROOM = -2;
constexpr int32_t BUFFER_BYTES_ONLY = -4;
// The real a read at or past the end leaves in its out value.
constexpr double BUFFER_READ_PAST_END = -3.0;

class IBuffer
{
  public:
    // An empty grow buffer: size 0, alignment 1, no block; it owns what it allocates later.
    IBuffer();
    // A zeroed block of `size` bytes (size >= 0). The alignment is rounded up to a power of two
    // and capped at 512 (0 and 1 give 1).
    IBuffer(int32_t size, int32_t kind, int32_t alignment);
    // A buffer over outside memory (not re-aligned); `owns` says whether the buffer frees it.
    IBuffer(void* memory, int32_t size, int32_t kind, int32_t alignment, bool owns);
    virtual ~IBuffer();
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // The buffer becomes what IBuffer(memory, size, buffer_fixed, 1, false) makes, its used size the
    // whole size, as if destroyed and made again in place (a block it owned is freed, the scratch
    // value released); its own class stays.
    void ResetToFixed(void* memory, int32_t size)
    {
        if (m_ownsMemory && m_block != nullptr) FreeOwnedBlock();
        m_scratch.~RValue();
        new (&m_scratch) RValue();
        m_block = static_cast<uint8_t*>(memory);
        m_blockSize = size < 0 ? 0 : size;
        m_data = static_cast<uint8_t*>(memory);
        m_size = memory != nullptr && size > 0 ? size : 0;
        m_alignment = 1;
        m_kind = buffer_fixed;
        m_position = 0;
        m_usedSize = m_size;
        m_phase = 0;
        m_ownsMemory = false;
        m_users = 0;
    }

    // Writes the value converted to the element type at the (aligned) seek position and advances
    // it. Returns a status code.
    virtual int32_t Write(int32_t type, const RValue* value);
    // Copies `count` bytes (type 1 only, else -4) at the seek position without alignment; a grow
    // buffer grows to max(2 x size, position + count), other kinds give -2 when they do not fit.
    virtual int32_t WriteArray(int32_t type, const uint8_t* bytes, int32_t count);
    // Reads one element at the (aligned) seek position into `out` (released first). At or past
    // the end: the real -3 and -1.
    virtual int32_t Read(int32_t type, RValue* out);
    // Base 0: from the start (no upper bound), 1: relative (wrap buffers wrap), 2: back from the
    // end. Any other base changes nothing. Returns the new position.
    virtual int32_t Seek(int32_t base, int32_t offset);
    // One element at an absolute offset, without alignment and without moving the seek position.
    // Wrap buffers take the offset modulo the size and wrap the bytes; other kinds do nothing when
    // the element does not fit (a text needs offset < size). Negative offsets and empty buffers do
    // nothing: Peek then leaves `out` as the caller set it; a bad type gives the real 0.
    virtual void Peek(int32_t offset, int32_t type, RValue* out);
    // Writes one element there (under the same rules) and raises the used size over it.
    virtual void Poke(int32_t offset, int32_t type, const RValue* value);

    // The bulk operations (IBuffer_Bulk.cpp). Save, Base64Encode and Compress take a part of the
    // used bytes (offset clamped into them, count < 0 for all); the digests and Fill the whole size.
    // Writes the part to the save area; false when it cannot be written.
    virtual bool Save(const char* name, int32_t offset, int32_t count);
    // Reads the file (save area first, then the bundle) and copies `count` bytes (-1: all) from
    // `srcOffset` to `destOffset`; a grow (or empty) buffer grows, a wrap buffer wraps. 1, or 0
    // when no file was read ("http://" and "https://" names never are). The position stays.
    virtual int32_t Load(const char* name, int32_t srcOffset, int32_t count, int32_t destOffset);
    virtual void Base64Encode(RValue* out, int32_t offset, int32_t count);
    // Decodes the text and copies `count` of its bytes (-1: all) to `destOffset`; false when
    // nothing decodes.
    virtual bool Base64Decode(const char* text, int32_t destOffset, int32_t count);
    // Lower-case hexadecimal digests and the CRC-32 register (no final complement) of `count`
    // bytes (-1: to the end) from `offset`; a wrap buffer starts at the offset modulo the size and
    // runs on over its start.
    virtual void MD5(RValue* out, int32_t offset, int32_t count);
    virtual void SHA1(RValue* out, int32_t offset, int32_t count);
    virtual void CRC32(RValue* out, int32_t offset, int32_t count);
    // A new block of `newSize` (>= 0) bytes: the common part is copied, the rest zeroed. A seek
    // position at or past the new size goes back to 0; the used size is clamped.
    virtual void Resize(int32_t newSize);
    // Copies `count` bytes from `srcOffset` into `destination` at `destOffset` through CopyMemory;
    // nothing when the source offset is at or past the used size or count is 0.
    virtual void Copy(int32_t srcOffset, int32_t count, IBuffer* destination, int32_t destOffset);
    // Repeats the element over `count` bytes (-1: the size) from `offset`: each element starts
    // `stride` bytes after the last one, or with stride < 1 at the next multiple of the
    // alignment; with `zeroGaps` the bytes between elements become 0.
    virtual void Fill(int32_t offset, int32_t count, int32_t type, const RValue* value, int32_t stride, bool zeroGaps);
    // Appends the surface's pixels row by row at the seek position.
    virtual void GetSurface(int32_t surface);
    // Depth read-back and upload are not available on this platform: nothing, false.
    virtual bool GetSurfaceDepth(int32_t surface);
    // Uploads width x height pixels from `offset` into the surface when they lie in the buffer.
    virtual void SetSurface(int32_t surface, int32_t offset);
    virtual bool SetSurfaceDepth(int32_t surface, int32_t offset);
    // A zlib stream of the part in a new memory-manager block (the caller frees it); null when the
    // part is empty or zlib fails.
    virtual uint8_t* Compress(int32_t offset, int32_t count, int32_t* length);
    // The inflated used part in a new memory-manager block (possibly larger than *length); null
    // with the reason on the console when it is not a zlib stream or inflates past the limit
    // (Buffer_SetDecompressLimit).
    virtual uint8_t* Decompress(int32_t* length);

    // The block copy under Load, Base64Decode and Copy. Returns the destination position after
    // the last byte written, or -1 when nothing could be copied. A source that wraps starts at the
    // offset modulo its length and runs on over its start; one that does not is cut to its end. A
    // grow destination that may grow is resized to exactly destOffset + count when smaller; a
    // wrapping one takes the offset modulo its size; any other is cut to its end.
    static int32_t CopyMemory(IBuffer* destination, const uint8_t* source, int32_t sourceLength,
                              int32_t sourceOffset, int32_t count, int32_t destOffset, bool mayGrow,
                              bool destWraps, bool sourceWraps);

    // Writes the text and its zero byte as a string element; a null text is written as the
    // one-character text whose byte is 4. Returns the status of Write.
    int32_t WriteString(const char* text);
    // A memory-manager copy of the next string element (freed with MEM_FREE), null when nothing
    // was read.
    char* ReadString();
    // Block transfers of elementSize * count bytes at the seek position, without alignment. Both
    // return the number of bytes moved and advance the position.
    int32_t WriteRaw(const void* bytes, int32_t elementSize, int32_t count);
    int32_t ReadRaw(void* bytes, int32_t elementSize, int32_t count);

    uint8_t* m_block;    // the allocation; freed by the destructor only when owned
    int32_t m_blockSize; // size + alignment
    uint8_t* m_data;     // first byte: the block rounded up to the alignment
    int32_t m_size;      // capacity in bytes
    int32_t m_alignment; // a power of two, 1 to 512
    int32_t m_kind;      // BufferKind
    int32_t m_position;  // seek position; may stand past the end for fixed and grow buffers
    int32_t m_usedSize;  // the largest position any write reached, never above the size
    int32_t m_phase;     // wrap phase, 0 to alignment - 1
    RValue m_scratch;    // temporary of the string helpers; undefined between calls
    bool m_ownsMemory;
    int32_t m_users; // pending asynchronous jobs holding the buffer

  protected:
    // Frees the block the buffer owns (ResetToFixed).
    void FreeOwnedBlock();
    void AlignPosition();
    // Advances the position of a wrap buffer past the end of the block.
    void WrapAdvance();
    // Raises the used size to cover [start, end) (end may pass the size in a wrap buffer, which
    // then counts as used whole).
    void CoverUsed(int64_t end);
};

// Script buffers of kinds 0, 1, 2 and 4.
class CBuffer : public IBuffer
{
  public:
    using IBuffer::IBuffer;
    ~CBuffer() override = default;
};

// Script buffers of kind 3: fixed size; the element reads and writes (sequential and at an offset)
// take bytes only (type 1, else -4) without alignment; past the end they give -2.
class CFastBuffer : public IBuffer
{
  public:
    CFastBuffer(int32_t size, int32_t alignment) : IBuffer(size, buffer_fast, alignment) {}
    ~CFastBuffer() override = default;
    int32_t Write(int32_t type, const RValue* value) override;
    int32_t Read(int32_t type, RValue* out) override;
    void Peek(int32_t offset, int32_t type, RValue* out) override;
    void Poke(int32_t offset, int32_t type, const RValue* value) override;
};

// What the buffers need of the file layer above them, installed by it: a whole file of the save
// area (else of the bundle) in a new memory-manager block, and a whole-file write to the save area.
struct BufferFileAccess
{
    uint8_t* (*read)(const char* name, int32_t* length);
    bool (*write)(const char* name, const uint8_t* bytes, int32_t length);
};
void Buffer_SetFileAccess(const BufferFileAccess& access);

// What the buffers need of the surfaces, installed by the graphics side. `read` fills the size,
// format and bytes per pixel of an existing surface (false when there is none) and, when `pixels` is
// asked for, a new memory-manager block of its colour pixels, rows top first, width x bytes-per-pixel
// bytes each. `write` uploads width x height pixels of the surface's format at (0, 0).
struct BufferSurfacePixels
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t bytesPerPixel = 4;
    uint8_t* pixels = nullptr;
};
struct BufferSurfaceAccess
{
    bool (*read)(int32_t surface, BufferSurfacePixels* out, bool wantPixels);
    bool (*write)(int32_t surface, const uint8_t* pixels, int32_t width, int32_t height);
};
// An access with null members uninstalls it; surface operations then print why they do nothing.
void Buffer_SetSurfaceAccess(const BufferSurfaceAccess& access);
bool Buffer_SurfaceAccessInstalled();
// True when the surface exists (false with no access installed).
bool Buffer_SurfaceExists(int32_t surface);

// The most bytes Decompress produces (a stream that inflates further is refused): 256 MiB unless
// set. Values < 1 restore the default.
void Buffer_SetDecompressLimit(int32_t bytes);
int32_t Buffer_DecompressLimit();

// One element's bytes: `source` points at `length` bytes (the element's own in `bytes`, or a
// string's text); `stored` adds the zero byte of a string element.
struct IBufferElement
{
    uint8_t bytes[8];
    const uint8_t* source;
    int64_t length;
    int64_t stored;
};
struct StringBuilder;
// Converts the value as Write does (type 1 to 13); false for a string element without text. A
// printed text is kept in `printed`, which the caller frees.
bool IBuffer_EncodeElement(int32_t type, const RValue* value, StringBuilder* printed, IBufferElement* element);

// Bytes of an element type: 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8 for 1 to 12; 0 for anything else.
int32_t IBuffer_SizeOf(int32_t type);

// Writes a uint32 of the text's length + 1 ("<null>" stands in for a null text), then the text as a
// string element. The debugger's packets use it.
void IBuffer_WriteCountedString(IBuffer* buffer, const char* text);

// binary16 conversions: rounding to nearest (ties away from zero on the dropped bits), overflow to
// infinity, subnormals kept down to 2^-24; the decoding is exact.
uint16_t FloatToHalf(float f);
float HalfToFloat(uint16_t h);
