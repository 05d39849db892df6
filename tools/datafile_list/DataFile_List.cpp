/*
 * Loads a game file into memory, checks its outer container and prints one line per chunk, with a
 * description where the tag is handled. DataFile_ListImage walks the chunks twice, since the first
 * pass has to find the header version that decides how Describe counts VARI and FUNC records.
 * Describe picks a layout by tag and hands rooms on to DescribeRooms, which calls DescribeLayers.
 * The helpers return false on malformed data while the DataFile keeps the message, and Error
 * prints it once at the top level.
 */
#include "DataFile_List.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "Runner/Runner_Container.h"
#include "Runner/Runner_Header.h"

namespace
{
// Chunks whose body starts with a u32 count of u32 words (references or code ids).
constexpr uint32_t kListChunks[] = {
    Runner_Tag("STRG"), Runner_Tag("CODE"), Runner_Tag("SCPT"), Runner_Tag("GLOB"), Runner_Tag("QFEN"),
    Runner_Tag("FEAT"), Runner_Tag("OBJT"), Runner_Tag("TMLN"), Runner_Tag("TXTR"), Runner_Tag("TPAG")};

bool IsListChunk(uint32_t tag)
{
    for (uint32_t t : kListChunks)
        if (tag == t) return true;
    return false;
}

// Callers may pass one value for a format with a single %u, because printf ignores surplus
// arguments. Both values are unsigned, so formats have to use %u, and text beyond 127 characters
// is cut.
std::string Format(const char* format, unsigned a, unsigned b = 0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), format, a, b);
    return buffer;
}

bool DescribeRooms(const DataChunk& chunk, std::string* text);

// What the chunk holds, or the empty text; false when the chunk is malformed.
bool Describe(const DataChunk& chunk, bool newCodeFormats, std::string* text)
{
    // Clearing first means a tag without a case leaves the text empty, and the caller then prints
    // only tag, size and offset.
    text->clear();
    DataList list;
    if (IsListChunk(chunk.tag))
    {
        if (!chunk.ReadList(0, &list)) return false;
        *text = Format("%u records", list.count);
        return true;
    }
    switch (chunk.tag)
    {
        case Runner_Tag("GEN7"):
        case Runner_Tag("GEN8"):
        case Runner_Tag("GENL"):
        {
            GameHeader header;
            if (!Runner_ParseGameHeader(chunk, false, &header)) return false;
            *text = Format("version %u, %u rooms", header.version, header.roomOrder.count);
            return true;
        }
        case Runner_Tag("VARI"):
        {
            // The old layout has no count to read, so the number comes from the body size in
            // 12-byte records: 120 bytes give 10.
            if (!newCodeFormats)
            {
                *text = Format("%u records (old format)", chunk.size / 12);
                return true;
            }
            unsigned records = 0;
            // Records of 20 bytes follow a 12-byte prefix. The size test comes first because size
            // - 20 would wrap on a shorter body. A 52-byte body is read at 12 and 32, giving 2
            // records.
            for (uint32_t at = 12; chunk.size >= 20 && at <= chunk.size - 20; at += 20, ++records)
            {
                uint32_t name;
                chunk.ReadU32(at, &name);
                // A zero first word ends the table, so a zero-filled tail is not counted.
                if (name == 0) break;
            }
            *text = Format("%u records", records);
            return true;
        }
        case Runner_Tag("FUNC"):
        {
            if (!newCodeFormats)
            {
                *text = Format("%u records (old format)", chunk.size / 12);
                return true;
            }
            uint32_t count;
            if (!chunk.ReadU32(0, &count)) return false;
            // Dividing the space avoids the overflow that count * 12 could cause. The read of the
            // count must succeed first, or size - 4 could wrap. A 40-byte body has room for (40 -
            // 4) / 12 = 3 records.
            if (count > (chunk.size - 4) / 12)
                return chunk.file->Fail("chunk FUNC: count %u does not fit in the %u-byte body", count,
                                        chunk.size);
            *text = Format("%u records", count);
            return true;
        }
        case Runner_Tag("OPTN"):
        {
            int32_t marker;
            uint32_t version, constants;
            if (!chunk.ReadI32(0, &marker)) return false;
            // The sign of the first word selects the layout: only a negative one is followed by
            // the version and constant count read below.
            if (marker >= 0)
            {
                *text = "old format";
                return true;
            }
            if (!chunk.ReadU32(4, &version) || !chunk.ReadU32(60, &constants)) return false;
            // Constants take 8 bytes each from offset 64, just past their count at 60. An 80-byte
            // body holds at most (80 - 64) / 8 = 2.
            if (constants > (chunk.size - 64) / 8)
                return chunk.file->Fail("chunk OPTN: %u constants do not fit in the %u-byte body", constants,
                                        chunk.size);
            *text = Format("version %u, %u constants", version, constants);
            return true;
        }
        case Runner_Tag("LANG"):
        {
            uint32_t languages, entries;
            if (!chunk.ReadU32(4, &languages) || !chunk.ReadU32(8, &entries)) return false;
            *text = Format("%u languages, %u entries", languages, entries);
            return true;
        }
        case Runner_Tag("ROOM"):
            return DescribeRooms(chunk, text);
        default:
            return true;
    }
}

