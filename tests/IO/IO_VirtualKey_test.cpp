// The virtual keys: the 128-slot table, the hit test of pending touch records against the keys'
// rectangles, the key and button tables it drives step by step, and the saved-game block.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Buffer/Buffer_Record.h"
#include "Buffer/Buffer_Table.h"
#include "EngineReset.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"

namespace
{
// Tests the virtual keys from the outside: each case adds keys, queues touches, runs an input step
// and then reads the ordinary key or button state that the step produced. The base fixture
// restarts the IO tables around each test, and its step helper is the route by which touches reach
// the keys. The derived fixture adds a growing buffer, so that the key table can be written, read
// back or replaced by a hand-built block. The key table is shared state outside the fixtures,
// which is why handles and slot numbers are predictable only after a fresh start.
class VirtualKeyTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The size is saved before it is overwritten, because TearDown has to put back what was
        // there for later tests.
        m_width = GR_Window_GetWidth();
        m_height = GR_Window_GetHeight();
        GR_Window_SetDrawableSize(640, 480);
        IO_Init();
    }
    void TearDown() override
    {
        IO_End();
        // IO is started again after the end, so the next test finds it initialised and without
        // this test's keys.
        IO_Init();
        GR_Window_SetDrawableSize(m_width, m_height);
    }
    // One step with touches at the window positions.
    static void Step(const std::vector<std::pair<int32_t, int32_t>>& touches)
    {
        PendingTouchRecord* records = VirtualKey_PendingTouchRecords();
        int32_t n = 0;
        // C++17 evaluates the right side of the assignment before records[n++], so the last field
        // is the index of the record being filled: 0 for the first touch, 1 for the second.
        for (const auto& [x, y] : touches)
            records[n++] = {static_cast<int32_t>(0x80000000u), x, y, 0, n};
        IO_StartStep();
    }
    // Key 65's state as "held pressed released" marks.
    static std::string Key(int32_t key)
    {
        return std::string(IO_KeyDown(key) ? "+" : "-") + (IO_KeyPressed(key) ? "p" : "-") +
               (IO_KeyReleased(key) ? "r" : "-");
    }
    EngineReset m_reset;
    int32_t m_width = 0, m_height = 0;
};

TEST_F(VirtualKeyTest, TouchesHitTheLeftAndTopEdgesButNotTheRightAndBottom)
{
    // Add returns the slot number plus one, so the first key, in slot 0, gives 1. Its rectangle
    // covers x 100 to 139 and y 50 to 69; 140 and 70 are already outside.
    ASSERT_EQ(VirtualKey_Add(100, 50, 40, 20, 65), 1);
    struct Case
    {
        int32_t x, y;
        bool hit;
    };
    const Case cases[] = {
        {100, 50, true}, {139, 69, true}, {120, 60, true}, {140, 60, false},
        {120, 70, false}, {99, 60, false}, {120, 49, false}, {140, 70, false},
    };
    for (const Case& c : cases)
    {
        Step({{c.x, c.y}});
        EXPECT_EQ(IO_KeyDown(65), c.hit) << c.x << "," << c.y;
        Step({}); // the key goes up again between cases
    }
    // Every record was taken.
    for (int32_t i = 0; i < VK_PENDING_TOUCH_RECORDS; ++i)
        EXPECT_EQ(VirtualKey_PendingTouchRecords()[i].state, 0);
}

TEST_F(VirtualKeyTest, TheTableHoldsOneHundredAndTwentyEightKeys)
{
    for (int32_t i = 1; i <= VK_SLOT_COUNT; ++i)
        ASSERT_EQ(VirtualKey_Add(i, 0, 1, 1, 65), i);
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 65), -1);
    EXPECT_EQ(VirtualKey_FindFree(), -1);
    // Delete takes the slot number, not the handle from Add: freeing slot 76 makes the next Add
    // return 77.
    VirtualKey_Delete(76);
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 66), 77);
    const VirtualKey* k = VirtualKey_Slot(76);
    ASSERT_NE(k, nullptr);
    // Exact equality shows that the reused slot carries no other flag, such as the shown one.
    EXPECT_EQ(k->flags, VK_FLAG_IN_USE);
    EXPECT_EQ(k->index, 76);
    EXPECT_EQ(k->button, 0);
    // Slots run from 0 to 127, so these three numbers lie outside the table and the calls must
    // simply return.
    VirtualKey_Delete(-1);
    VirtualKey_Delete(128);
    VirtualKey_SetShown(500, true);
}

