/*
 * Implements a byte stream that keeps one buffer, its size and a single cursor shared by reading
 * and writing. Writes go through Reserve, which grows the buffer or makes an owned copy of
 * borrowed bytes; reads test the remaining bytes before touching the buffer. Inflate feeds a
 * stream's bytes through zlib into another stream, and ZDecompressStream builds on it to return a
 * trimmed, rewound result. Because the cursor is shared, data just written must be sought back to
 * before it can be read.
 */
#include "Support/Support_Stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Platform/ByteOrder.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"

namespace
{
constexpr int kInflateChunk = 16384;
const char kHexDigits[] = "0123456789ABCDEF";

// Returns 0 to 15, or -1 for anything else, including the terminator; FromHex relies on that to
// stop at the end of its text.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// zlib allocates through the memory manager. A failure must come back as null (zlib reports
// Z_MEM_ERROR), never as a raised error unwinding through the library.
voidpf ZAlloc(voidpf, uInt items, uInt itemSize)
{
    // Where size_t is 32 bits wide the product could wrap and yield a block smaller than zlib
    // asked for. The zero test keeps the division valid.
    if (itemSize != 0 && items > SIZE_MAX / itemSize) return Z_NULL;
    return MemoryManager::AllocateBlock(static_cast<size_t>(items) * itemSize, true);
}

void ZFree(voidpf, voidpf address)
{
    MemoryManager::Free(address);
}

} // namespace

// A size of 0 or less gives an empty stream with null data, and one above kMaxSize is cut to it.
// The size is set only after the allocation succeeded, so it never promises bytes that are not
// there.
SupportStream::SupportStream(int64_t initialSize) : external(false), size(0), position(0), data(nullptr)
{
    if (initialSize > 0)
    {
        initialSize = std::min(initialSize, kMaxSize);
        data = static_cast<uint8_t*>(MEM_ALLOC_ZERO(static_cast<size_t>(initialSize)));
        if (data != nullptr) size = initialSize;
    }
}

SupportStream::SupportStream(void* externalData, int64_t externalSize)
    : external(true), size(externalData != nullptr && externalSize > 0 ? externalSize : 0), position(0),
      data(static_cast<uint8_t*>(externalData))
{
}

// Ownership is decided by the flag at this moment: a stream that began external but has since
// grown or taken hex text owns its block and frees it here.
SupportStream::~SupportStream()
{
    if (!external) MEM_FREE(data);
    data = nullptr;
    size = 0;
}

bool SupportStream::Reserve(int64_t need)
{
    // Comparing with the room left, instead of adding first, keeps a huge need from overflowing.
    // It relies on the position being within 0..size.
    if (need <= size - position) return true;
    if (need > kMaxSize - position) return false;
    int64_t wanted = position + need;
    // Doubling keeps repeated small writes cheap: at size and position 100, a need of 10 gives
    // 200, while a need of 150 gives exactly 250. The cap cannot fall below the wanted size, since
    // that was checked against kMaxSize above.
    int64_t newSize = wanted < 2 * size ? std::min(2 * size, kMaxSize) : wanted;
    // A failed growth is reported to the writer (it writes nothing) rather than raised, so callers
    // such as Inflate can clean up. Someone else's bytes are copied, never reallocated.
    uint8_t* block = static_cast<uint8_t*>(MemoryManager::AllocateBlock(static_cast<size_t>(newSize), true));
    if (block == nullptr) return false;
    // The whole old size is copied, not just the part before the position, because bytes after a
    // cursor that was moved back are still data. It must happen before the old block is freed.
    if (size > 0) std::memcpy(block, data, static_cast<size_t>(size));
    if (!external) MemoryManager::Free(data);
    external = false;
    data = block;
    size = newSize;
    return true;
}

// Overwrites what lies at the position and leaves later bytes alone, so writing after a seek back
// does not shorten the stream.
int64_t SupportStream::WriteBytes(const void* source, int64_t n)
{
    if (source == nullptr || n < 1) return 0;
    if (!Reserve(n)) return 0;
    std::memmove(data + position, source, static_cast<size_t>(n));
    position += n;
    return n;
}

int64_t SupportStream::ReadBytes(void* destination, int64_t n)
{
    if (destination == nullptr || n < 1) return 0;
    int64_t count = std::min(n, size - position);
    if (count <= 0) return 0;
    std::memcpy(destination, data + position, static_cast<size_t>(count));
    position += count;
    return count;
}

