// Surfaces: ids and lifetime, the target stack with what it saves and restores, and the pixels that
// reach a surface and come back from it (read-back, screenshots, sub-image uploads, clears, copies).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "Buffer/IBuffer.h"
#include "DataFile/ImageEncoders.h"
#include "DrawTest.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/TexturesM_RenderTarget.h"
#include "Graphics_API/Image_Decode.h"
#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"
#include "Room/Room_ApplicationSurface.h"
#include "ScriptTest.h"
#include "host/GLRecorder.h"
#include "host/GLTable.h"
#include "host/Log.h"

namespace
{
using Pixels = std::vector<uint8_t>;

// Frees a pixel block of the read-back functions.
struct BlockFree
{
    // Pairs MEM_FREE with the blocks the read-back functions hand out; the default deleter would
    // use delete on them. unique_ptr skips the call for a null pointer, so a refused read needs no
    // special case.
    void operator()(uint8_t* p) const { MEM_FREE(p); }
};
using Block = std::unique_ptr<uint8_t, BlockFree>;

// Reads pixel (x, y) of tightly packed RGBA rows as one word, where `width` is the length of a row
// in pixels. With width 32, (4, 6) is at byte (6 * 32 + 4) * 4 = 784. On a little-endian host the
// bytes R, G, B, A become 0xAABBGGRR, so opaque red is 0xFF0000FF. The memcpy asks no alignment of
// the pointer.
uint32_t WordAt(const uint8_t* rgba, int32_t width, int32_t x, int32_t y)
{
    uint32_t w;
    std::memcpy(&w, rgba + (static_cast<size_t>(y) * width + x) * 4, 4);
    return w;
}

// Fixture of the surface tests. Filled goes through the public target stack, so the surfaces it
// returns are complete and unbound, and it leaves them known to hold one clear colour, which the
// tests of GR_Surface_GetClearColour build on. Read and TextureOf look the texture up afresh at
// each call, because a resize may replace it under the same surface id.
class Surface : public TextureDrawTest
{
  protected:
    // Returns the process-wide graphics state to its defaults, since surfaces, cameras, textures
    // and the target stack are globals that the next test would otherwise inherit.
    void TearDown() override
    {
        // Comes before the frees, so that vertices still queued are drawn while the textures they
        // were queued with exist.
        GR_Batch_Flush();
        GR_Surface_FreeAll();
        // A test that stops at a failed ASSERT leaves its targets set; dropping the entries here
        // keeps them out of the next test's depth counts.
        GR_Surface_ResetStack();
        AppSurface_Reset();
        GUI_Reset();
        CameraCache_Clear();
        CCameraManager::FreeAll();
        GR_Texture_FreeAll();
        // Undoes the half-size uploads that the texture read test asks for.
        Texture_SetGlobalScale(1);
        DrawTest::TearDown();
    }
    // A surface filled with `colour`.
    int32_t Filled(int32_t w, int32_t h, uint32_t colour, int32_t format = 6)
    {
        // -1 asks for a new id; any other value names an existing surface.
        const int32_t id = GR_Surface_Create(w, h, -1, format);
        // EXPECT is used throughout this helper because gtest's ASSERT macros return without a
        // value and so compile only in void functions.
        EXPECT_GE(id, 0);
        EXPECT_TRUE(GR_Surface_SetTarget(0, id, -1));
        GR_Draw_Clear(colour);
        EXPECT_TRUE(GR_Surface_ResetTarget());
        return id;
    }
    // Goes from surface id to texture page to GL texture. The pointer belongs to the texture
    // manager and is not to be kept across a resize or a free.
    CGLTexture* TextureOf(int32_t id) { return GR_Texture_GetGLTexture(GR_Surface_GetTexture(id)); }
    // The surface's whole texture read back (rows in GL order, which is the room's top-down).
    Pixels Read(int32_t id)
    {
        // The texture's own size is used, not the one in the surface record. The two differ in the
        // test that clears a surface smaller than its texture, which indexes the result with the
        // texture's row length.
        CGLTexture* t = TextureOf(id);
        Block block(GR_Surface_ReadPixels(t, 0, 0, t->width, t->height));
        EXPECT_NE(block, nullptr);
        // A failed EXPECT carries on, so a null block must be caught here before the copy below
        // reads from it.
        if (block == nullptr) return {};
        return Pixels(block.get(), block.get() + static_cast<size_t>(t->width) * t->height * 4);
    }
};

// Checks the id counter, the creatable formats and what a resize keeps. A resize keeps the id but
// not the format: the surface comes back as format 6 whatever it was made with.
TEST_F(Surface, IdsOnlyGrowAndResizeKeepsTheIdAsRgba8)
{
    const int32_t a = GR_Surface_Create(8, 8, -1, 6);
    const int32_t b = GR_Surface_Create(8, 8, -1, 6);
    const int32_t c = GR_Surface_Create(8, 8, -1, 6);
    // Ids carry on from surfaces made earlier in the process (freeing them all keeps the count).
    ASSERT_GE(a, 0);
    // Only the distance between ids is compared, as the first one depends on which tests ran
    // before.
    EXPECT_EQ((std::vector<int32_t>{b, c}), (std::vector<int32_t>{a + 1, a + 2}));
    GR_Surface_Free(b, false);
    EXPECT_FALSE(GR_Surface_Exists(b));
    EXPECT_EQ(GR_Surface_GetWidth(b), -1);
    // The slot of the freed `b` is not handed out again, so an id a script still holds cannot come
    // to mean another surface.
    EXPECT_EQ(GR_Surface_Create(8, 8, -1, 6), a + 3);
    // An existing id that is not there makes nothing.
    EXPECT_EQ(GR_Surface_Create(8, 8, 99, 6), -1);

    // Half-float surfaces depend on the device, so without them this part is left out instead of
    // failing.
    if (GR_GL_IsSurfaceFormatSupported(14))
    {
        const int32_t half = GR_Surface_Create(16, 16, -1, 14);
        ASSERT_GE(half, 0);
        EXPECT_EQ(GR_Surface_GetFormat(half), 14);
        // The new size differs on both sides and in its ratio, so swapped or half-applied
        // dimensions would show in the checks below.
        ASSERT_TRUE(GR_Surface_Resize(half, 40, 30));
        EXPECT_TRUE(GR_Surface_Exists(half));
        EXPECT_EQ(GR_Surface_GetFormat(half), 6);
        EXPECT_EQ(GR_Surface_GetWidth(half), 40);
        EXPECT_EQ(GR_Surface_GetHeight(half), 30);
    }
    EXPECT_FALSE(GR_Surface_Resize(77, 4, 4)) << "no such surface";

    struct Name
    {
        int32_t format;
        const char* name;
        bool creatable;
    };
    for (const Name& n : {Name{6, "surface_rgba8unorm", true}, Name{7, "surface_unknown", false},
                          Name{8, "surface_unknown", false}, Name{14, "surface_rgba16float", true},
                          Name{15, "surface_rgba32float", true}, Name{16, "surface_unknown", false}})
    {
        EXPECT_STREQ(GR_Surface_FormatName(n.format), n.name) << n.format;
        // Validity says whether a format can be asked for at all. It holds for the float formats
        // on each device, while GR_GL_IsSurfaceFormatSupported answers for the current one.
        EXPECT_EQ(GR_Surface_IsValidFormat(n.format), n.creatable) << n.format;
    }
}

// Sets two targets one over the other, so that one surface is the current target and the other is
// only remembered in a stack entry. Both count as in use, and the refusal has to come before any
// texture is replaced.
TEST_F(Surface, ResizingASurfaceInUseIsRefusedAndChangesNothing)
{
    const int32_t outer = GR_Surface_Create(32, 32, -1, 6);
    const int32_t inner = GR_Surface_Create(16, 16, -1, 6);
    ASSERT_TRUE(GR_Surface_SetTarget(0, outer, -1));
    ASSERT_TRUE(GR_Surface_SetTarget(0, inner, -1));
    const char* kInUse =
        "Surface in use via surface_set_target(). It can not be resized until it has been removed "
        "from the surface stack.";
    for (int32_t id : {inner, outer})
    {
        SCOPED_TRACE(id == inner ? "the current target" : "saved in a stack entry");
        const int32_t page = GR_Surface_GetTexture(id);
        EXPECT_EQ(ErrorOf([&] { GR_Surface_Resize(id, 64, 64); }), kInUse);
        // An unchanged page id shows that the surface was not torn down and rebuilt before the
        // error was raised.
        EXPECT_EQ(GR_Surface_GetTexture(id), page);
        EXPECT_EQ(GR_Surface_GetWidth(id), id == inner ? 16 : 32);
    }
    ASSERT_TRUE(GR_Surface_ResetTarget());
    ASSERT_TRUE(GR_Surface_ResetTarget());
    // With both levels popped nothing refers to the surface, and the same resize that was refused
    // goes through.
    EXPECT_TRUE(GR_Surface_Resize(outer, 64, 64));
}

// A free without force leaves the surface registered as the application surface alone, so a script
// cannot take it away from the room drawing; a forced free removes it.
TEST_F(Surface, TheApplicationSurfaceIsOnlyFreedByForce)
{
    const int32_t id = GR_Surface_Create(20, 10, -1, 6);
    // Registering the id is what gives the surface its protection; up to here it is like any
    // other.
    AppSurface_SetId(id);
    AppSurface_SetCachedSize(20, 10);
    GR_Surface_Free(id, false);
    EXPECT_TRUE(GR_Surface_Exists(id));
    EXPECT_EQ(GR_Surface_GetWidth(id), 20);
    GR_Surface_Free(id, true);
    EXPECT_FALSE(GR_Surface_Exists(id));
    GR_Surface_FreeAll();
    // Looked at only after GR_Surface_FreeAll, so this asks for the id to be cleared by the end
    // and does not say which of the two frees does it.
    EXPECT_EQ(g_ApplicationSurface.id, APPLICATION_SURFACE_NONE);
}

// There are two stacks in play: the surface stack grows with each set, while the render target
// stack grows only when the framebuffer really changes. Setting one surface seventeen times
// therefore gives depths 17 and 1, and the resets must unwind both to zero together.
TEST_F(Surface, TheStackHoldsSeventeenAndEachEntryOnce)
{
    const int32_t id = GR_Surface_Create(8, 8, -1, 6);
    // The surface is named as its own depth surface too, which must count as the same target and
    // not as a change.
    for (int32_t n = 0; n < SURFACE_STACK_SIZE; ++n)
        ASSERT_TRUE(GR_Surface_SetTarget(0, id, id)) << n;
    EXPECT_EQ(GR_Surface_GetStackDepth(), 17);
    EXPECT_EQ(RenderTarget_GetTop(), 1) << "the same surface again binds nothing";
    // The eighteenth set is refused with an error and answers false; the seventeen resets below
    // show that it left no entry behind.
    EXPECT_EQ(
        ErrorOf([&] { EXPECT_FALSE(GR_Surface_SetTarget(0, id, id)); }),
        "Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    for (int32_t n = 0; n < SURFACE_STACK_SIZE; ++n)
    {
        ASSERT_TRUE(GR_Surface_ResetTarget()) << n;
        // For n = 0 to 15 the surface stays the target and one level remains; at n = 16 the last
        // entry goes and the count drops to 0.
        EXPECT_EQ(RenderTarget_GetTop(), n + 1 < SURFACE_STACK_SIZE ? 1 : 0) << "only the last reset rebinds";
    }
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
    EXPECT_EQ(ErrorOf([] { EXPECT_FALSE(GR_Surface_ResetTarget()); }),
              "Unbalanced surface stack. you are trying to pop a surface that has not been set.");

    // Freeing the current target pops its level first.
    ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
    GR_Surface_Free(id, false);
    EXPECT_EQ(GR_Surface_GetStackDepth(), 0);
    EXPECT_EQ(RenderTarget_GetTop(), 0);
    // The flip is back at its back buffer value, so what is drawn next is not turned upside down
    // by the freed surface.
    EXPECT_EQ(GR_GetRenderTargetFlip(), 1);
}

// A set that fails at any point must be undone as a whole. If one stack kept an entry that the
// other lacks, the next reset would restore the wrong target, and the surface would count as in
// use and refuse to be resized.
TEST_F(Surface, TargetFailuresLeaveBothStacksInStep)
{
    const int32_t id = GR_Surface_Create(8, 8, -1, 6);
    struct Case
    {
        const char* what;
        int32_t stage, surface, depth;
        std::string error;
    };
    // Stage 1 and stage 4 are refused silently, with false as the only sign, whereas an unknown
    // surface or depth surface raises an error as well.
    const Case cases[] = {
        {"stage 1 refused by the device", 1, id, -1, ""},
        {"stage out of range", 4, id, -1, ""},
        {"unknown surface", 0, 55, -1, "Trying to set a surface target that does not exist."},
        {"unknown depth surface", 0, id, 56,
         "Trying to use a depth buffer of a surface target that does not exist."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // False beforehand, so a call that leaves by its error counts as refused like one that
        // returns false.
        bool answer = false;
        EXPECT_EQ(ErrorOf([&] { answer = GR_Surface_SetTarget(c.stage, c.surface, c.depth); }), c.error);
        EXPECT_FALSE(answer);
        EXPECT_EQ(GR_Surface_GetStackDepth(), 0);
        EXPECT_EQ(RenderTarget_GetTop(), 0);
        EXPECT_EQ(GR_Surface_GetTargetExt(1), -1) << "a refused stage is not recorded";
        EXPECT_FALSE(GR_Surface_IsInUse(id));
    }
    // A resize is refused for a surface in use, so its success proves from the outside that no
    // case left a reference.
    EXPECT_TRUE(GR_Surface_Resize(id, 9, 9)) << "nothing holds the surface";

    // A framebuffer the device refuses (one without attachments): neither stack keeps an entry.
    GR_Surface_SetDepthDisable(true);
    // Made while depth is disabled, so that the surface has no depth buffer of its own to take
    // part in the framebuffer check.
    const int32_t bare = GR_Surface_Create(8, 8, -1, 6);
    GR_Surface_SetDepthDisable(false);
    CGLTexture* texture = TextureOf(bare);
    const uint32_t own = texture->framebuffer;
    GLuint empty = 0;
    // GL calls a framebuffer with no attachment incomplete, which gives a refusal on any device
    // without having to break a real one.
    host::g_GL.GenFramebuffers(1, &empty);
    texture->framebuffer = empty;
    ConsoleCapture console;
    EXPECT_FALSE(GR_Surface_SetTarget(0, bare, -1));
    // Put back before anything else can fail: the texture gets its own framebuffer again for the
    // teardown to free, and the substitute is deleted only once the texture no longer names it.
    texture->framebuffer = own;
    host::g_GL.DeleteFramebuffers(1, &empty);
    EXPECT_TRUE(console.Contains("surface_set_target failing as SetRenderTarget failed 0"));
    EXPECT_EQ(GR_Surface_GetStackDepth(), 0);
    EXPECT_EQ(RenderTarget_GetTop(), 0);
    EXPECT_EQ(GR_Surface_GetTarget(), -1);
    // The underflow error shows that the stack is truly empty, beyond what the depth counter says.
    EXPECT_EQ(ErrorOf([] { GR_Surface_ResetTarget(); }),
              "Unbalanced surface stack. you are trying to pop a surface that has not been set.");
}

// Setting a target replaces the viewport, the active camera and the matrices, and a reset must
// bring back all three. The test then covers two special restores: a saved camera that has been
// destroyed meanwhile, and a reset that happens inside the GUI pass.
TEST_F(Surface, AResetRestoresViewportCameraAndMatrices)
{
    const int32_t id = GR_Surface_Create(64, 32, -1, 6);
    CCamera* camera = CCameraManager::GetCamera(CCameraManager::CreateCamera());
    camera->viewWidth = 320, camera->viewHeight = 180;
    camera->Rebuild();
    CCameraManager::SetActiveCamera(camera->id);
    camera->Apply();
    // Set after the camera is applied and equal to neither the camera's 320 x 180 nor the
    // surface's 64 x 32, so a viewport rebuilt from either of them would be noticed.
    GR_D3D_SetViewport(10, 20, 300, 150);
    Matrix viewBefore, projectionBefore;
    GR_Transform_GetMatrix(MATRIX_VIEW, &viewBefore);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &projectionBefore);

    ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
    int32_t vp[4];
    GR_D3D_GetViewport(&vp[0], &vp[1], &vp[2], &vp[3]);
    EXPECT_EQ((std::vector<int32_t>(vp, vp + 4)), (std::vector<int32_t>{0, 0, 64, 32}));
    EXPECT_NE(CCameraManager::GetActiveCamera(), camera) << "the default camera shows the surface";
    ASSERT_TRUE(GR_Surface_ResetTarget());

    GR_D3D_GetViewport(&vp[0], &vp[1], &vp[2], &vp[3]);
    EXPECT_EQ((std::vector<int32_t>(vp, vp + 4)), (std::vector<int32_t>{10, 20, 300, 150}));
    EXPECT_EQ(CCameraManager::GetActiveCamera(), camera);
    Matrix view, projection;
    GR_Transform_GetMatrix(MATRIX_VIEW, &view);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &projection);
    // Compared within gtest's float tolerance, since the matrices may be computed again from the
    // camera and need not match bit for bit.
    for (int32_t i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(view[i], viewBefore[i]) << i;
        EXPECT_FLOAT_EQ(projection[i], projectionBefore[i]) << i;
    }

    // Destroyed while saved: the reset restores through the camera active then.
    ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
    // The stack entry still names `camera` when it is destroyed. The reset has to notice that and
    // leave the camera of the surface in place, not bring back one that is gone.
    CCamera* current = CCameraManager::GetActiveCamera();
    CCameraManager::DestroyCamera(camera->id);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    EXPECT_EQ(CCameraManager::GetActiveCamera(), current);

    // Inside the GUI pass the last reset brings the GUI matrices back.
    GUI_SetDrawing(true);
    GUI_SetupMatrices();
    Matrix guiView;
    GR_Transform_GetMatrix(MATRIX_VIEW, &guiView);
    ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
    ASSERT_TRUE(GR_Surface_ResetTarget());
    GUI_SetDrawing(false);
    GR_Transform_GetMatrix(MATRIX_VIEW, &view);
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(view[i], guiView[i]) << i;
}

// Compares a picture drawn straight to the display with the same picture drawn into a surface and
// shown from there. Rendering into a texture flips the vertical axis, which also turns triangles
// from clockwise to counter-clockwise; both effects must be cancelled, or the copy would be upside
// down or lose the wrong faces to culling.
TEST_F(Surface, DrawingThroughASurfaceKeepsOrientationAndWinding)
{
    // A red bar along the top, a green square at the bottom-left, under each cull mode: the same
    // picture drawn straight to the back buffer and through a surface.
    auto picture = []
    {
        GR_Draw_Clear(0xFF000000u);
        GR_SetColour(0x0000FF);
        GR_Draw_Rectangle(false, 0, 0, 39, 4);
        GR_SetColour(0x00FF00);
        GR_Draw_Rectangle(false, 0, 30, 9, 39);
        GR_Batch_Flush();
    };
    for (uint32_t cull : {0u, 1u, 2u})
    {
        SCOPED_TRACE(cull);
        g_RenderStateManager.SetRenderState(RS_CULLMODE, cull);
        GR_Batch_Flush();
        GR_View_Apply2D(0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight), 0);
        GR_Draw_Clear(0xFF000000u);
        picture();
        const host::FrameImage direct = DrawTest_Frame();

        const int32_t id = GR_Surface_Create(40, 40, -1, 6);
        ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
        picture();
        ASSERT_TRUE(GR_Surface_ResetTarget());
        // Culling is off for showing the surface, so that only the drawing into it is tested; with
        // it on, the quad that shows the surface could itself be culled.
        g_RenderStateManager.SetRenderState(RS_CULLMODE, 0);
        GR_Batch_Flush();
        GR_View_Apply2D(0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight), 0);
        GR_Draw_Clear(0xFF000000u);
        GR_Surface_Draw(id, 100, 50);
        const host::FrameImage through = DrawTest_Frame();
        // Every third pixel both ways, 14 x 14 points from 0 to 39, is enough to hit the
        // five-pixel bar and the ten-pixel square.
        for (int32_t y = 0; y < 40; y += 3)
            for (int32_t x = 0; x < 40; x += 3)
                ASSERT_EQ(through.Pixel(100 + x, 50 + y), direct.Pixel(x, y)) << x << "," << y;
        // Absolute colours are checked without culling only. Under the other modes shapes may be
        // missing from both pictures, and only their equality counts.
        if (cull == 0)
        {
            // Pixel (101, 51) is (1, 1) inside the surface, within the bar's rows 0 to 4; (101,
            // 88) is (1, 38), within the square's rows 30 to 39.
            EXPECT_EQ(through.Pixel(101, 51), 0xFF0000FFu) << "red at the top";
            EXPECT_EQ(through.Pixel(101, 88), 0xFF00FF00u) << "green at the bottom";
        }
        GR_Surface_Free(id, false);
    }
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 0);
}

