// The colour and primitive built-ins: the draw colour and alpha, colour arithmetic, clearing,
// reading a pixel back, the shape built-ins and the user primitives of up to 1001 vertices. The
// shapes go to the primitive cores of the graphics core, which apply the draw alpha.
#include <cmath>
#include <cstring>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_GraphicFamily.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_View.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Path/Path_Main.h"
#include "Platform/MemoryManager.h"
#include "Room/Room_Draw.h"

namespace
{
// Coordinates become single precision here, so whole numbers above 16777216 are no longer all
// exact: 16777217 turns into 16777216.
float DrawF(const RValue* args, int32_t i)
{
    return KQGetFloat(args, i);
}

// Red is in the low byte, then green, then blue. The cast keeps all 32 bits, so a caller that
// needs the top byte clear or set must see to it itself.
uint32_t DrawColour(const RValue* args, int32_t i)
{
    return static_cast<uint32_t>(KQGetInt32(args, i));
}

// Reads a flag as a script boolean. F_DrawTriangle and F_DrawRoundRectExt do not use it and test
// for a number above 0 instead.
bool DrawOutline(const RValue* args, int32_t i)
{
    return KQGetBool(args, i);
}

// Argument i, or the default when the call has no such argument or passes undefined (the
// built-ins that read more arguments than they are registered with).
bool DrawHasArg(int32_t argc, const RValue* args, int32_t i)
{
    // The count is tested first, so a slot past the end of the arguments is not looked at.
    return i < argc && args[i].Kind() != VALUE_UNDEFINED;
}

// Only a missing or undefined argument gets the default; any other kind still goes through the
// normal conversion.
float DrawFloatOr(int32_t argc, const RValue* args, int32_t i, float otherwise)
{
    return DrawHasArg(argc, args, i) ? KQGetFloat(args, i) : otherwise;
}

// ---- draw colour and alpha ---------------------------------------------------------------------

GRAPHIC_BUILTIN(F_DrawSetColour)
{
    GR_SetColour(DrawColour(args, 0));
}

GRAPHIC_BUILTIN(F_DrawSetAlpha)
{
    GR_SetAlpha(KQGetFloat(args, 0));
}

// The engine keeps alpha in the top byte of the same word, so it is masked off to give scripts the
// colour alone.
GRAPHIC_BUILTIN(F_DrawGetColour)
{
    *result = RValue::MakeReal(GR_GetColour() & 0xFFFFFFu);
}

GRAPHIC_BUILTIN(F_DrawGetAlpha)
{
    // Alpha is held as a byte, so the answer comes in steps of 1/255 and may differ slightly from
    // the number set: a byte of 128 reads back as about 0.502.
    const float byte = static_cast<float>(GR_GetColour() >> 24);
    *result = RValue::MakeReal(byte / 255.0f);
}

// ---- colour arithmetic -------------------------------------------------------------------------

GRAPHIC_BUILTIN(F_MakeColourRGB)
{
    // Channels are taken as unsigned so that large or negative values wrap in a defined way. They
    // are not clamped: 255, 128, 0 gives 33023, while a red of 256 carries into green and gives
    // the same colour as a green of 1.
    const uint32_t r = static_cast<uint32_t>(KQGetInt32(args, 0));
    const uint32_t g = static_cast<uint32_t>(KQGetInt32(args, 1));
    const uint32_t b = static_cast<uint32_t>(KQGetInt32(args, 2));
    *result = RValue::MakeReal(static_cast<int32_t>(r + g * 256u + b * 65536u));
}

GRAPHIC_BUILTIN(F_MakeColourHSV)
{
    // All three parts use a 0 to 255 scale, hue included, so a hue given as 360 degrees is held to
    // 255. This differs from the RGB version above, which does not clamp.
    const float h = Colour_Clamp255(KQGetFloat(args, 0));
    const float s = Colour_Clamp255(KQGetFloat(args, 1));
    const float v = Colour_Clamp255(KQGetFloat(args, 2));
    *result = RValue::MakeReal(Colour_HSVToRGB(h, s, v));
}

// The three channel getters undo make_colour_rgb by shift and mask: 33023 is 0x0080FF, so red is
// 255, green 128 and blue 0. Bits above the third byte are ignored.
GRAPHIC_BUILTIN(F_ColourGetRed)
{
    *result = RValue::MakeReal(DrawColour(args, 0) & 0xFF);
}

GRAPHIC_BUILTIN(F_ColourGetGreen)
{
    *result = RValue::MakeReal((DrawColour(args, 0) >> 8) & 0xFF);
}

GRAPHIC_BUILTIN(F_ColourGetBlue)
{
    *result = RValue::MakeReal((DrawColour(args, 0) >> 16) & 0xFF);
}

GRAPHIC_BUILTIN(F_ColourGetHue)
{
    float h, s, v;
    // The conversion yields all three parts at once. The hue, saturation and value getters each
    // run it in full and keep one part.
    Colour_ToHSV(DrawColour(args, 0), &h, &s, &v);
    *result = RValue::MakeReal(h);
}

GRAPHIC_BUILTIN(F_ColourGetSaturation)
{
    float h, s, v;
    Colour_ToHSV(DrawColour(args, 0), &h, &s, &v);
    *result = RValue::MakeReal(s);
}

GRAPHIC_BUILTIN(F_ColourGetValue)
{
    float h, s, v;
    Colour_ToHSV(DrawColour(args, 0), &h, &s, &v);
    *result = RValue::MakeReal(v);
}

GRAPHIC_BUILTIN(F_MergeColour)
{
    // The third argument is the blend amount; it is passed on without clamping here.
    const uint32_t a = DrawColour(args, 0), b = DrawColour(args, 1);
    *result = RValue::MakeReal(GR_Colour_Merge(a, b, KQGetFloat(args, 2)));
}

// ---- clearing ----------------------------------------------------------------------------------

GRAPHIC_BUILTIN(F_DrawClear)
{
    // The top byte is forced to 255, so the clear is opaque whatever the script left there:
    // 0x0000FF becomes 0xFF0000FF.
    GR_Draw_Clear(DrawColour(args, 0) | 0xFF000000u);
}

GRAPHIC_BUILTIN(F_DrawClearAlpha)
{
    const uint32_t colour = DrawColour(args, 0);
    // Here the script chooses the alpha: it is turned into a byte and put in the top of the
    // colour, where draw_clear sets it to 255.
    const uint32_t alpha = Colour_FloatToByte(KQGetFloat(args, 1));
    GR_Draw_Clear(Colour_WithAlpha(colour, alpha));
}

GRAPHIC_BUILTIN(F_DrawClearDepth)
{
    // The count is checked before the argument is read, and the return is needed so that a wrong
    // call does not go on to clear anything.
    if (argc != 1)
    {
        KQErrorText("draw_clear_depth() - should be passed a single parameter");
        return;
    }
    GR_Draw_ClearDepth(KQGetFloat(args, 0));
}

GRAPHIC_BUILTIN(F_DrawClearStencil)
{
    if (argc != 1)
    {
        KQErrorText("draw_clear_stencil() - should be passed a single parameter");
        return;
    }
    GR_Draw_ClearStencil(KQGetInt32(args, 0));
}

// Clears any mix of colour, depth and stencil in one call. Each part is switched on by its
// argument being present and not undefined, so a script passes undefined to leave one alone.
GRAPHIC_BUILTIN(F_DrawClearExt)
{
    if (argc < 1)
    {
        // With no arguments every flag is false, and the call ends before args[0] is looked at.
        GR_Draw_ClearExt(false, 0, false, false, 0, 0);
        return;
    }
    const bool hasColour = args[0].Kind() != VALUE_UNDEFINED;
    // A part that is absent gets a zero that only fills its slot; the flag beside it says whether
    // the value counts.
    const uint32_t colour = hasColour ? DrawColour(args, 0) : 0;
    const bool hasAlpha = argc > 1 && args[1].Kind() != VALUE_UNDEFINED;
    const float alpha = hasAlpha ? KQGetFloat(args, 1) : 0;
    const bool hasDepth = argc > 2 && args[2].Kind() != VALUE_UNDEFINED;
    const float depth = hasDepth ? KQGetFloat(args, 2) : 0;
    const bool hasStencil = argc > 3 && args[3].Kind() != VALUE_UNDEFINED;
    const int32_t stencil = hasStencil ? KQGetInt32(args, 3) : 0;
    // Colour and alpha go into one word, so one without the other is refused. Both checks come
    // before the clear, so a refused call leaves depth and stencil alone as well.
    if (hasColour && !hasAlpha)
    {
        KQErrorText("draw_clear_ext() - argument alpha must be specified if argument col is not undefined");
        return;
    }
    if (hasAlpha && !hasColour)
    {
        KQErrorText("draw_clear_ext() - argument col must be specified if argument alpha is not undefined");
        return;
    }
    // Mind the order: the script gives depth before stencil, but the core takes stencil before
    // depth. Both are numbers, so a swap would compile without an error.
    GR_Draw_ClearExt(hasColour, Colour_WithAlpha(colour, Colour_FloatToByte(alpha)), hasDepth, hasStencil,
                     stencil, depth);
}

// ---- reading pixels ----------------------------------------------------------------------------

// The pixel under a room position of the view being drawn, decoded whole; false when none was read.
bool DrawReadPixel(const RValue* args, RValue* value)
{
    const float x = DrawF(args, 0), y = DrawF(args, 1);
    int32_t wx = 0, wy = 0;
    // Scripts give room coordinates, while the read works on window pixels, so the point is first
    // mapped through the view being drawn.
    GR_View_RoomToWindow(g_DrawViewCurrent, &wx, &wy, x, y);
    // Passed by address, so the decoder below gets whatever format the variable holds after the
    // read.
    int32_t format = 6;
    uint8_t* block = GR_Screen_ReadPixels(wx, wy, 1, 1, &format);
    // Set before the null test, so a failed read gives the script 0. Both callers rely on this, as
    // neither looks at the returned flag.
    value->SetReal(0);
    if (block == nullptr) return false;
    const bool read = DecodePixelValue(value, block, format) == 1;
    // The block is ours to free once decoded, and it is freed whether or not the decoding worked.
    MEM_FREE(block);
    return read;
}

// A number keeps its colour bits only, an array its first three channels.
void DrawDropAlpha(RValue* value)
{
    if (value->Kind() == VALUE_ARRAY)
    {
        const QFLArray* array = value->pArray;
        // The channels are copied out before the value is replaced below, because the array being
        // read belongs to that same value.
        double channels[3] = {};
        for (int32_t i = 0; i < 3; ++i)
            channels[i] = RValue_ToReal(array->GetElement(i));
        Array_CreateFromRealList(value, 3, channels);
        return;
    }
    // The number goes through an unsigned type because a pixel with a high alpha is too large for
    // a signed 32-bit one: 0xFF0000FF becomes 0x0000FF.
    value->SetReal(static_cast<double>(static_cast<uint32_t>(RValue_ToReal(value)) & 0xFFFFFFu));
}

// Same read as draw_getpixel_ext, with the alpha then removed. When nothing could be read the 0
// passes through the masking unchanged.
GRAPHIC_BUILTIN(F_DrawGetPixel)
{
    RValue value;
    DrawReadPixel(args, &value);
    DrawDropAlpha(&value);
    *result = value;
}

// Hands back the decoded value whole, alpha included, as a number or as an array depending on what
// the decoder made.
GRAPHIC_BUILTIN(F_DrawGetPixelExt)
{
    RValue value;
    DrawReadPixel(args, &value);
    *result = value;
}

// ---- shapes ------------------------------------------------------------------------------------

GRAPHIC_BUILTIN(F_DrawPoint)
{
    GR_Draw_Point(DrawF(args, 0), DrawF(args, 1));
}

// Scripts put the colour last and the core wants it first. The colour versions below reorder in
// the same way; named locals keep this visible, since numbers in the wrong place would convert
// silently.
GRAPHIC_BUILTIN(F_DrawPointColour)
{
    const float x = DrawF(args, 0), y = DrawF(args, 1);
    GR_Draw_PointColour(DrawColour(args, 2), x, y);
}

GRAPHIC_BUILTIN(F_DrawLine)
{
    GR_Draw_Line(DrawF(args, 0), DrawF(args, 1), DrawF(args, 2), DrawF(args, 3));
}

GRAPHIC_BUILTIN(F_DrawLineWidth)
{
    GR_Draw_LineWidth(DrawF(args, 0), DrawF(args, 1), DrawF(args, 2), DrawF(args, 3), DrawF(args, 4));
}

GRAPHIC_BUILTIN(F_DrawLineColour)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    // The first colour goes with the first pair of coordinates and the second with the other end.
    const uint32_t c1 = DrawColour(args, 4), c2 = DrawColour(args, 5);
    GR_Draw_LineColour(c1, c2, x1, y1, x2, y2);
}