int64_t SupportStream::Seek(int32_t offset, int origin)
{
    int64_t target;
    switch (origin)
    {
        case 0:
            target = offset;
            break;
        case 1:
            target = position + offset;
            break;
        case 2:
            target = size + offset;
            break;
        default:
            return position;
    }
    // With size 10 and position 4, offset -6 from origin 1 gives -2 and lands on 0; offset 3 from
    // origin 2 gives 13 and lands on 10. Seeking therefore never grows the stream.
    position = std::clamp<int64_t>(target, 0, size);
    return position;
}

uint32_t SupportStream::ReadU32()
{
    // A stored zero and a short stream both return 0; only the position tells them apart, as it
    // stays put when bytes are missing.
    if (size - position < 4) return 0;
    uint32_t value = static_cast<uint32_t>(ByteOrder_LoadLE(data + position, 4));
    position += 4;
    return value;
}

uint64_t SupportStream::ReadU64()
{
    if (size - position < 8) return 0;
    uint64_t value = ByteOrder_LoadLE(data + position, 8);
    position += 8;
    return value;
}

double SupportStream::ReadDouble()
{
    if (size - position < 8) return 0.0;
    uint64_t bits = ByteOrder_LoadLE(data + position, 8);
    position += 8;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void SupportStream::ReadString(char** out)
{
    if (out == nullptr) return;
    *out = nullptr;
    int64_t remaining = size - position;
    if (remaining <= 0) return;
    // If only the bytes 05 00 are left, the length is read as 5, no text bytes remain, and the
    // caller gets an empty string, not null.
    int lengthBytes = static_cast<int>(std::min<int64_t>(4, remaining));
    uint32_t length = static_cast<uint32_t>(ByteOrder_LoadLE(data + position, lengthBytes));
    position += lengthBytes;
    if (length == 0) return;
    // The text gets the bytes that remain of the length; the block is sized for what is actually
    // there, so a corrupt length cannot demand gigabytes.
    int64_t count = std::min<int64_t>(length, size - position);
    char* text = static_cast<char*>(MEM_ALLOC_ZERO(static_cast<size_t>(count) + 1));
    if (text == nullptr) return;
    if (count > 0) std::memcpy(text, data + position, static_cast<size_t>(count));
    position += count;
    *out = text;
}

void SupportStream::WriteU32(uint32_t value)
{
    uint8_t bytes[4];
    ByteOrder_StoreLE(bytes, value, 4);
    WriteBytes(bytes, 4);
}

void SupportStream::WriteU64(uint64_t value)
{
    uint8_t bytes[8];
    ByteOrder_StoreLE(bytes, value, 8);
    WriteBytes(bytes, 8);
}

void SupportStream::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteU64(bits);
}

void SupportStream::WriteString(const char* text)
{
    size_t length = text == nullptr ? 0 : std::strlen(text);
    // Room for length and text is reserved together, so the two writes below cannot stop halfway
    // and leave a length without its text. "abc" takes 7 bytes: 03 00 00 00 and the three letters.
    if (static_cast<int64_t>(length) > kMaxSize - 4 || !Reserve(4 + static_cast<int64_t>(length))) return;
    WriteU32(static_cast<uint32_t>(length));
    WriteBytes(text, static_cast<int64_t>(length));
}

// Output is written at the destination's position and stays there on failure, so the caller has to
// discard it. Once inflateInit has succeeded, the later exits must all run inflateEnd, and the
// output chunk is freed on the shared way out.
int SupportStream::Inflate(SupportStream* destination)
{
    if (destination == nullptr) return Z_STREAM_ERROR;
    z_stream zs{};
    zs.zalloc = ZAlloc;
    zs.zfree = ZFree;
    zs.opaque = Z_NULL;
    int result = inflateInit(&zs);
    if (result != Z_OK) return result;

    uint8_t* out = static_cast<uint8_t*>(MemoryManager::AllocateBlock(kInflateChunk, false));
    if (out == nullptr)
    {
        inflateEnd(&zs);
        return Z_MEM_ERROR;
    }

    // Each round hands zlib the next chunk of input and drains the output buffer until zlib leaves
    // room in it. Every round consumes input, so corrupt data ends either with a zlib error or with
    // the input running out; neither loop can spin.
    result = Z_DATA_ERROR;
    bool done = false;
    while (!done)
    {
        // An input of 20,000 bytes is handed over as 16,384 and then 3,616. The position advances
        // by the full chunk at once, which is why unused input has to be given back at the end.
        int64_t available = std::min<int64_t>(kInflateChunk, size - position);
        if (available <= 0) break; // the input ended before the zlib stream did
        zs.next_in = data + position;
        zs.avail_in = static_cast<uInt>(available);
        position += available;
        do
        {
            zs.next_out = out;
            zs.avail_out = kInflateChunk;
            int status = inflate(&zs, Z_NO_FLUSH);
            if (status == Z_NEED_DICT) status = Z_DATA_ERROR;
            // Z_BUF_ERROR is deliberately absent: when output exactly filled the buffer, the extra
            // call may find nothing to do and report it. That call produces 0 bytes, leaves the
            // buffer empty and so ends the inner loop normally.
            if (status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR)
            {
                result = status;
                done = true;
                break;
            }
            int64_t produced = kInflateChunk - static_cast<int64_t>(zs.avail_out);
            if (produced > 0 && destination->WriteBytes(out, produced) != produced)
            {
                result = -1;
                done = true;
                break;
            }
            if (status == Z_STREAM_END)
            {
                // Give back the input zlib did not use: the position ends right after the data.
                position -= zs.avail_in;
                result = Z_OK;
                done = true;
                break;
            }
        } while (zs.avail_out == 0);
    }
    MemoryManager::Free(out);
    inflateEnd(&zs);
    return result;
}