// A screenshot that reaches past the surface keeps the size asked for: the part inside is filled
// at its offset, the rest is transparent black, and a warning goes to the console.
TEST_F(Surface, ScreenshotsOutsideTheBoundsAreTransparentThere)
{
    const int32_t id = GR_Surface_Create(100, 100, -1, 6);
    // A gradient: red = x, green = y.
    Pixels gradient(100 * 100 * 4);
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 0; x < 100; ++x)
        {
            uint8_t* p = &gradient[(static_cast<size_t>(y) * 100 + x) * 4];
            // Each pixel carries its own position, so a shifted, mirrored or transposed copy gives
            // a wrong value and not just a wrong outline. Blue and alpha are fixed and non-zero,
            // which tells a copied pixel from an empty one.
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 7, p[3] = 255;
        }
    GR_Texture_UploadSubImage(gradient.data(), TextureOf(id), 0, 0, 100, 100);

    ConsoleCapture console;
    std::unique_ptr<TBitmap> shot(GR_Surface_Screenshot_Part(id, -10, -10, 20, 20));
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(console.Contains(
        "Trying to grab data from outside surface bounds: x = -10, y = -10, w = 20, h = 20"));
    EXPECT_EQ(shot->GetWidth(), 20);
    EXPECT_EQ(shot->GetHeight(), 20);
    EXPECT_EQ(shot->GetPixelFormat(), 7);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
        {
            // The shot starts at -10, so its pixel (12, 15) is surface pixel (2, 5) and reads
            // 0xFF070502, while (9, 15) lies left of the surface and reads 0.
            const uint32_t expected = x < 10 || y < 10 ? 0u : 0xFF070000u | ((y - 10) << 8) | (x - 10);
            // Asks the bitmap for each row and reads it as row 0, so the test does not depend on
            // the order or padding of the bitmap's rows.
            ASSERT_EQ(WordAt(shot->ScanLine(y), 20, x, 0), expected) << x << "," << y;
        }

    // Rectangles that are no bitmap: empty, or beyond a 32-bit size.
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, -1}, std::pair{70000, 70000}})
        EXPECT_EQ(GR_Surface_Screenshot_Part(id, 0, 0, w, h), nullptr) << w << "x" << h;
    EXPECT_EQ(GR_Surface_Screenshot_Part(42, 0, 0, 4, 4), nullptr);
}

