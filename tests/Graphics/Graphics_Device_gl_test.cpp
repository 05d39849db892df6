// The graphics device: start-up, capabilities, viewport and scissor, clears and frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "App/RunnerViewController.h"
#include "GLTest.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "host/GLHost.h"
#include "host/GLRecorder.h"
#include "host/Log.h"

using host::GLCall;

namespace
{
// True when the environment holds MESA_GLES_VERSION_OVERRIDE as exactly "2.0". Another spelling
// such as "2" or "3.0", or an unset variable, sends the start-up test to its ES 3.2 expectations.
bool VersionOverriddenTo20()
{
    const char* value = std::getenv("MESA_GLES_VERSION_OVERRIDE");
    // getenv gives null for an unset variable and strcmp must not receive null, so the null check
    // has to stay on the left.
    return value != nullptr && std::strcmp(value, "2.0") == 0;
}

// Adds nothing to GLTest; it gives the tests their own suite name while set-up, StartDevice and
// the display size constants come from the base. A test that needs another display size calls
// StartDevice again itself.
class Device : public GLTest
{
};
} // namespace

TEST_F(Device, StartsWithoutADisplayOnMesa)
{
    EXPECT_TRUE(GR_IsDeviceReady());
    // The platform name is checked just for runs without DISPLAY; with it set, the host's choice
    // is left open.
    if (std::getenv("DISPLAY") == nullptr)
    {
        EXPECT_STREQ(host::GLHost_Platform(), "surfaceless");
    }
    const GRCapabilities& caps = GR_GetCapabilities();
    // The collector has to exist before detection runs, because the lines checked below are logged
    // during that call.
    host::LogCollector log;
    GR_OpenGL_DetectCapabilities();
    if (VersionOverriddenTo20())
    {
        EXPECT_EQ(caps.major, 2);
        EXPECT_EQ(caps.minor, 0);
        EXPECT_TRUE(log.Contains("OpenGL version - detected 2.0"));
        // Under ES 2.0 min-max blending and the one and two channel surfaces come from extensions,
        // so their log lines carry a suffix that the ES 3.2 branch does not ask for.
        EXPECT_TRUE(log.Contains("OpenGL: min max blending supported through extensions"));
        EXPECT_TRUE(
            log.Contains("OpenGL: 1 and 2 channel integer surface formats supported (through extension)"));
    }
    else
    {
        EXPECT_EQ(caps.major, 3);
        EXPECT_EQ(caps.minor, 2);
        EXPECT_TRUE(log.Contains("OpenGL version - detected 3.2"));
        EXPECT_TRUE(log.Contains("OpenGL: min max blending supported"));
        EXPECT_TRUE(log.Contains("OpenGL: 1 and 2 channel integer surface formats supported"));
    }
    EXPECT_TRUE(log.Contains("OpenGL: VBOs supported"));
    // The text stops before the version number, which differs between drivers.
    EXPECT_TRUE(log.Contains("OpenGL GLSL: version string OpenGL ES GLSL ES "));
    EXPECT_GT(caps.maxTextureSize, 0);
}

