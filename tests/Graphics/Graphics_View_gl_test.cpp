// Views and window mapping: the letterboxed application surface in the window, window points
// through the views' ports and cameras into the room, and the camera and view built-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/Device_Input.h"
#include "BuiltinCall.h"
#include "Code/Code_Error.h"
#include "EngineReset.h"
#include "Function/Function_Camera.h"
#include "GLTest.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Run/Run_Frame.h"

namespace
{
// Passed as the last StartDevice argument it turns letterboxing on; the letterbox test starts the
// device once more without it and gets the whole window.
constexpr uint32_t kKeepAspect = 0x10;

// Holds one room and a running GL device for each test. A view exists twice here, in
// m_room.m_views and in the GR_View slot, and some tests change just one of the two to see which
// one a function reads.
class Views : public GLTest
{
  protected:
    void SetUp() override
    {
        // The device comes up with the aspect option on, so a test that wants plain window
        // coordinates has to give window and application surface the same aspect.
        StartDevice(kWidth, kHeight, 0, 0, kKeepAspect);
        CCameraManager::FreeAll();
        InitCameraFunctions();
        GR_View_Init();
        m_room.m_width = 800;
        m_room.m_height = 600;
        m_room.m_enableViews = true;
    }
    void TearDown() override
    {
        // The running room points at m_room, a member that dies with the fixture, so it is
        // detached before anything else is torn down.
        Run_SetRoom(nullptr);
        GR_View_Init();
        GR_Surface_FreeAll();
        GR_Surface_ResetStack();
        AppSurface_Reset();
        CCameraManager::FreeAll();
        Device_ClearPositions();
        // One test installs the device pointer source; clearing it keeps later tests from reading
        // positions through it.
        Window_SetPointerSource(nullptr, nullptr);
        // Tests change the drawable size, even to 0 x 0, so the default goes back before the next
        // test starts. The base TearDown comes last, after surfaces and textures are freed.
        GR_Window_SetDrawableSize(kWidth, kHeight);
        GR_Texture_FreeAll();
        GLTest::TearDown();
    }
    // Window and application surface sizes.
    void Screen(int32_t w, int32_t h, int32_t aw, int32_t ah)
    {
        // Only the two recorded sizes change: no window is resized and no surface is created,
        // which lets the cases use sizes far from the device's own.
        GR_Window_SetDrawableSize(w, h);
        AppSurface_SetCachedSize(aw, ah);
    }
    // View `slot` of the room, visible, with a camera showing (vx, vy, 100, 100) in the given port.
    void View(int32_t slot, float vx, float vy, float px, float py, float pw, float ph)
    {
        // The view fields reach the camera's matrices only through Rebuild, so Rebuild has to
        // follow the assignments.
        CCamera* camera = CCameraManager::GetCamera(CCameraManager::CreateCamera());
        camera->viewX = vx, camera->viewY = vy, camera->viewWidth = 100, camera->viewHeight = 100;
        camera->Rebuild();
        CRoomView& v = m_room.m_views[slot];
        v.visible = true;
        // -1 means the view draws to no surface, which keeps it a candidate for window points.
        v.surfaceId = -1;
        v.cameraID = camera->id;
        // The room keeps ports as integers while GR_View_Set takes floats. The tests pass whole
        // numbers, so the truncation here loses nothing and both copies agree.
        v.xport = static_cast<int32_t>(px), v.yport = static_cast<int32_t>(py);
        v.wport = static_cast<int32_t>(pw), v.hport = static_cast<int32_t>(ph);
        // Writes the same port and camera rectangle to the graphics slot. The 100 x 100 size must
        // match the camera's above, or the two copies would map points differently.
        GR_View_Set(slot, -1, camera->id, px, py, pw, ph, vx, vy, 100, 100, 0);
        Run_SetRoom(&m_room);
    }
    // Declared before m_room, so it is constructed first and destroyed after the room.
    EngineReset m_reset;
    CRoom m_room;
};

// Returns the rectangle as left, top, right, bottom, not as position and size: a surface 1350 wide
// at x 285 reads 285 and 1635.
std::vector<int32_t> Position()
{
    int32_t r[4];
    GR_AppSurface_GetPosition(&r[0], &r[1], &r[2], &r[3]);
    return std::vector<int32_t>(r, r + 4);
}

TEST_F(Views, TheApplicationSurfaceIsLetterboxedWhenTheAspectIsKept)
{
    struct Case
    {
        int32_t w, h, aw, ah;
        std::vector<int32_t> rect;
    };
    // The surface is scaled to the tighter side and centred. 1280 x 1024 in 1920 x 1080 is limited
    // by height: 1080 * 1280 / 1024 = 1350 wide, leaving (1920 - 1350) / 2 = 285 on each side.
    // 1920 x 1080 in 1024 x 1366 is limited by width: 576 high, with 395 above and below. A
    // surface size of 0 x 0 has no aspect, and the result is the whole window.
    const Case cases[] = {
        {1920, 1080, 1280, 1024, {285, 0, 1635, 1080}},
        {1024, 1366, 1920, 1080, {0, 395, 1024, 971}},
        {1000, 600, 400, 300, {100, 0, 900, 600}},
        {1000, 900, 400, 300, {0, 75, 1000, 825}},
        {640, 480, 0, 0, {0, 0, 640, 480}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Screen(c.w, c.h, c.aw, c.ah);
        EXPECT_EQ(Position(), c.rect);
    }
    // Without the surface, and with the option off, the whole window.
    Screen(1920, 1080, 1280, 1024);
    AppSurface_Enable(false);
    EXPECT_EQ(Position(), (std::vector<int32_t>{0, 0, 1920, 1080}));
    // Enabled again so that the next check depends on the missing option alone.
    AppSurface_Enable(true);
    // The option is given when the device starts, so the device is released and shut down before
    // it is started without it.
    GR_D3D_ReleaseResources();
    GR_D3D_Shutdown();
    StartDevice(kWidth, kHeight);
    Screen(1920, 1080, 1280, 1024);
    EXPECT_EQ(Position(), (std::vector<int32_t>{0, 0, 1920, 1080}));
    int32_t rx = -1, ry = -1;
    // No room is running in this test, so the point comes back as a plain window position; with
    // letterboxing the left edge of 285 would have been taken off.
    GR_WindowToRoom(300, 20, &rx, &ry);
    EXPECT_EQ(rx, 300) << "no offset without the option";
}

TEST_F(Views, WindowPointsMapThroughTheTopmostPortElseTheLowestView)
{
    // Equal sizes give no bars and a scale of 1, so window points and port coordinates are the
    // same numbers.
    Screen(400, 200, 400, 200);
    View(0, 0, 0, 0, 0, 100, 100);
    View(1, 1000, 1000, 50, 0, 100, 100);
    View(2, 500, 0, 300, 100, 100, 100);
    // Set after View, and only in the room: the port of view 2 still covers the point (350, 150)
    // tested below.
    m_room.m_views[2].surfaceId = 3; // draws into a surface: no candidate
    int32_t rx = 0, ry = 0;
    struct Case
    {
        float wx, wy;
        // slot is the view whose port holds the point, or -1 for none; the room position is
        // checked in both cases.
        int32_t slot, roomX, roomY;
    };
    // A point maps to its offset in the port, scaled by camera size over port size (1 here), plus
    // the camera position. For (60, 50) view 1 gives 60 - 50 + 1000 = 1010 and 50 - 0 + 1000 =
    // 1050. When no port holds the point, view 0 is extended past its edges, so (350, 150) stays
    // (350, 150).
    const Case cases[] = {
        {60, 50, 1, 1010, 1050},  // inside ports 0 and 1: the higher view
        {20, 10, 0, 20, 10},      // port 0 only
        {99, 0, 1, 1049, 1000},   // x 99 is inside port 0, and port 1 starts at 50
        {150, 50, -1, 150, 50},   // past port 1's right edge (150 is not inside): through view 0
        {350, 150, -1, 350, 150}, // inside port 2, which is no candidate
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.wx) + "," + std::to_string(c.wy));
        EXPECT_EQ(GR_View_FindAtWindowPoint(c.wx, c.wy), c.slot);
        GR_WindowToRoom(c.wx, c.wy, &rx, &ry);
        EXPECT_EQ(rx, c.roomX);
        EXPECT_EQ(ry, c.roomY);
    }
    // Pointer devices reach the room through the same mapping.
    Device_InstallPointerSource();
    // The same point as the first case above, now read as the position of device 3.
    Device_SetRawPosition(3, 60, 50);
    EXPECT_EQ(Window_GetDeviceMouseRoomX(3), 1010);
    EXPECT_EQ(Window_GetDeviceMouseRoomY(3), 1050);
    // Device 10 was given no position here and reads 0.
    EXPECT_EQ(Window_GetDeviceMouseRoomX(10), 0);
    Device_SetRawPosition(0, 20, 10);
    // The view is named by the caller, so the point need not lie in its port: x 20 is 30 left of
    // the port that starts at 50, which gives 970.
    EXPECT_EQ(Window_GetViewMouseX(1), -30 + 1000 + 0) << "through view 1 alone: port x 50";
    // This one stays in window coordinates and goes through no view.
    EXPECT_EQ(Window_GetMouseX(), 20);
}

