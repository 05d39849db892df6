// Base64 encoding into too small a buffer raises a script error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Error.h"
#include "Support/Support_Base64.h"

namespace
{
// The result points into the string's own storage, so the string must outlive its use.
const unsigned char* Base64ErrorBytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}
} // namespace

TEST(Base64, EncodeIntoTooSmallABufferRaisesAndWritesNothing)
{
    const std::string bytes = "fooba"; // 8 characters and a NUL
    // Five bytes make two groups of four characters, so 9 are needed: 8 has no room for the NUL, 7
    // not even for the text.
    for (int size : {0, 7, 8})
    {
        // The block is larger than any size passed, so a stray write would show up as a changed
        // '#'.
        std::vector<char> out(16, '#');
        try
        {
            base64_encode(Base64ErrorBytes(bytes), 5, out.data(), size);
            ADD_FAILURE() << "no error for size " << size;
        }
        catch (const KQQFLException& e)
        {
            EXPECT_EQ(e.Message(), "base64_encode:: error too small a buffer passed in to base64_encode, "
                                   "encoded size 8, buffer size " +
                                       std::to_string(size) + "\n");
        }
        EXPECT_EQ(std::string(out.data(), out.size()), std::string(16, '#'));
    }
    {
        ErrorQuietScope quiet;
        // Cleared first so that the mark checked below can only come from this call.
        Error_ClearMarked();
        char out[8];
        std::memset(out, '#', sizeof(out));
        EXPECT_EQ(base64_encode(Base64ErrorBytes(bytes), 5, out, 8), -1);
        EXPECT_TRUE(Error_IsMarked());
        EXPECT_EQ(std::string(out, 8), std::string(8, '#'));
        Error_ClearMarked();
    }
    // Exactly enough room: characters and NUL; negative counts encode nothing.
    char out[9];
    EXPECT_EQ(base64_encode(Base64ErrorBytes(bytes), 5, out, 9), 8);
    EXPECT_STREQ(out, "Zm9vYmE=");
    // One byte holds just the NUL, which must overwrite the text left by the previous call.
    EXPECT_EQ(base64_encode(Base64ErrorBytes(bytes), -3, out, 1), 0);
    EXPECT_STREQ(out, "");
}
