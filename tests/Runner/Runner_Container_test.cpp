// The container reader: the FORM check, the chunk walk and the bounds-checked reads, over files
// made by the data-file writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "Runner/Runner_Container.h"

using datafile::Ref;
using datafile::Writer;

namespace
{
std::vector<DataChunk> Walk(const DataFile& file, bool* failed = nullptr)
{
    std::vector<DataChunk> chunks;
    DataChunkWalk walk(file);
    DataChunk c;
    while (walk.Next(&c))
        chunks.push_back(c);
    if (failed) *failed = walk.Failed();
    return chunks;
}

std::string Tags(const std::vector<DataChunk>& chunks)
{
    std::string s;
    for (const DataChunk& c : chunks)
        s += std::string(c.TagText().text) + " ";
    return s;
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b)
{
    return b;
}
} // namespace

TEST(RunnerContainer, FormSizeMustBeTheFileSizeLessEight)
{
    Writer w;
    w.RawChunk("GEN8", Bytes({1, 2, 3, 4}));
    std::vector<uint8_t> good = w.Finish();
    const uint32_t right = static_cast<uint32_t>(good.size() - 8);

    struct Case
    {
        uint32_t formSize;
        bool ok;
    } cases[] = {{right, true}, {right - 1, false}, {right + 1, false}, {0, false}, {0xFFFFFFFF, false}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        std::memcpy(&bytes[4], &c.formSize, 4);
        DataFile f(bytes.data(), bytes.size());
        EXPECT_EQ(Runner_CheckForm(f), c.ok) << c.formSize;
        if (!c.ok)
        {
            EXPECT_EQ(f.Error(), "Error attempting to load wad file with unexpected size " +
                                     std::to_string(static_cast<int>(bytes.size())) + " szFORM " +
                                     std::to_string(static_cast<int>(c.formSize)));
        }
    }

    // Too short for the header at all, and no data.
    uint8_t tiny[4] = {'F', 'O', 'R', 'M'};
    DataFile shortFile(tiny, sizeof(tiny));
    EXPECT_FALSE(Runner_CheckForm(shortFile));
    EXPECT_NE(shortFile.Error().find("too short"), std::string::npos);
    DataFile none(nullptr, 0);
    EXPECT_FALSE(Runner_CheckForm(none));
    EXPECT_EQ(none.Error(), "no game data");
}

