/*
 * Checks the byte stream from the bottom up: the layout of values, growth, reads at the end,
 * seeking, hex text and inflating, then ZDecompressStream, which builds on these. The stream has
 * one position shared by reads and writes, so tests that write first go back with Seek(0, 0)
 * before they read. Texts that the stream returns are freed with MEM_FREE, and streams returned by
 * ZDecompressStream are deleted by the test. Compressed input is made with zlib from seeded data,
 * so each run sees the same bytes.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Platform/MemoryManager.h"
#include "Support/Support_Stream.h"
#include "host/Log.h"

namespace
{
// Copies from the start of the data whatever the position is; n must not exceed the bytes the
// stream holds.
std::vector<uint8_t> Bytes(const SupportStream& s, int64_t n)
{
    return std::vector<uint8_t>(s.data, s.data + n);
}

// Takes over the text and frees it, so the caller's pointer must not be used again before it is
// set anew. A null becomes "<null>", since a std::string cannot be made from a null pointer and
// the failed comparison should show it.
std::string TakeText(char* text)
{
    std::string out = text == nullptr ? "<null>" : text;
    MEM_FREE(text);
    return out;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& in)
{
    // compressBound gives the worst-case length; compress then replaces it with the real one, and
    // the buffer is cut to that.
    uLongf length = compressBound(in.size());
    std::vector<uint8_t> out(length);
    EXPECT_EQ(compress(out.data(), &length, in.data(), in.size()), Z_OK);
    out.resize(length);
    return out;
}

// The output of mt19937 for a seed is fixed by the C++ standard, so the bytes are the same
// everywhere. A smaller alphabet gives data that compresses better.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed, int alphabet = 256)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(n);
    for (auto& b : out)
        b = static_cast<uint8_t>(rng() % alphabet);
    return out;
}
} // namespace

TEST(SupportStream, ValuesAreLittleEndianAndReadBack)
{
    SupportStream s;
    s.WriteU32(1);
    s.WriteU64(0x0102030405060708ull);
    s.WriteDouble(1.0);
    s.WriteString("hi");
    s.WriteString(nullptr);
    ASSERT_EQ(s.position, 4 + 8 + 8 + 6 + 4);
    // 1.0 is 0x3FF0000000000000, so its last two bytes are F0 3F. The null string at the end is a
    // length word of 0 and nothing else.
    std::vector<uint8_t> expected = {1, 0, 0, 0,    8,    7, 6, 5, 4, 3,   2,   1, 0, 0, 0,
                                     0, 0, 0, 0xF0, 0x3F, 2, 0, 0, 0, 'h', 'i', 0, 0, 0, 0};
    EXPECT_EQ(Bytes(s, s.position), expected);

    char* hex = nullptr;
    s.ToHex(&hex);
    EXPECT_EQ(TakeText(hex), "01000000"
                             "0807060504030201"
                             "000000000000F03F"
                             "02000000"
                             "6869"
                             "00000000");

    s.Seek(0, 0);
    EXPECT_EQ(s.ReadU32(), 1u);
    EXPECT_EQ(s.ReadU64(), 0x0102030405060708ull);
    EXPECT_EQ(s.ReadDouble(), 1.0);
    char* text = nullptr;
    s.ReadString(&text);
    EXPECT_EQ(TakeText(text), "hi");
    s.ReadString(&text);
    EXPECT_EQ(text, nullptr); // length 0
}

TEST(SupportStream, GrowsByDoublingOrToTheNeed)
{
    // A full stream grows to twice its size or to position + need, whichever is larger. From 4,
    // one more byte gives max(8, 5) = 8; then 20 bytes at position 5 give max(16, 25) = 25.
    SupportStream s(4);
    EXPECT_EQ(s.GetSize(), 4u);
    uint8_t bytes[64] = {};
    EXPECT_EQ(s.WriteBytes(bytes, 4), 4);
    EXPECT_EQ(s.GetSize(), 4u); // fits exactly
    EXPECT_EQ(s.WriteBytes(bytes, 1), 1);
    EXPECT_EQ(s.GetSize(), 8u); // 2 x size
    EXPECT_EQ(s.WriteBytes(bytes, 20), 20);
    EXPECT_EQ(s.GetSize(), 25u); // position + need
    EXPECT_EQ(s.WriteBytes(nullptr, 3), 0);
    EXPECT_EQ(s.WriteBytes(bytes, 0), 0);
    EXPECT_EQ(s.position, 25);

    SupportStream empty;
    EXPECT_EQ(empty.GetSize(), 0u);
    // Doubling 0 stays 0, so the first write into an empty stream depends on the need.
    empty.WriteU32(7);
    EXPECT_EQ(empty.GetSize(), 4u);
}

TEST(SupportStream, ExternalDataIsNeverReallocatedInPlace)
{
    uint8_t outside[4] = {1, 2, 3, 4};
    {
        // The array lies on the stack, so the stream may neither resize nor free it. The read
        // moves the position to the end, which leaves no room for the write and forces the copy.
        SupportStream s(outside, 4);
        EXPECT_EQ(s.ReadU32(), 0x04030201u);
        s.WriteU32(0xAABBCCDD); // must grow: takes a copy of its own
        EXPECT_FALSE(s.external);
        EXPECT_NE(s.data, outside);
        EXPECT_EQ(Bytes(s, 8), (std::vector<uint8_t>{1, 2, 3, 4, 0xDD, 0xCC, 0xBB, 0xAA}));
    }
    EXPECT_EQ(outside[0], 1); // untouched, and not freed by the stream
    {
        SupportStream s(outside, 4);
        // FromHex also has to let go of the outside block and use one of its own, rather than
        // decode into it.
        s.FromHex("C0DE");
        EXPECT_FALSE(s.external);
        EXPECT_EQ(Bytes(s, s.size), (std::vector<uint8_t>{0xC0, 0xDE}));
    }
    EXPECT_EQ(outside[1], 2);
}

TEST(SupportStream, ReadsNeverPassTheEnd)
{
    uint8_t raw[6] = {1, 2, 3, 4, 5, 6};
    SupportStream s(raw, 6);
    s.Seek(3, 0);
    // Fewer bytes than the value needs: 0, and the position stays.
    EXPECT_EQ(s.ReadU32(), 0u);
    EXPECT_EQ(s.ReadU64(), 0u);
    EXPECT_EQ(s.ReadDouble(), 0.0);
    EXPECT_EQ(s.position, 3);

    uint8_t out[8] = {};
    // ReadBytes, unlike the value reads, hands over what is left: 3 of the 8 bytes asked for, and
    // 0 once the end is reached.
    EXPECT_EQ(s.ReadBytes(out, 8), 3);
    EXPECT_EQ(out[2], 6);
    EXPECT_EQ(s.ReadBytes(out, 8), 0);
    EXPECT_EQ(s.ReadU32(), 0u);
    EXPECT_EQ(s.position, 6);
    EXPECT_EQ(s.ReadBytes(nullptr, 1), 0);
}

TEST(SupportStream, ReadStringCases)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text; // null: no text
        // The length is cut to the bytes that remain. A length of 5 with nothing behind it gives
        // an empty text, while a length of 0 gives null. A length word that is itself cut off uses
        // up its bytes, hence position 2.
        int64_t position;
    } cases[] = {
        {"whole", {3, 0, 0, 0, 'a', 'b', 'c', 'x'}, "abc", 7},
        {"cut short", {5, 0, 0, 0, 'a', 'b'}, "ab", 6},
        {"length only", {5, 0, 0, 0}, "", 4},
        {"cut-off length", {2, 0}, "", 2},
        {"zero length", {0, 0, 0, 0, 'a'}, nullptr, 4},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'z'}, "z", 5},
        {"empty", {}, nullptr, 0},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> copy = c.bytes;
        SupportStream s(copy.empty() ? nullptr : copy.data(), static_cast<int64_t>(copy.size()));
        // A pointer that is neither null nor usable: the null cases pass only if ReadString stores
        // the null itself.
        char* text = reinterpret_cast<char*>(1);
        s.ReadString(&text);
        if (c.text == nullptr)
            EXPECT_EQ(text, nullptr) << c.name;
        else
            EXPECT_EQ(TakeText(text), c.text) << c.name;
        EXPECT_EQ(s.position, c.position) << c.name;
    }
}

TEST(SupportStream, SeekIsClampedToTheData)
{
    struct Case
    {
        int64_t start;
        int32_t offset;
        int origin;
        // Origin 0 counts from the start, 1 from the position and 2 from the end, so -4 from the
        // end of 10 bytes is 6. An unknown origin such as 7 leaves the position alone. The
        // INT32_MAX row needs 64-bit arithmetic, as 5 + INT32_MAX does not fit in 32 bits.
        int64_t expected;
    } cases[] = {
        {5, 3, 0, 3},   {5, -1, 0, 0}, {5, 11, 0, 10},       {5, 2, 1, 7},
        {5, -9, 1, 0},  {5, 9, 1, 10}, {5, -4, 2, 6},        {5, 1, 2, 10},
        {5, -20, 2, 0}, {5, 2, 7, 5},  {5, INT32_MIN, 1, 0}, {5, INT32_MAX, 1, 10},
    };
    for (const auto& c : cases)
    {
        SupportStream s(10);
        s.position = c.start;
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
        EXPECT_EQ(s.position, c.expected);
    }
}

TEST(SupportStream, HexRoundTripAndLeadingPairs)
{
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    SupportStream out;
    out.WriteBytes(all.data(), 256);
    char* hex = nullptr;
    out.ToHex(&hex);
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(std::string(hex).substr(0, 8), "00010203");
    // 256 bytes make 512 digits, so the last four bytes start at digit 504.
    EXPECT_EQ(std::string(hex).substr(504), "FCFDFEFF");
    SupportStream in;
    in.FromHex(hex);
    MEM_FREE(hex);
    EXPECT_EQ(in.GetSize(), 256u);
    EXPECT_EQ(in.position, 0);
    EXPECT_EQ(Bytes(in, 256), all);

    struct Case
    {
        const char* text;
        // Decoding stops at the first pair that is not two hex digits: "0aFfZ9" gives two bytes,
        // and the lone "c" of "abc" is dropped. "g0" gives none, yet it still discards the value
        // written before.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0aFfZ9", {0x0A, 0xFF}},
        {"abc", {0xAB}},
        {"g0", {}},
        {"0123456789abcdefABCDEF", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAB, 0xCD, 0xEF}},
    };
    for (const auto& c : cases)
    {
        SupportStream s;
        s.WriteU64(99);
        s.FromHex(c.text);
        EXPECT_EQ(s.GetSize(), c.bytes.size()) << c.text;
        EXPECT_EQ(s.position, 0);
        EXPECT_EQ(Bytes(s, s.size), c.bytes) << c.text;
    }

    // Empty text changes nothing; nothing written gives no text.
    SupportStream keep;
    keep.WriteU32(5);
    keep.FromHex("");
    EXPECT_EQ(keep.position, 4);
    SupportStream none(16);
    // The stream has 16 bytes of room but position 0; ToHex goes by the position, so there is
    // nothing to convert. It must also overwrite hex, which still points to the freed text.
    none.ToHex(&hex);
    EXPECT_EQ(hex, nullptr);
}

TEST(SupportStream, InflateMatchesCompressedInput)
{
    struct Case
    {
        const char* name;
        // The repeated byte packs into little input but unpacks to 100,000 bytes, which exercises
        // the output side. Random bytes hardly compress, so 40,000 of them keep the input long as
        // well.
        std::vector<uint8_t> plain;
    } cases[] = {
        {"empty", {}},
        {"small", RandomBytes(100, 1)},
        {"repetitive, beyond one output chunk", std::vector<uint8_t>(100000, 'q')},
        {"random, beyond one input chunk", RandomBytes(40000, 2)},
        {"low entropy", RandomBytes(70000, 3, 4)},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> packed = Compress(c.plain);
        SupportStream source(packed.data(), static_cast<int64_t>(packed.size()));
        SupportStream dest;
        ASSERT_EQ(source.Inflate(&dest), Z_OK) << c.name;
        EXPECT_EQ(dest.position, static_cast<int64_t>(c.plain.size())) << c.name;
        EXPECT_EQ(Bytes(dest, dest.position), c.plain) << c.name;
        EXPECT_EQ(source.position, source.size) << c.name;
    }
}

TEST(SupportStream, InflateFailsCleanlyOnBadData)
{
    std::vector<uint8_t> plain = RandomBytes(50000, 4, 16);
    std::vector<uint8_t> packed = Compress(plain);

    std::vector<uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
    std::vector<uint8_t> garbage = RandomBytes(30000, 5);
    std::vector<uint8_t> flipped = packed;
    // Should the damaged bytes still decode, the checksum at the end of the zlib data no longer
    // matches.
    flipped[flipped.size() / 2] ^= 0x55;
    flipped[flipped.size() / 3] ^= 0xAA;
    std::vector<uint8_t> badHeader = packed;
    badHeader[0] = 0x00;

    for (auto* bytes : {&truncated, &garbage, &flipped, &badHeader})
    {
        SupportStream source(bytes->data(), static_cast<int64_t>(bytes->size()));
        SupportStream dest;
        EXPECT_EQ(source.Inflate(&dest), Z_DATA_ERROR);
        // Output produced before the error may remain in dest, so the test bounds it instead of
        // expecting none.
        EXPECT_LE(dest.position, static_cast<int64_t>(plain.size()) + 16384);
    }
    SupportStream nothing;
    SupportStream dest;
    EXPECT_EQ(nothing.Inflate(&dest), Z_DATA_ERROR);
}

TEST(SupportStream, InflateStopsAfterTheCompressedData)
{
    std::vector<uint8_t> plain = RandomBytes(300, 6);
    std::vector<uint8_t> packed = Compress(plain);
    std::vector<uint8_t> withTail = packed;
    withTail.insert(withTail.end(), {0xDE, 0xAD});
    SupportStream source(withTail.data(), static_cast<int64_t>(withTail.size()));
    SupportStream dest;
    ASSERT_EQ(source.Inflate(&dest), Z_OK);
    // The position stops right behind the compressed data, not at the end of a chunk read ahead,
    // so a caller can go on with the two bytes that follow.
    EXPECT_EQ(source.position, static_cast<int64_t>(packed.size()));
}

TEST(ZDecompressStream, LengthWordOrWholeStream)
{
    host::LogCollector log;
    std::vector<uint8_t> plain = RandomBytes(20000, 7, 8);
    std::vector<uint8_t> packed = Compress(plain);

    // A length word before the data, and a following value that must stay readable.
    SupportStream framed;
    framed.WriteU32(static_cast<uint32_t>(packed.size()));
    framed.WriteBytes(packed.data(), static_cast<int64_t>(packed.size()));
    framed.WriteU32(0x12345678);
    framed.Seek(0, 0);
    SupportStream* out = ZDecompressStream(&framed);
    ASSERT_NE(out, nullptr);
    // The result comes back rewound and its size is that of the plain data, with no spare room
    // from growing, so it can be read at once.
    EXPECT_EQ(out->position, 0);
    EXPECT_EQ(out->GetSize(), plain.size());
    EXPECT_EQ(Bytes(*out, out->size), plain);
    EXPECT_EQ(framed.ReadU32(), 0x12345678u);
    delete out;
    EXPECT_TRUE(log.Contains("ZDecompressStream " + std::to_string(packed.size())));
    EXPECT_TRUE(log.Contains("Done ZDecompressStream"));

    // No length word: the whole stream is the compressed data.
    SupportStream bare(packed.data(), static_cast<int64_t>(packed.size()));
    // With the position at the end there is no length word left to read, and the data is taken
    // from the start of the stream.
    bare.position = bare.size;
    out = ZDecompressStream(&bare);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(*out, out->size), plain);
    EXPECT_EQ(bare.position, bare.size);
    delete out;
}

TEST(ZDecompressStream, FailuresGiveNull)
{
    host::LogCollector log;
    std::vector<uint8_t> packed = Compress(RandomBytes(1000, 8));

    // A length word larger than what remains: null, nothing read past the data.
    SupportStream framed;
    // The word claims one byte more than follows it. The refusal also puts the position back to 0,
    // before the length word.
    framed.WriteU32(static_cast<uint32_t>(packed.size()) + 1);
    framed.WriteBytes(packed.data(), static_cast<int64_t>(packed.size()));
    int64_t end = framed.position;
    framed.Seek(0, 0);
    std::vector<uint8_t> exact(framed.data, framed.data + end);
    SupportStream tight(exact.data(), end); // no slack after the data for a stray read to hit
    EXPECT_EQ(ZDecompressStream(&tight), nullptr);
    EXPECT_EQ(tight.position, 0);

    SupportStream huge;
    // As a signed 32-bit number this length is -16, which would pass a plain "larger than what
    // remains" test.
    huge.WriteU32(0xFFFFFFF0u);
    huge.WriteBytes(packed.data(), 16);
    huge.Seek(0, 0);
    EXPECT_EQ(ZDecompressStream(&huge), nullptr);

    // Corrupt data behind a valid length word.
    std::vector<uint8_t> junk = RandomBytes(64, 9);
    SupportStream bad;
    bad.WriteU32(64);
    bad.WriteBytes(junk.data(), 64);
    bad.Seek(0, 0);
    EXPECT_EQ(ZDecompressStream(&bad), nullptr);
    // None of the three failures may log the closing message, which belongs to a finished
    // decompression.
    EXPECT_FALSE(log.Contains("Done ZDecompressStream"));

    SupportStream empty;
    EXPECT_EQ(ZDecompressStream(&empty), nullptr);
    EXPECT_EQ(ZDecompressStream(nullptr), nullptr);
}
