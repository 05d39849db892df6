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
// GetRandCharSpriteFunc = undefined;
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
    qfl::Set(self, var::GetRandCharSpriteFunc, qfl::Undefined());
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
//     if (is_undefined(GetRandCharSpriteFunc))
//         GetRandCharSpriteFunc = method(o_Player, get_random_character_sprite);
//     x = o_Player.x;
//     y = o_Player.y;
//     sprite_index = o_Player.mCharIndex == 45 ? GetRandCharSpriteFunc() : o_Player.sprite_index;
//     image_index = o_Player.image_index;
//     image_xscale = o_Player.image_xscale;
//     image_yscale = o_Player.image_yscale;
//     var fade = map_range(0, mMaxDuration, 0, 1, mDuration);
//     draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale, image_angle,
//                         image_blend, max(0, image_alpha * fade));
//     if (mDuration <= 0) instance_deactivate_object(id);
// }
// The last draw comes when the time is up, with a fade at or below 0: its alpha is held at 0 so that
// it shows nothing instead of a flash. Without a player the image stays where it is.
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
    QFLObject* player = nullptr;
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref())))
        player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    if (player != nullptr)
    {
        if (qfl::IsUndefined(qfl::Get(self, var::GetRandCharSpriteFunc)))
        {
            RValue bound;
            qfl::MakeMethod(&bound, qfl_Script_get_random_character_sprite, player);
            qfl::Set(self, var::GetRandCharSpriteFunc, bound);
        }
        frame.Line();
        qfl::SetBuiltin(self, builtin::x, qfl::GetBuiltin(player, builtin::x));
        qfl::SetBuiltin(self, builtin::y, qfl::GetBuiltin(player, builtin::y));
        frame.Line();
        RValue sprite = qfl::GetBuiltin(player, builtin::sprite_index);
        if (qfl::Equal(qfl::Get(player, var::mCharIndex), qfl::Real(45)))
            sprite = frame.CallMember(qfl::Object(self), var::GetRandCharSpriteFunc);
        qfl::SetBuiltin(self, builtin::sprite_index, sprite);
        frame.Line();
        const qfl::BuiltinVariableName* copied[] = {&builtin::image_index, &builtin::image_xscale,
                                                    &builtin::image_yscale};
        for (const qfl::BuiltinVariableName* variable : copied)
            qfl::SetBuiltin(self, *variable, qfl::GetBuiltin(player, *variable));
    }
    frame.Line();
    const RValue fade = frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Get(self, var::mMaxDuration),
                                   qfl::Real(0), qfl::Real(1), qfl::Get(self, var::mDuration));
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(self, builtin::sprite_index),
               qfl::GetBuiltin(self, builtin::image_index), qfl::GetBuiltin(self, builtin::x),
               qfl::GetBuiltin(self, builtin::y), qfl::GetBuiltin(self, builtin::image_xscale),
               qfl::GetBuiltin(self, builtin::image_yscale), qfl::GetBuiltin(self, builtin::image_angle),
               qfl::GetBuiltin(self, builtin::image_blend),
               frame.Call(fn::max, qfl::Real(0), qfl::GetBuiltin(self, builtin::image_alpha) * fade));
    frame.Line();
    if (qfl::LessEqual(qfl::Get(self, var::mDuration), qfl::Real(0)))
        frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(self, builtin::id));
    return frame.Return();
}
