// objects/o_PhantomPlayerFadeOut: the fading copy of the player that the phantom round leaves when
// the player turns invisible. It counts 2 s of game time down while it is drawn and then goes,
// announcing that it has finished.
#include "../Game.h"

// Create
// mDuration = 2;
// Draw = function() { ... };
void game::qfl_Object_o_PhantomPlayerFadeOut_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PhantomPlayerFadeOut_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Real(2));
    frame.Line();
    RValue draw;
    qfl::MakeMethod(&draw, qfl_Script_o_PhantomPlayerFadeOut_Draw, self);
    qfl::Set(self, var::Draw, draw);
}

// function() {
//     if (mDuration < 0) {
//         instance_deactivate_object(id);
//         trigger_event(6, -4);
//         return;
//     }
//     var p = o_Player;
//     draw_sprite_special(p.sprite_index, p.image_index, p.x, p.y, p.image_xscale, p.image_yscale, 0,
//     c_white,
//                         mDuration / 2);
//     mDuration -= dt;
// }
// Without a player nothing is drawn; the time still runs.
RValue* game::qfl_Script_o_PhantomPlayerFadeOut_Draw(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PhantomPlayerFadeOut_Draw, self, other, result, argc, args);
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
    QFLObject* player = nullptr;
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref())))
        player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    if (player != nullptr)
        frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(player, builtin::sprite_index),
                   qfl::GetBuiltin(player, builtin::image_index), qfl::GetBuiltin(player, builtin::x),
                   qfl::GetBuiltin(player, builtin::y), qfl::GetBuiltin(player, builtin::image_xscale),
                   qfl::GetBuiltin(player, builtin::image_yscale), qfl::Real(0), qfl::Real(0xFFFFFF),
                   qfl::Get(self, var::mDuration) / 2);
    frame.Line();
    qfl::Set(self, var::mDuration, qfl::Get(self, var::mDuration) - qfl::Global(glob::dt));
    return frame.Return();
}
