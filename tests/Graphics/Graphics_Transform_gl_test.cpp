// The transform state and the 2-D view set-up.
#include <gtest/gtest.h>

#include <cmath>

#include "GLTest.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

namespace
{
class Transform : public GLTest
{
  protected:
    void TearDown() override
    {
        // The room size source is global state and would otherwise carry over into the next test.
        GR_View_SetRoomSizeSource(nullptr);
        GLTest::TearDown();
    }
};

// Takes a room point at depth 0 through the current combined matrix and divides by w. The matrix
// is fetched on each call, so the result follows the latest view.
void ToClip(float x, float y, float out[2])
{
    Matrix wvp;
    GR_Transform_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, &wvp);
    const float p[4] = {x, y, 0, 1};
    float clip[4];
    Matrix_TransformPoint(wvp, p, clip);
    out[0] = clip[0] / clip[3];
    out[1] = clip[1] / clip[3];
}

void ExpectCull(float left, float top, float right, float bottom)
{
    const GRCullRect& c = GR_View_GetCullRect();
    EXPECT_NEAR(c.left, left, 1e-3);
    EXPECT_NEAR(c.top, top, 1e-3);
    EXPECT_NEAR(c.right, right, 1e-3);
    EXPECT_NEAR(c.bottom, bottom, 1e-3);
}

bool RoomOf800By600(int32_t* width, int32_t* height)
{
    *width = 800;
    *height = 600;
    return true;
}
} // namespace

TEST_F(Transform, DepthIsClamped)
{
    GR_SetDepth(20000);
    // Depth is held within -16000 to 16000: 20000 is stored as 16000, and values inside the range
    // pass unchanged.
    EXPECT_EQ(GR_GetDepth(), 16000.0f);
    EXPECT_EQ(GR_ClampDepth(-20000), -16000.0f);
    EXPECT_EQ(GR_ClampDepth(12.5f), 12.5f);
}

TEST_F(Transform, TheTwoDViewMapsTheRoomRectangleOntoClipSpace)
{
    GR_View_Apply2D(0, 0, 640, 480, 0);
    float clip[2];
    // Room y grows downwards and clip y upwards, so the room's top left corner lands on (-1, 1).
    ToClip(0, 0, clip);
    EXPECT_NEAR(clip[0], -1, 1e-5);
    EXPECT_NEAR(clip[1], 1, 1e-5);
    ToClip(640, 480, clip);
    EXPECT_NEAR(clip[0], 1, 1e-5);
    EXPECT_NEAR(clip[1], -1, 1e-5);
    // An unrotated cull rectangle is widened by 0.999 on each side.
    ExpectCull(-0.999f, -0.999f, 640.999f, 480.999f);
    EXPECT_TRUE(GR_View_GetProjectionRecord().orthographic);
    EXPECT_EQ(GR_View_GetRecord().width, 640.0f);

    // A surface target turns y the other way.
    GR_SetRenderTargetFlip(-1);
    GR_View_Apply2D(0, 0, 640, 480, 0);
    ToClip(0, 0, clip);
    EXPECT_NEAR(clip[1], -1, 1e-5);
}