TEST(RunnerContainer, WalkSkipsEmptyChunksAndStopsAtTheEnd)
{
    bool failed = true;
    Writer w2;
    w2.RawChunk("AAAA", Bytes({1}));
    w2.RawChunk("NONE", {});
    w2.RawChunk("BBBB", Bytes({2, 2}));
    std::vector<uint8_t> b2 = w2.Finish();
    DataFile f2(b2.data(), b2.size());
    auto chunks = Walk(f2, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(Tags(chunks), "AAAA BBBB ");
    EXPECT_EQ(chunks[0].bodyOffset, 16u);
    EXPECT_EQ(chunks[1].headerOffset, 17u + 8u); // the empty chunk took 8 bytes
    EXPECT_EQ(chunks[1].size, 2u);

    // A file with only the FORM header has no chunks.
    Writer empty;
    std::vector<uint8_t> e = empty.Finish();
    DataFile fe(e.data(), e.size());
    EXPECT_TRUE(Runner_CheckForm(fe));
    EXPECT_TRUE(Walk(fe, &failed).empty());
    EXPECT_FALSE(failed);
}

TEST(RunnerContainer, ChunkSizeZeroOverABodyWalksTheBodyAsChunks)
{
    // A size-0 chunk continues with the next chunk 8 bytes later, even when bytes follow that were
    // meant as its body: here they form a valid chunk of their own.
    std::vector<uint8_t> inner = {'I', 'N', 'N', 'R', 1, 0, 0, 0, 0x55};
    Writer w;
    w.RawChunk("ZERO", inner, 0);
    std::vector<uint8_t> bytes = w.Finish();
    DataFile f(bytes.data(), bytes.size());
    bool failed;
    auto chunks = Walk(f, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(Tags(chunks), "INNR ");
    EXPECT_EQ(chunks[0].headerOffset, 16u);
}

TEST(RunnerContainer, MalformedChunksEndTheWalkWithAnError)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> tail; // raw bytes after a good first chunk
        const char* error;
    } cases[] = {
        {"body past the end", {'B', 'I', 'G', '!', 5, 0, 0, 0, 1, 2, 3, 4}, "exceeds the 4 bytes left"},
        {"huge size", {'B', 'I', 'G', '!', 0xFF, 0xFF, 0xFF, 0xFF}, "body size 4294967295"},
        {"cut header", {'C', 'U', 'T'}, "cut short by the end of the file (3 bytes left)"},
        {"tag without size", {'C', 'U', 'T', '!', 0}, "(5 bytes left)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Writer w;
        w.RawChunk("GOOD", Bytes({1, 2, 3, 4}));
        w.BeginChunk("TAIL"); // the tail bytes replace this chunk's header below
        w.EndChunk();
        std::vector<uint8_t> bytes = w.Finish();
        bytes.resize(bytes.size() - 8);
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        uint32_t form = static_cast<uint32_t>(bytes.size() - 8);
        std::memcpy(&bytes[4], &form, 4);

        DataFile f(bytes.data(), bytes.size());
        ASSERT_TRUE(Runner_CheckForm(f));
        bool failed;
        auto chunks = Walk(f, &failed);
        EXPECT_TRUE(failed);
        EXPECT_EQ(Tags(chunks), "GOOD ");
        EXPECT_NE(f.Error().find(c.error), std::string::npos) << f.Error();
    }
}

TEST(RunnerContainer, TagTextShowsDamagedTagsPrintably)
{
    EXPECT_STREQ(Runner_TagText(Runner_Tag("GEN8")).text, "GEN8");
    EXPECT_STREQ(Runner_TagText(0x00FF4241u).text, "AB??");
    EXPECT_EQ(Runner_Tag("FORM"), 0x4D524F46u);
}

TEST(RunnerContainer, ReadsAreBoundedByTheFileAndTheChunkBody)
{
    Writer w;
    w.RawChunk("DATA", Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 4}));
    w.RawChunk("NEXT", Bytes({9, 9, 9, 9}));
    std::vector<uint8_t> bytes = w.Finish();
    DataFile f(bytes.data(), bytes.size());
    auto chunks = Walk(f);
    ASSERT_EQ(chunks.size(), 2u);
    const DataChunk& c = chunks[0];

    struct Case
    {
        uint32_t at;
        bool ok;
    } reads[] = {{0, true}, {4, true}, {6, true}, {7, false}, {10, false}, {0xFFFFFFFD, false}};
    for (const Case& r : reads)
    {
        f.ClearError();
        uint32_t v = 0xAAAAAAAA;
        EXPECT_EQ(c.ReadU32(r.at, &v), r.ok) << r.at;
        EXPECT_EQ(f.HasError(), !r.ok);
        if (!r.ok)
        {
            EXPECT_EQ(v, 0xAAAAAAAAu);
        } // nothing read
    }
    // Reads of the next chunk's bytes are refused by the first chunk even though they are in the file.
    f.ClearError();
    uint64_t v64;
    EXPECT_FALSE(c.ReadU64(4, &v64));
    EXPECT_NE(f.Error().find("outside its 10-byte body"), std::string::npos) << f.Error();

    // File-level reads.
    f.ClearError();
    uint32_t v;
    EXPECT_TRUE(f.ReadU32(f.Size() - 4, &v));
    EXPECT_FALSE(f.ReadU32(f.Size() - 3, &v));
    EXPECT_FALSE(f.ReadU32(0xFFFFFFFFFFFFFFFFull, &v));
    EXPECT_TRUE(f.Contains(f.Size(), 0));
    EXPECT_FALSE(f.Contains(f.Size() + 1, 0));
    // The first error is the one kept.
    EXPECT_NE(f.Error().find("at file offset " + std::to_string(f.Size() - 3)), std::string::npos);
}