// The list at the file offset stored at `field` (0: empty).
bool ListAtField(const DataFile& file, uint64_t field, DataList* list)
{
    uint32_t at;
    if (!file.ReadU32(field, &at)) return false;
    *list = DataList{};
    // A zero offset succeeds with the list just reset, so callers see a count of 0 rather than an
    // error.
    return at == 0 || file.ReadListAt(at, file.Size(), list);
}

// One line per layer of a room entry: name, id, type, depth and what its block holds.
bool DescribeLayers(const DataFile& file, uint32_t entry, std::string* text)
{
    DataList layers;
    if (!ListAtField(file, uint64_t{entry} + 88, &layers)) return false;
    for (uint32_t i = 0; i < layers.count; ++i)
    {
        uint32_t at;
        const char* name;
        int32_t id, type, depth;
        uint32_t params;
        // Asking for 48 bytes covers the last field read here, at 44 to 47. The order matters, as
        // `at` is set by RecordAt before the other reads use it.
        if (!layers.RecordAt(i, 48, &at) || !file.ReadStringAt(at, &name) || !file.ReadI32(at + 4, &id) ||
            !file.ReadI32(at + 8, &type) || !file.ReadI32(at + 12, &depth) || !file.ReadU32(at + 44, &params))
            return false;
        char line[256];
        std::snprintf(line, sizeof(line), "\n    layer %s id %d type %d depth %d", name != nullptr ? name : "(none)",
                      id, type, depth);
        *text += line;
        // The type-specific block follows the 48-byte head and 12 bytes per parameter, so 2
        // parameters put it at at + 72. The 64-bit sum keeps a huge count from wrapping to a low
        // offset.
        const uint64_t block = uint64_t{at} + 48 + uint64_t{params} * 12;
        if (type == 2)
        {
            uint32_t count;
            if (!file.ReadU32(block, &count)) return false;
            *text += Format(": %u instances", count);
        }
        else if (type == 3)
        {
            static const char* const kinds[] = {"tiles", "sprites", "sequences", "particle systems", "texts"};
            *text += ":";
            // Five consecutive offset words, in the order of `kinds`; a zero word prints as a
            // count of 0.
            for (uint32_t k = 0; k < 5; ++k)
            {
                DataList list;
                if (!ListAtField(file, block + 4 * k, &list)) return false;
                *text += Format(" %u ", list.count) + kinds[k];
            }
        }
        else if (type == 4)
        {
            int32_t tileset, width, height;
            if (!file.ReadI32(block, &tileset) || !file.ReadI32(block + 4, &width) || !file.ReadI32(block + 8, &height))
                return false;
            std::snprintf(line, sizeof(line), ": tilemap %d x %d of tileset %d", width, height, tileset);
            *text += line;
        }
    }
    return true;
}

