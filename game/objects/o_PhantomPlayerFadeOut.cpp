// objects/o_PhantomPlayerFadeOut: the blinking copy of the player that the phantom round leaves when
// the player turns invisible. For 2 s of game time it copies the player's pose each draw and blinks
// on and off every 0.1 s, with the character's decorations while it shows; then it parks and
// announces that the player is fully invisible (bus event 6).
#include "../Game.h"
#include "../scripts/EffectKit.h"

// Create
// mMaxDuration = 2;
// mDuration = mMaxDuration;
// mElapsed = 0;
// Draw = function() { ... };
void game::qfl_Object_o_PhantomPlayerFadeOut_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PhantomPlayerFadeOut_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mMaxDuration, qfl::Real(2));
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Get(self, var::mMaxDuration));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    effectkit::Bind(self, var::Draw, qfl_Script_o_PhantomPlayerFadeOut_Draw);
}

// function() {
//     if (mDuration < 0) {
//         instance_deactivate_object(id);
//         trigger_event(6, -4);
//         return;
//     }
//     mDuration -= dt;
//     x = o_Player.x; y = o_Player.y; sprite_index = o_Player.sprite_index;
//     image_index = o_Player.image_index; image_xscale = o_Player.image_xscale;
//     image_yscale = o_Player.image_yscale;
//     mElapsed += dt;
//     if (mElapsed >= 0.1) {
//         mElapsed -= 0.1;
//         image_alpha = image_alpha == 1 ? 0 : 1;
//     }
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                         image_blend, image_alpha);
//     if (image_alpha != 0)
//         with (o_Player) character_post_draw(mCharIndex, round(x), round(y), sprite_index, image_index,
//                                             image_xscale, mGeneralElapsed, image_angle, 3);
// }
// Without a player nothing is copied or drawn; the time still runs.
RValue* game::qfl_Script_o_PhantomPlayerFadeOut_Draw(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhantomPlayerFadeOut_Draw, self, other, result, argc, args);
    const RValue dt = qfl::Global(glob::dt);
    frame.Line();
    if (qfl::Less(qfl::Get(self, var::mDuration), qfl::Real(0)))
    {
        frame.Line();
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(6), qfl::Real(-4));
        return frame.Return();
    }
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Get(self, var::mDuration) - dt);
    frame.Line();
    const bool hasPlayer = qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref()));
    if (hasPlayer)
    {
        QFLObject* player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
        const qfl::BuiltinVariableName* copied[] = {&builtin::x,
                                                    &builtin::y,
                                                    &builtin::sprite_index,
                                                    &builtin::image_index,
                                                    &builtin::image_xscale,
                                                    &builtin::image_yscale};
        for (const qfl::BuiltinVariableName* variable : copied)
            qfl::SetBuiltin(self, *variable, qfl::GetBuiltin(player, *variable));
    }
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Real(0.1)))
    {
        frame.Line();
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - qfl::Real(0.1));
        frame.Line();
        const bool shown = qfl::Equal(qfl::GetBuiltin(self, builtin::image_alpha), qfl::Real(1));
        qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(shown ? 0 : 1));
    }
    if (!hasPlayer) return frame.Return();
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index),
               qfl::GetBuiltin(self, builtin::image_index), qfl::GetBuiltin(self, builtin::x),
               qfl::GetBuiltin(self, builtin::y), qfl::GetBuiltin(self, builtin::image_xscale),
               qfl::GetBuiltin(self, builtin::image_yscale), qfl::GetBuiltin(self, builtin::image_angle),
               qfl::GetBuiltin(self, builtin::image_blend), qfl::GetBuiltin(self, builtin::image_alpha));
    frame.Line();
    if (qfl::NotEqual(qfl::GetBuiltin(self, builtin::image_alpha), qfl::Real(0)))
    {
        for (qfl::With with(frame, obj::o_Player.Ref()); with.Next();)
        {
            QFLObject* p = frame.Self();
            frame.Call(qfl_Script_character_post_draw, qfl::Get(p, var::mCharIndex),
                       frame.Call(fn::round, qfl::GetBuiltin(p, builtin::x)),
                       frame.Call(fn::round, qfl::GetBuiltin(p, builtin::y)),
                       qfl::GetBuiltin(p, builtin::sprite_index), qfl::GetBuiltin(p, builtin::image_index),
                       qfl::GetBuiltin(p, builtin::image_xscale), qfl::Get(p, var::mGeneralElapsed),
                       qfl::GetBuiltin(p, builtin::image_angle), qfl::Real(3));
        }
    }
    return frame.Return();
}