// GL reads the back buffer from the bottom row up, and the caller gets the rows turned over. The
// three drawn pixels are arranged unevenly, one red above two blue, so that a missing flip cannot
// go unnoticed.
TEST_F(Surface, ScreenReadBackIsTopRowFirst)
{
    GR_Draw_Clear(0xFF000000u);
    GR_SetColour(0x0000FF);
    GR_Draw_Rectangle(false, 5, 5, 5, 5);
    GR_SetColour(0xFF0000);
    GR_Draw_Rectangle(false, 5, 6, 6, 6);
    int32_t format = 0;
    Block block(GR_Screen_ReadPixels(5, 5, 2, 2, &format));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(format, 6);
    EXPECT_EQ(WordAt(block.get(), 2, 0, 0), 0xFF0000FFu);
    // Pixel (6, 5) was not drawn, so it keeps the background; the blue below it sits at (5, 6) and
    // (6, 6).
    EXPECT_EQ(WordAt(block.get(), 2, 1, 0), 0xFF000000u);
    EXPECT_EQ(WordAt(block.get(), 2, 0, 1), 0xFFFF0000u);
    RValue value;
    EXPECT_TRUE(GR_Screen_GetPixel(6, 6, &value));
    // The word has its top bit set: as a number it must be 4294901760, not the negative value a
    // signed 32-bit step on the way would give.
    EXPECT_EQ(value.val, static_cast<double>(0xFFFF0000u));
}

