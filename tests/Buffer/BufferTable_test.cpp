// The buffer table: indices handed out and reused, buffers over outside memory, and the requests it
// refuses.
#include <gtest/gtest.h>

#include <cstring>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Platform/MemoryManager.h"

namespace
{
// The table outlives a single test, so it is emptied on both sides; the exact counts checked below
// depend on that.
class BufferTable : public ::testing::Test
{
  protected:
    void SetUp() override { Buffer_FreeAll(); }
    void TearDown() override { Buffer_FreeAll(); }
};

TEST_F(BufferTable, AFreedIndexIsReusedAndNamesNothingUntilThen)
{
    const int32_t a = Buffer_Create(16, buffer_grow, 1);
    const int32_t b = Buffer_Create(16, buffer_fixed, 4);
    EXPECT_NE(a, b);
    EXPECT_EQ(Buffer_Data(b)->m_kind, buffer_fixed);
    Buffer_Free(a);
    EXPECT_EQ(Buffer_Data(a), nullptr);
    Buffer_Free(a); // an empty slot: nothing
    EXPECT_EQ(Buffer_Count(), 1);
    // The freed slot is filled again before the table hands out a new index, so an index kept
    // after Buffer_Free may later name another buffer.
    EXPECT_EQ(Buffer_Create(8, buffer_grow, 1), a);
}

TEST_F(BufferTable, MemoryIsBorrowedTakenOverOrCopiedIntoAFastBuffer)
{
    const uint8_t bytes[] = {1, 2, 3, 4};
    // With false the buffer points straight at the caller's array, which is on the stack and must
    // not be freed by the table. All 4 bytes count as used at once.
    const int32_t borrowed = Buffer_CreateFromMemory(const_cast<uint8_t*>(bytes), 4, false, buffer_grow, 1);
    ASSERT_NE(Buffer_Data(borrowed), nullptr);
    EXPECT_EQ(Buffer_Data(borrowed)->m_data, bytes);
    EXPECT_EQ(Buffer_Data(borrowed)->m_usedSize, 4);
    Buffer_Free(borrowed); // the memory stays the caller's

    // The same request for a fast buffer gets memory of its own.
    const int32_t copied = Buffer_CreateFromMemory(const_cast<uint8_t*>(bytes), 4, false, buffer_fast, 1);
    ASSERT_NE(Buffer_Data(copied), nullptr);
    EXPECT_NE(Buffer_Data(copied)->m_data, bytes);
    EXPECT_EQ(std::memcmp(Buffer_Data(copied)->m_data, bytes, 4), 0);
    EXPECT_EQ(Buffer_Data(copied)->m_usedSize, 4);

    // With true the buffer takes the block over, so it comes from MEM_ALLOC and the test does not
    // free it itself.
    auto* block = static_cast<uint8_t*>(MEM_ALLOC(4));
    std::memcpy(block, bytes, 4);
    const int32_t taken = Buffer_CreateFromMemory(block, 4, true, buffer_grow, 1);
    EXPECT_EQ(Buffer_Data(taken)->m_data, block);
    Buffer_Free(taken);
    EXPECT_EQ(Buffer_Data(taken), nullptr);
}

TEST_F(BufferTable, RequestsThatNameNoBlockAreRefused)
{
    struct Case
    {
        const char* name;
        int32_t index;
    };
    // The requests run while this array is filled. In the last one, this merely serves as a
    // non-null pointer, leaving the negative size as the reason to refuse.
    const Case cases[] = {
        {"a negative size", Buffer_Create(-1, buffer_grow, 1)},
        {"null memory with a size", Buffer_CreateFromMemory(nullptr, 8, false, buffer_grow, 1)},
        {"memory of a negative size", Buffer_CreateFromMemory(this, -4, false, buffer_grow, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, -1) << c.name;
    // A refused request takes up no slot.
    EXPECT_EQ(Buffer_Count(), 0);
    EXPECT_EQ(Buffer_Data(-1), nullptr);
    EXPECT_EQ(Buffer_Data(1000), nullptr);
}
} // namespace