GRAPHIC_BUILTIN(F_DrawLineWidthColour)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    // The width sits between the coordinates and the colours in the script call, but goes last to
    // the core.
    const float w = DrawF(args, 4);
    const uint32_t c1 = DrawColour(args, 5), c2 = DrawColour(args, 6);
    GR_Draw_LineWidthColour(c1, c2, x1, y1, x2, y2, w);
}

GRAPHIC_BUILTIN(F_DrawRectangle)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    // The outline flag is the script's last argument and the core's first, as in the shapes that
    // follow.
    GR_Draw_Rectangle(DrawOutline(args, 4), x1, y1, x2, y2);
}

GRAPHIC_BUILTIN(F_DrawRectangleColour)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    // The four corner colours keep the script's order; which corner each one belongs to is settled
    // in the core.
    const uint32_t c1 = DrawColour(args, 4), c2 = DrawColour(args, 5), c3 = DrawColour(args, 6),
                   c4 = DrawColour(args, 7);
    GR_Draw_RectangleColour(c1, c2, c3, c4, DrawOutline(args, 8), x1, y1, x2, y2);
}

GRAPHIC_BUILTIN(F_DrawRoundRect)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    // Both radii are fixed at 10. The extended version uses the same number as its default, so the
    // two agree when no radii are given.
    GR_Draw_RoundRect(DrawOutline(args, 4), x1, y1, x2, y2, 10, 10);
}

