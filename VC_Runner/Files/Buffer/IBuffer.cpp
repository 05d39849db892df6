/*
 * Stores typed values in a byte block at a moving position, for fixed, growing, wrapping and
 * byte-only buffers. A typed write aligns the position, encodes the value to little-endian bytes,
 * makes room as the kind allows and stores them; a typed read aligns, gathers the bytes and
 * decodes them. Peek, Poke, the raw calls and the block copy skip the alignment. All share the
 * block, its size and the used size, which marks how far data reaches and is kept within the size.
 * Growing replaces the block, so pointers into it do not outlive a write.
 */
#include "Buffer/IBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "Code/Code_StrDup.h"
#include "Code/Code_String.h"
#include "Platform/ByteOrder.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int32_t kMaxAlignment = 512;
// Indexed by type - 1. The 0 belongs to string, whose length depends on its text; text has no
// entry, so it must be sorted out before a lookup.
constexpr int32_t kElementSizes[] = {1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8};

// Gives a power of two from 1 to 512, which the mask in AlignUp and the divisions by the alignment
// rely on: 3 becomes 4, 0 or a negative value becomes 1, and 1000 becomes 512.
int32_t RoundAlignment(int32_t alignment)
{
    int32_t a = 1;
    while (a < alignment && a < kMaxAlignment)
        a <<= 1;
    return a;
}

// Moves the pointer on by at most alignment - 1 bytes, which is why blocks are allocated with the
// alignment added to the size. For 0x1003 and 16 the result is 0x1010.
uint8_t* AlignUp(uint8_t* p, int32_t alignment)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t mask = static_cast<uintptr_t>(alignment) - 1;
    return reinterpret_cast<uint8_t*>((a + mask) & ~mask);
}

// The conversions of the element table. A number keeps the low bits of its 64-bit truncation (which
// saturates, so no double is ever cast out of range).
uint32_t ToLow32(const RValue* v)
{
    // Callers storing fewer bytes cut this further: as a byte, 300 is stored as 44 and -1 as 255.
    return static_cast<uint32_t>(static_cast<uint64_t>(RValue_ToInt64(v)));
}

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

float BitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// The text of a value for the string elements: a string's own text (null when it has none), any
// other value's printed text (kept in `printed`, which the caller frees).
const char* ElementText(const RValue* value, StringBuilder* printed, int64_t* length)
{
    if ((value->kind & KIND_MASK) == VALUE_STRING)
    {
        // A null result makes the encoding fail, so Write reports a bad type and Poke stores
        // nothing.
        if (value->pString == nullptr || value->pString->text == nullptr) return nullptr;
        *length = static_cast<int64_t>(std::strlen(value->pString->text));
        return value->pString->text;
    }
    StringBuilder_AppendValue(printed, value);
    *length = printed->length;
    return printed->Text();
}

// The value of a numeric element's bytes (type 1 to 12), as Read gives it.
void DecodeBufferElement(int32_t type, const uint8_t* bytes, int32_t length, RValue* out)
{
    // The bytes arrive zero-extended, so signed types need the narrowing casts below: the byte
    // 0xFE is 254 here and becomes -2 as s8.
    const uint64_t raw = ByteOrder_LoadLE(bytes, length);
    switch (type)
    {
        case eBuffer_U8:
        case eBuffer_U16:
        case eBuffer_Bool:
            out->SetInt32(static_cast<int32_t>(raw));
            break;
        case eBuffer_S8:
            out->SetInt32(static_cast<int8_t>(raw));
            break;
        case eBuffer_S16:
            out->SetInt32(static_cast<int16_t>(raw));
            break;
        // Given as a 64-bit integer because values from 2147483648 up do not fit a signed 32-bit
        // one.
        case eBuffer_U32:
            out->SetInt64(static_cast<int64_t>(raw));
            break;
        case eBuffer_S32:
            out->SetInt32(static_cast<int32_t>(static_cast<uint32_t>(raw)));
            break;
        case eBuffer_F16:
            out->SetReal(HalfToFloat(static_cast<uint16_t>(raw)));
            break;
        case eBuffer_F32:
            out->SetReal(BitsFloat(static_cast<uint32_t>(raw)));
            break;
        case eBuffer_F64:
        {
            double d;
            std::memcpy(&d, &raw, sizeof d);
            out->SetReal(d);
            break;
        }
        // The bits are kept, so values from 2^63 up appear negative.
        default: // u64
            out->SetInt64(static_cast<int64_t>(raw));
            break;
    }
}
} // namespace

