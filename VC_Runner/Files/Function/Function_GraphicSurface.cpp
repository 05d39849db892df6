// The surface built-ins (creation with size and format checks, resizing, freeing, the target
// stack, depth control, the draw_surface family, copies and pixel reads) and the built-ins that
// save the screen or a surface as a PNG file. The records, the stack and the GPU work are the
// graphics core's; these check arguments, pick defaults, report errors and forward.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Debug/Debug_Remote.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_GraphicFamily.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics/Graphics_WritePng.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_Load.h"

namespace
{
// Turns script requests about surfaces into graphics core calls. A surface is known here by an
// integer id, taken from the argument; a form either passes it straight on or first tests that it
// exists. Copies go through SurfaceCopy, which makes the destination the target for the length of
// the copy. The save forms clip a rectangle, read it into a pixel block, write the PNG and free
// the block. Steps come in pairs that must stay balanced: a target that is set is reset, pushed
// render states are popped and a block that was read is freed.
constexpr int32_t kSurfaceRefType = 0x8000004;
constexpr uint32_t kSurfaceWhite = 0xFFFFFF;
// Limit for each side in surface_resize; 8192 itself is still accepted.
constexpr int32_t kSurfaceMaxResize = 8192;

// Gives a plain id. Whether a surface with that id exists is tested afterwards, by the calling
// form or by the core.
int32_t SurfaceArg(const RValue* args, int32_t i)
{
    return KQGetRefValidated(args, i, kSurfaceRefType, nullptr, true, false);
}

float SurfaceF(const RValue* args, int32_t i)
{
    return KQGetFloat(args, i);
}

// Keeps the low 24 bits, so 0x7F102030 becomes 0x102030 and the top byte cannot reach the draw
// calls.
uint32_t SurfaceColour(const RValue* args, int32_t i)
{
    return static_cast<uint32_t>(KQGetInt32(args, i)) & 0xFFFFFFu;
}

double SurfaceAlpha()
{
    return GR_GetAlpha();
}

// The format may hold at most three conversions, each for an int, because those are the only
// values passed on. Text longer than the buffer would be cut by snprintf, not written past its
// end.
void SurfaceDebugMessage(const char* format, int32_t a, int32_t b, int32_t c)
{
    // Tested before formatting, so a game with noDebug set does no work here.
    if (g_GameHeader.noDebug != 0) return;
    char text[128];
    std::snprintf(text, sizeof text, format, a, b, c);
    // The finished text goes through "%s", so it is not read as a format a second time.
    Debug_AddMessage(DEBUG_MESSAGE_GRAPHICS, "%s", text);
}

// The error is raised here, so a caller only has to return on false. Forms that use it do so
// before reading their other arguments.
bool SurfaceExistsOrRaise(int32_t id)
{
    if (GR_Surface_Exists(id)) return true;
    KQErrorText("Trying to use non-existing surface.");
    return false;
}

// Goes from the id to the surface record, then from its colour page to the GL texture. An unknown
// id gives null, and the callers here test existence before they use the result.
CGLTexture* SurfaceTexture(int32_t id)
{
    const CSurface* surface = GR_Surface_Get(id);
    return surface != nullptr ? GR_Texture_GetGLTexture(surface->colourPage) : nullptr;
}

// ---- creation and properties -------------------------------------------------------------------

GRAPHIC_BUILTIN(F_SurfaceCreate)
{
    *result = RValue::MakeReal(0);
    // The result is set to 0 before anything is checked, so each refusal below leaves the number 0
    // and only a completed creation gives a reference.
    const int32_t w = KQGetInt32(args, 0), h = KQGetInt32(args, 1);
    // Format 6 is the default; it is also the one the save helpers require, named
    // surface_rgba8unorm in their error text.
    const int32_t format = argc >= 3 ? KQGetInt32(args, 2) : 6;
    if (w <= 0 || h <= 0)
    {
        KQErrorText(
            "Can't create a surface with either a width or height with a value less than or equal to zero");
        return;
    }
    // Two tests give two messages: first whether the number is a surface format at all, then
    // whether this platform supports it.
    if (!GR_Surface_IsValidFormat(format))
    {
        KQError("Surface can't be created with format %d\n", format);
        return;
    }
    if (!GR_Texture_IsFormatSupported(format))
    {
        KQError("Platform doesn't support surface created with format %d\n", format);
        return;
    }
    const int32_t id = GR_Surface_Create(w, h, -1, format);
    *result = RValue::MakeRef(kSurfaceRefType, id);
    SurfaceDebugMessage("Create %ix%i surface (id %i)", w, h, id);
}

// The result is set to -1 before the error is raised, and no arguments are read.
GRAPHIC_BUILTIN(F_SurfaceCreateExt)
{
    *result = RValue::MakeReal(-1);
    KQErrorText("surface_create_ext() not supported");
}

// Asks the same two questions as surface_create, so a format that gives 1 here also passes the
// format checks there.
GRAPHIC_BUILTIN(F_SurfaceFormatIsSupported)
{
    const int32_t format = KQGetInt32(args, 0);
    *result =
        RValue::MakeReal(GR_Surface_IsValidFormat(format) && GR_Texture_IsFormatSupported(format) ? 1 : 0);
}

GRAPHIC_BUILTIN(F_SurfaceGetFormat)
{
    *result = RValue::MakeReal(GR_Surface_GetFormat(SurfaceArg(args, 0)));
}

// Undefined, structs and references of other types are simply not surfaces here.
GRAPHIC_BUILTIN(F_SurfaceExists)
{
    // The kind is looked at before any conversion, and a call without arguments counts as
    // undefined. Undefined values and structs thus answer 0 without reaching the reference reader.
    const uint32_t kind = argc > 0 ? args[0].Kind() : VALUE_UNDEFINED;
    bool exists = false;
    if (kind != VALUE_UNDEFINED && kind != VALUE_OBJECT)
        exists = GR_Surface_Exists(static_cast<int32_t>(KQGetRefRaw(args, 0, kSurfaceRefType, true)));
    *result = RValue::MakeReal(exists ? 1 : 0);
}

GRAPHIC_BUILTIN(F_SurfaceGetWidth)
{
    *result = RValue::MakeReal(GR_Surface_GetWidth(SurfaceArg(args, 0)));
}

GRAPHIC_BUILTIN(F_SurfaceGetHeight)
{
    *result = RValue::MakeReal(GR_Surface_GetHeight(SurfaceArg(args, 0)));
}

// Returned as a 64-bit integer because a real holds only 53 bits exactly and a larger value would
// be rounded.
GRAPHIC_BUILTIN(F_SurfaceGetTexture)
{
    *result = RValue::MakeInt64(GR_Surface_GetTexture(SurfaceArg(args, 0)));
}

GRAPHIC_BUILTIN(F_SurfaceGetTextureDepth)
{
    *result = RValue::MakeInt64(GR_Surface_GetDepthTexture(SurfaceArg(args, 0)));
}

GRAPHIC_BUILTIN(F_SurfaceHasDepth)
{
    *result = RValue::MakeBool(false);
    const int32_t id = SurfaceArg(args, 0);
    // A missing surface is an error rather than a plain false, so false without an error means a
    // surface that exists and has no depth.
    if (!GR_Surface_Exists(id))
    {
        KQErrorText("surface_has_depth() - surface does not exist!");
        return;
    }
    *result = RValue::MakeBool(GR_Surface_HasDepth(id));
}

GRAPHIC_BUILTIN(F_SurfaceResize)
{
    const int32_t id = SurfaceArg(args, 0);
    const int32_t w = KQGetInt32(args, 1), h = KQGetInt32(args, 2);
    // Both sides must lie in 1 to 8192: 8192 by 1 passes, while 0 or 8193 on either side is
    // refused. This is tested before the id, so it also guards the application surface.
    if (w < 1 || w > kSurfaceMaxResize || h < 1 || h > kSurfaceMaxResize)
    {
        KQErrorText("Invalid surface dimensions");
        return;
    }
    // The application surface is not resized here; the new size is handed over as a request and
    // the call reports 1 at once. This branch has to come before the existence test and the direct
    // resize.
    if (id == g_ApplicationSurface.id)
    {
        AppSurface_RequestResize(w, h);
        *result = RValue::MakeReal(1);
        return;
    }
    if (!GR_Surface_Exists(id))
    {
        KQErrorText("Surface does not exist");
        return;
    }
    // The result becomes 1 and the message is sent only when the core reports success.
    if (!GR_Surface_Resize(id, w, h)) return;
    *result = RValue::MakeReal(1);
    SurfaceDebugMessage("Resize surface to %ix%i (id %i)", w, h, id);
}

GRAPHIC_BUILTIN(F_SurfaceFree)
{
    const int32_t id = SurfaceArg(args, 0);
    // A negative id is ignored quietly, before the in-use test.
    if (id < 0) return;
    // Freeing a surface still on the target stack would leave the stack holding an id whose
    // surface is gone, so the call is refused until the target is reset.
    if (GR_Surface_IsInUse(id))
    {
        KQErrorText(
            "Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
            "surface stack.");
        return;
    }
    GR_Surface_Free(id, false);
    // The format uses only the id. The two zeros fill the helper's fixed parameters, and
    // printf-style formatting ignores surplus arguments.
    SurfaceDebugMessage("Free surface (id %i)", id, 0, 0);
}

// ---- targets and depth -------------------------------------------------------------------------

GRAPHIC_BUILTIN(F_SurfaceSetTarget)
{
    const int32_t id = SurfaceArg(args, 0);
    // With one argument the surface is passed as its own depth surface; a second argument names
    // another one to use for depth.
    const int32_t depth = argc >= 2 ? SurfaceArg(args, 1) : id;
    *result = RValue::MakeReal(GR_Surface_SetTarget(0, id, depth) ? 1 : 0);
}

// The stage comes first, so the surface id is argument 1 here. No depth surface is named: -1 is
// passed, not the surface's own id as in surface_set_target.
GRAPHIC_BUILTIN(F_SurfaceSetTargetExt)
{
    const int32_t stage = KQGetInt32(args, 0);
    const int32_t id = SurfaceArg(args, 1);
    *result = RValue::MakeReal(GR_Surface_SetTarget(stage, id, -1) ? 1 : 0);
}

GRAPHIC_BUILTIN(F_SurfaceGetTarget)
{
    *result = RValue::MakeReal(GR_Surface_GetTarget());
}

GRAPHIC_BUILTIN(F_SurfaceGetTargetDepth)
{
    *result = RValue::MakeReal(GR_Surface_GetTargetDepth());
}

// Stages 0 to 3 are passed to the core; -1 or 4 gives -1 without asking it.
GRAPHIC_BUILTIN(F_SurfaceGetTargetExt)
{
    const int32_t stage = KQGetInt32(args, 0);
    *result = RValue::MakeReal(stage < 0 || stage > 3 ? -1 : GR_Surface_GetTargetExt(stage));
}

GRAPHIC_BUILTIN(F_SurfaceResetTarget)
{
    *result = RValue::MakeReal(GR_Surface_ResetTarget() ? 1 : 0);
}

GRAPHIC_BUILTIN(F_SurfaceDepthDisable)
{
    GR_Surface_SetDepthDisable(KQGetBool(args, 0));
}

GRAPHIC_BUILTIN(F_SurfaceGetDepthDisable)
{
    *result = RValue::MakeReal(GR_Surface_GetDepthDisable() ? 1 : 0);
}

GRAPHIC_BUILTIN(F_ShaderEnableCornerId)
{
    GR_SetCornerIdOption(KQGetBool(args, 0));
}

// ---- drawing -----------------------------------------------------------------------------------

GRAPHIC_BUILTIN(F_DrawSurface)
{
    const int32_t id = SurfaceArg(args, 0);
    // The id is tested before x and y are read, so a missing surface is the first thing reported
    // and nothing is drawn.
    if (!SurfaceExistsOrRaise(id)) return;
    const float x = SurfaceF(args, 1), y = SurfaceF(args, 2);
    GR_Surface_Draw(id, x, y);
}

GRAPHIC_BUILTIN(F_DrawSurfaceExt)
{
    const int32_t id = SurfaceArg(args, 0);
    if (!SurfaceExistsOrRaise(id)) return;
    const float x = SurfaceF(args, 1), y = SurfaceF(args, 2), xscale = SurfaceF(args, 3),
                yscale = SurfaceF(args, 4);
    const float rot = SurfaceF(args, 5);
    const uint32_t colour = SurfaceColour(args, 6);
    const float alpha = SurfaceF(args, 7);
    GR_Surface_DrawExt(id, colour, x, y, xscale, yscale, rot, alpha);
}

GRAPHIC_BUILTIN(F_DrawSurfaceStretched)
{
    const int32_t id = SurfaceArg(args, 0);
    if (!SurfaceExistsOrRaise(id)) return;
    const float x = SurfaceF(args, 1), y = SurfaceF(args, 2), w = SurfaceF(args, 3), h = SurfaceF(args, 4);
    // White and the current draw alpha take the place of the colour and alpha that the ext form
    // reads from arguments 5 and 6.
    GR_Surface_DrawStretched(id, kSurfaceWhite, x, y, w, h, SurfaceAlpha());
}

GRAPHIC_BUILTIN(F_DrawSurfaceStretchedExt)
{
    const int32_t id = SurfaceArg(args, 0);
    if (!SurfaceExistsOrRaise(id)) return;
    const float x = SurfaceF(args, 1), y = SurfaceF(args, 2), w = SurfaceF(args, 3), h = SurfaceF(args, 4);
    const uint32_t colour = SurfaceColour(args, 5);
    const float alpha = SurfaceF(args, 6);
    GR_Surface_DrawStretched(id, colour, x, y, w, h, alpha);
}

// The part forms read every argument first; the core reports a missing surface.
GRAPHIC_BUILTIN(F_DrawSurfacePart)
{
    const int32_t id = SurfaceArg(args, 0);
    const float left = SurfaceF(args, 1), top = SurfaceF(args, 2), w = SurfaceF(args, 3),
                h = SurfaceF(args, 4);
    const float x = SurfaceF(args, 5), y = SurfaceF(args, 6);
    // The two 1s are the scales. With no existence test here, the id goes to the core as it was
    // read.
    GR_Surface_DrawPart(id, kSurfaceWhite, left, top, w, h, x, y, 1, 1, SurfaceAlpha());
}

GRAPHIC_BUILTIN(F_DrawSurfacePartExt)
{
    const int32_t id = SurfaceArg(args, 0);
    const float left = SurfaceF(args, 1), top = SurfaceF(args, 2), w = SurfaceF(args, 3),
                h = SurfaceF(args, 4);
    const float x = SurfaceF(args, 5), y = SurfaceF(args, 6), xscale = SurfaceF(args, 7),
                yscale = SurfaceF(args, 8);
    // Two scale arguments come before the colour, so colour and alpha are at 9 and 10.
    const uint32_t colour = SurfaceColour(args, 9);
    const float alpha = SurfaceF(args, 10);
    GR_Surface_DrawPart(id, colour, left, top, w, h, x, y, xscale, yscale, alpha);
}

GRAPHIC_BUILTIN(F_DrawSurfaceGeneral)
{
    const int32_t id = SurfaceArg(args, 0);
    // Unlike the part forms, this one tests the surface itself and returns before the long
    // argument list is read.
    if (!SurfaceExistsOrRaise(id)) return;
    const float left = SurfaceF(args, 1), top = SurfaceF(args, 2), w = SurfaceF(args, 3),
                h = SurfaceF(args, 4);
    const float x = SurfaceF(args, 5), y = SurfaceF(args, 6), xscale = SurfaceF(args, 7),
                yscale = SurfaceF(args, 8);
    const float rot = SurfaceF(args, 9);
    // The four colours are masked separately and passed in argument order; the one alpha after
    // them applies to the whole draw.
    const uint32_t c1 = SurfaceColour(args, 10), c2 = SurfaceColour(args, 11), c3 = SurfaceColour(args, 12),
                   c4 = SurfaceColour(args, 13);
    const float alpha = SurfaceF(args, 14);
    GR_Surface_DrawGeneral(id, c1, c2, c3, c4, left, top, w, h, x, y, xscale, yscale, rot, alpha);
}

GRAPHIC_BUILTIN(F_DrawSurfaceTiled)
{
    // Without a room there is no area to tile, so the call ends before the surface is even looked
    // at.
    if (Run_Room == nullptr) return;
    const int32_t id = SurfaceArg(args, 0);
    if (!SurfaceExistsOrRaise(id)) return;
    const float x = SurfaceF(args, 1), y = SurfaceF(args, 2);
    // The area is the whole room, from 0, 0 to its width and height. Scale is 1 both ways; the ext
    // form reads it from arguments 3 and 4.
    GR_Surface_DrawTiled(id, true, true, kSurfaceWhite, x, y, 1, 1, 0, 0,
                         static_cast<float>(Run_Room->m_width), static_cast<float>(Run_Room->m_height),
                         SurfaceAlpha());
}

GRAPHIC_BUILTIN(F_DrawSurfaceTiledExt)
{
    if (Run_Room == nullptr) return;
    const int32_t id = SurfaceArg(args, 0);
    if (!SurfaceExistsOrRaise(id)) return;
    const float x = SurfaceF(args, 1), y = SurfaceF(args, 2), xscale = SurfaceF(args, 3),
                yscale = SurfaceF(args, 4);
    const uint32_t colour = SurfaceColour(args, 5);
    const float alpha = SurfaceF(args, 6);
    GR_Surface_DrawTiled(id, true, true, colour, x, y, xscale, yscale, 0, 0,
                         static_cast<float>(Run_Room->m_width), static_cast<float>(Run_Room->m_height),
                         alpha);
}

// ---- copies and pixel reads --------------------------------------------------------------------

void SurfaceCopy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t xs, int32_t ys,
                 int32_t ws, int32_t hs)
{
    // Both ids are tested before the target or any render state changes, so this exit has nothing
    // to undo.
    if (!GR_Surface_Exists(destination) || !GR_Surface_Exists(source))
    {
        KQErrorText("Trying to use non-existing surface.");
        return;
    }
    // If the target cannot be set, the copy stops before the push, and neither the pop nor the
    // reset below is owed.
    if (!GR_Surface_SetTarget(0, destination, -1)) return;
    g_RenderStateManager.PushStates();
    // Blending is off so that the copied pixels, alpha included, replace those of the destination
    // instead of mixing with them. With depth testing off, old depth values cannot reject them.
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
    GR_Surface_CopyPart(SurfaceTexture(destination), x, y, SurfaceTexture(source), xs, ys, ws, hs);
    // Undone in reverse order: the states pushed after the target was set are popped before the
    // target is reset. Leaving either out would carry this copy's setup into later drawing.
    g_RenderStateManager.PopStates(1);
    GR_Surface_ResetTarget();
}