// Replaces the strings GL reports, runs detection again and checks the parsed version, two
// capability flags and the log. This covers drivers the test machine does not have.
TEST_F(Device, CapabilitiesFromSynthesisedStrings)
{
    struct Case
    {
        const char* version;
        const char* extensions;
        int32_t major, minor;
        bool minMax, rg;
        std::vector<const char*> lines;
        // Texts that must not appear in the log, which catches a feature reported on a near match
        // of its extension name.
        std::vector<const char*> absent;
    };
    // The rows pin down name matching. GL_EXT_blend_minmax_x must not count as
    // GL_EXT_blend_minmax, so a longer name is refused. In
    // "GL_OES_texture_npotGL_EXT_blend_minmax" the second name still counts although no space
    // precedes it, while the first does not, since more letters follow it. An unrecognised version
    // string gives 0.0, yet its extensions are still read.
    const Case cases[] = {
        {"OpenGL ES 2.0 SomeRenderer build 1234.5",
         "GL_EXT_blend_minmax GL_EXT_texture_rg GL_OES_depth24",
         2,
         0,
         true,
         true,
         {"OpenGL version - detected 2.0", "OpenGL: min max blending supported through extensions",
          "OpenGL: 1 and 2 channel integer surface formats supported (through extension)",
          "OpenGL: 24bit depth supported", "OpenGL: Non-power-of-two textures supported"},
         {"packed 24bit"}},
        {"OpenGL ES 2.0 SomeRenderer build 1234.5",
         "GL_EXT_blend_minmax_x GL_EXT_texture_rg_extra",
         2,
         0,
         false,
         false,
         {},
         {"min max blending", "1 and 2 channel"}},
        {"OpenGL ES 2.0 SomeRenderer",
         "GL_OES_texture_npotGL_EXT_blend_minmax",
         2,
         0,
         true,
         false,
         {"OpenGL: min max blending supported through extensions"},
         {"Non-power-of-two textures supported (through extension)"}},
        {"Unknown renderer",
         "GL_EXT_blend_minmax",
         0,
         0,
         true,
         false,
         {"OpenGL version - could not detect"},
         {"VBOs supported", "detected"}},
        {"OpenGL ES 3.1 Something",
         "",
         3,
         1,
         true,
         true,
         {"OpenGL: min max blending supported", "OpenGL: 1 and 2 channel integer surface formats supported"},
         {}},
        {"OpenGL ES 2.0 X",
         "GL_EXT_color_buffer_half_float GL_OES_texture_half_float GL_OES_texture_half_float_linear",
         2,
         0,
         false,
         false,
         {"OpenGL: 4 channel half-float surface formats supported (through extensions)"},
         {"1 and 2 channel half-float"}},
    };
    for (const Case& c : cases)
    {
        // Recorder and log live for one pass of the loop, so the strings and lines of one case
        // cannot satisfy the next.
        host::GLRecorder recorder;
        recorder.SetString(GL_VERSION, c.version);
        recorder.SetString(GL_EXTENSIONS, c.extensions);
        host::LogCollector log;
        GR_OpenGL_DetectCapabilities();
        const GRCapabilities& caps = GR_GetCapabilities();
        SCOPED_TRACE(std::string(c.version) + " / " + c.extensions);
        EXPECT_EQ(caps.major, c.major);
        EXPECT_EQ(caps.minor, c.minor);
        EXPECT_EQ(caps.minMaxBlend, c.minMax);
        EXPECT_EQ(caps.rgSurfaces, c.rg);
        for (const char* line : c.lines)
            EXPECT_TRUE(log.Contains(line)) << line;
        for (const char* text : c.absent)
            EXPECT_FALSE(log.Contains(text)) << text;
    }

    host::GLRecorder recorder;
    // nullopt makes the query return no string. Detection must then fall back to the text "0" and
    // log the failure.
    recorder.SetString(GL_SHADING_LANGUAGE_VERSION, std::nullopt);
    host::LogCollector log;
    GR_OpenGL_DetectCapabilities();
    EXPECT_TRUE(log.Contains("Error finding GLSL version, using 0"));
    EXPECT_EQ(GR_GetCapabilities().glslVersion, "0");
}

TEST_F(Device, TheBackBufferIsClampedToTheDisplay)
{
    // Asks for a 4000 by 4000 back buffer on a 1920 by 1080 display, so both axes have to be cut
    // down.
    StartDevice(1920, 1080, 4000, 4000);
    int32_t w = 0, h = 0;
    GR_D3D_GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);

    host::GLRecorder recorder;
    GR_D3D_SetBackBufferSize(1920, 1080);
    EXPECT_EQ(recorder.Total(), 0u) << "the current size does nothing";
    // The axes are clamped separately: 640 fits and stays, 5000 becomes 1080. The resize must send
    // exactly one Viewport call.
    GR_D3D_SetBackBufferSize(640, 5000);
    GR_D3D_GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(recorder.Count("Viewport"), 1u);
}