TEST_F(Views, PortsAreHalfOpenAndZeroSizesNeverDivide)
{
    Screen(200, 100, 200, 100);
    View(0, 0, 0, 0, 0, 100, 100);
    EXPECT_EQ(GR_View_FindAtWindowPoint(0, 0), 0);
    EXPECT_EQ(GR_View_FindAtWindowPoint(99, 0), 0);
    // The port covers 0 to 99; 100 is already outside it.
    EXPECT_EQ(GR_View_FindAtWindowPoint(100, 0), -1);

    // Starts at 7, a value that no mapping here would produce, so an untouched output can be told
    // from a written 0.
    int32_t rx = 7, ry = 7;
    // A port without width leaves the outputs as they were.
    GR_View_Set(1, -1, -1, 0, 0, 0, 100, 0, 0, 100, 100, 0);
    // Slot 1 has a port width of 0 and camera -1.
    GR_View_WindowToRoom(1, 10, 10, &rx, &ry);
    EXPECT_EQ(rx, 7);
    // A zero client size maps onto 0 instead of dividing by it.
    GR_Window_SetDrawableSize(0, 0);
    // Unlike the zero-width port, this writes the output: rx goes from 7 to 0.
    GR_View_WindowToRoom(0, 10, 10, &rx, &ry);
    EXPECT_EQ(rx, 0);
    Run_SetRoom(nullptr);
    // Hides the only visible view of the room, so GR_WindowToRoom has no view to go through while
    // the window is still 0 x 0.
    m_room.m_views[0].visible = false;
    Run_SetRoom(&m_room);
    GR_WindowToRoom(10, 10, &rx, &ry);
    EXPECT_EQ(rx, 0);
}

