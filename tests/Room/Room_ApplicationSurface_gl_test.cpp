// The application surface (its copy into the window and its deferred resize), the camera cache of
// 2-D views and the GUI matrices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/Device_Input.h"
#include "App/Display_Functions.h"
#include "BuiltinCall.h"
#include "DrawTest.h"
#include "EngineReset.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Room/Room_Draw.h"
#include "Run/Run_Frame.h"

namespace
{
constexpr uint32_t kKeepAspect = 0x10;

// Starts from the drawing fixture and adds clean-up for the global state these tests change:
// current room, GUI size, surfaces, camera cache, cameras and pointer positions.
class AppSurface : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        InitDisplayFunctions();
    }
    void TearDown() override
    {
        // The tests set a CRoom local to their body, which no longer exists at this point, so the
        // pointer to it goes first.
        Run_SetRoom(nullptr);
        GUI_Reset();
        GR_Surface_FreeAll();
        GR_Surface_ResetStack();
        AppSurface_Reset();
        CameraCache_Clear();
        CCameraManager::FreeAll();
        Device_ClearPositions();
        GR_Texture_FreeAll();
        // Last, after the surfaces and textures made by the test have been freed.
        DrawTest::TearDown();
    }
    // Replaces the device with one of another window size or other options. Surfaces and device
    // resources are released before the shutdown, while their device still exists.
    void Restart(int32_t w, int32_t h, uint32_t options)
    {
        GR_Surface_FreeAll();
        GR_D3D_ReleaseResources();
        GR_D3D_Shutdown();
        StartDevice(w, h, 0, 0, options);
    }
    // A 400 x 300 application surface filled with red.
    int32_t RedSurface()
    {
        const int32_t id = GR_Surface_Create(400, 300, -1, 6);
        AppSurface_SetId(id);
        AppSurface_SetCachedSize(400, 300);
        // The clear goes to the current target, so the surface is bound for it and released again
        // before the window is drawn.
        EXPECT_TRUE(GR_Surface_SetTarget(0, id, -1));
        GR_Draw_Clear(0xFF0000FFu);
        EXPECT_TRUE(GR_Surface_ResetTarget());
        return id;
    }
    EngineReset m_reset;
};

TEST_F(AppSurface, KeptAspectLetterboxesTheCopy)
{
    struct Case
    {
        int32_t w, h;
        int32_t x, y, width, height; // where the red lands
    };
    // 1000 x 600 allows scales of 2.5 and 2; the smaller gives 800 x 600 with bars of (1000 - 800)
    // / 2 = 100 at the sides. 1000 x 900 allows 2.5 and 3, so 1000 x 750 with bars of 75 above and
    // below.
    for (const Case& c : {Case{1000, 600, 100, 0, 800, 600}, Case{1000, 900, 0, 75, 1000, 750}})
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Restart(c.w, c.h, kKeepAspect);
        // Without blending the copied pixels replace the window's, so exact colours can be
        // compared.
        g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
        const int32_t id = RedSurface();
        GR_View_Apply2D(0, 0, static_cast<float>(c.w), static_cast<float>(c.h), 0);
        // Black under the copy, so the bars can be told from the red.
        GR_Draw_Clear(0xFF000000u);
        Room_DrawApplicationSurface(id, 0, 0, static_cast<float>(c.w), static_cast<float>(c.h), true, true);
        const host::FrameImage frame = DrawTest_Frame();
        EXPECT_TRUE(GLTest_RegionIs(frame, c.x, c.y, c.width, c.height, 0xFF0000FFu));
        if (c.x > 0)
        {
            EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, c.x, c.h, 0xFF000000u));
            EXPECT_TRUE(GLTest_RegionIs(frame, c.x + c.width, 0, c.w - c.x - c.width, c.h, 0xFF000000u));
        }
        if (c.y > 0)
        {
            EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, c.w, c.y, 0xFF000000u));
            EXPECT_TRUE(GLTest_RegionIs(frame, 0, c.y + c.height, c.w, c.h - c.y - c.height, 0xFF000000u));
        }
        GR_Surface_Free(id, true);
    }
}

