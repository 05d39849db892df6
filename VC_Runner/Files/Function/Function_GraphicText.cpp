// The font and alignment state, text measurement and the draw_text built-ins, over the text core.
// The string is read first, then the other arguments in index order.
#include <cmath>

#include "Code/Code_Arguments.h"
#include "Code/Code_Value.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_GraphicFamily.h"
#include "Graphics/Graphics_Text.h"

namespace
{
// Both draw_set_font and draw_get_font use this reference type, so the value that the getter
// returns can be passed straight back to the setter.
constexpr int32_t kTextFontRefType = 0x1000006;

// sep and w of the measurements: reals held to the 32-bit range, rounded halves away from zero.
int32_t TextRoundedArg(const RValue* args, int32_t i)
{
    const double v = KQGetReal(args, i);
    // NaN has to be caught before the clamp: fmax returns its other operand for NaN, so the result
    // would be -2147483648 instead of 0.
    if (std::isnan(v)) return 0;
    // The clamp comes before the cast because converting an out-of-range double to int32_t is
    // undefined. 2.5 gives 3, -2.5 gives -3, and 1e12 gives 2147483647.
    return static_cast<int32_t>(std::round(std::fmin(std::fmax(v, -2147483648.0), 2147483647.0)));
}

float TextF(const RValue* args, int32_t i)
{
    return KQGetFloat(args, i);
}

uint32_t TextColour(const RValue* args, int32_t i)
{
    // The cast keeps the bit pattern, so a script value of -1 becomes 0xFFFFFFFF.
    return static_cast<uint32_t>(KQGetInt32(args, i));
}

GRAPHIC_BUILTIN(F_DrawSetFont)
{
    // The reference is narrowed to a 32-bit index and handed on as read; no test for an existing
    // font is made here.
    GR_Text_SetFont(static_cast<int32_t>(KQGetRefRaw(args, 0, kTextFontRefType, false)));
}

GRAPHIC_BUILTIN(F_DrawGetFont)
{
    *result = RValue::MakeRef(kTextFontRefType, GR_Text_GetFont());
}

GRAPHIC_BUILTIN(F_DrawSetHAlign)
{
    GR_Text_SetHAlign(KQGetInt32(args, 0));
}

GRAPHIC_BUILTIN(F_DrawGetHAlign)
{
    *result = RValue::MakeReal(GR_Text_GetHAlign());
}

GRAPHIC_BUILTIN(F_DrawSetVAlign)
{
    GR_Text_SetVAlign(KQGetInt32(args, 0));
}

GRAPHIC_BUILTIN(F_DrawGetVAlign)
{
    *result = RValue::MakeReal(GR_Text_GetVAlign());
}

GRAPHIC_BUILTIN(F_StringWidth)
{
    *result = RValue::MakeReal(GR_Text_StringWidth(KQGetString(args, 0), -1));
}

GRAPHIC_BUILTIN(F_StringHeight)
{
    *result = RValue::MakeReal(GR_Text_StringHeight(KQGetString(args, 0), -1, -1));
}

GRAPHIC_BUILTIN(F_StringWidthExt)
{
    const char* text = KQGetString(args, 0);
    TextRoundedArg(args, 1); // the separation does not change the width
    // string_height_ext converts its width the same way, so one script value gives both
    // measurements the same line width.
    const int32_t w = TextRoundedArg(args, 2);
    *result = RValue::MakeReal(GR_Text_StringWidth(text, w));
}

GRAPHIC_BUILTIN(F_StringHeightExt)
{
    const char* text = KQGetString(args, 0);
    const int32_t sep = TextRoundedArg(args, 1), w = TextRoundedArg(args, 2);
    *result = RValue::MakeReal(GR_Text_StringHeight(text, sep, w));
}

GRAPHIC_BUILTIN(F_DrawText)
{
    const char* text = KQGetString(args, 2);
    // Reading into locals fixes the order, because the order in which a call's arguments are
    // evaluated is unspecified in C++. Declarators split by commas do run left to right, so x is
    // read before y.
    const float x = TextF(args, 0), y = TextF(args, 1);
    // The two -1 values stand where draw_text_ext passes sep and w. A script that gives -1 for
    // both there ends in this same call.
    GR_Text_Draw(text, -1, -1, x, y);
}

GRAPHIC_BUILTIN(F_DrawTextExt)
{
    const char* text = KQGetString(args, 2);
    const float x = TextF(args, 0), y = TextF(args, 1);
    // sep and w go through KQGetInt32 here, while the measurements use TextRoundedArg, so a change
    // to one conversion does not reach the other.
    const int32_t sep = KQGetInt32(args, 3), w = KQGetInt32(args, 4);
    GR_Text_Draw(text, sep, w, x, y);
}

GRAPHIC_BUILTIN(F_DrawTextTransformed)
{
    const char* text = KQGetString(args, 2);
    const float x = TextF(args, 0), y = TextF(args, 1);
    const float xscale = TextF(args, 3), yscale = TextF(args, 4), angle = TextF(args, 5);
    GR_Text_DrawTransformed(text, -1, -1, x, y, xscale, yscale, angle);
}

GRAPHIC_BUILTIN(F_DrawTextExtTransformed)
{
    const char* text = KQGetString(args, 2);
    const float x = TextF(args, 0), y = TextF(args, 1);
    // sep and w take indices 3 and 4, which moves the scales and the angle two places up from
    // where draw_text_transformed reads them.
    const int32_t sep = KQGetInt32(args, 3), w = KQGetInt32(args, 4);
    const float xscale = TextF(args, 5), yscale = TextF(args, 6), angle = TextF(args, 7);
    GR_Text_DrawTransformed(text, sep, w, x, y, xscale, yscale, angle);
}

GRAPHIC_BUILTIN(F_DrawTextColour)
{
    const char* text = KQGetString(args, 2);
    const float x = TextF(args, 0), y = TextF(args, 1);
    const uint32_t c1 = TextColour(args, 3), c2 = TextColour(args, 4), c3 = TextColour(args, 5),
                   c4 = TextColour(args, 6);
    const float alpha = TextF(args, 7);
    // The text core takes the colours ahead of the position, unlike the script, where x and y come
    // first. Mixing up the two orders would still compile, since the numeric types convert
    // silently.
    GR_Text_DrawColour(text, -1, -1, c1, c2, c3, c4, x, y, alpha);
}

GRAPHIC_BUILTIN(F_DrawTextTransformedColour)
{
    const char* text = KQGetString(args, 2);
    const float x = TextF(args, 0), y = TextF(args, 1);
    const float xscale = TextF(args, 3), yscale = TextF(args, 4), angle = TextF(args, 5);
    const uint32_t c1 = TextColour(args, 6), c2 = TextColour(args, 7), c3 = TextColour(args, 8),
                   c4 = TextColour(args, 9);
    const float alpha = TextF(args, 10);
    // Script order is x, y, text, scales, angle, colours, alpha; the core wants spacing, colours,
    // position, scales, angle, alpha.
    GR_Text_DrawTransformedColour(text, -1, -1, c1, c2, c3, c4, x, y, xscale, yscale, angle, alpha);
}

GRAPHIC_BUILTIN(F_DrawTextExtColour)
{
    const char* text = KQGetString(args, 2);
    const float x = TextF(args, 0), y = TextF(args, 1);
    const int32_t sep = KQGetInt32(args, 3), w = KQGetInt32(args, 4);
    const uint32_t c1 = TextColour(args, 5), c2 = TextColour(args, 6), c3 = TextColour(args, 7),
                   c4 = TextColour(args, 8);
    const float alpha = TextF(args, 9);
    GR_Text_DrawColour(text, sep, w, c1, c2, c3, c4, x, y, alpha);
}

GRAPHIC_BUILTIN(F_DrawTextExtTransformedColour)
{
    const char* text = KQGetString(args, 2);
    const float x = TextF(args, 0), y = TextF(args, 1);
    const int32_t sep = KQGetInt32(args, 3), w = KQGetInt32(args, 4);
    const float xscale = TextF(args, 5), yscale = TextF(args, 6), angle = TextF(args, 7);
    // This is the longest form, with thirteen arguments: sep and w push the scales to 5, the
    // colours to 8 and alpha to 12.
    const uint32_t c1 = TextColour(args, 8), c2 = TextColour(args, 9), c3 = TextColour(args, 10),
                   c4 = TextColour(args, 11);
    const float alpha = TextF(args, 12);
    GR_Text_DrawTransformedColour(text, sep, w, c1, c2, c3, c4, x, y, xscale, yscale, angle, alpha);
}

// The color and colour spellings share one function, so a change to it covers both names. A new
// built-in needs a row here to be part of the list that GraphicText_Builtins returns.
const GraphicBuiltin kGraphicTextBuiltins[] = {
    {"draw_get_font", F_DrawGetFont},
    {"draw_set_font", F_DrawSetFont},
    {"draw_get_halign", F_DrawGetHAlign},
    {"draw_set_halign", F_DrawSetHAlign},
    {"draw_get_valign", F_DrawGetVAlign},
    {"draw_set_valign", F_DrawSetVAlign},
    {"string_width", F_StringWidth},
    {"string_height", F_StringHeight},
    {"string_width_ext", F_StringWidthExt},
    {"string_height_ext", F_StringHeightExt},
    {"draw_text", F_DrawText},
    {"draw_text_ext", F_DrawTextExt},
    {"draw_text_transformed", F_DrawTextTransformed},
    {"draw_text_ext_transformed", F_DrawTextExtTransformed},
    {"draw_text_color", F_DrawTextColour},
    {"draw_text_colour", F_DrawTextColour},
    {"draw_text_transformed_color", F_DrawTextTransformedColour},
    {"draw_text_transformed_colour", F_DrawTextTransformedColour},
    {"draw_text_ext_color", F_DrawTextExtColour},
    {"draw_text_ext_colour", F_DrawTextExtColour},
    {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColour},
    {"draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour},
};
} // namespace

GraphicBuiltinList GraphicText_Builtins()
{
    return GraphicList(kGraphicTextBuiltins);
}

// These direct forms take plain integers and skip the argument getters. The font is thus a bare
// index here, not a typed reference as in F_DrawSetFont, but both write the same text core state.
void QFL_draw_set_font(int32_t font)
{
    GR_Text_SetFont(font);
}

void QFL_draw_set_halign(int32_t alignment)
{
    GR_Text_SetHAlign(alignment);
}

void QFL_draw_set_valign(int32_t alignment)
{
    GR_Text_SetVAlign(alignment);
}
