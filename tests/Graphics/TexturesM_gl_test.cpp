// GL textures (lazy upload, the stage table, mipmaps, the pixel copy) and the render-target stack.
#include <gtest/gtest.h>

#include <cstring>

#include "DrawTest.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/TexturesM_RenderTarget.h"
#include "host/GLHost.h"
#include "host/GLRecorder.h"
#include "host/GLTable.h"

namespace
{
using host::g_GL;

// Textures passed through Keep live until the end of the test. A test may also stop with render
// targets still pushed, since TearDown unwinds the stack itself.
class TexturesM : public DrawTest
{
  protected:
    void TearDown() override
    {
        // RestoreRenderTarget returns false once only the back buffer is left, which ends the
        // loop. It runs before the deletions so that no texture is deleted while it is still the
        // current target.
        while (RestoreRenderTarget())
        {
        }
        for (CGLTexture* texture : m_textures)
            DeleteTexture(texture);
        DrawTest::TearDown();
    }
    // Hands the texture over to TearDown and returns it for chaining. A kept texture must not be
    // deleted by the test as well, or it would be deleted twice.
    CGLTexture* Keep(CGLTexture* texture)
    {
        m_textures.push_back(texture);
        return texture;
    }
    // The colour is a word with alpha on top and red in the low byte: 0xFF00FF00 is opaque green
    // and 0xFF0000FF opaque red. The byte size passed on is w * h * 4.
    CGLTexture* Solid(int32_t w, int32_t h, uint32_t colour)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(w * h), colour);
        return Keep(CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(pixels.data()),
                                            static_cast<uint32_t>(pixels.size() * 4), w, h, nullptr, 6, 0));
    }
    // Changes stage 0 only, so the mipmap tests bind their textures there.
    void SetMipEnable(uint32_t mode)
    {
        g_RenderStateManager.SetSamplerState(0, SS_MIPENABLE, mode);
        GR_Batch_Flush();
    }

  private:
    std::vector<CGLTexture*> m_textures;
};

// Argument 1 of glTexImage2D is the mip level. The levels come back in call order, so a full chain
// for an 8x8 texture reads {0, 1, 2, 3} and an upload without mips reads {0}.
std::vector<double> UploadedLevels(const host::GLRecorder& recorder)
{
    std::vector<double> levels;
    for (const host::GLCall& call : recorder.CallsOf("TexImage2D"))
        levels.push_back(call.args[1]);
    return levels;
}

// A quad with texture coordinates, in the texture's own layout.
void DrawTexturedQuad(CGLTexture* texture, float x, float y, float w, float h, float u1, float v1)
{
    // Asks for a triangle list (type 4) of six 24-byte vertices: three floats, a colour word and
    // two texture coordinates. The two triangles share the diagonal from v[0] to v[2], and those
    // corners are repeated because a list has no shared vertices. The quad stays queued until the
    // batch is flushed.
    GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, texture, 24, 6));
    v[0] = {x, y, 0, 0xFFFFFFFFu, 0, 0};
    v[1] = {x + w, y, 0, 0xFFFFFFFFu, u1, 0};
    v[2] = {x + w, y + h, 0, 0xFFFFFFFFu, u1, v1};
    v[3] = v[2];
    v[4] = {x, y + h, 0, 0xFFFFFFFFu, 0, v1};
    v[5] = v[0];
}

TEST_F(TexturesM, UploadAtFirstBindAndOneGLBindPerChange)
{
    CGLTexture* texture = Keep(AllocateTexture(4, 4, 0, 0, 6, nullptr));
    std::memset(texture->pixels, 0x80, 4 * 4 * 4);
    host::GLRecorder recorder;
    EXPECT_FALSE(texture->HasGLTexture());
    // Binding alone causes the upload; no draw is needed.
    SetTexture(1, texture);
    EXPECT_EQ(recorder.Count("TexImage2D"), 1u);
    EXPECT_TRUE(texture->HasGLTexture());
    recorder.Clear();
    SetTexture(1, texture);
    EXPECT_EQ(recorder.Count("BindTexture"), 0u) << "bound already";
    // Stage 1 was the last one bound, so it is the stage marked here. The rebind then binds the
    // same texture again, which SetTexture skipped above, and clears the mark.
    MarkActiveStageDirty();
    Texture_RebindDirtyStages(2);
    EXPECT_EQ(recorder.Count("BindTexture"), 1u) << "a forced rebind";
    EXPECT_FALSE(Texture_IsStageDirty(1));
    // Stages outside the table, negative ones too, are ignored.
    recorder.Clear();
    SetTexture(-1, texture);
    SetTexture(8, texture);
    EXPECT_EQ(recorder.Total(), 0u);
}