TEST_F(Device, BeforeTheDeviceIsReadyNothingCallsGL)
{
    // Shutdown comes before the recorder is made, so GL calls from the teardown are not counted in
    // the total below.
    GR_D3D_Shutdown();
    host::GLRecorder recorder;
    EXPECT_FALSE(Start_Frame());
    EXPECT_FALSE(End_Frame(1));
    GR_D3D_SetViewport(0, 0, 10, 10);
    GR_GL_SetViewport(0, 0, 10, 10);
    GR_GL_SetScissor(0, 0, 10, 10);
    GR_Transform_SetMatrix(MATRIX_VIEW, Matrix_Identity());
    GR_View_Apply2D(0, 0, 100, 100, 0);
    GR_Draw_Clear(0xFF0000FF);
    GR_Draw_ClearDepth(0);
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    // Flushing after a state change must stay silent too, not just the direct drawing calls.
    g_RenderStateManager.FlushAll();
    EXPECT_EQ(recorder.Total(), 0u);
}

TEST_F(Device, ViewportAndScissorAreFlippedForTheBackBuffer)
{
    StartDevice(1920, 1080);
    host::GLRecorder recorder;
    GR_GL_SetViewport(10, 20, 100, 50);
    // GL counts y from the bottom, so the top edge 20 becomes 1080 - 20 - 50 = 1010. The full call
    // list is compared: an extra call or another order fails.
    const std::vector<GLCall> expected = {{"Enable", {Enum(GL_SCISSOR_TEST)}},
                                          {"Viewport", {10, 1010, 100, 50}},
                                          {"Scissor", {10, 1010, 100, 50}}};
    EXPECT_EQ(recorder.Calls(), expected);

    recorder.Clear();
    // With the flip at -1 the y value passes through unchanged, so 20 stays 20 instead of becoming
    // 1010.
    GR_SetRenderTargetFlip(-1);
    GR_GL_SetScissor(10, 20, 100, 50);
    EXPECT_EQ(recorder.CallsOf("Scissor"), (std::vector<GLCall>{{"Scissor", {10, 20, 100, 50}}}));
}

TEST_F(Device, AWholeDisplayClearFillsTheBackBufferWithTheScissorOff)
{
    // A stale scissor must not limit a clear of the whole display.
    GR_GL_SetScissor(0, 0, 10, 10);
    GR_D3D_SetViewport(0, 0, kWidth, kHeight);
    // Setting a viewport can also move the scissor, as the flip test shows for GR_GL_SetViewport,
    // so the small scissor is set again after it.
    GR_GL_SetScissor(0, 0, 10, 10);
    host::GLRecorder recorder;
    GR_Draw_Clear(0xFF00FF00);
    // The order matters: the scissor test goes off before Clear and comes back on after it.
    // Reading the pixels back then proves that the whole display was filled.
    const long at = host::GLCalls_Find(
        recorder.Calls(),
        {{"Disable", {Enum(GL_SCISSOR_TEST)}},
         {"Clear", {Enum(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)}},
         {"Enable", {Enum(GL_SCISSOR_TEST)}}});
    EXPECT_GE(at, 0);
    const host::FrameImage frame = GLTest_ReadBack();
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, kWidth, kHeight, 0xFF00FF00));
}

TEST_F(Device, AClearInASmallerViewportClearsOnlyIt)
{
    // A black background goes down first, so the four strips around the blue rectangle can show
    // any spill. The rectangle ends at x = 40 + 100 = 140 and y = 30 + 50 = 80, where the right
    // and lower strips begin.
    GR_Draw_Clear(0xFF000000);
    GR_D3D_SetViewport(40, 30, 100, 50);
    GR_Draw_Clear(0xFFFF0000);
    const host::FrameImage frame = GLTest_ReadBack();
    GLTest_WritePng(frame);
    EXPECT_TRUE(GLTest_RegionIs(frame, 40, 30, 100, 50, 0xFFFF0000));
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, kWidth, 30, 0xFF000000));
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 80, kWidth, kHeight - 80, 0xFF000000));
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 30, 40, 50, 0xFF000000));
    EXPECT_TRUE(GLTest_RegionIs(frame, 140, 30, kWidth - 140, 50, 0xFF000000));
    // The clear leaves the render states as it found them.
    EXPECT_EQ(g_RenderStateManager.GetRenderState(RS_BLENDENABLE), 1u);
    EXPECT_EQ(g_RenderStateManager.StackDepth(), 0);
}

