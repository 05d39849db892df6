// The data-file writer, checked by decoding its output by hand against the file layouts.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataFile/DataFileWriter.h"

using namespace datafile;

namespace
{
// Little-endian reads of a finished file; every read asserts that it lies inside.
struct Image
{
    std::vector<uint8_t> bytes;

    uint32_t U32(uint32_t at) const
    {
        // EXPECT_LE records the failure but lets the test go on, so the next line returns 0
        // instead of reading past the vector. The 4ull makes the sum 64-bit: with at = 0xFFFFFFFE
        // a 32-bit sum would wrap to 2 and pass.
        EXPECT_LE(at + 4ull, bytes.size()) << "read at " << at;
        if (at + 4ull > bytes.size()) return 0;
        uint32_t v;
        // Chunks are not padded, so a field can start at an odd offset, and memcpy reads it
        // without an aligned load. The bytes keep the machine's own order, so the expected values
        // need a little-endian host.
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    int32_t I32(uint32_t at) const { return static_cast<int32_t>(U32(at)); }
    float F32(uint32_t at) const
    {
        uint32_t v = U32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    // The caller makes sure that at + 4 lies within the file, as Chunks does by testing at + 8
    // first.
    std::string Tag(uint32_t at) const { return std::string(reinterpret_cast<const char*>(&bytes[at]), 4); }
    // The text a string reference names; checks its length word and NUL.
    std::string Str(uint32_t ref) const
    {
        // A reference is the offset of the first character, and 0 stands for no string. The marker
        // text keeps that case apart from a reference to an empty string, which gives "".
        if (ref == 0) return "<none>";
        const char* p = reinterpret_cast<const char*>(bytes.data() + ref);
        // Without a NUL, strnlen stops at the end of the file; ref + text.size() then equals
        // bytes.size() and the EXPECT_LT below fails.
        std::string text(p, strnlen(p, bytes.size() - ref));
        EXPECT_LT(ref + text.size(), bytes.size()) << "no NUL";
        EXPECT_EQ(U32(ref - 4), text.size()) << "length word of \"" << text << "\"";
        return text;
    }
};

// The chunks of the file in order: {tag, body offset, size}.
struct Chunk
{
    std::string tag;
    uint32_t body;
    uint32_t size;
};
// Starts at 8, past the FORM tag and its size, and steps by the size each header declares: a chunk
// at 8 with size 3 has its body at 16 and its successor at 19. A file whose headers declare false
// sizes can't be walked this way.
std::vector<Chunk> Chunks(const Image& f)
{
    std::vector<Chunk> out;
    for (uint32_t at = 8; at + 8 <= f.bytes.size();)
    {
        Chunk c{f.Tag(at), at + 8, f.U32(at + 4)};
        out.push_back(c);
        at = c.body + c.size;
    }
    return out;
}
// Gives the first chunk with the tag, so a file that repeats a tag has to be read through Chunks.
// A missing tag fails the test without stopping it: the zeroed Chunk that comes back points later
// reads at the file's start.
Chunk Find(const Image& f, const std::string& tag)
{
    for (const Chunk& c : Chunks(f))
        if (c.tag == tag) return c;
    ADD_FAILURE() << "no chunk " << tag;
    return {};
}

Image Finish(Writer& w)
{
    return Image{w.Finish()};
}
} // namespace

// Headers take 8 bytes. AAAA is at 8 with its body at 16 to 19, the empty BBBB is at 19 to 27, and
// CCCC is at 27 with one byte at 35. That makes 36 bytes and a FORM size of 28. Three chunks in
// all also means that no STRG is added when no string was used.
TEST(DataFileWriter, ContainerHoldsChunksBackToBackWithTheFormSize)
{
    Writer w;
    ChunkInfo a = w.RawChunk("AAAA", std::vector<uint8_t>{1, 2, 3});
    ChunkInfo b = w.RawChunk("BBBB", {});
    ChunkInfo c = w.RawChunk("CCCC", std::vector<uint8_t>{7});
    Image f = Finish(w);

    EXPECT_EQ(f.Tag(0), "FORM");
    EXPECT_EQ(f.U32(4), f.bytes.size() - 8);
    EXPECT_EQ(a.headerOffset, 8u);
    EXPECT_EQ(a.bodyOffset, 16u);
    EXPECT_EQ(b.headerOffset, 19u); // no padding between chunks
    EXPECT_EQ(c.headerOffset, 27u);
    auto chunks = Chunks(f);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].tag, "AAAA");
    EXPECT_EQ(chunks[0].size, 3u);
    EXPECT_EQ(chunks[1].size, 0u);
    EXPECT_EQ(chunks[2].tag, "CCCC");
    EXPECT_EQ(f.bytes[chunks[2].body], 7);
}

