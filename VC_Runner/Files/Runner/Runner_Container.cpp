/*
 * Turns a raw memory image into checked reads. DataFile holds the image pointer, its size and the
 * first error; DataList and DataChunk hold offsets plus a pointer back to that DataFile, so their
 * failures end up in the same error text. Chunk reads are tested against the body first and then
 * passed down to the file's own test. DataChunkWalk hands out the chunks that those reads start
 * from. A DataFile must stay at its address while lists or chunks point to it, and the image must
 * outlive them all.
 */
#include "Runner/Runner_Container.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

ChunkTagText Runner_TagText(uint32_t tag)
{
    ChunkTagText t{};
    for (int i = 0; i < 4; ++i)
    {
        // The lowest byte is the first letter: 0x384E4547 gives 0x47 'G', 0x45 'E', 0x4E 'N', 0x38
        // '8'.
        char c = static_cast<char>((tag >> (8 * i)) & 0xFF);
        // Where char is signed, bytes from 0x80 up are negative here and fail the lower bound;
        // where it is unsigned they fail the upper one. Either way they become '?'.
        t.text[i] = (c >= 0x20 && c <= 0x7E) ? c : '?';
    }
    t.text[4] = 0;
    return t;
}

// ---------------------------------------------------------------------------------------------
// DataList

uint32_t DataList::At(uint32_t i) const
{
    uint32_t v = 0;
    // An index past the end gives 0 without touching `file`, which is null in a default list.
    // memcpy is used because list words need not be 4-byte aligned, and 4ull keeps the offset sum
    // in 64 bits.
    if (i < count) std::memcpy(&v, file->Base() + itemsOffset + 4ull * i, 4);
    return v;
}

bool DataList::StringAt(uint32_t i, const char** text) const
{
    if (i >= count) return file->Fail("list item %u of %u read past the list", i, count);
    // A stored word of 0 is a success with a null text, so callers must be ready for null.
    return file->ResolveString(At(i), text);
}

bool DataList::RecordAt(uint32_t i, uint32_t length, uint32_t* offset) const
{
    if (i >= count) return file->Fail("list item %u of %u read past the list", i, count);
    uint32_t ref = At(i);
    // `*offset` is written only once the whole record is known to fit; on failure the caller's
    // value stays as it was.
    if (!file->ResolveRecord(ref, length)) return false;
    *offset = ref;
    return true;
}

// ---------------------------------------------------------------------------------------------
// DataFile

DataFile::DataFile(const uint8_t* base, size_t size)
{
    // Both refusals leave m_base null and m_size 0, so later reads of one byte or more fail in
    // Contains and never reach the null pointer.
    if (base == nullptr)
    {
        Fail("no game data");
        return;
    }
    if (size > 0xFFFFFFFFull)
    {
        Fail("game data of %zu bytes is too large for 32-bit file offsets", size);
        return;
    }
    m_base = base;
    m_size = static_cast<uint32_t>(size);
}

bool DataFile::Fail(const char* format, ...) const
{
    // The earliest problem is usually the cause of the later ones, so it is kept. A set error does
    // not block further reads; callers go by the returned bool. Text beyond 511 characters is cut
    // off.
    if (!m_error.empty()) return false;
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    m_error = buffer;
    return false;
}

bool DataFile::Contains(uint64_t offset, uint64_t length) const
{
    // Subtracting after the first test avoids the wrap that offset + length could have. In a
    // 100-byte file, offset 96 with length 4 passes (4 <= 4) and length 5 fails.
    return offset <= m_size && length <= m_size - offset;
}

bool DataFile::ReadBytes(uint64_t offset, void* out, uint32_t length) const
{
    if (!Contains(offset, length))
        return Fail("read of %u bytes at file offset %llu lies outside the file of %u bytes", length,
                    static_cast<unsigned long long>(offset), m_size);
    // A zero-length read at offset 0 passes even with no image, so the copy is skipped rather than
    // given a null source.
    if (length > 0) std::memcpy(out, m_base + offset, length);
    return true;
}