// Registered with 5 arguments, it reads 7: missing radii are 10 (as draw_roundrect), a missing
// outline is false.
GRAPHIC_BUILTIN(F_DrawRoundRectExt)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    // Each radius falls back on its own, so a call may give the first and leave the second at 10.
    // The first four arguments have no default.
    const float rx = DrawFloatOr(argc, args, 4, 10), ry = DrawFloatOr(argc, args, 5, 10);
    // Compared with 0 as a number: a missing outline reads as 0 and so is false, and a negative
    // one is false too.
    const bool outline = DrawFloatOr(argc, args, 6, 0) > 0;
    GR_Draw_RoundRect(outline, x1, y1, x2, y2, rx, ry);
}

GRAPHIC_BUILTIN(F_DrawRoundRectColour)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    const uint32_t c1 = DrawColour(args, 4), c2 = DrawColour(args, 5);
    GR_Draw_RoundRectColour(c1, c2, DrawOutline(args, 6), x1, y1, x2, y2, 10, 10);
}

// Registered with 7 arguments, it reads 9: missing radii are 10, missing colours the draw colour,
// a missing outline false.
GRAPHIC_BUILTIN(F_DrawRoundRectColourExt)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    const float rx = DrawFloatOr(argc, args, 4, 10), ry = DrawFloatOr(argc, args, 5, 10);
    // The top byte holds the draw alpha, so it is removed to give the defaults the same form as a
    // plain script colour.
    const uint32_t drawColour = GR_GetColour() & 0xFFFFFFu;
    const uint32_t c1 = DrawHasArg(argc, args, 6) ? DrawColour(args, 6) : drawColour;
    const uint32_t c2 = DrawHasArg(argc, args, 7) ? DrawColour(args, 7) : drawColour;
    // The presence test comes first, so a missing argument is not read.
    const bool outline = DrawHasArg(argc, args, 8) && DrawOutline(args, 8);
    GR_Draw_RoundRectColour(c1, c2, outline, x1, y1, x2, y2, rx, ry);
}