GRAPHIC_BUILTIN(F_SurfaceCopy)
{
    const int32_t destination = SurfaceArg(args, 0);
    const int32_t x = KQGetInt32(args, 1), y = KQGetInt32(args, 2);
    const int32_t source = SurfaceArg(args, 3);
    // The whole source is copied from 0, 0. Its size is asked for before SurfaceCopy has tested
    // the id, but that test stops a missing source before the size is used.
    SurfaceCopy(destination, x, y, source, 0, 0, GR_Surface_GetWidth(source), GR_Surface_GetHeight(source));
}

GRAPHIC_BUILTIN(F_SurfaceCopyPart)
{
    const int32_t destination = SurfaceArg(args, 0);
    const int32_t x = KQGetInt32(args, 1), y = KQGetInt32(args, 2);
    const int32_t source = SurfaceArg(args, 3);
    // The rectangle is passed on as given; neither this form nor SurfaceCopy clips it to the
    // source.
    const int32_t xs = KQGetInt32(args, 4), ys = KQGetInt32(args, 5), ws = KQGetInt32(args, 6),
                  hs = KQGetInt32(args, 7);
    SurfaceCopy(destination, x, y, source, xs, ys, ws, hs);
}

// One pixel of the surface decoded by its format (result preset 0). Positions outside the
// surface read nothing, so no undefined bytes are ever decoded.
void SurfaceGetPixel(RValue* result, const RValue* args)
{
    *result = RValue::MakeReal(0);
    const int32_t id = SurfaceArg(args, 0);
    const int32_t x = KQGetInt32(args, 1), y = KQGetInt32(args, 2);
    const CSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr)
    {
        KQErrorText("Trying to use non-existing surface.");
        return;
    }
    const int32_t format = GR_Surface_GetFormat(id);
    RValue probe;
    const uint8_t zero[16] = {};
    // A trial decode of zero bytes shows whether the format can be decoded at all, and its value
    // is thrown away. Doing this first means an unsupported format is reported even when the
    // position is outside the surface, and no pixels are read back for nothing.
    if (DecodePixelValue(&probe, zero, format) < 0)
    {
        KQError("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
                GR_Surface_FormatName(format));
        return;
    }
    // Valid positions run from 0 to width - 1 and height - 1: on a 64 by 64 surface, x = 63 is
    // read and x = 64 leaves the result at 0.
    if (x < 0 || y < 0 || x >= surface->width || y >= surface->height) return;
    uint8_t* block = GR_Surface_ReadPixels(SurfaceTexture(id), x, y, 1, 1);
    // A failed read leaves the preset 0 and there is no block to free.
    if (block == nullptr) return;
    DecodePixelValue(result, block, format);
    MEM_FREE(block);
}

