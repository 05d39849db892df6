// scripts/draw_outline_text: texts drawn with a dark outline of eight offset copies, in one line
// (draw_outline_text) or wrapped to a width (draw_outline_text_ext), their localised forms, which
// raise the scale to a minimum and thicken the outline for every language but English (and shrink
// Chinese and Japanese), and the three per-language factors for code that measures such text.
// Each function keeps its own locale-to-branch table in its static struct, built on its first call.
#include "../Game.h"

#include "LocaleBranch.h"


namespace
{
constexpr double kOutlineText_Dark = 0x1A1A1A;
constexpr double kOutlineText_White = 0xFFFFFF;

// The base outline offsets, in drawing order, in units of the thickness.
constexpr int32_t kOutlineText_BaseOffsets[8][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
// The localised spread offsets, in drawing order, in units of the spread.
constexpr int32_t kOutlineText_SpreadOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// An optional argument: its value, or the default when missing or undefined.
RValue OutlineText_ArgOr(const qfl::ScriptFrame& frame, int32_t n, double fallback)
{
    const RValue& value = frame.Arg(n);
    return qfl::IsUndefined(value) ? qfl::Real(fallback) : value;
}

// The scale and spread of a localised branch (not English).
struct OutlineText_Localised
{
    double scale;
    double spread;
};
OutlineText_Localised OutlineText_LocalisedScale(int32_t branch, double scale, double thickness)
{
    const bool cjk = branch == gametext::kBranchChineseJapanese;
    const double used = cjk ? std::max(scale * 0.65, 0.2) : std::max(scale, 0.3);
    const double spread = std::max(used * 0.9 * thickness / 2, 0.5) * (cjk ? 1.8 : 1.0);
    return {used, spread};
}
} // namespace

// function draw_outline_text(x, y, text, scale, colour, thickness = 2, outline = 0x1A1A1A, angle = 0) {
//     var offsets = [[0, -t], [0, t], [-t, 0], [t, 0], [-t, -t], [t, t], [-t, t], [t, -t]];
//     for (var i = 0; i < 8; i++)
//         draw_text_transformed_color(x + offsets[i][0], y + offsets[i][1], text, scale, scale, angle,
//                                     outline, outline, outline, outline, 1);
//     draw_text_transformed_color(x, y, text, scale, scale, angle, colour, colour, colour, colour, 1);
// }
RValue* game::qfl_Script_draw_outline_text(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_outline_text, self, other, result, argc, args);
    frame.Line();
    const double x = gametext::Num(frame.Arg(0)), y = gametext::Num(frame.Arg(1));
    const RValue& text = frame.Arg(2);
    const RValue& scale = frame.Arg(3);
    const RValue& colour = frame.Arg(4);
    const double t = gametext::Num(OutlineText_ArgOr(frame, 5, 2));
    const RValue outline = OutlineText_ArgOr(frame, 6, kOutlineText_Dark);
    const RValue angle = OutlineText_ArgOr(frame, 7, 0);
    frame.Line();
    for (const auto& offset : kOutlineText_BaseOffsets)
        frame.Call(fn::draw_text_transformed_color, qfl::Real(x + offset[0] * t), qfl::Real(y + offset[1] * t), text,
                   scale, scale, angle, outline, outline, outline, outline, qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_text_transformed_color, qfl::Real(x), qfl::Real(y), text, scale, scale, angle, colour, colour,
               colour, colour, qfl::Real(1));
    return frame.Return();
}