bool DataFile::ReadU8(uint64_t offset, uint8_t* out) const
{
    return ReadBytes(offset, out, 1);
}
bool DataFile::ReadU32(uint64_t offset, uint32_t* out) const
{
    return ReadBytes(offset, out, 4);
}
bool DataFile::ReadI32(uint64_t offset, int32_t* out) const
{
    return ReadBytes(offset, out, 4);
}
bool DataFile::ReadU64(uint64_t offset, uint64_t* out) const
{
    return ReadBytes(offset, out, 8);
}
bool DataFile::ReadF32(uint64_t offset, float* out) const
{
    return ReadBytes(offset, out, 4);
}

bool DataFile::ResolveString(uint32_t reference, const char** text) const
{
    if (reference == 0)
    {
        *text = nullptr;
        return true;
    }
    // References 1 to 3 are refused first, since reference - 4 would wrap around as an unsigned
    // value. Only the place of the length word is tested; its value is not compared with the text.
    if (reference < 4 || !Contains(reference - 4, 4))
        return Fail("string reference %u: its length word lies outside the file of %u bytes", reference,
                    m_size);
    // The length word may end exactly at the end of the file: in a 100-byte file, reference 100
    // passes the test above but has no text. Testing reference >= m_size first also keeps the
    // memchr length from wrapping.
    if (reference >= m_size || std::memchr(m_base + reference, 0, m_size - reference) == nullptr)
        return Fail("string reference %u: no NUL ends the text before the end of the file (%u bytes)",
                    reference, m_size);
    *text = reinterpret_cast<const char*>(m_base + reference);
    return true;
}

bool DataFile::ResolveRecord(uint32_t reference, uint32_t length) const
{
    if (reference == 0) return Fail("null record reference");
    if (!Contains(reference, length))
        return Fail("record reference %u: the %u-byte record lies outside the file of %u bytes", reference,
                    length, m_size);
    return true;
}

bool DataFile::ReadStringAt(uint64_t fieldOffset, const char** text) const
{
    uint32_t ref;
    return ReadU32(fieldOffset, &ref) && ResolveString(ref, text);
}

bool DataFile::ReadListAt(uint64_t offset, uint64_t end, DataList* list) const
{
    // An `end` beyond the file counts as the end of the file, so the later tests need only one
    // limit.
    if (end > m_size) end = m_size;
    uint32_t count;
    // offset > end must be tested first, because end - offset is unsigned and would wrap to a huge
    // room.
    if (offset > end || end - offset < 4)
        return Fail("list at file offset %llu: no room for its count",
                    static_cast<unsigned long long>(offset));
    if (!ReadU32(offset, &count)) return false;
    // Rounds down to whole words: 10 bytes after the count leave room for 2 items. Dividing the
    // room, instead of multiplying the count, means a huge count cannot overflow the test.
    uint64_t room = (end - offset - 4) / 4;
    if (count > room)
        return Fail("list at file offset %llu: count %u does not fit in the %llu bytes that follow it",
                    static_cast<unsigned long long>(offset), count,
                    static_cast<unsigned long long>(end - offset - 4));
    list->file = this;
    list->count = count;
    // The cast loses nothing, since offset + 4 <= end <= m_size, a 32-bit value.
    list->itemsOffset = static_cast<uint32_t>(offset + 4);
    return true;
}

// ---------------------------------------------------------------------------------------------
// DataChunk

bool DataChunk::ReadBytes(uint32_t at, void* out, uint32_t length) const
{
    // The tighter limit comes first: without it, a read past a short body would quietly return
    // bytes of the next chunk.
    if (!Contains(at, length))
        return file->Fail("chunk %s: read of %u bytes at body offset %u lies outside its %u-byte body",
                          TagText().text, length, at, size);
    return file->ReadBytes(static_cast<uint64_t>(bodyOffset) + at, out, length);
}