TEST(DataFileWriter, MalformedOutputOnRequest)
{
    Writer w;
    // Replaces the computed FORM size, which would be 24 for these two chunks of 12 bytes.
    w.SetFormSize(12345);
    ChunkInfo cut = w.RawChunk("CUT!", std::vector<uint8_t>{1, 2, 3, 4}, 1000); // declares more than it has
    ChunkInfo zero = w.RawChunk("ZERO", std::vector<uint8_t>{5, 6, 7, 8}, 0);   // size 0 over a body
    // The patch takes an offset in the whole file, not in the chunk: here 28, after the FORM
    // header, the 12 bytes of CUT! and the header of ZERO. The checks use the ChunkInfo offsets
    // because Chunks would jump from 16 to 1016 and miss ZERO.
    w.PatchU32(zero.bodyOffset, 0xDEADBEEF);
    Image f = Finish(w);
    EXPECT_EQ(f.U32(4), 12345u);
    EXPECT_EQ(f.U32(cut.headerOffset + 4), 1000u);
    EXPECT_EQ(cut.size, 4u);
    EXPECT_EQ(f.U32(zero.headerOffset + 4), 0u);
    EXPECT_EQ(f.U32(zero.bodyOffset), 0xDEADBEEFu);
}

TEST(DataFileWriter, StringPoolRecordsAndReferences)
{
    Writer w;
    uint32_t first = w.AddString("alpha");
    EXPECT_EQ(w.AddString("alpha"), first); // equal texts share one record
    w.BeginChunk("REFS");
    w.RefField(w.String("alpha"));
    w.RefField(w.String(""));
    // An absent string is written as 0 and gets no record, while the empty string above gets a
    // record of length 0. So the pool counts three records for four references.
    w.RefField(w.StringOrNone(std::nullopt));
    w.RefField(w.String("caf\xc3\xa9"));
    w.EndChunk();
    Image f = Finish(w); // the pool is written as a last STRG chunk

    Chunk refs = Find(f, "REFS");
    EXPECT_EQ(f.Str(f.U32(refs.body)), "alpha");
    EXPECT_EQ(f.Str(f.U32(refs.body + 4)), "");
    EXPECT_EQ(f.U32(refs.body + 8), 0u);
    EXPECT_EQ(f.Str(f.U32(refs.body + 12)), "caf\xc3\xa9"); // the length counts bytes
    EXPECT_EQ(f.U32(f.U32(refs.body + 12) - 4), 5u);

    // STRG: count, then references to the records' length words.
    Chunk strg = Find(f, "STRG");
    ASSERT_EQ(f.U32(strg.body), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        uint32_t record = f.U32(strg.body + 4 + 4 * i);
        EXPECT_GE(record, strg.body);
        EXPECT_LT(record, strg.body + strg.size);
        EXPECT_EQ(f.Str(record + 4).size(), f.U32(record));
    }
    // The STRG table points at a record's length word and a reference at its text, 4 bytes further
    // on. This ties the two together for "alpha", the first text added.
    EXPECT_EQ(f.U32(strg.body + 4) + 4, f.U32(refs.body));
}

