// scripts/MenuRevozor: the menus' mascot on desktop builds, a large sprite drawn at 0.3 of its size
// left of the screen centre, floating slowly and bumping to 0.305 on every beat of the music. It
// moves only inside Draw, so a mascot that is not drawn stands still.
#include "../Game.h"

namespace
{
constexpr double kMascotRestSize = 0.3, kMascotBeatSize = 0.305, kMascotEaseRate = 10;
constexpr double kMascotFloat = 2.5, kMascotLeft = 160, kMascotBelow = 60;
constexpr double kMascotBeatEvent = 55;
} // namespace

// function MenuRevozor(_sprite = spr_mascot) constructor {
//     static Draw = ...; static OnEvent = ...;
//     POS_Y = get_screen_center_y() + 60;
//     x = 0; y = POS_Y;
//     mSprite = _sprite ?? spr_mascot;
//     mScale = 1; _size = 0.3; _elapsed = 0;
//     UpdateX = method(self, MenuRevozor_UpdateX);
//     UpdateX();
// }
RValue* game::qfl_Script_MenuRevozor(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuRevozor, self, other, result, argc, args);
    cls::MenuRevozor.Prologue(self);
    frame.Line();
    qfl::Set(self, var::POS_Y, frame.Call(qfl_Script_get_screen_center_y) + kMascotBelow);
    frame.Line();
    qfl::Set(self, var::x, qfl::Real(0));
    qfl::Set(self, var::y, qfl::Get(self, var::POS_Y));
    frame.Line();
    const RValue& sprite = frame.Arg(0);
    qfl::Set(self, var::mSprite, qfl::IsUndefined(sprite) ? spr::spr_mascot.Ref() : sprite);
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(1));
    qfl::Set(self, var::_size, qfl::Real(kMascotRestSize));
    qfl::Set(self, var::_elapsed, qfl::Real(0));
    frame.Line();
    RValue place;
    qfl::MakeMethod(&place, qfl_Script_MenuRevozor_UpdateX, self);
    qfl::Set(self, var::UpdateX, place);
    frame.Line();
    frame.CallMember(self, var::UpdateX);
    return frame.Return();
}

// function() { x = get_screen_center_x() - 160; }   (the default UpdateX, bound to the mascot)
RValue* game::qfl_Script_MenuRevozor_UpdateX(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MenuRevozor_UpdateX, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::x, frame.Call(qfl_Script_get_screen_center_x) - kMascotLeft);
    return frame.Return();
}

// static Draw = function() {
//     _elapsed += dt2;
//     y = POS_Y + 2.5 * sin(_elapsed);
//     UpdateX();
//     _size += (0.3 - _size) * dt2 * 10;
//     gpu_set_texfilter(true);
//     draw_sprite_ext(mSprite, 0, x, y, _size * mScale, _size * mScale, 0, c_white, 1);
//     gpu_set_texfilter(false);
// }
RValue* game::qfl_Script_Draw_40_anon_40_100_40_MenuRevozor_40_MenuRevozor(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_100_40_MenuRevozor_40_MenuRevozor, self, other, result,
                           argc, args);
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    qfl::Set(self, var::_elapsed, qfl::Get(self, var::_elapsed) + dt2);
    frame.Line();
    qfl::Set(self, var::y, qfl::Get(self, var::POS_Y) + frame.Call(fn::sin, qfl::Get(self, var::_elapsed)) * kMascotFloat);
    frame.Line();
    frame.CallMember(self, var::UpdateX);
    frame.Line();
    const RValue size = qfl::Get(self, var::_size);
    qfl::Set(self, var::_size, size + (qfl::Real(kMascotRestSize) - size) * dt2 * kMascotEaseRate);
    frame.Line();
    frame.Call(fn::gpu_set_texfilter, qfl::Bool(true));
    frame.Line();
    const RValue scale = qfl::Get(self, var::_size) * qfl::Get(self, var::mScale);
    frame.Call(fn::draw_sprite_ext, qfl::Get(self, var::mSprite), qfl::Real(0), qfl::Get(self, var::x),
               qfl::Get(self, var::y), scale, scale, qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    frame.Line();
    frame.Call(fn::gpu_set_texfilter, qfl::Bool(false));
    return frame.Return();
}

// static OnEvent = function(message) { if (message.evt == 55) _size = 0.305; }
RValue* game::qfl_Script_OnEvent_40_anon_40_200_40_MenuRevozor_40_MenuRevozor(QFLObject* self, QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_200_40_MenuRevozor_40_MenuRevozor, self, other, result,
                           argc, args);
    frame.Line();
    if (qfl::Equal(qfl::Get(frame.Arg(0), var::evt), qfl::Real(kMascotBeatEvent)))
        qfl::Set(self, var::_size, qfl::Real(kMascotBeatSize));
    return frame.Return();
}

// scripts/MenuRevozor (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_MenuRevozor(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_MenuRevozor, self, other, result, argc, args);
    return frame.Return();
}
