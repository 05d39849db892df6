// How the states that end themselves leave the state stack: each takes itself off by identity, so
// that a state pushed over it in the meantime stays where it is. A state on top leaves through
// PopState (its OnExit, then OnResume of the state beneath); one lower down gets its OnExit and its
// slot is removed, the top staying the top, so nobody resumes; one no longer on the stack (taken
// off by a rebuild of the whole stack) leaves nothing to do.
#pragma once

#include "../Game.h"

namespace gamestate
{
// var states = gameStateManager.mStates;
// var at = ds_list_find_index(states, self);
// if (at >= 0 && at == ds_list_size(states) - 1) gameStateManager.PopState();
// else if (at >= 0) { OnExit(); ds_list_delete(states, ds_list_find_index(states, self)); }
// return at >= 0;
// True when the state was on the stack.
inline bool RemoveOwnState(const qfl::Frame& frame, QFLObject* self)
{
    const RValue manager = qfl::Global(game::glob::gameStateManager);
    const RValue states = qfl::Get(manager, game::var::mStates);
    const RValue me = qfl::Object(self);
    const RValue at = frame.Call(game::fn::ds_list_find_index, states, me);
    if (qfl::Less(at, qfl::Real(0))) return false;
    if (qfl::Equal(at, frame.Call(game::fn::ds_list_size, states) - 1))
    {
        frame.CallMember(manager, game::var::PopState);
        return true;
    }
    frame.CallMember(self, game::var::OnExit);
    // Found again: its OnExit may have changed the stack beneath it.
    const RValue now = frame.Call(game::fn::ds_list_find_index, states, me);
    if (qfl::GreaterEqual(now, qfl::Real(0))) frame.Call(game::fn::ds_list_delete, states, now);
    return true;
}
} // namespace gamestate