TEST(RunnerContainer, StringReferences)
{
    Writer w;
    w.AddString("hello");
    w.STRG();
    w.BeginChunk("RAWS");
    const uint32_t raw = w.Position();
    w.U32(3);
    w.Bytes(Bytes({'a', 'b', 'c', 0}));
    w.U32(2);
    w.Bytes(Bytes({'x', 'y'})); // no NUL: the file ends here
    w.EndChunk();
    std::vector<uint8_t> bytes = w.Finish();
    DataFile f(bytes.data(), bytes.size());
    const uint32_t size = f.Size();

    DataList table;
    auto chunks = Walk(f);
    ASSERT_TRUE(chunks[0].ReadList(0, &table));
    const uint32_t hello = table.At(0) + 4;

    struct Case
    {
        uint32_t ref;
        const char* text; // null: resolves to no string; "!": fails
        const char* error;
    } cases[] = {
        {0, nullptr, nullptr},
        {hello, "hello", nullptr},
        {raw + 4, "abc", nullptr},
        {raw + 6, "c", nullptr},                 // any offset with a readable word before it
        {raw + 7, "", nullptr},                  // the NUL itself
        {raw + 12, "!", "no NUL ends the text"}, // "xy" runs to the end of the file
        {size - 1, "!", "no NUL ends the text"},
        {size, "!", "no NUL ends the text"}, // the length word is the last 4 bytes
        {size + 1, "!", "length word lies outside"},
        {3, "!", "length word lies outside"},
        {0xFFFFFFFF, "!", "length word lies outside"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ref);
        f.ClearError();
        const char* text = "untouched";
        bool ok = f.ResolveString(c.ref, &text);
        if (c.text != nullptr && std::string(c.text) == "!")
        {
            EXPECT_FALSE(ok);
            EXPECT_NE(f.Error().find(c.error), std::string::npos) << f.Error();
            EXPECT_STREQ(text, "untouched");
        }
        else
        {
            ASSERT_TRUE(ok) << f.Error();
            if (c.text == nullptr)
                EXPECT_EQ(text, nullptr);
            else
                EXPECT_STREQ(text, c.text);
        }
    }
}

TEST(RunnerContainer, RecordReferencesAndLists)
{
    Writer w;
    w.BeginChunk("LIST");
    w.U32(2);
    w.U32(8);  // the first chunk's header: a record inside the file
    w.U32(0);  // no record
    w.U32(99); // a word after the list
    w.EndChunk();
    std::vector<uint8_t> bytes = w.Finish();
    DataFile f(bytes.data(), bytes.size());
    DataChunk c = Walk(f)[0];

    DataList list;
    ASSERT_TRUE(c.ReadList(0, &list));
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.At(0), 8u);
    EXPECT_EQ(list.At(5), 0u); // past the list: nothing read
    uint32_t at;
    EXPECT_TRUE(list.RecordAt(0, 8, &at));
    EXPECT_EQ(at, 8u);
    EXPECT_FALSE(list.RecordAt(1, 4, &at)); // null
    f.ClearError();
    EXPECT_FALSE(list.RecordAt(2, 4, &at)); // past the list
    f.ClearError();
    EXPECT_FALSE(f.ResolveRecord(f.Size() - 3, 4));
    EXPECT_TRUE(f.ResolveRecord(f.Size() - 4, 4));
    EXPECT_FALSE(f.ResolveRecord(0xFFFFFFF0, 0x20));

    // Counts are bounded by the body: the body holds 4 words after the count at offset 0.
    struct Case
    {
        uint32_t at;
        uint32_t count;
        bool ok;
    } counts[] = {{0, 3, true},           {0, 4, false},          {4, 2, true},  {4, 3, false},
                  {0, 0x40000001, false}, {0, 0xFFFFFFFF, false}, {12, 0, true}, {16, 0, false}};
    for (const Case& k : counts)
    {
        SCOPED_TRACE(std::to_string(k.at) + " " + std::to_string(k.count));
        std::vector<uint8_t> b = bytes;
        if (c.Contains(k.at, 4)) std::memcpy(&b[c.bodyOffset + k.at], &k.count, 4);
        DataFile g(b.data(), b.size());
        DataChunk gc = Walk(g)[0];
        DataList l;
        EXPECT_EQ(gc.ReadList(k.at, &l), k.ok) << g.Error();
        if (k.ok)
        {
            EXPECT_EQ(l.count, k.count);
        }
    }
    // The file-level list read takes its end from the caller.
    f.ClearError();
    EXPECT_TRUE(f.ReadListAt(c.bodyOffset, c.BodyEnd(), &list));
    EXPECT_FALSE(f.ReadListAt(c.bodyOffset, c.bodyOffset + 8, &list));
    EXPECT_NE(f.Error().find("count 2 does not fit"), std::string::npos);
}

TEST(RunnerContainer, ReferencesReadFromAChunkMayPointAnywhereInTheFile)
{
    Writer w;
    w.BeginChunk("REFS");
    w.RefField(w.String("far away"));
    w.RefField(Ref::Raw(0x7FFFFFFF));
    w.EndChunk();
    std::vector<uint8_t> bytes = w.Finish(); // the string lies in the STRG chunk after REFS
    DataFile f(bytes.data(), bytes.size());
    DataChunk c = Walk(f)[0];
    const char* text;
    ASSERT_TRUE(c.ReadStringAt(0, &text));
    EXPECT_STREQ(text, "far away");
    EXPECT_FALSE(c.ReadStringAt(4, &text));
    EXPECT_FALSE(c.ReadStringAt(8, &text)); // the field itself is outside the body
}
