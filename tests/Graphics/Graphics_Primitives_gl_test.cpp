// The shape cores: what they put into the batch, and what they light on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Code/Code_Error.h"
#include "DrawTest.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "host/GLHost.h"
#include "host/GLRecorder.h"

namespace
{
// Opaque red as read back from a frame: alpha is the high byte and red the low one.
constexpr uint32_t kRed = 0xFF0000FFu;

using GraphicsPrimitives = DrawTest;

// Both corners belong to the rectangle, so 10 to 20 covers 11 pixels a side. The loop then walks
// the columns and rows just beyond, 9 and 21, where an edge rule off by one would show.
TEST_F(GraphicsPrimitives, FilledRectangleCoversItsPixelsAndNotTheNext)
{
    GR_SetColour(0x0000FF);
    GR_Draw_Rectangle(false, 10, 10, 20, 20);
    const host::FrameImage frame = DrawTest_Frame();
    EXPECT_TRUE(GLTest_RegionIs(frame, 10, 10, 11, 11, kRed));
    for (int32_t i = 10; i <= 20; ++i)
    {
        EXPECT_EQ(frame.Pixel(9, i), 0u) << "left of row " << i;
        EXPECT_EQ(frame.Pixel(21, i), 0u) << "right of row " << i;
        EXPECT_EQ(frame.Pixel(i, 9), 0u) << "above column " << i;
        EXPECT_EQ(frame.Pixel(i, 21), 0u) << "below column " << i;
    }
}

// One shape with sample points for it. The name also labels the failure trace and the picture
// written when a check fails.
struct ShapeCase
{
    const char* name;
    std::function<void()> draw;
    // Pixels that must be lit (within `reach` pixels for outlines) and pixels that must not be.
    std::vector<std::pair<int32_t, int32_t>> inside;
    // These are tested at the exact pixel; reach does not widen them, so outline cases keep them
    // more than one pixel from the line.
    std::vector<std::pair<int32_t, int32_t>> outside;
    // 0 for filled shapes, where the pixel itself must be lit. Outlines use 1, because a line may
    // light the neighbouring pixel.
    int32_t reach;
};

// Shared by the pixel test and the sheet. The order matters to the sheet, which moves odd entries
// down: the first eight alternate filled and outlined, and a new case in between would shift that
// pattern.
std::vector<ShapeCase> ShapeCases()
{
    // The points sit close to the edges. In the filled triangle the slanted side is x + y = 50, so
    // (24, 14) is inside and (30, 30) is not. The thick line is 6 wide around y = 60, so 58 and 62
    // are lit while 55 and 64 are dark. The health bar at 50 ends near 10 + 99 / 2 = 59.5, between
    // the lit 58 and the dark 61.
    return {
        {"filled triangle", [] { GR_Draw_Triangle(false, 10, 10, 40, 10, 10, 40); }, {{12, 12}, {24, 14}, {12, 36}},
         {{41, 11}, {30, 30}, {9, 20}}, 0},
        {"outlined triangle", [] { GR_Draw_Triangle(true, 10, 10, 40, 10, 10, 40); }, {{25, 10}, {10, 25}, {25, 25}},
         {{18, 18}, {25, 8}, {8, 25}}, 1},
        {"filled circle", [] { GR_Draw_Circle(false, 60, 30, 10); }, {{60, 30}, {52, 30}, {60, 38}},
         {{60, 41}, {71, 30}, {49, 30}}, 0},
        {"outlined circle", [] { GR_Draw_Circle(true, 60, 30, 10); }, {{70, 30}, {60, 40}, {50, 30}},
         {{60, 30}, {73, 30}, {60, 43}}, 1},
        {"filled ellipse", [] { GR_Draw_Ellipse(false, 80, 20, 120, 40); }, {{100, 30}, {83, 30}, {100, 22}},
         {{100, 41}, {121, 30}, {81, 22}}, 0},
        {"outlined ellipse", [] { GR_Draw_Ellipse(true, 80, 20, 120, 40); }, {{120, 30}, {100, 40}, {80, 30}},
         {{100, 30}, {123, 30}, {100, 43}}, 1},
        {"filled round rectangle", [] { GR_Draw_RoundRect(false, 130, 10, 170, 40, 10, 10); },
         {{150, 25}, {131, 25}, {150, 11}}, {{150, 42}, {172, 25}, {130, 10}}, 0},
        {"outlined round rectangle", [] { GR_Draw_RoundRect(true, 130, 10, 170, 40, 10, 10); },
         {{150, 10}, {130, 25}, {170, 25}}, {{150, 25}, {150, 7}, {173, 25}}, 1},
        {"thick line", [] { GR_Draw_LineWidth(10, 60, 60, 60, 6); }, {{35, 60}, {35, 58}, {35, 62}},
         {{35, 64}, {35, 55}, {62, 60}}, 0},
        {"arrow", [] { GR_Draw_Arrow(80, 60, 130, 60, 12); }, {{100, 60}, {126, 60}, {120, 62}},
         {{100, 63}, {133, 60}, {110, 66}}, 0},
        {"button", [] { GR_Draw_Button(true, 140, 50, 180, 80); }, {{141, 51}, {178, 78}, {160, 65}},
         {{182, 65}, {160, 82}, {138, 65}}, 0},
        {"health bar", [] { GR_Draw_Healthbar(0x00FF00, 0x0000FF, 0x0000FF, 0x0000FF, 0, false, false, 10, 90, 109, 99, 50); },
         {{11, 91}, {58, 98}}, {{61, 95}, {11, 101}, {8, 95}}, 0},
    };
}

TEST_F(GraphicsPrimitives, ShapesCoverTheirPixelCentres)
{
    for (const ShapeCase& shape : ShapeCases())
    {
        SCOPED_TRACE(shape.name);
        // Wipes the previous shape, so its pixels can neither satisfy an inside point nor spoil an
        // outside one.
        GR_Clear(0, 0, 7, 1.0);
        GR_SetColour(0x0000FF);
        shape.draw();
        const host::FrameImage frame = DrawTest_Frame();
        for (const auto& [x, y] : shape.inside)
            EXPECT_TRUE(DrawTest_AnyLit(frame, x, y, shape.reach)) << "nothing lit at (" << x << ", " << y << ")";
        for (const auto& [x, y] : shape.outside)
            EXPECT_EQ(frame.Pixel(x, y), 0u) << "lit at (" << x << ", " << y << ")";
        // HasFailure covers the whole test so far, so after the first failing shape the later ones
        // are written out as well.
        if (HasFailure()) GLTest_WritePng(frame, shape.name);
    }
}

// Draws the shapes on one picture for a person to look at. No pixel is checked; the test fails
// only if no picture path comes back.
TEST_F(GraphicsPrimitives, SheetOfEveryShape)
{
    // The device is started again at twice the height to make room for the second band.
    GR_D3D_Shutdown();
    StartDevice(GLTest::kWidth, 2 * GLTest::kHeight);
    GR_Draw_Clear(0xFF303030u);
    GR_SetColour(0x40C0FF);
    GR_Draw_Point(5, 5);
    GR_Draw_Line(5, 150, 60, 170);
    GR_Draw_LineColour(0x0000FF, 0xFF0000, 5, 170, 60, 150);
    GR_Draw_Rectangle(false, 200, 10, 230, 30);
    GR_Draw_RectangleColour(0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, false, 240, 10, 280, 40);
    GR_Draw_Rectangle(true, 290, 10, 315, 40);
    GR_Draw_TriangleColour(0x0000FF, 0x00FF00, 0xFF0000, false, 200, 60, 240, 60, 220, 90);
    GR_Draw_CircleColour(0xFFFFFF, 0x0000FF, false, 270, 75, 15);
    // Fills where the cases put them, outlines in the band below (the sheet is twice as tall).
    Matrix below = Matrix_Identity();
    // Element 13 is the y offset, so shapes drawn with this matrix land 180 lower.
    below[13] = 180;
    const std::vector<ShapeCase> cases = ShapeCases();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        // Odd entries go to the lower band. Past the outlines this also takes the arrow and the
        // health bar, which are odd by position.
        GR_Transform_SetMatrix(MATRIX_WORLD, i % 2 == 1 ? below : Matrix_Identity());
        cases[i].draw();
    }
    // Back to the identity, or the bars and button below would inherit the matrix of the last
    // case.
    GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Identity());
    GR_Draw_Healthbar(0x202020, 0x0000FF, 0x00FFFF, 0x00FF00, 0, true, true, 200, 110, 300, 120, 75);
    GR_Draw_Healthbar(0x202020, 0x0000FF, 0x00FFFF, 0x00FF00, 3, true, true, 305, 100, 315, 170, 40);
    GR_Draw_Button(false, 200, 130, 250, 170);
    const std::string path = GLTest_WritePng(DrawTest_Frame(), "sheet");
    EXPECT_FALSE(path.empty());
}

