// objects/o_PhantomPlayerFx: a pooled image of the player that fades out over 0.35 s of real time,
// flickering between two strengths; it follows the player's place, frame and scale, and for the
// glitch character shows a random character in the player's pose every frame.
#include "../Game.h"

namespace
{
void PhantomFxBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}
} // namespace

// Create
// mElapsed = 0;
// mMaxDuration = 0.35;
// mDuration = mMaxDuration;
// Start = function() { ... };
// Draw = function() { ... };
void game::qfl_Object_o_PhantomPlayerFx_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PhantomPlayerFx_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mMaxDuration, qfl::Real(0.35));
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Get(self, var::mMaxDuration));
    frame.Line();
    PhantomFxBind(self, var::Start, qfl_Script_o_PhantomPlayerFx_Start);
    frame.Line();
    PhantomFxBind(self, var::Draw, qfl_Script_o_PhantomPlayerFx_Draw);
}

// function() {
//     mElapsed = 0;
//     mDuration = mMaxDuration;
//     image_alpha = 0.7;
//     image_speed = 0;
// }
RValue* game::qfl_Script_o_PhantomPlayerFx_Start(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhantomPlayerFx_Start, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Get(self, var::mMaxDuration));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(0.7));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_speed, qfl::Real(0));
    return frame.Return();
}

// function() {
//     mDuration -= dt2;
//     mElapsed += dt2;
//     if (mElapsed > 0.15) {
//         mElapsed -= 0.15;
//         image_alpha = image_alpha == 0.7 ? 0.625 : 0.7;
//     }
//     if (mDuration <= 0) { instance_deactivate_object(id); return; }
//     var p = o_Player;
//     x = p.x; y = p.y; image_index = p.image_index; image_xscale = p.image_xscale; image_yscale =
//     p.image_yscale; sprite_index = p.mCharIndex == 45 ? method(p, get_random_character_sprite)() :
//     p.sprite_index; draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale,
//     image_angle, image_blend,
//                         image_alpha * mDuration / mMaxDuration);
// }
// Without a player the image stays where it is.
RValue* game::qfl_Script_o_PhantomPlayerFx_Draw(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhantomPlayerFx_Draw, self, other, result, argc, args);
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Get(self, var::mDuration) - dt2);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt2);
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::mElapsed), qfl::Real(0.15)))
    {
        frame.Line();
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - 0.15);
        frame.Line();
        const bool strong = qfl::Equal(qfl::GetBuiltin(self, builtin::image_alpha), qfl::Real(0.7));
        qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(strong ? 0.625 : 0.7));
    }
    frame.Line();
    if (qfl::LessEqual(qfl::Get(self, var::mDuration), qfl::Real(0)))
    {
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
        return frame.Return();
    }
    frame.Line();
    QFLObject* player = nullptr;
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref())))
        player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    if (player != nullptr)
    {
        frame.Line();
        const qfl::BuiltinVariableName* copied[] = {&builtin::x, &builtin::y, &builtin::image_index,
                                                    &builtin::image_xscale, &builtin::image_yscale};
        for (const qfl::BuiltinVariableName* variable : copied)
            qfl::SetBuiltin(self, *variable, qfl::GetBuiltin(player, *variable));
        frame.Line();
        RValue sprite = qfl::GetBuiltin(player, builtin::sprite_index);
        if (qfl::Equal(qfl::Get(player, var::mCharIndex), qfl::Real(45)))
            qfl::CallScript(qfl_Script_get_random_character_sprite, player, self, &sprite);
        qfl::SetBuiltin(self, builtin::sprite_index, sprite);
    }
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index),
               qfl::GetBuiltin(self, builtin::image_index), qfl::GetBuiltin(self, builtin::x),
               qfl::GetBuiltin(self, builtin::y), qfl::GetBuiltin(self, builtin::image_xscale),
               qfl::GetBuiltin(self, builtin::image_yscale), qfl::GetBuiltin(self, builtin::image_angle),
               qfl::GetBuiltin(self, builtin::image_blend),
               qfl::GetBuiltin(self, builtin::image_alpha) * qfl::Get(self, var::mDuration) /
                   qfl::Get(self, var::mMaxDuration));
    return frame.Return();
}