TEST(DataFileWriter, LabelsResolveAcrossChunks)
{
    Writer w;
    Label later = w.NewLabel();
    w.BeginChunk("FRST");
    // The label has no place yet, so its value can be filled in only after SCND is written. The
    // second argument is added to the label's offset.
    w.RefField(Ref::To(later, 4));
    w.RefField(Ref::Raw(0xFFFFFFF0));
    w.EndChunk();
    w.BeginChunk("SCND");
    w.U32(1);
    w.Place(later);
    w.U32(2);
    w.EndChunk();
    Image f = Finish(w);
    Chunk first = Find(f, "FRST"), second = Find(f, "SCND");
    // FRST has its body at 16 and 8 bytes in it, so SCND has its body at 32. The label follows one
    // word, at 36, and the added 4 gives 40. The raw reference beside it comes out unchanged,
    // although it lies far outside the file.
    EXPECT_EQ(f.U32(first.body), second.body + 4 + 4);
    EXPECT_EQ(f.U32(first.body + 4), 0xFFFFFFF0u);
}

// Each block takes a new Writer, so one misuse can't cause the error expected of the next.
TEST(DataFileWriter, MisuseThrows)
{
    {
        Writer w;
        EXPECT_THROW(w.BeginChunk("TOOLONG"), std::logic_error);
        // Also shows that the refused BeginChunk above left no chunk open.
        EXPECT_THROW(w.U32(1), std::logic_error); // outside a chunk
    }
    {
        Writer w;
        Label l = w.NewLabel();
        w.BeginChunk("REFS");
        w.RefField(Ref::To(l));
        w.EndChunk();
        EXPECT_THROW(w.Finish(), std::logic_error); // never placed
    }
    {
        Writer w;
        w.STRG();
        // STRG has already written the pool, so a new text would have no record in the file.
        EXPECT_THROW(w.AddString("late"), std::logic_error);
    }
    {
        Writer w;
        w.BeginChunk("OPEN");
        EXPECT_THROW(w.Finish(), std::logic_error);
    }
    {
        Writer w;
        // Two entry names but one text for the language: the counts must agree, since the chunk
        // stores texts by position.
        LanguageChunk l{0, {"a", "b"}, {{"English", "GB", {"only one"}}}};
        EXPECT_THROW(w.LANG(l), std::logic_error);
    }
}

