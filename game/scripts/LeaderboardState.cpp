// scripts/LeaderboardState: the blocking state that stands under a view of the game service while
// the view is open. It dims the screen beneath and takes itself off when the view is closed (bus
// event 73), or at once when there is no game-service manager. It forwards nothing to the sound
// managers: the view covers the game.
#include "../Game.h"
#include "RemoveOwnState.h"

// function LeaderboardState() : GameState() constructor {
//     ... (the methods below)
// }
RValue* game::qfl_Script_LeaderboardState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LeaderboardState, self, other, result, argc, args);
    cls::LeaderboardState.PrologueFrom(cls::GameState, self, other);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (is_undefined(global.leaderboard)) <takes itself off the stack by identity (RemoveOwnState.h)>;
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_100_40_LeaderboardState_40_LeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_100_40_LeaderboardState_40_LeaderboardState,
                           self, other, result, argc, args);
    frame.Line();
    if (qfl::IsUndefined(qfl::Global(glob::leaderboard))) gamestate::RemoveOwnState(frame, self);
    return frame.Return();
}

// static OnEvent = function(message) {
//     if (message.evt == 73) <takes itself off the stack by identity (RemoveOwnState.h)>;
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_200_40_LeaderboardState_40_LeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_200_40_LeaderboardState_40_LeaderboardState,
                           self, other, result, argc, args);
    frame.Line();
    if (qfl::Equal(qfl::Get(frame.Arg(0), var::evt), qfl::Real(73))) gamestate::RemoveOwnState(frame, self);
    return frame.Return();
}

// static OnDraw = function() {
//     draw_fullscreen_quad(0x1A1A1A, 0.85);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_300_40_LeaderboardState_40_LeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_300_40_LeaderboardState_40_LeaderboardState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_draw_fullscreen_quad, qfl::Real(0x1A1A1A), qfl::Real(0.85));
    return frame.Return();
}

// scripts/LeaderboardState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_LeaderboardState(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_LeaderboardState, self, other, result, argc, args);
    return frame.Return();
}