// function draw_outline_text_ext(x, y, text, sep, width, scale, colour, thickness = 2,
//                                outline = 0x1A1A1A, angle = 0) {
//     draw_set_colour(outline);
//     for (var i = 0; i < 8; i++)
//         draw_text_ext_transformed(x + offsets[i][0], y + offsets[i][1], text, sep, width, scale, scale, angle);
//     draw_set_colour(colour);
//     draw_text_ext_transformed(x, y, text, sep, width, scale, scale, angle);
//     draw_set_colour(c_white);
// }
RValue* game::qfl_Script_draw_outline_text_ext(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_outline_text_ext, self, other, result, argc, args);
    frame.Line();
    const double x = gametext::Num(frame.Arg(0)), y = gametext::Num(frame.Arg(1));
    const RValue& text = frame.Arg(2);
    const RValue& separation = frame.Arg(3);
    const RValue& width = frame.Arg(4);
    const RValue& scale = frame.Arg(5);
    const RValue& colour = frame.Arg(6);
    const double t = gametext::Num(OutlineText_ArgOr(frame, 7, 2));
    const RValue outline = OutlineText_ArgOr(frame, 8, kOutlineText_Dark);
    const RValue angle = OutlineText_ArgOr(frame, 9, 0);
    frame.Line();
    frame.Call(fn::draw_set_colour, outline);
    frame.Line();
    for (const auto& offset : kOutlineText_BaseOffsets)
        frame.Call(fn::draw_text_ext_transformed, qfl::Real(x + offset[0] * t), qfl::Real(y + offset[1] * t), text,
                   separation, width, scale, scale, angle);
    frame.Line();
    frame.Call(fn::draw_set_colour, colour);
    frame.Call(fn::draw_text_ext_transformed, qfl::Real(x), qfl::Real(y), text, separation, width, scale, scale,
               angle);
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Real(kOutlineText_White));
    return frame.Return();
}

// function draw_outline_text_localized(x, y, text, scale, colour, thickness = 2, outline = 0x1A1A1A,
//                                      angle = 0) {
//     static branches = <locale -> branch>;
//     switch (branches[textManager.mLocale]) {
//         case English: draw_outline_text(x, y, text, scale, colour, thickness, outline, angle); break;
//         default:
//             scale = CJK ? max(scale * 0.65, 0.2) : max(scale, 0.3);
//             var s = max(scale * 0.9 * thickness / 2, 0.5) * (CJK ? 1.8 : 1);
//             for (var i = 0; i < 8; i++)
//                 draw_outline_text(x + spread[i][0] * s, y + spread[i][1] * s, text, scale, outline,
//                                   scale * thickness, outline, angle);
//             draw_outline_text(x, y, text, scale, colour,
//                               (Korean or CJK) ? s : scale * thickness, outline, angle);
//     }
// }
RValue* game::qfl_Script_draw_outline_text_localized(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_outline_text_localized, self, other, result, argc, args);
    frame.Line();
    const int32_t branch = gametext::LocaleBranch(frame, qfl_Script_draw_outline_text_localized);
    const RValue& x = frame.Arg(0);
    const RValue& y = frame.Arg(1);
    const RValue& text = frame.Arg(2);
    const RValue& colour = frame.Arg(4);
    const RValue thickness = OutlineText_ArgOr(frame, 5, 2);
    const RValue outline = OutlineText_ArgOr(frame, 6, kOutlineText_Dark);
    const RValue angle = OutlineText_ArgOr(frame, 7, 0);
    frame.Line();
    if (branch == gametext::kBranchEnglish)
    {
        frame.Call(qfl_Script_draw_outline_text, x, y, text, frame.Arg(3), colour, thickness, outline, angle);
        return frame.Return();
    }
    frame.Line();
    const OutlineText_Localised used = OutlineText_LocalisedScale(branch, gametext::Num(frame.Arg(3)), gametext::Num(thickness));
    const RValue scale = qfl::Real(used.scale);
    const RValue copyThickness = qfl::Real(used.scale * gametext::Num(thickness));
    frame.Line();
    for (const auto& offset : kOutlineText_SpreadOffsets)
        frame.Call(qfl_Script_draw_outline_text, qfl::Real(gametext::Num(x) + offset[0] * used.spread),
                   qfl::Real(gametext::Num(y) + offset[1] * used.spread), text, scale, outline, copyThickness, outline, angle);
    frame.Line();
    const bool spreadThickness =
        branch == gametext::kBranchKorean || branch == gametext::kBranchChineseJapanese;
    frame.Call(qfl_Script_draw_outline_text, x, y, text, scale, colour,
               spreadThickness ? qfl::Real(used.spread) : copyThickness, outline, angle);
    return frame.Return();
}

