/*
 * Keeps a stack of render targets and makes the GL framebuffer binds that go with it. A caller
 * pushes an entry, sets a surface texture on it, draws and restores; the push itself binds
 * nothing, so a set without a push overwrites the entry already on top. The current target is also
 * mirrored beside the stack, and binding and restoring update both. Queued geometry is flushed
 * before a switch, because it belongs to the target it was queued for.
 */
#include "Graphics_API/CommonOpenGL/TexturesM_RenderTarget.h"

#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/ConsoleOutput.h"
#include "host/GLTable.h"

using host::g_GL;

namespace
{
struct RenderTargetEntry
{
    uint32_t framebuffer = 0;
    // GL texture names by colour attachment, 0 for none; the detach and the drawing-into test both
    // rely on that 0.
    uint32_t attachments[4] = {0, 0, 0, 0};
    int32_t formats[4] = {6, 6, 6, 6};
    int32_t width = -1;
    int32_t height = -1;
};

struct RenderTargetState
{
    RenderTargetEntry entries[RENDERTARGET_STACK_SIZE];
    int32_t top = 0;
    bool initialised = false;
    uint32_t framebuffer = 0;
    int32_t format = 6;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t depthTexture = 0;
    int32_t attachmentCount = 1;
};
RenderTargetState g_renderTargets;

void RenderTargetEnsureInitialised()
{
    RenderTargetState& s = g_renderTargets;
    if (s.initialised) return;
    s.top = 0;
    s.entries[0] = RenderTargetEntry{};
    s.entries[0].framebuffer = GR_GetDefaultFramebuffer();
    GR_D3D_GetBackBufferSize(&s.entries[0].width, &s.entries[0].height);
    s.framebuffer = s.entries[0].framebuffer;
    s.format = 6;
    s.width = s.entries[0].width;
    s.height = s.entries[0].height;
    s.attachmentCount = 1;
    s.initialised = true;
}

// Works on whatever framebuffer GL has bound, so it must run before the next bind. Attachment 0 is
// left alone: it is the surface's own colour texture and stays with its framebuffer.
void RenderTargetDetachExtras(const RenderTargetEntry& entry)
{
    for (int32_t i = 1; i < g_renderTargets.attachmentCount && i < 4; ++i)
        if (entry.attachments[i] != 0)
            g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), GL_TEXTURE_2D,
                                      0, 0);
}
} // namespace

void InitRenderTargetStack()
{
    g_renderTargets = RenderTargetState{};
    RenderTargetEnsureInitialised();
}

bool PushRenderTarget()
{
    RenderTargetEnsureInitialised();
    RenderTargetState& s = g_renderTargets;
    // The back buffer takes entry 0, so 99 pushes succeed and the next is refused with the stack
    // unchanged.
    if (s.top >= RENDERTARGET_STACK_SIZE - 1) return false;
    ++s.top;
    s.entries[s.top] = RenderTargetEntry{};
    return true;
}

bool SetRenderTarget(int32_t stage, CGLTexture* colour, CGLTexture* depth)
{
    GR_Batch_Flush();
    RenderTargetEnsureInitialised();
    RenderTargetState& s = g_renderTargets;
    // Without a separate depth texture, stage 0 looks for the depth buffer on the colour texture
    // itself.
    CGLTexture* depthSource = depth != nullptr ? depth : (stage == 0 ? colour : nullptr);
    if (stage < 0 || stage >= s.attachmentCount || colour == nullptr) return false;
    // The surface may have lost its GL side since it was last used; it is created again here,
    // because the attachments below need a live name.
    if (!colour->HasGLTexture())
    {
        ReleaseTextureGL(colour);
        UploadTexture(colour, true, -1, nullptr, 0, 0);
    }
    RenderTargetEntry& entry = s.entries[s.top];
    if (stage > 0)
    {
        if (entry.framebuffer != 0)
        {
            g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(stage), GL_TEXTURE_2D,
                                      colour->glName, 0);
            entry.attachments[stage] = colour->glName;
            entry.formats[stage] = colour->format;
        }
    }
    else
    {
        // 0 is refused as well as "no name", since binding 0 would select GL's default framebuffer
        // instead of a surface.
        if (colour->framebuffer != 0 && colour->framebuffer != TEXTURE_NO_NAME)
        {
            BindRenderTargetFramebuffer(colour->framebuffer, colour->width, colour->height, colour->format);
            entry.attachments[0] = colour->glName;
            GR_SetRenderTargetFlip(-1);
        }
        if (depthSource != nullptr && (depthSource->flags & TEXTURE_FLAG_DEPTH) != 0)
        {
            const bool packed = GR_GetCapabilities().packedDepthStencil;
            if (depthSource->HasGLTexture() && depthSource->glName != 0)
            {
                // OpenGL ES 2 has no combined attachment point: a packed texture goes on both.
                g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthSource->glName, 0);
                if (packed)
                    g_GL.FramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                              depthSource->glName, 0);
                s.depthTexture = depthSource->glName;
            }
            else if (depthSource->depthRenderbuffer != TEXTURE_NO_NAME)
                g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                             depthSource->depthRenderbuffer);
            if (depthSource->stencilRenderbuffer != TEXTURE_NO_NAME)
                g_GL.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                             depthSource->stencilRenderbuffer);
        }
    }
    // Asked last, because each attachment made above can change the answer. On failure the entry
    // and the bind stay as they are, so a caller that pushed still has to restore.
    const GLenum status = g_GL.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        // Drawing on would go nowhere while the caller believed the surface bound: report it.
        g_ConsoleOutput.Output("Framebuffer error: 0x%x\n", status);
        return false;
    }
    return true;
}