// Returns the decoded value as it is, with the channels that surface_getpixel cuts away.
GRAPHIC_BUILTIN(F_SurfaceGetPixelExt)
{
    SurfaceGetPixel(result, args);
}

GRAPHIC_BUILTIN(F_SurfaceGetPixel)
{
    SurfaceGetPixel(result, args);
    // An array holds one value per channel; only the first three are kept, so a fourth does not
    // reach the script.
    if (result->Kind() == VALUE_ARRAY)
    {
        // The values are copied out first because result is both the source array and the place
        // where the new one is built.
        double channels[3];
        for (int32_t i = 0; i < 3; ++i)
            channels[i] = RValue_ToReal(result->pArray->GetElement(i));
        Array_CreateFromRealList(result, 3, channels);
        return;
    }
    *result = RValue::MakeReal(static_cast<double>(static_cast<uint32_t>(RValue_ToReal(result)) & 0xFFFFFFu));
}

// ---- saving images -----------------------------------------------------------------------------

// Clips (x, y, w, h) to a width x height area as screen_save_part does; false when nothing is left.
bool SurfaceClip(int32_t width, int32_t height, int64_t* x, int64_t* y, int64_t* w, int64_t* h)
{
    // A negative start shortens the size by the part cut off: x = -10 with w = 100 becomes x = 0
    // with w = 90. Moving the start alone would shift the right edge.
    if (*x < 0)
    {
        *w += *x;
        *x = 0;
    }
    if (*y < 0)
    {
        *h += *y;
        *y = 0;
    }
    *w = std::min<int64_t>(*w, width - *x);
    *h = std::min<int64_t>(*h, height - *y);
    // The size can be zero or negative by now: x = 900 in a width of 800 makes w at most -100.
    // Callers must stop on false, since later code treats w and h as positive.
    return *w >= 1 && *h >= 1;
}