// The bytes of one element as Write, Poke and Fill store them: `source` points at `length` bytes
// (the element's own, or a string's text) and `stored` counts the zero byte of a string element.
bool IBuffer_EncodeElement(int32_t type, const RValue* value, StringBuilder* printed, IBufferElement* e)
{
    // For numbers the source points into the element itself, so a copy of the element would still
    // point at the first one.
    e->source = e->bytes;
    // The type must already be in range, since it indexes the table unchecked. Write and Poke test
    // it first.
    e->length = type == eBuffer_String || type == eBuffer_Text ? 0 : kElementSizes[type - 1];
    uint8_t* bytes = e->bytes;
    switch (type)
    {
        case eBuffer_U8:
        case eBuffer_S8:
            bytes[0] = static_cast<uint8_t>(ToLow32(value));
            break;
        case eBuffer_U16:
        case eBuffer_S16:
            ByteOrder_StoreLE(bytes, ToLow32(value), 2);
            break;
        case eBuffer_U32:
        case eBuffer_S32:
            ByteOrder_StoreLE(bytes, ToLow32(value), 4);
            break;
        case eBuffer_F16:
            // The value passes through float on its way to half precision.
            ByteOrder_StoreLE(bytes, FloatToHalf(Real_ToFloat(RValue_ToReal(value))), 2);
            break;
        case eBuffer_F32:
            ByteOrder_StoreLE(bytes, FloatBits(Real_ToFloat(RValue_ToReal(value))), 4);
            break;
        case eBuffer_F64:
        {
            double d = RValue_ToReal(value);
            uint64_t u;
            std::memcpy(&u, &d, sizeof u);
            ByteOrder_StoreLE(bytes, u, 8);
            break;
        }
        case eBuffer_Bool:
            bytes[0] = RValue_ToBool(value) ? 1 : 0;
            break;
        case eBuffer_U64:
            ByteOrder_StoreLE(bytes, static_cast<uint64_t>(RValue_ToInt64(value)), 8);
            break;
        default: // string, text
        {
            const char* text = ElementText(value, printed, &e->length);
            if (text == nullptr) return false;
            e->source = reinterpret_cast<const uint8_t*>(text);
            break;
        }
    }
    // The text "abc" has length 3 and is stored as 4 bytes for string and 3 for text. The added
    // zero is not counted in the length, so the storing code writes it itself.
    e->stored = type == eBuffer_String ? e->length + 1 : e->length;
    return true;
}

// Starts with no block at all; the first write that needs room makes one through Resize.
IBuffer::IBuffer()
    : m_block(nullptr), m_blockSize(0), m_data(nullptr), m_size(0), m_alignment(1), m_kind(buffer_grow),
      m_position(0), m_usedSize(0), m_phase(0), m_ownsMemory(true), m_users(0)
{
}

IBuffer::IBuffer(int32_t size, int32_t kind, int32_t alignment)
    : m_block(nullptr), m_blockSize(0), m_data(nullptr), m_size(0), m_alignment(RoundAlignment(alignment)),
      m_kind(kind), m_position(0), m_usedSize(0), m_phase(0), m_ownsMemory(true), m_users(0)
{
    if (size < 0) size = 0;
    int64_t blockSize = static_cast<int64_t>(size) + m_alignment;
    // Size and alignment together must fit a signed 32-bit block size, so a larger request is cut
    // down instead of refused.
    if (blockSize > INT32_MAX)
    {
        size = INT32_MAX - m_alignment;
        blockSize = INT32_MAX;
    }
    m_block = static_cast<uint8_t*>(MEM_ALLOC_ZERO(static_cast<size_t>(blockSize)));
    m_blockSize = static_cast<int32_t>(blockSize);
    // The data may start past the block's beginning, so the block pointer is kept as the one to
    // free.
    m_data = AlignUp(m_block, m_alignment);
    m_size = size;
}

// Uses the memory where it lies: the data pointer is not moved up, and the alignment acts on
// positions only. The used size starts at 0 even when the memory already holds data.
IBuffer::IBuffer(void* memory, int32_t size, int32_t kind, int32_t alignment, bool owns)
    : m_block(static_cast<uint8_t*>(memory)), m_blockSize(size < 0 ? 0 : size),
      m_data(static_cast<uint8_t*>(memory)), m_size(memory != nullptr && size > 0 ? size : 0),
      m_alignment(RoundAlignment(alignment)), m_kind(kind), m_position(0), m_usedSize(0), m_phase(0),
      m_ownsMemory(owns), m_users(0)
{
}