// A request only records the new size; the surface is created, resized or freed inside DrawRoom.
TEST_F(AppSurface, ResizesWaitForTheNextDrawRoom)
{
    CRoom room;
    Run_SetRoom(&room);
    AppSurface_SetSize(200, 100);
    DrawRoom();
    const int32_t id = g_ApplicationSurface.id;
    ASSERT_TRUE(GR_Surface_Exists(id));
    EXPECT_EQ(GR_Surface_Get(id)->width, 200);

    // A size of 0 and one of 9000 are refused and must leave no pending resize.
    EXPECT_FALSE(AppSurface_RequestResize(0, 100));
    EXPECT_FALSE(AppSurface_RequestResize(9000, 100));
    EXPECT_TRUE(AppSurface_RequestResize(300, 150));
    EXPECT_EQ(GR_Surface_Get(id)->width, 200) << "not before the next frame's drawing";
    DrawRoom();
    // The surface is resized under its old id, so ids held elsewhere stay valid.
    EXPECT_EQ(g_ApplicationSurface.id, id);
    EXPECT_EQ(GR_Surface_Get(id)->width, 300);
    EXPECT_EQ(GR_Surface_GetHeight(id), 150);

    // Turned off it goes at the next drawing; turned on it comes back at the saved size.
    Call("application_surface_enable", {R(0)});
    EXPECT_EQ(Call("application_surface_is_enabled").val, 0);
    DrawRoom();
    EXPECT_FALSE(GR_Surface_Exists(id));
    EXPECT_EQ(g_ApplicationSurface.id, APPLICATION_SURFACE_NONE);
    Call("application_surface_enable", {R(1)});
    DrawRoom();
    // Looks up the id again: the old surface was freed, and the new one need not have its number.
    ASSERT_TRUE(GR_Surface_Exists(g_ApplicationSurface.id));
    EXPECT_EQ(GR_Surface_GetWidth(g_ApplicationSurface.id), 300);
}

TEST_F(AppSurface, TheCameraCacheMatchesCloselyAndReplacesTheLeastRecentlyUsed)
{
    CCamera camera;
    // Each store is followed by a whole frame, so every slot gets a different time of last use and
    // the replacement order is certain.
    auto store = [&](float x)
    {
        camera.viewX = x, camera.viewY = 0, camera.viewWidth = 100, camera.viewHeight = 50, camera.angle = 0;
        camera.Rebuild();
        CameraCache_Store(camera);
        GR_FrameBegin();
        GR_FrameEnd();
    };
    for (int32_t i = 0; i < CAMERA_VIEW_CACHE_SLOTS; ++i)
        store(static_cast<float>(i * 10));
    // Slot i holds x = 10 * i, so 30 is in slot 3. A difference of about 0.000009 still matches;
    // about 0.00002 does not, in the position or in the angle.
    EXPECT_EQ(CameraCache_SlotOf(30.000009f, 0, 100, 50, 0), 3);
    EXPECT_EQ(CameraCache_SlotOf(30.00002f, 0, 100, 50, 0), -1);
    EXPECT_EQ(CameraCache_SlotOf(30, 0, 100, 50, 0.00002f), -1);
    // Slot 0 is used again; the next view replaces slot 1, the least recently used.
    ASSERT_NE(CameraCache_Find(0, 0, 100, 50, 0), nullptr);
    GR_FrameBegin();
    GR_FrameEnd();
    // This is x = 500. It takes the slot of x = 10, while x = 0 stays because the lookup above
    // renewed it.
    store(500);
    EXPECT_EQ(CameraCache_SlotOf(500, 0, 100, 50, 0), 1);
    EXPECT_EQ(CameraCache_SlotOf(10, 0, 100, 50, 0), -1);
    EXPECT_EQ(CameraCache_SlotOf(0, 0, 100, 50, 0), 0);

    // A hit gives the camera the cached matrices.
    CCamera* target = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    // x = 40 is still cached. The matrices must equal those the other camera computes for the same
    // view.
    Room_SetCameraView(target, 40, 0, 100, 50, 0);
    camera.viewX = 40;
    camera.Rebuild();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(target->GetViewMat()[i], camera.GetViewMat()[i]) << i;
    EXPECT_FLOAT_EQ(target->GetViewX(), 40);
}