TEST_F(VirtualKeyTest, KeysArePressedHeldAndReleasedStepByStepInEverySlot)
{
    // A key in slot 0 and one in slot 40 (beyond what a 32-bit mask can hold).
    ASSERT_EQ(VirtualKey_Add(0, 0, 10, 10, 65), 1);
    // Fillers take slots 1 to 39, far from both touch points, so that the next key lands in slot
    // 40 and returns 41.
    for (int32_t i = 1; i < 40; ++i)
        VirtualKey_Add(1000, 1000, 1, 1, 0);
    ASSERT_EQ(VirtualKey_Add(200, 200, 10, 10, 66), 41);
    struct Row
    {
        bool touchA, touchB;
        const char* a;
        const char* b;
    };
    // Pressed and released each last one step, while held stays on from the press until the touch
    // is gone. Row four lifts A while B stays down, so one key's release must not disturb the
    // other.
    const Row rows[] = {
        {true, false, "+p-", "---"}, {true, true, "+--", "+p-"}, {true, true, "+--", "+--"},
        {false, true, "--r", "+--"}, {false, false, "---", "--r"}, {false, false, "---", "---"},
    };
    int32_t step = 0;
    for (const Row& r : rows)
    {
        std::vector<std::pair<int32_t, int32_t>> touches;
        if (r.touchA) touches.push_back({5, 5});
        if (r.touchB) touches.push_back({205, 205});
        Step(touches);
        EXPECT_EQ(Key(65), r.a) << "step " << step;
        EXPECT_EQ(Key(66), r.b) << "step " << step;
        ++step;
    }
}

TEST_F(VirtualKeyTest, AKeyOfCodeZeroDrivesDeviceZerosButton)
{
    ASSERT_EQ(VirtualKey_Add(0, 0, 10, 10, 0), 1);
    VirtualKey_Slot(0)->button = 2;
    Step({{1, 1}});
    EXPECT_TRUE(IO_ButtonPressed(2, 0));
    Step({{1, 1}});
    // The button is still held here, but pressed is true only in the step where it went down.
    EXPECT_FALSE(IO_ButtonPressed(2, 0));
    Step({});
    EXPECT_TRUE(IO_ButtonReleased(2, 0));
    // Key codes outside 0..255 drive nothing.
    VirtualKey_Slot(0)->keyCode = 300;
    Step({{1, 1}});
    EXPECT_FALSE(IO_ButtonPressed(2, 0));
}

TEST_F(VirtualKeyTest, RoomEndFreesEverySlotAndAStaleHandleIsHarmless)
{
    VirtualKey_Add(0, 0, 10, 10, 65);
    VirtualKey_Add(0, 0, 10, 10, 66);
    VirtualKey_SetShown(1, true);
    VirtualKey_ClearAll();
    for (int32_t i = 0; i < VK_SLOT_COUNT; ++i)
        EXPECT_EQ(VirtualKey_Slot(i)->flags, 0) << i;
    // Slot 1 is already free; deleting it again must change nothing, and the next Add still gets
    // slot 0.
    VirtualKey_Delete(1);
    Step({{1, 1}});
    EXPECT_FALSE(IO_KeyDown(65));
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 67), 1);
}

class VirtualKeySaveTest : public VirtualKeyTest
{
  protected:
    void SetUp() override
    {
        VirtualKeyTest::SetUp();
        m_buffer = Buffer_Create(64, buffer_grow, 1);
    }
    IBuffer* Buffer() { return Buffer_Data(m_buffer); }
    // A block written in code: the marker, the count, then that many slots of key `key`.
    void WriteBlock(int32_t marker, int32_t count, int32_t slotsWritten, int32_t key)
    {
        BufferRecordWriter w(Buffer());
        w.S32(marker);
        w.S32(count);
        for (int32_t i = 0; i < slotsWritten; ++i)
        {
            w.S16(VK_FLAG_IN_USE);
            w.S16(static_cast<int16_t>(i));
            for (int32_t v : {0, 0, 10, 10, 10, 10, 0, 0, key, 0})
                w.S32(v);
        }
        Buffer()->Seek(0, 0);
    }
    int32_t m_buffer = -1;
};

