#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

#include "Platform/CRC32.h"

namespace
{
// zlib's CRC-32 with its final complement removed.
uint32_t Reference(const std::string& bytes)
{
    return ~static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}
} // namespace

TEST(CRC32, MatchesTheStandardCrcWithoutFinalComplement)
{
    // Runs without CRC32_InitTable first: hashing builds the table itself when it is missing.
    EXPECT_EQ(CRC32_Buffer("123456789", 9), ~0xCBF43926u);

    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    std::string large;
    for (int i = 0; i < 100000; ++i)
        large += static_cast<char>((i * 7919) >> 3);
    const std::vector<std::string> vectors = {
        "a", "123456789", "The quick brown fox jumps over the lazy dog", std::string("a\0b", 3), all, large,
    };
    CRC32_InitTable();
    CRC32_InitTable(); // later calls change nothing
    for (const auto& v : vectors)
    {
        EXPECT_EQ(CRC32_Buffer(v.data(), static_cast<int32_t>(v.size())), Reference(v)) << v.substr(0, 16);
        // The text form stops at the NUL.
        std::string text(v.c_str());
        if (!text.empty())
        {
            EXPECT_EQ(CRC32_String(v.c_str()), Reference(text)) << text.substr(0, 16);
        }
    }
    EXPECT_EQ(CRC32_String("a"), CRC32_Buffer("a", 1));
    // Eight bytes in one step: the same register as the bytes in memory.
    for (const uint64_t word : {0ULL, 1ULL, 0x8000000000000000ULL, 0x3FF8000000000000ULL, 0x0123456789ABCDEFULL,
                                ~0ULL})
    {
        const std::string bytes(reinterpret_cast<const char*>(&word), sizeof(word));
        EXPECT_EQ(CRC32_Word64(word), Reference(bytes)) << std::hex << word;
    }
}

TEST(CRC32, EmptyInputGivesTheStartRegister)
{
    EXPECT_EQ(CRC32_Buffer("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer("abc", -1), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer(nullptr, 5), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
}

TEST(CRC32, TextOfEveryShortLengthMatchesItsBuffer)
{
    // Texts of every length up to well past a short key, each stopping at its NUL.
    std::string text;
    for (int length = 0; length <= 100; ++length)
    {
        EXPECT_EQ(CRC32_String(text.c_str()), length == 0 ? 0xFFFFFFFFu : Reference(text)) << length;
        EXPECT_EQ(CRC32_String(text.c_str()), CRC32_Buffer(text.data(), length)) << length;
        text += static_cast<char>('A' + (length * 37) % 190);
    }
    // Bytes above 0x7F hash as unsigned bytes.
    const std::string high = "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    EXPECT_EQ(CRC32_String(high.c_str()), Reference(high));
}

TEST(CRC32, TextOfAGivenLengthMatchesTheTextForm)
{
    // Every length up to well past a short key with its length given exactly, told too short and
    // (behind a NUL placed in it) too long; the register is the text form's in every case.
    std::string text;
    for (int length = 0; length <= 80; ++length)
    {
        const uint32_t expected = CRC32_String(text.c_str());
        EXPECT_EQ(CRC32_StringOfLength(text.c_str(), text.size()), expected) << length;
        EXPECT_EQ(CRC32_StringOfLength(text.c_str(), text.size() / 2), expected) << length;
        EXPECT_EQ(CRC32_StringOfLength(text.c_str(), 0), expected) << length;
        for (size_t nul = 0; nul < text.size(); nul += 3)
        {
            std::string cut = text;
            cut[nul] = '\0';
            EXPECT_EQ(CRC32_StringOfLength(cut.c_str(), cut.size()), CRC32_String(cut.c_str()))
                << length << " cut at " << nul;
        }
        text += static_cast<char>('A' + (length * 37) % 190);
    }
    EXPECT_EQ(CRC32_StringOfLength(nullptr, 4), 0xFFFFFFFFu);
    const std::string high = "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    EXPECT_EQ(CRC32_StringOfLength(high.c_str(), high.size()), Reference(high));
}

TEST(CRC32, TablesAndCarrylessProductsGiveTheSameRegisters)
{
    // Both ways of taking eight bytes a step, on texts of every length past the short-text head,
    // each in a block of its own exact size (a read past the terminator would be caught), starting
    // at every byte of an eight-byte word, with bytes spread over 1..255, as they are and cut by a
    // NUL in their middle; and numbers of eight bytes.
    std::vector<std::string> texts;
    for (int length = 1; length <= 48; ++length)
        for (int shift = 0; shift < 8; ++shift)
        {
            std::string text;
            for (int i = 0; i < length; ++i)
                text += static_cast<char>(1 + (i * 37 + shift * 101 + length) % 255);
            texts.push_back(text);
        }
    std::vector<uint64_t> words = {0, ~0ULL, 0xFFFFFFFFULL, 0xFFFFFFFF00000000ULL};
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 200; ++i)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        words.push_back(state);
    }
    const bool was = CRC32_UseCarryless(true);
    for (const bool carryless : {false, true})
    {
        CRC32_UseCarryless(carryless);
        for (const std::string& text : texts)
            for (size_t offset = 0; offset < 8; ++offset)
            {
                std::unique_ptr<char[]> block(new char[offset + text.size() + 1]);
                std::memset(block.get(), 'x', offset);
                std::memcpy(block.get() + offset, text.c_str(), text.size() + 1);
                ASSERT_EQ(CRC32_String(block.get() + offset), Reference(text))
                    << "carryless " << carryless << ", length " << text.size() << ", offset " << offset;
                // The length-given form reads its short texts in loads that may overlap: never past
                // the terminator, with a NUL among the bytes ending the text there.
                ASSERT_EQ(CRC32_StringOfLength(block.get() + offset, text.size()), Reference(text))
                    << "carryless " << carryless << ", length " << text.size() << ", offset " << offset;
                const size_t cut = text.size() / 2;
                block[offset + cut] = '\0';
                ASSERT_EQ(CRC32_StringOfLength(block.get() + offset, text.size()),
                          Reference(text.substr(0, cut)))
                    << "carryless " << carryless << ", length " << text.size() << ", cut at " << cut;
            }
        for (const uint64_t word : words)
        {
            const std::string bytes(reinterpret_cast<const char*>(&word), sizeof(word));
            ASSERT_EQ(CRC32_Word64(word), Reference(bytes)) << "carryless " << carryless << std::hex << word;
        }
    }
    CRC32_UseCarryless(was);
    // With the tables the switch reports off.
    CRC32_UseCarryless(false);
    EXPECT_FALSE(CRC32_UseCarryless(was));
}
