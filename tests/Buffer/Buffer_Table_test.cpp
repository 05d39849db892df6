// The buffer table (slots handed out lowest free first, unknown kinds refused) and peeking at a
// byte offset without moving the seek position.
#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <cstdint>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/Buffer_TableInline.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_CompiledValues.h"

TEST(BufferSlots, SlotsAreReusedAndUnknownKindsRefused)
{
    const int32_t a = Buffer_Create(8, buffer_fixed, 1);
    const int32_t b = Buffer_Create(4, buffer_grow, 4);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Buffer_Data(b)->m_size, 4);
    Buffer_Free(a);
    EXPECT_EQ(Buffer_Data(a), nullptr);
    EXPECT_EQ(Buffer_Data(-1), nullptr);
    EXPECT_EQ(Buffer_Data(b + 1), nullptr);
    uint8_t* bytes = new uint8_t[3]{1, 2, 3};
    const int32_t c = Buffer_CreateFromMemory(bytes, 3, false, buffer_fixed, 1);
    EXPECT_EQ(c, a) << "the lowest free slot";
    EXPECT_EQ(Buffer_Data(c)->m_usedSize, 3);
    for (int32_t kind : {-1, 5})
        EXPECT_EQ(ErrorOf([&] { Buffer_Create(4, kind, 1); }),
                  "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, "
                  "buffer_vbuffer")
            << kind;
    EXPECT_EQ(Buffer_Create(1, buffer_wrap, 1), b + 1) << "a refused kind takes no slot";
    Buffer_FreeAll();
    delete[] bytes;
    EXPECT_EQ(Buffer_Data(b), nullptr);
}