TEST_F(VirtualKeySaveTest, TheBlockRoundTrips)
{
    VirtualKey_Add(5, 6, 7, 8, 65);
    VirtualKey_Add(1, 2, 3, 4, 0);
    VirtualKey_Slot(1)->button = 3;
    VirtualKey_SetShown(1, true);
    ASSERT_TRUE(VirtualKey_Serialise(Buffer()));
    // Free slots are written too: 8 bytes of marker and count plus 128 * 44 gives 5640.
    EXPECT_EQ(Buffer()->m_usedSize, 8 + VK_SLOT_COUNT * 44);
    VirtualKey_ClearAll();
    // A different key in slot 0 ensures that the values checked below come from the block and not
    // from what was left in the table.
    VirtualKey_Add(0, 0, 1, 1, 90);
    Buffer()->Seek(0, 0);
    ASSERT_TRUE(VirtualKey_Deserialise(Buffer()));
    EXPECT_EQ(Buffer()->m_position, Buffer()->m_usedSize);
    const VirtualKey& a = *VirtualKey_Slot(0);
    EXPECT_EQ(a.flags, VK_FLAG_IN_USE);
    EXPECT_EQ(a.x, 5);
    // The far edges are derived from position and size: 6 + 8 = 14 here, and 1 + 3 = 4 for the
    // second key's right.
    EXPECT_EQ(a.bottom, 14);
    EXPECT_EQ(a.keyCode, 65);
    const VirtualKey& b = *VirtualKey_Slot(1);
    EXPECT_EQ(b.flags, VK_FLAG_IN_USE | VK_FLAG_SHOWN);
    EXPECT_EQ(b.button, 3);
    EXPECT_EQ(b.right, 4);
    EXPECT_EQ(VirtualKey_Slot(2)->flags, 0);
}

TEST_F(VirtualKeySaveTest, DamagedBlocksLeaveTheKeysAsTheyAre)
{
    struct Case
    {
        const char* name;
        int32_t marker, count, slotsWritten;
    };
    // The 129 case really holds 129 slots, so the count alone must cause the refusal; the last
    // case promises three slots and holds two.
    const Case cases[] = {
        {"no marker", 852, 1, 1},
        {"count above 128", VK_SAVE_MARKER, 129, 129},
        {"count far above 128", VK_SAVE_MARKER, 0x7FFFFFFF, 2},
        {"negative count", VK_SAVE_MARKER, -1, 0},
        {"cut short", VK_SAVE_MARKER, 3, 2},
    };
    VirtualKey_Add(5, 6, 7, 8, 65);
    for (const Case& c : cases)
    {
        // Without emptying the buffer, bytes from the 129-slot case could supply the slot that the
        // cut-short block lacks.
        Buffer()->Resize(0);
        Buffer()->Seek(0, 0);
        WriteBlock(c.marker, c.count, c.slotsWritten, 99);
        EXPECT_FALSE(VirtualKey_Deserialise(Buffer())) << c.name;
        // A refused block leaves the read position where it started, and code 99 must not have
        // reached any slot checked here.
        EXPECT_EQ(Buffer()->m_position, 0) << c.name;
        EXPECT_EQ(VirtualKey_Slot(0)->keyCode, 65) << c.name;
        EXPECT_EQ(VirtualKey_Slot(1)->flags, 0) << c.name;
        EXPECT_EQ(VirtualKey_SlotCount(), VK_SLOT_COUNT) << c.name;
    }
    // A shorter stored count reads those slots and frees the rest.
    Buffer()->Resize(0);
    Buffer()->Seek(0, 0);
    WriteBlock(VK_SAVE_MARKER, 1, 1, 77);
    ASSERT_TRUE(VirtualKey_Deserialise(Buffer()));
    EXPECT_EQ(VirtualKey_Slot(0)->keyCode, 77);
    EXPECT_EQ(VirtualKey_SlotCount(), VK_SLOT_COUNT);
}
} // namespace