GRAPHIC_BUILTIN(F_DrawTriangle)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    const float x3 = DrawF(args, 4), y3 = DrawF(args, 5);
    // The flag is compared as a number, so 0.25 already asks for an outline.
    GR_Draw_Triangle(DrawF(args, 6) > 0, x1, y1, x2, y2, x3, y3);
}

GRAPHIC_BUILTIN(F_DrawTriangleColour)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    const float x3 = DrawF(args, 4), y3 = DrawF(args, 5);
    // One colour for each corner, in the order of the corners.
    const uint32_t c1 = DrawColour(args, 6), c2 = DrawColour(args, 7), c3 = DrawColour(args, 8);
    GR_Draw_TriangleColour(c1, c2, c3, DrawOutline(args, 9), x1, y1, x2, y2, x3, y3);
}

GRAPHIC_BUILTIN(F_DrawCircle)
{
    const float x = DrawF(args, 0), y = DrawF(args, 1), r = DrawF(args, 2);
    GR_Draw_Circle(DrawOutline(args, 3), x, y, r);
}

GRAPHIC_BUILTIN(F_DrawCircleColour)
{
    const float x = DrawF(args, 0), y = DrawF(args, 1), r = DrawF(args, 2);
    const uint32_t c1 = DrawColour(args, 3), c2 = DrawColour(args, 4);
    GR_Draw_CircleColour(c1, c2, DrawOutline(args, 5), x, y, r);
}

