// scripts/DebugConsoleEvent: the event numbers of the debug console's bus (DebugConsoleEvent.h).
#include "../Game.h"

// enum DebugConsoleEvent { Command = 0, Message = 1 }
// scripts/DebugConsoleEvent (top-level code): the enumeration has no code of its own.
RValue* game::qfl_GlobalScript_DebugConsoleEvent(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DebugConsoleEvent, self, other, result, argc, args);
    return frame.Return();
}
