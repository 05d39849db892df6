// The shown virtual keys drawn as white rectangles: six vertices a key, GUI pixels mapped into the
// window, inside the screen-space hooks; and the pixels they light.
#include <string>
#include <vector>

#include "DrawTest.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
#include "Room/Room_ApplicationSurface.h"

namespace
{
// Global text the hooks append to; cleared in SetUp.
std::string& VirtualKeyDrawLog()
{
    static std::string log;
    return log;
}

class VirtualKeyDrawTest : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        IO_Init();
        GUI_Reset();
        VirtualKeyDrawLog().clear();
        // Each hook logs the pending vertex count, so one string shows both the call order and
        // what was queued between the two calls.
        VirtualKey_SetScreenSpaceHooks([] { VirtualKeyDrawLog() += "begin " + std::to_string(GR_Batch_GetPendingCount()) + ";"; },
                                       [] { VirtualKeyDrawLog() += "end " + std::to_string(GR_Batch_GetPendingCount()) + ";"; });
    }
    void TearDown() override
    {
        VirtualKey_SetScreenSpaceHooks(nullptr, nullptr);
        GUI_Reset();
        IO_End();
        IO_Init();
        DrawTest::TearDown();
    }
};

TEST_F(VirtualKeyDrawTest, ShownKeysGiveSixWhiteVerticesAtTheirMappedCorners)
{
    const int32_t w = GR_Window_GetWidth(), h = GR_Window_GetHeight();
    ASSERT_GT(w, 0);
    // Half the window size makes one GUI pixel two window pixels on both axes.
    GUI_SetSize(static_cast<float>(w) / 2, static_cast<float>(h) / 2);
    VirtualKey_Add(10, 20, 20, 20, 65); // not shown
    VirtualKey_Add(10, 20, 20, 20, 66);
    VirtualKey_SetShown(1, true);
    // Empties the batch, so the pending vertices are only those of the draw.
    GR_Batch_Flush();
    VirtualKey_Draw();
    EXPECT_EQ(VirtualKeyDrawLog(), "begin 0;end 6;");
    const std::vector<GRVertex24> v = DrawTest_Pending<GRVertex24>();
    ASSERT_EQ(v.size(), 6u);
    // Two triangles sharing a diagonal. The key spans 10 to 30 by 20 to 40 in GUI pixels, doubled
    // to 20 to 60 by 40 to 80.
    const float corners[6][2] = {{20, 40}, {60, 40}, {60, 80}, {60, 80}, {20, 80}, {20, 40}};
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(v[i].x, corners[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, corners[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].z, 0.5f) << i;
        EXPECT_EQ(v[i].colour, 0xFFFFFFFFu) << i;
        EXPECT_EQ(v[i].u, 0.0f) << i;
        EXPECT_EQ(v[i].v, 0.0f) << i;
    }
    // The shown bit alone counts: a freed slot that is shown is drawn too.
    VirtualKey_Delete(0);
    VirtualKey_SetShown(0, true);
    GR_Batch_Flush();
    VirtualKey_Draw();
    // Two shown keys at six vertices each; without the second flush the first six would be counted
    // as well.
    EXPECT_EQ(DrawTest_Pending<GRVertex24>().size(), 12u);
}

TEST_F(VirtualKeyDrawTest, NoShownKeyDrawsNothing)
{
    VirtualKey_Add(10, 20, 20, 20, 65);
    GR_Batch_Flush();
    VirtualKey_Draw();
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0);
    // With nothing to show the hooks aren't called either, so no screen-space setup takes place.
    EXPECT_EQ(VirtualKeyDrawLog(), "");
}
} // namespace