// Takes two corner points, where the circle built-ins take a centre and one radius.
GRAPHIC_BUILTIN(F_DrawEllipse)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    GR_Draw_Ellipse(DrawOutline(args, 4), x1, y1, x2, y2);
}

GRAPHIC_BUILTIN(F_DrawEllipseColour)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    const uint32_t c1 = DrawColour(args, 4), c2 = DrawColour(args, 5);
    GR_Draw_EllipseColour(c1, c2, DrawOutline(args, 6), x1, y1, x2, y2);
}

GRAPHIC_BUILTIN(F_DrawArrow)
{
    GR_Draw_Arrow(DrawF(args, 0), DrawF(args, 1), DrawF(args, 2), DrawF(args, 3), DrawF(args, 4));
}

// The last flag goes through the boolean reader also used for outlines; its effect is decided by
// the button core.
GRAPHIC_BUILTIN(F_DrawButton)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    GR_Draw_Button(DrawOutline(args, 4), x1, y1, x2, y2);
}

GRAPHIC_BUILTIN(F_DrawHealthbar)
{
    const float x1 = DrawF(args, 0), y1 = DrawF(args, 1), x2 = DrawF(args, 2), y2 = DrawF(args, 3);
    // The amount stays in double precision, unlike the coordinates.
    const double amount = KQGetReal(args, 4);
    const uint32_t back = DrawColour(args, 5), min = DrawColour(args, 6), max = DrawColour(args, 7);
    const int32_t direction = KQGetInt32(args, 8);
    const bool showBack = KQGetBool(args, 9), showBorder = KQGetBool(args, 10);
    // The core wants a middle colour that the script does not give, so it is made here by merging
    // the two end colours at 0.5. It goes between them in the call.
    GR_Draw_Healthbar(back, min, GR_Colour_Merge(min, max, 0.5), max, direction, showBack, showBorder, x1, y1,
                      x2, y2, amount);
}

GRAPHIC_BUILTIN(F_DrawPath)
{
    // An unknown path index yields null. That is reported and the call ends, since the pointer is
    // used below.
    const CPath* path = Path_Data(KQGetInt32(args, 0));
    if (path == nullptr)
    {
        KQErrorText("Trying to drawn non-existing path.");
        return;
    }
    const bool absolute = KQGetBool(args, 3);
    float x = 0, y = 0;
    // With the absolute flag set, the script's x and y are not read at all and the path is drawn
    // with zeros in their place.
    if (!absolute)
    {
        x = DrawF(args, 1);
        y = DrawF(args, 2);
    }
    path->Draw(absolute, x, y);
}