bool DataChunk::ReadU8(uint32_t at, uint8_t* out) const
{
    return ReadBytes(at, out, 1);
}
bool DataChunk::ReadU32(uint32_t at, uint32_t* out) const
{
    return ReadBytes(at, out, 4);
}
bool DataChunk::ReadI32(uint32_t at, int32_t* out) const
{
    return ReadBytes(at, out, 4);
}
bool DataChunk::ReadU64(uint32_t at, uint64_t* out) const
{
    return ReadBytes(at, out, 8);
}
bool DataChunk::ReadF32(uint32_t at, float* out) const
{
    return ReadBytes(at, out, 4);
}

bool DataChunk::ReadStringAt(uint32_t at, const char** text) const
{
    uint32_t ref;
    return ReadU32(at, &ref) && file->ResolveString(ref, text);
}

bool DataChunk::ReadList(uint32_t at, DataList* list) const
{
    // Once this holds, size - at - 4 below cannot wrap.
    if (!Contains(at, 4))
        return file->Fail("chunk %s: list at body offset %u: no room for its count in the %u-byte body",
                          TagText().text, at, size);
    uint32_t count;
    if (!ReadU32(at, &count)) return false;
    // In a 40-byte body with the list at 8, (40 - 8 - 4) / 4 allows at most 7 items.
    uint32_t room = (size - at - 4) / 4;
    if (count > room)
        return file->Fail("chunk %s: list at body offset %u: count %u does not fit in the %u bytes left in "
                          "the body",
                          TagText().text, at, count, size - at - 4);
    list->file = file;
    list->count = count;
    list->itemsOffset = bodyOffset + at + 4;
    return true;
}

// ---------------------------------------------------------------------------------------------
// FORM header and the chunk walk

bool Runner_CheckForm(const DataFile& file)
{
    // Catches an image that the DataFile constructor refused, so that its own message is the one
    // reported.
    if (file.HasError()) return false;
    if (file.Size() < 8)
        return file.Fail("game data of %u bytes is too short for the FORM header", file.Size());
    uint32_t formSize;
    if (!file.ReadU32(4, &formSize)) return false;
    // The size word leaves out the tag and itself: a 1000-byte file must say 992.
    if (formSize != file.Size() - 8)
        return file.Fail("Error attempting to load wad file with unexpected size %d szFORM %d",
                         static_cast<int>(file.Size()), static_cast<int>(formSize));
    return true;
}

bool DataChunkWalk::Next(DataChunk* chunk)
{
    // A failed walk stays failed. m_position still points at the bad header, so trying again would
    // only meet it once more.
    if (m_failed) return false;
    const uint64_t end = m_file->Size();
    while (m_position < end)
    {
        if (end - m_position < 8)
        {
            m_failed = true;
            return m_file->Fail("chunk header at file offset %llu cut short by the end of the file (%llu "
                                "bytes left)",
                                static_cast<unsigned long long>(m_position),
                                static_cast<unsigned long long>(end - m_position));
        }
        uint32_t tag, size;
        // The results can be ignored because the 8 header bytes were just shown to be inside the
        // file.
        m_file->ReadU32(m_position, &tag);
        m_file->ReadU32(m_position + 4, &size);
        const uint64_t body = m_position + 8;
        // end - body cannot wrap, as at least 8 bytes were left at m_position. The test also keeps
        // every 32-bit cast below within the file size.
        if (size > end - body)
        {
            m_failed = true;
            return m_file->Fail("chunk %s at file offset %llu: body size %u exceeds the %llu bytes left in "
                                "the file",
                                Runner_TagText(tag).text, static_cast<unsigned long long>(m_position), size,
                                static_cast<unsigned long long>(end - body));
        }
        chunk->file = m_file;
        chunk->tag = tag;
        chunk->headerOffset = static_cast<uint32_t>(m_position);
        chunk->bodyOffset = static_cast<uint32_t>(body);
        chunk->size = size;
        // Moves on before returning, so the next call resumes at the following header. A header at
        // 8 with size 20 has its body at 16 and its successor at 36; no padding is skipped.
        m_position = body + size;
        // An empty chunk has already been written to `*chunk` by now. If it is the last one, the
        // call returns false with those values left in `*chunk`, so use it only after a true
        // return.
        if (size == 0) continue;
        return true;
    }
    return false;
}