// Tests no ownership and leaves the pointers as they were, so the caller decides whether the block
// may be freed and replaces the pointers afterwards.
void IBuffer::FreeOwnedBlock()
{
    MEM_FREE(m_block);
}

IBuffer::~IBuffer()
{
    if (m_ownsMemory && m_block != nullptr) MEM_FREE(m_block);
    m_block = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_blockSize = 0;
    m_usedSize = 0;
}

// The phase is the distance covered by earlier wraps, modulo the alignment, so that alignment runs
// on across the end of a wrapping block. With size 10, alignment 4 and position 9, the aligned
// place is 12, which becomes position 2 with phase 2. From position 3 the next one is then 6, the
// place 16 counted without wrapping.
void IBuffer::AlignPosition()
{
    int64_t a = m_alignment;
    int64_t p = (static_cast<int64_t>(m_position) + m_phase + a - 1) / a * a - m_phase;
    if (p < 0) p = 0;
    if (m_kind == buffer_wrap && m_size > 0 && p >= m_size)
    {
        // The wraps done at once: each one moves the phase on by the size.
        int64_t wraps = p / m_size;
        m_phase = static_cast<int32_t>((m_phase + wraps * m_size) % a);
        p -= wraps * m_size;
    }
    // Other kinds may end up at or past the size here; the callers test for that after aligning.
    m_position = static_cast<int32_t>(std::min<int64_t>(p, INT32_MAX));
}

// Moves one byte on and keeps the phase by the same rule as AlignPosition, for elements that cross
// the end.
void IBuffer::WrapAdvance()
{
    ++m_position;
    if (m_position >= m_size)
    {
        m_position = 0;
        m_phase = static_cast<int32_t>((static_cast<int64_t>(m_phase) + m_size) % m_alignment);
    }
}

int32_t IBuffer::Write(int32_t type, const RValue* value)
{
    // Aligning comes before the room test, so a refused write can still have moved the position.
    AlignPosition();
    // A wrapping buffer with any size has just been brought back inside it, so of that kind only
    // an empty one is refused here.
    if (m_position >= m_size && m_kind != buffer_grow) return BUFFER_NO_ROOM;
    if (type < eBuffer_U8 || type > eBuffer_Text) return BUFFER_BAD_TYPE;

    // May come to hold the printed text that the element points at, so it is freed after the bytes
    // are stored and on each early return below.
    StringBuilder printed;
    IBufferElement element;
    if (!IBuffer_EncodeElement(type, value, &printed, &element))
    {
        StringBuilder_Free(&printed);
        return BUFFER_BAD_TYPE;
    }
    const uint8_t* source = element.source;
    const int64_t length = element.length;
    const int64_t copied = element.stored;
    const int64_t need = static_cast<int64_t>(m_position) + copied;
    if (need > m_size)
    {
        if (m_kind == buffer_grow)
        {
            if (need > INT32_MAX)
            {
                StringBuilder_Free(&printed);
                return BUFFER_NO_ROOM;
            }
            // Doubles from the present size, or from 4 when empty: size 10 with 25 bytes needed
            // goes through 20 to 40.
            int64_t grown = m_size > 0 ? m_size : 4;
            while (grown < need)
                grown *= 2;
            Resize(static_cast<int32_t>(std::min<int64_t>(grown, INT32_MAX)));
        }
        else if (m_kind != buffer_wrap)
        {
            StringBuilder_Free(&printed);
            return BUFFER_NO_ROOM;
        }
    }

    // A single byte cannot cross the end. In a wrapping buffer the position may be left equal to
    // the size, and the next AlignPosition folds it back and updates the phase.
    if (type == eBuffer_U8 || type == eBuffer_S8)
    {
        m_data[m_position++] = source[0];
    }
    else if (m_kind == buffer_wrap)
    {
        for (int64_t i = 0; i < copied; ++i)
        {
            // The index past the text's length is the closing zero of a string.
            m_data[m_position] = i < length ? source[i] : 0;
            WrapAdvance();
        }
    }
    else
    {
        if (length > 0) std::memcpy(m_data + m_position, source, static_cast<size_t>(length));
        if (copied > length) m_data[m_position + length] = 0;
        m_position += static_cast<int32_t>(copied);
    }
    StringBuilder_Free(&printed);
    // Writing over earlier data does not lower the used size.
    m_usedSize = std::min(std::max(m_usedSize, m_position), m_size);
    return BUFFER_OK;
}