TEST_F(AppSurface, TheGuiInverseUndoesTheGuiMatrix)
{
    Restart(1000, 600, kKeepAspect);
    AppSurface_SetId(GR_Surface_Create(400, 300, -1, 6));
    AppSurface_SetCachedSize(400, 300);
    struct Case
    {
        float guiWidth, guiHeight;
        float scale;
    };
    // The 400 x 300 surface fills 800 x 600 of the window. A GUI width of 200 gives 800 / 200 = 4
    // and 800 gives 1; 0 and -1 fall back to the surface's own size, 800 / 400 = 2.
    for (const Case& c : {Case{200, 150, 4}, Case{0, 0, 2}, Case{-1, -1, 2}, Case{800, 600, 1}})
    {
        SCOPED_TRACE(c.guiWidth);
        Call("display_set_gui_size", {R(c.guiWidth), R(c.guiHeight)});
        Matrix view, inverse;
        float sx, sy, ox, oy;
        GUI_BuildMatrices(&view, &inverse, &sx, &sy, &ox, &oy);
        EXPECT_FLOAT_EQ(sx, c.scale);
        EXPECT_FLOAT_EQ(sy, c.scale);
        // Multiplying a matrix by its inverse must give the identity, up to float rounding.
        const Matrix product = Matrix_Multiply(view, inverse);
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_NEAR(product[i], Matrix_Identity()[i], 1e-4) << i;
        // The window centre is the middle of the GUI; the surface's left edge its left edge.
        Device_SetRawPosition(0, 500, 300);
        EXPECT_NEAR(Call("device_mouse_x_to_gui", {R(0)}).val, 400 / c.scale, 1e-3);
        EXPECT_NEAR(Call("device_mouse_y_to_gui", {R(0)}).val, 300 / c.scale, 1e-3);
        Device_SetRawPosition(0, 100, 0);
        EXPECT_NEAR(Call("device_mouse_x_to_gui", {R(0)}).val, 0, 1e-3);
        EXPECT_NEAR(Call("device_mouse_y_to_gui", {R(0)}).val, 0, 1e-3);
    }
    // Maximised: the stored scales, offsets from the window's centre.
    Call("display_set_gui_maximise", {R(2), R(3)});
    float sx, sy, ox, oy;
    // The matrices may be null when only scales and offsets are wanted.
    GUI_BuildMatrices(nullptr, nullptr, &sx, &sy, &ox, &oy);
    // The offsets are minus half the 1000 x 600 window.
    EXPECT_EQ((std::vector<float>{sx, sy, ox, oy}), (std::vector<float>{2, 3, -500, -300}));
}
TEST_F(AppSurface, TheWindowIsSizedForTheRoom)
{
    Restart(1000, 600, 0);
    GR_Window_Create(1000, 600);
    CRoom room;
    room.m_width = 640;
    room.m_height = 480;
    Run_SetRoom(&room);
    int32_t w = 0, h = 0;
    Room_UpdateWindowSize();
    GR_D3D_GetBackBufferSize(&w, &h);
    EXPECT_EQ((std::vector<int32_t>{w, h}), (std::vector<int32_t>{640, 480})) << "views off: the room";
    room.m_enableViews = true;
    room.m_views[0] = CRoomView{};
    room.m_views[0].visible = true;
    room.m_views[0].wport = 300, room.m_views[0].hport = 200;
    room.m_views[1].visible = true;
    // Spans x 100 to 500 and y 50 to 150. Together with view 0, 300 x 200 from the origin, the box
    // is 500 x 200.
    room.m_views[1].xport = 100, room.m_views[1].yport = 50, room.m_views[1].wport = 400, room.m_views[1].hport = 100;
    room.m_views[2].visible = false;
    // Wide enough to change the result if a hidden view were counted.
    room.m_views[2].wport = 900;
    Room_UpdateWindowSize();
    GR_D3D_GetBackBufferSize(&w, &h);
    EXPECT_EQ((std::vector<int32_t>{w, h}), (std::vector<int32_t>{500, 200})) << "the box of the visible ports";
    // The box would now reach 100 + 5000 = 5100, so the width is cut to 1000 while the height
    // stays 200.
    room.m_views[1].wport = 5000;
    Room_UpdateWindowSize();
    GR_D3D_GetBackBufferSize(&w, &h);
    EXPECT_EQ((std::vector<int32_t>{w, h}), (std::vector<int32_t>{1000, 200})) << "clamped to the display";
}
} // namespace
