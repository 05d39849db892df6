// The GL host, the call table and its recorder, the PNG writer.
#include <gtest/gtest.h>

#include <filesystem>

#include "GLTest.h"
#include "host/GLHost.h"
#include "host/GLRecorder.h"
#include "host/Png.h"

using host::g_GL;

TEST(GLHost, TheContextIsCurrentWithThePbufferAsFramebufferZero)
{
    ASSERT_TRUE(host::GLHost_IsStarted());
    // Starts at -1 so that a query which writes nothing cannot pass for framebuffer 0.
    GLint bound = -1;
    g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    GLint bits[4] = {};
    g_GL.GetIntegerv(GL_DEPTH_BITS, &bits[0]);
    g_GL.GetIntegerv(GL_STENCIL_BITS, &bits[1]);
    g_GL.GetIntegerv(GL_ALPHA_BITS, &bits[2]);
    EXPECT_GE(bits[0], 24);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);

    EXPECT_EQ(host::GLHost_Width(), GLTest::kDrawableWidth);
    EXPECT_EQ(host::GLHost_Height(), GLTest::kDrawableHeight);
    // The scissor also clips clears, so one left on by another test would keep part of the frame
    // from turning red.
    g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.ClearColor(1, 0, 0, 1);
    g_GL.Clear(GL_COLOR_BUFFER_BIT);
    host::FrameImage frame;
    ASSERT_TRUE(host::GLHost_ReadBackBuffer(&frame));
    EXPECT_EQ(frame.width, GLTest::kDrawableWidth);
    EXPECT_EQ(frame.height, GLTest::kDrawableHeight);
    // Pixels compare as alpha, blue, green, red from the high byte down, so opaque red is
    // 0xFF0000FF.
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, frame.width, frame.height, 0xFF0000FF));
}

TEST(GLHost, ReadBackRowsRunTopDown)
{
    g_GL.Viewport(0, 0, 16, 16);
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.Scissor(0, 0, 16, 16);
    g_GL.ClearColor(0, 0, 0, 1);
    g_GL.Clear(GL_COLOR_BUFFER_BIT);
    // GL row 0 is the bottom row of the picture.
    g_GL.Scissor(0, 0, 16, 4);
    g_GL.ClearColor(0, 1, 0, 1);
    g_GL.Clear(GL_COLOR_BUFFER_BIT);
    g_GL.Disable(GL_SCISSOR_TEST);
    host::FrameImage frame;
    ASSERT_TRUE(host::GLHost_ReadPixels(0, 0, 16, 16, &frame));
    // The green strip covers GL rows 0 to 3. In a top-down picture 16 rows high they become rows
    // 12 to 15, so the region starts at 16 - 4 = 12.
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 12, 16, 4, 0xFF00FF00));
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, 16, 12, 0xFF000000));
}

TEST(GLRecorder, LogsForwardsAndAnswersStrings)
{
    // Kept from before the recorder exists, to compare the pointer once it is gone.
    const GLubyte* driverVersion = g_GL.GetString(GL_VERSION);
    {
        // Lives in its own block because its destruction is what puts the real call table back.
        host::GLRecorder recorder;
        recorder.SetString(GL_VERSION, "OpenGL ES 2.0 Test");
        // An empty optional makes the query answer null, unlike a name that was not set, such as
        // the vendor below, which goes to the driver.
        recorder.SetString(GL_SHADING_LANGUAGE_VERSION, std::nullopt);
        EXPECT_STREQ(reinterpret_cast<const char*>(g_GL.GetString(GL_VERSION)), "OpenGL ES 2.0 Test");
        EXPECT_EQ(g_GL.GetString(GL_SHADING_LANGUAGE_VERSION), nullptr);
        // The call through the real table bypasses the recorder, so this line adds one GetString
        // to the log, not two.
        EXPECT_EQ(g_GL.GetString(GL_VENDOR), host::GLRecorder::Current()->Real().GetString(GL_VENDOR));
        g_GL.ClearDepthf(0.25f);
        GLint value = 0;
        g_GL.ClearStencil(3);
        g_GL.GetIntegerv(GL_STENCIL_CLEAR_VALUE, &value);
        EXPECT_EQ(value, 3) << "forwarded to the driver";
        EXPECT_EQ(recorder.Count("GetString"), 3u);
        // 0.25 is exact in binary, so the logged argument can be compared without a tolerance.
        EXPECT_EQ(recorder.CallsOf("ClearDepthf"), (std::vector<host::GLCall>{{"ClearDepthf", {0.25}}}));
        // Three GetString calls plus ClearDepthf, ClearStencil and GetIntegerv make six.
        EXPECT_EQ(recorder.Total(), 6u);
    }
    EXPECT_EQ(g_GL.GetString(GL_VERSION), driverVersion) << "the real table is back";
}

TEST(Png, WritesAndReadsRGBA)
{
    host::FrameImage frame;
    frame.Resize(3, 2);
    // 3 x 2 pixels of 4 bytes give 24 values from 0 to 230, so none wraps and all differ. Alpha
    // varies as well, so swapped channels, swapped rows or altered alpha would show.
    for (size_t i = 0; i < frame.rgba.size(); ++i)
        frame.rgba[i] = static_cast<uint8_t>(i * 10);
    const std::string path = GLTest_OutputFolder() + "/png-roundtrip.png";
    // The folder has to exist first: the write into a missing folder further down is expected to
    // fail, not to create it.
    std::filesystem::create_directories(GLTest_OutputFolder());
    std::string error;
    ASSERT_TRUE(host::Png_Write(path, frame, &error)) << error;
    host::FrameImage read;
    ASSERT_TRUE(host::Png_Read(path, &read, &error)) << error;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.rgba, frame.rgba);
    // A path that cannot be written or read has to come back as false.
    EXPECT_FALSE(host::Png_Write(GLTest_OutputFolder() + "/no/such/folder/x.png", frame, &error));
    EXPECT_FALSE(host::Png_Read(path + ".missing", &read, &error));
}
