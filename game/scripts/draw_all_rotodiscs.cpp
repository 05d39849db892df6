// scripts/draw_all_rotodiscs: the rotodiscs of a round drawn in one pass, by the round's mode: every
// classic disc, or the barrage discs that can hit the player (each under its effect overlay)
// followed by the corner discs. Every sprite is drawn into the panel at three times its place and
// scale.
#include "../Game.h"

namespace
{
// The plain draw of a disc, from its own sprite values.
void RotodiscBatchPlain(const qfl::Frame& frame, QFLObject* disc)
{
    frame.Call(
        game::qfl_Script_draw_sprite_special, qfl::GetBuiltin(disc, game::builtin::sprite_index),
        qfl::GetBuiltin(disc, game::builtin::image_index), qfl::GetBuiltin(disc, game::builtin::x),
        qfl::GetBuiltin(disc, game::builtin::y), qfl::GetBuiltin(disc, game::builtin::image_xscale),
        qfl::GetBuiltin(disc, game::builtin::image_yscale), qfl::GetBuiltin(disc, game::builtin::image_angle),
        qfl::GetBuiltin(disc, game::builtin::image_blend), qfl::GetBuiltin(disc, game::builtin::image_alpha));
}
} // namespace

// function draw_all_rotodiscs(mode) {
//     switch (mode) {
//         case 0: case 1: draw_all_classic_rotodiscs(); break;
//         case 2: draw_all_barrage_rotodiscs(); break;
//     }
// }
RValue* game::qfl_Script_draw_all_rotodiscs(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_all_rotodiscs, self, other, result, argc, args);
    frame.Line();
    switch (qfl::Match(frame.Arg(0), qfl::Real(0), qfl::Real(1), qfl::Real(2)))
    {
        case 0:
        case 1:
            frame.Call(qfl_Script_draw_all_classic_rotodiscs);
            break;
        case 2:
            frame.Call(qfl_Script_draw_all_barrage_rotodiscs);
            break;
        default:
            break;
    }
    return frame.Return();
}

// function draw_all_classic_rotodiscs() {
//     with (o_Roto)
//         draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                             image_blend, image_alpha);
// }
RValue* game::qfl_Script_draw_all_classic_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_all_classic_rotodiscs, self, other, result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_Roto.Ref()); with.Next();)
        RotodiscBatchPlain(frame, frame.Self());
    return frame.Return();
}

// function draw_all_barrage_rotodiscs() {
//     with (o_BarrageRoto) {
//         if (!mCollideWithPlayer) continue;
//         draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                             image_blend, image_alpha);
//         draw_sprite_special(spr_barrage_overlay, mFxElapsed, x, y, 0.8, 0.8, image_angle, image_blend,
//                             image_alpha);
//     }
//     with (o_CornerRoto)
//         draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                             image_blend, image_alpha);
// }
RValue* game::qfl_Script_draw_all_barrage_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_all_barrage_rotodiscs, self, other, result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_BarrageRoto.Ref()); with.Next();)
    {
        QFLObject* disc = frame.Self();
        frame.Line();
        if (!qfl::Truth(qfl::Get(disc, var::mCollideWithPlayer))) continue;
        frame.Line();
        RotodiscBatchPlain(frame, disc);
        frame.Line();
        frame.Call(qfl_Script_draw_sprite_special, spr::spr_barrage_overlay.Ref(),
                   qfl::Get(disc, var::mFxElapsed), qfl::GetBuiltin(disc, builtin::x),
                   qfl::GetBuiltin(disc, builtin::y), qfl::Real(0.8), qfl::Real(0.8),
                   qfl::GetBuiltin(disc, builtin::image_angle), qfl::GetBuiltin(disc, builtin::image_blend),
                   qfl::GetBuiltin(disc, builtin::image_alpha));
    }
    frame.Line();
    for (qfl::With with(frame, obj::o_CornerRoto.Ref()); with.Next();)
        RotodiscBatchPlain(frame, frame.Self());
    return frame.Return();
}

// scripts/draw_all_rotodiscs (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_draw_all_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_draw_all_rotodiscs, self, other, result, argc, args);
    return frame.Return();
}