// Compares a clear drawn as a quad with an ordinary one, then draws a rectangle to see that the
// quad left the colour and matrices alone.
TEST_F(GraphicsPrimitives, DrawnQuadClearGivesTheClearPixels)
{
    GR_Draw_Clear(0xFF2040C0u);
    const host::FrameImage cleared = GLTest_ReadBack();
    // Zeroes the buffer so that the reference colour cannot be left over from the first clear.
    GR_Draw_Clear(0);
    GR_SetClearByQuad(true);
    GR_SetColour(0xFF);
    GR_Draw_Clear(0xFF2040C0u);
    GR_Draw_Rectangle(false, 10, 10, 20, 20);
    GR_SetClearByQuad(false);
    const host::FrameImage drawn = DrawTest_Frame();
    EXPECT_TRUE(GLTest_RegionIs(drawn, 0, 0, GLTest::kWidth, 10, 0xFF2040C0u));
    EXPECT_TRUE(GLTest_RegionIs(drawn, 10, 10, 11, 11, kRed)) << "the states and matrices come back after the quad";
    // The bottom right pixel is compared because a quad one pixel short would miss it.
    EXPECT_EQ(drawn.Pixel(GLTest::kWidth - 1, GLTest::kHeight - 1), cleared.Pixel(GLTest::kWidth - 1, GLTest::kHeight - 1));
}

