// Surfaces: offscreen textures that can be drawn into and drawn like images. Surface records and
// their ids (from a counter that only grows), creation, resizing and freeing, the surface target
// stack that surface_set_target pushes and surface_reset_target pops (with the viewport, camera
// and matrices saved around each target), the draw cores and the copy of a rectangle into a bitmap.
// A surface also knows when it holds nothing but the one colour a clear left in it; a draw of it
// that would only give that colour clears the pixels it covers instead of sampling the texture.
// Main thread only, inside the frame with the GL context current.
#pragma once

#include <cstdint>

class TBitmap;

struct CSurface
{
    int32_t id = -1;
    int32_t colourPage = -1;
    int32_t depthPage = -1;
    int32_t width = 0;
    int32_t height = 0;
    // While clearHeld, every texel of the colour texture is clearColour (ABGR): a clear of the whole
    // texture left it so. Any draw while the surface is a target drops it, and so does any change
    // of the texture's pixelWrites from clearWrites, the count at the clear.
    bool clearHeld = false;
    uint32_t clearColour = 0;
    uint32_t clearWrites = 0;
};

constexpr int32_t SURFACE_STACK_SIZE = 17;
// The camera id of a stack entry whose camera was destroyed after the push.
constexpr int32_t SURFACE_CAMERA_DESTROYED = -2;

// --- records and ids ------------------------------------------------------------------------------

// A negative id makes a new surface; an existing id gets new textures in place. -1 on failure (a new
// record is then removed).
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format);
// The application surface is kept unless `force` is set.
void GR_Surface_Free(int32_t id, bool force);
// Refused ("can not be resized") while the surface is a target or saved in the stack. Always RGBA8.
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
bool GR_Surface_FreeTextures(int32_t id);
void GR_Surface_FreeAll();
CSurface* GR_Surface_Get(int32_t id);
bool GR_Surface_Exists(int32_t id);
// Installs the check of surface references: the surface exists.
void GR_Surface_InstallRefValidator();
// The application surface answers its cached size; -1 when absent.
int32_t GR_Surface_GetWidth(int32_t id);
int32_t GR_Surface_GetHeight(int32_t id);
int32_t GR_Surface_GetTexture(int32_t id);
int32_t GR_Surface_GetDepthTexture(int32_t id);
bool GR_Surface_HasDepth(int32_t id);
// The colour texture's format; 0 when absent.
int32_t GR_Surface_GetFormat(int32_t id);
const char* GR_Surface_FormatName(int32_t format);
bool GR_Surface_IsValidFormat(int32_t format);
bool GR_Surface_IsInUse(int32_t id);
int32_t GR_Surface_Count();
// surface_depth_disable: new surfaces get no depth buffer while it is set.
void GR_Surface_SetDepthDisable(bool disable);
bool GR_Surface_GetDepthDisable();

// --- targets --------------------------------------------------------------------------------------

bool GR_Surface_SetTarget(int32_t stage, int32_t id, int32_t depthId);
bool GR_Surface_ResetTarget();
int32_t GR_Surface_GetTarget();
int32_t GR_Surface_GetTargetDepth();
int32_t GR_Surface_GetTargetExt(int32_t stage);
int32_t GR_Surface_GetStackDepth();
// Every stack entry saved with that camera restores through the current camera instead.
void GR_Surface_ForgetCamera(int32_t cameraId);
// The stack and the current targets forgotten (device start-up).
void GR_Surface_ResetStack();

// --- one clear colour -----------------------------------------------------------------------------

// A clear of the targets' colour to `colour` (ABGR), which reached every pixel of the bound target
// when `wholeTarget`: an RGBA8 surface alone on stage 0 then holds `colour` alone; every other
// target surface no longer holds one colour.
void GR_Surface_NoteTargetCleared(uint32_t colour, bool wholeTarget);
// A draw into the current targets: none of them holds one colour any longer.
void GR_Surface_NoteTargetDrawn();
// True, with the colour, while the surface holds nothing but one clear colour.
bool GR_Surface_GetClearColour(int32_t id, uint32_t* colour);

// --- drawing --------------------------------------------------------------------------------------

// The whole-surface draws below (Draw, DrawExt without a turn, DrawStretched) of a surface that
// holds one clear colour become a clear of the pixels the quad covers when the quad would give
// that colour exactly: white corners of full alpha, no shader of the game, blending off or a plain
// replace, no alpha test, fog, lighting, depth or stencil test or culling, the back buffer or
// another RGBA8 surface as the target alone on the stages, and a quad the transform keeps
// axis-aligned and inside the depth range, none of whose edges lies near a pixel centre. A surface
// that holds transparent black alone is not drawn at all where its fragments would leave every
// target pixel as it was: blending on with destination factors that keep the destination for a
// transparent black source, an add, reverse-subtract or max equation, the default shaders without
// fog, no depth or stencil test, whatever the corners' colour and alpha. Otherwise the quad is drawn.

void GR_Surface_Draw(int32_t id, float x, float y);
void GR_Surface_DrawExt(int32_t id, uint32_t colour, float x, float y, float xScale, float yScale, float angle,
                        double alpha);
void GR_Surface_DrawStretched(int32_t id, uint32_t colour, float x, float y, float width, float height,
                              double alpha);
bool GR_Surface_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x,
                         float y, float xScale, float yScale, double alpha);
void GR_Surface_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xScale, float yScale, float angle,
                            double alpha);
void GR_Surface_DrawTiled(int32_t id, bool horizontal, bool vertical, uint32_t colour, float x, float y, float xScale,
                          float yScale, float areaX, float areaY, float areaWidth, float areaHeight, double alpha);

// --- bitmap copy ----------------------------------------------------------------------------------

// A new 32-bit bitmap of the rectangle (parts outside the surface transparent black), or null.
TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);

// Gives the binary buffers their access to surface pixels (buffer_get_surface, buffer_set_surface):
// a surface's size and format, its colour pixels top row first, and an upload of a whole surface.
void GR_Surface_InstallBufferAccess();