// The room count, then one line per room with its layers.
bool DescribeRooms(const DataChunk& chunk, std::string* text)
{
    DataList rooms;
    if (!chunk.ReadList(0, &rooms)) return false;
    *text = Format("%u rooms", rooms.count);
    const DataFile& file = *chunk.file;
    for (uint32_t i = 0; i < rooms.count; ++i)
    {
        // An empty slot gets no line but still counts in the total, and later rooms keep their own
        // index.
        if (rooms.At(i) == 0) continue;
        uint32_t entry;
        const char* name;
        uint32_t flags;
        if (!rooms.RecordAt(i, 56, &entry) || !file.ReadStringAt(entry, &name) || !file.ReadU32(entry + 36, &flags))
            return false;
        *text += "\n  room " + std::to_string(i) + " " + (name != nullptr ? name : "(none)");
        // The layer list offset sits at 88, beyond the 56 bytes checked above, so the entry is
        // resolved again for 92 bytes before DescribeLayers reads it. Rooms with lower flags get
        // only their name line.
        if (flags >= 0x20000 && (!file.ResolveRecord(entry, 92) || !DescribeLayers(file, entry, text))) return false;
    }
    return true;
}

bool Error(std::ostream& out, const DataFile& file)
{
    out << "error: " << file.Error() << "\n";
    return false;
}
} // namespace

bool DataFile_ListImage(const uint8_t* data, size_t size, std::ostream& out)
{
    DataFile file(data, size);
    if (!Runner_CheckForm(file)) return Error(out, file);
    // The 8 bytes left out are the FORM tag and its size word. The check above has to come first,
    // since a smaller image would make the subtraction wrap.
    out << "FORM " << file.Size() - 8 << " bytes\n";

    // The header's version selects the formats of VARI and FUNC.
    bool newCodeFormats = false;
    {
        DataChunkWalk walk(file);
        DataChunk chunk;
        while (walk.Next(&chunk))
        {
            uint8_t version;
            if ((chunk.tag == Runner_Tag("GEN8") || chunk.tag == Runner_Tag("GEN7") ||
                 chunk.tag == Runner_Tag("GENL")) &&
                chunk.ReadU8(1, &version))
            {
                // Version 14 still uses the old formats and 15 the new ones. Without a readable
                // header chunk the flag stays false.
                newCodeFormats = version > 14;
                break;
            }
        }
        // An error met while looking for the version must not leak into the second walk, which
        // meets it again and reports it after listing the chunks before it.
        file.ClearError();
    }

    DataChunkWalk walk(file);
    DataChunk chunk;
    while (walk.Next(&chunk))
    {
        std::string what;
        bool ok = Describe(chunk, newCodeFormats, &what);
        char line[96];
        std::snprintf(line, sizeof(line), "%s %10u bytes at %10u", chunk.TagText().text, chunk.size,
                      chunk.headerOffset);
        // The line is printed before `ok` is tested, so a malformed chunk still shows its place
        // and whatever text was gathered ahead of the error.
        out << line;
        if (!what.empty()) out << "  " << what;
        out << "\n";
        if (!ok) return Error(out, file);
    }
    // Next returns false both at the end and on a broken chunk; Failed tells the two apart.
    if (walk.Failed()) return Error(out, file);
    return true;
}

bool DataFile_List(const std::string& path, std::ostream& out)
{
    // Binary mode keeps the bytes unchanged, as newline translation would shift the offsets stored
    // in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        out << "error: cannot open " << path << "\n";
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        out << "error: cannot read " << path << "\n";
        return false;
    }
    return DataFile_ListImage(bytes.data(), bytes.size(), out);
}