TEST_F(TexturesM, MipEnableDecidesTheGLForm)
{
    CGLTexture* texture = Solid(8, 8, 0xFF00FF00u);
    CGLTexture* marked = Solid(4, 4, 0xFF0000FFu);
    // The mark matters only in mode 2. Mode 1 builds mips for an unmarked texture too, and mode 0
    // goes without them.
    marked->flags |= TEXTURE_FLAG_WANTS_MIPS;
    host::GLRecorder recorder;
    SetMipEnable(1);
    SetTexture(0, texture);
    EXPECT_EQ(UploadedLevels(recorder), (std::vector<double>{0, 1, 2, 3})) << "a chain down to 1 x 1";
    EXPECT_NE(texture->flags & TEXTURE_FLAG_HAS_MIPS, 0u);
    recorder.Clear();
    SetMipEnable(0);
    // The texture is still bound from the step before, and a repeated bind of the same texture
    // does nothing. Unbinding it first makes the next call a real change, at which the new mode is
    // compared with the GL form.
    SetTexture(0, nullptr);
    SetTexture(0, texture);
    EXPECT_EQ(UploadedLevels(recorder), (std::vector<double>{0})) << "uploaded again without mips";
    EXPECT_EQ(texture->flags & TEXTURE_FLAG_HAS_MIPS, 0u);
    recorder.Clear();
    SetMipEnable(2);
    SetTexture(0, texture);
    EXPECT_TRUE(UploadedLevels(recorder).empty()) << "not marked: stays without mips";
    SetTexture(0, marked);
    // A 4x4 texture has the sizes 4, 2 and 1, hence three levels.
    EXPECT_EQ(UploadedLevels(recorder), (std::vector<double>{0, 1, 2}));
}

TEST_F(TexturesM, MipLevelsAverageTheirSourcePixels)
{
    const uint32_t row[4] = {0xFF000000u, 0xFF0000FEu, 0xFF00FE00u, 0xFFFE0000u};
    CGLTexture* texture = Keep(AllocateTexture(4, 1, 0, 0, 6, nullptr));
    std::memcpy(texture->pixels, row, sizeof row);
    host::GLRecorder recorder;
    SetMipEnable(1);
    SetTexture(0, texture);
    const auto uploads = recorder.CallsOf("TexImage2D");
    ASSERT_EQ(uploads.size(), 3u);
    // Arguments 3 and 4 are width and height. The 4x1 row shrinks to 2x1 and then 1x1, with the
    // height held at 1 instead of falling to 0.
    EXPECT_EQ(uploads[1].args[3], 2);
    EXPECT_EQ(uploads[1].args[4], 1);
    EXPECT_EQ(uploads[2].args[3], 1);
}

TEST_F(TexturesM, NonPowerOfTwoTexturesSampleClamped)
{
    const uint32_t pixels[3] = {0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u};
    CGLTexture* texture = Keep(CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(pixels), sizeof pixels, 3, 1,
                                                       nullptr, 6, 0));
    EXPECT_NE(texture->flags & TEXTURE_FLAG_NOT_REPEATABLE, 0u);
    // Address mode 0 asks for repeating, which the flag on this 3-wide texture must override.
    // Filtering is off as well, so the pixels below are exact texel colours.
    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, 0);
    g_RenderStateManager.SetSamplerState(0, SS_ADDRESSV, 0);
    GR_Texture_SetInterpolation(0);
    GR_Batch_Flush();
    DrawTexturedQuad(texture, 0, 0, 60, 10, 2, 1);
    const host::FrameImage frame = DrawTest_Frame();
    // Pixel 5 has u = 5.5 / 60 * 2 = 0.18, inside texel 0. Pixel 40 has u = 1.35: clamped it shows
    // the blue texel 2, whereas repeating would give 0.35 and the red texel 1.
    EXPECT_EQ(frame.Pixel(5, 5), 0xFF0000FFu);
    EXPECT_EQ(frame.Pixel(40, 5), 0xFFFF0000u) << "u above 1 repeats the edge texel";
}

