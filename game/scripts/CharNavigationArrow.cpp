// scripts/CharNavigationArrow: the small arrow beside a selection screen's label that says left and
// right change what is shown. It swings sideways by up to 1.5 units; a mirrored arrow points left
// and swings the other way, so a pair moves apart and together in step.
#include "../Game.h"

// function CharNavigationArrow(_mirrored) : UIElement() constructor {
//     static PostUpdate = ...; static Draw = ...;
//     mElapsed = 0;
//     mMirrored = _mirrored;
// }
RValue* game::qfl_Script_CharNavigationArrow(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharNavigationArrow, self, other, result, argc, args);
    cls::CharNavigationArrow.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mMirrored, frame.Arg(0));
    return frame.Return();
}

// static PostUpdate = function(_arg) { mElapsed += dt2; }
RValue* game::qfl_Script_PostUpdate_40_anon_40_100_40_CharNavigationArrow_40_CharNavigationArrow(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_100_40_CharNavigationArrow_40_CharNavigationArrow,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    return frame.Return();
}

// static Draw = function() {
//     var d = mMirrored ? -1 : 1;
//     draw_sprite_ext(spr_nav_arrow, 0, x + sin(mElapsed * 5) * 1.5 * d, y, d, 1, 0, c_white, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_200_40_CharNavigationArrow_40_CharNavigationArrow(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_CharNavigationArrow_40_CharNavigationArrow,
                           self, other, result, argc, args);
    frame.Line();
    const double d = qfl::Truth(qfl::Get(self, var::mMirrored)) ? -1 : 1;
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_nav_arrow.Ref(), qfl::Real(0),
               qfl::Get(self, var::x) + frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 5.0) * (1.5 * d),
               qfl::Get(self, var::y), qfl::Real(d), qfl::Real(1), qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// scripts/CharNavigationArrow (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_CharNavigationArrow(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CharNavigationArrow, self, other, result, argc, args);
    return frame.Return();
}