// Uploads that hang over an edge must drop the outside part and also skip the matching rows and
// columns of the source, or the picture would slide into the corner.
TEST_F(Surface, SubImageUploadsAreClipped)
{
    const int32_t id = Filled(64, 64, 0xFF000000u);
    Pixels source(10 * 10 * 4);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x)
        {
            uint8_t* p = &source[(static_cast<size_t>(y) * 10 + x) * 4];
            // Steps of ten make a shift by one source pixel change the value clearly, and the
            // largest, 90, fits a byte.
            p[0] = static_cast<uint8_t>(x * 10), p[1] = static_cast<uint8_t>(y * 10), p[2] = 1, p[3] = 255;
        }
    // At (-2, -3) the first two columns and three rows fall outside, leaving 8 x 7 pixels. Surface
    // pixel (0, 0) is source pixel (2, 3), so it reads 0xFF011E14: red 20, green 30, blue 1.
    GR_Texture_UploadSubImage(source.data(), TextureOf(id), -2, -3, 10, 10);
    // Starts at x = 64, one past the last column, and the next one ends at x = -10; both miss the
    // surface by position alone, with a valid source and size.
    GR_Texture_UploadSubImage(source.data(), TextureOf(id), 64, 10, 10, 10);
    GR_Texture_UploadSubImage(source.data(), TextureOf(id), -20, 10, 10, 10);
    const Pixels pixels = Read(id);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
        {
            const bool inside = x < 8 && y < 7;
            const uint32_t expected = inside ? 0xFF010000u | static_cast<uint32_t>((y + 3) * 10) << 8 |
                                                   static_cast<uint32_t>((x + 2) * 10)
                                             : 0xFF000000u;
            ASSERT_EQ(WordAt(pixels.data(), 64, x, y), expected) << x << "," << y;
        }
    // Column 63 is where an upload at x = 64 would land if it were moved inside instead of
    // dropped. The loop above already covers part of the left edge.
    for (int32_t y = 10; y < 20; ++y)
        EXPECT_EQ(WordAt(pixels.data(), 64, 63, y), 0xFF000000u) << "uploads wholly outside write nothing";
}

// A clear is limited to the size in the surface record, not to the texture, with one extra texel
// on the right and bottom.
TEST_F(Surface, ClearingASurfaceSmallerThanItsTexture)
{
    const int32_t id = Filled(128, 128, 0xFF00FF00u);
    // The record says 100 x 100 over its 128 x 128 texture (as on a device that rounds sizes up).
    GR_Surface_Get(id)->width = GR_Surface_Get(id)->height = 100;
    ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
    GR_Draw_Clear(0xFF0000FFu);
    int32_t vp[4];
    GR_D3D_GetViewport(&vp[0], &vp[1], &vp[2], &vp[3]);
    // The viewport itself is exactly 100 x 100; the extra texel belongs to the clear alone.
    EXPECT_EQ((std::vector<int32_t>(vp, vp + 4)), (std::vector<int32_t>{0, 0, 100, 100}));
    ASSERT_TRUE(GR_Surface_ResetTarget());
    const Pixels pixels = Read(id);
    // Texel (100, 100) is the first outside the record's size and is cleared as well, so sampling
    // at the very edge does not mix in old content. Column 101 and row 101 keep the green of the
    // first fill.
    EXPECT_EQ(WordAt(pixels.data(), 128, 100, 100), 0xFF0000FFu) << "the texel just outside";
    EXPECT_EQ(WordAt(pixels.data(), 128, 101, 50), 0xFF00FF00u);
    EXPECT_EQ(WordAt(pixels.data(), 128, 50, 101), 0xFF00FF00u);
}

// GR_Surface_CopyPart binds a framebuffer, viewport, scissor and matrices of its own for the copy.
// The caller may be in the middle of drawing to a third surface, so all of that must be as before
// when it returns.
TEST_F(Surface, CopyPartLeavesTheCallersStateAsItWas)
{
    const int32_t source = Filled(16, 16, 0xFF0000FFu);
    const int32_t destination = Filled(32, 32, 0xFF000000u);
    const int32_t target = GR_Surface_Create(50, 40, -1, 6);
    ASSERT_TRUE(GR_Surface_SetTarget(0, target, -1));
    // Smaller than the 50 x 40 target and off its origin, so a scissor merely reset to the full
    // target would differ from it.
    GR_GL_SetScissor(1, 2, 30, 20);
    // Indexed by the matrix slot itself, which relies on the view, projection and world slots
    // being 0 to 2.
    Matrix before[3];
    for (int32_t slot : {MATRIX_VIEW, MATRIX_PROJECTION, MATRIX_WORLD})
        GR_Transform_GetMatrix(slot, &before[slot]);
    int32_t vp[4], sc[4], vpAfter[4], scAfter[4];
    GR_GL_GetViewport(&vp[0], &vp[1], &vp[2], &vp[3]);
    GR_GL_GetScissor(&sc[0], &sc[1], &sc[2], &sc[3]);
    const uint32_t framebuffer = RenderTarget_GetCurrentFramebuffer();

    GR_Surface_CopyPart(TextureOf(destination), 4, 6, TextureOf(source), 2, 2, 8, 8);

    for (int32_t slot : {MATRIX_VIEW, MATRIX_PROJECTION, MATRIX_WORLD})
    {
        Matrix after;
        GR_Transform_GetMatrix(slot, &after);
        for (int32_t i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(after[i], before[slot][i]) << slot << " " << i;
    }
    GR_GL_GetViewport(&vpAfter[0], &vpAfter[1], &vpAfter[2], &vpAfter[3]);
    GR_GL_GetScissor(&scAfter[0], &scAfter[1], &scAfter[2], &scAfter[3]);
    EXPECT_EQ(std::vector<int32_t>(vpAfter, vpAfter + 4), std::vector<int32_t>(vp, vp + 4));
    EXPECT_EQ(std::vector<int32_t>(scAfter, scAfter + 4), std::vector<int32_t>(sc, sc + 4));
    GLint bound = -1;
    // Asks the driver and not the renderer's own record, which could still be right while the
    // binding in GL is wrong.
    host::g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), framebuffer);
    ASSERT_TRUE(GR_Surface_ResetTarget());

    const Pixels pixels = Read(destination);
    // The 8 x 8 copy to (4, 6) covers columns 4 to 11 and rows 6 to 13. The four probes are its
    // first and last pixel and one pixel just beyond on two sides.
    EXPECT_EQ(WordAt(pixels.data(), 32, 4, 6), 0xFF0000FFu);
    EXPECT_EQ(WordAt(pixels.data(), 32, 11, 13), 0xFF0000FFu);
    EXPECT_EQ(WordAt(pixels.data(), 32, 12, 14), 0xFF000000u);
    EXPECT_EQ(WordAt(pixels.data(), 32, 3, 6), 0xFF000000u);
}