// One header is written for a range of versions, and roomCountAt shows how the fields before the
// room list grow: 4 bytes in version 10 for the display name, 8 more in 11, 8 in 12 for the
// feature mask, 4 in 13 and 4 in 14 for the port.
TEST(DataFileWriter, Gen8FieldsByVersion)
{
    struct Case
    {
        uint8_t version;
        uint32_t roomCountAt;
        bool hasWindow;
        bool hasDisplayName;
        bool hasFeatureMask;
        bool hasPortAndSpeed;
    } cases[] = {
        {7, 44, false, false, false, false}, {8, 100, true, false, false, false},
        {9, 100, true, false, false, false}, {10, 104, true, true, false, false},
        {11, 112, true, true, false, false}, {12, 120, true, true, true, false},
        {13, 124, true, true, true, false},  {14, 128, true, true, true, true},
        {17, 128, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        // The cast makes the trace print a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(static_cast<int>(c.version));
        Writer w(c.version);
        Gen8Header h;
        h.noDebug = 1;
        h.configName = "Config";
        h.firstInstanceId = 100007;
        h.secondIdCounter = 3;
        h.gameId = 42;
        h.guid[0] = 0xAB;
        h.guid[15] = 0xCD;
        h.projectName = "Project";
        h.windowWidth = 1280;
        h.windowHeight = 720;
        h.optionFlags = 0x1003;
        h.buildTimestamp = 0x1122334455667788ull;
        h.displayName = "Display";
        h.featureMask = 1ull << 57;
        h.debuggerPort = 7000;
        h.roomOrder = {5, 3, 9};
        h.gameSpeed = 30.0f;
        w.GEN8(h);
        Image f = Finish(w);
        Chunk g = Find(f, "GEN8");
        const uint32_t b = g.body;

        EXPECT_EQ(f.bytes[b], 1);
        EXPECT_EQ(f.bytes[b + 1], c.version);
        EXPECT_EQ(f.Str(f.U32(b + 8)), "Config");
        EXPECT_EQ(f.U32(b + 12), 100007u);
        EXPECT_EQ(f.U32(b + 16), 3u);
        EXPECT_EQ(f.U32(b + 20), 42u);
        EXPECT_EQ(f.bytes[b + 24], 0xAB);
        EXPECT_EQ(f.bytes[b + 39], 0xCD);
        EXPECT_EQ(f.Str(f.U32(b + 40)), "Project");
        if (c.hasWindow)
        {
            EXPECT_EQ(f.U32(b + 60), 1280u);
            EXPECT_EQ(f.U32(b + 64), 720u);
            EXPECT_EQ(f.U32(b + 68), 0x1003u);
            // The 64-bit timestamp is stored low word first.
            EXPECT_EQ(f.U32(b + 92), 0x55667788u);
            EXPECT_EQ(f.U32(b + 96), 0x11223344u);
        }
        if (c.hasDisplayName)
        {
            EXPECT_EQ(f.Str(f.U32(b + 100)), "Display");
        }
        if (c.hasFeatureMask)
        {
            // Bit 57 falls in the high word of the mask, as bit 57 - 32 = 25; the low word is at
            // 112.
            EXPECT_EQ(f.U32(b + 116), 1u << 25);
        }
        EXPECT_EQ(f.U32(b + c.roomCountAt), 3u);
        EXPECT_EQ(f.U32(b + c.roomCountAt + 4), 5u);
        EXPECT_EQ(f.U32(b + c.roomCountAt + 12), 9u);
        uint32_t expectedSize = c.roomCountAt + 4 + 12;
        if (c.hasPortAndSpeed)
        {
            EXPECT_EQ(f.U32(b + 124), 7000u);
            // The 12 is the room list, three ids of 4 bytes, which pushes back what follows it.
            // The speed is at 184, the last word of a 188-byte chunk: 128 + 4 + 12 + 44.
            EXPECT_EQ(f.F32(b + 172 + 12), 30.0f);
            expectedSize += 44;
        }
        EXPECT_EQ(g.size, expectedSize);
    }
}

TEST(DataFileWriter, CodeVariableAndFunctionChunksInBothFormats)
{
    for (uint8_t version : {uint8_t(14), uint8_t(17)})
    {
        SCOPED_TRACE(static_cast<int>(version));
        const bool newFormat = version > 14;
        Writer w(version);
        Label site = w.NewLabel();
        std::vector<CodeEntry> code = {
            {"first", {1, 2, 3, 4, 5, 6, 7, 8}, site, 0, std::nullopt, 0},
            {"second", {9, 9, 9, 9}, {}, 0, std::nullopt, 0},
        };
        // An entry without bytecode of its own: it shares the code of entry 0, starting 4 bytes
        // in. It is added just for the newer format.
        if (newFormat) code.push_back({"inner", {}, {}, 0, 0, 4});
        w.CODE(code);
        w.VARI({7, 8, 9, {{"x", -1, -6, 2, Ref::To(site), {}}, {"y", 0, 3, 0, Ref::None(), {}}}, true});
        w.FUNC({{"f", 1, Ref::To(site, 4), {}}});
        Image f = Finish(w);

        Chunk c = Find(f, "CODE");
        ASSERT_EQ(f.U32(c.body), code.size());
        std::vector<uint32_t> starts;
        for (uint32_t i = 0; i < code.size(); ++i)
        {
            uint32_t e = f.U32(c.body + 4 + 4 * i);
            EXPECT_EQ(f.Str(f.U32(e)), code[i].name);
            EXPECT_EQ(f.U32(e + 4), code[i].bytecode.size());
            // The newer format stores a distance counted from the field itself, at e + 12, while
            // the older one has the bytecode right behind an 8-byte entry header. A negative
            // distance works too, as the unsigned sum wraps back to the right offset.
            uint32_t start = newFormat ? e + 12 + f.I32(e + 12) : e + 8;
            if (newFormat)
            {
                // Tests whether the optional is set, not its value: "inner" shares entry 0, so the
                // value itself is 0.
                EXPECT_EQ(f.U32(e + 16), code[i].sharesCodeOf ? 1u : 0u);
            }
            starts.push_back(start);
            if (!code[i].sharesCodeOf)
            {
                EXPECT_EQ(0, std::memcmp(&f.bytes[start], code[i].bytecode.data(), code[i].bytecode.size()));
            }
        }
        if (newFormat)
        {
            EXPECT_EQ(starts[2], starts[0] + 4);
        }

        Chunk v = Find(f, "VARI");
        uint32_t r = v.body;
        if (newFormat)
        {
            EXPECT_EQ(f.U32(v.body), 7u);
            EXPECT_EQ(f.U32(v.body + 4), 8u);
            EXPECT_EQ(f.U32(v.body + 8), 9u);
            r += 12;
            EXPECT_EQ(f.Str(f.U32(r)), "x");
            EXPECT_EQ(f.I32(r + 4), -1);
            EXPECT_EQ(f.I32(r + 8), -6);
            EXPECT_EQ(f.U32(r + 12), 2u);
            EXPECT_EQ(f.U32(r + 16), starts[0]);
            EXPECT_EQ(f.Str(f.U32(r + 20)), "y");
            EXPECT_EQ(f.U32(r + 40), 0u); // the end record
            // Three header words, then 20 bytes for each of the two variables and for the end
            // record, 72 in all. The older format below has neither header nor end record and
            // keeps name, count and reference, 12 bytes a variable.
            EXPECT_EQ(v.size, 12u + 3 * 20);
        }
        else
        {
            EXPECT_EQ(v.size, 2u * 12);
            EXPECT_EQ(f.Str(f.U32(r)), "x");
            EXPECT_EQ(f.U32(r + 4), 2u);
            EXPECT_EQ(f.U32(r + 8), starts[0]);
        }

        Chunk fn = Find(f, "FUNC");
        uint32_t fr = fn.body;
        if (newFormat)
        {
            EXPECT_EQ(f.U32(fn.body), 1u);
            fr += 4;
        }
        EXPECT_EQ(fn.size, newFormat ? 16u : 12u);
        EXPECT_EQ(f.Str(f.U32(fr)), "f");
        EXPECT_EQ(f.U32(fr + 4), 1u);
        // The label marks the first bytecode byte of "first", and the function's reference adds 4
        // to it.
        EXPECT_EQ(f.U32(fr + 8), starts[0] + 4);
    }
}

TEST(DataFileWriter, ListChunks)
{
    Writer w;
    w.SCPT({ScriptRecord{"main", 0x80000003u}, std::nullopt, ScriptRecord{std::nullopt, 2}});
    w.GLOB({4, 5});
    w.QFEN({6});
    w.FEAT({"one", "two"});
    Image f = Finish(w);

    Chunk s = Find(f, "SCPT");
    ASSERT_EQ(f.U32(s.body), 3u);
    uint32_t r0 = f.U32(s.body + 4);
    EXPECT_EQ(f.Str(f.U32(r0)), "main");
    EXPECT_EQ(f.U32(r0 + 4), 0x80000003u);
    EXPECT_EQ(f.U32(s.body + 8), 0u); // empty slot
    uint32_t r2 = f.U32(s.body + 12);
    // A record without a name still has a record, with 0 as its name reference; the empty slot
    // before it has 0 in the pointer table instead.
    EXPECT_EQ(f.U32(r2), 0u);
    EXPECT_EQ(f.U32(r2 + 4), 2u);

    Chunk g = Find(f, "GLOB");
    EXPECT_EQ(g.size, 12u);
    EXPECT_EQ(f.U32(g.body), 2u);
    EXPECT_EQ(f.U32(g.body + 8), 5u);
    Chunk q = Find(f, "QFEN");
    EXPECT_EQ(f.U32(q.body), 1u);
    EXPECT_EQ(f.U32(q.body + 4), 6u);
    Chunk ft = Find(f, "FEAT");
    EXPECT_EQ(f.U32(ft.body), 2u);
    EXPECT_EQ(f.Str(f.U32(ft.body + 8)), "two");
}

TEST(DataFileWriter, OptionsAndLanguages)
{
    Writer w;
    OptionsChunk o;
    o.flags = 0x0000000200000011ull;
    o.windowColour = 0x123456;
    o.constants = {{"@@SleepMargin", "4"}, {"NAME", "value"}};
    w.OPTN(o);
    OptionsChunk old;
    old.oldFormat = true;
    old.oldMarker = 5;
    old.oldBody = {1, 2, 3, 4};
    w.OPTN(old);
    w.LANG({9,
            {"hello", "bye"},
            {{"English", "GB", {"Hello", "Bye"}}, {"Deutsch", "DE", {"Hallo", "Tschuess"}}}});
    Image f = Finish(w);

    // The file has two OPTN chunks and Find would give the first one twice, so they are taken by
    // position.
    auto chunks = Chunks(f);
    const Chunk& n = chunks[0];
    // A negative first word marks the newer layout; the old chunk starts with its own marker, here
    // 5, followed by its raw body.
    EXPECT_LT(f.I32(n.body), 0);
    EXPECT_EQ(f.U32(n.body + 4), 2u);
    EXPECT_EQ(f.U32(n.body + 8), 0x11u);
    EXPECT_EQ(f.U32(n.body + 12), 2u);
    EXPECT_EQ(f.U32(n.body + 20), 0x123456u);
    EXPECT_EQ(f.U32(n.body + 60), 2u);
    EXPECT_EQ(f.Str(f.U32(n.body + 64)), "@@SleepMargin");
    EXPECT_EQ(f.Str(f.U32(n.body + 68)), "4");
    EXPECT_EQ(f.Str(f.U32(n.body + 76)), "value");
    EXPECT_EQ(n.size, 64u + 16);
    const Chunk& o2 = chunks[1];
    EXPECT_EQ(o2.size, 8u);
    EXPECT_EQ(f.I32(o2.body), 5);

    Chunk l = Find(f, "LANG");
    EXPECT_EQ(f.U32(l.body), 9u);
    EXPECT_EQ(f.U32(l.body + 4), 2u); // languages
    EXPECT_EQ(f.U32(l.body + 8), 2u); // entries
    EXPECT_EQ(f.Str(f.U32(l.body + 12)), "hello");
    // A language takes a name, a region and one reference per entry, 16 bytes with two entries. So
    // the second one starts at 12 + 8 + 16 = 36 in the body.
    const uint32_t second = l.body + 12 + 8 + (8 + 8); // after the names and the first language
    EXPECT_EQ(f.Str(f.U32(second)), "Deutsch");
    EXPECT_EQ(f.Str(f.U32(second + 4)), "DE");
    EXPECT_EQ(f.Str(f.U32(second + 12)), "Tschuess");
}

TEST(DataFileWriter, ObjectEntriesByFormat)
{
    struct Case
    {
        uint8_t format;
        // Two vertices of two floats take 16 bytes. The vertices start at 72 in format 6 and at 84
        // in format 9, which puts the event table at 88 and 100; format 5 has no physics fields
        // and has it at 36.
        uint32_t eventTableAt; // entry offset of the event table with two vertices
    } cases[] = {{5, 36}, {6, 72 + 16}, {9, 84 + 16}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.format));
        Writer w(c.format);
        ObjectEntry o;
        o.name = "o_thing";
        o.sprite = 4;
        o.solid = 1;
        o.depth = -10;
        o.parent = 0;
        o.usesPhysics = 1;
        o.density = 2.5f;
        o.friction = 0.75f;
        o.vertices = {{1, 2}, {3, 4}};
        Action a;
        a.codeIndex = 12;
        // The outer index is the event type and the number in each event its subtype. Types 0 and
        // 1 are empty, type 2 has subtype 3 without actions, and type 3 has subtypes 0 and 2 with
        // one and two actions.
        o.events = {{}, {}, {{3, {}}}, {{0, {a}}, {2, {a, a}}}};
        w.OBJT({std::nullopt, o});
        Image f = Finish(w);

        Chunk ch = Find(f, "OBJT");
        ASSERT_EQ(f.U32(ch.body), 2u);
        EXPECT_EQ(f.U32(ch.body + 4), 0u);
        uint32_t e = f.U32(ch.body + 8);
        EXPECT_EQ(f.Str(f.U32(e)), "o_thing");
        EXPECT_EQ(f.I32(e + 4), 4);
        EXPECT_EQ(f.I32(e + 16), 1);
        EXPECT_EQ(f.I32(e + 20), -10);
        EXPECT_EQ(f.I32(e + 28), 0);
        EXPECT_EQ(f.I32(e + 32), -1);
        if (c.format >= 6)
        {
            EXPECT_EQ(f.I32(e + 36), 1);
            EXPECT_EQ(f.F32(e + 48), 2.5f);
            EXPECT_EQ(f.I32(e + 68), 2);
            const uint32_t vertices = c.format >= 9 ? 84 : 72;
            if (c.format >= 9)
            {
                EXPECT_EQ(f.F32(e + 72), 0.75f);
            }
            EXPECT_EQ(f.F32(e + vertices), 1.0f);
            EXPECT_EQ(f.F32(e + vertices + 12), 4.0f);
        }
        const uint32_t table = e + c.eventTableAt;
        ASSERT_EQ(f.U32(table), 4u);
        // Pointers are followed level by level: the table gives a list per type, the list gives
        // its events, and an event holds its subtype, its action count and pointers to the
        // actions. Each pointer array follows a count word, hence the 4 before the index.
        uint32_t alarms = f.U32(table + 4 + 2 * 4);
        ASSERT_EQ(f.U32(alarms), 1u);
        uint32_t alarm = f.U32(alarms + 4);
        EXPECT_EQ(f.I32(alarm), 3);
        EXPECT_EQ(f.U32(alarm + 4), 0u);
        uint32_t steps = f.U32(table + 4 + 3 * 4);
        ASSERT_EQ(f.U32(steps), 2u);
        uint32_t ev = f.U32(steps + 8);
        EXPECT_EQ(f.I32(ev), 2);
        ASSERT_EQ(f.U32(ev + 4), 2u);
        EXPECT_EQ(f.I32(f.U32(ev + 12) + 32), 12);
    }
}