// ---- circle precision and user primitives ------------------------------------------------------

GRAPHIC_BUILTIN(F_DrawSetCirclePrecision)
{
    // The core holds the precision, and the getter below asks the core, so a value adjusted there
    // is reported as adjusted.
    GR_SetCirclePrecision(KQGetInt32(args, 0));
}

GRAPHIC_BUILTIN(F_DrawGetCirclePrecision)
{
    *result = RValue::MakeReal(GR_GetCirclePrecision());
}

GRAPHIC_BUILTIN(F_DrawPrimitiveBegin)
{
    // Here -1 stands for no texture. Begin opens the primitive, the vertex built-ins add to it and
    // draw_primitive_end closes it; the state between these calls is kept in the core, not in this
    // file.
    GR_Prim_Begin(KQGetInt32(args, 0), -1);
}

// The texture is handed to the core's check: a loaded page number or a live texture-page item,
// else "Illegal texture supplied."; no script number is taken for a pointer unchecked.
GRAPHIC_BUILTIN(F_DrawPrimitiveBeginTexture)
{
    const int32_t type = KQGetInt32(args, 0);
    GR_Prim_Begin(type, KQGetPtrOrInt(args, 1));
}

GRAPHIC_BUILTIN(F_DrawPrimitiveEnd)
{
    GR_Prim_End();
}

// Adds a position only. The other three vertex built-ins also give a colour with alpha, a texture
// coordinate, or both.
GRAPHIC_BUILTIN(F_DrawVertex)
{
    GR_Prim_Vertex(DrawF(args, 0), DrawF(args, 1));
}

GRAPHIC_BUILTIN(F_DrawVertexColour)
{
    const float x = DrawF(args, 0), y = DrawF(args, 1);
    const uint32_t colour = DrawColour(args, 2);
    // Alpha is a separate number for each vertex and is not packed into the colour by this call.
    GR_Prim_VertexColour(x, y, colour, KQGetFloat(args, 3));
}

GRAPHIC_BUILTIN(F_DrawVertexTexture)
{
    GR_Prim_VertexTexture(DrawF(args, 0), DrawF(args, 1), DrawF(args, 2), DrawF(args, 3));
}

GRAPHIC_BUILTIN(F_DrawVertexTextureColour)
{
    const float x = DrawF(args, 0), y = DrawF(args, 1), u = DrawF(args, 2), v = DrawF(args, 3);
    const uint32_t colour = DrawColour(args, 4);
    // Colour and alpha follow the texture coordinates, so their argument numbers are two higher
    // than in F_DrawVertexColour.
    GR_Prim_VertexTextureColour(x, y, u, v, colour, KQGetFloat(args, 5));
}

