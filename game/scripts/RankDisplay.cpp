// scripts/RankDisplay: the rank ladder of a high score, a UI element: the titles of every rung the
// score reached drawn as a staircase on a panel, the rung the score stands on marked, and the
// player's character idling on it.
#include "../Game.h"

namespace
{
// The rung thresholds, bottom first.
constexpr double kRankRungs[] = {5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
constexpr int32_t kRankTopRung = 10;
// The title colours of a passed rung and of the current one.
constexpr double kRankPassedColour = 0x3074C8;
constexpr double kRankCurrentColour = 0x1A1A1A;
} // namespace

// function RankDisplay(_highScore) : UIElement() constructor {
//     static PostUpdate = ...; static Draw = ...;
//     mHighScore = _highScore;
//     mElapsed = 0;
//     mCharIndex = saveData.characterIndex;
//     if (mCharIndex < 0) mCharIndex = character_get_random_unlocked();
// }
RValue* game::qfl_Script_RankDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RankDisplay, self, other, result, argc, args);
    cls::RankDisplay.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mHighScore, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCharIndex, qfl::Get(qfl::Global(glob::saveData), var::characterIndex));
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mCharIndex), qfl::Real(0)))
        qfl::Set(self, var::mCharIndex, frame.Call(qfl_Script_character_get_random_unlocked));
    return frame.Return();
}

// static PostUpdate = function() { mElapsed += dt2; }
RValue* game::qfl_Script_PostUpdate_40_anon_40_100_40_RankDisplay_40_RankDisplay(QFLObject* self, QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_100_40_RankDisplay_40_RankDisplay, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    return frame.Return();
}

// static Draw = function() {
//     draw_sprite(spr_rank_panel, 0, x, y);
//     var current = -1;
//     draw_set_font(fnt_main); draw_set_halign(fa_left); draw_set_valign(fa_middle);
//     var reached = is_numeric(mHighScore) ? mHighScore : 0;
//     var rungs = [5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100];
//     for (var i = 0; i < 11; i++) {
//         if (rungs[i] > reached) break;
//         var colour = $3074C8;
//         if (i == 10 || rungs[i + 1] > reached) {
//             colour = $1A1A1A;
//             draw_sprite(spr_rank_rung, i == 10 ? 1 : 0, x + 10 * i, y - 10 * i);
//             current = i;
//         }
//         draw_set_colour(colour);
//         draw_text_transformed(x + 1 + 10 * i, y + 8 - 10 * i, get_rank(rungs[i]), 0.225, 0.225, 0);
//     }
//     draw_set_colour(c_white);
//     var sprite = asset_get_index("s_" + get_character_asset_name(mCharIndex) + "Idle");
//     var cx = x + 10 * current, cy = y - 10 * current;
//     if (current == 10) cx += 18;
//     var frames = sprite == -1 ? 0 : sprite_get_number(sprite);
//     if (frames > 0) {
//         var image = floor(mElapsed * 10) mod frames;
//         draw_sprite(sprite, image, cx, cy);
//         character_post_draw(mCharIndex, cx, cy, sprite, image, 1, mElapsed, 0, 1);
//     }
// }
// A high score that is not a number reaches no rung (it would compare with none and draw them
// all); a character without an idle sprite, or one of no frames, is not drawn.
RValue* game::qfl_Script_Draw_40_anon_40_200_40_RankDisplay_40_RankDisplay(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_RankDisplay_40_RankDisplay, self, other, result,
                           argc, args);
    const RValue x = qfl::Get(self, var::x);
    const RValue y = qfl::Get(self, var::y);
    frame.Line();
    frame.Call(fn::draw_sprite, spr::spr_rank_panel.Ref(), qfl::Real(0), x, y);
    frame.Line();
    int32_t current = -1;
    frame.Line();
    frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    frame.Call(fn::draw_set_halign, qfl::Real(0));
    frame.Call(fn::draw_set_valign, qfl::Real(1));
    frame.Line();
    const RValue highScore = qfl::Get(self, var::mHighScore);
    const RValue reached = qfl::Truth(frame.Call(fn::is_numeric, highScore)) ? highScore : qfl::Real(0);
    for (int32_t i = 0; i <= kRankTopRung; ++i)
    {
        frame.Line();
        if (qfl::Greater(qfl::Real(kRankRungs[i]), reached)) break;
        frame.Line();
        double colour = kRankPassedColour;
        frame.Line();
        if (i == kRankTopRung || qfl::Greater(qfl::Real(kRankRungs[i + 1]), reached))
        {
            colour = kRankCurrentColour;
            frame.Line();
            frame.Call(fn::draw_sprite, spr::spr_rank_rung.Ref(), qfl::Real(i == kRankTopRung ? 1 : 0), x + 10 * i,
                       y - 10 * i);
            current = i;
        }
        frame.Line();
        frame.Call(fn::draw_set_colour, qfl::Real(colour));
        frame.Line();
        frame.Call(fn::draw_text_transformed, x + (1 + 10 * i), y + (8 - 10 * i),
                   frame.Call(qfl_Script_get_rank, qfl::Real(kRankRungs[i])), qfl::Real(0.225), qfl::Real(0.225),
                   qfl::Real(0));
    }
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Real(0xFFFFFF));
    frame.Line();
    const RValue charIndex = qfl::Get(self, var::mCharIndex);
    const RValue sprite = frame.Call(
        fn::asset_get_index,
        qfl::Text("s_") + frame.Call(qfl_Script_get_character_asset_name, charIndex) + qfl::Text("Idle"));
    frame.Line();
    RValue cx = x + 10 * current;
    const RValue cy = y - 10 * current;
    frame.Line();
    if (current == kRankTopRung) cx += 18;
    frame.Line();
    const RValue frames =
        qfl::Equal(sprite, qfl::Real(-1)) ? qfl::Real(0) : frame.Call(fn::sprite_get_number, sprite);
    frame.Line();
    if (qfl::Greater(frames, qfl::Real(0)))
    {
        frame.Line();
        RValue image = frame.Call(fn::floor, qfl::Get(self, var::mElapsed) * 10);
        image %= frames;
        frame.Line();
        frame.Call(fn::draw_sprite, sprite, image, cx, cy);
        frame.Line();
        frame.Call(qfl_Script_character_post_draw, charIndex, cx, cy, sprite, image, qfl::Real(1),
                   qfl::Get(self, var::mElapsed), qfl::Real(0), qfl::Real(1));
    }
    return frame.Return();
}

// scripts/RankDisplay (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_RankDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_RankDisplay, self, other, result, argc, args);
    return frame.Return();
}