// A texture uploaded at half size still has to answer with its full-size pixels, which only the
// encoded source can give. A surface has no such source and is read through GL, yet both follow
// the same clipping.
TEST_F(Surface, TextureReadsClipAndHalfScaleAnswersFromTheSource)
{
    Pixels rgba(4 * 4 * 4);
    // 64 bytes in steps of three reach 189 without wrapping, so no two bytes are equal and any
    // mix-up of pixels or channels shows.
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 3);
    // Has to be in place before the image is added and drawn, as it decides the size of the
    // upload.
    Texture_SetGlobalScale(2);
    const Pixels png = datafile::EncodePNG(rgba, 4, 4);
    // Allocated with MEM_ALLOC because the block is handed to the texture, and this test does not
    // free it.
    uint8_t* copy = static_cast<uint8_t*>(MEM_ALLOC(png.size()));
    std::memcpy(copy, png.data(), png.size());
    const int32_t page = GR_Texture_AddImage(copy, static_cast<uint32_t>(png.size()));
    ASSERT_GE(page, 0);
    CGLTexture* texture = GR_Texture_Find(page)->texture;
    // Drawing is what brings the texture to GL; without it the read below would not meet a
    // half-size texture at all.
    ASSERT_TRUE(GR_Texture_Draw(page, 0xFFFFFF, 0, 0, 0, 0, 1, 1, 0, 1.0)) << "uploaded at half size";
    GR_Batch_Flush();
    // Only the first 2 x 2 pixels of this rectangle lie inside the 4 x 4 image. Result pixel (0,
    // 0) is source pixel (2, 2), bytes 120, 123, 126, 129, where a read of the reduced texture
    // would give averaged values.
    Block block(GR_Texture_ReadPixels(texture, 2, 2, 4, 4));
    ASSERT_NE(block, nullptr);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(WordAt(block.get(), 4, x, y),
                      x < 2 && y < 2 ? WordAt(rgba.data(), 4, x + 2, y + 2) : 0u)
                << x << "," << y;

    // A surface texture read through GL, clipped the same way.
    const int32_t id = Filled(8, 8, 0xFF336699u);
    // Covers columns 6 to 9 and rows -1 to 1 of an 8 x 8 surface. Result (0, 1) is surface pixel
    // (6, 0) and filled, (2, 1) is column 8 and (0, 0) is row -1, both outside and zero.
    Block part(GR_Texture_ReadPixels(TextureOf(id), 6, -1, 4, 3));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(WordAt(part.get(), 4, 0, 1), 0xFF336699u);
    EXPECT_EQ(WordAt(part.get(), 4, 2, 1), 0u);
    EXPECT_EQ(WordAt(part.get(), 4, 0, 0), 0u);
}

// Ties the answer for each format to the capability flags it depends on, then proves each
// supported one by making, clearing and reading a surface of it.
TEST_F(Surface, FormatSupportFollowsTheCapabilities)
{
    const GRCapabilities& caps = GR_GetCapabilities();
    struct Row
    {
        int32_t format;
        bool supported;
    };
    // Formats 9 and 10 need two capabilities each: the float kind in general and its two-channel
    // form. One flag alone must not make them supported.
    const Row rows[] = {{6, true},
                        {11, true},
                        {7, false},
                        {8, false},
                        {12, caps.rgSurfaces},
                        {13, caps.rgSurfaces},
                        {14, caps.halfFloatSurfaces},
                        {9, caps.halfFloatSurfaces && caps.halfFloatRGSurfaces},
                        {15, caps.floatSurfaces},
                        {10, caps.floatSurfaces && caps.floatRGSurfaces}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.format);
        EXPECT_EQ(GR_GL_IsSurfaceFormatSupported(r.format), r.supported);
        if (!r.supported || r.format == 7 || r.format == 8) continue;
        // A supported format is a surface that can be drawn into and read back without a GL error.
        const int32_t id = GR_Surface_Create(4, 4, -1, r.format);
        ASSERT_GE(id, 0);
        ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
        GR_Draw_Clear(0xFFFFFFFFu);
        ASSERT_TRUE(GR_Surface_ResetTarget());
        // glGetError hands out one recorded error per call, so it is called until none is left.
        // The check after the read then sees only errors the read itself caused.
        while (host::g_GL.GetError() != GL_NO_ERROR)
        {
        }
        Block block(GR_Surface_ReadPixels(TextureOf(id), 0, 0, 4, 4));
        // The 8-bit formats always read back; a float read that this GL mode refuses answers null,
        // never a block GL did not fill.
        const bool floating = r.format == 9 || r.format == 10 || r.format == 14 || r.format == 15;
        if (!floating) { EXPECT_NE(block, nullptr); }
        EXPECT_EQ(host::g_GL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
        GR_Surface_Free(id, false);
    }
}
} // namespace

// Binary buffers reach surface pixels through the access the surfaces install: a buffer's bytes
// uploaded into a 16 x 16 surface read back the same, top row first, and a negative offset or a
// part past the buffer's end uploads nothing.
TEST_F(Surface, BufferPixelsRoundTripThroughASurface)
{
    // Buffers have no link to the graphics code until this is called; the last line of the test
    // takes the link away again so that later tests start without it.
    GR_Surface_InstallBufferAccess();
    const int32_t id = Filled(16, 16, 0xFF000000u);
    // Eight bytes more than a 16 x 16 surface needs: 1032 against 1024. Offset 8 is therefore the
    // last one that fits, and offset 9 is one byte too far.
    IBuffer source(16 * 16 * 4 + 8, buffer_fixed, 1);
    // 13 is odd, so the byte values repeat only after 256 steps, that is every 64 pixels or four
    // rows; a shift by a few bytes or by one row is visible.
    for (int32_t i = 0; i < source.m_size; ++i)
        source.m_data[i] = static_cast<uint8_t>(i * 13 + 1);
    const Pixels before = Read(id);
    source.SetSurface(id, -4);
    source.SetSurface(id, 9);
    EXPECT_EQ(Read(id), before) << "nothing uploaded from outside the buffer";

    source.SetSurface(id, 8);
    const Pixels expected(source.m_data + 8, source.m_data + 8 + 16 * 16 * 4);
    EXPECT_EQ(Read(id), expected);

    // Starts with no room at all, so the surface read has to grow the buffer and set its used size
    // to the 1024 bytes written.
    IBuffer copy(0, buffer_grow, 1);
    copy.GetSurface(id);
    ASSERT_EQ(copy.m_usedSize, 16 * 16 * 4);
    EXPECT_EQ(Pixels(copy.m_data, copy.m_data + copy.m_usedSize), expected);
    Buffer_SetSurfaceAccess({});
}