// ---- what the cores reserve ----------------------------------------------------------------

TEST_F(GraphicsPrimitives, CirclePrecisionRoundsToWholeQuarters)
{
    // Pairs of requested and resulting segments. 30 / 4 is 7 whole quarters, so 28; 2 is raised to
    // the minimum of 4 and 100 cut to the maximum of 64.
    const std::pair<int32_t, int32_t> cases[] = {{2, 4}, {30, 28}, {100, 64}, {24, 24}};
    for (const auto& [asked, segments] : cases)
    {
        GR_SetCirclePrecision(asked);
        EXPECT_EQ(GR_GetCirclePrecision(), segments) << asked;
        GR_Draw_Circle(false, 50, 50, 10);
        // A filled circle is one separate triangle per segment: 28 segments give 84 vertices.
        EXPECT_EQ(GR_Batch_GetPendingCount(), 3 * segments) << asked;
        // Flushing empties the batch, so the next count belongs to the outline alone.
        GR_Batch_Flush();
        GR_Draw_Circle(true, 50, 50, 10);
        // The outline needs one vertex more than its segments to return to the start. The last
        // vertex therefore lies at angle 0, at x = 50 + 10 = 60.
        EXPECT_EQ(GR_Batch_GetPendingCount(), segments + 1) << asked;
        const auto rim = DrawTest_Pending<GRVertex16>();
        EXPECT_NEAR(rim.back().x, 60.0f, 1e-4f);
        EXPECT_NEAR(rim.back().y, 50.0f, 1e-4f);
        GR_Batch_Flush();
    }
}

