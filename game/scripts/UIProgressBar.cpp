// scripts/UIProgressBar: a frame sprite centred on the element's position with a bar sprite
// stretched inside it to progress × barLength.
#include "../Game.h"

#include "UIKit.h"

// function UIProgressBar(_frameSprite, _barSprite) : UIElement() constructor {
//     static Draw = ...;
//     frameSprite = _frameSprite; barSprite = _barSprite; progress = 0;
//     barLength = sprite_get_width(frameSprite) - 2 * sprite_get_xoffset(frameSprite);
// }
RValue* game::qfl_Script_UIProgressBar(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIProgressBar, self, other, result, argc, args);
    cls::UIProgressBar.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::frameSprite, frame.Arg(0));
    qfl::Set(self, var::barSprite, frame.Arg(1));
    qfl::Set(self, var::progress, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::barLength,
             frame.Call(fn::sprite_get_width, frame.Arg(0)) -
                 frame.Call(fn::sprite_get_xoffset, frame.Arg(0)) * 2.0);
    return frame.Return();
}

// static Draw = function() {
//     var left = x + sprite_get_xoffset(frameSprite) - sprite_get_width(frameSprite) * 0.5 +
//     camera_get_view_x(view_camera[0]); var top = y + sprite_get_yoffset(frameSprite) -
//     sprite_get_height(frameSprite) * 0.5 + camera_get_view_y(view_camera[0]); draw_sprite(frameSprite, 0,
//     left, top); draw_sprite_ext(barSprite, 0, left, top, progress * barLength, 1, 0, c_white, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_100_40_UIProgressBar_40_UIProgressBar(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_100_40_UIProgressBar_40_UIProgressBar, self,
                           other, result, argc, args);
    const RValue sprite = qfl::Get(self, var::frameSprite);
    const RValue camera = uikit::Camera(self);
    frame.Line();
    const RValue left = qfl::Get(self, var::x) + frame.Call(fn::sprite_get_xoffset, sprite) -
                        frame.Call(fn::sprite_get_width, sprite) * 0.5 +
                        frame.Call(fn::camera_get_view_x, camera);
    frame.Line();
    const RValue top = qfl::Get(self, var::y) + frame.Call(fn::sprite_get_yoffset, sprite) -
                       frame.Call(fn::sprite_get_height, sprite) * 0.5 +
                       frame.Call(fn::camera_get_view_y, camera);
    frame.Line();
    frame.Call(fn::draw_sprite, sprite, qfl::Real(0), left, top);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, qfl::Get(self, var::barSprite), qfl::Real(0), left, top,
               qfl::Get(self, var::progress) * qfl::Get(self, var::barLength), qfl::Real(1), qfl::Real(0),
               qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// scripts/UIProgressBar (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UIProgressBar(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIProgressBar, self, other, result, argc, args);
    return frame.Return();
}
