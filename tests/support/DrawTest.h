// Support for drawing tests: a GL fixture that also resets the draw colour, the circle table and
// the batch between cases, a console capture, and helpers that read back what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "GLTest.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Platform/ConsoleOutput.h"
#include "host/Frame.h"

class DrawTest : public GLTest
{
  protected:
    void SetUp() override
    {
        GLTest::SetUp();
        GR_InitCircleTable();
        GR_SetAlpha(1.0);
        GR_SetColour(0);
        GR_SetCornerIdOption(false);
        GR_Batch_Flush();
    }
};

// Textures drawn exactly as stored: blending off, point sampling.
class TextureDrawTest : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
        GR_Texture_SetInterpolation(0);
        GR_Batch_Flush();
    }
};

// The pending vertices of the batch in the 24- or 16-byte layout, in drawing order (a batch drawn
// by index gives each vertex as often as its indices name it).
template <typename Vertex> std::vector<Vertex> DrawTest_Pending()
{
    const Vertex* v = static_cast<const Vertex*>(GR_Batch_GetPendingVertices());
    const uint16_t* indices = GR_Batch_GetPendingIndices();
    if (indices == nullptr) return std::vector<Vertex>(v, v + GR_Batch_GetPendingCount());
    std::vector<Vertex> drawn;
    for (int32_t i = 0; i < GR_Batch_GetPendingCount(); ++i)
        drawn.push_back(v[indices[i]]);
    return drawn;
}

// Flushes and reads the display back.
inline host::FrameImage DrawTest_Frame()
{
    GR_Batch_Flush();
    return GLTest_ReadBack();
}

// Some pixel within `radius` of (x, y) is not `background`.
inline bool DrawTest_AnyLit(const host::FrameImage& frame, int32_t x, int32_t y, int32_t radius,
                            uint32_t background = 0)
{
    for (int32_t dy = -radius; dy <= radius; ++dy)
        for (int32_t dx = -radius; dx <= radius; ++dx)
            if (frame.Pixel(x + dx, y + dy) != background) return true;
    return false;
}