TEST_F(GraphicsPrimitives, ColourAlphaAndCornerColours)
{
    GR_SetAlpha(0.5);
    // 0.5 * 255 = 127.5 is cut, not rounded, to 127. Values above 1 stop at 255.
    EXPECT_EQ(GR_GetColour() >> 24, 127u);
    GR_SetAlpha(2.0);
    EXPECT_EQ(GR_GetColour() >> 24, 255u);
    // Components are masked to a byte, so 0x112 becomes 0x12, and red goes into the low byte.
    EXPECT_EQ(GR_MakeRGB(0x112, 0x34, 0x56), 0x563412u);

    GR_SetCornerIdOption(true);
    const uint32_t* corners = GR_QuadColours(0xFFFFFF, 1.0);
    // The corner number is hidden in the lowest bits of two colour bytes: its bit 0 goes to bit 0
    // of the colour and its bit 1 to bit 16. Corner 1 thus gives 0xFFFEFFFF and corner 2 gives
    // 0xFFFFFFFE.
    EXPECT_EQ(corners[0], 0xFFFEFFFEu);
    EXPECT_EQ(corners[1], 0xFFFEFFFFu);
    EXPECT_EQ(corners[2], 0xFFFFFFFEu);
    EXPECT_EQ(corners[3], 0xFFFFFFFFu);
    // The white cache follows the option: no stale ids once it is off.
    GR_SetCornerIdOption(false);
    corners = GR_QuadColours(0xFFFFFF, 1.0);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(corners[k], 0xFFFFFFFFu) << k;
    corners = GR_QuadColours(0x102030, 0.5);
    EXPECT_EQ(corners[0], 0x7F102030u);
}

TEST_F(GraphicsPrimitives, HealthBarAtZeroWithoutBackDrawsNothing)
{
    for (bool border : {false, true})
    {
        GR_Draw_Healthbar(0, 0xFF, 0xFF00, 0xFF0000, 0, false, border, 10, 10, 50, 20, 0);
        // A type of -1 shows that no batch was even opened, which a pending count of 0 alone would
        // not prove.
        EXPECT_EQ(GR_Batch_GetType(), -1) << border;
        EXPECT_EQ(GR_Batch_GetPendingCount(), 0) << border;
    }
    // Half way the bar is the middle colour, drawn over the left half.
    GR_Draw_Healthbar(0, 0x0000FF, 0x00FF00, 0xFF0000, 0, false, false, 10, 10, 50, 20, 50);
    const auto bar = DrawTest_Pending<GRVertex24>();
    ASSERT_EQ(bar.size(), 6u);
    EXPECT_EQ(bar[0].colour, 0xFF00FF00u);
    // The right edge is 10 + 40 / 2 = 30, plus 1 because the last pixel is included, plus the 0.01
    // offset.
    EXPECT_FLOAT_EQ(bar[1].x, 31.01f);
}