int32_t IBuffer::Read(int32_t type, RValue* out)
{
    out->Clear();
    // A bad type leaves this 0 in the result, while a read past the end replaces it with its own
    // marker value.
    out->SetReal(0.0);
    AlignPosition();
    if (m_position >= m_size)
    {
        out->SetReal(BUFFER_READ_PAST_END);
        return BUFFER_BAD_TYPE;
    }
    if (type < eBuffer_U8 || type > eBuffer_Text) return BUFFER_BAD_TYPE;

    if (type == eBuffer_String || type == eBuffer_Text)
    {
        // To the first zero byte or the end of the block, whichever comes first; no wrapping.
        const uint8_t* start = m_data + m_position;
        const void* zero = std::memchr(start, 0, static_cast<size_t>(m_size - m_position));
        int64_t length = zero != nullptr ? static_cast<const uint8_t*>(zero) - start : m_size - m_position;
        RValue_SetStringLength(out, reinterpret_cast<const char*>(start), length);
        // Steps over the closing zero: "ab" read at 4 leaves the position at 7. Text that runs to
        // the end of the block leaves it one past the size.
        m_position = static_cast<int32_t>(std::min<int64_t>(m_position + length + 1, INT32_MAX));
        return BUFFER_OK;
    }

    const int32_t length = kElementSizes[type - 1];
    uint8_t bytes[8] = {};
    if (static_cast<int64_t>(m_position) + length > m_size)
    {
        // Only a wrapping buffer may split an element over its end. Elsewhere the position stays
        // at the aligned place, so a smaller type can still be read there.
        if (m_kind != buffer_wrap)
        {
            out->SetReal(BUFFER_READ_PAST_END);
            return BUFFER_BAD_TYPE;
        }
        for (int32_t i = 0; i < length; ++i)
        {
            bytes[i] = m_data[m_position];
            WrapAdvance();
        }
    }
    else
    {
        std::memcpy(bytes, m_data + m_position, static_cast<size_t>(length));
        m_position += length;
    }

    DecodeBufferElement(type, bytes, length, out);
    return BUFFER_OK;
}

int32_t IBuffer::Seek(int32_t base, int32_t offset)
{
    switch (base)
    {
        case 0:
            // The position is not held to the size; later reads and writes deal with one beyond
            // it. Alignment counts from the block's start again, hence the phase of 0.
            m_position = std::max(offset, 0);
            m_phase = 0;
            break;
        case 1:
        {
            int64_t p = static_cast<int64_t>(m_position) + offset;
            if (m_kind == buffer_wrap)
            {
                // An empty block has no size to divide by in the wrap counts below.
                if (m_size <= 0)
                {
                    m_position = 0;
                    break;
                }
                const int64_t a = m_alignment;
                if (p < 0)
                {
                    // Each wrap backwards moves the phase back by the size.
                    int64_t wraps = (-p + m_size - 1) / m_size;
                    // Adding alignment - size % alignment is the same as taking the size away,
                    // without going negative. With size 10, alignment 4, phase 0, position 2 and
                    // offset -5, one wrap gives position 7 and phase 2.
                    m_phase = static_cast<int32_t>((m_phase + wraps * (a - m_size % a)) % a);
                    p += wraps * m_size;
                }
                if (p >= m_size)
                {
                    int64_t wraps = p / m_size;
                    m_phase = static_cast<int32_t>((m_phase + wraps * m_size) % a);
                    p -= wraps * m_size;
                }
            }
            m_position = static_cast<int32_t>(std::clamp<int64_t>(p, 0, INT32_MAX));
            break;
        }
        case 2:
            // The offset counts backwards from the end: 3 in a block of 10 gives 7, and a negative
            // offset gives the end itself.
            m_position = m_size - std::min(std::max(offset, 0), m_size);
            m_phase = 0;
            break;
        default:
            break;
    }
    return m_position;
}

