// Base64 encoding and decoding; the test links no engine objects but its own and the platform layer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <random>
#include <string>
#include <vector>

#include "Support/Support_Base64.h"

namespace
{
const unsigned char* Bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string Encode(const std::string& bytes)
{
    std::vector<char> out(4 * ((bytes.size() + 2) / 3) + 1);
    int n =
        base64_encode(Bytes(bytes), static_cast<int>(bytes.size()), out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(n, static_cast<int>(out.size()) - 1);
    return std::string(out.data());
}

// The text in a heap block of exactly its length + 1, so that a read past the NUL is caught.
std::unique_ptr<char[]> ExactText(const std::string& text)
{
    std::unique_ptr<char[]> p(new char[text.size() + 1]);
    std::memcpy(p.get(), text.c_str(), text.size() + 1);
    return p;
}

// Decodes into a heap block of exactly `capacity` bytes.
std::string Decode(const std::string& text, int capacity, bool textMode)
{
    auto in = ExactText(text);
    std::unique_ptr<unsigned char[]> out(new unsigned char[capacity > 0 ? capacity : 1]);
    int n = base64_decode(in.get(), capacity, capacity > 0 ? out.get() : nullptr, textMode);
    return std::string(reinterpret_cast<char*>(out.get()), n);
}
} // namespace

TEST(Base64, PublishedVectorsRoundTrip)
{
    struct Case
    {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Encode(c.bytes), c.text);
        EXPECT_EQ(Decode(c.text, 16, false), c.bytes) << c.text;
        EXPECT_EQ(base64_decoded_length(c.text.c_str()), static_cast<int>(c.bytes.size())) << c.text;
    }
}

TEST(Base64, AgreesWithOpenSslOnRandomData)
{
    std::mt19937 rng(7);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 64; ++n)
        lengths.push_back(n);
    lengths.insert(lengths.end(), {255, 256, 257, 1000, 4099});
    for (size_t n : lengths)
    {
        std::string bytes(n, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(rng());
        std::vector<unsigned char> expected(4 * ((n + 2) / 3) + 1);
        int len = EVP_EncodeBlock(expected.data(), Bytes(bytes), static_cast<int>(n));
        std::string text = Encode(bytes);
        ASSERT_EQ(text, std::string(reinterpret_cast<char*>(expected.data()), len)) << n;

        // OpenSSL's decoder counts the padding as zero bytes; drop them.
        std::vector<unsigned char> decoded(text.size() + 3);
        int dn = EVP_DecodeBlock(decoded.data(), Bytes(text), static_cast<int>(text.size()));
        ASSERT_GE(dn, 0);
        while (!text.empty() && text.back() == '=')
            text.pop_back(), --dn;
        ASSERT_EQ(static_cast<size_t>(dn), n);
        ASSERT_EQ(Decode(text, static_cast<int>(n), false), bytes) << n;
        EXPECT_EQ(base64_decoded_length(text.c_str()), static_cast<int>(n));
    }
}

TEST(Base64, DecodingStopsAtPaddingOrAnyOtherCharacter)
{
    struct Case
    {
        std::string text, bytes;
    } cases[] = {
        {"QQ", "A"},     // two characters give one byte
        {"QUI=", "AB"},  // three characters and '=' give two
        {"QUJD", "ABC"}, // a full group
        {"Q", ""},       // a single trailing character gives none
        {"QUJDQ", "ABC"},
        {"QUJD QUJD", "ABC"},        // stops at a blank
        {"QUJD\nQUJD", "ABC"},       // and at a line break
        {"QUJD=QUJD", "ABC"},        // and at '=' inside the text
        {"QU-JD", "A"},              // a '-' is not in the alphabet
        {"QUJD\xC3\xA9QUJD", "ABC"}, // neither is a byte above 127
        {"", ""},
        {"=QUJD", ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Decode(c.text, 32, false), c.bytes) << c.text;
        // The decoded length is what decoding produces, padding or not.
        EXPECT_EQ(base64_decoded_length(c.text.c_str()), static_cast<int>(c.bytes.size())) << c.text;
    }
    EXPECT_EQ(base64_decoded_length(nullptr), 0);
    unsigned char out[4] = {1, 2, 3, 4};
    EXPECT_EQ(base64_decode(nullptr, 4, out, true), 0);
    EXPECT_EQ(out[0], 0);
}

TEST(Base64, DecodeKeepsWithinTheCapacity)
{
    // 11 bytes: three full groups and a final group of three characters.
    const std::string bytes = "hello world";
    const std::string text = Encode(bytes);
    for (bool textMode : {false, true})
        for (int capacity = 0; capacity <= 14; ++capacity)
        {
            std::vector<unsigned char> out(capacity + 4, 0xAA);
            auto in = ExactText(text);
            int n = base64_decode(in.get(), capacity, out.data(), textMode);
            int room = textMode ? (capacity > 0 ? capacity - 1 : 0) : capacity;
            int expected = std::min<int>(room, static_cast<int>(bytes.size()));
            ASSERT_EQ(n, expected) << capacity << " text " << textMode;
            EXPECT_EQ(std::memcmp(out.data(), bytes.data(), n), 0);
            size_t used = n + (textMode && capacity > 0 ? 1 : 0);
            if (textMode && capacity > 0)
            {
                EXPECT_EQ(out[n], 0) << "NUL after the text";
            }
            for (size_t i = used; i < out.size(); ++i)
                ASSERT_EQ(out[i], 0xAA) << capacity << " at " << i;
            // The same decode into a block of exactly the capacity (overruns caught by the sanitizer).
            EXPECT_EQ(Decode(text, capacity, textMode), bytes.substr(0, expected));
        }
}