// Pins exact vertex positions, counts and colours, which pixel tests would let drift. The batch is
// flushed between shapes so that each read starts from index 0 of its own shape.
TEST_F(GraphicsPrimitives, ShapeVerticesAsBuilt)
{
    GR_SetColour(0x0000FF);
    GR_Draw_LineWidth(0, 0, 10, 0, 2);
    auto line = DrawTest_Pending<GRVertex16>();
    ASSERT_EQ(line.size(), 6u);
    // A width of 2 puts the sides 1 above and below y = 0, and 0.01 is then added to both
    // coordinates: 1.01 and -0.99.
    const float expectedLine[6][2] = {{0.01f, 1.01f}, {10.01f, 1.01f}, {10.01f, -0.99f},
                                      {10.01f, -0.99f}, {0.01f, -0.99f}, {0.01f, 1.01f}};
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(line[i].x, expectedLine[i][0], 1e-5f) << i;
        EXPECT_NEAR(line[i].y, expectedLine[i][1], 1e-5f) << i;
    }
    GR_Batch_Flush();
    // With both ends equal there is no direction to widen across, so the shape must be skipped.
    GR_Draw_LineWidth(5, 5, 5, 5, 3);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0) << "a zero-length thick line draws nothing";

    GR_Draw_Arrow(0, 0, 30, 0, 6);
    auto head = DrawTest_Pending<GRVertex24>();
    // Just the head is pending at this point. Its base lies 6 behind the tip, at 30 - 6 = 24, and
    // is 6 / 3 = 2 to either side, before the 0.01 offset.
    ASSERT_EQ(head.size(), 3u);
    EXPECT_NEAR(head[0].x, 24.01f, 1e-4f);
    EXPECT_NEAR(head[0].y, 2.01f, 1e-4f);
    EXPECT_NEAR(head[1].x, 30.01f, 1e-4f);
    EXPECT_NEAR(head[2].y, -1.99f, 1e-4f);
    GR_Batch_Flush();

    GR_Draw_Button(true, 0, 0, 20, 10);
    auto button = DrawTest_Pending<GRVertex24>();
    // Two triangles form the bevel, starting at vertex 0 in white and vertex 3 in grey. The face
    // starts at vertex 6, inset by 2: it runs from 2 to 20 - 2 + 1.01 = 19.01 across and to 10 - 2
    // + 1.01 = 9.01 down.
    ASSERT_EQ(button.size(), 12u);
    EXPECT_EQ(button[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(button[3].colour, 0xFF808080u);
    EXPECT_FLOAT_EQ(button[6].x, 2.0f);
    EXPECT_FLOAT_EQ(button[7].x, 19.01f);
    EXPECT_FLOAT_EQ(button[8].y, 9.01f);
    EXPECT_EQ(button[6].colour, 0xFF0000FFu);
    GR_Batch_Flush();

    const int32_t n = GR_GetCirclePrecision();
    GR_Draw_RoundRectInRect(0xFF0000FFu, 0xFF00FF00u, true, 0, 0, 40, 20, 10, 10);
    auto rim = DrawTest_Pending<GRVertex24>();
    // The four corners have n / 4 + 1 points each, n + 4 together, and one more closes the outline
    // on its first point. The corner size of 10 is a full width, so the radius is 5 and the rim
    // starts at y = 20 - 5 = 15.
    ASSERT_EQ(static_cast<int32_t>(rim.size()), n + 5);
    EXPECT_NEAR(rim[0].x, 40.0f, 1e-4f);
    EXPECT_NEAR(rim[0].y, 15.0f, 1e-4f);
    EXPECT_EQ(rim.back().x, rim[0].x);
    EXPECT_EQ(rim[0].colour, 0xFF00FF00u);
    GR_Batch_Flush();
    GR_Draw_RoundRectInRect(0xFF0000FFu, 0xFF00FF00u, false, 0, 0, 40, 20, 10, 10);
    auto fan = DrawTest_Pending<GRVertex24>();
    // The filled form makes one triangle per rim step around the centre (20, 10). The centre takes
    // the first colour and the rim the second.
    ASSERT_EQ(static_cast<int32_t>(fan.size()), 3 * (n + 4));
    EXPECT_EQ(fan[0].colour, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(fan[0].x, 20.0f);
    EXPECT_FLOAT_EQ(fan[0].y, 10.0f);
}

TEST_F(GraphicsPrimitives, UserPrimitives)
{
    host::GLRecorder recorder;
    GR_Prim_Begin(4, -1);
    for (int32_t i = 0; i < 5; ++i)
        GR_Prim_Vertex(static_cast<float>(i * 10), static_cast<float>(i * 5));
    GR_Prim_End();
    EXPECT_EQ(GR_Batch_GetType(), 4);
    EXPECT_EQ(GR_Batch_GetPendingCount(), 5) << "all five go; GL draws one triangle of them";
    GR_Batch_Flush();
    // The texture is bound by the flush, so it can be checked only after it.
    EXPECT_EQ(Texture_GetStageTexture(0), Texture_GetWhiteTexture()) << "-1 draws with the white texture";
    const auto draws = recorder.CallsOf("DrawArrays");
    ASSERT_EQ(draws.size(), 1u);
    // The third argument of glDrawArrays is the vertex count.
    EXPECT_EQ(draws[0].args[2], 5);

    // Type 2 needs vertices in pairs, so ending with a single one must leave the batch empty.
    GR_Prim_Begin(2, -1);
    GR_Prim_Vertex(1, 1);
    GR_Prim_End();
    EXPECT_EQ(GR_Batch_GetPendingCount(), 0) << "one vertex of a line list is no primitive";

    GR_Prim_Begin(1, -1);
    // Goes one past the capacity. The surplus vertex is ignored without ending the primitive, and
    // the stored ones are still drawn.
    for (int32_t i = 0; i < 1002; ++i)
        GR_Prim_VertexColour(static_cast<float>(i % 300), 3, 0xFF, 0.5);
    EXPECT_EQ(GR_Prim_GetCount(), PRIM_MAX_VERTICES) << "the 1002nd vertex is dropped";
    GR_Prim_End();
    const auto points = DrawTest_Pending<GRVertex24>();
    EXPECT_EQ(points[0].colour, 0x7F0000FFu);
}

TEST_F(GraphicsPrimitives, PrimitiveTexturesArePagesOrLiveItemsOnly)
{
    uint8_t pixels[4 * 4 * 4] = {};
    const int32_t page = GR_Texture_Create(4, 4, pixels, sizeof pixels, 6, 0);
    ASSERT_GE(page, 0);
    // This primitive is never ended. The next Begin must drop its vertex, which the count of 3
    // below confirms.
    GR_Prim_Begin(4, page);
    GR_Prim_VertexTexture(0, 0, 0.5f, 0.25f);
    // The item covers a 2 by 2 area at (1, 2) of the 4 by 4 page.
    const TPageEntry item{1, 2, 2, 2, 0, 0, 2, 2, 2, 2, static_cast<int16_t>(page)};
    GR_TPE_Register(&item);
    // The address is passed as a plain number; it is accepted as an item because it was registered
    // just before.
    GR_Prim_Begin(4, static_cast<int64_t>(reinterpret_cast<uintptr_t>(&item)));
    GR_Prim_VertexTexture(0, 0, 0.5f, 0.5f);
    for (int32_t i = 0; i < 2; ++i)
        GR_Prim_Vertex(1, 1);
    GR_Prim_End();
    const auto mapped = DrawTest_Pending<GRVertex24>();
    ASSERT_EQ(mapped.size(), 3u);
    // Item coordinates are scaled into the page: 0.5 gives (1 + 1) / 4 = 0.5 for u and (2 + 1) / 4
    // = 0.75 for v.
    EXPECT_FLOAT_EQ(mapped[0].u, (1 + 0.5f * 2) / 4);
    EXPECT_FLOAT_EQ(mapped[0].v, (2 + 0.5f * 2) / 4);
    GR_TPE_Unregister(&item);
    // A number that is neither a loaded page nor a live item is never taken for a pointer.
    Error_SetQuiet(true);
    // The last value is the address that worked above. The item still exists in memory, but once
    // unregistered it must be refused like any other number.
    for (int64_t value : {int64_t{99}, int64_t{16385}, static_cast<int64_t>(reinterpret_cast<uintptr_t>(&item))})
    {
        // Cleared on each pass, or the mark from one value would count for the next.
        Error_ClearMarked();
        GR_Prim_Begin(4, value);
        EXPECT_TRUE(Error_IsMarked()) << value;
    }
    // The mark and the quiet setting outlive this test's own variables, so both are put back
    // before it ends.
    Error_ClearMarked();
    Error_SetQuiet(false);
    GR_Texture_Free(page);
}
} // namespace