// Covers the bytes before the cursor, so call it right after writing; after a seek to 0 it yields
// null. A byte 0xAF becomes the two characters A and F.
void SupportStream::ToHex(char** out) const
{
    if (out == nullptr) return;
    *out = nullptr;
    if (position <= 0) return;
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(position) * 2 + 1));
    if (text == nullptr) return;
    for (int64_t i = 0; i < position; ++i)
    {
        text[2 * i] = kHexDigits[data[i] >> 4];
        text[2 * i + 1] = kHexDigits[data[i] & 0x0F];
    }
    text[2 * position] = 0;
    *out = text;
}

void SupportStream::FromHex(const char* text)
{
    if (text == nullptr || *text == 0) return;
    int64_t pairs = 0;
    // The second digit is looked at only when the first is valid, so the scan cannot pass the
    // terminator. "0A1fZ9" counts 2 pairs, and "ABC" counts 1, dropping the odd digit.
    while (pairs < kMaxSize && HexValue(text[2 * pairs]) >= 0 && HexValue(text[2 * pairs + 1]) >= 0)
        ++pairs;
    uint8_t* block;
    // Borrowed bytes must not be passed to the reallocator, so an external stream gets a fresh
    // block and becomes an owner; the lender's bytes stay as they were.
    if (external)
    {
        block = pairs > 0 ? static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(pairs))) : nullptr;
        external = false;
    }
    else
    {
        block = static_cast<uint8_t*>(MEM_REALLOC(data, static_cast<size_t>(pairs)));
    }
    data = block;
    size = block != nullptr ? pairs : 0;
    position = 0;
    for (int64_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
}

SupportStream* ZDecompressStream(SupportStream* source)
{
    if (source == nullptr) return nullptr;
    uint32_t length = 0;
    if (source->position < source->size) length = source->ReadU32();
    int64_t start;
    int64_t count;
    if (length != 0)
    {
        start = source->position;
        count = length;
        // The length word must describe data that is really there.
        if (count > source->size - start)
        {
            g_ConsoleOutput.Output("ZDecompressStream %d\n", static_cast<int>(length));
            // Undoes the advance made by ReadU32, so the source is again at its length word.
            source->position -= 4;
            return nullptr;
        }
        // The source moves past the block before inflation is tried, so it stays advanced even if
        // the data turn out corrupt.
        source->position += count;
    }
    else
    {
        // Reached with a zero length word or with fewer than four bytes left; either way inflation
        // starts at byte 0, wherever the cursor was.
        start = 0;
        count = source->size;
        source->position = source->size;
    }
    g_ConsoleOutput.Output("ZDecompressStream %d\n", static_cast<int>(length));
    // An external view over the source's buffer: nothing is copied, and its destructor leaves
    // those bytes alone.
    SupportStream compressed(source->data + start, count);
    SupportStream* result = new SupportStream(0);
    if (compressed.Inflate(result) != Z_OK)
    {
        delete result;
        return nullptr;
    }
    g_ConsoleOutput.Output("Done ZDecompressStream\n");
    // The result ends where the inflated data end, not at the grown block's end.
    if (result->position < result->size)
    {
        // Moved into a block of the exact length when one can be had; otherwise the larger block stays.
        size_t length = static_cast<size_t>(result->position);
        void* exact = length > 0 ? MemoryManager::AllocateBlock(length, false) : nullptr;
        if (exact != nullptr || length == 0)
        {
            if (exact != nullptr) std::memcpy(exact, result->data, length);
            MemoryManager::Free(result->data);
            result->data = static_cast<uint8_t*>(exact);
        }
        result->size = result->position;
    }
    result->position = 0;
    return result;
}
