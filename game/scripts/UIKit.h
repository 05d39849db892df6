// The few helpers every widget of the UI kit shares: camera 0 of view_camera, a member call that
// hands on exactly the argument (or absence of one) its caller received, and the walk over a
// child list that stops at the list's current end. Numbers are read with gametext::Num.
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
} // namespace uikit
