/*
 * Runs one software GL surface for the whole test program and, on it, a fresh graphics device for
 * each case that starts one. The surface has a fixed size, so a case picks a display size that
 * fits inside it. Pixels are read back from that display area and either compared with a colour or
 * written as a PNG named after the running test.
 */
#include "GLTest.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "App/ES2Renderer.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "host/GLHost.h"
#include "host/Png.h"

void GLTestEnvironment::SetUp()
{
    // The software rasteriser, drawing on the calling thread, whatever the machine has (the tests
    // run side by side, one a core).
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The last argument 0 keeps a value already set in the environment. These must be set before
    // the surface is created, since the GL driver reads them as it starts.
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    std::string error;
    ASSERT_TRUE(ES2Renderer_CreateSurface(GLTest::kDrawableWidth, GLTest::kDrawableHeight, &error))
        << "EGL did not start: " << error;
}

void GLTestEnvironment::TearDown()
{
    ES2Renderer_Shutdown();
}

void GLTest::StartDevice(int32_t width, int32_t height, int32_t backWidth, int32_t backHeight,
                         uint32_t options)
{
    // A failed ASSERT returns from this function only, so the caller's own body still goes on.
    ASSERT_TRUE(host::GLHost_IsStarted()) << "no GL context";
    ASSERT_LE(width, kDrawableWidth);
    ASSERT_LE(height, kDrawableHeight);
    GR_SetDisplaySize(width, height);
    GR_Window_SetDrawableSize(width, height);
    GR_SetRenderTargetFlip(1);
    g_RenderStateManager.ClearStack();
    // The blend equations outlive a device start, as they do a device reset in a game: each case
    // starts from addition whatever the case before it left.
    g_RenderStateManager.SetRenderState(RS_BLENDOP, 0);
    g_RenderStateManager.SetRenderState(RS_BLENDOPALPHA, 0);
    // Each back size falls back to the display size on its own: width 640, height 480 with
    // backWidth 0 and backHeight 240 gives 640 x 240.
    ASSERT_TRUE(GR_D3D_Init(nullptr, backWidth > 0 ? backWidth : width, backHeight > 0 ? backHeight : height,
                            options));
}

void GLTest::TearDown()
{
    GR_D3D_Shutdown();
    GR_SetFrameReady(true);
}

// Does not flush the batch: vertices still pending are missing from the image unless the caller
// flushes first, as DrawTest_Frame does.
host::FrameImage GLTest_ReadBack()
{
    host::FrameImage frame;
    host::GLHost_ReadPixels(0, 0, GR_GetDisplayWidth(), GR_GetDisplayHeight(), &frame);
    return frame;
}

std::string GLTest_OutputFolder()
{
    return QF_TEST_OUTPUT_DIR;
}

std::string GLTest_WritePng(const host::FrameImage& frame, const std::string& tag)
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "frame";
    if (!tag.empty()) name += "-" + tag;
    std::filesystem::create_directories(GLTest_OutputFolder());
    const std::string path = (std::filesystem::path(GLTest_OutputFolder()) / (name + ".png")).string();
    std::string error;
    // A failed write marks the test failed but does not stop it, and the path is returned either
    // way.
    if (!host::Png_Write(path, frame, &error)) ADD_FAILURE() << error;
    return path;
}

// Scans row by row and stops at the first mismatch. The far edges are exclusive: (2, 3, 4, 2)
// covers columns 2 to 5 and rows 3 to 4, and a zero width or height succeeds without reading a
// pixel.
testing::AssertionResult GLTest_RegionIs(const host::FrameImage& frame, int32_t x, int32_t y, int32_t w,
                                         int32_t h, uint32_t colour)
{
    for (int32_t row = y; row < y + h; ++row)
        for (int32_t column = x; column < x + w; ++column)
        {
            const uint32_t pixel = frame.Pixel(column, row);
            if (pixel == colour) continue;
            char text[160];
            std::snprintf(text, sizeof text, "pixel (%d, %d) is 0x%08X, expected 0x%08X in (%d, %d, %d, %d)",
                          column, row, pixel, colour, x, y, w, h);
            return testing::AssertionFailure()
                   << text << "; frame written to " << GLTest_WritePng(frame, "failed");
        }
    return testing::AssertionSuccess();
}