// Indices on both sides of every chunk edge of the growing table (32, 64, 128 ... 2048) name their
// own buffers, and a freed slot past the first chunks is handed out again first.
TEST(BufferSlots, EveryIndexAboutTheChunkEdgesNamesItsBuffer)
{
    Buffer_FreeAll();
    std::vector<IBuffer*> made;
    for (int32_t i = 0; i < 2100; ++i)
    {
        const int32_t index = Buffer_Create(1 + i % 7, buffer_fixed, 1);
        ASSERT_EQ(index, i);
        made.push_back(Buffer_Data(index));
    }
    for (int32_t i = 0; i < 2100; ++i)
    {
        ASSERT_EQ(Buffer_Data(i), made[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(Buffer_Data(i)->m_size, 1 + i % 7) << i;
    }
    EXPECT_EQ(Buffer_Data(2100), nullptr);
    for (int32_t index : {1023, 1024, 2047})
        Buffer_Free(index);
    EXPECT_EQ(Buffer_Data(1024), nullptr);
    EXPECT_EQ(Buffer_Data(2048), made[2048]);
    EXPECT_EQ(Buffer_Create(3, buffer_fixed, 1), 1023);
    EXPECT_EQ(Buffer_Create(3, buffer_fixed, 1), 1024);
    Buffer_FreeAll();
}

// A fixed buffer built anew over other bytes lands in the slot a new buffer would take: its own
// when no slot below it is free, the lowest free one otherwise, which leaves its own slot empty.
// It is the buffer a new one over the bytes would be, whatever was done with it before (a block of
// its own from a resize is freed).
TEST(BufferSlots, ARebuiltBufferTakesTheSlotANewOneWould)
{
    struct Case
    {
        const char* name;
        int32_t freedBelow; // the slot freed before the rebuild, -1 for none
        int32_t expected;
        bool resized; // given a block of its own and written before
    };
    const Case cases[] = {
        {"no slot below free", -1, 3, false},
        {"a slot below free", 1, 1, false},
        {"the first slot free", 0, 0, false},
        {"resized and written", -1, 3, true},
    };
    for (const Case& c : cases)
    {
        Buffer_FreeAll();
        uint8_t before[2] = {1, 2};
        uint8_t after[5] = {9, 8, 7, 6, 5};
        for (int32_t i = 0; i < 3; ++i)
            Buffer_Create(4, buffer_grow, 1);
        const int32_t index = Buffer_CreateFromMemory(before, 2, false, buffer_fixed, 1);
        ASSERT_EQ(index, 3);
        Buffer_Data(index)->Seek(0, 1);
        IBuffer* object = Buffer_Data(index);
        if (c.resized)
        {
            object->Resize(64);
            const RValue v = qfl::Real(7);
            object->Write(eBuffer_U8, &v);
        }
        if (c.freedBelow >= 0) Buffer_Free(c.freedBelow);
        const int32_t rebuilt = Buffer_RebuildFixed(index, after, 5);
        EXPECT_EQ(rebuilt, c.expected) << c.name;
        const IBuffer* b = Buffer_Data(rebuilt);
        ASSERT_EQ(b, object) << c.name << ": the same object, built anew";
        EXPECT_EQ(b->m_data, after) << c.name;
        EXPECT_EQ(b->m_size, 5) << c.name;
        EXPECT_EQ(b->m_usedSize, 5) << c.name;
        EXPECT_EQ(b->m_position, 0) << c.name;
        EXPECT_EQ(b->m_kind, buffer_fixed) << c.name;
        EXPECT_EQ(b->m_alignment, 1) << c.name;
        EXPECT_EQ(b->m_phase, 0) << c.name;
        EXPECT_EQ(b->m_users, 0) << c.name;
        EXPECT_FALSE(b->m_ownsMemory) << c.name;
        if (rebuilt != index)
        {
            EXPECT_EQ(Buffer_Data(index), nullptr) << c.name;
        }
        const int32_t next = Buffer_Create(1, buffer_fixed, 1);
        EXPECT_EQ(next, c.freedBelow >= 0 ? 3 : 4) << c.name << ": the next new buffer";
    }
    uint8_t bytes[1] = {0};
    EXPECT_EQ(Buffer_RebuildFixed(40, bytes, 1), -1) << "an empty slot";
    EXPECT_EQ(Buffer_RebuildFixed(0, nullptr, 1), -1) << "no block of the size";
    Buffer_FreeAll();
}

// The in-place rebuild over a slot's cell: built anew in its slot (Buffer_RebuildFixed's fields)
// only when that slot would be the first free one, the slot still holds the buffer and nothing uses
// it; otherwise false and nothing changed. Buffer_RebuildFixedInPlace gives the same through the
// index.
TEST(BufferSlots, TheInPlaceRebuildKeepsItsSlotOrChangesNothing)
{
    struct Case
    {
        const char* name;
        int32_t freedBelow; // -1: none
        bool replaced;      // another buffer in the slot
        int32_t users;
        bool noBytes;
        bool rebuilt;
    };
    const Case cases[] = {
        {"the first free slot once left", -1, false, 0, false, true},
        {"a free slot below", 1, false, 0, false, false},
        {"another buffer in the slot", -1, true, 0, false, false},
        {"used by a job", -1, false, 1, false, false},
        {"no block of the size", -1, false, 0, true, false},
    };
    for (const bool throughIndex : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(throughIndex ? "through the index" : "through the cell");
            Buffer_FreeAll();
            uint8_t before[2] = {1, 2};
            uint8_t after[5] = {9, 8, 7, 6, 5};
            for (int32_t i = 0; i < 3; ++i)
                Buffer_Create(4, buffer_grow, 1);
            int32_t index = Buffer_CreateFromMemory(before, 2, false, buffer_fixed, 1);
            ASSERT_EQ(index, 3);
            IBuffer* object = Buffer_Data(index);
            object->Seek(0, 1);
            if (c.replaced)
            {
                IBuffer* other = Buffer_Detach(index);
                ASSERT_EQ(Buffer_Create(1, buffer_fixed, 1), index);
                object = other;
            }
            object->m_users = c.users;
            if (c.freedBelow >= 0) Buffer_Free(c.freedBelow);
            BufferCell* cell = Buffer_CellOf(index);
            ASSERT_NE(cell, nullptr);
            const int32_t size = 5;
            uint8_t* bytes = c.noBytes ? nullptr : after;
            const bool done = throughIndex ? Buffer_RebuildFixedInPlace(index, object, bytes, size)
                                           : Buffer_RebuildFixedInCell(cell, index, object, bytes, size);
            EXPECT_EQ(done, c.rebuilt) << c.name;
            if (c.rebuilt)
            {
                ASSERT_EQ(Buffer_Data(index), object) << c.name;
                EXPECT_EQ(object->m_data, after) << c.name;
                EXPECT_EQ(object->m_size, 5) << c.name;
                EXPECT_EQ(object->m_usedSize, 5) << c.name;
                EXPECT_EQ(object->m_position, 0) << c.name;
            }
            else
            {
                EXPECT_EQ(object->m_position, 1) << c.name << ": unchanged";
                EXPECT_EQ(object->m_size, 2) << c.name << ": unchanged";
                if (!c.replaced)
                {
                    EXPECT_EQ(Buffer_Data(index), object) << c.name;
                }
            }
            object->m_users = 0;
            if (c.replaced) delete object;
        }
    EXPECT_EQ(Buffer_CellOf(-1), nullptr);
    EXPECT_EQ(Buffer_CellOf(1 << 30), nullptr);
    Buffer_FreeAll();
}

TEST(BufferPeek, ReadsAtAnyOffsetAndKeepsThePosition)
{
    IBuffer buffer(12, buffer_fixed, 4);
    for (float f : {1.5f, -2.0f, 8.25f})
    {
        const RValue v = qfl::Real(f);
        buffer.Write(eBuffer_F32, &v);
    }
    buffer.Seek(0, 4);
    RValue out;
    buffer.Peek(8, eBuffer_F32, &out);
    EXPECT_EQ(out.val, 8.25);
    buffer.Peek(1, eBuffer_U8, &out);
    EXPECT_EQ(out.val, 0.0) << "no alignment: the second byte of 1.5f";
    EXPECT_EQ(buffer.m_position, 4);
    for (int32_t offset : {-4, 12, 10})
    {
        out = qfl::Real(77.0);
        buffer.Peek(offset, eBuffer_F32, &out);
        EXPECT_EQ(out.val, 77.0) << "an element that does not fit reads nothing: " << offset;
    }
    EXPECT_EQ(buffer.m_position, 4);
}