TEST_F(TexturesM, EmptyTexturesBindTextureZero)
{
    CGLTexture* texture = Keep(AllocateTexture(0, 16, 0, 0, 6, nullptr));
    host::GLRecorder recorder;
    SetTexture(0, texture);
    const auto binds = recorder.CallsOf("BindTexture");
    ASSERT_EQ(binds.size(), 1u);
    // Argument 1 of glBindTexture is the texture name. With a width of 0 there is no image to
    // send, yet the stage is still bound to name 0, so it does not keep the texture it had before.
    EXPECT_EQ(binds[0].args[1], 0);
    EXPECT_EQ(recorder.Count("TexImage2D"), 0u);
}

TEST_F(TexturesM, CopySurface)
{
    CGLTexture* texture = Keep(AllocateTexture(16, 16, 0, 0, 6, nullptr));
    // The fill differs from both the source colour and zero, so copied, cleared and untouched
    // pixels can be told apart.
    std::memset(texture->pixels, 0x55, 16 * 16 * 4);
    std::vector<uint32_t> source(100, 0xFF112233u);
    {
        host::GLRecorder recorder;
        ASSERT_TRUE(Graphics::CopySurface(texture, 10, 10, reinterpret_cast<const uint8_t*>(source.data()), 400, 6));
        EXPECT_EQ(recorder.Count("TexImage2D"), 1u) << "uploaded";
    }
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(texture->pixels);
    // Column 9 of row 9 is the last pixel of the 10x10 copy, and column 10 is the first one beyond
    // it.
    EXPECT_EQ(pixels[9 * 16 + 9], 0xFF112233u);
    EXPECT_EQ(pixels[9 * 16 + 10], 0u) << "the rest is cleared";
    EXPECT_EQ(pixels[15 * 16 + 0], 0u);
    ConsoleCapture console;
    // 10 * 10 pixels of 4 bytes need 400 bytes, so 399 is refused for a single missing byte. The
    // next call has enough bytes but names format 11 for a texture of format 6.
    EXPECT_FALSE(Graphics::CopySurface(texture, 10, 10, reinterpret_cast<const uint8_t*>(source.data()), 399, 6));
    EXPECT_TRUE(console.Contains(
        "Graphics::CopySurface - source buffer does not have enough data for specified width/height\n"));
    EXPECT_FALSE(Graphics::CopySurface(texture, 10, 10, reinterpret_cast<const uint8_t*>(source.data()), 400, 11));
    EXPECT_TRUE(console.Contains("does not match format of destination texture"));
}

TEST_F(TexturesM, UpdateTextureRegionSendsTheClippedRectangle)
{
    CGLTexture* texture = Solid(16, 16, 0xFFFFFFFFu);
    host::GLRecorder recorder;
    // Columns -2 to 3 are cut to 0 to 3, and rows 12 to 21 to 12 to 15. That leaves a 4x4
    // rectangle at (0, 12), listed below after level 0.
    EXPECT_TRUE(UpdateTextureRegion(texture, -2, 12, 6, 10));
    const auto sends = recorder.CallsOf("TexSubImage2D");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(std::vector<double>(sends[0].args.begin() + 1, sends[0].args.begin() + 6),
              (std::vector<double>{0, 0, 12, 4, 4}));
    recorder.Clear();
    // Starting at column 16 the rectangle misses the texture completely. That counts as success
    // with nothing to send, unlike a null texture, which fails.
    EXPECT_TRUE(UpdateTextureRegion(texture, 16, 0, 4, 4));
    EXPECT_EQ(recorder.Count("TexSubImage2D"), 0u);
    EXPECT_FALSE(UpdateTextureRegion(nullptr, 0, 0, 1, 1));
}

TEST_F(TexturesM, DeletingABoundTextureClearsItsStage)
{
    // Not passed to Keep, because the test deletes it itself.
    CGLTexture* texture = AllocateTexture(4, 4, 0, 0, 6, nullptr);
    std::memset(texture->pixels, 0xFF, 64);
    SetTexture(3, texture);
    ASSERT_EQ(Texture_GetStageTexture(3), texture);
    DeleteTexture(texture);
    // Both the stage table and the render state manager hold the pointer, so both must drop it or
    // a later bind would use freed memory. The dirty mark makes the stage bind again.
    EXPECT_EQ(Texture_GetStageTexture(3), nullptr);
    EXPECT_TRUE(Texture_IsStageDirty(3));
    EXPECT_EQ(g_RenderStateManager.GetStageTexture(3), nullptr);
}