TEST_F(Views, RoomToWindowConvertsForTheVisibleView)
{
    Screen(400, 200, 400, 200);
    View(0, 100, 100, 200, 50, 100, 100);
    int32_t x = 0, y = 0;
    // The inverse mapping: 150 - 100 + 200 = 250 and 110 - 100 + 50 = 60.
    GR_View_RoomToWindow(0, &x, &y, 150, 110);
    EXPECT_EQ(x, 250);
    EXPECT_EQ(y, 60);
    // Disables the graphics slot only; the room's view stays marked visible, and the slot decides.
    GR_View_Disable(0);
    GR_View_RoomToWindow(0, &x, &y, 150.4f, 110.6f);
    EXPECT_EQ(x, 150) << "nothing drawn through an invisible slot: rounded room coordinates";
    EXPECT_EQ(y, 111);
    // Slot 40 is answered like a disabled one. Both 1.5 and 2.5 give 2, so halves go to the even
    // neighbour.
    GR_View_RoomToWindow(40, &x, &y, 1.5f, 2.5f);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
}

TEST_F(Views, ViewBuiltinsActOnTheRunningRoom)
{
    // Without a running room the fallback differs by function: -1 for the port, 0 for the camera.
    EXPECT_EQ(Call("view_get_xport", {R(0)}).val, -1) << "no room";
    EXPECT_EQ(Call("view_get_camera", {R(0)}).val, 0);
    Run_SetRoom(&m_room);
    m_room.m_views[0].xport = 12;
    EXPECT_EQ(Call("view_get_xport", {R(8)}).val, 12) << "view 8 addresses view 0";
    m_room.m_views[3].visible = true;
    // A real counts as true by its size, not by being non-zero: 0.4 hides the view and 0.6 shows
    // it.
    Call("view_set_visible", {R(3), R(0.4)});
    EXPECT_FALSE(m_room.m_views[3].visible);
    Call("view_set_visible", {R(3), R(0.6)});
    EXPECT_TRUE(m_room.m_views[3].visible);
    // The port size is rounded to nearest; truncation would give 99.
    Call("view_set_wport", {R(2), R(99.6)});
    EXPECT_EQ(m_room.m_views[2].wport, 100);
    Call("view_set_camera", {R(1), R(4)});
    EXPECT_EQ(Call("view_get_camera", {R(1)}).val, 4);
    // The surface comes back as a reference and not as a plain real. Its kind sits in the upper 32
    // bits of v64, the only part compared here.
    const RValue surface = Call("view_get_surface_id", {R(1)});
    EXPECT_EQ(surface.Kind(), static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(static_cast<uint64_t>(surface.v64) >> 32, 0x08000004u);
}

TEST_F(Views, CameraBuiltins)
{
    // Only x, y, width and height are required. The angle is given here, and what is left out
    // reads as target -1, speed -1 and border 0.
    const int32_t id = static_cast<int32_t>(Call("camera_create_view", {R(10), R(20), R(200), R(100), R(30)}).val);
    // An assertion, because the id is used below to fetch the camera and dereference it.
    ASSERT_GE(id, 0);
    EXPECT_EQ(Call("camera_get_view_angle", {R(id)}).val, 30);
    EXPECT_EQ(Call("camera_get_view_target", {R(id)}).val, -1);
    EXPECT_EQ(Call("camera_get_view_speed_x", {R(id)}).val, -1);
    EXPECT_EQ(Call("camera_get_view_speed_y", {R(id)}).val, -1);
    EXPECT_EQ(Call("camera_get_view_border_x", {R(id)}).val, 0);
    EXPECT_EQ(Call("camera_get_view_border_y", {R(id)}).val, 0);

    // A position shows at once in the getters, in the matrices at the next rebuild point.
    const Matrix before = CCameraManager::GetCamera(id)->GetViewMat();
    Call("camera_set_view_pos", {R(id), R(50), R(60)});
    EXPECT_EQ(Call("camera_get_view_x", {R(id)}).val, 50);
    EXPECT_EQ(CCameraManager::GetCamera(id)->GetViewMat()[12], before[12]);
    // Reading the matrix through the built-in is such a rebuild point: the result already belongs
    // to position (50, 60), although the camera's own matrix was still the old one just before.
    const RValue view = Call("camera_get_view_mat", {R(id)});
    ASSERT_EQ(view.Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    // A separate camera with the same fields works out the expected matrix, so the test carries no
    // matrix numbers of its own.
    CCamera rebuilt;
    rebuilt.viewX = 50, rebuilt.viewY = 60, rebuilt.viewWidth = 200, rebuilt.viewHeight = 100, rebuilt.angle = 30;
    rebuilt.Rebuild();
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(view.pArray->GetElement(i)->val), rebuilt.GetViewMat()[i]) << i;

    // Element 11 set through the projection makes later rebuilds perspective.
    RValue projection = Call("camera_get_proj_mat", {R(id)});
    // Read before the projection is replaced below; it is checked for non-zero further down.
    const double backBuffer5 = projection.pArray->GetElement(5)->val;
    // Ones at 0, 5, 10 and 11 and zeros elsewhere. With element 11 set and element 15 cleared, w
    // depends on depth, which is what makes the projection perspective.
    std::vector<RValue> elements;
    for (int32_t i = 0; i < 16; ++i)
        elements.push_back(R(i == 11 ? 1 : i == 15 ? 0 : i == 0 || i == 5 || i == 10 ? 1 : 0));
    Call("camera_set_proj_mat", {R(id), Arr(elements)});
    // The move and the apply force a rebuild, so the check below sees the projection the camera
    // computed itself and not the array just assigned.
    Call("camera_set_view_pos", {R(id), R(0), R(0)});
    Call("camera_apply", {R(id)});
    EXPECT_NE(CCameraManager::GetCamera(id)->GetProjMat()[11], 0);
    EXPECT_FALSE(CCameraManager::GetCamera(id)->Is2D());

    // The projection as Apply sends it: element 5 changes sign on a surface target.
    const int32_t ortho = static_cast<int32_t>(Call("camera_create_view", {R(0), R(0), R(64), R(64)}).val);
    // Read while the back buffer is the target; the same call is repeated below with a surface
    // bound, and only the target differs.
    const double onBack = Call("camera_get_proj_mat", {R(ortho)}).pArray->GetElement(5)->val;
    const int32_t surface = GR_Surface_Create(8, 8, -1, 6);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface, -1));
    const double onSurface = Call("camera_get_proj_mat", {R(ortho)}).pArray->GetElement(5)->val;
    // The target is reset before the remaining checks so that they run against the back buffer
    // again.
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_NE(backBuffer5, 0);
    EXPECT_DOUBLE_EQ(onBack, -onSurface);
    EXPECT_LT(onBack, 0);

    Call("camera_set_default", {R(ortho)});
    EXPECT_EQ(Call("camera_get_default").val, ortho);
    Call("camera_apply", {R(ortho)});
    CCameraManager::SetActiveCamera(ortho);
    EXPECT_EQ(Call("camera_get_active").val, ortho);
    // The camera destroyed is the active one, and the active id must fall back to -1 instead of
    // naming a camera that is gone.
    Call("camera_destroy", {R(ortho)});
    EXPECT_EQ(Call("camera_get_active").val, -1);
    EXPECT_EQ(Call("camera_get_view_x", {R(ortho)}).val, -1) << "an unknown camera answers -1";
}