// A size beyond the device's limits must be turned down before any GL allocation, for surfaces and
// blank textures alike. Viewport and scissor boxes are not turned down but cut to the limits.
TEST_F(Surface, SizesTheDeviceCannotHoldFailCreationWithoutReachingTheDriver)
{
    const GRCapabilities& caps = GR_GetCapabilities();
    ASSERT_GT(caps.maxTextureSize, 0);
    ASSERT_GT(caps.maxRenderbufferSize, 0);
    ASSERT_GT(caps.maxViewportWidth, 0);
    // A surface needs a texture, a depth renderbuffer and a viewport of its size, so the smallest
    // of the three limits is what counts.
    const int32_t largest = std::min({caps.maxTextureSize, caps.maxRenderbufferSize, caps.maxViewportWidth});
    struct Case
    {
        const char* what;
        int32_t width, height;
    };
    const Case cases[] = {
        {"100000 x 100000", 100000, 100000},
        {"one side past the largest", largest + 1, 8},
        {"the other side past the largest", 8, largest + 1},
        {"the largest signed size", INT32_MAX, INT32_MAX},
        {"a negative size", -8, 8},
    };
    // Records the GL calls from here to the end of the test, which makes it possible to show that
    // a refused size caused none.
    host::GLRecorder recorder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        host::LogCollector log;
        EXPECT_EQ(GR_Surface_Create(c.width, c.height, -1, 6), -1);
        EXPECT_EQ(GR_Texture_CreateBlank(c.width, c.height, false, false, 6), -1);
        // A negative width has to fail too, but it is not a matter of the device's limit, so no
        // such message is asked for.
        if (c.width > 0) { EXPECT_TRUE(log.Contains("is more than the graphics device holds")); }
    }
    // A scripted viewport past the device's limit reaches the driver clamped.
    GR_GL_SetViewport(0, 0, INT32_MAX, INT32_MAX);
    GR_GL_SetScissor(0, 0, INT32_MAX, INT32_MAX);
    size_t sized = 0;
    for (const host::GLCall& call : recorder.Calls())
    {
        if (call.name != "Viewport" && call.name != "Scissor") continue;
        ++sized;
        // Arguments 2 and 3 are the width and height of both calls; GL takes them after x and y.
        EXPECT_LE(call.args[2], caps.maxViewportWidth) << call;
        EXPECT_LE(call.args[3], caps.maxViewportHeight) << call;
    }
    EXPECT_EQ(recorder.Count("TexImage2D"), 0u);
    EXPECT_EQ(recorder.Count("RenderbufferStorage"), 0u);
    // Setting the viewport sets the scissor to match, which gives two calls, and setting the
    // scissor gives the third. A changed count means that one of the boxes was not checked above.
    EXPECT_EQ(sized, 3u); // the viewport with its scissor, and the scissor alone
    // The largest size the device holds is still made.
    const int32_t edge = GR_Surface_Create(largest, 1, -1, 6);
    EXPECT_GE(edge, 0);
    GR_Surface_Free(edge, true);
}