// Writes the window rectangle of the current target as a PNG with opaque pixels.
void SurfaceSaveScreen(const char* name, const char* who, int64_t x, int64_t y, int64_t w, int64_t h)
{
    // Four bytes per pixel must fit in a signed 32-bit size: 32768 by 16384 needs 2147483648
    // bytes, one too many, and nothing is written. The product is taken in 64 bits so it does not
    // wrap first. Both callers clip beforehand, so w and h are at least 1.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u > 0x7FFFFFFFu) return;
    int32_t format = 6;
    // format goes in as 6 and is passed by address, so the reader can report what it delivered; it
    // is tested again before the bytes are used.
    uint8_t* block = GR_Screen_ReadPixels(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                          static_cast<int32_t>(w), static_cast<int32_t>(h), &format);
    if (block == nullptr) return;
    if (format != 6)
    {
        // Freed before the error is raised, so the block is not lost if the error call does not
        // return.
        MEM_FREE(block);
        KQError("%s() trying to save screen from surface with unsupported format %s", who,
                GR_Surface_FormatName(format));
        return;
    }
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    // Alpha is the fourth byte of each pixel, so pixel 2 has it at byte 11. Setting it to 255
    // keeps alpha values left by drawing from making the picture see-through.
    for (size_t i = 0; i < pixels; ++i)
        block[i * 4 + 3] = 255;
    write_png_file(name, block, static_cast<int32_t>(w), static_cast<int32_t>(h));
    MEM_FREE(block);
}

