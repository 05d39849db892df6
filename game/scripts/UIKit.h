// The few helpers every widget of the UI kit shares: camera 0 of view_camera, a member call that
// hands on exactly the argument (or absence of one) its caller received, the walk over a child
// list that stops at the list's current end, and the corners of a touch widget's hit box. Numbers
// are read with gametext::Num.
#pragma once

#include "../Game.h"
#include "LocaleBranch.h"

namespace uikit
{
// view_camera[0]
inline RValue Camera(QFLObject* self)
{
    return qfl::GetBuiltin(self, game::builtin::view_camera, 0);
}

// object.method(a) when the caller was given an argument a, object.method() when it was given none.
inline void PassOn(const qfl::ScriptFrame& frame, const RValue& object, const qfl::MemberName& method)
{
    if (frame.ArgCount() > 0)
        frame.CallMember(object, method, frame.Arg(0));
    else
        frame.CallMember(object, method);
}

// The children of a list, index 0 to n - 1 with n read once, as the script's loops walk them; a
// list that shrinks while the walk runs ends the walk at its new end instead of reading past it.
class ChildWalk
{
  public:
    ChildWalk(const qfl::Frame& frame, const RValue& list) : m_frame(frame), m_list(list)
    {
        m_count = gametext::Num(frame.Call(game::fn::ds_list_size, list));
    }
    bool Next()
    {
        ++m_index;
        if (m_index >= m_count) return false;
        // The list may have lost entries during the previous child's call.
        return m_index < gametext::Num(m_frame.Call(game::fn::ds_list_size, m_list));
    }
    RValue Index() const { return qfl::Real(m_index); }
    RValue Child() const { return m_frame.Call(game::fn::ds_list_find_value, m_list, Index()); }
    void Restart() { m_index = -1; }

  private:
    const qfl::Frame& m_frame;
    RValue m_list;
    double m_count = 0;
    double m_index = -1;
};
// A corner of a touch widget's hit box, into cx and cy: the collision sprite's bounding box with its
// origin put at (x, y), scaled by scale x hitboxScale, and with `margin` each edge moved by its
// entry of hitboxMargin (left, right, top, bottom); the top-left corner when `far` is false.
inline void HitBoxCornerXY(const qfl::Frame& frame, QFLObject* self, bool far, bool margin, RValue& cx, RValue& cy)
{
    using namespace game;
    const RValue mask = qfl::Get(self, var::collisionMask);
    const RValue l = frame.Call(fn::sprite_get_bbox_left, mask);
    const RValue t = frame.Call(fn::sprite_get_bbox_top, mask);
    RValue dx = l - frame.Call(fn::sprite_get_xoffset, mask);
    RValue dy = t - frame.Call(fn::sprite_get_yoffset, mask);
    if (far)
    {
        dx += frame.Call(fn::sprite_get_bbox_right, mask) + 1 - l;
        dy += frame.Call(fn::sprite_get_bbox_bottom, mask) + 1 - t;
    }
    const RValue& scale = qfl::Get(self, var::scale);
    const RValue hitboxScale = qfl::Get(self, var::hitboxScale);
    auto at = [&](const RValue& array, int32_t i) { return frame.Call(fn::array_get, array, qfl::Real(i)); };
    cx = qfl::Get(self, var::x) + dx * scale * at(hitboxScale, 0);
    if (margin) cx += at(qfl::Get(self, var::hitboxMargin), far ? 1 : 0);
    cy = qfl::Get(self, var::y) + dy * scale * at(hitboxScale, 1);
    if (margin) cy += at(qfl::Get(self, var::hitboxMargin), far ? 3 : 2);
}
// The same corner as a new array [x, y].
inline RValue HitBoxCorner(const qfl::Frame& frame, QFLObject* self, bool far, bool margin)
{
    using namespace game;
    RValue cx, cy;
    HitBoxCornerXY(frame, self, far, margin, cx, cy);
    const RValue corner = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, corner, qfl::Real(0), cx);
    frame.Call(fn::array_set, corner, qfl::Real(1), cy);
    return corner;
}
} // namespace uikit