TEST_F(Device, ClearVariantsSendTheirValues)
{
    struct Case
    {
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*clear)();
        std::vector<GLCall> values;
        // A mask of 0 marks the case that must send no GL call whatever.
        GLbitfield mask;
    };
    // Depth is mapped from -1..1 to 0..1, so 0.0 is sent as 0.5 and -1.0 as 0.0. In 0x00336699 red
    // is the low byte, 0x99, and the alpha of 2.0 is cut to 1.0.
    const Case cases[] = {
        {[] { GR_Draw_ClearDepth(0.0); }, {{"ClearDepthf", {0.5}}}, GL_DEPTH_BUFFER_BIT},
        {[] { GR_Draw_ClearDepth(-1.0); }, {{"ClearDepthf", {0.0}}}, GL_DEPTH_BUFFER_BIT},
        {[] { GR_Draw_ClearStencil(7); }, {{"ClearStencil", {7}}}, GL_STENCIL_BUFFER_BIT},
        {[] { GR_Draw_ClearAlpha(0x00336699, 2.0); },
         {{"ClearColor", {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1.0f}}},
         GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT},
        {[] { GR_Draw_ClearExt(false, 0, false, false, 0, 0); }, {}, 0},
    };
    for (const Case& c : cases)
    {
        // Pending states go out before recording starts; otherwise they could be counted against
        // the case that expects a total of 0.
        g_RenderStateManager.Flush();
        host::GLRecorder recorder;
        c.clear();
        for (const GLCall& value : c.values)
            EXPECT_EQ(recorder.CallsOf(value.name), std::vector<GLCall>{value});
        if (c.mask != 0)
            EXPECT_EQ(recorder.CallsOf("Clear"), (std::vector<GLCall>{{"Clear", {Enum(c.mask)}}}));
        else
            EXPECT_EQ(recorder.Total(), 0u);
    }
}

// The game view presents while the frame-ready flag is set (its own tests show the presentation).
TEST_F(Device, OnlyAPresentedFrameIsReadyToShow)
{
    ASSERT_TRUE(Start_Frame());
    EXPECT_FALSE(g_FrameReady);
    GR_Draw_Clear(0xFF0000FF);
    // Ending a frame with 0 succeeds but leaves the ready flag clear; the second frame ends with 1
    // and sets it.
    ASSERT_TRUE(End_Frame(0));
    EXPECT_FALSE(g_FrameReady);

    ASSERT_TRUE(Start_Frame());
    ASSERT_TRUE(End_Frame(1));
    EXPECT_TRUE(g_FrameReady);
    // The second frame draws nothing, so the red must have survived from the unpresented first
    // one.
    EXPECT_TRUE(GLTest_RegionIs(GLTest_ReadBack(), 0, 0, kWidth, kHeight, 0xFF0000FF));

    // A new layout drops the ready frame.
    RunnerViewController_Layout();
    EXPECT_FALSE(g_FrameReady);
    GR_SetFrameReady(true);
}

TEST_F(Device, ResetRunsAFullClear)
{
    GR_D3D_SetViewport(0, 0, kWidth, kHeight);
    // White is laid down first, so the zero pixels at the end can come from nothing but the reset.
    GR_Draw_Clear(0xFFFFFFFF);
    host::GLRecorder recorder;
    GR_D3D_ResetDevice();
    EXPECT_EQ(recorder.CallsOf("Clear"),
              (std::vector<GLCall>{
                  {"Clear", {Enum(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)}}}));
    EXPECT_TRUE(GLTest_RegionIs(GLTest_ReadBack(), 0, 0, kWidth, kHeight, 0x00000000));
}
