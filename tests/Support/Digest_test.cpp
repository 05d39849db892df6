/*
 * Checks the MD5 and SHA-1 code against published digests and against OpenSSL. Md5 and Sha1 drive
 * a fresh context through reset, input and finish, cutting the message at given sizes, so one
 * message can be hashed whole and in pieces and must give the same lowercase hex text. Oracle
 * produces the same text from OpenSSL for messages drawn from seeded generators. The last two
 * tests work on a context directly, setting its length counters near their limits, which no
 * message of practical size would reach.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "Support/Support_MD5.h"
#include "Support/Support_SHA1.h"

namespace
{
// Each byte gives its high four bits first, so 0xA9 becomes "a9". The expected digests thus don't
// pass through the digest code's own hex conversion.
std::string Hex(const unsigned char* bytes, size_t n)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i)
    {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

std::string Oracle(const EVP_MD* md, const std::vector<uint8_t>& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    // n receives the digest's real length, 16 bytes for MD5 and 20 for SHA-1, and only that much
    // of the buffer is turned into text.
    EXPECT_EQ(EVP_Digest(data.data(), data.size(), out, &n, md, nullptr), 1);
    return Hex(out, n);
}

// Feeds the message in chunks: sizes from `splits` in turn, the rest at the end.
std::string Md5(const std::vector<uint8_t>& data, const std::vector<size_t>& splits = {})
{
    MD5Context c;
    MD5_Init(&c);
    size_t at = 0;
    for (size_t chunk : splits)
    {
        // A size beyond what is left shrinks to the remainder, and to 0 once the message is used
        // up, so a split list may be longer than the message.
        chunk = std::min(chunk, data.size() - at);
        MD5_Update(&c, data.data() + at, chunk);
        at += chunk;
    }
    MD5_Update(&c, data.data() + at, data.size() - at);
    MD5_Final(&c);
    // 32 hex digits and the terminating NUL.
    char hex[33];
    MD5_DigestToHex(c.digest, hex);
    return hex;
}

std::string Sha1(const std::vector<uint8_t>& data, const std::vector<size_t>& splits = {})
{
    SHA1Context c;
    SHA1_Reset(&c);
    size_t at = 0;
    for (size_t chunk : splits)
    {
        chunk = std::min(chunk, data.size() - at);
        EXPECT_TRUE(SHA1_Input(&c, data.data() + at, chunk));
        at += chunk;
    }
    SHA1_Input(&c, data.data() + at, data.size() - at);
    EXPECT_TRUE(SHA1_Result(&c));
    char hex[41];
    SHA1_DigestToHex(&c, hex);
    return hex;
}

std::vector<uint8_t> Of(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}
} // namespace

TEST(MD5, Rfc1321Suite)
{
    struct Case
    {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Md5(Of(c.message)), c.digest) << c.message;
}

TEST(SHA1, Rfc3174Vectors)
{
    EXPECT_EQ(Sha1(Of("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1(Of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // 1 and 63 bytes complete one block, 64 is a block by itself, 1000 leaves 40 bytes pending and
    // 99,999 leaves 7, so the remaining 898,873 bytes start in the middle of a block.
    EXPECT_EQ(Sha1(std::vector<uint8_t>(1'000'000, 'a'), {1, 63, 64, 1000, 99'999}),
              "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // "01234567" 80 times, fed in 8-byte chunks.
    std::string repeated;
    for (int i = 0; i < 10; ++i)
        repeated += "0123456701234567012345670123456701234567012345670123456701234567";
    // The message is 640 bytes, so 80 of the 640 chunks carry data and the other 560 shrink to
    // length 0.
    EXPECT_EQ(Sha1(Of(repeated), std::vector<size_t>(640, 8)), "dea356a2cddd90c7a7ecedc5ebb563934f460452");
}

TEST(Digests, MatchOpenSslOnRandomMessages)
{
    std::mt19937 rng(1234);
    std::vector<size_t> lengths;
    // Runs through every remainder modulo the 64-byte block, three times over.
    for (size_t n = 0; n <= 200; ++n)
        lengths.push_back(n);
    for (size_t n : {255, 256, 257, 511, 512, 1000, 4095, 4096, 10007})
        lengths.push_back(n);
    for (size_t n : lengths)
    {
        std::vector<uint8_t> data(n);
        for (auto& b : data)
            b = static_cast<uint8_t>(rng());
        // Sizes up to 69 and 129 fall on both sides of a block, and 0 can occur. The fixed seed
        // repeats the same cuts in every run.
        std::vector<size_t> splits = {rng() % 70, rng() % 70, 1, rng() % 130};
        std::string md5 = Oracle(EVP_md5(), data);
        std::string sha1 = Oracle(EVP_sha1(), data);
        EXPECT_EQ(Md5(data), md5) << n;
        EXPECT_EQ(Md5(data, splits), md5) << n << " in chunks";
        EXPECT_EQ(Sha1(data), sha1) << n;
        EXPECT_EQ(Sha1(data, splits), sha1) << n << " in chunks";
    }
}

// Both block paths, the portable code and the processor's instructions (where it has them), give
// the digests of the reference, whole blocks hashed straight from the input and partial ones
// gathered first.
TEST(SHA1, BothBlockPathsMatchOpenSsl)
{
    std::mt19937 rng(99);
    for (bool processor : {false, true})
    {
        // The choice outlives this test, so the earlier setting is kept and put back at the end of
        // the pass.
        const bool had = SHA1_SetProcessorInstructions(processor);
        // 55 bytes is the longest message whose 0x80 byte and 8-byte length still fit one block
        // (55 + 1 + 8 = 64); 56 needs a second.
        for (size_t n : {0, 55, 56, 63, 64, 65, 127, 128, 129, 1000, 4096, 65537})
        {
            std::vector<uint8_t> data(n);
            for (auto& b : data)
                b = static_cast<uint8_t>(rng());
            const std::string sha1 = Oracle(EVP_sha1(), data);
            EXPECT_EQ(Sha1(data), sha1) << n << (processor ? " processor" : " portable");
            // After 1 byte, the 200 fill the block with 63, cover two whole blocks and leave 9
            // pending.
            EXPECT_EQ(Sha1(data, {1, 200, 7}), sha1) << n << (processor ? " processor" : " portable") << " in chunks";
        }
        SHA1_SetProcessorInstructions(had);
    }
}

TEST(MD5, BitCountCarriesIntoTheHighWord)
{
    MD5Context c;
    MD5_Init(&c);
    EXPECT_EQ(c.state[0], 0x67452301u);
    c.bits[0] = 0xFFFFFE00u; // a whole number of blocks, 64 bytes short of 2^32 bits
    uint8_t block[64] = {};
    MD5_Update(&c, block, 64);
    EXPECT_EQ(c.bits[0], 0u);
    EXPECT_EQ(c.bits[1], 1u);
    MD5_Update(&c, block, 3);
    // Three bytes add 24 bits to the wrapped low word, and the carry already made stays in the
    // high word.
    EXPECT_EQ(c.bits[0], 24u);
    EXPECT_EQ(c.bits[1], 1u);
}

TEST(SHA1, ResultOnceAndCorruption)
{
    SHA1Context c;
    SHA1_Reset(&c);
    EXPECT_TRUE(SHA1_Input(&c, "abc", 3));
    EXPECT_TRUE(SHA1_Input(&c, "ignored", 0)); // length 0 does nothing
    EXPECT_TRUE(SHA1_Result(&c));
    EXPECT_TRUE(SHA1_Result(&c)); // padding happens once: the digest stays
    char hex[41];
    SHA1_DigestToHex(&c, hex);
    EXPECT_STREQ(hex, "a9993e364706816aba3e25717850c26c9cd0d89d");
    // The state words are numbers whose most significant byte comes first in the text, so this one
    // matches the leading "a9993e36".
    EXPECT_EQ(c.Intermediate_Hash[0], 0xA9993E36u);

    // Input after the result corrupts the context.
    EXPECT_FALSE(SHA1_Input(&c, "d", 1));
    EXPECT_EQ(c.Corrupted, 1);
    EXPECT_FALSE(SHA1_Result(&c));

    // A message that would pass 2^64 - 1 bits corrupts it too.
    SHA1_Reset(&c);
    // The two words together stand at 2^64 - 16 bits, room for one more byte but not two.
    c.Length_High = 0xFFFFFFFF;
    c.Length_Low = 0xFFFFFFF0;
    EXPECT_TRUE(SHA1_Input(&c, "x", 1)); // exactly 2^64 - 8 bits
    EXPECT_FALSE(SHA1_Input(&c, "y", 1));
    EXPECT_EQ(c.Corrupted, 1);
    EXPECT_FALSE(SHA1_Result(&c));
    EXPECT_FALSE(SHA1_Input(&c, "z", 1));
}