TEST_F(Transform, CullRectangles)
{
    struct Case
    {
        float x, y, w, h, angle;
        float left, top, right, bottom;
    };
    // A rotated rectangle gets the bounding box of its turn about the centre, without the margin.
    // At 90 degrees the centre (50, 25) stays and the half sizes 50 and 25 swap: x from 25 to 75,
    // y from -25 to 75. An angle of 0.0005 counts as none, so the margin returns. At 45 degrees
    // the half size is 50 x √2 = 70.7107.
    const Case cases[] = {
        {0, 0, 100, 50, 90, 25, -25, 75, 75},
        {0, 0, 100, 50, 0.0005f, -0.999f, -0.999f, 100.999f, 50.999f},
        {10, 20, 100, 50, 0, 9.001f, 19.001f, 110.999f, 70.999f},
        {0, 0, 100, 100, 45, 50 - 70.7107f, 50 - 70.7107f, 50 + 70.7107f, 50 + 70.7107f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        GR_View_SetCullRect(c.x, c.y, c.w, c.h, c.angle);
        ExpectCull(c.left, c.top, c.right, c.bottom);
    }
}

TEST_F(Transform, ProductsAreEagerAndPlanesLazy)
{
    Matrix projection;
    Matrix_BuildOrtho(&projection, 200, -100, 1, 32000);
    const uint32_t before = GR_Transform_GetChangeCounter();
    // Building the planes once clears the dirty flag, so the flag seen later comes from the
    // projection set below.
    GR_Transform_GetFrustumPlanes();
    EXPECT_FALSE(GR_Transform_FrustumDirty());
    GR_Transform_SetMatrix(MATRIX_PROJECTION, projection);
    GR_Transform_SetMatrix(MATRIX_PROJECTION, projection);
    // Setting an equal matrix again still counts as a change.
    EXPECT_EQ(GR_Transform_GetChangeCounter(), before + 2);
    EXPECT_TRUE(GR_Transform_FrustumDirty());
    const float(*planes)[4] = GR_Transform_GetFrustumPlanes();
    EXPECT_FALSE(GR_Transform_FrustumDirty()) << "rebuilt once; the next request reads the cache";
    // The left plane (c3 + c0) of a 200-wide view centred on the eye at x = 0 is x >= -100.
    Matrix view;
    GR_Transform_GetMatrix(MATRIX_VIEW, &view);
    const Matrix vp = Matrix_Multiply(view, projection);
    EXPECT_NEAR(planes[0][0], 1, 1e-5);
    // The stored plane has a normal of length 1, while the raw one has length 2 / 200. Scaling the
    // distance back by that factor, 100 x 0.01 = 1, makes it comparable with the sum of matrix
    // elements.
    EXPECT_NEAR(planes[0][3] * (2 / 200.0f), vp[15] + vp[12], 1e-4);

    // World changes recompute W × V and W × V × P, but leave the planes.
    Matrix world = Matrix_Identity();
    world[12] = 5;
    GR_Transform_SetMatrix(MATRIX_WORLD, world);
    // The planes come from view and projection alone, so moving the world leaves the cache valid.
    EXPECT_FALSE(GR_Transform_FrustumDirty());
    Matrix wvp;
    GR_Transform_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, &wvp);
    const Matrix expected = Matrix_Multiply(Matrix_Multiply(world, view), projection);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(wvp[i], expected[i]);
}

TEST_F(Transform, ViewFromMatrices)
{
    GR_View_SetRoomSizeSource(RoomOf800By600);
    // An orthographic camera of 320 × 240 centred on (200, 100), rotated by 90 degrees.
    const float angles[] = {0, 90};
    for (float angle : angles)
    {
        SCOPED_TRACE(angle);
        const float radians = -angle * 3.14159265f / 180;
        // From z = -16000, the near and far distances 1 and 32000 cover depths -15999 to 16000.
        const float eye[3] = {200, 100, -16000}, at[3] = {200, 100, 0};
        // For 90 degrees the up vector becomes (-1, 0, 0).
        const float up[3] = {std::sin(radians), std::cos(radians), 0};
        Matrix view, projection;
        Matrix_BuildLookAt(&view, eye, at, up);
        Matrix_BuildOrtho(&projection, 320, -240, 1, 32000);
        GR_View_SetFromMatrices(view, projection, nullptr, nullptr);
        const GRViewRecord& r = GR_View_GetRecord();
        // The record holds the unrotated rectangle around the camera centre, the same for both
        // angles: 200 - 320 / 2 = 40 and 100 - 240 / 2 = -20.
        EXPECT_NEAR(r.x, 40, 1e-2);
        EXPECT_NEAR(r.y, -20, 1e-2);
        EXPECT_NEAR(r.width, 320, 1e-2);
        EXPECT_NEAR(r.height, 240, 1e-2);
        // Adding 360 before fmod makes -180 and 180 compare as the same angle.
        EXPECT_NEAR(std::fmod(r.angle + 360, 360), angle == 0 ? 180 : 90, 1e-2)
            << "the y-down projection points the clip y axis up the room";
    }

    // A perspective projection leaves the whole room in the cull rectangle.
    Matrix perspective;
    Matrix_BuildPerspectiveFov(&perspective, 1, 1.333f, 1, 32000);
    GR_View_SetFromMatrices(Matrix_Identity(), perspective, nullptr, nullptr);
    ExpectCull(-0.999f, -0.999f, 800.999f, 600.999f);

    // A singular view cannot be inverted: the room rectangle again, not garbage.
    GR_View_SetCullRect(0, 0, 10, 10, 0);
    Matrix singular = Matrix_Identity();
    // A zero x scale makes the determinant zero.
    singular[0] = 0;
    Matrix ortho;
    Matrix_BuildOrtho(&ortho, 320, -240, 1, 32000);
    GR_View_SetFromMatrices(singular, ortho, nullptr, nullptr);
    ExpectCull(-0.999f, -0.999f, 800.999f, 600.999f);
    EXPECT_EQ(GR_View_GetRecord().width, 800.0f);

    GR_View_SetRoomSizeSource(nullptr);
    // With no source to ask, the fallback size is 1 instead of the room's 800.
    GR_View_SetFromMatrices(Matrix_Identity(), perspective, nullptr, nullptr);
    EXPECT_EQ(GR_View_GetRecord().width, 1.0f) << "no room: 1 × 1";
}