TEST(DataFileWriter, Timelines)
{
    Writer w;
    Action a;
    a.codeIndex = 7;
    w.TMLN({TimelineEntry{"tl", {{10, {a}}, {20, {}}}}, std::nullopt});
    Image f = Finish(w);
    Chunk t = Find(f, "TMLN");
    ASSERT_EQ(f.U32(t.body), 2u);
    EXPECT_EQ(f.U32(t.body + 8), 0u);
    uint32_t e = f.U32(t.body + 4);
    EXPECT_EQ(f.Str(f.U32(e)), "tl");
    ASSERT_EQ(f.U32(e + 4), 2u);
    EXPECT_EQ(f.I32(e + 8), 10);
    EXPECT_EQ(f.I32(e + 16), 20);
    uint32_t list = f.U32(e + 12);
    ASSERT_EQ(f.U32(list), 1u);
    EXPECT_EQ(f.I32(f.U32(list + 4) + 32), 7);
    // A moment without actions still points at a list, whose count is 0. The moments are pairs of
    // step and list pointer, 8 bytes each from e + 8.
    EXPECT_EQ(f.U32(f.U32(e + 20)), 0u);
}

TEST(DataFileWriter, WholeGameInTheDefaultOrder)
{
    GameFile g;
    g.header = Gen8Header{};
    g.functions = std::vector<FunctionRecord>{};
    g.variables = VariableChunk{};
    g.scripts = std::vector<std::optional<ScriptRecord>>{};
    g.code = std::vector<CodeEntry>{};
    g.gameEnd = std::vector<int32_t>{};
    Image f{Build(g)};
    std::vector<std::string> tags;
    for (const Chunk& c : Chunks(f))
        tags.push_back(c.tag);
    // The order is the writer's own, not that of the assignments above. A list that is set but
    // empty still makes a chunk, while members left unset, such as the globals, make none.
    EXPECT_EQ(tags, (std::vector<std::string>{"GEN8", "CODE", "VARI", "SCPT", "FUNC", "QFEN", "STRG"}));
}
