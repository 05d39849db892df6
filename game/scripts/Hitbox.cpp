// scripts/Hitbox: an axis-aligned box fixed to an owner, its edges read from the owner's position at
// every call, and make_hitbox, which gives instances a box from a sprite's unscaled bounding box.
#include "../Game.h"

namespace
{
// _obj.x + _pos.x (or the y pair), read now.
RValue HitboxNear(QFLObject* self, const qfl::MemberName& axis)
{
    return qfl::Get(qfl::Get(self, game::var::_obj), axis) + qfl::Get(qfl::Get(self, game::var::_pos), axis);
}
} // namespace

// function Hitbox(_owner) constructor {
//     static Init = function(ox, oy, w, h) { ... };
//     ... (the edges below)
//     _obj = _owner;
//     _pos = new Vec2();
//     dim = new Vec2();
// }
RValue* game::qfl_Script_Hitbox(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Hitbox, self, other, result, argc, args);
    cls::Hitbox.Prologue(self);
    frame.Line();
    qfl::Set(self, var::_obj, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::_pos, frame.New(cls::Vec2));
    frame.Line();
    qfl::Set(self, var::dim, frame.New(cls::Vec2));
    return frame.Return();
}

// static Init = function(ox, oy, w, h) {
//     _pos.Set(ox, oy);
//     dim.Set(w, h);
// }
RValue* game::qfl_Script_Init_40_anon_40_100_40_Hitbox_40_Hitbox(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Init_40_anon_40_100_40_Hitbox_40_Hitbox, self, other, result, argc,
                           args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::_pos), var::Set, frame.Arg(0), frame.Arg(1));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::dim), var::Set, frame.Arg(2), frame.Arg(3));
    return frame.Return();
}

// static GetTop = function() {
//     return _obj.y + _pos.y;
// }
RValue* game::qfl_Script_GetTop_40_anon_40_200_40_Hitbox_40_Hitbox(QFLObject* self, QFLObject* other,
                                                                  RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetTop_40_anon_40_200_40_Hitbox_40_Hitbox, self, other, result,
                           argc, args);
    frame.Line();
    return frame.Return(HitboxNear(self, var::y));
}

// static GetLeft = function() {
//     return _obj.x + _pos.x;
// }
RValue* game::qfl_Script_GetLeft_40_anon_40_280_40_Hitbox_40_Hitbox(QFLObject* self, QFLObject* other,
                                                                   RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetLeft_40_anon_40_280_40_Hitbox_40_Hitbox, self, other, result,
                           argc, args);
    frame.Line();
    return frame.Return(HitboxNear(self, var::x));
}

// static GetRight = function() {
//     return _obj.x + _pos.x + dim.x;
// }
RValue* game::qfl_Script_GetRight_40_anon_40_360_40_Hitbox_40_Hitbox(QFLObject* self, QFLObject* other,
                                                                    RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetRight_40_anon_40_360_40_Hitbox_40_Hitbox, self, other, result,
                           argc, args);
    frame.Line();
    return frame.Return(HitboxNear(self, var::x) + qfl::Get(qfl::Get(self, var::dim), var::x));
}

// static GetBottom = function() {
//     return _obj.y + _pos.y + dim.y;
// }
RValue* game::qfl_Script_GetBottom_40_anon_40_450_40_Hitbox_40_Hitbox(QFLObject* self, QFLObject* other,
                                                                     RValue* result, int32_t argc,
                                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetBottom_40_anon_40_450_40_Hitbox_40_Hitbox, self, other, result,
                           argc, args);
    frame.Line();
    return frame.Return(HitboxNear(self, var::y) + qfl::Get(qfl::Get(self, var::dim), var::y));
}

// function make_hitbox(sprite, target) {
//     with (target) {
//         var hb = new Hitbox(id);
//         ds_list_add(mHitboxs, hb);
//         hb.Init(sprite_get_bbox_left(sprite) - sprite_get_xoffset(sprite),
//                 sprite_get_bbox_top(sprite) - sprite_get_yoffset(sprite),
//                 sprite_get_bbox_right(sprite) - sprite_get_bbox_left(sprite) + 1,
//                 sprite_get_bbox_bottom(sprite) - sprite_get_bbox_top(sprite) + 1);
//     }
// }
// The box is the sprite's bounding box about its origin, unscaled and unrotated; the right and
// bottom bounding-box values are covered pixels, hence the + 1.
RValue* game::qfl_Script_make_hitbox(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_make_hitbox, self, other, result, argc, args);
    const RValue sprite = frame.Arg(0);
    const RValue target = frame.Arg(1);
    frame.Line();
    for (qfl::With with(frame, target); with.Next();)
    {
        frame.Line();
        const RValue hb = frame.New(cls::Hitbox, qfl::GetBuiltin(frame.Self(), builtin::id));
        frame.Line();
        frame.Call(fn::ds_list_add, qfl::Get(frame.Self(), var::mHitboxs), hb);
        frame.Line();
        const RValue left = frame.Call(fn::sprite_get_bbox_left, sprite);
        const RValue top = frame.Call(fn::sprite_get_bbox_top, sprite);
        frame.CallMember(hb, var::Init, left - frame.Call(fn::sprite_get_xoffset, sprite),
                         top - frame.Call(fn::sprite_get_yoffset, sprite),
                         frame.Call(fn::sprite_get_bbox_right, sprite) - left + 1,
                         frame.Call(fn::sprite_get_bbox_bottom, sprite) - top + 1);
    }
    return frame.Return();
}

// scripts/Hitbox (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_Hitbox(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Hitbox, self, other, result, argc, args);
    return frame.Return();
}