// function draw_outline_text_ext_localized(x, y, text, sep, width, scale, colour, thickness = 2,
//                                          outline = 0x1A1A1A, angle = 0) {
//     static branches = <locale -> branch>;
//     English: draw_outline_text_ext(all arguments unchanged);
//     otherwise scale and s as draw_outline_text_localized, then
//     Latin and Cyrillic, Vietnamese: the 8 copies and the text through draw_outline_text_ext
//         (outline resp. colour, thickness scale * thickness);
//     Korean, Chinese and Japanese: the same through draw_outline_text (no separation or width).
// }
RValue* game::qfl_Script_draw_outline_text_ext_localized(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_outline_text_ext_localized, self, other, result, argc, args);
    frame.Line();
    const int32_t branch = gametext::LocaleBranch(frame, qfl_Script_draw_outline_text_ext_localized);
    const RValue& x = frame.Arg(0);
    const RValue& y = frame.Arg(1);
    const RValue& text = frame.Arg(2);
    const RValue& separation = frame.Arg(3);
    const RValue& width = frame.Arg(4);
    const RValue& colour = frame.Arg(6);
    const RValue thickness = OutlineText_ArgOr(frame, 7, 2);
    const RValue outline = OutlineText_ArgOr(frame, 8, kOutlineText_Dark);
    const RValue angle = OutlineText_ArgOr(frame, 9, 0);
    frame.Line();
    if (branch == gametext::kBranchEnglish)
    {
        frame.Call(qfl_Script_draw_outline_text_ext, x, y, text, separation, width, frame.Arg(5), colour, thickness,
                   outline, angle);
        return frame.Return();
    }
    frame.Line();
    const OutlineText_Localised used = OutlineText_LocalisedScale(branch, gametext::Num(frame.Arg(5)), gametext::Num(thickness));
    const RValue scale = qfl::Real(used.scale);
    const RValue usedThickness = qfl::Real(used.scale * gametext::Num(thickness));
    const bool wrapped = branch == gametext::kBranchLatinCyrillic || branch == gametext::kBranchVietnamese;
    frame.Line();
    for (const auto& offset : kOutlineText_SpreadOffsets)
    {
        const RValue cx = qfl::Real(gametext::Num(x) + offset[0] * used.spread);
        const RValue cy = qfl::Real(gametext::Num(y) + offset[1] * used.spread);
        if (wrapped)
            frame.Call(qfl_Script_draw_outline_text_ext, cx, cy, text, separation, width, scale, outline,
                       usedThickness, outline, angle);
        else
            frame.Call(qfl_Script_draw_outline_text, cx, cy, text, scale, outline, usedThickness, outline, angle);
    }
    frame.Line();
    if (wrapped)
        frame.Call(qfl_Script_draw_outline_text_ext, x, y, text, separation, width, scale, colour, usedThickness,
                   outline, angle);
    else
        frame.Call(qfl_Script_draw_outline_text, x, y, text, scale, colour, usedThickness, outline, angle);
    return frame.Return();
}

// function get_outline_text_localized_inner_scale() {
//     static branches = <locale -> branch>;
//     return [1.0, 1.0, 1.0, 0.65, 1.0][branches[textManager.mLocale]];
// }
RValue* game::qfl_Script_get_outline_text_localized_inner_scale(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_outline_text_localized_inner_scale, self, other, result, argc, args);
    frame.Line();
    constexpr double kFactor[gametext::kBranchCount] = {1.0, 1.0, 1.0, 0.65, 1.0};
    return frame.Return(
        qfl::Real(kFactor[gametext::LocaleBranch(frame, qfl_Script_get_outline_text_localized_inner_scale)]));
}

// function get_outline_text_localized_offset_y() { ... return [0, -3, -3, -3, 2][branch]; }
RValue* game::qfl_Script_get_outline_text_localized_offset_y(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_outline_text_localized_offset_y, self, other, result, argc, args);
    frame.Line();
    constexpr double kOffset[gametext::kBranchCount] = {0, -3, -3, -3, 2};
    return frame.Return(
        qfl::Real(kOffset[gametext::LocaleBranch(frame, qfl_Script_get_outline_text_localized_offset_y)]));
}

// function get_outline_text_localized_height_offset() { ... return [1.0, 0.5, 0.5, 0.5, 1.0][branch]; }
RValue* game::qfl_Script_get_outline_text_localized_height_offset(QFLObject* self, QFLObject* other,
                                                                  RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_outline_text_localized_height_offset, self, other, result, argc,
                           args);
    frame.Line();
    constexpr double kHeight[gametext::kBranchCount] = {1.0, 0.5, 0.5, 0.5, 1.0};
    return frame.Return(
        qfl::Real(kHeight[gametext::LocaleBranch(frame, qfl_Script_get_outline_text_localized_height_offset)]));
}

// scripts/draw_outline_text (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_draw_outline_text(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_draw_outline_text, self, other, result, argc, args);
    return frame.Return();
}
