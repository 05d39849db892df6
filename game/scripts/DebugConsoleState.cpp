// scripts/DebugConsoleState: the state the open debug console sits in on top of the stack. It has
// no behaviour of its own and stays blocking, so the game beneath it is not updated while the
// console is open.
#include "../Game.h"

// function DebugConsoleState() : GameState() constructor {
//     static OnRoomStart = function() {};
//     static OnEnter = function() {};
//     static OnUpdate = function() {};
//     static OnExit = function() {};
//     static OnPause = function() {};
//     static OnResume = function() {};
//     static OnEvent = function() {};
//     static OnDraw = function() {};
// }
RValue* game::qfl_Script_DebugConsoleState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DebugConsoleState, self, other, result, argc, args);
    cls::DebugConsoleState.PrologueFrom(cls::GameState, self, other);
    return frame.Return();
}

#define QF_DEBUG_CONSOLE_STATE_EMPTY(method, position)                                                       \
    RValue* game::qfl_Script_##method##_40_anon_40_##position##_40_DebugConsoleState_40_DebugConsoleState(   \
        QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)                      \
    {                                                                                                        \
        qfl::ScriptFrame frame(                                                                              \
            info::qfl_Script_##method##_40_anon_40_##position##_40_DebugConsoleState_40_DebugConsoleState,   \
            self, other, result, argc, args);                                                                \
        return frame.Return();                                                                               \
    }

// function() {}
QF_DEBUG_CONSOLE_STATE_EMPTY(OnRoomStart, 60)
QF_DEBUG_CONSOLE_STATE_EMPTY(OnEnter, 100)
QF_DEBUG_CONSOLE_STATE_EMPTY(OnUpdate, 140)
QF_DEBUG_CONSOLE_STATE_EMPTY(OnExit, 180)
QF_DEBUG_CONSOLE_STATE_EMPTY(OnPause, 220)
QF_DEBUG_CONSOLE_STATE_EMPTY(OnResume, 260)
QF_DEBUG_CONSOLE_STATE_EMPTY(OnEvent, 300)
QF_DEBUG_CONSOLE_STATE_EMPTY(OnDraw, 340)
#undef QF_DEBUG_CONSOLE_STATE_EMPTY

// scripts/DebugConsoleState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DebugConsoleState(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DebugConsoleState, self, other, result, argc, args);
    return frame.Return();
}