GRAPHIC_BUILTIN(F_ScreenSave)
{
    const char* name = KQGetString(args, 0);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GR_AppSurface_GetPosition(&x1, &y1, &x2, &y2);
    // Two corners become a start and a size: 100, 50 to 740, 530 gives 640 by 480. One operand is
    // widened first, so the subtraction is done in 64 bits.
    int64_t x = x1, y = y1, w = static_cast<int64_t>(x2) - x1, h = static_cast<int64_t>(y2) - y1;
    // The rectangle is cut to the window; if no part of it is inside, no file is written and no
    // error is raised.
    if (!SurfaceClip(GR_Window_GetWidth(), GR_Window_GetHeight(), &x, &y, &w, &h)) return;
    SurfaceSaveScreen(name, "screen_save", x, y, w, h);
}

GRAPHIC_BUILTIN(F_ScreenSavePart)
{
    const char* name = KQGetString(args, 0);
    // The 32-bit arguments are held in 64 bits, so the additions and subtractions in SurfaceClip
    // cannot overflow even for extreme values.
    int64_t x = KQGetInt32(args, 1), y = KQGetInt32(args, 2), w = KQGetInt32(args, 3),
            h = KQGetInt32(args, 4);
    if (!SurfaceClip(GR_Window_GetWidth(), GR_Window_GetHeight(), &x, &y, &w, &h)) return;
    SurfaceSaveScreen(name, "screen_save_part", x, y, w, h);
}

