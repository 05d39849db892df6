// scripts/UIImage: a UI element that draws frame 0 of one sprite at its anchored position with its
// own scale, white and opaque.
#include "../Game.h"

#include "UIKit.h"

// function UIImage(_sprite) : UIElement() constructor {
//     static Draw = ...;
//     mSprite = _sprite; mScaleX = 1; mScaleY = 1;
// }
RValue* game::qfl_Script_UIImage(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIImage, self, other, result, argc, args);
    cls::UIImage.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mSprite, frame.Arg(0));
    qfl::Set(self, var::mScaleX, qfl::Real(1));
    qfl::Set(self, var::mScaleY, qfl::Real(1));
    return frame.Return();
}

// static Draw = function() { draw_sprite_ext(mSprite, 0, x, y, mScaleX, mScaleY, 0, c_white, 1); }
RValue* game::qfl_Script_Draw_40_anon_40_100_40_UIImage_40_UIImage(QFLObject* self, QFLObject* other,
                                                                   RValue* result, int32_t argc,
                                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_100_40_UIImage_40_UIImage, self, other, result,
                           argc, args);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, qfl::Get(self, var::mSprite), qfl::Real(0), qfl::Get(self, var::x),
               qfl::Get(self, var::y), qfl::Get(self, var::mScaleX), qfl::Get(self, var::mScaleY),
               qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// scripts/UIImage (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UIImage(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIImage, self, other, result, argc, args);
    return frame.Return();
}
