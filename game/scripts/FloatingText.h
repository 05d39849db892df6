// The shared body of the two floating texts of a round, FlavorText (the combo words) and
// ScoreMultiplierText (the bonus points): the same members, rise, growth, wobble, pulse and hue
// cycle, told apart only by their show time and the brightness of their colour.
#pragma once

#include <cmath>

#include "../Game.h"

namespace floatingtext
{
// The members of a new text, in order, after its methods: SHOW_DURATION, TWEEN_DURATION, x,
// yStart, yEnd, y, mText, mElapsed, mIsShowing, mHueShift.
inline void Construct(qfl::ScriptFrame& frame, QFLObject* self, double showDuration)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, var::SHOW_DURATION, qfl::Real(showDuration));
    frame.Line();
    qfl::Set(self, var::TWEEN_DURATION, qfl::Real(0.25));
    frame.Line();
    qfl::Set(self, var::x, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::yStart, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::yEnd, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::y, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mText, qfl::Text("DEFAULT"));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mIsShowing, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mHueShift, qfl::Real(0));
}

// mIsShowing = true; mText = text; mElapsed = 0; y = yStart;
inline void Show(qfl::ScriptFrame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, var::mIsShowing, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mText, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::y, qfl::Get(self, var::yStart));
}

// if (!mIsShowing) return;
// mElapsed += dt2;
// var t = min(mElapsed, TWEEN_DURATION), u = t / TWEEN_DURATION - 1, s = 1.70158;
// y = yStart + (yEnd - yStart) * (u * u * ((s + 1) * u + s) + 1);
// if (mElapsed >= SHOW_DURATION) mIsShowing = false;
// mHueShift += dt2 * 2000;
inline void Update(qfl::ScriptFrame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mIsShowing))) return;
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    const RValue duration = qfl::Get(self, var::TWEEN_DURATION);
    const RValue t = frame.Call(fn::min, qfl::Get(self, var::mElapsed), duration);
    const RValue u = t / duration - 1;
    const double s = 1.70158;
    const RValue start = qfl::Get(self, var::yStart);
    qfl::Set(self, var::y, start + (qfl::Get(self, var::yEnd) - start) * (u * u * (u * (s + 1) + s) + 1));
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Get(self, var::SHOW_DURATION)))
        qfl::Set(self, var::mIsShowing, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mHueShift, qfl::Get(self, var::mHueShift) + qfl::Global(glob::dt2) * 2000);
}

// if (scale == undefined) scale = 3;
// if (!mIsShowing) return;
// draw_set_font(fnt_main); draw_set_halign(fa_center); draw_set_valign(fa_middle);
// var dx = sin(mElapsed * 5) * 3, dy = sin(mElapsed * 5.25) * 3;
// var k = map_range(yStart, yEnd, 0.5, 1.75, y) + sin(mElapsed * 10) * 0.02;
// draw_outline_text(x * scale + dx, y * scale + dy, mText, k, 3223857, 4, 3223857);
// var colour = make_color_hsv(floor(mHueShift) mod 256, 50, <value>);
// draw_outline_text(x * scale + dx, (y - 2) * scale + dy, mText, k, colour, 4, 3223857);
inline void Draw(qfl::ScriptFrame& frame, QFLObject* self, double value)
{
    using namespace game;
    RValue scale = frame.Arg(0);
    frame.Line();
    if (qfl::IsUndefined(scale)) scale = qfl::Real(3);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mIsShowing))) return;
    frame.Line();
    frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(1));
    frame.Line();
    const RValue elapsed = qfl::Get(self, var::mElapsed);
    const RValue dx = frame.Call(fn::sin, elapsed * 5) * 3;
    const RValue dy = frame.Call(fn::sin, elapsed * 5.25) * 3;
    frame.Line();
    const RValue y = qfl::Get(self, var::y);
    const RValue k = frame.Call(qfl_Script_map_range, qfl::Get(self, var::yStart), qfl::Get(self, var::yEnd),
                                qfl::Real(0.5), qfl::Real(1.75), y) +
                     frame.Call(fn::sin, elapsed * 10) * 0.02;
    const RValue x = qfl::Get(self, var::x) * scale + dx;
    const RValue text = qfl::Get(self, var::mText);
    frame.Line();
    frame.Call(qfl_Script_draw_outline_text, x, y * scale + dy, text, k, qfl::Real(3223857), qfl::Real(4),
               qfl::Real(3223857));
    frame.Line();
    RValue hue = frame.Call(fn::floor, qfl::Get(self, var::mHueShift));
    hue %= qfl::Real(256);
    const RValue colour = frame.Call(fn::make_color_hsv, hue, qfl::Real(50), qfl::Real(value));
    frame.Line();
    frame.Call(qfl_Script_draw_outline_text, x, (y - 2) * scale + dy, text, k, colour, qfl::Real(4),
               qfl::Real(3223857));
}
} // namespace floatingtext