// Makes a new zeroed block even when shrinking, so bytes beyond the kept ones read as 0 and old
// data pointers are no longer valid.
void IBuffer::Resize(int32_t newSize)
{
    if (newSize < 0) newSize = 0;
    if (static_cast<int64_t>(newSize) + m_alignment > INT32_MAX) newSize = INT32_MAX - m_alignment;
    const int32_t blockSize = newSize + m_alignment;
    uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC_ZERO(static_cast<size_t>(blockSize)));
    uint8_t* data = AlignUp(block, m_alignment);
    const int32_t kept = std::min(m_size, newSize);
    if (kept > 0 && m_data != nullptr) std::memcpy(data, m_data, static_cast<size_t>(kept));
    // Borrowed memory is left to its holder. From here on the buffer owns the new block, whatever
    // it had before.
    if (m_ownsMemory && m_block != nullptr) MEM_FREE(m_block);
    m_ownsMemory = true;
    m_block = block;
    m_blockSize = blockSize;
    m_data = data;
    m_size = newSize;
    // A position equal to the new size also goes back to the start.
    if (m_position >= newSize)
    {
        m_position = 0;
        m_phase = 0;
    }
    m_usedSize = std::min(m_usedSize, newSize);
}

int32_t IBuffer::WriteString(const char* text)
{
    static const char kNullText[] = {4, 0};
    m_scratch.Clear();
    // Null text is stored as a one-character string of byte value 4, which keeps it distinct from
    // an empty string.
    RValue_SetString(&m_scratch, text != nullptr ? text : kNullText);
    int32_t status = Write(eBuffer_String, &m_scratch);
    m_scratch.Clear();
    return status;
}

char* IBuffer::ReadString()
{
    char* copy = nullptr;
    // The text is duplicated before the scratch value is cleared. A failed read gives null.
    if (Read(eBuffer_String, &m_scratch) == BUFFER_OK && (m_scratch.kind & KIND_MASK) == VALUE_STRING)
        copy = VM_StrDup(RValue_StringText(&m_scratch));
    m_scratch.Clear();
    return copy;
}

int32_t IBuffer::WriteRaw(const void* bytes, int32_t elementSize, int32_t count)
{
    const int64_t wanted = static_cast<int64_t>(elementSize) * count;
    if (bytes == nullptr) return 0;
    // Writing nothing still raises the used size to the position.
    if (wanted <= 0)
    {
        m_usedSize = std::min(std::max(m_usedSize, m_position), m_size);
        return 0;
    }
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    int64_t n = wanted;
    if (m_kind == buffer_grow)
    {
        const int64_t need = static_cast<int64_t>(m_position) + n;
        if (need > INT32_MAX - m_alignment) return 0;
        // Grows to exactly what is needed, where Write doubles, so many small raw writes
        // reallocate each time.
        if (need > m_size) Resize(static_cast<int32_t>(need));
        std::memcpy(m_data + m_position, source, static_cast<size_t>(n));
        m_position += static_cast<int32_t>(n);
    }
    else if (m_size < 1)
    {
        return 0;
    }
    else if (m_kind == buffer_wrap)
    {
        if (n > INT32_MAX) return 0;
        int64_t at = m_position % m_size;
        // With size 10 and position 8, 5 bytes go in as 2 and then 3, leaving position 3. A write
        // longer than the block overwrites its own earlier bytes.
        for (int64_t done = 0; done < n;)
        {
            int64_t chunk = std::min<int64_t>(n - done, m_size - at);
            std::memcpy(m_data + at, source + done, static_cast<size_t>(chunk));
            done += chunk;
            at = (at + chunk) % m_size;
        }
        m_position = static_cast<int32_t>(at);
    }
    else
    {
        if (m_position >= m_size) return 0;
        // Stores what fits and returns that count, unlike Write, which refuses an element that
        // does not fit: 5 bytes at 7 of 10 store 3.
        n = std::min<int64_t>(n, m_size - m_position);
        std::memcpy(m_data + m_position, source, static_cast<size_t>(n));
        m_position += static_cast<int32_t>(n);
    }
    m_usedSize = std::min(std::max(m_usedSize, m_position), m_size);
    return static_cast<int32_t>(n);
}

