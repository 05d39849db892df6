// GL test support: one EGL context per test binary (a GoogleTest global environment that fails the
// run when EGL cannot start), a fixture that starts the graphics device on a drawable of a given
// size and resets the graphics state between cases, and a read-back helper whose pixel checks write
// the frame as a PNG into the build folder when they fail.
//
// Include this header in a GL test file (name it *_gl_test.cpp, label "gl"): including it registers
// the environment.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/Frame.h"

class GLTestEnvironment : public testing::Environment
{
  public:
    void SetUp() override;
    void TearDown() override;
};

inline testing::Environment* const g_GLTestEnvironment =
    testing::AddGlobalTestEnvironment(new GLTestEnvironment);

// A GL enum as the number a script passes for it.
inline double Enum(uint32_t e)
{
    return static_cast<double>(e);
}

// Starts the device on a fresh state for every case; tears it down afterwards.
class GLTest : public testing::Test
{
  public:
    static constexpr int32_t kWidth = 320;
    static constexpr int32_t kHeight = 180;
    // The drawable every case shares; a case's display is its bottom-left corner (where the
    // flipped back-buffer rows of a smaller display land), so no case recreates the drawable.
    static constexpr int32_t kDrawableWidth = 1920;
    static constexpr int32_t kDrawableHeight = 1080;

  protected:
    void SetUp() override { StartDevice(kWidth, kHeight); }
    void TearDown() override;
    // A display of `width` × `height` (at most the drawable's), then GR_D3D_Init with the back
    // buffer asked for (0: the display size).
    void StartDevice(int32_t width, int32_t height, int32_t backWidth = 0, int32_t backHeight = 0,
                     uint32_t options = 0);
};

// The display's part of the back buffer, rows top-down.
host::FrameImage GLTest_ReadBack();
// The folder under the build folder where GL tests write their PNGs.
std::string GLTest_OutputFolder();
// Writes `frame` as "<output folder>/<test suite>.<test name>[-<tag>].png"; returns the path.
std::string GLTest_WritePng(const host::FrameImage& frame, const std::string& tag = "");

// Every pixel of the rectangle equals `colour` (red in the low byte, alpha in the top byte). On a
// mismatch the frame is written as a PNG and the first differing pixel reported.
testing::AssertionResult GLTest_RegionIs(const host::FrameImage& frame, int32_t x, int32_t y, int32_t w,
                                         int32_t h, uint32_t colour);
