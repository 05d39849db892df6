// SupportStream: a growable byte stream with little-endian values, zlib inflation and an
// upper-case hexadecimal text form.
//
// While writing, `position` is the write cursor (bytes written so far) and `size` the bytes
// allocated; while reading, `position` is the read cursor and `size` the end of the data. The
// position always stays within 0..size. Values are little-endian: unsigned 32- and 64-bit integers
// byte by byte, reals as the 8 bytes of the IEEE 754 double, strings as a 32-bit length followed by
// that many bytes without a terminator.
#pragma once

#include <cstdint>

class SupportStream
{
  public:
    // The largest size a stream may reach (sizes are reported as 32-bit values).
    static constexpr int64_t kMaxSize = 0x7FFFFFFF;

    // An owned stream, with a zeroed block of that size when it is above 0.
    explicit SupportStream(int64_t initialSize = 0);
    // An external stream reading someone else's bytes: they are never freed, and a write that must
    // grow the stream first moves the data into a block of the stream's own.
    SupportStream(void* externalData, int64_t size);
    ~SupportStream();
    SupportStream(const SupportStream&) = delete;
    SupportStream& operator=(const SupportStream&) = delete;

    uint32_t GetSize() const { return static_cast<uint32_t>(size); }

    // Writes n bytes at the position, growing the stream; returns n, or 0 for a null source, n < 1
    // or when the stream cannot grow.
    int64_t WriteBytes(const void* source, int64_t n);
    // Copies min(n, size - position) bytes and advances; returns the count.
    int64_t ReadBytes(void* destination, int64_t n);
    // Origin 0: from the start, 1: from the position, 2: from the size; any other origin leaves the
    // position. The result is clamped to 0..size. Returns the position.
    int64_t Seek(int32_t offset, int origin);

    // The value at the position, advancing by 4 or 8; 0 without moving when fewer bytes remain.
    uint32_t ReadU32();
    uint64_t ReadU64();
    double ReadDouble();
    double ReadF64() { return ReadDouble(); }
    // Reads a 32-bit length (missing high bytes of a cut-off length count as 0) and that many bytes.
    // *out receives null for a length of 0 or when nothing is left; otherwise a new zeroed text
    // holding the bytes that remain of the length. The caller frees it with MEM_FREE.
    void ReadString(char** out);

    // Append 4, 8, 8 bytes; nothing is written when the stream cannot grow.
    void WriteU32(uint32_t value);
    void WriteU64(uint64_t value);
    void WriteDouble(double value);
    void WriteF64(double value) { WriteDouble(value); }
    // Appends the length (0 for null) and the bytes.
    void WriteString(const char* text);

    // Inflates this stream's remaining bytes (a zlib stream) into the destination; returns the zlib
    // result: 0 (Z_OK) at the end of the zlib stream, Z_DATA_ERROR for corrupt or truncated data,
    // Z_MEM_ERROR, or -1 when the destination cannot grow. On success this stream's position is
    // just past the compressed data.
    int Inflate(SupportStream* destination);

    // *out receives a new text of the first `position` bytes as upper-case hexadecimal pairs, or
    // null when the position is 0. The caller frees it with MEM_FREE.
    void ToHex(char** out) const;
    // Replaces the data by the bytes of the text's leading run of hexadecimal pairs (either case);
    // the position becomes 0. Null or empty text changes nothing.
    void FromHex(const char* text);

    bool external;
    int64_t size;
    int64_t position;
    uint8_t* data;

  private:
    // Makes room for `need` bytes at the position; false when the stream cannot grow.
    bool Reserve(int64_t need);
};

// A new stream (freed with delete) holding exactly the inflated bytes of `source`, positioned at 0;
// null on failure. When the source has a non-zero 32-bit length word L at its position, the
// compressed data are the L bytes after it and the source's position moves past them; a length
// beyond the data fails and leaves the position. Otherwise the whole source is inflated and its
// position becomes its size.
SupportStream* ZDecompressStream(SupportStream* source);