int32_t IBuffer::ReadRaw(void* bytes, int32_t elementSize, int32_t count)
{
    int64_t n = static_cast<int64_t>(elementSize) * count;
    if (bytes == nullptr || n <= 0) return 0;
    uint8_t* destination = static_cast<uint8_t*>(bytes);
    if (m_kind == buffer_wrap)
    {
        if (m_size < 1 || n > INT32_MAX) return 0;
        int64_t at = m_position % m_size;
        // A count above the size goes round the block again and repeats its bytes.
        for (int64_t done = 0; done < n;)
        {
            int64_t chunk = std::min<int64_t>(n - done, m_size - at);
            std::memcpy(destination + done, m_data + at, static_cast<size_t>(chunk));
            done += chunk;
            at = (at + chunk) % m_size;
        }
        m_position = static_cast<int32_t>(at);
        return static_cast<int32_t>(n);
    }
    // Growing buffers read like fixed ones: the read is cut at the size, and bytes past the used
    // size can be returned.
    if (m_position >= m_size) return 0;
    n = std::min<int64_t>(n, m_size - m_position);
    std::memcpy(destination, m_data + m_position, static_cast<size_t>(n));
    m_position += static_cast<int32_t>(n);
    return static_cast<int32_t>(n);
}

// Takes a 64-bit end, so a caller may pass one beyond the block; it is cut to the size.
void IBuffer::CoverUsed(int64_t end)
{
    m_usedSize = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(m_usedSize, end), m_size));
}

int32_t IBuffer::WriteArray(int32_t type, const uint8_t* bytes, int32_t count)
{
    if (type != eBuffer_U8) return BUFFER_BYTES_ONLY;
    if (count <= 0) return BUFFER_OK;
    if (bytes == nullptr) return BUFFER_BAD_TYPE;
    const int64_t need = static_cast<int64_t>(m_position) + count;
    if (need > m_size)
    {
        // All or nothing: a wrapping buffer does not wrap here but reports no room, as a fixed one
        // does.
        if (m_kind != buffer_grow || need > INT32_MAX - m_alignment) return BUFFER_NO_ROOM;
        // Takes the larger of double the size and the need: 100 bytes needing 110 become 200,
        // while 10 needing 25 become 25.
        Resize(static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(2 * static_cast<int64_t>(m_size), need),
                                                      INT32_MAX - m_alignment)));
    }
    std::memcpy(m_data + m_position, bytes, static_cast<size_t>(count));
    m_position += count;
    CoverUsed(m_position);
    return BUFFER_OK;
}

// Neither uses nor moves the position. Where an offset lies outside the block, the result keeps
// what the caller had in it.
void IBuffer::Peek(int32_t offset, int32_t type, RValue* out)
{
    // An empty buffer holds nothing to take an offset modulo of.
    if (offset < 0 || m_size <= 0) return;
    if (type < eBuffer_U8 || type > eBuffer_Text)
    {
        out->Clear();
        out->SetReal(0.0);
        return;
    }
    int64_t at = offset;
    if (m_kind == buffer_wrap) at %= m_size;
    if (type == eBuffer_String || type == eBuffer_Text)
    {
        // The text must start inside the block: data[size] lies past it.
        if (at >= m_size) return;
        const uint8_t* start = m_data + at;
        const void* zero = std::memchr(start, 0, static_cast<size_t>(m_size - at));
        int64_t length = zero != nullptr ? static_cast<const uint8_t*>(zero) - start : m_size - at;
        out->Clear();
        RValue_SetStringLength(out, reinterpret_cast<const char*>(start), length);
        return;
    }
    const int32_t length = kElementSizes[type - 1];
    uint8_t bytes[8] = {};
    if (m_kind == buffer_wrap)
    {
        // Each byte's index wraps by itself, so a number may lie across the end.
        for (int32_t i = 0; i < length; ++i)
            bytes[i] = m_data[(at + i) % m_size];
    }
    else
    {
        // The whole element must fit: 4 bytes at 7 of 10 are refused, because 6 is the last start.
        // A block smaller than the element makes the limit negative and refuses every offset.
        if (at > static_cast<int64_t>(m_size) - length) return;
        std::memcpy(bytes, m_data + at, static_cast<size_t>(length));
    }
    out->Clear();
    DecodeBufferElement(type, bytes, length, out);
}

