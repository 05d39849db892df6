// IBuffer: the engine's binary buffer. A block of bytes with a seek position, a high-water mark of
// the bytes written, a kind that decides what happens at the end of the block, and an alignment
// that every typed read and write respects. All multi-byte elements are little-endian and stored
// unaligned within the element. Buffers run on the caller's thread and take no lock.
#pragma once

#include <cstdint>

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

    // Writes the value converted to the element type at the (aligned) seek position and advances
    // it. Returns a status code.
    virtual int32_t Write(int32_t type, const RValue* value);
    // Reads one element at the (aligned) seek position into `out` (released first). At or past
    // the end: the real -3 and -1.
    virtual int32_t Read(int32_t type, RValue* out);
    // Reads one element at the byte offset (no alignment) into `out` without moving the seek
    // position; an offset outside the block reads as Read does past the end.
    int32_t Peek(int32_t offset, int32_t type, RValue* out);
    // Base 0: from the start (no upper bound), 1: relative (wrap buffers wrap), 2: back from the
    // end. Any other base changes nothing. Returns the new position.
    virtual int32_t Seek(int32_t base, int32_t offset);
    // A new block of `newSize` (>= 0) bytes: the common part is copied, the rest zeroed. A seek
    // position at or past the new size goes back to 0; the used size is clamped.
    virtual void Resize(int32_t newSize);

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

  private:
    void AlignPosition();
    // Advances the position of a wrap buffer past the end of the block.
    void WrapAdvance();
};

// Bytes of an element type: 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8 for 1 to 12; 0 for anything else.
int32_t IBuffer_SizeOf(int32_t type);

// Writes a uint32 of the text's length + 1 ("<null>" stands in for a null text), then the text as a
// string element. The debugger's packets use it.
void IBuffer_WriteCountedString(IBuffer* buffer, const char* text);

// binary16 conversions: rounding to nearest (ties away from zero on the dropped bits), overflow to
// infinity, subnormals kept down to 2^-24; the decoding is exact.
uint16_t FloatToHalf(float f);
float HalfToFloat(uint16_t h);