// Writes the rectangle of an RGBA8 surface (clipped to it; nothing when empty) as a PNG.
void SurfaceSave(int32_t id, const char* name, const char* who, int64_t x, int64_t y, int64_t w, int64_t h)
{
    const CSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr)
    {
        KQErrorText("Trying to use non-existing surface.");
        return;
    }
    const int32_t format = GR_Surface_GetFormat(id);
    // Only format 6 is accepted, since the block goes to the PNG writer as four bytes per pixel
    // with no conversion.
    if (format != 6)
    {
        KQError("%s: surface format is %s but must be %s", who, GR_Surface_FormatName(format),
                "surface_rgba8unorm");
        return;
    }
    // Clipping uses the surface's own size, so the rectangle read lies fully inside it. It comes
    // before the size limit because it also ensures that w and h are positive.
    if (!SurfaceClip(surface->width, surface->height, &x, &y, &w, &h)) return;
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4u > 0x7FFFFFFFu) return;
    uint8_t* block =
        GR_Surface_ReadPixels(SurfaceTexture(id), static_cast<int32_t>(x), static_cast<int32_t>(y),
                              static_cast<int32_t>(w), static_cast<int32_t>(h));
    if (block == nullptr) return;
    // The surface's alpha is written as it stands, whereas the screen save forces it to 255.
    write_png_file(name, block, static_cast<int32_t>(w), static_cast<int32_t>(h));
    MEM_FREE(block);
}