// Both spellings of colour need their own row for each built-in; a name added in one spelling only
// would be unknown in the other.
const GraphicBuiltin kGraphicDrawBuiltins[] = {
    {"draw_getpixel", F_DrawGetPixel},
    {"draw_getpixel_ext", F_DrawGetPixelExt},
    {"draw_set_color", F_DrawSetColour},
    {"draw_set_colour", F_DrawSetColour},
    {"draw_set_alpha", F_DrawSetAlpha},
    {"draw_get_color", F_DrawGetColour},
    {"draw_get_colour", F_DrawGetColour},
    {"draw_get_alpha", F_DrawGetAlpha},
    {"make_color_rgb", F_MakeColourRGB},
    {"make_colour_rgb", F_MakeColourRGB},
    {"make_color_hsv", F_MakeColourHSV},
    {"make_colour_hsv", F_MakeColourHSV},
    {"color_get_red", F_ColourGetRed},
    {"colour_get_red", F_ColourGetRed},
    {"color_get_green", F_ColourGetGreen},
    {"colour_get_green", F_ColourGetGreen},
    {"color_get_blue", F_ColourGetBlue},
    {"colour_get_blue", F_ColourGetBlue},
    {"color_get_hue", F_ColourGetHue},
    {"colour_get_hue", F_ColourGetHue},
    {"color_get_saturation", F_ColourGetSaturation},
    {"colour_get_saturation", F_ColourGetSaturation},
    {"color_get_value", F_ColourGetValue},
    {"colour_get_value", F_ColourGetValue},
    {"merge_color", F_MergeColour},
    {"merge_colour", F_MergeColour},
    {"draw_clear", F_DrawClear},
    {"draw_clear_alpha", F_DrawClearAlpha},
    {"draw_clear_depth", F_DrawClearDepth},
    {"draw_clear_stencil", F_DrawClearStencil},
    {"draw_clear_ext", F_DrawClearExt},
    {"draw_point", F_DrawPoint},
    {"draw_line", F_DrawLine},
    {"draw_line_width", F_DrawLineWidth},
    {"draw_rectangle", F_DrawRectangle},
    {"draw_roundrect", F_DrawRoundRect},
    {"draw_roundrect_ext", F_DrawRoundRectExt},
    {"draw_triangle", F_DrawTriangle},
    {"draw_circle", F_DrawCircle},
    {"draw_ellipse", F_DrawEllipse},
    {"draw_arrow", F_DrawArrow},
    {"draw_button", F_DrawButton},
    {"draw_healthbar", F_DrawHealthbar},
    {"draw_path", F_DrawPath},
    {"draw_point_color", F_DrawPointColour},
    {"draw_point_colour", F_DrawPointColour},
    {"draw_line_color", F_DrawLineColour},
    {"draw_line_colour", F_DrawLineColour},
    {"draw_line_width_color", F_DrawLineWidthColour},
    {"draw_line_width_colour", F_DrawLineWidthColour},
    {"draw_rectangle_color", F_DrawRectangleColour},
    {"draw_rectangle_colour", F_DrawRectangleColour},
    {"draw_roundrect_color", F_DrawRoundRectColour},
    {"draw_roundrect_colour", F_DrawRoundRectColour},
    {"draw_roundrect_color_ext", F_DrawRoundRectColourExt},
    {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt},
    {"draw_triangle_color", F_DrawTriangleColour},
    {"draw_triangle_colour", F_DrawTriangleColour},
    {"draw_circle_color", F_DrawCircleColour},
    {"draw_circle_colour", F_DrawCircleColour},
    {"draw_ellipse_color", F_DrawEllipseColour},
    {"draw_ellipse_colour", F_DrawEllipseColour},
    {"draw_get_circle_precision", F_DrawGetCirclePrecision},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision},
    {"draw_primitive_begin", F_DrawPrimitiveBegin},
    {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture},
    {"draw_primitive_end", F_DrawPrimitiveEnd},
    {"draw_vertex", F_DrawVertex},
    {"draw_vertex_color", F_DrawVertexColour},
    {"draw_vertex_colour", F_DrawVertexColour},
    {"draw_vertex_texture", F_DrawVertexTexture},
    {"draw_vertex_texture_color", F_DrawVertexTextureColour},
    {"draw_vertex_texture_colour", F_DrawVertexTextureColour},
};
} // namespace

// Gives other files their way to the private table above.
GraphicBuiltinList GraphicDraw_Builtins()
{
    return GraphicList(kGraphicDrawBuiltins);
}

// Plain integer form of F_MakeColourRGB for callers in C++, with no script values involved. The
// sum is done unsigned for the same wrapping, and 255, 128, 0 gives 33023 here too.
int32_t QFL_make_colour_rgb(int32_t r, int32_t g, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(r) + static_cast<uint32_t>(g) * 256u +
                                static_cast<uint32_t>(b) * 65536u);
}

int32_t QFL_colour_get_red(int32_t colour)
{
    return colour & 0xFF;
}

// The mask comes after the shift, so sign bits shifted in from a negative colour are dropped: -1
// gives 255 for each channel.
int32_t QFL_colour_get_green(int32_t colour)
{
    return (colour >> 8) & 0xFF;
}

int32_t QFL_colour_get_blue(int32_t colour)
{
    return (colour >> 16) & 0xFF;
}