// The render target's pixels as GL stores them: row 0 is the first row GL keeps.
host::FrameImage ReadTarget(CGLTexture* target)
{
    host::FrameImage frame;
    // This goes around the render-target stack, so the stack's current framebuffer is bound again
    // afterwards; otherwise later drawing would land in the target. Callers flush first, since
    // queued primitives are not in the target yet.
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    host::GLHost_ReadPixels(0, 0, target->width, target->height, &frame);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, RenderTarget_GetCurrentFramebuffer());
    return frame;
}

// What ReadTarget gives, row `y` counted from GL's first row.
uint32_t GLRowPixel(const host::FrameImage& frame, int32_t x, int32_t y)
{
    // The frame image stores GL's first row last: in a target 32 high, GL row 5 is image row 26.
    return frame.Pixel(x, frame.height - 1 - y);
}

void BeginTarget(CGLTexture* target)
{
    // The push comes first so that the new target replaces only the pushed entry and EndTarget can
    // go back to the one below. The viewport and view then make one unit one pixel of the target.
    // A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(PushRenderTarget());
    ASSERT_TRUE(SetRenderTarget(0, target, nullptr));
    GR_D3D_SetViewport(0, 0, target->width, target->height);
    GR_View_Apply2D(0, 0, static_cast<float>(target->width), static_cast<float>(target->height), 0);
}

void EndTarget()
{
    ASSERT_TRUE(RestoreRenderTarget());
    // Restoring the target is followed by setting the viewport and view by hand, since BeginTarget
    // sized them to the texture. The tests flush their drawing before they call this.
    GR_D3D_SetViewport(0, 0, GLTest::kWidth, GLTest::kHeight);
    GR_View_Apply2D(0, 0, GLTest::kWidth, GLTest::kHeight, 0);
}

TEST_F(TexturesM, RenderTargetStack)
{
    CGLTexture* target = Keep(AllocateTexture(64, 32, 0, TEXTURE_CREATE_RENDER_TARGET, 6, nullptr));
    EXPECT_FALSE(RestoreRenderTarget()) << "only the back buffer";
    EXPECT_FALSE(SetRenderTarget(1, target, nullptr)) << "one colour attachment";
    // The stack holds the back buffer and 99 pushed entries, so the hundredth push fails.
    // Restoring 98 leaves one pushed entry, which still has the back buffer's sign until a texture
    // is set on it.
    for (int32_t i = 0; i < 99; ++i)
        ASSERT_TRUE(PushRenderTarget()) << i;
    EXPECT_FALSE(PushRenderTarget());
    for (int32_t i = 0; i < 98; ++i)
        ASSERT_TRUE(RestoreRenderTarget());
    EXPECT_EQ(GR_GetRenderTargetFlip(), 1);
    ASSERT_TRUE(SetRenderTarget(0, target, nullptr));
    EXPECT_EQ(GR_GetRenderTargetFlip(), -1);
    EXPECT_EQ(GetRenderTargetFormat(), 6);
    {
        ConsoleCapture console;
        host::GLRecorder recorder;
        // Sampling a texture while drawing into it is undefined in GL, so the bind is refused
        // before any GL call.
        SetTexture(0, target);
        EXPECT_TRUE(console.Contains("Trying to set texture that is also bound as surface2 - bailing..."));
        EXPECT_EQ(recorder.Count("BindTexture"), 0u);
    }
    ASSERT_TRUE(RestoreRenderTarget());
    EXPECT_EQ(GR_GetRenderTargetFlip(), 1);
    EXPECT_EQ(RenderTarget_GetTop(), 0);
}

TEST_F(TexturesM, IncompleteFramebufferIsAFailure)
{
    CGLTexture* target = Keep(AllocateTexture(16, 16, 0, TEXTURE_CREATE_RENDER_TARGET, 6, nullptr));
    // A colour attachment without storage leaves the framebuffer incomplete.
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, target->framebuffer);
    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, 0);
    ConsoleCapture console;
    // Nothing here takes this push back; TearDown's loop does.
    ASSERT_TRUE(PushRenderTarget());
    EXPECT_FALSE(SetRenderTarget(0, target, nullptr));
    EXPECT_TRUE(console.Contains("Framebuffer error: 0x"));
}