// A surface that holds nothing but one clear colour is drawn as a clear of the pixels its quad
// covers, exactly where that gives the quad's pixels. Each case does the same to two surfaces of
// the same pixels, one of which has forgotten that it holds one colour (a draw that reaches no
// pixel), then draws both over the same background: the frames must be equal, and the first draw
// must be a clear (one glClear, no draw call) exactly where the case says, leaving GL's scissor box
// and clear colour as they were.
TEST_F(Surface, ASurfaceOfOneClearColourIsDrawnAsAClearOnlyWhereTheQuadGivesTheSame)
{
    constexpr uint32_t kColour = 0xFF3366CCu;
    constexpr uint32_t kBackground = 0xFF102030u;
    // Forgets the one colour without changing a pixel: a point drawn outside the surface.
    const auto forget = [](int32_t id)
    {
        // The point at (-5, -5) is clipped away, but the draw call still counts as drawing into
        // the surface. The flush must come before the reset, or the point would be drawn with
        // another target bound.
        ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
        GR_Draw_Point(-5, -5);
        GR_Batch_Flush();
        ASSERT_TRUE(GR_Surface_ResetTarget());
    };
    using Step = void (*)(int32_t id);
    using State = void (*)();
    // Does nothing, for the cases that leave the surface as Filled made it; `plain` below is the
    // same for the draw state.
    const Step keep = [](int32_t) {};
    const State plain = [] {};
    // The draw shared by most cases: whole-number edges, no tint and full alpha, so that only the
    // case's own change can rule the clear out.
    const Step stretched = [](int32_t id) { GR_Surface_DrawStretched(id, 0xFFFFFF, 10, 20, 100, 60, 1.0); };
    struct Case
    {
        const char* what;
        Step change; // done to the surface after its clear
        State state; // the state the draw meets
        Step draw;
        // True where the draw must come out as one Clear and no draw call, false where it must
        // remain a single draw call.
        bool asClear;
    };
    // A clear can replace the quad only if each covered pixel gets the same finished colour, so
    // tests, fog, culling, rotation, tint and mixing with the background rule it out. Edges matter
    // too: 10.25 + 100.5 = 110.75 encloses the pixel centres 10.5 to 110.5, so pixels 10 to 110
    // are certain, whereas an edge at 10.5 lies on a centre and leaves that pixel to the
    // rasteriser.
    const Case cases[] = {
        {"a clear of the whole surface", keep, plain, stretched, true},
        {"a clear drawn as a quad", [](int32_t id)
         {
             // Switched on for this one clear and off again within the step, so that the clear of
             // the background later is not drawn as a quad too.
             GR_SetClearByQuad(true);
             ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
             GR_Draw_Clear(kColour);
             ASSERT_TRUE(GR_Surface_ResetTarget());
             GR_SetClearByQuad(false);
         }, plain, stretched, false},
        {"a draw into it", [](int32_t id)
         {
             // The 40 x 30 surface ends up with two colours, and the flush makes sure the
             // rectangle reaches it while it is the target.
             ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
             GR_Draw_RectangleColour(0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, false, 4, 4, 12, 9);
             GR_Batch_Flush();
             ASSERT_TRUE(GR_Surface_ResetTarget());
         }, plain, stretched, false},
        {"a copy into it", [](int32_t id)
         {
             const int32_t other = GR_Surface_Create(8, 8, -1, 6);
             ASSERT_TRUE(GR_Surface_SetTarget(0, other, -1));
             GR_Draw_Clear(0xFF0000FFu);
             ASSERT_TRUE(GR_Surface_ResetTarget());
             GR_Surface_CopyPart(GR_Texture_GetGLTexture(GR_Surface_GetTexture(id)), 3, 2,
                                 GR_Texture_GetGLTexture(GR_Surface_GetTexture(other)), 0, 0, 5, 4);
             GR_Surface_Free(other, false);
         }, plain, stretched, false},
        {"an upload into it", [](int32_t id)
         {
             const uint32_t pixels[4] = {0xFF00FFFFu, 0xFF00FFFFu, 0xFF00FFFFu, 0xFF00FFFFu};
             GR_Texture_UploadSubImage(reinterpret_cast<const uint8_t*>(pixels),
                                       GR_Texture_GetGLTexture(GR_Surface_GetTexture(id)), 6, 6, 2, 2);
         }, plain, stretched, false},
        {"its GL texture released", [](int32_t id)
         { ReleaseTextureGL(GR_Texture_GetGLTexture(GR_Surface_GetTexture(id))); }, plain, stretched, false},
        {"a resize (new textures come transparent black)", [](int32_t id) { ASSERT_TRUE(GR_Surface_Resize(id, 50, 20)); },
         plain, stretched, true},
        {"a clear inside a scissor", [](int32_t id)
         {
             ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
             // Only 10 x 10 of the 40 x 30 pixels change, so the surface no longer has one colour
             // although a clear was the last thing done to it.
             GR_GL_SetScissor(0, 0, 10, 10);
             GR_Draw_Clear(0xFF00FF00u);
             ASSERT_TRUE(GR_Surface_ResetTarget());
         }, plain, stretched, false},
        {"a clear under a colour write mask (the clear writes every channel)", [](int32_t id)
         {
             ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
             // The mask would let only red through for a draw, but the clear ignores it and leaves
             // one full colour. It is put back to 15 before the surface is left.
             g_RenderStateManager.SetRenderState(RS_COLORWRITEENABLE, 1);
             GR_Draw_Clear(0xFF00FF00u);
             g_RenderStateManager.SetRenderState(RS_COLORWRITEENABLE, 15);
             ASSERT_TRUE(GR_Surface_ResetTarget());
         }, plain, stretched, true},
        {"a depth clear after it", [](int32_t id)
         {
             ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
             // Touches the depth buffer alone; the colour, and what is known about it, stays.
             GR_Draw_ClearDepth(0.5);
             ASSERT_TRUE(GR_Surface_ResetTarget());
         }, plain, stretched, true},
        {"a half-transparent clear, blended", [](int32_t id)
         {
             ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
             GR_Draw_Clear(0x803366CCu);
             ASSERT_TRUE(GR_Surface_ResetTarget());
         }, [] { g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1); GR_SetBlendModeKind(0); }, stretched, false},
        {"blending with the normal factors", keep,
         [] { g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1); GR_SetBlendModeKind(0); }, stretched, true},
        {"blending with one and zero", keep,
         [] { g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1); GR_SetBlendFunc(2, 1); }, stretched, true},
        {"additive blending", keep,
         [] { g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1); GR_SetBlendFunc(5, 2); }, stretched, false},
        {"a reverse-subtract equation", keep, [] {
             g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
             // The same factors as the case of one and zero, which is drawn as a clear. Only the
             // equation differs, so this shows that the factors alone do not decide.
             GR_SetBlendFunc(2, 1);
             g_RenderStateManager.SetRenderState(RS_BLENDOP, 1);
         }, stretched, false},
        {"blending turned off around the manager", keep, [] {
             // Additive blending is sent to GL through the manager, then switched off past it. The
             // manager still believes in blending while GL has it off; the clear expected here
             // shows that the state really applied decides.
             g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
             GR_SetBlendFunc(5, 2);
             GR_Batch_Flush();
             g_RenderStateManager.Flush();
             GR_ApplyRenderState(RS_BLENDENABLE, 0);
         }, stretched, true},
        {"an alpha test", keep, [] { g_RenderStateManager.SetRenderState(RS_ALPHATESTENABLE, 1); }, stretched, false},
        {"fog", keep, [] { g_RenderStateManager.SetRenderState(RS_FOGENABLE, 1); }, stretched, false},
        {"a depth test", keep, [] { g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 1); }, stretched, false},
        {"a stencil test", keep, [] { g_RenderStateManager.SetRenderState(RS_STENCILENABLE, 1); }, stretched, false},
        {"culling", keep, [] { g_RenderStateManager.SetRenderState(RS_CULLMODE, 1); }, stretched, false},
        {"a colour write mask of red and alpha", keep,
         [] { g_RenderStateManager.SetRenderState(RS_COLORWRITEENABLE, 9); }, stretched, true},
        {"a scissor over part of the quad", keep, [] { GR_GL_SetScissor(30, 30, 40, 35); }, stretched, true},
        {"linear filtering", keep, [] { GR_Texture_SetInterpolation(1); }, stretched, true},
        {"corner ids", keep, [] { GR_SetCornerIdOption(true); }, stretched, false},
        {"a turned world matrix", keep, []
         {
             Matrix turn;
             // A rotation in the world matrix turns the quad even though the draw's own
             // coordinates are upright, and a scissored clear can only fill an upright box.
             Matrix_BuildRotationZ(&turn, 0.3f);
             GR_Transform_SetMatrix(MATRIX_WORLD, turn);
         }, stretched, false},
        {"a plain draw", keep, plain, [](int32_t id) { GR_Surface_Draw(id, 7, 9); }, true},
        {"a scaled draw", keep, plain,
         [](int32_t id) { GR_Surface_DrawExt(id, 0xFFFFFF, 7, 9, 2, 1.5f, 0, 1.0); }, true},
        {"a mirrored draw", keep, plain,
         [](int32_t id) { GR_Surface_DrawExt(id, 0xFFFFFF, 107, 9, -2, 1, 0, 1.0); }, true},
        {"a turned draw", keep, plain,
         [](int32_t id) { GR_Surface_DrawExt(id, 0xFFFFFF, 60, 40, 1, 1, 30, 1.0); }, false},
        {"edges between pixel centres", keep, plain,
         [](int32_t id) { GR_Surface_DrawStretched(id, 0xFFFFFF, 10.25f, 20.8f, 100.5f, 60.1f, 1.0); }, true},
        {"an edge on pixel centres", keep, plain,
         [](int32_t id) { GR_Surface_DrawStretched(id, 0xFFFFFF, 10.5f, 20, 100, 60, 1.0); }, false},
        {"partly outside the display", keep, plain,
         [](int32_t id) { GR_Surface_DrawStretched(id, 0xFFFFFF, -30, 150, 100, 60, 1.0); }, true},
        {"half alpha", keep, plain,
         [](int32_t id) { GR_Surface_DrawStretched(id, 0xFFFFFF, 10, 20, 100, 60, 0.5); }, false},
        {"a tint", keep, plain,
         [](int32_t id) { GR_Surface_DrawStretched(id, 0x00FF00, 10, 20, 100, 60, 1.0); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t fast = Filled(40, 30, kColour);
        const int32_t quad = Filled(40, 30, kColour);
        // Done before the change as well as after it, so that steps such as the copy and the
        // upload also run on a surface whose one colour is already forgotten.
        forget(quad);
        c.change(fast);
        c.change(quad);
        // Needed again because a step that clears or resizes the surface gives it one known colour
        // once more.
        forget(quad);
        uint32_t held = 0;
        // If the twin still held one colour, it too would be drawn as a clear, and comparing the
        // two frames would prove nothing.
        EXPECT_FALSE(GR_Surface_GetClearColour(quad, &held));
        std::vector<uint32_t> drawCalls;
        std::vector<host::FrameImage> frames;
        for (int32_t id : {fast, quad})
        {
            g_RenderStateManager.PushStates();
            GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
            GR_Draw_Clear(kBackground);
            // Applied after the background is cleared, so that a scissor or mask of the case
            // cannot change the background both frames share.
            c.state();
            GLint box[4], boxAfter[4];
            GLfloat clear[4], clearAfter[4];
            // Read from the driver just before the draw, since a clear has to set both values for
            // itself and put back what it found.
            host::g_GL.GetIntegerv(GL_SCISSOR_BOX, box);
            host::g_GL.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            {
                // Lives only for the draw, so the clear of the background and the calls that read
                // the frame are not counted.
                host::GLRecorder recorder;
                c.draw(id);
                // Inside the recorder's scope, because a quad may still wait in the batch and
                // would otherwise be drawn uncounted.
                GR_Batch_Flush();
                // A quad is drawn by index, triangles as arrays.
                drawCalls.push_back(
                    static_cast<uint32_t>(recorder.Count("DrawArrays") + recorder.Count("DrawElements")));
                if (id == fast && c.asClear)
                {
                    EXPECT_EQ(recorder.Count("Clear"), 1u);
                }
            }
            host::g_GL.GetIntegerv(GL_SCISSOR_BOX, boxAfter);
            host::g_GL.GetFloatv(GL_COLOR_CLEAR_VALUE, clearAfter);
            if (id == fast && c.asClear)
            {
                EXPECT_TRUE(std::equal(box, box + 4, boxAfter));
                EXPECT_TRUE(std::equal(clear, clear + 4, clearAfter));
            }
            frames.push_back(DrawTest_Frame());
            // Brings back the render states. The calls after it undo what the cases set by other
            // means, and the viewport call also resets the scissor box.
            g_RenderStateManager.PopStates(1);
            GR_SetCornerIdOption(false);
            GR_Texture_SetInterpolation(0);
            GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Identity());
            GR_GL_SetViewport(0, 0, kWidth, kHeight);
        }
        // Counts for the first surface: none when it was a clear, one when it was a quad. The twin
        // below must take one draw call each time.
        EXPECT_EQ(drawCalls[0], c.asClear ? 0u : 1u);
        EXPECT_EQ(drawCalls[1], 1u);
        // Compares the whole frame, so pixels touched outside the quad are found as well as wrong
        // colours inside it.
        EXPECT_TRUE(frames[0].rgba == frames[1].rgba) << "the clear gave other pixels than the quad";
        GR_Surface_Free(fast, false);
        GR_Surface_Free(quad, false);
    }
}