void IBuffer::Poke(int32_t offset, int32_t type, const RValue* value)
{
    // Even a growing buffer is not enlarged here; an element that does not fit is dropped whole.
    if (offset < 0 || m_size <= 0 || type < eBuffer_U8 || type > eBuffer_Text) return;
    StringBuilder printed;
    IBufferElement element;
    if (IBuffer_EncodeElement(type, value, &printed, &element))
    {
        int64_t at = offset;
        if (m_kind == buffer_wrap)
        {
            at %= m_size;
            for (int64_t i = 0; i < element.stored; ++i)
                m_data[(at + i) % m_size] = i < element.length ? element.source[i] : 0;
            // After a wrap this end passes the size, so the whole block counts as used.
            CoverUsed(at + element.stored);
        }
        else if (at <= static_cast<int64_t>(m_size) - element.stored)
        {
            if (element.length > 0) std::memcpy(m_data + at, element.source, static_cast<size_t>(element.length));
            if (element.stored > element.length) m_data[at + element.length] = 0;
            CoverUsed(at + element.stored);
        }
    }
    StringBuilder_Free(&printed);
}

int32_t IBuffer::CopyMemory(IBuffer* destination, const uint8_t* source, int32_t sourceLength, int32_t sourceOffset,
                            int32_t count, int32_t destOffset, bool mayGrow, bool destWraps, bool sourceWraps)
{
    if (destination == nullptr || source == nullptr || sourceLength <= 0) return -1;
    // Offsets and counts are worked in 64 bits: offset + count may pass the 32-bit range.
    int64_t n = count < 0 ? sourceLength : count;
    int64_t s = sourceOffset;
    if (sourceWraps)
    {
        s = ((s % sourceLength) + sourceLength) % sourceLength;
    }
    else
    {
        s = std::clamp<int64_t>(s, 0, sourceLength - 1);
        n = std::min<int64_t>(n, sourceLength - s);
    }
    int64_t d = std::max<int64_t>(destOffset, 0);
    IBuffer* dest = destination;
    if (mayGrow && dest->m_kind == buffer_grow)
    {
        // A destination offset beyond the old end leaves a gap of zeros: 5 bytes at 20 of a
        // 10-byte buffer make 25 bytes, with 10 to 19 zero.
        if (n + d > dest->m_size)
        {
            if (n + d > INT32_MAX - dest->m_alignment) return -1;
            dest->Resize(static_cast<int32_t>(n + d));
        }
    }
    else
    {
        if (dest->m_size <= 0) return -1;
        if (destWraps)
            d %= dest->m_size;
        else
        {
            if (d >= dest->m_size) return -1;
            n = std::min<int64_t>(n, dest->m_size - d);
        }
    }
    // Read after the possible growth, since the loop works with the final size.
    const int64_t destSize = dest->m_size;
    while (n > 0)
    {
        int64_t piece = std::min<int64_t>(n, destSize - d);
        if (sourceWraps) piece = std::min<int64_t>(piece, sourceLength - s);
        // Source and destination may overlap when a buffer is copied onto itself, so each piece is
        // moved with memmove.
        std::memmove(dest->m_data + d, source + s, static_cast<size_t>(piece));
        n -= piece;
        d += piece;
        s += piece;
        // Must come before the wrap below sets the position to 0, or a piece ending at the block's
        // end would not be counted.
        dest->CoverUsed(d);
        if (d >= destSize && destWraps) d = 0;
        if (sourceWraps && s >= sourceLength) s = 0;
        if (d >= destSize) break;
    }
    return static_cast<int32_t>(d);
}

void IBuffer::Copy(int32_t srcOffset, int32_t count, IBuffer* destination, int32_t destOffset)
{
    if (destination == nullptr) return;
    // The used size only decides whether there is anything to copy. A negative count passes this
    // test and means the whole source length in CopyMemory.
    const int64_t rest = m_usedSize - std::min<int64_t>(m_usedSize, srcOffset);
    if (std::min<int64_t>(rest, count) == 0) return;
    CopyMemory(destination, m_data, m_size, srcOffset, count, destOffset,
               destination->m_kind == buffer_grow || destination->m_size == 0, destination->m_kind == buffer_wrap,
               m_kind == buffer_wrap);
}

int32_t CFastBuffer::Write(int32_t type, const RValue* value)
{
    // No alignment or conversion table is involved: one type, one byte, and a position tested
    // against the size.
    if (type != eBuffer_U8) return BUFFER_BYTES_ONLY;
    if (m_position >= m_size) return BUFFER_NO_ROOM;
    m_data[m_position] = static_cast<uint8_t>(ToLow32(value));
    if (m_position >= m_usedSize) m_usedSize = m_position + 1;
    ++m_position;
    return BUFFER_OK;
}