bool RestoreRenderTarget()
{
    GR_Batch_Flush();
    RenderTargetState& s = g_renderTargets;
    if (!s.initialised)
    {
        RenderTargetEnsureInitialised();
        return false;
    }
    if (s.top == 0) return false;
    RenderTargetDetachExtras(s.entries[s.top]);
    // The default framebuffer can be replaced while surfaces are on the stack, so its name is
    // fetched again rather than taken from the time of set-up.
    if (s.top == 1) s.entries[0].framebuffer = GR_GetDefaultFramebuffer();
    const RenderTargetEntry& below = s.entries[s.top - 1];
    BindFramebufferChecked(below.framebuffer);
    s.framebuffer = below.framebuffer;
    s.format = below.formats[0];
    s.width = below.width;
    s.height = below.height;
    --s.top;
    if (s.top == 0) GR_SetRenderTargetFlip(1);
    return true;
}

// Records the target in the top entry and in the mirror, replacing what the entry held. It pushes
// nothing and leaves the flip sign to the caller.
void BindRenderTargetFramebuffer(uint32_t framebuffer, int32_t width, int32_t height, int32_t format)
{
    RenderTargetEnsureInitialised();
    RenderTargetState& s = g_renderTargets;
    RenderTargetEntry& entry = s.entries[s.top];
    RenderTargetDetachExtras(entry);
    BindFramebufferChecked(framebuffer);
    entry.framebuffer = framebuffer;
    entry.width = width;
    entry.height = height;
    entry.formats[0] = format;
    s.framebuffer = framebuffer;
    s.width = width;
    s.height = height;
    s.format = format;
}

int32_t GetRenderTargetFormat()
{
    // Reads the top entry, not the mirror: between a push and its set this gives the new entry's
    // default 6, while the mirror still describes the target below.
    RenderTargetEnsureInitialised();
    return g_renderTargets.entries[g_renderTargets.top].formats[0];
}

void BindFramebufferCheckedAt(uint32_t framebuffer, const char* file, int line)
{
    if (framebuffer == TEXTURE_NO_NAME) g_ConsoleOutput.Output("File: %s\n, Line: %d\n\n", file, line);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

int32_t RenderTarget_GetTop()
{
    return g_renderTargets.initialised ? g_renderTargets.top : 0;
}

uint32_t RenderTarget_GetCurrentFramebuffer()
{
    return g_renderTargets.initialised ? g_renderTargets.framebuffer : GR_GetDefaultFramebuffer();
}

int32_t RenderTarget_GetCurrentWidth()
{
    return g_renderTargets.width;
}

int32_t RenderTarget_GetCurrentHeight()
{
    return g_renderTargets.height;
}

// Compares GL names, not texture pointers. With only the back buffer on the stack the answer is
// false for every texture.
bool RenderTarget_IsDrawingInto(const CGLTexture* texture)
{
    const RenderTargetState& s = g_renderTargets;
    if (!s.initialised || s.top <= 0 || texture == nullptr) return false;
    const RenderTargetEntry& entry = s.entries[s.top];
    if (texture->framebuffer != TEXTURE_NO_NAME && entry.framebuffer == texture->framebuffer) return true;
    for (int32_t i = 1; i < 4; ++i)
        if (entry.attachments[i] != 0 && entry.attachments[i] == texture->glName) return true;
    return false;
}