// A surface that holds transparent black alone is not drawn at all where its fragments would leave
// every pixel of the target as it was, whatever the draw's colour and alpha. Each case draws it and
// a twin of the same pixels that has forgotten it holds one colour over a background of half alpha
// (so that a factor that changes the destination's alpha shows): the frames must be equal, and the
// first draw must reach GL (one draw call) exactly when the case says.
TEST_F(Surface, ASurfaceOfTransparentBlackIsNotDrawnWhereItWouldLeaveTheTargetAsItWas)
{
    // Alpha 0x80 lies away from both ends, so a blend that raises or lowers the target's alpha
    // cannot be hidden by clamping.
    constexpr uint32_t kBackground = 0x80102030u;
    const auto forget = [](int32_t id)
    {
        ASSERT_TRUE(GR_Surface_SetTarget(0, id, -1));
        GR_Draw_Point(-5, -5);
        GR_Batch_Flush();
        ASSERT_TRUE(GR_Surface_ResetTarget());
    };
    using State = void (*)();
    using Step = void (*)(int32_t id);
    // The four factors (Direct3D numbering), blending on.
    static constexpr auto kBlend = [](uint32_t src, uint32_t dest, uint32_t srcAlpha, uint32_t destAlpha)
    {
        g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
        g_RenderStateManager.SetRenderState(RS_SRCBLEND, src);
        g_RenderStateManager.SetRenderState(RS_DESTBLEND, dest);
        g_RenderStateManager.SetRenderState(RS_SRCBLENDALPHA, srcAlpha);
        g_RenderStateManager.SetRenderState(RS_DESTBLENDALPHA, destAlpha);
    };
    // A low alpha, to show that it makes no difference: transparent black times any tint or alpha
    // is still transparent black.
    const Step faint = [](int32_t id) { GR_Surface_DrawStretched(id, 0xFFFFFF, 10, 20, 100, 60, 0.15); };
    struct Case
    {
        const char* what;
        State state;
        Step draw;
        // True where no draw call may reach GL, false where exactly one must.
        bool skipped;
    };
    // With a source of zero the result is the target times its factor, so the draw can be left out
    // only if that factor is 1 for colour and alpha. One minus the source alpha is 1 - 0 = 1 and
    // qualifies. The source alpha as factor for the target's alpha is 0 and would turn 0x80 into
    // 0. Subtract gives 0 minus the target and clamps to black, while reverse-subtract gives the
    // target minus 0.
    const Case cases[] = {
        {"the normal blend", [] { g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1); GR_SetBlendModeKind(0); },
         faint, true},
        {"source alpha over, alpha kept by saturate", [] { kBlend(5, 6, 5, 11); }, faint, true},
        {"additive", [] { kBlend(5, 2, 5, 2); }, faint, true},
        {"one minus the source colour", [] { kBlend(2, 4, 2, 4); }, faint, true},
        {"a tint at full alpha", [] { kBlend(5, 6, 5, 6); },
         [](int32_t id) { GR_Surface_DrawStretched(id, 0x00FF00, 10, 20, 100, 60, 1.0); }, true},
        {"a plain draw", [] { kBlend(5, 6, 5, 6); }, [](int32_t id) { GR_Surface_Draw(id, 7, 9); }, true},
        {"a reverse-subtract equation", [] { kBlend(2, 2, 2, 2); g_RenderStateManager.SetRenderState(RS_BLENDOP, 1); },
         faint, true},
        {"a subtract equation", [] { kBlend(2, 2, 2, 2); g_RenderStateManager.SetRenderState(RS_BLENDOP, 2); }, faint,
         false},
        {"blending off", [] { g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0); }, faint, false},
        {"a destination factor of zero", [] { kBlend(2, 1, 2, 1); }, faint, false},
        {"the destination's alpha scaled by the source's", [] { kBlend(5, 6, 5, 5); }, faint, false},
        {"fog", [] { kBlend(5, 6, 5, 6); g_RenderStateManager.SetRenderState(RS_FOGENABLE, 1); }, faint, false},
        {"a depth test", [] { kBlend(5, 6, 5, 6); g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 1); }, faint,
         false},
        {"a stencil test", [] { kBlend(5, 6, 5, 6); g_RenderStateManager.SetRenderState(RS_STENCILENABLE, 1); }, faint,
         false},
        {"a turned draw", [] { kBlend(5, 6, 5, 6); },
         [](int32_t id) { GR_Surface_DrawExt(id, 0xFFFFFF, 60, 40, 1, 1, 30, 1.0); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t fast = Filled(40, 30, 0);
        const int32_t quad = Filled(40, 30, 0);
        forget(quad);
        // Starts as 1 so that the 0 compared below must have been written by the call.
        uint32_t held = 1;
        ASSERT_TRUE(GR_Surface_GetClearColour(fast, &held));
        EXPECT_EQ(held, 0u);
        std::vector<size_t> drawCalls;
        std::vector<host::FrameImage> frames;
        for (int32_t id : {fast, quad})
        {
            g_RenderStateManager.PushStates();
            GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
            GR_Draw_Clear(kBackground);
            c.state();
            {
                host::GLRecorder recorder;
                c.draw(id);
                GR_Batch_Flush();
                drawCalls.push_back(recorder.Count("DrawArrays") + recorder.Count("DrawElements"));
                // A draw that is left out must not come back as a clear either, since that would
                // overwrite the target with transparent black.
                if (id == fast) { EXPECT_EQ(recorder.Count("Clear"), 0u); }
            }
            frames.push_back(DrawTest_Frame());
            // The frame has been taken by now, so the states of this case can go before the second
            // surface or the next case sets its own.
            g_RenderStateManager.PopStates(1);
        }
        EXPECT_EQ(drawCalls[0], c.skipped ? 0u : 1u);
        EXPECT_EQ(drawCalls[1], 1u);
        EXPECT_TRUE(frames[0].rgba == frames[1].rgba) << "leaving the draw out gave other pixels than drawing it";
        GR_Surface_Free(fast, false);
        GR_Surface_Free(quad, false);
    }
}

// Drawing a surface as a clear into another surface changes that surface's pixels: it no longer
// holds one colour, and drawing it shows both.
TEST_F(Surface, ASurfaceDrawnAsAClearIntoAnotherMakesThatOneHoldTwoColours)
{
    const int32_t source = Filled(10, 10, 0xFF0000FFu);
    // The target starts with one known colour of its own, which is the knowledge that the draw
    // into it has to cancel.
    const int32_t target = Filled(40, 30, 0xFF00FF00u);
    uint32_t held = 0;
    ASSERT_TRUE(GR_Surface_GetClearColour(target, &held));
    EXPECT_EQ(held, 0xFF00FF00u);
    ASSERT_TRUE(GR_Surface_SetTarget(0, target, -1));
    {
        host::GLRecorder recorder;
        // Counted without a flush in between, so the clear has to be issued by this very call and
        // not left waiting in the batch.
        GR_Surface_Draw(source, 5, 5);
        EXPECT_EQ(recorder.Count("DrawArrays") + recorder.Count("DrawElements"), 0u);
        EXPECT_EQ(recorder.Count("Clear"), 1u);
    }
    ASSERT_TRUE(GR_Surface_ResetTarget());
    // If the target still passed for plain green, the draw below could become a green clear and
    // the red square would be lost.
    EXPECT_FALSE(GR_Surface_GetClearColour(target, &held));
    GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    GR_Draw_Clear(0xFF000000u);
    GR_Surface_Draw(target, 0, 0);
    const host::FrameImage frame = DrawTest_Frame();
    // The red square covers columns and rows 5 to 14. The two green regions are the columns to its
    // right, 15 to 39, and to its left, 0 to 4, over the full height of 30.
    EXPECT_TRUE(GLTest_RegionIs(frame, 5, 5, 10, 10, 0xFF0000FFu));
    EXPECT_TRUE(GLTest_RegionIs(frame, 15, 0, 25, 30, 0xFF00FF00u));
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, 5, 30, 0xFF00FF00u));
}
