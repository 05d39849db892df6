// scripts/UIScrollBar: a vertical scroll indicator between an up and a down arrow; the knob's place
// on a faint track shows mCurr within mStart..mEnd, and an arrow with nothing left to scroll towards
// is dimmed. It takes no input: the owner sets the range and the position.
#include "../Game.h"

#include "UIKit.h"

namespace
{
constexpr double kScrollBar_Grey = 14935011;
constexpr double kScrollBar_Dimmed = 0.25;

RValue ScrollBar_ArrowAlpha(QFLObject* self, const qfl::MemberName& end)
{
    using namespace game;
    return qfl::Real(qfl::Equal(qfl::Get(self, var::mCurr), qfl::Get(self, end)) ? kScrollBar_Dimmed : 1);
}
} // namespace

// function UIScrollBar(_topOffset, _bottomOffset) : UIElement() constructor {
//     static Update = ...; static Draw = ...;
//     mVerticalOffset = [_topOffset, _bottomOffset]; mStart = 0; mEnd = 0; mCurr = 0;
// }
RValue* game::qfl_Script_UIScrollBar(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIScrollBar, self, other, result, argc, args);
    cls::UIScrollBar.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    const RValue offsets = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, offsets, qfl::Real(0), frame.Arg(0));
    frame.Call(fn::array_set, offsets, qfl::Real(1), frame.Arg(1));
    qfl::Set(self, var::mVerticalOffset, offsets);
    qfl::Set(self, var::mStart, qfl::Real(0));
    qfl::Set(self, var::mEnd, qfl::Real(0));
    qfl::Set(self, var::mCurr, qfl::Real(0));
    return frame.Return();
}

// static Update = function() { x = GetGlobalLeft(); y = GetGlobalTop(); }
RValue* game::qfl_Script_Update_40_anon_40_100_40_UIScrollBar_40_UIScrollBar(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_100_40_UIScrollBar_40_UIScrollBar, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::x, frame.CallMember(self, var::GetGlobalLeft));
    qfl::Set(self, var::y, frame.CallMember(self, var::GetGlobalTop));
    return frame.Return();
}

// static Draw = function() {
//     var top = y + mVerticalOffset[0], bottom = y + mVerticalOffset[1];
//     var fraction = (mEnd == mStart) ? 0 : (mCurr - mStart) / (mEnd - mStart);
//     var knobY = lerp(top + 9, bottom - 6, fraction);
//     draw_sprite_ext(spr_scroll_arrows, 0, x, top, 1, 1, 0, c_white, (mCurr == mStart) ? 0.25 : 1);
//     draw_sprite_ext(spr_scroll_arrows, 1, x, bottom, 1, 1, 0, c_white, (mCurr == mEnd) ? 0.25 : 1);
//     var w = sprite_get_width(spr_scroll_track);
//     draw_sprite_stretched_ext(spr_scroll_track, 0, x - w / 2, top + 3, w, bottom - top - 5, 14935011,
//     0.15); draw_sprite_ext(spr_scroll_knob, 0, x, knobY, 1, 1, 0, 14935011, 1);
// }
// (An empty range, mEnd equal to mStart, puts the knob at the top instead of dividing by zero.)
RValue* game::qfl_Script_Draw_40_anon_40_200_40_UIScrollBar_40_UIScrollBar(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_200_40_UIScrollBar_40_UIScrollBar, self, other,
                           result, argc, args);
    frame.Line();
    const RValue offsets = qfl::Get(self, var::mVerticalOffset);
    const RValue& x = qfl::Get(self, var::x);
    const RValue top = qfl::Get(self, var::y) + frame.Call(fn::array_get, offsets, qfl::Real(0));
    const RValue bottom = qfl::Get(self, var::y) + frame.Call(fn::array_get, offsets, qfl::Real(1));
    frame.Line();
    const RValue& start = qfl::Get(self, var::mStart);
    const RValue& end = qfl::Get(self, var::mEnd);
    const RValue fraction =
        qfl::Equal(end, start) ? qfl::Real(0) : (qfl::Get(self, var::mCurr) - start) / (end - start);
    frame.Line();
    const RValue knobY = frame.Call(fn::lerp, top + 9, bottom - 6, fraction);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_scroll_arrows.Ref(), qfl::Real(0), x, top, qfl::Real(1),
               qfl::Real(1), qfl::Real(0), qfl::Real(0xFFFFFF), ScrollBar_ArrowAlpha(self, var::mStart));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_scroll_arrows.Ref(), qfl::Real(1), x, bottom, qfl::Real(1),
               qfl::Real(1), qfl::Real(0), qfl::Real(0xFFFFFF), ScrollBar_ArrowAlpha(self, var::mEnd));
    frame.Line();
    const RValue w = frame.Call(fn::sprite_get_width, spr::spr_scroll_track.Ref());
    frame.Line();
    frame.Call(fn::draw_sprite_stretched_ext, spr::spr_scroll_track.Ref(), qfl::Real(0), x - w / 2.0, top + 3,
               w, bottom - top - 5, qfl::Real(kScrollBar_Grey), qfl::Real(0.15));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_scroll_knob.Ref(), qfl::Real(0), x, knobY, qfl::Real(1),
               qfl::Real(1), qfl::Real(0), qfl::Real(kScrollBar_Grey), qfl::Real(1));
    return frame.Return();
}

// scripts/UIScrollBar (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UIScrollBar(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIScrollBar, self, other, result, argc, args);
    return frame.Return();
}