GRAPHIC_BUILTIN(F_SurfaceSave)
{
    const int32_t id = SurfaceArg(args, 0);
    const char* name = KQGetString(args, 1);
    // The size is asked for before the id has been tested; SurfaceSave looks the surface up first
    // and reports a missing one without using it.
    SurfaceSave(id, name, "F_SurfaceSave", 0, 0, GR_Surface_GetWidth(id), GR_Surface_GetHeight(id));
}

GRAPHIC_BUILTIN(F_SurfaceSavePart)
{
    const int32_t id = SurfaceArg(args, 0);
    const char* name = KQGetString(args, 1);
    // Position and size are handed on unclipped, so a rectangle partly off the surface saves only
    // the part inside.
    const int64_t x = KQGetInt32(args, 2), y = KQGetInt32(args, 3), w = KQGetInt32(args, 4),
                  h = KQGetInt32(args, 5);
    SurfaceSave(id, name, "F_SurfaceSavePart", x, y, w, h);
}

// GraphicSurface_Builtins hands out this table, so a new built-in needs a row here as well as its
// function.
const GraphicBuiltin kGraphicSurfaceBuiltins[] = {
    {"screen_save", F_ScreenSave},
    {"screen_save_part", F_ScreenSavePart},
    {"shader_enable_corner_id", F_ShaderEnableCornerId},
    {"surface_create", F_SurfaceCreate},
    {"surface_create_ext", F_SurfaceCreateExt},
    {"surface_format_is_supported", F_SurfaceFormatIsSupported},
    {"surface_get_format", F_SurfaceGetFormat},
    {"surface_resize", F_SurfaceResize},
    {"surface_free", F_SurfaceFree},
    {"surface_exists", F_SurfaceExists},
    {"surface_get_width", F_SurfaceGetWidth},
    {"surface_get_height", F_SurfaceGetHeight},
    {"surface_get_texture", F_SurfaceGetTexture},
    {"surface_get_texture_depth", F_SurfaceGetTextureDepth},
    {"surface_get_target", F_SurfaceGetTarget},
    {"surface_get_target_depth", F_SurfaceGetTargetDepth},
    {"surface_set_target", F_SurfaceSetTarget},
    {"surface_get_target_ext", F_SurfaceGetTargetExt},
    {"surface_set_target_ext", F_SurfaceSetTargetExt},
    {"surface_reset_target", F_SurfaceResetTarget},
    {"surface_depth_disable", F_SurfaceDepthDisable},
    {"surface_get_depth_disable", F_SurfaceGetDepthDisable},
    {"surface_has_depth", F_SurfaceHasDepth},
    {"draw_surface", F_DrawSurface},
    {"draw_surface_ext", F_DrawSurfaceExt},
    {"draw_surface_stretched", F_DrawSurfaceStretched},
    {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt},
    {"draw_surface_part", F_DrawSurfacePart},
    {"draw_surface_part_ext", F_DrawSurfacePartExt},
    {"draw_surface_general", F_DrawSurfaceGeneral},
    {"draw_surface_tiled", F_DrawSurfaceTiled},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt},
    {"surface_save", F_SurfaceSave},
    {"surface_save_part", F_SurfaceSavePart},
    {"surface_getpixel", F_SurfaceGetPixel},
    {"surface_getpixel_ext", F_SurfaceGetPixelExt},
    {"surface_copy", F_SurfaceCopy},
    {"surface_copy_part", F_SurfaceCopyPart},
};
} // namespace

GraphicBuiltinList GraphicSurface_Builtins()
{
    return GraphicList(kGraphicSurfaceBuiltins);
}

// The direct form has no default for depth. To match a one-argument surface_set_target, the caller
// passes the same id twice.
bool QFL_surface_set_target(int32_t surface, int32_t depthSurface)
{
    return GR_Surface_SetTarget(0, surface, depthSurface);
}
