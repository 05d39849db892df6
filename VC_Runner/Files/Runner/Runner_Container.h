// The game data file's container: a "FORM" header (tag, u32 size of everything after it) followed
// by chunks {four-letter tag, u32 body size, body}, all little-endian. Records and strings inside
// refer to each other by u32 offsets from the start of the file.
//
// Every read here is bounds-checked against the file (and, for chunk-relative reads, against the
// chunk body). A read that would leave its bounds reads nothing, records a description of the
// problem as the file's error (the first one is kept) and returns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A chunk tag as the file stores it: the four letters read as one little-endian 32-bit word.
constexpr uint32_t Runner_Tag(const char (&tag)[5])
{
    return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

// The tag's four letters as a text; bytes outside printable ASCII show as '?', so a damaged tag
// can always be printed.
struct ChunkTagText
{
    char text[5];
};
ChunkTagText Runner_TagText(uint32_t tag);

class DataFile;

// A list inside the file: a u32 count followed by that many u32 words. Made only by the list reads
// below, which check that every word lies inside its bounds, so the items can be read freely.
struct DataList
{
    const DataFile* file = nullptr;
    uint32_t count = 0;
    uint32_t itemsOffset = 0; // file offset of the first word

    // Word i (i < count).
    uint32_t At(uint32_t i) const;
    // Word i read as a string reference / as a reference to a record of `length` bytes (see
    // DataFile::ResolveString and DataFile::ResolveRecord).
    bool StringAt(uint32_t i, const char** text) const;
    bool RecordAt(uint32_t i, uint32_t length, uint32_t* offset) const;
};

// A view of a game data file image in memory. It neither owns nor copies the image.
class DataFile
{
  public:
    DataFile() = default;
    // An image above 4 GiB - 1 cannot be addressed by the file's offsets: it gets an error and
    // every read of it fails.
    DataFile(const uint8_t* base, size_t size);

    const uint8_t* Base() const { return m_base; }
    uint32_t Size() const { return m_size; }

    // True when the `length` bytes at `offset` lie inside the file.
    bool Contains(uint64_t offset, uint64_t length) const;

    bool ReadBytes(uint64_t offset, void* out, uint32_t length) const;
    bool ReadU8(uint64_t offset, uint8_t* out) const;
    bool ReadU32(uint64_t offset, uint32_t* out) const;
    bool ReadI32(uint64_t offset, int32_t* out) const;
    bool ReadU64(uint64_t offset, uint64_t* out) const;
    bool ReadF32(uint64_t offset, float* out) const;

    // A string reference: 0 gives a null text. Otherwise the reference is the offset of the first
    // character; the 4-byte length word before it must lie inside the file, and so must the NUL
    // that ends the text. The text points into the image.
    bool ResolveString(uint32_t reference, const char** text) const;
    // A reference to a record of `length` bytes: non-zero, and the whole record inside the file.
    bool ResolveRecord(uint32_t reference, uint32_t length) const;

    // The string reference stored at `fieldOffset`, resolved.
    bool ReadStringAt(uint64_t fieldOffset, const char** text) const;
    // The list at `offset`; its words must end at or before `end` (a file offset: the end of the
    // chunk body that holds the list).
    bool ReadListAt(uint64_t offset, uint64_t end, DataList* list) const;

    // The first problem met by any read, or the empty text.
    const std::string& Error() const { return m_error; }
    bool HasError() const { return !m_error.empty(); }
    void ClearError() const { m_error.clear(); }
    // Records a problem (printf-style) unless one is recorded already; always returns false.
    bool Fail(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  private:
    const uint8_t* m_base = nullptr;
    uint32_t m_size = 0;
    mutable std::string m_error;
};

// One chunk of the file. Body-relative reads are bounded by the body; references read from the
// body may point anywhere in the file.
struct DataChunk
{
    const DataFile* file = nullptr;
    uint32_t tag = 0;
    uint32_t headerOffset = 0; // file offset of the tag
    uint32_t bodyOffset = 0;   // file offset of the body
    uint32_t size = 0;         // body size in bytes

    ChunkTagText TagText() const { return Runner_TagText(tag); }
    const uint8_t* Body() const { return file->Base() + bodyOffset; }
    uint32_t BodyEnd() const { return bodyOffset + size; }
    bool Contains(uint64_t at, uint64_t length) const { return at <= size && length <= size - at; }

    bool ReadU8(uint32_t at, uint8_t* out) const;
    bool ReadU32(uint32_t at, uint32_t* out) const;
    bool ReadI32(uint32_t at, int32_t* out) const;
    bool ReadU64(uint32_t at, uint64_t* out) const;
    bool ReadF32(uint32_t at, float* out) const;
    bool ReadBytes(uint32_t at, void* out, uint32_t length) const;
    // The string reference stored at body offset `at`, resolved against the file.
    bool ReadStringAt(uint32_t at, const char** text) const;
    // The list at body offset `at`, bounded by the body.
    bool ReadList(uint32_t at, DataList* list) const;
};

// The FORM header: at least 8 bytes, and the size word equal to the file size minus 8. A mismatch
// records "Error attempting to load wad file with unexpected size %d szFORM %d" (file size, FORM
// size) as the file's error.
bool Runner_CheckForm(const DataFile& file);

// Walks the chunks after the FORM header, in file order. Chunks of size 0 are skipped (the next
// one starts 8 bytes later); the walk ends when the next chunk would start at the end of the file.
// A chunk header cut by the end of the file, or a body larger than the bytes left, ends the walk
// with an error. The FORM header is not checked here (see Runner_CheckForm).
class DataChunkWalk
{
  public:
    explicit DataChunkWalk(const DataFile& file) : m_file(&file) {}
    // The next chunk; false at the end of the file or on an error (then Failed() is true).
    bool Next(DataChunk* chunk);
    bool Failed() const { return m_failed; }

  private:
    const DataFile* m_file;
    uint64_t m_position = 8;
    bool m_failed = false;
};