int32_t CFastBuffer::Read(int32_t type, RValue* out)
{
    out->Clear();
    // Both refusals below therefore leave 0 in the result.
    out->SetReal(0.0);
    if (type != eBuffer_U8) return BUFFER_BYTES_ONLY;
    if (m_position >= m_size) return BUFFER_NO_ROOM;
    out->SetReal(m_data[m_position++]);
    return BUFFER_OK;
}

void CFastBuffer::Peek(int32_t offset, int32_t, RValue* out)
{
    out->Clear();
    // The type is ignored, and an offset outside the block gives 0, where IBuffer::Peek leaves the
    // result alone.
    out->SetReal(offset >= 0 && offset < m_size ? m_data[offset] : 0.0);
}

void CFastBuffer::Poke(int32_t offset, int32_t, const RValue* value)
{
    if (offset < 0 || offset >= m_size) return;
    m_data[offset] = static_cast<uint8_t>(ToLow32(value));
    CoverUsed(static_cast<int64_t>(offset) + 1);
}

int32_t IBuffer_SizeOf(int32_t type)
{
    // String and text both give 0, as does any unknown type.
    return type >= 1 && type <= 12 ? kElementSizes[type - 1] : 0;
}

void IBuffer_WriteCountedString(IBuffer* buffer, const char* text)
{
    if (buffer == nullptr) return;
    const char* t = text != nullptr ? text : "<null>";
    // The count includes the closing zero, so "abc" is written as 4 followed by its 4 bytes. Null
    // becomes "<null>" with a count of 7.
    RValue length = RValue::MakeInt64(static_cast<int64_t>(std::strlen(t)) + 1);
    buffer->Write(eBuffer_U32, &length);
    buffer->WriteString(t);
}

uint16_t FloatToHalf(float f)
{
    const uint32_t u = FloatBits(f);
    const uint32_t sign = (u >> 16) & 0x8000u;
    const int32_t e = static_cast<int32_t>((u >> 23) & 0xFFu);
    const uint32_t m = u & 0x7FFFFFu;
    // Half precision keeps 10 of the 23 mantissa bits. Bit 12 is the highest one dropped, and when
    // it is set one unit is added to the last kept place.
    const uint32_t rounded = (m & 0x1000u) != 0 ? m + 0x2000u : m;
    if ((u & 0x7FC00000u) == 0x7FC00000u) return static_cast<uint16_t>(sign | 0x7E00u);
    // A biased exponent of 143 means 65536 or more, beyond the largest half, so the result is
    // infinity.
    if (e >= 143) return static_cast<uint16_t>(sign | 0x7C00u);
    if (e >= 113)
    {
        // Rounding carried out of the mantissa, which is now zero, so the exponent goes up by one.
        // 65520 has exponent 142 and carries to 31, which is infinity.
        if ((rounded & 0x800000u) != 0)
            return static_cast<uint16_t>(sign | (static_cast<uint32_t>(e - 111) << 10));
        // The bias drops from 127 to 15, a difference of 112: 1.0 has exponent 127 and gives
        // 0x3C00.
        return static_cast<uint16_t>(sign | (static_cast<uint32_t>(e - 112) << 10) | (rounded >> 13));
    }
    // Too small for a normal half, so the implied leading 1 is written out and shifted into the
    // mantissa: 2^-24 has exponent 103, a shift of 23, and gives 1.
    if (e >= 103) return static_cast<uint16_t>(sign | ((rounded | 0x800000u) >> ((113 - e) + 13)));
    return static_cast<uint16_t>(sign);
}

float HalfToFloat(uint16_t h)
{
    const uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    const uint32_t e = (h >> 10) & 0x1Fu;
    uint32_t m = h & 0x3FFu;
    // Infinity keeps its zero mantissa and a NaN its nonzero one under the full float exponent.
    if (e == 31) return BitsFloat(sign | 0x7F800000u | (m << 13));
    if (e == 0)
    {
        if (m == 0) return BitsFloat(sign);
        uint32_t exponent = 113;
        // Shifts until the leading 1 reaches bit 10, lowering the exponent each time; it ends
        // because m is not 0. The smallest half, 1, takes 10 shifts and gets exponent 103, which
        // is 2^-24.
        while ((m & 0x400u) == 0)
        {
            m <<= 1;
            --exponent;
        }
        // The leading 1 is implied in a normal float, so it is taken out before packing.
        m &= 0x3FFu;
        return BitsFloat(sign | (exponent << 23) | (m << 13));
    }
    return BitsFloat(sign | ((e + 112) << 23) | (m << 13));
}