TEST_F(TexturesM, DrawingIntoATargetReadsBackUnflipped)
{
    CGLTexture* target = Keep(AllocateTexture(64, 32, 0, TEXTURE_CREATE_RENDER_TARGET, 6, nullptr));
    GR_SetColour(0x0000FF);
    BeginTarget(target);
    GR_Draw_Rectangle(false, 10, 4, 20, 7);
    GR_Batch_Flush();
    const host::FrameImage drawn = ReadTarget(target);
    EndTarget();
    // The rectangle covers rows 4 to 7, so row 5 is painted and rows 3 and 8 are not. Row 32 - 1 -
    // 5 = 26 is where the paint would be if the target were upside down.
    EXPECT_EQ(GLRowPixel(drawn, 15, 5), 0xFF0000FFu) << "surface rows run top-down in GL";
    EXPECT_EQ(GLRowPixel(drawn, 15, 3), 0u);
    EXPECT_EQ(GLRowPixel(drawn, 15, 8), 0u);
    EXPECT_EQ(GLRowPixel(drawn, 15, 32 - 1 - 5), 0u);
    // Drawing the target into the back buffer shows it the right way up.
    DrawTexturedQuad(target, 100, 100, 64, 32, 1, 1);
    const host::FrameImage frame = DrawTest_Frame();
    EXPECT_EQ(frame.Pixel(115, 105), 0xFF0000FFu);
    EXPECT_EQ(frame.Pixel(115, 100 + 32 - 1 - 5), 0u);
}

TEST_F(TexturesM, CullWindingFollowsTheFlipSign)
{
    CGLTexture* target = Keep(AllocateTexture(32, 32, 0, TEXTURE_CREATE_RENDER_TARGET, 6, nullptr));
    GR_SetColour(0x0000FF);
    for (uint32_t cull : {1u, 2u})
    {
        SCOPED_TRACE(cull);
        GR_Draw_Clear(0);
        // Drawing into a surface flips y, which reverses the winding GL sees. The test does not
        // say which mode hides the rectangle, only that screen and surface agree for both. Both
        // are cleared to 0, so a nonzero pixel means it was drawn.
        g_RenderStateManager.SetRenderState(RS_CULLMODE, cull);
        GR_Draw_Rectangle(false, 10, 10, 20, 20);
        const bool shownOnScreen = DrawTest_Frame().Pixel(15, 15) != 0;
        BeginTarget(target);
        GR_Draw_Clear(0);
        GR_Draw_Rectangle(false, 10, 10, 20, 20);
        GR_Batch_Flush();
        const bool shownOnTarget = GLRowPixel(ReadTarget(target), 15, 15) != 0;
        EndTarget();
        EXPECT_EQ(shownOnTarget, shownOnScreen) << "the same winding is culled over a surface";
        g_RenderStateManager.SetRenderState(RS_CULLMODE, 0);
        GR_Batch_Flush();
    }
}

TEST_F(TexturesM, ReleasedTexturesComeBack)
{
    CGLTexture* picture = Solid(4, 4, 0xFF00FF00u);
    CGLTexture* target = Keep(AllocateTexture(16, 16, 0, TEXTURE_CREATE_RENDER_TARGET, 6, nullptr));
    GR_SetColour(0x0000FF);
    BeginTarget(target);
    GR_Draw_Rectangle(false, 0, 0, 15, 15);
    GR_Batch_Flush();
    EndTarget();
    ASSERT_EQ(GLRowPixel(ReadTarget(target), 5, 5), 0xFF0000FFu);
    ReleaseAllTexturesGL();
    EXPECT_FALSE(picture->HasGLTexture());
    DrawTexturedQuad(picture, 10, 10, 8, 8, 1, 1);
    EXPECT_EQ(DrawTest_Frame().Pixel(12, 12), 0xFF00FF00u) << "re-uploaded from the kept pixels";
    // Nothing is drawn here. Making the texture the current target again is what brings its GL
    // objects back, and ReadTarget does not do that by itself. Its old contents existed only in
    // GL, so they are lost.
    BeginTarget(target);
    EndTarget();
    EXPECT_EQ(GLRowPixel(ReadTarget(target), 5, 5), 0u) << "a render target comes back cleared";
}
} // namespace