TEST_F(Views, CameraAndViewBuiltinMessagesAndCounts)
{
    const int32_t a = CCameraManager::CreateCamera();
    struct Case
    {
        const char* name;
        // The argument count the function is registered with. For camera_create_view it is a
        // minimum, since a fifth argument is accepted too.
        int32_t registered;
        std::vector<RValue> args;
        std::string error;
    };
    // The camera a exists and 99 does not. The two camera_copy_transforms cases fix the argument
    // order: with (a, 99) the camera to copy from is missing, so the destination comes first and
    // the source second.
    const std::vector<Case> cases = {
        {"camera_create", 0, {R(1)}, "camera_create() - doesn't take any arguments"},
        {"camera_create_view", 4, {R(0), R(0), R(1)}, "camera_create_view() - must have at least 4 arguments"},
        {"camera_destroy", 1, {}, "camera_destroy() - wrong number of arguments"},
        {"camera_apply", 1, {R(a), R(a)}, "camera_apply() - wrong number of arguments"},
        {"camera_copy_transforms", 2, {R(a), R(99)}, "camera_copy_transforms() - camera to copy from doesn't exist"},
        {"camera_copy_transforms", 2, {R(99), R(a)}, "camera_copy_transforms() - camera to copy to doesn't exist"},
        {"camera_copy_transforms", 2, {R(a), R(a)},
         "camera_copy_transforms() - source and destination cameras are the same"},
        {"camera_set_view_mat", 2, {R(a), R(3)}, "camera_set_view_mat() - array invalid (has it been created properly?)"},
        {"camera_set_proj_mat", 2, {R(a), Arr({R(1)})}, "camera_set_proj_mat() - must be 16 entries in array"},
        {"camera_set_begin_script", 2, {R(a), Str("x")}, "camera_set_begin_script :: invalid script reference"},
        {"camera_set_view_pos", 3, {R(a)}, "camera_set_view_pos() - wrong number of arguments"},
        {"camera_set_view_angle", 2, {R(a)}, "camera_set_view_angle() - wrong number of arguments"},
        {"camera_get_proj_mat", 1, {}, "camera_get_proj_mat() - wrong number of arguments"},
        {"camera_get_view_target", 1, {}, "camera_get_view_target() - wrong number of arguments"},
        {"view_get_visible", 1, {}, "view_get_visible() - wrong number of arguments"},
        {"view_set_surface_id", 2, {R(0)}, "view_set_surface_id() - wrong number of arguments"},
        {"view_set_camera", 2, {}, "view_set_camera() - wrong number of arguments"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t id = -1;
        ASSERT_TRUE(Code_Function_Find(c.name, &id));
        // Starts at -2, which no case expects, so a count that was not written fails the
        // comparison.
        int32_t argc = -2;
        Code_Function_GetEntry(id, nullptr, nullptr, &argc);
        EXPECT_EQ(argc, c.registered);
        RValue result = RValue::MakeReal(0);
        // The first pass compares the text of the raised error.
        EXPECT_EQ(ErrorOf([&] { result = Call(c.name, c.args); }), c.error);
    }
    // Caught errors leave the default result.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RValue result;
        {
            // In this scope the error is marked and the call returns, so its result can be looked
            // at.
            ErrorQuietScope quiet;
            result = Call(c.name, c.args);
        }
        EXPECT_TRUE(Error_IsMarked());
        // The mark outlives the call. Left set, it would let the next case pass without raising an
        // error.
        Error_ClearMarked();
        // rfind with position 0 is a prefix test. Only the camera functions are held to -1 here;
        // view functions have other fallbacks, such as 0 from view_get_camera without a room.
        if (std::string(c.name).rfind("camera_", 0) == 0) { EXPECT_EQ(result.val, -1); }
    }
}
} // namespace
