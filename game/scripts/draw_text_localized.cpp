// scripts/draw_text_localized: text without an outline but with the per-language size corrections
// of the outlined drawing: each function makes exactly one call of the built-in it wraps, with the
// scales raised to a minimum (and for Chinese and Japanese shrunk first), the line separation
// widened for Korean, Chinese and Japanese and the wrap width widened to match the shrunk scale.
// Each function keeps its own locale-to-branch table in its static struct, built on its first call.
#include "../Game.h"

#include "LocaleBranch.h"

// function draw_text_ext_transformed_localized(x, y, text, sep, width, xscale, yscale, angle) {
//     static branches = <locale -> branch>;
//     switch (branches[textManager.mLocale]) {
//         case English: break;
//         case Latin and Cyrillic: case Vietnamese: xscale = max(xscale, 0.3); yscale = max(yscale, 0.3); break;
//         case Korean: sep *= 1.2; xscale = max(xscale, 0.3); yscale = max(yscale, 0.3); break;
//         case Chinese and Japanese: sep *= 1.8; xscale = max(xscale * 0.65, 0.2);
//             yscale = max(yscale * 0.65, 0.2); width /= xscale; break;
//     }
//     draw_text_ext_transformed(x, y, text, sep, width, xscale, yscale, angle);
// }
// (The built-in takes separation and width as whole numbers.)
RValue* game::qfl_Script_draw_text_ext_transformed_localized(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_text_ext_transformed_localized, self, other, result, argc, args);
    frame.Line();
    const int32_t branch = gametext::LocaleBranch(frame, qfl_Script_draw_text_ext_transformed_localized);
    RValue separation = frame.Arg(3);
    RValue width = frame.Arg(4);
    RValue xscale = frame.Arg(5);
    RValue yscale = frame.Arg(6);
    frame.Line();
    switch (branch)
    {
        case gametext::kBranchKorean:
            separation = qfl::Real(gametext::Num(separation) * 1.2);
            [[fallthrough]];
        case gametext::kBranchLatinCyrillic:
        case gametext::kBranchVietnamese:
            xscale = qfl::Real(std::max(gametext::Num(xscale), 0.3));
            yscale = qfl::Real(std::max(gametext::Num(yscale), 0.3));
            break;
        case gametext::kBranchChineseJapanese:
            separation = qfl::Real(gametext::Num(separation) * 1.8);
            xscale = qfl::Real(std::max(gametext::Num(xscale) * 0.65, 0.2));
            yscale = qfl::Real(std::max(gametext::Num(yscale) * 0.65, 0.2));
            width = qfl::Real(gametext::Num(width) / gametext::Num(xscale));
            break;
        default:
            break;
    }
    frame.Line();
    frame.Call(fn::draw_text_ext_transformed, frame.Arg(0), frame.Arg(1), frame.Arg(2), separation, width, xscale,
               yscale, frame.Arg(7));
    return frame.Return();
}

// function draw_text_transformed_color_localized(x, y, text, xscale, yscale, angle, colour, alpha) {
//     static branches = <locale -> branch>;
//     switch (branches[textManager.mLocale]) {
//         case English: break;
//         case Chinese and Japanese: xscale = max(xscale * 0.65, 0.2); yscale = max(yscale * 0.65, 0.2); break;
//         default: xscale = max(xscale, 0.3); yscale = max(yscale, 0.3); break;
//     }
//     draw_text_transformed_color(x, y, text, xscale, yscale, angle, colour, colour, colour, colour, alpha);
// }
RValue* game::qfl_Script_draw_text_transformed_color_localized(QFLObject* self, QFLObject* other, RValue* result,
                                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_text_transformed_color_localized, self, other, result, argc, args);
    frame.Line();
    const int32_t branch = gametext::LocaleBranch(frame, qfl_Script_draw_text_transformed_color_localized);
    RValue xscale = frame.Arg(3);
    RValue yscale = frame.Arg(4);
    frame.Line();
    if (branch == gametext::kBranchChineseJapanese)
    {
        xscale = qfl::Real(std::max(gametext::Num(xscale) * 0.65, 0.2));
        yscale = qfl::Real(std::max(gametext::Num(yscale) * 0.65, 0.2));
    }
    else if (branch != gametext::kBranchEnglish)
    {
        xscale = qfl::Real(std::max(gametext::Num(xscale), 0.3));
        yscale = qfl::Real(std::max(gametext::Num(yscale), 0.3));
    }
    frame.Line();
    const RValue& colour = frame.Arg(6);
    frame.Call(fn::draw_text_transformed_color, frame.Arg(0), frame.Arg(1), frame.Arg(2), xscale, yscale,
               frame.Arg(5), colour, colour, colour, colour, frame.Arg(7));
    return frame.Return();
}

// scripts/draw_text_localized (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_draw_text_localized(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_draw_text_localized, self, other, result, argc, args);
    return frame.Return();
}
