// The virtual key built-ins over the slot table: handles, the 129th key and the handle check.
#include <gtest/gtest.h>

#include "App/VirtualKey_Functions.h"
#include "BuiltinCall.h"
#include "EngineReset.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"

namespace
{
// The reset object lives from before SetUp until after TearDown, so starting and ending the input
// system happens within its lifetime.
class VirtualKeyFunctions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitVirtualKeyFunctions();
        IO_Init();
    }
    void TearDown() override
    {
        IO_End();
        IO_Init();
    }
    EngineReset m_reset;
};

TEST_F(VirtualKeyFunctions, AddGivesHandlesUntilTheTableIsFull)
{
    // Handles count from 1 while slots count from 0, so handle 1 is slot 0. That key has x 1, y 2,
    // width 3 and height 4, hence right 4 and bottom 6 below.
    for (int32_t i = 1; i <= VK_SLOT_COUNT; ++i)
        ASSERT_EQ(Call("virtual_key_add", {R(i), R(2), R(3), R(4), R(65)}).val, i);
    EXPECT_EQ(Call("virtual_key_add", {R(0), R(0), R(1), R(1), R(65)}).val, -1);
    const VirtualKey& k = *VirtualKey_Slot(0);
    EXPECT_EQ(k.right, 4);
    EXPECT_EQ(k.bottom, 6);
    // A new key is in use but not shown until virtual_key_show is called.
    EXPECT_EQ(k.flags, VK_FLAG_IN_USE);

    Call("virtual_key_show", {R(1)});
    EXPECT_EQ(VirtualKey_Slot(0)->flags, VK_FLAG_IN_USE | VK_FLAG_SHOWN);
    Call("virtual_key_hide", {R(1)});
    EXPECT_EQ(VirtualKey_Slot(0)->flags, VK_FLAG_IN_USE);
    Call("virtual_key_delete", {R(1)});
    EXPECT_EQ(VirtualKey_Slot(0)->flags, 0);
}

TEST_F(VirtualKeyFunctions, HandlesOutsideTheTableRaiseTheError)
{
    // Handle 0 is just below the first valid one, 129 just past the last, and -3 is negative.
    for (const char* name : {"virtual_key_delete", "virtual_key_show", "virtual_key_hide"})
        for (double handle : {0.0, 129.0, -3.0})
            EXPECT_EQ(ErrorOfCall(name, {R(handle)}), "Illegal virtual key handle") << name << " " << handle;
}
} // namespace
