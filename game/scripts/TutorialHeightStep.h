// What the two jump steps of the tutorial share (Tutorial2State and Tutorial3State differ only in
// their constructor's values): the height test and hand-over, the guide line at the required
// height with the check mark, and the pulsing highlight over the jump button.
#pragma once

#include "../Game.h"

namespace tutorialheight
{
// mElapsed += dt2;
// if (inputManager.CheckButton("jump")) mHasMoved = true;
// if (!mTutorialDone && o_Player.y <= mHeightReq) {
//     trigger_event(54, -4);
//     mTutorialDone = true;
//     DoTween(self, EaseOutBack, 0, 0.5, "mTickPosY", mTickPosY, mTickPosY - 20);
//     ToNextRoom(1);
// }
// A room without a player (none created yet, or destroyed) tests nothing.
inline void PostUpdate(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    if (qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButton, qfl::Text("jump"))))
        qfl::Set(self, var::mHasMoved, qfl::Bool(true));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mTutorialDone))) return;
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref()))) return;
    const RValue player = frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0));
    if (!qfl::LessEqual(qfl::GetBuiltin(qfl::ToObject(player), builtin::y), qfl::Get(self, var::mHeightReq)))
        return;
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(54), qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mTutorialDone, qfl::Bool(true));
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    const RValue tick = qfl::Get(self, var::mTickPosY);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(0.5),
               qfl::Text("mTickPosY"), tick, tick - 20);
    frame.Line();
    frame.CallMember(self, var::ToNextRoom, qfl::Real(1));
}

// var s = 3, h = mHeightReq;
// draw_set_alpha(0.75 + 0.25 * sin(6 * mElapsed));
// draw_line_width_color(30 * s, h * s, 110 * s, h * s, 2 * s, 7447133, 7447133);
// draw_line_width_color(0, h * s, 30 * s, h * s, 2 * s, 14935011, 7447133);
// draw_line_width_color(110 * s, h * s, 140 * s, h * s, 2 * s, 7447133, 14935011);
// draw_set_alpha(1);
// if (mTutorialDone) draw_sprite_special(spr_tut_check, 0, 70, mTickPosY, 1, 1, 0, c_white, 1);
inline void DrawIntoSurface(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    constexpr double s = 3, green = 7447133, grey = 14935011;
    const RValue y = qfl::Get(self, var::mHeightReq) * s;
    frame.Line();
    frame.Call(fn::draw_set_alpha, frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 6) * 0.25 + 0.75);
    frame.Line();
    frame.Call(fn::draw_line_width_color, qfl::Real(30 * s), y, qfl::Real(110 * s), y, qfl::Real(2 * s),
               qfl::Real(green), qfl::Real(green));
    frame.Line();
    frame.Call(fn::draw_line_width_color, qfl::Real(0), y, qfl::Real(30 * s), y, qfl::Real(2 * s),
               qfl::Real(grey), qfl::Real(green));
    frame.Line();
    frame.Call(fn::draw_line_width_color, qfl::Real(110 * s), y, qfl::Real(140 * s), y, qfl::Real(2 * s),
               qfl::Real(green), qfl::Real(grey));
    frame.Line();
    frame.Call(fn::draw_set_alpha, qfl::Real(1));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mTutorialDone)))
        frame.Call(qfl_Script_draw_sprite_special, spr::spr_tut_check.Ref(), qfl::Real(0), qfl::Real(70),
                   qfl::Get(self, var::mTickPosY), qfl::Real(1), qfl::Real(1), qfl::Real(0),
                   qfl::Real(0xFFFFFF), qfl::Real(1));
}

// if (is_rendering_in_mfi_controller_mode() || mHasMoved || mLeftButton == undefined) return;
// var size = buttonConfigManager.GetConfig().buttonSize;
// draw_sprite_ext(spr_tut_jump_highlight, 0, mJumpButton.x, mJumpButton.y, size, size, 0, c_white,
//                 0.5 + 0.5 * sin(6 * mElapsed));
inline void PostDraw(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)) ||
        qfl::Truth(qfl::Get(self, var::mHasMoved)) || qfl::IsUndefined(qfl::Get(self, var::mLeftButton)))
        return;
    frame.Line();
    const RValue size =
        qfl::Get(frame.CallMember(qfl::Global(glob::buttonConfigManager), var::GetConfig), var::buttonSize);
    frame.Line();
    const RValue jump = qfl::Get(self, var::mJumpButton);
    frame.Call(fn::draw_sprite_ext, spr::spr_tut_jump_highlight.Ref(), qfl::Real(0), qfl::Get(jump, var::x),
               qfl::Get(jump, var::y), size, size, qfl::Real(0), qfl::Real(0xFFFFFF),
               frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 6) * 0.5 + 0.5);
}
} // namespace tutorialheight
