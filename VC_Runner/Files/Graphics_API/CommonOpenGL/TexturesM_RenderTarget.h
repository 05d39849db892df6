// The render-target stack: entry 0 is the back buffer (the framebuffer given to
// GR_SetDefaultFramebuffer), every push makes a surface texture's framebuffer the target and every
// pop binds the one below. The flip sign of the device follows: 1 over the back buffer, -1 over a
// surface. Framebuffer binds carry their call site, so an invalid name is reported with it.
#pragma once

#include <cstdint>

class CGLTexture;

constexpr int32_t RENDERTARGET_STACK_SIZE = 100;

void InitRenderTargetStack();
// False when all 100 entries are in use.
bool PushRenderTarget();
// Binds `colour` on `stage` (only 0 here) with an optional depth buffer. False for another stage,
// a null texture, or a framebuffer that is not complete ("Framebuffer error: 0x%x\n").
bool SetRenderTarget(int32_t stage, CGLTexture* colour, CGLTexture* depth);
// Pops and binds the target below; false when only the back buffer is on the stack.
bool RestoreRenderTarget();
void BindRenderTargetFramebuffer(uint32_t framebuffer, int32_t width, int32_t height, int32_t format);
int32_t GetRenderTargetFormat();
void BindFramebufferCheckedAt(uint32_t framebuffer, const char* file, int line);
#define BindFramebufferChecked(framebuffer) BindFramebufferCheckedAt((framebuffer), __FILE__, __LINE__)

int32_t RenderTarget_GetTop();
uint32_t RenderTarget_GetCurrentFramebuffer();
int32_t RenderTarget_GetCurrentWidth();
int32_t RenderTarget_GetCurrentHeight();
// The texture is what the top entry draws into (its framebuffer or an extra colour attachment).
bool RenderTarget_IsDrawingInto(const CGLTexture* texture);
